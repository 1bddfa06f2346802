/*
 * A placeholder node with a fixed box and no culling, plus the scene manager's root node, which
 * hands attribute writing and reading to its scene manager.
 */
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CSceneManager.h"

namespace ostrel
{
namespace scene
{
CEmptySceneNode::CEmptySceneNode(s32 id) : ISceneNode(id), Box(-1, -1, -1, 1, 1, 1)
{
    setAutomaticCulling(EAC_OFF);
}

// The clone keeps the ID and copies the common members and the box.
ISceneNode* CEmptySceneNode::clone()
{
    CEmptySceneNode* copy = new CEmptySceneNode(ID);
    copy->cloneMembers(this);
    copy->Box = Box;
    return copy;
}

void CSceneManagerRootNode::serializeAttributes(io::IAttributes* out,
                                                io::SAttributeReadWriteOptions* options) const
{
    // Without a scene manager nothing is written or read.
    if (SceneManager) SceneManager->serializeAttributes(out, options);
}

void CSceneManagerRootNode::deserializeAttributes(io::IAttributes* in,
                                                  io::SAttributeReadWriteOptions* options)
{
    if (SceneManager) SceneManager->deserializeAttributes(in, options);
}
} // namespace scene
} // namespace ostrel
