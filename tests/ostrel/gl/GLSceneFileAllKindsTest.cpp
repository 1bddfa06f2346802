// One scene file, written by the project's writer, holding every kind of object the scene-file
// construction builds: a textured quad sliding along an animated position, a quad whose texture an
// image-file list switches, a billboard, a bar skinned to a joint whose rotation is animated, a morph
// whose weight is animated, a two-module skin, a particle emitter pulled by a gravity and a wind force,
// a camera aiming at a node, a light, clips and an event. It is loaded the way an application asks for
// it (the scene manager's getMesh), run on Mesa and looked at in a few frames; then the same file runs
// under the null driver and leaves nothing behind once its scene is removed.
#include "../collada/SceneFileWriter.h"
#include "GLSceneFileDrawFixture.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CMorphingMesh.h"
#include "ostrel/collada/CParticleSystemSceneNode.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/CSceneNodeAnimator.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IImageWriter.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// The file's camera at (0, 0, 10) looks at the origin with a horizontal field of 60 degrees over 320 x 480
// pixels: a unit at z = 0 is about 27.7 pixels, the origin at (160, 240).

// How far a channel may stray from the colour a probe expects.
constexpr u32 Tolerance = 40;

// Pixel of a world point at z = 0 for the file's camera.
SColor at(IImage* shot, f32 x, f32 y)
{
    const f32 unit = 160.f / 5.7735f;
    return shot->getPixel(static_cast<s32>(160.f + x * unit), static_cast<s32>(240.f - y * unit));
}

void countTypes(scene::ISceneNode& node, std::map<std::string, int>& counts)
{
    for (scene::ISceneNode& child : node.getChildren())
    {
        const u32 type = child.getType();
        const char name[5] = {char(type & 0xff), char((type >> 8) & 0xff), char((type >> 16) & 0xff),
                              char(type >> 24), 0};
        ++counts[name];
        countTypes(child, counts);
    }
}

std::vector<std::string>* events = nullptr;
void recordEvent(const collada::STriggeredEvent& event, void*)
{
    if (events) events->push_back(event.Text);
}

class GLSceneFileAllKinds : public tessim_test::GLSceneFileDrawFixture
{
protected:
    void TearDown() override
    {
        events = nullptr;
        GLSceneFileDrawFixture::TearDown();
    }
    // Pixels of a colour in a rectangle of the shot.
    static int countNear(IImage* shot, SColor colour, s32 x0, s32 y0, s32 x1, s32 y1)
    {
        int n = 0;
        for (s32 y = y0; y < y1; ++y)
            for (s32 x = x0; x < x1; ++x)
                n += near(shot->getPixel(x, y), colour.getRed(), colour.getGreen(), colour.getBlue(),
                          Tolerance);
        return n;
    }
    void keep(IImage* shot, const std::string& path)
    {
        io::IWriteFile* out = device->getFileSystem()->createAndWriteFile(path.c_str());
        ASSERT_NE(out, nullptr);
        IImageWriter* png = createImageWriterPNG();
        EXPECT_TRUE(png->writeImage(out, shot));
        png->drop();
        out->drop();
    }
};
} // namespace

