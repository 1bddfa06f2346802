// The touch pad's per-frame state from raw touches: taps, holds, releases, the third finger, Clear, slots
// taken by one reader, and the engine mouse events that reach it.
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "ostrel/SEvent.h"
#include <gtest/gtest.h>

namespace
{
// Each finger is only an address in this array; TouchBegin, TouchUpdate and TouchEnd are told
// apart by that pointer, and the ints' values are never read or written here.
int g_ids[4];
TouchParam Down(int finger, int x, int y)
{
    // The flag is true for a finger that is down and false for the lift that Up builds; x and y
    // follow it.
    return TouchParam{&g_ids[finger], true, x, y};
}
TouchParam Up(int finger, int x, int y)
{
    return TouchParam{&g_ids[finger], false, x, y};
}
} // namespace

TEST(Touchpad, ATapIsClickedHeldReleasedOnceThenIdle)
{
    CTouchpad pad;
    // The slot count is two on a fresh pad and stays two after touches come and go.
    EXPECT_EQ(pad.GetTouchCount(), 2);
    pad.TouchBegin(Down(0, 10, 20));
    pad.Update();
    EXPECT_TRUE(pad.IsClicked(0));
    EXPECT_TRUE(pad.IsTouched(0));
    EXPECT_FALSE(pad.IsMoving(0));
    EXPECT_EQ(pad.GetPosition(0), SquerePos(10, 20));

    // Held without moving: moving, no offset.
    pad.Update();
    EXPECT_TRUE(pad.IsMoving(0));
    EXPECT_TRUE(pad.IsTouched(0));
    EXPECT_FALSE(pad.IsClicked(0));
    EXPECT_EQ(pad.ScreenOffsetX(0), 0);
    EXPECT_EQ(pad.ScreenOffsetY(0), 0);

    // Offsets are the change since the previous Update: 17 - 10 = 7 and 15 - 20 = -5.
    pad.TouchUpdate(Down(0, 17, 15));
    pad.Update();
    EXPECT_EQ(pad.ScreenOffsetX(0), 7);
    EXPECT_EQ(pad.ScreenOffsetY(0), -5);

    // Lifted elsewhere: the release is where the finger left, for one frame; the offsets stay.
    pad.TouchEnd(Up(0, 40, 41));
    pad.Update();
    EXPECT_TRUE(pad.IsUp(0));
    EXPECT_FALSE(pad.IsTouched(0));
    // The lift's own coordinates (40, 41) never reach the slot: the position stays at the last
    // update's (17, 15).
    EXPECT_EQ(pad.GetPosition(0), SquerePos(17, 15));
    EXPECT_EQ(pad.ScreenOffsetX(0), 7);
    // On the second frame after the lift the slot is idle, yet both offsets still hold the last
    // movement.
    pad.Update();
    EXPECT_FALSE(pad.IsUp(0));
    EXPECT_FALSE(pad.IsTouched(0));
    EXPECT_EQ(pad.ScreenOffsetY(0), -5);
    EXPECT_EQ(pad.GetTouchCount(), 2);
}

TEST(Touchpad, TwoFingersTakeTwoSlotsAndAThirdIsIgnored)
{
    CTouchpad pad;
    pad.TouchBegin(Down(0, 1, 1));
    pad.TouchBegin(Down(1, 2, 2));
    // Both slots are busy, so this begin is dropped and finger 2 owns no slot.
    pad.TouchBegin(Down(2, 3, 3));
    pad.Update();
    EXPECT_EQ(pad.GetPosition(0), SquerePos(1, 1));
    EXPECT_EQ(pad.GetPosition(1), SquerePos(2, 2));
    // The third finger's move and end find no slot.
    pad.TouchUpdate(Down(2, 9, 9));
    pad.TouchEnd(Up(2, 9, 9));
    pad.Update();
    EXPECT_TRUE(pad.IsMoving(0));
    EXPECT_TRUE(pad.IsMoving(1));
    EXPECT_EQ(pad.GetPosition(1), SquerePos(2, 2));
    // The first finger lifts; a new one takes its slot.
    pad.TouchEnd(Up(0, 1, 1));
    pad.Update();
    EXPECT_TRUE(pad.IsUp(0));
    // Finger 3 is a new pointer, but slot 0 is free again after its release frame, so it is
    // clicked there at its own position.
    pad.TouchBegin(Down(3, 50, 60));
    pad.Update();
    EXPECT_TRUE(pad.IsClicked(0));
    EXPECT_EQ(pad.GetPosition(0), SquerePos(50, 60));
}

TEST(Touchpad, EndAndBeginBetweenUpdatesReadAsHeldWithAJump)
{
    CTouchpad pad;
    pad.TouchBegin(Down(0, 5, 5));
    pad.Update();
    pad.TouchEnd(Up(0, 5, 5));
    // Slot 0 is freed and refilled before any Update, so the next frame shows a held touch whose
    // offsets are the jump 105 - 5 = 100 and 55 - 5 = 50.
    pad.TouchBegin(Down(1, 105, 55));
    pad.Update();
    EXPECT_TRUE(pad.IsMoving(0));
    EXPECT_EQ(pad.ScreenOffsetX(0), 100);
    EXPECT_EQ(pad.ScreenOffsetY(0), 50);
    // A touch that begins and ends between two updates is never seen.
    pad.TouchBegin(Down(2, 1, 1));
    pad.TouchEnd(Up(2, 1, 1));
    pad.Update();
    EXPECT_FALSE(pad.IsClicked(1));
    EXPECT_FALSE(pad.IsUp(1));
}

