// The terrain node on height maps made by ImageMagick: patches, index width, levels of detail,
// stitching, the recompute limits and texture scales.
#include "SceneNodeDoubles.h"
#include "TestSupport.h"
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CReadFile.h"
#include "ostrel/scene/CCameraSceneNode.h"
#include "ostrel/scene/CTerrainSceneNode.h"
#include <cstdlib>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
// Each test gets a fresh recording driver and scene manager, and height maps go to a temporary
// directory that the fixture owns.
class Terrain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new tessim_test::DrawListDriver;
        smgr = new CSceneManager(driver, nullptr, nullptr, nullptr, nullptr);
        driver->smgr = smgr;
    }
    void TearDown() override
    {
        smgr->drop();
        driver->drop();
    }

    // A height map of the given size drawn by ImageMagick (`fill` is a convert image source).
    std::string heightMap(s32 width, s32 height, const char* fill = "xc:gray50")
    {
        // The file name depends only on the size, so a second map of the same size overwrites the
        // first.
        const std::string name =
            dir.file("h" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " " + fill + " -depth 8 " + name;
        // A missing or failing `convert` command fails this expectation, but the name is still
        // returned and the later load then fails.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return name;
    }
    CTerrainSceneNode* terrain(s32 maxLOD = 4, E_TERRAIN_PATCH_SIZE patch = ETPS_17)
    {
        // Terrain nodes go straight under the root; dropping the local reference leaves the root
        // as the only owner.
        CTerrainSceneNode* node = new CTerrainSceneNode(nullptr, -1, maxLOD, patch);
        smgr->getRootNode()->addChild(node);
        node->drop();
        return node;
    }
    bool load(CTerrainSceneNode* node, const std::string& path, s32 smooth = 0)
    {
        io::IReadFile* file = io::createReadFile(path.c_str());
        EXPECT_NE(file, nullptr);
        // Every load uses a white vertex colour; `smooth` is passed through as the smoothing
        // amount.
        const bool ok = node->loadHeightMap(file, video::SColor(255, 255, 255, 255), smooth);
        // The file is released only if it was opened, so a missing file falls through to a failed
        // load.
        if (file) file->drop();
        return ok;
    }
    CCameraSceneNode* camera(const core::vector3df& at, const core::vector3df& target)
    {
        CCameraSceneNode* cam = new CCameraSceneNode(-1, at, target);
        smgr->getRootNode()->addChild(cam);
        cam->drop();
        smgr->setActiveCamera(cam);
        cam->updateAbsolutePosition(false);
        cam->onRegisterSceneNode(); // brings the frustum up to date
        return cam;
    }

    tessim_test::TempDir dir;
    tessim_test::DrawListDriver* driver;
    CSceneManager* smgr;
};
} // namespace

TEST_F(Terrain, PatchCountsAndIndexWidth)
{
    struct Case
    {
        s32 size;
        bool indices32;
        s32 patches;
        video::E_INDEX_TYPE type;
    } cases[] = {{129, true, 8, video::EIT_16BIT},
                 {130, true, 8, video::EIT_16BIT},
                 {255, true, 15, video::EIT_16BIT},
                 {256, true, 15, video::EIT_32BIT}};
    // With 17-vertex patches a patch spans 16 cells: (129 - 1) / 16 = 8, 130 still gives 8, and
    // 255 and 256 both truncate to 15. Each cell takes six indices.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        // This flag stands for whether the driver can draw 32-bit indices. The 256 case (65536
        // vertices) expects them, while 255 (65025 vertices) keeps 16-bit indices.
        driver->indices32 = c.indices32;
        CTerrainSceneNode* node = terrain();
        ASSERT_TRUE(load(node, heightMap(c.size, c.size)));
        EXPECT_EQ(node->getSize(), c.size);
        EXPECT_EQ(node->getPatchCount(), c.patches);
        EXPECT_EQ(node->getRenderBuffer()->getIndexType(), c.type);
        EXPECT_EQ(node->getRenderBuffer()->getVertexCount(), static_cast<u32>(c.size * c.size));
        EXPECT_EQ(node->getRenderBuffer()->getIndexCount(),
                  static_cast<u32>(c.patches * c.patches * 16 * 16 * 6));
        // Each case's node is removed, so the next case starts on a fresh terrain.
        node->remove();
    }
    // A driver that cannot draw 32-bit indices refuses a height map that needs them.
    driver->indices32 = false;
    CTerrainSceneNode* node = terrain();
    EXPECT_FALSE(load(node, heightMap(256, 256)));
    // A refused map leaves no terrain at all, so the size reads 0.
    EXPECT_EQ(node->getSize(), 0);
    EXPECT_TRUE(load(node, heightMap(255, 255)));
    // Nothing to read: no terrain.
    EXPECT_FALSE(node->loadHeightMap(nullptr));
    const std::string junk = dir.file("junk.png");
    // The file holds plain text under a .png name, so it opens but does not decode as an image.
    ASSERT_EQ(std::system(("echo nothing > " + junk).c_str()), 0);
    EXPECT_FALSE(load(node, junk));
    // A failed load keeps the previous 255 by 255 terrain rather than clearing it.
    EXPECT_EQ(node->getSize(), 255);
}

