/*
 * Tests the pack reader: how names hash, how records are read in modes 0 and 1, how damaged tables
 * and size words are handled, and how the resource manager searches packs. Each pack is built by
 * the fixture's makePack. Some tests read the bytes back with readFile, change one 32-bit word at
 * a known table offset with putU32 and rewrite the file with writeFile, so each damage starts from
 * a known good layout. Opening a pack and then calling FindRecord, GetRecordSize and ReadRecord is
 * the order every test follows.
 */
#include "PackFixture.h"

#include <cstring>

using namespace orvane;
using orvane_test::ResourceFolder;

namespace
{
// Returns "<absent>" for a name the pack lacks, so a missing record can be told apart from an
// empty one, which reads as "".
std::string readWhole(COrvaneResFile& pack, const char* name)
{
    void* entry = pack.FindRecord(name);
    if (!entry) return "<absent>";
    std::string buffer(pack.GetRecordSize(entry), '\0');
    pack.ReadRecord(entry, buffer.data(), static_cast<unsigned>(buffer.size()));
    return buffer;
}

// Writes v little-endian, with 0x01020304 at offset 4 becoming bytes 04 03 02 01; the caller must
// keep at + 4 within the vector.
void putU32(std::vector<unsigned char>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
} // namespace

TEST(OrvaneNameHash, FoldsCaseAndSlashes)
{
    EXPECT_EQ(OrvaneNameHash(""), 0u);
    // The hash starts at 0 and takes h * 31 + c for each byte: 'a' gives 97, then 97 * 31 + 98 =
    // 3105.
    EXPECT_EQ(OrvaneNameHash("ab"), 97u * 31u + 98u);
    EXPECT_EQ(OrvaneNameHash("Fonts/Big.GTX"), OrvaneNameHash("fonts\\big.gtx"));
    // 0xff counts as the signed byte -1, so 0 * 31 - 1 wraps to 0xffffffff.
    EXPECT_EQ(OrvaneNameHash("\xff"), 0xffffffffu); // signed bytes, as the writer counts them
}

class OrvanePack : public ResourceFolder
{
};

TEST_F(OrvanePack, ReadsEveryModeZeroAndOneRecordAndFoldsNames)
{
    // The records cover a name with a slash, binary bytes with an embedded zero, an empty record
    // and one of 5000 bytes.
    const orvane_test::Records records = {{"A/B", "first record"},
                                          {"logo.gtx", std::string("\0\x01\x02\xff", 4)},
                                          {"empty", ""},
                                          {"long", std::string(5000, 'q')}};
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        makePack("p.pak", mode, records);
        COrvaneResFile pack;
        ASSERT_TRUE(pack.Open("p.pak"));
        EXPECT_EQ(pack.GetRecordCount(), 4);
        EXPECT_EQ(pack.GetMode(), mode);
        // Both spellings fold to the same name and return the very same entry pointer.
        EXPECT_EQ(pack.FindRecord("A/B"), pack.FindRecord("a\\b"));
        for (const auto& r : records)
            EXPECT_EQ(readWhole(pack, r.first.c_str()), r.second) << r.first;
        EXPECT_EQ(readWhole(pack, "missing"), "<absent>");
        EXPECT_EQ(pack.GetRecordSize(pack.FindRecord("long")), 5000u);
    }
}

TEST_F(OrvanePack, SmallPacksFindOnlyWhatTheyHold)
{
    makePack("none.pak", 0, {});
    COrvaneResFile none;
    ASSERT_TRUE(none.Open("none.pak"));
    EXPECT_EQ(none.GetRecordCount(), 0);
    // An empty pack still opens, and even the empty name finds nothing in it.
    EXPECT_EQ(none.FindRecord(""), nullptr);
    EXPECT_EQ(none.FindRecord("anything"), nullptr);

    makePack("one.pak", 0, {{"only", "x"}});
    COrvaneResFile one;
    ASSERT_TRUE(one.Open("one.pak"));
    EXPECT_NE(one.FindRecord("ONLY"), nullptr);
    EXPECT_EQ(one.FindRecord("other"), nullptr);
    EXPECT_EQ(one.FindRecord(""), nullptr);
}

