// Windows, modal screens and message boxes through the environment's input, with their layout numbers.
#include "GUIFixture.h"
#include "ostrel/gui/CGUIMessageBox.h"
#include "ostrel/gui/CGUIModalScreen.h"
#include "ostrel/gui/CGUIWindow.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IFileSystem.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
// Records the GUI events reaching the application; answers true to closed events when asked to.
struct Receiver : public IEventReceiver
{
    // Collects close, click and message-box kinds, the last by their numbering from
    // EGET_MESSAGEBOX_YES upward. Returning true for a close while keepOpen is set makes the
    // window stay, as the close test checks.
    bool onEvent(const SEvent& e) override
    {
        if (e.EventType != EET_GUI_EVENT) return false;
        const s32 k = e.GUIEvent.EventType;
        if (k == EGET_ELEMENT_CLOSED || k == EGET_BUTTON_CLICKED || k >= EGET_MESSAGEBOX_YES)
            kinds.push_back(k);
        return k == EGET_ELEMENT_CLOSED && keepOpen;
    }
    std::vector<s32> kinds;
    bool keepOpen = false;
};

class GUIWindows : public gui_test::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        env->setUserEventReceiver(&receiver);
        skin = env->getSkin();
        // Title-bar buttons are 15 wide; the layout numbers in the geometry test follow from this.
        skin->setSize(EGDS_WINDOW_BUTTON_WIDTH, 15);
        // A font of one glyph, 10 x 10, so that texts have a height.
        const u32 UL = 0xFFFF00FFu, LR = 0xFF0000FFu;
        std::vector<u32> px(13 * 12, 0);
        px[0] = UL;
        px[1] = LR;
        px[10 * 13 + 10] = LR;
        const std::vector<unsigned char> bytes = gui_test::tga32(13, 12, px);
        ASSERT_TRUE(tessim_test::writeAll(dir.file("ten.tga"), bytes.data(), bytes.size()));
        IGUIFont* font = env->getFont(dir.file("ten.tga").c_str());
        ASSERT_NE(font, nullptr);
        skin->setFont(font);
    }
    // The receiver is a member, so it is unregistered before the base teardown runs.
    void TearDown() override
    {
        env->setUserEventReceiver(nullptr);
        GUIFixture::TearDown();
    }
    // Returns whether the environment consumed the event.
    bool post(const SEvent& e) { return env->postEventFromUser(e); }
    static SEvent key(s32 code, bool down)
    {
        SEvent e;
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.PressedDown = down;
        return e;
    }
    void tap(s32 code)
    {
        post(key(code, true));
        post(key(code, false));
    }
    // Searches depth-first over descendants only; root itself never counts as a match.
    static bool inTree(IGUIElement* root, IGUIElement* e)
    {
        for (IGUIElement* c : root->getChildren())
            if (c == e || inTree(c, e)) return true;
        return false;
    }
    gui_test::TestClock clock;
    Receiver receiver;
    IGUISkin* skin = nullptr;
};
} // namespace

TEST_F(GUIWindows, TitleBarButtonsGeometry)
{
    IGUIWindow* w = env->addWindow(core::rect<s32>(0, 0, 200, 150), false, L"Options");
    // Close sits 19 from the right edge, 200 - 19 = 181, and each further button 17 to its left,
    // at 164 and 147; all span y 3 to 18.
    struct
    {
        IGUIButton* b;
        s32 x1;
        bool visible;
    } cases[] = {{w->getCloseButton(), 181, true},
                 {w->getMaximizeButton(), 164, false},
                 {w->getMinimizeButton(), 147, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.b->getRelativeRect(), core::rect<s32>(c.x1, 3, c.x1 + 15, 18));
        // Only the close button is shown by default.
        EXPECT_EQ(c.b->isVisible(), c.visible);
        EXPECT_TRUE(c.b->isSubElement());
        EXPECT_FALSE(c.b->isTabStop());
    }
    EXPECT_STREQ(w->getCloseButton()->getToolTipText().c_str(), skin->getDefaultText(EGDT_WINDOW_CLOSE));
    EXPECT_TRUE(w->isTabGroup());
    EXPECT_TRUE(w->isTabStop());

    // Without a skin: the built-in tool tips, no sprites.
    IGUISkin* keep = skin;
    // The extra reference keeps keep valid while the environment has no skin, and it is given back
    // only after the skin is restored.
    keep->grab();
    env->setSkin(nullptr);
    CGUIWindow* bare = static_cast<CGUIWindow*>(env->addWindow(core::rect<s32>(0, 0, 100, 100)));
    env->setSkin(keep);
    keep->drop();
    EXPECT_STREQ(bare->getCloseButton()->getToolTipText().c_str(), L"Close");
    EXPECT_STREQ(bare->getMinimizeButton()->getToolTipText().c_str(), L"Minimize");
    // The same 19-from-the-right rule: 100 - 19 = 81.
    EXPECT_EQ(bare->getCloseButton()->getRelativeRect(), core::rect<s32>(81, 3, 96, 18));
}

