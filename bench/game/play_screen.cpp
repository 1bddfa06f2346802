// A full play-screen frame late in a four-colour match (84 pieces laid, the turn-start sweep running) on the
// OpenGL ES driver (Mesa, headless): this thread's CPU time of the match's update and of the play screen's
// drawing per frame, and the GL draw calls of a frame. Mesa's rasteriser runs after the timed part.
#include "BenchHarness.h"
#include "AppState/AppStateSingleGame.h"
#include "Common/GameMath.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GameState/SingleGameStates.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/PlayPainter.h"
#include "GamePlay/TessimPlayer.h"
#include "GameState/TessimSingleGame.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "ostrel/os/OstrelGLView.h"
#include "ostrel/video/GLCalls.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Handed to CTessimPlayer::SetRandomSource. It returns the lower bound every time, so each random
// pick comes out the same. Together with Math::Seed(3) and the fake clock, this makes the match
// play out identically on every run.
int FirstChoice(int lo, int)
{
    return lo;
}

// Counts the pieces on the board as 21 minus each player's remaining count. For example, remains
// of 3, 5, 0 and 7 give 18 + 16 + 21 + 14 = 69. With four players this reaches 84 only when every
// piece is down.
int Laid(CTessimSingleGame* game)
{
    int laid = 0;
    for (int i = 0; i < game->m_nPlayerNum; ++i)
        laid += 21 - game->m_players[i]->m_nRemain;
    return laid;
}
} // namespace

int main()
{
    // The last argument 0 keeps any EGL_PLATFORM value already set in the environment, so a caller
    // can pick another platform.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    CTessimPlayer::SetRandomSource(FirstChoice);
    Math::Seed(3);
    // Time on this clock moves only through the advance calls below: 1 per yield-hook call, 40 per
    // play frame and 33 per timed frame. Frame timing therefore does not depend on wall time.
    platform::FakeClock clock(1700000000000LL, 0);
    platform::ScopedClock scoped(clock);
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array. It returns
    // null on failure.
    char docs[] = "/tmp/tessim_bench_XXXXXX";
    if (!mkdtemp(docs)) return 1;
    platform::PlatformOptions options;
    options.documentsDir = docs;
    std::string error;
    std::unique_ptr<platform::Platform> screen = platform::Platform::create(options, &error);
    if (!screen)
    {
        std::printf("no headless platform: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<OstrelGLView> view(new OstrelGLView());
    if (!view->initWithCoder(*screen)) return 1;
    std::unique_ptr<CTessimApp> app(new CTessimApp());
    // Each call of the hook moves the fake clock on by one, so code that waits on the clock can
    // advance while nothing else moves time.
    app->SetYieldHook([&clock] { clock.advance(1); });
    if (app->init(320, 480) != 1) return 1;
    // Quick play with mode, colour and level all at index 0 and no tutorial offer. These are
    // written before the SetState call that enters the single game.
    app->m_bOfferTutorial = 0;
    app->m_nPlayType = PLAYTYPE_QUICK;
    app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameMode = 0;
    app->m_ModeSetting[PLAYTYPE_QUICK].m_eColor = 0;
    app->m_ModeSetting[PLAYTYPE_QUICK].m_eGameLevel = 0;
    app->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
    // One frame is drawn so the single game exists before GetCurGame is read; a null game ends the
    // bench.
    clock.advance(40);
    app->draw();
    CTessimSingleGame* game = static_cast<CTessimSingleGame*>(app->GetCurGame());
    if (!game) return 1;
    for (int i = 0; i < game->m_nPlayerNum; ++i)
        game->m_players[i]->m_bCpu = 1;
    GetGamePlayHost().RestartInGameAnimations();
    // Computers play until all 84 pieces are down or no colour can move any more; the "no more moves"
    // banner of a change of player waits for a tap.
    int frames = 0, finger = 0;
    CTouchpad* pad = Root::Get()->m_pTouchpad;
    // Stops at 84 pieces, at 20000 frames, on the end state, or once a state index of 3 or more is
    // requested, whichever comes first.
    while (Laid(game) < 84 && frames++ < 20000 && game->GetCurState() != game->m_pStateEnd &&
           game->GetRequestedState() < 3)
    {
        if (game->GetCurState() == game->m_pStateChangePlayer && game->m_pStateChangePlayer->m_bPlayerOut)
        {
            // The tap lands at 160, 300 on the 320 x 480 screen. A frame is drawn between
            // TouchBegin and TouchEnd so the game sees the finger down before it lifts.
            pad->TouchBegin(TouchParam{&finger, true, 160, 300});
            clock.advance(40);
            app->draw();
            pad->TouchEnd(TouchParam{&finger, false, 160, 300});
        }
        clock.advance(40);
        app->draw();
    }
    std::printf("play screen late in a four-colour match: %d pieces laid after %d frames\n", Laid(game),
                frames);

    ostrel::video::IVideoDriver* driver = Root::Get()->m_pVideoDriver;
    CBoard* board = game->GetBoard();
    CTessimPlayerBase* cur = game->GetCurPlayer();
    const int runs = 200;
    std::vector<double> update, render;
    unsigned draws = 0;
    for (int f = 0; f < runs + 10; ++f)
    {
        clock.advance(33);
        double t0 = bench::cpuMicroseconds();
        if (board) board->Update();
        if (cur) cur->Update();
        double t1 = bench::cpuMicroseconds();
        // The recorder counts GL calls made while it lives, one frame at a time. draws is
        // overwritten each frame, so it ends up holding the last frame's count.
        ostrel::video::gl::CCallRecorder calls;
        driver->beginScene();
        driver->beginScene2D();
        // The render span covers only the game's drawing calls. Begin and end scene and glFinish
        // fall outside it, and glFinish lets Mesa's rasteriser finish before the next frame's
        // timing starts.
        const double r0 = bench::cpuMicroseconds();
        game->DrawGamePlay();
        // The last argument steps by 33 and wraps at 1000. For example, f = 31 gives 1023 % 1000 =
        // 23.
        if (board && cur) board->DrawNewPlayerShow(cur->GetSeat(), cur->GetColor(), (f * 33) % 1000);
        GetPlayPainter().SetClip(0, 0, 320, 480);
        const double r1 = bench::cpuMicroseconds();
        driver->endScene2D();
        driver->endScene();
        glFinish();
        // The first 10 frames are warm-up and are dropped, leaving exactly runs = 200 samples in
        // each vector.
        if (f >= 10)
        {
            update.push_back(t1 - t0);
            render.push_back(r1 - r0);
        }
        draws = calls.count("glDrawElements") + calls.count("glDrawArrays");
    }
    std::sort(update.begin(), update.end());
    std::sort(render.begin(), render.end());
    // After sorting 200 samples, index 100 is the median and index 180 is the 90th percentile.
    std::printf("  board and player update CPU per frame  median %8.1f us  p90 %8.1f us\n", update[runs / 2],
                update[runs * 9 / 10]);
    std::printf("  play screen render CPU per frame       median %8.1f us  p90 %8.1f us\n", render[runs / 2],
                render[runs * 9 / 10]);
    std::printf("  GL draw calls per frame                %u\n", draws);
    // Teardown runs in reverse order of creation: app, then view, then platform.
    app.reset();
    view.reset();
    screen.reset();
    DOCUMENT_PATH = nullptr;
    return 0;
}
