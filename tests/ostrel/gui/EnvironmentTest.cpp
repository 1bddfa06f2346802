// The environment as the device makes it: start-up, resizing, focus, Tab navigation, hover and tool tips,
// the caches, and events that bubble up to the application.
#include "GUIFixture.h"
#include "ostrel/IEventReceiver.h"
#include "ostrel/gui/CGUIFont.h"
#include "ostrel/gui/CGUIStaticText.h"
#include "ostrel/gui/IGUIElementFactory.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/io/IAttributes.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
// An element that records the GUI events it gets and can consume chosen kinds.
class Probe : public IGUIElement
{
public:
    Probe(IGUIEnvironment* env, IGUIElement* parent, const core::rect<s32>& r, s32 id = -1)
        : IGUIElement(EGUIET_ELEMENT, env, parent, id, r)
    {
    }
    // Records each GUI event kind in arrival order, returns true for the chosen kind so that event
    // is consumed, and passes all else, other input included, to the base handler.
    bool onEvent(const SEvent& e) override
    {
        if (e.EventType == EET_GUI_EVENT)
        {
            kinds.push_back(e.GUIEvent.EventType);
            if (e.GUIEvent.EventType == consume) return true;
        }
        return IGUIElement::onEvent(e);
    }
    std::vector<s32> kinds;
    // -1 means consume nothing; tests set a GUI event kind here to refuse that event.
    s32 consume = -1;
};

class Receiver : public IEventReceiver
{
public:
    // Claims every event it gets and keeps a copy, so the tests can count what reached the
    // application.
    bool onEvent(const SEvent& e) override
    {
        events.push_back(e);
        return true;
    }
    std::vector<SEvent> events;
};

class GUIEnvironment : public gui_test::GUIFixture
{
protected:
    Probe* probe(const core::rect<s32>& r, IGUIElement* parent = nullptr, s32 id = -1)
    {
        // The parent takes a reference and the creation one is dropped below, so the pointer is
        // valid while the probe stays in the tree.
        Probe* p = new Probe(env, parent ? parent : env->getRootGUIElement(), r, id);
        p->drop();
        return p;
    }
    Probe* stop(s32 order)
    {
        Probe* p = probe(core::rect<s32>(0, 0, 10, 10));
        p->setTabStop(true);
        p->setTabOrder(order);
        return p;
    }
};
} // namespace

TEST(GUIEnvironmentStartUp, DeviceMakesItWithFactorySkinAndNoBuiltInFont)
{
    // Made before the device so that messages logged during start-up are caught.
    tessim_test::RecordingLogger log;
    SCreationParameters p;
    p.DriverKind = 0;
    IDevice* device = createDeviceEx(p);
    ASSERT_NE(device, nullptr);
    auto* env = static_cast<CGUIEnvironment*>(device->getGUIEnvironment());
    // The engine carries no font data: nothing is loaded and no false error is logged.
    EXPECT_FALSE(log.contains("Could not load built-in Font"));
    EXPECT_FALSE(log.hasLevel(ELL_ERROR));
    EXPECT_EQ(env->getBuiltInFont(), nullptr);
    // Only one factory is registered, so index 1 below is past the end and yields null.
    ASSERT_EQ(env->getRegisteredGUIElementFactoryCount(), 1u);
    IGUIElementFactory* factory = env->getDefaultGUIElementFactory();
    EXPECT_EQ(factory->getCreatableGUIElementTypeCount(), 22);
    // Index 40 is past the 22 creatable types and comes back as EGUIET_ROOT.
    EXPECT_EQ(factory->getCreateableGUIElementType(40), EGUIET_ROOT);
    EXPECT_EQ(factory->getCreateableGUIElementTypeName(22), nullptr);
    EXPECT_STREQ(factory->getCreateableGUIElementTypeName(EGUIET_WINDOW), "window");
    EXPECT_EQ(env->getGUIElementFactory(1), nullptr);
    // Names compare exactly.
    EXPECT_EQ(env->addGUIElement("StaticText"), nullptr);
    // The lower-case name matches, and the new element goes under the root.
    IGUIElement* label = env->addGUIElement("staticText");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), env->getRootGUIElement());
    EXPECT_STREQ(label->getTypeName(), "staticText");

    ASSERT_NE(env->getSkin(), nullptr);
    EXPECT_EQ(env->getSkin()->getType(), EGST_WINDOWS_METALLIC);
    // With no built-in font, the skin starts without one.
    EXPECT_EQ(env->getSkin()->getFont(), nullptr);
    IGUIElement* root = env->getRootGUIElement();
    EXPECT_EQ(root->getType(), EGUIET_ROOT);
    EXPECT_EQ(root->getTypeName(), nullptr);
    EXPECT_TRUE(root->isTabGroup());
    // The root covers the window size given in the creation parameters.
    EXPECT_EQ(root->getAbsoluteRect(), core::rect<s32>(0, 0, p.WindowWidth, p.WindowHeight));
    EXPECT_EQ(env->getToolTipLaunchTime(), 1000u);
    device->drop();
}