TEST_F(GUIWindows, DraggingStaysInsideTheParent)
{
    IGUIWindow* w = env->addWindow(core::rect<s32>(50, 50, 150, 150));
    // The press at (60, 60) is inside the window, so it is consumed and starts a drag.
    EXPECT_TRUE(post(mouse(60, 60, EMIE_LMOUSE_PRESSED_DOWN)));
    post(mouse(70, 65));
    // The mouse moved by (10, 5), so the corner goes from (50, 50) to (60, 55).
    EXPECT_EQ(w->getRelativeRect().UpperLeftCorner, core::position2d<s32>(60, 55));
    // The root's left edge is its border pixel: the step is refused.
    post(mouse(env->getRootGUIElement()->getAbsoluteRect().UpperLeftCorner.X, 65));
    EXPECT_EQ(w->getRelativeRect().UpperLeftCorner, core::position2d<s32>(60, 55));
    // The next step inside moves by the whole distance from the last accepted position.
    post(mouse(80, 75));
    // From the last accepted mouse point (70, 65) the move is (10, 10), which takes the corner to
    // (70, 65).
    EXPECT_EQ(w->getRelativeRect().UpperLeftCorner, core::position2d<s32>(70, 65));
    post(mouse(80, 75, EMIE_LMOUSE_LEFT_UP));
    // After the release, moving no longer drags.
    post(mouse(100, 100));
    EXPECT_EQ(w->getRelativeRect().UpperLeftCorner, core::position2d<s32>(70, 65));
}

TEST_F(GUIWindows, CloseButtonAsksTheParentAndFocusBringsToFront)
{
    IGUIWindow* a = env->addWindow(core::rect<s32>(0, 0, 200, 150));
    // Grabbed so a stays valid once the close removes it; it is dropped at the end.
    a->grab();
    IGUIWindow* b = env->addWindow(core::rect<s32>(10, 10, 210, 160));
    // A focus event from a button inside the first window brings it to the front.
    env->setFocus(a->getCloseButton());
    EXPECT_EQ(env->getRootGUIElement()->getChildren().back(), a);

    // The receiver answers true to the closed event, so the window stays.
    receiver.keepOpen = true;
    // Both clicks hit 2 pixels inside the close button's upper-left corner.
    const core::rect<s32> close = a->getCloseButton()->getAbsoluteRect();
    post(mouse(close.UpperLeftCorner.X + 2, close.UpperLeftCorner.Y + 2, EMIE_LMOUSE_PRESSED_DOWN));
    post(mouse(close.UpperLeftCorner.X + 2, close.UpperLeftCorner.Y + 2, EMIE_LMOUSE_LEFT_UP));
    EXPECT_EQ(a->getParent(), env->getRootGUIElement());
    ASSERT_FALSE(receiver.kinds.empty());
    EXPECT_EQ(receiver.kinds.back(), EGET_ELEMENT_CLOSED);

    receiver.keepOpen = false;
    post(mouse(close.UpperLeftCorner.X + 2, close.UpperLeftCorner.Y + 2, EMIE_LMOUSE_PRESSED_DOWN));
    post(mouse(close.UpperLeftCorner.X + 2, close.UpperLeftCorner.Y + 2, EMIE_LMOUSE_LEFT_UP));
    // With no veto the window removes itself, and b is untouched.
    EXPECT_EQ(a->getParent(), nullptr);
    a->drop();
    EXPECT_EQ(b->getParent(), env->getRootGUIElement());
}

