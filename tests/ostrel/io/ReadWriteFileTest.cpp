/*
 * Tests the basic file objects: disk read and write files opened by name, memory read files over a
 * caller's block, and limit read files. A limit read file exposes a stretch of another file,
 * starting at that file's position when the window is created, as a file of its own. Failed opens
 * are expected to return null, and every object obtained is released with drop.
 */
#include "TestSupport.h"
#include "ostrel/io/CLimitReadFile.h"
#include "ostrel/io/CMemoryReadFile.h"
#include "ostrel/io/CReadFile.h"
#include "ostrel/io/CWriteFile.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

using namespace ostrel;
using namespace ostrel::io;

namespace
{
std::string readWhole(IReadFile* f)
{
    // Seeks to 0 first, so the whole file is read whatever the current position; the string is cut
    // to the count actually read.
    std::string s(static_cast<size_t>(f->getSize()), '\0');
    f->seek(0);
    s.resize(static_cast<size_t>(f->read(&s[0], static_cast<u32>(s.size()))));
    return s;
}
} // namespace

TEST(DiskFiles, OpenFailuresGiveNull)
{
    tessim_test::TempDir dir;
    EXPECT_EQ(createReadFile(dir.file("missing").c_str()), nullptr);
    EXPECT_EQ(createReadFile(""), nullptr);
    EXPECT_EQ(createWriteFile("", false), nullptr);
    EXPECT_EQ(createWriteFile(dir.file("no/such/dir/x").c_str(), false), nullptr);

    // A reader built on an empty name is not open, so read gives 0 and seek gives false.
    CReadFile closed("");
    char b[4];
    EXPECT_FALSE(closed.isOpen());
    EXPECT_EQ(closed.read(b, 4), 0);
    EXPECT_FALSE(closed.seek(0));
}

TEST(DiskFiles, EmptyFileAndSizeMeasuredAtOpen)
{
    tessim_test::TempDir dir;
    ASSERT_TRUE(tessim_test::writeAll(dir.file("e"), "", 0));
    IReadFile* f = createReadFile(dir.file("e").c_str());
    ASSERT_NE(f, nullptr);
    char b[4];
    // The size is taken when the file is opened, and an empty file reads 0 bytes.
    EXPECT_EQ(f->getSize(), 0);
    EXPECT_EQ(f->read(b, 4), 0);
    EXPECT_STREQ(f->getFileName(), dir.file("e").c_str());
    f->drop();
}

TEST(DiskFiles, TruncateAndAppend)
{
    tessim_test::TempDir dir;
    const std::string name = dir.file("w.bin");
    IWriteFile* w = createWriteFile(name.c_str(), false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->write("hello", 5), 5);
    // The position advances by the five bytes written.
    EXPECT_EQ(w->getPos(), 5);
    w->drop();

    // true appends, so the file becomes hello followed by !!.
    w = createWriteFile(name.c_str(), true);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->write("!!", 2), 2);
    w->drop();
    IReadFile* r = createReadFile(name.c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(readWhole(r), "hello!!");
    EXPECT_TRUE(r->seek(2));
    // An absolute seek to 2, then a relative seek of 1, leaves the position at 3.
    EXPECT_TRUE(r->seek(1, true));
    EXPECT_EQ(r->getPos(), 3);
    r->drop();

    // false truncates, so a one-byte write leaves a one-byte file.
    w = createWriteFile(name.c_str(), false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->write("x", 1), 1);
    w->drop();
    EXPECT_EQ(tessim_test::readAll(name).size(), 1u);
}

TEST(MemoryFile, SeekReadAndBuffer)
{
    char* block = new char[10];
    std::memcpy(block, "0123456789", 10);
    IReadFile* f = createMemoryReadFile(block, 10, "mem", true); // owns the block
    char b[100];
    EXPECT_TRUE(f->isAllInMemory());
    // Seeking to exactly the size is allowed and then reads nothing; seeking to 11 fails and
    // leaves the position at 10.
    EXPECT_TRUE(f->seek(10));
    EXPECT_EQ(f->read(b, 1), 0);
    EXPECT_FALSE(f->seek(11));
    EXPECT_EQ(f->getPos(), 10);
    EXPECT_FALSE(f->seek(-1)); // before the block: refused
    // A relative -11 from 10 would give -1, so it is refused.
    EXPECT_FALSE(f->seek(-11, true));
    EXPECT_TRUE(f->seek(4));
    // The read is cut to the six bytes left after position 4.
    EXPECT_EQ(f->read(b, 100), 6);
    EXPECT_EQ(std::string(b, 6), "456789");

    f->seek(0);
    f->read(b, 3);
    s32 pos = -1;
    // getBuffer returns the start of the block and reports the current position, 3 after a
    // three-byte read, through pos.
    EXPECT_EQ(f->getBuffer(&pos), block);
    EXPECT_EQ(pos, 3);
    EXPECT_STREQ(f->getFileName(), "mem");
    f->drop();
}

TEST(LimitFile, WindowOntoLargerFile)
{
    char* block = new char[200];
    for (int i = 0; i < 200; ++i)
        block[i] = static_cast<char>(i);
    IReadFile* base = createMemoryReadFile(block, 200, "base", true);
    // The window starts at the base's position at creation, 100.
    base->seek(100);
    IReadFile* w = createLimitReadFile("win", base, 5);
    base->drop(); // the window keeps it alive
    char b[8];
    EXPECT_EQ(w->getPos(), 0);
    EXPECT_EQ(w->getSize(), 5);
    EXPECT_EQ(w->read(b, 8), 5);
    // Bytes hold their index, so the window's bytes are 100 to 104.
    EXPECT_EQ(b[0], 100);
    EXPECT_EQ(b[4], 104);
    EXPECT_EQ(w->getPos(), 5);
    EXPECT_EQ(w->read(b, 8), 0);
    // Seeking to 6 in a 5-byte window fails, as does a negative seek.
    EXPECT_FALSE(w->seek(6));
    EXPECT_FALSE(w->seek(-1));
    EXPECT_TRUE(w->seek(2));
    // From position 2, three bytes, 102 to 104, remain.
    EXPECT_EQ(w->read(b, 8), 3);
    EXPECT_EQ(b[0], 102);
    EXPECT_EQ(b[2], 104);
    EXPECT_TRUE(w->seek(100, true)); // relative moves stop at the window's end
    EXPECT_EQ(w->getPos(), 5);
    EXPECT_STREQ(w->getFileName(), "win");
    w->drop();
}

TEST(LimitFile, TwoWindowsOnOneFileReadAlternately)
{
    tessim_test::TempDir dir;
    ASSERT_TRUE(tessim_test::writeAll(dir.file("d"), "abcdefghij", 10));
    IReadFile* base = createReadFile(dir.file("d").c_str());
    ASSERT_NE(base, nullptr);
    base->seek(0);
    IReadFile* a = createLimitReadFile("a", base, 4);
    base->seek(5);
    IReadFile* b = createLimitReadFile("b", base, 5);
    base->drop();
    std::string sa, sb;
    char c;
    // Both windows share one disk file, starting at 0 and at 5. Alternating one-byte reads still
    // give each window its own bytes, so a read in one is not thrown off by where the other left
    // the shared file. The six rounds use up a's four bytes and b's five.
    for (int i = 0; i < 6; ++i)
    {
        if (a->read(&c, 1) == 1)
            sa += c;
        if (b->read(&c, 1) == 1)
            sb += c;
    }
    EXPECT_EQ(sa, "abcd");
    EXPECT_EQ(sb, "fghij");
    a->drop();
    b->drop();
}
