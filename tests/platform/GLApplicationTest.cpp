// Touches and the application's life cycle as the platform delivers them (headless back-end).
#include "TestSupport.h"
#include "platform/Platform.h"
#include <GLES/gl.h>
#include <SDL.h>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

// The session-bus client that SDL loads keeps memory to the end; the leak checker of sanitizer builds
// is told to let it be.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace
{
struct Delivered
{
    platform::TouchPhase phase;
    platform::TouchList touches;
};

class Recorder : public platform::Responder, public platform::ApplicationDelegate
{
public:
    void touchesBegan(const platform::TouchList& t) override
    {
        Touches.push_back({platform::TouchPhase::Began, t});
        AtFrame.push_back(Frame ? *Frame : -1);
    }
    void touchesMoved(const platform::TouchList& t) override
    {
        Touches.push_back({platform::TouchPhase::Moved, t});
        AtFrame.push_back(Frame ? *Frame : -1);
    }
    void touchesEnded(const platform::TouchList& t) override
    {
        Touches.push_back({platform::TouchPhase::Ended, t});
        AtFrame.push_back(Frame ? *Frame : -1);
    }
    void touchesCancelled(const platform::TouchList& t) override
    {
        Touches.push_back({platform::TouchPhase::Cancelled, t});
        AtFrame.push_back(Frame ? *Frame : -1);
    }
    void applicationDidFinishLaunching() override { Life += "launch "; }
    void applicationWillResignActive() override { Life += "resign "; }
    void applicationDidBecomeActive() override { Life += "active "; }
    void applicationWillTerminate() override { Life += "terminate "; }

    std::vector<Delivered> Touches;
    std::vector<int> AtFrame; // the frames drawn when each touch arrived, when Frame is set
    const int* Frame = nullptr;
    std::string Life;
};

// The recorder as the platform's root view and delegate for the life of this object: they are put back even
// when a failed assertion ends the test early, so that the platform never calls a recorder that is gone and
// the next window test starts clean.
class Attached
{
public:
    Attached(platform::Platform& screen, Recorder& r) : m_screen(&screen)
    {
        screen.setRootView(&r);
        screen.setDelegate(&r);
    }
    ~Attached() { Detach(); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    void Detach()
    {
        if (!m_screen) return;
        m_screen->setRootView(nullptr);
        m_screen->setDelegate(nullptr);
        m_screen = nullptr;
    }

private:
    platform::Platform* m_screen;
};

std::unique_ptr<platform::Platform> openPlatform(platform::PlatformOptions options, const std::string& docs)
{
    options.documentsDir = docs;
    std::string error;
    auto p = platform::Platform::create(options, &error);
    // A busy display server may turn away a client that connects again right after the last one left (the
    // previous test's window).
    for (int tries = 0; !p && options.backend == platform::Backend::Sdl && tries < 40; ++tries)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        p = platform::Platform::create(options, &error);
    }
    EXPECT_TRUE(p) << error;
    return p;
}

std::unique_ptr<platform::Platform> openHeadless(const std::string& docs)
{
    return openPlatform({}, docs);
}

// The options of an SDL window of the phone's size times the scale.
platform::PlatformOptions windowOptions(int scale = 1)
{
    platform::PlatformOptions options;
    options.backend = platform::Backend::Sdl;
    options.scale = scale;
    return options;
}

bool haveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// Launches the application and gives its SDL window.
SDL_Window* launchWindow(platform::Platform& screen)
{
    screen.launch();
    SDL_Window* window = nullptr;
    for (Uint32 id = 0; id < 64 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    return window;
}
} // namespace

TEST(GLPlatform, ScriptedTouchesArriveWithPhasesAndPlaces)
{
    tessim_test::TempDir docs;
    auto screen = openHeadless(docs.path());
    ASSERT_TRUE(screen);
    Recorder r;
    Attached attached(*screen, r);

    screen->touchDown(0, 100, 200);
    screen->touchDown(1, 220, 280);
    screen->step();
    screen->touchMove(0, 110, 190);
    screen->touchMove(0, 110, 190); // no change, no event
    screen->touchUp(0, 112, 188);
    screen->touchCancel(1);
    screen->step();

    ASSERT_EQ(r.Touches.size(), 5u);
    const platform::Touch a = r.Touches[0].touches.at(0);
    const platform::Touch b = r.Touches[1].touches.at(0);
    EXPECT_EQ(r.Touches[0].phase, platform::TouchPhase::Began);
    EXPECT_EQ(a.phase, platform::TouchPhase::Began);
    EXPECT_FLOAT_EQ(a.location.x, 100);
    EXPECT_FLOAT_EQ(a.location.y, 200);
    EXPECT_EQ(a.tapCount, 1);
    EXPECT_NE(a.identity, b.identity);

    const platform::Touch& moved = r.Touches[2].touches.at(0);
    EXPECT_EQ(r.Touches[2].phase, platform::TouchPhase::Moved);
    EXPECT_EQ(moved.identity, a.identity);
    EXPECT_FLOAT_EQ(moved.previousLocation.x, 100);
    EXPECT_FLOAT_EQ(moved.location.x, 110);
    EXPECT_FLOAT_EQ(moved.location.y, 190);

    const platform::Touch& ended = r.Touches[3].touches.at(0);
    EXPECT_EQ(r.Touches[3].phase, platform::TouchPhase::Ended);
    EXPECT_EQ(ended.phase, platform::TouchPhase::Ended);
    EXPECT_FLOAT_EQ(ended.previousLocation.y, 190);
    EXPECT_FLOAT_EQ(ended.location.y, 188);
    EXPECT_GT(ended.timestamp, a.timestamp);

    EXPECT_EQ(r.Touches[4].phase, platform::TouchPhase::Cancelled);
    EXPECT_EQ(r.Touches[4].touches.at(0).identity, b.identity);

    // A quick second tap at the same place is a double tap; a later, distant one starts again.
    r.Touches.clear();
    screen->touchDown(0, 113, 189);
    screen->touchUp(0, 113, 189);
    screen->step();
    ASSERT_EQ(r.Touches.size(), 2u);
    EXPECT_EQ(r.Touches[0].touches.at(0).tapCount, 2);
    EXPECT_NE(r.Touches[0].touches.at(0).identity, a.identity);
    for (int i = 0; i < 60; ++i)
        screen->step();
    screen->touchDown(0, 113, 189);
    screen->step();
    EXPECT_EQ(r.Touches.back().touches.at(0).tapCount, 1);
}

TEST(GLPlatform, LifeCycleReachesTheDelegateOnceEach)
{
    tessim_test::TempDir docs;
    auto screen = openHeadless(docs.path());
    ASSERT_TRUE(screen);
    Recorder r;
    Attached attached(*screen, r);
    screen->launch();
    screen->launch();
    screen->touchDown(3, 10, 10);
    screen->touchDown(4, 20, 10);
    screen->touchDown(5, 30, 10);
    screen->step();
    screen->resignActive();
    screen->resignActive();
    // Touches in progress are cancelled when the application is interrupted, all in one event.
    ASSERT_EQ(r.Touches.size(), 4u);
    EXPECT_EQ(r.Touches[3].phase, platform::TouchPhase::Cancelled);
    EXPECT_EQ(r.Touches[3].touches.size(), 3u);
    screen->becomeActive();
    EXPECT_EQ(screen->run(3), 0);
    EXPECT_EQ(screen->framesRun(), 3);
    screen->terminate();
    EXPECT_EQ(r.Life, "launch active resign active resign terminate ");
    EXPECT_FALSE(screen->step());
}

TEST(GLPlatform, ServicesComeFromOptionsAndOnePlatformAtATime)
{
    tessim_test::TempDir docs;
    platform::PlatformOptions options;
    options.documentsDir = docs.file("deep/Documents");
    options.bundleDir = docs.path();
    options.device.machine = "iPod2,1";
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    ASSERT_TRUE(screen) << error;
    EXPECT_EQ(platform::Platform::current(), screen.get());
    EXPECT_EQ(screen->services().documentsDir(), docs.file("deep/Documents"));
    EXPECT_TRUE(platform::makeDirectories(docs.file("deep/Documents"))); // created at start
    EXPECT_EQ(screen->services().bundleDir(), docs.path());
    EXPECT_EQ(screen->services().device().machine, "iPod2,1");
    EXPECT_FALSE(platform::Platform::create(options, &error));
    screen.reset();
    EXPECT_EQ(platform::Platform::current(), nullptr);

    options.scale = 0;
    EXPECT_FALSE(platform::Platform::create(options, &error));
}

TEST(GLPlatform, SdlWindowShowsTheFrames)
{
    if (!haveDisplay()) GTEST_SKIP() << "no X server";
    tessim_test::TempDir docs;
    auto screen = openPlatform(windowOptions(2), docs.path());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->drawableWidth(), 320);
    EXPECT_EQ(screen->drawableHeight(), 480);
    auto context = screen->createContext(1);
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->makeCurrent());
    int frames = 0;
    screen->runLoop().addDisplayLink(
        [&]
        {
            ++frames;
            context->presentRenderbuffer();
        },
        1);
    Recorder r;
    r.Frame = &frames;
    Attached attached(*screen, r);
    screen->launch();

    // The mouse is a finger in screen points (window pixels / scale); with Alt a mirrored second finger.
    auto mouse = [](Uint32 type, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION)
        {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        }
        else
        {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    };
    auto alt = [](Uint32 type)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_LALT;
        SDL_PushEvent(&e);
    };
    alt(SDL_KEYDOWN);
    mouse(SDL_MOUSEBUTTONDOWN, 200, 100);
    alt(SDL_KEYUP); // the finger pair stays until the button is released
    mouse(SDL_MOUSEMOTION, 240, 120);
    mouse(SDL_MOUSEBUTTONUP, 240, 120);
    mouse(SDL_MOUSEBUTTONDOWN, 20, 20); // without Alt: one finger
    mouse(SDL_MOUSEBUTTONUP, 20, 20);
    screen->run(5);
    attached.Detach();
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(screen->presentedFrames(), 5);

    ASSERT_GE(r.Touches.size(), 3u);
    ASSERT_EQ(r.Touches[0].phase, platform::TouchPhase::Began);
    ASSERT_EQ(r.Touches[0].touches.size(), 2u);
    EXPECT_FLOAT_EQ(r.Touches[0].touches[0].location.x, 100);
    EXPECT_FLOAT_EQ(r.Touches[0].touches[0].location.y, 50);
    EXPECT_FLOAT_EQ(r.Touches[0].touches[1].location.x, 220);
    EXPECT_FLOAT_EQ(r.Touches[0].touches[1].location.y, 430);
    EXPECT_EQ(r.Touches[1].phase, platform::TouchPhase::Moved);
    ASSERT_EQ(r.Touches[1].touches.size(), 2u);
    EXPECT_FLOAT_EQ(r.Touches[1].touches[1].location.x, 200);
    EXPECT_FLOAT_EQ(r.Touches[1].touches[1].previousLocation.x, 220);
    ASSERT_EQ(r.Touches.size(), 5u);
    EXPECT_EQ(r.Touches[2].phase, platform::TouchPhase::Ended);
    EXPECT_EQ(r.Touches[2].touches.size(), 2u);
    EXPECT_EQ(r.Touches[3].touches.size(), 1u);
    EXPECT_FLOAT_EQ(r.Touches[3].touches[0].location.x, 10);
    // Clicks queued within one frame still show each press to a frame before its release.
    ASSERT_EQ(r.AtFrame.size(), 5u);
    EXPECT_LT(r.AtFrame[0], r.AtFrame[2]);
    EXPECT_LT(r.AtFrame[3], r.AtFrame[4]);
}

