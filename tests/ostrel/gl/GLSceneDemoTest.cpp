// A small scene on Mesa built from the engine's own pieces: a camera flown along a spline over three
// marker cubes, a cube pushed diagonally into a wall that slides along it under gravity (collision
// response against a triangle selector of the floor and the wall), a marker picked through the screen,
// and a marker whose texture changes with time. Two frames are held against golden pictures.
#include "GLSceneFileDrawFixture.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/scene/CMeshSceneNode.h"
#include "ostrel/scene/CTextSceneNode.h"
#include "ostrel/scene/CSceneNodeAnimators.h"
#include "ostrel/scene/CTriangleSelector.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/scene/ISceneCollisionManager.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/S3DVertex.h"
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using core::vector3df;
using video::SColor;

namespace
{
// Moves its node by a fixed velocity per millisecond, keeping whatever else changed the position.
class PushAnimator : public ISceneNodeAnimator
{
public:
    explicit PushAnimator(const vector3df& perMs) : Velocity(perMs) {}
    void animateNode(ISceneNode* node, u32 timeMs) override
    {
        if (Started) node->setPosition(node->getPosition() + Velocity * static_cast<f32>(timeMs - Last));
        Started = true;
        Last = timeMs;
    }
    ISceneNodeAnimator* createClone() override { return new PushAnimator(Velocity); }

private:
    vector3df Velocity;
    u32 Last = 0;
    bool Started = false;
};

class GLSceneDemo : public tessim_test::GLSceneFileDrawFixture
{
protected:
    // A cube of side 1 in one colour, drawn unlit (or with `material` when given).
    CMeshSceneNode* addCube(const vector3df& position, const vector3df& scale, SColor colour, s32 id,
                            boost::intrusive_ptr<video::CMaterial> material = nullptr)
    {
        boost::intrusive_ptr<IMesh> mesh = createCubeMesh(1.f);
        boost::intrusive_ptr<IMeshBuffer> buffer = mesh->getMeshBuffer(0);
        video::S3DVertex* v = static_cast<video::S3DVertex*>(buffer->getVertices());
        for (u32 i = 0; i < buffer->getVertexCount(); ++i)
            v[i].Color = colour;
        mesh->setMaterial(0, material ? material
                                      : driver->getMaterialRendererManager().createMaterialInstance(
                                            video::EMT_UNLIT_NON_TEXTURED));
        CMeshSceneNode* node = new CMeshSceneNode(mesh, id, position, core::quaternion(0, 0, 0, 1), scale);
        device->getSceneManager()->getRootNode()->addChild(node);
        node->drop();
        return node;
    }

    // The world-space triangles of some cube nodes, as one selector.
    static CTriangleSelector* worldOf(std::initializer_list<CMeshSceneNode*> nodes)
    {
        core::vector<core::triangle3df> all;
        for (CMeshSceneNode* node : nodes)
        {
            node->updateAbsolutePosition(false);
            CTriangleSelector own(node->getMesh().get(), node);
            std::vector<core::triangle3df> some(static_cast<size_t>(own.getTriangleCount()));
            s32 count = 0;
            own.getTriangles(some.data(), static_cast<s32>(some.size()), count, nullptr);
            all.insert(all.end(), some.begin(), some.begin() + count);
        }
        return new CTriangleSelector(all, nullptr);
    }

    // Animates the scene in 16 ms steps up to `timeMs` without drawing.
    void runTo(f32 timeMs)
    {
        CSceneManager* smgr = device->getSceneManager();
        while (smgr->getSceneTime() + 16.f <= timeMs)
            smgr->update(16.f, false);
    }
};
} // namespace

