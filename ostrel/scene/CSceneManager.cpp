/*
 * Holds one scene graph and turns it into a frame. The constructor builds an unnamed root node,
 * the default mesh loader and the default node and animator factories. getMesh goes through the
 * mesh cache and then the loaders. drawAll runs each frame: registerSceneNodes walks the tree, and
 * each visible, unculled node that accepts registration calls registerNodeForRendering to queue
 * itself in one pass list. drawEntries then draws each list in a fixed pass order and empties it.
 * Nodes handed to addToDeletionQueue are only removed after drawing finishes, so a node can ask
 * for its own removal while the tree is being walked.
 */
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/ICursorControl.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CColladaBinaryFileLoader.h"
#include "ostrel/scene/CDefaultSceneNodeFactory.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CMeshCache.h"
#include "ostrel/scene/CSceneCollisionManager.h"
#include "ostrel/scene/IMeshLoader.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/IVideoDriver.h"
#include <algorithm>
#include <cstring>
#include <strings.h>

namespace ostrel
{
namespace scene
{
// Stats is static, so every scene manager adds to the same two counters; drawAll copies them into
// "calls" and "culled" and then resets them.
CSceneManager::SStats CSceneManager::Stats = {0, 0};

CSceneManager::CSceneManager(video::IVideoDriver* driver,
                             const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                             gui::ICursorControl* cursorControl, IMeshCache* meshCache,
                             gui::IGUIEnvironment* gui)
    : CurrentEntry{nullptr, nullptr}, CurrentEntrySortKey(0), NextEntry{nullptr, nullptr},
      NextEntrySortKey(0), CameraWorldPosition(0, 0, 0), CurrentRenderPass(ESNRP_NONE), SceneTime(0.f),
      Root(nullptr), Driver(driver), FileSystem(fileSystem), GUIEnvironment(gui),
      CursorControl(cursorControl), ActiveCamera(nullptr), AmbientLight(0.f, 0.f, 0.f, 0.f),
      Parameters(nullptr), MeshCache(meshCache), CollisionManager(nullptr), SceneFileDepth(0)
{
    // The root is put into RootList so it sits in a list, which registerSceneNodes needs of any
    // start node.
    Root = new CSceneManagerRootNode(-1);
    Root->setSceneManager(this);
    RootList.push_back(*Root);
    if (Driver) Driver->grab();
    if (CursorControl) CursorControl->grab();
    if (GUIEnvironment) GUIEnvironment->grab();
    // A cache that is passed in is grabbed, and a cache created here starts with its one
    // reference, so the single drop in the destructor balances both cases.
    if (MeshCache)
        MeshCache->grab();
    else
        MeshCache = new CMeshCache(Driver);
    CollisionManager = new CSceneCollisionManager(this, Driver);
    MeshLoaderList.push_back(new CColladaBinaryFileLoader(this, FileSystem));
    SceneNodeFactoryList.push_back(new CDefaultSceneNodeFactory(this, CursorControl, FileSystem));
    SceneNodeAnimatorFactoryList.push_back(new CDefaultSceneNodeAnimatorFactory(this, CursorControl));
}

CSceneManager::~CSceneManager()
{
    // Queued nodes are removed first, while the tree and the driver they may use still exist.
    clearDeletionList();
    if (CursorControl) CursorControl->drop();
    if (CollisionManager) CollisionManager->drop();
    if (GUIEnvironment) GUIEnvironment->drop();
    for (IMeshLoader* loader : MeshLoaderList)
        loader->drop();
    if (ActiveCamera) ActiveCamera->drop();
    ActiveCamera = nullptr;
    if (MeshCache) MeshCache->drop();
    for (ISceneNodeFactory* factory : SceneNodeFactoryList)
        factory->drop();
    for (ISceneNodeAnimatorFactory* factory : SceneNodeAnimatorFactoryList)
        factory->drop();
    // The root is unlinked from RootList before its last reference is dropped.
    RootList.clear();
    Root->drop();
    Root = nullptr;
    if (Driver) Driver->drop();
}

void CSceneManager::addExternalMeshLoader(IMeshLoader* loader)
{
    if (!loader) return;
    loader->grab();
    MeshLoaderList.push_back(loader);
}

void CSceneManager::addExternalSceneNodeFactory(ISceneNodeFactory* factory)
{
    if (!factory) return;
    factory->grab();
    SceneNodeFactoryList.push_back(factory);
}

void CSceneManager::addExternalSceneNodeAnimatorFactory(ISceneNodeAnimatorFactory* factory)
{
    if (!factory) return;
    factory->grab();
    SceneNodeAnimatorFactoryList.push_back(factory);
}

ISceneNodeFactory* CSceneManager::getSceneNodeFactory(u32 index) const
{
    // Any index past the end gives nullptr, not an error.
    return index < SceneNodeFactoryList.size() ? SceneNodeFactoryList[index] : nullptr;
}

ISceneNodeAnimatorFactory* CSceneManager::getSceneNodeAnimatorFactory(u32 index) const
{
    return index < SceneNodeAnimatorFactoryList.size() ? SceneNodeAnimatorFactoryList[index] : nullptr;
}

ISceneNode* CSceneManager::addSceneNode(const char* typeName, ISceneNode* parent)
{
    // Factories are tried newest first, so one added through addExternalSceneNodeFactory wins over
    // the default factory for a type name both know; the first non-null node is returned.
    for (size_t i = SceneNodeFactoryList.size(); i-- > 0;)
        if (ISceneNode* node = SceneNodeFactoryList[i]->addSceneNode(typeName, parent)) return node;
    return nullptr;
}

CSceneManager* CSceneManager::createNewSceneManager(bool cloneContent)
{
    // The new manager shares this one's driver, file system, cursor control, mesh cache and GUI
    // environment, each grabbed again by the constructor.
    CSceneManager* manager = new CSceneManager(Driver, FileSystem, CursorControl, MeshCache, GUIEnvironment);
    if (cloneContent)
    {
        // When cloning, the fresh root is unlinked and dropped and the cloned tree takes its
        // place, relinked into RootList so it can start a registration walk.
        ISceneNode* copy = Root->clone();
        manager->RootList.clear();
        manager->Root->drop();
        manager->Root = static_cast<CEmptySceneNode*>(copy);
        manager->Root->setSceneManager(manager);
        manager->RootList.push_back(*manager->Root);
    }
    return manager;
}

boost::intrusive_ptr<IAnimatedMesh> CSceneManager::getMesh(const char* fileName)
{
    if (!fileName) return nullptr;
    // The cache is keyed by the name exactly as given; only the extension test below uses the
    // lower-cased copy.
    if (boost::intrusive_ptr<IAnimatedMesh> cached = MeshCache->getMeshByFilename(fileName))
    {
        if (!cached->isExpired()) return cached;
        // What the cached mesh stood for is gone: the file is loaded again.
        MeshCache->removeMesh(cached);
    }
    // The file system hands the opened file over with its one reference.
    boost::intrusive_ptr<io::IReadFile> file(FileSystem ? FileSystem->createAndOpenFile(fileName) : nullptr,
                                             false);
    if (!file)
    {
        os::Printer::log("Could not load mesh, because file could not be opened.", fileName, ELL_ERROR);
        return nullptr;
    }
    // ASCII letters are lowered, so "Ship.DAE" and "ship.dae" pass the same extension test.
    core::stringc lowered(fileName);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    boost::intrusive_ptr<IAnimatedMesh> mesh;
    // Loaders are tried newest first, so external loaders take precedence over the built-in one; a
    // loader that accepts the extension but returns no mesh lets older loaders try.
    for (size_t i = MeshLoaderList.size(); i-- > 0;)
    {
        if (!MeshLoaderList[i]->isALoadableFileExtension(lowered.c_str())) continue;
        // Each attempt rewinds the file, since an earlier loader that failed may have read part of
        // it.
        file->seek(0, false);
        mesh = MeshLoaderList[i]->createMesh(file.get());
        if (mesh)
        {
            MeshCache->addMesh(fileName, mesh);
            break;
        }
    }
    if (mesh)
        os::Printer::log("Loaded mesh", fileName, ELL_INFORMATION);
    else
        os::Printer::log("Could not load mesh, file format seems to be unsupported", fileName, ELL_ERROR);
    return mesh;
}

ISceneNode* CSceneManager::getRootNode() const
{
    return Root;
}

void CSceneManager::setActiveCamera(ICameraSceneNode* camera)
{
    // The new camera is grabbed before the old one is dropped, so passing the current camera again
    // cannot free it.
    if (camera) camera->grab();
    if (ActiveCamera) ActiveCamera->drop();
    ActiveCamera = camera;
}

// ---- searches ----

ISceneNode* CSceneManager::getSceneNodeFromId(s32 id, ISceneNode* start)
{
    // Depth-first, parent before children, returning the first match; start itself is tested too.
    if (!start) start = Root;
    if (start->getID() == id) return start;
    for (ISceneNode& child : start->getChildren())
        if (ISceneNode* found = getSceneNodeFromId(id, &child)) return found;
    return nullptr;
}

ISceneNode* CSceneManager::getSceneNodeFromName(const char* name, ISceneNode* start)
{
    if (!start) start = Root;
    if (!name) return nullptr;
    // Names compare without regard to case, so "Door" matches "door".
    if (strcasecmp(start->getName(), name) == 0) return start;
    for (ISceneNode& child : start->getChildren())
        if (ISceneNode* found = getSceneNodeFromName(name, &child)) return found;
    return nullptr;
}

ISceneNode* CSceneManager::getSceneNodeFromUID(const char* uid, ISceneNode* start)
{
    // The node's own lookup does the search, starting at start or at the root.
    return (start ? start : Root)->getSceneNodeFromUID(uid);
}

ISceneNode* CSceneManager::getSceneNodeFromType(E_SCENE_NODE_TYPE type, ISceneNode* start)
{
    if (!start) start = Root;
    // ESNT_ANY matches at once, so it returns start itself (the root when start is null).
    if (type == ESNT_ANY || start->getType() == type) return start;
    for (ISceneNode& child : start->getChildren())
        if (ISceneNode* found = getSceneNodeFromType(type, &child)) return found;
    return nullptr;
}

void CSceneManager::getSceneNodesFromType(E_SCENE_NODE_TYPE type, core::vector<ISceneNode*>& out,
                                          ISceneNode* start)
{
    if (!start) start = Root;
    // Matches are appended in depth-first order, and out is never cleared first, so calls can
    // gather results into one vector.
    if (type == ESNT_ANY || start->getType() == type) out.push_back(start);
    for (ISceneNode& child : start->getChildren())
        getSceneNodesFromType(type, out, &child);
}

// ---- attributes, events, clearing ----

void CSceneManager::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out) return;
    out->addString("Name", Root->getName());
    out->addInt("Id", Root->getID());
    out->addColorf("AmbientLight", AmbientLight);
}

