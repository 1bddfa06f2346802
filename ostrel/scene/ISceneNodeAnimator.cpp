#include "ostrel/scene/ISceneNodeAnimator.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/ITimelineController.h"

namespace ostrel
{
namespace scene
{
ISceneNodeAnimator::~ISceneNodeAnimator()
{
    if (TimelineCtrl) TimelineCtrl->drop();
}

// Without a timeline there are no clips: asking for one is answered as "not found" and logged,
// rather than reaching through a null controller.
bool ISceneNodeAnimator::setAnimationClip(s32 index)
{
    if (!TimelineCtrl)
    {
        os::Printer::log("Animator has no timeline controller; clip not set", ELL_WARNING);
        return false;
    }
    return TimelineCtrl->setClip(index);
}

bool ISceneNodeAnimator::setAnimationClip(const char* name)
{
    if (!TimelineCtrl)
    {
        os::Printer::log("Animator has no timeline controller; clip not set", name, ELL_WARNING);
        return false;
    }
    return TimelineCtrl->setClip(name);
}

s32 ISceneNodeAnimator::getAnimationClipIndex(const char* name)
{
    return TimelineCtrl ? TimelineCtrl->getClipIndex(name) : -1;
}

void ISceneNodeAnimator::setTimelineCtrl(ITimelineController* controller)
{
    if (controller) controller->grab();
    if (TimelineCtrl) TimelineCtrl->drop();
    TimelineCtrl = controller;
}
} // namespace scene
} // namespace ostrel
