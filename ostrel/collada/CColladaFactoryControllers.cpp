// The factory's defaults for controller meshes and their nodes.
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/collada/IMesh.h"

namespace ostrel
{
namespace collada
{
boost::intrusive_ptr<IMesh> CColladaFactory::createSkin(const CColladaDatabase&, const res::Ref&, CRootSceneNode*)
{
    return nullptr;
}

boost::intrusive_ptr<IMesh> CColladaFactory::createMorph(const CColladaDatabase&, const res::Ref&, CRootSceneNode*)
{
    return nullptr;
}

boost::intrusive_ptr<IMesh> CColladaFactory::createModularSkin(const CColladaDatabase&, const res::Ref&,
                                                               CRootSceneNode*)
{
    return nullptr;
}

scene::ISceneNode* CColladaFactory::createSkinNode(const CColladaDatabase&, const boost::intrusive_ptr<IMesh>&,
                                                   void*)
{
    return nullptr;
}

scene::ISceneNode* CColladaFactory::createModularSkinNode(const CColladaDatabase&,
                                                          const boost::intrusive_ptr<IMesh>&, void*)
{
    return nullptr;
}
} // namespace collada
} // namespace ostrel
