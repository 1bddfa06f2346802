/*
 * Presents a window of an already opened file as a file of its own. The window starts wherever the
 * file stands at construction and is AreaSize bytes long. Pos holds the absolute position in the
 * shared file, and getPos reports it relative to the window. Each read first re-seeks the
 * underlying file if its position differs from Pos. The wrapped file is grabbed for the wrapper's
 * lifetime.
 */
#include "ostrel/io/CLimitReadFile.h"
#include <climits>

namespace ostrel
{
namespace io
{
CLimitReadFile::CLimitReadFile(IReadFile* alreadyOpenedFile, s32 areaSize, const c8* name)
    : Filename(name ? name : ""), AreaSize(areaSize < 0 ? 0 : areaSize), AreaStart(0), AreaEnd(0),
      File(alreadyOpenedFile), Pos(0)
{
    if (!File)
    {
        AreaSize = 0;
        return;
    }
    File->grab();
    AreaStart = File->getPos();
    // The end is summed in 64 bits and clamped so AreaEnd stays within s32. For example, a window
    // starting at INT32_MAX - 10 with size 100 shrinks to 10 bytes.
    const s64 end = static_cast<s64>(AreaStart) + AreaSize;
    if (end > INT32_MAX)
        AreaSize = INT32_MAX - AreaStart;
    AreaEnd = AreaStart + AreaSize;
    File->seek(AreaStart);
    Pos = AreaStart;
}

CLimitReadFile::~CLimitReadFile()
{
    if (File)
        File->drop();
}

s32 CLimitReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!File || !buffer)
        return 0;
    if (File->getPos() != Pos && !File->seek(Pos))
        return 0;
    if (Pos >= AreaEnd || Pos < AreaStart)
        return 0;
    // Example: for a window 100..150 with Pos at 140, a request for 20 bytes reads only the 10
    // that are left.
    const u32 left = static_cast<u32>(AreaEnd - Pos);
    if (sizeToRead > left)
        sizeToRead = left;
    const s32 got = File->read(buffer, sizeToRead);
    if (got > 0)
        Pos += got;
    return got;
}

bool CLimitReadFile::seek(s32 finalPos, bool relativeMovement)
{
    if (!File)
        return false;
    s64 target;
    // A relative move past the end stops at the end. An absolute target past the end fails and
    // leaves Pos unchanged.
    if (relativeMovement)
    {
        target = static_cast<s64>(Pos) + finalPos;
        if (target > AreaEnd)
            target = AreaEnd;
    }
    else
    {
        target = static_cast<s64>(AreaStart) + finalPos;
        if (target > AreaEnd)
            return false;
    }
    // Never move before the window: reads would come from bytes that are not the member's.
    if (target < AreaStart)
        return false;
    Pos = static_cast<s32>(target);
    return File->seek(Pos);
}

s32 CLimitReadFile::getSize() const { return AreaSize; }

s32 CLimitReadFile::getPos() const { return Pos - AreaStart; }

const c8* CLimitReadFile::getFileName() const { return Filename.c_str(); }

IReadFile* createLimitReadFile(const c8* fileName, IReadFile* alreadyOpenedFile, s32 areaSize)
{
    return new CLimitReadFile(alreadyOpenedFile, areaSize, fileName);
}
} // namespace io
} // namespace ostrel
