/*
 * Turns picture files into GL textures. ReadGtx checks a ".gtx" header's announced size against
 * the stream, converts any palette and can flip the rows, and the stream constructor uploads the
 * result. DecodePictureForTexture turns a PNG or JPEG into a square premultiplied RGBA buffer,
 * which GenTextureFromPNGBuf uploads and the memory constructor wraps. A CGLImage deletes its
 * texture name once it has one.
 */
#include "Gles/GLImage.h"

#include "ostrel/io/IReadFile.h"
#include "ostrel/video/GLCalls.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IImageLoader.h"

#include <algorithm>
#include <cstring>

namespace orvane
{
uint16_t GtxPaletteEntry(uint16_t e)
{
    // The key becomes 0xFFFE, whose alpha bit is clear.
    if (e == 0xF81F) return 0xFFFE;
    // Keeps red and the top five green bits (0xFFC0), moves blue up by one and sets the alpha bit.
    // So 0x07E0 gives 0x07C1, and 0xFFFF stays 0xFFFF.
    return static_cast<uint16_t>((e & 0xFFC0) | (((e * 2) + 1) & 0x3F));
}

bool ReadGtx(COrvaneStream& stream, bool flipRows, GtxTexture& out)
{
    out = GtxTexture();
    const int format = stream.ReadUShortLE();
    const int type = stream.ReadUShortLE();
    const int width = stream.ReadUShortLE();
    const int height = stream.ReadUShortLE();
    // The header is four little-endian 16-bit fields and one 32-bit field that is read and
    // ignored. available counts the bytes after it.
    stream.ReadUIntLE();
    const int64_t available = static_cast<int64_t>(stream.GetLength()) - stream.GetPosition();
    if (available < 0 || width == 0 || height == 0) return false;

    const int64_t pixels = static_cast<int64_t>(width) * height;
    int64_t palette = 0;
    int64_t indices = 0;
    uint8_t bpp = 0;
    int64_t pitch = 0;
    switch (format)
    {
    case kGtxPalette4:
        palette = 32;
        indices = pixels / 2;
        bpp = 4;
        pitch = width / 2;
        break;
    case kGtxPalette8:
        // 256 two-byte entries, then one index byte per pixel. A 64 x 32 picture needs 512 + 2048
        // = 2560 bytes with a 64-byte pitch; the 16-colour case packs two pixels per byte instead.
        palette = 512;
        indices = pixels;
        bpp = 8;
        pitch = width;
        break;
    case kGtxRGB:
    case kGtxRGBA:
        // Type 0x1400 or 0x1401 gives four bytes per pixel and any other type gives two. A 64 x 32
        // picture at 0x1401 needs 8192 bytes with a 256-byte pitch.
        bpp = type == 0x1400 || type == 0x1401 ? 32 : 16;
        indices = pixels * (bpp / 8);
        pitch = static_cast<int64_t>(width) * (bpp / 8);
        break;
    default:
        return false;
    }
    const int64_t size = palette + indices;
    // The header's size is believed only as far as the file backs it.
    if (size > available || pitch > 0xFFFF) return false;

    std::vector<unsigned char> data(static_cast<size_t>(size));
    if (stream.Read(data.data(), static_cast<int>(size)) != size) return false;

    if (palette > 0)
    {
        // Entries are little-endian and rewritten in place, so the palette that gets uploaded is
        // already RGBA5551.
        for (int64_t i = 0; i < palette; i += 2)
        {
            const uint16_t e = GtxPaletteEntry(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
            data[i] = static_cast<unsigned char>(e);
            data[i + 1] = static_cast<unsigned char>(e >> 8);
        }
    }
    if (flipRows && pitch > 0)
    {
        unsigned char* rows = data.data() + palette;
        // Swaps row top with row bottom, leaving the palette in front untouched. The middle row of
        // an odd height stays where it is.
        for (int64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(rows + top * pitch, rows + (top + 1) * pitch, rows + bottom * pitch);
    }
    out.format = format == kGtxPalette4   ? kGtxPalette4RGB5A1
                 : format == kGtxPalette8 ? kGtxPalette8RGB5A1
                                          : format;
    out.type = type;
    out.bitsPerPixel = bpp;
    out.width = static_cast<uint16_t>(width);
    out.height = static_cast<uint16_t>(height);
    out.pitch = static_cast<uint16_t>(pitch);
    out.data.swap(data);
    return true;
}

CGLImage::CGLImage(COrvaneStream& stream, bool flipRows)
{
    GtxTexture gtx;
    const bool read = ReadGtx(stream, flipRows, gtx);
    stream.Close();
    if (!read) return;
    namespace gl = ostrel::video::gl;
    m_format = gtx.format;
    m_bpp = gtx.bitsPerPixel;
    m_width = gtx.width;
    m_height = gtx.height;
    m_pitch = gtx.pitch;
    GLuint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(GL_TEXTURE_2D, name);
    // Paletted data, palette and indices together, go through the compressed upload. Everything
    // else uses the format as both internal and pixel format.
    if (gtx.format == kGtxPalette4RGB5A1 || gtx.format == kGtxPalette8RGB5A1)
        gl::CompressedTexImage2D(GL_TEXTURE_2D, 0, gtx.format, gtx.width, gtx.height, 0,
                                 static_cast<GLsizei>(gtx.data.size()), gtx.data.data());
    else
        gl::TexImage2D(GL_TEXTURE_2D, 0, gtx.format, gtx.width, gtx.height, 0, gtx.format, gtx.type,
                       gtx.data.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_texture = name;
    m_null = false;
}

std::vector<unsigned char> DecodePictureForTexture(const char* data, int length, int& side)
{
    using namespace ostrel;
    side = 0;
    if (!data || length <= 0) return {};
    // The memory file neither owns nor writes the caller's bytes.
    io::IReadFile* file = io::createMemoryReadFile(const_cast<char*>(data), length, "picture", false);
    video::IImage* image = nullptr;
    // PNG is asked first. A loader that recognises the bytes but loads nothing leaves image null,
    // so the next loader still gets a try, and each loader is dropped either way.
    for (video::IImageLoader* loader : {video::createImageLoaderPNG(), video::createImageLoaderJPG()})
    {
        if (!image)
        {
            // Rewound before the check and again before the load, so each starts from the first
            // byte whatever an earlier call read.
            file->seek(0);
            if (loader->isALoadableFileFormat(file))
            {
                file->seek(0);
                image = loader->loadImage(file);
            }
        }
        loader->drop();
    }
    file->drop();
    if (!image) return {};
    const int w = image->getDimension().Width;
    const int h = image->getDimension().Height;
    int f = 64;
    // f is the smallest of 64, 128, 256, ... that holds both sides. A 100 x 40 picture gets 128,
    // and a 300 x 300 one gets 512.
    while (f < w || f < h)
        f *= 2;
    // Zero-filled, so texels outside the picture are transparent black.
    std::vector<unsigned char> pixels(static_cast<size_t>(f) * f * 4, 0);
    for (int y = 0; y < h; ++y)
    {
        // The picture is drawn at the bottom-left corner of a bitmap whose first row in memory is its top,
        // and that row is uploaded first: picture row y lands on texture row f - h + y. Against ".gtx"
        // pictures it lies upside down, which the screens' vertical mirror undoes.
        unsigned char* row = pixels.data() + static_cast<size_t>(f - h + y) * f * 4;
        for (int x = 0; x < w; ++x)
        {
            const video::SColor c = image->getPixel(x, y);
            const unsigned a = c.getAlpha();
            // Premultiplied and rounded to nearest: red 200 at alpha 128 gives (25600 + 127) / 255
            // = 100.
            row[4 * x + 0] = static_cast<unsigned char>((c.getRed() * a + 127) / 255);
            row[4 * x + 1] = static_cast<unsigned char>((c.getGreen() * a + 127) / 255);
            row[4 * x + 2] = static_cast<unsigned char>((c.getBlue() * a + 127) / 255);
            row[4 * x + 3] = static_cast<unsigned char>(a);
        }
    }
    image->drop();
    side = f;
    return pixels;
}

unsigned GenTextureFromPNGBuf(const char* data, int length, int& width, int& height)
{
    namespace gl = ostrel::video::gl;
    int f = 0;
    const std::vector<unsigned char> pixels = DecodePictureForTexture(data, length, f);
    // On failure width and height keep their old values and no texture name is generated.
    if (pixels.empty()) return 0;
    GLuint name = 0;
    gl::GenTextures(1, &name);
    gl::BindTexture(GL_TEXTURE_2D, name);
    // f x f RGBA bytes with linear filtering, unlike the nearest filtering used for ".gtx"
    // textures.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, f, f, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    width = f;
    height = f;
    return name;
}

CGLImage::CGLImage(const char* data, int length)
{
    int w = 0;
    int h = 0;
    const unsigned name = GenTextureFromPNGBuf(data, length, w, h);
    if (!name) return;
    m_format = kGtxRGBA;
    m_bpp = 32;
    m_width = static_cast<uint16_t>(w);
    m_height = static_cast<uint16_t>(h);
    m_pitch = static_cast<uint16_t>(w * 4);
    m_texture = name;
    m_null = false;
}

CGLImage::~CGLImage()
{
    // A null image never generated a name, and copying is deleted, so each name is deleted only
    // once.
    if (!m_null && m_texture)
    {
        GLuint name = m_texture;
        ostrel::video::gl::DeleteTextures(1, &name);
    }
}
} // namespace orvane
