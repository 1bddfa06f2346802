/*
 * Drives the file system object through mounting ZIP, PAK and folder archives in a temporary
 * folder, and checks which source answers a name and how unmounting changes that. It also covers
 * path helpers, file lists, the XML and memory-file factories, and the confinement of names that
 * come from data files. Each fixture test gets a fresh file system from createFileSystem, held by
 * an intrusive pointer, and its own temporary folder. Tests that move the working folder create a
 * CwdGuard first, so the process folder is restored even when an assertion returns early. Archives
 * are built either by Python scripts run in the temporary folder or by writing files directly.
 */
#include "ArchiveTestHelpers.h"
#include "TestSupport.h"
#include "ostrel/io/CFileList.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/io/CUnZipReader.h"
#include <boost/intrusive_ptr.hpp>
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace ostrel;
using namespace ostrel::io;
using archive_test::runPython;

namespace
{
// Restores the process's working folder when a test has changed it.
struct CwdGuard
{
    // Falls back to the root folder when getcwd fails, for example on a path longer than the
    // 4096-byte buffer, so the destructor always has a folder to return to.
    CwdGuard()
    {
        char buf[4096];
        saved = getcwd(buf, sizeof(buf)) ? buf : "/";
    }
    ~CwdGuard()
    {
        // A failed return aborts the whole run, since later tests would otherwise run in whatever
        // folder this test left behind.
        if (chdir(saved.c_str()) != 0) std::abort();
    }
    std::string saved;
};

// Opens a name through the file system's full lookup and returns its whole text, or <null> when no
// source provides it, so one string comparison shows which source won.
std::string readName(IFileSystem* fs, const char* name)
{
    IReadFile* f = fs->createAndOpenFile(name);
    if (!f) return "<null>";
    std::string s(static_cast<size_t>(f->getSize()), '\0');
    // The string is cut to the count that read returns, so a short read gives a shorter result
    // instead of trailing zero bytes.
    s.resize(static_cast<size_t>(f->read(&s[0], static_cast<u32>(s.size()))));
    f->drop();
    return s;
}

// Resolves links and relative parts so expectations match the folder the file system reports.
// Returns an empty string when the path cannot be resolved; the buffer that realpath allocates for
// a null second argument is released with free.
std::string realPath(const std::string& p)
{
    char* r = realpath(p.c_str(), nullptr);
    std::string s = r ? r : "";
    std::free(r);
    return s;
}

class FileSystem : public ::testing::Test
{
protected:
    void SetUp() override { fs = createFileSystem(); }
    tessim_test::TempDir dir;
    boost::intrusive_ptr<IFileSystem> fs;
};
} // namespace

// intrusive_ptr adds a reference when it adopts a raw pointer, so a count of one means
// createFileSystem returned the object holding no reference of its own.
TEST_F(FileSystem, HeldByIntrusivePointerFromZero)
{
    EXPECT_EQ(fs->getReferenceCount(), 1); // the pointer's reference is the only one
}

