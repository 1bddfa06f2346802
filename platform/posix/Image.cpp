/*
 * Writes an RGBA image to a PNG file and reads any PNG back as 8-bit RGBA through libpng. Both
 * report failure as false with a reason in *error when error is given, and the file handle is
 * closed by a small guard on every path.
 */
#include "platform/Image.h"
#include <cstdio>
#include <png.h>

namespace platform
{
namespace
{
// Closes the handle when it leaves scope, so each early return in writePng closes the file.
struct File
{
    FILE* f;
    ~File()
    {
        if (f) fclose(f);
    }
};

void fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
}
} // namespace

bool writePng(const std::string& path, const Image& image, std::string* error)
{
    // The pixels must fill the picture exactly, four bytes each: 320 x 480 needs 614400 bytes.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    {
        fail(error, "no picture to write");
        return false;
    }
    File file{fopen(path.c_str(), "wb")};
    if (!file.f)
    {
        fail(error, "cannot open " + path + " for writing");
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        fail(error, "out of memory");
        return false;
    }
    // libpng reports its errors by a long jump; nothing with a destructor lives between here and there.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        fail(error, "cannot write " + path);
        return false;
    }
    png_init_io(png, file.f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows go top to bottom, each starting at pixel (0, y).
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixel(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Runs after libpng is done, so errors from the final buffered writes are still caught.
    if (fflush(file.f) != 0 || ferror(file.f))
    {
        fail(error, "cannot write " + path);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, Image& image, std::string* error)
{
    png_image reader{};
    reader.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&reader, path.c_str()))
    {
        fail(error, "cannot read " + path + ": " + reader.message);
        return false;
    }
    // Pictures of this program are screen sized; refuse what would only exhaust memory.
    if (reader.width == 0 || reader.height == 0 || reader.width > 16384 || reader.height > 16384)
    {
        fail(error, "picture size out of range in " + path);
        png_image_free(&reader);
        return false;
    }
    // Set after the header is read, so finish_read converts any PNG layout to 8-bit RGBA; stride 0
    // means packed rows.
    reader.format = PNG_FORMAT_RGBA;
    Image result;
    result.width = static_cast<int>(reader.width);
    result.height = static_cast<int>(reader.height);
    result.rgba.resize(PNG_IMAGE_SIZE(reader));
    if (!png_image_finish_read(&reader, nullptr, result.rgba.data(), 0, nullptr))
    {
        fail(error, "cannot read " + path + ": " + reader.message);
        png_image_free(&reader);
        return false;
    }
    // The caller's image is replaced only on success; on failure it keeps its old contents.
    image = std::move(result);
    return true;
}
} // namespace platform
