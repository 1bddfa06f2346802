/*
 * Draws 2D rectangles and images through a video driver, using three materials made on first use:
 * untextured, textured with the texture's alpha, and textured without it. Each draw picks and
 * loads one of them through set2DTexture, then calls the driver's draw2DRectangle with a colour
 * per corner and a texture source area. The static overloads take only the video driver, find its
 * C2DDriver through the driver's device and forward to it, doing nothing when there is none. The
 * texture is written into the shared material on every call, so that material holds the last one
 * drawn.
 */
#include "ostrel/video/C2DDriver.h"
#include "ostrel/IDevice.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace video
{
namespace
{
// Default corner colour for images drawn without caller colours.
const SColor OpaqueWhite(255, 255, 255, 255);

u16 textureParameterOf(const boost::intrusive_ptr<CMaterial>& material)
{
    // 0xffff, the same value the constructor starts with, stands for no parameter when the
    // material could not be made.
    return material ? material->getMaterialRenderer()->getParameterID(ESPT_TEXTURE, 0) : 0xffff;
}
} // namespace

C2DDriver::C2DDriver(IVideoDriver* driver)
    : Driver(driver), AlphaImageTextureId(0xffff), ImageTextureId(0xffff), Initialised(false)
{
    // The reference is held for this object's lifetime and released in the destructor.
    if (Driver) Driver->grab();
}

C2DDriver::~C2DDriver()
{
    // Materials are released first, while the driver they came from is still held.
    ImageMaterial.reset();
    AlphaImageMaterial.reset();
    RectangleMaterial.reset();
    if (Driver) Driver->drop();
}

bool C2DDriver::init()
{
    // Once init has succeeded, repeated calls return at once; after a failure, every draw tries
    // again.
    if (Initialised) return true;
    if (!Driver) return false;
    CMaterialRendererManager& materials = Driver->getMaterialRendererManager();
    RectangleMaterial = materials.createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH);
    AlphaImageMaterial =
        materials.createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND_TEXTURE_ALPHA_NO_CULLING_NO_DEPTH);
    AlphaImageTextureId = textureParameterOf(AlphaImageMaterial);
    ImageMaterial = materials.createMaterialInstance(EMT_UNLIT_TEXTURED_BLEND_NO_DEPTH);
    ImageTextureId = textureParameterOf(ImageMaterial);
    // All three materials must exist, so one missing type turns all drawing off.
    Initialised = RectangleMaterial && AlphaImageMaterial && ImageMaterial;
    // Without the built-in types nothing can be drawn; say so once and try again next time.
    if (!Initialised) os::Printer::log("2D drawing has no built-in material types to draw with.", ELL_ERROR);
    return Initialised;
}

void C2DDriver::set2DTexture(const TexturePtr& texture, bool useAlphaChannel)
{
    if (!init()) return;
    // No texture selects the untextured material, which the rectangle draws use.
    if (!texture)
        Driver->setMaterial(RectangleMaterial);
    else if (useAlphaChannel)
    {
        AlphaImageMaterial->setParameter(AlphaImageTextureId, 0, texture);
        Driver->setMaterial(AlphaImageMaterial);
    }
    else
    {
        ImageMaterial->setParameter(ImageTextureId, 0, texture);
        Driver->setMaterial(ImageMaterial);
    }
}

void C2DDriver::draw2DRectangle(const core::rect<s32>& rect, SColor c0, SColor c1, SColor c2, SColor c3,
                                const core::rect<s32>* clip)
{
    set2DTexture(TexturePtr(), false);
    // set2DTexture returns nothing, so the flag tells whether a material was set.
    if (!Initialised) return;
    // The driver's corners run (x0, y0), (x0, y1), (x1, y1), (x1, y0).
    const SColor colours[4] = {c0, c1, c3, c2};
    // With this order, the parameters c0, c1, c2, c3 colour (x0, y0), (x0, y1), (x1, y0) and (x1,
    // y1). The empty source area goes with the untextured material.
    Driver->draw2DRectangle(rect, core::rect<s32>(0, 0, 0, 0), colours, clip);
}

