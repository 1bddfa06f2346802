// A person's turn played through the platform's touches on the headless screen: a tray piece picked by a
// tap flies onto the board, is lifted and dragged, turned around itself both ways, mirrored twice on the
// turn wheel, dragged back onto the start corner and confirmed; a tray drag whose release is lost goes back;
// the music box's tab and bar and the pause button over the tray and the board keep their touches to
// themselves.
#include "Common/Root.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GamePlay/Panel.h"
#include "GamePlay/TessimPlayer.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/SingleGameStates.h"
#include "GameState/TessimSingleGame.h"
#include "Media/MusicBox.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "TestSupport.h"
#include "iPhone/EAGLView.h"
#include "iPhone/GLESAppDelegate.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
class GLHumanPlay : public ::testing::Test
{
protected:
    GLHumanPlay() : clock(1700000000000LL, 0), scoped(clock)
    {
        platform::PlatformOptions options;
        options.documentsDir = docs.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        EXPECT_TRUE(screen) << error;
        EXPECT_TRUE(view.initWithCoder(*screen));
        screen->setRootView(&view);
        screen->setDelegate(&delegate);
        g_pApp->SetYieldHook([this] { clock.advance(1); });
        screen->launch();
    }
    ~GLHumanPlay() override
    {
        screen->terminate();
        screen->setDelegate(nullptr);
        screen->setRootView(nullptr);
        DOCUMENT_PATH = nullptr;
    }
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            screen->step();
    }
    // A quick game in which the human plays blue and moves first, on its turn.
    CTessimPlayerBase* StartQuickGame()
    {
        CTessimApp* app = g_pApp;
        app->m_bOfferTutorial = 0;
        app->m_nPlayType = PLAYTYPE_QUICK;
        app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode = 0;
        app->m_ModeSetting[PLAYTYPE_QUICK].m_eColor = 0;
        app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        Step();
        if (!Game())
        {
            ADD_FAILURE() << "no game after the state change";
            return nullptr;
        }
        int frames = 0;
        while (Game()->GetCurState() != Game()->m_pStatePlay && frames++ < 400)
            Step();
        CTessimPlayerBase* human = Game()->m_players[0];
        EXPECT_EQ(human->m_ePlayerState, PLAYER_CHOOSE);
        return human;
    }
    void Tap(int x, int y, int after = 20)
    {
        screen->touchDown(0, static_cast<float>(x), static_cast<float>(y));
        Step();
        screen->touchUp(0, static_cast<float>(x), static_cast<float>(y));
        Step(after);
    }
    CTessimSingleGame* Game() { return static_cast<CTessimSingleGame*>(g_pApp->GetCurGame()); }
    CBoard* Board() { return Game()->m_pBoard; }
    // The active piece's touch centre in the normal view.
    SquerePos Centre()
    {
        CPiece* p = Board()->m_pActivePiece;
        const int s = BOARD_SQUARE_WIDTH_SMALL;
        return SquerePos(
            CBoard::kPieceDrawSmallX + p->m_nPosX + CBoard::kBoardOffsetSmallX + s * p->GetWidth() / 2,
            CBoard::kPieceDrawSmallY + p->m_nPosY + CBoard::kBoardOffsetSmallY + s * p->GetHeight() / 2);
    }
    // Presses on the piece until it lifts, then drags it so that its top-left cell becomes (cx, cy).
    void DragTo(int cx, int cy)
    {
        const SquerePos c = Centre();
        screen->touchDown(0, static_cast<float>(c.x), static_cast<float>(c.y));
        Step(10);
        CPiece* p = Board()->m_pActivePiece;
        const int dx = cx * 14 - p->m_nPosX, dy = cy * 14 - p->m_nPosY;
        screen->touchMove(0, static_cast<float>(c.x + dx / 2), static_cast<float>(c.y + dy / 2));
        Step();
        screen->touchMove(0, static_cast<float>(c.x + dx), static_cast<float>(c.y + dy));
        Step();
        screen->touchUp(0, static_cast<float>(c.x + dx), static_cast<float>(c.y + dy));
        Step(2);
    }

    tessim_test::TempDir docs;
    platform::FakeClock clock;
    platform::ScopedClock scoped;
    std::unique_ptr<platform::Platform> screen;
    EAGLView view;
    GLESAppDelegate delegate{&view};
};
} // namespace