void CSceneManager::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in) return;
    // Only name, id and ambient light are read; the rest of the root's state is then reset to an
    // identity transform, visible, unculled and not a debug object.
    Root->setName(in->getString("Name"));
    Root->setID(in->getInt("Id"));
    AmbientLight = in->getColorf("AmbientLight");
    Root->setPosition(core::vector3df(0, 0, 0));
    Root->setRotation(core::quaternion(0, 0, 0, 1));
    Root->setScale(core::vector3df(1, 1, 1));
    Root->setVisible(true);
    Root->setAutomaticCulling(EAC_OFF);
    Root->setIsDebugObject(false);
    Root->updateAbsolutePosition(false);
}

bool CSceneManager::postEventFromUser(const SEvent& event)
{
    // Only the active camera sees user events; without one, every event is reported as unhandled.
    return ActiveCamera ? ActiveCamera->onEvent(event) : false;
}

void CSceneManager::clear()
{
    Root->removeAll();
}

// ---- the frame ----

void CSceneManager::update(f32 timeMs, bool timeOnly)
{
    // A timeMs of exactly -123456 makes the scene time absolute, taken from os::Timer::getTime,
    // instead of adding timeMs to it.
    if (timeMs == -123456.f)
        SceneTime = static_cast<f32>(os::Timer::getTime());
    else
        SceneTime += timeMs;
    // The float time is cut to a whole number through s64 before it is narrowed to u32.
    const u32 t = static_cast<u32>(static_cast<s64>(SceneTime));
    if (timeOnly)
        Root->onUpdateTime(t);
    else
        Root->onAnimate(t);
}

