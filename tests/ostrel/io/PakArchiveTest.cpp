/*
 * Tests the PAK reader on images assembled in memory. Each image has a 12-byte header made of a
 * 4-byte tag, the directory offset and the directory length, all little-endian. readerOver copies
 * an image into a memory file and builds a reader over it, and read returns a member's whole text
 * or <null>. Images are corrupted afterwards with put32 to test lengths and offsets that run past
 * the end.
 */
#include "TestSupport.h"
#include "ostrel/io/CMemoryReadFile.h"
#include "ostrel/io/CPakReader.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace ostrel;
using namespace ostrel::io;

namespace
{
// Writes v little-endian at byte at, growing the buffer first when those four bytes would run past
// its end.
void put32(std::vector<u8>& b, size_t at, u32 v)
{
    if (b.size() < at + 4)
        b.resize(at + 4);
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<u8>(v >> (8 * i));
}

// A PAK image laid out as the format says: header, member data, then the directory of 64-byte entries.
std::vector<u8> buildPak(const std::vector<std::pair<std::string, std::string>>& members, const char tag[4] = "PACK",
                         s32 extraDirectoryBytes = 0)
{
    std::vector<u8> b(12, 0);
    std::memcpy(b.data(), tag, 4);
    std::vector<std::pair<u32, u32>> places;
    for (const auto& m : members)
    {
        places.push_back({static_cast<u32>(b.size()), static_cast<u32>(m.second.size())});
        b.insert(b.end(), m.second.begin(), m.second.end());
    }
    const u32 dirOffset = static_cast<u32>(b.size());
    for (size_t i = 0; i < members.size(); ++i)
    {
        std::vector<u8> e(64, 0);
        // Names longer than 56 bytes are cut, and a 56-byte name leaves no terminating zero in its
        // entry.
        std::memcpy(e.data(), members[i].first.data(), std::min<size_t>(56, members[i].first.size()));
        b.insert(b.end(), e.begin(), e.end());
        // The last eight bytes of the new entry get the member's offset and then its length.
        put32(b, b.size() - 8, places[i].first);
        put32(b, b.size() - 4, places[i].second);
    }
    put32(b, 4, dirOffset);
    // The directory length is the entry count times 64 plus extraDirectoryBytes, so a test can
    // claim a length that is not a whole number of entries.
    put32(b, 8, static_cast<u32>(static_cast<s32>(members.size() * 64) + extraDirectoryBytes));
    return b;
}

CPakReader* readerOver(const std::vector<u8>& image, bool ignoreCase, bool ignorePaths)
{
    // The copy is a new[] block handed to the memory file with ownership, the final true. Reads
    // through r after f is dropped show the reader keeps its own hold on the file.
    u8* copy = new u8[image.size()];
    std::memcpy(copy, image.data(), image.size());
    IReadFile* f = createMemoryReadFile(copy, static_cast<s32>(image.size()), "test.pak", true);
    CPakReader* r = new CPakReader(f, ignoreCase, ignorePaths);
    f->drop();
    return r;
}

std::string read(CPakReader* r, const char* name)
{
    IReadFile* f = r->openFile(name);
    if (!f)
        return "<null>";
    std::string s(static_cast<size_t>(f->getSize()), '\0');
    s.resize(static_cast<size_t>(f->read(&s[0], static_cast<u32>(s.size()))));
    f->drop();
    return s;
}
} // namespace

TEST(PakArchive, TagNeedsOnlyPOrA)
{
    const struct
    {
        const char tag[5];
        bool accepted;
    } cases[] = {{"PAxx", true}, {"PXxx", true}, {"XAxx", true}, {"XXxx", false}};
    for (const auto& c : cases)
    {
        // A tag is accepted when its first byte is P or its second is A; XXxx gives an empty
        // reader rather than a failure.
        CPakReader* r = readerOver(buildPak({{"a.txt", "A"}}, c.tag), true, true);
        EXPECT_EQ(r->getFileCount(), c.accepted ? 1 : 0) << c.tag;
        r->drop();
    }
}

