// The edit box: line breaking, the key table, the clipboard, marks by mouse, drawing of masks and grey text,
// and typed text arriving from the window.
#include "GUIFixture.h"
#include "ostrel/IOSOperator.h"
#include "ostrel/gui/CGUIEditBox.h"
#include "ostrel/gui/CGUIKeyboardBridge.h"
#include "ostrel/gui/IGUIFont.h"
#include "platform/Keyboard.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
// A parent that keeps the GUI events its children send.
class Recorder : public IGUIElement
{
public:
    explicit Recorder(IGUIEnvironment* env)
        : IGUIElement(EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, core::rect<s32>(0, 0, 320, 480))
    {
    }
    bool onEvent(const SEvent& e) override
    {
        if (e.EventType == EET_GUI_EVENT) kinds.push_back(e.GUIEvent.EventType);
        return false;
    }
    std::vector<s32> kinds;
};

class GUIEditBox : public gui_test::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // A font of one glyph, 10 x 10: every character measures 10 wide.
        const u32 UL = 0xFFFF00FFu, LR = 0xFF0000FFu;
        std::vector<u32> px(13 * 12, 0);
        px[0] = UL;
        px[1] = LR;
        px[10 * 13 + 10] = LR;
        const std::vector<unsigned char> bytes = gui_test::tga32(13, 12, px);
        ASSERT_TRUE(tessim_test::writeAll(dir.file("ten.tga"), bytes.data(), bytes.size()));
        font = env->getFont(dir.file("ten.tga").c_str());
        ASSERT_NE(font, nullptr) << log.text();
        env->getSkin()->setFont(font);
        parent = new Recorder(env);
        parent->drop();
    }
    CGUIEditBox* box(const wchar_t* text, s32 width = 200, s32 height = 20)
    {
        return static_cast<CGUIEditBox*>(
            env->addEditBox(text, core::rect<s32>(10, 10, 10 + width, 10 + height), false, parent));
    }
    static SEvent key(s32 code, bool shift = false, bool control = false, wchar_t ch = 0)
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
    static void type(CGUIEditBox* b, const wchar_t* text)
    {
        for (const wchar_t* p = text; *p; ++p)
            b->onEvent(key(0, false, false, *p));
    }
    static void cursorTo(CGUIEditBox* b, s32 pos)
    {
        b->onEvent(key(0x24));
        for (s32 i = 0; i < pos; ++i)
            b->onEvent(key(0x27));
    }
    static void expectMark(CGUIEditBox* b, s32 begin, s32 end, s32 cursor)
    {
        EXPECT_EQ(b->getMarkBegin(), begin);
        EXPECT_EQ(b->getMarkEnd(), end);
        EXPECT_EQ(b->getCursorPosition(), cursor);
    }
    IOSOperator* clip() { return env->getOSOperator(); }

    IGUIFont* font = nullptr;
    Recorder* parent = nullptr;
};
} // namespace

TEST_F(GUIEditBox, LineBreaking)
{
    // A single-line box keeps no broken lines of its own.
    CGUIEditBox* single = box(L"aa bb cc", 36);
    EXPECT_TRUE(single->getBrokenText().empty());

    // A first word wider than the line leaves the first line empty.
    CGUIEditBox* wrap = box(L"abcdefgh", 36);
    wrap->setWordWrap(true);
    EXPECT_EQ(wrap->getBrokenText(), (std::vector<core::stringw>{L"", L"abcdefgh"}));
    wrap->setText(L"aa bb cc");
    EXPECT_EQ(wrap->getBrokenText(), (std::vector<core::stringw>{L"aa", L"bb", L"cc"}));
    EXPECT_EQ(wrap->getBrokenTextPositions(), (std::vector<s32>{0, 3, 6}));

    // CR LF breaks once; the LF leaves the text.
    CGUIEditBox* ml = box(L"");
    ml->setMultiLine(true);
    ml->setText(L"ab\r\ncd");
    EXPECT_STREQ(ml->getText(), L"ab\rcd");
    EXPECT_EQ(ml->getBrokenText(), (std::vector<core::stringw>{L"ab ", L"cd"}));
    EXPECT_EQ(ml->getBrokenTextPositions(), (std::vector<s32>{0, 3}));
}

TEST_F(GUIEditBox, CursorAndMarkKeys)
{
    CGUIEditBox* b = box(L"0123456789");
    // Shift+left at 0 leaves the mark; left without shift clears it even at 0.
    b->onEvent(key(0x25, true));
    expectMark(b, 0, 0, 0);

    cursorTo(b, 2);
    b->onEvent(key(0x27, true));
    b->onEvent(key(0x27, true));
    expectMark(b, 2, 4, 4);
    b->onEvent(key(0x25));
    expectMark(b, 0, 0, 3);

    b->onEvent(key(0x23, true, true));
    expectMark(b, 3, 10, 10);
    cursorTo(b, 3);
    b->onEvent(key(0x24, true, true));
    expectMark(b, 0, 3, 0);
    b->onEvent(key(0x41, false, true));
    expectMark(b, 0, 10, 0);

    // Typing over a mark replaces it.
    type(b, L"x");
    EXPECT_STREQ(b->getText(), L"x");
    expectMark(b, 0, 0, 1);
}