// A landscape status bar turns the window as the phone would be turned: the picture is shown a quarter turn
// round at the landscape size, the pointer lands where the turned picture shows it, and a portrait bar
// turns both back.
TEST(GLPlatform, SdlWindowTurnsWithALandscapeStatusBar)
{
    if (!haveDisplay()) GTEST_SKIP() << "no X server";
    tessim_test::TempDir docs;
    auto screen = openPlatform(windowOptions(), docs.path());
    ASSERT_TRUE(screen);
    auto context = screen->createContext(1);
    ASSERT_TRUE(context && context->makeCurrent());
    // Blue, with the view's ten top rows green.
    screen->runLoop().addDisplayLink(
        [&]
        {
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 470, 320, 10);
            glClearColor(0, 1, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            context->presentRenderbuffer();
        },
        1);
    Recorder r;
    Attached attached(*screen, r);
    SDL_Window* window = launchWindow(*screen);
    ASSERT_NE(window, nullptr);
    // The window's size and whether its pixel (x, y) is green, once the frames have shown the change.
    auto look = [&](int x, int y, int* w, int* h)
    {
        for (int i = 0; i < 50; ++i)
        {
            screen->step();
            SDL_GetWindowSize(window, w, h);
            SDL_Surface* s = SDL_GetWindowSurface(window);
            if (s && s->w == *w && s->h == *h && (*w == 480) == (screen->shell().statusBarOrientation() != 1))
                break;
        }
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s || x >= s->w || y >= s->h) return false;
        Uint32 pixel = 0;
        SDL_LockSurface(s);
        std::memcpy(&pixel, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        SDL_UnlockSurface(s);
        Uint8 red, green, blue;
        SDL_GetRGB(pixel, s->format, &red, &green, &blue);
        return green > 200 && blue < 50;
    };
    auto click = [&](int x, int y)
    {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP})
        {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
        }
        screen->step();
        screen->step();
        EXPECT_FALSE(r.Touches.empty());
        platform::Point p = r.Touches.empty() ? platform::Point{-1, -1} : r.Touches[0].touches[0].location;
        r.Touches.clear();
        return p;
    };
    struct Case
    {
        int bar;
        int w, h;           // the window
        int greenX, greenY; // a pixel of the green rows
        int clickX, clickY;
        float viewX, viewY; // where the click lands in the view
    } cases[] = {
        {3, 480, 320, 4, 160, 100, 50, 270, 100},
        {4, 480, 320, 475, 160, 100, 50, 50, 380},
        {1, 320, 480, 160, 4, 100, 50, 100, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bar);
        screen->shell().setStatusBarOrientation(c.bar);
        int w = 0, h = 0;
        EXPECT_TRUE(look(c.greenX, c.greenY, &w, &h));
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        // The middle of the window is blue whichever way it is turned.
        EXPECT_FALSE(look(c.w / 2, c.h / 2, &w, &h));
        const platform::Point p = click(c.clickX, c.clickY);
        EXPECT_FLOAT_EQ(p.x, c.viewX);
        EXPECT_FLOAT_EQ(p.y, c.viewY);
    }
}

