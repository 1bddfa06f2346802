/*
 * Writes an IImage as a JPEG through libjpeg. writeImage checks the inputs and picks a converter
 * that turns one source row into packed 8-bit RGB. It then builds an SJpegWriteState on the heap
 * and calls encode, which runs every library call after a setjmp, so an error that reaches
 * error_exit jumps back and makes encode return false. After encode returns, writeImage unlocks
 * the image, destroys the compressor and frees the row in one place. Compressed bytes collect in a
 * 4096-byte buffer owned by the destination manager, which the empty and term callbacks write to
 * the IWriteFile.
 */
#include "CImageWriterJPG.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CColorConverter.h"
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
// Size of the staging buffer for compressed bytes. Each full buffer is written in one call of this
// size.
const size_t OUTPUT_BUF_SIZE = 4096;

// pub must stay the first member: libjpeg passes cinfo->dest as a jpeg_destination_mgr*, and each
// callback below casts it back to this struct.
struct mem_destination_mgr
{
    jpeg_destination_mgr pub;
    io::IWriteFile* file;
    JOCTET buffer[OUTPUT_BUF_SIZE];
};

// pub must stay first, because error_exit casts cinfo->err back to this struct to reach
// setjmpBuffer.
struct SJpegErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf setjmpBuffer;
};

// Everything the error path frees, kept outside the frame that calls setjmp.
struct SJpegWriteState
{
    jpeg_compress_struct cinfo;
    SJpegErrorManager err;
    u8* row = nullptr;
    bool locked = false;
};

// Formats libjpeg's current message and logs it at error level. error_exit calls it before jumping
// back.
void output_message(j_common_ptr cinfo)
{
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    os::Printer::log("JPEG FATAL ERROR", buffer, ELL_ERROR);
}

// Leaves the write through a long jump instead of ending the process.
void error_exit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    // setjmp in encode then returns 1, and encode returns false.
    std::longjmp(reinterpret_cast<SJpegErrorManager*>(cinfo->err)->setjmpBuffer, 1);
}

void jpeg_init_destination(j_compress_ptr cinfo)
{
    mem_destination_mgr* dest = reinterpret_cast<mem_destination_mgr*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = OUTPUT_BUF_SIZE;
}

// libjpeg calls this when the buffer is full. The whole buffer is written. A short write raises
// JERR_FILE_WRITE, which goes through error_exit. Returning TRUE tells the library the buffer is
// empty again.
boolean jpeg_empty_output_buffer(j_compress_ptr cinfo)
{
    mem_destination_mgr* dest = reinterpret_cast<mem_destination_mgr*>(cinfo->dest);
    if (dest->file->write(dest->buffer, OUTPUT_BUF_SIZE) != s32(OUTPUT_BUF_SIZE))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = OUTPUT_BUF_SIZE;
    return TRUE;
}

// At jpeg_finish_compress, only the filled part is written. For example, 1000 bytes still free
// gives 4096 - 1000 = 3096 bytes. An empty tail writes nothing.
void jpeg_term_destination(j_compress_ptr cinfo)
{
    mem_destination_mgr* dest = reinterpret_cast<mem_destination_mgr*>(cinfo->dest);
    const size_t count = OUTPUT_BUF_SIZE - dest->pub.free_in_buffer;
    if (count && dest->file->write(dest->buffer, u32(count)) != s32(count)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

void jpeg_file_dest(j_compress_ptr cinfo, io::IWriteFile* file)
{
    // The manager comes from libjpeg's permanent pool, so jpeg_destroy_compress frees it. One that
    // is already set is reused and only gets its callbacks and file replaced.
    if (!cinfo->dest)
        cinfo->dest = static_cast<jpeg_destination_mgr*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(mem_destination_mgr)));
    mem_destination_mgr* dest = reinterpret_cast<mem_destination_mgr*>(cinfo->dest);
    dest->pub.init_destination = jpeg_init_destination;
    dest->pub.empty_output_buffer = jpeg_empty_output_buffer;
    dest->pub.term_destination = jpeg_term_destination;
    dest->file = file;
}

typedef void (*tConvert)(const void*, s32, void*);

void copyRGB(const void* source, s32 count, void* target)
{
    CColorConverter::convert_R8G8B8toR8G8B8(source, count, target);
}
void rgbaToRGB(const void* source, s32 count, void* target)
{
    CColorConverter::convert_viaFormat(source, ECF_R8G8B8A8, count, target, ECF_R8G8B8);
}