TEST_F(GUIEditBox, EditingKeysAndWhatReachesTheParent)
{
    CGUIEditBox* b = box(L"abc");
    EXPECT_TRUE(b->onEvent(key(0x08)));
    EXPECT_STREQ(b->getText(), L"abc");
    b->onEvent(key(0x23));
    EXPECT_TRUE(b->onEvent(key(0x2E)));
    EXPECT_STREQ(b->getText(), L"abc");
    b->onEvent(key(0x08));
    EXPECT_STREQ(b->getText(), L"ab");
    b->onEvent(key(0x24));
    b->onEvent(key(0x2E));
    EXPECT_STREQ(b->getText(), L"b");

    // Tab, escape and the function keys go on to the parent; other keys with no character do nothing.
    for (s32 code : {0x09, 0x1B, 0x70, 0x87})
        EXPECT_FALSE(b->onEvent(key(code))) << code;
    EXPECT_TRUE(b->onEvent(key(0x99)));
    EXPECT_STREQ(b->getText(), L"b");
    SEvent up = key(0x41);
    up.KeyInput.PressedDown = false;
    EXPECT_FALSE(b->onEvent(up));

    // Return: an event to the parent in a single line, a line feed in several.
    b->onEvent(key(0x0D));
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_EDITBOX_ENTER});
    b->setMultiLine(true);
    b->onEvent(key(0x0D));
    EXPECT_STREQ(b->getText(), L"\nb");
    EXPECT_EQ(parent->kinds.size(), 1u);
}

TEST_F(GUIEditBox, LimitOnTypedText)
{
    CGUIEditBox* b = box(L"abcdef");
    b->setMax(3);
    EXPECT_STREQ(b->getText(), L"abc");
    b->onEvent(key(0x23));
    type(b, L"z");
    EXPECT_STREQ(b->getText(), L"abc");
    b->setMax(0);
    EXPECT_STREQ(b->getText(), L"abc");
    type(b, L"z");
    EXPECT_STREQ(b->getText(), L"abcz");

    // A limit set under the cursor: editing stays within the text.
    b->setMax(2);
    EXPECT_TRUE(b->onEvent(key(0x08)));
    EXPECT_STREQ(b->getText(), L"a");
}

TEST_F(GUIEditBox, MultiLineNavigation)
{
    CGUIEditBox* b = box(L"");
    b->setMultiLine(true);
    b->setText(L"ab\ncd");
    // End on a line that ends with a break stops before it.
    b->onEvent(key(0x23));
    expectMark(b, 0, 0, 2);
    // Down keeps the column; up from the first line with shift and no mark leaves no mark.
    b->onEvent(key(0x28));
    EXPECT_EQ(b->getCursorPosition(), 5);
    b->onEvent(key(0x26));
    EXPECT_EQ(b->getCursorPosition(), 2);
    b->onEvent(key(0x26, true));
    expectMark(b, 2, 2, 2);
    b->onEvent(key(0x24));
    b->onEvent(key(0x28, true));
    expectMark(b, 0, 3, 3);
    // With a mark already made, shift+up keeps its higher end and shift+down its lower one.
    CGUIEditBox* lines = box(L"");
    lines->setMultiLine(true);
    lines->setText(L"abc\ndef\nghi");
    lines->onEvent(key(0x28));
    lines->onEvent(key(0x27));
    lines->onEvent(key(0x27, true));
    expectMark(lines, 5, 6, 6);
    lines->onEvent(key(0x26, true));
    expectMark(lines, 6, 2, 2);
    lines->onEvent(key(0x28, true));
    expectMark(lines, 2, 6, 6);
    // Up and down mean nothing to a single line.
    CGUIEditBox* single = box(L"ab");
    EXPECT_FALSE(single->onEvent(key(0x26)));
}

