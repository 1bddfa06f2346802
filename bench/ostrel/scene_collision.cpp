// Figures for the scene collision manager and scene description files: a ray against a hill of
// 8,192 triangles, an ellipsoid sliding over it under gravity, bounding-box picking among 1,000 nodes,
// and saving and loading a scene of 500 nodes with animators.
#include "BenchHarness.h"
#include "ostrel/OstrelInit.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CSceneCollisionManager.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/CSceneNodeAnimators.h"
#include "ostrel/scene/CTriangleSelector.h"
#include "ostrel/scene/ISceneCollisionManager.h"
#include "ostrel/scene/ISceneNodeAnimatorFactory.h"
#include "ostrel/video/CNullDriver.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace ostrel;
using namespace ostrel::scene;
using core::vector3df;

namespace
{
// A 64 x 64 grid of gentle hills, two triangles a cell, faces up.
core::vector<core::triangle3df> hills()
{
    // Neighbouring cells compute their shared corners with the same function, so the surface has
    // no gaps.
    const auto height = [](int x, int z) { return std::sin(x * 0.3f) * std::cos(z * 0.2f); };
    core::vector<core::triangle3df> out;
    for (int z = 0; z < 64; ++z)
        for (int x = 0; x < 64; ++x)
        {
            // 64 * 64 cells at two triangles each give 8,192 triangles.
            const vector3df a(x, height(x, z), z), b(x + 1, height(x + 1, z), z), c(x, height(x, z + 1), z + 1),
                d(x + 1, height(x + 1, z + 1), z + 1);
            out.push_back(core::triangle3df(a, b, c));
            out.push_back(core::triangle3df(b, d, c));
        }
    return out;
}
} // namespace

int main()
{
    ostrel::init();
    {
        video::CNullDriver* driver = new video::CNullDriver(nullptr);
        boost::intrusive_ptr<io::IFileSystem> files(new io::CFileSystem);
        CSceneManager* smgr = new CSceneManager(driver, files, nullptr, nullptr, nullptr);
        CSceneCollisionManager* collision = static_cast<CSceneCollisionManager*>(smgr->getSceneCollisionManager());
        CTriangleSelector* world = new CTriangleSelector(hills(), nullptr);

        vector3df point;
        core::triangle3df triangle;
        bench::measure("ray down onto 8,192 triangles", 2000, [&](int i) {
            // Starting points on a 60 x 60 grid (x and z from 1 to 60); the vertical line from y =
            // 10 to y = -10 spans the hill heights, which lie between -1 and 1.
            const f32 x = 1.f + (i % 60), z = 1.f + (i / 60 % 60);
            collision->getCollisionPoint(core::line3df(x, 10, z, x, -10, z), world, point, triangle);
        });
        bool falling = false;
        bench::measure("ellipsoid slide with gravity, 8,192 triangles", 2000, [&](int i) {
            // x runs from 2 to 51; falling is written by each call and not read.
            const f32 x = 2.f + (i % 50);
            collision->getCollisionResultPosition(world, vector3df(x, 2, 10), vector3df(0.5f, 1, 0.5f),
                                                  vector3df(0.3f, 0, 0.2f), triangle, falling, 0.0005f,
                                                  vector3df(0, -0.5f, 0));
        });

        for (int i = 0; i < 1000; ++i)
        {
            CEmptySceneNode* node = new CEmptySceneNode(1);
            // 32 columns spaced 3 apart at z = 50; node 999 sits at (21, 93, 50).
            node->setPosition(vector3df(static_cast<f32>(i % 32) * 3, static_cast<f32>(i / 32) * 3, 50));
            smgr->getRootNode()->addChild(node);
            node->drop();
        }
        // Absolute transforms are brought up to date once, before any ray is tested against the
        // boxes.
        smgr->getRootNode()->updateAbsolutePosition(true);
        bench::measure("pick by boxes among 1,000 nodes", 2000, [&](int i) {
            // Rays parallel to z run from z = 0 to 100, through the node plane at z = 50, with x
            // and y from 0 to 95.
            const f32 x = static_cast<f32>(i % 96), y = static_cast<f32>(i / 96 % 96);
            collision->getSceneNodeFromRayBB(core::line3df(x, y, 0, x, y, 100));
        });
        // Removes the 1,000 picking nodes before the scene to be saved is built.
        smgr->clear();

        ISceneNodeAnimatorFactory* animators = smgr->getSceneNodeAnimatorFactory(0);
        for (int i = 0; i < 500; ++i)
        {
            // Odd i makes an "empty" node and even i a "dummyTransformation" node; i % 3 gives 333
            // flyCircle and 167 followSpline animators, each reference dropped at once.
            ISceneNode* node = smgr->addSceneNode(i % 2 ? "empty" : "dummyTransformation", smgr->getRootNode());
            node->setPosition(vector3df(static_cast<f32>(i), 0, 0));
            animators->createSceneNodeAnimator(i % 3 ? "flyCircle" : "followSpline", node)->drop();
        }
        char folder[] = "/tmp/scene_collision_benchXXXXXX";
        const std::string path = std::string(mkdtemp(folder)) + "/scene.xml";
        bench::measure("save a scene of 500 nodes", 20, [&](int) { smgr->saveScene(path.c_str()); });
        bench::measure("load a scene of 500 nodes", 20, [&](int) {
            // Clearing before each load makes every load start from an empty scene.
            smgr->clear();
            smgr->loadScene(path.c_str());
        });
        // The file goes first, then the folder, which std::remove deletes only when empty.
        std::remove(path.c_str());
        std::remove(folder);
        world->drop();
        smgr->drop();
        driver->drop();
    }
    ostrel::exit();
    return 0;
}
