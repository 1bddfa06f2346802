#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IWriteFile.h"
#include <cstdio>

namespace ostrel
{
namespace io
{
// A file on the disk written through a buffered C stream, truncated or appended to.
class CWriteFile : public IWriteFile
{
public:
    CWriteFile(const c8* fileName, bool append);
    ~CWriteFile() override;

    s32 write(const void* buffer, u32 sizeToWrite) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getPos() const override;
    const c8* getFileName() const override;
    bool flush() override;

    bool isOpen() const { return File != nullptr; }

private:
    core::stringc Filename;
    std::FILE* File;
    // Length when opened (0 after truncation); kept, not reported.
    s32 FileSize;
};
} // namespace io
} // namespace ostrel
