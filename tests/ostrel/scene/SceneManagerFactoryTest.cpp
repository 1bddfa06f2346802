/*
 * Tests how the scene manager builds nodes and animators from type names, how added node factories
 * and mesh loaders take part, and how a manager made from another shares its services. The
 * SceneFactories fixture gives each test a manager on a recording driver with no other services,
 * and tests that need files build their own manager. Two local doubles count their use: a node
 * factory that answers only "empty", and a mesh loader that accepts names ending in lowercase
 * ".bdae".
 */
#include "SceneTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/io/CFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CDefaultSceneNodeFactory.h"
#include "ostrel/scene/CEmptySceneNode.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/IMeshCache.h"
#include "ostrel/scene/IMeshLoader.h"
#include <fstream>
#include "ostrel/scene/CMeshSceneNode.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
class SceneFactories : public ::testing::Test
{
protected:
    // Only the driver is given. Because the driver is a fixture member, it still exists when
    // TearDown drops the manager, which runs before the members are destroyed.
    void SetUp() override { smgr = new CSceneManager(&driver, nullptr, nullptr, nullptr, nullptr); }
    void TearDown() override { smgr->drop(); }
    tessim_test::RecordingDriver driver;
    CSceneManager* smgr = nullptr;
};

// Makes empty nodes named after the type names it is asked for, once "marker" is asked.
struct MarkerFactory : ISceneNodeFactory
{
    // The lookup by enum always fails, so only the by-name path is exercised.
    ISceneNode* addSceneNode(E_SCENE_NODE_TYPE, ISceneNode*) override { return nullptr; }
    ISceneNode* addSceneNode(const char* typeName, ISceneNode* parent) override
    {
        // Counts every by-name request, including ones it refuses; LaterFactoriesAreAskedFirst
        // relies on this count.
        ++asked;
        // Any name but "empty" returns null, which lets the manager go on to its other factories.
        if (std::string(typeName) != "empty") return nullptr;
        // The id 99 lets a test tell this factory's node apart from the default factory's node.
        CEmptySceneNode* node = new CEmptySceneNode(99);
        // With a parent, the parent keeps the only reference and the returned pointer is borrowed.
        // Without one, the caller receives the single reference and must drop it.
        if (parent)
        {
            parent->addChild(node);
            node->drop();
        }
        return node;
    }
    // Advertises no types, so only the by-name call can reach it.
    u32 getCreatableSceneNodeTypeCount() const override { return 0; }
    E_SCENE_NODE_TYPE getCreateableSceneNodeType(u32) const override { return ESNT_UNKNOWN; }
    const char* getCreateableSceneNodeTypeName(u32) const override { return nullptr; }
    const char* getCreateableSceneNodeTypeName(E_SCENE_NODE_TYPE) const override { return nullptr; }
    int asked = 0;
};

struct CountingLoader : IMeshLoader
{
    // Records the last name it was asked about, so a test can see which form of the path the
    // manager passed on.
    bool isALoadableFileExtension(const char* name) const override
    {
        seen = name;
        // The suffix check is case-sensitive, so "BOARD.BDAE" is accepted only if the manager
        // lowers the name before asking.
        return seen.size() > 5 && seen.compare(seen.size() - 5, 5, ".bdae") == 0;
    }
    boost::intrusive_ptr<IAnimatedMesh> createMesh(io::IReadFile*) override
    {
        // Counts actual loads; a hit in the mesh cache must not reach this line.
        ++loads;
        return new SAnimatedMesh(new CMesh, 0);
    }
    // mutable because the extension check is const but still records the name.
    mutable std::string seen;
    int loads = 0;
};
} // namespace