// Turning the window changes its size about its top left corner; with no window manager to place it, a
// window that then reaches past the screen's edge moves back onto it, and one that still fits stays put.
TEST(GLPlatform, SdlWindowStaysOnTheScreenWhenItTurns)
{
    if (!haveDisplay()) GTEST_SKIP() << "no X server";
    // The window is twice the phone's size (640 x 960 upright, 960 x 640 turned) where the screen has room
    // for it turned either way with a margin, else the phone's size; a screen too small for that skips.
    SDL_Rect screenArea{};
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const bool areaKnown = SDL_GetDisplayUsableBounds(0, &screenArea) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ASSERT_TRUE(areaKnown) << SDL_GetError();
    auto roomFor = [](const SDL_Rect& a, int scale)
    { return a.w >= 480 * scale + 100 && a.h >= 480 * scale + 64; };
    const int scale = roomFor(screenArea, 2) ? 2 : 1;
    if (!roomFor(screenArea, scale))
        GTEST_SKIP() << "the screen's usable area, " << screenArea.w << " x " << screenArea.h
                     << ", has no room for the phone-sized window turned either way with a margin";
    const int across = 320 * scale, along = 480 * scale; // the window's short and long sides
    tessim_test::TempDir docs;
    auto screen = openPlatform(windowOptions(scale), docs.path());
    ASSERT_TRUE(screen);
    auto context = screen->createContext(1);
    ASSERT_TRUE(context && context->makeCurrent());
    screen->runLoop().addDisplayLink([&] { context->presentRenderbuffer(); }, 1);
    Recorder r;
    Attached attached(*screen, r);
    SDL_Window* window = launchWindow(*screen);
    ASSERT_NE(window, nullptr);
    SDL_Rect area;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &area), 0) << SDL_GetError();
    ASSERT_TRUE(roomFor(area, scale)) << area.w << " x " << area.h;
    // Turns the window to `bar` and gives its place once its size has followed.
    auto turn = [&](int bar, int w, int h)
    {
        screen->shell().setStatusBarOrientation(bar);
        int ww = 0, wh = 0;
        for (int i = 0; i < 50 && (ww != w || wh != h); ++i)
        {
            screen->step();
            SDL_GetWindowSize(window, &ww, &wh);
        }
        EXPECT_EQ(ww, w);
        EXPECT_EQ(wh, h);
        for (int i = 0; i < 3; ++i)
            screen->step();
        SDL_Point at;
        SDL_GetWindowPosition(window, &at.x, &at.y);
        return at;
    };
    const struct
    {
        const char* name;
        int fromBar, toBar;
        SDL_Point from, to; // relative to the usable area's top left
    } cases[] = {
        {"upright at the right edge, turned", 1, 3, {area.w - across, 0}, {area.w - along, 0}},
        {"turned at the bottom edge, upright", 4, 1, {0, area.h - across}, {0, area.h - along}},
        {"fits both ways", 1, 3, {100, 64}, {100, 64}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool upright = c.fromBar == 1;
        turn(c.fromBar, upright ? across : along, upright ? along : across);
        SDL_SetWindowPosition(window, area.x + c.from.x, area.y + c.from.y);
        for (int i = 0; i < 3; ++i)
            screen->step();
        SDL_Point before;
        SDL_GetWindowPosition(window, &before.x, &before.y);
        ASSERT_EQ(before.x, area.x + c.from.x);
        ASSERT_EQ(before.y, area.y + c.from.y);
        const SDL_Point after = turn(c.toBar, upright ? along : across, upright ? across : along);
        EXPECT_EQ(after.x, area.x + c.to.x);
        EXPECT_EQ(after.y, area.y + c.to.y);
    }
}