TEST_F(GUIEnvironment, RootFollowsTheScreenTurnedByTheOrientation)
{
    // In the upright 320 by 480 screen this sits in the lower-right corner.
    Probe* corner = probe(core::rect<s32>(300, 460, 320, 480));
    corner->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
    driver->orientation = video::EOO_90;
    // The orientation is picked up on drawing, which resizes the root to the turned screen.
    env->drawAll();
    EXPECT_EQ(env->getRootGUIElement()->getAbsoluteRect(), core::rect<s32>(0, 0, 480, 320));
    // Lower-right alignment keeps each edge's distance from the right and bottom: the left edge 20
    // from the right gives 480 - 20 = 460, the top 20 from the bottom gives 320 - 20 = 300.
    EXPECT_EQ(corner->getAbsoluteRect(), core::rect<s32>(460, 300, 480, 320));
    // A second draw with the same orientation leaves the corner where it is.
    env->drawAll();
    EXPECT_EQ(corner->getAbsoluteRect(), core::rect<s32>(460, 300, 480, 320));
    driver->orientation = video::EOO_180;
    env->drawAll();
    // A half turn gives back the upright size, so the corner returns to where it started.
    EXPECT_EQ(corner->getAbsoluteRect(), core::rect<s32>(300, 460, 320, 480));
}