TEST_F(Terrain, HeightsFromTheImageAndASinglePixel)
{
    // Image rows become columns of the grid: a top-to-bottom gradient rises along z.
    CTerrainSceneNode* node = terrain();
    // Vertex x * 33 + z sits at (x, height, z), and heights run 0 to 255 with the pixel value, to
    // within 1.
    ASSERT_TRUE(load(node, heightMap(33, 33, "gradient:black-white")));
    const boost::intrusive_ptr<IMeshBuffer> grid = node->getMesh()->getMeshBuffer(0);
    EXPECT_NEAR(grid->getPosition(0).Y, 0.f, 1.f);
    EXPECT_NEAR(grid->getPosition(32).Y, 255.f, 1.f);
    EXPECT_EQ(grid->getPosition(5 * 33 + 7).X, 5.f);
    EXPECT_EQ(grid->getPosition(5 * 33 + 7).Z, 7.f);
    // The engine's face rule on the grid's triangles gives the normal of the underside, across the slope.
    EXPECT_GT(grid->getNormal(5 * 33 + 7).Z, 0.9f);
    EXPECT_LT(grid->getNormal(5 * 33 + 7).Y, 0.f);
    EXPECT_NEAR(grid->getNormal(5 * 33 + 7).X, 0.f, 1e-5f);
    // Smoothing pulls a lone peak down.
    CTerrainSceneNode* peak = terrain();
    // Smoothing at level 1 must bring a single white pixel on black below 100 of its 255.
    ASSERT_TRUE(load(peak, heightMap(9, 9, "xc:black -fill white -draw \"point 4,4\""), 1));
    EXPECT_LT(peak->getMesh()->getMeshBuffer(0)->getPosition(4 * 9 + 4).Y, 100.f);

    CTerrainSceneNode* dot = terrain();
    ASSERT_TRUE(load(dot, heightMap(1, 1)));
    // A one-pixel map has no patch, and its only normal points straight up.
    EXPECT_EQ(dot->getPatchCount(), 0);
    EXPECT_EQ(dot->getMesh()->getMeshBuffer(0)->getNormal(0), core::vector3df(0, 1, 0));
}

TEST_F(Terrain, LevelOfDetailCapsAndThresholds)
{
    CTerrainSceneNode* capped = terrain(6, ETPS_17);
    // Asking for 6 levels on a 33 map with 17-vertex patches is capped to 4.
    ASSERT_TRUE(load(capped, heightMap(33, 33)));
    EXPECT_EQ(capped->getMaxLOD(), 4);
    EXPECT_EQ(capped->getDistanceThresholds(), (std::vector<f64>{289, 1156, 4624, 7225}));
    struct Case
    {
        f64 d2;
        s32 level;
    } cases[] = {{1000, 0}, {5000, 2}, {9000, 3}, {100, 0}, {1156, 1}};
    // The result is the highest index whose threshold d2 reaches, with a tie moving up: 5000
    // reaches 4624 but not 7225, so level 2; exactly 1156 gives 1; 100 is below 289 and stays 0.
    for (const Case& c : cases)
        EXPECT_EQ(capped->levelForDistance(c.d2, -1), c.level) << c.d2;

    CTerrainSceneNode* large = terrain(4, ETPS_129);
    ASSERT_TRUE(load(large, heightMap(129, 129)));
    EXPECT_EQ(large->getMaxLOD(), 4);
    CTerrainSceneNode* none = terrain(0, ETPS_9);
    ASSERT_TRUE(load(none, heightMap(9, 9)));
    // With maxLOD 0 there are no levels to choose from, and the second argument, 2, comes back
    // however large the distance is.
    EXPECT_EQ(none->levelForDistance(1e9, 2), 2);
}

TEST_F(Terrain, FinerBordersSnapToCoarserNeighbours)
{
    CTerrainSceneNode* node = terrain();
    ASSERT_TRUE(load(node, heightMap(33, 33)));
    std::vector<CTerrainSceneNode::SPatch>& patches = node->getPatches();
    // A 33 map cut into 17-vertex patches gives 2 by 2 patches, stored row by row.
    ASSERT_EQ(patches.size(), 4u);
    patches[0].CurrentLOD = 0; // row 0, column 0
    patches[1].CurrentLOD = 2; // row 0, column 1: coarser, on the column + 1 side
    patches[2].CurrentLOD = 0;
    patches[3].CurrentLOD = 0;
    // Along the shared border (local column 16) the rows snap down to multiples of 4.
    for (u32 row : {0u, 1u, 3u, 4u, 5u, 15u, 16u})
    {
        const s32 expected = static_cast<s32>((row - row % 4) * 33 + 16);
        // At level 2 the border keeps every fourth vertex. Row 5, for example, becomes 4 * 33 + 16
        // = 148.
        EXPECT_EQ(node->getIndex(0, 0, 0, 16, row), expected) << row;
    }
    // Inside the patch nothing moves.
    EXPECT_EQ(node->getIndex(0, 0, 0, 15, 5), 5 * 33 + 15);
    // Patch (1, 0) has the coarse patch above it: its top row snaps its columns.
    patches[3].CurrentLOD = 0;
    patches[1].CurrentLOD = 2;
    // Column 7 snaps down to 4 and the patch's origin adds 16 * 33 + 16, giving 548.
    EXPECT_EQ(node->getIndex(1, 1, 3, 7, 0), 16 * 33 + 16 + 4);

    // The index list writes six indices per drawn cell.
    node->preRenderIndicesCalculations();
    // Three level-0 patches draw 16 * 16 = 256 cells each, and the level-2 patch draws (16 / 4)² =
    // 16 cells, so (768 + 16) * 6 = 4704 indices.
    EXPECT_EQ(node->getIndicesToRender(), (3 * 256 + 16) * 6);
}

