// Damaged and hostile image files: every loader logs and returns null (or decodes what is
// there) without crashing, overrunning or allocating what the file merely claims.
#include "ImageToolSupport.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/IImageLoader.h"
#include <cstring>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;
using namespace image_tools;
using core::dimension2d;
using tessim_test::TempDir;

namespace
{
// The bytes are taken by value, so the buffer outlives the read. The memory file is dropped once
// the load is done. The caller drops any image that is returned.
IImage* loadBytes(IImageLoader* loader, std::vector<u8> bytes, const char* name = "bad")
{
    io::IReadFile* f = io::createMemoryReadFile(bytes.data(), s32(bytes.size()), name, false);
    IImage* image = loader->loadImage(f);
    f->drop();
    return image;
}

// Builds an 18-byte TGA header with no ID field and no colour map. Width and height are
// little-endian, and descriptor bit 0x20 puts the origin at the top left.
std::vector<u8> tgaHeader(u8 type, u16 w, u16 h, u8 depth, u8 descriptor)
{
    return {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, u8(w), u8(w >> 8), u8(h), u8(h >> 8), depth, descriptor};
}

void append(std::vector<u8>& v, std::initializer_list<u8> bytes)
{
    v.insert(v.end(), bytes);
}

void put32le(u8* p, u32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = u8(v >> (8 * i));
}

// This is the bitwise CRC-32 used by PNG. For each bit, 0u - (c & 1) is all ones only when the low
// bit is set, so the polynomial is XORed in only then. The result is inverted at the end.
u32 crc32(const u8* p, size_t n)
{
    u32 c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// The big-endian length counts only the data. The CRC covers the type and the data but not the
// length, as PNG chunks need.
void pngChunk(std::vector<u8>& out, const char* type, const std::vector<u8>& data)
{
    const u32 n = u32(data.size());
    append(out, {u8(n >> 24), u8(n >> 16), u8(n >> 8), u8(n)});
    std::vector<u8> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    const u32 c = crc32(body.data(), body.size());
    append(out, {u8(c >> 24), u8(c >> 16), u8(c >> 8), u8(c)});
}

// Holds one of each of the four loaders and drops them all when it goes out of scope.
struct Loaders
{
    IImageLoader* all[4] = {createImageLoaderJPG(), createImageLoaderTGA(), createImageLoaderPNG(),
                            createImageLoaderDDS()};
    ~Loaders()
    {
        for (IImageLoader* l : all)
            l->drop();
    }
};
} // namespace

TEST(ImageBadFileTest, JpegWidthUpToTheLargestSide)
{
    TempDir dir;
    IImageLoader* loader = createImageLoaderJPG();
    {
        // 22,000 x 3 = 66,000 bytes a row: wider than any texture, refused.
        const std::string path = dir.file("wide.jpg");
        // 22,000 pixels at 3 bytes is 66,000 bytes per row.
        ASSERT_TRUE(makeWithTool(dir, pattern(22000, 3, false), 22000, 3, "-quality 90", path, widePolicy()));
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadFile(loader, path), nullptr);
        EXPECT_TRUE(log.contains("JPEG image too large"));
    }
    const s32 w = MaxLoadedImageSide, h = 3;
    const std::string path = dir.file("widest.jpg");
    ASSERT_TRUE(makeWithTool(dir, pattern(w, h, false), w, h, "-quality 90", path, widePolicy()));
    IImage* image = loadFile(loader, path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), dimension2d<s32>(w, h));
    // The reference decode turns fancy upsampling off, and each channel may differ by up to 2.
    EXPECT_LE(
        maxDiff(rgbaOf(image), decodeWithTool(dir, path, "-define jpeg:fancy-upsampling=off", widePolicy())),
        2);
    image->drop();
    loader->drop();
}

