#pragma once
// Paces the demo's frames as the game paces its own: a frame starts only once more than 33 ms have passed since
// the previous one started, and the wait for it is spent asleep in the device, so a still screen costs a few
// frames' drawing a second rather than a whole core.
#include "ostrel/IDevice.h"

namespace ostrel
{
namespace demo
{
class CFramePacer
{
public:
    // The game's shortest frame: about 30 frames a second.
    static constexpr u32 MinimumFrameMs = 33;

    // The device sleeps; the time is the engine's real-time clock (os::Timer::getRealTime).
    explicit CFramePacer(IDevice* device) : Device(device) {}

    // Sleeps until the next frame may start and returns its start time. The first frame starts at once.
    u32 waitForFrame();

private:
    IDevice* Device;
    u32 LastStart = 0;
    bool Started = false;
};
} // namespace demo
} // namespace ostrel
