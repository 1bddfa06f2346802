/*
 * Default builders for the objects a database asks for: roots, nodes, billboards, cameras, lights,
 * geometry meshes, mesh nodes, materials and their renderers. Most of them create the matching
 * object with new from the database and one record. createMaterial first looks up a renderer
 * registered under the effect's name in the driver's renderer manager, and builds one only when
 * none is known. It then returns any material the root already holds under the material's id
 * before building a new one.
 */
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/collada/CBillboardSceneNode.h"
#include "ostrel/collada/CCameraSceneNode.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CLightSceneNode.h"
#include "ostrel/collada/CMesh.h"
#include "ostrel/collada/CMeshSceneNode.h"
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
    // 0xffff means no renderer is known; a record without an effect name takes the same path, so a
    // renderer is always built for it.
    const u16 known = effectName ? renderers.getId(effectName) : 0xffff;
    RendererPtr renderer = known != 0xffff ? RendererPtr(renderers.getRaw(known))
                                           : createMaterialRenderer(database, driver, effectRecord, root);
    const char* id = material.textAt(0);
    // The renderer is found or built before this cache check, so a cache hit still goes through
    // the renderer lookup or build.
    if (root && id)
        if (MaterialPtr cached = root->hasMaterial(id)) return cached;
    // The material's parameters start at offset 8 of its record; its id is at offset 0 and its
    // effect reference at 24.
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
scene::ISceneNode* CColladaFactory::createBillboard(const CColladaDatabase& database, const res::Ref& node)
{
    return new CBillboardSceneNode(database, node);
}

scene::ISceneNode* CColladaFactory::createCameraNode(const CColladaDatabase& database, const res::Ref& camera)
{
    return new CCameraSceneNode(database, camera);
}

scene::ISceneNode* CColladaFactory::createLight(const CColladaDatabase& database, const res::Ref& light)
{
    return new CLightSceneNode(database, light);
}

boost::intrusive_ptr<IMesh> CColladaFactory::createGeometry(const CColladaDatabase& database,
                                                            const res::Ref& geometry)
{
    // Meshes start without a reference; one whose records reach outside the file is refused (logged).
    return CMesh::create(database, geometry);
}

scene::ISceneNode* CColladaFactory::createMeshNode(const CColladaDatabase&,
                                                   const boost::intrusive_ptr<IMesh>& mesh, void*)
{
    // The node gets an empty record; the database and the user property are not used.
    return new CMeshSceneNode(mesh, res::Ref());
}
} // namespace collada
} // namespace ostrel