TEST_F(GUIWindows, ModalScreenKeepsTheFocusAndBlinks)
{
    IGUIButton* outside = env->addButton(core::rect<s32>(250, 400, 300, 430));
    IGUIWindow* w = env->addWindow(core::rect<s32>(20, 20, 220, 170), true);
    // A modal window is put under a modal screen, which here spans the whole 320 x 480 area.
    IGUIElement* modal = w->getParent();
    ASSERT_NE(modal, env->getRootGUIElement());
    EXPECT_EQ(modal->getType(), EGUIET_MODAL_SCREEN);
    EXPECT_EQ(modal->getRelativeRect(), core::rect<s32>(0, 0, 320, 480));
    EXPECT_EQ(env->getFocus(), w) << "the newest child takes the focus";

    // The focus cannot leave.
    EXPECT_FALSE(env->setFocus(outside));
    EXPECT_EQ(env->getFocus(), w);
    CGUIModalScreen* screen = static_cast<CGUIModalScreen*>(modal);
    // Creation stamps the screen's mouse-down time with the current time.
    EXPECT_EQ(screen->getMouseDownTime(), os::Timer::getTime());

    // A press on the screen beside the window: swallowed, the children blink for 300 ms.
    clock.advance(1000 - (os::Timer::getTime() % 140) + 70); // an odd 70 ms slot
    EXPECT_TRUE(post(mouse(280, 300, EMIE_LMOUSE_PRESSED_DOWN)));
    // Counts plain draws in the highlight colour on the rectangle one pixel outside the window:
    // (19, 19, 221, 171) around (20, 20, 220, 170).
    auto frames = [&]()
    {
        driver->draws.clear();
        modal->draw();
        size_t n = 0;
        for (const auto& d : driver->draws)
            n += d.plain() && d.ul == skin->getColor(EGDC_3D_HIGH_LIGHT) &&
                 d.dest == core::rect<s32>(19, 19, 221, 171);
        return n;
    };
    // Measured from the press, 0 ms shows the frame, 70 hides it, 140 shows it again, and 420 is
    // past the 300 ms and hides it.
    EXPECT_EQ(frames(), 1u);
    clock.advance(70);
    EXPECT_EQ(frames(), 0u);
    clock.advance(70);
    EXPECT_EQ(frames(), 1u);
    clock.advance(280);
    EXPECT_EQ(frames(), 0u) << "the blinking lasts 300 ms";

    // A focus event for an element outside sends the focus back to the modal screen.
    SEvent focused;
    focused.EventType = EET_GUI_EVENT;
    focused.GUIEvent.Caller = outside;
    focused.GUIEvent.EventType = EGET_ELEMENT_FOCUSED;
    // The window holds the focus first, so the move to modal comes from the event itself.
    env->setFocus(w);
    // The event is sent to the screen directly, and the screen does not consume it.
    EXPECT_FALSE(modal->onEvent(focused));
    EXPECT_EQ(env->getFocus(), modal);

    // No attributes at all, not even the id.
    io::IAttributes* out = env->getFileSystem()->createEmptyAttributes(driver);
    modal->serializeAttributes(out, nullptr);
    EXPECT_EQ(out->getAttributeCount(), 0);
    out->drop();

    // Removing one of two children keeps it; removing the last removes it.
    modal->grab();
    IGUIButton* extra = env->addButton(core::rect<s32>(0, 0, 10, 10), modal);
    // The newest child takes the focus here too.
    EXPECT_EQ(env->getFocus(), extra);
    extra->remove();
    EXPECT_EQ(modal->getParent(), env->getRootGUIElement());
    w->remove();
    EXPECT_EQ(modal->getParent(), nullptr);
    modal->drop();
}

