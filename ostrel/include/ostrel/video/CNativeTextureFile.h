#pragma once
// The engine's native texture file: "BTEX", "pvr\0", then a PVR version 2 header (52 bytes,
// little-endian) and the stored levels, full size first, uploaded to GL as they are.
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
struct SNativeTextureFormat
{
    s8 PixelFormat;     // the header's pixel-format byte
    u32 InternalFormat; // GL internal format (the compressed format for PVRTC)
    u32 Format;         // GL format (0 for compressed data)
    u32 Type;           // GL type (0 for compressed data)
    u32 BitsPerPixel;   // what the level sizes follow
    u32 BlockWidth;
    u32 BlockHeight;
    u32 MinBlocks; // blocks per side a level never goes below
    bool Compressed;
};

struct SNativeTextureLevel
{
    u32 Width;
    u32 Height;
    u32 Offset; // from the first byte of level data
    u32 Size;
};

// A checked native texture file: every level lies within the data.
struct SNativeTextureFile
{
    enum
    {
        TagBytes = 8,
        HeaderBytes = 52,
        DataOffset = 60,
        MaxLevels = 32
    };
    u32 Width;
    u32 Height;
    u32 MipMapCount; // stored levels below the full-size one
    bool Alpha;
    SNativeTextureFormat Format;
    u32 LevelCount;
    SNativeTextureLevel Levels[MaxLevels];
};

// The format of a pixel-format byte (with the alpha flag for PVRTC); false outside the table.
bool getNativeTextureFormat(s8 pixelFormat, bool alpha, SNativeTextureFormat& out);
// Bytes of one level of that format at that size: blocks per side (at least the minimum)
// times the bytes of a block. 0 when the size overflows 32 bits.
u32 getNativeTextureLevelSize(const SNativeTextureFormat& format, u32 width, u32 height);

enum E_NATIVE_TEXTURE_ERROR
{
    ENTE_NONE = 0,
    ENTE_NOT_NATIVE, // tags missing
    ENTE_HEADER,     // header size, "PVR!" tag or data size do not match the file
    ENTE_FORMAT,     // pixel format outside the table
    ENTE_BAD_SIZE,   // zero or overflowing size, bits per pixel that do not fit the format, bad mip count
    ENTE_TRUNCATED   // a level ends beyond the data
};

// Checks the whole file (`bytes` from its first byte, `size` bytes) and lays out its levels.
E_NATIVE_TEXTURE_ERROR parseNativeTextureFile(const u8* bytes, u32 size, SNativeTextureFile& out);
} // namespace video
} // namespace ostrel
