/*
 * Wraps one node record of a resource file as an empty scene node whose name, UID, scope text,
 * user property and local transform are all read from fixed offsets of that record. The
 * constructor sets the name and loads the transform, and `resetTransform` can later restore the
 * stored transform, optionally over the whole subtree. `computeBoundingBox` merges the transformed
 * boxes of mesh children and recurses through child nodes of the same type.
 */
#include "ostrel/collada/CSceneNode.h"
#include "ostrel/collada/CResFile.h"

namespace ostrel
{
namespace collada
{
CSceneNode::CSceneNode(const CColladaDatabase& database, const res::Ref& node)
    : scene::CEmptySceneNode(-1), Database(database), Node(node)
{
    if (!Node) return;
    if (const char* name = Node.textAt(4)) setName(name);
    // Loads only this node's own transform from the record.
    resetTransform(false);
}

CSceneNode::~CSceneNode() {}

const char* CSceneNode::getUID() const
{
    const char* uid = Node.textAt(0);
    return uid ? uid : "";
}

const char* CSceneNode::getScopeID() const
{
    const char* scope = Node.textAt(8);
    return scope ? scope : "";
}

void* CSceneNode::getUserProperty() const
{
    const res::Ref property = Node.refAt(72);
    // Points straight into the file's bytes at the referenced offset, dropping the file data's
    // constness; an empty reference gives null.
    return property ? const_cast<u8*>(property.file->data() + property.offset) : nullptr;
}

const char* CSceneNode::getUserPropertyStr() const
{
    return Node.refAt(72).textAt(0);
}

void CSceneNode::resetTransform(bool recursive)
{
    if (Node)
    {
        // Ten consecutive 4-byte floats from offset 12: three for position, four for the
        // quaternion, three for scale.
        setPosition(core::vector3df(Node.f32At(12), Node.f32At(16), Node.f32At(20)));
        setRotation(core::quaternion(Node.f32At(24), Node.f32At(28), Node.f32At(32), Node.f32At(36)));
        setScale(core::vector3df(Node.f32At(40), Node.f32At(44), Node.f32At(48)));
    }
    if (!recursive) return;
    // Each child resets through its own virtual `resetTransform`, so the whole subtree is
    // restored.
    for (scene::ISceneNode& child : getChildren())
        child.resetTransform(true);
}

bool CSceneNode::computeBoundingBox(core::aabbox3df& box) const
{
    bool found = false;
    // The first part found replaces the caller's box instead of merging with it. For example,
    // children with boxes A then B leave `box` as A, then as A grown to hold B.
    auto merge = [&](const core::aabbox3df& part)
    {
        if (!found)
            box = part;
        else
            box.addInternalBox(part);
        found = true;
    };
    for (const scene::ISceneNode& child : getChildren())
    {
        const scene::E_SCENE_NODE_TYPE type = child.getType();
        if (type == scene::ESNT_COLLADA_SKIN_MESH || type == scene::ESNT_COLLADA_MESH ||
            type == scene::ESNT_COLLADA_MODULAR_SKIN_MESH)
            merge(child.getTransformedBoundingBox());
        else if (type == scene::ESNT_COLLADA_NODE)
        {
            core::aabbox3df part(-1, -1, -1, 1, 1, 1);
            // The type check makes the static cast valid. The unit box is only a starting value:
            // it is used only when the child's walk reports a mesh.
            if (static_cast<const CSceneNode&>(child).computeBoundingBox(part)) merge(part);
        }
    }
    // When no mesh lies below, the result is false and the caller's box is left as it was.
    return found;
}
} // namespace collada
} // namespace ostrel
