#pragma once
// A node of a scene built from a scene file: an empty node that reads its UID, scope id, user property and
// rest transformation from its node record, and holds the file through its database handle.
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/scene/CEmptySceneNode.h"

namespace ostrel
{
namespace collada
{
class CSceneNode : public scene::CEmptySceneNode
{
public:
    // Node record fields: 0 UID, 4 name, 8 scope id, 12 position, 24 rotation (x, y, z, w), 40 scale,
    // 72 user property (a record whose first field is a text).
    CSceneNode(const CColladaDatabase& database, const res::Ref& node);
    ~CSceneNode() override;

    const char* getUID() const override;
    const char* getScopeID() const override;
    void* getUserProperty() const override;
    const char* getUserPropertyStr() const override;
    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_NODE; }
    // The record's position, rotation and scale again; with `recursive`, on every child too.
    void resetTransform(bool recursive) override;

    // The box of the meshes below: the transformed boxes of mesh, skinned-mesh and modular
    // skinned-mesh children, merged with those of scene-file node children; false (box unchanged) when
    // there are none.
    bool computeBoundingBox(core::aabbox3df& box) const;

    const CColladaDatabase& getDatabase() const { return Database; }
    const res::Ref& getNodeRecord() const { return Node; }

protected:
    CColladaDatabase Database;
    res::Ref Node;
};
} // namespace collada
} // namespace ostrel
