// Writers: files read back by ImageMagick and by our loaders; failing writes.
#include "ImageToolSupport.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/video/CCompressedImage.h"
#include "ostrel/video/IImageWriter.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;
using namespace image_tools;
using core::dimension2d;
using tessim_test::TempDir;

namespace
{
// A write file that takes `budget` bytes and then refuses every further byte.
class CFailingWriteFile : public io::IWriteFile
{
public:
    // Budget is the number of bytes still accepted across all calls, and it only shrinks.
    explicit CFailingWriteFile(size_t budget) : Budget(budget) {}
    // Keeps min(size, Budget) bytes and returns that count: with budget 10, an 18-byte header
    // write keeps 10 bytes and returns 10, and every later write returns 0.
    s32 write(const void* buffer, u32 size) override
    {
        const size_t n = size < Budget ? size : Budget;
        Data.insert(Data.end(), static_cast<const u8*>(buffer), static_cast<const u8*>(buffer) + n);
        Budget -= n;
        return s32(n);
    }
    // Seeking always fails, and the position is the count of bytes kept.
    bool seek(s32, bool) override { return false; }
    s32 getPos() const override { return s32(Data.size()); }
    const c8* getFileName() const override { return "failing"; }
    std::vector<u8> Data;

private:
    size_t Budget;
};

// An image in the given format holding the test pattern (as far as the format carries it).
CImage* patternImage(ECOLOR_FORMAT format, s32 w, s32 h)
{
    // The caller owns the result and drops it; p[0..2] of each four-byte pattern pixel become the
    // colour and p[3] the alpha.
    CImage* image = new CImage(format, dimension2d<s32>(w, h));
    const std::vector<u8> px = pattern(w, h, true);
    for (s32 y = 0; y < h; ++y)
        for (s32 x = 0; x < w; ++x)
        {
            const u8* p = &px[(size_t(y) * w + x) * 4];
            // Binary alpha for the 1-bit format; others take the alpha as it is.
            const u32 a = format == ECF_A1R5G5B5 ? ((x + y) % 3 ? 255u : 0u) : p[3];
            image->setPixel(x, y, SColor(a, p[0], p[1], p[2]));
        }
    return image;
}

// Returns false if the file cannot be created and otherwise the writer's result; the handle is
// dropped before the caller reads the file back.
bool writeFile(IImageWriter* writer, IImage* image, const std::string& path, u32 param = 0)
{
    io::IWriteFile* file = io::createWriteFile(path.c_str(), false);
    if (!file) return false;
    const bool ok = writer->writeImage(file, image, param);
    file->drop();
    return ok;
}

// What a file of a format without alpha shows: the colour with alpha 255.
std::vector<u8> opaque(std::vector<u8> rgba)
{
    // Every fourth byte from index 3 is a pixel's alpha; the copy leaves the caller's vector
    // unchanged.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}
} // namespace

TEST(ImageWriterTGATest, HeaderBytesAndToolReadsBack)
{
    IImageWriter* writer = createImageWriterTGA();
    IImageLoader* loader = createImageLoaderTGA();
    TempDir dir;
    struct Case
    {
        ECOLOR_FORMAT format;
        u8 depth, descriptor;
        bool alpha; // the file carries the image's alpha
    } cases[] = {
        {ECF_A1R5G5B5, 16, 0x21, true}, {ECF_R5G6B5, 16, 0x21, false},  {ECF_R8G8B8, 24, 0x20, false},
        {ECF_A8R8G8B8, 32, 0x28, true}, {ECF_R8G8B8A8, 32, 0x28, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const s32 w = 13, h = 6;
        CImage* image = patternImage(c.format, w, h);
        const std::string path = dir.file("out.tga");
        ASSERT_TRUE(writeFile(writer, image, path));
        const std::vector<u8> bytes = tessim_test::readAll(path);
        // The uncompressed layout is an 18-byte header, depth/8 bytes per pixel and a 26-byte
        // footer; for 13x6 at 24 bits that is 18 + 234 + 26 = 278 bytes.
        ASSERT_EQ(bytes.size(), 18 + size_t(w) * h * c.depth / 8 + 26);
        // Type 2 is uncompressed true colour; width and height are little-endian 16-bit fields.
        EXPECT_EQ(bytes[2], 2);
        EXPECT_EQ(bytes[12] | (bytes[13] << 8), w);
        EXPECT_EQ(bytes[14] | (bytes[15] << 8), h);
        EXPECT_EQ(bytes[16], c.depth);
        EXPECT_EQ(bytes[17], c.descriptor);
        // The last 18 bytes are the 17-character signature and its terminating zero.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[bytes.size() - 18])), "TRUEVISION-XFILE.");

        std::vector<u8> expected = rgbaOf(image);
        if (c.format == ECF_R5G6B5)
        {
            // The file keeps 5 bits of green, like an A1R5G5B5 copy of the image.
            CImage* asStored = new CImage(ECF_A1R5G5B5, image);
            expected = rgbaOf(asStored);
            asStored->drop();
        }
        if (!c.alpha) expected = opaque(expected);
        // The tolerance is 1 per channel for 16-bit files and 0 otherwise; the tool's output is
        // also made opaque when the file carries no alpha.
        const std::vector<u8> tool = decodeWithTool(dir, path);
        // ImageMagick widens 5-bit channels by scaling, we by bit replication.
        EXPECT_LE(maxDiff(c.alpha ? tool : opaque(tool), expected, c.depth != 16), c.depth == 16 ? 1 : 0);

        // Our own loader finds the file by content (the footer) and reads it back exactly.
        io::IReadFile* f = io::createReadFile(path.c_str());
        // The content check reads the file, so it is rewound before loading.
        EXPECT_TRUE(loader->isALoadableFileFormat(f));
        f->seek(0);
        IImage* back = loader->loadImage(f);
        f->drop();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(c.alpha ? rgbaOf(back) : opaque(rgbaOf(back)), expected);
        back->drop();
        image->drop();
    }
    // A red R8G8B8 image: pixel bytes blue, green, red.
    CImage* red = new CImage(ECF_R8G8B8, dimension2d<s32>(2, 1));
    red->fill(SColor(255, 255, 0, 0));
    ASSERT_TRUE(writeFile(writer, red, dir.file("red.tga")));
    const std::vector<u8> bytes = tessim_test::readAll(dir.file("red.tga"));
    // Bytes 18 to 23 are the first two pixels, each stored blue, green, red, so red reads 0, 0,
    // 255 twice.
    EXPECT_EQ(std::vector<u8>(bytes.begin() + 18, bytes.begin() + 24),
              std::vector<u8>({0, 0, 255, 0, 0, 255}));
    red->drop();

    CImage* a8 = new CImage(ECF_A8, dimension2d<s32>(2, 2));
    CFailingWriteFile sink(1000);
    // A8 has no TGA form here: the call fails and the sink stays empty, so the refusal comes
    // before the header is written.
    EXPECT_FALSE(writer->writeImage(&sink, a8, 0));
    EXPECT_TRUE(sink.Data.empty());
    a8->drop();
    CImage* wide = new CImage(ECF_R8G8B8, dimension2d<s32>(70000, 1));
    EXPECT_FALSE(writer->writeImage(&sink, wide, 0)); // the header has 16-bit sides
    wide->drop();
    EXPECT_TRUE(writer->isAWriteableFileExtension("shot.TGA"));
    writer->drop();
    loader->drop();
}

TEST(ImageWriterTGATest, ShortWritesFail)
{
    IImageWriter* writer = createImageWriterTGA();
    CImage* image = patternImage(ECF_R8G8B8, 8, 8);
    // The cuts land at the start, inside the 18-byte header, after three 24-byte rows of the 8x8
    // image, and 20 bytes into the footer after all 192 pixel bytes; every cut must make the write
    // fail.
    for (size_t budget : {size_t(0), size_t(10), size_t(18 + 24 * 3), size_t(18 + 192 + 20)})
    {
        CFailingWriteFile sink(budget);
        EXPECT_FALSE(writer->writeImage(&sink, image, 0)) << budget;
    }
    image->drop();
    writer->drop();
}

// Colour type 2 (RGB) is expected for formats without alpha and 6 (RGBA) for the rest, A8
// included; PNG is lossless, so both decoders must return exactly the expected bytes.
TEST(ImageWriterPNGTest, EveryPixelFormatReadsBack)
{
    IImageWriter* writer = createImageWriterPNG();
    IImageLoader* loader = createImageLoaderPNG();
    TempDir dir;
    struct Case
    {
        ECOLOR_FORMAT format;
        u8 colourType;
    } cases[] = {
        {ECF_A1R5G5B5, 6}, {ECF_R5G6B5, 2},   {ECF_R8G8B8, 2},
        {ECF_A8R8G8B8, 6}, {ECF_R8G8B8A8, 6}, {ECF_A8, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        CImage* image = patternImage(c.format, 17, 9);
        const std::string path = dir.file("out.png");
        ASSERT_TRUE(writeFile(writer, image, path));
        const std::vector<u8> bytes = tessim_test::readAll(path);
        ASSERT_GT(bytes.size(), 26u);
        // The 8-byte signature and the IHDR length, type, width and height put the bit depth at
        // byte 24 and the colour type at byte 25.
        EXPECT_EQ(bytes[24], 8);
        EXPECT_EQ(bytes[25], c.colourType);
        std::vector<u8> expected = rgbaOf(image);
        if (c.colourType == 2) expected = opaque(expected);
        EXPECT_EQ(decodeWithTool(dir, path), expected);
        IImage* back = loadFile(loader, path);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(rgbaOf(back), expected);
        back->drop();
        image->drop();
    }
    // Formats without pixels a PNG can hold are refused before anything is written.
    tessim_test::RecordingLogger log;
    // The large budget rules out the sink as the cause of failure, and an empty Data afterwards
    // shows neither refusal wrote anything.
    CFailingWriteFile sink(100000);
    CImage* wide = new CImage(ECF_64BIT, dimension2d<s32>(4, 4));
    EXPECT_FALSE(writer->writeImage(&sink, wide, 0));
    wide->drop();
    u8 block[8] = {0};
    CCompressedImage* dxt = new CCompressedImage(ECF_DXT1, dimension2d<s32>(4, 4), block, 8, 1, false, true);
    EXPECT_FALSE(writer->writeImage(&sink, dxt, 0));
    dxt->drop();
    EXPECT_TRUE(sink.Data.empty());
    // A further suffix after .png is still accepted, unlike the JPG check below.
    EXPECT_TRUE(writer->isAWriteableFileExtension("a.png.tmp"));
    loader->drop();
    writer->drop();
}

TEST(ImageWriterPNGTest, ShortWriteReportsFailure)
{
    IImageWriter* writer = createImageWriterPNG();
    CImage* image = patternImage(ECF_R8G8B8A8, 64, 64);
    tessim_test::RecordingLogger log;
    CFailingWriteFile sink(100);
    // 100 bytes cannot hold a 64x64 RGBA image, so the write must fail with both error texts in
    // the log.
    EXPECT_FALSE(writer->writeImage(&sink, image, 0));
    EXPECT_TRUE(log.contains("PNG FATAL ERROR"));
    EXPECT_TRUE(log.contains("Write Error"));
    image->drop();
    writer->drop();
}

TEST(ImageWriterJPGTest, FormatsQualityAndToolReadsBack)
{
    IImageWriter* writer = createImageWriterJPG();
    TempDir dir;
    for (ECOLOR_FORMAT format : {ECF_A1R5G5B5, ECF_R5G6B5, ECF_R8G8B8, ECF_A8R8G8B8, ECF_R8G8B8A8})
    {
        SCOPED_TRACE(format);
        CImage* image = patternImage(format, 40, 24);
        const std::string path = dir.file("out.jpg");
        // Quality 95 is passed as param, and the result is compared against the opaque image
        // because JPEG keeps no alpha.
        ASSERT_TRUE(writeFile(writer, image, path, 95));
        // Lossy (and the pattern's blue channel is busy): the colours come back close on average.
        EXPECT_LT(meanDiff(decodeWithTool(dir, path), opaque(rgbaOf(image))), 8.0);
        image->drop();
    }
    CImage* image = patternImage(ECF_R8G8B8, 16, 16);
    for (u32 quality : {0u, 90u})
    {
        const std::string path = dir.file("q.jpg");
        // A param of 0 must give a default that identify's %Q estimate reports as 75, while 90 is
        // kept as given.
        ASSERT_TRUE(writeFile(writer, image, path, quality));
        const std::string out = dir.file("q.txt");
        ASSERT_EQ(std::system(("identify -format %Q " + path + " > " + out).c_str()), 0);
        const std::vector<u8> text = tessim_test::readAll(out);
        EXPECT_EQ(std::string(text.begin(), text.end()), quality ? "90" : "75");
    }
    CImage* a8 = new CImage(ECF_A8, dimension2d<s32>(2, 2));
    CFailingWriteFile none(1000);
    EXPECT_FALSE(writer->writeImage(&none, a8, 0));
    EXPECT_TRUE(none.Data.empty());
    a8->drop();

    EXPECT_TRUE(writer->isAWriteableFileExtension("a.jpeg"));
    EXPECT_TRUE(writer->isAWriteableFileExtension("a.JPG"));
    // jpg and jpeg match in any case; jpe does not, and the extension must end the name.
    EXPECT_FALSE(writer->isAWriteableFileExtension("a.jpe"));
    EXPECT_FALSE(writer->isAWriteableFileExtension("a.jpg.old"));
    image->drop();
    writer->drop();
}

TEST(ImageWriterJPGTest, FailedWriteReturnsFalseInsteadOfExiting)
{
    IImageWriter* writer = createImageWriterJPG();
    CImage* image = patternImage(ECF_R8G8B8, 256, 256); // several 4096-byte buffers
    tessim_test::RecordingLogger log;
    // Budget 0 fails at the first write and 5000 fails after the first 4096-byte buffer; both must
    // return false instead of ending the process.
    for (size_t budget : {size_t(0), size_t(5000)})
    {
        CFailingWriteFile sink(budget);
        EXPECT_FALSE(writer->writeImage(&sink, image, 90)) << budget;
    }
    EXPECT_TRUE(log.contains("JPEG FATAL ERROR"));
    // The writer is still usable afterwards.
    CFailingWriteFile sink(1 << 20);
    EXPECT_TRUE(writer->writeImage(&sink, image, 90));
    EXPECT_GT(sink.Data.size(), 1000u);
    image->drop();
    writer->drop();
}

// A full disk shows only when the buffered bytes are flushed: every writer must report it.
TEST(ImageWriters, FullDiskIsReportedAsFailure)
{
    CImage* image = patternImage(ECF_R8G8B8, 16, 16);
    for (IImageWriter* writer : {createImageWriterPNG(), createImageWriterJPG(), createImageWriterTGA()})
    {
        // /dev/full opens normally but fails every write with no space left, so each writer must
        // notice this, even for buffered data.
        io::IWriteFile* file = io::createWriteFile("/dev/full", false);
        ASSERT_NE(file, nullptr);
        EXPECT_FALSE(writer->writeImage(file, image, 0));
        file->drop();
        writer->drop();
    }
    image->drop();
}
