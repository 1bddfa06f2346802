/*
 * Checks how GTX picture files and PNG bytes become OpenGL ES textures, and how decoded images are
 * shared among sprite sheets. GtxFiles writes test files with the bundle's Python texture writer
 * and reads them back through ReadGtx. GLOrvaneImage adds a headless 64 x 64 GL context, so that
 * CGLImage uploads can be drawn and probed pixel by pixel. GL tests rely on SetUp having made that
 * context current, and TearDown releases the context before the platform that created it. The last
 * test covers COrvaneImageCache, which maps names to images without keeping them alive.
 */
#include "../System/PackFixture.h"
#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "platform/Platform.h"

#include <GLES/gl.h>

#include <memory>

using namespace orvane;
using orvane_test::ResourceFolder;

namespace
{
// Fixture for GTX tests that need no GL: it builds files in the resource folder and reads them
// back in either row order.
class GtxFiles : public ResourceFolder
{
protected:
    // Writes file with the bytes the bundle's texture writer makes of the python expression.
    void makeGtx(const std::string& file, const std::string& expression)
    {
        // The file name and expression are pasted into the script as written, so a quote inside
        // either would break the generated Python.
        runWriter("from tessim_data import gtx\nopen(out('" + file + "'), 'wb').write(" + expression + ")\n");
    }
    // Returns false as soon as the file fails to open, so ReadGtx only ever sees an open stream.
    bool read(const std::string& file, bool flip, GtxTexture& out)
    {
        COrvaneFileStream s;
        // The meaning of the second argument is not shown here; each test in this file passes 1.
        if (!s.Open(file.c_str(), 1)) return false;
        return ReadGtx(s, flip, out);
    }
};
} // namespace

TEST(OrvaneGtxPalette, KeysMagentaAndMovesBlue)
{
    // The expectations read as 16-bit 565 colours turned into 5551 with alpha in bit 0. Magenta is
    // keyed to 0xFFFE, whose alpha bit is clear, while every other colour comes out opaque.
    EXPECT_EQ(GtxPaletteEntry(0xF81F), 0xFFFE);
    EXPECT_EQ(GtxPaletteEntry(0xFFFF), 0xFFFF);
    EXPECT_EQ(GtxPaletteEntry(0x0000), 0x0001);
    EXPECT_EQ(GtxPaletteEntry(0xF800), 0xF801); // red stays
    // Blue 0x001F moves up one bit to 0x003E, and the alpha bit makes it 0x003F.
    EXPECT_EQ(GtxPaletteEntry(0x001F), 0x003F); // blue one bit up
    // Green 0x07E0 loses its lowest bit to become 0x07C0, and alpha then gives 0x07C1.
    EXPECT_EQ(GtxPaletteEntry(0x07E0), 0x07C1); // green's low bit drops
}

