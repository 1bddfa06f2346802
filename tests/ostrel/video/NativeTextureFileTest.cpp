/*
 * Builds native texture files byte by byte and checks that parseNativeTextureFile lays out their
 * mip levels and refuses damaged files with the matching E_NATIVE_TEXTURE_ERROR. The helper writes
 * the 8-byte magic, then eleven little-endian words, the four bytes "PVR!", one more word and
 * finally dataBytes of filler. Each test therefore controls every header field and the exact file
 * length.
 */
#include "ostrel/video/CNativeTextureFile.h"
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;

namespace tessim_test
{
// A native texture file, field by field, little-endian.
std::vector<u8> nativeTextureFile(u32 width, u32 height, u32 mipCount, u32 flags, u32 bitsPerPixel,
                                  u32 dataBytes)
{
    std::vector<u8> f;
    auto put32 = [&f](u32 v)
    {
        // Low byte first: put32(0x12) appends 0x12, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<u8>(v >> (8 * i)));
    };
    for (u8 c : {'B', 'T', 'E', 'X', 'p', 'v', 'r', '\0'})
        f.push_back(c);
    put32(52);
    put32(height);
    put32(width);
    put32(mipCount);
    put32(flags);
    put32(dataBytes);
    put32(bitsPerPixel);
    for (int i = 0; i < 4; ++i)
        put32(0);
    f.push_back('P');
    f.push_back('V');
    f.push_back('R');
    f.push_back('!');
    put32(1);
    // The filler bytes wrap modulo 256 through the u8 cast; the tests check only sizes and
    // offsets, never these bytes.
    for (u32 i = 0; i < dataBytes; ++i)
        f.push_back(static_cast<u8>(i * 7));
    return f;
}
} // namespace tessim_test

using tessim_test::nativeTextureFile;

TEST(NativeTextureFile, PvrtcLevelsKeepTwoBlocksPerSide)
{
    // Bytes per level at 4 bits per pixel: 256x256 is 256*256*4/8 = 32768, and each halving
    // divides by four. From 8x8 down, every level stays at 32 bytes, the size of 8x8 pixels, which
    // the test name calls two blocks per side.
    const u32 sizes[9] = {32768, 8192, 2048, 512, 128, 32, 32, 32, 32};
    u32 total = 0;
    for (u32 s : sizes)
        total += s;
    // Eight mip levels plus the full-size one give the nine levels checked below; total is the sum
    // of all nine sizes.
    std::vector<u8> file = nativeTextureFile(256, 256, 8, 0x19 | 0x8000, 4, total);
    SNativeTextureFile parsed;
    ASSERT_EQ(parseNativeTextureFile(file.data(), static_cast<u32>(file.size()), parsed), ENTE_NONE);
    ASSERT_EQ(parsed.LevelCount, 9u);
    EXPECT_TRUE(parsed.Format.Compressed);
    EXPECT_EQ(parsed.Format.InternalFormat, static_cast<u32>(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG));
    u32 offset = 0;
    for (u32 i = 0; i < 9; ++i)
    {
        EXPECT_EQ(parsed.Levels[i].Size, sizes[i]) << i;
        // Levels follow one another with no gap, so each offset is the running sum of the earlier
        // sizes.
        EXPECT_EQ(parsed.Levels[i].Offset, offset) << i;
        EXPECT_EQ(parsed.Levels[i].Width, 256u >> i) << i;
        offset += sizes[i];
    }
}

TEST(NativeTextureFile, DamagedFilesAreRefused)
{
    struct Case
    {
        const char* what;
        u32 width, height, mips, flags, bpp, data;
        int dataDelta; // bytes written beyond or short of the declared size
        E_NATIVE_TEXTURE_ERROR expected;
    };
    // In the good case, 4x2 at 32 bits is 32 bytes and its one mip, 2x1, adds 8. A 4x4 image has
    // only two halvings, so three mips are too many even though 84 = 64 + 16 + 4 bytes covers
    // them. With two mips those same 84 bytes are needed, but only 80 are declared.
    const Case cases[] = {
        {"good RGBA8888 with a level", 4, 2, 1, 0x12, 32, 32 + 8, 0, ENTE_NONE},
        {"data size one short of the file", 4, 4, 0, 0x12, 32, 64, 1, ENTE_HEADER},
        {"format 0x14", 4, 4, 0, 0x14, 32, 64, 0, ENTE_FORMAT},
        {"bits per pixel that the format does not have", 4, 4, 0, 0x12, 8, 16, 0, ENTE_BAD_SIZE},
        {"zero width", 0, 4, 0, 0x12, 32, 16, 0, ENTE_BAD_SIZE},
        {"width x height beyond 32 bits", 65536, 65536, 0, 0x12, 32, 16, 0, ENTE_BAD_SIZE},
        {"side beyond any texture", 1u << 31, 2, 0, 0x16, 8, 16, 0, ENTE_BAD_SIZE},
        {"more levels than halvings", 4, 4, 3, 0x12, 32, 84, 0, ENTE_BAD_SIZE},
        {"level beyond the data", 4, 4, 2, 0x12, 32, 64 + 16, 0, ENTE_TRUNCATED},
    };
    for (const Case& c : cases)
    {
        std::vector<u8> file = nativeTextureFile(c.width, c.height, c.mips, c.flags, c.bpp, c.data);
        // A positive delta appends one byte, so the file no longer ends where the header plus the
        // declared data ends.
        if (c.dataDelta > 0) file.push_back(0);
        SNativeTextureFile parsed;
        EXPECT_EQ(parseNativeTextureFile(file.data(), static_cast<u32>(file.size()), parsed), c.expected)
            << c.what;
    }

    // All ones as the mip count loads the full-size level alone.
    std::vector<u8> file = nativeTextureFile(4, 4, 0xFFFFFFFFu, 0x13, 16, 32);
    SNativeTextureFile parsed;
    // Format 0x13 at 16 bits over 4x4 needs 32 bytes, exactly the data written, so only the
    // full-size level is loaded.
    ASSERT_EQ(parseNativeTextureFile(file.data(), static_cast<u32>(file.size()), parsed), ENTE_NONE);
    EXPECT_EQ(parsed.LevelCount, 1u);
    EXPECT_EQ(parsed.MipMapCount, 0u);

    const u8 notNative[12] = {'B', 'T', 'E', 'X', 'd', 'd', 's', 0};
    EXPECT_EQ(parseNativeTextureFile(notNative, sizeof(notNative), parsed), ENTE_NOT_NATIVE);
    // Forty bytes end before the 60 bytes of magic and header fields are complete.
    EXPECT_EQ(parseNativeTextureFile(file.data(), 40, parsed), ENTE_HEADER);
}
