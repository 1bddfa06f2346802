// The sky box: which faces it draws, how it follows the camera and the orthogonal face choice.
#include "SceneNodeDoubles.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CSkyBoxSceneNode.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// Each test starts with a camera at (5, 6, 7) looking along +z set as the active camera, so a sky
// box has a point to centre on and a view that selects its faces.
class SkyBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new tessim_test::DrawListDriver;
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        driver->smgr = smgr;
        // This position is the translation the first test later expects in the world transform.
        camera = new CCameraSceneNode(-1, core::vector3df(5, 6, 7), core::vector3df(5, 6, 100));
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
    }
    void TearDown() override
    {
        smgr->drop();
        driver->drop();
    }
    // Each call makes a new test texture, so every face given one gets its own texture object.
    CSkyBoxSceneNode::TexturePtr texture() { return new tessim_test::TestTexture; }

    tessim_test::DrawListDriver* driver;
    CSceneManager* smgr;
    CCameraSceneNode* camera;
};
} // namespace

TEST_F(SkyBox, DrawsOnlyTexturedFacesAroundTheCamera)
{
    // The factory's sky box has no textures and draws nothing.
    ISceneNode* empty = smgr->addSceneNode("skyBox", smgr->getRootNode());
    // The factory-made sky box is checked for its type, six materials and disabled culling before
    // it is drawn and removed.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getType(), ESNT_SKY_BOX);
    EXPECT_EQ(empty->getMaterialCount(), 6u);
    EXPECT_EQ(empty->getAutomaticCulling(), static_cast<u32>(EAC_OFF));
    smgr->drawAll();
    EXPECT_TRUE(driver->lists.empty());
    empty->remove();

    CSkyBoxSceneNode::TexturePtr front = texture();
    CSkyBoxSceneNode::TexturePtr top = texture();
    // Of the six texture arguments only the third and the fifth are given, and the last argument
    // is the id, 3.
    CSkyBoxSceneNode* sky = new CSkyBoxSceneNode(driver, nullptr, nullptr, front, nullptr, top, nullptr, 3);
    smgr->getRootNode()->addChild(sky);
    sky->drop();
    // Both wrap modes of a texture passed to the constructor read 1 afterwards.
    EXPECT_EQ(front->getWrapS(), 1);
    EXPECT_EQ(front->getWrapT(), 1);
    sky->setScale(core::vector3df(2, 2, 2));
    // The update is needed before drawing, so the absolute transform carries the scale of 2 that
    // the world matrix check relies on.
    smgr->update(0, false);
    smgr->drawAll();
    ASSERT_EQ(driver->lists.size(), 2u);
    // Faces 2 and 4 are the zero-based places of the two given textures among the constructor's
    // six, so only their faces may be drawn.
    const u32 faces[2] = {2, 4};
    for (u32 i = 0; i < 2; ++i)
    {
        const tessim_test::DrawListDriver::SList& list = driver->lists[i];
        EXPECT_EQ(list.pass, ESNRP_SKY_BOX);
        // Each face owns four consecutive vertices, so face f spans [4f, 4f + 4), drawn as a fan
        // of two triangles; for face 4 that is 16 to 20.
        EXPECT_EQ(list.start, 4 * faces[i]);
        EXPECT_EQ(list.end, 4 * faces[i] + 4);
        EXPECT_EQ(list.primitives, 2u);
        EXPECT_EQ(list.vertexType, static_cast<u32>(video::EVT_COMPONENT_ARRAYS));
        EXPECT_EQ(list.primitiveType, static_cast<u32>(video::EPT_TRIANGLE_FAN));
        EXPECT_EQ(static_cast<const u16*>(list.indices)[0], 4 * faces[i]);
        EXPECT_EQ(list.material, sky->getMaterial(faces[i]).get());
    }
    // Centred on the camera, keeping the node's own scale.
    const core::matrix4& world = driver->transforms[video::ETS_WORLD];
    EXPECT_EQ(world.getTranslation(), core::vector3df(5, 6, 7));
    // The sky box takes the camera's translation but keeps its own scale, so the first diagonal
    // entry is 2.
    EXPECT_FLOAT_EQ(world[0], 2.f);
}

TEST_F(SkyBox, OrthogonalFaceChoice)
{
    struct Case
    {
        core::vector3df d;
        u32 face;
    } cases[] = {{{0.6f, 0.6f, 0}, 0}, {{-1, 0, 0}, 2}, {{0, 0.6f, 0.6f}, 4}, {{0, -1, 0}, 5},
                 {{0, 0, 1}, 1},       {{0, 0, -1}, 3}, {{0, 0, 0}, 2}};
    // The table expects +X → 0, -X → 2, +Y → 4, -Y → 5, +Z → 1 and -Z → 3; an X-Y tie goes to X, a
    // Y-Z tie goes to Y, and the zero vector gives 2.
    for (const Case& c : cases)
        EXPECT_EQ(CSkyBoxSceneNode::orthogonalFace(c.d), c.face) << c.d.X << " " << c.d.Y << " " << c.d.Z;

    // An orthogonal camera draws no 3D faces.
    CSkyBoxSceneNode* sky =
        new CSkyBoxSceneNode(driver, texture(), texture(), texture(), texture(), texture(), texture(), -1);
    smgr->getRootNode()->addChild(sky);
    sky->drop();
    core::matrix4 ortho;
    ortho.buildProjectionMatrixOrthoLH(320, 480, 1, 100);
    // The `true` flag marks the projection orthogonal, and then not even a sky box with all six
    // textures lists a face.
    camera->setProjectionMatrix(ortho, true);
    smgr->drawAll();
    EXPECT_TRUE(driver->lists.empty());
}

TEST_F(SkyBox, CloneSharesTheMaterials)
{
    // Only face 0 has a texture, and the id 9 lets the clone's id be checked.
    CSkyBoxSceneNode* sky =
        new CSkyBoxSceneNode(driver, texture(), nullptr, nullptr, nullptr, nullptr, nullptr, 9);
    smgr->getRootNode()->addChild(sky);
    sky->drop();
    // A null parent leaves the clone outside the scene tree, so it is dropped by hand at the end.
    ISceneNode* copy = sky->clone(nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getID(), 9);
    EXPECT_EQ(copy->getParent(), nullptr);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(copy->getMaterial(i), sky->getMaterial(i));
    EXPECT_TRUE(static_cast<CSkyBoxSceneNode*>(copy)->faceTexture(0));
    EXPECT_FALSE(static_cast<CSkyBoxSceneNode*>(copy)->faceTexture(1));
    copy->drop();
}