TEST(ImageBadFileTest, TruncatedJpegDecodesWhatIsThere)
{
    TempDir dir;
    const s32 w = 64, h = 64;
    IImageLoader* loader = createImageLoaderJPG();
    for (const char* options : {"-quality 90", "-quality 90 -interlace JPEG"})
    {
        SCOPED_TRACE(options);
        const std::string path = dir.file("full.jpg");
        ASSERT_TRUE(makeWithTool(dir, pattern(w, h, false), w, h, options, path));
        const std::vector<u8> full = tessim_test::readAll(path);
        const std::vector<u8> reference = decodeWithTool(dir, path, "-define jpeg:fancy-upsampling=off");

        tessim_test::RecordingLogger log;
        // Two thirds of the file is kept. The loader still returns a full 64 x 64 image, and it
        // logs a warning, not an error.
        IImage* image = loadBytes(loader, std::vector<u8>(full.begin(), full.begin() + full.size() * 2 / 3));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getDimension(), dimension2d<s32>(w, h));
        EXPECT_TRUE(log.contains("Premature end of JPEG file"));
        EXPECT_TRUE(log.hasLevel(ELL_WARNING));
        EXPECT_FALSE(log.hasLevel(ELL_ERROR));
        if (std::string(options).find("interlace") == std::string::npos)
        {
            // A baseline file: the first rows are complete.
            const std::vector<u8> got = rgbaOf(image);
            // The first 16 rows are 16 * 64 * 4 = 4096 bytes of RGBA.
            const size_t rows = 16 * size_t(w) * 4;
            EXPECT_LE(maxDiff(std::vector<u8>(got.begin(), got.begin() + rows),
                              std::vector<u8>(reference.begin(), reference.begin() + rows)),
                      2);
        }
        image->drop();

        // Every cut, down to the bare header, ends in an image or a logged null.
        for (size_t cut = 0; cut < full.size(); cut += 37)
        {
            IImage* part = loadBytes(loader, std::vector<u8>(full.begin(), full.begin() + cut));
            if (part) part->drop();
        }
    }
    loader->drop();
}