TEST_F(GLSceneFileAllKinds, EveryKindLoadsThroughGetMeshAndShowsWhereItsAnimationsPutIt)
{
    tessim_test::TempDir dir;
    ASSERT_TRUE(scene_file_test::writeAllKinds(dir));
    scene::CSceneManager* smgr = device->getSceneManager();
    ASSERT_NE(smgr, nullptr);
    tessim_test::RecordingLogger logger;
    smgr->getMesh(dir.file("allkinds.bdae").c_str());
    ASSERT_EQ(smgr->getRootNode()->getChildren().size(), 1u) << logger.text();
    collada::CRootSceneNode* root =
        dynamic_cast<collada::CRootSceneNode*>(&smgr->getRootNode()->getChildren().front());
    ASSERT_NE(root, nullptr);

    // Fifteen file nodes (the billboard among them); under them the three quads and the morph as mesh
    // nodes, the skin, the modular skin, the emitter, the two forces, the camera and the light.
    std::map<std::string, int> types;
    countTypes(*root, types);
    EXPECT_EQ(types, (std::map<std::string, int>{{"daen", 15},
                                                 {"daem", 4},
                                                 {"daes", 1},
                                                 {"daeM", 1},
                                                 {"daep", 1},
                                                 {"daef", 2},
                                                 {"daec", 1},
                                                 {"lght", 1}}));

    // The animator drives the sliding node, the bending joint, the morph's weight and (for the image
    // list) the root.
    ASSERT_EQ(root->getAnimators().size(), 1u);
    collada::CSceneNodeAnimator* animator =
        dynamic_cast<collada::CSceneNodeAnimator*>(root->getAnimators().front());
    ASSERT_NE(animator, nullptr);
    scene::ISceneNode* face = root->getSceneNodeFromUID("face");
    ASSERT_TRUE(face && !face->getChildren().empty());
    collada::CMorphingMesh* morph = dynamic_cast<collada::CMorphingMesh*>(
        static_cast<collada::CMeshSceneNode&>(face->getChildren().front()).getMesh().get());
    ASSERT_NE(morph, nullptr);
    ASSERT_EQ(animator->getTargetCount(), 4);
    EXPECT_EQ(animator->getBinding(0).Target, root->getSceneNodeFromUID("slider"));
    EXPECT_EQ(animator->getBinding(1).Target, root->getSceneNodeFromUID("jointB"));
    EXPECT_EQ(animator->getBinding(2).Target, &morph->getTarget(1).Weight)
        << "the first morph target (0 is the base)";
    EXPECT_EQ(animator->getBinding(3).Target, root);
    std::vector<std::string> got;
    events = &got;
    animator->setEventsCallback(recordEvent, nullptr);

    scene::ICameraSceneNode* camera =
        dynamic_cast<scene::ICameraSceneNode*>(smgr->getSceneNodeFromType(scene::ESNT_COLLADA_CAMERA, root));
    ASSERT_NE(camera, nullptr);
    smgr->setActiveCamera(camera);
    collada::CParticleSystemSceneNode* sparks = dynamic_cast<collada::CParticleSystemSceneNode*>(
        smgr->getSceneNodeFromType(scene::ESNT_COLLADA_PARTICLE_SYSTEM, root));
    ASSERT_NE(sparks, nullptr);

    const SColor blue(255, 0, 0, 255), red(255, 255, 0, 0), yellow(255, 255, 255, 0), green(255, 0, 255, 0),
        white(255, 255, 255, 255), magenta(255, 255, 0, 255), cyan(255, 0, 255, 255),
        orange(255, 255, 165, 0), black(255, 0, 0, 0);
    const auto is = [](SColor c, SColor e)
    { return near(c, e.getRed(), e.getGreen(), e.getBlue(), Tolerance); };
    const char* const keepFolder = std::getenv("TESSIM_KEEP_CAPTURES");
    u32 clock = 0;
    IImage* last = nullptr;
    for (u32 t : {0u, 300u, 600u, 1000u})
    {
        // The scene manager's update takes the time since the last frame: frames of 20 ms up to t.
        for (; clock + 20 < t; clock += 20)
            smgr->update(20.f, false);
        IImage* shot = drawFrame(static_cast<f32>(t - clock));
        clock = t;
        ASSERT_NE(shot, nullptr);
        if (keepFolder) keep(shot, std::string(keepFolder) + "/allkinds_" + std::to_string(t) + ".png");
        SCOPED_TRACE("at " + std::to_string(t) + " ms");
        // Still where they stand: the billboard and the two modules.
        EXPECT_TRUE(is(at(shot, 0, 7), green));
        EXPECT_TRUE(is(at(shot, -1.25f, -4), cyan));
        EXPECT_TRUE(is(at(shot, 1.25f, -4), cyan));
        EXPECT_TRUE(is(at(shot, -3.5f, 0), white)) << "the bar's half on the still joint";
        EXPECT_TRUE(is(at(shot, 3, 5), t < 500 ? red : yellow)) << "the image list's frame";
        EXPECT_EQ(got.size(), t < 500 ? 0u : 1u);
        if (t == 0)
        {
            EXPECT_TRUE(is(at(shot, -3.5f, 5), blue));
            EXPECT_TRUE(is(at(shot, -0.5f, 5), black));
            EXPECT_TRUE(is(at(shot, -1, 0), white)) << "the bar straight";
            EXPECT_TRUE(is(at(shot, -2, 1.5f), black));
            EXPECT_TRUE(is(at(shot, 3, -1.5f), magenta)) << "the morph's base";
            EXPECT_TRUE(is(at(shot, 3, 0), black));
            EXPECT_EQ(sparks->getParticleCount(), 0u);
        }
        if (t == 1000)
        {
            last = shot;
            continue;
        }
        shot->drop();
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(got, std::vector<std::string>{"half"}) << "the event's key passed once";
    EXPECT_TRUE(is(at(last, -3.5f, 5), black)) << "the quad slid two units right";
    EXPECT_TRUE(is(at(last, -0.5f, 5), blue));
    EXPECT_TRUE(is(at(last, -1, 0), black)) << "the bar's second half turned up with its joint";
    EXPECT_TRUE(is(at(last, -2, 1.5f), white));
    EXPECT_TRUE(is(at(last, 3, -1.5f), black)) << "the morph at its target";
    EXPECT_TRUE(is(at(last, 3, 0), magenta));
    EXPECT_FLOAT_EQ(morph->getTargetWeight(1), 1.f);

    // Twenty a second for two seconds each: one second gives some twenty. They start upwards at four
    // units a second; the gravity brings them down within about 1.3 units and the wind takes them right.
    EXPECT_GE(sparks->getParticleCount(), 15u);
    EXPECT_LE(sparks->getParticleCount(), 25u);
    const core::aabbox3df& box = sparks->getBoundingBox();
    EXPECT_GT(box.MaxEdge.Y, -6.5f);
    EXPECT_LT(box.MaxEdge.Y, -5.f) << "pulled down";
    EXPECT_GT(box.MaxEdge.X, 1.f) << "blown right";
    EXPECT_GT(countNear(last, orange, 0, 360, 320, 480), 200) << "the particles show";
    EXPECT_GT(countNear(last, orange, 200, 360, 320, 480), 20) << "some right of the emitter";

    EXPECT_LE(goldenDifference(last, "scene_file_all_kinds.png"), 8);
    last->drop();

    // Removed (and its camera no longer the active one, which the scene manager holds), the scene lets its
    // file go, and the file its textures.
    collada::CResFileManager* files = collada::CResFileManager::Inst;
    ASSERT_NE(files, nullptr);
    const u32 loaded = files->getLoadedFileCount();
    video::CTextureManager& textures = driver->getTextureManager();
    EXPECT_NE(textures.getId("blue"), 0xffff);
    events = nullptr;
    smgr->setActiveCamera(nullptr);
    root->remove();
    EXPECT_EQ(files->getLoadedFileCount(), loaded - 1);
    EXPECT_EQ(textures.getId("blue"), 0xffff);
}
