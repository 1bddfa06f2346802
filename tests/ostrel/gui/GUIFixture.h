#pragma once
// A device whose video driver records the 2D rectangles the GUI draws, with the GUI environment built
// over it as at start-up; and helpers that write font files for the GUI to read.
#include "../video/TextureTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/COSOperator.h"
#include "ostrel/IDevice.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/Timer.h"
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gui_test
{
class RecordingGUIDriver : public tessim_test::SoftwareTextureDriver
{
public:
    explicit RecordingGUIDriver(ostrel::IDevice* device) : SoftwareTextureDriver(device) {}
    struct SDraw
    {
        ostrel::core::rect<ostrel::s32> dest, source;
        // Upper-left, lower-left, upper-right, lower-right, as the GUI names them.
        ostrel::video::SColor ul, ll, ur, lr;
        bool clipped;
        bool plain() const { return ul == ll && ul == ur && ul == lr; }
    };
    void draw2DRectangle(const ostrel::core::rect<ostrel::s32>& d, const ostrel::core::rect<ostrel::s32>& s,
                         const ostrel::video::SColor* c, const ostrel::core::rect<ostrel::s32>* clip) override
    {
        // The driver's corners run (x0, y0), (x0, y1), (x1, y1), (x1, y0).
        draws.push_back(SDraw{d, s, c[0], c[1], c[3], c[2], clip != nullptr});
    }
    const ostrel::core::dimension2d<ostrel::s32>& getScreenSize() const override { return screen; }
    ostrel::video::E_ORTHO_ORIENTATION getOrthoOrientation() override { return orientation; }

    std::vector<SDraw> draws;
    ostrel::core::dimension2d<ostrel::s32> screen{320, 480};
    ostrel::video::E_ORTHO_ORIENTATION orientation = ostrel::video::EOO_0;
};

// The engine device with the recording driver in place of its own, the GUI and scene made over it.
class RecordingDevice : public ostrel::IDevice
{
public:
    explicit RecordingDevice(const ostrel::SCreationParameters& p) : IDevice(p)
    {
        recorder = new RecordingGUIDriver(this);
        VideoDriver = recorder;
        Operator = new ostrel::COSOperator("test");
        createGUIAndScene();
    }
    bool run() override { return true; }
    void yield() override {}
    void sleep(ostrel::u32, bool) override {}
    void setWindowCaption(const wchar_t*) override {}
    bool isWindowActive() const override { return true; }
    bool isWindowFocused() const override { return true; }
    bool isWindowMinimized() const override { return false; }
    void closeDevice() override {}
    void setResizeAble(bool) override {}
    RecordingGUIDriver* recorder;
};

// The engine clock, driven by the test.
struct TestClock
{
    static ostrel::u32& now()
    {
        static ostrel::u32 t = 0;
        return t;
    }
    static ostrel::u32 read() { return now(); }
    TestClock()
    {
        previous = ostrel::os::Timer::getRealTimeSource();
        now() = 10000;
        ostrel::os::Timer::setRealTimeSource(&TestClock::read);
        ostrel::os::Timer::initTimer();
    }
    ~TestClock() { ostrel::os::Timer::setRealTimeSource(previous); }
    void advance(ostrel::u32 ms)
    {
        now() += ms;
        ostrel::os::Timer::tick();
    }
    ostrel::os::Timer::RealTimeSource previous;
};

class GUIFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ostrel::SCreationParameters p;
        p.DriverKind = 0;
        device = new RecordingDevice(p);
        driver = device->recorder;
        env = static_cast<ostrel::gui::CGUIEnvironment*>(device->getGUIEnvironment());
        ASSERT_NE(env, nullptr);
    }
    void TearDown() override
    {
        if (device) device->drop();
    }

    // Runs Python with the project's tools on the path, in the test folder.
    bool runTools(const std::string& body)
    {
        const std::string path = dir.file("make.py");
        {
            std::ofstream out(path);
            out << "import os, sys\nsys.path.insert(0, '" << TESSIM_SOURCE_DIR << "/tools')\n"
                << "os.chdir('" << dir.path() << "')\n"
                << body;
        }
        return std::system((tessim_test::pythonCommand() + " '" + path + "'").c_str()) == 0;
    }
    // The GUI font as the bundle has it: guifont.png (markers), guifont.xml and guifont_xml.png.
    bool writeBundleFont()
    {
        return runTools("from tessim_data import guifont\n"
                        "open('guifont.png', 'wb').write(guifont.marker_image())\n"
                        "x, t = guifont.xml_font('guifont_xml.png')\n"
                        "open('guifont.xml', 'wb').write(x)\n"
                        "open('guifont_xml.png', 'wb').write(t)\n");
    }
    void writeText(const std::string& name, const std::string& text)
    {
        std::ofstream(dir.file(name), std::ios::binary) << text;
    }

    static ostrel::SEvent mouse(ostrel::s32 x, ostrel::s32 y, ostrel::s32 kind = ostrel::EMIE_MOUSE_MOVED)
    {
        ostrel::SEvent e;
        e.EventType = ostrel::EET_MOUSE_INPUT_EVENT;
        e.MouseInput.X = x;
        e.MouseInput.Y = y;
        e.MouseInput.Event = kind;
        return e;
    }
    static ostrel::SEvent tab(bool shift = false, bool control = false)
    {
        ostrel::SEvent e;
        e.EventType = ostrel::EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = 9;
        e.KeyInput.PressedDown = true;
        e.KeyInput.Shift = shift;
        e.KeyInput.Control = control;
        return e;
    }

    tessim_test::TempDir dir;
    tessim_test::RecordingLogger log;
    RecordingDevice* device = nullptr;
    RecordingGUIDriver* driver = nullptr;
    ostrel::gui::CGUIEnvironment* env = nullptr;
};

// A 32-bit top-down TGA of the given RGBA pixels (row by row), as ImageMagick would write it.
inline std::vector<unsigned char> tga32(int w, int h, const std::vector<ostrel::u32>& rgba)
{
    std::vector<unsigned char> out(18, 0);
    out[2] = 2;
    out[12] = static_cast<unsigned char>(w);
    out[13] = static_cast<unsigned char>(w >> 8);
    out[14] = static_cast<unsigned char>(h);
    out[15] = static_cast<unsigned char>(h >> 8);
    out[16] = 32;
    out[17] = 0x28; // top-left origin, 8 alpha bits
    for (ostrel::u32 p : rgba)
    {
        // 0xRRGGBBAA in, BGRA out.
        out.push_back(static_cast<unsigned char>(p >> 8));
        out.push_back(static_cast<unsigned char>(p >> 16));
        out.push_back(static_cast<unsigned char>(p >> 24));
        out.push_back(static_cast<unsigned char>(p));
    }
    return out;
}
} // namespace gui_test
