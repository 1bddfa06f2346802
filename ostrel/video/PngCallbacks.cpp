#include "PngCallbacks.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/os/Printer.h"

namespace ostrel
{
namespace video
{
namespace
{
// File reads and writes take a u32 count and answer an s32, so a block of any size goes in pieces that
// fit both; a call that moves nothing ends the transfer early. Returns the bytes moved.
template <class Step> size_t transferInPieces(png_bytep data, png_size_t length, Step step)
{
    size_t done = 0;
    while (done < length)
    {
        const u32 chunk = length - done > 0x40000000u ? 0x40000000u : u32(length - done);
        const s32 moved = step(data + done, chunk);
        if (moved <= 0) break;
        done += size_t(moved);
    }
    return done;
}
} // namespace

void png_cpexcept_error(png_structp png, png_const_charp message)
{
    os::Printer::log("PNG FATAL ERROR", message, ELL_ERROR);
    png_longjmp(png, 1);
}

void png_cpexcept_warning(png_structp, png_const_charp message)
{
    os::Printer::log("PNG warning", message, ELL_WARNING);
}

void user_read_data_fcn(png_structp png, png_bytep data, png_size_t length)
{
    io::IReadFile* file = static_cast<io::IReadFile*>(png_get_io_ptr(png));
    if (transferInPieces(data, length, [file](png_bytep at, u32 n) { return file->read(at, n); }) != length)
        png_error(png, "Read Error");
}

void user_write_data_fcn(png_structp png, png_bytep data, png_size_t length)
{
    io::IWriteFile* file = static_cast<io::IWriteFile*>(png_get_io_ptr(png));
    if (transferInPieces(data, length, [file](png_bytep at, u32 n) { return file->write(at, n); }) != length)
        png_error(png, "Write Error");
}
} // namespace video
} // namespace ostrel