// The walk keeps no stack: it goes down through the first child, along the siblings by their
// list links and back up through the parents. It needs start's own link to know where the
// subtree ends, so a start that is in no list is refused.
void CSceneManager::registerSceneNodes(ISceneNode* start)
{
    if (!start) start = Root;
    if (!start->is_linked())
    {
        os::Printer::log("registerSceneNodes: the start node is in no list; nothing registered",
                         start->getName(), ELL_WARNING);
        return;
    }
    ISceneNode* node = start;
    while (node)
    {
        // A node's subtree is entered only when the node is visible, not culled by the active
        // camera, and onRegisterSceneNode returns true; otherwise the walk skips all its children.
        const bool entered = node->isVisible() && !isCulled(node) && node->onRegisterSceneNode();
        if (entered && !node->getChildren().empty())
        {
            node = &node->getChildren().front();
            continue;
        }
        ISceneNode* next = nullptr;
        // Climbing stops at start, so start's own siblings are never visited; reaching start, or a
        // node without a parent, leaves next null and ends the walk.
        while (node != start)
        {
            ISceneNode* parent = node->getParent();
            if (!parent) break;
            ISceneNode::SSceneNodeList::iterator it = parent->getChildren().iterator_to(*node);
            if (++it != parent->getChildren().end())
            {
                next = &*it;
                break;
            }
            node = parent;
        }
        node = next;
    }
}

