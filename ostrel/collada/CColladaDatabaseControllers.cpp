// Scene construction of controller instances: skinned, morphing and modular skinned meshes.
#include "ColladaRecords.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/IMesh.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace collada
{
namespace
{
// Offsets into the root record (84 is the controller array, 76 the geometry array) and into the
// 12-byte controller record; a geometry record is 16 bytes.
enum : u32
{
    ControllerRecordSize = 12,
    GeometryRecordSize = 16,
    RootControllers = 84,
    RootGeometries = 76,
    // Controller record: 0 kind, 4 id, 8 the skin or morph record.
    ControllerId = 4,
    KindSkin = 0,
    KindMorph = 1
};
} // namespace

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(const res::Ref& controller,
                                                                  CRootSceneNode* root) const
{
    // A record too short to hold the 12-byte controller head is refused before its kind is read.
    if (!controller.has(0, ControllerRecordSize)) return nullptr;
    // A source that names a controller builds it inside this one: a chain that comes back to itself
    // would never end.
    static thread_local u32 depth = 0;
    if (depth >= MaxControllerDepth)
    {
        os::Printer::log("Controller chain too deep, cut at", controller.textAt(ControllerId), ELL_ERROR);
        return nullptr;
    }
    // Raises the counter for this call and lowers it on every return below, failed builds
    // included, so each call leaves the counter as it found it.
    struct SDepth
    {
        SDepth() { ++depth; }
        ~SDepth() { --depth; }
    } nesting;
    boost::intrusive_ptr<IMesh> mesh;
    // Kind 0 is a skin and kind 1 a morph; any other kind returns a null mesh, with the depth
    // still restored.
    switch (controller.u32At(0))
    {
    case KindSkin:
        mesh = factory().createSkin(*this, controller, root);
        // The skin is attached to the root only when it implements IRootAttachment; a mesh that
        // does not is still returned.
        if (mesh && root)
            if (IRootAttachment* skin = dynamic_cast<IRootAttachment*>(mesh.get())) root->attachSkin(skin);
        break;
    case KindMorph:
        mesh = factory().createMorph(*this, controller, root);
        if (mesh && root)
            if (IMorphingMeshPart* morph = dynamic_cast<IMorphingMeshPart*>(mesh.get()))
                root->addMorphingMesh(morph);
        break;
    default:
        break;
    }
    return mesh;
}

// Finds the controller whose id field matches, in the root's controller array.
boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(const char* id, CRootSceneNode* root) const
{
    return constructController(
        detail::findId(getRoot(), RootControllers, ControllerRecordSize, id, ControllerId), root);
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* driver,
                                                                  const res::Ref& instance,
                                                                  CRootSceneNode* root,
                                                                  bool perFrameBuffers) const
{
    // The instance names its controller by the url at offset 4.
    const res::Ref controller =
        detail::findUrl(getRoot(), RootControllers, ControllerRecordSize, instance.textAt(4), ControllerId);
    boost::intrusive_ptr<IMesh> mesh = constructController(controller, root);
    if (!mesh) return mesh;
    bindMaterials(driver, instance, root, mesh.get());
    mesh->init(driver, perFrameBuffers);
    return mesh;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructSourceMesh(const char* url, CRootSceneNode* root) const
{
    if (!url || !*url) return nullptr;
    boost::intrusive_ptr<IMesh> mesh =
        constructTargetGeometry(detail::findUrl(getRoot(), RootGeometries, GeometryRecordSize, url));
    // With no matching geometry, the url is tried as a controller id without its first character,
    // so '#skin' looks up 'skin'. The empty-string check above keeps url + 1 inside the string.
    if (!mesh) mesh = constructController(url + 1, root);
    return mesh;
}

boost::intrusive_ptr<IMesh> CColladaDatabase::constructTargetGeometry(const res::Ref& geometry) const
{
    return constructGeometry(geometry);
}

scene::ISceneNode* CColladaDatabase::constructControllerNode(video::IVideoDriver* driver,
                                                             const res::Ref& instance, CRootSceneNode* root,
                                                             void* userProperty) const
{
    boost::intrusive_ptr<IMesh> mesh = constructController(driver, instance, root, true);
    if (!mesh) return nullptr;
    const IMesh::E_TYPE type = mesh->getType();
    // Skinned and modular skinned meshes get a skin node; every other type gets a plain mesh node.
    scene::ISceneNode* node = type == IMesh::ET_SKINNED || type == IMesh::ET_MODULAR_SKINNED
                                  ? factory().createSkinNode(*this, mesh, userProperty)
                                  : factory().createMeshNode(*this, mesh, userProperty);
    if (!node) return nullptr;
    // The rendering layer comes from instance offset 20; a null node returns before it is set.
    node->setRenderingLayer(instance.s32At(20));
    node->setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    return node;
}

scene::ISceneNode* CColladaDatabase::constructModularSkinNode(video::IVideoDriver* /*driver*/,
                                                              const res::Ref& instance, CRootSceneNode* root,
                                                              void* userProperty) const
{
    // The modular skin is built straight from the instance, without a controller lookup or
    // material binding, and the driver goes unused.
    boost::intrusive_ptr<IMesh> mesh = factory().createModularSkin(*this, instance, root);
    if (!mesh) return nullptr;
    scene::ISceneNode* node = factory().createModularSkinNode(*this, mesh, userProperty);
    if (!node) return nullptr;
    node->setRenderingLayer(instance.s32At(20));
    node->setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    return node;
}
} // namespace collada
} // namespace ostrel
