/*
 * Implements an in-memory image that owns or borrows a tightly packed pixel buffer, plus the
 * format-converting blitter that its copy operations use. copyTo, copyToWithAlpha and the
 * sub-image constructor all go through Blit, and the converting constructor tries Blit first. Blit
 * clips the source and destination rectangles to both images, asks getBlitter for a per-pixel
 * worker by operation and the two color formats, locks both images, and runs the worker over the
 * pointers and pitches it stores in an SBlitJob. initData derives masks, pixel size and pitch from
 * Format, rejects oversized dimensions and allocates zeroed storage when Data is still null, so
 * each constructor sets Format, Size and Data before calling it. Pixel access, fill and the
 * scaling copies read Data directly through Pitch and BytesPerPixel, and treat a null Data as an
 * empty image.
 */
#include "ostrel/video/CImage.h"
#include "ColorBits.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/BlockDecoding.h"
#include "ostrel/video/CColorConverter.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace ostrel
{
namespace video
{
using namespace colorbits;

namespace
{
// Everything a per-pixel worker needs for one blit.
struct SBlitJob
{
    // Rectangle in target pixels that the worker writes; Source is the matching rectangle in the
    // source, always with the same width and height.
    core::rect<s32> Dest;
    core::rect<s32> Source;
    // Tint word for the blend-with-color workers; copyToWithAlpha picks its layout to match the
    // target format.
    u32 argb;
    // src and dst point at the first pixel of the clipped rectangles, not at the image starts.
    const u8* src;
    u8* dst;
    s32 width;
    s32 height;
    // Row strides in bytes; the pixel multipliers are bytes per pixel, stepped separately so
    // source and target pixels may differ in size.
    u32 srcPitch;
    u32 dstPitch;
    u32 srcPixelMul;
    u32 dstPixelMul;
};

// Operation selector for getBlitter; Blit fails when an operation has no worker for the format
// pair.
enum eBlitter
{
    BLITTER_TEXTURE_COPY = 3,
    BLITTER_TEXTURE_BLEND = 4,
    BLITTER_TEXTURE_BLEND_COLOR = 5
};

typedef void (*tExecuteBlit)(const SBlitJob* job);

// Same-format copy: one memcpy per row of width times pixel size, stepping by each side's pitch.
void executeBlit_TextureCopy_x_to_x(const SBlitJob* job)
{
    const size_t rowBytes = size_t(job->width) * job->srcPixelMul;
    const u8* s = job->src;
    u8* d = job->dst;
    for (s32 y = 0; y < job->height; ++y, s += job->srcPitch, d += job->dstPitch)
        std::memcpy(d, s, rowBytes);
}

// Visits width by height pixels, calling f with matching source and target pixel pointers; rows
// advance by pitch, so bytes between rows are never touched.
template <class F> void forEachPixel(const SBlitJob* job, F f)
{
    const u8* s = job->src;
    u8* d = job->dst;
    for (s32 y = 0; y < job->height; ++y, s += job->srcPitch, d += job->dstPitch)
    {
        const u8* sp = s;
        u8* dp = d;
        for (s32 x = 0; x < job->width; ++x, sp += job->srcPixelMul, dp += job->dstPixelMul)
            f(sp, dp);
    }
}

void executeBlit_TextureCopy_32_to_16(const SBlitJob* job)
{
    forEachPixel(job,
                 [](const u8* s, u8* d)
                 {
                     // f maps alpha 255 to 256 so a fully opaque pixel keeps its channels exactly
                     // (200*256/256 = 200), while alpha 0 zeroes them; with a=128, f=129 and 200
                     // becomes 100. Channels are scaled by alpha before being cut to 5 bits, and
                     // alpha of 128 or more sets the single alpha bit.
                     const u32 a = s[3];
                     const u32 f = a + (a >= 128 ? 1 : 0);
                     const u32 r = s[2] * f / 256, g = s[1] * f / 256, b = s[0] * f / 256;
                     put16(d, static_cast<u16>((a >= 128 ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) |
                                               (b >> 3)));
                 });
}

void executeBlit_TextureCopy_24_to_16(const SBlitJob* job)
{
    forEachPixel(job, [](const u8* s, u8* d) { put16(d, rgbToA1R5G5B5(s[0], s[1], s[2], true)); });
}

void executeBlit_TextureCopy_16_to_32(const SBlitJob* job)
{
    // Expands each 16-bit word through a1r5g5b5ToA8R8G8B8 and stores a 32-bit word; the RGBA
    // variant below differs only in storing through putRGBA.
    forEachPixel(job, [](const u8* s, u8* d) { put32(d, a1r5g5b5ToA8R8G8B8(get16(s))); });
}

void executeBlit_TextureCopy_16_to_32_RGBA(const SBlitJob* job)
{
    forEachPixel(job, [](const u8* s, u8* d) { putRGBA(d, a1r5g5b5ToA8R8G8B8(get16(s))); });
}

void executeBlit_TextureCopy_24_to_32(const SBlitJob* job)
{
    // Byte 0 goes to bits 16 to 23 of the ARGB word and alpha is forced to 0xFF, matching the
    // R8G8B8 byte order setPixel writes.
    forEachPixel(job, [](const u8* s, u8* d)
                 { put32(d, 0xFF000000u | (u32(s[0]) << 16) | (u32(s[1]) << 8) | s[2]); });
}

// Exchanges bytes 0 and 2: ARGB words to RGBA bytes and back.
void executeBlit_TextureCopy_32_to_32_swap(const SBlitJob* job)
{
    forEachPixel(job,
                 [](const u8* s, u8* d)
                 {
                     // All four bytes are read before any is written, so the swap stays correct
                     // even if s and d point at the same pixel.
                     const u8 b0 = s[0], b1 = s[1], b2 = s[2], b3 = s[3];
                     d[0] = b2;
                     d[1] = b1;
                     d[2] = b0;
                     d[3] = b3;
                 });
}

// With the source alpha bit set, the result is the source with the target's alpha bit ORed in;
// otherwise the source bits are ORed with the target's colour bits and the target's alpha bit is
// dropped.
inline u16 blend16(u16 s, u16 d)
{
    return static_cast<u16>(s | (d & ((s & 0x8000) ? 0x8000 : 0x7FFF)));
}

void executeBlit_TextureBlend_16_to_16(const SBlitJob* job)
{
    forEachPixel(job, [](const u8* s, u8* d) { put16(d, blend16(get16(s), get16(d))); });
}

// Source over target by the source's alpha byte (byte 3 in both 32-bit layouts).
inline void blend32(const u8* s, u8* d)
{
    const s32 a = s[3];
    // Alpha 0 leaves the target untouched and alpha 255 copies all four bytes, skipping the
    // arithmetic.
    if (a == 0) return;
    if (a == 255)
    {
        std::memcpy(d, s, 4);
        return;
    }
    // Same 255-to-256 mapping as the 32-to-16 copy; bytes 0 to 2 move from target toward source by
    // f/256, e.g. d=100, s=200, a=128: 100 + 100*129/256 = 150.
    const s32 f = a + (a >= 128 ? 1 : 0);
    for (int i = 0; i < 3; ++i)
        d[i] = static_cast<u8>(d[i] + (s32(s[i]) - s32(d[i])) * f / 256);
    d[3] = 0;
}

void executeBlit_TextureBlend_32_to_32(const SBlitJob* job)
{
    forEachPixel(job, blend32);
}

void executeBlit_TextureBlendColor_16_to_16(const SBlitJob* job)
{
    const u32 c = job->argb;
    // Keeps the top five bits of each 8-bit channel of the ARGB word: a red byte of 0xFF gives
    // (0xFF0000 >> 19) & 0x1F = 31.
    const u32 cr = (c >> 19) & 0x1F, cg = (c >> 11) & 0x1F, cb = (c >> 3) & 0x1F;
    const u32 ca = c & 0x80000000u;
    forEachPixel(job,
                 [=](const u8* s, u8* d)
                 {
                     const u16 sv = get16(s);
                     // Each source channel is scaled by the tint channel over 32, so a full tint
                     // of 31 maps 31 to 30.
                     const u32 r = ((sv >> 10) & 0x1F) * cr / 32, g = ((sv >> 5) & 0x1F) * cg / 32,
                               b = (sv & 0x1F) * cb / 32;
                     // The alpha bit survives only when both the source pixel and the tint have
                     // it; the tinted word is then combined with the target by blend16.
                     const u16 t =
                         static_cast<u16>((((sv & 0x8000) && ca) ? 0x8000 : 0) | (r << 10) | (g << 5) | b);
                     put16(d, blend16(t, get16(d)));
                 });
}

void executeBlit_TextureBlendColor_32_to_32(const SBlitJob* job)
{
    // The tint is stored byte by byte like a pixel, so byte i of the tint scales byte i of each
    // source pixel, alpha included, before blend32.
    u8 c[4];
    put32(c, job->argb);
    forEachPixel(job,
                 [&](const u8* s, u8* d)
                 {
                     u8 t[4];
                     for (int i = 0; i < 4; ++i)
                         t[i] = static_cast<u8>(u32(s[i]) * c[i] / 256);
                     blend32(t, d);
                 });
}

// Returns null for any unsupported pair. Same-format copies get the memcpy worker only when the
// format reports a nonzero bit count, and blends exist only for A1R5G5B5 to itself and for
// same-format 32-bit pairs.
tExecuteBlit getBlitter(eBlitter op, ECOLOR_FORMAT sourceFormat, ECOLOR_FORMAT targetFormat)
{
    switch (op)
    {
    case BLITTER_TEXTURE_COPY:
        if (sourceFormat == targetFormat)
            return getBitsPerPixelFromFormat(sourceFormat) ? executeBlit_TextureCopy_x_to_x : nullptr;
        if (sourceFormat == ECF_A8R8G8B8 && targetFormat == ECF_A1R5G5B5)
            return executeBlit_TextureCopy_32_to_16;
        if (sourceFormat == ECF_R8G8B8 && targetFormat == ECF_A1R5G5B5)
            return executeBlit_TextureCopy_24_to_16;
        if (sourceFormat == ECF_A1R5G5B5 && targetFormat == ECF_A8R8G8B8)
            return executeBlit_TextureCopy_16_to_32;
        if (sourceFormat == ECF_A1R5G5B5 && targetFormat == ECF_R8G8B8A8)
            return executeBlit_TextureCopy_16_to_32_RGBA;
        if (sourceFormat == ECF_R8G8B8 && targetFormat == ECF_A8R8G8B8)
            return executeBlit_TextureCopy_24_to_32;
        if ((sourceFormat == ECF_A8R8G8B8 && targetFormat == ECF_R8G8B8A8) ||
            (sourceFormat == ECF_R8G8B8A8 && targetFormat == ECF_A8R8G8B8))
            return executeBlit_TextureCopy_32_to_32_swap;
        return nullptr;
    case BLITTER_TEXTURE_BLEND:
        if (sourceFormat == ECF_A1R5G5B5 && targetFormat == ECF_A1R5G5B5)
            return executeBlit_TextureBlend_16_to_16;
        if (sourceFormat == targetFormat && (sourceFormat == ECF_A8R8G8B8 || sourceFormat == ECF_R8G8B8A8))
            return executeBlit_TextureBlend_32_to_32;
        return nullptr;
    case BLITTER_TEXTURE_BLEND_COLOR:
        if (sourceFormat == ECF_A1R5G5B5 && targetFormat == ECF_A1R5G5B5)
            return executeBlit_TextureBlendColor_16_to_16;
        if (sourceFormat == targetFormat && (sourceFormat == ECF_A8R8G8B8 || sourceFormat == ECF_R8G8B8A8))
            return executeBlit_TextureBlendColor_32_to_32;
        return nullptr;
    }
    return nullptr;
}

// The one blit routine: clips, picks the worker and runs it row by row. Both the clip and
// the source rectangle are cut to their images, so no rectangle a caller passes can move
// the copy outside either image.
bool Blit(eBlitter op, IImage* dest, const core::rect<s32>* destClipping,
          const core::position2d<s32>* destPos, IImage* source, const core::rect<s32>* sourceClipping,
          u32 argb)
{
    if (!dest || !source) return false;
    const tExecuteBlit blitter = getBlitter(op, source->getColorFormat(), dest->getColorFormat());
    if (!blitter) return false;

    const core::dimension2d<s32>& sdim = source->getDimension();
    const core::dimension2d<s32>& ddim = dest->getDimension();

    // A null source clip means the whole source image, and a null position means the target
    // origin.
    core::rect<s32> sourceArea =
        sourceClipping ? *sourceClipping : core::rect<s32>(0, 0, sdim.Width, sdim.Height);
    core::position2d<s32> pos = destPos ? *destPos : core::position2d<s32>(0, 0);

    // Parts of the source rectangle outside the source image are dropped, moving the
    // destination position with them so the pixels that remain land where they would have.
    if (sourceArea.UpperLeftCorner.X < 0)
    {
        // E.g. an area starting at X = -3 with position 10 becomes X = 0 with position 13.
        pos.X -= sourceArea.UpperLeftCorner.X;
        sourceArea.UpperLeftCorner.X = 0;
    }
    if (sourceArea.UpperLeftCorner.Y < 0)
    {
        pos.Y -= sourceArea.UpperLeftCorner.Y;
        sourceArea.UpperLeftCorner.Y = 0;
    }
    // Only the far edges are cut to the image size; an area lying wholly outside the source ends
    // with zero or negative width or height and the blit fails.
    sourceArea.LowerRightCorner.X = std::min(sourceArea.LowerRightCorner.X, sdim.Width);
    sourceArea.LowerRightCorner.Y = std::min(sourceArea.LowerRightCorner.Y, sdim.Height);
    const s32 sourceWidth = sourceArea.LowerRightCorner.X - sourceArea.UpperLeftCorner.X;
    const s32 sourceHeight = sourceArea.LowerRightCorner.Y - sourceArea.UpperLeftCorner.Y;
    if (sourceWidth <= 0 || sourceHeight <= 0) return false;

    core::rect<s32> clip = destClipping ? *destClipping : core::rect<s32>(0, 0, ddim.Width, ddim.Height);
    // The clip is cut to the target image so no write can land outside it.
    clip.UpperLeftCorner.X = std::max(clip.UpperLeftCorner.X, 0);
    clip.UpperLeftCorner.Y = std::max(clip.UpperLeftCorner.Y, 0);
    clip.LowerRightCorner.X = std::min(clip.LowerRightCorner.X, ddim.Width);
    clip.LowerRightCorner.Y = std::min(clip.LowerRightCorner.Y, ddim.Height);

    SBlitJob job;
    job.Dest.UpperLeftCorner.X = std::max(clip.UpperLeftCorner.X, pos.X);
    job.Dest.UpperLeftCorner.Y = std::max(clip.UpperLeftCorner.Y, pos.Y);
    // The sums are done in 64 bits so a position near the s32 limit plus the width cannot overflow
    // before the min.
    job.Dest.LowerRightCorner.X = s32(std::min<s64>(clip.LowerRightCorner.X, s64(pos.X) + sourceWidth));
    job.Dest.LowerRightCorner.Y = s32(std::min<s64>(clip.LowerRightCorner.Y, s64(pos.Y) + sourceHeight));
    if (job.Dest.UpperLeftCorner.X >= job.Dest.LowerRightCorner.X ||
        job.Dest.UpperLeftCorner.Y >= job.Dest.LowerRightCorner.Y)
        return false;

    // When the clip cut the destination's left or top, the source origin moves by the same amount:
    // clip left 5 with position 2 starts the source 3 pixels into the area.
    job.Source.UpperLeftCorner.X = sourceArea.UpperLeftCorner.X + job.Dest.UpperLeftCorner.X - pos.X;
    job.Source.UpperLeftCorner.Y = sourceArea.UpperLeftCorner.Y + job.Dest.UpperLeftCorner.Y - pos.Y;
    job.width = job.Dest.LowerRightCorner.X - job.Dest.UpperLeftCorner.X;
    job.height = job.Dest.LowerRightCorner.Y - job.Dest.UpperLeftCorner.Y;
    job.Source.LowerRightCorner.X = job.Source.UpperLeftCorner.X + job.width;
    job.Source.LowerRightCorner.Y = job.Source.UpperLeftCorner.Y + job.height;
    job.argb = argb;

    // If either lock yields null, both images are unlocked and nothing is written.
    const u8* srcData = static_cast<const u8*>(source->lock());
    u8* dstData = static_cast<u8*>(dest->lock());
    if (!srcData || !dstData)
    {
        source->unlock();
        dest->unlock();
        return false;
    }
    job.srcPitch = source->getPitch();
    job.dstPitch = dest->getPitch();
    job.srcPixelMul = source->getBytesPerPixel();
    job.dstPixelMul = dest->getBytesPerPixel();
    // Offsets are computed in size_t from the clipped origins so large images do not overflow s32
    // products.
    job.src = srcData + size_t(job.Source.UpperLeftCorner.Y) * job.srcPitch +
              size_t(job.Source.UpperLeftCorner.X) * job.srcPixelMul;
    job.dst = dstData + size_t(job.Dest.UpperLeftCorner.Y) * job.dstPitch +
              size_t(job.Dest.UpperLeftCorner.X) * job.dstPixelMul;

    blitter(&job);

    // The job's pointers are not used after the images are unlocked here.
    source->unlock();
    dest->unlock();
    return true;
}

// Returns the red, green, blue or alpha mask (channel 0 to 3) by indexing the table directly with
// the format value; any value below 0 or above ECF_A8 gives 0.
u32 masksOf(ECOLOR_FORMAT f, int channel)
{
    static const u32 table[][4] = {
        {0x7C00, 0x03E0, 0x001F, 0x8000},     // A1R5G5B5
        {0, 0, 0, 0},                         // R5G5B5A1
        {0xF800, 0x07E0, 0x001F, 0},          // R5G6B5
        {0, 0, 0, 0},                         // R4G4B4A4
        {0xFF0000, 0xFF00, 0xFF, 0},          // R8G8B8
        {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, // A8R8G8B8
        {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, // R8G8B8A8
        {0, 0, 0, 0xFF},                      // A8
    };
    if (f < 0 || f > ECF_A8) return 0;
    return table[f][channel];
}
} // namespace

// Rejects negative dimensions and any size whose pixel bytes exceed INT_MAX; bits are divided by 8
// before multiplying, so a format under 8 bits per pixel counts as zero bytes.
bool CImage::isValidSize(ECOLOR_FORMAT format, const core::dimension2d<s32>& size)
{
    if (size.Width < 0 || size.Height < 0) return false;
    const u64 bytes = u64(size.Width) * u64(size.Height) * (getBitsPerPixelFromFormat(format) / 8);
    return bytes <= u64(INT_MAX);
}

CImage::CImage(ECOLOR_FORMAT format, const core::dimension2d<s32>& size)
    : Data(nullptr), CustomMipMaps(nullptr), Size(size), BitsPerPixel(0), BytesPerPixel(0), Pitch(0),
      Format(format), CustomMipMapCount(0), HasCustomMipMaps(false), DeleteMemory(true), RedMask(0),
      GreenMask(0), BlueMask(0), AlphaMask(0)
{
    // Data is still null here, so initData allocates a zeroed buffer.
    initData();
}

CImage::CImage(ECOLOR_FORMAT format, const core::dimension2d<s32>& size, void* data, bool ownForeignMemory,
               bool deleteMemory)
    : Data(nullptr), CustomMipMaps(nullptr), Size(size), BitsPerPixel(0), BytesPerPixel(0), Pitch(0),
      Format(format), CustomMipMapCount(0), HasCustomMipMaps(false), DeleteMemory(deleteMemory), RedMask(0),
      GreenMask(0), BlueMask(0), AlphaMask(0)
{
    // The caller's buffer becomes Data as is and DeleteMemory keeps the caller's choice; initData
    // sees a non-null Data and allocates nothing. If initData rejects the size, makeEmpty frees
    // that buffer only when deleteMemory was set.
    if (ownForeignMemory)
    {
        Data = static_cast<u8*>(data);
        initData();
        return;
    }
    // The copy is this image's own memory: it is freed with the image whatever the flag says.
    DeleteMemory = true;
    initData();
    // The caller's buffer must hold at least Pitch times height bytes, the packed size initData
    // computed; a null data leaves the copy zeroed.
    if (Data && data) std::memcpy(Data, data, size_t(Pitch) * size_t(Size.Height));
}

CImage::CImage(ECOLOR_FORMAT format, IImage* source)
    : Data(nullptr), CustomMipMaps(nullptr), Size(0, 0), BitsPerPixel(0), BytesPerPixel(0), Pitch(0),
      Format(format), CustomMipMapCount(0), HasCustomMipMaps(false), DeleteMemory(true), RedMask(0),
      GreenMask(0), BlueMask(0), AlphaMask(0)
{
    // With a null source the image stays 0 by 0 with no pixel buffer.
    if (!source) return;
    Size = source->getDimension();
    // The mipmap flag is taken before initData so it builds the level chain too; the level
    // contents are not copied from the source.
    HasCustomMipMaps = source->hasCustomMipmaps();
    initData();
    // Nothing to copy when allocation failed or either side is zero.
    if (!Data || Size.Width == 0 || Size.Height == 0) return;
    // When a worker exists for the format pair, the blit fills Data and the constructor is done.
    if (Blit(BLITTER_TEXTURE_COPY, this, nullptr, nullptr, source, nullptr, 0)) return;

    // No blit worker for this pair: convert row by row, decoding block-compressed sources
    // first, so every image has a filled ECF_R8G8B8A8 copy.
    const ECOLOR_FORMAT sf = source->getColorFormat();
    const u8* src = static_cast<const u8*>(source->lock());
    if (!src)
    {
        source->unlock();
        return;
    }
    // A source that is neither block-compressed nor reports a pixel size is not converted, so the
    // image stays zeroed.
    if (isCompressedFormat(sf))
    {
        // Decoding yields four bytes per pixel; an ECF_R8G8B8A8 image decodes straight into Data,
        // any other format into a temporary buffer that is then converted into Data.
        const size_t rgbaBytes = size_t(Size.Width) * size_t(Size.Height) * 4;
        u8* rgba = Format == ECF_R8G8B8A8 ? Data : new (std::nothrow) u8[rgbaBytes];
        if (rgba && decodeCompressedBlocks(sf, src, size_t(source->getImageDataSizeInBytes()),
                                           u32(Size.Width), u32(Size.Height), rgba))
        {
            if (rgba != Data)
                CColorConverter::convert_viaFormat(rgba, ECF_R8G8B8A8, Size.Width * Size.Height, Data,
                                                   Format);
        }
        else
            os::Printer::log("Could not decode compressed image data", ELL_WARNING);
        // Only the temporary buffer is freed, whether decoding succeeded or not.
        if (rgba != Data) delete[] rgba;
    }
    else if (source->getBytesPerPixel() > 0)
    {
        // Rows are read with the source's pitch and written with this image's pitch; the first
        // failed row stops the loop, leaving later rows zeroed.
        const size_t srcPitch = size_t(source->getPitch());
        for (s32 y = 0; y < Size.Height; ++y)
            if (!CColorConverter::convert_viaFormat(src + y * srcPitch, sf, Size.Width,
                                                    Data + size_t(y) * Pitch, Format))
                break;
    }
    source->unlock();
}

CImage::CImage(IImage* source, const core::position2d<s32>& pos, const core::dimension2d<s32>& size)
    : Data(nullptr), CustomMipMaps(nullptr), Size(size), BitsPerPixel(0), BytesPerPixel(0), Pitch(0),
      Format(source ? source->getColorFormat() : ECF_A8R8G8B8), CustomMipMapCount(0),
      HasCustomMipMaps(source ? source->hasCustomMipmaps() : false), DeleteMemory(true), RedMask(0),
      GreenMask(0), BlueMask(0), AlphaMask(0)
{
    // Format and mipmap flag come from the source, so Blit uses the same-format row copy. A
    // rectangle reaching left of or above the source shifts its pixels right or down by that
    // amount, leaving the uncovered band zeroed; a null source still gets a zeroed A8R8G8B8
    // buffer.
    initData();
    if (!source || !Data) return;
    const core::rect<s32> sourceRect(pos, size);
    Blit(BLITTER_TEXTURE_COPY, this, nullptr, nullptr, source, &sourceRect, 0);
}

CImage::~CImage()
{
    // Data is freed only when DeleteMemory is set, so a borrowed buffer outlives the image.
    if (DeleteMemory) delete[] Data;
    // The level array and its images are always this image's own.
    if (CustomMipMaps)
    {
        // Levels are walked up to the null entry initData stores after the last one.
        for (u8** level = CustomMipMaps; *level; ++level)
            delete[] * level;
        delete[] CustomMipMaps;
    }
}

void CImage::makeEmpty()
{
    // Size and Pitch drop to zero so every later bounds check rejects all coordinates; format,
    // masks and pixel size are kept.
    if (DeleteMemory) delete[] Data;
    Data = nullptr;
    Size.set(0, 0);
    Pitch = 0;
}

void CImage::initData()
{
    // Masks and pixel size come from Format before the size check, so even an image emptied below
    // reports its format.
    RedMask = masksOf(Format, 0);
    GreenMask = masksOf(Format, 1);
    BlueMask = masksOf(Format, 2);
    AlphaMask = masksOf(Format, 3);
    BitsPerPixel = s32(getBitsPerPixelFromFormat(Format));
    BytesPerPixel = BitsPerPixel / 8;
    CustomMipMapCount = 0;

    if (!isValidSize(Format, Size))
    {
        os::Printer::log("Image size too large for memory, image left empty", ELL_ERROR);
        makeEmpty();
        return;
    }
    // Rows have no padding: pitch is exactly width times bytes per pixel.
    Pitch = BytesPerPixel * Size.Width;

    if (!Data)
    {
        // A zero-byte image still gets a one-byte buffer, so Data is non-null after every
        // successful initData; the memset clears only the real bytes.
        const size_t bytes = size_t(Pitch) * size_t(Size.Height);
        Data = new (std::nothrow) u8[bytes ? bytes : 1];
        if (!Data)
        {
            os::Printer::log("Out of memory for image pixels, image left empty", ELL_ERROR);
            makeEmpty();
            return;
        }
        // Memory allocated here is always the image's own, overriding any caller flag.
        DeleteMemory = true;
        std::memset(Data, 0, bytes);
    }

    if (HasCustomMipMaps && !CustomMipMaps)
    {
        // Counts halvings until both sides reach 1, each side floored at 1: an 8 by 2 image gives
        // 4x1, 2x1 and 1x1, so count is 3.
        s32 count = 0;
        for (s32 w = Size.Width, h = Size.Height; w > 1 || h > 1;)
        {
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            ++count;
        }
        // One extra slot holds the null terminator the destructor stops at.
        CustomMipMaps = new (std::nothrow) u8*[count + 1];
        if (!CustomMipMaps) return;
        s32 w = Size.Width, h = Size.Height;
        for (s32 j = 0; j < count; ++j)
        {
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
            const size_t bytes = size_t(BytesPerPixel) * w * h;
            CustomMipMaps[j] = new (std::nothrow) u8[bytes ? bytes : 1];
            // If a level fails to allocate, the chain ends there: count drops to the levels made
            // and the terminator goes in the failed slot.
            if (!CustomMipMaps[j])
            {
                count = j;
                break;
            }
            std::memset(CustomMipMaps[j], 15 * j, bytes);
        }
        CustomMipMaps[count] = nullptr;
        CustomMipMapCount = count;
    }
}

SColor CImage::getPixel(s32 x, s32 y) const
{
    // Out-of-range coordinates or missing data give all-zero color, as does any format without a
    // case below.
    if (x < 0 || y < 0 || x >= Size.Width || y >= Size.Height || !Data) return SColor(0, 0, 0, 0);
    const u8* p = Data + size_t(y) * Pitch + size_t(x) * BytesPerPixel;
    switch (Format)
    {
    case ECF_A1R5G5B5:
        return SColor(a1r5g5b5ToA8R8G8B8(get16(p)));
    case ECF_R5G6B5:
    {
        const u16 c = get16(p);
        // The 5- and 6-bit fields are shifted to the top of each byte with the low bits left zero,
        // so full red 0xF800 reads as 248.
        return SColor(255, (c & 0xF800) >> 8, (c & 0x07E0) >> 3, (c & 0x1F) << 3);
    }
    case ECF_R8G8B8:
        // Bytes 0 to 2 are red, green and blue, the order setPixel writes; alpha reads as 255.
        return SColor(255, p[0], p[1], p[2]);
    case ECF_A8R8G8B8:
        return SColor(get32(p));
    case ECF_R8G8B8A8:
        return SColor(p[3], p[0], p[1], p[2]);
    case ECF_A8:
        return SColor(p[0], 0, 0, 0);
    default:
        return SColor(0, 0, 0, 0);
    }
}

void CImage::setPixel(s32 x, s32 y, const SColor& c)
{
    // Writes outside the image or into an empty one are ignored.
    if (x < 0 || y < 0 || x >= Size.Width || y >= Size.Height || !Data) return;
    u8* p = Data + size_t(y) * Pitch + size_t(x) * BytesPerPixel;
    switch (Format)
    {
    case ECF_A1R5G5B5:
        put16(p, c.toA1R5G5B5());
        break;
    case ECF_R5G6B5:
        put16(p, c.toR5G6B5());
        break;
    case ECF_R8G8B8:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        break;
    case ECF_A8R8G8B8:
        put32(p, c.toA8R8G8B8());
        break;
    case ECF_R8G8B8A8:
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
        break;
    case ECF_A8:
        p[0] = c.a;
        break;
    default:
        break;
    }
}

void CImage::fill(const SColor& color)
{
    // The four-byte limit guards the local pixel buffer below.
    if (!Data || BytesPerPixel == 0 || BytesPerPixel > 4) return;
    // One pixel in this format, then repeated over every pixel (odd pixel counts included).
    u8 pixel[4] = {0, 0, 0, 0};
    switch (Format)
    {
    case ECF_A1R5G5B5:
        put16(pixel, color.toA1R5G5B5());
        break;
    case ECF_R5G6B5:
        put16(pixel, color.toR5G6B5());
        break;
    case ECF_R8G8B8:
        pixel[0] = color.r, pixel[1] = color.g, pixel[2] = color.b;
        break;
    case ECF_A8R8G8B8:
        put32(pixel, color.toA8R8G8B8());
        break;
    case ECF_R8G8B8A8:
        pixel[0] = color.r, pixel[1] = color.g, pixel[2] = color.b, pixel[3] = color.a;
        break;
    case ECF_A8:
        pixel[0] = color.a;
        break;
    default:
        return;
    }
    const size_t count = size_t(Size.Width) * size_t(Size.Height);
    if (count == 0) return;
    // The first pixel seeds the buffer; since rows have no padding, the image is one run of count
    // pixels.
    std::memcpy(Data, pixel, BytesPerPixel);
    // Doubling copies: each pass copies what is already filled.
    size_t filled = 1;
    while (filled < count)
    {
        // With count 5 the copied runs are 1, 2 and 1 pixels, taking filled from 1 to 2, 4 and 5;
        // n never exceeds what remains, so the last pass ends exactly at the end.
        const size_t n = std::min(filled, count - filled);
        std::memcpy(Data + filled * BytesPerPixel, Data, n * BytesPerPixel);
        filled += n;
    }
}

void CImage::copyTo(IImage* target, const core::position2d<s32>& pos)
{
    // Copies the whole image to pos with no clip; a failed Blit, such as an unsupported format
    // pair, is not reported.
    Blit(BLITTER_TEXTURE_COPY, target, nullptr, &pos, this, nullptr, 0);
}

void CImage::copyTo(IImage* target, const core::position2d<s32>& pos, const core::rect<s32>& sourceRect,
                    const core::rect<s32>* clipRect)
{
    // sourceRect selects the part of this image; clipRect, when non-null, limits where the target
    // is written.
    Blit(BLITTER_TEXTURE_COPY, target, clipRect, &pos, this, &sourceRect, 0);
}

void CImage::copyToWithAlpha(IImage* target, const core::position2d<s32>& pos,
                             const core::rect<s32>& sourceRect, const SColor& color,
                             const core::rect<s32>* clipRect)
{
    if (!target) return;
    const ECOLOR_FORMAT tf = target->getColorFormat();
    // A8R8G8B8 and A1R5G5B5 targets get the tint as an ARGB word, the layout the 16-bit worker
    // reads its channel bits from; other targets get the R8G8B8A8 word.
    const u32 word = (tf == ECF_A8R8G8B8 || tf == ECF_A1R5G5B5) ? color.toA8R8G8B8() : color.toR8G8B8A8Word();
    // An opaque white tint uses the plain blend instead of scaling every channel by the tint.
    const bool opaqueWhite = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    Blit(opaqueWhite ? BLITTER_TEXTURE_BLEND : BLITTER_TEXTURE_BLEND_COLOR, target, clipRect, &pos, this,
         &sourceRect, word);
}

void CImage::copyToScaling(void* target, s32 width, s32 height, ECOLOR_FORMAT format, u32 pitch)
{
    // Returns without writing on any null pointer or non-positive size on either side.
    if (!target || width <= 0 || height <= 0 || !Data || Size.Width <= 0 || Size.Height <= 0) return;
    const u32 bpp = getBitsPerPixelFromFormat(format) / 8;
    if (bpp == 0) return;
    const size_t rowBytes = size_t(width) * bpp;
    // A pitch of 0 means rows are packed at width times bytes per pixel.
    if (pitch == 0) pitch = u32(rowBytes);
    u8* tgt = static_cast<u8*>(target);

    // Same format and size: one memcpy when the pitches match, otherwise a per-row copy of the
    // shorter of row and pitch, with extra pitch bytes zeroed.
    if (Format == format && Size.Width == width && Size.Height == height)
    {
        if (pitch == u32(Pitch))
        {
            std::memcpy(tgt, Data, size_t(Pitch) * Size.Height);
            return;
        }
        const size_t copy = std::min<size_t>(rowBytes, pitch);
        for (s32 y = 0; y < height; ++y)
        {
            std::memcpy(tgt + size_t(y) * pitch, Data + size_t(y) * Pitch, copy);
            if (pitch > copy) std::memset(tgt + size_t(y) * pitch + copy, 0, pitch - copy);
        }
        return;
    }

    // Rows that overlap would write past the last row's end.
    if (pitch < rowBytes) return;
    // Step sizes in source pixels per target pixel; 200 to 80 wide gives sx = 2.5.
    const f32 sx = f32(Size.Width) / f32(width);
    const f32 sy = f32(Size.Height) / f32(height);
    // Only 24- and 32-bit formats are averaged; the others take the nearest source pixel through a
    // one-pixel conversion.
    const bool average = Format == ECF_R8G8B8 || Format == ECF_A8R8G8B8 || Format == ECF_R8G8B8A8;
    f32 syVal = 0.f;
    for (s32 y = 0; y < height; ++y, syVal += sy)
    {
        // Row and column start at the truncated accumulated position, clamped to the last source
        // pixel.
        const s32 row = std::min(s32(syVal), Size.Height - 1);
        u8* out = tgt + size_t(y) * pitch;
        f32 sxVal = 0.f;
        for (s32 x = 0; x < width; ++x, sxVal += sx, out += bpp)
        {
            const s32 col = std::min(s32(sxVal), Size.Width - 1);
            if (!average)
            {
                CColorConverter::convert_viaFormat(Data + size_t(row) * Pitch + size_t(col) * BytesPerPixel,
                                                   Format, 1, out, format);
                continue;
            }
            u32 sum[4] = {0, 0, 0, 0};
            u32 taken = 0;
            if (sy > 0.f)
            {
                // The box spans each whole or partial step: sx = 2.5 visits m = 0, 1 and 2, while
                // upscaling with sx below 1 visits only m = 0. It is cut at the image edge, and
                // each pixel is converted to R8G8B8A8 first so all formats sum in one channel
                // order.
                for (s32 k = 0; f32(k) < sy && row + k < Size.Height; ++k)
                {
                    if (!(sx > 0.f)) continue;
                    for (s32 m = 0; f32(m) < sx && col + m < Size.Width; ++m)
                    {
                        u8 px[4];
                        CColorConverter::convert_viaFormat(Data + size_t(row + k) * Pitch +
                                                               size_t(col + m) * BytesPerPixel,
                                                           Format, 1, px, ECF_R8G8B8A8);
                        for (int i = 0; i < 4; ++i)
                            sum[i] += px[i];
                        ++taken;
                    }
                }
            }
            // The box mean, or all-zero when no pixel was taken, is converted from R8G8B8A8 into
            // the target format.
            u8 avg[4] = {0, 0, 0, 0};
            if (taken)
                for (int i = 0; i < 4; ++i)
                    avg[i] = u8(sum[i] / taken);
            CColorConverter::convert_viaFormat(avg, ECF_R8G8B8A8, 1, out, format);
        }
    }
}

void CImage::copyToScaling(IImage* target)
{
    if (!target) return;
    const core::dimension2d<s32>& dim = target->getDimension();
    // Equal dimensions take the blit path instead of scaling.
    if (dim == Size)
    {
        copyTo(target);
        return;
    }
    void* data = target->lock();
    // Pitch 0 makes the raw overload assume packed target rows; a null lock result makes it return
    // without writing.
    copyToScaling(data, dim.Width, dim.Height, target->getColorFormat(), 0);
    target->unlock();
}

void CImage::copyToScalingBoxFilter(IImage* target, s32 bias)
{
    if (!target) return;
    const core::dimension2d<s32> dim = target->getDimension();
    if (dim.Width <= 0 || dim.Height <= 0) return;
    target->lock();
    // Each target pixel sums a bw by bh block starting at the truncated source position; bw and bh
    // are the steps rounded up, so halving gives 2 by 2.
    const f32 sx = f32(Size.Width) / f32(dim.Width);
    const f32 sy = f32(Size.Height) / f32(dim.Height);
    const s32 bw = s32(std::ceil(sx)), bh = s32(std::ceil(sy));
    const s32 area = std::max(bw * bh, 1);
    // The sum is shifted right by the truncated log2 of the block area: a 2 by 2 block gives shift
    // 2, dividing by 4.
    const s32 shift = s32(std::log2(f64(area)));
    f32 syVal = 0.f;
    for (s32 y = 0; y < dim.Height; ++y, syVal += sy)
    {
        f32 sxVal = 0.f;
        for (s32 x = 0; x < dim.Width; ++x, sxVal += sx)
        {
            const s32 x0 = s32(sxVal), y0 = s32(syVal);
            s32 sum[4] = {0, 0, 0, 0};
            for (s32 dy = 0; dy < bh; ++dy)
                for (s32 dx = 0; dx < bw; ++dx)
                {
                    // getPixel returns all-zero outside the image, so block pixels past the edge
                    // add zero to every channel.
                    const SColor c = getPixel(x0 + dx, y0 + dy);
                    sum[0] += c.a, sum[1] += c.r, sum[2] += c.g, sum[3] += c.b;
                }
            s32 ch[4];
            for (int i = 0; i < 4; ++i)
                ch[i] = std::min(255, std::max(0, bias + (sum[i] >> shift)));
            // ch[0] holds the alpha sum, then red, green and blue, passed in the order the sums
            // were collected.
            target->setPixel(x, y, SColor(u32(ch[0]), u32(ch[1]), u32(ch[2]), u32(ch[3])));
        }
    }
    target->unlock();
}
} // namespace video
} // namespace ostrel
