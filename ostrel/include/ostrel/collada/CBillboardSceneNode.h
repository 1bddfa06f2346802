#pragma once
// A node of a scene file that turns to the active camera: freely, or about one axis only.
#include "ostrel/collada/CSceneNode.h"

namespace ostrel
{
namespace collada
{
class CBillboardSceneNode : public CSceneNode
{
public:
    // The node record's billboard record (node offset 76): 0 kind (2 turns about axis B only),
    // 4 mode (2 aligns with the camera's view plane, else faces the camera's position), 8 facing
    // axis A, 20 up axis B.
    CBillboardSceneNode(const CColladaDatabase& database, const res::Ref& node);
    ~CBillboardSceneNode() override {}

    void updateAbsolutePosition(bool updateChildren) override;
};
} // namespace collada
} // namespace ostrel
