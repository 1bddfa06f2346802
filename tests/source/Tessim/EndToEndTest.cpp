// The whole offline game from a first start with an empty Documents folder, driven by touches on the areas
// of the bundle's "touch.txt" with a fake clock: logo, main menu, profile and icon, a quick game against
// three computers, the human's first pieces laid by touches (tray piece, confirm), the rest played out by
// the computers, the score screen and play again; then the program quits, starts again and finds its
// settings and career as they were left.
// Headless by default; with TESSIM_E2E_WINDOW=1 the same run uses the window back-end (CI runs it under
// Xvfb). The computers choose from a fixed random sequence, so every run plays the same match. The
// settled score screens are compared with tests/golden/e2e/<name>.png: at most 3% of the pixels may be off
// by more than 48 in a channel, which lets the two back-ends differ in their edges but not in what they
// show (TESSIM_UPDATE_GOLDEN=1 writes new references, checked by eye).
#include "GLAppFixture.h"
#include "Common/GameMath.h"
#include "GamePlay/Panel.h"
#include "GamePlay/TessimPlayer.h"
#include "GameState/SingleGSScore.h"
#include "Menu.h"
#include "menus/LoadScreenMenu.h"
#include "menus/ProfileMenu.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The computers' choices and icons from a fixed sequence, so that every run plays the same match.
unsigned int g_seed = 1;
int FixedRandom(int lo, int hi)
{
    if (lo > hi) std::swap(lo, hi);
    g_seed = g_seed * 1103515245u + 12345u;
    return lo + static_cast<int>((g_seed >> 16) % static_cast<unsigned int>(hi - lo + 1));
}

class GLEndToEnd : public tessim_test::GLAppFixture
{
protected:
    GLEndToEnd()
    {
        g_seed = 1;
        CTessimPlayer::SetRandomSource(FixedRandom);
        Math::Seed(1);
    }
    ~GLEndToEnd() override
    {
        Quit();
        CTessimPlayer::SetRandomSource(nullptr);
    }