TEST(ImageBadFileTest, JpegSegmentLengthPastTheEnd)
{
    // An APP1 segment claiming 65,520 bytes in a 16-byte file: the skip is clamped.
    std::vector<u8> file = {0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E', 'x', 'i', 'f', 0, 0, 1, 2, 3, 4};
    tessim_test::RecordingLogger log;
    IImageLoader* loader = createImageLoaderJPG();
    EXPECT_EQ(loadBytes(loader, file), nullptr);
    EXPECT_TRUE(log.contains("JPEG FATAL ERROR"));
    loader->drop();
}

TEST(ImageBadFileTest, TgaRunLengthPacketsPastTheEnd)
{
    IImageLoader* loader = createImageLoaderTGA();
    {
        // A run of 128 pixels for a 2 x 2 image.
        std::vector<u8> file = tgaHeader(10, 2, 2, 24, 0x20);
        // Header byte 0xFF has its high bit set, which makes a run of 127 + 1 = 128 pixels of one
        // BGR value. Only the 4 pixels of the image are filled, and each comes out as 3, 2, 1,
        // 255.
        append(file, {0xFF, 1, 2, 3});
        IImage* image = loadBytes(loader, file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(rgbaOf(image), std::vector<u8>({3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255, 3, 2, 1, 255}));
        image->drop();
    }
    {
        // A raw packet of 128 pixels for a 2 x 1 image: the first two are kept.
        std::vector<u8> file = tgaHeader(10, 2, 1, 32, 0x20);
        // Header byte 0x7F is a raw packet of 128 four-byte pixels.
        file.push_back(0x7F);
        for (int i = 0; i < 128; ++i)
            append(file, {u8(i), u8(i), u8(i), 255});
        IImage* image = loadBytes(loader, file);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(rgbaOf(image), std::vector<u8>({0, 0, 0, 255, 1, 1, 1, 255}));
        image->drop();
    }
    {
        // Packets that stop before the image is full.
        tessim_test::RecordingLogger log;
        std::vector<u8> file = tgaHeader(10, 20, 20, 24, 0x20);
        // 0x83 is a run of 4 pixels. The raw packet that follows needs 128 * 3 = 384 bytes, but
        // only 20 are there, and 400 pixels are wanted.
        append(file, {0x83, 1, 2, 3, 0x7F}); // then a raw packet of 128 pixels with 20 bytes
        file.resize(file.size() + 20, 9);
        EXPECT_EQ(loadBytes(loader, file), nullptr);
        EXPECT_TRUE(log.contains("truncated"));
    }
    loader->drop();
}

TEST(ImageBadFileTest, TgaSizesAndShortData)
{
    IImageLoader* loader = createImageLoaderTGA();
    struct Case
    {
        std::vector<u8> file;
        const char* message;
    } cases[] = {
        {tgaHeader(2, 65535, 65535, 32, 0), "too large"}, // 17 GB of pixels claimed
        {tgaHeader(10, 65535, 40000, 24, 0), "too large"},
        {tgaHeader(10, 20000, 20000, 32, 0), "truncated"}, // 1.6 GB from a file without packets
        {tgaHeader(2, 10, 10, 24, 0), "truncated"},        // no pixel data at all
        {tgaHeader(2, 3, 3, 16, 0x20), "truncated"},
        {{0, 0, 2, 0, 0}, "too short"},
        {tgaHeader(3, 4, 4, 8, 0), "Unsupported TGA file type"}, // grey
        {tgaHeader(2, 4, 4, 8, 0), "Unsupported TGA format"},
    };
    cases[2].file.resize(cases[2].file.size() + 50, 7); // 50 of 300 bytes
    cases[3].file.resize(cases[3].file.size() + 17, 7); // 17 of 18 bytes
    for (const Case& c : cases)
    {
        // A new logger for each case keeps one case's messages from satisfying another.
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(loader, c.file), nullptr) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
    loader->drop();
}

TEST(ImageBadFileTest, DdsSizesAndShortData)
{
    IImageLoader* loader = createImageLoaderDDS();
    auto header = [](u32 w, u32 h, u32 mips, const char* fourCC)
    {
        // The 128 bytes are the "DDS " magic, then the header size 124 at offset 4, flags at 8,
        // height at 12, width at 16, the level count at 28, pixel-format flags at 80, and the
        // fourCC code at 84.
        std::vector<u8> f(128, 0);
        std::memcpy(f.data(), "DDS ", 4);
        put32le(&f[4], 124);
        put32le(&f[8], 0x1007);
        put32le(&f[12], h);
        put32le(&f[16], w);
        put32le(&f[28], mips);
        put32le(&f[80], 0x4);
        std::memcpy(&f[84], fourCC, 4);
        return f;
    };
    {
        // One 4 x 4 DXT1 level: 8 bytes; the file holds 7.
        std::vector<u8> f = header(4, 4, 0, "DXT1");
        f.resize(f.size() + 7);
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(loader, f), nullptr);
        EXPECT_TRUE(log.contains("truncated"));
        f.push_back(0);
        IImage* image = loadBytes(loader, f);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getImageDataSizeInBytes(), 8);
        image->drop();
    }
    {
        // 8 x 8 with three levels: 4 + 1 + 1 blocks.
        std::vector<u8> f = header(8, 8, 3, "DXT1");
        f.resize(f.size() + 48);
        IImage* image = loadBytes(loader, f);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getImageDataSizeInBytes(), 48);
        image->drop();
    }
    struct Case
    {
        std::vector<u8> file;
        const char* message;
    } cases[] = {
        {header(0xFFFFFFFFu, 0xFFFFFFFFu, 1, "DXT5"), "too large"},
        {header(65536, 65536, 1, "DXT5"), "too large"},   // 4 GB of blocks
        {header(4, 4, 0xFFFFFFFFu, "DXT1"), "too large"}, // levels of one block each
        {header(1024, 1024, 11, "DXT5"), "truncated"},
        {std::vector<u8>(50, 'D'), "too short"},
    };
    for (const Case& c : cases)
    {
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(loader, c.file), nullptr) << c.message;
        EXPECT_TRUE(log.contains(c.message)) << c.message;
    }
    {
        tessim_test::RecordingLogger log;
        std::vector<u8> f = header(4, 4, 1, "DXT1");
        // With flag 0x40 in place of the fourCC bit, the fourCC is ignored.
        put32le(&f[80], 0x40); // uncompressed RGB
        EXPECT_EQ(loadBytes(loader, f), nullptr);
        EXPECT_TRUE(log.contains("UNKNOWN DDS FORMAT TEXTURE"));
        f = header(4, 4, 1, "DXT1");
        put32le(&f[8], 0x801007);
        // An extra flag bit plus the value 2 at offset 24, the depth field, make a layout that is
        // refused as unsupported.
        put32le(&f[24], 2);
        EXPECT_EQ(loadBytes(loader, f), nullptr);
        EXPECT_TRUE(log.contains("UNSUPORTED DDS FORMAT TEXTURE"));
        // An ATI2 fourCC is refused. Only the null result is checked.
        EXPECT_EQ(loadBytes(loader, header(4, 4, 1, "ATI2")), nullptr);
    }
    loader->drop();
}

