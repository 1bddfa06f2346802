/*
 * Reads the game clock and measures elapsed milliseconds across its wrap.
 */
#include "Network/NetClock.h"
#include "TessimApp.h"

namespace
{
constexpr unsigned kClockPeriod = 65536u * 1000u;
}

unsigned NetNowMs()
{
    return CTessimApp::GetCurMTime();
}

unsigned ElapsedMs(unsigned now, unsigned then)
{
    if (now >= then || then >= kClockPeriod) return now - then;
    // Example: then 65,535,000, now 1,000 gives 1,000 + 1,000 = 2,000.
    return now + (kClockPeriod - then);
}
