/*
 * Lists the members of a zip archive by walking its local file headers one after another from the
 * file's current position. The walk stops at the first record that does not carry the local-header
 * signature. Each header's data extent is checked before the walk moves past it, and entries with
 * a trailing data descriptor have their length recovered by inflating or scanning. The list is
 * then sorted by simpleFileName with archiveNameLess. findFile normalises a request the same way
 * and binary-searches it, and openFile turns an entry into a limited view of the archive file
 * (stored) or an in-memory file of the inflated bytes (deflate).
 */
#include "ostrel/io/CZipReader.h"
#include "ostrel/core/heapsort.h"
#include "ostrel/os/Printer.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <zlib.h>

namespace ostrel
{
namespace io
{
namespace
{
// Compared with the first four bytes of each record, read little-endian.
const u32 LOCAL_HEADER_SIGNATURE = 0x04034b50u;
const u32 DATA_DESCRIPTOR_SIGNATURE = 0x08074b50u;
// One byte of the name buffer is kept for the terminator, so names of 1024 bytes or more are
// refused.
const u32 NAME_BUFFER_SIZE = 1024;
// Deflate cannot expand data by more than about 1032:1; a header claiming more is not believed.
const u64 MAX_DEFLATE_RATIO = 1032u;

// Assembles values byte by byte, so the archive's little-endian fields decode the same on any
// host.
inline u16 le16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 le32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

// Gives the log an archive name, or an empty string when there is no file.
const c8* nameOf(IReadFile* f) { return f ? f->getFileName() : ""; }
} // namespace

// Only ASCII A-Z are folded. Bytes outside that range stay as they are, so non-ASCII names still
// match only case-sensitively.
void archiveLowerCase(core::stringc& s)
{
    for (c8& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<c8>(c - 'A' + 'a');
}

// Bytes are compared as signed values, so bytes of 0x80 and above sort before ASCII. A name that
// is a prefix of another comes first: "ab" < "abc". The sort and findFile's lower_bound must both
// use this ordering or the search misses entries.
bool archiveNameLess(const core::stringc& a, const core::stringc& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const s8 x = static_cast<s8>(a[i]);
        const s8 y = static_cast<s8>(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

CZipReader::CZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths)
    : File(file), IgnoreCase(ignoreCase), IgnorePaths(ignorePaths)
{
    // With no file, the archive simply has no entries.
    if (!File)
        return;
    File->grab();
    // Each call reads one member and leaves the file at the next header, so the loop ends at the
    // first non-header or bad member. Entries found up to that point are kept.
    while (scanLocalHeader())
    {
    }
    // findFile depends on this order. Where names are equal, it finds the first of them in the
    // sorted list.
    if (FileList.size() > 1)
        core::heapsort(FileList.data(), static_cast<s32>(FileList.size()),
                       [](const SZipFileEntry& a, const SZipFileEntry& b)
                       { return archiveNameLess(a.simpleFileName, b.simpleFileName); });
}

CZipReader::~CZipReader()
{
    if (File)
        File->drop();
}

// Reads the first four bytes and rewinds to offset 0, so a later scan starts at the archive's
// beginning. A file shorter than four bytes leaves zeros and fails the test.
bool CZipReader::isValid(IReadFile* file)
{
    if (!file)
        return false;
    u8 sig[4] = {0, 0, 0, 0};
    file->read(sig, 4);
    file->seek(0);
    return le32(sig) == LOCAL_HEADER_SIGNATURE;
}

void CZipReader::extractFilename(SZipFileEntry* entry)
{
    // An entry with an empty name keeps empty simpleFileName and path.
    if (entry->header.FilenameLength == 0)
        return;
    // Lowercasing happens before the split, so both parts come out lowercase.
    if (IgnoreCase)
        archiveLowerCase(entry->zipFileName);
    // "data/tex/a.png" splits into simpleFileName "a.png" and path "data/tex/".
    const size_t slash = entry->zipFileName.rfind('/');
    if (slash == core::stringc::npos)
    {
        entry->simpleFileName = entry->zipFileName;
        entry->path.clear();
    }
    else
    {
        entry->simpleFileName = entry->zipFileName.substr(slash + 1);
        entry->path = entry->zipFileName.substr(0, slash + 1);
    }
    // When paths matter, the lookup key goes back to the full name, so requests must include the
    // directory.
    if (!IgnorePaths)
        entry->simpleFileName = entry->zipFileName;
}

// Returns the byte distance from the data start to the first descriptor whose two size fields both
// equal that distance, or -1. Each candidate needs 16 readable bytes: signature, CRC and two
// sizes.
s32 CZipReader::findStoredDescriptor(s32 dataPosition)
{
    const s32 fileSize = File->getSize();
    const size_t chunk = 65536;
    core::vector<u8> buf(chunk + 16);
    s32 base = dataPosition; // file offset of buf[0]
    while (base < fileSize)
    {
        File->seek(base);
        const s32 got = File->read(buf.data(), static_cast<u32>(buf.size()));
        if (got < 16)
            return -1;
        // Only positions with a whole 16-byte record in the buffer are tested. For example, 65552
        // bytes read give positions 0..65536.
        const s32 limit = got - 15;
        for (s32 i = 0; i < limit; ++i)
        {
            const u8* q = buf.data() + i;
            if (le32(q) != DATA_DESCRIPTOR_SIGNATURE)
                continue;
            const u32 distance = static_cast<u32>(base + i - dataPosition);
            if (le32(q + 8) == distance && le32(q + 12) == distance)
                return static_cast<s32>(distance);
        }
        // A short read means the end of the file was in this chunk, so nothing further can match.
        if (got < static_cast<s32>(buf.size()))
            return -1;
        // The next chunk starts just past the last tested position. Its first 15 bytes were
        // already read as the tail of this chunk, so a record straddling the boundary is still
        // seen.
        base += limit;
    }
    return -1;
}

// Members written with general-purpose bit 3 carry their sizes in a descriptor after the data, so the walk
// from one local header to the next needs the compressed size from somewhere else: a deflate stream knows
// where it ends, so it is inflated (into a scratch block) to find out. The file is left after the descriptor.
bool CZipReader::skipDataDescriptor(SZipFileEntry& entry)
{
    SZIPFileHeader& h = entry.header;
    const s32 fileSize = File->getSize();
    // A deflate member with unknown sizes is inflated only to learn how many input bytes its
    // stream uses.
    if (h.DataDescriptorCompressedSize == 0 && h.CompressionMethod == 8)
    {
        z_stream stream;
        std::memset(&stream, 0, sizeof(stream));
        // Negative window bits select raw deflate with no zlib header, which is how zip stores
        // deflate data.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        u8 in[16384];
        u8 out[32768];
        int ret = Z_OK;
        File->seek(entry.fileDataPosition);
        while (ret == Z_OK)
        {
            // Input is refilled only once zlib has used up the previous block.
            if (stream.avail_in == 0)
            {
                const s32 got = File->read(in, sizeof(in));
                if (got <= 0)
                    break;
                stream.next_in = in;
                stream.avail_in = static_cast<uInt>(got);
            }
            // The output block is reused on every pass; its contents are never kept.
            stream.next_out = out;
            stream.avail_out = sizeof(out);
            ret = inflate(&stream, Z_NO_FLUSH);
            // No progress with output space still free means the input ran out before the stream
            // ended.
            if (ret == Z_BUF_ERROR && stream.avail_out != 0)
                break;
            // No progress with the output block full is not an error here, because the next pass
            // supplies an empty block.
            if (ret == Z_BUF_ERROR)
                ret = Z_OK;
        }
        // total_in counts only the bytes used up to the stream's end, not the extra bytes read
        // into the buffer, so it is the member's compressed length.
        const uLong consumed = stream.total_in;
        const uLong produced = stream.total_out;
        inflateEnd(&stream);
        // The stream must end properly. Sizes above 0x7fffffff are refused because file positions
        // are s32.
        if (ret != Z_STREAM_END || consumed > 0x7fffffffu || produced > 0x7fffffffu)
            return false;
        h.DataDescriptorCompressedSize = static_cast<u32>(consumed);
        h.DataDescriptorUncompressedSize = static_cast<u32>(produced);
    }
    else if (h.DataDescriptorCompressedSize == 0)
    {
        // Stored data has no end marker of its own: the descriptor is the first signature after the data
        // whose sizes both equal the distance from the data's start.
        const s32 length = findStoredDescriptor(entry.fileDataPosition);
        // A negative result means no matching descriptor was found.
        if (length < 0)
            return false;
        h.DataDescriptorCompressedSize = static_cast<u32>(length);
        h.DataDescriptorUncompressedSize = static_cast<u32>(length);
    }
    // Summed in 64 bits so an s32 position plus a u32 size cannot wrap.
    const s64 dataEnd = static_cast<s64>(entry.fileDataPosition) + h.DataDescriptorCompressedSize;
    if (dataEnd > fileSize)
        return false;
    File->seek(static_cast<s32>(dataEnd));

    // The descriptor: an optional signature, then CRC-32, compressed and uncompressed size.
    u8 d[16];
    if (File->read(d, 4) != 4)
        return false;
    // With the signature the record is 16 bytes (signature, CRC, sizes at d+8). Without it the
    // record is 12 bytes (CRC, sizes at d+4).
    u32 skip = le32(d) == DATA_DESCRIPTOR_SIGNATURE ? 12 : 8;
    if (File->read(d + 4, skip) != static_cast<s32>(skip))
        return false;
    const u8* sizes = d + (skip == 12 ? 8 : 4);
    h.DataDescriptorCRC32 = le32(sizes - 4);
    // The descriptor must agree with the sizes in hand, whether they came from the header or were
    // computed above.
    if (le32(sizes) != h.DataDescriptorCompressedSize || le32(sizes + 4) != h.DataDescriptorUncompressedSize)
        return false;
    return true;
}

bool CZipReader::scanLocalHeader()
{
    u8 raw[30];
    // Zero-filled, so a short read cannot leave stale bytes. End of input then fails the signature
    // test quietly rather than being logged as truncation.
    std::memset(raw, 0, sizeof(raw));
    const s32 got = File->read(raw, sizeof(raw));

    SZipFileEntry entry;
    SZIPFileHeader& h = entry.header;
    h.Sig = le32(raw);
    h.VersionToExtract = le16(raw + 4);
    h.GeneralBitFlag = le16(raw + 6);
    h.CompressionMethod = le16(raw + 8);
    h.LastModFileTime = le16(raw + 10);
    h.LastModFileDate = le16(raw + 12);
    h.DataDescriptorCRC32 = le32(raw + 14);
    h.DataDescriptorCompressedSize = le32(raw + 18);
    h.DataDescriptorUncompressedSize = le32(raw + 22);
    h.FilenameLength = le16(raw + 26);
    h.ExtraFieldLength = le16(raw + 28);

    if (h.Sig != LOCAL_HEADER_SIGNATURE)
        return false;
    if (got != static_cast<s32>(sizeof(raw)))
    {
        os::Printer::log("Truncated ZIP local header, rest of archive ignored", nameOf(File), ELL_ERROR);
        return false;
    }

    // This rejection is what makes the name read below fit the buffer.
    if (h.FilenameLength >= NAME_BUFFER_SIZE)
    {
        os::Printer::log("ZIP entry name too long, rest of archive ignored", nameOf(File), ELL_ERROR);
        return false;
    }
    c8 name[NAME_BUFFER_SIZE];
    if (File->read(name, h.FilenameLength) != static_cast<s32>(h.FilenameLength))
    {
        os::Printer::log("Truncated ZIP entry name, rest of archive ignored", nameOf(File), ELL_ERROR);
        return false;
    }
    name[h.FilenameLength] = 0;
    entry.zipFileName = name; // up to the first zero byte
    extractFilename(&entry);

    // The extra field is skipped, not parsed.
    if (h.ExtraFieldLength)
        File->seek(h.ExtraFieldLength, true);

    // Member data begins right after the name and extra field.
    entry.fileDataPosition = File->getPos();
    const s32 fileSize = File->getSize();
    if (entry.fileDataPosition > fileSize)
    {
        os::Printer::log("Truncated ZIP entry, rest of archive ignored", entry.zipFileName.c_str(), ELL_ERROR);
        return false;
    }

    // Bit 3 means the header's sizes may be zero and the real ones follow the data.
    if (h.GeneralBitFlag & 8)
    {
        if (!skipDataDescriptor(entry))
        {
            os::Printer::log("ZIP entry with data descriptor cannot be walked, rest of archive ignored",
                             entry.zipFileName.c_str(), ELL_ERROR);
            return false;
        }
    }
    else
    {
        // Sizes are unsigned in the file; a member reaching past the end would make the walk seek wrongly.
        const s64 dataEnd = static_cast<s64>(entry.fileDataPosition) + h.DataDescriptorCompressedSize;
        if (dataEnd > fileSize)
        {
            os::Printer::log("ZIP entry data past the end of the archive, rest of archive ignored",
                             entry.zipFileName.c_str(), ELL_ERROR);
            return false;
        }
        // Leaves the file at the next local header.
        File->seek(static_cast<s32>(dataEnd));
    }

    // An entry is added only once its data extent lies inside the file.
    FileList.push_back(entry);
    return true;
}

// Indices refer to the sorted list, not to the order of members in the archive.
const SZipFileEntry* CZipReader::getFileInfo(s32 index) const
{
    if (index < 0 || index >= getFileCount())
        return nullptr;
    return &FileList[static_cast<size_t>(index)];
}

core::stringc CZipReader::normaliseRequest(const c8* filename) const
{
    core::stringc name(filename ? filename : "");
    if (IgnoreCase)
        archiveLowerCase(name);
    if (IgnorePaths)
    {
        const size_t slash = name.find_last_of("/\\");
        if (slash != core::stringc::npos && slash != 0)
            name = name.substr(slash + 1);
    }
    return name;
}

s32 CZipReader::findFile(const c8* filename) const
{
    if (!filename || FileList.empty())
        return -1;
    const core::stringc key = normaliseRequest(filename);
    auto it = std::lower_bound(FileList.begin(), FileList.end(), key,
                               [](const SZipFileEntry& e, const core::stringc& k)
                               { return archiveNameLess(e.simpleFileName, k); });
    // lower_bound gives the first entry not less than the key, which may be a different name, so
    // equality is checked.
    if (it != FileList.end() && it->simpleFileName == key)
        return static_cast<s32>(it - FileList.begin());
    return -1;
}

IReadFile* CZipReader::openFile(const c8* filename)
{
    const s32 index = findFile(filename);
    if (index == -1)
        return nullptr;
    return openFile(index);
}

IReadFile* CZipReader::openFile(s32 index)
{
    if (!File || index < 0 || index >= getFileCount())
        return nullptr;
    const SZipFileEntry& e = FileList[static_cast<size_t>(index)];
    const SZIPFileHeader& h = e.header;
    const c8* hint = e.simpleFileName.c_str();

    // Bit 0 marks an encrypted member, which this reader cannot decode.
    if (h.GeneralBitFlag & 1)
    {
        os::Printer::log("file is encrypted, cannot be read.", hint, ELL_ERROR);
        return nullptr;
    }

    switch (h.CompressionMethod)
    {
    case 0:
        // The scan checked the compressed extent; a stored member must not claim more than that.
        if (h.DataDescriptorUncompressedSize != h.DataDescriptorCompressedSize)
        {
            os::Printer::log("Stored file has inconsistent sizes.", hint, ELL_ERROR);
            return nullptr;
        }
        File->seek(e.fileDataPosition);
        // The view starts at the member's data and is limited to its length.
        return createLimitReadFile(hint, File, static_cast<s32>(h.DataDescriptorUncompressedSize));
    case 8:
    {
        const u32 uncompressedSize = h.DataDescriptorUncompressedSize;
        const u32 compressedSize = h.DataDescriptorCompressedSize;
        // The declared size must fit an s32 and stay within the deflate expansion bound. For
        // example, 100 compressed bytes allow at most 100 * 1032 + 1024 = 104224.
        if (uncompressedSize > 0x7fffffffu ||
            static_cast<u64>(uncompressedSize) > static_cast<u64>(compressedSize) * MAX_DEFLATE_RATIO + 1024u)
        {
            os::Printer::log("Error decompressing", hint, ELL_ERROR);
            return nullptr;
        }
        // At least one byte is allocated, so a zero-sized member still gets a non-null buffer.
        u8* pBuf = new (std::nothrow) u8[uncompressedSize ? uncompressedSize : 1];
        u8* pcData = new (std::nothrow) u8[compressedSize ? compressedSize : 1];
        if (!pBuf || !pcData)
        {
            os::Printer::log("Not enough memory for decompressing", hint, ELL_ERROR);
            delete[] pBuf;
            delete[] pcData;
            return nullptr;
        }
        File->seek(e.fileDataPosition);
        // If the read is short, inflation is skipped below and the member is reported as an error.
        const bool complete = File->read(pcData, compressedSize) == static_cast<s32>(compressedSize);

        z_stream stream;
        std::memset(&stream, 0, sizeof(stream));
        stream.next_in = pcData;
        stream.avail_in = static_cast<uInt>(compressedSize);
        stream.next_out = pBuf;
        stream.avail_out = static_cast<uInt>(uncompressedSize);
        int err = complete ? inflateInit2(&stream, -MAX_WBITS) : Z_DATA_ERROR;
        if (err == Z_OK)
        {
            // The whole input and output are in memory, so a single Z_FINISH call must finish the
            // stream.
            err = inflate(&stream, Z_FINISH);
            inflateEnd(&stream);
        }
        delete[] pcData;
        // A member that did not inflate to exactly its declared size would hand out bytes nobody wrote.
        if (err != Z_STREAM_END || stream.total_out != uncompressedSize)
        {
            delete[] pBuf;
            os::Printer::log("Error decompressing", hint, ELL_ERROR);
            return nullptr;
        }
        // pBuf is not freed here; it is handed to the memory file.
        return createMemoryReadFile(pBuf, static_cast<s32>(uncompressedSize), e.zipFileName.c_str(), true);
    }
    default:
        os::Printer::log("file has unsupported compression method.", hint, ELL_ERROR);
        return nullptr;
    }
}
} // namespace io
} // namespace ostrel