TEST(ImageBadFileTest, PngDamageAndClaimedSizes)
{
    IImageLoader* loader = createImageLoaderPNG();
    TempDir dir;
    const std::string path = dir.file("a.png");
    ASSERT_TRUE(makeWithTool(dir, pattern(40, 30, true), 40, 30, "", "PNG32:" + path));
    const std::vector<u8> full = tessim_test::readAll(path);
    {
        // Cut inside a chunk: refused before libpng allocates what the chunk claims.
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(loader, std::vector<u8>(full.begin(), full.begin() + full.size() / 2)), nullptr);
        EXPECT_TRUE(log.contains("a chunk claims more bytes than the file holds"));
    }
    {
        // Cut after a whole chunk: libpng finds the end.
        tessim_test::RecordingLogger log;
        // 33 bytes is the 8-byte signature plus a whole IHDR chunk: 4 + 4 + 13 + 4.
        EXPECT_EQ(loadBytes(loader, std::vector<u8>(full.begin(), full.begin() + 33)), nullptr);
        EXPECT_TRUE(log.contains("PNG FATAL ERROR"));
        EXPECT_TRUE(log.contains("Read Error"));
    }
    {
        std::vector<u8> bad = full;
        bad[40] ^= 0x55; // inside IDAT: the checksum no longer matches
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(loader, bad), nullptr);
        EXPECT_TRUE(log.contains("PNG FATAL ERROR"));
    }
    {
        tessim_test::RecordingLogger log;
        // Three bytes are too few for the 8-byte signature. The nine bytes that follow are long
        // enough but have the wrong signature.
        EXPECT_EQ(loadBytes(loader, {0x89, 'P', 'N'}), nullptr);
        EXPECT_TRUE(log.contains("LOAD PNG: can't read file"));
        EXPECT_EQ(loadBytes(loader, {1, 2, 3, 4, 5, 6, 7, 8, 9}), nullptr);
        EXPECT_TRUE(log.contains("LOAD PNG: not really a png"));
    }
    {
        // A valid header claiming 1,000,000 x 1,000,000 RGBA pixels.
        std::vector<u8> f = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        // Width and height are both 0x000F4240 in big-endian, with a bit depth of 8 and colour
        // type 6, which is RGBA.
        pngChunk(f, "IHDR", {0x00, 0x0F, 0x42, 0x40, 0x00, 0x0F, 0x42, 0x40, 8, 6, 0, 0, 0});
        pngChunk(f, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        pngChunk(f, "IEND", {});
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(loader, f), nullptr);
        // libpng refuses the size by its user limit on width and height.
        EXPECT_TRUE(log.contains("exceeds user limit"));
    }
    loader->drop();
}

TEST(ImageBadFileTest, GarbageNeverCrashesAnyLoader)
{
    Loaders loaders;
    // The inputs are empty, a single zero, a bare DDS magic, a bare JPEG start marker and 1000
    // bytes of 0xFF.
    std::vector<std::vector<u8>> inputs = {
        {}, {0}, {'D', 'D', 'S', ' '}, {0xFF, 0xD8}, std::vector<u8>(1000, 0xFF)};
    std::vector<u8> noise(4096);
    u32 seed = 12345;
    for (u8& b : noise)
    {
        // A linear congruential generator with a fixed seed makes the same noise on every run. The
        // higher bits are taken from each state.
        seed = seed * 1103515245u + 12345u;
        b = u8(seed >> 16);
    }
    inputs.push_back(noise);
    // The logger keeps the loaders' messages. None of them is checked here; the only check is that
    // no loader crashes.
    tessim_test::RecordingLogger log;
    for (IImageLoader* loader : loaders.all)
        for (const std::vector<u8>& in : inputs)
        {
            IImage* image = loadBytes(loader, in);
            if (image) image->drop();
        }
}

