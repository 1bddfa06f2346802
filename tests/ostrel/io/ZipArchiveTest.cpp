/*
 * Tests CZipReader on archives built by Python's zipfile through runPython in a temporary folder,
 * on byte-patched copies of those archives, and on one archive made by the zip tool. openZip opens
 * the file, hands it to a new reader and drops its own reference, so the reader is the only
 * holder. openAndRead returns "<null>" when openFile fails, which keeps a failure apart from empty
 * content. RecordingLogger captures the reader's messages so a test can check the text, hint and
 * level of each refusal.
 */
#include "ArchiveTestHelpers.h"
#include "TestSupport.h"
#include "ostrel/io/CMemoryReadFile.h"
#include "ostrel/io/CReadFile.h"
#include "ostrel/io/CZipReader.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

using namespace ostrel;
using namespace ostrel::io;
using archive_test::runPython;

namespace
{
// A python stream `w` that collects what is written to it and cannot seek, so that zipfile puts every
// member's sizes after its data (flag bit 3); the bytes are in w.b.
const char* const kUnseekableStream = R"(
class W(io.RawIOBase):
    def __init__(s): s.b = bytearray()
    def writable(s): return True
    def write(s, d): s.b += d; return len(d)
    def seekable(s): return False
w = W()
)";

std::string contentOf(IReadFile* f)
{
    // Sizes the buffer from getSize, reads once, then shrinks it to the bytes actually read; a
    // zero-size file skips the read.
    std::string s(static_cast<size_t>(f->getSize()), '\0');
    if (!s.empty()) s.resize(static_cast<size_t>(f->read(&s[0], static_cast<u32>(s.size()))));
    return s;
}

CZipReader* openZip(const std::string& path, bool ignoreCase, bool ignorePaths)
{
    IReadFile* f = createReadFile(path.c_str());
    if (!f) return nullptr;
    // The reader is built over any file that opens, even one that is not an archive, so null here
    // only means the open failed.
    CZipReader* z = new CZipReader(f, ignoreCase, ignorePaths);
    f->drop();
    return z;
}

std::string openAndRead(CZipReader* z, const char* name)
{
    IReadFile* f = z->openFile(name);
    if (!f) return "<null>";
    std::string s = contentOf(f);
    f->drop();
    return s;
}

// Patches little-endian 32-bit field at offset of the file.
void patch32(const std::string& path, size_t offset, u32 value)
{
    std::vector<unsigned char> b = tessim_test::readAll(path);
    ASSERT_GE(b.size(), offset + 4);
    for (int i = 0; i < 4; ++i)
        b[offset + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    ASSERT_TRUE(tessim_test::writeAll(path, b.data(), b.size()));
}

void copyFile(const std::string& from, const std::string& to)
{
    const std::vector<unsigned char> b = tessim_test::readAll(from);
    ASSERT_TRUE(tessim_test::writeAll(to, b.data(), b.size()));
}

class ZipArchive : public ::testing::Test
{
protected:
    tessim_test::TempDir dir;
};
} // namespace

TEST_F(ZipArchive, StoredAndDeflatedMembersReadBack)
{
    ASSERT_TRUE(runPython(dir, R"(
with zipfile.ZipFile('a.zip', 'w') as z:
    z.writestr('Data/stored.txt', b'plain bytes', compress_type=zipfile.ZIP_STORED)
    z.writestr('Data/Deflated.TXT', b'squeeze me ' * 200, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('empty.bin', b'', compress_type=zipfile.ZIP_DEFLATED)
)"));
    // Ignore case and ignore paths are both on, so "stored.txt" matches "Data/stored.txt".
    CZipReader* z = openZip(dir.file("a.zip"), true, true);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->getFileCount(), 3);

    IReadFile* s = z->openFile("stored.txt");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isAllInMemory()); // a window onto the archive
    EXPECT_STREQ(s->getFileName(), "stored.txt");
    EXPECT_EQ(contentOf(s), "plain bytes");

    IReadFile* d = z->openFile("deflated.txt");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isAllInMemory());
    EXPECT_STREQ(d->getFileName(), "data/deflated.txt"); // the full, lower-cased name
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += "squeeze me ";
    EXPECT_EQ(contentOf(d), expected);
    z->drop(); // files outlive the reader
    EXPECT_TRUE(s->seek(0));
    EXPECT_EQ(contentOf(s), "plain bytes");
    s->drop();
    d->drop();
}

