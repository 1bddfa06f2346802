/*
 * Checks the XML form of attribute sets. CXMLAttributesWriter turns a set, groups included, into
 * one element holding a child element for each value, and CXMLAttributesReader rebuilds a set from
 * such an element. The fixture writes through a file-system XML writer into a temporary directory
 * and inspects the raw file bytes. For reading, it moves an XML reader onto the set's element
 * before handing it over, because the attributes reader works from the reader's current node. Each
 * test has two sets, one written and one read into, and TearDown releases both.
 */
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/IXMLWriter.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

using namespace ostrel;
using namespace ostrel::io;

namespace
{
class AttributesXml : public ::testing::Test
{
protected:
    void TearDown() override
    {
        set->drop();
        back->drop();
    }

    // The inner scope destroys the attributes writer before writer->drop(), so it is never used
    // after the XML writer is released.
    void writeSet(CAttributes* attributes, const std::string& path)
    {
        IXMLWriter* writer = fs->createXMLWriter(path.c_str());
        // An ASSERT in a void helper returns only from the helper, and the test goes on.
        ASSERT_NE(writer, nullptr);
        {
            CXMLAttributesWriter out(writer, true);
            EXPECT_TRUE(out.write(attributes));
        }
        writer->drop();
    }

    // Opens the file and leaves the reader on the first element named like the set's element.
    IXMLReader* openAtElement(const std::string& path, const wchar_t* element = L"attributes")
    {
        IXMLReader* reader = fs->createXMLReader(path.c_str());
        if (!reader) return nullptr;
        while (reader->read())
            if (reader->getNodeType() == EXN_ELEMENT && std::wcscmp(reader->getNodeName(), element) == 0)
                break;
        return reader;
    }

    // check goes to the attributes reader, which with true rejects a current element of another
    // name, as CheckOfTheCurrentElement shows.
    bool readSet(CAttributes* attributes, const std::string& path, bool check = true)
    {
        IXMLReader* reader = openAtElement(path);
        if (!reader) return false;
        bool ok;
        {
            CXMLAttributesReader in(reader, check);
            ok = in.read(attributes);
        }
        reader->drop();
        return ok;
    }

    std::string writeText(const char* text)
    {
        const std::string path = dir.file("hand.xml");
        tessim_test::writeAll(path, text, std::strlen(text));
        return path;
    }

    tessim_test::TempDir dir;
    // Kept in an intrusive_ptr, so it is released along with the fixture.
    boost::intrusive_ptr<IFileSystem> fs = createFileSystem();
    CAttributes* set = new CAttributes();
    CAttributes* back = new CAttributes();
};

// Decodes the file as 4-byte little-endian characters, the layout the expected texts below are
// compared in. A trailing group of fewer than 4 bytes is ignored.
std::wstring readWide(const std::string& path)
{
    const std::vector<unsigned char> bytes = tessim_test::readAll(path);
    std::wstring out;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        out.push_back(
            static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | bytes[i + 3] << 24));
    return out;
}

// These are the exact file contents: a byte-order mark, lines ending in a carriage return only,
// one tab of indent per level, and vector values separated by a comma and a space.
TEST_F(AttributesXml, WritesTheDocumentedLayout)
{
    set->addInt("Id", 5);
    set->push("Pos");
    set->addVector3d("P", core::vector3df(1, 2.5f, 0));
    set->pop();
    const std::string path = dir.file("layout.xml");
    writeSet(set, path);
    const std::wstring expected = L"\xFEFF<?xml version=\"1.0\"?>\r"
                                  L"<attributes>\r"
                                  L"\t<int name=\"Id\" value=\"5\" />\r"
                                  L"\t<group name=\"Pos\">\r"
                                  L"\t\t<vector3d name=\"P\" value=\"1, 2.5, 0\" />\r"
                                  L"\t</group>\r"
                                  L"</attributes>\r";
    EXPECT_EQ(readWide(path), expected);
    EXPECT_EQ(set->getGroupName(), ""); // the walk came back to where it started
}