namespace
{
// Outside the plane when the box's corner nearest to the inside is in front of it.
bool outsidePlane(const core::aabbox3df& box, const core::plane3df& plane)
{
    // For each axis the corner reaching furthest against the normal is taken; if even that corner
    // is on the positive side, so is the whole box. Example: normal (1,0,0), D -5, box MinEdge.X 6
    // gives 6 - 5 = 1 > 0, so it is outside.
    const f32 px = plane.Normal.X >= 0.f ? box.MinEdge.X : box.MaxEdge.X;
    const f32 py = plane.Normal.Y >= 0.f ? box.MinEdge.Y : box.MaxEdge.Y;
    const f32 pz = plane.Normal.Z >= 0.f ? box.MinEdge.Z : box.MaxEdge.Z;
    return plane.Normal.X * px + plane.Normal.Y * py + plane.Normal.Z * pz + plane.D > 0.f;
}

bool overlaps(const core::aabbox3df& box, const core::aabbox3df& frustumBox)
{
    // Comparisons are inclusive, so boxes that only touch on a face still count as overlapping and
    // are kept.
    return box.MinEdge.X <= frustumBox.MaxEdge.X && box.MinEdge.Y <= frustumBox.MaxEdge.Y &&
           box.MinEdge.Z <= frustumBox.MaxEdge.Z && box.MaxEdge.X >= frustumBox.MinEdge.X &&
           box.MaxEdge.Y >= frustumBox.MinEdge.Y && box.MaxEdge.Z >= frustumBox.MinEdge.Z;
}

bool culledBy(const SViewFrustum& frustum, const core::aabbox3df& box, u32 culling)
{
    switch (culling)
    {
    // EAC_BOX only tests against the frustum's bounding box, which is cheap but keeps some boxes
    // that lie outside the frustum.
    case EAC_BOX:
        return !overlaps(box, frustum.getBoundingBox());
    case EAC_FRUSTUM_BOX:
        if (!overlaps(box, frustum.getBoundingBox())) return true;
        for (u32 i = 0; i < SViewFrustum::VF_PLANE_COUNT; ++i)
            if (outsidePlane(box, frustum.Planes[i])) return true;
        return false;
    // After the box test, this mode checks only the left, right and far planes.
    case EAC_FRUSTUM_BOX_3:
        if (!overlaps(box, frustum.getBoundingBox())) return true;
        return outsidePlane(box, frustum.Planes[SViewFrustum::VF_LEFT_PLANE]) ||
               outsidePlane(box, frustum.Planes[SViewFrustum::VF_RIGHT_PLANE]) ||
               outsidePlane(box, frustum.Planes[SViewFrustum::VF_FAR_PLANE]);
    // Any other culling value never culls.
    default:
        return false;
    }
}

bool isTransparent(const video::CMaterial& material)
{
    const video::STechnique& technique = material.getTechniqueRef();
    // A material counts as transparent when its first pass enables blending; a technique with no
    // passes is solid.
    return technique.PassCount > 0 && technique.Passes[0].RenderState.getBlendEnable();
}

bool sameMaterial(const video::CMaterial& a, const video::CMaterial& b, u32 hashA, u32 hashB)
{
    // Checks run from cheapest to dearest: identity, hash, pass count, per-pass shader and raw
    // render-state bytes, and only then parameters.
    if (&a == &b) return true;
    if (hashA != hashB) return false;
    const video::STechnique& ta = a.getTechniqueRef();
    const video::STechnique& tb = b.getTechniqueRef();
    if (ta.PassCount != tb.PassCount) return false;
    for (u32 p = 0; p < ta.PassCount; ++p)
    {
        if (ta.Passes[p].Shader != tb.Passes[p].Shader) return false;
        if (std::memcmp(&ta.Passes[p].RenderState, &tb.Passes[p].RenderState,
                        sizeof(video::detail::renderpass::SRenderState)) != 0)
            return false;
    }
    return a.areParametersEqual(ta.PassCount, b);
}

// Rules 2 to 4 of the solid order, shared with the transparent order.
bool materialOrder(ISceneNode* nodeA, void* userA, const video::CMaterial* a, ISceneNode* nodeB, void* userB,
                   const video::CMaterial* b)
{
    if (!a || !b)
    {
        // Entries without a material sort before those with one; two without are ordered by node
        // address so the order stays strict.
        if (a != b) return a == nullptr;
        return nodeA < nodeB;
    }
    const u32 hashA = a->getUpdatedHashCode(a->getTechnique());
    const u32 hashB = b->getUpdatedHashCode(b->getTechnique());
    if (sameMaterial(*a, *b, hashA, hashB))
        return nodeA->getRenderVertexCount(userA) < nodeB->getRenderVertexCount(userB);
    if (hashA != hashB) return hashA < hashB;
    const u8 passesA = a->getTechniqueRef().PassCount;
    const u8 passesB = b->getTechniqueRef().PassCount;
    if (passesA != passesB) return passesA < passesB;
    // compare is asked both ways; if neither says less, the parameters are taken as equal and the
    // render-state bytes decide.
    if (a->compare(passesA, *b)) return true;
    if (b->compare(passesA, *a)) return false;
    // Left equal by their parameters, materials whose passes differ in render state still keep apart: taking
    // turns between them would change the GL state on every draw, which costs a software renderer dearly.
    const video::STechnique& ta = a->getTechniqueRef();
    const video::STechnique& tb = b->getTechniqueRef();
    for (u32 p = 0; p < passesA; ++p)
    {
        const int order = std::memcmp(&ta.Passes[p].RenderState, &tb.Passes[p].RenderState,
                                      sizeof(video::detail::renderpass::SRenderState));
        if (order != 0) return order < 0;
    }
    // Equal in every respect gives false both ways, which std::sort needs.
    return false;
}
} // namespace

