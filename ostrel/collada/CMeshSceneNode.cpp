/*
 * Draws a collada mesh as a scene node, with one render entry per mesh buffer. onRegisterSceneNode
 * asks the mesh how to treat each buffer and registers the entry in the transparent or solid pass
 * according to its material. The user data passed is the buffer index plus one, so zero never
 * names a buffer; render and getRenderVertexCount decode that number back. render sets the world
 * transform and material, prepares the buffer itself when the mesh reports its buffers unprepared,
 * and releases it when the answer from preparing has bit 4 set.
 */
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace collada
{
CMeshSceneNode::CMeshSceneNode(const boost::intrusive_ptr<collada::IMesh>& mesh, const res::Ref& node, s32 id,
                               const core::vector3df& position, const core::quaternion& rotation,
                               const core::vector3df& scale)
    : scene::IMeshSceneNode(id, position, rotation, scale), Node(node), Mesh(mesh), EmptyBox(0, 0, 0, 0, 0, 0)
{
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
}

bool CMeshSceneNode::onRegisterSceneNode()
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    // Without a mesh or driver nothing is registered, yet the call still returns true.
    if (!Mesh || !driver) return true;
    const u32 count = Mesh->getMeshBufferCount();
    for (u32 i = 0; i < count; ++i)
    {
        boost::intrusive_ptr<video::CMaterial> material = Mesh->getMaterial(i);
        const u32 answer = Mesh->onPrepareBufferForRendering(EPBS_REGISTRATION, driver, i);
        if (answer == EPBA_REGISTER || answer == EPBA_REGISTER_AND_RELEASE)
        {
            const scene::E_SCENE_NODE_RENDER_PASS pass =
                scene::isTransparentMaterial(material.get()) ? scene::ESNRP_TRANSPARENT : scene::ESNRP_SOLID;
            // The index is stored plus one, so buffer 0 becomes user data 1.
            SceneManager->registerNodeForRendering(this, material,
                                                   reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1)),
                                                   pass, nullptr, 0x7FFFFFFF);
        }
        else if (answer == EPBA_BOX_ONLY)
            Mesh->getBoundingBox();
    }
    return true;
}

void CMeshSceneNode::onAnimate(u32 timeMs)
{
    // An invisible node skips both the base animation and the mesh's.
    if (!isVisible()) return;
    scene::IMeshSceneNode::onAnimate(timeMs);
    if (Mesh) Mesh->onAnimate(timeMs);
}

void CMeshSceneNode::render(void* userData)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!Mesh || !driver) return;
    // The transform is set before the user data is checked.
    Mesh->setTransform(driver, AbsoluteTransformation);
    const uintptr_t number = reinterpret_cast<uintptr_t>(userData);
    // With 3 buffers only 1 to 3 are accepted; 0 or 4 draw nothing.
    if (number == 0 || number > Mesh->getMeshBufferCount()) return;
    const u32 i = static_cast<u32>(number - 1);
    boost::intrusive_ptr<scene::IMeshBuffer> buffer = Mesh->getMeshBuffer(i);
    if (!buffer) return;
    u32 answer = 0;
    // answer stays 0 when the mesh's buffers are already prepared, so the release below happens
    // only for a buffer prepared here.
    if (!Mesh->areBuffersPrepared()) answer = Mesh->onPrepareBufferForRendering(EPBS_RENDERING, driver, i);
    driver->setMaterial(Mesh->getMaterial(i));
    driver->drawMeshBuffer(buffer);
    if (answer & 4) Mesh->releaseProcessBuffer(driver, i);
}

s32 CMeshSceneNode::getRenderVertexCount(void* userData) const
{
    const uintptr_t number = reinterpret_cast<uintptr_t>(userData);
    if (!Mesh || number == 0 || number > Mesh->getMeshBufferCount()) return 0;
    boost::intrusive_ptr<scene::IMeshBuffer> buffer = Mesh->getMeshBuffer(static_cast<u32>(number - 1));
    return buffer ? static_cast<s32>(buffer->getVertexCount()) : 0;
}

const core::aabbox3df& CMeshSceneNode::getBoundingBox() const
{
    return Mesh ? Mesh->getBoundingBox() : EmptyBox;
}

const char* CMeshSceneNode::getUID() const
{
    // The node record's text is preferred, with an empty string when it is null; without a node
    // the mesh UID is used.
    if (Node)
    {
        const char* id = Node.textAt(0);
        return id ? id : "";
    }
    return Mesh ? Mesh->getUID() : "";
}

boost::intrusive_ptr<video::CMaterial> CMeshSceneNode::getMaterial(u32 index) const
{
    return Mesh ? Mesh->getMaterial(index) : nullptr;
}
} // namespace collada
} // namespace ostrel
