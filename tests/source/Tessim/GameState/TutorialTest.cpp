// The tutorial driven by the real application frame on the headless platform with a fake clock and the
// generated bundle: the welcome pane opening, the tap that acknowledges it, the one piece the tray offers,
// the piece brought to the board, the control entries that are swallowed until the right one, the
// placement confirmed and the placement-rule page, the second piece turned, flipped and laid, the last
// pages and the way back; and a tutorial taken from a first match, which resumes that match.
#include "../GLAppFixture.h"
#include "GameState/SingleGSTutorial.h"
#include "Input.h"
#include <gtest/gtest.h>

namespace
{
class GLTutorial : public tessim_test::GLAppFixture
{
protected:
    void SetUp() override
    {
        frameMs = 33;
        ASSERT_NO_FATAL_FAILURE(Start(Options(true)));
    }
    void StartTutorial()
    {
        app->m_nPlayType = PLAYTYPE_TUTORIAL;
        app->m_ModeSetting[PLAYTYPE_TUTORIAL].m_eGameMode = GAMEMODE_FOUR_COLORS;
        app->m_bNewSingleGame = 1;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Frame();
        game = static_cast<CTessimSingleGame*>(app->GetCurGame());
        ASSERT_NE(game, nullptr);
        tutorial = static_cast<CSingleGSTutorial*>(game->m_pStateTutorial);
        ASSERT_NE(tutorial, nullptr);
    }
    bool HumansTurnWithPaneOpen()
    {
        return game->GetCurPlayer() == Human() && tutorial->m_nPanePhase == CSingleGSTutorial::PHASE_OPEN &&
               tutorial->m_nTextState == CSingleGSTutorial::TEXT_IN_PLACE;
    }
    // Taps the tray piece of the slot and waits until the board holds it.
    void BringToBoard(int slot)
    {
        CPiece* piece = Human()->GetPiece(slot);
        ASSERT_NE(piece, nullptr);
        TapAt(piece->m_nTrayX + 6, piece->m_nTrayY + 6);
        ASSERT_TRUE(WaitFor([&] { return game->m_pBoard->m_pActivePiece == piece; }, 200));
    }

    CTessimSingleGame* game = nullptr;
    CSingleGSTutorial* tutorial = nullptr;
};
} // namespace

TEST(TutorialSteps, TextsAndTitlesOfTheScript)
{
    const int texts[19] = {366, 367, 371, 368, 372, 373, 374, 369, -1, 370,
                           -1,  -1,  375, 377, -1,  -1,  376, 378, -1};
    for (int s = 0; s < 19; ++s)
        EXPECT_EQ(CSingleGSTutorial::StepText(s), texts[s]) << s;
    EXPECT_EQ(CSingleGSTutorial::StepTitle(13), 275);
    EXPECT_EQ(CSingleGSTutorial::StepTitle(16), 276);
    EXPECT_EQ(CSingleGSTutorial::StepTitle(17), 277);
    EXPECT_EQ(CSingleGSTutorial::StepTitle(0), 194);
    EXPECT_EQ(CSingleGSTutorial::StepTitle(9), -1);
}

