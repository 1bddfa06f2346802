// An effect made of a scene file, drawn by the scene manager through the OpenGL ES driver on Mesa: the
// file's textured quad shows through the file's own camera, slides as the file's animation says while
// the scene's clock runs, and is gone once the effect is destroyed.
#include "../../../ostrel/collada/SceneFileWriter.h"
#include "../../../ostrel/gl/GLSceneFileDrawFixture.h"
#include "BeffBuilder.h"
#include "EfflibTestSupport.h"
#include "Efflib/EffectImpl.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/IImage.h"
#include <cstdlib>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
const char* const SlidingQuad = R"(
from tessim_data.scene_anim import add_track, POSITION
from tessim_data.scene_textured import add_textured_effect
s = SceneFile()
add_textured_effect(s)
s.add_image('halves', 'halves.png')
s.add_material('halvesMat', 0, [('tex', 12, {'count': 1, 'image': 0})])
s.add_geometry('quad', dict(box=(-1, -1, 0, 1, 1, 0),
                            sources=[(6, [-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0]), (6, [0, 1, 1, 1, 1, 0, 0, 0])],
                            buffers=[dict(position=0, tex=1, indices=[0, 1, 2, 0, 2, 3])]))
s.add_camera('eye', angle=60.0, aspect=320.0 / 480.0, target='#origin')
s.add_visual_scene('world', [
    {'id': 'origin'},
    {'id': 'eyeNode', 'position': (0, 0, 5), 'instances': [(1, '#eye', 0, [])]},
    {'id': 'quadNode', 'instances': [(3, '#quad', 0, [0])]}])
s.scene_list.append('world')
add_track(s, 'slide', 'quadNode', POSITION, [0, 1000], [(0, 0, 0), (1.5, 0, 0)])
save('sliding.bdae', s.tobytes())
)";

// Extends the shared scene-file drawing fixture with the scene manager and the effect library's
// device hook. Each test starts with an empty scene and clears it again on the way out.
class GLEffectSceneFile : public tessim_test::GLSceneFileDrawFixture
{
protected:
    void SetUp() override
    {
        GLSceneFileDrawFixture::SetUp();
        // ASSERT failures in the base SetUp only leave that function, so this check keeps device
        // from being used after a failed start.
        if (HasFatalFailure()) return;
        // The fixture's device is published to efflib_test::g_device before any effect is loaded,
        // and TearDown resets it to null.
        efflib_test::g_device = device;
        smgr = device->getSceneManager();
    }
    void TearDown() override
    {
        // smgr stays null when SetUp stopped early. Clearing runs before the base TearDown, so the
        // scene is emptied first.
        if (smgr) smgr->clear();
        efflib_test::g_device = nullptr;
        GLSceneFileDrawFixture::TearDown();
    }
    scene::CSceneManager* smgr = nullptr;
};
} // namespace

TEST_F(GLEffectSceneFile, TheScenesQuadShowsSlidesAndGoesWithTheEffect)
{
    tessim_test::TempDir dir;
    // The 8x8 PNG is red on columns 0 to 3 and lime on columns 4 to 7, so each half of the quad
    // has its own colour to look for.
    ASSERT_EQ(std::system(
                  ("convert -size 8x8 xc:red -fill lime -draw 'rectangle 4,0 7,7' " + dir.file("halves.png"))
                      .c_str()),
              0);
    ASSERT_TRUE(scene_file_test::runWriter(dir, SlidingQuad));
    efflib_test::BeffBuilder b;
    // The effect description is built to point at the scene file just written, by its full path.
    b.header(1).i32(1).str(dir.file("sliding.bdae"));

    EffectImpl* effect = new EffectImpl;
    ASSERT_TRUE(b.loadInto(*effect));
    // The scene file loads as a single node of the effect, and its camera is looked up by type
    // below that node.
    ASSERT_EQ(effect->m_nodes.size(), 1u);
    scene::ICameraSceneNode* camera = dynamic_cast<scene::ICameraSceneNode*>(
        smgr->getSceneNodeFromType(scene::ESNT_COLLADA_CAMERA, effect->m_nodes[0]));
    ASSERT_NE(camera, nullptr);
    // Frames are drawn through the file's camera, which sits at (0, 0, 5) and aims at the origin
    // node.
    smgr->setActiveCamera(camera);

    // At time 0 the track holds the quad at the origin, so its red half lies left of the centre
    // column 160 and its green half lies right of it.
    IImage* first = drawFrame(0.f);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(near(first->getPixel(130, 240), 255, 0, 0)) << "the first texture half";
    EXPECT_TRUE(near(first->getPixel(190, 240), 0, 255, 0)) << "the second texture half";
    EXPECT_TRUE(near(first->getPixel(270, 240), 0, 0, 0)) << "nothing yet where the quad goes";

    // 1000 is the track's last key time, where the quad sits 1.5 units along x: red now covers
    // 215, green reaches 270, and 130 is empty.
    IImage* second = drawFrame(1000.f);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(near(second->getPixel(130, 240), 0, 0, 0)) << "the quad has left its place";
    EXPECT_TRUE(near(second->getPixel(215, 240), 255, 0, 0));
    EXPECT_TRUE(near(second->getPixel(270, 240), 0, 255, 0));

    // The file's camera goes with the effect: look from one of our own at the same place.
    scene::CCameraSceneNode* own =
        new scene::CCameraSceneNode(-1, core::vector3df(0, 0, 5), core::vector3df(0, 0, 0));
    smgr->getRootNode()->addChild(own);
    // After addChild the root holds its own reference, so the local one is released at once.
    own->drop();
    smgr->setActiveCamera(own);
    // Counts non-black pixels on a 4-pixel grid of the 320x480 frame, which is 80 by 120 samples,
    // allowing up to 8 per channel.
    const auto lit = [](IImage* image)
    {
        int n = 0;
        for (s32 y = 0; y < 480; y += 4)
            for (s32 x = 0; x < 320; x += 4)
                if (!near(image->getPixel(x, y), 0, 0, 0, 8)) ++n;
        return n;
    };
    IImage* third = drawFrame(0.f);
    ASSERT_NE(third, nullptr);
    // More than 50 lit samples shows that the quad is still drawn when seen from the test's own
    // camera.
    EXPECT_GT(lit(third), 50);
    // Deleting the effect removes the scene file's nodes, and the file's camera with them. That is
    // why own was made and set active above.
    delete effect;
    IImage* fourth = drawFrame(100.f);
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(lit(fourth), 0) << "nothing of the scene file is drawn any more";
    // Each image returned by drawFrame is released by the test.
    fourth->drop();
    first->drop();
    second->drop();
    third->drop();
}
