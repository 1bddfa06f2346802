// Scene construction of controller instances: skinned, morphing and modular skinned meshes.
#include "ostrel/collada/CColladaDatabase.h"
#include "ColladaRecords.h"

namespace ostrel
{
namespace collada
{
scene::ISceneNode* CColladaDatabase::constructControllerNode(video::IVideoDriver* /*driver*/,
                                                             const res::Ref& /*instance*/,
                                                             CRootSceneNode* /*root*/, void* /*userProperty*/) const
{
    // Controllers have no mesh classes yet: the instance builds nothing.
    return nullptr;
}

scene::ISceneNode* CColladaDatabase::constructModularSkinNode(video::IVideoDriver* /*driver*/,
                                                              const res::Ref& /*instance*/,
                                                              CRootSceneNode* /*root*/, void* /*userProperty*/) const
{
    return nullptr;
}
} // namespace collada
} // namespace ostrel
