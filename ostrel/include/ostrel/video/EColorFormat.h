#pragma once

namespace ostrel
{
namespace video
{
// Pixel formats of images and textures. Value 9 is not used.
enum ECOLOR_FORMAT
{
    ECF_A1R5G5B5 = 0, // 16-bit word: alpha bit 15, red 10..14, green 5..9, blue 0..4
    ECF_R5G5B5A1 = 1, // GL upload format only
    ECF_R5G6B5 = 2,   // 16-bit word: red 11..15, green 5..10, blue 0..4
    ECF_R4G4B4A4 = 3, // GL upload format only
    ECF_R8G8B8 = 4,   // bytes red, green, blue
    ECF_A8R8G8B8 = 5, // 32-bit word 0xAARRGGBB (bytes blue, green, red, alpha)
    ECF_R8G8B8A8 = 6, // bytes red, green, blue, alpha (the layout of SColor)
    ECF_A8 = 7,       // one alpha byte
    ECF_DXT1 = 8,     // 8-byte 4 x 4 blocks
    ECF_DXT3 = 10,    // 16-byte blocks
    ECF_DXT5 = 11,    // 16-byte blocks
    ECF_64BIT = 12,
    ECF_128BIT = 13,
    ECF_UNDEFINED = 14
};

// Bits per pixel of a format as images lay it out; 0 for the GL-only, compressed and undefined formats.
inline unsigned getBitsPerPixelFromFormat(ECOLOR_FORMAT format)
{
    switch (format)
    {
    case ECF_A1R5G5B5:
    case ECF_R5G6B5:
        return 16;
    case ECF_R8G8B8:
        return 24;
    case ECF_A8R8G8B8:
    case ECF_R8G8B8A8:
        return 32;
    case ECF_A8:
        return 8;
    case ECF_64BIT:
        return 64;
    case ECF_128BIT:
        return 128;
    default:
        return 0;
    }
}

inline bool isCompressedFormat(ECOLOR_FORMAT format)
{
    return format == ECF_DXT1 || format == ECF_DXT3 || format == ECF_DXT5;
}
} // namespace video
} // namespace ostrel