TEST_F(SceneFactories, CameraByNameBecomesTheActiveCameraHeldTwice)
{
    ISceneNode* camera = smgr->addSceneNode("camera", smgr->getRootNode());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->getType(), ESNT_CAMERA);
    EXPECT_EQ(smgr->getActiveCamera(), camera);
    EXPECT_EQ(&smgr->getRootNode()->getChildren().back(), camera);
    // One reference is the root's, as the node's parent, and the other is the manager's, as the
    // active camera.
    EXPECT_EQ(camera->getReferenceCount(), 2);
    // A camera built by name gets a default target of (0, 0, 100).
    EXPECT_EQ(static_cast<CCameraSceneNode*>(camera)->getTarget(), core::vector3df(0, 0, 100));
    // Type names compare with case; node names do not.
    EXPECT_EQ(smgr->addSceneNode("Camera", smgr->getRootNode()), nullptr);
    camera->setName("camera");
    EXPECT_EQ(smgr->getSceneNodeFromName("CAMERA"), camera);
    EXPECT_EQ(smgr->getSceneNodeFromType(ESNT_CAMERA), camera);
    // The search starts at the root and includes it, so ESNT_ANY matches the root before the
    // camera.
    EXPECT_EQ(smgr->getSceneNodeFromType(ESNT_ANY), smgr->getRootNode());
    core::vector<ISceneNode*> all;
    smgr->getSceneNodesFromType(ESNT_ANY, all);
    // The root plus the camera.
    EXPECT_EQ(all.size(), 2u);
    // The root itself answers to id -1.
    EXPECT_EQ(smgr->getSceneNodeFromId(-1), smgr->getRootNode());
}

TEST_F(SceneFactories, UnknownAndUnbuiltTypesAnswerNullEmptyWithoutParentIsTheCallers)
{
    // One name is known but not built and the other is not known at all; both give null.
    for (const char* name : {"shadowVolume", "nothing"})
        EXPECT_EQ(smgr->addSceneNode(name, smgr->getRootNode()), nullptr) << name;
    // The cube and the sphere are mesh nodes of the generated meshes: size 1, and radius 5.
    struct Shape
    {
        const char* name;
        f32 extent;
    } shapes[] = {{"cube", 1.f}, {"sphere", 10.f}};
    for (const Shape& shape : shapes)
    {
        ISceneNode* node = smgr->addSceneNode(shape.name, smgr->getRootNode());
        ASSERT_NE(node, nullptr) << shape.name;
        EXPECT_EQ(node->getType(), ESNT_MESH) << shape.name;
        EXPECT_EQ(node->getParent(), smgr->getRootNode());
        boost::intrusive_ptr<IMesh> mesh = static_cast<CMeshSceneNode*>(node)->getMesh();
        ASSERT_TRUE(mesh) << shape.name;
        EXPECT_GT(mesh->getMeshBufferCount(), 0u);
        // The X extent gives the cube's edge of 1 and the sphere's diameter, twice the radius of
        // 5.
        EXPECT_NEAR(mesh->getBoundingBox().getExtent().X, shape.extent, 0.01f) << shape.name;
        // Each shape is removed so the next one starts from an empty root.
        node->remove();
    }
    ISceneNode* loose = smgr->addSceneNode("empty", nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getParent(), nullptr);
    // With no parent nothing else holds the node, so the caller's reference is the only one.
    EXPECT_EQ(loose->getReferenceCount(), 1);
    loose->drop();

    ISceneNodeFactory* factory = smgr->getSceneNodeFactory(0);
    // Index 18 is the first out of range, which the next two checks rely on.
    EXPECT_EQ(factory->getCreatableSceneNodeTypeCount(), 18u);
    EXPECT_STREQ(factory->getCreateableSceneNodeTypeName(ESNT_WATER_SURFACE), "waterSurface");
    EXPECT_EQ(factory->getCreateableSceneNodeType(18), ESNT_UNKNOWN);
    EXPECT_EQ(factory->getCreateableSceneNodeTypeName(18u), nullptr);
    // The manager's own node type has no creatable name.
    EXPECT_EQ(factory->getCreateableSceneNodeTypeName(ESNT_SCENE_MANAGER), nullptr);

    ISceneNodeAnimatorFactory* animators = smgr->getSceneNodeAnimatorFactory(0);
    EXPECT_EQ(animators->getCreatableSceneNodeAnimatorTypeCount(), 9u);
    EXPECT_STREQ(animators->getCreateableSceneNodeAnimatorTypeName(ESNAT_ROTATION), "rotation");
    EXPECT_EQ(animators->getCreateableSceneNodeAnimatorType(9), ESNAT_UNKNOWN);
    // An unknown animator name gives null and attaches nothing to the target.
    EXPECT_EQ(animators->createSceneNodeAnimator("spin", smgr->getRootNode()), nullptr);
    EXPECT_TRUE(smgr->getRootNode()->getAnimators().empty());
}

