#include "ostrel/video/CFPSCounter.h"
#include <cmath>

namespace ostrel
{
namespace video
{
CFPSCounter::CFPSCounter()
    : Fps(60), Primitive(0), StartTime(0), FramesCounted(0), PrimitivesCounted(0), PrimitiveAverage(0),
      PrimitiveTotal(0), Draws3D(0), Draws2D(0), TextureBinds(0), Started(false)
{
}

void CFPSCounter::registerFrame(u32 now, u32 primitives, u32 draws3D, u32 draws2D, u32 textureBinds)
{
    Draws3D = draws3D;
    Draws2D = draws2D;
    TextureBinds = textureBinds;
    Primitive = primitives;
    PrimitiveTotal += primitives;

    ++FramesCounted;
    PrimitivesCounted += primitives;
    if (!Started)
    {
        // The first period begins with the first frame, which is one of its frames (a clock far
        // from 0 must not make the first period look empty and long).
        Started = true;
        StartTime = now;
        return;
    }

    const u32 elapsed = now - StartTime;
    if (elapsed >= 1500)
    {
        const f32 invMilli = 1.0f / static_cast<f32>(elapsed);
        Fps = static_cast<s32>(std::ceil(invMilli * static_cast<f32>(FramesCounted * 1000u)));
        PrimitiveAverage =
            static_cast<u32>(std::ceil(invMilli * static_cast<f32>(PrimitivesCounted * 1000u)));
        FramesCounted = 0;
        PrimitivesCounted = 0;
        StartTime = now;
    }
}
} // namespace video
} // namespace ostrel