bool CSceneManager::SDefaultNodeEntry::operator<(const SDefaultNodeEntry& o) const
{
    // Higher sort keys are drawn first in both orders.
    if (SortKey != o.SortKey) return SortKey > o.SortKey;
    return materialOrder(Node, UserData, Material.get(), o.Node, o.UserData, o.Material.get());
}

bool CSceneManager::STransparentNodeEntry::operator<(const STransparentNodeEntry& o) const
{
    if (SortKey != o.SortKey) return SortKey > o.SortKey;
    // Within a sort key, transparent entries with the larger distance value come first, so farther
    // ones are drawn under nearer ones.
    if (Distance != o.Distance) return Distance > o.Distance;
    return materialOrder(Node, UserData, Material.get(), o.Node, o.UserData, o.Material.get());
}

bool CSceneManager::isCulled(const ISceneNode* node) const
{
    if (!ActiveCamera || !node) return false;
    const u32 culling = node->getAutomaticCulling();
    // Only the three box-based modes are tested; every other mode leaves the node in.
    if (culling != EAC_BOX && culling != EAC_FRUSTUM_BOX && culling != EAC_FRUSTUM_BOX_3) return false;
    return culledBy(*ActiveCamera->getViewFrustum(), node->getTransformedBoundingBox(), culling);
}

