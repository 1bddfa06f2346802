// Controllers of arbitrary scene-file images: the scene is built (skins attached to their joints after
// the post-load step), animated, and every controller is built again on its own, initialised, prepared
// and skinned into buffers of exactly the vertex range each mesh buffer draws, so that a joint index,
// influence count, bone count, target or module index from the file that reaches outside the image or a
// buffer shows up as a finding.
#include "MemoryInput.h"
#include "NullDevice.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CModularSkinnedMesh.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/ISkinnedMesh.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CMesh.h"
#include <cstdint>
#include <vector>

using namespace ostrel;

namespace
{
void exercise(collada::IMesh& mesh, video::IVideoDriver* driver)
{
    mesh.init(driver, true);
    mesh.onAnimate(16);
    (void)mesh.getBoundingBox();
    const u32 buffers = mesh.getMeshBufferCount();
    for (u32 i = 0; i < buffers && i < 64; ++i)
    {
        mesh.onPrepareBufferForRendering(collada::EPBS_REGISTRATION, driver, i);
        mesh.onPrepareBufferForRendering(collada::EPBS_RENDERING, driver, i);
        collada::ISkinnedMesh* skinned = dynamic_cast<collada::ISkinnedMesh*>(&mesh);
        collada::CMorphingMesh* morph = dynamic_cast<collada::CMorphingMesh*>(&mesh);
        boost::intrusive_ptr<scene::IMeshBuffer> out = mesh.getMeshBuffer(i);
        scene::CMeshBufferProxy* proxy = dynamic_cast<scene::CMeshBufferProxy*>(out.get());
        if ((skinned || morph) && proxy && proxy->getVertexIndexEnd() <= 65536)
        {
            // Output for exactly the vertices the buffer draws.
            video::S3DVertexComponentArrays& a = proxy->getArrays();
            const u32 first = proxy->getVertexIndexStart(), end = proxy->getVertexIndexEnd();
            std::vector<f32> positions(3 * static_cast<size_t>(end > first ? end - first : 0) + 1);
            std::vector<f32> normals(positions.size());
            void* const oldPosition = a.Position.Pointer;
            void* const oldNormal = a.Normal.Pointer;
            a.Position.Pointer = positions.data() - 3 * static_cast<ptrdiff_t>(first);
            a.Normal.Pointer = normals.data() - 3 * static_cast<ptrdiff_t>(first);
            a.Position.Stride = a.Normal.Stride = 12;
            if (skinned)
                skinned->skin(i);
            else
                morph->morph(i);
            a.Position.Pointer = oldPosition;
            a.Normal.Pointer = oldNormal;
        }
        mesh.releaseProcessBuffer(driver, i);
    }
}

// Modular meshes of the scene: modules switched through every slot, buffers rebuilt with positions in the
// merged blocks, and skinned.
void exerciseModular(scene::ISceneNode& node, video::IVideoDriver* driver, u32& budget)
{
    if (node.getType() == scene::ESNT_COLLADA_MODULAR_SKIN_MESH && budget > 0)
        if (collada::CModularSkinnedMesh* mesh = dynamic_cast<collada::CModularSkinnedMesh*>(
                static_cast<collada::CMeshSceneNode&>(node).getMesh().get()))
        {
            --budget;
            for (u32 slot = 0; slot < mesh->getSlotCount() && slot < 8; ++slot)
                for (s32 module = -1; module < 3; ++module)
                    mesh->setCategoryModule(slot, module, true);
            for (u32 slot = 0; slot < mesh->getSlotCount() && slot < 8; ++slot)
                mesh->setCategoryModule(slot, 0, false);
            mesh->updateBuffer(false);
            mesh->onAnimate(16);
            (void)mesh->getBoundingBox();
            for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
            {
                mesh->skin(i);
                mesh->onPrepareBufferForRendering(collada::EPBS_RENDERING, driver, i);
            }
        }
    for (scene::ISceneNode& child : node.getChildren())
        exerciseModular(child, driver, budget);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    IDevice* device = fuzz::nullDevice();
    collada::CResFileManager* manager = collada::CResFileManager::Inst;
    if (!device || !manager) return 0;
    video::IVideoDriver* driver = device->getVideoDriver();
    fuzz::MemoryInput input(data, size, "fuzz_skin.bdae");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    if (collada::CResFile* loaded = manager->get(file, true, false))
    {
        // The last handle on the file unloads it, while the cache unloads unused files.
        const core::stringc name = loaded->getName();
        {
            collada::CColladaDatabase database(loaded, &collada::CColladaDatabase::DefaultFactory);
            if (collada::CRootSceneNode* root = database.constructScene(driver))
            {
                root->onAnimate(16);
                u32 budget = 8;
                exerciseModular(*root, driver, budget);
                const u32 controllers = database.getRoot().countAt(84, 12);
                for (u32 c = 0; c < controllers && c < 32; ++c)
                    if (boost::intrusive_ptr<collada::IMesh> mesh =
                            database.constructController(database.getController(c), root))
                        exercise(*mesh, driver);
                root->drop();
            }
        }
        manager->unload(name.c_str(), true);
    }
    return 0;
}
