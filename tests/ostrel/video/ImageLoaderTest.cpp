// Loaders against files made by ImageMagick, each compared with ImageMagick's own decoding.
#include "ImageToolSupport.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/video/CCompressedImage.h"
#include "ostrel/video/IImageLoader.h"
#include <gtest/gtest.h>
#include <cstring>

using namespace ostrel;
using namespace ostrel::video;
using namespace image_tools;
using tessim_test::TempDir;

namespace
{
// Holds one reference to a loader and drops it in the destructor, so an ASSERT that leaves a test
// early still releases it. The pointer must not be null, because drop is called without a check.
struct LoaderHolder
{
    IImageLoader* p;
    explicit LoaderHolder(IImageLoader* l) : p(l) {}
    ~LoaderHolder() { p->drop(); }
};

// One row of a file table. The pattern is written through ImageMagick with options and
// outputPrefix. The loaded image must then have the given format and stay within tolerance of
// ImageMagick's own decoding.
struct FileCase
{
    const char* name;
    const char* options; // ImageMagick options when writing
    bool alpha;          // the source picture has varying alpha
    ECOLOR_FORMAT format;
    // Largest allowed per-channel difference as measured by maxDiff; 0 demands byte-for-byte
    // agreement.
    int tolerance;
    // When false, maxDiff skips every fourth byte, so only R, G and B are compared; the 5-bit TGA
    // case uses this.
    bool compareAlpha;
    const char* outputPrefix; // ImageMagick's "PNG32:" and the like, before the file name
};

// Runs one FileCase: the tool writes the file, the tool decodes it as the reference, the engine
// loader reads it, and format, size and pixels are compared. An ASSERT failure returns only from
// this helper, so the caller's loop goes on to the next case. SCOPED_TRACE tags every failure with
// the file name.
void checkAgainstTool(IImageLoader* loader, const FileCase& c, s32 w, s32 h)
{
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.file(c.name);
    // A const char* plus a std::string builds e.g. "PNG32:<dir>/rgba.png", which selects
    // ImageMagick's output variant; with an empty prefix the extension alone decides.
    ASSERT_TRUE(makeWithTool(dir, pattern(w, h, c.alpha), w, h, c.options, c.outputPrefix + path));
    const std::vector<u8> reference = decodeWithTool(dir, path);
    // decodeWithTool returns an empty vector when the conversion fails. Requiring w * h * 4 bytes
    // (3404 for 37 x 23) stops the case here, instead of letting maxDiff report its size-mismatch
    // value of 1000.
    ASSERT_EQ(reference.size(), size_t(w) * h * 4);

    // loadFile yields null when the file cannot be opened or the loader refuses it.
    IImage* image = loadFile(loader, path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), c.format);
    EXPECT_EQ(image->getDimension(), core::dimension2d<s32>(w, h));
    // rgbaOf converts whatever format the loader chose into R8G8B8A8, so 16- and 24-bit results
    // compare directly with the tool's RGBA bytes.
    EXPECT_LE(maxDiff(rgbaOf(image), reference, c.compareAlpha), c.tolerance);
    image->drop();
}
} // namespace

TEST(ImageLoaderTGATest, FilesMadeByImageMagick)
{
    LoaderHolder loader(createImageLoaderTGA());
    const FileCase cases[] = {
        // ImageMagick stores rows in its own order and marks the origin: flipping first makes a
        // true bottom-up file (descriptor 0x00), -orient TopLeft a top-down one (0x20).
        {"bottom-up.tga", "-alpha off -flip", false, ECF_R8G8B8A8, 0, true, ""},
        {"top-down.tga", "-alpha off -orient TopLeft", false, ECF_R8G8B8A8, 0, true, ""},
        {"rle24.tga", "-alpha off -flip -compress RLE", false, ECF_R8G8B8A8, 0, true, ""},
        {"alpha32.tga", "-flip", true, ECF_R8G8B8A8, 0, true, ""},
        {"rle32.tga", "-compress RLE -orient TopLeft", true, ECF_R8G8B8A8, 0, true, ""},
        // 5 bits a channel; the tool widens by scaling, we by bit replication: equal at 0 and 255,
        // at most one step apart between.
        {"depth16.tga", "-alpha off -flip -depth 5", false, ECF_A1R5G5B5, 1, false, ""},
    };
    // 37 x 23 is odd in both directions: a 24-bit row is 111 bytes, not a multiple of 4.
    for (const FileCase& c : cases)
        checkAgainstTool(loader.p, c, 37, 23);
}

