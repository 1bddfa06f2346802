#pragma once
// What the OpenGL ES driver does with textures: binding with sampler state, upload of images
// and mip levels, deletion, render targets (frame-buffer objects, else a copy of the screen)
// and native texture files. The GL driver derives from it next to its IVideoDriver base and
// forwards its texture operations here; it supplies the hooks at the end.
#include "ostrel/core/dimension2d.h"
#include "ostrel/video/EColorFormat.h"
#include "ostrel/video/ITexture.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace io
{
class IReadFile;
}
namespace video
{
class CGLTexture;
class IImage;
class IVideoDriver;

class CGLTextureSupport
{
public:
    enum
    {
        MaxTextureUnits = 4
    };
    typedef boost::intrusive_ptr<ITexture> TexturePtr;

    explicit CGLTextureSupport(IVideoDriver* driver);
    virtual ~CGLTextureSupport();

    // Reads what the current GL context offers (units, extensions, frame-buffer entry points).
    void initTextureSupport();

    bool setTexture(u32 unit, ITexture* texture);
    void updateTextureParameters(CGLTexture* texture);
    // A new texture (one reference, the caller's) made from the image and uploaded.
    CGLTexture* createTexture(const char* name, IImage* image);
    virtual void copyTexture(CGLTexture* texture, bool newTexture);
    void regenerateTextureMipMapLevelsFlags(CGLTexture* texture);
    void regenerateTextureMipMapLevels(CGLTexture* texture);
    virtual void deleteTextureObject(CGLTexture* texture);

    TexturePtr addRenderTargetTexture(const core::dimension2d<s32>& size, const char* name, bool depthTexture,
                                      bool second);
    // Null when no GL texture could be made.
    CGLTexture* createDeviceDependentRTTexture(const core::dimension2d<s32>& size, const char* name,
                                               bool depthTexture, bool second);
    void createRTTextureImpl(CGLTexture* texture, bool depthTexture, bool second, bool third);
    bool setRenderTarget(const TexturePtr& texture, int clearFlags);
    void unbindRTTexture(CGLTexture* texture);
    const core::dimension2d<s32>& getCurrentRenderTargetSize() const { return RenderTargetSize; }
    ITexture* getCurrentRenderTarget() const { return CurrentRenderTarget.get(); }

    // A texture (one reference) from a native texture file at its first byte; GL name 0 when
    // the file is damaged or its format cannot be uploaded here.
    CGLTexture* createNativeTexture(io::IReadFile* file, const char* name);

    ITexture* getBoundTexture(u32 unit) const { return unit < MaxTextureUnits ? BoundTextures[unit] : nullptr; }
    u32 getUnitCount() const { return UnitCount; }
    bool hasFrameBufferObjects() const { return FrameBufferObjects; }
    bool hasCompressedPVRTC() const { return CompressedPVRTC; }

protected:
    // Hooks of the driver: draw what is pending before a target changes (and mark the
    // projection for the target's flip), count a bind in the frame statistics.
    virtual void flushBeforeRenderTargetChange() {}
    virtual void countTextureBind() {}

    virtual void activateUnit(u32 unit);

    IVideoDriver* VideoDriver;
    ITexture* BoundTextures[MaxTextureUnits];
    f32 UnitLODBias[MaxTextureUnits];
    u32 UnitCount;
    u32 ActiveUnit;
    f32 MaxAnisotropy;
    bool Anisotropy;
    bool FrameBufferObjects;
    bool PackedDepthStencil;
    bool CompressedPVRTC;
    bool LODBiasControl;
    // The frame buffer that was bound when a target was set.
    u32 ScreenFrameBuffer;
    TexturePtr CurrentRenderTarget;
    core::dimension2d<s32> RenderTargetSize;
};
} // namespace video
} // namespace ostrel
