// Scene construction of emitter instances (particle systems) and force instances.
#include "ostrel/collada/CColladaDatabase.h"
#include "ColladaRecords.h"

namespace ostrel
{
namespace collada
{
scene::ISceneNode* CColladaDatabase::constructEmitterNode(video::IVideoDriver* /*driver*/,
                                                          const res::Ref& /*instance*/,
                                                          CRootSceneNode* /*root*/) const
{
    // Particle systems have no classes yet: the instance builds nothing.
    return nullptr;
}
} // namespace collada
} // namespace ostrel
