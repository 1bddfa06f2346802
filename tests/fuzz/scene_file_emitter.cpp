// Emitters and forces of arbitrary scene images: the scene is built (particle systems with their materials,
// force nodes, forces bound after loading), animated over a few steps forward and back, and each system's
// quads are built the way the node draws them, so counts, rates, sizes or force references from the file
// that reach outside the image or a buffer show up as findings. Particle counts stay bounded by the
// systems themselves, so a step never allocates more than their limit.
#include "MemoryInput.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/ps/IParticleSystem.h"
#include "ostrel/ps/PRenderDataBillboardModel.h"
#include "ostrel/ps/PSManager.h"
#include "ostrel/video/CNullDriver.h"
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace ostrel;

namespace
{
u32 sink = 0;

void collect(scene::ISceneNode* node, std::vector<collada::CParticleSystemSceneNode*>& out)
{
    if (auto* system = dynamic_cast<collada::CParticleSystemSceneNode*>(node)) out.push_back(system);
    for (scene::ISceneNode& child : node->getChildren())
        collect(&child, out);
}

// Reads every vertex the node would draw, through the indices it would draw with.
void drawLikeTheNode(collada::CParticleSystemSceneNode* node, int frame)
{
    ps::IParticleSystem* system = node->getParticleSystem();
    if (!system) return;
    const video::S3DVertexComponentArrays* arrays = system->getRenderData(frame);
    ps::PRenderDataBillboardModel* data = ps::PSManager::getRenderData(system);
    if (!arrays || !data) return;
    const u32 count = data->getRenderedParticleCount();
    const std::vector<u16>& indices = data->getIndexArray();
    const u32 vertices = data->getVerticesPerParticle() * count;
    if (count * 6 > indices.size()) __builtin_trap();
    for (u32 i = 0; i < count * 6; ++i)
    {
        const u32 v = indices[i];
        if (v >= vertices) __builtin_trap();
        const u8* p = static_cast<const u8*>(arrays->Position.Pointer) +
                      static_cast<size_t>(v) * arrays->Position.Stride;
        const u8* c =
            static_cast<const u8*>(arrays->Color.Pointer) + static_cast<size_t>(v) * arrays->Color.Stride;
        for (u32 k = 0; k < 12; ++k)
            sink += p[k];
        for (u32 k = 0; k < 4; ++k)
            sink += c[k];
    }
    const core::aabbox3df& box = node->getBoundingBox();
    sink += static_cast<u32>(box.MinEdge.X == box.MinEdge.X);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialised = (ostrel::init(), true);
    (void)initialised;
    if (size > (1u << 20)) return 0;
    // The wind's turbulence draws from the C library's generator: the same start for every input.
    std::srand(1);
    fuzz::MemoryInput input(data, size, "emitter.bdae");
    if (!input.file()) return 0;
    collada::CResFile* file = new collada::CResFile("emitter.bdae", input.file(), false, nullptr);
    if (!file->isLoaded())
    {
        file->drop();
        return 0;
    }
    video::CNullDriver driver(nullptr);
    {
        collada::CColladaDatabase database(file);
        file->drop();
        collada::CRootSceneNode* root = database.constructScene(&driver);
        if (root)
        {
            std::vector<collada::CParticleSystemSceneNode*> systems;
            collect(root, systems);
            const u32 times[] = {0, 40, 1000, 1033, 500, 60000};
            int frame = 0;
            for (u32 t : times)
            {
                root->onAnimate(t);
                // The root animates the whole tree, the systems among it.
                for (collada::CParticleSystemSceneNode* node : systems)
                {
                    drawLikeTheNode(node, frame);
                    drawLikeTheNode(node, frame);
                }
                ++frame;
            }
            root->drop();
        }
    }
    driver.getMaterialRendererManager().clear();
    return static_cast<int>(sink & 0);
}
