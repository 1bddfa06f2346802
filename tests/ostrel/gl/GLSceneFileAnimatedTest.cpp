// A small scene file written by the tool (a textured quad, a light, a camera aiming at a node and a
// textured billboard), loaded the way an application asks for it, through the scene manager's getMesh:
// the file's scene and its animator hang under the root, and the animation slides the quad to the
// right between two frames. Pixels are probed in both frames and the second is held against a golden
// image.
#include "../collada/SceneFileWriter.h"
#include "GLSceneFileDrawFixture.h"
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

using namespace ostrel;
using namespace ostrel::video;

namespace
{
const char* const AnimatedScene = R"(
from tessim_data.scene_anim import add_track, POSITION
from tessim_data.scene_textured import add_textured_effect
s = SceneFile()
add_textured_effect(s)
s.add_image('halves', 'halves.png')
s.add_image('blue', 'blue.png')
# Materials of the effect, each with one texture parameter of one element naming its image.
s.add_material('halvesMat', 0, [('tex', 12, {'count': 1, 'image': 0})])
s.add_material('blueMat', 0, [('tex', 12, {'count': 1, 'image': 1})])
def quad(h):
    return dict(box=(-h, -h, 0, h, h, 0),
                sources=[(6, [-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0]), (6, [0, 1, 1, 1, 1, 0, 0, 0])],
                buffers=[dict(position=0, tex=1, indices=[0, 1, 2, 0, 2, 3])])
s.add_geometry('quad', quad(1.0))
s.add_geometry('small', quad(0.25))
s.add_camera('eye', angle=60.0, aspect=320.0 / 480.0, target='#origin')
s.add_light('lamp')
s.add_visual_scene('world', [
    {'id': 'origin'},
    {'id': 'eyeNode', 'position': (0, 0, 5), 'instances': [(1, '#eye', 0, [])]},
    {'id': 'lampNode', 'position': (0, 3, 3), 'instances': [(4, '#lamp', 0, [])]},
    {'id': 'quadNode', 'instances': [(3, '#quad', 0, [0])]},
    {'id': 'board', 'position': (0, 1.75, 0), 'billboard': (0, 0, (0, 0, 1), (0, 1, 0)),
     'instances': [(3, '#small', 0, [1])]}])
s.scene_list.append('world')
add_track(s, 'slide', 'quadNode', POSITION, [0, 1000], [(0, 0, 0), (1.5, 0, 0)])
save('animated.bdae', s.tobytes())
)";

using GLSceneFileAnimated = tessim_test::GLSceneFileDrawFixture;
} // namespace

TEST_F(GLSceneFileAnimated, ASceneFileLoadedThroughGetMeshDrawsAndMoves)
{
    tessim_test::TempDir dir;
    ASSERT_EQ(std::system(
                  ("convert -size 8x8 xc:red -fill lime -draw 'rectangle 4,0 7,7' " + dir.file("halves.png"))
                      .c_str()),
              0);
    ASSERT_EQ(std::system(("convert -size 2x2 xc:blue " + dir.file("blue.png")).c_str()), 0);
    ASSERT_TRUE(scene_file_test::runWriter(dir, AnimatedScene));

    scene::CSceneManager* smgr = device->getSceneManager();
    ASSERT_NE(smgr, nullptr);
    tessim_test::RecordingLogger logger;
    ASSERT_TRUE(smgr->getMesh(dir.file("animated.bdae").c_str())) << logger.text();
    ASSERT_EQ(smgr->getRootNode()->getChildren().size(), 1u);
    scene::ISceneNode* scene = &smgr->getRootNode()->getChildren().front();
    ASSERT_EQ(scene->getAnimators().size(), 1u);
    scene::ICameraSceneNode* camera =
        dynamic_cast<scene::ICameraSceneNode*>(smgr->getSceneNodeFromType(scene::ESNT_COLLADA_CAMERA, scene));
    ASSERT_NE(camera, nullptr);
    smgr->setActiveCamera(camera);

    IImage* first = drawFrame(0.f);
    EXPECT_TRUE(near(first->getPixel(130, 240), 255, 0, 0)) << "the first texture half";
    EXPECT_TRUE(near(first->getPixel(190, 240), 0, 255, 0)) << "the second texture half";
    EXPECT_TRUE(near(first->getPixel(270, 240), 0, 0, 0)) << "nothing yet where the quad goes";

    // One second on, the quad has slid 1.5 units to the right: its red half is where its green one was.
    IImage* second = drawFrame(1000.f);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(near(second->getPixel(130, 240), 0, 0, 0)) << "the quad has left its place";
    EXPECT_TRUE(near(second->getPixel(215, 240), 255, 0, 0));
    EXPECT_TRUE(near(second->getPixel(270, 240), 0, 255, 0));
    int bluePixels = 0;
    for (s32 y = 0; y < 240; ++y)
        for (s32 x = 0; x < 320; ++x)
            if (near(second->getPixel(x, y), 0, 0, 255)) ++bluePixels;
    EXPECT_GT(bluePixels, 100) << "the billboard shows above the quad";

    EXPECT_LE(goldenDifference(second, "scene_file_animated.png"), 8);
    first->drop();
    second->drop();
}
