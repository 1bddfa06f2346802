/*
 * Queues the animated node for deletion through the scene manager on each tick after a fixed time,
 * unless the manager's parameters mark editor mode.
 */
#include "ostrel/scene/CSceneNodeAnimatorDelete.h"
#include "ostrel/scene/CSceneManager.h"

namespace ostrel
{
namespace scene
{
CSceneNodeAnimatorDelete::CSceneNodeAnimatorDelete(CSceneManager* manager, u32 deleteTime)
    : DeleteTime(deleteTime), SceneManager(manager)
{
}

void CSceneNodeAnimatorDelete::animateNode(ISceneNode* node, u32 timeMs)
{
    // The comparison is strict, so a tick exactly at DeleteTime deletes nothing.
    if (!node || !SceneManager || timeMs <= DeleteTime) return;
    if (SceneManager->getParameters()->getBool("OSTREL_Editor")) return;
    SceneManager->addToDeletionQueue(node);
}

ISceneNodeAnimator* CSceneNodeAnimatorDelete::createClone()
{
    return new CSceneNodeAnimatorDelete(SceneManager, DeleteTime);
}
} // namespace scene
} // namespace ostrel
