// The octree node: how triangles are placed in cells, which cells a view gathers, and the passes.
#include "SceneNodeDoubles.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/COctTreeSceneNode.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
class OctTreeNode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new tessim_test::DrawListDriver;
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        driver->smgr = smgr;
        opaque = driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED);
        blended =
            driver->getMaterialRendererManager().createMaterialInstance(video::EMT_UNLIT_NON_TEXTURED_BLEND);
    }
    void TearDown() override
    {
        opaque = nullptr;
        blended = nullptr;
        smgr->drop();
        driver->drop();
    }

    // A buffer of small triangles, one at each given corner point.
    static boost::intrusive_ptr<SMeshBuffer> triangles(const std::vector<core::vector3df>& at,
                                                       f32 size = 0.5f)
    {
        boost::intrusive_ptr<SMeshBuffer> buffer(new SMeshBuffer);
        for (const core::vector3df& p : at)
        {
            for (const core::vector3df& corner :
                 {p, p + core::vector3df(size, 0, 0), p + core::vector3df(0, size, 0)})
            {
                video::S3DVertex v;
                v.Pos = corner;
                buffer->Indices.push_back(static_cast<u16>(buffer->Vertices.size()));
                buffer->Vertices.push_back(v);
            }
        }
        return buffer;
    }
    // `count` triangles on a square grid in the plane z = 0 from -100 to 100.
    static std::vector<core::vector3df> row(u32 count)
    {
        std::vector<core::vector3df> at;
        u32 side = 1;
        while (side * side < count)
            ++side;
        const f32 step = side > 1 ? 200.f / static_cast<f32>(side - 1) : 0.f;
        for (u32 i = 0; i < count; ++i)
            at.push_back(core::vector3df(-100.f + step * static_cast<f32>(i % side),
                                         -100.f + step * static_cast<f32>(i / side), 0));
        return at;
    }
    boost::intrusive_ptr<CMesh> meshOf(const std::vector<boost::intrusive_ptr<SMeshBuffer>>& buffers,
                                       const char* kinds)
    {
        boost::intrusive_ptr<CMesh> mesh(new CMesh);
        for (size_t i = 0; i < buffers.size(); ++i)
            mesh->addMeshBuffer(buffers[i], kinds[i] == 't' ? blended : opaque);
        mesh->recalculateBoundingBox();
        return mesh;
    }
    COctTreeSceneNode* attach(COctTreeSceneNode* node)
    {
        smgr->getRootNode()->addChild(node);
        node->drop();
        return node;
    }
    void lookAt(const core::vector3df& from, const core::vector3df& to)
    {
        CCameraSceneNode* camera = new CCameraSceneNode(-1, from, to);
        smgr->getRootNode()->addChild(camera);
        camera->drop();
        smgr->setActiveCamera(camera);
    }

    tessim_test::DrawListDriver* driver;
    CSceneManager* smgr;
    boost::intrusive_ptr<video::CMaterial> opaque, blended;
};
} // namespace

TEST_F(OctTreeNode, PlacementOfTriangles)
{
    // The factory's node: 40 triangles (120 indices) stay in one leaf.
    ISceneNode* made = smgr->addSceneNode("octTree", smgr->getRootNode());
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->getType(), ESNT_OCT_TREE);
    COctTreeSceneNode* node = static_cast<COctTreeSceneNode*>(made);
    EXPECT_FALSE(node->createTree(nullptr));
    EXPECT_EQ(node->getVertexType(), -1);
    ASSERT_TRUE(node->createTree(meshOf({triangles(row(40))}, "s")));
    EXPECT_EQ(node->getNodeCount(), 1u);
    EXPECT_EQ(node->getVertexType(), video::EVT_STANDARD);
    EXPECT_EQ(node->getMaterialCount(), 1u);

    // Many triangles all in one point: the box is empty and no split happens.
    ASSERT_TRUE(node->createTree(
        meshOf({triangles(std::vector<core::vector3df>(100, core::vector3df(3, 3, 3)), 0)}, "s")));
    EXPECT_EQ(node->getNodeCount(), 1u);

    // Spread out, they split. A triangle across the middle stays in the root; one on a child box's
    // face goes to the first child in corner order that holds it.
    COctTreeSceneNode* small = attach(new COctTreeSceneNode(-1, 3));
    std::vector<core::vector3df> at = {core::vector3df(-10, -10, -10), core::vector3df(9, 9, 9),
                                       core::vector3df(-0.25f, -0.25f, -0.25f)};
    ASSERT_TRUE(small->createTree(meshOf({triangles(at, 1.f)}, "s")));
    // root + the child holding (-10..) + the child holding (9..)
    EXPECT_EQ(small->getNodeCount(), 3u);
}

