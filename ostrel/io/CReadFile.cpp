/*
 * Wraps a C stdio file opened for binary reading, measures its size once at open, and exposes
 * reads, seeks and positions as 32-bit values; createReadFile returns the object only when both
 * the open and the size check succeeded.
 */
#include "ostrel/io/CReadFile.h"
#include "ostrel/io/CFileSystem.h"
#include <climits>

namespace ostrel
{
namespace io
{
CReadFile::CReadFile(const c8* fileName) : File(nullptr), FileSize(0), Filename(fileName ? fileName : "")
{
    if (Filename.empty())
        return;
    File = CFileSystem::open(Filename.c_str(), "rb");
    if (!File)
        return;
    long size = -1;
    // The size is found by seeking to the end, so the stream must be rewound afterwards or the
    // first read would return nothing.
    if (std::fseek(File, 0, SEEK_END) == 0)
        size = std::ftell(File);
    // Positions are 32-bit: a file whose size cannot be expressed is refused rather than read wrongly.
    if (size < 0 || size > static_cast<long>(INT32_MAX) || std::fseek(File, 0, SEEK_SET) != 0)
    {
        std::fclose(File);
        File = nullptr;
        return;
    }
    FileSize = static_cast<s32>(size);
}

CReadFile::~CReadFile()
{
    if (File)
        std::fclose(File);
}

s32 CReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!File || !buffer)
        return 0;
    // Capped so the byte count that fread returns always fits the signed result.
    if (sizeToRead > static_cast<u32>(INT32_MAX))
        sizeToRead = static_cast<u32>(INT32_MAX);
    return static_cast<s32>(std::fread(buffer, 1, sizeToRead, File));
}

bool CReadFile::seek(s32 finalPos, bool relativeMovement)
{
    if (!File)
        return false;
    return std::fseek(File, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

s32 CReadFile::getSize() const { return FileSize; }

s32 CReadFile::getPos() const
{
    if (!File)
        return 0;
    long p = std::ftell(File);
    // A failing ftell reads as 0, and positions beyond the 32-bit range are clamped.
    return p < 0 ? 0 : (p > static_cast<long>(INT32_MAX) ? INT32_MAX : static_cast<s32>(p));
}

const c8* CReadFile::getFileName() const { return Filename.c_str(); }

bool CReadFile::isOpen() const { return File != nullptr; }

IReadFile* createReadFile(const c8* fileName)
{
    CReadFile* file = new CReadFile(fileName);
    if (file->isOpen())
        return file;
    file->drop();
    return nullptr;
}
} // namespace io
} // namespace ostrel