TEST_F(GUIWindows, MessageBoxLayoutNumbers)
{
    driver->screen = core::dimension2d<s32>(800, 600);
    // Draws once at 800 x 600 before the box is built; the expectations then centre against that
    // size, as (800 - 500) / 2 = 150 shows.
    env->drawAll();
    skin->setSize(EGDS_BUTTON_WIDTH, 80);
    skin->setSize(EGDS_BUTTON_HEIGHT, 30);
    skin->setSize(EGDS_MESSAGE_BOX_WIDTH, 500);
    CGUIMessageBox* box = static_cast<CGUIMessageBox*>(
        env->addMessageBox(L"Question", L"One line", false, EMBF_OK | EMBF_CANCEL));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), EGUIET_MESSAGE_BOX);
    EXPECT_STREQ(box->getText(), L"Question");
    ASSERT_NE(box->getOkButton(), nullptr);
    ASSERT_NE(box->getCancelButton(), nullptr);
    EXPECT_EQ(box->getYesButton(), nullptr);
    // Each button takes its width plus a gap of 15, which is 95; two take 190, so the first starts
    // at (500 - 190) / 2 = 155 and the next 95 later, at 250.
    EXPECT_EQ(box->getRelativeRect().UpperLeftCorner.X, 150);
    EXPECT_EQ(box->getOkButton()->getRelativeRect().UpperLeftCorner.X, 155);
    EXPECT_EQ(box->getOkButton()->getRelativeRect().LowerRightCorner.X, 235);
    EXPECT_EQ(box->getCancelButton()->getRelativeRect().UpperLeftCorner.X, 250);
    EXPECT_EQ(box->getCancelButton()->getRelativeRect().LowerRightCorner.X, 330);
    EXPECT_STREQ(box->getOkButton()->getText(), skin->getDefaultText(EGDT_MSG_BOX_OK));

    // The layout depends on the text height, so it is read here rather than fixed.
    const s32 th = box->getStaticText()->getTextHeight();
    ASSERT_GT(th, 0);
    // The expected box height is 17 + 75 + th, and the box is centred vertically with it, at (600
    // - m) / 2.
    const s32 m = 17 + 75 + th;
    EXPECT_EQ(box->getRelativeRect().getHeight(), m);
    EXPECT_EQ(box->getRelativeRect().UpperLeftCorner.Y, (600 - m) / 2);
    EXPECT_EQ(box->getOkButton()->getRelativeRect().UpperLeftCorner.Y, 17 + 15 + 15 + th);
    // The text is indented 40 on both sides of the 500-wide box, so it is 500 - 80 = 420 wide, and
    // it starts at y 17 + 15 = 32.
    EXPECT_EQ(box->getStaticText()->getRelativeRect(), core::rect<s32>(40, 32, 40 + 420, 32 + th));
    // The window's own minimize and maximize buttons are gone; the focus is on the first button.
    EXPECT_EQ(box->getMinimizeButton()->getParent(), nullptr);
    EXPECT_EQ(env->getFocus(), box->getOkButton());

    // Reading "YesButton" false again re-centres what is left.
    io::IAttributes* attr = env->getFileSystem()->createEmptyAttributes(driver);
    box->serializeAttributes(attr, nullptr);
    EXPECT_TRUE(attr->getBool("OkayButton"));
    EXPECT_STREQ(attr->getStringW("MessageText").c_str(), L"One line");
    // Turning the OK flag off and reading it back drops that button; the one left starts at (500 -
    // 95) / 2 = 202.
    attr->setAttribute("OkayButton", false);
    box->deserializeAttributes(attr, nullptr);
    attr->drop();
    EXPECT_EQ(box->getOkButton(), nullptr);
    EXPECT_EQ(box->getCancelButton()->getRelativeRect().UpperLeftCorner.X, (500 - 95) / 2);
}

