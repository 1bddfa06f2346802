/*
 * Loads uncompressed (type 2) and run-length (type 10) true-colour TGA files of 16, 24 or 32 bits
 * a pixel. loadImage parses the 18-byte header, skips the ID field and any colour map, and checks
 * that the rest of the file can hold the pixels. It reads them raw, or through
 * loadCompressedImage, into a temporary buffer and converts that into a new CImage: 16-bit pixels
 * stay A1R5G5B5, while 24- and 32-bit ones become R8G8B8A8.
 */
#include "CImageLoaderTGA.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CColorConverter.h"
#include "ostrel/video/CImage.h"
#include <cstring>
#include <new>

namespace ostrel
{
namespace video
{
namespace
{
// 17 characters plus the terminating zero make 18 bytes, and the comparison includes that zero.
const c8 TGA_SIGNATURE[18] = "TRUEVISION-XFILE.";

struct STGAHeader
{
    u8 IdLength;
    u8 ColorMapType;
    u8 ImageType;
    u16 FirstEntryIndex;
    u16 ColorMapLength;
    u8 ColorMapEntrySize;
    u16 XOrigin;
    u16 YOrigin;
    u16 ImageWidth;
    u16 ImageHeight;
    u8 PixelDepth;
    u8 ImageDescriptor;
};

u16 le16(const u8* p)
{
    return static_cast<u16>(p[0] | (p[1] << 8));
}

// Loops until size bytes are in, asking for at most 0x40000000 at once so the count fits read's
// u32 argument and s32 result; 3 GiB takes three reads. A read that returns 0 or less gives false.
bool readExactly(io::IReadFile* file, void* buffer, size_t size)
{
    u8* p = static_cast<u8*>(buffer);
    while (size > 0)
    {
        const u32 chunk = size > 0x40000000u ? 0x40000000u : u32(size);
        const s32 got = file->read(p, chunk);
        if (got <= 0) return false;
        p += got;
        size -= size_t(got);
    }
    return true;
}
} // namespace

bool CImageLoaderTGA::isALoadableFileExtension(const c8* fileName) const
{
    return fileName && (std::strstr(fileName, ".tga") || std::strstr(fileName, ".TGA"));
}

bool CImageLoaderTGA::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file || file->getSize() <= 25) return false;
    u8 footer[26];
    // The footer is the last 26 bytes; the signature starts at offset 8 and runs to the end, 8 +
    // 18 = 26.
    if (!file->seek(file->getSize() - 26) || file->read(footer, 26) != 26) return false;
    return std::memcmp(footer + 8, TGA_SIGNATURE, sizeof(TGA_SIGNATURE)) == 0;
}

// Fills exactly size bytes from packets that each start with one header byte, and returns false
// when the file ends first. Nothing is written past size.
bool CImageLoaderTGA::loadCompressedImage(io::IReadFile* file, u8* data, size_t size, u32 bytesPerPixel)
{
    size_t filled = 0;
    u8 pixel[4];
    while (filled < size)
    {
        u8 header;
        if (file->read(&header, 1) != 1) return false;
        if (header < 128)
        {
            // A header below 128 is a raw packet of header + 1 pixels stored as they are; 4 with 3
            // bytes a pixel reads 15 bytes.
            const size_t bytes = (size_t(header) + 1) * bytesPerPixel;
            const size_t room = size - filled;
            if (bytes <= room)
            {
                if (!readExactly(file, data + filled, bytes)) return false;
                filled += bytes;
            }
            else
            {
                // A raw packet past the end: keep what fits, step over the rest.
                if (!readExactly(file, data + filled, room)) return false;
                file->seek(s32(bytes - room), true);
                filled = size;
            }
        }
        else
        {
            // A header of 128 or more is a run of one stored pixel repeated header - 127 times, so
            // 133 gives 6 copies, cut short at the end of the buffer.
            if (!readExactly(file, pixel, bytesPerPixel)) return false;
            for (u32 n = header - 127; n > 0 && filled < size; --n, filled += bytesPerPixel)
                std::memcpy(data + filled, pixel, bytesPerPixel);
        }
    }
    return true;
}

