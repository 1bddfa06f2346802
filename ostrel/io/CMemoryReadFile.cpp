/*
 * Reads from a memory block supplied by the caller as if it were a file, with Pos moving between 0
 * and Len. The block is freed with delete[] on destruction only when the owning flag is set, so
 * such memory must come from new[]. A null block or a negative length gives an empty file.
 */
#include "ostrel/io/CMemoryReadFile.h"
#include <cstring>

namespace ostrel
{
namespace io
{
CMemoryReadFile::CMemoryReadFile(void* memory, s32 len, const c8* fileName, bool d)
    : Buffer(static_cast<u8*>(memory)), Len(len < 0 ? 0 : len), Pos(0), Filename(fileName ? fileName : ""),
      deleteMemoryWhenDropped(d)
{
    if (!Buffer)
        Len = 0;
}

CMemoryReadFile::~CMemoryReadFile()
{
    if (deleteMemoryWhenDropped && Buffer)
        delete[] Buffer;
}

s32 CMemoryReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!buffer)
        return 0;
    // The amount is computed in 64 bits. Example: with Len 10 and Pos 8, a request for 5 copies 2
    // bytes; at the end the amount is below 1, so nothing is copied.
    const s64 available = static_cast<s64>(Len) - Pos;
    s64 amount = static_cast<s64>(sizeToRead);
    if (amount > available)
        amount = available;
    if (amount < 1)
        return 0;
    std::memcpy(buffer, Buffer + Pos, static_cast<size_t>(amount));
    Pos += static_cast<s32>(amount);
    return static_cast<s32>(amount);
}

bool CMemoryReadFile::seek(s32 finalPos, bool relativeMovement)
{
    const s64 target = relativeMovement ? static_cast<s64>(Pos) + finalPos : static_cast<s64>(finalPos);
    // A position before the block would make the next read copy from outside it.
    if (target > Len || target < 0)
        return false;
    Pos = static_cast<s32>(target);
    return true;
}

s32 CMemoryReadFile::getSize() const { return Len; }

s32 CMemoryReadFile::getPos() const { return Pos; }

const c8* CMemoryReadFile::getFileName() const { return Filename.c_str(); }

// Returns the start of the block, not the current position. The position is reported separately
// through position when that pointer is not null.
const void* CMemoryReadFile::getBuffer(s32* position) const
{
    if (position)
        *position = Pos;
    return Buffer;
}

bool CMemoryReadFile::isAllInMemory() const { return true; }

IReadFile* createMemoryReadFile(void* memory, s32 size, const c8* fileName, bool deleteMemoryWhenDropped)
{
    return new CMemoryReadFile(memory, size, fileName, deleteMemoryWhenDropped);
}
} // namespace io
} // namespace ostrel
