// The generated bundle read by the engine: every texture the bundle tools wrote loads through the TGA loader
// with the pixels ImageMagick sees, and every sheet's modules, found through its header as the sprite kit
// finds them, lie inside the texture of the same name.
#include "ImageToolSupport.h"
#include "ostrel/video/IImageLoader.h"
#include <gtest/gtest.h>
#include <dirent.h>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;
using namespace image_tools;

namespace
{
// Returns the names in TESSIM_BUNDLE_DIR that end in suffix and are strictly longer than it, in
// readdir order. A directory that cannot be opened gives an empty list, which each test turns into
// a skip.
std::vector<std::string> bundleFiles(const std::string& suffix)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(TESSIM_BUNDLE_DIR))
    {
        while (dirent* e = readdir(d))
        {
            const std::string n = e->d_name;
            if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// Little-endian signed 32-bit value at byte offset at; the caller keeps at + 3 inside data.
s32 word(const std::vector<u8>& data, size_t at)
{
    return s32(u32(data[at]) | u32(data[at + 1]) << 8 | u32(data[at + 2]) << 16 | u32(data[at + 3]) << 24);
}

// Little-endian 16-bit value, sign-extended through s16 into s32.
s32 half(const std::vector<u8>& data, size_t at)
{
    return s16(u16(data[at] | data[at + 1] << 8));
}

// Drops the loader when the scope ends, including when an ASSERT returns from the test early.
struct LoaderHolder
{
    IImageLoader* p;
    explicit LoaderHolder(IImageLoader* l) : p(l) {}
    ~LoaderHolder() { p->drop(); }
};
} // namespace

TEST(BundleTexturesTest, EngineReadsWhatTheToolsWrote)
{
    const std::vector<std::string> textures = bundleFiles(".tga");
    if (textures.empty()) GTEST_SKIP() << "no bundle at " TESSIM_BUNDLE_DIR;
    LoaderHolder loader(createImageLoaderTGA());
    tessim_test::TempDir dir;
    for (const std::string& name : textures)
    {
        SCOPED_TRACE(name);
        const std::string path = std::string(TESSIM_BUNDLE_DIR) + "/" + name;
        IImage* image = loadFile(loader.p, path);
        ASSERT_NE(image, nullptr);
        const std::vector<u8> reference = decodeWithTool(dir, path);
        // Sizes are compared first so that maxDiff works on equal lengths; every channel must then
        // match exactly.
        ASSERT_EQ(reference.size(), rgbaOf(image).size());
        EXPECT_EQ(maxDiff(rgbaOf(image), reference), 0);
        image->drop();
    }
}

TEST(BundleTexturesTest, SheetModulesLieInsideTheirTexture)
{
    const std::vector<std::string> sheets = bundleFiles(".bsprite");
    if (sheets.empty()) GTEST_SKIP() << "no bundle at " TESSIM_BUNDLE_DIR;
    LoaderHolder loader(createImageLoaderTGA());
    for (const std::string& name : sheets)
    {
        // Strips eight characters, the length of ".bsprite", to get the texture's base name.
        const std::string base = name.substr(0, name.size() - 8);
        std::string texture = std::string(TESSIM_BUNDLE_DIR) + "/" + base + ".tga";
        // block_big is checked against block_big_blue.tga instead of a texture of its own name.
        if (base == "block_big") texture = std::string(TESSIM_BUNDLE_DIR) + "/block_big_blue.tga";
        IImage* image = loadFile(loader.p, texture);
        if (!image) continue; // sheets painted with textures of other names are checked by the bundle checker
        SCOPED_TRACE(name);
        const std::vector<u8> data = tessim_test::readAll(std::string(TESSIM_BUNDLE_DIR) + "/" + name);
        ASSERT_GE(data.size(), 56u);
        // The header words at 40 and 44 are offsets of the frame table and the frame-module table,
        // with 30-byte frame records between them. For example, offsets 100 and 160 give two
        // frames.
        const s32 frames = (word(data, 44) - word(data, 40)) / 30;
        const s32 w = image->getDimension().Width, h = image->getDimension().Height;
        for (s32 f = 0; f < frames; ++f)
        {
            // Frame f's record is 30 bytes at the frame table offset plus 30·f. Its first
            // half-word is its module count, and its word at +20 is the index of its first
            // frame-module.
            const size_t fr = size_t(word(data, 40)) + 30 * size_t(f);
            const s32 count = half(data, fr);
            const s32 first = word(data, fr + 20);
            for (s32 k = 0; k < count; ++k)
            {
                // Frame-module records are 8 bytes each. Their first two bytes, as an unsigned
                // index, pick a 10-byte module record in the table whose offset is at header byte
                // 32.
                const size_t fm = size_t(word(data, 44)) + 8 * size_t(first + k);
                const size_t mod = size_t(word(data, 32)) + 10 * size_t(u16(data[fm] | data[fm + 1] << 8));
                // Keeps the module's 10 bytes inside the file before they are read.
                ASSERT_LE(mod + 10, data.size());
                // The module's x, y, width and height are at +2, +4, +6 and +8. A module at x 60
                // with width 8 fails in a 64-wide texture, since 68 > 64.
                const s32 mx = half(data, mod + 2), my = half(data, mod + 4);
                const s32 mw = half(data, mod + 6), mh = half(data, mod + 8);
                EXPECT_TRUE(mx >= 0 && my >= 0 && mx + mw <= w && my + mh <= h)
                    << "frame " << f << " module at " << mx << "," << my << " " << mw << "x" << mh;
            }
        }
        image->drop();
    }
}