IImage* CImageLoaderTGA::loadImage(io::IReadFile* file) const
{
    if (!file) return nullptr;
    const c8* name = file->getFileName();
    u8 raw[18];
    if (file->read(raw, 18) != 18)
    {
        os::Printer::log("TGA file too short for its header", name, ELL_ERROR);
        return nullptr;
    }
    STGAHeader header;
    header.IdLength = raw[0];
    header.ColorMapType = raw[1];
    header.ImageType = raw[2];
    header.FirstEntryIndex = le16(raw + 3);
    header.ColorMapLength = le16(raw + 5);
    header.ColorMapEntrySize = raw[7];
    header.XOrigin = le16(raw + 8);
    header.YOrigin = le16(raw + 10);
    header.ImageWidth = le16(raw + 12);
    header.ImageHeight = le16(raw + 14);
    header.PixelDepth = raw[16];
    header.ImageDescriptor = raw[17];

    if (header.IdLength) file->seek(header.IdLength, true);
    if (header.ColorMapType)
    {
        // Entries of 15 bits take two bytes, like those of 16.
        const s32 mapBytes = s32(header.ColorMapLength) * ((header.ColorMapEntrySize + 7) / 8);
        // 256 entries of 15 bits skip 256 * 2 = 512 bytes.
        file->seek(mapBytes, true);
    }

    if (header.ImageType != 2 && header.ImageType != 10)
    {
        os::Printer::log("Unsupported TGA file type", name, ELL_ERROR);
        return nullptr;
    }
    if (header.PixelDepth != 16 && header.PixelDepth != 24 && header.PixelDepth != 32)
    {
        os::Printer::log("Unsupported TGA format", name, ELL_ERROR);
        return nullptr;
    }

    // 16, 24 and 32 bits give 2, 3 and 4 bytes a pixel.
    const u32 bytesPerPixel = header.PixelDepth / 8;
    const core::dimension2d<s32> size(header.ImageWidth, header.ImageHeight);
    const ECOLOR_FORMAT format = header.PixelDepth == 16 ? ECF_A1R5G5B5 : ECF_R8G8B8A8;
    if (!CImage::isValidSize(format, size))
    {
        os::Printer::log("TGA image too large", name, ELL_ERROR);
        return nullptr;
    }
    const size_t dataSize = size_t(size.Width) * size_t(size.Height) * bytesPerPixel;
    // Refuse sizes the rest of the file cannot hold before allocating for them: raw data is
    // all there, and a run-length packet of 1 + bytes-per-pixel bytes gives at most 128 pixels.
    const u64 pixels = u64(size.Width) * u64(size.Height);
    // 300 pixels at 3 bytes each in run-length form need at least (300 + 127) / 128 = 3 packets of
    // 4 bytes, which is 12 bytes.
    const u64 leastBytes = header.ImageType == 2 ? u64(dataSize) : (pixels + 127) / 128 * (1 + bytesPerPixel);
    if (s64(leastBytes) > s64(file->getSize()) - file->getPos())
    {
        os::Printer::log("TGA file truncated: pixel data missing", name, ELL_ERROR);
        return nullptr;
    }

    u8* data = new (std::nothrow) u8[dataSize ? dataSize : 1];
    if (!data)
    {
        os::Printer::log("Out of memory loading TGA", name, ELL_ERROR);
        return nullptr;
    }
    const bool ok = header.ImageType == 2 ? readExactly(file, data, dataSize)
                                          : loadCompressedImage(file, data, dataSize, bytesPerPixel);
    if (!ok)
    {
        os::Printer::log("TGA file truncated: pixel data missing", name, ELL_ERROR);
        delete[] data;
        return nullptr;
    }

    // When bit 0x20 of the descriptor is set, rows are stored top first; when it is clear they are
    // stored bottom first, so the converter flips them.
    const bool flip = (header.ImageDescriptor & 0x20) == 0;
    CImage* image = new CImage(format, size);
    u8* target = static_cast<u8*>(image->lock());
    // A zero width or height leaves the image as created, with no conversion.
    if (target && size.Width && size.Height)
    {
        switch (header.PixelDepth)
        {
        case 16:
            CColorConverter::convert16BitTo16Bit(data, target, size.Width, size.Height, 0, flip);
            break;
        case 24:
            CColorConverter::convert_R8G8B8toR8G8B8A8(data, target, size.Width, size.Height, 0, flip, true);
            break;
        case 32:
            CColorConverter::convert_A8R8G8B8toR8G8B8A8(data, target, size.Width, size.Height, 0, flip);
            break;
        }
    }
    image->unlock();
    delete[] data;
    return image;
}

IImageLoader* createImageLoaderTGA()
{
    return new CImageLoaderTGA();
}
} // namespace video
} // namespace ostrel
