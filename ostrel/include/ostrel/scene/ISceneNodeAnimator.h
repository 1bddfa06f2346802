#pragma once
#include "ostrel/IEventReceiver.h"
#include "ostrel/IObject.h"
#include "ostrel/io/IAttributeExchangingObject.h"
#include "ostrel/scene/ESceneNodeTypes.h"

namespace ostrel
{
namespace scene
{
class ISceneNode;
class ITimelineController;

// Base of everything that changes a scene node over time. The node calls animateNode from its
// animation walk and onBind/onUnbind when the animator is attached and detached.
class ISceneNodeAnimator : public io::IAttributeExchangingObject, public IEventReceiver, public IObject
{
public:
    ISceneNodeAnimator() : TimelineCtrl(nullptr) {}
    ~ISceneNodeAnimator() override;

    virtual void animateNode(ISceneNode* node, u32 timeMs) = 0;
    virtual void updateTime(u32 /*timeMs*/) {}
    // A new animator with the same settings, with one reference for the caller, or null.
    virtual ISceneNodeAnimator* createClone() = 0;
    virtual bool isEventReceiverEnabled() const { return false; }
    bool onEvent(const SEvent& /*event*/) override { return false; }
    virtual E_SCENE_NODE_ANIMATOR_TYPE getType() const { return ESNAT_UNKNOWN; }
    virtual void onBind(ISceneNode* /*node*/) {}
    virtual void onUnbind(ISceneNode* /*node*/) {}
    // The clip operations answer false / -1 while no timeline controller is set.
    virtual bool setAnimationClip(s32 index);
    virtual bool setAnimationClip(const char* name);
    virtual s32 getAnimationClipIndex(const char* name);
    virtual void setTimelineCtrl(ITimelineController* controller);
    virtual const ITimelineController* getTimelineCtrl() const { return TimelineCtrl; }
    virtual ITimelineController* getTimelineCtrl() { return TimelineCtrl; }
    virtual u32 getLength() const { return 0; }
    virtual void computeAnimationValues(u32 /*timeMs*/) {}
    virtual void applyAnimationValues(u32 /*timeMs*/) {}

protected:
    ITimelineController* TimelineCtrl;
};
} // namespace scene
} // namespace ostrel
