/*
 * Sleeps in the device until more than MinimumFrameMs have passed since the last start, then
 * records the new start.
 */
#include "CFramePacer.h"
#include "ostrel/os/Timer.h"

namespace ostrel
{
namespace demo
{
u32 CFramePacer::waitForFrame()
{
    u32 now = os::Timer::getRealTime();
    if (Started)
        while (now - LastStart <= MinimumFrameMs)
        {
            if (!Device) break;
            // For example, if 10 ms have gone by, it sleeps 33 + 1 - 10 = 24 ms.
            Device->sleep(MinimumFrameMs + 1 - (now - LastStart));
            now = os::Timer::getRealTime();
        }
    Started = true;
    LastStart = now;
    return now;
}
} // namespace demo
} // namespace ostrel