TEST_F(Terrain, RecomputesOnlyPastTheLimits)
{
    CTerrainSceneNode* node = terrain();
    ASSERT_TRUE(load(node, heightMap(65, 65)));
    CCameraSceneNode* cam = camera(core::vector3df(-50, 300, 32), core::vector3df(32, 0, 32));
    // The first registration computes levels and records the camera state that later moves are
    // measured against.
    node->onRegisterSceneNode();
    std::vector<CTerrainSceneNode::SPatch>& patches = node->getPatches();
    for (CTerrainSceneNode::SPatch& patch : patches)
        patch.CurrentLOD = -2; // a marker the next computation overwrites

    // The target keeps the offset (82, -300, 0), which is the first view direction, so only the
    // position changes.
    auto moveTo = [&](const core::vector3df& at)
    {
        cam->setPosition(at);
        cam->setTarget(at + core::vector3df(82, -300, 0));
        cam->updateAbsolutePosition(false);
        cam->onRegisterSceneNode();
        node->onRegisterSceneNode();
    };
    moveTo(core::vector3df(-45, 300, 32));
    // A 5-unit move stays within the limit and leaves the marker in place.
    EXPECT_EQ(patches[0].CurrentLOD, -2);
    moveTo(core::vector3df(-35, 300, 32));
    // The reference stays at -50 because nothing was recomputed, so this move is 15 units from it
    // and passes the limit.
    EXPECT_NE(patches[0].CurrentLOD, -2);

    for (CTerrainSceneNode::SPatch& patch : patches)
        patch.CurrentLOD = -2;
    node->setPosition(node->getPosition()); // a setter always forces the next pass
    node->onRegisterSceneNode();
    EXPECT_NE(patches[0].CurrentLOD, -2);
}

TEST_F(Terrain, DrawingAndTextureScales)
{
    CTerrainSceneNode* node = terrain();
    ASSERT_TRUE(load(node, heightMap(33, 33)));
    camera(core::vector3df(16, 200, -60), core::vector3df(16, 0, 16));
    driver->transformCalls.clear();
    // Before registration, render only sets the world transform and draws nothing.
    node->render(nullptr);
    EXPECT_EQ(driver->transformCalls.size(), 1u);
    EXPECT_TRUE(driver->draws.empty());
    node->onRegisterSceneNode();
    const u32 full = node->getRenderBuffer()->getIndexCount();
    // With a non-null argument after registration, the whole render buffer is drawn once and its
    // index count stays unchanged.
    node->render(reinterpret_cast<void*>(1));
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].buffer, node->getRenderBuffer().get());
    EXPECT_EQ(node->getRenderBuffer()->getIndexCount(), full);

    // Fresh scales of 0 count as 1 and change nothing.
    const core::vector2df before = node->getRenderBuffer()->getTCoords(33 * 4 + 2, 0);
    io::CAttributes* attributes = new io::CAttributes;
    attributes->addString("Heightmap", "");
    attributes->addFloat("TextureScale1", 0);
    attributes->addFloat("TextureScale2", 0);
    node->deserializeAttributes(attributes, nullptr);
    EXPECT_EQ(node->getRenderBuffer()->getTCoords(33 * 4 + 2, 0), before);
    attributes->drop();

    // TCoords.Y at vertex 33 * x + z traces as z / 32 times the scale: 16 / 32 * 4 = 2 here. A
    // second scale of 0 leaves TCoords2 equal to TCoords.
    node->scaleTexture(4.f, 0.f);
    const video::S3DVertex2TCoords* v =
        static_cast<const video::S3DVertex2TCoords*>(node->getRenderBuffer()->getVertices());
    EXPECT_NEAR(v[33 * 8 + 16].TCoords.X, 0.f, 1e-5f);
    EXPECT_NEAR(v[33 * 8 + 16].TCoords.Y, 2.f, 1e-5f);
    EXPECT_EQ(v[33 * 8 + 16].TCoords2, v[33 * 8 + 16].TCoords);
    node->scaleTexture(1.f, 8.f);
    // With scale 8, 4 / 32 * 8 = 1 for TCoords2, while scale 1 gives 4 / 32 = 0.125 for TCoords.
    EXPECT_NEAR(v[33 * 4 + 4].TCoords2.Y, 1.f, 1e-5f);
    EXPECT_NEAR(v[33 * 4 + 4].TCoords.Y, 0.125f, 1e-5f);
}
