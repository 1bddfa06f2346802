// What a GUI description file gives the table, menus, combo box and tab control: an attribute set read
// from XML (the form the files carry) into an element of the kind the first byte chooses, which is then
// drawn through the null driver, clicked, scrolled and keyed, and written out again.
#include "MemoryInput.h"
#include "NullDevice.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIComboBox.h"
#include "ostrel/gui/CGUIContextMenu.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/gui/CGUIFont.h"
#include "ostrel/gui/CGUITabControl.h"
#include "ostrel/gui/CGUITable.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IXMLReader.h"
#include "ostrel/video/CImage.h"
#include <cstdint>

using namespace ostrel;

namespace
{
// A one-glyph marker font, 10 x 10: every character measures 10 wide.
gui::CGUIFont* markerFont(gui::CGUIEnvironment* env)
{
    // The 13 by 12 image is cleared to zero, and then three pixels are marked: the first two of
    // row 0 and the one at column 10, row 10 (index 10 * 13 + 10 = 140).
    gui::CGUIFont* font = new gui::CGUIFont(env, "fuzz");
    video::CImage* image = new video::CImage(video::ECF_A8R8G8B8, core::dimension2d<s32>(13, 12));
    // If lock returns null, the image is left as made, and unlock is still called.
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

SEvent mouse(s32 x, s32 y, s32 kind, f32 wheel = 0.f)
{
    SEvent e;
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.Event = kind;
    e.MouseInput.Wheel = wheel;
    return e;
}

SEvent key(s32 code, bool down)
{
    SEvent e;
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = code;
    e.KeyInput.PressedDown = down;
    return e;
}

// kind % 6 picks the element, so a first byte of 7 gives a context menu, and 5, 11, 17 and so on
// give a tab page.
gui::IGUIElement* make(u8 kind, gui::CGUIEnvironment* env)
{
    const core::rect<s32> r(10, 10, 230, 200);
    switch (kind % 6)
    {
    case 0:
        return env->addTable(r);
    case 1:
        return env->addContextMenu(r);
    case 2:
        return env->addMenu();
    case 3:
        // The combo box gets its own shorter rectangle, 24 pixels high.
        return env->addComboBox(core::rect<s32>(10, 10, 200, 34));
    case 4:
        return env->addTabControl(r);
    default:
    {
        // A page inside a control that has one already, so that its number places it among others.
        gui::IGUITabControl* control = env->addTabControl(r);
        control->addTab(L"first");
        // The page is returned, not the control, so the attributes are applied to the page.
        return env->addTab(core::rect<s32>(0, 0, 50, 50), control);
    }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte picks the element kind, and the rest is the XML.
    if (size < 1 || size > (64u << 10)) return 0;
    IDevice* device = fuzz::nullDevice();
    if (!device) return 0;
    fuzz::MemoryInput input(data + 1, size - 1, "fuzz.xml");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    io::IXMLReader* xml = io::createIXMLReader(file);
    if (!xml) return 0;
    int nodes = 0;
    // The count caps how many nodes are skipped before the first element.
    while (xml->read() && xml->getNodeType() != io::EXN_ELEMENT && ++nodes < 100000)
    {
    }
    io::CAttributes* set = new io::CAttributes();
    io::CXMLAttributesReader reader(xml, false);
    reader.read(set);
    // The reader is dropped once the attribute set holds the values, before any element sees them.
    xml->drop();

    gui::CGUIEnvironment* env =
        new gui::CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), device->getOSOperator());
    gui::CGUIFont* font = markerFont(env);
    // The skin may be absent; when present, default and menu text is measured with the 10-wide
    // marker glyph.
    if (env->getSkin())
        for (gui::EGUI_DEFAULT_FONT f : {gui::EGDF_DEFAULT, gui::EGDF_MENU})
            env->getSkin()->setFont(font, f);

    gui::IGUIElement* element = make(data[0], env);
    element->deserializeAttributes(set, nullptr);
    set->drop();

    env->drawAll();
    // The element gets focus so that the key events below reach it.
    env->setFocus(element);
    // The points cover the rectangles made above, near their corners, and (300, 400) lies outside
    // all of them.
    const s32 points[][2] = {{15, 5}, {20, 15}, {60, 40}, {120, 90}, {225, 195}, {300, 400}};
    for (const auto& p : points)
    {
        env->postEventFromUser(mouse(p[0], p[1], EMIE_MOUSE_MOVED));
        // Each point gets a press, a move 3 pixels right and a release, which is a short drag.
        env->postEventFromUser(mouse(p[0], p[1], EMIE_LMOUSE_PRESSED_DOWN));
        env->postEventFromUser(mouse(p[0] + 3, p[1], EMIE_MOUSE_MOVED));
        env->postEventFromUser(mouse(p[0] + 3, p[1], EMIE_LMOUSE_LEFT_UP));
        env->drawAll();
    }
    // There is one wheel step in the negative direction, inside every rectangle made above.
    env->postEventFromUser(mouse(60, 60, EMIE_MOUSE_WHEEL, -1.f));
    for (s32 code : {0x28, 0x26, 0x22, 0x0D, 0x1B})
    {
        // Each key is pressed and released in turn.
        env->postEventFromUser(key(code, true));
        env->postEventFromUser(key(code, false));
    }
    env->drawAll();

    io::CAttributes* out = new io::CAttributes();
    // The root's last remaining child, if any, is written out rather than element; in the tab-page
    // case that child is the control holding the page.
    if (gui::IGUIElement* still = env->getRootGUIElement()->getChildren().empty()
                                      ? nullptr
                                      : env->getRootGUIElement()->getChildren().back())
        still->serializeAttributes(out, nullptr);
    out->drop();
    // The font is dropped before the environment that it was made with.
    font->drop();
    env->drop();
    return 0;
}
