#pragma once
#include "ostrel/ostrelTypes.h"
#include "ostrel/video/EColorFormat.h"
#include <cstddef>

namespace ostrel
{
namespace video
{
// Bytes of one 4 x 4 block: 8 for ECF_DXT1, 16 for ECF_DXT3 and ECF_DXT5, 0 for other formats.
u32 getBytesPerBlock(ECOLOR_FORMAT format);

// Bytes of one mip level of width x height pixels in whole blocks (a side of 0 counts as one block).
// Returns 0 when the format has no blocks.
u64 getCompressedLevelSize(ECOLOR_FORMAT format, u32 width, u32 height);

// Decodes the top level of block-compressed data into width x height pixels of bytes
// red, green, blue, alpha (rows of width x 4 bytes). Returns false, leaving the target
// untouched, when the format has no blocks or dataSize is too small for the level.
bool decodeCompressedBlocks(ECOLOR_FORMAT format, const u8* data, size_t dataSize, u32 width, u32 height,
                            u8* targetRGBA);
} // namespace video
} // namespace ostrel