TEST_F(GLHumanPlay, PickDragTurnMirrorAndConfirmAPiece)
{
    CTessimPlayerBase* human = StartQuickGame();
    ASSERT_NE(human, nullptr);
    ASSERT_EQ(human->m_ePlayerState, PLAYER_CHOOSE);

    // A tap on the tray's second place: its piece flies onto the start corner, where it fits.
    screen->touchDown(0, 90, 365);
    Step();
    screen->touchUp(0, 91, 366);
    Step(20);
    ASSERT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    CPiece* piece = Board()->m_pActivePiece;
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetType(), 2);
    const int v0 = piece->GetVariant(), x0 = piece->GetPosX(), y0 = piece->GetPosY();
    ASSERT_TRUE(Board()->CanPut(piece));

    // Lifted and dragged to the middle of the board.
    DragTo(8, 6);
    EXPECT_EQ(piece->GetPosX(), 8);
    EXPECT_EQ(piece->GetPosY(), 6);

    // Turned a quarter by circling above the piece, one way and (at the end) the other.
    auto circle = [&](int from, int to)
    {
        const SquerePos c = Centre();
        auto at = [&](int deg)
        {
            const float a = deg * 3.14159265f / 180;
            return SquerePos(c.x + static_cast<int>(75 * std::cos(a)),
                             c.y - static_cast<int>(75 * std::sin(a)));
        };
        screen->touchDown(0, static_cast<float>(at(from).x), static_cast<float>(at(from).y));
        Step();
        const int step = to > from ? 25 : -25;
        for (int deg = from + step; step > 0 ? deg <= to : deg >= to; deg += step)
        {
            screen->touchMove(0, static_cast<float>(at(deg).x), static_cast<float>(at(deg).y));
            Step();
        }
        screen->touchUp(0, static_cast<float>(at(to).x), static_cast<float>(at(to).y));
        Step(2);
    };
    // A fast swipe across the turn wheel mirrors the piece.
    auto swipe = [&]
    {
        screen->touchDown(0, 120, 400);
        Step();
        screen->touchMove(0, 200, 404);
        Step();
        screen->touchUp(0, 200, 404);
        Step(2);
    };
    circle(45, 130);
    const int v1 = piece->GetVariant();
    EXPECT_NE(v1, v0);
    swipe();
    EXPECT_NE(piece->GetVariant(), v1);
    swipe();
    EXPECT_EQ(piece->GetVariant(), v1);
    circle(130, 45);
    EXPECT_EQ(piece->GetVariant(), v0);

    // Back onto the start corner, then confirmed with the control plate's confirm button.
    DragTo(x0, y0);
    ASSERT_TRUE(Board()->CanPut(piece));
    screen->touchDown(0, 250, 400);
    Step();
    screen->touchUp(0, 250, 400);
    Step(2);
    EXPECT_EQ(Board()->GetCell(0, 19), COLOR_BLUE);
    Step(40);
    EXPECT_EQ(human->m_nScore, 5);
    EXPECT_NE(Game()->m_nCurPlayer, 0) << "the turn has passed on";
}

TEST_F(GLHumanPlay, APieceDraggedFromTheTrayGoesBackWhenItsReleaseIsLost)
{
    CTessimApp* app = g_pApp;
    CTessimPlayerBase* human = StartQuickGame();
    ASSERT_NE(human, nullptr);
    ASSERT_EQ(human->m_ePlayerState, PLAYER_CHOOSE);

    // A long press takes the tray's second piece up under the finger.
    screen->touchDown(0, 90, 365);
    Step(12);
    CPiece* piece = human->m_pCurPiece;
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->GetState(), CPiece::PIECE_DRAG);
    // The match pauses and resumes under the finger (the touch pad is forgotten), so the release is never
    // read: the piece goes back to the tray and the next tap still picks a piece.
    app->PauseGame();
    Step();
    app->ResumeGame();
    screen->touchUp(0, 90, 365);
    Step(3);
    EXPECT_EQ(human->m_pCurPiece, nullptr);
    EXPECT_EQ(piece->GetState(), CPiece::PIECE_FREE);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CHOOSE);
    screen->touchDown(0, 90, 365);
    Step();
    screen->touchUp(0, 91, 366);
    Step(20);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    EXPECT_NE(Board()->m_pActivePiece, nullptr);
}

TEST_F(GLHumanPlay, TheMusicBoxTabOverTheTrayOpensTheBarAndLeavesTheTrayAlone)
{
    CTessimPlayerBase* human = StartQuickGame();
    CMusicBox* box = g_pApp->m_pMusicBox;
    ASSERT_NE(box, nullptr);
    // The tab's corner lies on a tray piece.
    bool onPiece = false;
    for (int i = 0; i < human->GetRemain(); ++i)
        onPiece = onPiece || CTessimPlayer::IsChoose(human->GetPiece(i), 300, 452, true);
    ASSERT_TRUE(onPiece);

    Tap(300, 452);
    EXPECT_TRUE(box->IsBarShown());
    EXPECT_EQ(box->GetBarX(), 42);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CHOOSE);
    EXPECT_EQ(human->m_pCurPiece, nullptr);
    EXPECT_EQ(Board()->m_pActivePiece, nullptr);

    // A long press there neither lifts a piece; the second tap hides the bar again.
    screen->touchDown(0, 300, 452);
    Step(12);
    EXPECT_EQ(human->m_pCurPiece, nullptr);
    screen->touchUp(0, 300, 452);
    Step(20);
    EXPECT_FALSE(box->IsBarShown());
    EXPECT_EQ(human->m_pCurPiece, nullptr);

    // The tray elsewhere still picks its piece.
    Tap(90, 365);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    EXPECT_NE(Board()->m_pActivePiece, nullptr);
}