// The window's focus and minimising are the phone's interruptions: losing focus pauses the application unless
// it was asked to keep running while another window has the focus (two games side by side on one desktop);
// minimising pauses it either way.
TEST(GLPlatform, SdlWindowPausesOnFocusLossUnlessAskedToKeepRunning)
{
    if (!haveDisplay()) GTEST_SKIP() << "no X server";
    struct Case
    {
        bool pauseWhenUnfocused;
        Uint8 event;
        const char* life;
    };
    const Case cases[] = {
        {true, SDL_WINDOWEVENT_FOCUS_LOST, "launch active resign active "},
        {true, SDL_WINDOWEVENT_MINIMIZED, "launch active resign active "},
        {false, SDL_WINDOWEVENT_FOCUS_LOST, "launch active "},
        {false, SDL_WINDOWEVENT_MINIMIZED, "launch active resign active "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "pause when unfocused " << c.pauseWhenUnfocused << ", event " << int(c.event));
        tessim_test::TempDir docs;
        platform::PlatformOptions options = windowOptions();
        options.pauseWhenUnfocused = c.pauseWhenUnfocused;
        auto screen = openPlatform(options, docs.path());
        ASSERT_TRUE(screen);
        auto context = screen->createContext(1);
        ASSERT_TRUE(context && context->makeCurrent());
        int frames = 0;
        screen->runLoop().addDisplayLink(
            [&]
            {
                ++frames;
                context->presentRenderbuffer();
            },
            1);
        Recorder r;
        Attached attached(*screen, r);
        screen->launch();
        auto steps = [&]
        {
            for (int i = 0; i < 3; ++i)
                screen->step();
        };
        steps();
        auto window = [](Uint8 event)
        {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = event;
            SDL_PushEvent(&e);
        };
        window(c.event);
        steps();
        window(c.event == SDL_WINDOWEVENT_MINIMIZED ? SDL_WINDOWEVENT_RESTORED
                                                    : SDL_WINDOWEVENT_FOCUS_GAINED);
        steps();
        attached.Detach();
        EXPECT_EQ(r.Life, c.life);
    }
}
