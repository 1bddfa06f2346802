// The tutorial driven by the real application frame on the headless platform with a fake clock and the
// generated bundle: the welcome pane opening, the tap that acknowledges it, the one piece the tray offers,
// the piece brought to the board, the control entries that are swallowed until the right one, the
// placement confirmed and the placement-rule page, the second piece turned, flipped and laid, the last
// pages and the way back; a tutorial taken from a first match, which resumes that match; and a kept match
// that a trip to the tutorial leaves kept.
#include "../GLAppFixture.h"
#include "GameState/SingleGSTutorial.h"
#include "Input.h"
#include "menus/InGameMenu.h"
#include "menus/LoadScreenMenu.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// Every cell of the board, row by row.
std::vector<int> CellsOf(CBoard* board)
{
    std::vector<int> cells;
    for (int y = 0; y < board->GetHeight(); ++y)
        for (int x = 0; x < board->GetWidth(); ++x)
            cells.push_back(board->GetCell(x, y));
    return cells;
}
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
    ASSERT_TRUE(WaitFor([&] { return Menu() == MenuTutorialConfirm; }, 100));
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

// A match kept for "Continue" (a career round or a quick game at its player's turn) survives a trip to the
// tutorial from its pause menu: after the tutorial is left and the match set aside comes back, the player
// leaves by the main menu, or the program ends there; either way the main menu offers the kept match again
// and "Continue" resumes it on the same board.
TEST_F(GLTutorial, GLAKeptMatchSurvivesATripToTheTutorial)
{
    struct Case
    {
        int playType;
        bool programEnds;
    };
    const Case cases[] = {
        {PLAYTYPE_CAREER, false}, {PLAYTYPE_CAREER, true}, {PLAYTYPE_QUICK, false}, {PLAYTYPE_QUICK, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.playType == PLAYTYPE_CAREER ? "career" : "quick game") +
                     (c.programEnds ? ", the program ends after the trip" : ", left by the main menu"));
        if (!app)
        {
            ASSERT_NO_FATAL_FAILURE(Start(Options(true)));
        }
        app->SetState(CTessimApp::APPSTATE_MENU);
        Frame();
        const char16_t* name = u"Ann";
        for (int i = 0; i < 4; ++i)
            app->m_OptionItems.m_szName[i] = static_cast<unsigned short>(name[i]);
        app->m_nIcon = 2;
        app->m_bOfferTutorial = 0;
        app->SaveGameSetting(); // a player of a name and an icon, as after a first match
        app->m_nPlayType = c.playType;
        app->m_ModeSetting[c.playType].m_eGameMode = GAMEMODE_FOUR_COLORS;
        app->m_ModeSetting[c.playType].m_eColor = 3;
        app->m_bNewSingleGame = 1;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Frame();
        CTessimSingleGame* kept = Game();
        ASSERT_NE(kept, nullptr);
        // The computers play the first moves for every seat; then the person's next turn keeps the match.
        CTessimPlayerBase* human = Human();
        ASSERT_NE(human, nullptr);
        for (int i = 0; i < kept->m_nPlayerNum; ++i)
            kept->m_players[i]->m_bCpu = 1;
        ASSERT_TRUE(WaitFor([&] { return human->m_nRemain <= 19 && kept->GetCurPlayer() != human; }, 5000));
        human->m_bCpu = 0;
        const unsigned char* slot = app->m_pSaveLoad->GetGameSlot(c.playType);
        ASSERT_TRUE(WaitFor([&] { return kept->GetCurPlayer() == human && slot[0] == 1; }, 5000));
        Frames(5);
        const std::vector<unsigned char> keptSlot(slot, slot + CSaveLoad::kGameSaveSize);
        const std::vector<int> cells = CellsOf(kept->m_pBoard);
        const int remain = human->m_nRemain;

        // Pause, the help row, the tutorial and yes: the tutorial's own match.
        TapAt(18, 465);
        Frames(5);
        ASSERT_EQ(Menu(), MenuInGameMenu);
        auto* pause = static_cast<CInGameMenu*>(menus->GetCurMenu());
        const int rowTop = CInGameMenu::BTN_TOP + pause->m_nListOffset;
        TapAt(160, rowTop + 2 * CInGameMenu::BTN_HEIGHT + 30); // help
        Frames(8);
        ASSERT_EQ(Menu(), MenuInsTutor);
        Tap(CMenu::AREA_ITEM, 1); // the tutorial
        Tap(CMenu::AREA_ITEM, 0); // yes
        ASSERT_TRUE(WaitFor([&] { return Game() != kept && Game()->m_bTutorial; }, 50));
        game = Game();
        tutorial = static_cast<CSingleGSTutorial*>(game->m_pStateTutorial);
        ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }));
        // Left by its pause button and yes: the match set aside is back, paused.
        TapAt(18, 465);
        Frames(5);
        ASSERT_EQ(Menu(), MenuConfirm);
        Tap(CMenu::AREA_ITEM, 0);
        Frames(5);
        ASSERT_EQ(Game(), kept);
        ASSERT_EQ(Menu(), MenuInGameMenu);
        EXPECT_TRUE(std::vector<unsigned char>(slot, slot + CSaveLoad::kGameSaveSize) == keptSlot)
            << "the tutorial's match changed the kept one's slot (its first byte, kept or not: "
            << int(slot[0]) << ")";

        if (c.programEnds)
        {
            Quit();
            ASSERT_NO_FATAL_FAILURE(Start(Options(true), "en"));
            Frames(170, 40);
            TapAt(160, 240);
            Frames(3);
        }
        else
        {
            // The pause menu's quit and yes.
            pause = static_cast<CInGameMenu*>(menus->GetCurMenu());
            TapAt(160, CInGameMenu::BTN_TOP + pause->m_nListOffset + CInGameMenu::BTN_HEIGHT + 30);
            Frames(8);
            Tap(CMenu::AREA_ITEM, 0);
            Frames(5);
        }
        ASSERT_EQ(Menu(), MenuMain);
        ASSERT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
        Tap(CMenu::AREA_ITEM, c.playType == PLAYTYPE_CAREER ? 0 : 1);
        ASSERT_EQ(Menu(), MenuNewCon) << "the kept match is not offered";
        Tap(CMenu::AREA_ITEM, 1); // continue
        ASSERT_EQ(Menu(), MenuLoadScreen);
        auto* load = static_cast<CLoadScreenMenu*>(menus->GetCurMenu());
        ASSERT_TRUE(WaitFor([&] { return load->m_bLoaded != 0; }, 60));
        TapAt(160, 300);
        ASSERT_TRUE(
            WaitFor([&] { return app->m_nAppState == CTessimApp::APPSTATE_SINGLE_GAME && Game(); }, 20));
        CTessimSingleGame* continued = Game();
        EXPECT_EQ(CellsOf(continued->m_pBoard), cells) << "the continued match is not the kept board";
        ASSERT_NE(Human(), nullptr);
        EXPECT_EQ(Human()->m_nRemain, remain);
        EXPECT_EQ(continued->GetCurPlayer(), Human());
        app->SetState(CTessimApp::APPSTATE_MENU);
        Frame();
    }
}
