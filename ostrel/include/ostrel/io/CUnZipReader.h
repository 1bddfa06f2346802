#pragma once
#include "ostrel/io/CReadFile.h"
#include "ostrel/io/CZipReader.h"

namespace ostrel
{
namespace io
{
class IFileSystem;

// The read file a folder archive hands out: it reports the name that was asked for, not the path opened.
class CUnzipReadFile : public CReadFile
{
public:
    CUnzipReadFile(const c8* realName, const c8* hashName);
    const c8* getFileName() const override;

private:
    core::stringc Name;
};

// A folder mounted as if it were an archive: a name is looked up as base name + name on the disk. Names
// cannot climb out of the folder with "..".
class CUnZipReader : public CZipReader
{
public:
    CUnZipReader(IFileSystem* parent, const c8* basename, bool ignoreCase, bool ignorePaths);

    IReadFile* openFile(const c8* filename) override;
    // 1 when the name opens, -1 otherwise.
    s32 findFile(const c8* filename);

    const core::stringc& getBaseName() const { return Base; }

private:
    IFileSystem* Parent;
    core::stringc Base;
};
} // namespace io
} // namespace ostrel
