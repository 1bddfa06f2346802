/*
 * Tests the single attribute classes directly, below the set: how each one parses text, prints
 * itself and converts among int, float, bool and string. Each test builds one attribute with new
 * and keeps it in a Held wrapper for the test's scope. Tables of text and value cases drive most
 * checks, and each case's text or value is streamed into the failure message to show which row
 * failed.
 */
#include "ostrel/io/CAttributeImpl.h"
#include "Held.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace ostrel;
using namespace ostrel::io;
using tessim_test::Held;

namespace
{
// getAttributeTypeName maps each type code to its name. Codes 10, 25, 26 and 99 fall back to
// "unknown".
TEST(AttributeValues, TypeCodesAndNames)
{
    struct Case
    {
        int code;
        const wchar_t* name;
    };
    const Case cases[] = {{0, L"int"},         {1, L"float"},    {2, L"string"},        {3, L"bool"},
                          {4, L"enum"},        {5, L"color"},    {6, L"colorf"},        {7, L"vector3d"},
                          {8, L"vector4d"},    {9, L"position"}, {11, L"rect"},         {12, L"matrix"},
                          {13, L"quaternion"}, {14, L"box3d"},   {15, L"plane"},        {16, L"triangle"},
                          {17, L"line2d"},     {18, L"line3d"},  {19, L"stringwarray"}, {20, L"floatlist"},
                          {21, L"intlist"},    {22, L"binary"},  {23, L"texture"},      {24, L"userPointer"},
                          {26, L"unknown"},    {10, L"unknown"}, {25, L"unknown"},      {99, L"unknown"}};
    for (const Case& c : cases)
        EXPECT_STREQ(getAttributeTypeName(static_cast<E_ATTRIBUTE_TYPE>(c.code)), c.name) << c.code;
}

// Text reads as true only for the exact lowercase word, with no trimming. Numeric sets treat any
// non-zero value as true.
TEST(AttributeValues, BoolReadsOnlyExactTrue)
{
    Held<CBoolAttribute> b(new CBoolAttribute("b", false, false));
    const struct
    {
        const char* text;
        bool value;
    } cases[] = {{"true", true}, {"True", false}, {"TRUE", false},
                 {"1", false},   {"", false},     {"true ", false}};
    for (const auto& c : cases)
    {
        b->setString(c.text);
        EXPECT_EQ(b->getBool(), c.value) << c.text;
    }
    b->setString(L"true");
    EXPECT_TRUE(b->getBool());
    EXPECT_EQ(b->getStringW(), L"true");
    EXPECT_EQ(b->getString(), "true");
    EXPECT_EQ(b->getInt(), 1);
    EXPECT_EQ(b->getFloat(), 1.0f);
    // Negative zero compares equal to zero, so it reads false.
    b->setFloat(-0.0f);
    EXPECT_FALSE(b->getBool());
    // -7 is non-zero, so it reads true and prints as "true".
    b->setInt(-7);
    EXPECT_TRUE(b->getBool());
    EXPECT_EQ(b->getStringW(), L"true");
}

// Text parsing skips leading blanks, takes an optional sign and stops at the first non-digit.
// Values outside the int range clamp to its limits.
TEST(AttributeValues, IntConversions)
{
    Held<CIntAttribute> i(new CIntAttribute("i", 0, false));
    const struct
    {
        const char* text;
        int value;
    } cases[] = {{" -12abc", -12},
                 {"+7", 7},
                 {"abc", 0},
                 {"", 0},
                 {"2147483647", 2147483647},
                 // beyond the int range saturates instead of being undefined
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
    {
        i->setString(c.text);
        EXPECT_EQ(i->getInt(), c.value) << c.text;
    }
    // Float to int truncates toward zero, so -2.9 becomes -2.
    i->setFloat(-2.9f);
    EXPECT_EQ(i->getInt(), -2);
    // 3e10 is beyond the int range and clamps to the maximum.
    i->setFloat(3e10f);
    EXPECT_EQ(i->getInt(), 2147483647);
    i->setInt(-45);
    EXPECT_EQ(i->getStringW(), L"-45");
    EXPECT_EQ(i->getFloat(), -45.0f);
    // Any non-zero int reads as true.
    EXPECT_TRUE(i->getBool());
}

// The reader takes no leading blank and no plus sign, accepts an exponent only after a lowercase
// e, and stops at the first character it cannot use. Writing uses stream-style formatting with six
// significant digits.
TEST(AttributeValues, FloatReadsWithTheFastReaderAndWritesLikeAStream)
{
    Held<CFloatAttribute> f(new CFloatAttribute("f", 0.0f, false));
    const struct
    {
        const char* text;
        float value;
    } reads[] = {{" 1.5", 0.0f}, // no leading blanks
                 {"-.5", -0.5f},
                 {"2.5e-2", 0.025f},
                 {"2e2", 2.0f},
                 {"1.5e3", 1500.0f},
                 {"1.5E3", 1.5f},
                 {"+3", 0.0f},
                 {"7.25xyz", 7.25f},
                 // more fraction digits than the scaling table has entries: read, not past the table
                 {"0.12345678901234567890123", 0.123456789f},
                 {"1.000000000000000000000001", 1.0f}};
    for (const auto& c : reads)
    {
        f->setString(c.text);
        EXPECT_FLOAT_EQ(f->getFloat(), c.value) << c.text;
    }
    // A lone minus gives negative zero, which only signbit can show.
    f->setString("-");
    EXPECT_TRUE(std::signbit(f->getFloat()));

    const struct
    {
        float value;
        const wchar_t* text;
    } writes[] = {{1.0f, L"1"},      {0.5f, L"0.5"}, {100000.0f, L"100000"}, {1234567.0f, L"1.23457e+06"},
                  {1e-7f, L"1e-07"}, {-0.0f, L"-0"}, {0.1f, L"0.1"},         {-2.7f, L"-2.7"}};
    // With six significant digits, 1234567 prints as 1.23457e+06, and trailing zeros are dropped.
    for (const auto& c : writes)
    {
        f->setFloat(c.value);
        EXPECT_EQ(f->getStringW(), c.text) << c.value;
        // What is written reads back as the value it was written from.
        f->setString(f->getString().c_str());
        // The tolerance is relative. For 1234567 it allows about 12, which covers the 3 lost by
        // rounding to 1234570.
        EXPECT_NEAR(f->getFloat(), c.value, std::fabs(c.value) * 1e-5f) << c.value;
    }
    // The largest float, its negative and a tiny value all survive the text round trip within a
    // relative 1e-5.
    for (float big : {3.4028235e38f, -3.4028235e38f, 1.5e-30f})
    {
        f->setFloat(big);
        f->setString(f->getString().c_str());
        EXPECT_NEAR(f->getFloat() / big, 1.0f, 1e-5f) << big;
    }
    // Float to int truncates, so 0.1 gives 0 and -2.7 gives -2.
    f->setFloat(0.1f);
    EXPECT_EQ(f->getInt(), 0);
    f->setFloat(-2.7f);
    EXPECT_EQ(f->getInt(), -2);
}

// A string attribute remembers whether it was given narrow or wide text. Conversion between the
// two forms goes one character at a time.
TEST(AttributeValues, StringKeepsItsFormAndConverts)
{
    Held<CStringAttribute> narrow(new CStringAttribute("s", "caf\xe9", false));
    EXPECT_FALSE(narrow->isWide());
    const core::stringw w = narrow->getStringW();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[3], static_cast<wchar_t>(-23)); // 0xE9 taken as a signed byte
    EXPECT_EQ(narrow->getString(), "caf\xe9");

    Held<CStringAttribute> wide(new CStringAttribute("w", L"a\x263A", false));
    EXPECT_TRUE(wide->isWide());
    EXPECT_EQ(wide->getStringW(), L"a\x263A");
    EXPECT_EQ(wide->getString(), "a:"); // low 8 bits of U+263A
    // Narrow text set on a wide string widens each byte as signed, so 0xFF becomes -1.
    wide->setString("x\xff");
    EXPECT_EQ(wide->getStringW(), (core::stringw{L'x', static_cast<wchar_t>(-1)}));
    // Numbers are stored as their printed text.
    wide->setInt(42);
    EXPECT_EQ(wide->getStringW(), L"42");
    wide->setFloat(0.25f);
    EXPECT_EQ(wide->getStringW(), L"0.25");

    const struct
    {
        const char* text;
        int i;
        float f;
        bool b;
    } cases[] = {{"TRUE", 0, 0.0f, true},
                 {"tRuE", 0, 0.0f, true},
                 {" 12.5", 12, 0.0f, false},
                 {"-3.75", -3, -3.75f, false}};
    // Here bool matches "true" in any case, unlike the bool attribute. Int parsing skips leading
    // blanks but float parsing does not, as " 12.5" shows.
    for (const auto& c : cases)
    {
        narrow->setString(c.text);
        EXPECT_EQ(narrow->getInt(), c.i) << c.text;
        EXPECT_FLOAT_EQ(narrow->getFloat(), c.f) << c.text;
        EXPECT_EQ(narrow->getBool(), c.b) << c.text;
    }
}

// Binary data prints as two lowercase hex digits per byte. Reading text back fills exactly the
// requested length.
TEST(AttributeValues, BinaryAsHexText)
{
    unsigned char bytes[] = {0x00, 0x0A, 0xFF};
    Held<CBinaryAttribute> bin(new CBinaryAttribute("b", bytes, 3, false));
    EXPECT_EQ(bin->getType(), EAT_BINARY);
    EXPECT_EQ(bin->getString(), "000aff");
    bin->setBinary(bytes, 0);
    EXPECT_EQ(bin->getString(), "");
    // A negative length acts like zero and gives empty text.
    bin->setBinary(bytes, -4);
    EXPECT_EQ(bin->getString(), "");

    const struct
    {
        const char* text;
        int max;
        std::vector<int> out;
    } reads[] = {{"0aff", 4, {0x0A, 0xFF, 0, 0}},
                 {"abc", 3, {0xAB, 0xC0, 0}},
                 {"ABCD", 2, {0x00, 0x00}}, // upper-case digits count as 0
                 {"0102030405", 2, {1, 2}}, // never past the caller's length
                 {"", 2, {0, 0}}};
    // Each buffer is prefilled with 0x5A so any write past max would show. With an odd digit count
    // the last byte's low half is zero, so "abc" gives 0xAB, 0xC0, and bytes beyond the text are
    // zero up to max.
    for (const auto& c : reads)
    {
        unsigned char out[8];
        std::memset(out, 0x5A, sizeof(out));
        bin->setString(c.text);
        bin->getBinary(out, c.max);
        for (int j = 0; j < c.max; ++j)
            EXPECT_EQ(out[j], c.out[static_cast<size_t>(j)]) << c.text << " byte " << j;
        EXPECT_EQ(out[c.max], 0x5A) << c.text;
    }
    unsigned char untouched = 0x5A;
    // A length of 0 writes nothing.
    bin->getBinary(&untouched, 0);
    EXPECT_EQ(untouched, 0x5A);
}

// An enum attribute keeps its text as given and finds its index by a case-insensitive match
// against its literals. Text with no match gives index -1.
TEST(AttributeValues, EnumerationByLiteral)
{
    const char* const literals[] = {"Low", "High", nullptr};
    Held<CEnumAttribute> e(new CEnumAttribute("e", "high", literals, false));
    EXPECT_EQ(e->getInt(), 1);
    EXPECT_EQ(e->getFloat(), 1.0f);
    EXPECT_STREQ(e->getEnum(), "high");
    e->setString("mid");
    EXPECT_EQ(e->getInt(), -1);
    // -1 is non-zero, so an unmatched literal reads true.
    EXPECT_TRUE(e->getBool());
    e->setString("LOW");
    // "LOW" matches index 0, which reads false.
    EXPECT_FALSE(e->getBool());
    // Indices out of range on either side set empty text.
    e->setInt(2);
    EXPECT_STREQ(e->getEnum(), "");
    e->setInt(-1);
    EXPECT_STREQ(e->getEnum(), "");
    // 1.9 truncates to index 1, which is "High".
    e->setFloat(1.9f);
    EXPECT_STREQ(e->getEnum(), "High");
    EXPECT_EQ(e->getStringW(), L"High");
    // The stored list grows from 2 to 4 entries, and "Low" still matches index 0.
    e->setEnum("Low", literals);
    EXPECT_EQ(e->getLiterals().size(), 4u); // appended, not replaced
    EXPECT_EQ(e->getInt(), 0);

    // With no literals, any text has index -1.
    Held<CEnumAttribute> none(new CEnumAttribute("n", "x", nullptr, false));
    EXPECT_EQ(none->getInt(), -1);
}

// A user pointer parses only hex text that starts with 0x. Anything else leaves the previous
// pointer.
TEST(AttributeValues, UserPointerUsesTheWholePointer)
{
    Held<CUserPointerAttribute> p(new CUserPointerAttribute("p", nullptr, false));
    // There is no 0x prefix, so the pointer stays null.
    p->setString("12");
    EXPECT_EQ(p->getUserPointer(), nullptr);
    p->setString("0x1f");
    EXPECT_EQ(p->getUserPointer(), reinterpret_cast<void*>(0x1f));
    // "0xg" has no hex digit after the prefix, so 0x1f is kept.
    p->setString("0xg");
    EXPECT_EQ(p->getUserPointer(), reinterpret_cast<void*>(0x1f));

    // A value above 32 bits checks that neither printing nor parsing drops the upper half.
    void* const wide = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x7f12345678abcdefull));
    p->setUserPointer(wide);
    char text[32];
    p->getString(text);
    EXPECT_STREQ(text, "0x7f12345678abcdef");
    // The sized form returns 18, the length of "0x" plus 16 digits.
    EXPECT_EQ(p->getString(text, sizeof(text)), 18u);
    // getInt keeps only the low 32 bits.
    EXPECT_EQ(p->getInt(), static_cast<int>(0x78abcdef));
    EXPECT_TRUE(p->getBool());
    EXPECT_EQ(p->getStringW(), L""); // the text form stays out of files

    char small[6];
    // Six bytes hold five characters and the terminator, yet the full length 18 is returned.
    EXPECT_EQ(p->getString(small, sizeof(small)), 18u);
    EXPECT_STREQ(small, "0x7f1");

    p->setUserPointer(nullptr);
    // Parsing the printed text restores the whole pointer.
    p->setString(text);
    EXPECT_EQ(p->getUserPointer(), wide);
}

