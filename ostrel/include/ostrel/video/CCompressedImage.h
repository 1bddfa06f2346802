#pragma once
#include "ostrel/video/IImage.h"

namespace ostrel
{
namespace video
{
// Block-compressed pixels (DXT1, DXT3, DXT5) of every mip level, stored as read. The pixel,
// copy, scaling and fill operations of the interface do nothing here; a CImage made from
// this image in ECF_R8G8B8A8 decodes the top level.
class CCompressedImage : public IImage
{
public:
    // With ownForeignMemory the image uses `data` itself, otherwise it copies dataSize bytes.
    // deleteMemory: the image frees its data (array delete) when destroyed.
    CCompressedImage(ECOLOR_FORMAT format, const core::dimension2d<s32>& size, void* data, s32 dataSize,
                     s32 mipMapCount, bool ownForeignMemory, bool deleteMemory);
    ~CCompressedImage() override;

    void* lock() override { return Data; }
    void unlock() override {}
    void** lockCustomLod() override { return nullptr; }
    void unlockCustomLod() override {}

    const core::dimension2d<s32>& getDimension() const override { return Size; }
    s32 getBitsPerPixel() const override { return 0; }
    s32 getBytesPerPixel() const override { return 0; }
    s32 getImageDataSizeInBytes() const override { return DataSize; }
    s32 getImageDataSizeInPixels() const override { return Size.Width * Size.Height; }

    SColor getPixel(s32, s32) const override { return SColor(0, 0, 0, 0); }
    void setPixel(s32, s32, const SColor&) override {}

    ECOLOR_FORMAT getColorFormat() const override { return Format; }
    u32 getRedMask() const override { return 0; }
    u32 getGreenMask() const override { return 0; }
    u32 getBlueMask() const override { return 0; }
    u32 getAlphaMask() const override { return 0; }
    s32 getPitch() const override { return Pitch; }
    s32 getCustomMipMapCount() const override { return 0; }
    bool hasCustomMipmaps() const override { return false; }

    void copyToScaling(void*, s32, s32, ECOLOR_FORMAT = ECF_A8R8G8B8, u32 = 0) override {}
    void copyToScaling(IImage*) override {}
    void copyTo(IImage*, const core::position2d<s32>& = core::position2d<s32>(0, 0)) override {}
    void copyTo(IImage*, const core::position2d<s32>&, const core::rect<s32>&,
                const core::rect<s32>* = 0) override
    {
    }
    void copyToWithAlpha(IImage*, const core::position2d<s32>&, const core::rect<s32>&, const SColor&,
                         const core::rect<s32>* = 0) override
    {
    }
    void fill(const SColor&) override {}

    virtual s32 getBytesPerBlock() const { return BytesPerBlock; }
    // The mip-map count given at construction (as the file stores it, possibly 0).
    s32 getMipMapCount() const { return MipMapCount; }

private:
    u8* Data;
    core::dimension2d<s32> Size;
    s32 Pitch;
    s32 BytesPerBlock;
    s32 MipMapCount;
    s32 DataSize;
    ECOLOR_FORMAT Format;
    bool DeleteMemory;
};
} // namespace video
} // namespace ostrel