TEST_F(OctTreeNode, GathersOnlyCellsInTheView)
{
    COctTreeSceneNode* node = attach(new COctTreeSceneNode(-1, 12));
    ASSERT_TRUE(node->createTree(meshOf({triangles(row(400))}, "s")));
    EXPECT_GT(node->getNodeCount(), 8u);

    // Looking along -z at a corner of the grid from close by: most cells are outside.
    lookAt(core::vector3df(90, 90, 10), core::vector3df(90, 90, 0));
    smgr->drawAll();
    ASSERT_EQ(driver->lists.size(), 1u);
    const s32 seen = node->getVisibleIndexCount(0);
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, 400 * 3 / 4);
    EXPECT_EQ(driver->lists[0].primitives, static_cast<u32>(seen / 3));
    EXPECT_EQ(driver->lists[0].vertexType, static_cast<u32>(video::EVT_STANDARD));
    EXPECT_EQ(driver->lists[0].indexType, static_cast<u32>(video::EIT_16BIT));
    EXPECT_EQ(driver->lists[0].end, 1200u);

    // Moving the node and the camera together gathers the same cells: the planes are taken into the
    // node's own space.
    driver->lists.clear();
    node->setPosition(core::vector3df(-90, -90, 0));
    lookAt(core::vector3df(0, 0, 10), core::vector3df(0, 0, 0));
    smgr->update(0, false);
    smgr->drawAll();
    ASSERT_EQ(driver->lists.size(), 1u);
    EXPECT_EQ(node->getVisibleIndexCount(0), seen);

    // Seen from far away, everything is drawn.
    driver->lists.clear();
    node->setPosition(core::vector3df(0, 0, 0));
    lookAt(core::vector3df(0, 0, 400), core::vector3df(0, 0, 0));
    smgr->update(0, false);
    smgr->drawAll();
    EXPECT_EQ(node->getVisibleIndexCount(0), 1200);

    // Looking along the grid from beside it, the cells beyond the far plane or short of the near one are
    // left out as well as those beside the view.
    lookAt(core::vector3df(-130, 0, 1), core::vector3df(100, 0, 1));
    ICameraSceneNode* camera = smgr->getActiveCamera();
    const struct
    {
        f32 nearValue, farValue;
    } ranges[] = {{1.f, 3000.f}, {1.f, 60.f}, {180.f, 3000.f}};
    s32 wholeWedge = 0;
    for (const auto& range : ranges)
    {
        SCOPED_TRACE(range.nearValue);
        camera->setNearValue(range.nearValue);
        camera->setFarValue(range.farValue);
        smgr->update(0, false);
        smgr->drawAll();
        const s32 count = node->getVisibleIndexCount(0);
        EXPECT_GT(count, 0);
        if (wholeWedge == 0)
        {
            wholeWedge = count;
            EXPECT_LT(count, 1200);
        }
        else
            EXPECT_LT(count, wholeWedge);
    }
}

TEST_F(OctTreeNode, EachMaterialInItsOwnPass)
{
    COctTreeSceneNode* node = attach(new COctTreeSceneNode(-1, 128));
    ASSERT_TRUE(node->createTree(meshOf({triangles(row(10)), triangles(row(5))}, "st")));
    lookAt(core::vector3df(0, 0, 400), core::vector3df(0, 0, 0));
    smgr->drawAll();
    ASSERT_EQ(driver->lists.size(), 2u);
    EXPECT_EQ(driver->lists[0].pass, ESNRP_SOLID);
    EXPECT_EQ(driver->lists[0].material, opaque.get());
    EXPECT_EQ(driver->lists[0].primitives, 10u);
    EXPECT_EQ(driver->lists[1].pass, ESNRP_TRANSPARENT);
    EXPECT_EQ(driver->lists[1].material, blended.get());
    EXPECT_EQ(driver->lists[1].primitives, 5u);

    // A mesh without buffers leaves a node that draws nothing.
    driver->lists.clear();
    EXPECT_TRUE(node->createTree(new CMesh));
    EXPECT_EQ(node->getVertexType(), -1);
    smgr->drawAll();
    EXPECT_TRUE(driver->lists.empty());
}

TEST_F(OctTreeNode, BuffersThatWouldBeReadOutOfBoundsAreLeftOut)
{
    COctTreeSceneNode* node = attach(new COctTreeSceneNode(-1, 128));
    boost::intrusive_ptr<SMeshBuffer> broken = triangles(row(2));
    broken->Indices[4] = 99;
    ASSERT_TRUE(node->createTree(meshOf({broken, triangles(row(3))}, "ss")));
    EXPECT_EQ(node->getMaterialCount(), 1u);
}

TEST_F(OctTreeNode, Attributes)
{
    COctTreeSceneNode* node = attach(new COctTreeSceneNode(-1, 64));
    io::CAttributes* attributes = new io::CAttributes;
    node->serializeAttributes(attributes, nullptr);
    EXPECT_EQ(attributes->getInt("MinimalPolysPerNode"), 64);
    EXPECT_STREQ(attributes->getString("Mesh").c_str(), "");
    attributes->setAttribute("MinimalPolysPerNode", 32);
    node->deserializeAttributes(attributes, nullptr); // no mesh name: nothing to build
    EXPECT_EQ(node->getVertexType(), -1);
    node->serializeAttributes(attributes, nullptr);
    attributes->drop();
}
