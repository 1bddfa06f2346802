// The in-game input: touch sets by state, the first matching area winning, release and hold, and the turn
// wheel's circle in the transform set.
#include "Input.h"
#include "MenuTestSupport.h"

#include <gtest/gtest.h>

using namespace tessim_test;

namespace
{
struct InputWorld : MenuWorld
{
    InputWorld() : input(&factory, &pad)
    {
        factory.ClearTouch();
        // Overlapping areas: the first in list order wins.
        AddArea(factory, MenuPieceChose, 0, 0, 400, 100, 80, 0, 3);
        AddArea(factory, MenuPieceChose, 0, 50, 400, 100, 80, 0, 4);
        AddArea(factory, MenuPieceTrans, 0, 100, 380, 100, 100, 0, 1);
        AddArea(factory, MenuPieceTrans, 0, 0, 420, 60, 60, 0, 0);
    }
    CMenuFactory factory;
    CInput input;
};
} // namespace

TEST(Input, StatesSwitchTheTouchSetAndClearTheValues)
{
    InputWorld w;
    w.input.m_nReleaseValue = 5;
    w.input.SetInputState(CInput::STATE_CHOOSER);
    EXPECT_EQ(w.factory.GetMenuType(), MenuPieceChose);
    EXPECT_EQ(w.input.GetReleased(), -1);
    w.input.SetInputState(CInput::STATE_TRANSFORM);
    EXPECT_EQ(w.factory.GetMenuType(), MenuPieceTrans);
    w.input.SetInputState(CInput::STATE_NONE);
    EXPECT_EQ(w.factory.GetMenuType(), MenuPieceTrans); // state 0 switches nothing
    EXPECT_EQ(w.input.GetInputState(), CInput::STATE_NONE);
}

TEST(Input, HoldAndReleaseReadTheFirstMatchingArea)
{
    InputWorld w;
    w.input.SetInputState(CInput::STATE_CHOOSER);
    w.Down(70, 420); // inside both areas
    w.input.Update();
    EXPECT_EQ(w.input.GetTouched(), 3);
    EXPECT_EQ(w.input.GetReleased(), -1);
    EXPECT_TRUE(w.input.IsTouched());
    w.Move(120, 420); // only the second
    w.input.Update();
    EXPECT_EQ(w.input.GetTouched(), 4);
    w.Up();
    w.input.Update();
    EXPECT_EQ(w.input.GetReleased(), 4);
    EXPECT_EQ(w.input.GetTouched(), -1);
    EXPECT_TRUE(w.input.IsReleased());
    EXPECT_FALSE(w.input.IsTouched());
    w.Idle();
    w.input.Update();
    EXPECT_EQ(w.input.GetReleased(), -1);
    EXPECT_FALSE(w.input.IsReleased());
}

TEST(Input, TheWheelCircleOverridesTheAreasOfTheTransformSet)
{
    InputWorld w;
    w.input.SetInputState(CInput::STATE_TRANSFORM);
    w.Down(153, 392); // the centre lies in area value 1 too
    w.input.Update();
    EXPECT_EQ(w.input.GetTouched(), CInput::ENTRY_WHEEL);
    w.Move(153, 437); // 45 pixels away: 2025 is not below 2000
    w.input.Update();
    EXPECT_EQ(w.input.GetTouched(), 1);
    w.Move(153 + 44, 392); // 1936 inside the circle, outside every area but value 1's
    w.input.Update();
    EXPECT_EQ(w.input.GetTouched(), CInput::ENTRY_WHEEL);
    // The circle belongs to the transform set only.
    w.input.SetInputState(CInput::STATE_CHOOSER);
    w.Move(140, 420); // inside the chooser's second area and the circle's square
    w.input.Update();
    EXPECT_EQ(w.input.GetTouched(), 4);
}

TEST(Input, WithoutALayoutOrTouchesNothingIsRead)
{
    InputWorld w;
    w.factory.ClearTouch();
    w.input.SetInputState(CInput::STATE_CHOOSER);
    w.Down(70, 420);
    w.input.Update();
    EXPECT_EQ(w.input.GetTouched(), -1);
    EXPECT_TRUE(w.input.IsTouched());
    CInput detached(nullptr, nullptr);
    Root::msSingleton = nullptr;
    detached.Update();
    detached.SetInputState(CInput::STATE_CHOOSER);
    EXPECT_EQ(detached.GetTouched(), -1);
}
