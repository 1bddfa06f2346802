#include "ostrel/collada/ISceneNodeAnimator.h"
#include "ostrel/collada/IColladaSceneNodeAnimatorChannelType.h"
#include "ostrel/collada/SAnimation.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/ITimelineController.h"
#include <cstring>

namespace ostrel
{
namespace collada
{
void FxEchoNotHandledEvents(const STriggeredEvent& event, void* /*user*/)
{
    os::Printer::log("Warning - Event not handled : See collada::CSceneNodeAnimator::setEventsCallback",
                     ELL_INFORMATION);
    os::Printer::log(event.Text ? event.Text : "", ELL_INFORMATION);
}

u32 CEventsManager::getKeyCount() const
{
    return Events.countAt(8, 4);
}

s32 CEventsManager::getKeyTime(u32 key) const
{
    return key < getKeyCount() ? Events.arrayAt(8).s32At(4 * key) : 0;
}

u32 CEventsManager::getEventCount(u32 key) const
{
    if (key >= getKeyCount()) return 0;
    return Events.refAt(20).element(key, 8).countAt(0, 4);
}

const char* CEventsManager::getEvent(u32 key, u32 event) const
{
    if (event >= getEventCount(key)) return nullptr;
    return Events.refAt(20).element(key, 8).arrayAt(0).textAt(4 * event);
}

namespace
{
const char* const InterpolationNames[] = {"Default", "Step", "Linear", nullptr};
} // namespace

const char* const* ISceneNodeAnimator::getStringsInternal(E_INTERPOLATION_MODE)
{
    return InterpolationNames;
}

ISceneNodeAnimator::ISceneNodeAnimator()
    : InterpolationMode(EIM_DEFAULT), BoundRoot(nullptr), Length(0), EventsManager(nullptr),
      Callback(FxEchoNotHandledEvents), UserData(nullptr)
{
}

ISceneNodeAnimator::~ISceneNodeAnimator()
{
    if (EventsManager) EventsManager->drop();
}

void ISceneNodeAnimator::setEventsManager(CEventsManager* manager)
{
    if (manager) manager->grab();
    if (EventsManager) EventsManager->drop();
    EventsManager = manager;
}

void ISceneNodeAnimator::setEventsCallback(EventsCallback callback, void* user)
{
    Callback = callback;
    UserData = user;
    if (EventsManager)
    {
        EventsManager->Callback = callback;
        EventsManager->UserData = user;
    }
}

void ISceneNodeAnimator::updateTime(u32 timeMs)
{
    scene::ITimelineController* timeline = getTimelineCtrl();
    if (!timeline) return;
    const s32 before = timeline->getTime();
    timeline->update(static_cast<s32>(timeMs));
    const s32 after = timeline->getTime();
    if (EventsManager && EventsManager->Callback && before != after)
    {
        deliverEvents(before, after);
        HasDelivered = true;
        DeliveredUpTo = after;
    }
}

// A key exactly at the previous position is delivered once only: when the previous update ended on it,
// it went out then (a frame landing on a key's time would otherwise fire its events twice); after a
// jump, or on the first update, it goes out now. After a wrap, the keys up to the clip's end come
// first, timed as if the clip had run on.
void ISceneNodeAnimator::deliverEvents(s32 before, s32 after) const
{
    const scene::ITimelineController* timeline = getTimelineCtrl();
    // The callback may replace the manager: the one that holds the record stays alive for the walk.
    CEventsManager* manager = EventsManager;
    manager->grab();
    const s64 start = timeline->getCurrentClipStart();
    const s64 end = timeline->getCurrentClipEnd();
    const u32 keys = manager->getKeyCount();
    const bool skipFirst = HasDelivered && DeliveredUpTo == before;
    const auto deliver = [&](s64 from, s64 to, s64 base)
    {
        for (u32 k = 0; k < keys; ++k)
        {
            const s64 key = manager->getKeyTime(k);
            if (key < from || key > to || (skipFirst && key == before)) continue;
            const u32 events = manager->getEventCount(k);
            for (u32 e = 0; e < events && manager->Callback; ++e)
            {
                const STriggeredEvent event = {static_cast<s32>(base - key), manager->getEvent(k, e)};
                manager->Callback(event, manager->UserData);
            }
        }
    };
    if (before < after)
        deliver(before, after, after);
    else
    {
        deliver(before, end, after + end - start);
        deliver(start, after, after);
    }
    manager->drop();
}

namespace
{
// Whether a channel of type `queried` may drive what a binding of type `bound` drives. Types the table
// has no set for (the texture-transform types, anything read from a file past it) are compatible with
// nothing.
bool compatibleTypes(s32 bound, s32 queried)
{
    return detail::IColladaSceneNodeAnimatorChannelType::isCompatible(bound, queried);
}

s32 findCompatible(const ISceneNodeAnimator& animator, const SChannel& channel)
{
    const char* uri = channel.getTargetName();
    if (!uri) return -1;
    const s32 type = channel.getType();
    const s32 count = animator.getTargetCount();
    for (s32 i = 0; i < count; ++i)
    {
        const SChannel bound(animator.getAnimationTrack(i));
        const char* name = bound.getTargetName();
        if (!name || std::strcmp(name, uri) != 0) continue;
        // A morph weight drives the weight of one morph target only: the sub-index decides.
        if (type == SChannel::ECT_MORPH_WEIGHT ? bound.getSubIndex() == channel.getSubIndex()
                                               : compatibleTypes(bound.getType(), type))
            return i;
    }
    return -1;
}
} // namespace

bool ISceneNodeAnimator::hasCompatibleTarget(const res::Ref& channel) const
{
    return findCompatible(*this, SChannel(channel)) >= 0;
}

bool ISceneNodeAnimator::setCompatibleTarget(const res::Ref& channel, void* target)
{
    const s32 i = findCompatible(*this, SChannel(channel));
    if (i < 0) return false;
    setTarget(i, target, nullptr);
    return true;
}

void ISceneNodeAnimator::setTarget(const char* uri, void* target)
{
    if (!uri) return;
    const s32 count = getTargetCount();
    for (s32 i = 0; i < count; ++i)
    {
        const char* bound = getBindURI(i);
        if (bound && std::strcmp(bound, uri) == 0)
        {
            setTarget(i, target, nullptr);
            return;
        }
    }
}
} // namespace collada
} // namespace ostrel