TEST_F(FileSystem, ArchivesShadowEachOtherAndTheDisk)
{
    CwdGuard cwd;
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(dir.path().c_str()));
    // one.zip holds a.txt and sub/only1.txt, and two.zip holds A.TXT and b.txt. p.pak has its
    // directory at offset 15 with length 64, and one entry, a.txt, covering the three bytes pak at
    // offset 12. Both folder and the working folder hold an a.txt and a c.txt with different text.
    ASSERT_TRUE(runPython(dir, R"(
with zipfile.ZipFile('one.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('a.txt', b'one')
    z.writestr('sub/only1.txt', b'only in one')
with zipfile.ZipFile('two.zip', 'w') as z:
    z.writestr('A.TXT', b'two')
    z.writestr('b.txt', b'two b')
pak = bytearray(b'PACK') + struct.pack('<II', 12 + 3, 64)
pak += b'pak'
pak += b'a.txt'.ljust(56, b'\0') + struct.pack('<II', 12, 3)
open('p.pak', 'wb').write(pak)
os.mkdir('folder')
open('folder/a.txt', 'w').write('folder')
open('folder/c.txt', 'w').write('folder c')
open('a.txt', 'w').write('disk')
open('c.txt', 'w').write('disk c')
)"));
    // Before anything is mounted, only the disk can answer.
    EXPECT_EQ(readName(fs.get(), "a.txt"), "disk");
    // Mounted folder first and ZIPs last, the reverse of the lookup order checked below.
    EXPECT_TRUE(fs->addFolderFileArchive("folder", true, true));
    EXPECT_TRUE(fs->addPakFileArchive("p.pak", true, true));
    EXPECT_TRUE(fs->addZipFileArchive("one.zip", true, true));
    EXPECT_TRUE(fs->addZipFileArchive("two.zip", true, true));

    // Earlier-mounted ZIPs first, then PAKs, then folders, then the disk, whatever the mounting order.
    EXPECT_EQ(readName(fs.get(), "a.txt"), "one");
    // only1.txt lies under sub/ in one.zip yet opens by its bare name.
    EXPECT_EQ(readName(fs.get(), "only1.txt"), "only in one");
    EXPECT_EQ(readName(fs.get(), "b.txt"), "two b");
    // c.txt exists in the folder and on the disk but in no archive, so the folder wins.
    EXPECT_EQ(readName(fs.get(), "c.txt"), "folder c");
    EXPECT_TRUE(fs->existFile("only1.txt"));
    // existFile accepts both a C string and a core::stringc.
    EXPECT_TRUE(fs->existFile(core::stringc("c.txt")));
    EXPECT_FALSE(fs->existFile("nowhere.txt"));

    // Removing a name that was never mounted returns false and leaves the lookup unchanged.
    EXPECT_FALSE(fs->removeFileArchive("three.zip"));
    EXPECT_TRUE(fs->removeFileArchive("one.zip"));
    // With one.zip gone, two.zip answers a.txt from its A.TXT entry, so that lookup ignores case.
    EXPECT_EQ(readName(fs.get(), "a.txt"), "two");
    // only1.txt existed only in one.zip, so nothing answers it any more.
    EXPECT_EQ(readName(fs.get(), "only1.txt"), "<null>");
    EXPECT_TRUE(fs->removeFileArchive("two.zip"));
    EXPECT_EQ(readName(fs.get(), "a.txt"), "pak");
    EXPECT_TRUE(fs->removeFileArchive("p.pak"));
    EXPECT_EQ(readName(fs.get(), "a.txt"), "folder");
    EXPECT_FALSE(fs->removeFileArchive("folder")); // folders are removed by their base name
    // The trailing slash matches the base name a folder archive keeps, which
    // FolderArchiveNamesAndContainment shows as data/ for a mount of data.
    EXPECT_TRUE(fs->removeFileArchive("folder/"));
    // Once every archive is gone, both names fall back to the disk again.
    EXPECT_EQ(readName(fs.get(), "a.txt"), "disk");
    EXPECT_EQ(readName(fs.get(), "c.txt"), "disk c");
}

TEST_F(FileSystem, MountFailuresAndArchiveInsideArchive)
{
    CwdGuard cwd;
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(dir.path().c_str()));
    // outer.zip stores inner.zip as a member, and plain.txt is plain text.
    ASSERT_TRUE(runPython(dir, R"(
inner = io.BytesIO()
with zipfile.ZipFile(inner, 'w') as z:
    z.writestr('deep.txt', b'deep')
with zipfile.ZipFile('outer.zip', 'w') as z:
    z.writestr('inner.zip', inner.getvalue())
open('plain.txt', 'w').write('not a zip')
)"));
    // Names that exist nowhere fail for both archive kinds.
    EXPECT_FALSE(fs->addZipFileArchive("missing.zip"));
    EXPECT_FALSE(fs->addPakFileArchive("missing.pak"));
    EXPECT_TRUE(fs->addZipFileArchive("plain.txt")); // mounts an empty archive
    EXPECT_TRUE(fs->addZipFileArchive("outer.zip"));
    // inner.zip exists only inside outer.zip, so this mount reaches it through the archives
    // already mounted.
    EXPECT_TRUE(fs->addZipFileArchive("inner.zip"));
    EXPECT_EQ(readName(fs.get(), "deep.txt"), "deep");
    // Removing the nested archive by its own name unmounts it, and its member becomes unreachable.
    EXPECT_TRUE(fs->removeFileArchive("inner.zip"));
    EXPECT_EQ(readName(fs.get(), "deep.txt"), "<null>");
}

TEST_F(FileSystem, FolderArchiveNamesAndContainment)
{
    CwdGuard cwd;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_EQ(mkdir("data", 0755), 0);
    ASSERT_TRUE(tessim_test::writeAll(dir.file("data/A.PNG"), "png", 3));
    ASSERT_TRUE(tessim_test::writeAll(dir.file("secret.txt"), "secret", 6));

    const struct
    {
        const char* mounted;
        const char* base;
    } names[] = {{"data", "data/"}, {"data/", "data/"}, {"data\\", "data\\"}};
    for (const auto& n : names)
    {
        CUnZipReader r(fs.get(), n.mounted, true, true);
        EXPECT_STREQ(r.getBaseName().c_str(), n.base);
    }

    CUnZipReader* r = new CUnZipReader(fs.get(), "data", true, true);
    IReadFile* f = r->openFile("A.PNG");
    ASSERT_NE(f, nullptr);
    // The opened file reports the name as asked, not joined onto the folder.
    EXPECT_STREQ(f->getFileName(), "A.PNG");
    f->drop();
    EXPECT_EQ(r->openFile("a.png"), nullptr); // the path is used byte for byte
    // findFile returns 1 for the one file in the folder and -1 for a name it lacks.
    EXPECT_EQ(r->findFile("A.PNG"), 1);
    EXPECT_EQ(r->findFile("nope"), -1);

    // A name that climbs out is no member of the folder: not opened, and nothing to warn about here.
    tessim_test::RecordingLogger log;
    // Four ways out of the folder: a plain .., two levels up from one level down, .. after ./, and
    // .. after a leading slash.
    for (const char* escape : {"../secret.txt", "x/../../secret.txt", "./../secret.txt", "/../secret.txt"})
    {
        EXPECT_EQ(r->openFile(escape), nullptr) << escape;
    }
    // The refusals above left no message in the logger.
    EXPECT_TRUE(log.messages.empty());
    ASSERT_EQ(mkdir("data/sub", 0755), 0);
    f = r->openFile("sub/../A.PNG"); // climbing back inside the folder is fine
    EXPECT_NE(f, nullptr);
    if (f) f->drop();
    // The heap reader is released with drop; the readers in the loop above were stack objects.
    r->drop();
}

TEST_F(FileSystem, EmptyFolderPathMountsTheWorkingFolder)
{
    CwdGuard cwd;
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(dir.path().c_str()));
    ASSERT_TRUE(tessim_test::writeAll(dir.file("bundle.txt"), "bundle", 6));
    // An empty path gives, as base name, the resolved working folder with a trailing slash.
    CUnZipReader r(fs.get(), "", true, true);
    EXPECT_EQ(std::string(r.getBaseName().c_str()), realPath(dir.path()) + "/");
    IReadFile* f = r.openFile("bundle.txt");
    ASSERT_NE(f, nullptr);
    f->drop();

    // Mounting the empty name through the file system also works, and names below the working
    // folder resolve through it.
    ASSERT_TRUE(fs->addFolderFileArchive("", true, true));
    EXPECT_EQ(readName(fs.get(), "bundle.txt"), "bundle");
    // A name at the file-system root is not looked up there by this archive.
    if (access("/etc/hostname", R_OK) == 0)
    {
        // The check runs only where /etc/hostname is readable, so a null result comes from the
        // archive declining the name, not from a missing file.
        EXPECT_EQ(r.openFile("etc/hostname"), nullptr);
    }
}