// Getters that a class does not implement return fixed base values, such as an identity matrix,
// white colors and unit-sized boxes and lines.
TEST(AttributeValues, UnhandledTypesGiveTheBaseValues)
{
    Held<CBoolAttribute> b(new CBoolAttribute("b", true, false));
    const core::matrix4 m = b->getMatrix();
    EXPECT_TRUE(m.getDefinitelyIdentityMatrix());
    EXPECT_TRUE(m.isIdentity());
    EXPECT_EQ(b->getColor(), video::SColor(255, 255, 255, 255));
    const video::SColorf cf = b->getColorf();
    EXPECT_EQ(cf.r + cf.g + cf.b + cf.a, 4.0f);
    const core::plane3df plane = b->getPlane();
    EXPECT_EQ(plane.Normal, core::vector3df(0, 1, 0));
    EXPECT_EQ(plane.D, 0.0f);
    // D is negative zero, which equality with 0 alone would not show.
    EXPECT_TRUE(std::signbit(plane.D));
    EXPECT_EQ(b->getQuaternion().W, 1.0f);
    EXPECT_EQ(b->getBBox().MinEdge, core::vector3df(-1, -1, -1));
    EXPECT_EQ(b->getLine3d().end, core::vector3df(1, 1, 1));
    EXPECT_EQ(b->getLine2di().end, core::vector2di(1, 1));
    EXPECT_EQ(b->getEnum(), nullptr);
    EXPECT_EQ(b->getUserPointer(), nullptr);
    EXPECT_FALSE(b->getTexture());
    EXPECT_TRUE(b->getArray().empty());

    // A string array keeps its items but has no text form: getStringW is empty and setString
    // leaves it unchanged.
    Held<CStringWArrayAttribute> list(new CStringWArrayAttribute("l", SStringWArray{L"a", L"b"}, false));
    EXPECT_EQ(list->getArray(), (SStringWArray{L"a", L"b"}));
    EXPECT_EQ(list->getStringW(), L"");
    list->setString("ignored");
    EXPECT_EQ(list->getArray().size(), 2u);
}
} // namespace
