#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IReadFile.h"

namespace ostrel
{
namespace io
{
// The 12-byte PAK header, as read (little-endian on disk).
struct SPAKFileHeader
{
    c8 tag[4];
    u32 offset; // absolute offset of the directory
    u32 length; // directory length in bytes; entries are 64 bytes each
};

struct SPakFileEntry
{
    core::stringc pakFileName;
    core::stringc simpleFileName;
    core::stringc path;
    u32 pos;
    u32 length;
};

// Reads a PAK archive (header, then a directory of 64-byte entries) and hands out members as windows onto it.
class CPakReader : public IReferenceCounted
{
public:
    CPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths);
    ~CPakReader() override;

    virtual IReadFile* openFile(const c8* filename);
    s32 findFile(const c8* filename) const;

    s32 getFileCount() const { return static_cast<s32>(FileList.size()); }
    const SPakFileEntry* getFileInfo(s32 index) const;
    IReadFile* getArchiveFile() const { return File; }

private:
    bool scanLocalHeader();
    void extractFilename(SPakFileEntry* entry);

    IReadFile* File;
    SPAKFileHeader header;
    core::vector<SPakFileEntry> FileList;
    bool IgnoreCase;
    bool IgnorePaths;
};
} // namespace io
} // namespace ostrel