TEST_F(FileSystem, PathHelpers)
{
    const struct
    {
        const char* name;
        const char* dir;
    } dirs[] = {{"a/b\\c.txt", "a/b"}, {"c.txt", "."}, {"/c.txt", ""}, {"a\\b/c", "a\\b"}, {"", "."}};
    // getFileDir cuts at whichever separator comes last: a/b\c.txt gives a/b, and a\b/c gives a\b.
    // A name with no separator gives ., and a separator at position 0 gives the empty string.
    for (const auto& c : dirs)
        EXPECT_STREQ(fs->getFileDir(c.name).c_str(), c.dir) << c.name;

    const struct
    {
        const char* name;
        bool keep;
        const char* base;
    } bases[] = {
        {"dir/file.tar.gz", false, "file.tar"},
        {"dir/file.tar.gz", true, "file.tar.gz"},
        {"a.b/c", false, "c"},
        {"dir/.cfg", false, ""},
        {"dir/.cfg", true, ".cfg"},
        {"file.txt", false, "file"},
        {"file", false, "file"},
        {"x\\y\\z.png", false, "z"},
        {"dir/", false, ""},
    };
    // getFileBasename drops everything up to the last separator, then, unless keep is true,
    // removes the text from the last dot. So file.tar.gz gives file.tar, a.b/c keeps c because its
    // dot lies in the folder part, dir/.cfg becomes empty, and dir/ gives empty.
    for (const auto& c : bases)
        EXPECT_STREQ(fs->getFileBasename(c.name, c.keep).c_str(), c.base) << c.name << " keep=" << c.keep;
}

