#pragma once
// The play position of a scene file's animator: a current time inside a range (a named clip of the
// file's clip library, or an explicit start and end), advanced by the elapsed clock times a scale, that
// wraps back (loop) or stops at the end of the range, telling the end callback.
#include "ostrel/res/File.h"
#include "ostrel/scene/ITimelineController.h"

namespace ostrel
{
namespace collada
{
class CTimelineController : public scene::ITimelineController
{
public:
    CTimelineController();

    // The clip library is the root record's clip field: a count at 0 and a pointer at 4 to clips of 12
    // bytes (name text, start and end in int milliseconds). A null Ref, or one without clips, is none.
    void setClipLibrary(const res::Ref& library) { ClipLibrary = library; }
    const res::Ref& getClipLibrary() const { return ClipLibrary; }

    void update(s32 clock) override;
    void jumpTo(s32 ms) override;
    bool setClip(s32 index) override;
    bool setClip(const char* name) override;
    s32 getClipIndex(const char* name) const override;
    s32 getClipCount() const override;
    // Clip fields read from the file; 0 (null for the name) for an index without a clip.
    s32 getClipStart(s32 index) const override;
    s32 getClipEnd(s32 index) const override;
    const char* getClipName(s32 index) const override;
    // Without clips, the range given to setRange stands for the current clip.
    s32 getCurrentClipStart() const override;
    s32 getCurrentClipEnd() const override;
    s32 getCurrentClipIndex() const override { return CurrentClip; }
    void setLoop(bool loop) override { Loop = loop; }
    bool getLoop() const override { return Loop; }
    void setScale(f32 scale) override { Scale = scale; }
    f32 getScale() const override { return Scale; }
    // Without clips the range becomes [start, end]; with clips the range stays the current clip's. In
    // both cases the position goes back to the range's start.
    void setRange(s32 start, s32 end) override;

    // The range being played, in milliseconds (the current clip's, or the one given to setRange).
    s32 getRangeStart() const { return ClipStart; }
    s32 getRangeEnd() const { return ClipEnd; }
    // The play position in seconds.
    f32 getCurrent() const { return Current; }
    bool isEndReached() const { return EndReached; }

private:
    res::Ref clip(s32 index) const;

    s32 ClipStart, ClipEnd;
    bool Loop;
    // Seconds: the range's start and length, the clock of the previous update and the position.
    f32 Start, Length, LastClock, Current;
    f32 Scale;
    res::Ref ClipLibrary;
    s32 CurrentClip;
    bool EndReached;
    // False until the first update after construction, jumpTo or setClip, which only takes the clock.
    bool Started;
};
} // namespace collada
} // namespace ostrel
