/*
 * A GUI element that draws a texture in its rectangle, tinted with Color and clipped to its
 * clipping rectangle. The texture is drawn either at its original size from the upper-left corner,
 * or stretched over the whole rectangle when ScaleImage is set. With no texture, the rectangle is
 * filled in the skin's dark shadow colour instead. The four settings round-trip through the
 * attribute methods, and reading goes through the setters.
 */
#include "ostrel/gui/CGUIImage.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/video/C2DDriver.h"

namespace ostrel
{
namespace gui
{
// Starts unscaled, without alpha blending, with an opaque white tint.
CGUIImage::CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                     const core::rect<s32>& rectangle)
    : IGUIImage(environment, parent, id, rectangle), Color(255, 255, 255, 255), UseAlphaChannel(false),
      ScaleImage(false)
{
}

void CGUIImage::draw()
{
    if (!IsVisible) return;
    video::IVideoDriver* driver = Environment->getVideoDriver();
    if (Texture)
    {
        if (driver)
        {
            const core::dimension2d<s32>& size = Texture->getOriginalSize();
            // The source rectangle always covers the whole original size of the texture.
            const core::rect<s32> source(0, 0, size.Width, size.Height);
            if (ScaleImage)
            {
                // The stretched draw takes one colour per corner; all four are Color, so the tint
                // is flat.
                const video::SColor colours[4] = {Color, Color, Color, Color};
                video::C2DDriver::draw2DImage(driver, Texture, AbsoluteRect, source, &AbsoluteClippingRect,
                                              colours, UseAlphaChannel);
            }
            else
            {
                video::C2DDriver::draw2DImage(driver, Texture, AbsoluteRect.UpperLeftCorner, source,
                                              &AbsoluteClippingRect, Color, UseAlphaChannel);
            }
        }
    }
    else if (IGUISkin* skin = Environment->getSkin())
    {
        // Without a skin there is no colour to show an empty image in: it stays invisible.
        skin->draw2DRectangle(this, skin->getColor(EGDC_3D_DARK_SHADOW), AbsoluteRect, &AbsoluteClippingRect);
    }
    // Children are drawn after the image, on top of it.
    IGUIElement::draw();
}

void CGUIImage::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addTexture("Texture", Texture);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
    out->addColor("Color", Color);
    out->addBool("ScaleImage", ScaleImage);
}

void CGUIImage::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    setImage(in->getTexture("Texture"));
    setUseAlphaChannel(in->getBool("UseAlphaChannel"));
    setColor(in->getColor("Color"));
    setScaleImage(in->getBool("ScaleImage"));
}
} // namespace gui
} // namespace ostrel
