#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IReadFile.h"

namespace ostrel
{
namespace io
{
// A window onto a byte range of another read file. The underlying file's own position is shared with other
// windows, so each window keeps its own and re-positions the file before it reads.
class CLimitReadFile : public IReadFile
{
public:
    CLimitReadFile(IReadFile* alreadyOpenedFile, s32 areaSize, const c8* name);
    ~CLimitReadFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getSize() const override;
    s32 getPos() const override;
    const c8* getFileName() const override;

private:
    core::stringc Filename;
    s32 AreaSize;
    s32 AreaStart;
    s32 AreaEnd;
    IReadFile* File;
    // Absolute offset in File of the next byte to read.
    s32 Pos;
};
} // namespace io
} // namespace ostrel