void C2DDriver::draw2DRectangle(SColor colour, const core::rect<s32>& rect, const core::rect<s32>* clip)
{
    draw2DRectangle(rect, colour, colour, colour, colour, clip);
}

void C2DDriver::draw2DImage(const TexturePtr& texture, const core::rect<s32>& destRect,
                            const core::rect<s32>& sourceRect, const core::rect<s32>* clip,
                            const SColor* colours, bool useAlphaChannel)
{
    set2DTexture(texture, useAlphaChannel);
    if (!Initialised) return;
    const SColor white[4] = {OpaqueWhite, OpaqueWhite, OpaqueWhite, OpaqueWhite};
    // Without caller colours, the image is drawn with opaque white at every corner.
    Driver->draw2DRectangle(destRect, sourceRect, colours ? colours : white, clip);
}

void C2DDriver::draw2DImage(const TexturePtr& texture, const core::position2d<s32>& pos,
                            const core::rect<s32>& sourceRect, const core::rect<s32>* clip, SColor colour,
                            bool useAlphaChannel)
{
    const s32 w = sourceRect.LowerRightCorner.X - sourceRect.UpperLeftCorner.X;
    const s32 h = sourceRect.LowerRightCorner.Y - sourceRect.UpperLeftCorner.Y;
    // The destination takes the source size as absolute values, so a mirrored source such as (10,
    // 0)-(0, 8) still gives a 10 × 8 rectangle at pos. The flip stays in the source coordinates.
    const core::rect<s32> dest(pos.X, pos.Y, pos.X + (w < 0 ? -w : w), pos.Y + (h < 0 ? -h : h));
    const SColor colours[4] = {colour, colour, colour, colour};
    draw2DImage(texture, dest, sourceRect, clip, colours, useAlphaChannel);
}

C2DDriver* C2DDriver::of(IVideoDriver* driver)
{
    // A null driver, or one without a device, yields null, which the overloads below treat as
    // nothing to draw.
    IDevice* device = driver ? driver->getDevice() : nullptr;
    return device ? device->get2DDriver() : nullptr;
}

void C2DDriver::draw2DRectangle(IVideoDriver* driver, const core::rect<s32>& rect, SColor c0, SColor c1,
                                SColor c2, SColor c3, const core::rect<s32>* clip)
{
    if (C2DDriver* d = of(driver)) d->draw2DRectangle(rect, c0, c1, c2, c3, clip);
}

void C2DDriver::draw2DRectangle(IVideoDriver* driver, SColor colour, const core::rect<s32>& rect,
                                const core::rect<s32>* clip)
{
    if (C2DDriver* d = of(driver)) d->draw2DRectangle(colour, rect, clip);
}

void C2DDriver::draw2DImage(IVideoDriver* driver, const TexturePtr& texture, const core::rect<s32>& destRect,
                            const core::rect<s32>& sourceRect, const core::rect<s32>* clip,
                            const SColor* colours, bool useAlphaChannel)
{
    if (C2DDriver* d = of(driver))
        d->draw2DImage(texture, destRect, sourceRect, clip, colours, useAlphaChannel);
}

void C2DDriver::draw2DImage(IVideoDriver* driver, const TexturePtr& texture, const core::position2d<s32>& pos,
                            const core::rect<s32>& sourceRect, const core::rect<s32>* clip, SColor colour,
                            bool useAlphaChannel)
{
    if (C2DDriver* d = of(driver)) d->draw2DImage(texture, pos, sourceRect, clip, colour, useAlphaChannel);
}

void C2DDriver::draw2DImage(IVideoDriver* driver, const TexturePtr& texture, const core::position2d<s32>& pos)
{
    // Draws the whole texture at its original size, unclipped, in opaque white, ignoring its alpha
    // channel; a null texture draws nothing.
    if (!texture) return;
    const core::dimension2d<s32>& size = texture->getOriginalSize();
    draw2DImage(driver, texture, pos, core::rect<s32>(0, 0, size.Width, size.Height), nullptr, OpaqueWhite,
                false);
}
} // namespace video
} // namespace ostrel