TEST_F(FileSystem, WorkingDirectoryAndAbsolutePaths)
{
    CwdGuard cwd;
    // Changing to a folder that does not exist fails.
    EXPECT_FALSE(fs->changeWorkingDirectoryTo(dir.file("missing").c_str()));
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(dir.path().c_str()));
    const c8* wd = fs->getWorkingDirectory();
    // The reported folder is the resolved one, so it is compared against realPath.
    EXPECT_EQ(std::string(wd), realPath(dir.path()));
    EXPECT_EQ(fs->getWorkingDirectory(), wd); // the same buffer each time

    // The relative mkdir lands in the temporary folder, which shows that changeWorkingDirectoryTo
    // moved the process's folder too.
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_TRUE(tessim_test::writeAll(dir.file("f.txt"), "f", 1));
    const std::string root = realPath(dir.path());
    const struct
    {
        const char* name;
        std::string expected;
    } cases[] = {
        {"f.txt", root + "/f.txt"},
        {"sub/../f.txt", root + "/f.txt"},
        {"./sub", root + "/sub"},
        {"missing.txt", "missing.txt"},
    };
    // getAbsolutePath resolves existing names against the working folder and removes .. and .
    // parts; missing.txt, which does not exist, comes back unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(std::string(fs->getAbsolutePath(c.name).c_str()), c.expected) << c.name;
}

TEST_F(FileSystem, FileListOrderAndFullNames)
{
    CwdGuard cwd;
    ASSERT_TRUE(fs->changeWorkingDirectoryTo(dir.path().c_str()));
    {
        // Even an empty folder lists one entry, .., marked as a folder. Index 1 is past the end,
        // and each accessor answers null or false there instead of failing.
        CFileList* empty = fs->createFileList();
        ASSERT_EQ(empty->getFileCount(), 1);
        EXPECT_STREQ(empty->getFileName(0), "..");
        EXPECT_TRUE(empty->isDirectory(0));
        EXPECT_EQ(empty->getFileName(1), nullptr);
        EXPECT_FALSE(empty->isDirectory(1));
        EXPECT_EQ(empty->getFullFileName(1), nullptr);
        empty->drop();
    }
    ASSERT_EQ(mkdir("b", 0755), 0);
    ASSERT_EQ(mkdir("A", 0755), 0);
    ASSERT_TRUE(tessim_test::writeAll(dir.file("c.txt"), "c", 1));
    ASSERT_TRUE(tessim_test::writeAll(dir.file("B.txt"), "b", 1));
    CFileList* list = fs->createFileList();
    // Plain byte order would put B.txt before b, so the list orders names differently; the first
    // three entries are the folders.
    const char* expected[] = {"..", "A", "b", "B.txt", "c.txt"};
    ASSERT_EQ(list->getFileCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(list->getFileName(i), expected[i]) << i;
        EXPECT_EQ(list->isDirectory(i), i < 3) << i;
    }
    const std::string root = realPath(dir.path());
    // The full name is the resolved working folder, a slash, and the entry name.
    EXPECT_EQ(std::string(list->getFullFileName(4)), root + "/c.txt");
    list->drop();

    // At the root, full names must not gain a doubled slash; only the first entry other than .. is
    // checked.
    ASSERT_TRUE(fs->changeWorkingDirectoryTo("/"));
    list = fs->createFileList();
    for (s32 i = 0; i < list->getFileCount(); ++i)
        if (std::string(list->getFileName(i)) != "..")
        {
            EXPECT_EQ(std::string(list->getFullFileName(i)), std::string("/") + list->getFileName(i));
            break;
        }
    list->drop();
}

TEST_F(FileSystem, XmlFactories)
{
    EXPECT_EQ(fs->createXMLReader(dir.file("missing.xml").c_str()), nullptr);
    EXPECT_EQ(fs->createXMLReaderUTF8(dir.file("missing.xml").c_str()), nullptr);
    // A null file gives a null reader, like a missing name.
    EXPECT_EQ(fs->createXMLReader(static_cast<IReadFile*>(nullptr)), nullptr);
    ASSERT_TRUE(tessim_test::writeAll(dir.file("empty.xml"), "", 0));
    IXMLReader* r = fs->createXMLReader(dir.file("empty.xml").c_str());
    ASSERT_NE(r, nullptr);
    // An empty file still gives a reader, but its first read returns false since there is no node.
    EXPECT_FALSE(r->read());
    r->drop();
    // A writer cannot be created where the folders on the path do not exist.
    EXPECT_EQ(fs->createXMLWriter(dir.file("no/such/folder/x.xml").c_str()), nullptr);

    IXMLWriter* w = fs->createXMLWriter(dir.file("w.xml").c_str());
    ASSERT_NE(w, nullptr);
    w->writeXMLHeader();
    w->writeElement(L"root", true, L"v", L"1.5");
    w->drop(); // closes the file
    IXMLReaderUTF8* n = fs->createXMLReaderUTF8(dir.file("w.xml").c_str());
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(n->read());
    // The first node read back is the header from writeXMLHeader, reported as EXN_UNKNOWN; the
    // element root follows it.
    EXPECT_EQ(n->getNodeType(), EXN_UNKNOWN);
    ASSERT_TRUE(n->read());
    EXPECT_STREQ(n->getNodeName(), "root");
    // Attribute 0 is v, whose text 1.5 is parsed back as a float.
    EXPECT_FLOAT_EQ(n->getAttributeValueAsFloat(0), 1.5f);
    n->drop();

    char* block = new char[3]{'a', 'b', 'c'};
    // A null block gives no memory file.
    EXPECT_EQ(fs->createMemoryReadFile(nullptr, 3, "x"), nullptr);
    IReadFile* m = fs->createMemoryReadFile(block, 3, "x", true);
    ASSERT_NE(m, nullptr);
    m->drop();
}

