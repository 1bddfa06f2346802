#include "ostrel/collada/CTimelineController.h"
#include "ostrel/core/ostrelMath.h"
#include <cmath>
#include <cstring>
#include <strings.h>

namespace ostrel
{
namespace collada
{
namespace
{
// Milliseconds of a position in seconds, to the nearest millisecond: positions are float seconds, in
// which 100 ms of clock come out as 99.99998 ms, and truncation would lose that millisecond. A position
// past what an int holds (clip bounds come from files, the scale from callers) is held at the int's ends
// rather than converted out of range.
s32 toMilliseconds(f32 seconds)
{
    return core::clampToS32(std::floor(seconds * 1000.f + 0.5f));
}

f32 secondsBetween(s32 start, s32 end)
{
    return static_cast<f32>(static_cast<s64>(end) - static_cast<s64>(start)) / 1000.f;
}
} // namespace

CTimelineController::CTimelineController()
    : ClipStart(0), ClipEnd(0), Loop(true), Start(0.f), Length(0.f), LastClock(0.f), Current(0.f), Scale(1.f),
      CurrentClip(0), EndReached(false), Started(false)
{
}

// Positions are kept in float seconds: the arithmetic below is single precision on purpose, so that a
// position replays the same way wherever it runs.
void CTimelineController::update(s32 clock)
{
    const f32 t = static_cast<f32>(clock) / 1000.f;
    f32 step = 0.f;
    if (!Started)
        Started = true;
    else
        step = (t - LastClock) * Scale;
    LastClock = t;
    Current = Current + step;
    const f32 end = static_cast<f32>(ClipEnd) / 1000.f;
    if (Current > end)
    {
        if (Loop)
        {
            const f32 over = Current - end;
            Current = Start + (Length != 0.f ? std::fmod(over, Length) : 0.f);
            if (EndCb) EndCb(this, EndCbUser);
        }
        else
        {
            Current = end;
            if (!EndReached)
            {
                EndReached = true;
                if (EndCb) EndCb(this, EndCbUser);
            }
        }
    }
    Time = toMilliseconds(Current);
}

void CTimelineController::jumpTo(s32 ms)
{
    Time = ms;
    Current = static_cast<f32>(ms) / 1000.f;
    EndReached = false;
    Started = false;
}

res::Ref CTimelineController::clip(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= ClipLibrary.countAt(0, 12)) return res::Ref();
    return ClipLibrary.arrayAt(0).element(static_cast<u32>(index), 12);
}

// An index the library does not hold is refused: the index comes from callers and the clips from a file.
bool CTimelineController::setClip(s32 index)
{
    if (!clip(index)) return false;
    CurrentClip = index;
    EndReached = false;
    Started = false;
    ClipStart = getCurrentClipStart();
    ClipEnd = getCurrentClipEnd();
    Time = ClipStart;
    Start = Current = static_cast<f32>(ClipStart) / 1000.f;
    Length = secondsBetween(ClipStart, ClipEnd);
    return true;
}

bool CTimelineController::setClip(const char* name)
{
    const s32 index = getClipIndex(name);
    return index >= 0 && setClip(index);
}

s32 CTimelineController::getClipIndex(const char* name) const
{
    if (!name) return -1;
    const s32 count = getClipCount();
    for (s32 i = 0; i < count; ++i)
    {
        const char* clipName = getClipName(i);
        if (clipName && strcasecmp(clipName, name) == 0) return i;
    }
    return -1;
}

s32 CTimelineController::getClipCount() const
{
    return static_cast<s32>(ClipLibrary.countAt(0, 12));
}

s32 CTimelineController::getClipStart(s32 index) const
{
    return clip(index).s32At(4);
}

s32 CTimelineController::getClipEnd(s32 index) const
{
    return clip(index).s32At(8);
}

const char* CTimelineController::getClipName(s32 index) const
{
    return clip(index).textAt(0);
}

s32 CTimelineController::getCurrentClipStart() const
{
    return getClipCount() > 0 ? getClipStart(CurrentClip) : ClipStart;
}

s32 CTimelineController::getCurrentClipEnd() const
{
    return getClipCount() > 0 ? getClipEnd(CurrentClip) : ClipEnd;
}

void CTimelineController::setRange(s32 start, s32 end)
{
    if (getClipCount() == 0)
    {
        ClipStart = start;
        ClipEnd = end;
        Start = static_cast<f32>(start) / 1000.f;
        Length = secondsBetween(start, end);
    }
    jumpTo(ClipStart);
}
} // namespace collada
} // namespace ostrel
