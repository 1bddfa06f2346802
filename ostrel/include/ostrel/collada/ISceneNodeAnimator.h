#pragma once
// Base of the animators that play a scene file's animations: the interpolation mode, the root the
// animator is bound to, its length, and the file's triggered events with the callback that receives them.
#include "ostrel/res/File.h"
#include "ostrel/scene/ISceneNodeAnimator.h"

namespace ostrel
{
namespace collada
{
class CRootSceneNode;
class IAnimationTrackEx;
namespace animation_track
{
class CApplicatorInfo;
}

// An event of the file reached by the timeline: how long ago (milliseconds) its key time passed, and its
// text.
struct STriggeredEvent
{
    s32 Elapsed;
    const char* Text;
};

typedef void (*EventsCallback)(const STriggeredEvent& event, void* user);

// The callback of an animator nobody gave one: logs that the event went unhandled, and the event.
void FxEchoNotHandledEvents(const STriggeredEvent& event, void* user);

// The file's triggered-events record with the callback that receives its events. Record: key count at
// 8, a pointer at 12 to the ascending key times (int milliseconds), and a pointer at 20 to one
// {event count, pointer to that many event texts} pair per key.
class CEventsManager : public virtual IReferenceCounted
{
public:
    explicit CEventsManager(const res::Ref& events, EventsCallback callback = FxEchoNotHandledEvents,
                            void* user = nullptr)
        : Events(events), Callback(callback), UserData(user)
    {
    }

    u32 getKeyCount() const;
    // Key i's time; 0 for a key the record does not hold.
    s32 getKeyTime(u32 key) const;
    u32 getEventCount(u32 key) const;
    // Event j of key i; null when the record does not hold it.
    const char* getEvent(u32 key, u32 event) const;

    res::Ref Events;
    EventsCallback Callback;
    void* UserData;
};

class ISceneNodeAnimator : public scene::ISceneNodeAnimator
{
public:
    enum E_INTERPOLATION_MODE
    {
        EIM_DEFAULT = 0,
        EIM_STEP = 1,
        EIM_LINEAR = 2
    };
    // "Default", "Step", "Linear", then null.
    static const char* const* getStringsInternal(E_INTERPOLATION_MODE);

    ISceneNodeAnimator();
    ~ISceneNodeAnimator() override;

    // Advances the timeline to `timeMs` and delivers the file's events whose key times the timeline passed.
    void updateTime(u32 timeMs) override;

    // The channel record (SChannel) of binding i's track, and what it reads of it.
    virtual res::Ref getAnimationTrack(s32 index) const = 0;
    virtual const IAnimationTrackEx* getAnimationTrackEx(s32 index) const = 0;
    // Whether a binding drives the target of `channel` with a compatible channel type.
    virtual bool hasCompatibleTarget(const res::Ref& channel) const;
    // Binds `target` to the first such binding, without applicator info; false when there is none.
    virtual bool setCompatibleTarget(const res::Ref& channel, void* target);
    // The first binding whose channel names `uri` gets `target`.
    virtual void setTarget(const char* uri, void* target);
    virtual void setTarget(s32 index, void* target, const animation_track::CApplicatorInfo* info) = 0;
    virtual const char* getBindURI(s32 index) const = 0;
    virtual s32 getTargetCount() const = 0;
    virtual s32 getTargetSize(s32 index) const = 0;
    virtual s32 getTargetsSize() const = 0;
    virtual void onUnbindAll() = 0;

    E_INTERPOLATION_MODE getInterpolationMode() const { return InterpolationMode; }
    void setInterpolationMode(E_INTERPOLATION_MODE mode) { InterpolationMode = mode; }
    CRootSceneNode* getBoundRoot() const { return BoundRoot; }
    u32 getLength() const override { return Length < 0 ? 0u : static_cast<u32>(Length); }

    // The events manager (the animator takes a reference; null for none). Its callback is the one the
    // events go to.
    void setEventsManager(CEventsManager* manager);
    CEventsManager* getEventsManager() const { return EventsManager; }
    // Also given to the events manager, when there is one.
    void setEventsCallback(EventsCallback callback, void* user);
    EventsCallback getEventsCallback() const { return Callback; }
    void* getEventsUserData() const { return UserData; }

protected:
    E_INTERPOLATION_MODE InterpolationMode;
    CRootSceneNode* BoundRoot;
    s32 Length;
    CEventsManager* EventsManager;
    EventsCallback Callback;
    void* UserData;

private:
    void deliverEvents(s32 before, s32 after) const;
    // The timeline time up to which the last update delivered events; a key there has been delivered
    // and is skipped when the next update starts from it.
    bool HasDelivered = false;
    s32 DeliveredUpTo = 0;
};
} // namespace collada
} // namespace ostrel
