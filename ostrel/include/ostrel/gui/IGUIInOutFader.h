#pragma once
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace gui
{
// Covers its rectangle with a colour that moves over time, to fade what lies beneath in or out.
class IGUIInOutFader : public IGUIElement
{
public:
    IGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_IN_OUT_FADER, environment, parent, id, rectangle)
    {
    }

    virtual video::SColor getColor() const = 0;
    virtual void setColor(video::SColor colour) = 0;
    virtual void setColor(video::SColor source, video::SColor destination) = 0;
    virtual void fadeIn(u32 time) = 0;
    virtual void fadeOut(u32 time) = 0;
    virtual bool isReady() const = 0;
};
} // namespace gui
} // namespace ostrel
