#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"

namespace ostrel
{
namespace io
{
// A snapshot of the entries of the current working directory: "..", then directories before files, each
// group by name without regard to ASCII case.
class CFileList : public IReferenceCounted
{
public:
    CFileList();
    ~CFileList() override {}

    virtual s32 getFileCount() const;
    virtual const c8* getFileName(s32 index) const;
    // Path + '/' (when the path is longer than 3 characters) + name, built on the first request.
    virtual const c8* getFullFileName(s32 index);
    virtual bool isDirectory(s32 index) const;

    struct FileEntry
    {
        core::stringc Name;
        core::stringc FullName;
        u32 Size;
        bool isDirectory;
    };

    const core::stringc& getPath() const { return Path; }

private:
    core::stringc Path;
    core::vector<FileEntry> Files;
};
} // namespace io
} // namespace ostrel