TEST_F(GUIWindows, MessageBoxKeyChoices)
{
    // Each case builds a modal box, sends its key sequence, and checks either the single choice
    // reported or that nothing happened.
    struct
    {
        s32 flags;
        std::vector<s32> keys; // positive: tap, negative: press only, 1000 + k: release only
        s32 chosen;            // -1: nothing chosen, the box stays
    } cases[] = {
        {EMBF_OK | EMBF_CANCEL, {13}, EGET_MESSAGEBOX_OK},
        {EMBF_OK | EMBF_CANCEL, {27}, EGET_MESSAGEBOX_CANCEL},
        {EMBF_OK, {27}, EGET_MESSAGEBOX_CANCEL},
        {EMBF_YES | EMBF_NO, {89}, EGET_MESSAGEBOX_YES},
        {EMBF_YES | EMBF_NO, {78}, EGET_MESSAGEBOX_NO},
        // Return, then escape: the key choice is cancelled; the escape release chooses nothing.
        {EMBF_OK | EMBF_CANCEL, {-13, -27, 1027}, -1},
        // Y with no Yes button chooses nothing.
        {EMBF_OK, {89}, -1},
    };
    for (const auto& c : cases)
    {
        // Cleared per case, so kinds holds only this box's choices.
        receiver.kinds.clear();
        CGUIMessageBox* box = static_cast<CGUIMessageBox*>(env->addMessageBox(L"", L"Text", true, c.flags));
        ASSERT_NE(box, nullptr);
        IGUIElement* modal = box->getParent();
        // Grabbed so box survives removing itself; the drop at the end of the loop balances it.
        box->grab();
        for (s32 k : c.keys)
        {
            // For example, 1027 releases 27, -13 presses 13, and 13 presses and releases it.
            if (k > 1000)
                post(key(k - 1000, false));
            else if (k < 0)
                post(key(-k, true));
            else
                tap(k);
        }
        if (c.chosen < 0)
        {
            // When nothing is chosen, the box must still be in the tree; it is removed by hand so
            // that the next case starts with none.
            EXPECT_TRUE(receiver.kinds.empty());
            EXPECT_TRUE(inTree(env, box));
            box->remove();
        }
        else
        {
            // Exactly one event per chosen case; the flags are streamed to name the failing case.
            ASSERT_EQ(receiver.kinds.size(), 1u) << c.flags;
            EXPECT_EQ(receiver.kinds[0], c.chosen);
            EXPECT_FALSE(inTree(env, box));
            EXPECT_FALSE(inTree(env, modal)) << "the modal screen leaves with its last child";
        }
        box->drop();
    }
}

TEST_F(GUIWindows, MessageBoxButtonsAndTheCloseButton)
{
    skin->setSize(EGDS_MESSAGE_BOX_WIDTH, 300);
    env->drawAll();
    CGUIMessageBox* box =
        static_cast<CGUIMessageBox*>(env->addMessageBox(L"", L"Text", false, EMBF_YES | EMBF_NO));
    box->grab();
    // The focus is put on the box itself, so the escape presses go to it.
    env->setFocus(box);
    // Escape twice: the first presses the close button, the second releases Yes and No and ends the key
    // press.
    post(key(27, true));
    EXPECT_TRUE(box->getCloseButton()->isPressed());
    // Yes is pressed by hand to show that the second escape releases it.
    box->getYesButton()->setPressed(true);
    post(key(27, true));
    EXPECT_FALSE(box->isKeyPressed());
    EXPECT_FALSE(box->getYesButton()->isPressed());
    // Neither escape chooses anything.
    EXPECT_TRUE(receiver.kinds.empty());

    // The title-bar close button chooses Cancel.
    const core::rect<s32> r = box->getCloseButton()->getAbsoluteRect();
    post(mouse(r.UpperLeftCorner.X + 2, r.UpperLeftCorner.Y + 2, EMIE_LMOUSE_PRESSED_DOWN));
    post(mouse(r.UpperLeftCorner.X + 2, r.UpperLeftCorner.Y + 2, EMIE_LMOUSE_LEFT_UP));
    ASSERT_FALSE(receiver.kinds.empty());
    EXPECT_EQ(receiver.kinds.back(), EGET_MESSAGEBOX_CANCEL);
    // The choice also removes the box, which stays alive through the grab.
    EXPECT_EQ(box->getParent(), nullptr);
    box->drop();

    // Without a skin there is no message box.
    IGUISkin* keep = skin;
    keep->grab();
    env->setSkin(nullptr);
    // Null while no skin is set; the grabbed skin is put back afterwards.
    EXPECT_EQ(env->addMessageBox(L"", L"x"), nullptr);
    env->setSkin(keep);
    keep->drop();
}
