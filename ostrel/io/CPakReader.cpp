/*
 * Reads a PAK archive: a 12-byte header holds a tag and, little-endian, the offset and byte length
 * of a directory of 64-byte records, each with a 56-byte name and the member's position and
 * length. The constructor takes a reference on the archive file and loads the readable records
 * into FileList. It then sorts that list by lookup name, so findFile can binary-search it and
 * openFile can return a read window over one member's bytes. The destructor releases the
 * reference.
 */
#include "ostrel/io/CPakReader.h"
#include "ostrel/core/heapsort.h"
#include "ostrel/io/CZipReader.h"
#include "ostrel/os/Printer.h"
#include <algorithm>
#include <cstring>

namespace ostrel
{
namespace io
{
namespace
{
// Assembles the value byte by byte, so the result does not depend on the host's byte order; bytes
// 10 01 00 00 give 0x110 = 272.
inline u32 le32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
} // namespace

CPakReader::CPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths)
    : File(file), IgnoreCase(ignoreCase), IgnorePaths(ignorePaths)
{
    std::memset(&header, 0, sizeof(header));
    if (!File)
        return;
    File->grab();
    // The result is not checked: after a bad header or a truncated directory, FileList keeps
    // whatever records were read before the stop, possibly none.
    scanLocalHeader();
    // The sort is required: findFile's lower_bound assumes FileList is ordered by archiveNameLess
    // on simpleFileName.
    if (FileList.size() > 1)
        core::heapsort(FileList.data(), static_cast<s32>(FileList.size()),
                       [](const SPakFileEntry& a, const SPakFileEntry& b)
                       { return archiveNameLess(a.simpleFileName, b.simpleFileName); });
}

CPakReader::~CPakReader()
{
    if (File)
        File->drop();
}

void CPakReader::extractFilename(SPakFileEntry* entry)
{
    if (IgnoreCase)
        archiveLowerCase(entry->pakFileName);
    // "maps/e1m1.bsp" splits into the simple name "e1m1.bsp" and the path "maps/"; the path keeps
    // its trailing slash.
    const size_t slash = entry->pakFileName.rfind('/');
    if (slash == core::stringc::npos)
    {
        entry->simpleFileName = entry->pakFileName;
        entry->path.clear();
    }
    else
    {
        entry->simpleFileName = entry->pakFileName.substr(slash + 1);
        entry->path = entry->pakFileName.substr(0, slash + 1);
    }
    // Without IgnorePaths the full stored name is the lookup key, so callers must ask for the
    // whole path.
    if (!IgnorePaths)
        entry->simpleFileName = entry->pakFileName;
}

bool CPakReader::scanLocalHeader()
{
    u8 raw[12];
    std::memset(raw, 0, sizeof(raw));
    File->read(raw, sizeof(raw));
    std::memcpy(header.tag, raw, 4);
    header.offset = le32(raw + 4);
    header.length = le32(raw + 8);
    if (header.tag[0] != 'P' && header.tag[1] != 'A')
        return false;

    if (header.offset > static_cast<u32>(File->getSize()) || !File->seek(static_cast<s32>(header.offset)))
    {
        os::Printer::log("PAK directory lies past the end of the file", File->getFileName(), ELL_ERROR);
        return false;
    }
    // Bytes after the last whole record are ignored: a length of 200 gives 3 records and 8
    // leftover bytes.
    const u32 count = header.length / 64;
    for (u32 i = 0; i < count; ++i)
    {
        u8 rec[64];
        // A directory that claims more entries than the file holds ends where the file does.
        if (File->read(rec, sizeof(rec)) != static_cast<s32>(sizeof(rec)))
        {
            os::Printer::log("PAK directory is truncated, remaining entries ignored", File->getFileName(),
                             ELL_ERROR);
            return false;
        }
        // One byte more than the field, so a name that fills all 56 bytes still ends in a zero.
        c8 name[57];
        std::memcpy(name, rec, 56);
        name[56] = 0;
        SPakFileEntry entry;
        entry.pakFileName = name;
        extractFilename(&entry);
        entry.pos = le32(rec + 56);
        entry.length = le32(rec + 60);
        FileList.push_back(entry);
    }
    return true;
}

const SPakFileEntry* CPakReader::getFileInfo(s32 index) const
{
    if (index < 0 || index >= getFileCount())
        return nullptr;
    return &FileList[static_cast<size_t>(index)];
}

s32 CPakReader::findFile(const c8* filename) const
{
    if (!filename || FileList.empty())
        return -1;
    core::stringc key(filename);
    if (IgnoreCase)
        archiveLowerCase(key);
    if (IgnorePaths)
    {
        const size_t slash = key.find_last_of("/\\");
        if (slash != core::stringc::npos && slash != 0)
            key = key.substr(slash + 1);
    }
    // Uses the same comparator as the constructor's sort. The equality test then separates a real
    // match from the insertion point of a missing name.
    auto it = std::lower_bound(FileList.begin(), FileList.end(), key,
                               [](const SPakFileEntry& e, const core::stringc& k)
                               { return archiveNameLess(e.simpleFileName, k); });
    if (it != FileList.end() && it->simpleFileName == key)
        return static_cast<s32>(it - FileList.begin());
    return -1;
}

IReadFile* CPakReader::openFile(const c8* filename)
{
    const s32 index = findFile(filename);
    if (index == -1)
        return nullptr;
    const SPakFileEntry& e = FileList[static_cast<size_t>(index)];
    const u32 size = static_cast<u32>(File->getSize());
    // A member lying outside the file gives a window of the bytes that exist (none beyond the end).
    const u32 pos = std::min(e.pos, size);
    const u32 length = std::min(e.length, size - pos);
    if (!File->seek(static_cast<s32>(pos)))
        return nullptr;
    return createLimitReadFile(e.simpleFileName.c_str(), File, static_cast<s32>(length));
}
} // namespace io
} // namespace ostrel
