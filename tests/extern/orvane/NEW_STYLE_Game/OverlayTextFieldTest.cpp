/*
 * Checks OrvaneTextField, which edits a caller's char buffer under a byte limit. keyInput adds
 * each typed character as UTF-8 and refuses any that would cross the limit, while Insert takes a
 * whole paste or nothing. The typed text reaches the buffer only through ClickOK or Return;
 * ClickBack ends editing and leaves the buffer as it was. While a field is live, Active() returns
 * it.
 */
#include "NEW_STYLE_Game/OrvaneStateEdit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
platform::KeyInput Char(char32_t c)
{
    platform::KeyInput k;
    k.character = c;
    return k;
}
platform::KeyInput Key(int key)
{
    platform::KeyInput k;
    k.key = key;
    return k;
}
void Type(OrvaneTextField& field, const std::u32string& text)
{
    for (char32_t c : text)
        field.keyInput(Char(c));
}
} // namespace

TEST(OverlayTextField, TypingStaysWithinTheByteLimit)
{
    struct Case
    {
        const char* what;
        int limit;
        std::u32string typed;
        const char* expected;
    } cases[] = {
        {"ascii cut at the limit", 5, U"abcdefg", "abcde"},
        {"a two-byte letter that would cross the limit is refused", 4, U"abc\u00e9d", "abcd"},
        {"three-byte characters fill exactly", 6, U"\u6f22\u5b57\u6f22", "\xe6\xbc\xa2\xe5\xad\x97"},
        {"control characters are not typed", 8, U"a\tb\x7f", "ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        char buffer[32] = "";
        // Going by the later tests, the third flag makes Return add a new line and the fourth
        // shows the text as stars.
        OrvaneTextField field(buffer, c.limit, false, false);
        Type(field, c.typed);
        EXPECT_EQ(field.GetText(), c.expected);
        field.ClickOK();
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(OverlayTextField, PasteIsTakenWholeOrRefused)
{
    char buffer[16] = "ab";
    OrvaneTextField field(buffer, 5, false, false);
    // "ab" plus "cdef" would need 6 bytes against a limit of 5, so none of the paste is taken.
    EXPECT_FALSE(field.Insert("cdef"));
    EXPECT_EQ(field.GetText(), "ab");
    EXPECT_TRUE(field.Insert("cde"));
    EXPECT_FALSE(field.Insert("\n")); // one line only
    EXPECT_EQ(field.GetText(), "abcde");
}

TEST(OverlayTextField, BackspaceRemovesAWholeCharacter)
{
    char buffer[16] = "";
    OrvaneTextField field(buffer, 15, false, false);
    // That is 1 + 2 + 3 = 6 bytes, and each Back removes the last whole character, 3 bytes first.
    Type(field, U"a\u00e9\u6f22");
    field.keyInput(Key(platform::KeyBack));
    EXPECT_EQ(field.GetText(), "a\xc3\xa9");
    field.keyInput(Key(platform::KeyBack));
    field.keyInput(Key(platform::KeyBack));
    field.keyInput(Key(platform::KeyBack));
    EXPECT_EQ(field.GetText(), "");
}

TEST(OverlayTextField, BackKeepsTheBufferOkAndReturnStoreIt)
{
    char buffer[16] = "old";
    {
        OrvaneTextField field(buffer, 15, false, false);
        EXPECT_EQ(OrvaneTextField::Active(), &field);
        Type(field, U"er");
        field.ClickBack();
        EXPECT_FALSE(field.wantsText());
        EXPECT_EQ(OrvaneTextField::Active(), nullptr);
        Type(field, U"zz"); // ended: takes nothing more
        EXPECT_EQ(field.GetText(), "older");
    }
    // The field took "er", but ClickBack left the caller's buffer untouched.
    EXPECT_STREQ(buffer, "old");
    {
        OrvaneTextField field(buffer, 15, false, false);
        Type(field, U"est");
        field.keyInput(Key(platform::KeyReturn));
        EXPECT_TRUE(field.m_returnPressed);
    }
    EXPECT_STREQ(buffer, "oldest");
    {
        OrvaneTextField field(buffer, 15, true, false);
        field.keyInput(Key(platform::KeyReturn)); // a new line in a text view
        EXPECT_FALSE(field.m_returnPressed);
        field.ClickOK();
    }
    EXPECT_STREQ(buffer, "oldest\n");
}

TEST(OverlayTextField, AnOverlongBufferIsCutAtACharacterAndPasswordsShowStars)
{
    // The caller's buffer already holds more than the limit, ending inside a character.
    char buffer[16] = "ab\xc3\xa9\xc3\xa9";
    OrvaneTextField field(buffer, 5, false, true);
    EXPECT_EQ(field.GetText(), "ab\xc3\xa9");
    EXPECT_EQ(field.GetShownText(), "***");
    field.ClickOK();
    EXPECT_STREQ(buffer, "ab\xc3\xa9");
    // With a limit of 5, bytes 0..5 are cleared before the text is stored, so the stray second é
    // byte is gone.
    EXPECT_EQ(buffer[5], 0); // limit + 1 bytes cleared
    // Two bytes of a three-byte character leave no whole character to keep, so the cut is at 0.
    EXPECT_EQ(OrvaneTextField::CutToCharacter("\xe6\xbc\xa2", 2), 0u);
}
