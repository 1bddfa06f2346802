// The factory's defaults for particle systems and force nodes.
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/collada/CForceSceneNode.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"

namespace ostrel
{
namespace collada
{
// Always returns a new particle system node, never null.
scene::ISceneNode* CColladaFactory::createParticleSystem(const CColladaDatabase& database,
                                                         const res::Ref& emitter, const res::Ref& forceNames,
                                                         CRootSceneNode* root)
{
    CParticleSystemSceneNode* node = new CParticleSystemSceneNode(database, emitter, forceNames, root);
    // Initialised here, before constructEmitter adds the emitter's materials and
    // constructEmitterNode calls init on the node.
    node->initParticleSystem();
    return node;
}

scene::ISceneNode* CColladaFactory::createParticleSystemGravityForce(const CColladaDatabase& database,
                                                                     const res::Ref& force)
{
    // constructForceNode picks gravity, wind or deflector nodes from the force record's kind, 0, 1
    // or 2; each is built over the database and that record.
    return new particle_system::CGravityForceSceneNode(database, force);
}

scene::ISceneNode* CColladaFactory::createParticleSystemWindForce(const CColladaDatabase& database,
                                                                  const res::Ref& force)
{
    return new particle_system::CWindForceSceneNode(database, force);
}

scene::ISceneNode* CColladaFactory::createParticleSystemDeflectorForce(const CColladaDatabase& database,
                                                                       const res::Ref& force)
{
    return new particle_system::CDeflectorForceSceneNode(database, force);
}
} // namespace collada
} // namespace ostrel
