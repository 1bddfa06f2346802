/*
 * Writes an IImage as an uncompressed true-colour TGA. The format picks the depth: 16, 24 or 32
 * bits. The file is an 18-byte header, then each row converted into one scratch row and written
 * top first, then a 26-byte footer.
 */
#include "CImageWriterTGA.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/video/CColorConverter.h"
#include <cstring>
#include <new>

namespace ostrel
{
namespace video
{
bool CImageWriterTGA::isAWriteableFileExtension(const c8* fileName) const
{
    // strstr matches anywhere in the name, such as "a.tga.old".
    return fileName && (std::strstr(fileName, ".tga") || std::strstr(fileName, ".TGA"));
}

bool CImageWriterTGA::writeImage(io::IWriteFile* file, IImage* image, u32) const
{
    if (!file || !image) return false;
    const ECOLOR_FORMAT format = image->getColorFormat();
    u8 depth, alphaBits;
    // R5G6B5 is written as 16 bits with one alpha bit, because its rows are converted to A1R5G5B5
    // below.
    switch (format)
    {
    case ECF_A1R5G5B5:
    case ECF_R5G6B5:
        depth = 16, alphaBits = 1;
        break;
    case ECF_R8G8B8:
        depth = 24, alphaBits = 0;
        break;
    case ECF_A8R8G8B8:
    case ECF_R8G8B8A8:
        depth = 32, alphaBits = 8;
        break;
    default:
        return false;
    }
    const core::dimension2d<s32>& dim = image->getDimension();
    // The header holds 16-bit sides; a larger image cannot be described.
    if (dim.Width < 0 || dim.Height < 0 || dim.Width > 0xFFFF || dim.Height > 0xFFFF) return false;

    u8 header[18] = {0};
    // Type 2 means uncompressed true colour. Width and height are stored low byte first. For
    // example, 640 is written as 0x80, 0x02.
    header[2] = 2;
    header[12] = u8(dim.Width), header[13] = u8(dim.Width >> 8);
    header[14] = u8(dim.Height), header[15] = u8(dim.Height >> 8);
    header[16] = depth;
    // Bit 0x20 marks the origin at the top, matching the top-first row order. The low bits give
    // the alpha bits per pixel.
    header[17] = u8(0x20 | alphaBits);
    if (file->write(header, 18) < 18) return false;

    const u8* data = static_cast<const u8*>(image->lock());
    if (!data)
    {
        image->unlock();
        return false;
    }
    const size_t rowBytes = size_t(dim.Width) * depth / 8;
    // A width of 0 gives rowBytes 0, so at least one byte is allocated.
    u8* row = new (std::nothrow) u8[rowBytes ? rowBytes : 1];
    if (!row)
    {
        image->unlock();
        return false;
    }
    // Source rows are read as packed, at bytes-per-pixel times width apart.
    const size_t sourcePitch = size_t(image->getBytesPerPixel()) * dim.Width;
    bool ok = true;
    for (s32 y = 0; y < dim.Height && ok; ++y)
    {
        const u8* src = data + y * sourcePitch;
        switch (format)
        {
        case ECF_A1R5G5B5:
        case ECF_A8R8G8B8:
            std::memcpy(row, src, rowBytes);
            break;
        case ECF_R5G6B5:
            CColorConverter::convert_R5G6B5toA1R5G5B5(src, dim.Width, row);
            break;
        case ECF_R8G8B8:
            CColorConverter::convert24BitTo24Bit(src, row, dim.Width, 1, 0, false, true);
            break;
        case ECF_R8G8B8A8:
            CColorConverter::convert_viaFormat(src, ECF_R8G8B8A8, dim.Width, row, ECF_A8R8G8B8);
            break;
        default:
            break;
        }
        // The loop stops at the first short row write. The footer is still attempted, and ok
        // carries the failure out.
        ok = file->write(row, u32(rowBytes)) == s32(rowBytes);
    }
    delete[] row;
    image->unlock();

    u8 footer[26] = {0};
    // The footer is eight zero bytes, then the 17-character signature and its terminating NUL (18
    // bytes).
    std::memcpy(footer + 8, "TRUEVISION-XFILE.", 18);
    if (file->write(footer, 26) < 26) return false;
    return ok && file->flush();
}

IImageWriter* createImageWriterTGA()
{
    return new CImageWriterTGA();
}
} // namespace video
} // namespace ostrel