bool CSceneManager::isCulled(const core::aabbox3df& box, u32 culling) const
{
    // This overload culls only for EAC_BOX and EAC_FRUSTUM_BOX; any other mode, EAC_FRUSTUM_BOX_3
    // included, keeps the box.
    if (!ActiveCamera || (culling != EAC_BOX && culling != EAC_FRUSTUM_BOX)) return false;
    return culledBy(*ActiveCamera->getViewFrustum(), box, culling);
}

bool CSceneManager::registerNodeForRendering(ISceneNode* node,
                                             const boost::intrusive_ptr<video::CMaterial>& material,
                                             void* userData, E_SCENE_NODE_RENDER_PASS pass,
                                             const core::vector3df* position, s32 sortKey)
{
    // Each call counts, and each refused one also counts as culled.
    ++Stats.Calls;
    if (!node)
    {
        ++Stats.Culled;
        return false;
    }
    if (pass == ESNRP_AUTOMATIC)
        pass = (material && isTransparent(*material)) ? ESNRP_TRANSPARENT : ESNRP_SOLID;
    // A sortKey of 0x7fffffff, the s32 maximum, means no key was given and the node's rendering
    // layer is used.
    const s32 key = sortKey == 0x7fffffff ? node->getRenderingLayer() : sortKey;
    switch (pass)
    {
    case ESNRP_CAMERA:
        // A camera already queued this frame is refused, so each camera is drawn at most once per
        // frame.
        for (const SUnsortedNodeEntry& e : CameraList)
            if (e.Node == node)
            {
                ++Stats.Culled;
                return false;
            }
        CameraList.push_back({node, userData});
        return true;
    case ESNRP_LIGHT:
    {
        // The value stored is the squared distance to the camera minus half the squared box
        // diagonal. Example: distance 10 and box extent (4,0,0) give 100 - 8 = 92.
        const core::vector3df d = node->getAbsolutePosition() - CameraWorldPosition;
        const core::aabbox3df& box = node->getBoundingBox();
        const core::vector3df e = box.MaxEdge - box.MinEdge;
        const f32 dsq = d.X * d.X + d.Y * d.Y + d.Z * d.Z;
        const f32 esq = e.X * e.X + e.Y * e.Y + e.Z * e.Z;
        LightList.push_back({node, userData, static_cast<f64>(dsq) - 0.5 * static_cast<f64>(esq)});
        return true;
    }
    case ESNRP_SKY_BOX:
        SkyBoxList.push_back({node, userData});
        return true;
    case ESNRP_SHADOW:
        ShadowList.push_back({node, userData});
        return true;
    case ESNRP_SOLID:
        SolidNodeList.push_back({node, userData, material, key});
        return true;
    case ESNRP_TRANSPARENT:
    {
        // An explicit position overrides the node's own for the distance, which is squared and
        // then shifted by the node's camera offset. Example: 3 units away with offset 2 gives 9 +
        // 2 = 11.
        const core::vector3df q = position ? *position : node->getAbsolutePosition();
        const core::vector3df d = q - CameraWorldPosition;
        const f32 distance = d.X * d.X + d.Y * d.Y + d.Z * d.Z + node->getCameraOffset();
        TransparentNodeList.push_back({node, userData, material, key, distance});
        return true;
    }
    default:
        ++Stats.Culled;
        return false;
    }
}

namespace
{
// Entries with no SortKey report 0; the two non-template overloads below are preferred for the
// entries that have one.
template <class Entry> s32 sortKeyOf(const Entry&)
{
    return 0;
}
s32 sortKeyOf(const CSceneManager::SDefaultNodeEntry& e)
{
    return e.SortKey;
}
s32 sortKeyOf(const CSceneManager::STransparentNodeEntry& e)
{
    return e.SortKey;
}
} // namespace

template <class Entry>
void CSceneManager::drawEntries(E_SCENE_NODE_RENDER_PASS pass, core::vector<Entry>& list)
{
    // While a list is drawn, getCurrentRenderedNode and getNextRenderedNode let the node being
    // rendered see itself and the one after it, for example to share state with it.
    CurrentRenderPass = pass;
    const size_t count = list.size();
    for (size_t i = 0; i < count; ++i)
    {
        const Entry& entry = list[i];
        CurrentEntry = {entry.Node, entry.UserData};
        CurrentEntrySortKey = sortKeyOf(entry);
        if (i + 1 < count)
        {
            NextEntry = {list[i + 1].Node, list[i + 1].UserData};
            NextEntrySortKey = sortKeyOf(list[i + 1]);
        }
        else
        {
            NextEntry = {nullptr, nullptr};
            NextEntrySortKey = 0;
        }
        entry.Node->render(entry.UserData);
    }
    // After the pass both slots are cleared and the list is emptied, so a registration lasts
    // exactly one frame.
    CurrentEntry = {nullptr, nullptr};
    CurrentEntrySortKey = 0;
    NextEntry = {nullptr, nullptr};
    NextEntrySortKey = 0;
    list.clear();
}

