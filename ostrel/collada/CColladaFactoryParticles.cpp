// The factory's defaults for particle systems and force nodes.
#include "ostrel/collada/CColladaFactory.h"

namespace ostrel
{
namespace collada
{
scene::ISceneNode* CColladaFactory::createParticleSystem(const CColladaDatabase&, const res::Ref&, const res::Ref&,
                                                         CRootSceneNode*)
{
    return nullptr;
}

scene::ISceneNode* CColladaFactory::createParticleSystemGravityForce(const CColladaDatabase&, const res::Ref&)
{
    return nullptr;
}

scene::ISceneNode* CColladaFactory::createParticleSystemWindForce(const CColladaDatabase&, const res::Ref&)
{
    return nullptr;
}

scene::ISceneNode* CColladaFactory::createParticleSystemDeflectorForce(const CColladaDatabase&, const res::Ref&)
{
    return nullptr;
}
} // namespace collada
} // namespace ostrel
