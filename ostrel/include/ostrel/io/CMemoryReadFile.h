#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/io/IReadFile.h"

namespace ostrel
{
namespace io
{
// A read file over a block of memory, which it may own.
class CMemoryReadFile : public IReadFile
{
public:
    CMemoryReadFile(void* memory, s32 len, const c8* fileName, bool deleteMemoryWhenDropped);
    ~CMemoryReadFile() override;

    s32 read(void* buffer, u32 sizeToRead) override;
    bool seek(s32 finalPos, bool relativeMovement = false) override;
    s32 getSize() const override;
    s32 getPos() const override;
    const c8* getFileName() const override;
    const void* getBuffer(s32* position = nullptr) const override;
    bool isAllInMemory() const override;

private:
    u8* Buffer;
    s32 Len;
    s32 Pos;
    core::stringc Filename;
    bool deleteMemoryWhenDropped;
};
} // namespace io
} // namespace ostrel
