// Scene construction of force instances.
#include "ostrel/collada/CColladaDatabase.h"
#include "ColladaRecords.h"

namespace ostrel
{
namespace collada
{
scene::ISceneNode* CColladaDatabase::constructForceNode(const res::Ref& /*instance*/) const
{
    // Force nodes have no classes yet: the instance builds nothing.
    return nullptr;
}
} // namespace collada
} // namespace ostrel
