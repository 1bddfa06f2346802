#pragma once
// The overridable table of creation operations through which a scene-file database builds engine
// objects from its records; an application replaces single operations to get its own classes.
#include "ostrel/res/File.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
class ISceneNode;
}
namespace collada
{
class CColladaDatabase;
class CRootSceneNode;
class CSceneNode;
class IMesh;

class CColladaFactory
{
public:
    typedef boost::intrusive_ptr<video::CMaterialRenderer> RendererPtr;
    typedef boost::intrusive_ptr<video::CMaterial> MaterialPtr;

    virtual ~CColladaFactory() {}
    // The renderer of an effect record (SEffect); null when none can be built for the driver.
    virtual RendererPtr createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver,
                                               const res::Ref& effect, CRootSceneNode* root);
    // A material instance of a material record (SMaterial): the renderer is reused by effect name, the
    // root's instance of that name is returned when it has one.
    virtual MaterialPtr createMaterial(const CColladaDatabase& database, video::IVideoDriver* driver,
                                       const res::Ref& material, CRootSceneNode* root);
    // A new scene root (owned by the caller).
    virtual CRootSceneNode* createScene(const CColladaDatabase& database);
    // A new empty node named and placed from its record (one reference, owned by the caller).
    virtual CSceneNode* createNode(const CColladaDatabase& database, const res::Ref& node);
    // The node of a node record with a billboard record.
    virtual scene::ISceneNode* createBillboard(const CColladaDatabase& database, const res::Ref& node);
    virtual scene::ISceneNode* createCameraNode(const CColladaDatabase& database, const res::Ref& camera);
    virtual scene::ISceneNode* createLight(const CColladaDatabase& database, const res::Ref& light);
    // The mesh of a geometry record of kind 0.
    virtual boost::intrusive_ptr<IMesh> createGeometry(const CColladaDatabase& database,
                                                       const res::Ref& geometry);
    // A node drawing a mesh; the user property is the node record's, unused by the default.
    virtual scene::ISceneNode* createMeshNode(const CColladaDatabase& database,
                                              const boost::intrusive_ptr<IMesh>& mesh, void* userProperty);

    // -- Controllers: skinned, morphing and modular skinned meshes and their nodes.
    // The mesh of a skin controller record (SController of kind 0).
    virtual boost::intrusive_ptr<IMesh> createSkin(const CColladaDatabase& database, const res::Ref& controller,
                                                   CRootSceneNode* root);
    // The mesh of a morph controller record (kind 1).
    virtual boost::intrusive_ptr<IMesh> createMorph(const CColladaDatabase& database, const res::Ref& controller,
                                                    CRootSceneNode* root);
    // The mesh of a modular-skin instance record.
    virtual boost::intrusive_ptr<IMesh> createModularSkin(const CColladaDatabase& database,
                                                          const res::Ref& instance, CRootSceneNode* root);
    virtual scene::ISceneNode* createSkinNode(const CColladaDatabase& database,
                                              const boost::intrusive_ptr<IMesh>& mesh, void* userProperty);
    virtual scene::ISceneNode* createModularSkinNode(const CColladaDatabase& database,
                                                     const boost::intrusive_ptr<IMesh>& mesh, void* userProperty);

    // -- Particle systems.
    // The particle-system node of an emitter record, with the force names of its instance.
    virtual scene::ISceneNode* createParticleSystem(const CColladaDatabase& database, const res::Ref& emitter,
                                                    const res::Ref& forceNames, CRootSceneNode* root);

    // -- Force nodes.
    // The force node of a force record (SForce) of kind 0, 1 or 2.
    virtual scene::ISceneNode* createParticleSystemGravityForce(const CColladaDatabase& database,
                                                                const res::Ref& force);
    virtual scene::ISceneNode* createParticleSystemWindForce(const CColladaDatabase& database, const res::Ref& force);
    virtual scene::ISceneNode* createParticleSystemDeflectorForce(const CColladaDatabase& database,
                                                                  const res::Ref& force);

    // -- Animations and the file's animator.
    // An animation object; the engine has none of its own (null).
    virtual class CAnimationTrack* createAnimation() { return nullptr; }
    // The animator of a file; `clips` is the root record's clip field (count at 0, clips at 4).
    virtual class CSceneNodeAnimator* createAnimator(const CColladaDatabase& database, const res::Ref& clips);

};
} // namespace collada
} // namespace ostrel
