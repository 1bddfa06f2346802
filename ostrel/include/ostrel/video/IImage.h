#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/dimension2d.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/rect.h"
#include "ostrel/video/EColorFormat.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace video
{
// A software image: pixels in memory in one colour format.
class IImage : public IReferenceCounted
{
public:
    virtual ~IImage() {}

    virtual void* lock() = 0;
    virtual void unlock() = 0;
    // The images of the smaller mip levels, ended by a null pointer (null without custom levels).
    virtual void** lockCustomLod() = 0;
    virtual void unlockCustomLod() = 0;

    virtual const core::dimension2d<s32>& getDimension() const = 0;
    virtual s32 getBitsPerPixel() const = 0;
    virtual s32 getBytesPerPixel() const = 0;
    virtual s32 getImageDataSizeInBytes() const = 0;
    virtual s32 getImageDataSizeInPixels() const = 0;

    virtual SColor getPixel(s32 x, s32 y) const = 0;
    virtual void setPixel(s32 x, s32 y, const SColor& color) = 0;

    virtual ECOLOR_FORMAT getColorFormat() const = 0;
    virtual u32 getRedMask() const = 0;
    virtual u32 getGreenMask() const = 0;
    virtual u32 getBlueMask() const = 0;
    virtual u32 getAlphaMask() const = 0;
    virtual s32 getPitch() const = 0;
    virtual s32 getCustomMipMapCount() const = 0;
    virtual bool hasCustomMipmaps() const = 0;

    // Scales the image into memory of the given size, format and pitch (0: packed rows).
    virtual void copyToScaling(void* target, s32 width, s32 height, ECOLOR_FORMAT format = ECF_A8R8G8B8,
                               u32 pitch = 0) = 0;
    virtual void copyToScaling(IImage* target) = 0;
    virtual void copyTo(IImage* target, const core::position2d<s32>& pos = core::position2d<s32>(0, 0)) = 0;
    virtual void copyTo(IImage* target, const core::position2d<s32>& pos, const core::rect<s32>& sourceRect,
                        const core::rect<s32>* clipRect = 0) = 0;
    virtual void copyToWithAlpha(IImage* target, const core::position2d<s32>& pos,
                                 const core::rect<s32>& sourceRect, const SColor& color,
                                 const core::rect<s32>* clipRect = 0) = 0;
    virtual void fill(const SColor& color) = 0;

protected:
    IImage() {}
};
} // namespace video
} // namespace ostrel