TEST(FileSystemAttributes, CreateEmptyAttributesGivesAFreshSet)
{
    auto fs = ostrel::io::createFileSystem();
    ostrel::io::IAttributes* a = fs->createEmptyAttributes();
    ASSERT_NE(a, nullptr);
    // A fresh set holds no attributes, then stores and returns an added int.
    EXPECT_EQ(a->getAttributeCount(), 0);
    a->addInt("n", 7);
    EXPECT_EQ(a->getInt("n"), 7);
    a->drop();
}

// Names from data files reach the mounted folders and, below the working folder, the disk; the
// program's own names may go anywhere.
TEST_F(FileSystem, DataNamesStayInsideTheMountedFoldersAndTheWorkingFolder)
{
    CwdGuard cwd;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_EQ(mkdir("work", 0755), 0);
    ASSERT_EQ(mkdir("work/data", 0755), 0);
    ASSERT_EQ(mkdir("work/sub", 0755), 0);
    ASSERT_TRUE(tessim_test::writeAll(dir.file("work/data/inside.txt"), "in", 2));
    ASSERT_TRUE(tessim_test::writeAll(dir.file("work/below.txt"), "below", 5));
    ASSERT_TRUE(tessim_test::writeAll(dir.file("secret.txt"), "secret", 6));
    ASSERT_EQ(chdir("work"), 0);
    // Only work/data is mounted, and the working folder is now work, so secret.txt sits one level
    // above it.
    ASSERT_TRUE(fs->addFolderFileArchive("data"));

    const struct
    {
        const char* name;
        const char* data; // what a data name opens; "<null>" when refused
    } cases[] = {
        {"inside.txt", "in"},          // from the mounted folder
        {"below.txt", "below"},        // from the disk, below the working folder
        {"sub/../below.txt", "below"}, // climbing back down is fine
        {"../secret.txt", "<null>"},   {"data/../../secret.txt", "<null>"}, {"./../secret.txt", "<null>"},
    };
    for (const auto& c : cases)
    {
        // Each case gets its own logger, so the check below sees only that name's messages. A
        // refused name must log the outside-the-mounted-folders message, and an accepted name must
        // not.
        tessim_test::RecordingLogger log;
        IReadFile* f = fs->createAndOpenDataFile(c.name);
        std::string got = "<null>";
        if (f)
        {
            got.assign(static_cast<size_t>(f->getSize()), '\0');
            f->read(&got[0], static_cast<u32>(got.size()));
            f->drop();
        }
        EXPECT_EQ(got, c.data) << c.name;
        EXPECT_EQ(log.contains("reaches outside the mounted folders"), got == "<null>") << c.name;
    }
    const std::string absolute = dir.file("secret.txt");
    // An absolute name is refused as data even though the file exists.
    EXPECT_EQ(fs->createAndOpenDataFile(absolute.c_str()), nullptr);
    // The program's own names are not data.
    EXPECT_EQ(readName(fs.get(), "../secret.txt"), "secret");
    EXPECT_EQ(readName(fs.get(), absolute.c_str()), "secret");

    for (const char* name : {"a", "a/b", "./a", "a/../b", "a//b", "a/./../b"})
        EXPECT_TRUE(isContainedDataPath(name)) << name;
    for (const char* name : {"", "/a", "..", "../a", "a/../..", "a/../../b", "./.."})
        EXPECT_FALSE(isContainedDataPath(name)) << name;
    EXPECT_FALSE(isContainedDataPath(nullptr));
}
