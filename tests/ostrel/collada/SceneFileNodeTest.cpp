// Scene-file cameras, lights, billboards and mesh nodes built from records written by the project's
// writer, checked against a recording driver.
#include "../scene/SceneTestDoubles.h"
#include "SceneFileWriter.h"
#include "TestSupport.h"
#include "ostrel/collada/CBillboardSceneNode.h"
#include "ostrel/collada/CCameraSceneNode.h"
#include "ostrel/collada/CLightSceneNode.h"
#include "ostrel/collada/CMesh.h"
#include "ostrel/collada/CMeshSceneNode.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace ostrel;
using namespace ostrel::collada;

namespace
{
// One file: cameras and lights as given, a visual scene of one node with a billboard record, and a
// geometry of `buffers` buffers, each one triangle of a unit quad's corners.
const char* const Records = R"(
def image(name, up, cameras, lights, board, buffers, at=(0, 0, 0)):
    s = SceneFile(up_axis=up)
    for camera in cameras:
        s.add_camera(*camera)
    for light in lights:
        s.add_light(*light)
    s.add_visual_scene('v', [{'id': 'board', 'billboard': board, 'position': at}])
    s.add_geometry('geo', dict(sources=[(6, [0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0])],
                               buffers=[dict(indices=[0, 1, 2])] * buffers))
    save(name, s.tobytes())
)";

