/*
 * Tests both XML readers by encoding one document in each supported text format, wrapping the
 * bytes in a memory file and comparing the nodes the reader reports. encode adds the byte-order
 * mark for each format, memoryFile copies the bytes into a new buffer for createMemoryReadFile,
 * and makeReader builds the wide or the UTF-8 reader from that file. nodes turns each read into a
 * compact "type:name" string, so a whole parse can be compared in one line. The other tests cover
 * attribute lookup, entity references, number getters, truncated input and empty input.
 */
#include "TestSupport.h"
#include "ostrel/io/CMemoryReadFile.h"
#include "ostrel/io/IXMLReader.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::io;

namespace
{
// Encodes text (code points) in a format, with its byte-order mark (none for ASCII).
std::vector<u8> encode(const std::u32string& text, ETEXT_FORMAT format)
{
    std::vector<u8> out;
    // Writes the low 16 bits of v as one unit: 0xFEFF becomes FE FF big-endian or FF FE
    // little-endian. Each code point takes exactly one unit, so only values below 0x10000 keep
    // their value.
    auto unit16 = [&](u32 v, bool be)
    {
        if (be)
            out.insert(out.end(), {static_cast<u8>(v >> 8), static_cast<u8>(v)});
        else
            out.insert(out.end(), {static_cast<u8>(v), static_cast<u8>(v >> 8)});
    };
    // Big-endian shifts by 24, 16, 8, 0 and little-endian by 0, 8, 16, 24; for example 0x41
    // little-endian gives 41 00 00 00.
    auto unit32 = [&](u32 v, bool be)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<u8>(v >> (8 * (be ? 3 - i : i))));
    };
    switch (format)
    {
    case ETF_UTF16_BE:
    case ETF_UTF16_LE:
        unit16(0xFEFF, format == ETF_UTF16_BE);
        for (char32_t c : text)
            unit16(c, format == ETF_UTF16_BE);
        break;
    case ETF_UTF32_BE:
    case ETF_UTF32_LE:
        unit32(0xFEFF, format == ETF_UTF32_BE);
        for (char32_t c : text)
            unit32(c, format == ETF_UTF32_BE);
        break;
    // ASCII gets no mark and keeps only the low byte of each code point.
    default:
        for (char32_t c : text)
            out.push_back(static_cast<u8>(c));
    }
    return out;
}

IReadFile* memoryFile(const std::vector<u8>& bytes)
{
    // At least one byte is allocated so that an empty input still gives a real buffer; the size
    // passed on stays 0.
    u8* copy = new u8[bytes.size() ? bytes.size() : 1];
    if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    return createMemoryReadFile(copy, static_cast<s32>(bytes.size()), "x.xml", true);
}

template <class Reader> Reader* makeReader(const std::vector<u8>& bytes);
template <> IXMLReader* makeReader<IXMLReader>(const std::vector<u8>& bytes)
{
    IReadFile* f = memoryFile(bytes);
    IXMLReader* r = createIXMLReader(f);
    f->drop();
    return r;
}
template <> IXMLReaderUTF8* makeReader<IXMLReaderUTF8>(const std::vector<u8>& bytes)
{
    IReadFile* f = memoryFile(bytes);
    IXMLReaderUTF8* r = createIXMLReaderUTF8(f);
    f->drop();
    return r;
}

// Narrows each unit to char by a plain cast, so only ASCII text comes through unchanged; a null
// pointer gives "".
template <class C> std::string toUtf8ish(const C* s)
{
    std::string out;
    for (; s && *s; ++s)
        out += static_cast<char>(*s);
    return out;
}

// "type:name" per node, with "/" after an empty element's name; stops after 200 nodes so a loop shows.
template <class Reader> std::vector<std::string> nodes(Reader* r)
{
    std::vector<std::string> out;
    // The cap of 200 ends the loop even if read never returns false. The node type is printed as
    // its enum number.
    while (out.size() < 200 && r->read())
        out.push_back(std::to_string(r->getNodeType()) + ":" + toUtf8ish(r->getNodeName()) +
                      (r->isEmptyElement() ? "/" : ""));
    return out;
}

