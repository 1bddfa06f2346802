/*
 * Draws a static mesh as a scene node, splitting its buffers between the solid and transparent
 * passes by whether the first pass of each buffer's material enables blending. onRegisterSceneNode
 * enters the node in each pass it has buffers for, and render, called per pass, draws only the
 * buffers that match the current pass. Serialization stores the mesh by its name in the scene
 * manager's mesh cache and reloads it by that name.
 */
#include "ostrel/scene/CMeshSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/IMeshCache.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace scene
{
bool isTransparentMaterial(const video::CMaterial* material)
{
    if (!material) return false;
    const video::STechnique& technique = material->getTechniqueRef();
    // Only the first pass of the material's technique decides; a technique with no passes counts
    // as solid, as does a null material.
    return technique.PassCount > 0 && technique.Passes[0].RenderState.getBlendEnable();
}

CMeshSceneNode::CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, s32 id,
                               const core::vector3df& position, const core::quaternion& rotation,
                               const core::vector3df& scale)
    : IMeshSceneNode(id, position, rotation, scale), Mesh(mesh), PassCount(0), EmptyBox(0, 0, 0, 0, 0, 0)
{
    setAutomaticCulling(EAC_FRUSTUM_BOX);
}

boost::intrusive_ptr<video::CMaterial> CMeshSceneNode::getMaterial(u32 index) const
{
    // An index past the mesh's buffer count gives null before the mesh is asked.
    if (!Mesh || index >= Mesh->getMeshBufferCount()) return nullptr;
    return Mesh->getMaterial(index);
}

const core::aabbox3df& CMeshSceneNode::getBoundingBox() const
{
    return Mesh ? Mesh->getBoundingBox() : EmptyBox;
}

bool CMeshSceneNode::onRegisterSceneNode()
{
    if (!Mesh || !SceneManager) return true;
    // PassCount restarts here and render increments it, so it counts the passes drawn since the
    // last registration.
    PassCount = 0;
    bool solid = false;
    bool transparent = false;
    const u32 count = Mesh->getMeshBufferCount();
    // The scan stops once both kinds have been seen, since later buffers cannot change the
    // registration.
    for (u32 i = 0; i < count && !(solid && transparent); ++i)
    {
        // A buffer without a material is drawn with whatever the driver has, as a solid one.
        if (isTransparentMaterial(Mesh->getMaterial(i).get()))
            transparent = true;
        else
            solid = true;
    }
    if (solid)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SOLID, nullptr, 0x7fffffff);
    if (transparent)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_TRANSPARENT, nullptr,
                                               0x7fffffff);
    return true;
}

void CMeshSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!Mesh || !driver) return;
    ++PassCount;
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    const bool transparentPass = SceneManager->getCurrentRenderPass() == ESNRP_TRANSPARENT;
    const u32 count = Mesh->getMeshBufferCount();
    for (u32 i = 0; i < count; ++i)
    {
        boost::intrusive_ptr<IMeshBuffer> buffer = Mesh->getMeshBuffer(i);
        if (!buffer) continue;
        boost::intrusive_ptr<video::CMaterial> material = Mesh->getMaterial(i);
        // Buffers of the other kind are skipped, so a mixed mesh is drawn over two render calls,
        // one per pass.
        if (isTransparentMaterial(material.get()) != transparentPass) continue;
        driver->setMaterial(material);
        driver->drawMeshBuffer(buffer);
    }
}

ISceneNode* CMeshSceneNode::clone()
{
    if (!Mesh) return nullptr;
    CMeshSceneNode* copy =
        new CMeshSceneNode(Mesh->clone(), ID, RelativeTranslation, RelativeRotation, RelativeScale);
    copy->cloneMembers(this);
    return copy;
}

const char* CMeshSceneNode::meshName() const
{
    IMeshCache* cache = SceneManager ? SceneManager->getMeshCache() : nullptr;
    return cache && Mesh ? cache->getMeshFilename(Mesh) : nullptr;
}

void CMeshSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    const char* name = meshName();
    out->addString("Mesh", name ? name : "");
}

void CMeshSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in) return;
    const char* current = meshName();
    const core::stringc wanted = in->getString("Mesh");
    // The mesh is replaced only for a non-empty name that differs from the current one; a name
    // that fails to load, or loads without frame 0, leaves the current mesh.
    if (!wanted.empty() && wanted != (current ? current : "") && SceneManager)
    {
        boost::intrusive_ptr<IAnimatedMesh> loaded = SceneManager->getMesh(wanted.c_str());
        if (loaded)
        {
            boost::intrusive_ptr<IMesh> frame = loaded->getMesh(0, 255, -1, -1);
            if (frame) setMesh(frame);
        }
    }
    // Base attributes are read after the mesh swap.
    ISceneNode::deserializeAttributes(in, options);
}
} // namespace scene
} // namespace ostrel
