/*
 * Wraps a C stdio file opened for binary writing, either truncated or in append mode, with 32-bit
 * sizes and positions. createWriteFile returns it only when the open succeeded, and the destructor
 * closes it.
 */
#include "ostrel/io/CWriteFile.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/os/Printer.h"
#include <climits>

namespace ostrel
{
namespace io
{
CWriteFile::CWriteFile(const c8* fileName, bool append)
    : Filename(fileName ? fileName : ""), File(nullptr), FileSize(0)
{
    if (Filename.empty()) return;
    File = CFileSystem::open(Filename.c_str(), append ? "ab" : "wb");
    if (!File) return;
    // In append mode the end offset is the existing length, while a truncated file measures 0;
    // sizes past the 32-bit range clamp to INT32_MAX.
    if (std::fseek(File, 0, SEEK_END) == 0)
    {
        long size = std::ftell(File);
        FileSize = size < 0 ? 0 : (size > static_cast<long>(INT32_MAX) ? INT32_MAX : static_cast<s32>(size));
    }
    std::fseek(File, 0, SEEK_SET);
}

CWriteFile::~CWriteFile()
{
    // Whoever needed the outcome has flushed; a failure left for the close is still told.
    if (File && std::fclose(File) != 0)
        os::Printer::log("Could not finish writing file", Filename.c_str(), ELL_ERROR);
}

bool CWriteFile::flush()
{
    if (!File) return false;
    // Buffered data can still fail to reach the file, so success needs both fflush's result and a
    // clear error flag on the stream.
    const bool flushed = std::fflush(File) == 0;
    return flushed && !std::ferror(File);
}

s32 CWriteFile::write(const void* buffer, u32 sizeToWrite)
{
    if (!File || !buffer) return 0;
    // Capped so the count that fwrite returns fits the signed result.
    if (sizeToWrite > static_cast<u32>(INT32_MAX)) sizeToWrite = static_cast<u32>(INT32_MAX);
    return static_cast<s32>(std::fwrite(buffer, 1, sizeToWrite, File));
}

bool CWriteFile::seek(s32 finalPos, bool relativeMovement)
{
    if (!File) return false;
    return std::fseek(File, finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

s32 CWriteFile::getPos() const
{
    if (!File) return 0;
    long p = std::ftell(File);
    return p < 0 ? 0 : (p > static_cast<long>(INT32_MAX) ? INT32_MAX : static_cast<s32>(p));
}

const c8* CWriteFile::getFileName() const
{
    return Filename.c_str();
}

IWriteFile* createWriteFile(const c8* fileName, bool append)
{
    CWriteFile* file = new CWriteFile(fileName, append);
    if (file->isOpen()) return file;
    file->drop();
    return nullptr;
}
} // namespace io
} // namespace ostrel
