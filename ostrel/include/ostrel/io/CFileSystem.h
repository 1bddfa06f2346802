/*
 * Declares the disk-backed file system. It opens disk and memory files, mounts ZIP, PAK and folder
 * archives, and builds path helpers and XML and attribute readers and writers. Mounted archives go
 * into three separate reader lists, one per kind. Folder readers derive from the ZIP reader but
 * still get their own list. Removal is keyed by the archive's file name. Because WorkingDirectory
 * is static, every instance shares one working-directory text.
 */
#pragma once
#include "ostrel/io/IFileSystem.h"
#include <boost/intrusive_ptr.hpp>
#include <cstdio>

namespace ostrel
{
namespace io
{
// Only pointers to the readers are stored below, so forward declarations are enough and their
// headers need not be included here.
class CZipReader;
class CPakReader;
class CUnZipReader;

class CFileSystem : public IFileSystem
{
public:
    CFileSystem();
    ~CFileSystem() override;

    IReadFile* createAndOpenFile(const c8* filename) override;
    IReadFile* createAndOpenDataFile(const c8* filename) override;
    IReadFile* createMemoryReadFile(void* memory, s32 len, const c8* fileName,
                                    bool deleteMemoryWhenDropped = false) override;
    IWriteFile* createAndWriteFile(const c8* filename, bool append = false) override;

    // ignoreCase and ignorePaths default to true, the same two switches the reader constructors
    // take.
    bool addZipFileArchive(const c8* filename, bool ignoreCase = true, bool ignorePaths = true) override;
    bool addFolderFileArchive(const c8* filename, bool ignoreCase = true, bool ignorePaths = true) override;
    bool addPakFileArchive(const c8* filename, bool ignoreCase = true, bool ignorePaths = true) override;
    bool removeFileArchive(const c8* filename) override;

    const c8* getWorkingDirectory() override;
    bool changeWorkingDirectoryTo(const c8* newDirectory) override;
    core::stringc getAbsolutePath(const core::stringc& filename) const override;
    core::stringc getFileDir(const core::stringc& filename) const override;
    core::stringc getFileBasename(const core::stringc& filename, bool keepExtension = true) const override;
    CFileList* createFileList() const override;
    bool existFile(const c8* filename) const override;
    bool existFile(const core::stringc& filename) const override;

    IXMLReader* createXMLReader(const c8* filename) override;
    IXMLReader* createXMLReader(IReadFile* file) override;
    IXMLReaderUTF8* createXMLReaderUTF8(const c8* filename) override;
    IXMLReaderUTF8* createXMLReaderUTF8(IReadFile* file) override;
    IXMLWriter* createXMLWriter(const c8* filename) override;
    IXMLWriter* createXMLWriter(IWriteFile* file) override;
    IAttributes* createEmptyAttributes(video::IVideoDriver* driver = nullptr) override;

    // The C library's stream open; the disk files open their streams here.
    static std::FILE* open(const c8* filename, const c8* mode);

    // A fixed 1024-character buffer shared by all instances; a longer directory text cannot fit in
    // it.
    static c8 WorkingDirectory[1024];

private:
    // One list per archive kind, so removeFileArchive has three lists to search for a name.
    core::vector<CZipReader*> ZipFileSystems;
    core::vector<CPakReader*> PakFileSystems;
    core::vector<CUnZipReader*> UnZipFileSystems;
};

// A new file system, held through an intrusive pointer (which takes its first reference).
boost::intrusive_ptr<IFileSystem> createFileSystem();
} // namespace io
} // namespace ostrel