void CSceneManager::renderList(E_SCENE_NODE_RENDER_PASS pass, core::vector<SUnsortedNodeEntry>& list)
{
    drawEntries(pass, list);
}

void CSceneManager::drawAll(ISceneNode* start)
{
    if (!Driver) return;
    Parameters.setAttribute("drawn", 0);
    Driver->setOption(64, Parameters.getBool("Allow_ZWrite_On_Transparent"));
    // Distances are measured from the origin when no camera is active.
    CameraWorldPosition.set(0, 0, 0);
    if (ActiveCamera)
    {
        // The active camera registers itself before the tree walk, so it is queued even when it
        // lies outside the walked subtree.
        ActiveCamera->onRegisterSceneNode();
        CameraWorldPosition = ActiveCamera->getAbsolutePosition();
    }
    registerSceneNodes(start);

    drawEntries(ESNRP_CAMERA, CameraList);

    Driver->deleteAllDynamicLights();
    Driver->setAmbientLight(AmbientLight);
    // Lights are ordered by their entry type's own ordering, and only as many as the driver
    // supports dynamically are kept and drawn.
    std::sort(LightList.begin(), LightList.end());
    const u32 maxLights = Driver->getMaxDynamicLightCount();
    if (maxLights < LightList.size()) LightList.resize(maxLights);
    drawEntries(ESNRP_LIGHT, LightList);

    drawEntries(ESNRP_SKY_BOX, SkyBoxList);

    // Batching without flushing covers only the solid pass, where the sort has placed entries with
    // the same material next to each other.
    Driver->setOption(video::EDO_BATCH_NO_FLUSH, true);
    std::sort(SolidNodeList.begin(), SolidNodeList.end());
    drawEntries(ESNRP_SOLID, SolidNodeList);
    Driver->setOption(video::EDO_BATCH_NO_FLUSH, false);

    drawEntries(ESNRP_SHADOW, ShadowList);

    // Shadows are drawn after solids and before transparent nodes, which are sorted last.
    std::sort(TransparentNodeList.begin(), TransparentNodeList.end());
    drawEntries(ESNRP_TRANSPARENT, TransparentNodeList);

    // Deferred removals happen here, after every pass, so no node is removed while its list is
    // being drawn.
    clearDeletionList();
    CurrentRenderPass = ESNRP_NONE;
    Parameters.setAttribute("calls", static_cast<s32>(Stats.Calls));
    Parameters.setAttribute("culled", static_cast<s32>(Stats.Culled));
    Stats.Calls = 0;
    Stats.Culled = 0;
}

ISceneNode* CSceneManager::getCurrentRenderedNode(void** userData, int* sortKey) const
{
    // Either out pointer may be null and is then skipped; outside a pass the node returned is
    // nullptr.
    if (userData) *userData = CurrentEntry.UserData;
    if (sortKey) *sortKey = CurrentEntrySortKey;
    return CurrentEntry.Node;
}

ISceneNode* CSceneManager::getNextRenderedNode(void** userData, int* sortKey) const
{
    if (userData) *userData = NextEntry.UserData;
    if (sortKey) *sortKey = NextEntrySortKey;
    return NextEntry.Node;
}

void CSceneManager::addToDeletionQueue(ISceneNode* node)
{
    if (!node) return;
    // The grab keeps the node alive until clearDeletionList removes it from the tree and drops it.
    node->grab();
    DeletionList.push_back(node);
}

void CSceneManager::clearDeletionList()
{
    core::vector<ISceneNode*> queued;
    // The queue is swapped out first, so nodes queued while others are being removed go into a
    // fresh list for the next call.
    queued.swap(DeletionList);
    for (ISceneNode* node : queued)
    {
        node->remove();
        node->drop();
    }
}
} // namespace scene
} // namespace ostrel
