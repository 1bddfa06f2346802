/*
 * Covers its rectangle with a colour whose channels move over time, for fading a view in or out.
 * Color[0] and Color[1] hold the two ends. From the current action, setColor decides which end is
 * FullColor, shown at the start, and which is TransColor, reached at the end. start therefore
 * re-applies the colours whenever the action changes. A finished fade-in switches itself off,
 * while a finished fade-out keeps drawing TransColor.
 */
#include "ostrel/gui/CGUIInOutFader.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/C2DDriver.h"

namespace ostrel
{
namespace gui
{
CGUIInOutFader::CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                               const core::rect<s32>& rectangle)
    : IGUIInOutFader(environment, parent, id, rectangle), StartTime(0), EndTime(0), Action(EFA_NOTHING)
{
    // Defaults to black, so a fade goes between opaque and transparent black.
    setColor(video::SColor(255, 0, 0, 0));
}

// One colour gives both ends, with the same RGB: an opaque source and a fully transparent
// destination.
void CGUIInOutFader::setColor(video::SColor colour)
{
    video::SColor source = colour, destination = colour;
    source.setAlpha(255);
    destination.setAlpha(0);
    setColor(source, destination);
}

void CGUIInOutFader::setColor(video::SColor source, video::SColor destination)
{
    Color[0] = source;
    Color[1] = destination;
    // A fade-out starts at the destination and ends at the source; a fade-in runs the other way.
    // With no action, FullColor and TransColor are left as they were.
    if (Action == EFA_FADE_OUT)
    {
        FullColor = Color[1];
        TransColor = Color[0];
    }
    else if (Action == EFA_FADE_IN)
    {
        FullColor = Color[0];
        TransColor = Color[1];
    }
}

void CGUIInOutFader::start(u32 time, EFadeAction action)
{
    StartTime = os::Timer::getTime();
    EndTime = StartTime + time;
    Action = action;
    // Re-applies the stored colours so FullColor and TransColor match the new action.
    setColor(Color[0], Color[1]);
}

void CGUIInOutFader::fadeIn(u32 time)
{
    start(time, EFA_FADE_IN);
}

void CGUIInOutFader::fadeOut(u32 time)
{
    start(time, EFA_FADE_OUT);
}

bool CGUIInOutFader::isReady() const
{
    // EndTime is 0 before any start, so an unstarted fader reports ready as soon as the timer
    // passes 0.
    return os::Timer::getTime() > EndTime;
}

void CGUIInOutFader::draw()
{
    // Drawing stops at once when no fade was ever started.
    if (!IsVisible || Action == EFA_NOTHING) return;
    const u32 now = os::Timer::getTime();
    if (now > EndTime && Action == EFA_FADE_IN)
    {
        Action = EFA_NOTHING;
        return;
    }

    if (video::IVideoDriver* driver = Environment->getVideoDriver())
    {
        // d is the fraction of the fade still to go: 1 at the start, 0 at the end and after it. A
        // 1000 ms fade with 250 ms left gives 0.25.
        f32 d = 0.0f;
        // A fade of no length is over at once rather than a division by zero.
        if (now <= EndTime && EndTime != StartTime)
            d = static_cast<f32>(EndTime - now) / static_cast<f32>(EndTime - StartTime);
        if (d < 0.0f) d = 0.0f;
        if (d > 1.0f) d = 1.0f;
        auto channel = [d](u32 full, u32 trans)
        {
            // A linear blend from the full channel at d = 1 to the transparent-end channel at d =
            // 0. With 255 going to 0 and d = 0.25, v is 255 - 0.75 * 255 = 63.75, which truncates
            // to 63.
            f32 v = static_cast<f32>(full) + (1.0f - d) * (static_cast<f32>(trans) - static_cast<f32>(full));
            if (v < 0.0f) v = 0.0f;
            if (v > 255.0f) v = 255.0f;
            return static_cast<u32>(v);
        };
        const video::SColor colour(channel(FullColor.getAlpha(), TransColor.getAlpha()),
                                   channel(FullColor.getRed(), TransColor.getRed()),
                                   channel(FullColor.getGreen(), TransColor.getGreen()),
                                   channel(FullColor.getBlue(), TransColor.getBlue()));
        video::C2DDriver::draw2DRectangle(driver, colour, AbsoluteRect, &AbsoluteClippingRect);
    }
    IGUIElement::draw();
}

// Only FullColor and TransColor are written; times and action are not.
void CGUIInOutFader::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addColor("FullColor", FullColor);
    out->addColor("TransColor", TransColor);
}

void CGUIInOutFader::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    FullColor = in->getColor("FullColor");
    TransColor = in->getColor("TransColor");
}
} // namespace gui
} // namespace ostrel
