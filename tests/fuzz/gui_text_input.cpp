// Text that reaches the GUI from outside: the window's UTF-8 text input, the clipboard and the spin box's
// number reading. The input is pasted and typed into edit boxes of every kind (the first byte chooses
// multi-line, word wrap, password and the maximum length), driven by the key table, drawn through the null
// driver, and read as a spin box number.
#include "NullDevice.h"
#include "ostrel/IOSOperator.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIEditBox.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/gui/CGUIFont.h"
#include "ostrel/gui/CGUISpinBox.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/video/CImage.h"
#include "platform/Keyboard.h"
#include <cstdint>
#include <string>

using namespace ostrel;

namespace
{
// A one-glyph marker font, 10 x 10: every character measures 10 wide.
gui::CGUIFont* markerFont(gui::CGUIEnvironment* env)
{
    gui::CGUIFont* font = new gui::CGUIFont(env, "fuzz");
    video::CImage* image = new video::CImage(video::ECF_A8R8G8B8, core::dimension2d<s32>(13, 12));
    if (u32* px = static_cast<u32*>(image->lock()))
    {
        for (int i = 0; i < 13 * 12; ++i)
            px[i] = 0;
        px[0] = 0xFFFF00FFu;
        px[1] = 0xFF0000FFu;
        px[10 * 13 + 10] = 0xFF0000FFu;
    }
    image->unlock();
    font->loadTexture(image, "fuzz");
    return font;
}

SEvent key(s32 code, bool shift, bool control, wchar_t ch)
{
    SEvent e;
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = code;
    e.KeyInput.Char = ch;
    e.KeyInput.PressedDown = true;
    e.KeyInput.Shift = shift;
    e.KeyInput.Control = control;
    return e;
}

// Byte values below 0x20 stand for the keys of the edit box's table.
const s32 Keys[] = {0x25, 0x26, 0x27, 0x28, 0x24, 0x23, 0x21, 0x22, 0x08, 0x2E, 0x0D, 0x41, 0x43, 0x56, 0x58};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 2048) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The window's text input as code points, and the same as a number for the spin box.
    const std::u32string points = platform::utf8ToUtf32(bytes);
    std::wstring wide;
    for (char32_t c : points)
        wide.push_back(static_cast<wchar_t>(c));
    (void)gui::CGUISpinBox::parse(wide.c_str());

    IDevice* device = fuzz::nullDevice();
    if (!device) return 0;
    gui::CGUIEnvironment* env =
        new gui::CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), device->getOSOperator());
    gui::CGUIFont* font = markerFont(env);
    if (env->getSkin()) env->getSkin()->setFont(font);

    const u8 flags = data[0];
    gui::IGUIEditBox* box = env->addEditBox(L"seed text", core::rect<s32>(10, 10, 10 + 40 + flags % 97, 60));
    if (box)
    {
        auto* edit = static_cast<gui::CGUIEditBox*>(box);
        edit->setMultiLine(flags & 1);
        edit->setWordWrap(flags & 2);
        edit->setPasswordBox(flags & 4);
        if (flags & 8) edit->setMax(flags >> 4);
        env->setFocus(edit);

        // The whole input on the clipboard, then the input as keys and typed characters.
        std::string clip = bytes;
        for (char& c : clip)
            if (!c) c = ' ';
        if (env->getOSOperator()) env->getOSOperator()->copyToClipboard(clip.c_str());
        edit->onEvent(key(0x56, false, true, 0));
        for (size_t i = 0; i < points.size() && i < 512; ++i)
        {
            const char32_t c = points[i];
            if (c < 0x20)
                edit->onEvent(key(Keys[c % (sizeof(Keys) / sizeof(Keys[0]))], c & 0x10, c & 0x08, 0));
            else
                edit->onEvent(key(0, false, false, static_cast<wchar_t>(c)));
        }
        edit->setText(wide.c_str());
        env->drawAll();
    }
    font->drop();
    env->IGUIEnvironment::drop();
    return 0;
}