TEST_F(GUIEditBox, ClipboardKeys)
{
    CGUIEditBox* b = box(L"héllo 日本");
    b->onEvent(key(0x41, false, true));
    b->onEvent(key(0x43, false, true));
    ASSERT_NE(clip()->getTextFromClipboard(), nullptr);
    EXPECT_STREQ(clip()->getTextFromClipboard(), "h\xC3\xA9llo \xE6\x97\xA5\xE6\x9C\xAC");

    CGUIEditBox* other = box(L"<>");
    other->onEvent(key(0x24));
    other->onEvent(key(0x27));
    other->onEvent(key(0x56, false, true));
    EXPECT_STREQ(other->getText(), L"<héllo 日本>");
    EXPECT_EQ(other->getCursorPosition(), 9);

    // Cut: copied, then removed.
    b->onEvent(key(0x24));
    b->onEvent(key(0x27, true));
    b->onEvent(key(0x58, false, true));
    EXPECT_STREQ(clip()->getTextFromClipboard(), "h");
    EXPECT_STREQ(b->getText(), L"éllo 日本");

    // A disabled box leaves its keys to the parent; a password box gives nothing away.
    b->onEvent(key(0x41, false, true));
    b->setEnabled(false);
    EXPECT_FALSE(b->onEvent(key(0x58, false, true)));
    b->setEnabled(true);
    EXPECT_STREQ(b->getText(), L"éllo 日本");
    EXPECT_STREQ(clip()->getTextFromClipboard(), "h");
    CGUIEditBox* secret = box(L"pw");
    secret->setPasswordBox(true);
    secret->onEvent(key(0x41, false, true));
    secret->onEvent(key(0x43, false, true));
    secret->onEvent(key(0x41, false, true));
    secret->onEvent(key(0x58, false, true));
    EXPECT_STREQ(secret->getText(), L"pw");
    EXPECT_STREQ(clip()->getTextFromClipboard(), "h");

    // A paste past the limit is refused whole, and the mark goes all the same.
    CGUIEditBox* small = box(L"abc");
    small->setMax(8);
    clip()->copyToClipboard("123456789");
    small->onEvent(key(0x23, true, true));
    small->onEvent(key(0x41, false, true));
    small->onEvent(key(0x56, false, true));
    EXPECT_STREQ(small->getText(), L"abc");
    expectMark(small, 0, 0, 3);
    clip()->copyToClipboard("12345");
    small->onEvent(key(0x23));
    small->onEvent(key(0x56, false, true));
    EXPECT_STREQ(small->getText(), L"abc12345");
    // A byte that starts no character stays itself.
    clip()->copyToClipboard("\xFFz");
    other->setText(L"");
    other->onEvent(key(0x56, false, true));
    EXPECT_STREQ(other->getText(), L"\xFFz");
}

TEST_F(GUIEditBox, MouseMarks)
{
    CGUIEditBox* b = box(L"abcdef");
    // Without the focus a press marks at the character under it: the point is 3 pixels ahead.
    EXPECT_TRUE(b->onEvent(mouse(10 + 22, 15, EMIE_LMOUSE_PRESSED_DOWN)));
    expectMark(b, 2, 2, 2);
    env->setFocus(b);
    EXPECT_TRUE(b->onEvent(mouse(10 + 45, 15, EMIE_MOUSE_MOVED)));
    EXPECT_TRUE(b->onEvent(mouse(10 + 45, 15, EMIE_LMOUSE_LEFT_UP)));
    expectMark(b, 2, 4, 4);
    // With the focus a press outside the clipping rectangle is not taken.
    EXPECT_FALSE(b->onEvent(mouse(300, 300, EMIE_LMOUSE_PRESSED_DOWN)));
    // Losing the focus drops the mark.
    env->removeFocus(b);
    expectMark(b, 0, 0, 4);
}

TEST_F(GUIEditBox, PasswordMaskAndGreyText)
{
    CGUIEditBox* b = box(L"abc");
    b->setPasswordBox(true, L'#');
    driver->draws.clear();
    b->draw();
    EXPECT_EQ(b->getBrokenText(), std::vector<core::stringw>{L"###"});
    EXPECT_EQ(driver->draws.size(), 3u);

    // With the focus and in the visible half of the blink, the cursor follows the mask.
    env->setFocus(b);
    b->onEvent(key(0x23));
    driver->draws.clear();
    b->draw();
    ASSERT_EQ(driver->draws.size(), 4u);
    EXPECT_EQ(driver->draws[3].dest.UpperLeftCorner.X, 10 + 30);

    env->removeFocus(b);
    CGUIEditBox* grey = box(L"ab");
    grey->setEnabled(false);
    driver->draws.clear();
    grey->draw();
    ASSERT_EQ(driver->draws.size(), 2u);
    EXPECT_EQ(driver->draws[0].ul, env->getSkin()->getColor(EGDC_GRAY_TEXT));
    EXPECT_FALSE(grey->isOverrideColorEnabled());
    EXPECT_EQ(grey->getOverrideColor(), video::SColor(101, 255, 255, 255));
}

TEST_F(GUIEditBox, FactoryAndTypedTextFromTheWindow)
{
    IGUIElement* made = env->addGUIElement("editBox");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getType(), EGUIET_EDIT_BOX);

    CGUIEditBox* b = box(L"");
    CGUIKeyboardBridge bridge(env);
    EXPECT_FALSE(bridge.wantsText());
    env->setFocus(b);
    EXPECT_TRUE(bridge.wantsText());
    // Text as an input method hands it over: Latin, Cyrillic, Japanese and an emoji beyond 16 bits.
    for (char32_t c : platform::utf8ToUtf32("é Жж 日本 \xF0\x9F\x98\x80"))
    {
        platform::KeyInput k;
        k.character = c;
        bridge.keyInput(k);
    }
    EXPECT_STREQ(b->getText(), L"é Жж 日本 \U0001F600");
    platform::KeyInput back;
    back.key = platform::KeyBack;
    bridge.keyInput(back);
    EXPECT_STREQ(b->getText(), L"é Жж 日本 ");
    // Broken UTF-8 types a replacement character, never a byte of a sequence.
    EXPECT_EQ(platform::utf8ToUtf32("a\xE6\x97z\xC0\x80"),
              (std::u32string{U'a', 0xFFFD, 0xFFFD, U'z', 0xFFFD, 0xFFFD}));
}
