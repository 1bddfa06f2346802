/*
 * Gives GUI tests one font in every default skin slot and a parent element that logs what reaches
 * it. SetUp runs the base fixture first, writes the glyph image into the temporary folder and
 * loads it as a font. It then installs the font in four skin slots and creates the Recorder
 * parentWidth wide. Recorder logs each event and never consumes one, so a test can see what an
 * element passed upward, and calling clear between cases keeps the counts to one event. The static
 * builders make key, wheel and click events, and roundTrip copies attributes from one element to
 * another through an optional edit.
 */
#pragma once
// The recording GUI with one font in every skin slot whose every character is 10 x 10 pixels, and a
// parent element that records what reaches it.
#include "GUIFixture.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/io/IAttributes.h"

namespace gui_test
{
class Recorder : public ostrel::gui::IGUIElement
{
public:
    Recorder(ostrel::gui::IGUIEnvironment* env, ostrel::s32 width = 320)
        : IGUIElement(ostrel::gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1,
                      ostrel::core::rect<ostrel::s32>(0, 0, width, 480))
    {
    }
    // Returns false for everything, so events keep travelling as if the recorder were absent. The
    // kind test relies on the enumeration order, keeping only kinds numbered after
    // EGET_ELEMENT_LEFT.
    bool onEvent(const ostrel::SEvent& e) override
    {
        // Focus and hover news come from the environment, not from the element under test.
        if (e.EventType == ostrel::EET_GUI_EVENT && e.GUIEvent.EventType > ostrel::gui::EGET_ELEMENT_LEFT)
        {
            // kinds and callers are pushed together, so index i of each describes the same event.
            kinds.push_back(e.GUIEvent.EventType);
            callers.push_back(e.GUIEvent.Caller);
        }
        if (e.EventType == ostrel::EET_KEY_INPUT_EVENT) keys.push_back(e.KeyInput.Key);
        if (e.EventType == ostrel::EET_MOUSE_INPUT_EVENT) mice.push_back(e.MouseInput.Event);
        return false;
    }
    void clear()
    {
        kinds.clear();
        callers.clear();
        keys.clear();
        mice.clear();
    }
    std::vector<ostrel::s32> kinds;
    std::vector<ostrel::gui::IGUIElement*> callers;
    std::vector<ostrel::s32> keys;
    std::vector<ostrel::s32> mice;
};

class TenPixelFixture : public GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        const ostrel::u32 UL = 0xFFFF00FFu, LR = 0xFF0000FFu;
        std::vector<ostrel::u32> px(13 * 12, 0);
        px[0] = UL;
        px[1] = LR;
        px[10 * 13 + 10] = LR;
        const std::vector<unsigned char> bytes = tga32(13, 12, px);
        // A fatal assertion here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(tessim_test::writeAll(dir.file("ten.tga"), bytes.data(), bytes.size()));
        font = env->getFont(dir.file("ten.tga").c_str());
        ASSERT_NE(font, nullptr) << log.text();
        for (ostrel::gui::EGUI_DEFAULT_FONT f : {ostrel::gui::EGDF_DEFAULT, ostrel::gui::EGDF_BUTTON,
                                                 ostrel::gui::EGDF_WINDOW, ostrel::gui::EGDF_MENU})
            env->getSkin()->setFont(font, f);
        parent = new Recorder(env, parentWidth);
        parent->drop();
    }
    static ostrel::SEvent key(ostrel::s32 code, bool down = true)
    {
        ostrel::SEvent e;
        e.EventType = ostrel::EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.PressedDown = down;
        return e;
    }
    static ostrel::SEvent wheel(ostrel::f32 amount)
    {
        ostrel::SEvent e = mouse(0, 0, ostrel::EMIE_MOUSE_WHEEL);
        e.MouseInput.Wheel = amount;
        return e;
    }
    static ostrel::SEvent clicked(ostrel::gui::IGUIElement* caller)
    {
        ostrel::SEvent e;
        e.EventType = ostrel::EET_GUI_EVENT;
        e.GUIEvent.Caller = caller;
        e.GUIEvent.EventType = ostrel::gui::EGET_BUTTON_CLICKED;
        return e;
    }
    // The element's attributes written, passed through the edit, and read back into target.
    template <class Edit>
    void roundTrip(ostrel::gui::IGUIElement* source, ostrel::gui::IGUIElement* target, Edit edit)
    {
        ostrel::io::IAttributes* attr = env->getFileSystem()->createEmptyAttributes(driver);
        source->serializeAttributes(attr, nullptr);
        // edit may change or remove attributes between the writing and the reading, for example
        // setting a flag false to see the target rebuild.
        edit(attr);
        target->deserializeAttributes(attr, nullptr);
        attr->drop();
    }
    void roundTrip(ostrel::gui::IGUIElement* source, ostrel::gui::IGUIElement* target)
    {
        roundTrip(source, target, [](ostrel::io::IAttributes*) {});
    }

    gui_test::TestClock clock;
    ostrel::gui::IGUIFont* font = nullptr;
    Recorder* parent = nullptr;
    // Read by SetUp for the recorder's width; tests also expect full-width children to match it.
    ostrel::s32 parentWidth = 320;
};
} // namespace gui_test
