#pragma once
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class ITexture;
}
namespace gui
{
// A texture at its own size or stretched over the element, tinted.
class IGUIImage : public IGUIElement
{
public:
    IGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_IMAGE, environment, parent, id, rectangle)
    {
    }

    virtual void setImage(const boost::intrusive_ptr<video::ITexture>& image) = 0;
    virtual void setColor(video::SColor colour) = 0;
    virtual void setScaleImage(bool scale) = 0;
    virtual void setUseAlphaChannel(bool use) = 0;
    virtual bool isImageScaled() const = 0;
    virtual bool isAlphaChannelUsed() const = 0;
};
} // namespace gui
} // namespace ostrel
