/*
 * Reads a texture file whose first eight bytes are the tag "BTEX" and "pvr\0", followed by a
 * header that carries "PVR!" at header offset 44. The code then works out where each stored level
 * starts and how many bytes it has. parseNativeTextureFile checks the tag and header, turns the
 * low byte of the flags word into a GL format description through getNativeTextureFormat, and then
 * walks the base level and each mip level, asking getNativeTextureLevelSize for each size. The
 * levels are laid out back to back, with offsets counted from DataOffset.
 */
#include "ostrel/video/CNativeTextureFile.h"
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <cstring>

namespace ostrel
{
namespace video
{
namespace
{
// Assembles four bytes as a little-endian value, so the result does not depend on the host's byte
// order.
u32 readU32(const u8* p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

// Largest side a level may have; far above any GL implementation's texture limit.
const u32 MaxSide = 1u << 16;
} // namespace

bool getNativeTextureFormat(s8 pixelFormat, bool alpha, SNativeTextureFormat& out)
{
    // Every code starts from an uncompressed 32-bit RGBA description made of 1x1 blocks, and each
    // case overrides only what differs from it.
    SNativeTextureFormat f = {pixelFormat, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, 1, 1, 1, false};
    switch (static_cast<u8>(pixelFormat))
    {
    case 0x01:
        f.Format = GL_BGRA_EXT;
        f.Type = GL_UNSIGNED_SHORT_5_5_5_1;
        f.BitsPerPixel = 16;
        break;
    case 0x10:
        f.Type = GL_UNSIGNED_SHORT_4_4_4_4;
        f.BitsPerPixel = 16;
        break;
    case 0x11:
        f.Type = GL_UNSIGNED_SHORT_5_5_5_1;
        f.BitsPerPixel = 16;
        break;
    case 0x12:
        // Code 0x12 keeps the default description unchanged.
        break;
    case 0x13:
        f.InternalFormat = f.Format = GL_RGB;
        f.Type = GL_UNSIGNED_SHORT_5_6_5;
        f.BitsPerPixel = 16;
        break;
    case 0x15:
        f.InternalFormat = f.Format = GL_RGB;
        f.BitsPerPixel = 24;
        break;
    case 0x16:
        f.InternalFormat = f.Format = GL_LUMINANCE;
        f.BitsPerPixel = 8;
        break;
    case 0x17:
        f.InternalFormat = f.Format = GL_LUMINANCE_ALPHA;
        f.BitsPerPixel = 16;
        break;
    case 0x18:
        // For the compressed codes, Format must equal InternalFormat and Type is 0, while the
        // alpha flag picks the RGBA or RGB variant.
        f.InternalFormat = alpha ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
        f.Format = f.InternalFormat;
        f.Type = 0;
        f.BitsPerPixel = 2;
        f.BlockWidth = 8;
        f.BlockHeight = 4;
        f.MinBlocks = 2;
        f.Compressed = true;
        break;
    case 0x19:
        f.InternalFormat = alpha ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
        f.Format = f.InternalFormat;
        f.Type = 0;
        f.BitsPerPixel = 4;
        f.BlockWidth = 4;
        f.BlockHeight = 4;
        f.MinBlocks = 2;
        f.Compressed = true;
        break;
    default:
        // On an unknown code, out is left untouched and false is returned.
        return false;
    }
    out = f;
    return true;
}

// Counts whole blocks across and down, raises each count to at least MinBlocks, and multiplies by
// the bytes in one block. For the 4-bit compressed code, a 16x16 level gives 4x4 blocks of 4*4*4/8
// = 8 bytes, so 128 bytes. A 2x2 level has 0 blocks per side, raised to 2, so 32 bytes. A 32-bit
// 3x5 level gives 3*5*32/8 = 60 bytes.
u32 getNativeTextureLevelSize(const SNativeTextureFormat& format, u32 width, u32 height)
{
    u64 across = width / format.BlockWidth;
    u64 down = height / format.BlockHeight;
    if (across < format.MinBlocks) across = format.MinBlocks;
    if (down < format.MinBlocks) down = format.MinBlocks;
    // The product is worked out in 64 bits, so a result past 32 bits is seen here instead of
    // wrapping around.
    const u64 bytes = across * down * format.BitsPerPixel * format.BlockWidth * format.BlockHeight / 8;
    // A result of 0 means the size did not fit, and the parser treats that as a bad size.
    return bytes > 0xFFFFFFFFull ? 0 : static_cast<u32>(bytes);
}

E_NATIVE_TEXTURE_ERROR parseNativeTextureFile(const u8* bytes, u32 size, SNativeTextureFile& out)
{
    if (!bytes || size < SNativeTextureFile::TagBytes || std::memcmp(bytes, "BTEX", 4) != 0 ||
        std::memcmp(bytes + 4, "pvr\0", 4) != 0)
        return ENTE_NOT_NATIVE;
    // All header fields are little-endian 32-bit words, read at offsets from the end of the tag.
    const u8* h = bytes + SNativeTextureFile::TagBytes;
    // The check on size comes first, so size - DataOffset cannot underflow. The data-size word at
    // offset 20 must match the bytes after DataOffset exactly.
    if (size < SNativeTextureFile::DataOffset || readU32(h) != SNativeTextureFile::HeaderBytes ||
        std::memcmp(h + 44, "PVR!", 4) != 0 || readU32(h + 20) != size - SNativeTextureFile::DataOffset)
        return ENTE_HEADER;

    // Height comes before width in the header: offset 4 holds the height and offset 8 the width.
    out.Height = readU32(h + 4);
    out.Width = readU32(h + 8);
    out.MipMapCount = readU32(h + 12);
    const u32 flags = readU32(h + 16);
    out.Alpha = (flags & 0x8000) != 0;
    if (!getNativeTextureFormat(static_cast<s8>(flags & 0xFF), out.Alpha, out.Format)) return ENTE_FORMAT;
    // The level sizes follow the pixel format; a header claiming other bits per pixel is damaged.
    if (readU32(h + 24) != out.Format.BitsPerPixel) return ENTE_BAD_SIZE;
    // Limiting each side to MaxSide also bounds the number of halvings at 16, so there are at most
    // 17 levels.
    if (out.Width == 0 || out.Height == 0 || out.Width > MaxSide || out.Height > MaxSide)
        return ENTE_BAD_SIZE;

    // All ones stands for "no stored levels"; beyond that a count may not exceed the halvings.
    if (out.MipMapCount == 0xFFFFFFFFu) out.MipMapCount = 0;
    // The loop counts halvings of the larger side down to 1. For example, 256x64 gives 8 halvings,
    // which allows 8 mip levels after the base.
    u32 halvings = 0;
    for (u32 side = out.Width > out.Height ? out.Width : out.Height; side > 1; side >>= 1)
        ++halvings;
    if (out.MipMapCount > halvings) return ENTE_BAD_SIZE;

    const u32 dataSize = size - SNativeTextureFile::DataOffset;
    u32 offset = 0;
    u32 w = out.Width;
    u32 h2 = out.Height;
    out.LevelCount = 0;
    // The loop runs MipMapCount + 1 times, covering the base level and then each stored mip.
    for (u32 level = 0; level <= out.MipMapCount; ++level)
    {
        const u32 levelSize = getNativeTextureLevelSize(out.Format, w, h2);
        if (levelSize == 0) return ENTE_BAD_SIZE;
        // Written as dataSize - offset so that it cannot overflow. Offset never passes dataSize,
        // because each size added to it was checked here first. Bytes left over after the last
        // level are accepted.
        if (levelSize > dataSize - offset) return ENTE_TRUNCATED;
        SNativeTextureLevel& l = out.Levels[out.LevelCount++];
        l.Width = w;
        l.Height = h2;
        l.Offset = offset;
        l.Size = levelSize;
        offset += levelSize;
        // Each side halves on its own and stops at 1, so 8x2 goes to 4x1, then 2x1, then 1x1.
        w = w > 1 ? w / 2 : 1;
        h2 = h2 > 1 ? h2 / 2 : 1;
    }
    return ENTE_NONE;
}
} // namespace video
} // namespace ostrel
