#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/rect.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class CMaterial;
class ITexture;
class IVideoDriver;

// Plain and colour-graded rectangles and textured images in screen pixels, drawn inside the
// driver's 2D mode with three instances of built-in material types.
class C2DDriver : public IReferenceCounted
{
public:
    typedef boost::intrusive_ptr<ITexture> TexturePtr;

    // Holds a reference to the driver.
    explicit C2DDriver(IVideoDriver* driver);
    ~C2DDriver() override;

    // Makes the three material instances once; false when a built-in type has no renderer.
    bool init();
    // Binds the material for a texture (the rectangle material without one).
    void set2DTexture(const TexturePtr& texture, bool useAlphaChannel);

    // c0 colours (x0, y0), c1 (x0, y1), c2 (x1, y0), c3 (x1, y1).
    void draw2DRectangle(const core::rect<s32>& rect, SColor c0, SColor c1, SColor c2, SColor c3,
                         const core::rect<s32>* clip = nullptr);
    void draw2DRectangle(SColor colour, const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr);
    // The source region stretched into destRect; colours null means opaque white.
    void draw2DImage(const TexturePtr& texture, const core::rect<s32>& destRect,
                     const core::rect<s32>& sourceRect, const core::rect<s32>* clip = nullptr,
                     const SColor* colours = nullptr, bool useAlphaChannel = false);
    // The source region at its own size at pos.
    void draw2DImage(const TexturePtr& texture, const core::position2d<s32>& pos,
                     const core::rect<s32>& sourceRect, const core::rect<s32>* clip = nullptr,
                     SColor colour = SColor(255, 255, 255, 255), bool useAlphaChannel = false);

    // The same through the 2D driver of the video driver's device.
    static void draw2DRectangle(IVideoDriver* driver, const core::rect<s32>& rect, SColor c0, SColor c1,
                                SColor c2, SColor c3, const core::rect<s32>* clip = nullptr);
    static void draw2DRectangle(IVideoDriver* driver, SColor colour, const core::rect<s32>& rect,
                                const core::rect<s32>* clip = nullptr);
    static void draw2DImage(IVideoDriver* driver, const TexturePtr& texture, const core::rect<s32>& destRect,
                            const core::rect<s32>& sourceRect, const core::rect<s32>* clip = nullptr,
                            const SColor* colours = nullptr, bool useAlphaChannel = false);
    static void draw2DImage(IVideoDriver* driver, const TexturePtr& texture, const core::position2d<s32>& pos,
                            const core::rect<s32>& sourceRect, const core::rect<s32>* clip = nullptr,
                            SColor colour = SColor(255, 255, 255, 255), bool useAlphaChannel = false);
    // The whole texture at pos, untinted.
    static void draw2DImage(IVideoDriver* driver, const TexturePtr& texture,
                            const core::position2d<s32>& pos);

    IVideoDriver* getVideoDriver() const { return Driver; }
    bool isInitialised() const { return Initialised; }
    const boost::intrusive_ptr<CMaterial>& getRectangleMaterial() const { return RectangleMaterial; }
    const boost::intrusive_ptr<CMaterial>& getAlphaImageMaterial() const { return AlphaImageMaterial; }
    const boost::intrusive_ptr<CMaterial>& getImageMaterial() const { return ImageMaterial; }

private:
    static C2DDriver* of(IVideoDriver* driver);

    IVideoDriver* Driver;
    boost::intrusive_ptr<CMaterial> RectangleMaterial;
    boost::intrusive_ptr<CMaterial> AlphaImageMaterial;
    u16 AlphaImageTextureId;
    boost::intrusive_ptr<CMaterial> ImageMaterial;
    u16 ImageTextureId;
    bool Initialised;
};
} // namespace video
} // namespace ostrel
