#pragma once
#include "ostrel/ostrelTypes.h"
#include "ostrel/video/EColorFormat.h"

namespace ostrel
{
namespace video
{
// Pixel and row converters shared by images, loaders and writers. Multi-byte pixel words
// (the 16-bit formats, ECF_A8R8G8B8) lie in memory little-endian; sources and targets need
// no alignment.
class CColorConverter
{
public:
    // Rectangle converters: `height` rows of `width` pixels; a source row is the pixel bytes plus
    // `sourceRowGap` (bytes, or words for the 32-bit form). With `flip` the target is filled from
    // its last row upwards.
    // Bytes B,G,R (swapRedBlue) or R,G,B to R,G,B,255.
    static void convert_R8G8B8toR8G8B8A8(const void* source, void* target, s32 width, s32 height,
                                         s32 sourceRowGap, bool flip, bool swapRedBlue);
    // Words 0xAARRGGBB (bytes B,G,R,A) to bytes R,G,B,A; the row gap counts words.
    static void convert_A8R8G8B8toR8G8B8A8(const void* source, void* target, s32 width, s32 height,
                                           s32 sourceRowGap, bool flip);
    // In place over `pixelCount` pixels: bytes 0 and 2 of every pixel exchanged.
    static void convert_A8R8G8B8toR8G8B8A8(void* data, s32 pixelCount);
    // Rows of width x 2 bytes copied; the source row gap is rounded down to even.
    static void convert16BitTo16Bit(const void* source, void* target, s32 width, s32 height, s32 sourceRowGap,
                                    bool flip);
    // Rows of width x 3 bytes, optionally exchanging the first and third byte of each pixel.
    static void convert24BitTo24Bit(const void* source, void* target, s32 width, s32 height, s32 sourceRowGap,
                                    bool flip, bool swapRedBlue);

    // Runs of `count` pixels.
    static void convert_A1R5G5B5toA8R8G8B8(const void* source, s32 count, void* target);
    static void convert_A1R5G5B5toB8G8R8(const void* source, s32 count,
                                         void* target); // bytes R,G,B, fields << 3
    static void convert_R5G6B5toR8G8B8(const void* source, s32 count, void* target);
    static void convert_R5G6B5toA1R5G5B5(const void* source, s32 count, void* target);
    static void convert_R8G8B8toR8G8B8(const void* source, s32 count, void* target);
    static void convert_A8R8G8B8toA8R8G8B8(const void* source, s32 count, void* target);
    static void convert_A8R8G8B8toR8G8B8(const void* source, s32 count, void* target);

    // Converts `count` pixels between two formats. Returns false (writing nothing) for a pair
    // it does not support. Beyond the pairs among the 16-, 24- and 32-bit formats, every
    // format with pixels converts into ECF_R8G8B8A8 (ECF_A8 as white with that alpha, the
    // colour an alpha-only texture shows under modulation).
    static bool convert_viaFormat(const void* source, ECOLOR_FORMAT sourceFormat, s32 count, void* target,
                                  ECOLOR_FORMAT targetFormat);
};
} // namespace video
} // namespace ostrel