TEST_F(ZipArchive, IgnoreCaseAndIgnorePathsLookups)
{
    ASSERT_TRUE(runPython(dir, R"(
with zipfile.ZipFile('t.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('Data/Tex.PNG', b'png')
    z.writestr('Data/', b'')
)"));
    struct Case
    {
        bool ignoreCase, ignorePaths;
        const char* request;
        bool found;
    } cases[] = {
        {true, true, "tex.png", true},          {true, true, "TEX.PNG", true},
        {true, true, "x/tex.png", true},        {true, true, "x\\tex.png", true},
        {true, true, "/tex.png", false},        {false, false, "Data/Tex.PNG", true},
        {false, false, "Tex.PNG", false},       {false, false, "data/tex.png", false},
        {false, false, "Data\\Tex.PNG", false}, {true, false, "DATA/TEX.PNG", true},
        {false, true, "Tex.PNG", true},         {false, true, "tex.png", false},
    };
    for (const Case& c : cases)
    {
        CZipReader* z = openZip(dir.file("t.zip"), c.ignoreCase, c.ignorePaths);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->findFile(c.request) != -1, c.found)
            << c.request << " case=" << c.ignoreCase << " paths=" << c.ignorePaths;
        z->drop();
    }
    // The directory entry gets an empty simple name under ignore paths.
    CZipReader* z = openZip(dir.file("t.zip"), true, true);
    EXPECT_NE(z->findFile(""), -1);
    z->drop();
}

TEST_F(ZipArchive, SameSimpleNameInTwoFoldersOpensTheOneSortedFirst)
{
    ASSERT_TRUE(runPython(dir, R"(
with zipfile.ZipFile('d.zip', 'w') as z:
    z.writestr('a/x.txt', b'from a')
    z.writestr('b/x.txt', b'from b')
)"));
    CZipReader* z = openZip(dir.file("d.zip"), true, true);
    const std::string got = openAndRead(z, "x.txt");
    // Equal simple names: the heap sort swaps the root of a two-entry heap to the end, so the
    // member stored second comes first in the sorted list and is the one found.
    EXPECT_EQ(got, "from b");
    EXPECT_EQ(openAndRead(z, "x.txt"), got); // always the same one
    z->drop();
}

TEST_F(ZipArchive, UnsupportedMethodIsRefusedOthersStillOpen)
{
    // bz.txt uses bzip2, which the reader refuses on open; ok.txt in the same archive is
    // unaffected.
    ASSERT_TRUE(runPython(dir, R"(
with zipfile.ZipFile('m.zip', 'w') as z:
    z.writestr('bz.txt', b'bzip2 data' * 10, compress_type=zipfile.ZIP_BZIP2)
    z.writestr('ok.txt', b'fine', compress_type=zipfile.ZIP_DEFLATED)
)"));
    tessim_test::RecordingLogger log;
    CZipReader* z = openZip(dir.file("m.zip"), true, true);
    EXPECT_EQ(z->openFile("bz.txt"), nullptr);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.back().text, "file has unsupported compression method.");
    EXPECT_EQ(log.messages.back().hint, "bz.txt");
    EXPECT_EQ(log.messages.back().level, ELL_ERROR);
    EXPECT_EQ(openAndRead(z, "ok.txt"), "fine");
    z->drop();
}

TEST_F(ZipArchive, NotAnArchiveOrEmptyGivesNoEntries)
{
    ASSERT_TRUE(tessim_test::writeAll(dir.file("empty.zip"), "", 0));
    ASSERT_TRUE(tessim_test::writeAll(dir.file("text.zip"), "just some text", 14));
    // Neither file is an archive, yet a reader is still built; it simply lists no entries.
    for (const char* name : {"empty.zip", "text.zip"})
    {
        CZipReader* z = openZip(dir.file(name), true, true);
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->getFileCount(), 0);
        EXPECT_EQ(z->openFile("anything"), nullptr);
        z->drop();
    }
}

TEST_F(ZipArchive, IsValidReadsAtPositionAndRewinds)
{
    // The value-initialised block is all zeros except the signature at offset 10. The final true
    // hands the buffer to the memory file.
    char* block = new char[20]();
    std::memcpy(block + 10, "PK\x03\x04", 4);
    IReadFile* f = createMemoryReadFile(block, 20, "m", true);
    f->seek(10);
    EXPECT_TRUE(CZipReader::isValid(f));
    // isValid checks the signature at the current position and then seeks to 0, not back to where
    // it started.
    EXPECT_EQ(f->getPos(), 0);
    EXPECT_FALSE(CZipReader::isValid(f)); // bytes 0..3 are zero
    f->drop();
}

TEST_F(ZipArchive, DataDescriptorMembersAreWalked)
{
    // Written to a stream that cannot seek, so every member carries its sizes after the data (flag bit 3).
    ASSERT_TRUE(runPython(dir, std::string(kUnseekableStream) + R"(
with zipfile.ZipFile(w, 'w') as z:
    z.writestr(zipfile.ZipInfo('one.txt'), b'first member ' * 50, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo('two.txt'), b'stored member', compress_type=zipfile.ZIP_STORED)
    z.writestr(zipfile.ZipInfo('three.txt'), b'third', compress_type=zipfile.ZIP_DEFLATED)
b = bytes(w.b)
assert struct.unpack('<H', b[6:8])[0] & 8
open('dd.zip', 'wb').write(b)
)"));
    // Each member's sizes follow its data, so the reader must walk each member to find where the
    // next begins.
    CZipReader* z = openZip(dir.file("dd.zip"), true, true);
    ASSERT_EQ(z->getFileCount(), 3);
    std::string first;
    for (int i = 0; i < 50; ++i)
        first += "first member ";
    EXPECT_EQ(openAndRead(z, "one.txt"), first);
    EXPECT_EQ(openAndRead(z, "two.txt"), "stored member");
    EXPECT_EQ(openAndRead(z, "three.txt"), "third");
    z->drop();
}

TEST_F(ZipArchive, DataDescriptorThatCannotBeWalkedIsRefused)
{
    // A deflate stream cut short: the walk cannot find where the member ends.
    ASSERT_TRUE(runPython(dir, std::string(kUnseekableStream) + R"(
with zipfile.ZipFile(w, 'w') as z:
    z.writestr(zipfile.ZipInfo('one.txt'), os.urandom(3000), compress_type=zipfile.ZIP_DEFLATED)
open('cut.zip', 'wb').write(bytes(w.b)[:1000])
)"));
    tessim_test::RecordingLogger log;
    // The first 1000 bytes stop inside the deflate data of random input, so the end of the member
    // is never found.
    CZipReader* z = openZip(dir.file("cut.zip"), true, true);
    EXPECT_EQ(z->getFileCount(), 0);
    EXPECT_TRUE(log.contains("data descriptor"));
    z->drop();
}

TEST_F(ZipArchive, NameLongerThanBufferStopsTheScanWithAMessage)
{
    ASSERT_TRUE(runPython(dir, R"(
with zipfile.ZipFile('long.zip', 'w') as z:
    z.writestr('first.txt', b'1')
    z.writestr('n' * 1500, b'2')
    z.writestr('after.txt', b'3')
)"));
    tessim_test::RecordingLogger log;
    // The 1500-character name stops the scan at the second member, so after.txt is lost as well as
    // the long name.
    CZipReader* z = openZip(dir.file("long.zip"), true, true);
    EXPECT_EQ(z->getFileCount(), 1);
    EXPECT_EQ(openAndRead(z, "first.txt"), "1");
    EXPECT_TRUE(log.contains("name too long"));
    EXPECT_TRUE(log.hasLevel(ELL_ERROR));
    z->drop();
}

TEST_F(ZipArchive, SizesNegativeOrPastTheEndStopTheScan)
{
    ASSERT_TRUE(runPython(dir, R"(
with zipfile.ZipFile('s.zip', 'w') as z:
    z.writestr('first.txt', b'1111')
    z.writestr('second.txt', b'2222')
)"));
    // The second local header starts after the first: 30 + 9 (name) + 4 (data).
    const size_t second = 30 + 9 + 4;
    // The patch lands at 43 + 18 = 61, the compressed size of second.txt. The first two values are
    // negative as signed 32-bit numbers, and 100000 runs past the file's end; each stops the scan
    // before second.txt.
    const u32 sizes[] = {0xFFFFFFF0u, 0x80000000u, 100000u};
    for (u32 bad : sizes)
    {
        copyFile(dir.file("s.zip"), dir.file("bad.zip"));
        patch32(dir.file("bad.zip"), second + 18, bad);
        tessim_test::RecordingLogger log;
        CZipReader* z = openZip(dir.file("bad.zip"), true, true);
        EXPECT_EQ(z->getFileCount(), 1) << bad;
        EXPECT_EQ(openAndRead(z, "first.txt"), "1111");
        EXPECT_TRUE(log.contains("past the end")) << bad;
        z->drop();
    }
    // A stored member whose uncompressed size claims more than its data is refused when opened.
    copyFile(dir.file("s.zip"), dir.file("bad.zip"));
    // Offset 22 is first.txt's uncompressed size; its 4 stored bytes now claim 0x7FFFFFFF.
    patch32(dir.file("bad.zip"), 22, 0x7FFFFFFFu);
    tessim_test::RecordingLogger log;
    CZipReader* z = openZip(dir.file("bad.zip"), true, true);
    EXPECT_EQ(z->getFileCount(), 2);
    EXPECT_EQ(z->openFile("first.txt"), nullptr);
    EXPECT_TRUE(log.hasLevel(ELL_ERROR));
    EXPECT_EQ(openAndRead(z, "second.txt"), "2222");
    z->drop();
}

TEST_F(ZipArchive, MemberThatFailsToInflateIsRefused)
{
    // start skips the 30-byte header and the 5-character name "m.bin". The three copies ruin m.bin
    // three ways: its compressed data is overwritten with 0xFF bytes, its uncompressed size grows
    // by 100, or that size is set to 0x7FFFFF00. Every copy must still open ok.txt.
    ASSERT_TRUE(runPython(dir, R"(
data = bytes(range(256)) * 40
with zipfile.ZipFile('good.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('m.bin', data)
    z.writestr('ok.txt', b'still fine')
b = bytearray(open('good.zip', 'rb').read())
csize, usize = struct.unpack('<II', b[18:26])
start = 30 + 5
garbage = bytearray(b)
garbage[start:start + csize] = b'\xff' * csize
open('garbage.zip', 'wb').write(garbage)
bigger = bytearray(b)
bigger[22:26] = struct.pack('<I', usize + 100)
open('bigger.zip', 'wb').write(bigger)
huge = bytearray(b)
huge[22:26] = struct.pack('<I', 0x7fffff00)
open('huge.zip', 'wb').write(huge)
)"));
    for (const char* name : {"garbage.zip", "bigger.zip", "huge.zip"})
    {
        tessim_test::RecordingLogger log;
        CZipReader* z = openZip(dir.file(name), true, true);
        EXPECT_EQ(z->openFile("m.bin"), nullptr) << name;
        ASSERT_FALSE(log.messages.empty()) << name;
        EXPECT_EQ(log.messages.back().text, "Error decompressing") << name;
        EXPECT_EQ(log.messages.back().hint, "m.bin");
        EXPECT_EQ(openAndRead(z, "ok.txt"), "still fine") << name;
        z->drop();
    }
}

TEST_F(ZipArchive, ArchiveFromZipCommandLineTool)
{
    ASSERT_TRUE(tessim_test::writeAll(dir.file("x.txt"), "from the zip tool", 17));
    ASSERT_TRUE(tessim_test::writeAll(dir.file("y.txt"), "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", 34));
    // -0 stores y.txt; x.txt uses the tool's default method. A failing command skips the test
    // instead of failing it.
    const std::string cmd = "cd '" + dir.path() + "' && zip -q tool.zip x.txt && zip -q -0 tool.zip y.txt";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "zip command not available";
    // Exact lookups: no folder stripping and no case folding.
    CZipReader* z = openZip(dir.file("tool.zip"), false, false);
    EXPECT_EQ(openAndRead(z, "x.txt"), "from the zip tool");
    EXPECT_EQ(openAndRead(z, "y.txt"), "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy");
    z->drop();
}
