// Load time of a 1024 x 1024 PNG and JPEG through the engine's loaders, next to libpng and
// libjpeg decoding the same bytes directly. Prints milliseconds per load (best and median).
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IImageLoader.h"
#include "ostrel/video/IImageWriter.h"
#include "ostrel/io/IWriteFile.h"
#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

extern "C"
{
#include <jpeglib.h>
}
#include <png.h>

using namespace ostrel;

namespace
{
// Width and height of the generated picture in pixels; at 4 bytes a pixel the raw buffer is 1024 *
// 1024 * 4 = 4,194,304 bytes.
const int SIDE = 1024;
// Timed runs per case, after one untimed warm-up; with 15 runs the median is the 8th of the sorted
// times.
const int RUNS = 15;

// Reads the whole file into memory; a path that cannot be opened yields an empty vector rather
// than an error.
std::vector<u8> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A picture with gradients and some texture, so both codecs have real work.
std::vector<u8> picture()
{
    // Pixels are stored row by row in RGBA order, so pixel (x, y) starts at byte (y * SIDE + x) *
    // 4.
    std::vector<u8> px(size_t(SIDE) * SIDE * 4);
    u32 seed = 1;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
        {
            // A linear congruential step seeded with 1, so every run produces the same picture;
            // its bits 16 to 19 add noise of 0 to 15 to blue.
            seed = seed * 1103515245u + 12345u;
            u8* p = &px[(size_t(y) * SIDE + x) * 4];
            // Red and green rise across x and y (1023 / 4 = 255), blue is at most 255 / 2 + 15 =
            // 142, and alpha falls from 255 at the top left to 255 - 2046 / 8 = 0 at the bottom
            // right.
            p[0] = u8(x / 4);
            p[1] = u8(y / 4);
            p[2] = u8(((x ^ y) & 0xFF) / 2 + ((seed >> 16) & 15));
            p[3] = u8(255 - (x + y) / 8);
        }
    return px;
}

// Made by ImageMagick when present, else by the engine's own writers.
bool makeFiles(const std::string& dir, std::string& png, std::string& jpg)
{
    png = dir + "/bench.png";
    jpg = dir + "/bench.jpg";
    const std::vector<u8> px = picture();
    const std::string raw = dir + "/bench.rgba";
    {
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(px.data()), std::streamsize(px.size()));
    }
    const std::string size = std::to_string(SIDE) + "x" + std::to_string(SIDE);
    // Both conversions must exit with 0 for ImageMagick's files to be used; otherwise the engine's
    // writers make them.
    if (std::system(("convert -size " + size + " -depth 8 rgba:" + raw + " PNG32:" + png + " >/dev/null 2>&1")
                        .c_str()) == 0 &&
        std::system(
            ("convert -size " + size + " -depth 8 rgba:" + raw + " -quality 90 " + jpg + " >/dev/null 2>&1")
                .c_str()) == 0)
    {
        std::printf("files made by ImageMagick\n");
        return true;
    }
    video::CImage* image = new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(SIDE, SIDE),
                                             const_cast<u8*>(px.data()), false);
    video::IImageWriter* pw = video::createImageWriterPNG();
    video::IImageWriter* jw = video::createImageWriterJPG();
    io::IWriteFile* f1 = io::createWriteFile(png.c_str(), false);
    io::IWriteFile* f2 = io::createWriteFile(jpg.c_str(), false);
    // The writers run only if both files opened; the JPEG gets quality 90, as on the ImageMagick
    // path.
    const bool ok = f1 && f2 && pw->writeImage(f1, image, 0) && jw->writeImage(f2, image, 90);
    if (f1) f1->drop();
    if (f2) f2->drop();
    pw->drop();
    jw->drop();
    image->drop();
    // Printed whether or not writing succeeded; main reports a false result.
    std::printf("files made by the engine's writers\n");
    return ok;
}

struct Timing
{
    double best, median;
};

