#include "CImageLoaderPNG.h"
#include "PngCallbacks.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CImage.h"
#include <cstring>
#include <new>
#include <png.h>

namespace ostrel
{
namespace video
{
namespace
{
const png_alloc_size_t MaxChunkBytes = 4u << 20;
const png_uint_32 MaxCachedChunks = 128;

// libpng leaves through a long jump on errors. Everything the error path must free lives in
// this record, which is outside the frame that calls setjmp, so its values survive the jump.
struct SPngReadState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    CImage* image = nullptr;
    png_bytep* rows = nullptr;
};

// libpng allocates a whole ancillary chunk (a text chunk, say) before reading it, whatever length it
// claims, and its chunk limit does not cover every kind of chunk. So the chunks are walked first: each
// must end within the file, up to the end chunk. A file cut short fails in libpng anyway; this only
// makes it fail before the allocation. The file is back at its position afterwards.
bool chunksFitTheFile(io::IReadFile* file)
{
    const s32 start = file->getPos();
    const s64 size = file->getSize();
    s64 at = start;
    bool fits = true;
    for (;;)
    {
        u8 header[8];
        if (!file->seek(static_cast<s32>(at)) || file->read(header, 8) != 8) break; // libpng says so
        const u32 length = (u32(header[0]) << 24) | (u32(header[1]) << 16) | (u32(header[2]) << 8) | header[3];
        if (length > 0x7FFFFFFFu || at + 12 + s64(length) > size)
        {
            fits = false;
            break;
        }
        if (std::memcmp(header + 4, "IEND", 4) == 0) break;
        at += 12 + s64(length);
    }
    file->seek(start);
    return fits;
}

// Returns false when libpng reported an error (already logged); st.image is then released.
bool decode(SPngReadState& st, io::IReadFile* file)
{
    const c8* name = file->getFileName();
    if (setjmp(png_jmpbuf(st.png))) return false;

    png_set_read_fn(st.png, file, user_read_data_fcn);
    png_set_sig_bytes(st.png, 8);
    // libpng trusts the sizes a file states: bound the picture and what one chunk may cost
    // (a text chunk can claim gigabytes), and how many ancillary chunks are kept.
    png_set_user_limits(st.png, MaxLoadedImageSide, MaxLoadedImageSide);
    png_set_chunk_malloc_max(st.png, MaxChunkBytes);
    png_set_chunk_cache_max(st.png, MaxCachedChunks);
    png_read_info(st.png, st.info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(st.png, st.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(st.png);
    if (bitDepth < 8)
    {
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_expand_gray_1_2_4_to_8(st.png);
        else
            png_set_packing(st.png);
    }
    if (png_get_valid(st.png, st.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(st.png);
    if (bitDepth == 16) png_set_strip_16(st.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(st.png);
    png_set_interlace_handling(st.png);
    png_read_update_info(st.png, st.info);
    png_get_IHDR(st.png, st.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    // The library delivers red, green, blue(, alpha) bytes: exactly the two image layouts.
    const ECOLOR_FORMAT format = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? ECF_R8G8B8A8 : ECF_R8G8B8;
    const core::dimension2d<s32> size(s32(width > 0x7FFFFFFFu ? 0x7FFFFFFFu : width),
                                      s32(height > 0x7FFFFFFFu ? 0x7FFFFFFFu : height));
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || !CImage::isValidSize(format, size) ||
        png_get_rowbytes(st.png, st.info) != size_t(size.Width) * (format == ECF_R8G8B8A8 ? 4 : 3))
    {
        os::Printer::log("LOAD PNG: image too large\n", name, ELL_ERROR);
        return false;
    }
    st.image = new CImage(format, size);
    u8* data = static_cast<u8*>(st.image->lock());
    if (!data || st.image->getDimension() != size)
    {
        os::Printer::log("LOAD PNG: Internal PNG create image struct failure\n", name, ELL_ERROR);
        return false;
    }
    st.rows = new (std::nothrow) png_bytep[size.Height ? size.Height : 1];
    if (!st.rows)
    {
        os::Printer::log("LOAD PNG: Internal PNG create row pointers failure\n", name, ELL_ERROR);
        return false;
    }
    for (s32 i = 0; i < size.Height; ++i)
        st.rows[i] = data + size_t(i) * st.image->getPitch();

    png_read_image(st.png, st.rows);
    png_read_end(st.png, nullptr);
    return true;
}
} // namespace

bool CImageLoaderPng::isALoadableFileExtension(const c8* fileName) const
{
    if (!fileName) return false;
    const c8* dot = std::strrchr(fileName, '.');
    return dot && (std::strcmp(dot, ".PNG") == 0 || std::strcmp(dot, ".png") == 0);
}

bool CImageLoaderPng::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file) return false;
    png_byte signature[8];
    if (file->read(signature, 8) != 8) return false;
    return png_sig_cmp(signature, 0, 8) == 0;
}

IImage* CImageLoaderPng::loadImage(io::IReadFile* file) const
{
    if (!file) return nullptr;
    const c8* name = file->getFileName();
    png_byte signature[8];
    if (file->read(signature, 8) != 8)
    {
        os::Printer::log("LOAD PNG: can't read file\n", name, ELL_ERROR);
        return nullptr;
    }
    if (png_sig_cmp(signature, 0, 8))
    {
        os::Printer::log("LOAD PNG: not really a png\n", name, ELL_ERROR);
        return nullptr;
    }
    if (!chunksFitTheFile(file))
    {
        os::Printer::log("LOAD PNG: a chunk claims more bytes than the file holds\n", name, ELL_ERROR);
        return nullptr;
    }

    SPngReadState st;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_cpexcept_error, png_cpexcept_warning);
    if (!st.png)
    {
        os::Printer::log("LOAD PNG: Internal PNG create read struct failure\n", name, ELL_ERROR);
        return nullptr;
    }
    st.info = png_create_info_struct(st.png);
    if (!st.info)
    {
        os::Printer::log("LOAD PNG: Internal PNG create info struct failure\n", name, ELL_ERROR);
        png_destroy_read_struct(&st.png, nullptr, nullptr);
        return nullptr;
    }

    const bool ok = decode(st, file);
    png_destroy_read_struct(&st.png, &st.info, nullptr);
    delete[] st.rows;
    if (!ok)
    {
        if (st.image) st.image->drop();
        return nullptr;
    }
    return st.image;
}

IImageLoader* createImageLoaderPNG()
{
    return new CImageLoaderPng();
}
} // namespace video
} // namespace ostrel
