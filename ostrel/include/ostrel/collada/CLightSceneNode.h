#pragma once
// A light of a scene file: the engine light node filled from the light record.
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/scene/CLightSceneNode.h"

namespace ostrel
{
namespace collada
{
class CLightSceneNode : public scene::CLightSceneNode
{
public:
    // Light record: 0 id, 8 kind (0 ambient, 1 point, 2 spot, 3 directional), 12 colour bytes red,
    // green, blue, alpha, 16 intensity, 20 parameters (constant, linear and quadratic attenuation,
    // then for spot lights the outer cone angle and the falloff).
    CLightSceneNode(const CColladaDatabase& database, const res::Ref& light);
    ~CLightSceneNode() override {}

    const char* getUID() const override { return UID; }

private:
    const char* UID;
    CColladaDatabase Database;
    res::Ref Record;
};
} // namespace collada
} // namespace ostrel
