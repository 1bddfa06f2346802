#pragma once
// The root of a scene built from a scene file, and its registry: materials, lights, cameras, particle
// systems, morphing meshes, the skins waiting for the scene to be complete and the image-list animations
// of its materials, found by identifier while the scene is built and when animators bind.
#include "ostrel/collada/CSceneNode.h"
#include "ostrel/video/CMaterial.h"
#include <boost/intrusive_ptr.hpp>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ostrel
{
namespace video
{
class ITexture;
class IVideoDriver;
} // namespace video
namespace collada
{
class CRootSceneNode;

// A part that joins the scene once it is complete: a skin attaches to its joints, a particle system
// binds its force nodes.
class IRootAttachment
{
public:
    virtual ~IRootAttachment() {}
    virtual void attach(CRootSceneNode* root) = 0;
};

// A scene-file camera, as the root binds its target: the camera record's target text (one leading
// character, then a node UID; empty for none) and the node it looks at.
class ITargetedCamera
{
public:
    virtual ~ITargetedCamera() {}
    virtual const char* getTargetText() const = 0;
    // The camera takes a reference on the new target and releases the one it had.
    virtual void setTargetNode(scene::ISceneNode* node) = 0;
};

// A pointer to a root that turns null once the root is destroyed, for parts that may outlive it (a mesh
// still held elsewhere) and must not reach back into it then.
class CRootLink
{
public:
    CRootLink() {}
    CRootLink(CRootSceneNode* root);
    CRootSceneNode* get() const { return Shared ? *Shared : nullptr; }
    CRootSceneNode* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::shared_ptr<CRootSceneNode*> Shared;
};

// A morphing mesh, found by its id.
class IMorphingMeshPart
{
public:
    virtual ~IMorphingMeshPart() {}
    virtual const char* getId() const = 0;
};

class CRootSceneNode : public CSceneNode
{
public:
    typedef boost::intrusive_ptr<video::CMaterial> MaterialPtr;

    explicit CRootSceneNode(const CColladaDatabase& database);
    ~CRootSceneNode() override;

    scene::E_SCENE_NODE_TYPE getType() const override { return scene::ESNT_COLLADA_ROOT; }
    // The scene file's name (its cache key), or null without a file.
    const char* getUID() const override;
    bool onRegisterSceneNode() override { return true; }
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    u32 getMaterialCount() const override { return static_cast<u32>(Materials.size()); }
    MaterialPtr getMaterial(u32 index) const override;

    // Registries; the nodes belong to the scene graph, the root only points at them. A registered node
    // that is freed while the root lives leaves its registries.
    void addParticleSystem(scene::ISceneNode* node, IRootAttachment* attachment);
    void addLight(scene::ISceneNode* node);
    void addCamera(ITargetedCamera* camera);
    void addMorphingMesh(IMorphingMeshPart* mesh) { Morphs.push_back(mesh); }
    void removeMorphingMesh(IMorphingMeshPart* mesh);
    IMorphingMeshPart* getMorphingMesh(const char* id) const;
    // Attached at once after onPostLoad, kept until then.
    void attachSkin(IRootAttachment* skin);
    // A pending skin destroyed before the scene is complete leaves the list.
    void removeSkin(IRootAttachment* skin);
    // Takes over the caller's reference on a light node that lives outside the scene graph (a light that
    // only a material parameter names); it is released with the root.
    void keepLight(scene::ISceneNode* node);
    // The light whose UID is that very text (a pointer into the file, not an equal text).
    scene::ISceneNode* getLight(const char* uid) const;
    // The particle-system node of that UID, letter case ignored.
    scene::ISceneNode* getParticleSystem(const char* uid) const;

    // Materials by their record's id (byte comparison); registered with their record.
    MaterialPtr hasMaterial(const char* id) const;
    MaterialPtr addMaterial(const res::Ref& record, const MaterialPtr& material);
    // Builds a new instance of the record through the database's constructMaterial and registers it;
    // null when none can be built.
    MaterialPtr addMaterial(const res::Ref& record, video::IVideoDriver* driver);
    // The registered instance of the record's id; without one and with a driver, a new one (addMaterial).
    MaterialPtr getMaterial(const res::Ref& record, video::IVideoDriver* driver = nullptr);
    // The same by name: the material record of that id in the scene's file.
    MaterialPtr getMaterial(const char* name, video::IVideoDriver* driver);

    // Image-list animations: each texture parameter that uses one, set when the frame changes.
    void addIFLAnimation(const res::Ref& animation, const MaterialPtr& material, u16 parameter);
    void setIFLAnimationValue(const res::Ref& animation, video::ITexture* texture);

    // Once the scene is built: pending skins attach, cameras find their targets, particle systems bind,
    // transformations and the bounding box are brought up to date.
    void onPostLoad();
    bool isPostLoaded() const { return PostLoaded; }
    // The node a scope-id search from the root finds (letter case ignored). While onPostLoad completes
    // the scene, whose tree does not change meanwhile, from an index built once, so that many skins do
    // not each walk the whole tree for their joints.
    scene::ISceneNode* findScopeNode(const char* scopeId);

private:
    friend class CRootLink;
    class CRegistryWatch;
    void watch(scene::ISceneNode* node);
    void forget(scene::ISceneNode* node);

    struct SMaterialInfo
    {
        res::Ref Record;
        MaterialPtr Material;
        // The file of a record from another scene file, kept loaded while the record is registered.
        CColladaDatabase Source;
    };
    struct SParameterInfo
    {
        MaterialPtr Material;
        u16 Parameter;
    };
    struct SParticleSystem
    {
        scene::ISceneNode* Node;
        IRootAttachment* Attachment;
    };

    std::vector<SParticleSystem> ParticleSystems;
    std::vector<IRootAttachment*> PendingSkins;
    std::vector<IMorphingMeshPart*> Morphs;
    std::vector<ITargetedCamera*> Cameras;
    std::vector<SMaterialInfo> Materials;
    std::vector<scene::ISceneNode*> Lights;
    std::vector<scene::ISceneNode*> KeptLights;
    std::map<std::pair<const res::File*, u32>, std::vector<SParameterInfo>> IFLAnimations;
    bool PostLoaded;
    CRegistryWatch* Watch;
    std::shared_ptr<CRootSceneNode*> Self;
    struct SCaseHash
    {
        size_t operator()(const char* s) const;
    };
    struct SCaseEqual
    {
        bool operator()(const char* a, const char* b) const;
    };
    std::unique_ptr<std::unordered_map<const char*, scene::ISceneNode*, SCaseHash, SCaseEqual>> ScopeIndex;
};
} // namespace collada
} // namespace ostrel