TEST_F(SceneFactories, LaterFactoriesAreAskedFirst)
{
    MarkerFactory* marker = new MarkerFactory;
    smgr->addExternalSceneNodeFactory(marker);
    // The manager keeps its own reference, so the raw pointer stays usable until the fixture drops
    // the manager.
    marker->drop();
    ISceneNode* node = smgr->addSceneNode("empty", smgr->getRootNode());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getID(), 99);
    EXPECT_EQ(smgr->addSceneNode("camera", smgr->getRootNode())->getType(), ESNT_CAMERA);
    // Both requests reached the marker first. It refused "camera", so the default factory built
    // the camera.
    EXPECT_EQ(marker->asked, 2);
}

TEST_F(SceneFactories, GetMeshUsesTheCacheThenTheLoaderWithTheLoweredName)
{
    tessim_test::TempDir dir;
    // The file is written under an uppercase name, while the loader accepts only the lowercase
    // suffix.
    std::ofstream(dir.file("BOARD.BDAE")) << "x";
    // File systems are held through counted pointers from their creation (count 0).
    boost::intrusive_ptr<io::IFileSystem> files(new io::CFileSystem);
    CSceneManager* withFiles = new CSceneManager(&driver, files, nullptr, nullptr, nullptr);
    CountingLoader* loader = new CountingLoader;
    // A manager of its own, since the fixture's manager has no file system.
    withFiles->addExternalMeshLoader(loader);
    loader->drop();

    tessim_test::RecordingLogger logger;
    const std::string path = dir.file("BOARD.BDAE");
    boost::intrusive_ptr<IAnimatedMesh> mesh = withFiles->getMesh(path.c_str());
    ASSERT_TRUE(mesh);
    // The last 10 characters are the lowered file name that the loader was asked about.
    EXPECT_EQ(loader->seen.substr(loader->seen.size() - 10), "board.bdae");
    // The second request is answered from the cache, so the load count stays at 1.
    EXPECT_EQ(withFiles->getMesh(path.c_str()), mesh);
    EXPECT_EQ(loader->loads, 1);
    EXPECT_EQ(withFiles->getMeshCache()->getMeshCount(), 1u);
    // A missing file gives null before any loader is asked, and logs that it could not be opened.
    EXPECT_EQ(withFiles->getMesh(dir.file("missing.bdae").c_str()), nullptr);
    EXPECT_TRUE(logger.contains("could not be opened"));
    std::ofstream(dir.file("notes.txt")) << "x";
    // The file exists, but no loader accepts ".txt", which gives null and a log line saying
    // unsupported.
    EXPECT_EQ(withFiles->getMesh(dir.file("notes.txt").c_str()), nullptr);
    EXPECT_TRUE(logger.contains("unsupported"));
    // Releases the test's reference to the mesh before the manager that cached it is dropped.
    mesh = nullptr;
    withFiles->drop();
}

TEST_F(SceneFactories, NewManagerSharesServicesAndCanCloneTheTree)
{
    smgr->getRootNode()->setName("world");
    ISceneNode* empty = smgr->addSceneNode("empty", smgr->getRootNode());
    empty->setName("child");
    // With false, the new manager shares the driver and the mesh cache but starts with an empty
    // tree.
    CSceneManager* plain = smgr->createNewSceneManager(false);
    EXPECT_EQ(plain->getVideoDriver(), smgr->getVideoDriver());
    EXPECT_EQ(plain->getMeshCache(), smgr->getMeshCache());
    EXPECT_TRUE(plain->getRootNode()->getChildren().empty());
    plain->drop();
    // With true, the tree is cloned, the root's name included.
    CSceneManager* copy = smgr->createNewSceneManager(true);
    EXPECT_STREQ(copy->getRootNode()->getName(), "world");
    ASSERT_EQ(copy->getRootNode()->getChildren().size(), 1u);
    // Cloned nodes belong to the new manager, not to the one they were copied from.
    EXPECT_EQ(copy->getRootNode()->getChildren().front().getSceneManager(), copy);
    copy->drawAll(); // the cloned root walks like the original
    copy->drop();
}