TEST(ImageBadFileTest, ImageTooLargeForMemoryComesOutEmpty)
{
    tessim_test::RecordingLogger log;
    // 100,000 * 100,000 * 4 bytes is 40 GB. The image comes out 0 x 0 with no data, and the fill
    // and setPixel calls after it must do nothing harmful.
    CImage* image = new CImage(ECF_R8G8B8A8, dimension2d<s32>(100000, 100000));
    EXPECT_EQ(image->getDimension(), dimension2d<s32>(0, 0));
    EXPECT_EQ(image->lock(), nullptr);
    EXPECT_EQ(image->getImageDataSizeInBytes(), 0);
    image->fill(SColor(255, 255, 255, 255));
    image->setPixel(5, 5, SColor(255, 255, 255, 255));
    image->drop();
    EXPECT_TRUE(log.hasLevel(ELL_ERROR));
}

// A few bytes that claim a huge picture or chunk are refused before anything of that size is
// allocated: libpng's limits and the loaders' largest side.
TEST(ImageBadFileTest, SmallFilesClaimingHugeAllocations)
{
    IImageLoader* png = createImageLoaderPNG();
    const std::vector<u8> signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    {
        // 23,170 x 23,170 RGBA: 2.1 GB, just inside a signed 32-bit byte count.
        std::vector<u8> f = signature;
        // 0x5A82 is 23,170, and 23,170 * 23,170 * 4 = 2,147,395,600, below 2,147,483,647.
        pngChunk(f, "IHDR", {0x00, 0x00, 0x5A, 0x82, 0x00, 0x00, 0x5A, 0x82, 8, 6, 0, 0, 0});
        pngChunk(f, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        pngChunk(f, "IEND", {});
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(png, f), nullptr);
        EXPECT_TRUE(log.contains("exceeds user limit")) << log.text();
    }
    {
        // A text chunk whose length says 0x5B000025 bytes, in a 41-byte file.
        std::vector<u8> f = signature;
        pngChunk(f, "IHDR", {0, 0, 0, 4, 0, 0, 0, 4, 8, 6, 0, 0, 0});
        // A chunk header with no data or CRC after it, so the file is 8 + 25 + 8 = 41 bytes.
        append(f, {0x5B, 0x00, 0x00, 0x25, 't', 'E', 'X', 't'});
        ASSERT_EQ(f.size(), 41u);
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(png, f), nullptr);
        EXPECT_TRUE(log.contains("a chunk claims more bytes than the file holds")) << log.text();
    }
    png->drop();

    TempDir dir;
    const std::string path = dir.file("small.jpg");
    ASSERT_TRUE(makeWithTool(dir, pattern(16, 16, false), 16, 16, "-quality 90", path));
    const std::vector<u8> full = tessim_test::readAll(path);
    size_t sof = 0, sos = 0;
    // The scan starts after the start marker and records the first frame marker (FF C0) and the
    // first scan marker (FF DA).
    for (size_t i = 2; i + 1 < full.size(); ++i)
        if (full[i] == 0xFF && full[i + 1] == 0xC0 && !sof)
            sof = i;
        else if (full[i] == 0xFF && full[i + 1] == 0xDA && !sos)
            sos = i;
    ASSERT_TRUE(sof && sos);
    IImageLoader* jpg = createImageLoaderJPG();
    {
        // The frame header says 65,320 x 9,778.
        std::vector<u8> f = full;
        // In the frame header, height is at marker + 5 and width at marker + 7, both big-endian:
        // 0x2632 is 9,778 and 0xFF28 is 65,320.
        f[sof + 5] = 0x26;
        f[sof + 6] = 0x32;
        f[sof + 7] = 0xFF;
        f[sof + 8] = 0x28;
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(jpg, f), nullptr);
        EXPECT_TRUE(log.contains("JPEG image too large"));
    }
    // The scan header and nothing after it, or only the end marker: no pixel of the picture.
    const size_t scanStart = sos + 2 + ((size_t(full[sos + 2]) << 8) | full[sos + 3]);
    for (bool endMarker : {false, true})
    {
        std::vector<u8> f(full.begin(), full.begin() + scanStart);
        if (endMarker) append(f, {0xFF, 0xD9});
        tessim_test::RecordingLogger log;
        EXPECT_EQ(loadBytes(jpg, f), nullptr) << endMarker;
        EXPECT_TRUE(log.contains("JPEG file holds no image data"));
    }
    jpg->drop();
}
