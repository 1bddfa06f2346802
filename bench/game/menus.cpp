// The menu framework's costs: reading the bundle's touch layouts, the text conversions, and one menu frame
// (update and paint of the main menu and of the quick-game set-up) on the headless GL view with the bundle.
#include "BenchHarness.h"
#include "Common/Root.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "TessimApp.h"
#include "iPhone/EAGLView.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Platform.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Mean wall milliseconds per frame over `frames` frames. Each frame is one scene with a 2D pass in
// which the factory updates and then paints its current menu. `app` is not used.
double FrameMs(CTessimApp* app, CMenuFactory* menus, int frames)
{
    ostrel::video::IVideoDriver* driver = Root::Get()->m_pVideoDriver;
    const auto a = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
    {
        driver->beginScene();
        driver->beginScene2D();
        menus->UpdateMenu();
        menus->PaintMenu();
        driver->endScene2D();
        driver->endScene();
    }
    (void)app;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count() / frames;
}
} // namespace

int main()
{
    // touch.txt is read into memory once, so the timed loop measures parsing and not disk reads.
    const std::string bundle = platform::defaultBundleDir();
    std::ifstream in(bundle + "/touch.txt", std::ios::binary);
    std::vector<char> layout((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or empty file ends the program with status 1.
    if (layout.empty())
    {
        std::fprintf(stderr, "bench_menus: no touch.txt in %s\n", bundle.c_str());
        return 1;
    }
    std::printf("touch.txt: %zu bytes\n", layout.size());
    {
        CMenuFactory* factory = new CMenuFactory();
        bench::measure("read the bundle's touch.txt", 2000,
                       [&](int)
                       {
                           // Cleared before each load, so every iteration starts from the same
                           // state.
                           factory->ClearTouch();
                           // Each pass gets a fresh read file over the same bytes, which is
                           // dropped after the load.
                           ostrel::io::IReadFile* f = ostrel::io::createMemoryReadFile(
                               layout.data(), static_cast<int>(layout.size()), "touch.txt", false);
                           factory->LoadTouch(f);
                           f->drop();
                       });
        delete factory;
    }
    {
        // 1,000 units of mixed text: ASCII, Latin accents, kana and pairs beyond the 16-bit plane.
        std::vector<unsigned short> text;
        // This builds 250 groups of five units: a letter, an accented letter, a kana, and a
        // surrogate pair.
        for (int i = 0; i < 250; ++i)
        {
            text.push_back('a' + i % 26);
            text.push_back(0xE9);
            text.push_back(0x3042);
            text.push_back(0xD83D);
            text.push_back(0xDE00);
        }
        // Cut to 1,000 units, which is exactly 200 groups, so no surrogate pair is split. A
        // terminating 0 follows.
        text.resize(1000);
        text.push_back(0);
        // A UTF-16 unit takes at most 3 bytes in UTF-8, and a pair takes 4 bytes for 2 units, so 4
        // bytes per unit leaves room.
        std::vector<char> utf8(4 * text.size());
        std::vector<unsigned short> back(text.size() + 1);
        bench::measure(
            "UTF-16 to UTF-8, 1,000 units", 20000,
            [&](int)
            { CMenu::_ConvertUnicodeToUTF8(utf8.data(), text.data(), static_cast<int>(utf8.size())); });
        bench::measure(
            "UTF-8 to UTF-16, same text", 20000,
            [&](int)
            { CMenu::_ConvertUTF8ToUnicode(back.data(), utf8.data(), static_cast<int>(back.size())); });
    }

    platform::PlatformOptions options;
    // A documents folder of its own for this benchmark.
    options.documentsDir = "/tmp/tessim-bench-menus";
    std::string error;
    auto screen = platform::Platform::create(options, &error);
    if (!screen)
    {
        std::fprintf(stderr, "bench_menus: %s\n", error.c_str());
        return 1;
    }
    {
        // Scoped so the view is destroyed before main returns.
        EAGLView view;
        if (!view.initWithCoder(*screen)) return 1;
        // The app and the menu factory are read after initWithCoder has returned.
        CTessimApp* app = g_pApp;
        CMenuFactory* menus = Root::Get()->m_pMenuFactory;
        app->SetState(CTessimApp::APPSTATE_MENU);
        app->draw(); // the menu state begins and loads the menu sheets
        menus->DoChangeMenu(MenuMain, 0);
        // Ten untimed frames first, so the costs of the first frames after a menu change stay out
        // of the 200-frame mean.
        FrameMs(app, menus, 10);
        std::printf("main menu frame (update and paint, Mesa llvmpipe): %.2f ms\n", FrameMs(app, menus, 200));
        menus->DoChangeMenu(MenuQuickGameSetting, 0);
        // The same untimed warm-up, this time after switching to the quick-game set-up menu.
        FrameMs(app, menus, 10);
        std::printf("quick-game set-up frame: %.2f ms\n", FrameMs(app, menus, 200));
    }
    return 0;
}