// Each test writes one scene file with the writer script and loads it from memory into `db`. Tests
// that need a scene graph then call makeScene for a manager over a recording driver. The file's
// bytes are kept in a member, so they outlive open(). Each later open() replaces both `bytes` and
// `db`.
class SceneFileNodes : public ::testing::Test
{
protected:
    // The manager is dropped before the driver it was built on. Both pointers are checked for
    // null, because tests that never call makeScene leave them unset, and the billboard test drops
    // and clears them itself.
    void TearDown() override
    {
        if (smgr) smgr->drop();
        if (driver) driver->drop();
    }
    // Writes and loads one image; the database holds it.
    bool open(const std::string& call)
    {
        // The script is the Records definitions followed by the test's own call, such as
        // "image('nodes.bres', 1, ...)". If the writer fails, open() returns false so the caller's
        // ASSERT_TRUE stops the test before anything is read.
        if (!scene_file_test::runWriter(dir, std::string(Records) + call + "\n")) return false;
        std::ifstream in(dir.file("nodes.bres"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        io::IReadFile* read =
            io::createMemoryReadFile(bytes.data(), static_cast<s32>(bytes.size()), "nodes.bres", false);
        // The memory read file is handed to the resource file, which takes its own reference, so
        // the local one is dropped at once.
        CResFile* file = new CResFile("nodes.bres", read, false, nullptr);
        read->drop();
        db = CColladaDatabase(file);
        file->drop();
        // isLoaded is read after the local reference is dropped, so this relies on `db` holding
        // the file.
        return file->isLoaded();
    }
    // These accessors reach records through fixed offsets into the root record, which must match
    // the layout the writer emits. camera(i) and light(i) pick element i of their arrays, and
    // node() gives the visual scene's single node.
    res::Ref camera(u32 i) const { return db.getRoot().arrayAt(36).element(i, 28); }
    res::Ref light(u32 i) const { return db.getRoot().arrayAt(44).element(i, 24); }
    res::Ref node() const { return db.getRoot().arrayAt(108).refAt(12); }
    res::Ref geometry() const { return db.getRoot().arrayAt(76); }
    // Call this after open() and only once per fixture, unless the previous manager and driver
    // were dropped and cleared first.
    void makeScene()
    {
        driver = new tessim_test::RecordingDriver;
        smgr = new scene::CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
    }

    tessim_test::TempDir dir;
    std::vector<char> bytes;
    CColladaDatabase db;
    tessim_test::RecordingDriver* driver = nullptr;
    scene::CSceneManager* smgr = nullptr;
};

// This completes an image call: no cameras, no lights, a billboard record facing Z with Y up, and
// three buffers. Callers prepend "image('nodes.bres', 1, ", and the final parenthesis closes that
// call.
const char* const ThreeBuffers = "[], [], (0, 0, (0, 0, 1), (0, 1, 0)), 3)";
} // namespace

TEST_F(SceneFileNodes, CameraProjectionsAndUpAxis)
{
    // Up axis 2 gives a Z-up vector. Each camera tuple is id, projection kind, angle or size,
    // aspect ratio and target text. Going by the checks below, kind 0 is perspective and kind 1 is
    // orthographic.
    ASSERT_TRUE(open("image('nodes.bres', 2, [('persp', 0, 90, 1, ''), ('wide', 0, 90, 2, '#x'), "
                     "('ortho', 1, 8, 2, '')], [], (0, 0, (0, 0, 1), (0, 1, 0)), 1)"));
    CCameraSceneNode* persp = new CCameraSceneNode(db, camera(0));
    CCameraSceneNode* wide = new CCameraSceneNode(db, camera(1));
    CCameraSceneNode* ortho = new CCameraSceneNode(db, camera(2));
    EXPECT_EQ(persp->getType(), scene::ESNT_COLLADA_CAMERA);
    EXPECT_STREQ(persp->getUID(), "persp");
    // A 90-degree field at aspect 1 stays a quarter turn, pi/2 ≈ 1.5707963.
    EXPECT_NEAR(persp->getFOV(), 1.5707963f, 1e-6);
    // The same 90 degrees at aspect 2 comes out as 2·atan(tan(45°)/2) = 2·atan(0.5). The written
    // angle is therefore divided down by the aspect ratio before it is used as the field of view.
    EXPECT_NEAR(wide->getFOV(), 2 * std::atan(0.5), 1e-6);
    EXPECT_FALSE(persp->isOrthogonal());
    EXPECT_TRUE(ortho->isOrthogonal());
    // The orthographic size 8 at aspect 2 gives a MAG of 8 / 2 = 4.
    EXPECT_FLOAT_EQ(ortho->getMAG(), 4);
    EXPECT_FLOAT_EQ(ortho->getAspectRatio(), 2);
    EXPECT_EQ(persp->getUpVector(), core::vector3df(0, 0, 1));
    EXPECT_STREQ(wide->getTargetText(), "#x");
    persp->drop();
    wide->drop();
    ortho->drop();

    // Up axis 5 names no axis, so the camera keeps the up vector of a default-constructed engine
    // camera.
    ASSERT_TRUE(open("image('nodes.bres', 5, [('c', 0, 60, 1, '')], [], (0, 0, (0, 0, 1), (0, 1, 0)), 1)"));
    CCameraSceneNode* odd = new CCameraSceneNode(db, camera(0));
    scene::CCameraSceneNode engine;
    EXPECT_EQ(odd->getUpVector(), engine.getUpVector());
    odd->drop();

    // Up axes 0 and 1 name X and Y.
    for (int axis : {0, 1})
    {
        ASSERT_TRUE(open("image('nodes.bres', " + std::to_string(axis) +
                         ", [('c', 0, 60, 1, '')], [], (0, 0, (0, 0, 1), (0, 1, 0)), 1)"));
        CCameraSceneNode* c = new CCameraSceneNode(db, camera(0));
        EXPECT_EQ(c->getUpVector(), axis == 0 ? core::vector3df(1, 0, 0) : core::vector3df(0, 1, 0));
        c->drop();
    }

    // An aspect ratio that is zero, negative or not a number is taken as 1, so the projection stays finite.
    ASSERT_TRUE(open("image('nodes.bres', 1, [('p0', 0, 90, 0, ''), ('o0', 1, 8, 0, ''), "
                     "('pn', 0, 90, -2, ''), ('on', 1, 8, float('nan'), '')], [], "
                     "(0, 0, (0, 0, 1), (0, 1, 0)), 1)"));
    // Perspective cameras keep pi/2 because an aspect of 1 leaves 2·atan(tan(45°)/1) unchanged.
    // Orthographic ones keep MAG 8 = 8 / 1.
    for (u32 i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        CCameraSceneNode* c = new CCameraSceneNode(db, camera(i));
        if (c->isOrthogonal())
        {
            EXPECT_FLOAT_EQ(c->getMAG(), 8);
            EXPECT_FLOAT_EQ(c->getAspectRatio(), 1);
        }
        else
            EXPECT_NEAR(c->getFOV(), 1.5707963f, 1e-6);
        // All sixteen entries of the projection matrix are checked, so a division by a zero or NaN
        // aspect anywhere would show up here.
        for (int k = 0; k < 16; ++k)
            EXPECT_TRUE(std::isfinite(c->getProjectionMatrix()[k])) << k;
        c->drop();
    }
}

TEST_F(SceneFileNodes, CameraAimsAtItsTargetOrDownItsAxis)
{
    ASSERT_TRUE(open("image('nodes.bres', 1, [('c', 0, 60, 1, '')], [], (0, 0, (0, 0, 1), (0, 1, 0)), 1)"));
    makeScene();
    CCameraSceneNode* cam = new CCameraSceneNode(db, camera(0));
    // The root takes its own reference, so the local one can be dropped while `cam` is still used.
    smgr->getRootNode()->addChild(cam);
    cam->drop();
    cam->setPosition(core::vector3df(1, 2, 3));
    cam->updateAbsolutePosition(false);
    // With no target node, registering aims the camera 100 units down its −Z axis: (1, 2, 3) gives
    // (1, 2, 3 − 100) = (1, 2, −97).
    cam->onRegisterSceneNode();
    EXPECT_EQ(cam->getTargetNode(), nullptr);
    EXPECT_EQ(cam->getTarget(), core::vector3df(1, 2, -97));

    scene::CEmptySceneNode* target = new scene::CEmptySceneNode;
    smgr->getRootNode()->addChild(target);
    target->setPosition(core::vector3df(0.5f, 0.25f, 0));
    target->updateAbsolutePosition(false);
    cam->setTargetNode(target);
    // Three references are held: this test's, the root's as parent, and the camera's as target
    // holder.
    EXPECT_EQ(target->getReferenceCount(), 3);
    cam->onRegisterSceneNode();
    // Once a target node is set, registering takes its absolute position as the target, replacing
    // the axis-derived one.
    EXPECT_EQ(cam->getTarget(), core::vector3df(0.5f, 0.25f, 0));
    core::quaternion expected;
    // The expected vector is target minus camera position: (0.5 − 1, 0.25 − 2, 0 − 3). Only X and
    // W of the rotation are compared.
    expected.set(core::vector3df(-0.5f, -1.75f, -3));
    EXPECT_NEAR(cam->getRotation().X, expected.X, 1e-6);
    EXPECT_NEAR(cam->getRotation().W, expected.W, 1e-6);
    cam->setTargetNode(nullptr);
    // Clearing the target gives back the camera's reference. The remaining drop leaves only the
    // root's.
    EXPECT_EQ(target->getReferenceCount(), 2);
    target->drop();
}

TEST_F(SceneFileNodes, LightsTakeColourTimesIntensity)
{
    ASSERT_TRUE(
        open("image('nodes.bres', 1, [], [('point', 1, (255, 128, 0, 255), 2, (1, 0.5, 0.25)), "
             "('amb', 0, (255, 255, 255, 255), 1, ()), ('spot', 2, (255, 0, 0, 255), 1, (1, 2, 3, 30, 4)), "
             "('sun', 3, (0, 255, 0, 255), 1, ())], (0, 0, (0, 0, 1), (0, 1, 0)), 1)"));
    CLightSceneNode* point = new CLightSceneNode(db, light(0));
    EXPECT_STREQ(point->getUID(), "point");
    const video::CLight& p = point->getLightData();
    EXPECT_EQ(p.getType(), video::ELT_POINT);
    EXPECT_FLOAT_EQ(p.DiffuseColor.r, 2);
    EXPECT_NEAR(p.DiffuseColor.g, 1.0039f, 1e-4);
    EXPECT_FLOAT_EQ(p.DiffuseColor.b, 0);
    EXPECT_FLOAT_EQ(p.SpecularColor.a, 2);
    EXPECT_EQ(p.Attenuation, core::vector3df(1, 0.5f, 0.25f));

    CLightSceneNode* amb = new CLightSceneNode(db, light(1));
    EXPECT_EQ(amb->getLightData().getType(), video::ELT_AMBIENT);
    EXPECT_FLOAT_EQ(amb->getLightData().AmbientColor.r, 1);
    EXPECT_FLOAT_EQ(amb->getLightData().DiffuseColor.r, 0);
    EXPECT_FLOAT_EQ(amb->getLightData().SpecularColor.g, 0);

    CLightSceneNode* spot = new CLightSceneNode(db, light(2));
    EXPECT_EQ(spot->getLightData().getType(), video::ELT_SPOT);
    EXPECT_FLOAT_EQ(spot->getLightData().OuterConeAngle, 30);
    EXPECT_FLOAT_EQ(spot->getLightData().Falloff, 4);

    CLightSceneNode* sun = new CLightSceneNode(db, light(3));
    EXPECT_EQ(sun->getLightData().getType(), video::ELT_DIRECTIONAL);
    EXPECT_EQ(sun->getBoundingBox(), core::aabbox3df(0, 0, 0, 0, 0, 0)); // recomputed for its type
    for (CLightSceneNode* n : {point, amb, spot, sun})
        n->drop();
}

TEST_F(SceneFileNodes, BillboardTurnsToTheCamera)
{
    // `board` is the billboard tuple passed to the writer, and `cameraAt` is where a plain engine
    // camera stands. The board sits at the origin, so the direction to the camera is cameraAt
    // itself. Tuples starting with 2 turn about one axis only; the others turn freely.
    struct Case
    {
        const char* board;
        core::vector3df cameraAt;
    } cases[] = {{"(0, 0, (0, 0, 1), (0, 1, 0))", {10, 0, 0}},
                 {"(0, 0, (0, 0, 1), (0, 1, 0))", {0, 0, -5}},
                 {"(2, 0, (0, 0, 1), (0, 1, 0))", {3, 7, 4}},
                 {"(0, 2, (0, 0, 1), (0, 1, 0))", {10, 0, 0}},
                 {"(2, 2, (0, 0, 1), (0, 1, 0))", {3, 7, 4}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.board);
        ASSERT_TRUE(open(std::string("image('nodes.bres', 1, [], [], ") + c.board + ", 1)"));
        makeScene();
        // A fresh manager per case keeps one case's active camera and nodes from reaching the
        // next.
        scene::CCameraSceneNode* cam = new scene::CCameraSceneNode(-1, c.cameraAt, core::vector3df(0, 0, 0));
        smgr->getRootNode()->addChild(cam);
        smgr->setActiveCamera(cam);
        cam->drop();
        cam->updateAbsolutePosition(false);
        // The camera is made active, placed and registered before the board is added, so the board
        // has a camera position to turn towards.
        cam->onRegisterSceneNode();
        CBillboardSceneNode* board = new CBillboardSceneNode(db, node());
        smgr->getRootNode()->addChild(board);
        board->drop();
        board->updateAbsolutePosition(true);
        // The node's Z axis after the turn.
        core::vector3df z(0, 0, 1);
        board->getAbsoluteTransformation().rotateVect(z);
        core::vector3df toCamera = c.cameraAt;
        core::vector3df y(0, 1, 0);
        board->getAbsoluteTransformation().rotateVect(y);
        // For a one-axis case the node's Y axis must stay world Y, and Z points at the camera's
        // projection. For example, (3, 7, 4) becomes (3, 0, 4), which normalises to (0.6, 0, 0.8).
        if (std::string(c.board).rfind("(2", 0) == 0)
        {
            toCamera.Y = 0; // about B only: towards the camera's projection on the plane across B
            EXPECT_NEAR(y.Y, 1, 1e-5);
        }
        toCamera.normalize();
        EXPECT_NEAR(z.X, toCamera.X, 1e-5);
        EXPECT_NEAR(z.Y, toCamera.Y, 1e-5);
        EXPECT_NEAR(z.Z, toCamera.Z, 1e-5);
        // The per-case manager and driver are released here. The pointers are cleared so the next
        // makeScene, or TearDown, does not drop them a second time.
        board->remove();
        smgr->drop();
        driver->drop();
        smgr = nullptr;
        driver = nullptr;
    }
}

TEST_F(SceneFileNodes, BillboardTurnsAboutItsParentsPosition)
{
    // The facing axis is given in the parent's frame: here the parent's quarter turn about Y carries
    // the record's X axis onto the world's Z.
    ASSERT_TRUE(open("image('nodes.bres', 1, [], [], (0, 0, (1, 0, 0), (0, 1, 0)), 1, at=(2, 0, 0))"));
    makeScene();
    const core::vector3df eye(4, 3, 12);
    scene::CCameraSceneNode* cam = new scene::CCameraSceneNode(-1, eye, core::vector3df(0, 0, 0));
    smgr->getRootNode()->addChild(cam);
    smgr->setActiveCamera(cam);
    cam->drop();
    cam->updateAbsolutePosition(false);
    cam->onRegisterSceneNode();
    scene::CEmptySceneNode* parent = new scene::CEmptySceneNode;
    smgr->getRootNode()->addChild(parent);
    parent->drop();
    const core::vector3df p(0, 1, 5);
    parent->setPosition(p);
    // (0, sin 45°, 0, cos 45°) is a quarter turn about Y.
    parent->setRotation(core::quaternion(0, 0.70710678f, 0, 0.70710678f));
    parent->updateAbsolutePosition(false);
    CBillboardSceneNode* board = new CBillboardSceneNode(db, node());
    parent->addChild(board);
    board->drop();
    board->updateAbsolutePosition(true);

    // The record's facing axis now points from the parent's position at the camera ...
    core::vector3df facing(1, 0, 0);
    board->getAbsoluteTransformation().rotateVect(facing);
    // The facing is measured from the parent's position, not the board's: (4, 3, 12) − (0, 1, 5) =
    // (4, 2, 7), with length √69 ≈ 8.31.
    core::vector3df toCamera = eye - p;
    toCamera.normalize();
    EXPECT_NEAR(facing.X, toCamera.X, 1e-5);
    EXPECT_NEAR(facing.Y, toCamera.Y, 1e-5);
    EXPECT_NEAR(facing.Z, toCamera.Z, 1e-5);
    // ... and the node, 2 units from the parent along the record's X axis, was turned about the parent's
    // position with it.
    const core::vector3df offset = board->getAbsolutePosition() - p;
    // The board stays 2 units from the parent and lies along the same direction, at p + 2·(4, 2,
    // 7)/√69.
    EXPECT_NEAR(offset.getLength(), 2, 1e-5);
    EXPECT_NEAR(offset.X, 2 * toCamera.X, 1e-5);
    EXPECT_NEAR(offset.Y, 2 * toCamera.Y, 1e-5);
    EXPECT_NEAR(offset.Z, 2 * toCamera.Z, 1e-5);
}

TEST_F(SceneFileNodes, MeshNodeRegistersOncePerBuffer)
{
    ASSERT_TRUE(open(std::string("image('nodes.bres', 1, ") + ThreeBuffers));
    // DrawLog records the render pass and buffer of every draw. `manager` is set after
    // construction because the scene manager can only be built once the driver exists.
    struct DrawLog : public tessim_test::RecordingDriver
    {
        void drawMeshBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>& b) override
        {
            draws.push_back({manager->getCurrentRenderPass(), b.get()});
        }
        scene::CSceneManager* manager = nullptr;
        std::vector<std::pair<int, const void*>> draws;
    };
    DrawLog* log = new DrawLog;
    driver = log;
    smgr = new scene::CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
    log->manager = smgr;
    boost::intrusive_ptr<CMesh> mesh = CMesh::create(db, geometry());
    ASSERT_TRUE(mesh);
    boost::intrusive_ptr<video::CMaterial> opaque =
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED);
    boost::intrusive_ptr<video::CMaterial> blended =
        driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED_BLEND);
    // Buffers 0 and 2 are opaque and buffer 1 is blended, so the passes below show which buffer
    // went where.
    mesh->setMaterial(0, opaque);
    mesh->setMaterial(1, blended);
    mesh->setMaterial(2, opaque);
    // An empty node record leaves the UID to come from the mesh, here "geo".
    CMeshSceneNode* node = new CMeshSceneNode(mesh, res::Ref());
    smgr->getRootNode()->addChild(node);
    node->drop();
    EXPECT_EQ(node->getType(), scene::ESNT_COLLADA_MESH);
    EXPECT_EQ(node->getAutomaticCulling(), static_cast<u32>(scene::EAC_FRUSTUM_BOX));
    EXPECT_STREQ(node->getUID(), "geo");
    EXPECT_EQ(node->getMaterialCount(), 3u);
    EXPECT_EQ(node->getMaterial(1), blended);
    // Render user data is a buffer index plus one. Value 1 selects buffer 0 with its four corner
    // vertices, and 9 lies past the three buffers, so it counts 0.
    EXPECT_EQ(node->getRenderVertexCount(reinterpret_cast<void*>(1)), 4);
    EXPECT_EQ(node->getRenderVertexCount(reinterpret_cast<void*>(9)), 0);

    smgr->drawAll();
    // One draw per buffer: the solid ones in pass 4, the blended one in pass 6.
    ASSERT_EQ(log->draws.size(), 3u);
    int solid = 0;
    for (const auto& d : log->draws)
    {
        if (d.second == mesh->getMeshBuffer(1).get())
            EXPECT_EQ(d.first, scene::ESNRP_TRANSPARENT);
        else
        {
            EXPECT_EQ(d.first, scene::ESNRP_SOLID);
            ++solid;
        }
    }
    EXPECT_EQ(solid, 2);

    // User data 0 or past the buffers draws nothing; the world matrix is still set.
    log->draws.clear();
    // Null and 4 fall outside 1..3, while 3 selects buffer 2, the last.
    node->render(nullptr);
    node->render(reinterpret_cast<void*>(4));
    EXPECT_TRUE(log->draws.empty());
    node->render(reinterpret_cast<void*>(3));
    ASSERT_EQ(log->draws.size(), 1u);
    EXPECT_EQ(log->draws[0].second, mesh->getMeshBuffer(2).get());

    // The call is ignored, and the node keeps the mesh it was built with.
    node->setMesh(nullptr);
    EXPECT_EQ(node->getMesh(), mesh); // fixed at construction
}

