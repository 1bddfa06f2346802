#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/ISceneNodeAnimator.h"
#include "ostrel/video/ITexture.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace ostrel
{
namespace collada
{
namespace
{
void releaseCameraTargets(scene::ISceneNode* node)
{
    for (scene::ISceneNode& child : node->getChildren())
    {
        if (ITargetedCamera* camera = dynamic_cast<ITargetedCamera*>(&child)) camera->setTargetNode(nullptr);
        releaseCameraTargets(&child);
    }
}
} // namespace

// The registered nodes belong to the scene graph and may be freed while the root lives. The root hangs
// this watch on each of them the way animators bind to their targets: a node that goes lets go of it
// and leaves the registries, so no look-up or post-load step reaches a freed node.
class CRootSceneNode::CRegistryWatch : public scene::ISceneNodeAnimator
{
public:
    explicit CRegistryWatch(CRootSceneNode* root) : Root(root) {}
    void animateNode(scene::ISceneNode* /*node*/, u32 /*timeMs*/) override {}
    scene::ISceneNodeAnimator* createClone() override { return nullptr; }
    void onUnbind(scene::ISceneNode* node) override
    {
        if (Root) Root->forget(node);
    }

    CRootSceneNode* Root;
};

CRootLink::CRootLink(CRootSceneNode* root) : Shared(root ? root->Self : nullptr) {}

CRootSceneNode::CRootSceneNode(const CColladaDatabase& database)
    : CSceneNode(database, res::Ref()), PostLoaded(false), Watch(new CRegistryWatch(this)),
      Self(std::make_shared<CRootSceneNode*>(this))
{
    setAutomaticCulling(scene::EAC_OFF);
}

CRootSceneNode::~CRootSceneNode()
{
    // Meshes that outlive the root no longer reach back into it.
    *Self = nullptr;
    // A camera holds its target with a reference; one aiming at an ancestor of its own would keep both
    // alive for ever. The cameras still in the scene let go of their targets first.
    releaseCameraTargets(this);
    // The registered nodes, all alive here, drop the watch before the children go: one pass, where each
    // child going would search the lists, and those held elsewhere outlive the root without reporting
    // back to it. The lists are only cleared after this.
    Watch->Root = nullptr;
    for (const SParticleSystem& p : ParticleSystems)
        if (p.Node) p.Node->removeBindedAnimator(Watch);
    for (scene::ISceneNode* light : Lights)
        if (light) light->removeBindedAnimator(Watch);
    for (ITargetedCamera* camera : Cameras)
        if (scene::ISceneNode* node = dynamic_cast<scene::ISceneNode*>(camera))
            node->removeBindedAnimator(Watch);
    removeAll();
    IFLAnimations.clear();
    Lights.clear();
    for (scene::ISceneNode* light : KeptLights)
        light->drop();
    KeptLights.clear();
    Materials.clear();
    Cameras.clear();
    Morphs.clear();
    PendingSkins.clear();
    ParticleSystems.clear();
    Watch->drop();
}

const char* CRootSceneNode::getUID() const
{
    return Database.getFile() ? Database.getFile()->getName().c_str() : nullptr;
}

void CRootSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    CSceneNode::serializeAttributes(out, options);
    if (out) out->addString("Source", getUID() ? getUID() : "", false);
}

CRootSceneNode::MaterialPtr CRootSceneNode::getMaterial(u32 index) const
{
    return index < Materials.size() ? Materials[index].Material : MaterialPtr();
}

void CRootSceneNode::addParticleSystem(scene::ISceneNode* node, IRootAttachment* attachment)
{
    ParticleSystems.push_back({node, attachment});
    watch(node);
}

void CRootSceneNode::addLight(scene::ISceneNode* node)
{
    Lights.push_back(node);
    watch(node);
}

void CRootSceneNode::addCamera(ITargetedCamera* camera)
{
    Cameras.push_back(camera);
    watch(dynamic_cast<scene::ISceneNode*>(camera));
}

void CRootSceneNode::watch(scene::ISceneNode* node)
{
    // A node holds a bound animator once, however many registries name it.
    if (node && node != this) node->addBindedAnimator(Watch);
}

void CRootSceneNode::forget(scene::ISceneNode* node)
{
    ParticleSystems.erase(std::remove_if(ParticleSystems.begin(), ParticleSystems.end(),
                                         [node](const SParticleSystem& p) { return p.Node == node; }),
                          ParticleSystems.end());
    Lights.erase(std::remove(Lights.begin(), Lights.end(), node), Lights.end());
    Cameras.erase(std::remove_if(Cameras.begin(), Cameras.end(),
                                 [node](ITargetedCamera* c)
                                 { return dynamic_cast<scene::ISceneNode*>(c) == node; }),
                  Cameras.end());
}

void CRootSceneNode::removeMorphingMesh(IMorphingMeshPart* mesh)
{
    auto it = std::find(Morphs.begin(), Morphs.end(), mesh);
    if (it != Morphs.end()) Morphs.erase(it);
}

IMorphingMeshPart* CRootSceneNode::getMorphingMesh(const char* id) const
{
    if (!id) return nullptr;
    for (IMorphingMeshPart* m : Morphs)
        if (m && m->getId() && std::strcmp(m->getId(), id) == 0) return m;
    return nullptr;
}

void CRootSceneNode::attachSkin(IRootAttachment* skin)
{
    if (!skin) return;
    if (PostLoaded)
        skin->attach(this);
    else
        PendingSkins.push_back(skin);
}

void CRootSceneNode::removeSkin(IRootAttachment* skin)
{
    auto it = std::find(PendingSkins.begin(), PendingSkins.end(), skin);
    if (it != PendingSkins.end()) PendingSkins.erase(it);
}

void CRootSceneNode::keepLight(scene::ISceneNode* node)
{
    if (node) KeptLights.push_back(node);
}

scene::ISceneNode* CRootSceneNode::getLight(const char* uid) const
{
    for (scene::ISceneNode* light : Lights)
        if (light && light->getUID() == uid) return light;
    return nullptr;
}

scene::ISceneNode* CRootSceneNode::getParticleSystem(const char* uid) const
{
    if (!uid) return nullptr;
    for (const SParticleSystem& p : ParticleSystems)
        if (p.Node && strcasecmp(p.Node->getUID(), uid) == 0) return p.Node;
    return nullptr;
}

CRootSceneNode::MaterialPtr CRootSceneNode::hasMaterial(const char* id) const
{
    if (!id) return MaterialPtr();
    for (const SMaterialInfo& m : Materials)
    {
        const char* recordId = m.Record.textAt(0);
        if (recordId && std::strcmp(recordId, id) == 0) return m.Material;
    }
    return MaterialPtr();
}

CRootSceneNode::MaterialPtr CRootSceneNode::addMaterial(const res::Ref& record, const MaterialPtr& material)
{
    if (!material) return MaterialPtr();
    Materials.push_back({record, material, CColladaDatabase()});
    return material;
}

CRootSceneNode::MaterialPtr CRootSceneNode::addMaterial(const res::Ref& record, video::IVideoDriver* driver)
{
    if (!record) return MaterialPtr();
    MaterialPtr material = Database.constructMaterial(driver, record, this);
    if (!material) return material;
    Materials.push_back({record, material, CColladaDatabase()});
    CResFile* own = Database.getFile();
    if (CResFileManager::Inst && (!own || record.file != &own->getImage()))
        if (CResFile* source = CResFileManager::Inst->findLoaded(record.file))
            Materials.back().Source = CColladaDatabase(source, Database.getFactory());
    return material;
}

CRootSceneNode::MaterialPtr CRootSceneNode::getMaterial(const res::Ref& record, video::IVideoDriver* driver)
{
    if (MaterialPtr cached = hasMaterial(record.textAt(0))) return cached;
    return driver ? addMaterial(record, driver) : MaterialPtr();
}

CRootSceneNode::MaterialPtr CRootSceneNode::getMaterial(const char* name, video::IVideoDriver* driver)
{
    if (MaterialPtr cached = hasMaterial(name)) return cached;
    if (!driver) return MaterialPtr();
    u32 categories = CColladaDatabase::EC_MATERIAL;
    const res::Ref record = Database.find(name, categories);
    return record ? addMaterial(record, driver) : MaterialPtr();
}

void CRootSceneNode::addIFLAnimation(const res::Ref& animation, const MaterialPtr& material, u16 parameter)
{
    IFLAnimations[std::make_pair(animation.file, animation.offset)].push_back({material, parameter});
}

void CRootSceneNode::setIFLAnimationValue(const res::Ref& animation, video::ITexture* texture)
{
    const boost::intrusive_ptr<video::ITexture> value(texture);
    for (const SParameterInfo& p : IFLAnimations[std::make_pair(animation.file, animation.offset)])
        if (p.Material) p.Material->setParameter(p.Parameter, 0, value);
}

size_t CRootSceneNode::SCaseHash::operator()(const char* s) const
{
    size_t h = 1469598103934665603ull;
    for (; *s; ++s)
        h = (h ^ static_cast<size_t>(std::tolower(static_cast<unsigned char>(*s)))) * 1099511628211ull;
    return h;
}

bool CRootSceneNode::SCaseEqual::operator()(const char* a, const char* b) const
{
    return strcasecmp(a, b) == 0;
}

namespace
{
// Parent before children, so the first node of a scope id is the one a search finds.
template <class Index> void indexScopeIds(scene::ISceneNode* node, Index& index)
{
    if (const char* scope = node->getScopeID()) index.emplace(scope, node);
    for (scene::ISceneNode& child : node->getChildren())
        indexScopeIds(&child, index);
}
} // namespace

scene::ISceneNode* CRootSceneNode::findScopeNode(const char* scopeId)
{
    if (!scopeId) return nullptr;
    if (!ScopeIndex) return getSceneNodeFromScopeID(scopeId);
    auto found = ScopeIndex->find(scopeId);
    return found != ScopeIndex->end() ? found->second : nullptr;
}

void CRootSceneNode::onPostLoad()
{
    std::vector<IRootAttachment*> skins;
    skins.swap(PendingSkins);
    if (!skins.empty())
    {
        ScopeIndex.reset(new std::unordered_map<const char*, scene::ISceneNode*, SCaseHash, SCaseEqual>());
        indexScopeIds(this, *ScopeIndex);
    }
    for (IRootAttachment* skin : skins)
        skin->attach(this);
    // By position: a target let go of may free a registered node, which leaves its registries meanwhile.
    for (size_t i = 0; i < Cameras.size(); ++i)
    {
        ITargetedCamera* camera = Cameras[i];
        const char* target = camera ? camera->getTargetText() : nullptr;
        if (!target || !*target) continue;
        // The first character is the reference's mark; the rest is the node's UID. The root itself is no
        // target: the camera's reference on it would keep the whole scene alive.
        scene::ISceneNode* node = getSceneNodeFromUID(target + 1);
        camera->setTargetNode(node == this ? nullptr : node);
    }
    for (size_t i = 0; i < ParticleSystems.size(); ++i)
        if (IRootAttachment* attachment = ParticleSystems[i].Attachment) attachment->attach(this);
    updateAbsolutePosition(true);
    computeBoundingBox(Box);
    ScopeIndex.reset();
    setFlag(EF_BOX_STALE, true);
    PostLoaded = true;
}
} // namespace collada
} // namespace ostrel
