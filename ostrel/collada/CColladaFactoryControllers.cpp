// The factory's defaults for controller meshes and their nodes.
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/collada/CModularSkinnedMesh.h"
#include "ostrel/collada/CModularSkinnedMeshSceneNode.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CSkinnedMesh.h"
#include "ostrel/collada/CSkinnedMeshSceneNode.h"

namespace ostrel
{
namespace collada
{
boost::intrusive_ptr<IMesh> CColladaFactory::createSkin(const CColladaDatabase& database,
                                                        const res::Ref& controller, CRootSceneNode* root)
{
    // Held by an intrusive pointer at once, so when isValid fails, returning null drops the
    // reference taken here.
    boost::intrusive_ptr<CSkinnedMesh> mesh(new CSkinnedMesh(database, controller, root));
    return mesh->isValid() ? mesh : nullptr;
}

boost::intrusive_ptr<IMesh> CColladaFactory::createMorph(const CColladaDatabase& database,
                                                         const res::Ref& controller, CRootSceneNode* root)
{
    // Same rule as for skins: an invalid morph mesh yields null.
    boost::intrusive_ptr<CMorphingMesh> mesh(new CMorphingMesh(database, controller, root));
    return mesh->isValid() ? mesh : nullptr;
}

boost::intrusive_ptr<IMesh> CColladaFactory::createModularSkin(const CColladaDatabase& database,
                                                               const res::Ref& instance, CRootSceneNode* root)
{
    // Built from the instance rather than from a controller record, and returned without the
    // validity check that skins and morphs get.
    return new CModularSkinnedMesh(database, instance, root, -1, true, nullptr);
}

scene::ISceneNode* CColladaFactory::createSkinNode(const CColladaDatabase&,
                                                   const boost::intrusive_ptr<IMesh>& mesh, void*)
{
    // Skin nodes get an empty record; the database and the user property are not used.
    return new CSkinnedMeshSceneNode(mesh, res::Ref());
}

scene::ISceneNode* CColladaFactory::createModularSkinNode(const CColladaDatabase&,
                                                          const boost::intrusive_ptr<IMesh>& mesh, void*)
{
    // Modular skin nodes likewise get an empty record and ignore the database and the user
    // property.
    return new CModularSkinnedMeshSceneNode(mesh, res::Ref());
}
} // namespace collada
} // namespace ostrel
