// A desktop window of the logical screen at an integer scale. The engine draws into the shared pbuffer
// drawable at 320 x 480; each presented picture is blitted to the window, enlarged with whole pixels.
// Display frames are paced at 60 Hz by the steady clock (a virtual display has no vertical sync).
// While the shell's status bar is landscape the window is the phone turned on its side: it shows the picture
// turned a quarter, at the landscape size, and maps the pointer back to the view's points.
#include "headless/EglDrawable.h"
#include "posix/Backends.h"
#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform
{
namespace
{
const uint64_t MouseSource = 1;
const uint64_t MirrorSource = 2;
const double FrameMs = 1000.0 / 60.0;

// The desktop's clipboard, through SDL.
class SdlClipboard : public Clipboard
{
public:
    void setText(const std::string& utf8) override { SDL_SetClipboardText(utf8.c_str()); }
    std::string text() const override
    {
        if (!SDL_HasClipboardText()) return std::string();
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        SDL_free(t);
        return out;
    }
};

class SdlPlatform : public Platform
{
public:
    SdlPlatform(const PlatformOptions& options, std::shared_ptr<EglDrawable> drawable, SDL_Window* window)
        : Platform(options), Drawable(std::move(drawable)), Window(window),
          Start(std::chrono::steady_clock::now())
    {
        Frame = SDL_CreateRGBSurfaceWithFormat(0, std::max(Drawable->width(), 1),
                                               std::max(Drawable->height(), 1), 32, SDL_PIXELFORMAT_RGBA32);
        if (Frame) SDL_SetSurfaceBlendMode(Frame, SDL_BLENDMODE_NONE);
    }

    ~SdlPlatform() override
    {
        if (Turned) SDL_FreeSurface(Turned);
        if (Frame) SDL_FreeSurface(Frame);
        SDL_DestroyWindow(Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last user of SDL also lets it close its bus connection.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    std::unique_ptr<GLContext> createContext(int api) override
    {
        return Drawable->createContext(api,
                                       [this](const Image& picture)
                                       {
                                           frameStore() = picture;
                                           framePresented();
                                       });
    }
    int drawableWidth() const override { return Drawable->width(); }
    int drawableHeight() const override { return Drawable->height(); }
    SurfaceFormat drawableFormat() const override { return Drawable->format(); }

    Clipboard& clipboard() override { return SystemClipboard; }

protected:
    void pumpEvents() override
    {
        // A click shorter than a frame would begin and end between two reads of the touch pad and never be
        // seen (a finger on a phone always outlasts a frame): the release of a press made since the last
        // frame waits in the queue, with everything after it, until the next frame.
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        {
            if (releasesFreshPress(event))
            {
                HoldingRelease = true;
                break;
            }
            if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) break;
            handle(event);
        }
        // The keyboard follows the first responder, as the phone's keyboard does.
        const bool wantText =
            shell().firstResponder() != nullptr || (keyboardListener() && keyboardListener()->wantsText());
        if (wantText != SDL_IsTextInputActive())
        {
            if (wantText)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
    }

    double nextDisplayTime() override
    {
        // The previous frame has read the touches: presses made before it may now be released.
        FreshPresses.clear();
        HoldingRelease = false;
        double now = elapsedMs();
        if (NextMs < 0 || now > NextMs + 2 * FrameMs)
            NextMs = now; // first frame, or far behind: start the beat again instead of bursting
        else
            NextMs += FrameMs;
        while ((now = elapsedMs()) < NextMs && !quitRequested())
        {
            pumpEvents();
            int wait = static_cast<int>(std::ceil(NextMs - now));
            // A held-back release stays pending, so waiting for an event would return at once.
            if (HoldingRelease)
                SDL_Delay(static_cast<Uint32>(std::max(1, std::min(wait, 20))));
            else
                SDL_WaitEventTimeout(nullptr, std::max(1, std::min(wait, 20)));
        }
        return NextMs;
    }

    void showFrame(const Image& picture) override
    {
        if (!Frame || picture.width != Frame->w || picture.height != Frame->h) return;
        SDL_LockSurface(Frame);
        const size_t row = static_cast<size_t>(picture.width) * 4;
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(static_cast<uint8_t*>(Frame->pixels) + static_cast<size_t>(y) * Frame->pitch,
                        picture.pixel(0, y), row);
        SDL_UnlockSurface(Frame);
        redraw();
    }

private:
    double elapsedMs() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    }

    // 1 upright, 3 or 4 turned (the shell's status-bar orientations).
    int turn() const
    {
        const int bar = const_cast<SdlPlatform*>(this)->shell().statusBarOrientation();
        return bar == 3 || bar == 4 ? bar : 1;
    }

    // Follows the status bar: the window takes the landscape size while it is turned, the portrait size
    // when it is not.
    void followStatusBar()
    {
        const int want = turn();
        if (want == Shown) return;
        Shown = want;
        const int w = std::max(Options.width, 1) * Options.scale, h = std::max(Options.height, 1) * Options.scale;
        const int ww = Shown == 1 ? w : h, wh = Shown == 1 ? h : w;
        SDL_SetWindowSize(Window, ww, wh);
        keepOnScreen(ww, wh);
    }

    // The window grows from its top left corner: turned, it can reach past the screen's edge, and with no
    // window manager to place it again it would stay there. It moves no further than it must to stand inside
    // the display's usable area (to the area's top left when it is larger).
    void keepOnScreen(int w, int h)
    {
        const int display = SDL_GetWindowDisplayIndex(Window);
        SDL_Rect area;
        if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return;
        int x = 0, y = 0;
        SDL_GetWindowPosition(Window, &x, &y);
        const int nx = std::max(area.x, std::min(x, area.x + area.w - w));
        const int ny = std::max(area.y, std::min(y, area.y + area.h - h));
        if (nx != x || ny != y) SDL_SetWindowPosition(Window, nx, ny);
    }

    void redraw()
    {
        followStatusBar();
        SDL_Surface* target = SDL_GetWindowSurface(Window);
        if (!target || !Frame) return;
        SDL_Surface* shown = Frame;
        if (Shown != 1)
        {
            if (!Turned) Turned = SDL_CreateRGBSurfaceWithFormat(0, Frame->h, Frame->w, 32, SDL_PIXELFORMAT_RGBA32);
            if (!Turned) return;
            SDL_SetSurfaceBlendMode(Turned, SDL_BLENDMODE_NONE);
            turnPicture(*Frame, *Turned, Shown);
            shown = Turned;
        }
        SDL_BlitScaled(shown, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(Window);
    }

    // The picture as the turned window shows it: the view's point (x, y) lands at the window's (y, w - x)
    // for orientation 3 and at (h - y, x) for 4 (w, h: the view's size).
    static void turnPicture(const SDL_Surface& from, SDL_Surface& to, int orientation)
    {
        const int w = from.w, h = from.h;
        SDL_LockSurface(const_cast<SDL_Surface*>(&from));
        SDL_LockSurface(&to);
        for (int y = 0; y < h; ++y)
        {
            const uint32_t* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(from.pixels) + y * from.pitch);
            for (int x = 0; x < w; ++x)
            {
                const int tx = orientation == 3 ? y : h - 1 - y;
                const int ty = orientation == 3 ? w - 1 - x : x;
                *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(to.pixels) + ty * to.pitch + tx * 4) = row[x];
            }
        }
        SDL_UnlockSurface(&to);
        SDL_UnlockSurface(const_cast<SDL_Surface*>(&from));
    }

    // A point of the window's own points (upright or turned) as a point of the view.
    Point fromWindow(float x, float y) const
    {
        const float w = static_cast<float>(Options.width), h = static_cast<float>(Options.height);
        Point p{x, y};
        if (Shown == 3)
            p = {w - y, x};
        else if (Shown == 4)
            p = {y, h - x};
        return {std::clamp(p.x, 0.0f, w), std::clamp(p.y, 0.0f, h)};
    }

    Point logical(int windowX, int windowY) const
    {
        return fromWindow(static_cast<float>(windowX) / static_cast<float>(Options.scale),
                          static_cast<float>(windowY) / static_cast<float>(Options.scale));
    }

    static uint64_t fingerSource(const SDL_TouchFingerEvent& f)
    {
        return (3ull << 62) ^ (static_cast<uint64_t>(f.touchId) << 32) ^ static_cast<uint64_t>(f.fingerId);
    }

    bool releasesFreshPress(const SDL_Event& event) const
    {
        uint64_t source = 0;
        if (event.type == SDL_MOUSEBUTTONUP && event.button.which != SDL_TOUCH_MOUSEID &&
            event.button.button == SDL_BUTTON_LEFT)
            source = MouseSource;
        else if (event.type == SDL_FINGERUP)
            source = fingerSource(event.tfinger);
        else
            return false;
        return std::find(FreshPresses.begin(), FreshPresses.end(), source) != FreshPresses.end();
    }

    Point mirrored(Point p) const
    {
        return {static_cast<float>(Options.width) - p.x, static_cast<float>(Options.height) - p.y};
    }

    // Keys for the alert on top (Return: its last button, Escape: its first) or the text field being edited.
    void key(const SDL_Keysym& k)
    {
        Shell& s = shell();
        if (const Alert* alert = s.topAlert())
        {
            if (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER)
                s.answerAlert(static_cast<int>(alert->buttons.size()) - 1);
            else if (k.sym == SDLK_ESCAPE)
                s.answerAlert(0);
            return;
        }
        if (!s.firstResponder()) return;
        if (k.sym == SDLK_BACKSPACE)
            s.pressBackspace();
        else if (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER)
            s.pressReturn();
        else if (k.sym == SDLK_v && (k.mod & KMOD_CTRL) && SDL_HasClipboardText())
        {
            // A paste goes through the field's delegate like typing, so the length limit holds for it too.
            char* text = SDL_GetClipboardText();
            if (text)
            {
                std::string line(text);
                SDL_free(text);
                line = line.substr(0, line.find_first_of("\r\n"));
                s.typeText(utf8ToUtf16(line.substr(0, 4096)));
            }
        }
    }

    // Keys for the engine's GUI, with its key codes. Characters come separately, from the text input.
    void engineKey(const SDL_KeyboardEvent& e)
    {
        const SDL_Keycode sym = e.keysym.sym;
        int code = KeyNone;
        switch (sym)
        {
        case SDLK_BACKSPACE:
            code = KeyBack;
            break;
        case SDLK_TAB:
            code = KeyTab;
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            code = KeyReturn;
            break;
        case SDLK_ESCAPE:
            code = KeyEscape;
            break;
        case SDLK_SPACE:
            code = KeySpace;
            break;
        case SDLK_PAGEUP:
            code = KeyPageUp;
            break;
        case SDLK_PAGEDOWN:
            code = KeyPageDown;
            break;
        case SDLK_END:
            code = KeyEnd;
            break;
        case SDLK_HOME:
            code = KeyHome;
            break;
        case SDLK_LEFT:
            code = KeyLeft;
            break;
        case SDLK_UP:
            code = KeyUp;
            break;
        case SDLK_RIGHT:
            code = KeyRight;
            break;
        case SDLK_DOWN:
            code = KeyDown;
            break;
        case SDLK_DELETE:
            code = KeyDelete;
            break;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            code = KeyShift;
            break;
        default:
            if (sym >= SDLK_a && sym <= SDLK_z)
                code = KeyA + (sym - SDLK_a);
            else if (sym >= SDLK_F1 && sym <= SDLK_F12)
                code = KeyF1 + (sym - SDLK_F1);
            else if (sym >= SDLK_F13 && sym <= SDLK_F24)
                code = KeyF1 + 12 + (sym - SDLK_F13);
        }
        if (code == KeyNone) return;
        KeyInput k;
        k.key = code;
        k.pressedDown = e.type == SDL_KEYDOWN;
        k.shift = (e.keysym.mod & KMOD_SHIFT) != 0;
        k.control = (e.keysym.mod & KMOD_CTRL) != 0;
        inputKey(k);
    }

    void handle(const SDL_Event& event)
    {
        switch (event.type)
        {
        case SDL_QUIT:
            requestQuit();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event)
            {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                AltHeld = false; // its release goes to another window
                if (Options.pauseWhenUnfocused) resignActive();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                AltHeld = false;
                resignActive();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                becomeActive();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                redraw();
                break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Followed through the events, so a click is read with the modifier as it was at that moment.
            if (event.key.keysym.sym == SDLK_LALT || event.key.keysym.sym == SDLK_RALT)
                AltHeld = event.type == SDL_KEYDOWN;
            if (shell().topAlert() || shell().firstResponder())
            {
                if (event.type == SDL_KEYDOWN) key(event.key.keysym);
            }
            else
                engineKey(event.key);
            break;
        case SDL_TEXTINPUT:
            // Text as the layout and input method made it, in any script.
            if (shell().firstResponder())
                shell().typeText(utf8ToUtf16(event.text.text));
            else
                typeText(event.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            {
                Point p = logical(event.button.x, event.button.y);
                inputDown(MouseSource, p.x, p.y);
                FreshPresses.push_back(MouseSource);
                // The modifier adds a second finger mirrored through the screen's centre, for pinching.
                Mirroring = AltHeld;
                if (Mirroring)
                {
                    Point q = mirrored(p);
                    inputDown(MirrorSource, q.x, q.y);
                }
                flushTouches();
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK)) break;
            {
                Point p = logical(event.motion.x, event.motion.y);
                inputMove(MouseSource, p.x, p.y);
                if (Mirroring)
                {
                    Point q = mirrored(p);
                    inputMove(MirrorSource, q.x, q.y);
                }
                flushTouches();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            {
                Point p = logical(event.button.x, event.button.y);
                inputUp(MouseSource, p.x, p.y);
                if (Mirroring)
                {
                    Point q = mirrored(p);
                    inputUp(MirrorSource, q.x, q.y);
                }
                Mirroring = false;
                flushTouches();
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        {
            uint64_t source = fingerSource(event.tfinger);
            const bool upright = Shown == 1;
            const Point p = fromWindow(
                std::clamp(event.tfinger.x, 0.0f, 1.0f) * static_cast<float>(upright ? Options.width : Options.height),
                std::clamp(event.tfinger.y, 0.0f, 1.0f) * static_cast<float>(upright ? Options.height : Options.width));
            const float x = p.x, y = p.y;
            if (event.type == SDL_FINGERDOWN)
            {
                inputDown(source, x, y);
                FreshPresses.push_back(source);
            }
            else if (event.type == SDL_FINGERMOTION)
                inputMove(source, x, y);
            else
                inputUp(source, x, y);
            flushTouches();
            break;
        }
        }
    }

    std::shared_ptr<EglDrawable> Drawable;
    SDL_Window* Window;
    SDL_Surface* Frame = nullptr;
    SDL_Surface* Turned = nullptr; // the picture turned for a landscape status bar
    int Shown = 1;                 // how the window shows the view now: 1 upright, 3 or 4 turned
    std::chrono::steady_clock::time_point Start;
    double NextMs = -1;
    bool Mirroring = false;
    bool AltHeld = false;
    SdlClipboard SystemClipboard;
    std::vector<uint64_t> FreshPresses; // touch sources pressed since the last frame began
    bool HoldingRelease = false;
};
} // namespace

std::unique_ptr<Platform> createSdlPlatform(const PlatformOptions& options, std::string* error)
{
    // The window's pixels are a plain surface: no GL renderer of SDL's own next to our EGL context.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; say so unless they were asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) && !(asked && *asked))
    {
        if (error) *error = "no display to open a window on (try --headless)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::shared_ptr<EglDrawable> drawable =
        EglDrawable::open(options.width, options.height, options.depthBits, error);
    if (!drawable)
    {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, std::max(options.width, 1) * options.scale,
                                          std::max(options.height, 1) * options.scale, SDL_WINDOW_SHOWN);
    if (!window)
    {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    return std::unique_ptr<Platform>(new SdlPlatform(options, std::move(drawable), window));
}
} // namespace platform