TEST_F(GLSceneDemo, SplineCameraSlidingCubePickedMarkerAndTextureFrames)
{
    CSceneManager* smgr = device->getSceneManager();
    driver->setOrientation3D(video::EOO_0);
    CMeshSceneNode* floor =
        addCube(vector3df(0, -0.1f, 0), vector3df(20, 0.2f, 20), SColor(255, 90, 90, 90), 0);
    CMeshSceneNode* wall =
        addCube(vector3df(4, 1.52f, 0), vector3df(0.4f, 3, 20), SColor(255, 60, 60, 160), 0);
    CMeshSceneNode* green = addCube(vector3df(-3, 0.52f, 2), vector3df(1, 1, 1), SColor(255, 0, 200, 0), 1);
    CMeshSceneNode* yellow = addCube(vector3df(0, 0.52f, 5), vector3df(1, 1, 1), SColor(255, 230, 200, 0), 2);
    // The third marker shows red, green, blue and white in turn, 250 ms each, and stays white.
    core::vector<boost::intrusive_ptr<video::ITexture>> frames;
    const SColor frameColours[] = {SColor(255, 255, 0, 0), SColor(255, 0, 255, 0), SColor(255, 0, 0, 255),
                                   SColor(255, 255, 255, 255)};
    for (int i = 0; i < 4; ++i)
        frames.push_back(
            halvesTexture(("frame" + std::to_string(i)).c_str(), 2, frameColours[i], frameColours[i]));
    boost::intrusive_ptr<video::CMaterial> texturedMaterial = textured(frames[0]);
    ASSERT_TRUE(texturedMaterial);
    CMeshSceneNode* changing = addCube(vector3df(-5, 0.52f, -3), vector3df(1, 1, 1),
                                       SColor(255, 255, 255, 255), 4, texturedMaterial);
    CSceneNodeAnimatorTexture* flipBook = new CSceneNodeAnimatorTexture(frames, 250, false, 0);
    changing->addAnimator(flipBook);
    flipBook->drop();

    // The slider: pushed along +x and +z, caught by the wall at x = 3.8, held on the floor by gravity.
    CMeshSceneNode* slider = addCube(vector3df(1, 0.5f, -4), vector3df(1, 1, 1), SColor(255, 220, 30, 30), 8);
    PushAnimator* push = new PushAnimator(vector3df(0.005f, 0, 0.005f));
    slider->addAnimator(push);
    push->drop();
    CTriangleSelector* world = worldOf({floor, wall});
    CSceneNodeAnimatorCollisionResponse* response = new CSceneNodeAnimatorCollisionResponse(
        smgr, world, slider, vector3df(0.5f, 0.5f, 0.5f), vector3df(0, -2, 0), vector3df(0, 0, 0), 0.0005f);
    slider->addAnimator(response);
    response->drop();
    world->drop();

    // A label over the slider in the bundle's GUI font.
    tessim_test::TempDir fontDir;
    {
        std::ofstream make(fontDir.file("make.py"));
        make << "import os, sys\nsys.path.insert(0, '" << TESSIM_SOURCE_DIR << "/tools')\nos.chdir('"
             << fontDir.path() << "')\nfrom tessim_data import guifont\n"
             << "open('guifont.png', 'wb').write(guifont.marker_image())\n";
    }
    ASSERT_EQ(std::system((tessim_test::pythonCommand() + " '" + fontDir.file("make.py") + "'").c_str()), 0);
    ASSERT_NE(device->getGUIEnvironment(), nullptr);
    gui::IGUIFont* font = device->getGUIEnvironment()->getFont(fontDir.file("guifont.png").c_str());
    ASSERT_NE(font, nullptr);
    CTextSceneNode* label = new CTextSceneNode(-1, font, smgr->getSceneCollisionManager(),
                                               vector3df(0, 1.2f, 0), L"slider", SColor(255, 255, 255, 255));
    slider->addChild(label);
    label->drop();

    CCameraSceneNode* camera = new CCameraSceneNode(-1, vector3df(0, 9, -14), vector3df(0, 0, 0));
    camera->setAspectRatio(320.f / 480.f);
    camera->setFarValue(100.f); // depth precision for the wall standing just above the floor
    camera->setID(0);           // its box is the whole view: kept out of picking by the mask
    smgr->getRootNode()->addChild(camera);
    camera->drop();
    smgr->setActiveCamera(camera);
    core::vector<vector3df> flight;
    flight.push_back(vector3df(0, 9, -14));
    flight.push_back(vector3df(-12, 10, -6));
    flight.push_back(vector3df(-8, 12, 10));
    flight.push_back(vector3df(8, 10, -10));
    CSceneNodeAnimatorFollowSpline* path = new CSceneNodeAnimatorFollowSpline(0, flight, 0.5f, 0.5f);
    camera->addAnimator(path);
    path->drop();

    video::IImage* start = drawFrame(0.f);
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(camera->getPosition().equals(flight[0], 1e-4f));

    // Pick the yellow marker through the screen, where the camera sees its centre, and grow it.
    ISceneCollisionManager* collision = smgr->getSceneCollisionManager();
    const core::position2d<s32> onYellow =
        collision->getScreenCoordinatesFrom3DPosition(vector3df(0, 0.52f, 5));
    ASSERT_GE(onYellow.X, 0);
    ASSERT_LT(onYellow.Y, 480);
    EXPECT_TRUE(near(start->getPixel(onYellow.X, onYellow.Y), 230, 200, 0))
        << onYellow.X << "," << onYellow.Y;
    ISceneNode* picked = collision->getSceneNodeFromScreenCoordinatesBB(onYellow, 1 | 2 | 4);
    EXPECT_EQ(picked, yellow);
    if (picked)
    {
        // Grown, and raised so that it still stands just clear of the floor.
        picked->setScale(vector3df(1.8f, 1.8f, 1.8f));
        picked->setPosition(picked->getPosition() + vector3df(0, 0.4f, 0));
    }
    EXPECT_EQ(collision->getSceneNodeFromScreenCoordinatesBB(core::position2d<s32>(2, 2), 1 | 2 | 4),
              nullptr);
    const core::position2d<s32> onChanging =
        collision->getScreenCoordinatesFrom3DPosition(vector3df(-5, 0.52f, -3));
    EXPECT_TRUE(near(start->getPixel(onChanging.X, onChanging.Y), 255, 0, 0)) << "the first texture";
    EXPECT_LE(goldenDifference(start, "scene_demo_start.png"), 8);
    start->drop();

    runTo(1984.f);
    video::IImage* later = drawFrame(16.f);
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(camera->getPosition().equals(flight[1], 1e-3f)) << "point 1 of the flight at 2000 ms";
    const vector3df slid = slider->getPosition();
    EXPECT_NEAR(slid.X, 3.3f, 0.01f) << "held off the wall by its radius";
    EXPECT_NEAR(slid.Y, 0.5f, 0.01f) << "resting on the floor";
    EXPECT_NEAR(slid.Z, -4.f + 0.005f * 2000.f, 0.1f) << "the push along z goes on beside the wall";
    const core::position2d<s32> nowChanging =
        collision->getScreenCoordinatesFrom3DPosition(vector3df(-5, 0.52f, -3));
    EXPECT_TRUE(near(later->getPixel(nowChanging.X, nowChanging.Y), 255, 255, 255))
        << "the last texture stays";
    const core::position2d<s32> onSlider = collision->getScreenCoordinatesFrom3DPosition(slid);
    EXPECT_TRUE(near(later->getPixel(onSlider.X, onSlider.Y), 220, 30, 30));
    const core::position2d<s32> onLabel =
        collision->getScreenCoordinatesFrom3DPosition(slid + vector3df(0, 1.2f, 0));
    int white = 0;
    for (s32 y = onLabel.Y - 8; y <= onLabel.Y + 8; ++y)
        for (s32 x = onLabel.X - 30; x <= onLabel.X + 30; ++x)
            if (x >= 0 && y >= 0 && x < 320 && y < 480 && near(later->getPixel(x, y), 255, 255, 255, 40))
                ++white;
    EXPECT_GT(white, 20) << "the label's letters around its point";
    EXPECT_LE(goldenDifference(later, "scene_demo_later.png"), 8);
    later->drop();
    (void)green;
    smgr->clear();
}

