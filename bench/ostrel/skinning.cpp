// Skins a generated scene file's mesh of 10,000 vertices, 4 bones each over 20 joints, on the processor
// (palette recomputed every call, as after each animation step), and blends a morph of the same size with
// two targets. Prints vertices per millisecond.
#include "BenchHarness.h"
#include "SceneFileBench.h"
#include "ostrel/IDevice.h"
#include "ostrel/SCreationParameters.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSkinnedMesh.h"
#include "ostrel/scene/CMesh.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ostrel;

namespace
{
// The index list covers n // 3 = 3333 triangles, so it references vertices 0 to 9998 of the
// 10,000.
const int Vertices = 10000;

// Redirects the output buffer's position and normal arrays to the caller's float vectors with a
// 12-byte stride (three f32), so results are written there. The vectors must hold 3 * Vertices
// floats and outlive the buffer's use. The cast assumes the buffer is a CMeshBufferProxy.
void pointAt(scene::IMeshBuffer* buffer, std::vector<f32>& positions, std::vector<f32>& normals)
{
    video::S3DVertexComponentArrays& a = static_cast<scene::CMeshBufferProxy*>(buffer)->getArrays();
    a.Position.Pointer = positions.data();
    a.Normal.Pointer = normals.data();
    a.Position.Stride = a.Normal.Stride = 12;
}
} // namespace

int main()
{
    // Vertices form a grid 100 wide, spaced 0.1. The targets copy it at z = 1 and z = -1 with
    // other normals. Each vertex has four influences of 0.25 on joints (i + 5k) % 20; vertex 3,
    // for example, uses joints 3, 8, 13 and 18. The morph weights are 0.3 and 0.2.
    const std::string body =
        "from tessim_data import scene_skin as sk\n"
        "n = " +
        std::to_string(Vertices) +
        "\n"
        "s = SceneFile()\n"
        "pos = [(i % 100 * 0.1, i // 100 * 0.1, 0) for i in range(n)]\n"
        "idx = [v for t in range(n // 3) for v in (3 * t, 3 * t + 1, 3 * t + 2)]\n"
        "sk.add_mesh_geometry(s, 'grid', pos, [idx], normals=[(0, 0, 1)] * n)\n"
        "t1 = sk.add_mesh_geometry(s, 'up', [(x, y, 1) for x, y, _ in pos], [idx], normals=[(0, 1, 0)] * n)\n"
        "t2 = sk.add_mesh_geometry(s, 'down', [(x, y, -1) for x, y, _ in pos], [idx], normals=[(1, 0, 0)] * "
        "n)\n"
        "joints = ['j%d' % k for k in range(20)]\n"
        "inf = [[((i + k * 5) % 20, 0.25) for k in range(4)] for i in range(n)]\n"
        "sk.add_skin(s, 'skin', '#grid', joints, [sk.translation(-k, 0, 0) for k in range(20)], inf)\n"
        "s.add_morph('morph', [t1, t2], '#grid', 0, (0.3, 0.2))\n"
        "s.add_visual_scene('main', [{'id': 'j%d' % k, 'sid': 'j%d' % k, 'position': (k, 0, 0),\n"
        "    'rotation': (0, 0, math.sin(k * 0.05), math.cos(k * 0.05))} for k in range(20)])\n"
        "s.scene_list.append('main')\n";
    const bench::GeneratedSceneFile generated("skin.bdae", body);
    const std::string& path = generated.path();
    if (path.empty()) return 1;

    IDevice* device = bench::createNullDevice();
    if (!device) return 1;
    collada::CRootSceneNode* root = collada::CColladaDatabase::constructScene(
        device->getVideoDriver(), path.c_str(), &collada::CColladaDatabase::DefaultFactory);
    if (!root) return 1;
    root->updateAbsolutePosition(true);
    // The database is taken from the constructed root, so controllers are built against that
    // scene.
    const collada::CColladaDatabase database = root->getDatabase();
    // The same two vectors receive the skinning output and then the morph output, which overwrites
    // it.
    std::vector<f32> positions(3 * Vertices), normals(3 * Vertices);
    {
        boost::intrusive_ptr<collada::CSkinnedMesh> skin =
            static_cast<collada::CSkinnedMesh*>(database.constructController("skin", root).get());
        if (!skin) return 1;
        skin->init(device->getVideoDriver(), true);
        boost::intrusive_ptr<scene::IMeshBuffer> out = skin->getMeshBuffer(0);
        pointAt(out.get(), positions, normals);
        // onAnimate runs before each skin call, so the palette is rebuilt on every call, as after
        // each animation step.
        const double ns = bench::measure("skin 10,000 vertices x 4 bones (+ palette)", 200,
                                         [&](int)
                                         {
                                             skin->onAnimate(0);
                                             skin->skin(0);
                                         });
        // Nanoseconds per iteration over 1e6 gives milliseconds. For example, 2,000,000 ns is 2
        // ms, which is 5000 vertices per ms.
        std::printf("  %.0f vertices skinned per ms\n", Vertices / (ns / 1e6));
    }
    {
        boost::intrusive_ptr<collada::CMorphingMesh> morph =
            static_cast<collada::CMorphingMesh*>(database.constructController("morph", root).get());
        if (!morph) return 1;
        morph->init(device->getVideoDriver(), true);
        boost::intrusive_ptr<scene::IMeshBuffer> out = morph->getMeshBuffer(0);
        pointAt(out.get(), positions, normals);
        const double ns =
            bench::measure("morph 10,000 vertices, base + 2 targets", 200, [&](int) { morph->morph(0); });
        // The first vertex's z after blending is printed, so the morph's output is read.
        std::printf("  %.0f vertices blended per ms (positions %.3f)\n", Vertices / (ns / 1e6), positions[2]);
    }
    // The root is released before the device whose driver built it.
    root->drop();
    device->drop();
    return 0;
}
