#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace io
{
// A writable, seekable stream. It has no size query.
class IWriteFile : public IReferenceCounted
{
public:
    ~IWriteFile() override {}

    // Writes sizeToWrite bytes; returns the number written.
    virtual s32 write(const void* buffer, u32 sizeToWrite) = 0;
    virtual bool seek(s32 finalPos, bool relativeMovement = false) = 0;
    virtual s32 getPos() const = 0;
    virtual const c8* getFileName() const = 0;
    // Sends buffered bytes on to their destination; false when that or any earlier write failed
    // (a full disk shows only here). Writers of whole files end with it.
    virtual bool flush() { return true; }
};

// A disk file opened with mode "ab" (append) or "wb" (create or truncate); null when it cannot be opened.
IWriteFile* createWriteFile(const c8* fileName, bool append);
} // namespace io
} // namespace ostrel
