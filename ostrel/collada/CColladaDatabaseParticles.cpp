// Scene construction of emitter instances (particle systems).
#include "ostrel/collada/CColladaDatabase.h"
#include "ColladaRecords.h"

namespace ostrel
{
namespace collada
{
scene::ISceneNode* CColladaDatabase::constructEmitter(const res::Ref& /*instance*/, video::IVideoDriver* /*driver*/,
                                                      CRootSceneNode* /*root*/) const
{
    // No particle-system classes yet.
    return nullptr;
}

scene::ISceneNode* CColladaDatabase::constructEmitterNode(video::IVideoDriver* /*driver*/,
                                                          const res::Ref& /*instance*/,
                                                          CRootSceneNode* /*root*/) const
{
    return nullptr;
}

scene::ISceneNode* CColladaDatabase::constructForceNode(const res::Ref& /*instance*/) const
{
    return nullptr;
}
} // namespace collada
} // namespace ostrel
