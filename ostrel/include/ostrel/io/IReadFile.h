#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace io
{
// A readable, seekable stream of known size. Positions and sizes are signed 32-bit byte counts.
class IReadFile : public IReferenceCounted
{
public:
    ~IReadFile() override {}

    // Copies up to sizeToRead bytes from the current position; returns the number copied (0 at the end).
    virtual s32 read(void* buffer, u32 sizeToRead) = 0;
    // Moves to finalPos (absolute) or by finalPos (relative); false when the move was refused.
    virtual bool seek(s32 finalPos, bool relativeMovement = false) = 0;
    virtual s32 getSize() const = 0;
    virtual s32 getPos() const = 0;
    // The name given at creation; valid while the file lives.
    virtual const c8* getFileName() const = 0;

    // The whole content as one block, for readers that parse in place; position receives the current
    // read position (not the size). Null for files that are not held in memory.
    virtual const void* getBuffer(s32* position = nullptr) const
    {
        (void)position;
        return nullptr;
    }
    // A block held outside the file for a named part; no file of the engine has one.
    virtual const void* getExternalBuffer(const c8* name, s32* size) const
    {
        (void)name;
        (void)size;
        return nullptr;
    }
    // True when getBuffer returns the whole content.
    virtual bool isAllInMemory() const { return false; }
};

// A disk file opened with mode "rb"; null when it cannot be opened (missing, no permission, empty name).
IReadFile* createReadFile(const c8* fileName);

// A file over a block of memory; with deleteMemoryWhenDropped the file owns the block and frees it with
// delete[] (the block must then come from new u8[] / new c8[]). Never null.
IReadFile* createMemoryReadFile(void* memory, s32 size, const c8* fileName, bool deleteMemoryWhenDropped);

// A window of areaSize bytes onto alreadyOpenedFile, beginning at that file's current position. The window
// holds a reference on the file and keeps its own position, so several windows may share one file.
IReadFile* createLimitReadFile(const c8* fileName, IReadFile* alreadyOpenedFile, s32 areaSize);
} // namespace io
} // namespace ostrel
