// Text conversions between UTF-16 and UTF-8, names shortened with an ellipsis, and the debug log file.
#include "Menu.h"
#include "TessimLog.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

using namespace tessim_test;

namespace
{
std::string ToUTF8(const std::vector<unsigned short>& units)
{
    // The copy gets a terminator because the conversion reads up to a 0 unit; 64 bytes are enough
    // for every input these tests use.
    std::vector<unsigned short> src = units;
    src.push_back(0);
    char out[64];
    CMenu::_ConvertUnicodeToUTF8(out, src.data());
    return out;
}

std::vector<unsigned short> ToUnicode(const std::string& bytes)
{
    unsigned short out[64];
    CMenu::_ConvertUTF8ToUnicode(out, bytes.c_str());
    std::vector<unsigned short> v;
    // Reads back up to the first 0 unit, so a conversion that stops early shows as a shorter
    // result.
    for (int i = 0; out[i]; ++i)
        v.push_back(out[i]);
    return v;
}

std::vector<unsigned short> U(const char* ascii)
{
    std::vector<unsigned short> v;
    for (; *ascii; ++ascii)
        v.push_back(static_cast<unsigned char>(*ascii));
    return v;
}
} // namespace

TEST(TextConversion, RoundTripsByLength)
{
    struct Case
    {
        std::vector<unsigned short> units;
        std::string bytes;
    };
    const Case cases[] = {
        {{0x41}, "A"},
        {{0xE9}, "\xC3\xA9"},
        {{0x3042}, "\xE3\x81\x82"},
        {{0x3042, 0x41},
         "\xE3\x81\x82"
         "A"},
        {{0x7FF, 0x800, 0xFFFF}, "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        // A surrogate pair is one four-byte character.
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xDBFF, 0xDFFF, 0x42},
         "\xF4\x8F\xBF\xBF"
         "B"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToUTF8(c.units), c.bytes);
        EXPECT_EQ(ToUnicode(c.bytes), c.units);
    }
}

TEST(TextConversion, LoneSurrogatesBecomeTheReplacementCharacter)
{
    // A high surrogate followed by a non-surrogate, a lone low surrogate and a high surrogate at
    // the end each become the replacement character, while the unit after it is still converted.
    EXPECT_EQ(ToUTF8({0xD800, 0x41}), "\xEF\xBF\xBD"
                                      "A");
    EXPECT_EQ(ToUTF8({0xDC00}), "\xEF\xBF\xBD");
    EXPECT_EQ(ToUTF8({0x41, 0xD83D}), "A\xEF\xBF\xBD");
}

TEST(TextConversion, MalformedUTF8)
{
    // A stray continuation byte gives a 0 unit: the text reads as empty.
    EXPECT_TRUE(ToUnicode("\x80"
                          "ABC")
                    .empty());
    // A stray byte after text ends the conversion there, keeping what came before it.
    EXPECT_EQ(ToUnicode("A\x80"
                        "B"),
              U("A"));
    // A terminator inside a sequence ends the conversion.
    EXPECT_EQ(ToUnicode("A\xE3\x81"), U("A"));
    EXPECT_EQ(ToUnicode("A\xF0\x9F\x98"), U("A"));
    // A four-byte form beyond U+10FFFF is not a character.
    EXPECT_EQ(ToUnicode("\xF4\x90\x80\x80"), std::vector<unsigned short>{0xFFFD});
}

