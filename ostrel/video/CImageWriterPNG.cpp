/*
 * Writes an IImage as an 8-bit-per-channel PNG through libpng. writeImage first checks the format
 * by converting one probe pixel. It then converts every row into one contiguous RGB or RGBA buffer
 * and builds an array of row pointers into it. encode hands the rows to png_write_png after a
 * setjmp on libpng's jump buffer, so a libpng error returns false. SPngWriteState holds the libpng
 * structs and both buffers, so writeImage frees them afterwards either way. Output bytes go to the
 * IWriteFile through user_write_data_fcn.
 */
#include "CImageWriterPNG.h"
#include "PngCallbacks.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CColorConverter.h"
#include <cstring>
#include <new>
#include <png.h>

namespace ostrel
{
namespace video
{
namespace
{
// What the error path frees, kept outside the frame that calls setjmp.
struct SPngWriteState
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    u8* pixels = nullptr;
    png_bytep* rows = nullptr;
};

bool encode(SPngWriteState& st, io::IWriteFile* file, s32 width, s32 height, int colorType)
{
    // The libpng error callback jumps back here, and encode returns false. No libpng call may come
    // before this line.
    if (setjmp(png_jmpbuf(st.png))) return false;
    // The file is passed as libpng's io pointer for user_write_data_fcn. There is no flush
    // callback.
    png_set_write_fn(st.png, file, user_write_data_fcn, nullptr);
    png_set_IHDR(st.png, st.info, png_uint_32(width), png_uint_32(height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(st.png, st.info, st.rows);
    // PNG_TRANSFORM_IDENTITY writes the rows exactly as they sit in the buffer.
    png_write_png(st.png, st.info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}
} // namespace

bool CImageWriterPNG::isAWriteableFileExtension(const c8* fileName) const
{
    // strstr matches anywhere in the name, so "x.png.bak" is accepted too.
    return fileName && (std::strstr(fileName, ".png") || std::strstr(fileName, ".PNG"));
}

bool CImageWriterPNG::writeImage(io::IWriteFile* file, IImage* image, u32) const
{
    if (!file || !image) return false;
    const c8* name = file->getFileName();
    const ECOLOR_FORMAT format = image->getColorFormat();
    const core::dimension2d<s32> dim = image->getDimension();

    // Every format with pixels is written from a filled buffer: formats without alpha as RGB,
    // the others converted to red, green, blue, alpha bytes.
    const bool rgb = format == ECF_R5G6B5 || format == ECF_R8G8B8;
    const ECOLOR_FORMAT bufferFormat = rgb ? ECF_R8G8B8 : ECF_R8G8B8A8;
    // One zero pixel is converted as a probe. A format that convert_viaFormat rejects, or one with
    // zero bytes per pixel, is refused before anything is allocated.
    u8 probeIn[4] = {0, 0, 0, 0}, probeOut[4];
    if (image->getBytesPerPixel() == 0 ||
        !CColorConverter::convert_viaFormat(probeIn, format, 1, probeOut, bufferFormat))
    {
        os::Printer::log("PNGWriter: image format cannot be written\n", name, ELL_ERROR);
        return false;
    }
    if (dim.Width <= 0 || dim.Height <= 0)
    {
        os::Printer::log("PNGWriter: image has no pixels\n", name, ELL_ERROR);
        return false;
    }

    SPngWriteState st;
    st.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_cpexcept_error, png_cpexcept_warning);
    if (!st.png)
    {
        os::Printer::log("PNGWriter: Internal PNG create write struct failure\n", name, ELL_ERROR);
        return false;
    }
    st.info = png_create_info_struct(st.png);
    if (!st.info)
    {
        os::Printer::log("PNGWriter: Internal PNG create info struct failure\n", name, ELL_ERROR);
        png_destroy_write_struct(&st.png, nullptr);
        return false;
    }

    // Each row has 3 or 4 bytes per pixel. For example, width 100 as RGB gives 300 bytes.
    const size_t rowSize = size_t(dim.Width) * (rgb ? 3 : 4);
    st.pixels = new (std::nothrow) u8[rowSize * size_t(dim.Height)];
    if (!st.pixels)
    {
        os::Printer::log("PNGWriter: Internal PNG create image failure\n", name, ELL_ERROR);
        png_destroy_write_struct(&st.png, &st.info);
        return false;
    }
    const u8* data = static_cast<const u8*>(image->lock());
    if (!data)
    {
        // The unlock balances lock even when lock returned nothing.
        image->unlock();
        delete[] st.pixels;
        png_destroy_write_struct(&st.png, &st.info);
        return false;
    }
    const size_t pitch = size_t(image->getPitch());
    // Source rows step by the image pitch. Buffer rows step by the packed rowSize.
    for (s32 y = 0; y < dim.Height; ++y)
        CColorConverter::convert_viaFormat(data + y * pitch, format, dim.Width, st.pixels + y * rowSize,
                                           bufferFormat);
    image->unlock();

    st.rows = new (std::nothrow) png_bytep[size_t(dim.Height)];
    if (!st.rows)
    {
        os::Printer::log("PNGWriter: Internal PNG create row pointers failure\n", name, ELL_ERROR);
        delete[] st.pixels;
        png_destroy_write_struct(&st.png, &st.info);
        return false;
    }
    for (s32 i = 0; i < dim.Height; ++i)
        st.rows[i] = st.pixels + size_t(i) * rowSize;

    // The PNG colour type follows the buffer format chosen above: RGB or RGB with alpha.
    const bool ok =
        encode(st, file, dim.Width, dim.Height, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA);
    // The structs and buffers are freed whether or not encode succeeded.
    png_destroy_write_struct(&st.png, &st.info);
    delete[] st.rows;
    delete[] st.pixels;
    return ok && file->flush();
}

IImageWriter* createImageWriterPNG()
{
    return new CImageWriterPNG();
}
} // namespace video
} // namespace ostrel
