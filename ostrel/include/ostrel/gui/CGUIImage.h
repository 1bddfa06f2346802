/*
 * A texture-drawing element: it holds a counted reference to a texture, a colour, and two flags
 * for scaling and alpha, each set by a one-line setter and read back unchanged.
 */
#pragma once
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/video/ITexture.h"

namespace ostrel
{
namespace gui
{
class CGUIImage : public IGUIImage
{
public:
    CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);

    void draw() override;
    // Assigning to the intrusive_ptr releases the previous texture's reference and takes one on
    // the new texture; passing a null pointer leaves no image.
    void setImage(const boost::intrusive_ptr<video::ITexture>& image) override { Texture = image; }
    void setColor(video::SColor colour) override { Color = colour; }
    void setScaleImage(bool scale) override { ScaleImage = scale; }
    void setUseAlphaChannel(bool use) override { UseAlphaChannel = use; }
    bool isImageScaled() const override { return ScaleImage; }
    bool isAlphaChannelUsed() const override { return UseAlphaChannel; }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const boost::intrusive_ptr<video::ITexture>& getImage() const { return Texture; }
    video::SColor getColor() const { return Color; }

private:
    video::SColor Color;
    boost::intrusive_ptr<video::ITexture> Texture;
    bool UseAlphaChannel;
    bool ScaleImage;
};
} // namespace gui
} // namespace ostrel
