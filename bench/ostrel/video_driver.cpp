// Figures for the driver base on the null driver: 2D clipping with colours, orientation maps,
// lines through the generic path and the frame bracket.
#include "BenchHarness.h"
#include "ostrel/IDevice.h"
#include "ostrel/video/CNullDriver.h"
#include <cstdio>

namespace
{
using bench::measure;

// The volatile sink forces each loop's result to be stored, so the timed work cannot be discarded.
volatile int g_sink;
} // namespace

int main()
{
    using namespace ostrel;
    SCreationParameters params;
    params.DriverKind = 0;
    IDevice* device = createDeviceEx(params);
    video::IVideoDriver* driver = device->getVideoDriver();
    // Each figure is timed over two million iterations.
    const int n = 2000000;

    measure("clip rect, texture coords and 4 colours", n,
            [](int i)
            {
                // The left edge moves between -10 and -17 with i & 7, and the rect also overruns
                // the 320 x 480 clip on the right and bottom. Every call therefore clips.
                core::rect<s32> r(-10 - (i & 7), -5, 330, 490);
                core::rect<f32> tc(0.f, 0.f, 1.f, 1.f);
                video::SColor c[4] = {video::SColor(0xFF102030u), video::SColor(0xFF405060u),
                                      video::SColor(0xFF708090u), video::SColor(0xFFA0B0C0u)};
                // Both the return value of clip and the red channel of the first colour feed the
                // sink, so the colour adjustment is used too.
                g_sink =
                    g_sink + video::IVideoDriver::clip(r, tc, core::rect<s32>(0, 0, 320, 480), c) + c[0].r;
            });
    measure("screen position to internal and back", n,
            [driver](int i)
            {
                // x and y each take values 0–255, from the low 16 bits of i.
                s32 x = i & 255, y = (i >> 8) & 255;
                // Converting to screen position and back leaves a round trip whose result goes to
                // the sink.
                driver->Orientation3D_Internal2ScreenPos(x, y);
                driver->Orientation3D_ScreenPos2Internal(x, y);
                g_sink = g_sink + x + y;
            });
    measure("draw3DLine through the generic path", n,
            [driver](int i)
            {
                // The end point moves with i, so the line differs on each call.
                driver->draw3DLine(core::vector3d<f32>(0, 0, 0),
                                   core::vector3d<f32>(static_cast<f32>(i), 1, 1),
                                   video::SColor(0xFFFFFFFFu));
            });

    measure("beginScene + endScene with the frame record", n,
            [driver](int)
            {
                // Begin and end are called with nothing drawn, so the figure is the bracket's own
                // cost.
                driver->beginScene();
                driver->endScene();
            });
    // The device is dropped last, after all four figures.
    device->drop();
    return 0;
}