TEST_F(SceneFileNodes, RootBindsTheCameraTargetAfterLoading)
{
    // Camera "c" names the node "board" by URL, and "free" names nothing.
    ASSERT_TRUE(open("image('nodes.bres', 1, [('c', 0, 60, 1, '#board'), ('free', 0, 60, 1, '')], [], "
                     "(0, 0, (0, 0, 1), (0, 1, 0)), 1)"));
    CRootSceneNode* root = new CRootSceneNode(db);
    CCameraSceneNode* cam = new CCameraSceneNode(db, camera(0));
    CCameraSceneNode* free = new CCameraSceneNode(db, camera(1));
    CBillboardSceneNode* board = new CBillboardSceneNode(db, node());
    for (scene::ISceneNode* n : {static_cast<scene::ISceneNode*>(cam), static_cast<scene::ISceneNode*>(free),
                                 static_cast<scene::ISceneNode*>(board)})
    {
        root->addChild(n);
        n->drop();
    }
    // Only cameras handed to addCamera are resolved. The target stays unset until onPostLoad runs
    // after every node is in the tree.
    root->addCamera(cam);
    root->addCamera(free);
    EXPECT_EQ(cam->getTargetNode(), nullptr);
    root->onPostLoad();
    EXPECT_EQ(cam->getTargetNode(), board);
    EXPECT_EQ(free->getTargetNode(), nullptr);
    root->drop();
}