// Returns a function that converts count pixels into 3-byte rows. Any format not listed gives
// nullptr, and writeImage refuses the image.
tConvert converterFor(ECOLOR_FORMAT format)
{
    switch (format)
    {
    case ECF_A1R5G5B5:
        return CColorConverter::convert_A1R5G5B5toB8G8R8;
    case ECF_R5G6B5:
        return CColorConverter::convert_R5G6B5toR8G8B8;
    case ECF_R8G8B8:
        return copyRGB;
    case ECF_A8R8G8B8:
        return CColorConverter::convert_A8R8G8B8toR8G8B8;
    case ECF_R8G8B8A8:
        return rgbaToRGB;
    default:
        return nullptr;
    }
}

bool encode(SJpegWriteState& st, io::IWriteFile* file, IImage* image, tConvert convert, u32 quality)
{
    // setjmp must come before the first library call. Any later libjpeg error returns here with a
    // nonzero value. Everything that needs freeing lives in st, not in this frame.
    if (setjmp(st.err.setjmpBuffer)) return false;
    jpeg_create_compress(&st.cinfo);
    jpeg_file_dest(&st.cinfo, file);

    const core::dimension2d<s32> dim = image->getDimension();
    st.cinfo.image_width = JDIMENSION(dim.Width);
    st.cinfo.image_height = JDIMENSION(dim.Height);
    st.cinfo.input_components = 3;
    st.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&st.cinfo);
    // A quality of 0 means 75, and values above 100 are cut to 100. For example, 150 gives 100 and
    // 40 stays 40.
    jpeg_set_quality(&st.cinfo, quality == 0 ? 75 : int(quality > 100 ? 100 : quality), TRUE);
    jpeg_start_compress(&st.cinfo, TRUE);

    // Holds one scanline of width * 3 bytes. It is kept in st, so writeImage frees it on every
    // path.
    st.row = new (std::nothrow) u8[size_t(dim.Width) * 3];
    if (!st.row) return false;
    const u8* data = static_cast<const u8*>(image->lock());
    // locked is set before the null check, so writeImage also unlocks when lock returned nothing.
    st.locked = true;
    if (!data) return false;
    const size_t pitch = size_t(image->getPitch());
    // jpeg_write_scanlines advances next_scanline. Each pass converts the source row at data +
    // pitch * line into st.row.
    while (st.cinfo.next_scanline < st.cinfo.image_height)
    {
        convert(data + pitch * st.cinfo.next_scanline, dim.Width, st.row);
        JSAMPROW row = st.row;
        jpeg_write_scanlines(&st.cinfo, &row, 1);
    }
    image->unlock();
    st.locked = false;
    jpeg_finish_compress(&st.cinfo);
    return true;
}
} // namespace

// Only the text after the last dot counts, and it must match one of four spellings exactly. For
// example, "a.Jpg" is rejected.
bool CImageWriterJPG::isAWriteableFileExtension(const c8* fileName) const
{
    if (!fileName) return false;
    const c8* dot = std::strrchr(fileName, '.');
    return dot && (!std::strcmp(dot, ".jpg") || !std::strcmp(dot, ".jpeg") || !std::strcmp(dot, ".JPG") ||
                   !std::strcmp(dot, ".JPEG"));
}

bool CImageWriterJPG::writeImage(io::IWriteFile* file, IImage* image, u32 param) const
{
    if (!file || !image) return false;
    const tConvert convert = converterFor(image->getColorFormat());
    if (!convert) return false;
    const core::dimension2d<s32> dim = image->getDimension();
    if (dim.Width <= 0 || dim.Height <= 0) return false;

    // The error hooks are installed before encode, so errors raised by jpeg_create_compress itself
    // already take the long jump instead of ending the process.
    SJpegWriteState* st = new (std::nothrow) SJpegWriteState();
    if (!st) return false;
    st->cinfo.err = jpeg_std_error(&st->err.pub);
    st->err.pub.error_exit = error_exit;
    st->err.pub.output_message = output_message;

    // The cleanup below runs whether encode succeeded or jumped out partway.
    const bool ok = encode(*st, file, image, convert, param);
    if (st->locked) image->unlock();
    jpeg_destroy_compress(&st->cinfo);
    delete[] st->row;
    delete st;
    // The file is flushed only after a successful encode.
    return ok && file->flush();
}

// Returns a new writer. The caller takes ownership of it.
IImageWriter* createImageWriterJPG()
{
    return new CImageWriterJPG();
}
} // namespace video
} // namespace ostrel
