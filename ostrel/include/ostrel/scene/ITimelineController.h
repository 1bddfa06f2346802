#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace scene
{
// A play position in milliseconds, advanced from the scene manager's absolute clock.
class ITimeController : public virtual IReferenceCounted
{
public:
    ITimeController() : Time(0) {}
    ~ITimeController() override {}

    // `clock` is the scene manager's absolute time in milliseconds.
    virtual void update(s32 /*clock*/) {}
    virtual void jumpTo(s32 ms) { Time = ms; }
    s32 getTime() const { return Time; }

protected:
    s32 Time;
};

// Holds the clips of an animation and the current time within them.
class ITimelineController : public ITimeController
{
public:
    // Called when the position passes the end of the range (every time with loop on, once with it off).
    typedef void (*EndCallback)(ITimelineController* controller, void* user);

    ITimelineController() : EndCb(nullptr), EndCbUser(nullptr) {}
    ~ITimelineController() override {}

    void setEndCallback(EndCallback callback, void* user)
    {
        EndCb = callback;
        EndCbUser = user;
    }
    EndCallback getEndCallback() const { return EndCb; }

    // False, changing nothing, when there is no such clip.
    virtual bool setClip(s32 index) = 0;
    virtual bool setClip(const char* name) = 0;
    // -1 when no clip has that name.
    virtual s32 getClipIndex(const char* name) const = 0;
    virtual s32 getClipCount() const { return 0; }
    virtual s32 getClipStart(s32 /*index*/) const { return 0; }
    virtual s32 getClipEnd(s32 /*index*/) const { return 0; }
    // Bounds read from files may lie far apart: the difference is taken wide, then wrapped.
    virtual s32 getClipLength(s32 index) const
    {
        return static_cast<s32>(static_cast<s64>(getClipEnd(index)) - getClipStart(index));
    }
    virtual s32 getCurrentClipStart() const { return 0; }
    virtual s32 getCurrentClipEnd() const { return 0; }
    virtual s32 getCurrentClipLength() const
    {
        return static_cast<s32>(static_cast<s64>(getCurrentClipEnd()) - getCurrentClipStart());
    }
    virtual s32 getCurrentClipIndex() const { return 0; }
    virtual const char* getClipName(s32 /*index*/) const { return nullptr; }
    virtual void setLoop(bool /*loop*/) {}
    virtual bool getLoop() const { return false; }
    virtual void setScale(f32 /*scale*/) {}
    virtual f32 getScale() const { return 1.f; }
    virtual void setRange(s32 /*start*/, s32 /*end*/) {}

protected:
    EndCallback EndCb;
    void* EndCbUser;
};
} // namespace scene
} // namespace ostrel
