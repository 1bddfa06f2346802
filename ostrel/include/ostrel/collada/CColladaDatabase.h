#pragma once
// A handle on one loaded scene file and the factory that builds engine objects from its records. Every
// object built from a file keeps a copy, so the file stays loaded while anything built from it lives.
#include "ostrel/collada/CColladaFactory.h"
#include "ostrel/collada/SAnimation.h"
#include "ostrel/res/File.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
class CMaterialRendererManager;
} // namespace video
namespace collada
{
class CResFile;
class CAnimationTrack;
class IAnimationTrackEx;

class CColladaDatabase
{
public:
    // Record categories of find, searched in this order.
    enum E_CATEGORY : u32
    {
        EC_ANIMATION = 1,
        EC_ANIMATION_CLIP = 2,
        EC_IMAGE = 4,
        EC_EFFECT = 8,
        EC_MATERIAL = 16,
        EC_GEOMETRY = 32,
        EC_CONTROLLER = 64,
        EC_VISUAL_SCENE = 128
    };
    // Deepest nesting of node records built; most nodes of one tree.
    enum : u32
    {
        MaxNodeDepth = 64,
        // Most nodes built for one node record and everything below it (the game's scenes hold a few
        // hundred; a file naming a subtree over and over must not build without end).
        MaxTreeNodes = 8192
    };

    CColladaDatabase() : File(nullptr), Factory(nullptr) {}
    // The file through the cache (loaded on a miss); no file when it cannot be had.
    CColladaDatabase(const char* fileName, CColladaFactory* factory);
    explicit CColladaDatabase(CResFile* file, CColladaFactory* factory = nullptr);
    // A copy always takes its own reference, which the destructor releases.
    CColladaDatabase(const CColladaDatabase& other);
    CColladaDatabase& operator=(const CColladaDatabase& other);
    // Releases the file; when the cache unloads unused files and only the cache still holds it, the
    // file is unloaded.
    ~CColladaDatabase();

    CResFile* getFile() const { return File; }
    CColladaFactory* getFactory() const { return Factory; }
    res::Ref getRoot() const;
    const char* getVersion() const;
    // The i-th animation, geometry or controller record; null for an index at or past the count.
    res::Ref getAnimation(u32 i) const;
    res::Ref getGeometry(u32 i) const;
    res::Ref getController(u32 i) const;
    // The first record whose id equals `id` among the categories set in `categories` (searched in the
    // order of E_CATEGORY); `categories` becomes the one found. Null, `categories` unchanged, when none.
    res::Ref find(const char* id, u32& categories) const;

    // The renderer of the effect of that id, built by the factory; null when the file lacks it or the
    // driver has no profile for it.
    CColladaFactory::RendererPtr constructEffect(video::IVideoDriver* driver, const char* name,
                                                 CRootSceneNode* root) const;

    // A new scene root (owned by the caller) holding the file's visual scenes; null without a file.
    CRootSceneNode* constructScene(video::IVideoDriver* driver) const;
    CRootSceneNode* constructVisualScene(video::IVideoDriver* driver, const res::Ref& scene,
                                         CRootSceneNode* root) const;
    // The node of a node record with its instances, then its child nodes (one reference, the caller's).
    scene::ISceneNode* constructNode(video::IVideoDriver* driver, const res::Ref& node,
                                     CRootSceneNode* root) const;
    // The mesh of a geometry instance with its materials bound; null when the geometry is missing.
    boost::intrusive_ptr<IMesh> constructGeometry(video::IVideoDriver* driver, const res::Ref& instance,
                                                  CRootSceneNode* root) const;
    // The scene of a file through the cache, built by `factory`; the file stays cached while it is built.
    static CRootSceneNode* constructScene(video::IVideoDriver* driver, const char* fileName,
                                          CColladaFactory* factory);

    // -- Controllers: skinned, morphing and modular skinned meshes.
    // The mesh of a controller record: a skin (kind 0) handed to the root's attachSkin, a morph (kind 1)
    // to its addMorphingMesh; null for other kinds.
    boost::intrusive_ptr<IMesh> constructController(const res::Ref& controller, CRootSceneNode* root) const;
    boost::intrusive_ptr<IMesh> constructController(const char* id, CRootSceneNode* root) const;
    // The controller an instance names, with the instance's materials bound and the mesh initialised.
    boost::intrusive_ptr<IMesh> constructController(video::IVideoDriver* driver, const res::Ref& instance,
                                                    CRootSceneNode* root, bool perFrameBuffers) const;
    // The mesh a controller's source url ("#" then an id) names: a geometry of kind 0, else a
    // controller; null when neither is found.
    boost::intrusive_ptr<IMesh> constructSourceMesh(const char* url, CRootSceneNode* root) const;
    // The mesh of a geometry record of kind 0 (a morph target); null for other kinds.
    boost::intrusive_ptr<IMesh> constructTargetGeometry(const res::Ref& geometry) const;
    // Controllers whose sources name controllers are built inside one another; a file's chain of them
    // is cut at this depth, so a controller that names itself ends.
    enum : u32
    {
        MaxControllerDepth = 16
    };

