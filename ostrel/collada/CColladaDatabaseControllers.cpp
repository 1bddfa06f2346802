// Scene construction of controller instances: skinned, morphing and modular skinned meshes.
#include "ostrel/collada/CColladaDatabase.h"
#include "ColladaRecords.h"
#include "ostrel/collada/IMesh.h"

namespace ostrel
{
namespace collada
{
boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(const res::Ref& /*controller*/,
                                                                  CRootSceneNode* /*root*/) const
{
    // No controller mesh classes yet.
    return nullptr;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(const char* id, CRootSceneNode* root) const
{
    return constructController(detail::findId(getRoot(), 84, 12, id, 4), root);
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* /*driver*/,
                                                                  const res::Ref& /*instance*/,
                                                                  CRootSceneNode* /*root*/,
                                                                  bool /*perFrameBuffers*/) const
{
    return nullptr;
}

scene::ISceneNode* CColladaDatabase::constructControllerNode(video::IVideoDriver* /*driver*/,
                                                             const res::Ref& /*instance*/,
                                                             CRootSceneNode* /*root*/, void* /*userProperty*/) const
{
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
