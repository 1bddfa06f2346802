// The GUI demo's frame pacing: on a 60 Hz display beat a frame starts only every 34 ms or more, the wait spent
// asleep in the device, the first frame at once.
#include "../gui/GUIFixture.h"
#include "CFramePacer.h"
#include <vector>

using namespace ostrel;

namespace
{
// Sleeping moves the test clock on by the time asked.
class SleepingDevice : public gui_test::RecordingDevice
{
public:
    SleepingDevice(const SCreationParameters& p, gui_test::TestClock& clock) : RecordingDevice(p), Clock(clock) {}
    void sleep(u32 ms, bool) override
    {
        ++Sleeps;
        Clock.advance(ms);
    }
    gui_test::TestClock& Clock;
    int Sleeps = 0;
};
} // namespace

TEST(FramePacer, FramesStartAboutThirtyTimesASecondAndTheWaitIsSlept)
{
    gui_test::TestClock clock;
    SCreationParameters p;
    p.DriverKind = 0;
    SleepingDevice* device = new SleepingDevice(p, clock);
    demo::CFramePacer pacer(device);

    const u32 first = pacer.waitForFrame();
    EXPECT_EQ(first, gui_test::TestClock::now());
    EXPECT_EQ(device->Sleeps, 0);

    // One second of display beats 16 ms apart, each asking for a frame; drawing costs no time here.
    std::vector<u32> starts{first};
    while (gui_test::TestClock::now() - first < 1000)
    {
        clock.advance(16);
        starts.push_back(pacer.waitForFrame());
    }
    for (size_t i = 1; i < starts.size(); ++i)
    {
        EXPECT_GT(starts[i] - starts[i - 1], demo::CFramePacer::MinimumFrameMs) << i;
        EXPECT_LE(starts[i] - starts[i - 1], 2 * 16u + 2) << i;
    }
    EXPECT_LE(starts.size(), 31u);
    EXPECT_GE(starts.size(), 28u);
    // One sleep for each frame that came early: no spinning on the clock.
    EXPECT_LE(device->Sleeps, static_cast<int>(starts.size()));

    // A frame that took longer than the gap is followed at once.
    const int sleeps = device->Sleeps;
    clock.advance(50);
    pacer.waitForFrame();
    EXPECT_EQ(device->Sleeps, sleeps);
    device->drop();
}
