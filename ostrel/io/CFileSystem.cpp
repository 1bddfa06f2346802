/*
 * Implements the file system front end. Archive readers of three kinds (zip, pak and folder) are
 * kept in separate lists. Every open or existence check asks them in that order, oldest mounted
 * first within each list, before falling back to the disk. Each mounted reader is held by one
 * reference, which removeFileArchive or the destructor drops. Helpers split and resolve path
 * strings, report and change the process working directory, and wrap opened files in XML readers
 * and writers.
 */
#include "ostrel/io/CFileSystem.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CFileList.h"
#include "ostrel/io/CMemoryReadFile.h"
#include "ostrel/io/CPakReader.h"
#include "ostrel/io/CReadFile.h"
#include "ostrel/io/CUnZipReader.h"
#include "ostrel/io/CWriteFile.h"
#include "ostrel/io/CXMLWriter.h"
#include "ostrel/io/CZipReader.h"
#include "ostrel/os/Printer.h"
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace ostrel
{
namespace io
{
// This buffer is shared by every CFileSystem instance. getWorkingDirectory refreshes it and hands
// out a pointer into it, so the text changes under earlier callers on the next call.
c8 CFileSystem::WorkingDirectory[1024] = {0};

std::FILE* CFileSystem::open(const c8* filename, const c8* mode)
{
    if (!filename || !mode) return nullptr;
    return std::fopen(filename, mode);
}

CFileSystem::CFileSystem() {}

CFileSystem::~CFileSystem()
{
    for (CZipReader* z : ZipFileSystems)
        z->drop();
    for (CPakReader* p : PakFileSystems)
        p->drop();
    for (CUnZipReader* u : UnZipFileSystems)
        u->drop();
}

IReadFile* CFileSystem::createAndOpenFile(const c8* filename)
{
    if (!filename) return nullptr;
    // The first reader that knows the name wins, so a file in an earlier mounted zip hides a file
    // of the same name in later archives or on disk.
    for (CZipReader* z : ZipFileSystems)
        if (IReadFile* f = z->openFile(filename)) return f;
    for (CPakReader* p : PakFileSystems)
        if (IReadFile* f = p->openFile(filename)) return f;
    for (CUnZipReader* u : UnZipFileSystems)
        if (IReadFile* f = u->openFile(filename)) return f;
    return createReadFile(filename);
}

IReadFile* CFileSystem::createAndOpenDataFile(const c8* filename)
{
    if (!filename) return nullptr;
    // Names that come from loaded data are checked before any archive or disk lookup, so a name
    // like "../x" is refused even if some archive could supply it.
    if (!isContainedDataPath(filename))
    {
        os::Printer::log("File name from data reaches outside the mounted folders, not opened", filename,
                         ELL_WARNING);
        return nullptr;
    }
    return createAndOpenFile(filename);
}

// Accepts only relative paths whose ".." segments never climb above the start. depth counts named
// segments, and "." and empty segments are skipped. Example: "a/../b" goes 1, 0, 1 and is
// accepted, while "a/../../b" reaches -1 and is refused. "" and "/etc" are refused at once.
bool isContainedDataPath(const c8* name)
{
    if (!name || !*name || name[0] == '/') return false;
    s32 depth = 0;
    const c8* start = name;
    for (;;)
    {
        const c8* end = start;
        while (*end && *end != '/')
            ++end;
        const size_t len = static_cast<size_t>(end - start);
        if (len == 2 && start[0] == '.' && start[1] == '.')
        {
            if (--depth < 0) return false;
        }
        else if (len > 0 && !(len == 1 && start[0] == '.'))
            ++depth;
        if (!*end) return true;
        start = end + 1;
    }
}

IReadFile* CFileSystem::createMemoryReadFile(void* memory, s32 len, const c8* fileName,
                                             bool deleteMemoryWhenDropped)
{
    if (!memory) return nullptr;
    return io::createMemoryReadFile(memory, len, fileName, deleteMemoryWhenDropped);
}

IWriteFile* CFileSystem::createAndWriteFile(const c8* filename, bool append)
{
    return createWriteFile(filename, append);
}

bool CFileSystem::addZipFileArchive(const c8* filename, bool ignoreCase, bool ignorePaths)
{
    // Opening through createAndOpenFile lets an archive be found inside archives mounted earlier.
    // The local reference is dropped once the reader has been built with it.
    IReadFile* file = createAndOpenFile(filename);
    if (!file) return false;
    ZipFileSystems.push_back(new CZipReader(file, ignoreCase, ignorePaths));
    file->drop();
    return true;
}

bool CFileSystem::addPakFileArchive(const c8* filename, bool ignoreCase, bool ignorePaths)
{
    IReadFile* file = createAndOpenFile(filename);
    if (!file) return false;
    PakFileSystems.push_back(new CPakReader(file, ignoreCase, ignorePaths));
    file->drop();
    return true;
}

bool CFileSystem::addFolderFileArchive(const c8* filename, bool ignoreCase, bool ignorePaths)
{
    // Nothing is opened here, so this returns true for any name.
    UnZipFileSystems.push_back(new CUnZipReader(this, filename, ignoreCase, ignorePaths));
    return true;
}

bool CFileSystem::removeFileArchive(const c8* filename)
{
    if (!filename) return false;
    const core::stringc name(filename);
    // Each list is scanned from its newest entry, so when the same archive was mounted twice, the
    // later mount is the one removed; only one entry goes per call. Zip and pak archives match on
    // their opened file's name, folders on their base name.
    for (size_t i = ZipFileSystems.size(); i-- > 0;)
    {
        IReadFile* f = ZipFileSystems[i]->getArchiveFile();
        if (f && name == f->getFileName())
        {
            ZipFileSystems[i]->drop();
            ZipFileSystems.erase(ZipFileSystems.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    for (size_t i = PakFileSystems.size(); i-- > 0;)
    {
        IReadFile* f = PakFileSystems[i]->getArchiveFile();
        if (f && name == f->getFileName())
        {
            PakFileSystems[i]->drop();
            PakFileSystems.erase(PakFileSystems.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    for (size_t i = UnZipFileSystems.size(); i-- > 0;)
    {
        if (name == UnZipFileSystems[i]->getBaseName())
        {
            UnZipFileSystems[i]->drop();
            UnZipFileSystems.erase(UnZipFileSystems.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

const c8* CFileSystem::getWorkingDirectory()
{
    c8 buffer[sizeof(WorkingDirectory)];
    // A directory too long for the buffer leaves the earlier text in place.
    if (getcwd(buffer, sizeof(buffer))) std::memcpy(WorkingDirectory, buffer, sizeof(buffer));
    return WorkingDirectory;
}

bool CFileSystem::changeWorkingDirectoryTo(const c8* newDirectory)
{
    if (!newDirectory) return false;
    return chdir(newDirectory) == 0;
}

core::stringc CFileSystem::getAbsolutePath(const core::stringc& filename) const
{
    // Given a null buffer, realpath allocates the result, which is freed after copying. A path
    // that cannot be resolved, such as one that does not exist, comes back unchanged.
    c8* resolved = realpath(filename.c_str(), nullptr);
    if (!resolved) return filename;
    core::stringc result(resolved);
    std::free(resolved);
    return result;
}

namespace
{
size_t lastSeparator(const core::stringc& name)
{
    return name.find_last_of("/\\");
}
} // namespace

core::stringc CFileSystem::getFileDir(const core::stringc& filename) const
{
    // Both '/' and '\\' count as separators. Examples: "a/b/c.txt" gives "a/b", "c.txt" gives ".",
    // and "/c.txt" gives an empty string.
    const size_t sep = lastSeparator(filename);
    if (sep == core::stringc::npos) return ".";
    return filename.substr(0, sep);
}

core::stringc CFileSystem::getFileBasename(const core::stringc& filename, bool keepExtension) const
{
    const size_t sep = lastSeparator(filename);
    // Examples with keepExtension false: "a/b.tar.gz" gives "b.tar", "file.txt" gives "file", and
    // "dir.v2/file" gives "file".
    const size_t dot = filename.rfind('.');
    size_t extLength = 0;
    if (!keepExtension && dot != core::stringc::npos) extLength = filename.size() - dot;

    if (sep == core::stringc::npos) return filename.substr(0, filename.size() - extLength);
    if (dot != core::stringc::npos && dot < sep) extLength = 0; // the last '.' belongs to a directory
    const size_t start = sep + 1;
    return filename.substr(start, filename.size() - start - extLength);
}

CFileList* CFileSystem::createFileList() const
{
    return new CFileList();
}

bool CFileSystem::existFile(const c8* filename) const
{
    if (!filename) return false;
    // Archive readers report a miss as -1. Only when every archive misses is the disk tried, by
    // opening the file for reading and closing it again.
    for (CZipReader* z : ZipFileSystems)
        if (z->findFile(filename) != -1) return true;
    for (CPakReader* p : PakFileSystems)
        if (p->findFile(filename) != -1) return true;
    for (CUnZipReader* u : UnZipFileSystems)
        if (u->findFile(filename) != -1) return true;
    std::FILE* f = open(filename, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool CFileSystem::existFile(const core::stringc& filename) const
{
    return existFile(filename.c_str());
}

IXMLReader* CFileSystem::createXMLReader(const c8* filename)
{
    // The reader is built from the opened file, and then the local reference is dropped. The UTF-8
    // reader and the filename-based writer below follow the same pattern.
    IReadFile* file = createAndOpenFile(filename);
    if (!file) return nullptr;
    IXMLReader* reader = createXMLReader(file);
    file->drop();
    return reader;
}

IXMLReader* CFileSystem::createXMLReader(IReadFile* file)
{
    return file ? createIXMLReader(file) : nullptr;
}

IXMLReaderUTF8* CFileSystem::createXMLReaderUTF8(const c8* filename)
{
    IReadFile* file = createAndOpenFile(filename);
    if (!file) return nullptr;
    IXMLReaderUTF8* reader = createXMLReaderUTF8(file);
    file->drop();
    return reader;
}

IXMLReaderUTF8* CFileSystem::createXMLReaderUTF8(IReadFile* file)
{
    return file ? createIXMLReaderUTF8(file) : nullptr;
}

IXMLWriter* CFileSystem::createXMLWriter(const c8* filename)
{
    IWriteFile* file = createAndWriteFile(filename, false);
    if (!file) return nullptr;
    IXMLWriter* writer = new CXMLWriter(file);
    file->drop();
    return writer;
}

IXMLWriter* CFileSystem::createXMLWriter(IWriteFile* file)
{
    return new CXMLWriter(file);
}

boost::intrusive_ptr<IFileSystem> createFileSystem()
{
    return boost::intrusive_ptr<IFileSystem>(new CFileSystem());
}
} // namespace io
} // namespace ostrel

namespace ostrel
{
namespace io
{
IAttributes* CFileSystem::createEmptyAttributes(video::IVideoDriver* driver)
{
    return new CAttributes(driver);
}
} // namespace io
} // namespace ostrel
