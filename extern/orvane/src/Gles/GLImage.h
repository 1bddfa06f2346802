#pragma once
// The overlay's pictures: GL textures read from its ".gtx" files (16- or 256-colour RGB565 palettes, or plain
// RGB and RGBA pixels).
#include "System/OrvaneStream.h"

#include <cstdint>
#include <vector>

namespace orvane
{
enum : int
{
    kGtxPalette4 = 0x8B92,
    kGtxPalette8 = 0x8B97,
    kGtxPalette4RGB5A1 = 0x8B94,
    kGtxPalette8RGB5A1 = 0x8B99,
    kGtxRGB = 0x1907,
    kGtxRGBA = 0x1908,
};

// A ".gtx" as read and prepared for upload: paletted formats already carry their RGBA5551 palette and upload
// format, rows already flipped when asked.
struct GtxTexture
{
    int format = 0;
    int type = 0;
    uint8_t bitsPerPixel = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t pitch = 0;
    std::vector<unsigned char> data;
};

// Decodes a picture held in memory (PNG or JPEG) into a new f x f RGBA texture, f = 64 doubled until the
// picture fits, and reports f as width and height. The picture fills the last h texture rows, top row
// first, with premultiplied alpha: it lies upside down against ".gtx" pictures, so screens draw it mirrored.
// 0 (no texture) for bytes that do not decode.
unsigned GenTextureFromPNGBuf(const char* data, int length, int& width, int& height);

// The RGBA bytes GenTextureFromPNGBuf uploads; empty when the bytes do not decode.
std::vector<unsigned char> DecodePictureForTexture(const char* data, int length, int& side);

// RGB565 to RGBA5551: magenta 0xF81F is the transparent key, everything else opaque.
uint16_t GtxPaletteEntry(uint16_t rgb565);

// Reads one ".gtx" from the stream's position; false (and nothing kept) for an unknown format, an empty
// picture or a stream shorter than the header and the data the header announces.
bool ReadGtx(COrvaneStream& stream, bool flipRows, GtxTexture& out);

class COrvaneImage
{
public:
    virtual ~COrvaneImage() {}
    // The texture's size, which the drawing code also takes for texture coordinates, and its GL name.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual unsigned GetTexture() const = 0;
};

class CGLImage : public COrvaneImage
{
public:
    // A null image: no texture.
    CGLImage() {}
    // Reads one ".gtx" at the stream's position, uploads it and closes the stream; a file that cannot be read
    // gives a null image.
    CGLImage(COrvaneStream& stream, bool flipRows);
    // Decodes a PNG or JPEG held in memory into a square power-of-two RGBA texture (see
    // GenTextureFromPNGBuf); bytes that do not decode give a null image.
    CGLImage(const char* data, int length);
    ~CGLImage() override;
    CGLImage(const CGLImage&) = delete;
    CGLImage& operator=(const CGLImage&) = delete;
    bool IsNull() const { return m_null; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    unsigned GetTexture() const override { return m_texture; }

    int m_format = 0;
    uint8_t m_bpp = 0;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint16_t m_pitch = 0;
    unsigned m_texture = 0;

private:
    bool m_null = true;
};
} // namespace orvane
