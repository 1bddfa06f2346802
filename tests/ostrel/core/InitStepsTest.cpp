/*
 * Checks the list of start/stop steps and the nesting of init and exit. registerInitStep appends a
 * function and returns the list's new size, so a step sits at index size - 1. init runs every step
 * with true only on the outermost call, and exit runs them with false only when the nesting count
 * drops back to 0. InitializationCount tracks the nesting and can go negative. Because the
 * recording step stays registered for the whole test program, it records only while a Recording
 * object is alive.
 */
#include "ostrel/OstrelInit.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/core/SSharedString.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_calls;
bool g_recording = false;

void recordingStep(bool start)
{
    // Calls made while no Recording exists, such as init and exit from other test fixtures, are
    // not recorded.
    if (g_recording) g_calls.push_back(start ? "start" : "stop");
}
// Registered during static initialization, before any test runs.
const ostrel::u32 RecordingStepPosition = ostrel::registerInitStep(&recordingStep);

struct Recording
{
    Recording()
    {
        g_calls.clear();
        g_recording = true;
    }
    ~Recording() { g_recording = false; }
};
} // namespace

TEST(InitSteps, RegistrationAppendsAndReportsTheCount)
{
    const ostrel::InitStepList& steps = ostrel::getInitializationSteps();
    ASSERT_GE(RecordingStepPosition, 1u);
    ASSERT_LE(RecordingStepPosition, steps.size());
    // The returned position is 1-based.
    EXPECT_EQ(steps[RecordingStepPosition - 1], &recordingStep);
    // The shared-string and scratch-heap services registered themselves from their files.
    EXPECT_GE(steps.size(), 3u);
}

TEST(InitSteps, NestedStartsAndStopsRunStepsOnlyAtTheOutermostCalls)
{
    Recording rec;
    // These tests need the library stopped at their start, so no earlier test may leave it
    // started.
    ASSERT_EQ(ostrel::InitializationCount, 0);
    EXPECT_TRUE(ostrel::init());
    EXPECT_TRUE(ostrel::core::detail::hasProcessBufferHeap());
    // Nested init returns false and runs no steps; only the count rises.
    EXPECT_FALSE(ostrel::init());
    EXPECT_EQ(ostrel::InitializationCount, 2);
    EXPECT_FALSE(ostrel::exit());
    EXPECT_TRUE(ostrel::core::detail::hasProcessBufferHeap());
    EXPECT_TRUE(ostrel::exit());
    EXPECT_FALSE(ostrel::core::detail::hasProcessBufferHeap());
    // Two nested init/exit pairs give exactly one start and one stop.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"start", "stop"}));

    // Started again after a full stop, the steps run once more.
    EXPECT_TRUE(ostrel::init());
    EXPECT_TRUE(ostrel::exit());
    // Two more calls for the second full start and stop.
    EXPECT_EQ(g_calls.size(), 4u);
}

TEST(InitSteps, StopBeforeStartRunsNothingAndUnbalancesTheCount)
{
    Recording rec;
    ASSERT_EQ(ostrel::InitializationCount, 0);
    // exit without init returns false and drops the count to -1.
    EXPECT_FALSE(ostrel::exit());
    EXPECT_EQ(ostrel::InitializationCount, -1);
    // Raising the count from -1 to 0 is not treated as a start, so no steps run and no scratch
    // heap is made.
    EXPECT_FALSE(ostrel::init());
    EXPECT_EQ(ostrel::InitializationCount, 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(ostrel::core::detail::hasProcessBufferHeap());
}

TEST(InitSteps, StepRegisteredDuringStartWaitsForTheNextStart)
{
    // Static, so the functions of the local struct, which capture nothing, can reach them.
    static int lateCalls = 0;
    static bool registered = false;
    struct Local
    {
        static void late(bool) { ++lateCalls; }
        static void registering(bool start)
        {
            if (start && !registered)
            {
                registered = true;
                // Appended while init is working through the list; the test expects this start not
                // to call it.
                ostrel::registerInitStep(&late);
            }
        }
    };
    ostrel::InitStepList& steps = ostrel::getInitializationSteps();
    const size_t before = steps.size();
    ostrel::registerInitStep(&Local::registering);
    EXPECT_TRUE(ostrel::init());
    EXPECT_EQ(lateCalls, 0);
    EXPECT_TRUE(ostrel::exit()); // runs late(false) too: it is in the list now
    EXPECT_EQ(lateCalls, 1);
    // Leave the list as it was for the other tests.
    steps.resize(before);
}