Timing timeIt(const std::function<void()>& fn)
{
    // The warm-up result is not recorded, so one-off costs of a first call stay out of the
    // figures.
    fn(); // warm-up
    std::vector<double> ms;
    for (int i = 0; i < RUNS; ++i)
    {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // After sorting, the front is the best time and index size / 2 is the median (ms[7] for 15
    // runs).
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

void engineLoad(video::IImageLoader* loader, std::vector<u8>& bytes)
{
    // Each call wraps the same bytes in a fresh memory file, so every run decodes from the start.
    io::IReadFile* f = io::createMemoryReadFile(bytes.data(), s32(bytes.size()), "bench", false);
    video::IImage* image = loader->loadImage(f);
    f->drop();
    // A failed load ends the program, so a failure cannot pass as a fast time.
    if (!image)
    {
        std::fprintf(stderr, "engine load failed\n");
        std::exit(1);
    }
    image->drop();
}

struct PngSource
{
    const u8* data;
    size_t size, pos;
};

// libpng's read callback: copies n bytes from pos, and a read past the end calls png_error, which
// jumps back to the setjmp in directPng.
void pngRead(png_structp png, png_bytep out, png_size_t n)
{
    PngSource* s = static_cast<PngSource*>(png_get_io_ptr(png));
    if (s->pos + n > s->size) png_error(png, "short");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

// The same decode straight through libpng: RGBA rows into one buffer.
void directPng(const std::vector<u8>& bytes, std::vector<u8>& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngSource src{bytes.data(), bytes.size(), 0};
    std::vector<png_bytep> rows;
    // setjmp returns nonzero when libpng reports an error; the structures are freed and the
    // program exits.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        std::exit(1);
    }
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // expand and strip_16 bring any input to 8-bit channels; png_read_update_info then recomputes
    // the row size for these transforms, 4096 bytes for a 1024-wide RGBA image.
    png_set_expand(png);
    png_set_strip_16(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // The row pointers point into out, so png_read_image writes the image straight into the one
    // buffer.
    out.resize(rowBytes * h);
    rows.resize(h);
    for (png_uint_32 i = 0; i < h; ++i)
        rows[i] = out.data() + i * rowBytes;
    (void)w;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

// The same decode straight through libjpeg: RGB rows, no fancy upsampling (as the loader).
void directJpeg(const std::vector<u8>& bytes, std::vector<u8>& out)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // jpeg_std_error installs libjpeg's default handler, which ends the process on a fatal error.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // These must be set after jpeg_read_header and before jpeg_start_decompress; with RGB,
    // output_components is 3, giving 3072 bytes a row at 1024 wide.
    cinfo.out_color_space = JCS_RGB;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = size_t(cinfo.output_width) * cinfo.output_components;
    out.resize(rowBytes * cinfo.output_height);
    // One scanline per call, into the row at output_scanline, which libjpeg advances.
    while (cinfo.output_scanline < cinfo.output_height)
    {
        JSAMPROW row = out.data() + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}
} // namespace

int main()
{
    char tmpl[] = "/tmp/ostrel-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX with unique characters and creates the directory, or returns
    // null on failure.
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    std::string pngPath, jpgPath;
    if (!makeFiles(dir, pngPath, jpgPath))
    {
        std::fprintf(stderr, "could not make the test files\n");
        return 1;
    }
    std::vector<u8> png = readFileBytes(pngPath), jpg = readFileBytes(jpgPath);
    std::printf(
        "1024 x 1024 PNG (RGBA) %zu bytes, JPEG (quality 90) %zu bytes; %d runs each, decoded from memory\n",
        png.size(), jpg.size(), RUNS);

    video::IImageLoader* pngLoader = video::createImageLoaderPNG();
    video::IImageLoader* jpgLoader = video::createImageLoaderJPG();
    // Both direct decoders write into this one buffer.
    std::vector<u8> scratch;
    // Each case finishes its warm-up and all its runs before the next case starts.
    const Timing ep = timeIt([&] { engineLoad(pngLoader, png); });
    const Timing dp = timeIt([&] { directPng(png, scratch); });
    const Timing ej = timeIt([&] { engineLoad(jpgLoader, jpg); });
    const Timing dj = timeIt([&] { directJpeg(jpg, scratch); });
    std::printf("%-28s %10s %10s\n", "", "best ms", "median ms");
    std::printf("%-28s %10.2f %10.2f\n", "PNG  engine loader", ep.best, ep.median);
    std::printf("%-28s %10.2f %10.2f\n", "PNG  libpng directly", dp.best, dp.median);
    std::printf("%-28s %10.2f %10.2f\n", "JPEG engine loader", ej.best, ej.median);
    std::printf("%-28s %10.2f %10.2f\n", "JPEG libjpeg directly", dj.best, dj.median);
    pngLoader->drop();
    jpgLoader->drop();
    // The three files are removed first, since rmdir removes only an empty directory.
    std::remove(pngPath.c_str());
    std::remove(jpgPath.c_str());
    std::remove((dir + "/bench.rgba").c_str());
    rmdir(dir.c_str());
    return 0;
}
