#pragma once
#include "ostrel/video/IImage.h"

namespace ostrel
{
namespace video
{
// The engine's software image. Rows lie top first without gaps (pitch = bytes per pixel x width).
//
// Images whose pixel memory cannot be had (sizes beyond what memory or a 32-bit byte count
// holds) come out empty: size 0 x 0 and no data; loaders refuse such sizes before this.
class CImage : public IImage
{
public:
    // New pixel memory, set to zero.
    CImage(ECOLOR_FORMAT format, const core::dimension2d<s32>& size);
    // With ownForeignMemory the image uses `data` itself, otherwise it copies pitch x height bytes.
    // deleteMemory: the image frees its data (array delete) when destroyed.
    CImage(ECOLOR_FORMAT format, const core::dimension2d<s32>& size, void* data, bool ownForeignMemory = true,
           bool deleteMemory = true);
    // The whole source copied or converted into `format`. Every source with pixels (and
    // block-compressed sources, decoded) converts into ECF_R8G8B8A8. A null source gives a
    // 0 x 0 image without memory.
    CImage(ECOLOR_FORMAT format, IImage* source);
    // The region pos .. pos + size of the source, in the source's format.
    CImage(IImage* source, const core::position2d<s32>& pos, const core::dimension2d<s32>& size);

    ~CImage() override;

    void* lock() override { return Data; }
    void unlock() override {}
    void** lockCustomLod() override { return reinterpret_cast<void**>(CustomMipMaps); }
    void unlockCustomLod() override {}

    const core::dimension2d<s32>& getDimension() const override { return Size; }
    s32 getBitsPerPixel() const override { return BitsPerPixel; }
    s32 getBytesPerPixel() const override { return BytesPerPixel; }
    s32 getImageDataSizeInBytes() const override { return Pitch * Size.Height; }
    s32 getImageDataSizeInPixels() const override { return Size.Width * Size.Height; }

    SColor getPixel(s32 x, s32 y) const override;
    void setPixel(s32 x, s32 y, const SColor& color) override;

    ECOLOR_FORMAT getColorFormat() const override { return Format; }
    u32 getRedMask() const override { return RedMask; }
    u32 getGreenMask() const override { return GreenMask; }
    u32 getBlueMask() const override { return BlueMask; }
    u32 getAlphaMask() const override { return AlphaMask; }
    s32 getPitch() const override { return Pitch; }
    s32 getCustomMipMapCount() const override { return CustomMipMapCount; }
    bool hasCustomMipmaps() const override { return HasCustomMipMaps; }

    void copyToScaling(void* target, s32 width, s32 height, ECOLOR_FORMAT format = ECF_A8R8G8B8,
                       u32 pitch = 0) override;
    void copyToScaling(IImage* target) override;
    void copyTo(IImage* target, const core::position2d<s32>& pos = core::position2d<s32>(0, 0)) override;
    void copyTo(IImage* target, const core::position2d<s32>& pos, const core::rect<s32>& sourceRect,
                const core::rect<s32>* clipRect = 0) override;
    void copyToWithAlpha(IImage* target, const core::position2d<s32>& pos, const core::rect<s32>& sourceRect,
                         const SColor& color, const core::rect<s32>* clipRect = 0) override;
    void fill(const SColor& color) override;

    // Scales into the target with box averages: each target pixel is bias + the sum of its
    // ceil(sx) x ceil(sy) source box shifted right by floor(log2(box area)), clamped to 0..255.
    void copyToScalingBoxFilter(IImage* target, s32 bias = 0);

    // True when the size is not negative and its pixel bytes fit a signed 32-bit count.
    static bool isValidSize(ECOLOR_FORMAT format, const core::dimension2d<s32>& size);

private:
    // Masks, bits and bytes per pixel and pitch from the format; allocates the data when none
    // is set; builds the custom level array when wanted.
    void initData();
    void makeEmpty();

    u8* Data;
    u8** CustomMipMaps;
    core::dimension2d<s32> Size;
    s32 BitsPerPixel;
    s32 BytesPerPixel;
    s32 Pitch;
    ECOLOR_FORMAT Format;
    s32 CustomMipMapCount;
    bool HasCustomMipMaps;
    bool DeleteMemory;
    u32 RedMask;
    u32 GreenMask;
    u32 BlueMask;
    u32 AlphaMask;
};
} // namespace video
} // namespace ostrel
