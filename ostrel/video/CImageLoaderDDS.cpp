/*
 * Reads DDS files whose pixel format is a DXT1, DXT2/3 or DXT4/5 four-character code and hands the
 * block data, still compressed, to a CCompressedImage. loadImage reads the 124-byte header after
 * the magic and checks its flags and sizes. It then sums the byte size of every mip level and,
 * only after that, allocates and reads that many bytes in one go, so the blocks must follow the
 * header directly.
 */
#include "CImageLoaderDDS.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/BlockDecoding.h"
#include "ostrel/video/CCompressedImage.h"
#include <climits>
#include <cstring>
#include <new>

namespace ostrel
{
namespace video
{
namespace
{
const u32 DDSD_CAPS = 0x1;
const u32 DDSD_PIXELFORMAT = 0x1000;
const u32 DDSD_DEPTH = 0x800000;
const u32 DDPF_FOURCC = 0x4;

// Header fields are little-endian whatever the host order, so the value is built from single
// bytes.
u32 le32(const u8* p)
{
    return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24);
}
} // namespace

bool CImageLoaderDDS::isALoadableFileExtension(const c8* fileName) const
{
    return fileName && std::strstr(fileName, ".dds");
}

bool CImageLoaderDDS::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file) return false;
    c8 magic[3];
    if (file->read(magic, 3) != 3) return false;
    return magic[0] == 'D' && magic[1] == 'D' && magic[2] == 'S';
}

IImage* CImageLoaderDDS::loadImage(io::IReadFile* file) const
{
    if (!file) return nullptr;
    const c8* name = file->getFileName();
    u8 h[124];
    // Seeking to 4 steps over the four magic bytes; the header starts with its own size field,
    // checked next.
    if (!file->seek(4) || file->read(h, 124) != 124)
    {
        os::Printer::log("DDS file too short for its header", name, ELL_ERROR);
        return nullptr;
    }
    if (le32(h) != 124) return nullptr;
    const u32 flags = le32(h + 4);
    // Both the caps and pixel-format flags must be set, or the file is refused without a log
    // entry.
    if ((flags & (DDSD_PIXELFORMAT | DDSD_CAPS)) != (DDSD_PIXELFORMAT | DDSD_CAPS)) return nullptr;
    const u32 height = le32(h + 8);
    const u32 width = le32(h + 12);
    const u32 depth = le32(h + 20);
    const u32 mipMapCount = le32(h + 24);
    // Volume textures are refused only when a depth is stored and the depth flag marks it as used.
    if (depth && (flags & DDSD_DEPTH))
    {
        os::Printer::log("UNSUPORTED DDS FORMAT TEXTURE", ELL_ERROR);
        return nullptr;
    }
    // Offset 76 holds the pixel format's flags; only formats named by a four-character code are
    // read.
    if (!(le32(h + 76) & DDPF_FOURCC))
    {
        os::Printer::log("UNKNOWN DDS FORMAT TEXTURE", ELL_ERROR);
        return nullptr;
    }
    const u8* fourCC = h + 80;
    ECOLOR_FORMAT format;
    if (!std::memcmp(fourCC, "DXT1", 4))
    {
        format = ECF_DXT1;
        os::Printer::log("DDS : ECF_DXT1 format", ELL_INFORMATION);
    }
    else if (!std::memcmp(fourCC, "DXT2", 4) || !std::memcmp(fourCC, "DXT3", 4))
    {
        format = ECF_DXT3;
        os::Printer::log("DDS : ECF_DXT3 format", ELL_INFORMATION);
    }
    else if (!std::memcmp(fourCC, "DXT4", 4) || !std::memcmp(fourCC, "DXT5", 4))
    {
        format = ECF_DXT5;
        os::Printer::log("DDS : ECF_DXT5 format", ELL_INFORMATION);
    }
    else
        return nullptr;

    if (width > u32(INT_MAX) || height > u32(INT_MAX))
    {
        os::Printer::log("DDS image too large", name, ELL_ERROR);
        return nullptr;
    }

    // Sum of all levels in 64 bits; once both sides have halved to 0 every further level is
    // one block, so a huge stored count costs no loop.
    const u32 blockBytes = getBytesPerBlock(format);
    // A stored count of 0 still means the base level. For 4x4 with 5 levels, the loop sums 4x4,
    // 2x2 and 1x1, both sides reach 0 at level 3, and the 2 remaining levels add 2 * blockBytes.
    const u32 levels = mipMapCount ? mipMapCount : 1;
    u64 dataSize = 0;
    u32 w = width, hgt = height, level = 0;
    for (; level < levels && (w || hgt); ++level)
    {
        dataSize += getCompressedLevelSize(format, w, hgt);
        w /= 2;
        hgt /= 2;
    }
    dataSize += u64(levels - level) * blockBytes;
    if (dataSize > u64(INT_MAX))
    {
        os::Printer::log("DDS image too large", name, ELL_ERROR);
        return nullptr;
    }
    // Measured against the bytes left after the header, so a short file is refused before anything
    // is allocated.
    if (s64(dataSize) > s64(file->getSize()) - file->getPos())
    {
        os::Printer::log("DDS file truncated: block data missing", name, ELL_ERROR);
        return nullptr;
    }

    u8* data = new (std::nothrow) u8[dataSize ? size_t(dataSize) : 1];
    if (!data)
    {
        os::Printer::log("Out of memory loading DDS", name, ELL_ERROR);
        return nullptr;
    }
    // dataSize is at most INT_MAX here, so both casts keep its value.
    if (file->read(data, u32(dataSize)) != s32(dataSize))
    {
        os::Printer::log("DDS file truncated: block data missing", name, ELL_ERROR);
        delete[] data;
        return nullptr;
    }
    // The mip count passed on is capped at INT_MAX so it fits an s32.
    return new CCompressedImage(format, core::dimension2d<s32>(s32(width), s32(height)), data, s32(dataSize),
                                s32(mipMapCount > u32(INT_MAX) ? INT_MAX : mipMapCount), true, true);
}

IImageLoader* createImageLoaderDDS()
{
    return new CImageLoaderDDS();
}
} // namespace video
} // namespace ostrel
