/*
 * Tests CXMLWriter byte for byte. Each case writes through a new writer into out.xml inside a
 * temporary folder, and the file's bytes are compared with the expected text laid out by units as
 * 4-byte little-endian characters. Separate tests check that a writer with no file creates nothing
 * anywhere, and that written output parses back into the expected nodes with the wide reader.
 */
#include "TestSupport.h"
#include "ostrel/io/CReadFile.h"
#include "ostrel/io/CWriteFile.h"
#include "ostrel/io/CXMLWriter.h"
#include "ostrel/io/IXMLReader.h"
#include "ostrel/io/CFileSystem.h"
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::io;

namespace
{
// Runs the writes on a fresh file and returns the bytes it holds afterwards.
std::vector<unsigned char> written(const tessim_test::TempDir& dir,
                                   const std::function<void(IXMLWriter*)>& body)
{
    // Every case reuses out.xml; each expected value holds only that case's output.
    const std::string name = dir.file("out.xml");
    IWriteFile* f = createWriteFile(name.c_str(), false);
    EXPECT_NE(f, nullptr);
    IXMLWriter* w = new CXMLWriter(f);
    f->drop();
    // The bytes are read only after the writer is dropped, since it holds the file after
    // f->drop().
    body(w);
    w->drop();
    return tessim_test::readAll(name);
}

// The expected bytes: each character as a 4-byte little-endian unit.
std::vector<unsigned char> units(const std::u32string& text)
{
    // 'a' (0x61) becomes 61 00 00 00, and the mark U+FEFF becomes FF FE 00 00.
    std::vector<unsigned char> out;
    for (char32_t c : text)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(c >> (8 * i)));
    return out;
}
} // namespace

TEST(XMLWriter, ByteExactOutput)
{
    tessim_test::TempDir dir;
    const struct
    {
        const char* what;
        std::function<void(IXMLWriter*)> body;
        std::u32string expected;
    } cases[] = {
        {"header", [](IXMLWriter* w) { w->writeXMLHeader(); }, U"\uFEFF<?xml version=\"1.0\"?>\r"},
        {"empty element at depth one",
         [](IXMLWriter* w)
         {
             w->writeElement(L"a");
             w->writeLineBreak();
             w->writeElement(L"b", true, L"k", L"1");
             w->writeLineBreak();
             w->writeClosingTag(L"a");
         },
         U"<a>\r\t<b k=\"1\" />\r</a>"},
        {"closing tag after text gets no tabs",
         [](IXMLWriter* w)
         {
             w->writeElement(L"a");
             w->writeElement(L"b");
             w->writeText(L"x");
             w->writeClosingTag(L"b");
             w->writeClosingTag(L"a");
         },
         U"<a>\t<b>x</b></a>"},
        {"closing tag after an element is indented",
         [](IXMLWriter* w)
         {
             w->writeElement(L"a");
             w->writeElement(L"b");
             w->writeElement(L"c", true);
             w->writeClosingTag(L"b");
         },
         U"<a>\t<b>\t\t<c />\t</b>"},
        {"escapes", [](IXMLWriter* w) { w->writeText(L"a<'&\">"); }, U"a&lt;'&amp;&quot;&gt;"},
        {"comment is escaped",
         [](IXMLWriter* w)
         {
             w->writeComment(L"1 < 2");
             w->writeElement(L"e", true);
         },
         U"<!--1 &lt; 2--><e />"},
        {"attribute pairs",
         [](IXMLWriter* w)
         { w->writeElement(L"e", true, L"n", nullptr, L"e", L"", nullptr, L"v", L"q", L"a\"b", L"x", L"y"); },
         U"<e e=\"\" q=\"a&quot;b\" x=\"y\" />"},
        {"attribute lists",
         [](IXMLWriter* w)
         {
             core::vector<core::stringw> names{L"a", L"b", L"c"};
             core::vector<core::stringw> values{L"1", L"2"};
             w->writeElement(L"e", false, names, values);
         },
         U"<e a=\"1\" b=\"2\">"},
        {"null names write nothing",
         [](IXMLWriter* w)
         {
             w->writeElement(nullptr);
             w->writeText(nullptr);
             w->writeComment(nullptr);
             w->writeClosingTag(nullptr);
         },
         U""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(dir, c.body), units(c.expected)) << c.what;
}

TEST(XMLWriter, NullFileWritesNothing)
{
    // Run in an empty working folder: a writer without a file must leave nothing anywhere.
    tessim_test::TempDir dir;
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    {
        CXMLWriter w(nullptr);
        w.writeXMLHeader();
        w.writeElement(L"a", false, L"k", L"v");
        w.writeComment(L"c");
        w.writeText(L"t");
        w.writeClosingTag(L"a");
        w.writeLineBreak();
        // The writer lives on the stack, so its count must stay at the initial 1.
        EXPECT_EQ(w.getReferenceCount(), 1);
    }
    ASSERT_EQ(chdir(saved), 0);
    DIR* d = opendir(dir.path().c_str());
    ASSERT_NE(d, nullptr);
    int entries = 0;
    while (const dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++entries;
    closedir(d);
    EXPECT_EQ(entries, 0);
    // The file system gives no writer where it cannot make the file.
    EXPECT_EQ(createFileSystem()->createXMLWriter(dir.file("missing/out.xml").c_str()), nullptr);
}

TEST(XMLWriter, ReadBackByTheWideReader)
{
    tessim_test::TempDir dir;
    written(dir,
            [](IXMLWriter* w)
            {
                w->writeXMLHeader();
                w->writeElement(L"root");
                w->writeLineBreak();
                w->writeElement(L"group", false, L"name", L"a&b");
                w->writeLineBreak();
                w->writeElement(L"item", true, L"v", L"<1>");
                w->writeLineBreak();
                w->writeClosingTag(L"group");
                w->writeLineBreak();
                w->writeClosingTag(L"root");
            });
    IReadFile* f = createReadFile(dir.file("out.xml").c_str());
    ASSERT_NE(f, nullptr);
    IXMLReader* r = createIXMLReader(f);
    f->drop();
    std::vector<std::wstring> seen;
    while (r->read())
        seen.push_back(std::to_wstring(r->getNodeType()) + L":" + r->getNodeName());
    EXPECT_EQ(r->getSourceFormat(), ETF_UTF32_LE);
    // The declaration shows the mark was recognised as UTF-32 LE. "\r\t" (two characters) is
    // skipped and "\r\t\t" after <group> is kept, and the empty <item /> yields a start and an end
    // node.
    const std::vector<std::wstring> expected = {L"6:",     L"1:root", L"1:group", L"3:\r\t\t",
                                                L"1:item", L"2:item", L"2:group", L"2:root"};
    EXPECT_EQ(seen, expected);
    r->drop();
}
