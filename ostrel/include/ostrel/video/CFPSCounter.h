#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
// Frame and primitive rates of the video driver, measured over periods of at least 1.5 seconds.
class CFPSCounter
{
public:
    CFPSCounter();

    // Called once per finished frame with the real time in ms and the frame's counters.
    void registerFrame(u32 now, u32 primitives, u32 draws3D = 0, u32 draws2D = 0, u32 textureBinds = 0);

    // 60 until the first period ends.
    s32 getFPS() const { return Fps; }
    u32 getPrimitive() const { return Primitive; }
    u32 getPrimitiveAverage() const { return PrimitiveAverage; }
    u32 getPrimitiveTotal() const { return PrimitiveTotal; }
    u32 getDrawCalls3D() const { return Draws3D; }
    u32 getDrawCalls2D() const { return Draws2D; }
    u32 getTextureBinds() const { return TextureBinds; }

private:
    s32 Fps;
    u32 Primitive;
    u32 StartTime;
    u32 FramesCounted;
    u32 PrimitivesCounted;
    u32 PrimitiveAverage;
    u32 PrimitiveTotal;
    u32 Draws3D;
    u32 Draws2D;
    u32 TextureBinds;
    // The first period starts at the first frame: measuring from real time 0 would make the
    // first period span the whole uptime of the clock and report a rate near 0.
    bool Started;
};
} // namespace video
} // namespace ostrel