    void Start()
    {
        platform::PlatformOptions options = Options(true);
        const char* window = std::getenv("TESSIM_E2E_WINDOW");
        options.backend = window && window[0] == '1' ? platform::Backend::Sdl : platform::Backend::Headless;
        GLAppFixture::Start(options, "en");
    }
    // The centre of the area with that value in a touch group's first list.
    SquerePos AreaCentre(int group, int value)
    {
        const STouchList& l = menus->GetTouchList(group, 0);
        for (int i = 0; i < l.m_nCount; ++i)
            if (l.m_Areas[i].value == value)
                return SquerePos(l.m_Areas[i].x + l.m_Areas[i].w / 2, l.m_Areas[i].y + l.m_Areas[i].h / 2);
        ADD_FAILURE() << "no value " << value << " in group " << group;
        return SquerePos(0, 0);
    }
    // A cell other than its own where the piece fits in its present shape, the piece left where it was.
    bool FindCell(CPiece* piece, SquerePos& cell)
    {
        CBoard* board = Game()->m_pBoard;
        const int sw = piece->GetSquareWidth(), x0 = piece->m_nPosX, y0 = piece->m_nPosY;
        bool found = false;
        for (int y = 0; y < board->GetHeight() && !found; ++y)
            for (int x = 0; x < board->GetWidth() && !found; ++x)
            {
                if (x * sw == x0 && y * sw == y0) continue;
                piece->m_nPosX = x * sw;
                piece->m_nPosY = y * sw;
                if (board->CanPut(piece))
                {
                    cell = SquerePos(x, y);
                    found = true;
                }
            }
        piece->m_nPosX = x0;
        piece->m_nPosY = y0;
        return found;
    }
    // Presses on the active piece until it lifts, then drags it so that its top-left cell becomes (cx, cy).
    void DragTo(CPiece* p, int cx, int cy)
    {
        const int s = BOARD_SQUARE_WIDTH_SMALL;
        const int x =
            CBoard::kPieceDrawSmallX + p->m_nPosX + CBoard::kBoardOffsetSmallX + s * p->GetWidth() / 2;
        const int y =
            CBoard::kPieceDrawSmallY + p->m_nPosY + CBoard::kBoardOffsetSmallY + s * p->GetHeight() / 2;
        Down(x, y);
        Frames(10);
        const int dx = cx * s - p->m_nPosX, dy = cy * s - p->m_nPosY;
        Move(x + dx / 2, y + dy / 2);
        Frames(1);
        Move(x + dx, y + dy);
        Frames(1);
        Up(x + dx, y + dy);
        Frames(2);
    }
    // One human move by touches: a tap on a free tray piece flies it to the board; there it is put where
    // it fits and confirmed through the control plate's confirm entry.
    void HumanMove()
    {
        CTessimSingleGame* g = Game();
        CTessimPlayerBase* human = Human();
        ASSERT_TRUE(WaitFor(
            [&] {
                return g->GetCurStateId() == 1 && g->GetCurPlayer() == human &&
                       human->m_ePlayerState == PLAYER_CHOOSE;
            },
            3000));
        const int before = human->m_nRemain;
        // A free piece that the tray shows on screen, tapped in the middle of its touch rectangle.
        const int offset = human->m_pPanel ? static_cast<int>(human->m_pPanel->m_fOffset) : 0;
        CPiece* piece = nullptr;
        int tap[2] = {0, 0};
        for (int slot = 0; slot < human->m_nRemain && !piece; ++slot)
        {
            CPiece* p = human->GetPiece(slot);
            int r[4];
            CTessimPlayer::GetTouchRect(p, true, r);
            const int x = r[0] + r[2] / 2 + offset, y = r[1] + r[3] / 2;
            if (p->GetState() == CPiece::PIECE_FREE && x >= 30 && x <= 290 && y >= 355)
            {
                piece = p;
                tap[0] = x;
                tap[1] = y;
            }
        }
        ASSERT_NE(piece, nullptr);
        TapAt(tap[0], tap[1]);
        ASSERT_TRUE(WaitFor([&] { return g->m_pBoard->m_pActivePiece == piece; }, 100));
        Frames(20);
        // Where the piece fits as it lies: lifted and dragged away with the finger, then back there.
        SquerePos cell(piece->GetPosX(), piece->GetPosY());
        const bool fits = g->m_pBoard->CanPut(piece) || FindCell(piece, cell);
        if (fits)
        {
            DragTo(piece, 8, 6);
            EXPECT_EQ(piece->GetPosX(), 8);
            DragTo(piece, cell.x, cell.y);
            ++drags;
        }
        // A piece that fits nowhere as it lies is turned into a fitting shape as the turn gestures would.
        if (!g->m_pBoard->CanPut(piece))
        {
            ASSERT_TRUE(MoveToLegalPlace(piece));
        }
        Frames(2);
        const SquerePos confirm = AreaCentre(MenuPieceTrans, 1);
        TapAt(confirm.x, confirm.y);
        ASSERT_TRUE(WaitFor([&] { return human->m_nRemain == before - 1; }, 200));
    }
    void Golden(const std::string& name)
    {
        tessim_test::GoldenDiff diff;
        ASSERT_NO_FATAL_FAILURE(DiffWithGolden(
            name, std::string(TESSIM_SOURCE_DIR) + "/tests/golden/e2e/" + name + ".png", 48, &diff));
        EXPECT_LE(diff.off, diff.pixels * 3 / 100) << name;
    }

    int drags = 0;
};
} // namespace

