/*
 * Wraps one loaded resource file, read through fixed offsets in its root record, and builds scene
 * graphs, meshes, materials and effects from it through a factory. constructScene follows the
 * root's scene entries to visual scenes, constructVisualScene builds their top nodes, and
 * constructNode recurses through child lists. Along the way it hands each instance entry (camera,
 * mesh, light, controller, emitter, force, skin) to the factory or a construct helper, and meshes
 * then get their materials from bindMaterials. Each database holds a counted reference on its file
 * and copies share it; release may unload the file from the manager's cache once only the cache is
 * left. Lookups by id are linear scans with exact string comparison.
 */
#include "ostrel/collada/CColladaDatabase.h"
#include "ColladaRecords.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/collada/IMesh.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include <cstring>

namespace ostrel
{
namespace collada
{
namespace
{
// Per category: the root's counted array, the record size and where the record's id is.
struct SCategory
{
    // Bit is the category's flag in the mask find takes, ArrayAt the root offset of the counted
    // array, Stride the record size in bytes and IdAt the offset of the id text inside a record.
    u32 Bit, ArrayAt, Stride, IdAt;
};
// Bit 1 is the array getAnimation reads, 16 the materials bindMaterials reads, 32 the geometries
// of getGeometry, 64 the controllers of getController (their id at offset 4), and 128 the visual
// scenes constructScene looks up.
const SCategory Categories[] = {{1, 16, 36, 0},  {2, 28, 12, 0},  {4, 52, 20, 0},  {8, 60, 116, 0},
                                {16, 68, 64, 0}, {32, 76, 16, 0}, {64, 84, 12, 4}, {128, 108, 16, 0}};
} // namespace

CColladaDatabase::CColladaDatabase(const char* fileName, CColladaFactory* factory)
    : File(nullptr), Factory(factory)
{
    // Without a file manager the database has no file, and getRoot then returns an empty record.
    if (CResFileManager::Inst) File = CResFileManager::Inst->load(fileName, false);
    if (File) File->grab();
}

CColladaDatabase::CColladaDatabase(CResFile* file, CColladaFactory* factory) : File(file), Factory(factory)
{
    if (File) File->grab();
}

CColladaDatabase::CColladaDatabase(const CColladaDatabase& other) : File(other.File), Factory(other.Factory)
{
    if (File) File->grab();
}

// The incoming file is grabbed before the old one is released, so assigning a database that shares
// the same file never lets its count fall to zero in between.
CColladaDatabase& CColladaDatabase::operator=(const CColladaDatabase& other)
{
    if (this == &other) return *this;
    if (other.File) other.File->grab();
    release();
    File = other.File;
    Factory = other.Factory;
    return *this;
}

CColladaDatabase::~CColladaDatabase()
{
    release();
}

void CColladaDatabase::release()
{
    if (!File) return;
    CResFile* file = File;
    // File is cleared before the drop so this object keeps no pointer to a file the drop may free.
    File = nullptr;
    // Every node of a scene holds the file through its own copy of the database: only the last of them
    // looks the file up in the cache (by absolute path, which costs system calls), and only then may the
    // file be unused but for the cache.
    const bool lastUser = file->getReferenceCount() == 2;
    // The name is read before the drop, while this database's own reference still keeps the file
    // alive.
    const core::stringc name = lastUser ? file->getName() : core::stringc();
    file->drop();
    // Unloading also needs auto-unload switched on and the cache still mapping the name to this
    // very file, not to another file loaded under the same name.
    CResFileManager* manager = CResFileManager::Inst;
    // Only the cache holds it now: a file nothing uses goes.
    if (lastUser && manager && manager->getAutoUnload() && manager->get(name.c_str(), false) == file)
        manager->unload(name.c_str(), false);
}

res::Ref CColladaDatabase::getRoot() const
{
    return File ? File->getRoot() : res::Ref();
}

res::Ref CColladaDatabase::getAnimation(u32 i) const
{
    const res::Ref root = getRoot();
    // Out-of-range indices give an empty record; animation records are 36 bytes each.
    return i < root.countAt(16, 36) ? root.arrayAt(16).element(i, 36) : res::Ref();
}

res::Ref CColladaDatabase::getGeometry(u32 i) const
{
    const res::Ref root = getRoot();
    return i < root.countAt(76, 16) ? root.arrayAt(76).element(i, 16) : res::Ref();
}

res::Ref CColladaDatabase::getController(u32 i) const
{
    const res::Ref root = getRoot();
    return i < root.countAt(84, 12) ? root.arrayAt(84).element(i, 12) : res::Ref();
}

const char* CColladaDatabase::getVersion() const
{
    return getRoot().textAt(0);
}

// categories is both in and out: on entry a mask of the categories to search, in table order; on a
// match it is set to the single bit of the category found. With 3 on entry, a match in the second
// array leaves 2. On no match it is unchanged and the record is empty.
res::Ref CColladaDatabase::find(const char* id, u32& categories) const
{
    const res::Ref root = getRoot();
    if (!id || !root) return res::Ref();
    for (const SCategory& c : Categories)
    {
        if (!(categories & c.Bit)) continue;
        const u32 count = root.countAt(c.ArrayAt, c.Stride);
        for (u32 i = 0; i < count; ++i)
        {
            const res::Ref record = root.arrayAt(c.ArrayAt).element(i, c.Stride);
            const char* recordId = record.textAt(c.IdAt);
            if (recordId && std::strcmp(recordId, id) == 0)
            {
                categories = c.Bit;
                return record;
            }
        }
    }
    return res::Ref();
}
CColladaFactory CColladaDatabase::DefaultFactory;

namespace detail
{
// Skips the url's first character, so "#a" looks up id "a"; a null or empty url finds nothing.
res::Ref findUrl(const res::Ref& root, u32 arrayAt, u32 stride, const char* url, u32 idAt)
{
    if (!url || !*url) return res::Ref();
    return findId(root, arrayAt, stride, url + 1, idAt);
}

// The first record whose id matches wins, so duplicate ids resolve to the earliest one.
res::Ref findId(const res::Ref& root, u32 arrayAt, u32 stride, const char* id, u32 idAt)
{
    if (!id) return res::Ref();
    const u32 count = root.countAt(arrayAt, stride);
    for (u32 i = 0; i < count; ++i)
    {
        const res::Ref record = root.arrayAt(arrayAt).element(i, stride);
        const char* recordId = record.textAt(idAt);
        if (recordId && std::strcmp(recordId, id) == 0) return record;
    }
    return res::Ref();
}

// Saves the manager's auto-unload setting and turns it off until the destructor restores it; with
// no manager nothing changes and Previous is false.
SAutoUnloadOff::SAutoUnloadOff()
    : Manager(CResFileManager::Inst), Previous(Manager && Manager->getAutoUnload())
{
    if (Manager) Manager->setAutoUnload(false);
}

SAutoUnloadOff::~SAutoUnloadOff()
{
    if (Manager) Manager->setAutoUnload(Previous);
}
} // namespace detail

using detail::findUrl;
using detail::SAutoUnloadOff;

// Each root scene entry of kind 6 names a visual scene by url; the nodes of every such scene are
// built under one root, and onPostLoad runs once after all of them.
CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver) const
{
    const res::Ref root = getRoot();
    if (!root) return nullptr;
    CRootSceneNode* scene = factory().createScene(*this);
    if (!scene) return nullptr;
    const u32 count = root.countAt(140, 8);
    for (u32 i = 0; i < count; ++i)
    {
        const res::Ref entry = root.arrayAt(140).element(i, 8);
        if (entry.u32At(0) != 6) continue;
        constructVisualScene(driver, findUrl(root, 108, 16, entry.refAt(4).textAt(4)), scene);
    }
    scene->onPostLoad();
    return scene;
}

CRootSceneNode* CColladaDatabase::constructVisualScene(video::IVideoDriver* driver, const res::Ref& scene,
                                                       CRootSceneNode* root) const
{
    // A null root is replaced by a fresh one from the factory.
    if (!scene) return nullptr;
    if (!root) root = factory().createScene(*this);
    if (!root) return nullptr;
    root->setName(scene.textAt(4));
    // Node records are 80 bytes each; an empty element ends the list early.
    const u32 count = scene.u32At(8);
    const res::Ref nodes = scene.refAt(12);
    for (u32 i = 0; i < count; ++i)
    {
        const res::Ref node = nodes.element(i, 80);
        if (!node) break;
        if (scene::ISceneNode* built = constructNode(driver, node, root))
        {
            root->addChild(built);
            // The factory's reference is dropped once the node is attached, as for every child
            // attached in this file.
            built->drop();
        }
    }
    return root;
}

scene::ISceneNode* CColladaDatabase::constructNode(video::IVideoDriver* driver, const res::Ref& node,
                                                   CRootSceneNode* root) const
{
    // A file's child lists could name a node among its own ancestors: nesting is bounded.
    // Child lists may also name one node many times over: the nodes of one tree are bounded too.
    static thread_local u32 depth = 0;
    static thread_local u32 total = 0;
    // The counters are per thread; the node count restarts at each top-level call, recognised by
    // depth 0.
    if (depth == 0) total = 0;
    if (!node || depth >= MaxNodeDepth || total >= MaxTreeNodes) return nullptr;
    ++total;
    // Raises depth for this call and lowers it on every return, including the early ones below.
    struct SDepth
    {
        SDepth() { ++depth; }
        ~SDepth() { --depth; }
    } nesting;
    // A node with a record at offset 76 becomes a billboard; any other becomes a plain node.
    scene::ISceneNode* built =
        node.refAt(76) ? factory().createBillboard(*this, node) : factory().createNode(*this, node);
    if (!built) return nullptr;
    const res::Ref fileRoot = getRoot();
    const res::Ref userRecord = node.refAt(72);
    // The user property is a raw pointer into the file's data, so it stays valid only while the
    // file stays loaded.
    void* userProperty = userRecord ? const_cast<u8*>(userRecord.file->data() + userRecord.offset) : nullptr;
    // Each instance entry is 8 bytes: a kind at 0 and a record at 4, whose text at 4 is the url.
    const u32 instances = node.countAt(64, 8);
    for (u32 i = 0; i < instances; ++i)
    {
        const res::Ref entry = node.arrayAt(64).element(i, 8);
        const res::Ref instance = entry.refAt(4);
        const char* url = instance.textAt(4);
        scene::ISceneNode* child = nullptr;
        switch (entry.u32At(0))
        {
        case 1:
        {
            // Cameras are looked up by url among the root's 28-byte records at offset 36; targeted
            // cameras are also registered with the scene root.
            const res::Ref camera = findUrl(fileRoot, 36, 28, url);
            if (camera) child = factory().createCameraNode(*this, camera);
            if (root && child)
                if (ITargetedCamera* targeted = dynamic_cast<ITargetedCamera*>(child))
                    root->addCamera(targeted);
            break;
        }
        case 3:
        {
            // Meshes take their rendering layer from offset 20 of the instance record.
            boost::intrusive_ptr<IMesh> mesh = constructGeometry(driver, instance, root);
            if (mesh) child = factory().createMeshNode(*this, mesh, userProperty);
            if (child) child->setRenderingLayer(instance.s32At(20));
            break;
        }
        case 4:
        {
            const res::Ref light = findUrl(fileRoot, 44, 24, url);
            if (light) child = factory().createLight(*this, light);
            if (root && child) root->addLight(child);
            break;
        }
        case 2:
            child = constructControllerNode(driver, instance, root, userProperty);
            break;
        case 9:
            child = constructEmitterNode(driver, instance, root);
            break;
        case 10:
            child = constructForceNode(instance);
            break;
        case 11:
            child = constructModularSkinNode(driver, instance, root, userProperty);
            break;
        default:
            // Kinds 5 to 8 and unknown kinds name nothing to build.
            break;
        }
        if (child)
        {
            built->addChild(child);
            child->drop();
        }
    }
    // Name and transform are set after the instances are attached; position, rotation quaternion
    // and scale are read as floats from offsets 12 to 48.
    built->setName(node.textAt(4));
    built->setPosition(core::vector3df(node.f32At(12), node.f32At(16), node.f32At(20)));
    built->setRotation(core::quaternion(node.f32At(24), node.f32At(28), node.f32At(32), node.f32At(36)));
    built->setScale(core::vector3df(node.f32At(40), node.f32At(44), node.f32At(48)));
    // Children recurse under the depth and count limits above; a child that fails is skipped while
    // its siblings are still built.
    const u32 children = node.countAt(56, 80);
    for (u32 i = 0; i < children; ++i)
        if (scene::ISceneNode* child = constructNode(driver, node.arrayAt(56).element(i, 80), root))
        {
            built->addChild(child);
            child->drop();
        }
    return built;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver,
                                                                const res::Ref& instance,
                                                                CRootSceneNode* root) const
{
    // A geometry of another file is named by that file and the url's id.
    const char* url = instance.textAt(4);
    // With a file name, an empty url gives no mesh; without one, the url is looked up in this
    // file's geometry array.
    boost::intrusive_ptr<IMesh> mesh;
    if (const char* fileName = instance.textAt(0))
        mesh = url && *url ? constructGeometry(fileName, url + 1) : nullptr;
    else
        mesh = constructGeometry(findUrl(getRoot(), 76, 16, url));
    if (!mesh) return mesh;
    // Materials are bound only when a mesh was built.
    bindMaterials(driver, instance, root, mesh.get());
    return mesh;
}

CRootSceneNode* CColladaDatabase::constructScene(video::IVideoDriver* driver, const char* fileName,
                                                 CColladaFactory* factory)
{
    CResFileManager* manager = CResFileManager::Inst;
    CResFile* file = manager ? manager->load(fileName, false) : nullptr;
    if (!file) return nullptr;
    // The file stays in the cache while the temporary handle lets go of it.
    SAutoUnloadOff keep;
    CRootSceneNode* scene = nullptr;
    {
        // Declared after keep, so it is destroyed first: its release runs while auto-unload is
        // still off and leaves the file cached, and keep restores the setting on return.
        CColladaDatabase database(file, factory);
        // The animator is built from the same database while it is alive, and only when a scene
        // was made.
        scene = database.constructScene(driver);
        if (scene)
            if (CSceneNodeAnimator* animator = database.constructAnimator())
            {
                scene->addAnimator(animator);
                animator->drop();
            }
    }
    return scene;
}

CColladaFactory::RendererPtr CColladaDatabase::constructEffect(video::IVideoDriver* driver, const char* name,
                                                               CRootSceneNode* root) const
{
    // The search is limited to the effect category.
    u32 categories = EC_EFFECT;
    const res::Ref effect = find(name, categories);
    if (!effect) return CColladaFactory::RendererPtr();
    return factory().createMaterialRenderer(*this, driver, effect, root);
}

namespace
{
// What the material system asks of a database while building its built-in types: they are built
// without a scene root.
struct SBuiltInEffects
{
    const CColladaDatabase& Database;
    CColladaFactory::RendererPtr constructEffect(video::IVideoDriver* driver, const char* name,
                                                 scene::CRootSceneNode*) const
    {
        // The root argument is ignored: built-in effects are always built without a scene root.
        return Database.constructEffect(driver, name, nullptr);
    }
};
} // namespace

bool CColladaDatabase::readBuiltInTypes(video::CMaterialRendererManager& manager, const char* fileName)
{
    // The database lives only for this call; false means the file could not be loaded.
    CColladaDatabase database(fileName, &DefaultFactory);
    if (!database.getFile()) return false;
    manager.buildBuiltInTypesFrom(SBuiltInEffects{database});
    return true;
}
void CColladaDatabase::bindMaterials(video::IVideoDriver* driver, const res::Ref& instance,
                                     CRootSceneNode* root, IMesh* mesh) const
{
    // Material j of the instance belongs to mesh buffer j.
    const u32 bindings = instance.u32At(12);
    // Binding records are 20 bytes: an external file name at 0, its url at 4, and an index into
    // this file's materials at 8; an index past the material count binds nothing.
    const res::Ref materials = instance.refAt(16);
    const u32 fileMaterials = getRoot().countAt(68, 64);
    for (u32 j = 0; j < bindings; ++j)
    {
        const res::Ref binding = materials.element(j, 20);
        if (!binding) break;
        // A material of another file: found there by its url; a missing file or material leaves the
        // buffer's material unset. The file stays loaded while the scene root registers the material.
        CColladaDatabase other;
        res::Ref material;
        if (const char* fileName = binding.textAt(0))
            material = findExternalMaterial(fileName, binding.textAt(4), other);
        else if (binding.u32At(8) < fileMaterials)
            material = getRoot().arrayAt(68).element(binding.u32At(8), 64);
        if (!material) continue;
        // With a scene root, the root supplies the material; otherwise it is built directly.
        boost::intrusive_ptr<video::CMaterial> instanceMaterial =
            root ? root->getMaterial(material, driver) : constructMaterial(driver, material, root);
        if (instanceMaterial) mesh->setMaterial(j, instanceMaterial);
    }
}
} // namespace collada
} // namespace ostrel