    // -- Particle systems.
    // The particle-system node of an emitter instance with its materials, or null.
    scene::ISceneNode* constructEmitter(const res::Ref& instance, video::IVideoDriver* driver,
                                        CRootSceneNode* root) const;

    // -- Force nodes.

    // -- Animation tracks.
    // A new track object (one reference, the caller's) for an animation, its class chosen by the type
    // of its first channel; null for a type without a track class, a material parameter of a value
    // layout without a family, or an animation without keys.
    CAnimationTrack* constructAnimation(const SAnimation& animation) const;
    // The stateless family of a channel's type, or of an animation's first channel; null for none.
    static IAnimationTrackEx* getAnimationTrackEx(const SChannel& channel);
    static IAnimationTrackEx* getAnimationTrackEx(const SAnimation& animation);
    // The first animation whose first channel drives `target` with a matching type: 5 and 9 match
    // each other, 1 to 4 each other, 256 every texture-transform type; any other type matches the same
    // type with the same sub-index.
    res::Ref getAnimation(const char* target, SChannel::Type type, u8 subIndex) const;

    // -- The file's animator.
    // The animator of the file's animations, image-file lists and events (one reference, the caller's);
    // null when the file has none of them.
    class CSceneNodeAnimator* constructAnimator() const;

    // -- Geometry and materials of other files, lights.
    // The mesh of a geometry record of kind 0, built by the factory; null for other kinds.
    boost::intrusive_ptr<IMesh> constructGeometry(const res::Ref& geometry) const;
    boost::intrusive_ptr<IMesh> constructGeometry(const char* id) const;
    // The geometry `id` of another scene file, named relative to this file's folder and built by the
    // default factory; the mesh keeps that file loaded. Null (logged) when the file or geometry is missing.
    boost::intrusive_ptr<IMesh> constructGeometry(const char* fileName, const char* id) const;
    // The light node of the light record `id` (no "#"), registered with the root; the root's registry
    // holds no reference, the node is the caller's to add to the scene. Null when there is no such light.
    scene::ISceneNode* constructLight(const char* id, CRootSceneNode* root) const;
    // A material instance of a material record, built by the factory with this file's folder as the
    // working folder, so that relative names resolve from it.
    CColladaFactory::MaterialPtr constructMaterial(video::IVideoDriver* driver, const res::Ref& material,
                                                   CRootSceneNode* root) const;
    // The material record a binding names in another scene file ("#" and its id), through the cache;
    // `holder` receives that file, with a reference the caller releases. Null when either is missing.
    res::Ref findExternalMaterial(const char* fileName, const char* url, CColladaDatabase& holder) const;

    // Builds the driver's built-in material types from the effects of a default-effects file; false
    // when the file cannot be had. Installed as the material system's reader by the file manager.
    static bool readBuiltInTypes(video::CMaterialRendererManager& manager, const char* fileName);

    // The factory of the engine's own classes.
    static CColladaFactory DefaultFactory;

private:
    void release();
    // The factory set for this database, else the engine's own.
    CColladaFactory& factory() const { return Factory ? *Factory : DefaultFactory; }
    // The child node of one instance entry of a node record, by kind (null when it builds nothing).
    scene::ISceneNode* constructControllerNode(video::IVideoDriver* driver, const res::Ref& instance,
                                               CRootSceneNode* root, void* userProperty) const;
    scene::ISceneNode* constructModularSkinNode(video::IVideoDriver* driver, const res::Ref& instance,
                                                CRootSceneNode* root, void* userProperty) const;
    scene::ISceneNode* constructEmitterNode(video::IVideoDriver* driver, const res::Ref& instance,
                                            CRootSceneNode* root) const;
    scene::ISceneNode* constructForceNode(const res::Ref& instance) const;
    // Binds the material bindings of a geometry or controller instance to the mesh's buffers (binding j
    // to buffer j).
    void bindMaterials(video::IVideoDriver* driver, const res::Ref& instance, CRootSceneNode* root,
                       IMesh* mesh) const;

    CResFile* File;
    CColladaFactory* Factory;
};
} // namespace collada
} // namespace ostrel
