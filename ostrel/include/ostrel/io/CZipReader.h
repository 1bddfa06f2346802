#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IReadFile.h"

namespace ostrel
{
namespace io
{
// The fields of a ZIP local file header (30 bytes on disk, little-endian), as read.
struct SZIPFileHeader
{
    u32 Sig;
    u16 VersionToExtract;
    u16 GeneralBitFlag;
    u16 CompressionMethod;
    u16 LastModFileTime;
    u16 LastModFileDate;
    u32 DataDescriptorCRC32;
    u32 DataDescriptorCompressedSize;
    u32 DataDescriptorUncompressedSize;
    u16 FilenameLength;
    u16 ExtraFieldLength;
};

struct SZipFileEntry
{
    core::stringc zipFileName; // as stored (lower-cased under ignore case)
    core::stringc simpleFileName; // the lookup key
    core::stringc path; // up to and including the last '/'
    s32 fileDataPosition;
    SZIPFileHeader header;
};

// Reads a ZIP archive through its local headers (the central directory is not read) and hands out members:
// stored ones as windows onto the archive, deflated ones inflated whole into memory.
class CZipReader : public IReferenceCounted
{
public:
    CZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths);
    ~CZipReader() override;

    // A new file with the member's content (the caller's reference), or null.
    virtual IReadFile* openFile(const c8* filename);
    IReadFile* openFile(s32 index);
    // Index of the entry that filename designates, or -1.
    s32 findFile(const c8* filename) const;

    s32 getFileCount() const { return static_cast<s32>(FileList.size()); }
    const SZipFileEntry* getFileInfo(s32 index) const;
    // The archive's own file (null for a reader made without one).
    IReadFile* getArchiveFile() const { return File; }

    // Reads 4 bytes at file's position, then rewinds the file to 0; true when they are the local-header
    // signature.
    static bool isValid(IReadFile* file);

protected:
    // Applies the case and path rules to a requested name.
    core::stringc normaliseRequest(const c8* filename) const;

    IReadFile* File;
    bool IgnoreCase;
    bool IgnorePaths;
    core::vector<SZipFileEntry> FileList;

private:
    bool scanLocalHeader();
    bool skipDataDescriptor(SZipFileEntry& entry);
    s32 findStoredDescriptor(s32 dataPosition);
    void extractFilename(SZipFileEntry* entry);
};

// Name order of archive entries: bytes as signed 8-bit values, the shorter name first on a common prefix.
bool archiveNameLess(const core::stringc& a, const core::stringc& b);
// Lower-cases the ASCII letters A to Z in place.
void archiveLowerCase(core::stringc& s);
} // namespace io
} // namespace ostrel