TEST_F(GLEndToEnd, GLFirstStartQuickGameScoreScreenPlayAgainAndRestart)
{
    Start();
    if (HasFatalFailure()) return;
    // The device's language is known: the logo first, six seconds, then a tap.
    EXPECT_EQ(app->m_nLanguage, LANGUAGE_EN);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_TRADEMARK);
    Frames(170);
    TapAt(160, 240);
    Frames(3);
    ASSERT_EQ(Menu(), MenuMain);

    // Quick game: the profile and the icon come first.
    Tap(CMenu::AREA_ITEM, 1);
    ASSERT_EQ(Menu(), MenuProfile);
    static_cast<CProfileMenu*>(menus->GetCurMenu())
        ->m_pNameBox->SetText(reinterpret_cast<const unsigned short*>(u"Ann"));
    Tap(CMenu::AREA_NEXT, 0);
    ASSERT_EQ(Menu(), MenuIcon);
    Tap(CMenu::AREA_ITEM, 2);
    ASSERT_EQ(Menu(), MenuQuickGameSetting);
    EXPECT_EQ(app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode, GAMEMODE_FOUR_COLORS);
    Tap(CMenu::AREA_ITEM, 0); // start
    ASSERT_EQ(Menu(), MenuLoadScreen);
    auto* load = static_cast<CLoadScreenMenu*>(menus->GetCurMenu());
    ASSERT_TRUE(WaitFor([&] { return load->m_bLoaded != 0; }, 60));
    TapAt(160, 300);
    ASSERT_TRUE(WaitFor([&] { return app->m_nAppState == CTessimApp::APPSTATE_SINGLE_GAME && Game(); }, 20));
    // The first match asks about the tutorial: no.
    ASSERT_TRUE(WaitFor([&] { return Menu() == MenuTutorialConfirm; }, 100));
    Frames(10); // the question settles before it takes touches
    Tap(CMenu::AREA_ITEM, 1);
    ASSERT_FALSE(Game()->m_bPaused);
    CTessimSingleGame* game = Game();
    ASSERT_EQ(game->m_nPlayerNum, 4);
    CTessimPlayerBase* human = Human();
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->m_nIcon, 2);
    // The computers' icons are the match's first picks from the game's generator, so the same seed gives the
    // same icons in every run, whatever else in the process draws random numbers; the ranking's reference
    // picture shows them, but a change of all three stays within its margin, so they are checked here.
    std::vector<int> icons;
    for (int i = 0; i < game->m_nPlayerNum; ++i)
        icons.push_back(game->m_players[i]->m_nIcon);
    EXPECT_EQ(icons, (std::vector<int>{2, 3, 4, 5})) << "the same seed must start the same match";

    // Two moves by touches, then the computer plays the human's pieces too.
    HumanMove();
    if (HasFatalFailure()) return;
    HumanMove();
    if (HasFatalFailure()) return;
    EXPECT_GT(human->m_nScore, 0);
    EXPECT_GE(drags, 1) << "no piece was dragged on the board";
    human->InitAI(LEVEL_EASY);
    human->m_bCpu = 1;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const bool banner =
                game->GetCurState() == game->m_pStateChangePlayer && game->m_pStateChangePlayer->m_bPlayerOut;
            if (banner || game->GetCurState() == game->m_pStateEnd) TapAt(160, 300);
            return game->GetCurState() == game->m_pStateScore;
        },
        20000));
    human->m_bCpu = 0;
    auto* score = static_cast<CSingleGSScore*>(game->m_pStateScore);
    // The detail page: wait for its rows, then next to the ranking.
    ASSERT_TRUE(WaitFor([&] { return score->m_bRowsDone != 0; }, 200));
    Frames(80);
    Golden("score_detail");
    const SquerePos next = AreaCentre(MenuScore, 0);
    TapAt(next.x, next.y);
    ASSERT_EQ(score->m_bRanking, 1);
    Frames(80);
    Golden("score_ranking");
    EXPECT_GE(score->m_pRank[0]->m_nScore, score->m_pRank[3]->m_nScore);
    TapAt(next.x, next.y);
    ASSERT_TRUE(score->m_bButtons);
    TapAt(160, 193); // play again
    ASSERT_TRUE(WaitFor([&] { return game->GetCurState() != score; }, 30));
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_SINGLE_GAME);
    for (int i = 0; i < game->m_nPlayerNum; ++i)
        EXPECT_EQ(game->m_players[i]->m_nRemain, 21);

    // Quit and start again: the language, the profile and the quick game's settings are kept, and so is
    // the career.
    const int cup = app->m_pCareer->m_nCurCup;
    Quit();
    Start();
    if (HasFatalFailure()) return;
    EXPECT_EQ(app->m_nLanguage, LANGUAGE_EN);
    EXPECT_EQ(app->m_nAppState, CTessimApp::APPSTATE_TRADEMARK);
    EXPECT_EQ(app->m_OptionItems.m_szName[0], 'A');
    EXPECT_EQ(app->m_OptionItems.m_szName[1], 'n');
    EXPECT_EQ(app->m_nIcon, 2);
    EXPECT_EQ(app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode, GAMEMODE_FOUR_COLORS);
    EXPECT_EQ(app->m_bOfferTutorial, 0);
    EXPECT_EQ(app->m_pCareer->m_nCurCup, cup);
    Frames(170);
    TapAt(160, 240);
    Frames(3);
    EXPECT_EQ(Menu(), MenuMain);
}
