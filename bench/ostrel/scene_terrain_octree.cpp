// Frame CPU of the terrain node at each level of detail, and of the octree node against a plain mesh
// node holding the same triangles while most of them lie outside the view, on Mesa's software GL (the
// process's CPU, the renderer's threads included).
#include "BenchHarness.h"
#include "HeadlessGL.h"
#include "ostrel/io/CReadFile.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/CMeshSceneNode.h"
#include "ostrel/scene/COctTreeSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/CTerrainSceneNode.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstdio>
#include <cstdlib>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// Mean process CPU of a frame (animate, register, draw, finish) in microseconds.
double frameCpu(CSceneManager* smgr, video::IVideoDriver* driver, int frames)
{
    driver->beginScene();
    smgr->drawAll();
    driver->endScene();
    const double start = bench::cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < frames; ++i)
    {
        driver->beginScene();
        smgr->update(16.f, false);
        smgr->drawAll();
        driver->endScene();
    }
    return (bench::cpuMicroseconds(CLOCK_PROCESS_CPUTIME_ID) - start) / frames;
}

// A flat grid of `side` x `side` buffers, each of 64 x 64 cells (8192 triangles), cells of one unit.
boost::intrusive_ptr<CMesh> gridMesh(u32 side, const boost::intrusive_ptr<video::CMaterial>& material)
{
    boost::intrusive_ptr<CMesh> mesh(new CMesh);
    for (u32 by = 0; by < side; ++by)
        for (u32 bx = 0; bx < side; ++bx)
        {
            boost::intrusive_ptr<SMeshBuffer> buffer(new SMeshBuffer);
            for (u32 z = 0; z <= 64; ++z)
                for (u32 x = 0; x <= 64; ++x)
                {
                    video::S3DVertex v;
                    v.Pos = core::vector3df(static_cast<f32>(bx * 64 + x), 0, static_cast<f32>(by * 64 + z));
                    v.Color = video::SColor(255, 40 + (x * 3) % 200, 120, 40 + (z * 5) % 200);
                    buffer->Vertices.push_back(v);
                }
            for (u32 z = 0; z < 64; ++z)
                for (u32 x = 0; x < 64; ++x)
                {
                    const u16 a = static_cast<u16>(z * 65 + x);
                    buffer->Indices.insert(buffer->Indices.end(),
                                           {a, static_cast<u16>(a + 65), static_cast<u16>(a + 1),
                                            static_cast<u16>(a + 1), static_cast<u16>(a + 65),
                                            static_cast<u16>(a + 66)});
                }
            mesh->addMeshBuffer(buffer, material);
        }
    mesh->recalculateBoundingBox();
    return mesh;
}
} // namespace

int main()
{
    bench::HeadlessGL headless;
    IDevice* device = headless.createDevice();
    if (!device) return 1;
    CSceneManager* smgr = device->getSceneManager();
    video::IVideoDriver* driver = device->getVideoDriver();
    boost::intrusive_ptr<video::CMaterial> plain =
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED);

    // Terrain: 257 x 257 vertices (16 x 16 patches of 17), every patch forced to one level.
    const char* map = "/tmp/bench_terrain_257.png";
    if (std::system(
            (std::string("convert -size 257x257 radial-gradient:gray70-gray5 -depth 8 ") + map).c_str()) != 0)
        return 1;
    CCameraSceneNode* camera =
        new CCameraSceneNode(-1, core::vector3df(128, 400, -200), core::vector3df(128, 0, 128));
    smgr->getRootNode()->addChild(camera);
    camera->drop();
    smgr->setActiveCamera(camera);
    CTerrainSceneNode* terrain = new CTerrainSceneNode(nullptr, -1, 4, ETPS_17);
    smgr->getRootNode()->addChild(terrain);
    terrain->drop();
    io::IReadFile* file = io::createReadFile(map);
    if (!file || !terrain->loadHeightMap(file)) return 1;
    file->drop();
    terrain->setScale(core::vector3df(1, 0.3f, 1));
    terrain->setMaterial(plain);
    smgr->drawAll(); // levels computed once; the camera then stays
    std::printf("terrain 257 x 257, %d patches, Mesa software GL\n",
                terrain->getPatchCount() * terrain->getPatchCount());
    for (s32 level = 0; level < terrain->getMaxLOD(); ++level)
    {
        for (CTerrainSceneNode::SPatch& patch : terrain->getPatches())
            patch.CurrentLOD = level;
        const double us = frameCpu(smgr, driver, 40);
        std::printf("  level %d: %8d indices %10.1f us/frame\n", level, terrain->getIndicesToRender(), us);
    }
    terrain->remove();

    // Octree against a plain mesh node: 512 x 512 cells (524288 triangles), the camera looking down at one
    // corner.
    boost::intrusive_ptr<CMesh> mesh = gridMesh(8, plain);
    camera->setPosition(core::vector3df(10, 10, 9));
    camera->setTarget(core::vector3df(10, 0, 10));
    CMeshSceneNode* meshNode = new CMeshSceneNode(mesh);
    smgr->getRootNode()->addChild(meshNode);
    meshNode->drop();
    const double meshUs = frameCpu(smgr, driver, 20);
    meshNode->remove();
    COctTreeSceneNode* octree = new COctTreeSceneNode(-1, 128);
    smgr->getRootNode()->addChild(octree);
    octree->drop();
    octree->createTree(mesh);
    const double octUs = frameCpu(smgr, driver, 20);
    s32 visible = 0;
    for (u32 i = 0; i < octree->getMaterialCount(); ++i)
        visible += octree->getVisibleIndexCount(i);
    std::printf("524288 triangles, most outside the view\n");
    std::printf("  %-34s %10.1f us/frame\n", "plain mesh node (all triangles)", meshUs);
    std::printf("  %-34s %10.1f us/frame (%d triangles gathered, %u cells)\n", "octree node", octUs,
                visible / 3, octree->getNodeCount());
    smgr->clear();
    device->drop();
    return 0;
}
