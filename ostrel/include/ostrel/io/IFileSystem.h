#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/io/IXMLReader.h"
#include "ostrel/io/IXMLWriter.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace io
{
class CFileList;
class IAttributes;

// True when a name read from a data file stays inside wherever it is looked up: it is relative
// and following its components never climbs above its start ("a/../b" does not, "../b" does).
bool isContainedDataPath(const c8* name);

// Where the engine opens files by name: mounted ZIP, PAK and folder archives first, then the disk.
// Every operation that returns an object hands out a new reference, which the caller releases.
class IFileSystem : public IReferenceCounted
{
public:
    ~IFileSystem() override {}

    virtual IReadFile* createAndOpenFile(const c8* filename) = 0;
    // Opens a name that came out of a data file (a texture path in an attribute set, a scene
    // file's references): as createAndOpenFile, but a name that is absolute or climbs out of
    // where it is looked up is refused with a warning, so data can reach only the mounted
    // archives and folders and, below the working folder, the disk.
    virtual IReadFile* createAndOpenDataFile(const c8* filename) = 0;
    virtual IReadFile* createMemoryReadFile(void* memory, s32 len, const c8* fileName,
                                            bool deleteMemoryWhenDropped = false) = 0;
    virtual IWriteFile* createAndWriteFile(const c8* filename, bool append = false) = 0;

    virtual bool addZipFileArchive(const c8* filename, bool ignoreCase = true, bool ignorePaths = true) = 0;
    virtual bool addFolderFileArchive(const c8* filename, bool ignoreCase = true,
                                      bool ignorePaths = true) = 0;
    virtual bool addPakFileArchive(const c8* filename, bool ignoreCase = true, bool ignorePaths = true) = 0;
    virtual bool removeFileArchive(const c8* filename) = 0;

    virtual const c8* getWorkingDirectory() = 0;
    virtual bool changeWorkingDirectoryTo(const c8* newDirectory) = 0;
    virtual core::stringc getAbsolutePath(const core::stringc& filename) const = 0;
    virtual core::stringc getFileDir(const core::stringc& filename) const = 0;
    virtual core::stringc getFileBasename(const core::stringc& filename, bool keepExtension = true) const = 0;
    virtual CFileList* createFileList() const = 0;
    virtual bool existFile(const c8* filename) const = 0;
    virtual bool existFile(const core::stringc& filename) const = 0;

    virtual IXMLReader* createXMLReader(const c8* filename) = 0;
    virtual IXMLReader* createXMLReader(IReadFile* file) = 0;
    virtual IXMLReaderUTF8* createXMLReaderUTF8(const c8* filename) = 0;
    virtual IXMLReaderUTF8* createXMLReaderUTF8(IReadFile* file) = 0;
    virtual IXMLWriter* createXMLWriter(const c8* filename) = 0;
    virtual IXMLWriter* createXMLWriter(IWriteFile* file) = 0;
    // A new empty attribute set; the driver, when given, resolves texture attributes.
    virtual IAttributes* createEmptyAttributes(video::IVideoDriver* driver = nullptr) = 0;

protected:
    // Held only through boost::intrusive_ptr, which takes the first reference.
    IFileSystem() : IReferenceCounted(0) {}
};
} // namespace io
} // namespace ostrel