const std::u32string DOCUMENT = U"<?xml version=\"1.0\"?>\n<a x=\"1\">\n\t<b/>\n\t\t<c>hi &amp; bye</c>"
                                U"<!-- note --><![CDATA[<raw>]]><!DOCTYPE x>\n</a>\n";
// Trace: 6 is the declaration, 2 closes an element, 4 is the comment, 5 is the CDATA, and "&amp;"
// is decoded. "\n\t" before <b/> is dropped but "\n\t\t" is kept, so white-space text under three
// characters is skipped. <b/> yields both a start and an end node, and <!DOCTYPE x> comes out as
// type 4 named "CTYPE".
const std::vector<std::string> EXPECTED = {"6:",         "1:a", "1:b/",     "2:b",     "3:\n\t\t", "1:c",
                                           "3:hi & bye", "2:c", "4: note ", "5:<raw>", "4:CTYPE",  "2:a"};
} // namespace

TEST(XMLReader, SameNodesInEveryEncodingForBothReaders)
{
    const ETEXT_FORMAT formats[] = {ETF_ASCII, ETF_UTF16_LE, ETF_UTF16_BE, ETF_UTF32_LE, ETF_UTF32_BE};
    for (ETEXT_FORMAT format : formats)
    {
        const std::vector<u8> bytes = encode(DOCUMENT, format);
        IXMLReader* w = makeReader<IXMLReader>(bytes);
        EXPECT_EQ(w->getNodeType(), EXN_NONE);
        EXPECT_EQ(nodes(w), EXPECTED) << "wide, format " << format;
        EXPECT_EQ(w->getSourceFormat(), format);
        // The wide reader always reports UTF-32 LE as its working format, and the narrow reader
        // always reports UTF-8, whatever the source was.
        EXPECT_EQ(w->getParserFormat(), ETF_UTF32_LE);
        EXPECT_FALSE(w->read()); // stays at the end
        w->drop();

        IXMLReaderUTF8* n = makeReader<IXMLReaderUTF8>(bytes);
        EXPECT_EQ(nodes(n), EXPECTED) << "narrow, format " << format;
        EXPECT_EQ(n->getSourceFormat(), format);
        EXPECT_EQ(n->getParserFormat(), ETF_UTF8);
        n->drop();
    }
}

