// The timeline of a scene file's animator: the clock turned into a position within a range or a clip,
// with scale, loop and end callback; clips read from a file written by the project's writer.
#include "SceneFileFixture.h"
#include "TestSupport.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CTimelineController.h"
#include <gtest/gtest.h>
#include <vector>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// End callback for the tests: user points at an int, and each call adds one to it, so a test can
// count how often the end was reported.
void countEnd(scene::ITimelineController*, void* user)
{
    ++*static_cast<int*>(user);
}

// One table row: the range, loop and scale to set, the clock values fed to update in order, the
// time expected after each update, and the number of end callbacks expected over the whole row.
struct SRangeCase
{
    const char* what;
    s32 start, end;
    bool loop;
    f32 scale;
    std::vector<s32> clocks;
    std::vector<s32> times;
    int ends;
};
} // namespace

TEST(TimelineController, AdvancesWithinItsRange)
{
    // Traces: in the loop row, 0 then 900 give 900, and 250 more make 1150, 150 past the end of
    // 1000, so the time wraps to 150 with one end. In the length-0 row, the first update only
    // takes the clock, and each later update passes the end and wraps, giving two ends. In the
    // last row, 1000 lands exactly on 3000 and is held, and 250 more wrap to 2250.
    const SRangeCase cases[] = {
        {"the first update only takes the clock", 0, 1000, true, 1.f, {5000, 5100}, {0, 100}, 0},
        {"scale 2: 100 ms of clock are 200 ms of time", 0, 1000, true, 2.f, {0, 100, 150}, {0, 200, 300}, 0},
        {"loop: 900 and 250 more wrap to 150", 0, 1000, true, 1.f, {0, 900, 1150}, {0, 900, 150}, 1},
        {"loop off: held at the end, told once",
         0,
         1000,
         false,
         1.f,
         {0, 900, 1150, 1400},
         {0, 900, 1000, 1000},
         1},
        {"exactly at the end stays there", 0, 1000, true, 1.f, {0, 1000}, {0, 1000}, 0},
        {"a range of length 0 wraps to its start", 300, 300, true, 1.f, {0, 50, 120}, {300, 300, 300}, 2},
        {"a range not at 0 plays from its start", 2000, 3000, true, 1.f, {0, 500}, {2000, 2500}, 0},
        {"wrapping lands past the range's start",
         2000,
         3000,
         true,
         1.f,
         {0, 1000, 1250},
         {2000, 3000, 2250},
         1},
    };
    for (const SRangeCase& c : cases)
    {
        // A fresh controller for each row, so no clock, position or end state carries over; drop
        // releases it.
        CTimelineController* timeline = new CTimelineController;
        int ends = 0;
        // The callback is set before any update, so every end in the row is counted.
        timeline->setEndCallback(countEnd, &ends);
        timeline->setRange(c.start, c.end);
        timeline->setLoop(c.loop);
        timeline->setScale(c.scale);
        std::vector<s32> times;
        for (s32 clock : c.clocks)
        {
            timeline->update(clock);
            times.push_back(timeline->getTime());
        }
        EXPECT_EQ(times, c.times) << c.what;
        EXPECT_EQ(ends, c.ends) << c.what;
        timeline->drop();
    }
}

TEST(TimelineController, JumpToHoldsForOneUpdateThenAdvancesFromThatClock)
{
    CTimelineController* timeline = new CTimelineController;
    timeline->setRange(0, 1000);
    timeline->update(0);
    timeline->update(700);
    timeline->jumpTo(500);
    EXPECT_EQ(timeline->getTime(), 500);
    // The first update after jumpTo only takes the new clock and keeps 500; the next one adds its
    // 100 ms, giving 600.
    timeline->update(9000);
    EXPECT_EQ(timeline->getTime(), 500);
    timeline->update(9100);
    EXPECT_EQ(timeline->getTime(), 600);
    timeline->drop();
}

