#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMaterialRendererFromEffect.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace collada
{
CColladaFactory::RendererPtr CColladaFactory::createMaterialRenderer(const CColladaDatabase& database,
                                                                     video::IVideoDriver* driver,
                                                                     const res::Ref& effect,
                                                                     CRootSceneNode* root)
{
    return effect::createMaterialRenderer(database, driver, effect, root);
}

CColladaFactory::MaterialPtr CColladaFactory::createMaterial(const CColladaDatabase& database,
                                                             video::IVideoDriver* driver,
                                                             const res::Ref& material, CRootSceneNode* root)
{
    if (!driver || !material) return MaterialPtr();
    // Effects are built once per name, across every file.
    const res::Ref effectRecord = material.refAt(24);
    const char* effectName = effectRecord.textAt(0);
    video::CMaterialRendererManager& renderers = driver->getMaterialRendererManager();
    const u16 known = effectName ? renderers.getId(effectName) : 0xffff;
    RendererPtr renderer = known != 0xffff ? RendererPtr(renderers.getRaw(known))
                                           : createMaterialRenderer(database, driver, effectRecord, root);
    const char* id = material.textAt(0);
    if (root && id)
        if (MaterialPtr cached = root->hasMaterial(id)) return cached;
    return effect::createMaterial(database, driver, renderer, id, material.at(8), root);
}

CRootSceneNode* CColladaFactory::createScene(const CColladaDatabase& database)
{
    return new CRootSceneNode(database);
}

CSceneNode* CColladaFactory::createNode(const CColladaDatabase& database, const res::Ref& node)
{
    return new CSceneNode(database, node);
}
} // namespace collada
} // namespace ostrel
