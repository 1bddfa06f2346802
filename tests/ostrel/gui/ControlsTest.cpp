// Buttons and check boxes driven through the environment's input, with the GUI events they send.
#include "GUIFixture.h"
#include "ostrel/gui/CGUIButton.h"
#include "ostrel/gui/CGUICheckBox.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/CImage.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
// A user receiver that logs GUI events without hover, leave and focus events, so tests count only
// what the controls themselves send.
struct GUIEventLog : public IEventReceiver
{
    bool onEvent(const SEvent& e) override
    {
        if (e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType != EGET_ELEMENT_HOVERED &&
            e.GUIEvent.EventType != EGET_ELEMENT_LEFT && e.GUIEvent.EventType != EGET_ELEMENT_FOCUSED &&
            e.GUIEvent.EventType != EGET_ELEMENT_FOCUS_LOST)
            events.push_back({e.GUIEvent.EventType, e.GUIEvent.Caller});
        // Returning false leaves every event unconsumed, so the log never changes how events
        // travel.
        return false;
    }
    struct Entry
    {
        s32 kind;
        IGUIElement* caller;
    };
    std::vector<Entry> events;
};

// The log is installed in SetUp and removed in TearDown before the base teardown, so the
// environment is not left pointing at a member that is about to go.
class GUIControls : public gui_test::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        env->setUserEventReceiver(&events);
    }
    void TearDown() override
    {
        env->setUserEventReceiver(nullptr);
        GUIFixture::TearDown();
    }
    // Posting through the environment routes by focus and position, unlike calling onEvent on one
    // element directly.
    bool post(const SEvent& e) { return env->postEventFromUser(e); }
    bool press(s32 x, s32 y) { return post(mouse(x, y, EMIE_LMOUSE_PRESSED_DOWN)); }
    bool release(s32 x, s32 y) { return post(mouse(x, y, EMIE_LMOUSE_LEFT_UP)); }
    // A key event with only the key code and its up or down state set.
    static SEvent key(s32 code, bool down)
    {
        SEvent e;
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.PressedDown = down;
        return e;
    }
    // How many logged events have this kind.
    size_t count(s32 kind) const
    {
        size_t n = 0;
        for (const auto& e : events.events)
            n += e.kind == kind;
        return n;
    }
    // The tests advance this clock, and click times are compared with os::Timer::getTime.
    gui_test::TestClock clock;
    GUIEventLog events;
};
} // namespace

// A press inside takes the focus and shows the button pressed. The release at another point still
// inside counts as the single click.
TEST_F(GUIControls, PlainButtonClicksOnlyWhenReleasedInside)
{
    CGUIButton* b =
        static_cast<CGUIButton*>(env->addButton(core::rect<s32>(10, 10, 110, 40), nullptr, 7, L"Go"));
    EXPECT_EQ(b->getType(), EGUIET_BUTTON);
    EXPECT_TRUE(b->isTabStop());
    EXPECT_TRUE(press(50, 20));
    EXPECT_TRUE(b->isPressed());
    EXPECT_EQ(env->getFocus(), b);
    EXPECT_TRUE(release(60, 25));
    EXPECT_FALSE(b->isPressed());
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].kind, EGET_BUTTON_CLICKED);
    EXPECT_EQ(events.events[0].caller, b);

    // Pressed inside, released outside: released, no click.
    press(50, 20);
    EXPECT_TRUE(release(200, 200));
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(count(EGET_BUTTON_CLICKED), 1u);

    // A press outside while it holds the focus only gives the focus up.
    ASSERT_EQ(env->getFocus(), b);
    SEvent outside = mouse(200, 200, EMIE_LMOUSE_PRESSED_DOWN);
    // Sent straight to the button rather than posted, so the test sees only the button's own
    // answer: unconsumed, with the focus dropped.
    EXPECT_FALSE(b->onEvent(outside));
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(env->getFocus(), nullptr);
}

// A push button flips only on release and stamps the click time then. setPressed leaves the stamp
// alone.
TEST_F(GUIControls, PushButtonTogglesAndSetPressedKeepsTheClickTime)
{
    CGUIButton* b = static_cast<CGUIButton*>(env->addButton(core::rect<s32>(10, 10, 110, 40)));
    b->setIsPushButton(true);
    press(20, 20);
    EXPECT_FALSE(b->isPressed()) << "a push button changes on release";
    clock.advance(5);
    release(20, 20);
    EXPECT_TRUE(b->isPressed());
    const u32 t = b->getClickTime();
    EXPECT_EQ(t, os::Timer::getTime());
    clock.advance(100);
    b->setPressed(true);
    EXPECT_EQ(b->getClickTime(), t);
    press(20, 20);
    release(20, 20);
    EXPECT_FALSE(b->isPressed());
    // t was taken after advance(5); advance(100) comes before the second release, so its stamp is
    // t + 100.
    EXPECT_EQ(b->getClickTime(), t + 100);
    EXPECT_EQ(count(EGET_BUTTON_CLICKED), 2u);
}

