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
#include "Common/GameMath.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/Panel.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayer.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/SingleGSScore.h"
#include "GameState/TessimSingleGame.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "TestSupport.h"
#include "menus/LoadScreenMenu.h"
#include "menus/ProfileMenu.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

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

class GLEndToEnd : public ::testing::Test
{
protected:
    GLEndToEnd() : clock(1700000000000LL, 0), scoped(clock)
    {
        g_seed = 1;
        CTessimPlayer::SetRandomSource(FixedRandom);
        Math::sbInit = true;
        std::srand(1);
    }
    ~GLEndToEnd() override
    {
        Quit();
        CTessimPlayer::SetRandomSource(nullptr);
    }

    void Start()
    {
        platform::PlatformOptions options;
        const char* window = std::getenv("TESSIM_E2E_WINDOW");
        options.backend = window && window[0] == '1' ? platform::Backend::Sdl : platform::Backend::Headless;
        options.documentsDir = docs.path();
        options.bundleDir = TESSIM_BUNDLE_DIR;
        std::string error;
        screen = platform::Platform::create(options, &error);
        // A display server started just before the test (xvfb-run on a busy machine) may take a while to
        // accept its first client.
        for (int tries = 0; !screen && options.backend == platform::Backend::Sdl && tries < 40; ++tries)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            screen = platform::Platform::create(options, &error);
        }
        ASSERT_TRUE(screen) << error;
        screen->services().setPreferredLanguages({"en"});
        view.reset(new OstrelGLView());
        ASSERT_TRUE(view->initWithCoder(*screen));
        app.reset(new CTessimApp());
        app->SetYieldHook([this] { clock.advance(1); });
        ASSERT_EQ(app->init(320, 480), 1);
        menus = Root::Get()->m_pMenuFactory;
        pad = Root::Get()->m_pTouchpad;
    }
    void Quit()
    {
        app.reset();
        view.reset();
        screen.reset();
        DOCUMENT_PATH = nullptr;
    }
    void Frames(int n, int ms = 40)
    {
        for (int i = 0; i < n; ++i)
        {
            clock.advance(ms);
            app->draw();
        }
    }
    bool WaitFor(const std::function<bool()>& done, int frames)
    {
        for (int i = 0; i < frames && !done(); ++i)
            Frames(1);
        return done();
    }
    void TapAt(int x, int y)
    {
        pad->TouchBegin(TouchParam{&finger, true, x, y});
        Frames(1);
        pad->TouchEnd(TouchParam{&finger, false, x, y});
        Frames(1);
    }
    // Taps the centre of the current menu's area with that id and value and lets its click run.
    void Tap(int id, int value)
    {
        CMenu* m = menus->GetCurMenu();
        const STouchList& l = menus->GetTouchList(menus->GetMenuType(), m ? m->m_nTouchList : 0);
        for (int i = 0; i < l.m_nCount; ++i)
            if (l.m_Areas[i].id == id && l.m_Areas[i].value == value)
            {
                TapAt(l.m_Areas[i].x + l.m_Areas[i].w / 2, l.m_Areas[i].y + l.m_Areas[i].h / 2);
                Frames(8);
                return;
            }
        ADD_FAILURE() << "no area " << id << "/" << value << " in menu " << menus->GetMenuType();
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
    int Menu() const { return menus->GetMenuType(); }
    CTessimSingleGame* Game() { return static_cast<CTessimSingleGame*>(app->GetCurGame()); }
    CTessimPlayerBase* Human()
    {
        CTessimSingleGame* g = Game();
        for (int i = 0; g && i < g->m_nPlayerNum; ++i)
            if (!g->m_players[i]->m_bCpu) return g->m_players[i];
        return nullptr;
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
        pad->TouchBegin(TouchParam{&finger, true, x, y});
        Frames(10);
        const int dx = cx * s - p->m_nPosX, dy = cy * s - p->m_nPosY;
        pad->TouchUpdate(TouchParam{&finger, true, x + dx / 2, y + dy / 2});
        Frames(1);
        pad->TouchUpdate(TouchParam{&finger, true, x + dx, y + dy});
        Frames(1);
        pad->TouchEnd(TouchParam{&finger, false, x + dx, y + dy});
        Frames(2);
    }
    // Puts the active piece where it can be placed, trying every shape and cell.
    bool MoveToLegalPlace(CPiece* piece)
    {
        CBoard* board = Game()->m_pBoard;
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
        const std::string shot = docs.file(name + ".png");
        std::string error;
        ASSERT_TRUE(screen->captureFrame(shot, &error)) << error;
        const std::string golden = std::string(TESSIM_SOURCE_DIR) + "/tests/golden/e2e/" + name + ".png";
        if (std::getenv("TESSIM_UPDATE_GOLDEN"))
        {
            std::vector<unsigned char> bytes = tessim_test::readAll(shot);
            ASSERT_TRUE(tessim_test::writeAll(golden, bytes.data(), bytes.size()));
        }
        ostrel::video::CTextureManager& tm = Root::Get()->m_pVideoDriver->getTextureManager();
        ostrel::video::IImage* a = tm.createImageFromFile(shot.c_str());
        ostrel::video::IImage* b = tm.createImageFromFile(golden.c_str());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr) << golden;
        ASSERT_EQ(a->getDimension(), b->getDimension());
        int off = 0;
        const int w = a->getDimension().Width, h = a->getDimension().Height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const ostrel::video::SColor p = a->getPixel(x, y), q = b->getPixel(x, y);
                const int d = std::max({std::abs(int(p.r) - int(q.r)), std::abs(int(p.g) - int(q.g)),
                                        std::abs(int(p.b) - int(q.b))});
                off += d > 48;
            }
        EXPECT_LE(off, w * h * 3 / 100) << name;
        a->drop();
        b->drop();
    }

    tessim_test::TempDir docs;
    platform::FakeClock clock;
    platform::ScopedClock scoped;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<OstrelGLView> view;
    std::unique_ptr<CTessimApp> app;
    CMenuFactory* menus = nullptr;
    CTouchpad* pad = nullptr;
    int finger = 0;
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