// The texture animator's "Texture" entries, named by a control character each, go through the XML writer
// and reader of scene files and come back as the same textures of the driver.
TEST_F(GLSceneDemo, TextureAnimatorEntriesRoundTripThroughTheXmlForm)
{
    tessim_test::TempDir dir;
    core::vector<boost::intrusive_ptr<video::ITexture>> textures;
    for (const char* colour : {"red", "lime", "blue"})
    {
        const std::string path = dir.file(std::string(colour) + ".png");
        ASSERT_EQ(std::system(("convert -size 2x2 xc:" + std::string(colour) + " " + path).c_str()), 0);
        boost::intrusive_ptr<video::ITexture> t = driver->getTextureManager().getTexture(path.c_str());
        ASSERT_TRUE(t) << path;
        textures.push_back(t);
    }
    CSceneManager* smgr = device->getSceneManager();
    ISceneNode* holder = smgr->addSceneNode("empty", smgr->getRootNode());
    CSceneNodeAnimatorTexture* flipBook = new CSceneNodeAnimatorTexture(textures, 100, true, 0);
    holder->addAnimator(flipBook);
    flipBook->drop();

    const std::string file = dir.file("scene.xml");
    ASSERT_TRUE(smgr->saveScene(file.c_str()));
    smgr->clear();
    tessim_test::RecordingLogger logger;
    ASSERT_TRUE(smgr->loadScene(file.c_str())) << logger.text();
    ASSERT_EQ(smgr->getRootNode()->getChildren().size(), 1u);
    const ISceneNode& back = smgr->getRootNode()->getChildren().front();
    ASSERT_EQ(back.getAnimators().size(), 1u);
    const CSceneNodeAnimatorTexture* read =
        dynamic_cast<CSceneNodeAnimatorTexture*>(back.getAnimators().front());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->getTextures().size(), 3u) << logger.text();
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(read->getTextures()[i], textures[i]) << i;
    smgr->clear();
}