TEST_F(GUIControls, ButtonKeys)
{
    CGUIButton* b = static_cast<CGUIButton*>(env->addButton(core::rect<s32>(10, 10, 110, 40)));
    env->setFocus(b);
    // Return down and up: one click.
    EXPECT_TRUE(post(key(13, true)));
    EXPECT_TRUE(b->isPressed());
    EXPECT_TRUE(post(key(13, false)));
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(count(EGET_BUTTON_CLICKED), 1u);
    // Space down, escape: released without a click; the space release then does nothing.
    post(key(32, true));
    // Escape while held is consumed and cancels the press, so the later space release has nothing
    // to finish.
    EXPECT_TRUE(post(key(27, true)));
    EXPECT_FALSE(b->isPressed());
    post(key(32, false));
    EXPECT_EQ(count(EGET_BUTTON_CLICKED), 1u);
    // Other keys go on to the parent (the root consumes nothing).
    EXPECT_FALSE(post(key(65, true)));
    // Losing the focus releases a held plain button without a click.
    post(key(32, true));
    // Dropping the focus releases the held button with no click.
    env->setFocus(nullptr);
    EXPECT_FALSE(b->isPressed());
    EXPECT_EQ(count(EGET_BUTTON_CLICKED), 1u);
    // A disabled button hands everything on.
    b->setEnabled(false);
    env->setFocus(b);
    // Disabled, even Return goes unconsumed and leaves the button released.
    EXPECT_FALSE(post(key(13, true)));
    EXPECT_FALSE(b->isPressed());
}

TEST_F(GUIControls, ButtonImagesSpritesAndAttributes)
{
    CGUIButton* b = static_cast<CGUIButton*>(env->addButton(core::rect<s32>(10, 10, 110, 40)));
    video::CImage* img = new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(16, 8));
    boost::intrusive_ptr<video::ITexture> tex = driver->getTextureManager().addTexture("sixteen", img, false);
    img->drop();
    ASSERT_TRUE(tex);
    b->setImage(tex);
    // With no rectangle given, the image and pressed-image rectangles cover the whole 16 x 8
    // texture.
    EXPECT_EQ(b->getImageRect(), core::rect<s32>(0, 0, 16, 8));
    EXPECT_EQ(b->getPressedImage(), tex);
    EXPECT_EQ(b->getPressedImageRect(), core::rect<s32>(0, 0, 16, 8));

    // Released: the picture centred at (60, 25) - (8, 4); pressed: one pixel right and down.
    driver->draws.clear();
    b->draw();
    bool found = false;
    for (const auto& d : driver->draws)
        found |= d.dest == core::rect<s32>(52, 21, 68, 29);
    EXPECT_TRUE(found);
    b->setPressed(true);
    driver->draws.clear();
    b->draw();
    found = false;
    for (const auto& d : driver->draws)
        found |= d.dest == core::rect<s32>(53, 22, 69, 30);
    EXPECT_TRUE(found);

    // Sprites before a bank are lost.
    b->setSprite(EGBS_BUTTON_UP, 3);
    EXPECT_EQ(b->getSpriteIndex(EGBS_BUTTON_UP), -1);
    b->setSpriteBank(env->getSkin()->getSpriteBank());
    // The skin may have no sprite bank, so this part runs only with one.
    if (b->getSpriteBank())
    {
        b->setSprite(EGBS_BUTTON_UP, 3);
        EXPECT_EQ(b->getSpriteIndex(EGBS_BUTTON_UP), 3);
    }

    io::IAttributes* attr = env->getFileSystem()->createEmptyAttributes(driver);
    attr->addBool("PushButton", false);
    attr->addBool("Pressed", true);
    attr->addRect("ImageRect", core::rect<s32>(0, 0, -1, -1));
    attr->addTexture("Image", tex);
    attr->addBool("Border", false);
    b->deserializeAttributes(attr, nullptr);
    // PushButton false makes the "Pressed" true ignored.
    EXPECT_FALSE(b->isPressed());
    EXPECT_FALSE(b->isDrawingBorder());
    EXPECT_EQ(b->getImageRect(), core::rect<s32>(0, 0, 16, 8))
        << "an invalid rectangle takes the whole texture";
    attr->drop();

    // Written back, "Pressed" appears only for a push button.
    io::IAttributes* out = env->getFileSystem()->createEmptyAttributes(driver);
    b->serializeAttributes(out, nullptr);
    EXPECT_TRUE(out->existsAttribute("PushButton"));
    EXPECT_FALSE(out->existsAttribute("Pressed"));
    EXPECT_EQ(out->getRect("ImageRect"), core::rect<s32>(0, 0, 16, 8));
    out->drop();
}