TEST_F(AttributesXml, EmptySetWritesOnlyItsElement)
{
    const std::string path = dir.file("empty.xml");
    writeSet(set, path);
    EXPECT_EQ(readWide(path), std::wstring(L"\xFEFF<?xml version=\"1.0\"?>\r<attributes>\r</attributes>\r"));
    // A leftover attribute shows that reading clears the target first.
    back->addInt("old", 1);
    EXPECT_TRUE(readSet(back, path));
    EXPECT_EQ(back->getAttributeCount(), 0);
    EXPECT_EQ(back->getGroupsCount(), 0);
}

// Writes every attribute class along with nested, empty-named and empty groups, then reads them
// back.
TEST_F(AttributesXml, EveryValueClassAndNestedGroupsRoundTrip)
{
    const char* const literals[] = {"Low", "High", nullptr};
    unsigned char bytes[] = {0x00, 0x7f, 0x80, 0xff};
    core::matrix4 m;
    m.setRotationRadians(core::vector3df(0.5f, 0.25f, 0.125f));
    m[12] = 10;
    int userData = 0;

    set->addInt("int", -42);
    set->addFloat("float", 0.1f);
    // Markup characters and a non-ASCII character put the escaping of values to the test.
    set->addString("string", L"a <b> & \"c\" \x263A");
    set->addBool("bool", true);
    set->addEnum("enum", "High", literals);
    set->addColor("color", video::SColor(0x80, 0x12, 0xfe, 0x01));
    set->addColorf("colorf", video::SColorf(0.25f, 0.5f, 0.75f, 1.0f));
    set->addVector3d("vector3d", core::vector3df(1, -2.5f, 3e5f));
    set->addVector4d("vector4d", core::vector4df(1, 2, 3, 4));
    set->addPosition2d("position", core::position2di(-3, 7));
    set->addRect("rect", core::recti(0, 0, 320, 480));
    set->addMatrix("matrix", m);
    set->addQuaternion("quaternion", core::quaternion(0, 0, 0.5f, 0.866025f));
    set->addBox3d("box3d", core::aabbox3df(-1, -2, -3, 4, 5, 6));
    set->addPlane3d("plane", core::plane3df(0, 1, 0, -7));
    set->addTriangle3d("triangle", core::triangle3df(core::vector3df(1, 2, 3), core::vector3df(4, 5, 6),
                                                     core::vector3df(7, 8, 9)));
    set->addLine2d("line2d", core::line2df(1, 2, 3, 4));
    set->addLine3d("line3d", core::line3df(1, 2, 3, 4, 5, 6));
    set->addArray("stringwarray", SStringWArray{L"one", L"", L"th\"ree"});
    set->addArray("emptyarray", SStringWArray());
    set->addBinary("binary", bytes, 4);
    set->addUserPointer("userPointer", &userData);
    // A null texture still keeps its type through the file.
    set->addTexture("texture", boost::intrusive_ptr<video::ITexture>());
    set->push("outer");
    set->addInt("o", 1);
    set->push("inner");
    set->addString("i", "deep");
    set->pop();
    set->pop();
    set->push(""); // an empty-named group is written without a group element of its own
    set->addInt("flattened", 3);
    set->push("underEmpty");
    set->addInt("u", 4);
    set->pop();
    set->pop();
    set->push("emptyGroup");
    set->pop();

    const std::string path = dir.file("all.xml");
    writeSet(set, path);
    ASSERT_TRUE(readSet(back, path));
    EXPECT_EQ(back->getGroupName(), "");

    // Every attribute but the user pointer comes back, in order and with its type.
    set->setAttribute("userPointer", static_cast<const char*>(nullptr));
    ASSERT_EQ(back->getAttributeCount(), set->getAttributeCount() + 1); // + "flattened"
    // Matching names at each index show that the written order survives. "flattened" sits after
    // all of them because it was written from a group.
    for (s32 i = 0; i < set->getAttributeCount(); ++i)
    {
        SCOPED_TRACE(set->getAttributeName(i));
        EXPECT_STREQ(back->getAttributeName(i), set->getAttributeName(i));
        EXPECT_EQ(back->getAttributeType(i), set->getAttributeType(i));
        EXPECT_EQ(back->getStringW(i), set->getStringW(i));
    }
    EXPECT_EQ(back->getInt("int"), -42);
    EXPECT_EQ(back->getFloat("float"), 0.1f);
    EXPECT_EQ(back->getStringW("string"), L"a <b> & \"c\" \x263A");
    EXPECT_TRUE(back->getBool("bool"));
    EXPECT_STREQ(back->getEnum("enum"), "High");
    EXPECT_EQ(back->getEnum("enum", literals), 1);
    EXPECT_EQ(back->getInt("enum"), -1); // read back without its literals
    EXPECT_EQ(back->getColor("color"), video::SColor(0x80, 0x12, 0xfe, 0x01));
    // The color text is the four constructor arguments as hex, in the same order.
    EXPECT_EQ(back->getStringW("color"), L"8012fe01");
    EXPECT_EQ(back->getColorf("colorf").g, 0.5f);
    EXPECT_EQ(back->getVector3d("vector3d"), core::vector3df(1, -2.5f, 300000));
    EXPECT_EQ(back->getPosition2d("position"), core::position2di(-3, 7));
    EXPECT_EQ(back->getRect("rect"), core::recti(0, 0, 320, 480));
    // The rotation values pass through text, so each matrix element is compared within 1e-5.
    for (u32 i = 0; i < 16; ++i)
        EXPECT_NEAR(back->getMatrix("matrix")[i], m[i], 1e-5) << i;
    EXPECT_EQ(back->getBox3d("box3d"), core::aabbox3df(-1, -2, -3, 4, 5, 6));
    EXPECT_EQ(back->getPlane3d("plane").D, -7.0f);
    EXPECT_EQ(back->getTriangle3d("triangle").pointB, core::vector3df(4, 5, 6));
    EXPECT_EQ(back->getLine2d("line2d"), core::line2df(1, 2, 3, 4));
    EXPECT_EQ(back->getLine3d("line3d"), core::line3df(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(back->getArray("stringwarray"), (SStringWArray{L"one", L"", L"th\"ree"}));
    EXPECT_TRUE(back->getArray("emptyarray").empty());
    EXPECT_EQ(back->getAttributeType("emptyarray"), EAT_STRINGWARRAY);
    unsigned char out[4] = {};
    back->getBinaryData("binary", out, 4);
    EXPECT_EQ(0, std::memcmp(out, bytes, 4));
    EXPECT_FALSE(back->existsAttribute("userPointer"));
    EXPECT_EQ(back->getAttributeType("texture"), EAT_TEXTURE);
    EXPECT_EQ(back->getInt("flattened"), 3);

    // Groups: outer/inner nested; the empty-named group's child lands in its parent.
    ASSERT_EQ(back->getGroupsCount(), 3);
    // Groups come back in write order: outer, then underEmpty lifted out of the empty-named group,
    // then emptyGroup.
    back->setGroup(0);
    EXPECT_EQ(back->getGroupName(), "outer");
    EXPECT_EQ(back->getInt("o"), 1);
    back->push("inner");
    EXPECT_EQ(back->getString("i"), "deep");
    back->pop();
    // Two pops: out of inner, then out of outer, back to the root.
    back->pop();
    back->setGroup(1);
    EXPECT_EQ(back->getGroupName(), "underEmpty");
    EXPECT_EQ(back->getInt("u"), 4);
    back->pop();
    back->setGroup(2);
    EXPECT_EQ(back->getGroupName(), "emptyGroup");
    EXPECT_EQ(back->getAttributeCount(), 0);
    back->pop();
}

// Malformed input: stray end tags, unknown or miscased element names, missing fields, counts
// larger than the values given, comments, loose text, an unclosed group and content after the
// set's end element.
TEST_F(AttributesXml, ReadingIsSafeWithHandWrittenFiles)
{
    const std::string path =
        writeText("<?xml version=\"1.0\"?>\n"
                  "<attributes>\n"
                  "  <int name=\"a\" value=\"1\"/>\n"
                  "  </group></group></group>\n" // stray ends never leave the root
                  "  <group name=\"g\"><int name=\"b\" value=\"2\"/></group>\n"
                  "  <int name=\"c\" value=\"3\"/>\n"
                  "  <Int name=\"caps\" value=\"4\"/>\n"
                  "  <floatlist name=\"fl\" value=\"1\"/><intlist name=\"il\" value=\"1\"/>\n"
                  "  <unknown name=\"u\" value=\"1\"/><userPointer name=\"p\" value=\"0x10\"/>\n"
                  "  <stringwarray name=\"two\" count=\"2\" value0=\"x\" value1=\"y\"/>\n"
                  "  <stringwarray name=\"none\" count=\"0\"/>\n"
                  "  <stringwarray name=\"short\" count=\"2000000000\" value0=\"only\"/>\n"
                  "  <int value=\"5\"/>\n"
                  "  <float name=\"nofield\"/>\n"
                  "  <vector3d name=\"v\" value=\"0.1234567890123456789012, 2, 3\"/>\n"
                  "  <!-- a comment --> some text\n"
                  "  <group name=\"open\"><int name=\"in\" value=\"6\"/>\n"
                  "</attributes>\n"
                  "<int name=\"after\" value=\"9\"/>\n");
    // A separate set that is dropped at the end of the test rather than in TearDown.
    CAttributes* hand = new CAttributes();
    ASSERT_TRUE(readSet(hand, path));
    // The unclosed group stays entered, as the reader leaves it.
    EXPECT_EQ(hand->getGroupName(), "open");
    EXPECT_EQ(hand->getInt("in"), 6);
    hand->pop();
    EXPECT_EQ(hand->getGroupName(), "");
    EXPECT_EQ(hand->getInt("a"), 1);
    EXPECT_EQ(hand->getInt("c"), 3);
    // Element names match exactly, so "Int" is skipped. floatlist, intlist, unknown and
    // userPointer elements are skipped as well.
    EXPECT_FALSE(hand->existsAttribute("caps"));
    EXPECT_FALSE(hand->existsAttribute("fl"));
    EXPECT_FALSE(hand->existsAttribute("il"));
    EXPECT_FALSE(hand->existsAttribute("u"));
    EXPECT_FALSE(hand->existsAttribute("p"));
    // "after" follows the set's end element and is never read.
    EXPECT_FALSE(hand->existsAttribute("after"));
    EXPECT_EQ(hand->getArray("two"), (SStringWArray{L"x", L"y"}));
    EXPECT_TRUE(hand->getArray("none").empty());
    EXPECT_TRUE(hand->existsAttribute("none"));
    // A count larger than the values present reads only the values that exist.
    EXPECT_EQ(hand->getArray("short"), SStringWArray{L"only"});
    EXPECT_EQ(hand->getInt(""), 5); // no name reads as the empty name
    // A missing value field reads as 0.
    EXPECT_EQ(hand->getFloat("nofield"), 0.0f);
    // A long run of fraction digits inside a vector still parses to the expected float.
    EXPECT_NEAR(hand->getVector3d("v").X, 0.123456789f, 1e-7);
    hand->push("g");
    EXPECT_EQ(hand->getInt("b"), 2);
    hand->pop();
    hand->drop();
}

// The check compares the reader's current node name with the expected element name, which is
// "attributes" unless one is given.
TEST_F(AttributesXml, CheckOfTheCurrentElement)
{
    const std::string path = writeText("<other><int name=\"a\" value=\"1\"/></other>");
    back->addInt("old", 1);
    EXPECT_FALSE(readSet(back, path));       // the reader never finds "attributes": no node name matches
    EXPECT_EQ(back->getAttributeCount(), 0); // cleared all the same

    IXMLReader* reader = fs->createXMLReader(path.c_str());
    ASSERT_NE(reader, nullptr);
    // One read places the reader on <other>, the current element the attributes reader starts
    // from.
    ASSERT_TRUE(reader->read());
    {
        CXMLAttributesReader named(reader, true, L"other");
        EXPECT_TRUE(named.read(back));
    }
    reader->drop();
    EXPECT_EQ(back->getInt("a"), 1);

    reader = fs->createXMLReader(path.c_str());
    ASSERT_TRUE(reader->read());
    {
        // Reading clears back first, so "a" is 1 from this read alone.
        CXMLAttributesReader unchecked(reader, false, L"other");
        EXPECT_TRUE(unchecked.read(back));
        EXPECT_EQ(back->getInt("a"), 1);
    }
    {
        // A checked reader with the default name fails, because the reader's current node is not
        // named attributes.
        CXMLAttributesReader wrong(reader, true);
        EXPECT_FALSE(wrong.read(back));
    }
    reader->drop();
}
} // namespace