TEST_F(GUIEnvironment, FocusChangesAndRefusals)
{
    // The root is accepted as a target yet never holds the focus.
    EXPECT_TRUE(env->setFocus(env->getRootGUIElement()));
    EXPECT_EQ(env->getFocus(), nullptr);
    Probe* a = probe(core::rect<s32>(0, 0, 10, 10));
    Probe* b = probe(core::rect<s32>(20, 0, 30, 10));
    EXPECT_TRUE(env->setFocus(a));
    // Focusing the element that already has the focus returns false and sends no second event.
    EXPECT_FALSE(env->setFocus(a));
    EXPECT_TRUE(env->hasFocus(a));
    ASSERT_EQ(a->kinds, std::vector<s32>{EGET_ELEMENT_FOCUSED});

    a->consume = EGET_ELEMENT_FOCUS_LOST;
    // a consumes the loss of focus, so the change is refused before b hears anything.
    EXPECT_FALSE(env->setFocus(b));
    EXPECT_EQ(env->getFocus(), a);
    EXPECT_TRUE(b->kinds.empty());
    // The same refusal blocks removing a's focus directly.
    EXPECT_FALSE(env->removeFocus(a));
    // Removing the focus of another element skips the event and always succeeds.
    a->kinds.clear();
    EXPECT_TRUE(env->removeFocus(b));
    EXPECT_EQ(env->getFocus(), nullptr);
    EXPECT_TRUE(a->kinds.empty());

    b->consume = EGET_ELEMENT_FOCUSED;
    // The newly chosen element can refuse too, by consuming the focused event, which leaves nobody
    // focused.
    EXPECT_FALSE(env->setFocus(b));
    EXPECT_EQ(env->getFocus(), nullptr);

    // A click gives the focus to the element under it.
    a->consume = -1;
    // a, at (0, 0, 10, 10), lies under (5, 5) and takes the focus from the press.
    env->postEventFromUser(mouse(5, 5, EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_EQ(env->getFocus(), a);
    // Clearing removes every child of the root and the focus with them.
    env->clear();
    EXPECT_EQ(env->getFocus(), nullptr);
    EXPECT_TRUE(env->getRootGUIElement()->getChildren().empty());
}

TEST_F(GUIEnvironment, TabWalksTheOrdersAndWraps)
{
    Probe* two = stop(2);
    Probe* four = stop(4);
    // With no focus, Tab goes to the lowest order, 2, and the event counts as handled.
    EXPECT_TRUE(env->postEventFromUser(tab()));
    EXPECT_EQ(env->getFocus(), two);
    env->postEventFromUser(tab());
    EXPECT_EQ(env->getFocus(), four);
    // Forward past the last: around to the first.
    env->postEventFromUser(tab());
    EXPECT_EQ(env->getFocus(), two);
    // Backward from the first: around to the last.
    env->postEventFromUser(tab(true));
    EXPECT_EQ(env->getFocus(), four);
    // No tab group below the root: Ctrl+Tab gives the focus back to nobody.
    env->postEventFromUser(tab(false, true));
    EXPECT_EQ(env->getFocus(), nullptr);

    // A key other than Tab goes to the focus only.
    env->setFocus(two);
    SEvent key = tab();
    key.KeyInput.Key = 13;
    // Another key goes only to two, which does not consume keys, so the call reports it unhandled.
    EXPECT_FALSE(env->postEventFromUser(key));
}

TEST_F(GUIEnvironment, EventsNobodyConsumedReachTheApplication)
{
    Receiver receiver;
    // The device keeps a pointer to this local receiver, so it is reset at the end, before the
    // receiver goes out of scope.
    device->setEventReceiver(&receiver);
    Probe* a = probe(core::rect<s32>(0, 0, 10, 10));
    // a does not consume the focused event, so it reaches the application with a as the caller.
    env->setFocus(a);
    ASSERT_EQ(receiver.events.size(), 1u);
    EXPECT_EQ(receiver.events[0].GUIEvent.Caller, a);
    EXPECT_EQ(receiver.events[0].GUIEvent.EventType, EGET_ELEMENT_FOCUSED);
    // Input itself never bubbles to the application.
    EXPECT_FALSE(env->postEventFromUser(mouse(5, 5)));
    // The move over a raises a hover event nobody consumes, the second the receiver sees, while
    // the call itself still returns false.
    EXPECT_EQ(receiver.events.size(), 2u); // the hover
    // a is no tab stop and there are no others, so Tab finds nothing and is not consumed, unlike
    // when stops exist.
    EXPECT_FALSE(env->postEventFromUser(tab()));
    device->setEventReceiver(nullptr);
}

TEST_F(GUIEnvironment, ToolTipAfterTheLaunchDelayAndGoneOnTheNextElement)
{
    // Lets the test step time by exact milliseconds around the launch delay.
    gui_test::TestClock clock;
    // A skin font is needed to size the tip's text.
    ASSERT_TRUE(writeBundleFont());
    IGUIFont* font = env->getFont(dir.file("guifont.png").c_str());
    ASSERT_NE(font, nullptr);
    env->getSkin()->setFont(font);
    Probe* tipped = probe(core::rect<s32>(100, 100, 200, 150));
    tipped->setToolTipText(L"Tip");
    Probe* other = probe(core::rect<s32>(0, 0, 50, 50));

    env->postEventFromUser(mouse(120, 130));
    EXPECT_EQ(env->getHovered(), tipped);
    EXPECT_EQ(tipped->kinds, std::vector<s32>{EGET_ELEMENT_HOVERED});
    // 999 ms is one short of the 1000 ms launch time the start-up test reads.
    clock.advance(999);
    env->drawAll();
    EXPECT_EQ(env->getToolTip(), nullptr);
    // At exactly 1000 ms, the next draw makes the tip.
    clock.advance(1);
    env->drawAll();
    IGUIStaticText* tip = env->getToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_STREQ(tip->getText(), L"Tip");
    EXPECT_TRUE(tip->isSubElement());
    EXPECT_EQ(tip->getParent(), env->getRootGUIElement());
    // The tip's text colour is the skin's tool-tip colour.
    EXPECT_EQ(tip->getOverrideColor(), env->getSkin()->getColor(EGDC_TOOLTIP));
    // At the pointer, as wide as the text with the skin's margins and as high as its wrapped lines: the
    // wrapping keeps 6 pixels free, more than the margins give, so the word goes to a second line.
    const core::dimension2d<s32> size = font->getDimension(L"Tip");
    EXPECT_EQ(tip->getRelativeRect().UpperLeftCorner.X, 120);
    EXPECT_EQ(tip->getRelativeRect().getWidth(), size.Width + 2 * 2);
    EXPECT_EQ(tip->getRelativeRect().getHeight(), tip->getTextHeight());
    EXPECT_EQ(tip->getTextHeight(), 2 * size.Height);
    // A further draw keeps the same tip rather than making a new one.
    env->drawAll();
    EXPECT_EQ(env->getToolTip(), tip);

    const u32 last = env->getToolTipLastTime();
    // Moving onto other ends the hover on tipped, removes the tip at once and starts a hover on
    // other.
    env->postEventFromUser(mouse(10, 10));
    EXPECT_EQ(env->getToolTip(), nullptr);
    EXPECT_EQ(env->getToolTipLastTime(), last + 500);
    EXPECT_EQ(tipped->kinds.back(), EGET_ELEMENT_LEFT);
    EXPECT_EQ(other->kinds, std::vector<s32>{EGET_ELEMENT_HOVERED});
}

TEST_F(GUIEnvironment, ToolTipStaysOnTheScreen)
{
    gui_test::TestClock clock;
    ASSERT_TRUE(writeBundleFont());
    env->getSkin()->setFont(env->getFont(dir.file("guifont.png").c_str()));
    // The element touches the right edge of the 320-pixel-wide screen.
    Probe* corner = probe(core::rect<s32>(300, 0, 320, 20));
    corner->setToolTipText(L"A rather long tip");
    // A long tip starting near x = 318 would overrun the screen; the checks below show it pulled
    // back so that its right edge is 320.
    env->postEventFromUser(mouse(318, 5));
    // Well past the 1000 ms launch time.
    clock.advance(2000);
    env->drawAll();
    ASSERT_NE(env->getToolTip(), nullptr);
    const core::rect<s32>& r = env->getToolTip()->getRelativeRect();
    EXPECT_EQ(r.LowerRightCorner.X, 320);
    EXPECT_EQ(r.UpperLeftCorner.Y, 0);
}

TEST_F(GUIEnvironment, FontAndBankCaches)
{
    IGUISpriteBank* bank = env->addEmptySpriteBank("Bank");
    ASSERT_NE(bank, nullptr);
    // A second bank under the same name is refused.
    EXPECT_EQ(env->addEmptySpriteBank("Bank"), nullptr);
    // Banks are looked up by the lowered name but stored by the name as given.
    EXPECT_EQ(env->getSpriteBank("Bank"), nullptr);
    IGUISpriteBank* lower = env->addEmptySpriteBank("bank");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(env->getSpriteBank("BANK"), lower);
    EXPECT_TRUE(log.contains("Could not load sprite bank because the file does not exist"));

    writeText("vector.xml", "<font type=\"vector\"/>");
    // A vector XML font is refused with its own message.
    EXPECT_EQ(env->getFont(dir.file("vector.xml").c_str()), nullptr);
    EXPECT_TRUE(log.contains("Unable to load font, XML vector fonts are not supported yet"));
    EXPECT_EQ(env->getTTFont("any.ttf", 12), nullptr);
    // Removing a face that was never loaded still reports success.
    EXPECT_TRUE(env->removeTTFontFace("any.ttf"));
}

TEST_F(GUIEnvironment, SkinTravelsWithTheRootsAttributes)
{
    io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes(driver);
    // The changed button height shows below whether the skin's sizes survive a change of skin
    // type.
    env->getSkin()->setSize(EGDS_BUTTON_HEIGHT, 44);
    env->serializeAttributes(attributes, nullptr);
    EXPECT_STREQ(attributes->getEnum("Skin"), "windowsMetallic");

    attributes->setAttribute("Skin", "burning", GUISkinTypeNames);
    IGUISkin* before = env->getSkin();
    // A different skin type in the set makes a new skin object, and the sizes from the same set
    // reach it.
    env->deserializeAttributes(attributes, nullptr);
    ASSERT_NE(env->getSkin(), before);
    EXPECT_EQ(env->getSkin()->getType(), EGST_BURNING_SKIN);
    EXPECT_EQ(env->getSkin()->getSize(EGDS_BUTTON_HEIGHT), 44);

    attributes->setAttribute("Skin", "chrome", GUISkinTypeNames);
    IGUISkin* kept = env->getSkin();
    // "chrome" is refused: the skin in use stays and the refusal is logged.
    env->deserializeAttributes(attributes, nullptr);
    EXPECT_EQ(env->getSkin(), kept);
    EXPECT_TRUE(log.contains("Skin description refused")) << log.text();
    attributes->drop();
}