TEST(TimelineController, LoopOffEndsAgainAfterAJump)
{
    CTimelineController* timeline = new CTimelineController;
    int ends = 0;
    timeline->setEndCallback(countEnd, &ends);
    timeline->setRange(0, 100);
    timeline->setLoop(false);
    // Range 0..100 without loop: the update at 200 passes the end and reports it once, and the one
    // at 300 stays held with no second report.
    for (s32 clock : {0, 200, 300})
        timeline->update(clock);
    EXPECT_TRUE(timeline->isEndReached());
    // The jump re-arms the end: after 400 takes the clock, 600 adds 200 ms and reaches 100 again,
    // so the count reaches 2.
    timeline->jumpTo(0);
    for (s32 clock : {400, 600})
        timeline->update(clock);
    EXPECT_EQ(ends, 2);
    timeline->drop();
}

TEST(TimelineController, TheEndCallbackMayMoveThePosition)
{
    CTimelineController* timeline = new CTimelineController;
    timeline->setRange(0, 1000);
    timeline->setEndCallback([](scene::ITimelineController* t, void*) { t->jumpTo(250); }, nullptr);
    timeline->update(0);
    // 1300 passes the end of 1000 and the callback jumps to 250. The test expects 250 rather than
    // the wrapped 300, so the callback's move is what update leaves in place.
    timeline->update(1300);
    EXPECT_EQ(timeline->getTime(), 250);
    timeline->drop();
}

TEST(TimelineController, AClockPastWhatAnIntHoldsIsHeldAtItsEnd)
{
    CTimelineController* timeline = new CTimelineController;
    timeline->setRange(0, 2147483647);
    // 1000 ms of clock times 1e30 is far beyond any s32, and the test expects the time held at the
    // range end rather than wrapped to a negative value.
    timeline->setScale(1e30f);
    timeline->setLoop(false);
    timeline->update(0);
    timeline->update(1000);
    EXPECT_EQ(timeline->getTime(), 2147483647);
    timeline->drop();
}

const char* const Clips = R"(
from tessim_data.scene_anim_clips import add_clips
s = SceneFile()
add_clips(s, [('Idle', 0, 1000), ('Walk', 2000, 3500), ('Jump', 4000, 4000)])
save('clips.bdae', s.tobytes())
)";

class TimelineClips : public scene_file_test::DatabaseFixture
{
protected:
    // The fixture loads the script's output and exposes it to the tests as database.
    TimelineClips() : DatabaseFixture(Clips, "clips.bdae", nullptr) {}
};

TEST_F(TimelineClips, ClipsAreFoundByNameInAnyCaseAndPlayed)
{
    CTimelineController* timeline = new CTimelineController;
    timeline->setClipLibrary(database.getRoot().at(28));
    ASSERT_EQ(timeline->getClipCount(), 3);
    EXPECT_EQ(timeline->getClipIndex("WALK"), 1);
    EXPECT_EQ(timeline->getClipIndex("run"), -1);
    // 3500 - 2000 = 1500.
    EXPECT_EQ(timeline->getClipLength(1), 1500);
    EXPECT_STREQ(timeline->getClipName(2), "Jump");

    // Selecting a clip by name works in any case and moves the time to the clip's start.
    ASSERT_TRUE(timeline->setClip("walk"));
    EXPECT_EQ(timeline->getCurrentClipIndex(), 1);
    EXPECT_EQ(timeline->getTime(), 2000);
    // The first update after setClip only takes the clock; 11600 is 1600 ms later, which gives
    // 3600, 100 past Walk's end, so the time wraps to 2100.
    timeline->update(10000);
    timeline->update(11600);
    EXPECT_EQ(timeline->getTime(), 2100) << "3600 wraps to 2100 within Walk";

    // The range given is ignored: the controller rewinds to the clip's start.
    timeline->setRange(0, 100);
    EXPECT_EQ(timeline->getRangeStart(), 2000);
    EXPECT_EQ(timeline->getRangeEnd(), 3500);
    EXPECT_EQ(timeline->getTime(), 2000);

    // Clips the library does not hold are refused and change nothing.
    EXPECT_FALSE(timeline->setClip(3));
    EXPECT_FALSE(timeline->setClip(-1));
    EXPECT_FALSE(timeline->setClip("run"));
    EXPECT_EQ(timeline->getCurrentClipIndex(), 1);
    // An index the library does not hold gives start 0 and a null name rather than failing.
    EXPECT_EQ(timeline->getClipStart(7), 0);
    EXPECT_EQ(timeline->getClipName(7), nullptr);
    timeline->drop();
}