TEST_F(GLHumanPlay, ADragThatBeginsOnTheOpenBarIsTheBarsAndLeavesThePieceAlone)
{
    CTessimPlayerBase* human = StartQuickGame();
    CMusicBox* box = g_pApp->m_pMusicBox;
    ASSERT_NE(box, nullptr);
    Tap(90, 365);
    ASSERT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    CPiece* piece = Board()->m_pActivePiece;
    ASSERT_NE(piece, nullptr);
    const int v0 = piece->GetVariant(), x0 = piece->GetPosX(), y0 = piece->GetPosY();

    // The tab lies on the control plate's confirm button: it opens the bar and lays nothing.
    Tap(300, 452);
    ASSERT_TRUE(box->IsBarShown());
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);
    EXPECT_EQ(Board()->GetCell(0, 19), COLOR_NONE);

    // Pressed on the list button, then a quarter round the piece and off the bar: on the board this
    // would turn the piece. The bar's button is pressed, and the move off it cancels the press.
    auto* list = static_cast<CMenuUiMoveButton*>(box->GetControls()->GetChildById(1));
    screen->touchDown(0, 60, 88);
    Step(2);
    EXPECT_TRUE(list->IsPressed());
    const int path[][2] = {{180, 90}, {300, 95}, {300, 200}, {300, 290}};
    for (const auto& pt : path)
    {
        screen->touchMove(0, static_cast<float>(pt[0]), static_cast<float>(pt[1]));
        Step();
        EXPECT_EQ(piece->m_fTargetAngle, 0.0f);
    }
    EXPECT_FALSE(list->IsPressed());
    screen->touchUp(0, 300, 290);
    Step(3);
    EXPECT_FALSE(box->IsListOpen());
    EXPECT_EQ(piece->GetVariant(), v0);
    EXPECT_EQ(piece->GetPosX(), x0);
    EXPECT_EQ(piece->GetPosY(), y0);
    EXPECT_EQ(human->m_ePlayerState, PLAYER_CONFIRM);

    // A drag that begins on the board is the board's, across the bar too: the piece turns a quarter.
    screen->touchDown(0, 300, 290);
    Step();
    for (const auto& pt : {std::make_pair(300, 200), std::make_pair(300, 95), std::make_pair(180, 90)})
    {
        screen->touchMove(0, static_cast<float>(pt.first), static_cast<float>(pt.second));
        Step();
    }
    screen->touchUp(0, 180, 90);
    Step(3);
    EXPECT_NE(piece->GetVariant(), v0);
    EXPECT_FALSE(box->IsListOpen());
}

TEST_F(GLHumanPlay, APressHeldOnThePauseButtonLiftsNoTrayPieceUnderIt)
{
    CTessimPlayerBase* human = StartQuickGame();
    auto* player = static_cast<CTessimPlayer*>(human);
    // The tray slid to its end brings a piece under the pause button's right edge.
    screen->touchDown(0, 250, 380);
    Step();
    for (int x = 240; x >= 60; x -= 20)
    {
        screen->touchMove(0, static_cast<float>(x), 381);
        Step();
    }
    screen->touchUp(0, 60, 381);
    Step(60);
    ASSERT_NE(player->m_pPanel, nullptr);
    ASSERT_EQ(player->m_pPanel->m_nState, CPanel::STATE_IDLE);
    const int s = static_cast<int>(player->m_pPanel->m_fOffset);
    bool onPiece = false;
    for (int i = 0; i < human->GetRemain(); ++i)
        onPiece = onPiece || CTessimPlayer::IsChoose(human->GetPiece(i), 28 - s, 453, true);
    ASSERT_TRUE(onPiece);

    screen->touchDown(0, 28, 453);
    Step(12);
    EXPECT_EQ(human->m_pCurPiece, nullptr);
    screen->touchUp(0, 28, 453);
    Step(2);
    EXPECT_TRUE(Game()->m_bPaused);
    EXPECT_EQ(human->m_pCurPiece, nullptr);
}