TEST_F(GLTutorial, GLTheWholeScriptFromTheMenusAndBackToThem)
{
    StartTutorial();
    // The count-down hands straight over to the tutorial state.
    ASSERT_TRUE(WaitFor([&] { return game->GetCurState() == tutorial; }, 10));
    EXPECT_TRUE(game->m_bTutorial);
    EXPECT_EQ(game->m_nCurTutorial, 13);
    // The welcome pane opens in steps of three rows while nothing else responds; the computers play
    // until the human's turn.
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }));
    EXPECT_GE(tutorial->m_nPaneHeight, tutorial->m_nPaneTarget);
    EXPECT_GT(tutorial->m_nPaneTarget, 0);
    EXPECT_EQ(game->GetCurState(), tutorial);

    // The first release acknowledges the text, the next one goes on: only piece slot 7 is offered.
    TapAt(160, 240);
    EXPECT_TRUE(tutorial->m_bAcknowledged);
    EXPECT_EQ(game->m_nCurTutorial, 13);
    TapAt(160, 240);
    EXPECT_EQ(game->m_nCurTutorial, 0);
    EXPECT_FALSE(tutorial->m_bAcknowledged);
    CTessimPlayerBase* human = Human();
    for (int slot = 0; slot < human->m_nRemain; ++slot)
        EXPECT_EQ(human->GetPiece(slot)->GetState() != CPiece::PIECE_DEAD, slot == 7) << slot;

    // The new pane opens; the piece brought onto the board moves the script to confirming it, or to
    // moving it to a legal place first.
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    BringToBoard(7);
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial != 0; }, 50));
    const int next = game->m_nCurTutorial;
    ASSERT_TRUE(next == 7 || next == 3) << next;
    if (next == 3)
    {
        // Not yet placeable: the control entries do nothing.
        ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
        TapAt(160, 240); // acknowledge the text
        TapAt(270, 400);
        EXPECT_EQ(game->m_nCurTutorial, 3);
        // Moved to a legal place (as a drag over the board would), with the finger up: on to confirming.
        ASSERT_TRUE(MoveToLegalPlace(Human()->GetPiece(7)));
        ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 7; }, 10));
    }
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    TapAt(160, 240); // acknowledge the text
    // A release on the wrong entry (turning) is swallowed; the confirm entry places the piece.
    TapAt(160, 466);
    EXPECT_EQ(game->m_nCurTutorial, 7);
    TapAt(270, 400);
    // The placement is made (step 18), the computers play on, and the human's next turn opens the
    // placement-rule page.
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 9; })) << game->m_nCurTutorial;
    EXPECT_EQ(human->m_nRemain, 20);
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen() && game->GetCurState() == tutorial; }));
    TapAt(160, 240);
    TapAt(160, 240);
    EXPECT_EQ(game->m_nCurTutorial, 2);
    for (int slot = 0; slot < human->m_nRemain; ++slot)
        EXPECT_EQ(human->GetPiece(slot)->GetState() != CPiece::PIECE_DEAD, slot == 6) << slot;

    // The second piece: brought to the board, turned, flipped, tapped on, then laid.
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    BringToBoard(6);
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 4; }, 50)) << game->m_nCurTutorial;
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    TapAt(270, 400); // confirming is not what step 4 asks: swallowed
    EXPECT_EQ(game->m_nCurTutorial, 4);
    TapAt(160, 466); // turn
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 5; }, 10)) << game->m_nCurTutorial;
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    TapAt(114, 456); // flip
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 6; }, 10)) << game->m_nCurTutorial;
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    TapAt(160, 240); // acknowledge
    TapAt(160, 240);
    ASSERT_EQ(game->m_nCurTutorial, 12);
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    ASSERT_TRUE(MoveToLegalPlace(human->GetPiece(6)));
    Frame();
    TapAt(270, 400); // confirm: the piece is laid and the step moves on
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 16; }, 200)) << game->m_nCurTutorial;
    EXPECT_EQ(human->m_nRemain, 19);
    // The last two pages, each read and then tapped away: the tutorial ends and, started from the menus,
    // goes back to them with the tutorial's instructions.
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }));
    TapAt(160, 240);
    TapAt(160, 240);
    ASSERT_EQ(game->m_nCurTutorial, 17);
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    TapAt(160, 240);
    TapAt(160, 240);
    EXPECT_FALSE(game->m_bTutorial);
    EXPECT_EQ(app->m_bOfferTutorial, 0);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Menu(), MenuInsTutor);
}

TEST_F(GLTutorial, GLATutorialTakenFromAMatchResumesThatMatch)
{
    app->m_nPlayType = PLAYTYPE_QUICK;
    app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode = GAMEMODE_FOUR_COLORS;
    app->m_bNewSingleGame = 1;
    app->m_bOfferTutorial = 1;
    app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
    ASSERT_TRUE(
        WaitFor([&] { return Menu() == MenuTutorialConfirm; }, 100));
    CGamePlayDataBase* first = app->GetCurGame();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 10; ++i)
        Frame();
    TapAt(91, 215); // yes, once the button's flash has run
    for (int i = 0; i < 8; ++i)
        Frame();
    game = static_cast<CTessimSingleGame*>(app->GetCurGame());
    ASSERT_NE(game, first);
    EXPECT_TRUE(game->m_bTutorial);
    EXPECT_FALSE(game->m_bTutorialFromStart);
    tutorial = static_cast<CSingleGSTutorial*>(game->m_pStateTutorial);
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }));
    // Straight to the last page: read it and tap it away.
    game->SetCurTutorial(17);
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    TapAt(160, 240);
    TapAt(160, 240);
    EXPECT_FALSE(game->m_bTutorial);
    // The next update puts the match set aside back, where it stood.
    Frame();
    EXPECT_EQ(app->GetCurGame(), first);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
    EXPECT_EQ(app->m_bOfferTutorial, 0);
}