TEST(TextConversion, SizedFormsNeverPassTheBufferAndCutWholeCharacters)
{
    const unsigned short src[] = {'a', 0x3042, 0xD83D, 0xDE00, 'b', 0};
    char out[8];
    std::memset(out, 'X', sizeof(out));
    // The size counts the terminator: 5 leaves 4 bytes, exactly 'a' plus the three-byte character.
    CMenu::_ConvertUnicodeToUTF8(out, src, 5); // room for 4 bytes: 'a' and the 3-byte character
    EXPECT_STREQ(out, "a\xE3\x81\x82");
    // The byte after the terminator keeps its fill, so nothing is written past the text.
    EXPECT_EQ(out[5], 'X');
    CMenu::_ConvertUnicodeToUTF8(out, src, 8); // the 4-byte character does not fit after 4 bytes
    EXPECT_STREQ(out, "a\xE3\x81\x82");
    // A size of 1 leaves room for the terminator alone.
    CMenu::_ConvertUnicodeToUTF8(out, src, 1);
    EXPECT_STREQ(out, "");

    unsigned short u[4];
    for (unsigned short& x : u)
        x = 0x5858;
    // 'a' plus the pair would take all three units and leave no room for the terminator, so the
    // whole pair is dropped instead of half of it.
    CMenu::_ConvertUTF8ToUnicode(u,
                                 "a\xF0\x9F\x98\x80"
                                 "b",
                                 3); // the pair needs two units after 'a'
    EXPECT_EQ(u[0], 'a');
    EXPECT_EQ(u[1], 0);
    // The unit beyond the terminator is left untouched.
    EXPECT_EQ(u[3], 0x5858);
    // Four units fit 'a', the pair and the terminator; 'b' is dropped.
    CMenu::_ConvertUTF8ToUnicode(u,
                                 "a\xF0\x9F\x98\x80"
                                 "b",
                                 4);
    EXPECT_EQ(u[1], 0xD83D);
    EXPECT_EQ(u[2], 0xDE00);
    EXPECT_EQ(u[3], 0);
}

namespace
{
std::vector<unsigned short> Until0(const unsigned short* s)
{
    std::vector<unsigned short> v;
    for (; *s; ++s)
        v.push_back(*s);
    return v;
}
} // namespace

TEST(ShortName, EllipsisByLanguage)
{
    std::vector<unsigned short> src = U("Abcdefghij");
    src.push_back(0);
    unsigned short dst[12];
    // The last argument picks the language: 0 gives three dots after six letters, 5 gives the
    // single ellipsis character.
    CMenu::_GetFormatName(dst, src.data(), 6, 0);
    EXPECT_EQ(Until0(dst), U("Abcdef..."));
    CMenu::_GetFormatName(dst, src.data(), 6, 5); // Japanese
    std::vector<unsigned short> jp = U("Abcdef");
    jp.push_back(0x2026);
    EXPECT_EQ(Until0(dst), jp);
    // A length equal to the text's length adds no ellipsis.
    CMenu::_GetFormatName(dst, src.data(), 10, 0);
    EXPECT_EQ(Until0(dst), U("Abcdefghij"));
    // A length of 0 leaves only the ellipsis, here for language 7.
    CMenu::_GetFormatName(dst, src.data(), 0, 7);
    EXPECT_EQ(Until0(dst), std::vector<unsigned short>{0x2026});
}

TEST(ShortName, NeverWritesPastLengthPlusTwo)
{
    std::vector<unsigned short> src = U("Abcdefghij");
    src.push_back(0);
    unsigned short dst[13];
    dst[12] = 0x5858;
    // With 9 letters only two dots fit, while with 8 all three do; in both cases index 12 keeps
    // its fill.
    CMenu::_GetFormatName(dst, src.data(), 9, 0); // three stops would need 13 units
    EXPECT_EQ(dst[12], 0x5858);
    EXPECT_EQ(Until0(dst), U("Abcdefghi.."));
    CMenu::_GetFormatName(dst, src.data(), 8, 0);
    EXPECT_EQ(Until0(dst), U("Abcdefgh..."));
}

TEST(DebugLog, EachRunStartsTheFileAnew)
{
    TempDir dir;
    // The folder has a trailing slash, yet the path still ends in Tessim.log under the folder.
    SetTessimLogFolder((dir.path() + "/").c_str());
    CloseTessimLog();
    TessimLog("first run\n");
    CloseTessimLog(); // the application terminates
    // The first write after a close starts the file over, so only the second run is left.
    TessimLog("second ");
    TessimLogf("run %d\n", 2);
    CloseTessimLog();
    EXPECT_EQ(std::string(GetTessimLogPath()), dir.file("Tessim.log"));
    std::vector<unsigned char> bytes = readAll(dir.file("Tessim.log"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "second run 2\n");
    SetTessimLogFolder(nullptr);
}
