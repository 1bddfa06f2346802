/*
 * Tests the byte streams. The memory stream reads and writes signed and unsigned integers in both
 * byte orders and keeps every read, write, seek and skip within its length. Built from a name, it
 * takes the record from the current resource manager's packs before a loose file and is empty when
 * neither exists. The file stream is opened with the mode numbers 1 to read, 2 to write and 8 to
 * append, as these tests use them.
 */
#include "PackFixture.h"

#include <cstring>

using namespace orvane;
using orvane_test::ResourceFolder;

namespace
{
// Makes a heap copy so the stream gets a writable buffer of its own.
unsigned char* copyOf(const std::vector<unsigned char>& bytes)
{
    unsigned char* b = new unsigned char[bytes.size()];
    std::memcpy(b, bytes.data(), bytes.size());
    return b;
}
} // namespace

TEST(OrvaneMemoryStream, ReadsBothByteOrdersAndSignExtends)
{
    const std::vector<unsigned char> bytes = {0xfe, 0x01, 0x80, 0xff, 0x12, 0x34, 0x56, 0x78,
                                              0x80, 0x00, 0x00, 0x01, 0xff, 0xfe, 0x9a};
    COrvaneMemoryStream s(copyOf(bytes), static_cast<int>(bytes.size()), true);
    EXPECT_EQ(s.ReadByte(), -2);
    EXPECT_EQ(s.ReadUByte(), 1);
    // Bytes 80 ff read little-endian give 0xff80, which is -128 as a signed short; position 14
    // below is 1 + 1 + 2 + 4 + 4 + 2.
    EXPECT_EQ(s.ReadShortLE(), -128);
    EXPECT_EQ(s.ReadUIntLE(), 0x78563412u);
    EXPECT_EQ(s.ReadIntBE(), static_cast<int>(0x80000001u));
    EXPECT_EQ(s.ReadShortBE(), -2);
    EXPECT_EQ(s.GetPosition(), 14);
    ASSERT_TRUE(s.SetPosition(2));
    EXPECT_EQ(s.ReadUShortLE(), 0xff80);
    ASSERT_TRUE(s.SetPosition(12));
    EXPECT_EQ(s.ReadUShortBE(), 0xfffe);
    EXPECT_EQ(s.ReadIntLE(), 0x9a); // one byte left: the missing ones read as 0
    EXPECT_EQ(s.GetPosition(), 15);
}

TEST(OrvaneMemoryStream, StaysWithinItsLength)
{
    unsigned char buffer[8] = {1, 2, 3, 4, 0xaa, 0xaa, 0xaa, 0xaa};
    // The stream owns only the first four bytes: nothing past them is read or written.
    COrvaneMemoryStream s(buffer, 4, false);
    EXPECT_FALSE(s.SetPosition(5));
    EXPECT_FALSE(s.SetPosition(-1));
    // From 0, a skip of 5 would pass the length of 4; from 3, a skip of -4 would reach -1; both
    // are refused.
    EXPECT_FALSE(s.Skip(5));
    EXPECT_TRUE(s.Skip(3));
    EXPECT_FALSE(s.Skip(-4));
    unsigned char out[8] = {};
    // At position 3, only one byte remains, so Read copies one byte and returns 1.
    EXPECT_EQ(s.Read(out, 8), 1);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(s.Read(out, 8), 0);
    EXPECT_EQ(s.Read(out, -3), 0);
    ASSERT_TRUE(s.SetPosition(2));
    // From position 2, only two bytes fit: the low bytes 0x44 and 0x33 are written, the count
    // returned is 2, and byte 4 stays untouched.
    EXPECT_EQ(s.WriteIntLE(0x11223344), 2);
    EXPECT_EQ(buffer[2], 0x44);
    EXPECT_EQ(buffer[3], 0x33);
    EXPECT_EQ(buffer[4], 0xaa);
    EXPECT_EQ(s.ReadUIntBE(), 0u);
    EXPECT_FALSE(s.IsReadOnly());
}

TEST(OrvaneMemoryStream, WritesBothByteOrders)
{
    // The 13 zeroed bytes exactly hold 1 + 2 + 2 + 4 + 4 written bytes; -2 little-endian is fe ff
    // ff ff.
    COrvaneMemoryStream s(new unsigned char[13](), 13, true);
    s.WriteByte(-1);
    s.WriteShortLE(0x1234);
    s.WriteShortBE(0x1234);
    s.WriteIntLE(-2);
    s.WriteIntBE(0x01020304);
    const std::vector<unsigned char> expected = {0xff, 0x34, 0x12, 0x12, 0x34, 0xfe, 0xff,
                                                 0xff, 0xff, 1,    2,    3,    4};
    EXPECT_EQ(std::vector<unsigned char>(s.GetBuffer(), s.GetBuffer() + 13), expected);
}

class OrvaneStreams : public ResourceFolder
{
};

TEST_F(OrvaneStreams, MemoryStreamTakesThePackRecordBeforeTheFile)
{
    makePack("res.pak", 1, {{"Pics/Logo.gtx", "packed picture"}});
    writeFile("pics\\logo.gtx", {'f', 'i', 'l', 'e'});
    writeFile("loose.bin", {'l', 'o', 'o', 's', 'e'});
    COrvaneResFile pack;
    ASSERT_TRUE(pack.Open("res.pak"));
    COrvaneResourceManager manager;
    manager.AddResFile(&pack);
    SetResourceManager(&manager);

    // The pack name "Pics/Logo.gtx" folds to this one, and the pack record wins over the loose
    // file of the same name.
    COrvaneMemoryStream fromPack("pics\\logo.gtx");
    ASSERT_EQ(fromPack.GetLength(), 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fromPack.GetBuffer()), 14), "packed picture");

    COrvaneMemoryStream fromFile("loose.bin");
    ASSERT_EQ(fromFile.GetLength(), 5);
    EXPECT_EQ(fromFile.ReadUByte(), 'l');

    COrvaneMemoryStream missing("missing.bin");
    EXPECT_EQ(missing.GetLength(), 0);
    EXPECT_EQ(missing.ReadIntLE(), 0);
    EXPECT_EQ(missing.GetPosition(), 0);
}

TEST_F(OrvaneStreams, FileStreamWritesAppendsAndReads)
{
    {
        COrvaneFileStream w;
        ASSERT_TRUE(w.Open("out.bin", 2));
        EXPECT_FALSE(w.IsReadOnly());
        w.WriteIntBE(0x01020304);
        w.WriteShortLE(-2);
    }
    {
        COrvaneFileStream a;
        ASSERT_TRUE(a.Open("out.bin", 8));
        a.WriteByte(0x7f);
    }
    COrvaneFileStream r;
    ASSERT_TRUE(r.Open("out.bin", 1));
    EXPECT_TRUE(r.IsReadOnly());
    EXPECT_EQ(r.GetLength(), 7);
    EXPECT_EQ(r.ReadIntBE(), 0x01020304);
    EXPECT_EQ(r.ReadShortLE(), -2);
    // Stepping back over the short rereads bytes fe ff, which read big-endian give 0xfeff.
    EXPECT_TRUE(r.Skip(-2));
    EXPECT_EQ(r.ReadUShortBE(), 0xfeff);
    EXPECT_EQ(r.ReadByte(), 0x7f);
    EXPECT_EQ(r.ReadByte(), 0); // past the end
    r.Close();
    EXPECT_EQ(r.GetLength(), 0);
    COrvaneFileStream none;
    EXPECT_FALSE(none.Open("absent.bin", 1));
    EXPECT_EQ(none.GetLength(), 0);
}