TEST(Touchpad, ClearForgetsTheTouchUntilANewOneBegins)
{
    CTouchpad pad;
    pad.TouchBegin(Down(0, 30, 40));
    pad.Update();
    // After Clear the next frame shows no touch, no release and a zeroed position.
    pad.Clear();
    pad.Update();
    EXPECT_FALSE(pad.IsTouched(0));
    EXPECT_FALSE(pad.IsUp(0));
    EXPECT_EQ(pad.GetPosition(0), SquerePos(0, 0));
    // Finger 0 was forgotten by Clear, so its update is ignored; only a fresh begin, here finger
    // 1, fills slot 0 again.
    pad.TouchUpdate(Down(0, 31, 41));
    pad.Update();
    EXPECT_FALSE(pad.IsTouched(0));
    pad.TouchBegin(Down(1, 7, 8));
    pad.Update();
    EXPECT_TRUE(pad.IsClicked(0));
    // Slots outside the two answer idle.
    EXPECT_FALSE(pad.IsTouched(2));
    // Index -1 and index 2 fall outside the two slots and read idle, with position (0, 0).
    EXPECT_EQ(pad.GetPosition(-1), SquerePos(0, 0));
}

TEST(Touchpad, ATakenSlotReadsIdleForTheRestOfTheFrameOnly)
{
    CTouchpad pad;
    pad.TouchBegin(Down(0, 30, 40));
    pad.TouchBegin(Down(1, 50, 60));
    pad.Update();
    // Take hides the slot's flags only for the rest of this frame; its position still reads (30,
    // 40).
    pad.Take(0);
    EXPECT_TRUE(pad.IsTaken(0));
    EXPECT_FALSE(pad.IsClicked(0));
    EXPECT_FALSE(pad.IsTouched(0));
    EXPECT_EQ(pad.GetPosition(0), SquerePos(30, 40));
    EXPECT_TRUE(pad.IsClicked(1)) << "the other finger is not taken";
    pad.Take(5); // outside the two: nothing

    pad.TouchUpdate(Down(0, 36, 43));
    // Update drops the mark, so slot 0 reads as moving again.
    pad.Update();
    EXPECT_FALSE(pad.IsTaken(0));
    EXPECT_TRUE(pad.IsMoving(0));
    pad.Take(0);
    EXPECT_FALSE(pad.IsMoving(0));
    EXPECT_EQ(pad.ScreenOffsetX(0), 0);
    pad.TouchEnd(Up(0, 36, 43));
    pad.Update();
    // Taking the slot on its release frame hides IsUp for that frame.
    pad.Take(0);
    EXPECT_FALSE(pad.IsUp(0));
    // The following idle frame shows the kept offset again: the move from 30 to 36 gives 6.
    pad.Update();
    EXPECT_FALSE(pad.IsTaken(0));
    EXPECT_EQ(pad.ScreenOffsetX(0), 6) << "the last movement shows again";
}

TEST(Touchpad, MouseEventsOfTheEngineReachTheRegistrysTouchpad)
{
    Root root;
    // The receiver reaches the pad through this singleton and root.m_pTouchpad, which point at
    // locals; both are reset at the end before the locals are destroyed.
    Root::msSingleton = &root;
    CTouchpad pad;
    root.m_pTouchpad = &pad;
    ExampleEventReceiver receiver;
    ostrel::SEvent e;
    e.EventType = ostrel::EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = 12;
    e.MouseInput.Y = 34;
    e.MouseInput.Event = ostrel::EMIE_LMOUSE_PRESSED_DOWN;
    // A left press is not consumed, yet it sets g_bMousePressed and becomes a touch at the mouse
    // position.
    EXPECT_FALSE(receiver.onEvent(e));
    EXPECT_TRUE(g_bMousePressed);
    pad.Update();
    EXPECT_TRUE(pad.IsClicked(0));
    EXPECT_EQ(pad.GetPosition(0), SquerePos(12, 34));
    e.MouseInput.Event = ostrel::EMIE_MOUSE_MOVED;
    e.MouseInput.X = 20;
    receiver.onEvent(e);
    pad.Update();
    // The mouse moved from x 12 to 20, so the offset is 8.
    EXPECT_EQ(pad.ScreenOffsetX(0), 8);
    e.MouseInput.Event = ostrel::EMIE_LMOUSE_LEFT_UP;
    receiver.onEvent(e);
    pad.Update();
    EXPECT_TRUE(pad.IsUp(0));
    EXPECT_FALSE(g_bMousePressed);
    // Other event types are not consumed and change nothing.
    e.EventType = ostrel::EET_KEY_INPUT_EVENT;
    e.MouseInput.Event = ostrel::EMIE_LMOUSE_PRESSED_DOWN;
    EXPECT_FALSE(receiver.onEvent(e));
    pad.Update();
    EXPECT_FALSE(pad.IsTouched(0));
    // The pointers are cleared here because root and pad go out of scope when the test ends.
    root.m_pTouchpad = nullptr;
    Root::msSingleton = nullptr;
}
