/*
 * A fader element that moves between a source colour and a destination colour over a given time,
 * with the current direction kept in Action.
 */
#pragma once
#include "ostrel/gui/IGUIInOutFader.h"

namespace ostrel
{
namespace gui
{
class CGUIInOutFader : public IGUIInOutFader
{
public:
    // EFA_NOTHING is explicitly zero, and the fade-in and fade-out values are numbered after it.
    enum EFadeAction
    {
        EFA_NOTHING = 0,
        EFA_FADE_IN,
        EFA_FADE_OUT
    };

    CGUIInOutFader(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle);

    void draw() override;
    // Returns only Color[1], the destination, even when a source colour was set separately.
    video::SColor getColor() const override { return Color[1]; }
    void setColor(video::SColor colour) override;
    void setColor(video::SColor source, video::SColor destination) override;
    void fadeIn(u32 time) override;
    void fadeOut(u32 time) override;
    bool isReady() const override;

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    EFadeAction getAction() const { return Action; }

private:
    void start(u32 time, EFadeAction action);

    u32 StartTime;
    u32 EndTime;
    EFadeAction Action;
    // Source, destination.
    video::SColor Color[2];
    video::SColor FullColor;
    video::SColor TransColor;
};
} // namespace gui
} // namespace ostrel
