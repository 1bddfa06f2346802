#include "CImageLoaderJPG.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CImage.h"
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

extern "C"
{
#include <jerror.h>
#include <jpeglib.h>
}

namespace ostrel
{
namespace video
{
namespace
{
struct SJpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf setjmpBuffer;
};

// Everything the error path must free, kept outside the frame that calls setjmp.
struct SJpegReadState
{
    jpeg_decompress_struct cinfo;
    SJpegErrorManager err;
    jpeg_source_mgr source;
    u8* output = nullptr;
    core::dimension2d<s32> size;
};

void output_message(j_common_ptr cinfo)
{
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    os::Printer::log("JPEG FATAL ERROR", buffer, ELL_ERROR);
}

// Warnings (a file that ends early, a damaged segment) do not stop the decode: log them as
// warnings, once per file as the library's own handler does, and ignore trace messages.
void emit_message(j_common_ptr cinfo, int level)
{
    if (level >= 0 || cinfo->err->num_warnings++ > 0) return;
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    os::Printer::log("JPEG warning", buffer, ELL_WARNING);
}

void error_exit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    SJpegErrorManager* myerr = reinterpret_cast<SJpegErrorManager*>(cinfo->err);
    std::longjmp(myerr->setjmpBuffer, 1);
}

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

// The whole file is in the buffer already; asking for more means the file ended early.
// Hand the decoder an end-of-image marker so it finishes with what it has.
boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    static const JOCTET fakeEOI[2] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = fakeEOI;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    if (static_cast<unsigned long>(count) > src->bytes_in_buffer)
    {
        // Skipping past the end: drop what is left; the next read sees the end of the data.
        src->next_input_byte += src->bytes_in_buffer;
        src->bytes_in_buffer = 0;
        return;
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

bool decode(SJpegReadState& st, const u8* input, size_t inputSize, const c8* name)
{
    if (setjmp(st.err.setjmpBuffer)) return false;

    jpeg_create_decompress(&st.cinfo);
    st.source.next_input_byte = input;
    st.source.bytes_in_buffer = inputSize;
    st.source.init_source = init_source;
    st.source.fill_input_buffer = fill_input_buffer;
    st.source.skip_input_data = skip_input_data;
    st.source.resync_to_restart = jpeg_resync_to_restart;
    st.source.term_source = term_source;
    st.cinfo.src = &st.source;

    jpeg_read_header(&st.cinfo, TRUE);
    // Refused before the library allocates anything for the picture.
    if (st.cinfo.image_width > u32(MaxLoadedImageSide) || st.cinfo.image_height > u32(MaxLoadedImageSide))
    {
        os::Printer::log("JPEG image too large", name, ELL_ERROR);
        return false;
    }
    // The header ends at the first scan: a scan with no bytes after it (at most the end marker)
    // would only give made-up rows. A file cut short inside its scan data still decodes.
    const size_t scanBytes = st.source.bytes_in_buffer;
    if (scanBytes <= 2)
    {
        os::Printer::log("JPEG file holds no image data", name, ELL_ERROR);
        return false;
    }
    st.cinfo.out_color_space = JCS_RGB;
    st.cinfo.out_color_components = 3;
    st.cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&st.cinfo);

    // Row and image sizes in native sizes: a 16-bit row size would wrap for images wider
    // than 21,845 pixels and the rows would overrun the buffer.
    const size_t rowSize = size_t(st.cinfo.output_width) * st.cinfo.output_components;
    st.size = core::dimension2d<s32>(s32(st.cinfo.output_width), s32(st.cinfo.output_height));
    if (st.cinfo.output_components != 3 || !CImage::isValidSize(ECF_R8G8B8, st.size))
    {
        os::Printer::log("JPEG image too large", name, ELL_ERROR);
        return false;
    }
    st.output = new (std::nothrow) u8[rowSize * st.cinfo.output_height + 1];
    if (!st.output)
    {
        os::Printer::log("Out of memory loading JPEG", name, ELL_ERROR);
        return false;
    }
    while (st.cinfo.output_scanline < st.cinfo.output_height)
    {
        JSAMPROW row = st.output + rowSize * st.cinfo.output_scanline;
        if (jpeg_read_scanlines(&st.cinfo, &row, 1) != 1) break;
    }
    jpeg_finish_decompress(&st.cinfo);
    return true;
}
} // namespace

bool CImageLoaderJPG::isALoadableFileExtension(const c8* fileName) const
{
    return fileName && (std::strstr(fileName, ".jpg") || std::strstr(fileName, ".JPG"));
}

bool CImageLoaderJPG::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file || file->getSize() <= 5) return false;
    u8 b[4];
    if (!file->seek(6) || file->read(b, 4) != 4) return false;
    const u32 word = u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24);
    return word == 0x4649464A || word == 0x4A464946;
}

IImage* CImageLoaderJPG::loadImage(io::IReadFile* file) const
{
    if (!file) return nullptr;
    const c8* name = file->getFileName();
    const s32 fileSize = file->getSize();
    if (fileSize <= 0)
    {
        os::Printer::log("JPEG file is empty", name, ELL_ERROR);
        return nullptr;
    }
    u8* input = new (std::nothrow) u8[size_t(fileSize)];
    if (!input)
    {
        os::Printer::log("Out of memory loading JPEG", name, ELL_ERROR);
        return nullptr;
    }
    const s32 got = file->read(input, u32(fileSize));
    if (got <= 0)
    {
        os::Printer::log("JPEG file could not be read", name, ELL_ERROR);
        delete[] input;
        return nullptr;
    }

    SJpegReadState* st = new (std::nothrow) SJpegReadState();
    if (!st)
    {
        delete[] input;
        return nullptr;
    }
    st->cinfo.err = jpeg_std_error(&st->err.pub);
    st->err.pub.error_exit = error_exit;
    st->err.pub.output_message = output_message;
    st->err.pub.emit_message = emit_message;

    const bool ok = decode(*st, input, size_t(got), name);
    jpeg_destroy_decompress(&st->cinfo);
    delete[] input;

    IImage* image = nullptr;
    if (ok)
        image = new CImage(ECF_R8G8B8, st->size, st->output, true, true);
    else
        delete[] st->output;
    delete st;
    return image;
}

IImageLoader* createImageLoaderJPG()
{
    return new CImageLoaderJPG();
}
} // namespace video
} // namespace ostrel
