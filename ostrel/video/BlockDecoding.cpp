/*
 * Decodes DXT1, DXT3 and DXT5 compressed image data into tightly packed 8-bit RGBA. The image is
 * cut into 4×4 blocks stored row by row. Each block has an 8-byte colour part and, for DXT3 and
 * DXT5, an 8-byte alpha part in front of it. Colour is decoded first into a 16-pixel scratch
 * block, and the alpha decoders then overwrite only its fourth channel. The block is then copied
 * into the target, clipped to the image edges.
 */
#include "ostrel/video/BlockDecoding.h"

namespace ostrel
{
namespace video
{
namespace
{
void expand565(u32 c, u8* rgb)
{
    // Each channel is widened by repeating its top bits in the low ones, so 0 stays 0 and 31 (63
    // for green) becomes 255. A red of 16 becomes 132.
    const u32 r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    rgb[0] = static_cast<u8>((r << 3) | (r >> 2));
    rgb[1] = static_cast<u8>((g << 2) | (g >> 4));
    rgb[2] = static_cast<u8>((b << 3) | (b >> 2));
}

// Fills the 16 pixels (RGBA) of one colour block. DXT1 blocks whose first colour is not
// greater than the second use three colours and transparent black; DXT3/5 colour blocks
// always use four colours.
void decodeColourBlock(const u8* block, bool dxt1, u8 out[16][4])
{
    const u32 c0 = block[0] | (block[1] << 8);
    const u32 c1 = block[2] | (block[3] << 8);
    u8 pal[4][4];
    expand565(c0, pal[0]);
    expand565(c1, pal[1]);
    pal[0][3] = pal[1][3] = 255;
    if (!dxt1 || c0 > c1)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Two-thirds and one-third mixes, rounded: endpoints 0 and 255 give 85 and 170.
            pal[2][i] = static_cast<u8>((2 * pal[0][i] + pal[1][i] + 1) / 3);
            pal[3][i] = static_cast<u8>((pal[0][i] + 2 * pal[1][i] + 1) / 3);
        }
        pal[2][3] = pal[3][3] = 255;
    }
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            pal[2][i] = static_cast<u8>((pal[0][i] + pal[1][i]) / 2);
            pal[3][i] = 0;
        }
        pal[2][3] = 255;
        pal[3][3] = 0;
    }
    // Two bits per pixel, with pixel p = 4y + x at bit 2p. The top byte is widened before the
    // shift so the shift stays unsigned.
    const u32 bits = block[4] | (block[5] << 8) | (block[6] << 16) | (u32(block[7]) << 24);
    for (int p = 0; p < 16; ++p)
    {
        const u32 idx = (bits >> (2 * p)) & 3;
        for (int i = 0; i < 4; ++i)
            out[p][i] = pal[idx][i];
    }
}

void decodeExplicitAlpha(const u8* block, u8 out[16][4])
{
    for (int p = 0; p < 16; ++p)
    {
        const u32 nibble = (block[p / 2] >> ((p & 1) * 4)) & 0xF;
        // Four bits per pixel, low nibble first; multiplying by 17 maps 0..15 exactly onto 0..255.
        out[p][3] = static_cast<u8>(nibble * 17);
    }
}

void decodeInterpolatedAlpha(const u8* block, u8 out[16][4])
{
    const u32 a0 = block[0], a1 = block[1];
    u32 pal[8];
    pal[0] = a0;
    pal[1] = a1;
    // Endpoints a0 = 255 and a1 = 0 give six steps, the first being (6·255 + 3) / 7 = 219.
    // Otherwise there are four steps between the endpoints plus fixed values 0 and 255.
    if (a0 > a1)
    {
        for (u32 i = 1; i < 7; ++i)
            pal[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    else
    {
        for (u32 i = 1; i < 5; ++i)
            pal[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        pal[6] = 0;
        pal[7] = 255;
    }
    // The 16 three-bit indices fill 48 bits, read little-endian.
    u64 bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= u64(block[2 + i]) << (8 * i);
    for (int p = 0; p < 16; ++p)
        out[p][3] = static_cast<u8>(pal[(bits >> (3 * p)) & 7]);
}
} // namespace

u32 getBytesPerBlock(ECOLOR_FORMAT format)
{
    switch (format)
    {
    case ECF_DXT1:
        return 8;
    case ECF_DXT3:
    case ECF_DXT5:
        return 16;
    default:
        // 0 marks formats this code cannot decode, and decodeCompressedBlocks refuses them.
        return 0;
    }
}

u64 getCompressedLevelSize(ECOLOR_FORMAT format, u32 width, u32 height)
{
    // Partial blocks round up, and a zero side still counts as one block: DXT1 at 5×3 is 2×1
    // blocks, or 16 bytes. 64-bit arithmetic keeps large sizes from wrapping.
    const u64 bw = width == 0 ? 1 : (u64(width) + 3) / 4;
    const u64 bh = height == 0 ? 1 : (u64(height) + 3) / 4;
    return bw * bh * getBytesPerBlock(format);
}

bool decodeCompressedBlocks(ECOLOR_FORMAT format, const u8* data, size_t dataSize, u32 width, u32 height,
                            u8* targetRGBA)
{
    const u32 blockBytes = getBytesPerBlock(format);
    if (!blockBytes || !data || !targetRGBA) return false;
    // A zero-sized image has nothing to write and is reported as success.
    if (width == 0 || height == 0) return true;
    // Past this check, every block read below lies within dataSize.
    if (getCompressedLevelSize(format, width, height) > dataSize) return false;
    const u32 blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t pitch = size_t(width) * 4;
    u8 px[16][4];
    for (u32 by = 0; by < blocksY; ++by)
    {
        for (u32 bx = 0; bx < blocksX; ++bx)
        {
            const u8* block = data + (size_t(by) * blocksX + bx) * blockBytes;
            if (format == ECF_DXT1)
                decodeColourBlock(block, true, px);
            else
            {
                // The colour part follows the 8 alpha bytes. Here the four-colour palette is used
                // whatever the order of the endpoints.
                decodeColourBlock(block + 8, false, px);
                if (format == ECF_DXT3)
                    decodeExplicitAlpha(block, px);
                else
                    decodeInterpolatedAlpha(block, px);
            }
            for (u32 y = 0; y < 4; ++y)
            {
                const u32 ty = by * 4 + y;
                // Edge blocks of an image whose width or height is not a multiple of 4 write only
                // the pixels inside it. The target must hold width × height × 4 bytes.
                if (ty >= height) break;
                for (u32 x = 0; x < 4; ++x)
                {
                    const u32 tx = bx * 4 + x;
                    if (tx >= width) break;
                    u8* d = targetRGBA + ty * pitch + size_t(tx) * 4;
                    const u8* s = px[y * 4 + x];
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    d[3] = s[3];
                }
            }
        }
    }
    return true;
}
} // namespace video
} // namespace ostrel
