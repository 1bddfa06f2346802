// The tutorial driven by the real application frame on the headless platform with a fake clock and the
// generated bundle: the welcome pane opening, the tap that acknowledges it, the one piece the tray offers,
// the piece brought to the board, the control entries that are swallowed until the right one, the
// placement confirmed and the placement-rule page, the second piece turned, flipped and laid, the last
// pages and the way back; and a tutorial taken from a first match, which resumes that match.
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/SingleGSTutorial.h"
#include "GameState/TessimSingleGame.h"
#include "Input.h"
#include "MenuFactory.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "TestSupport.h"
#include "ostrel/os/OstrelGLView.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
class GLTutorial : public ::testing::Test
{
protected:
    GLTutorial() : clock(1700000000000LL, 0), scoped(clock)
    {
        platform::PlatformOptions options;
        options.documentsDir = docs.path();
        options.bundleDir = TESSIM_BUNDLE_DIR;
        std::string error;
        screen = platform::Platform::create(options, &error);
        EXPECT_TRUE(screen) << error;
        view.reset(new OstrelGLView());
        EXPECT_TRUE(view->initWithCoder(*screen));
        app.reset(new CTessimApp());
        app->SetYieldHook([this] { clock.advance(1); });
        EXPECT_EQ(app->init(320, 480), 1);
    }
    ~GLTutorial() override
    {
        app.reset();
        view.reset();
        screen.reset();
        DOCUMENT_PATH = nullptr;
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
    void Frame(int ms = 33)
    {
        clock.advance(ms);
        app->draw();
    }
    bool WaitFor(const std::function<bool()>& done, int frames = 3000)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Frame();
        return done();
    }
    void Tap(int x, int y)
    {
        Root::Get()->m_pTouchpad->TouchBegin(TouchParam{&finger, true, x, y});
        Frame();
        Root::Get()->m_pTouchpad->TouchEnd(TouchParam{&finger, false, x, y});
        Frame();
    }
    CTessimPlayerBase* Human()
    {
        for (int i = 0; i < game->m_nPlayerNum; ++i)
            if (!game->m_players[i]->m_bCpu) return game->m_players[i];
        return nullptr;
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
        Tap(piece->m_nTrayX + 6, piece->m_nTrayY + 6);
        ASSERT_TRUE(WaitFor([&] { return game->m_pBoard->m_pActivePiece == piece; }, 200));
    }

    // Puts the piece where it can be placed, trying every variant and cell as a drag would.
    bool MoveToLegalPlace(CPiece* piece)
    {
        CBoard* board = game->m_pBoard;
        const int sw = piece->GetSquareWidth();
        for (int v = 0; v < piece->GetVariantNum(); ++v)
        {
            piece->SetVariant(v);
            for (int y = 0; y < board->GetHeight(); ++y)
                for (int x = 0; x < board->GetWidth(); ++x)
                {
                    piece->m_nPosX = x * sw;
                    piece->m_nPosY = y * sw;
                    if (board->CanPut(piece)) return true;
                }
        }
        return false;
    }

    tessim_test::TempDir docs;
    platform::FakeClock clock;
    platform::ScopedClock scoped;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    std::unique_ptr<CTessimApp> app;
    CTessimSingleGame* game = nullptr;
    CSingleGSTutorial* tutorial = nullptr;
    int finger = 0;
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
    Tap(160, 240);
    EXPECT_TRUE(tutorial->m_bAcknowledged);
    EXPECT_EQ(game->m_nCurTutorial, 13);
    Tap(160, 240);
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
        Tap(160, 240); // acknowledge the text
        Tap(270, 400);
        EXPECT_EQ(game->m_nCurTutorial, 3);
        // Moved to a legal place (as a drag over the board would), with the finger up: on to confirming.
        ASSERT_TRUE(MoveToLegalPlace(Human()->GetPiece(7)));
        ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 7; }, 10));
    }
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    Tap(160, 240); // acknowledge the text
    // A release on the wrong entry (turning) is swallowed; the confirm entry places the piece.
    Tap(160, 466);
    EXPECT_EQ(game->m_nCurTutorial, 7);
    Tap(270, 400);
    // The placement is made (step 18), the computers play on, and the human's next turn opens the
    // placement-rule page.
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 9; })) << game->m_nCurTutorial;
    EXPECT_EQ(human->m_nRemain, 20);
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen() && game->GetCurState() == tutorial; }));
    Tap(160, 240);
    Tap(160, 240);
    EXPECT_EQ(game->m_nCurTutorial, 2);
    for (int slot = 0; slot < human->m_nRemain; ++slot)
        EXPECT_EQ(human->GetPiece(slot)->GetState() != CPiece::PIECE_DEAD, slot == 6) << slot;

    // The second piece: brought to the board, turned, flipped, tapped on, then laid.
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    BringToBoard(6);
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 4; }, 50)) << game->m_nCurTutorial;
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    Tap(270, 400); // confirming is not what step 4 asks: swallowed
    EXPECT_EQ(game->m_nCurTutorial, 4);
    Tap(160, 466); // turn
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 5; }, 10)) << game->m_nCurTutorial;
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    Tap(114, 456); // flip
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 6; }, 10)) << game->m_nCurTutorial;
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    Tap(160, 240); // acknowledge
    Tap(160, 240);
    ASSERT_EQ(game->m_nCurTutorial, 12);
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    ASSERT_TRUE(MoveToLegalPlace(human->GetPiece(6)));
    Frame();
    Tap(270, 400); // confirm: the piece is laid and the step moves on
    ASSERT_TRUE(WaitFor([&] { return game->m_nCurTutorial == 16; }, 200)) << game->m_nCurTutorial;
    EXPECT_EQ(human->m_nRemain, 19);
    // The last two pages, each read and then tapped away: the tutorial ends and, started from the menus,
    // goes back to them with the tutorial's instructions.
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }));
    Tap(160, 240);
    Tap(160, 240);
    ASSERT_EQ(game->m_nCurTutorial, 17);
    ASSERT_TRUE(WaitFor([&] { return HumansTurnWithPaneOpen(); }, 100));
    Tap(160, 240);
    Tap(160, 240);
    EXPECT_FALSE(game->m_bTutorial);
    EXPECT_EQ(app->m_bOfferTutorial, 0);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_MENU);
    EXPECT_EQ(Root::Get()->m_pMenuFactory->GetMenuType(), MenuInsTutor);
}

TEST_F(GLTutorial, GLATutorialTakenFromAMatchResumesThatMatch)
{
    app->m_nPlayType = PLAYTYPE_QUICK;
    app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode = GAMEMODE_FOUR_COLORS;
    app->m_bNewSingleGame = 1;
    app->m_bOfferTutorial = 1;
    app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
    ASSERT_TRUE(
        WaitFor([&] { return Root::Get()->m_pMenuFactory->GetMenuType() == MenuTutorialConfirm; }, 100));
    CGamePlayDataBase* first = app->GetCurGame();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 10; ++i)
        Frame();
    Tap(91, 215); // yes, once the button's flash has run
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
    Tap(160, 240);
    Tap(160, 240);
    EXPECT_FALSE(game->m_bTutorial);
    // The next update puts the match set aside back, where it stood.
    Frame();
    EXPECT_EQ(app->GetCurGame(), first);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
    EXPECT_EQ(app->m_bOfferTutorial, 0);
}
