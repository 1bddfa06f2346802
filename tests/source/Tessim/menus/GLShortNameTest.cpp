// Names fitted to a width with the bundle's real font: a name that fits is copied, a longer one loses a unit
// at a time and ends with an ellipsis until it fits, and at the end the ellipsis stands alone.
#include "../../Common/GLKitFixture.h"
#include "CFont.h"
#include "Menu.h"

#include <string>

using namespace kit_test;

namespace
{
std::u16string S(const unsigned short* s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}
const unsigned short* T(const char16_t* s)
{
    return reinterpret_cast<const unsigned short*>(s);
}
} // namespace

TEST_F(GLKitFixture, GLShortNamesFitTheirWidth)
{
    open(64, 64);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(device->getFileSystem()->addFolderFileArchive(TESSIM_BUNDLE_DIR, true, true));
    root->LoadLanguage(LANGUAGE_EN);
    CFont* font = root->m_pFonts[0];
    ASSERT_NE(font, nullptr);
    unsigned short out[32];
    const char16_t* name = u"Wilhelmina";
    font->UpdateStringSize(T(name));
    const int full = font->m_nStringWidth;
    ASSERT_GT(full, 20);
    EXPECT_EQ(S(GetPlayerShortName(font, out, T(name), full)), u"Wilhelmina");
    GetPlayerShortName(font, out, T(name), full - 1);
    const std::u16string cut = S(out);
    ASSERT_GE(cut.size(), 4u);
    EXPECT_EQ(cut.substr(cut.size() - 3), u"...");
    font->UpdateStringSize(out);
    EXPECT_LE(font->m_nStringWidth, full - 1);
    // One unit more would not have fitted.
    unsigned short longer[32];
    CMenu::_GetFormatName(longer, T(name), static_cast<int>(cut.size()) - 3 + 1, 0);
    font->UpdateStringSize(longer);
    EXPECT_GT(font->m_nStringWidth, full - 1);
    EXPECT_EQ(S(GetPlayerShortName(font, out, T(name), 1)), u"...");
}
