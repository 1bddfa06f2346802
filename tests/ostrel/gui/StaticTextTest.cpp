// The static text the environment's tool tips are made of: word wrapping and where its caption is drawn.
#include "GUIFixture.h"
#include "ostrel/gui/CGUIStaticText.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IFileSystem.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class GUIStaticText : public gui_test::GUIFixture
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
    }
    CGUIStaticText* label(const wchar_t* text, s32 width, bool wrap = true)
    {
        return static_cast<CGUIStaticText*>(
            env->addStaticText(text, core::rect<s32>(10, 10, 10 + width, 100), false, wrap));
    }
    IGUIFont* font = nullptr;
};
} // namespace

TEST_F(GUIStaticText, WordWrapRules)
{
    struct
    {
        const wchar_t* text;
        s32 width;
        std::vector<core::stringw> lines;
    } cases[] = {
        {L"aa bb cc", 66, {L"aa bb", L"cc"}},  {L"aaaa-bbbb", 66, {L"aaaa-", L"bbbb"}},
        {L"abcdefgh", 36, {L"", L"abcdefgh"}}, {L"", 66, {L""}},
        {L"a\nb", 200, {L"a ", L"b"}},
    };
    for (const auto& c : cases)
    {
        CGUIStaticText* t = label(c.text, c.width);
        EXPECT_EQ(t->getBrokenText(), c.lines) << t->getText();
    }
    // CR LF becomes one break, and the LF leaves the caption.
    CGUIStaticText* t = label(L"a\r\nb", 200);
    EXPECT_STREQ(t->getText(), L"a\rb");
    EXPECT_EQ(t->getBrokenText(), (std::vector<core::stringw>{L"a ", L"b"}));
    EXPECT_EQ(t->getTextHeight(), 20);
    t->setWordWrap(false);
    EXPECT_EQ(t->getTextHeight(), 10);
    // The caption measured whole: its widest line.
    EXPECT_EQ(t->getTextWidth(), 10);
}

TEST_F(GUIStaticText, BorderedCaptionStartsAfterTheTextDistance)
{
    CGUIStaticText* t = label(L"ab", 100, false);
    t->setDrawBorder(true);
    env->getSkin()->setSize(EGDS_TEXT_DISTANCE_X, 2);
    driver->draws.clear();
    t->draw();
    // The flat sunken border's four edges, then the two glyphs.
    ASSERT_EQ(driver->draws.size(), 6u);
    EXPECT_EQ(driver->draws[4].dest.UpperLeftCorner, core::position2d<s32>(12, 10));
    EXPECT_EQ(driver->draws[5].dest.UpperLeftCorner, core::position2d<s32>(22, 10));
    EXPECT_EQ(driver->draws[4].ul, env->getSkin()->getColor(EGDC_BUTTON_TEXT));

    // Nothing at all without a skin.
    env->getSkin()->grab();
    IGUISkin* skin = env->getSkin();
    env->setSkin(nullptr);
    driver->draws.clear();
    t->draw();
    EXPECT_TRUE(driver->draws.empty());
    env->setSkin(skin);
    skin->drop();
}

TEST_F(GUIStaticText, AttributesAndLinesKeptWithoutASkin)
{
    CGUIStaticText* t = label(L"aa bb cc", 66);
    io::IAttributes* attr = env->getFileSystem()->createEmptyAttributes(driver);
    t->setOverrideColor(video::SColor(255, 1, 2, 3));
    t->setTextAlignment(EGUIA_CENTER, EGUIA_LOWERRIGHT);
    t->serializeAttributes(attr, nullptr);
    EXPECT_TRUE(attr->getBool("WordWrap"));
    EXPECT_TRUE(attr->getBool("OverrideColorEnabled"));
    EXPECT_STREQ(attr->getEnum("HTextAlign"), "center");
    EXPECT_FALSE(attr->existsAttribute("BackgroundColor"));

    CGUIStaticText* copy = label(L"aa bb cc", 66, false);
    copy->deserializeAttributes(attr, nullptr);
    attr->drop();
    EXPECT_TRUE(copy->isWordWrapEnabled());
    EXPECT_EQ(copy->getOverrideColor(), video::SColor(255, 1, 2, 3));
    EXPECT_EQ(copy->getBrokenText(), t->getBrokenText());

    // Without a skin the lines of the last breaking stay, and the height is 0.
    IGUISkin* skin = env->getSkin();
    skin->grab();
    env->setSkin(nullptr);
    copy->setText(L"x");
    EXPECT_EQ(copy->getBrokenText().size(), 2u);
    EXPECT_EQ(copy->getTextHeight(), 0);
    env->setSkin(skin);
    skin->drop();
}