TEST_F(GtxFiles, ReadsPalettedAndPlainPictures)
{
    makeGtx("p4.gtx", "gtx.encode_paletted(4, 2, [gtx.TRANSPARENT, 0xFFFF], [0, 1, 1, 1, 1, 0, 0, 0])");
    makeGtx("p8.gtx", "gtx.encode_paletted(2, 2, list(range(17)), [16, 1, 2, 3])");
    makeGtx("rgba.gtx", "gtx.encode_rgba(1, 2, [(1, 2, 3, 4), (5, 6, 7, 8)])");
    GtxTexture t;
    ASSERT_TRUE(read("p4.gtx", false, t));
    EXPECT_EQ(t.format, kGtxPalette4RGB5A1);
    EXPECT_EQ(t.bitsPerPixel, 4);
    EXPECT_EQ(t.pitch, 2);
    // The 4-bit form always stores 16 palette entries of 2 bytes each (32 bytes), even though the
    // file lists only 2. The indices follow: 2 rows of 2 bytes each.
    ASSERT_EQ(t.data.size(), 32u + 4u);
    EXPECT_EQ(t.data[0] | (t.data[1] << 8), 0xFFFE);
    // Each byte holds two indices with the first pixel in the high nibble. Row 0 (indices 0, 1,
    // ...) starts with 0x01, and row 1 (1, 0, ...) starts with 0x10.
    EXPECT_EQ(t.data[32], 0x01);
    EXPECT_EQ(t.data[34], 0x10);
    ASSERT_TRUE(read("p4.gtx", true, t));
    EXPECT_EQ(t.data[32], 0x10); // rows swapped, palette kept
    EXPECT_EQ(t.data[34], 0x01);
    EXPECT_EQ(t.data[0] | (t.data[1] << 8), 0xFFFE);

    ASSERT_TRUE(read("p8.gtx", false, t));
    EXPECT_EQ(t.format, kGtxPalette8RGB5A1);
    EXPECT_EQ(t.pitch, 2);
    // The 8-bit palette is 256 entries x 2 bytes = 512 bytes, followed by 2 x 2 one-byte indices.
    EXPECT_EQ(t.data.size(), 512u + 4u);
    EXPECT_EQ(t.data[512], 16);

    ASSERT_TRUE(read("rgba.gtx", true, t));
    EXPECT_EQ(t.format, kGtxRGBA);
    EXPECT_EQ(t.bitsPerPixel, 32);
    EXPECT_EQ(t.pitch, 4);
    // With flip, the second RGBA row (5, 6, 7, 8) comes first. The pitch is 1 pixel x 4 bytes.
    EXPECT_EQ(t.data, (std::vector<unsigned char>{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST_F(GtxFiles, RefusesWhatTheFileCannotBack)
{
    makeGtx("p8.gtx", "gtx.encode_paletted(2, 2, list(range(17)), [16, 1, 2, 3])");
    const std::vector<unsigned char> good = readFile("p8.gtx");
    GtxTexture t;
    // Each truncation, from an empty file to one byte short, must fail and leave data empty rather
    // than partly filled.
    for (size_t cut : {size_t(0), size_t(11), size_t(12), size_t(100), good.size() - 1})
    {
        SCOPED_TRACE(cut);
        writeFile("cut.gtx", std::vector<unsigned char>(good.begin(), good.begin() + cut));
        EXPECT_FALSE(read("cut.gtx", false, t));
        EXPECT_TRUE(t.data.empty());
    }
    struct Header
    {
        const char* what;
        size_t at;
        unsigned char value;
    };
    for (const Header& h : {Header{"unknown format", 0, 0x33}, Header{"zero width", 4, 0},
                            Header{"a width the file cannot hold", 5, 0xff}})
    {
        SCOPED_TRACE(h.what);
        std::vector<unsigned char> bytes = good;
        bytes[h.at] = h.value;
        // For the zero-width case byte 5 is cleared as well, so that neither header byte at 4 and
        // 5 keeps the width nonzero.
        if (h.at == 4) bytes[5] = 0;
        writeFile("bad.gtx", bytes);
        EXPECT_FALSE(read("bad.gtx", false, t));
    }
    COrvaneFileStream s;
    ASSERT_TRUE(s.Open("cut.gtx", 1));
    // cut.gtx still holds the last truncation, one byte short of a good file.
    CGLImage image(s, false); // no GL call is made for a file that does not read
    EXPECT_TRUE(image.IsNull());
    // A length of 0 after the failed load shows that the constructor closed the stream.
    EXPECT_EQ(s.GetLength(), 0); // closed
    EXPECT_TRUE(CGLImage().IsNull());
}

namespace
{
class GLOrvaneImage : public GtxFiles
{
protected:
    void SetUp() override
    {
        GtxFiles::SetUp();
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = 64;
        options.height = 64;
        options.documentsDir = docs.path();
        std::string error;
        // The backend is headless, so no window is needed. The error text is reported only if
        // creation fails.
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        context = screen->createContext(1);
        ASSERT_TRUE(context && context->makeCurrent());
    }
    void TearDown() override
    {
        // The context goes first because it belongs to the platform.
        context.reset();
        screen.reset();
        GtxFiles::TearDown();
    }
    // Clears to blue, draws the texture over the whole view with blending, and reads pixel (x, y).
    std::vector<int> drawAndProbe(unsigned texture, int x, int y)
    {
        // Positions and texture coordinates map texture row 0 to the bottom of the view and the
        // texture's last row to the top.
        static const GLfloat positions[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLfloat coords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        glViewport(0, 0, 64, 64);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        // With GL_REPLACE the fragment takes the texel's colour and alpha unchanged, so blending
        // sees exactly the uploaded alpha.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, positions);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Alpha is dropped; only the blended RGB over the blue clear is compared.
        return {rgba[0], rgba[1], rgba[2]};
    }
    tessim_test::TempDir docs;
    std::unique_ptr<platform::Platform> screen;
    std::unique_ptr<platform::GLContext> context;
};
} // namespace

TEST_F(GLOrvaneImage, PalettedPicturesKeyMagentaAndUploadWhiteOpaque)
{
    // Left half magenta (index 0), right half white (index 1); 17 entries force the 8-bit form.
    const std::string indices = "[0, 0, 1, 1] * 4";
    makeGtx("p4.gtx", "gtx.encode_paletted(4, 4, [gtx.TRANSPARENT, 0xFFFF], " + indices + ")");
    // Two used entries plus 15 zeros make 17, one more than the 4-bit form holds.
    makeGtx("p8.gtx", "gtx.encode_paletted(4, 4, [gtx.TRANSPARENT, 0xFFFF] + [0] * 15, " + indices + ")");
    const std::vector<int> blue = {0, 0, 255};
    const std::vector<int> white = {255, 255, 255};
    for (const char* file : {"p4.gtx", "p8.gtx"})
    {
        SCOPED_TRACE(file);
        COrvaneFileStream s;
        ASSERT_TRUE(s.Open(file, 1));
        CGLImage image(s, false);
        ASSERT_FALSE(image.IsNull());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(image.m_width, 4);
        EXPECT_EQ(image.m_height, 4);
        // x 8 lies in the left half, where the keyed magenta is transparent, so the blue clear
        // shows through.
        EXPECT_EQ(drawAndProbe(image.m_texture, 8, 32), blue);
        EXPECT_EQ(drawAndProbe(image.m_texture, 56, 32), white);
    }
}

TEST_F(GLOrvaneImage, PlainPicturesUploadAndFlipRows)
{
    // Two rows: red on top (the file's first row), green below.
    makeGtx("rgba.gtx", "gtx.encode_rgba(2, 2, [(255, 0, 0, 255)] * 2 + [(0, 255, 0, 255)] * 2)");
    for (bool flip : {false, true})
    {
        SCOPED_TRACE(flip);
        COrvaneFileStream s;
        ASSERT_TRUE(s.Open("rgba.gtx", 1));
        CGLImage image(s, flip);
        ASSERT_FALSE(image.IsNull());
        // The file's first row is texture row 0, which the quad puts at the bottom of the view.
        const std::vector<int> bottom = drawAndProbe(image.m_texture, 32, 8);
        EXPECT_EQ(bottom, flip ? (std::vector<int>{0, 255, 0}) : (std::vector<int>{255, 0, 0}));
    }
}

namespace
{
// A 100 x 40 PNG by Pillow: red top-left pixel, the rest half-transparent green.
std::string avatarPng(GtxFiles& files, tessim_test::TempDir& dir)
{
    (void)files;
    const std::string script = "import sys\n"
                               "from PIL import Image\n"
                               "im = Image.new('RGBA', (100, 40), (0, 255, 0, 128))\n"
                               "im.putpixel((0, 0), (255, 0, 0, 255))\n"
                               "im.save(sys.argv[1])\n";
    tessim_test::writeAll(dir.file("png.py"), script.data(), script.size());
    const std::string command =
        tessim_test::pythonCommand() + " " + dir.file("png.py") + " " + dir.file("avatar.png");
    // An empty string signals that Python or Pillow failed, and the callers assert against it.
    if (std::system(command.c_str()) != 0) return {};
    const std::vector<unsigned char> bytes = tessim_test::readAll(dir.file("avatar.png"));
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

TEST_F(GtxFiles, PicturesInMemoryFillASquarePowerOfTwoUpsideDownAtTheTop)
{
    const std::string png = avatarPng(*this, dir);
    ASSERT_FALSE(png.empty());
    int side = 0;
    const std::vector<unsigned char> pixels =
        DecodePictureForTexture(png.data(), static_cast<int>(png.size()), side);
    // Width 100 rounds up to the power of two 128, and the texture is square, so height 40 takes
    // 128 too.
    ASSERT_EQ(side, 128);
    ASSERT_EQ(pixels.size(), 128u * 128u * 4u);
    // Returns the four RGBA bytes at column x of the given row; rows are 128 pixels wide.
    auto at = [&](int x, int row) {
        return std::vector<int>(pixels.begin() + (row * 128 + x) * 4,
                                pixels.begin() + (row * 128 + x) * 4 + 4);
    };
    // The picture fills the last 40 rows, its top row first: drawn from the texture's top with a vertical
    // mirror, it stands upright.
    EXPECT_EQ(at(0, 88), (std::vector<int>{255, 0, 0, 255}));
    // Green 255 at alpha 128 premultiplies to 255 x 128 / 255 = 128.
    EXPECT_EQ(at(0, 127), (std::vector<int>{0, 128, 0, 128})); // premultiplied
    EXPECT_EQ(at(99, 100), (std::vector<int>{0, 128, 0, 128}));
    EXPECT_EQ(at(100, 100), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(at(0, 87), (std::vector<int>{0, 0, 0, 0}));

    // Empty bytes, text and a PNG cut to 60 bytes must each yield no pixels and set side back to
    // 0.
    for (const std::string& bad : {std::string(), std::string("not a picture"), png.substr(0, 60)})
    {
        EXPECT_TRUE(DecodePictureForTexture(bad.data(), static_cast<int>(bad.size()), side).empty());
        EXPECT_EQ(side, 0);
    }
}

TEST_F(GLOrvaneImage, PicturesInMemoryBecomeTextures)
{
    const std::string png = avatarPng(*this, dir);
    ASSERT_FALSE(png.empty());
    CGLImage image(png.data(), static_cast<int>(png.size()));
    ASSERT_FALSE(image.IsNull());
    EXPECT_EQ(image.m_width, 128);
    EXPECT_EQ(image.m_height, 128);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The picture fills the top of the texture (the quad's top): its green is premultiplied (128) and the
    // probe blends by source alpha once more, a quarter of green over half of the blue.
    const std::vector<int> probe = drawAndProbe(image.m_texture, 0, 63);
    // 128 x 128/255 is about 64 of green, and the blue keeps 255 x (1 - 128/255), about 127.
    EXPECT_NEAR(probe[1], 64, 2);
    EXPECT_NEAR(probe[2], 127, 2);
    // The unused bottom of the texture is clear: the blue stays.
    EXPECT_EQ(drawAndProbe(image.m_texture, 32, 0), (std::vector<int>{0, 0, 255}));
    EXPECT_TRUE(CGLImage("junk", 4).IsNull());
}

TEST_F(GLOrvaneImage, SheetsShareCachedImagesThatOutliveTheirLoader)
{
    // The pack holds one picture and two sheets; each sheet has one 4 x 4 module.
    runWriter("from tessim_data import gtx, ovnsprite as s\n"
              "pic = gtx.encode_paletted(4, 4, [gtx.TRANSPARENT, 0xFFFF], [0, 0, 1, 1] * 4)\n"
              "sheet = s.encode([(0, 0, 4, 4)], [[(0, 0, 0, 0)]])\n"
              "open(out('ovn_res.pak'), 'wb').write(ovnpak.encode({'font.bsprite': sheet, 'font.gtx': pic,\n"
              "    'menu.bsprite': sheet}, 1))\n");
    COrvaneResFile pack;
    ASSERT_TRUE(pack.Open("ovn_res.pak"));
    COrvaneResourceManager manager;
    manager.AddResFile(&pack);
    SetResourceManager(&manager);
    COrvaneImageCache cache;
    SetImageCache(&cache);

    auto font = std::make_unique<COrvaneASprite>("font", nullptr, 0, false);
    // This sheet names "font" as its picture, so it should reuse the image that the font sheet
    // loaded.
    COrvaneASprite menu("menu", "font", 0, false);
    ASSERT_NE(font->GetImage(), nullptr);
    EXPECT_FALSE(font->GetImage()->IsNull());
    EXPECT_EQ(menu.GetImage(), font->GetImage());
    EXPECT_EQ(menu.GetModuleWidth(0), 4);
    // Both sheets share one cache entry.
    EXPECT_EQ(cache.GetCount(), 1);
    const unsigned texture = menu.GetImage()->m_texture;
    font.reset();
    // The image lives on with the sheet that still draws with it.
    EXPECT_EQ(drawAndProbe(texture, 56, 32), (std::vector<int>{255, 255, 255}));
    COrvaneASprite again("font", nullptr, 0, false);
    EXPECT_EQ(again.GetImage(), menu.GetImage());

    // A missing picture gives a null image that is not shared.
    COrvaneASprite missing("font", "nothing", 0, false);
    ASSERT_NE(missing.GetImage(), nullptr);
    EXPECT_TRUE(missing.GetImage()->IsNull());
    // The failed lookup adds no cache entry.
    EXPECT_EQ(cache.GetCount(), 1);
    SetImageCache(nullptr);
    // With no cache set, the sheet decodes its own copy instead of sharing.
    COrvaneASprite own("font", nullptr, 0, false);
    EXPECT_NE(own.GetImage(), menu.GetImage());
    EXPECT_FALSE(own.GetImage()->IsNull());
}

TEST(OrvaneImageCache, HoldsTwentyNamesWithoutOwningTheImages)
{
    COrvaneImageCache cache;
    std::vector<std::shared_ptr<CGLImage>> images;
    // The loop fills every slot; GetCount at the end shows that kMaxEntries is 20.
    for (int i = 0; i < COrvaneImageCache::kMaxEntries; ++i)
    {
        images.push_back(std::make_shared<CGLImage>());
        EXPECT_TRUE(cache.Add("img" + std::to_string(i) + ".gtx", images.back()));
    }
    auto extra = std::make_shared<CGLImage>();
    // A full cache refuses the new name, and Find shows it was not stored.
    EXPECT_FALSE(cache.Add("extra.gtx", extra));
    EXPECT_EQ(cache.Find("extra.gtx"), nullptr);
    EXPECT_EQ(cache.Find("img3.gtx"), images[3]);
    EXPECT_EQ(cache.Find("IMG3.gtx"), nullptr); // names compare exactly
    images[3].reset();
    // Once the only owner lets go, Find returns null, so the cache holds no strong reference.
    EXPECT_EQ(cache.Find("img3.gtx"), nullptr);
    // The slot whose image expired is reused, which is why the count stays 20.
    EXPECT_TRUE(cache.Add("img3.gtx", extra)); // a name whose image died takes a new one
    EXPECT_EQ(cache.Find("img3.gtx"), extra);
    EXPECT_EQ(cache.GetCount(), 20);
}