namespace
{
// A scene-file mesh whose buffers answer the preparation calls as told, counting releases.
class PreparedMesh : public CMesh
{
public:
    PreparedMesh(const CColladaDatabase& db, const res::Ref& geometry, std::vector<u32> answers)
        : CMesh(db, geometry), Answers(std::move(answers))
    {
    }
    // Each preparation step is logged and the scripted answer for that buffer is returned.
    // `Answers` therefore needs one entry per buffer the mesh has.
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver*, u32 buffer) override
    {
        steps.push_back(step);
        return Answers[buffer];
    }
    void releaseProcessBuffer(video::IVideoDriver*, u32 buffer) override { released.push_back(buffer); }
    void onAnimate(u32 timeMs) override { animations.push_back(timeMs); }
    // This counts bounding-box reads, so the test can check how often the node refreshes its box.
    const core::aabbox3df& getBoundingBox() const override
    {
        ++boxQueries;
        return CMesh::getBoundingBox();
    }
    std::vector<u32> Answers;
    std::vector<int> steps;
    std::vector<u32> released;
    std::vector<u32> animations;
    mutable int boxQueries = 0;
};
} // namespace

TEST_F(SceneFileNodes, MeshNodeFollowsThePreparationAnswers)
{
    ASSERT_TRUE(open(std::string("image('nodes.bres', 1, ") + ThreeBuffers));
    makeScene();
    // Buffer 0 registers, buffer 1 registers and asks for a release, buffer 2 only refreshes the box.
    boost::intrusive_ptr<PreparedMesh> mesh(new PreparedMesh(db, geometry(), {16, 4, 5}));
    ASSERT_TRUE(mesh->isValid());
    // The node gets the "board" node record and an id of 7. Its UID then comes from the record
    // rather than the mesh.
    CMeshSceneNode* meshNode = new CMeshSceneNode(mesh, node(), 7);
    smgr->getRootNode()->addChild(meshNode);
    meshNode->drop();
    EXPECT_STREQ(meshNode->getUID(), "board") << "the node record's id comes first";
    // The count is reset here so only reads made during registration are counted.
    mesh->boxQueries = 0;
    meshNode->onRegisterSceneNode();
    // Registering asks step 0 once for each of the three buffers and reads the mesh box once.
    EXPECT_EQ(mesh->steps, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(mesh->boxQueries, 1);
    mesh->steps.clear();
    meshNode->render(reinterpret_cast<void*>(1));
    meshNode->render(reinterpret_cast<void*>(2));
    // Each render asks step 1 for its buffer. User data 1 and 2 are buffers 0 and 1, and only
    // buffer 1's answer leads to a release.
    EXPECT_EQ(mesh->steps, (std::vector<int>{1, 1}));
    EXPECT_EQ(mesh->released, (std::vector<u32>{1}));

    // The mesh animates with its node, but not while the node is hidden.
    meshNode->onAnimate(10);
    meshNode->setVisible(false);
    meshNode->onAnimate(20);
    // The hidden node did not pass 20 on, so only 10 reached the mesh.
    EXPECT_EQ(mesh->animations, (std::vector<u32>{10}));
}