// Pressing shows the box pressed; only a release inside changes the value and sends the change
// event.
TEST_F(GUIControls, CheckBoxClicksAndKeys)
{
    IGUICheckBox* c = env->addCheckBox(false, core::rect<s32>(10, 100, 150, 130), nullptr, -1, L"Sound");
    CGUICheckBox* box = static_cast<CGUICheckBox*>(c);
    press(20, 110);
    EXPECT_TRUE(box->isPressed());
    EXPECT_FALSE(c->isChecked()) << "the value changes at the end of a press";
    release(20, 110);
    EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(count(EGET_CHECKBOX_CHANGED), 1u);

    // Released outside: nothing.
    press(20, 110);
    release(300, 300);
    EXPECT_FALSE(box->isPressed());
    EXPECT_TRUE(c->isChecked());
    // A release without a press: nothing.
    release(20, 110);
    EXPECT_TRUE(c->isChecked());
    EXPECT_EQ(count(EGET_CHECKBOX_CHANGED), 1u);

    // Space down, escape, space up leaves the value as it was; a clean space press and release
    // then flips it to false. That makes two change events in all.
    env->setFocus(c);
    post(key(32, true));
    post(key(27, true));
    post(key(32, false));
    EXPECT_TRUE(c->isChecked());
    post(key(32, true));
    post(key(32, false));
    EXPECT_FALSE(c->isChecked());
    EXPECT_EQ(count(EGET_CHECKBOX_CHANGED), 2u);

    // setChecked sends nothing; a check box without a parent never changes.
    c->setChecked(true);
    EXPECT_EQ(count(EGET_CHECKBOX_CHANGED), 2u);
    // Built on the stack with no parent, so Return down and up leave it unchecked.
    CGUICheckBox orphan(false, env, nullptr, -1, core::rect<s32>(0, 0, 10, 10));
    orphan.onEvent(key(13, true));
    orphan.onEvent(key(13, false));
    EXPECT_FALSE(orphan.isChecked());
}

// The square's side is 18 and the box is 30 high (100 to 130), so it is centred at 100 + (30 - 18)
// / 2 = 106 down to 124, and spans x 10 to 28.
TEST_F(GUIControls, CheckBoxSquareAndCaptionPlaces)
{
    IGUISkin* skin = env->getSkin();
    skin->setSize(EGDS_CHECK_BOX_WIDTH, 18);
    IGUICheckBox* c = env->addCheckBox(true, core::rect<s32>(10, 100, 150, 130));
    driver->draws.clear();
    c->draw();
    // The sunken square: its outer frame spans y 106 to 124 from x 10.
    bool square = false;
    for (const auto& d : driver->draws)
        square |= d.dest.UpperLeftCorner == core::position2d<s32>(10, 106) &&
                  (d.dest.LowerRightCorner.Y == 124 || d.dest.LowerRightCorner.X == 28);
    EXPECT_TRUE(square);
    // Disabled: the square is filled in 3DFace.
    c->setEnabled(false);
    driver->draws.clear();
    c->draw();
    bool face = false;
    // The disabled fill is a plain draw in the 3D face colour that lies strictly inside the
    // square's x range.
    for (const auto& d : driver->draws)
        face |= d.plain() && d.ul == skin->getColor(EGDC_3D_FACE) && d.dest.UpperLeftCorner.X > 10 &&
                d.dest.LowerRightCorner.X < 28;
    EXPECT_TRUE(face);

    // Checked is written as true, cleared in the same attributes, and read back.
    io::IAttributes* out = env->getFileSystem()->createEmptyAttributes(driver);
    c->serializeAttributes(out, nullptr);
    EXPECT_TRUE(out->getBool("Checked"));
    out->setAttribute("Checked", false);
    c->deserializeAttributes(out, nullptr);
    EXPECT_FALSE(c->isChecked());
    out->drop();
}

// Each factory name must give its type and report that same name as its type name.
TEST_F(GUIControls, FactoryMakesTheseTypesByName)
{
    struct
    {
        const char* name;
        EGUI_ELEMENT_TYPE type;
    } cases[] = {{"button", EGUIET_BUTTON},           {"checkBox", EGUIET_CHECK_BOX},
                 {"inOutFader", EGUIET_IN_OUT_FADER}, {"image", EGUIET_IMAGE},
                 {"meshViewer", EGUIET_MESH_VIEWER},  {"messageBox", EGUIET_MESSAGE_BOX},
                 {"window", EGUIET_WINDOW},           {"modalScreen", EGUIET_MODAL_SCREEN}};
    for (const auto& c : cases)
    {
        IGUIElement* e = env->addGUIElement(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->getType(), c.type) << c.name;
        EXPECT_STREQ(e->getTypeName(), c.name);
    }
    // Names are case-sensitive: "Button" makes nothing.
    EXPECT_EQ(env->addGUIElement("Button"), nullptr);
}