TEST(ImageLoaderTGATest, BottomUpAndTopDownGiveTheSameImage)
{
    LoaderHolder loader(createImageLoaderTGA());
    TempDir dir;
    const std::vector<u8> px = pattern(9, 7, false);
    ASSERT_TRUE(makeWithTool(dir, px, 9, 7, "-alpha off -flip", dir.file("a.tga")));
    ASSERT_TRUE(makeWithTool(dir, px, 9, 7, "-alpha off -orient TopLeft", dir.file("b.tga")));
    // The two files must differ in their bytes; otherwise the equality below would prove nothing
    // about orientation handling.
    EXPECT_NE(tessim_test::readAll(dir.file("a.tga")), tessim_test::readAll(dir.file("b.tga")));
    IImage* a = loadFile(loader.p, dir.file("a.tga"));
    IImage* b = loadFile(loader.p, dir.file("b.tga"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(rgbaOf(a), rgbaOf(b));
    // Both files also equal the source pattern exactly, so both decode with the top row first.
    EXPECT_EQ(rgbaOf(a), px);
    a->drop();
    b->drop();
}

TEST(ImageLoaderTGATest, RunLengthPacketsAndNameTest)
{
    // One run packet of 4 pixels (0x83) and one raw packet of 3 (0x02), 24 bits, top-down.
    std::vector<u8> file = {0,  0,    10,   0, 0, 0, 0,    0,  0,  0,  0,  0,  7,  0,  1,  0,
                            24, 0x20, 0x83, 1, 2, 3, 0x02, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    // The header is the standard 18 bytes: byte 2 = 10 (run-length true-colour), bytes 12-13 width
    // 7, bytes 14-15 height 1, byte 16 depth 24, byte 17 0x20 top-down. The packets start at byte
    // 18.
    io::IReadFile* f = io::createMemoryReadFile(file.data(), s32(file.size()), "rle.tga", false);
    LoaderHolder loader(createImageLoaderTGA());
    IImage* image = loader.p->loadImage(f);
    f->drop();
    ASSERT_NE(image, nullptr);
    // Packet header 0x83 has the high bit set for a run and 3 in the low bits for 4 pixels; 0x02
    // means 3 raw pixels. Stored bytes are B, G, R, so 1, 2, 3 become R 3, G 2, B 1, with alpha
    // filled as 255.
    const std::vector<u8> expected = {3, 2,   1,  255, 3,  2,   1,  255, 3,  2,   1,  255, 3,  2,
                                      1, 255, 30, 20,  10, 255, 60, 50,  40, 255, 90, 80,  70, 255};
    EXPECT_EQ(rgbaOf(image), expected);
    image->drop();

    EXPECT_TRUE(loader.p->isALoadableFileExtension("sprites.tga"));
    // Accepted: the TGA name test ignores case and finds ".tga" anywhere in the name, unlike the
    // PNG loader, which refuses "a.png.bak".
    EXPECT_TRUE(loader.p->isALoadableFileExtension("SPRITES.TGA.bak"));
    EXPECT_FALSE(loader.p->isALoadableFileExtension("sprites.png"));
}

TEST(ImageLoaderTGATest, ColourMappedFileRefused)
{
    // Created before the load so the refusal message lands in it; it is checked at the end.
    tessim_test::RecordingLogger log;
    TempDir dir;
    // -type Palette makes ImageMagick write a colour-mapped TGA, which header byte 2 confirms
    // before the loader is tried.
    ASSERT_TRUE(makeWithTool(dir, pattern(8, 8, false), 8, 8, "-type Palette", dir.file("p.tga")));
    const std::vector<u8> bytes = tessim_test::readAll(dir.file("p.tga"));
    ASSERT_GT(bytes.size(), 18u);
    ASSERT_EQ(bytes[2], 1); // colour-mapped
    LoaderHolder loader(createImageLoaderTGA());
    io::IReadFile* f = io::createReadFile(dir.file("p.tga").c_str());
    // After the refusal, the read position must be past the colour map. That is 18 header bytes,
    // plus the ID length (byte 0), plus the map entries (bytes 5-6, little-endian) times the entry
    // size in whole bytes (byte 7 bits, rounded up). A 256-entry 24-bit map with no ID field gives
    // 18 + 256 * 3 = 786.
    EXPECT_EQ(loader.p->loadImage(f), nullptr);
    // The map is stepped over before the type is refused.
    EXPECT_EQ(f->getPos(), 18 + bytes[0] + (bytes[5] | (bytes[6] << 8)) * ((bytes[7] + 7) / 8));
    f->drop();
    EXPECT_TRUE(log.contains("Unsupported TGA file type"));
}

TEST(ImageLoaderPNGTest, FilesMadeByImageMagick)
{
    LoaderHolder loader(createImageLoaderPNG());
    // The PNG24, PNG32, PNG48 and PNG64 prefixes force 8- or 16-bit channels, with or without
    // alpha. Grey files without alpha still load as R8G8B8 and grey with alpha as R8G8B8A8. The
    // Adam7-interlaced file must match exactly.
    const FileCase cases[] = {
        {"rgb.png", "", false, ECF_R8G8B8, 0, true, "PNG24:"},
        {"rgba.png", "", true, ECF_R8G8B8A8, 0, true, "PNG32:"},
        {"grey.png", "-colorspace Gray -type Grayscale", false, ECF_R8G8B8, 0, true, ""},
        {"grey4.png", "-colorspace Gray -type Grayscale -depth 4", false, ECF_R8G8B8, 0, true, ""},
        {"greyalpha.png", "-colorspace Gray -type GrayscaleAlpha", true, ECF_R8G8B8A8, 0, true, ""},
        // 16 bits a channel: we keep the high byte, the tool rounds.
        {"rgb16.png", "", false, ECF_R8G8B8, 1, true, "PNG48:"},
        {"rgba16.png", "", true, ECF_R8G8B8A8, 1, true, "PNG64:"},
        {"interlaced.png", "-interlace PNG", true, ECF_R8G8B8A8, 0, true, "PNG32:"},
    };
    // A 4-bit grey row of 31 pixels is 15.5 bytes, so the row ends in the middle of a byte.
    for (const FileCase& c : cases)
        checkAgainstTool(loader.p, c, 31, 17);
}

TEST(ImageLoaderPNGTest, PaletteWithTransparencyBecomesRGBA)
{
    TempDir dir;
    // Four colours, one fully transparent: ImageMagick writes a palette and a tRNS chunk.
    std::vector<u8> px(16 * 4);
    // Sixteen pixels cycle through the four colours, so on a 4 x 4 picture every row is red,
    // green, blue, transparent.
    for (int i = 0; i < 16; ++i)
    {
        const u8 colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}};
        std::memcpy(&px[i * 4], colours[i % 4], 4);
    }
    const std::string path = dir.file("palette.png");
    // PNG8: asks ImageMagick for an 8-bit palette file; the checks after it make sure that is what
    // was written.
    ASSERT_TRUE(makeWithTool(dir, px, 4, 4, "", "PNG8:" + path));
    const std::vector<u8> bytes = tessim_test::readAll(path);
    ASSERT_GT(bytes.size(), 26u);
    // Byte 25 is IHDR's colour type: 8 signature bytes, 4 length bytes and 4 name bytes come
    // first, then width 16-19, height 20-23 and bit depth 24. The value 3 means palette.
    ASSERT_EQ(bytes[25], 3); // colour type: palette
    // The raw bytes are searched for the chunk name, to be sure the file really stores
    // transparency.
    ASSERT_NE(std::string(bytes.begin(), bytes.end()).find("tRNS"), std::string::npos);

    LoaderHolder loader(createImageLoaderPNG());
    IImage* image = loadFile(loader.p, path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_R8G8B8A8);
    const std::vector<u8> got = rgbaOf(image);
    EXPECT_EQ(maxDiff(got, decodeWithTool(dir, path)), 0);
    // Index 3 * 4 + 3 is the alpha byte of pixel 3, the transparent one; index 3 is pixel 0's
    // alpha, which is opaque red.
    EXPECT_EQ(got[3 * 4 + 3], 0);
    EXPECT_EQ(got[3], 255);
    image->drop();
}

TEST(ImageLoaderPNGTest, NameAndContentTests)
{
    LoaderHolder loader(createImageLoaderPNG());
    EXPECT_TRUE(loader.p->isALoadableFileExtension("a.png"));
    // A dot in a directory name and upper-case letters are accepted, but ".png" must end the name.
    EXPECT_TRUE(loader.p->isALoadableFileExtension("dir.x/a.PNG"));
    EXPECT_FALSE(loader.p->isALoadableFileExtension("a.png.bak"));
    // A null file is refused rather than read.
    EXPECT_FALSE(loader.p->isALoadableFileFormat(nullptr));
    TempDir dir;
    ASSERT_TRUE(makeWithTool(dir, pattern(2, 2, false), 2, 2, "", dir.file("a.png")));
    io::IReadFile* f = io::createReadFile(dir.file("a.png").c_str());
    // This checks content, not the name: the file is a real PNG written by the tool.
    EXPECT_TRUE(loader.p->isALoadableFileFormat(f));
    f->drop();
}

TEST(ImageLoaderJPGTest, FilesMadeByImageMagick)
{
    LoaderHolder loader(createImageLoaderJPG());
    TempDir dir;
    struct Case
    {
        const char* options;
        s32 w, h;
        // Bounds on the largest single byte difference and on the average over all bytes, alpha
        // included.
        int maxTolerance;
        double meanTolerance;
    } cases[] = {
        {"-quality 90 -sampling-factor 1x1", 48, 40, 2, 0.5},
        {"-quality 85", 48, 40, 2, 0.5},                 // subsampled chroma
        {"-quality 75 -interlace JPEG", 50, 30, 2, 0.5}, // progressive
        {"-quality 90 -colorspace Gray", 33, 20, 2, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        // The same path serves every case; each run overwrites the previous picture.
        const std::string path = dir.file("picture.jpg");
        ASSERT_TRUE(makeWithTool(dir, pattern(c.w, c.h, false), c.w, c.h, c.options, path));
        IImage* image = loadFile(loader.p, path);
        ASSERT_NE(image, nullptr);
        // Greyscale JPEGs also load as R8G8B8.
        EXPECT_EQ(image->getColorFormat(), ECF_R8G8B8);
        // The loader upsamples chroma without smoothing; the tool is asked to do the same.
        const std::vector<u8> got = rgbaOf(image),
                              reference = decodeWithTool(dir, path, "-define jpeg:fancy-upsampling=off");
        EXPECT_LE(maxDiff(got, reference), c.maxTolerance);
        EXPECT_LE(meanDiff(got, reference), c.meanTolerance);
        image->drop();

        // The content check runs after loading, on a fresh handle, so it reads from the start of
        // the file.
        io::IReadFile* f = io::createReadFile(path.c_str());
        EXPECT_TRUE(loader.p->isALoadableFileFormat(f));
        f->drop();
    }
    EXPECT_TRUE(loader.p->isALoadableFileExtension("photo.JPG"));
    // Only ".jpg" is recognised by name; ".jpeg" is refused.
    EXPECT_FALSE(loader.p->isALoadableFileExtension("photo.jpeg"));
}

TEST(ImageLoaderDDSTest, BlockCompressedFilesMadeByImageMagick)
{
    LoaderHolder loader(createImageLoaderDDS());
    TempDir dir;
    const s32 w = 32, h = 16;
    // Three levels: 8 x 4, 4 x 2 and 2 x 1 blocks.
    const s32 blocks = 32 + 8 + 2;
    struct Case
    {
        const char* compression;
        ECOLOR_FORMAT format;
        bool alpha;
        s32 bytesPerBlock;
        const char* message;
    } cases[] = {
        {"dxt1", ECF_DXT1, false, 8, "DDS : ECF_DXT1 format"},
        {"dxt5", ECF_DXT5, true, 16, "DDS : ECF_DXT5 format"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.compression);
        tessim_test::RecordingLogger log;
        const std::string path = dir.file(std::string(c.compression) + ".dds");
        ASSERT_TRUE(makeWithTool(
            dir, pattern(w, h, c.alpha), w, h,
            std::string("-define dds:compression=") + c.compression + " -define dds:mipmaps=2", path));
        io::IReadFile* f = io::createReadFile(path.c_str());
        EXPECT_TRUE(loader.p->isALoadableFileFormat(f));
        // Returns to the start after the content check, which may have read from the file.
        f->seek(0);
        IImage* image = loader.p->loadImage(f);
        ASSERT_NE(image, nullptr);
        // The loader must consume every mip level, which leaves the position at the end of the
        // file.
        EXPECT_EQ(f->getPos(), f->getSize());
        f->drop();
        EXPECT_EQ(image->getColorFormat(), c.format);
        EXPECT_EQ(image->getImageDataSizeInBytes(), blocks * c.bytesPerBlock);
        // The downcast relies on the DDS loader returning a CCompressedImage for block formats.
        EXPECT_EQ(static_cast<CCompressedImage*>(image)->getBytesPerBlock(), c.bytesPerBlock);
        EXPECT_EQ(static_cast<CCompressedImage*>(image)->getMipMapCount(), 3);
        // log is constructed per case, so each message check sees only that file's load.
        EXPECT_TRUE(log.contains(c.message));
        // The decoded RGBA copy agrees with the tool's decoding up to the rounding of
        // interpolated colours.
        EXPECT_LE(maxDiff(rgbaOf(image), decodeWithTool(dir, path)), 3);
        image->drop();
    }
    EXPECT_TRUE(loader.p->isALoadableFileExtension("a.dds"));
    EXPECT_FALSE(loader.p->isALoadableFileExtension("a.DDS"));
}

TEST(ImageLoaderDDSTest, ExplicitAlphaBlocks)
{
    // ImageMagick writes no DXT3; the fixture script turns its DXT5 output into DXT3, and
    // ImageMagick's reading of that file is the reference.
    LoaderHolder loader(createImageLoaderDDS());
    TempDir dir;
    const s32 w = 20, h = 12;
    const std::string dxt5 = dir.file("source.dds"), dxt3 = dir.file("dxt3.dds");
    // A single level (mipmaps=0) of 20 x 12 pixels, i.e. 5 x 3 blocks.
    ASSERT_TRUE(makeWithTool(dir, pattern(w, h, true), w, h,
                             "-define dds:compression=dxt5 -define dds:mipmaps=0", dxt5));
    // ImageMagick's decoding of the DXT5 file, saved as raw RGBA for the conversion script.
    ASSERT_TRUE(
        tessim_test::writeAll(dir.file("dxt5.rgba"), decodeWithTool(dir, dxt5).data(), size_t(w) * h * 4));
    // run succeeds only on exit status 0; the script's output is discarded.
    ASSERT_TRUE(run("python3 " TESSIM_FIXTURES_DIR "/images/dxt5_to_dxt3.py " + dxt5 + " " +
                    dir.file("dxt5.rgba") + " " + dxt3));
    tessim_test::RecordingLogger log;
    IImage* image = loadFile(loader.p, dxt3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getColorFormat(), ECF_DXT3);
    // 5 x 3 blocks of 16 bytes each: 240.
    EXPECT_EQ(image->getImageDataSizeInBytes(), 5 * 3 * 16);
    EXPECT_TRUE(log.contains("DDS : ECF_DXT3 format"));
    EXPECT_LE(maxDiff(rgbaOf(image), decodeWithTool(dir, dxt3)), 3);
    image->drop();
}