TEST_F(OrvanePack, RecordsThatDoNotFitTheBufferAreNotRead)
{
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        makePack("p.pak", mode, {{"r", "0123456789"}});
        COrvaneResFile pack;
        ASSERT_TRUE(pack.Open("p.pak"));
        void* entry = pack.FindRecord("r");
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        // A buffer shorter than the record leaves every byte as it was; an exact fit writes the 10
        // bytes and stops, so byte 10 keeps its '#'.
        pack.ReadRecord(entry, buffer, 4);
        EXPECT_EQ(std::string(buffer, 16), std::string(16, '#'));
        pack.ReadRecord(entry, buffer, 10);
        EXPECT_EQ(std::string(buffer, 11), "0123456789#");
    }
}

TEST_F(OrvanePack, ModeTwoAndUnknownModesDeliverNothing)
{
    makePack("p.pak", 2, {{"r", "hidden"}});
    COrvaneResFile pack;
    ASSERT_TRUE(pack.Open("p.pak"));
    void* entry = pack.FindRecord("r");
    ASSERT_NE(entry, nullptr);
    // The mode 2 record still reports its stored size of 6, though ReadRecord writes nothing.
    EXPECT_EQ(pack.GetRecordSize(entry), 6u);
    char buffer[8] = "-------";
    pack.ReadRecord(entry, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "-------");

    std::vector<unsigned char> bytes = readFile("p.pak");
    // The mode word at byte 4 becomes 7; the pack still opens, but nothing can be read from it.
    putU32(bytes, 4, 7);
    writeFile("q.pak", bytes);
    COrvaneResFile odd;
    ASSERT_TRUE(odd.Open("q.pak"));
    odd.ReadRecord(odd.FindRecord("r"), buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "-------");
}

