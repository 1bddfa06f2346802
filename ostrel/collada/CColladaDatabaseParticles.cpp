// Scene construction of emitter instances (particle systems) and force instances.
#include "ostrel/collada/CColladaDatabase.h"
#include "ColladaRecords.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CRootSceneNode.h"

namespace ostrel
{
namespace collada
{
namespace
{
// SCollada: 68 materials (64 bytes each), 92 emitters (144), 100 forces (16). SInstanceEmitter: the
// common instance head (4 url, 12 binding count, 16 bindings of 20 bytes with the material index at 8,
// 20 rendering layer), then at 24 the counted list of force references.
const u32 MaterialsAt = 68, MaterialStride = 64, EmittersAt = 92, EmitterStride = 144, ForcesAt = 100,
          ForceStride = 16, ForceNamesAt = 24;
} // namespace

scene::ISceneNode* CColladaDatabase::constructEmitter(const res::Ref& instance, video::IVideoDriver* driver,
                                                      CRootSceneNode* root) const
{
    const res::Ref fileRoot = getRoot();
    const res::Ref emitter = detail::findUrl(fileRoot, EmittersAt, EmitterStride, instance.textAt(4));
    if (!emitter) return nullptr;
    scene::ISceneNode* node = factory().createParticleSystem(*this, emitter, instance.at(ForceNamesAt), root);
    CParticleSystemSceneNode* system = dynamic_cast<CParticleSystemSceneNode*>(node);
    if (!system) return node;
    // Only the binding's index counts; an emitter's materials are always this file's.
    const u32 bindings = instance.u32At(12);
    const res::Ref materials = instance.refAt(16);
    const u32 fileMaterials = fileRoot.countAt(MaterialsAt, MaterialStride);
    for (u32 j = 0; j < bindings; ++j)
    {
        const res::Ref binding = materials.element(j, 20);
        if (!binding) break;
        const u32 index = binding.u32At(8);
        if (index >= fileMaterials) continue;
        const res::Ref record = fileRoot.arrayAt(MaterialsAt).element(index, MaterialStride);
        CColladaFactory::MaterialPtr material = factory().createMaterial(*this, driver, record, root);
        if (!material) continue;
        if (root) root->addMaterial(record, material);
        system->addMaterial(material);
    }
    return node;
}

scene::ISceneNode* CColladaDatabase::constructEmitterNode(video::IVideoDriver* driver,
                                                          const res::Ref& instance,
                                                          CRootSceneNode* root) const
{
    scene::ISceneNode* node = constructEmitter(instance, driver, root);
    if (!node) return nullptr;
    node->setRenderingLayer(instance.s32At(20));
    if (CParticleSystemSceneNode* system = dynamic_cast<CParticleSystemSceneNode*>(node)) system->init();
    return node;
}

scene::ISceneNode* CColladaDatabase::constructForceNode(const res::Ref& instance) const
{
    const res::Ref force = detail::findUrl(getRoot(), ForcesAt, ForceStride, instance.textAt(4));
    if (!force) return nullptr;
    switch (force.u32At(8))
    {
    case 0:
        return factory().createParticleSystemGravityForce(*this, force);
    case 1:
        return factory().createParticleSystemWindForce(*this, force);
    case 2:
        return factory().createParticleSystemDeflectorForce(*this, force);
    default:
        return nullptr;
    }
}
} // namespace collada
} // namespace ostrel