TEST(PakArchive, LookupsAndMembers)
{
    const std::string longName(56, 'L');
    // Case is kept here but folder parts are ignored, so one.bin is found by its bare name or
    // under another folder, while B.TXT is not found.
    CPakReader* r = readerOver(buildPak({{"dir/one.bin", "first"}, {longName, "long"}, {"b.txt", "bee"}}), false, true);
    EXPECT_EQ(read(r, "one.bin"), "first");
    EXPECT_EQ(read(r, "x\\one.bin"), "first");
    EXPECT_EQ(read(r, longName.c_str()), "long"); // a name filling all 56 bytes is read whole
    EXPECT_EQ(read(r, "B.TXT"), "<null>");

    // Two opens give independent windows.
    IReadFile* a = r->openFile("b.txt");
    IReadFile* b = r->openFile("b.txt");
    char c1 = 0, c2 = 0;
    a->read(&c1, 1);
    a->read(&c1, 1);
    b->read(&c2, 1);
    // a read twice, so it holds its second byte, e, while b's first read still gives b.
    EXPECT_EQ(c1, 'e');
    EXPECT_EQ(c2, 'b');
    EXPECT_STREQ(a->getFileName(), "b.txt");
    a->drop();
    b->drop();
    r->drop();

    // With folder parts kept, only the full stored name matches, and only in its stored case.
    r = readerOver(buildPak({{"dir/one.bin", "first"}}), false, false);
    EXPECT_EQ(read(r, "dir/one.bin"), "first");
    EXPECT_EQ(read(r, "one.bin"), "<null>");
    EXPECT_EQ(read(r, "DIR/ONE.BIN"), "<null>");
    r->drop();
    r = readerOver(buildPak({{"dir/one.bin", "first"}}), true, false);
    // Ignoring case lets the upper-case full name match.
    EXPECT_EQ(read(r, "DIR/ONE.BIN"), "first");
    r->drop();
}

TEST(PakArchive, DirectoryLengthIsCountedInWholeEntries)
{
    // 130 bytes: two entries, the last two bytes ignored.
    CPakReader* r = readerOver(buildPak({{"a", "1"}, {"b", "2"}}, "PACK", 2), true, true);
    EXPECT_EQ(r->getFileCount(), 2);
    r->drop();
}

TEST(PakArchive, DirectoryClaimingMoreThanTheFileStopsAtItsEnd)
{
    std::vector<u8> image = buildPak({{"a", "1"}, {"b", "2"}});
    put32(image, 8, 64u * 1000000u); // a million entries
    tessim_test::RecordingLogger log;
    CPakReader* r = readerOver(image, true, true);
    EXPECT_EQ(r->getFileCount(), 2);
    EXPECT_EQ(read(r, "b"), "2");
    // The reader keeps the entries that fit before the image ends, so b still reads, and it logs a
    // message containing truncated.
    EXPECT_TRUE(log.contains("truncated"));
    r->drop();

    // A directory offset past the end gives no entries.
    put32(image, 4, 0x7FFFFFF0u);
    tessim_test::RecordingLogger log2;
    r = readerOver(image, true, true);
    EXPECT_EQ(r->getFileCount(), 0);
    // The failure is logged at error level.
    EXPECT_TRUE(log2.hasLevel(ELL_ERROR));
    r->drop();
}

TEST(PakArchive, MemberOutsideTheFileGivesShortWindow)
{
    std::vector<u8> image = buildPak({{"a", "12345"}});
    const size_t entry = image.size() - 64;
    // entry + 60 is the entry's length field, its last four bytes.
    put32(image, entry + 60, 0xFFFFFF00u); // length far past the end
    CPakReader* r = readerOver(image, true, true);
    IReadFile* f = r->openFile("a");
    ASSERT_NE(f, nullptr);
    // The window is clipped so it never exceeds the image, and the member's five bytes still read
    // back.
    EXPECT_LE(f->getSize(), static_cast<s32>(image.size()));
    char buf[16];
    EXPECT_EQ(f->read(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "12345");
    f->drop();
    r->drop();
}