TEST_F(OrvanePack, DamagedTablesAreRefused)
{
    makePack("good.pak", 0, {{"a", "abc"}, {"b", "defg"}});
    const std::vector<unsigned char> good = readFile("good.pak");
    // table: count, mode, (hash, offset) x 3 from byte 8; records from byte 32
    struct Damage
    {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // In the good pack, record "a" runs from 32 to 39 (size word plus "abc") and "b" from 39 to
    // 47. So 8 at byte 12 puts "a" inside the table, 32 at byte 20 starts "b" where "a" starts, 34
    // leaves "a" two bytes, and 30 at byte 28 ends the data before "b" begins.
    const Damage cases[] = {{"negative count", 0, 0xffffffffu}, {"count beyond the file", 0, 1000},
                            {"huge count", 0, 0x7fffffffu},     {"record inside the table", 12, 8},
                            {"records out of order", 20, 32},   {"record shorter than its size word", 20, 34},
                            {"end past the file", 28, 1000},    {"end before the last record", 28, 30}};
    for (const Damage& d : cases)
    {
        SCOPED_TRACE(d.what);
        std::vector<unsigned char> bytes = good;
        putU32(bytes, d.at, d.value);
        writeFile("bad.pak", bytes);
        COrvaneResFile pack;
        EXPECT_FALSE(pack.Open("bad.pak"));
        // After a failed Open, FindRecord finds nothing.
        EXPECT_EQ(pack.FindRecord("a"), nullptr);
    }
    // The cuts fall in an empty file, inside the header, inside the table, and one byte short of
    // the end.
    for (size_t cut : {size_t(0), size_t(7), size_t(20), good.size() - 1})
    {
        SCOPED_TRACE(cut);
        writeFile("cut.pak", std::vector<unsigned char>(good.begin(), good.begin() + cut));
        COrvaneResFile pack;
        EXPECT_FALSE(pack.Open("cut.pak"));
    }
    COrvaneResFile missing;
    EXPECT_FALSE(missing.Open("missing.pak"));
}

TEST_F(OrvanePack, SizeWordsTheStoredBytesCannotYieldAreZero)
{
    makePack("p.pak", 0, {{"r", "abcd"}});
    std::vector<unsigned char> bytes = readFile("p.pak");
    // With one record, the table ends at byte 24, so the record's size word sits there.
    putU32(bytes, 24, 5); // the size word of the only record, one more than stored
    writeFile("p.pak", bytes);
    COrvaneResFile pack;
    ASSERT_TRUE(pack.Open("p.pak"));
    EXPECT_EQ(pack.GetRecordSize(pack.FindRecord("r")), 0u);

    makePack("z.pak", 1, {{"r", "abcd"}});
    bytes = readFile("z.pak");
    putU32(bytes, 24, 0xfffffff0u); // a tiny zlib stream cannot make gigabytes
    writeFile("z.pak", bytes);
    COrvaneResFile packed;
    ASSERT_TRUE(packed.Open("z.pak"));
    EXPECT_EQ(packed.GetRecordSize(packed.FindRecord("r")), 0u);
}

TEST_F(OrvanePack, DamagedZlibDataStaysInTheBuffer)
{
    makePack("z.pak", 1, {{"r", std::string(300, 'k')}});
    std::vector<unsigned char> bytes = readFile("z.pak");
    // Bytes 30 onward are scrambled, which leaves the header and table intact but damages the
    // compressed data.
    for (size_t i = 30; i < bytes.size(); ++i)
        bytes[i] ^= 0x5a;
    writeFile("z.pak", bytes);
    COrvaneResFile pack;
    ASSERT_TRUE(pack.Open("z.pak"));
    void* entry = pack.FindRecord("r");
    std::vector<char> buffer(300 + 16, '#');
    pack.ReadRecord(entry, buffer.data(), 300);
    // Only the bytes past the requested 300 are checked: nothing may be written beyond the length
    // passed in.
    EXPECT_EQ(std::string(buffer.data() + 300, 16), std::string(16, '#'));
}

TEST_F(OrvanePack, TheManagerSearchesTwoPacksAndIgnoresAThird)
{
    makePack("one.pak", 0, {{"shared", "from one"}, {"a", "A"}});
    makePack("two.pak", 1, {{"shared", "from two"}, {"b", "B"}});
    makePack("three.pak", 0, {{"c", "C"}});
    COrvaneResFile one, two, three;
    ASSERT_TRUE(one.Open("one.pak") && two.Open("two.pak") && three.Open("three.pak"));
    COrvaneResourceManager manager;
    manager.AddResFile(&one);
    // Adding the same pack again does not take a second place, since "b" is still found in two.
    // With one and two held, three is not added until one is removed.
    manager.AddResFile(&one);
    manager.AddResFile(&two);
    manager.AddResFile(&three);

    void* entry = nullptr;
    COrvaneResFile* pack = nullptr;
    int size = -1;
    // Packs are searched in the order added, so "shared" comes from one, with size 8 for "from
    // one".
    manager.FindRecord("shared", &entry, &pack, size);
    EXPECT_EQ(pack, &one);
    EXPECT_EQ(size, 8);
    manager.FindRecord("b", &entry, &pack, size);
    EXPECT_EQ(pack, &two);
    EXPECT_EQ(size, 1);
    manager.FindRecord("c", &entry, &pack, size);
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(pack, &two); // the last pack searched
    EXPECT_EQ(size, 0);

    manager.RemoveResFile(&one);
    manager.FindRecord("shared", &entry, &pack, size);
    EXPECT_EQ(pack, &two);
    manager.FindRecord("a", &entry, &pack, size);
    EXPECT_EQ(entry, nullptr);
    manager.AddResFile(&three);
    manager.FindRecord("c", &entry, &pack, size);
    EXPECT_EQ(pack, &three);
}
