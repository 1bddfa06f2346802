#pragma once
#include "ostrel/video/ITexture.h"

namespace ostrel
{
namespace video
{
class CGLTextureSupport;
class IImage;

// The texture of the OpenGL ES driver: a software copy of the pixels (kept in ECF_R8G8B8A8,
// or in the 64- and 128-bit formats as given), the GL object names and the GL format triple
// the driver last uploaded with. Upload and deletion are the driver's (CGLTextureSupport).
class CGLTexture : public ITexture
{
public:
    enum
    {
        DeletedName = 0xFFFFFFFFu
    };

    CGLTexture(const char* name, IImage* image, u32 glPixelFormat, CGLTextureSupport* driver);
    ~CGLTexture() override;

    // Takes the image's pixels: shared when already in the kept format, else converted.
    void getImageData(IImage* image);

    void ClearImage() override;
    void* lock(bool readOnly = false) override;
    void unlock() override;
    const core::dimension2d<s32>& getOriginalSize() const override { return CreationSize; }
    const core::dimension2d<s32>& getSize() const override;
    u32 getDriverType() const override { return 127; }
    ECOLOR_FORMAT getColorFormat() const override;
    u32 getPitch() const override;
    void regenerateMipMapLevels() override {}
    void releaseDriverSpecificResources() override;

    IImage* getImage() const { return Image; }
    bool isLockedReadOnly() const { return LockedReadOnly; }

    // The driver's view of the record.
    CGLTextureSupport* Driver;
    core::dimension2d<s32> CreationSize;
    IImage* Image;
    u32 TextureName;
    u32 SecondTextureName;
    u32 InternalFormat;
    u32 PixelFormat;
    u32 PixelType;
    u32 FrameBufferName;
    u32 DepthName;
    u32 StencilName;
    bool MipMapsByGL;
    bool LockedReadOnly;
    // Between lock and unlock.
    bool Locked;
};
} // namespace video
} // namespace ostrel
