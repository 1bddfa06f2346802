// The engine's GUI demo in a window: the mouse acts on the elements, the keyboard types into the focused
// field.
//   ostrel_gui_demo [--scale N] [--script] [--headless --frames N --capture out.png] [--font guifont.xml]
// --script plays the scripted input of the GUI tests before the first frame.
#include "CFramePacer.h"
#include "GUIDemo.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/os/OstrelGLView.h"
#include "platform/Platform.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{
// The engine's device on this view; display frames draw the scene, paced as the game's are, and touches (the
// mouse) reach the GUI as mouse input.
class DemoView : public OstrelGLView
{
public:
    // main sets these before the view starts; Demo and Pacer are cleared before the objects they
    // point to go out of scope, and drawView does nothing while Demo is null.
    ostrel::demo::CGUIDemo* Demo = nullptr;
    ostrel::gui::IGUIEnvironment* Env = nullptr;
    ostrel::demo::CFramePacer* Pacer = nullptr;

    void drawView() override
    {
        if (!Demo) return;
        // Pacing before each draw keeps frame starts at least 34 ms apart.
        if (Pacer) Pacer->waitForFrame();
        Demo->drawFrame();
    }
    void touchesBegan(const platform::TouchList& t) override { post(t, ostrel::EMIE_LMOUSE_PRESSED_DOWN); }
    void touchesMoved(const platform::TouchList& t) override { post(t, ostrel::EMIE_MOUSE_MOVED); }
    void touchesEnded(const platform::TouchList& t) override { post(t, ostrel::EMIE_LMOUSE_LEFT_UP); }
    // A cancelled touch ends the press just as a lift does.
    void touchesCancelled(const platform::TouchList& t) override { post(t, ostrel::EMIE_LMOUSE_LEFT_UP); }

private:
    void post(const platform::TouchList& touches, int kind)
    {
        // Only the first touch acts as the pointer.
        if (!Env || touches.empty()) return;
        ostrel::SEvent e;
        e.EventType = ostrel::EET_MOUSE_INPUT_EVENT;
        e.MouseInput.X = static_cast<int>(touches.front().location.x);
        e.MouseInput.Y = static_cast<int>(touches.front().location.y);
        // A press is preceded by a move to the same point, as CGUIDemo::click does.
        if (kind == ostrel::EMIE_LMOUSE_PRESSED_DOWN)
        {
            // The GUI finds what lies under the pointer when it moves there.
            e.MouseInput.Event = ostrel::EMIE_MOUSE_MOVED;
            Env->postEventFromUser(e);
        }
        e.MouseInput.Event = kind;
        Env->postEventFromUser(e);
    }
};
} // namespace

int main(int argc, char** argv)
{
    platform::PlatformOptions options;
    options.backend = platform::Backend::Sdl;
    options.width = ostrel::demo::CGUIDemo::Width;
    options.height = ostrel::demo::CGUIDemo::Height;
    options.title = "Ostrel GUI demo";
    long frames = 0;
    bool script = false;
    std::string capture;
    // OSTREL_DEMO_FONT is the default, and --font replaces it.
    std::string font = OSTREL_DEMO_FONT;
    for (int i = 1; i < argc; ++i)
    {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        // An unknown argument, or a valued option given last without its value, prints the usage
        // and exits with 0 for --help and 2 otherwise.
        if (a == "--headless")
            options.backend = platform::Backend::Headless;
        else if (a == "--script")
            script = true;
        else if (a == "--scale" && more)
            options.scale = std::atoi(argv[++i]);
        else if (a == "--frames" && more)
            frames = std::atol(argv[++i]);
        else if (a == "--capture" && more)
            capture = argv[++i];
        else if (a == "--font" && more)
            font = argv[++i];
        else
        {
            std::printf("usage: %s [--scale N] [--script] [--headless] [--frames N] [--capture out.png] "
                        "[--font guifont.xml]\n",
                        argv[0]);
            return a == "--help" ? 0 : 2;
        }
    }
    // A non-numeric --scale parses as 0 and becomes 1.
    if (options.scale < 1) options.scale = 1;
    // Headless with no --frames draws one frame so the loop ends on its own; in a window, 0 means
    // run until quit or until step fails.
    if (options.backend == platform::Backend::Headless && frames == 0) frames = 1;

    std::string error;
    std::unique_ptr<platform::Platform> screen = platform::Platform::create(options, &error);
    if (!screen)
    {
        std::fprintf(stderr, "ostrel_gui_demo: %s\n", error.c_str());
        return 1;
    }
    // mkdtemp replaces the X's in place, so the buffer must be writable; each run gets its own
    // folder.
    char folder[] = "/tmp/ostrel-gui-demo-XXXXXX";
    if (!mkdtemp(folder))
    {
        std::fprintf(stderr, "ostrel_gui_demo: cannot make a folder for the file dialog\n");
        return 1;
    }
    // The view and the device live in this block, so they are gone before the folder is removed
    // and the frame is captured.
    int status = 0;
    {
        DemoView view;
        if (!view.initWithCoder(*screen))
        {
            std::fprintf(stderr, "ostrel_gui_demo: the GL view cannot draw on this system\n");
            return 1;
        }
        ostrel::SCreationParameters params;
        params.WindowWidth = options.width;
        params.WindowHeight = options.height;
        ostrel::IDevice* device = ostrel::createDeviceEx(params);
        if (!device)
        {
            std::fprintf(stderr, "ostrel_gui_demo: no engine device\n");
            return 1;
        }
        {
            // The demo has its own block so its destructor runs before the device is dropped. That
            // destructor unhooks the receiver and restores the working directory.
            ostrel::demo::CGUIDemo demo(device);
            if (!demo.build(font, folder, &error))
            {
                std::fprintf(stderr, "ostrel_gui_demo: %s\n", error.c_str());
                status = 1;
            }
            else
            {
                // The script runs before the first frame, so the first picture already shows its
                // result.
                if (script) demo.playScript();
                ostrel::demo::CFramePacer pacer(device);
                view.Demo = &demo;
                view.Pacer = &pacer;
                view.Env = device->getGUIEnvironment();
                screen->setRootView(&view);
                // The demo hands the keys on to the GUI, refusing the letters its font cannot draw.
                screen->setKeyboardListener(&demo);
                screen->launch();
                view.startAnimation();
                // The loop stops after frames steps, on File > Quit, or when step returns false.
                for (long n = 0; (frames == 0 || n < frames) && !demo.quitRequested() && screen->step(); ++n)
                {
                }
                // Teardown runs in reverse order of setup, and Demo and Pacer are cleared before
                // the demo and pacer are destroyed.
                view.stopAnimation();
                screen->terminate();
                screen->setKeyboardListener(nullptr);
                screen->setRootView(nullptr);
                view.Demo = nullptr;
                view.Pacer = nullptr;
            }
        }
        device->drop();
    }
    std::error_code ignored;
    // Errors go into ignored instead of being thrown, so a folder left partly removed does not
    // change the exit status.
    std::filesystem::remove_all(folder, ignored);
    // The capture is taken from the platform after the view is gone, and only when the run
    // succeeded.
    if (status == 0 && !capture.empty() && !screen->captureFrame(capture, &error))
    {
        std::fprintf(stderr, "ostrel_gui_demo: cannot capture the frame: %s\n", error.c_str());
        status = 1;
    }
    return status;
}