TEST(XMLReader, AttributesBelongToTheLastElement)
{
    IXMLReaderUTF8* r =
        makeReader<IXMLReaderUTF8>(encode(U"<e v='3' w = \"4\" v=\"dup\"/><f>t</f>", ETF_ASCII));
    ASSERT_TRUE(r->read());
    ASSERT_EQ(r->getAttributeCount(), 3);
    EXPECT_STREQ(r->getAttributeName(0), "v");
    EXPECT_STREQ(r->getAttributeValue(0), "3");
    EXPECT_STREQ(r->getAttributeValue("w"), "4");
    // Name lookup is case-sensitive ("W" finds nothing). Out-of-range indices and a null name give
    // null, while the Safe variant gives "" instead.
    EXPECT_STREQ(r->getAttributeValue("v"), "3"); // the first of duplicates
    EXPECT_EQ(r->getAttributeValue("W"), nullptr);
    EXPECT_EQ(r->getAttributeValue(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(r->getAttributeValue(3), nullptr);
    EXPECT_EQ(r->getAttributeName(-1), nullptr);
    EXPECT_STREQ(r->getAttributeValueSafe("missing"), "");
    EXPECT_EQ(r->getAttributeValueAsInt("w"), 4);
    ASSERT_TRUE(r->read());
    EXPECT_EQ(r->getNodeType(), EXN_ELEMENT_END);
    // The end node produced by an empty element carries no attributes.
    EXPECT_EQ(r->getAttributeCount(), 0);
    ASSERT_TRUE(r->read()); // <f>
    ASSERT_TRUE(r->read()); // text keeps the attribute list of <f>
    EXPECT_EQ(r->getNodeType(), EXN_TEXT);
    EXPECT_STREQ(r->getNodeData(), "t");
    r->drop();
}

TEST(XMLReader, CharacterReferences)
{
    const struct
    {
        const char32_t* value;
        const char* expected;
    } cases[] = {
        {U"a&lt;b&amp;c", "a<b&c"}, {U"&quot;q&apos;&gt;", "\"q'>"},
        {U"x&foo;y", "x&foo;y"},    {U"&", "&"},
        {U"&#65;", "&#65;"},        {U"ab&lt", "ab&lt"},
        {U"&amp;&amp;", "&&"},
    };
    for (const auto& c : cases)
    {
        IXMLReader* r = makeReader<IXMLReader>(
            encode(U"<e v=\"" + std::u32string(c.value) + U"\">" + c.value + U"</e>", ETF_UTF32_LE));
        ASSERT_TRUE(r->read());
        EXPECT_EQ(toUtf8ish(r->getAttributeValue(0)), c.expected);
        ASSERT_TRUE(r->read());
        EXPECT_EQ(r->getNodeType(), EXN_TEXT);
        if (std::u32string(c.value).size() >= 3) // shorter text of white space only would be skipped
        {
            EXPECT_EQ(toUtf8ish(r->getNodeData()), c.expected);
        }
        r->drop();
    }
}

TEST(XMLReader, ByteOrderMarksThatAreNotRecognised)
{
    // A UTF-8 mark is plain text: three negative characters in the wide reader.
    const std::vector<u8> bytes = {0xEF, 0xBB, 0xBF, '<', 'a', '/', '>'};
    IXMLReader* w = makeReader<IXMLReader>(bytes);
    ASSERT_TRUE(w->read());
    EXPECT_EQ(w->getNodeType(), EXN_TEXT);
    const wchar_t* t = w->getNodeData();
    // The first byte 0xEF is read as a signed char, so it shows up as a negative wide character.
    EXPECT_EQ(t[0], static_cast<wchar_t>(static_cast<s8>(0xEF)));
    EXPECT_LT(t[2], 0);
    ASSERT_TRUE(w->read());
    EXPECT_STREQ(w->getNodeName(), L"a");
    w->drop();

    // The narrow reader keeps the low byte of each UTF-16 unit.
    IXMLReaderUTF8* n = makeReader<IXMLReaderUTF8>(encode(U"<e v=\"\u00e9\u4e2d\"/>", ETF_UTF16_LE));
    ASSERT_TRUE(n->read());
    EXPECT_EQ(std::string(n->getAttributeValue(0)), "\xE9\x2D");
    n->drop();
}

TEST(XMLReader, FloatGettersByNameAndByIndex)
{
    const struct
    {
        const char32_t* value;
        float byIndex;
        // The two getters parse differently, as the columns show. By index, an exponent counts
        // after a fraction (-0.5e2 gives -50) but not after plain digits (2e3 gives 2), and a
        // leading space or '+' gives 0. By name, all of these parse fully.
        float byName;
    } cases[] = {
        {U"1.25", 1.25f, 1.25f},
        {U"-0.5e2", -50.f, -50.f},
        {U"2e3", 2.f, 2000.f},
        {U"1e5", 1.f, 100000.f},
        {U" 5", 0.f, 5.f},
        {U"+5", 0.f, 5.f},
        {U"abc", 0.f, 0.f},
        // More fraction digits than the table scales: no read past it, the value stays right.
        {U"0.12345678901234567890", 0.12345679f, 0.12345679f},
        {U"1.0000000000000000000001", 1.f, 1.f},
    };
    for (const auto& c : cases)
    {
        // Every case runs with a single-byte source and with a four-byte source.
        for (ETEXT_FORMAT f : {ETF_ASCII, ETF_UTF32_LE})
        {
            IXMLReader* r = makeReader<IXMLReader>(encode(U"<e v=\"" + std::u32string(c.value) + U"\"/>", f));
            ASSERT_TRUE(r->read());
            EXPECT_FLOAT_EQ(r->getAttributeValueAsFloat(0), c.byIndex) << toUtf8ish(c.value);
            EXPECT_FLOAT_EQ(r->getAttributeValueAsFloat(L"v"), c.byName) << toUtf8ish(c.value);
            r->drop();
        }
    }
    IXMLReaderUTF8* r = makeReader<IXMLReaderUTF8>(encode(U"<e a=\"-3.9\" b=\"1e20\"/>", ETF_ASCII));
    ASSERT_TRUE(r->read());
    // The int getter truncates toward zero (-3.9 gives -3). A missing index or name gives 0.
    EXPECT_EQ(r->getAttributeValueAsInt(0), -3);
    EXPECT_EQ(r->getAttributeValueAsInt("a"), -3);
    EXPECT_EQ(r->getAttributeValueAsFloat(5), 0.f);
    EXPECT_EQ(r->getAttributeValueAsFloat("zz"), 0.f);
    EXPECT_EQ(r->getAttributeValueAsInt("b"), 2147483647); // clamped, not undefined
    r->drop();
}

TEST(XMLReader, TruncatedAndShortConstructsEndCleanlyWithAMessage)
{
    const struct
    {
        const char* text;
        std::vector<std::string> expected;
        // Trace examples: "<a b=" gives an element with an empty name, and "<!-- abc" gives a
        // comment whose data is " abc". "<!>" and unclosed text are not cut, yet they still warn.
        bool cut; // the text ends inside a construct
    } cases[] = {
        {"<!>", {"4:"}, false},
        {"<a x=\"1\"><b y=\"2", {"1:a", "1:a"}, true}, // the cut tag keeps the previous name
        {"<a b=", {"1:"}, true},
        {"<a", {"1:a"}, true},
        {"</a", {"2:a"}, true},
        {"<?xml", {"6:"}, true},
        {"<!-- abc", {"4: abc"}, true},
        {"<![CDATA[abc", {"5:"}, true},
        {"<![CDA", {"5:"}, true},
        {"<a>text without end", {"1:a"}, false},
    };
    for (const auto& c : cases)
    {
        std::u32string t;
        for (const char* p = c.text; *p; ++p)
            t += static_cast<char32_t>(*p);
        for (ETEXT_FORMAT f : {ETF_ASCII, ETF_UTF16_LE})
        {
            // A fresh logger on each pass, so one case's warning cannot satisfy another case's
            // check.
            tessim_test::RecordingLogger log;
            IXMLReaderUTF8* r = makeReader<IXMLReaderUTF8>(encode(t, f));
            EXPECT_EQ(nodes(r), c.expected) << c.text;
            EXPECT_FALSE(r->read());
            EXPECT_TRUE(log.hasLevel(ELL_WARNING)) << c.text;
            EXPECT_EQ(r->isCutShort(), c.cut) << c.text;
            r->drop();
        }
    }
}

TEST(XMLReader, EmptyOrUnreadableInput)
{
    // No bytes at all: read fails and the type stays EXN_NONE, as it was before any read.
    IXMLReader* r = makeReader<IXMLReader>({});
    EXPECT_FALSE(r->read());
    EXPECT_EQ(r->getNodeType(), EXN_NONE);
    r->drop();
    EXPECT_EQ(createIXMLReader(nullptr), nullptr);
    EXPECT_EQ(createIXMLReaderUTF8(nullptr), nullptr);
    // Only a mark: no nodes.
    r = makeReader<IXMLReader>({0xFF, 0xFE});
    EXPECT_FALSE(r->read());
    r->drop();
}
