/*
 * Checks the shape builders by counting vertices and indices. It also places key vertices such as
 * cone tips, cylinder caps and sphere poles, and checks normals, texture coordinates and colors.
 * Terrain building runs on a 3x3 height image through a recording driver, including a refused
 * block size and a null texture. createMeshCopy and recalculateNormals run on hand-built buffers,
 * and index lists are read as 16-bit values through indicesOf.
 */
#include "SceneTestDoubles.h"
#include "TestSupport.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/video/CImage.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

namespace
{
const video::SColor kRed(255, 255, 0, 0);
const video::SColor kBlue(255, 0, 0, 255);

// Copies the index list as u16 values, which is only correct for buffers with 16-bit indices.
std::vector<u16> indicesOf(const IMeshBuffer& b)
{
    const u16* i = static_cast<const u16*>(b.getIndices());
    return std::vector<u16>(i, i + b.getIndexCount());
}

// Walks the triangles whose first index lies in [from, to) in steps of 3 and returns false at the
// first one that does not use the given vertex. from and to must be triangle boundaries inside the
// list.
bool everyTriangleHas(const std::vector<u16>& idx, size_t from, size_t to, u16 vertex)
{
    for (size_t t = from; t < to; t += 3)
        if (idx[t] != vertex && idx[t + 1] != vertex && idx[t + 2] != vertex) return false;
    return true;
}
} // namespace

TEST(GeometryCreator, ShapesHaveTheirVertexAndIndexCounts)
{
    // Each case pairs a built mesh with its expected counts. Cylinder 6 has 4 * 6 = 24 side
    // vertices plus a bottom center, 25, and a top center when closed, 26; its indices number 18 *
    // 6 = 108 open and 24 * 6 = 144 closed. Hill plane 3x2 has (3 + 1) * (2 + 1) = 12 vertices and
    // 3 * 2 * 6 = 36 indices.
    struct Case
    {
        const char* name;
        boost::intrusive_ptr<IMesh> mesh;
        u32 vertices;
        u32 indices;
    } cases[] = {
        {"cone 4", createConeMesh(1, 2, 4, kRed, kBlue), 10, 48},
        {"cylinder 6 open", createCylinderMesh(1, 2, 6, kRed, false), 25, 108},
        {"cylinder 6 closed", createCylinderMesh(1, 2, 6, kRed, true), 26, 144},
        {"cube", createCubeMesh(2), 24, 36},
        {"sphere 8x6", createSphereMesh(1, 8, 6), 9 * 6 + 2, 6 * 8 * 6},
        {"sphere 1x1 becomes 2x2", createSphereMesh(1, 1, 1), 3 * 2 + 2, 24},
        {"sphere 200x200 becomes 200x163", createSphereMesh(1, 200, 200), 201 * 163 + 2, 6 * 200 * 163},
        {"sphere 400x100 becomes 326x100", createSphereMesh(1, 400, 100), 327 * 100 + 2, 6 * 326 * 100},
        {"hill plane 3x2", createHillPlaneMesh({1, 1}, {3, 2}, nullptr, 0, {1, 1}, {1, 1}), 12, 36},
    };
    // Sphere counts are (columns + 1) * rows + 2 poles vertices and 6 * columns * rows indices:
    // 8x6 gives 56 and 288. Requests of 1 are raised to 2, 200x200 is reduced to 200x163 with 201
    // * 163 + 2 = 32765 vertices, and 400x100 to 326x100 with 32702.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.mesh) << c.name;
        ASSERT_EQ(c.mesh->getMeshBufferCount(), 1u) << c.name;
        boost::intrusive_ptr<IMeshBuffer> b = c.mesh->getMeshBuffer(0);
        EXPECT_EQ(b->getVertexCount(), c.vertices) << c.name;
        EXPECT_EQ(b->getIndexCount(), c.indices) << c.name;
        EXPECT_EQ(b->getVertexType(), video::EVT_STANDARD) << c.name;
        EXPECT_EQ(b->getReferenceCount(), 2) << c.name; // the mesh's and this look's
        const std::vector<u16> idx = indicesOf(*b);
        // Every index must address an existing vertex, so the largest one stays below the vertex
        // count.
        EXPECT_LT(*std::max_element(idx.begin(), idx.end()), c.vertices) << c.name;
    }
}

TEST(GeometryCreator, ConeTipAndBaseAndCylinderCaps)
{
    // Cone of radius 2, height 3 and tessellation 4, with its tip moved to x = 0.5. Vertex 0 sits
    // at x = 2 and vertex 1 at 45 degrees round, so its z is 2 * sin(pi / 4). Vertex 8 is the tip
    // and vertex 9 the blue base center.
    boost::intrusive_ptr<IMeshBuffer> cone = createConeMesh(2, 3, 4, kRed, kBlue, 0.5f)->getMeshBuffer(0);
    EXPECT_EQ(cone->getPosition(8), core::vector3df(0.5f, 3, 0));
    EXPECT_EQ(cone->getNormal(8), core::vector3df(0, 1, 0));
    EXPECT_EQ(cone->getPosition(9), core::vector3df(0, 0, 0));
    EXPECT_EQ(static_cast<const video::S3DVertex*>(cone->getVertices())[9].Color, kBlue);
    EXPECT_NEAR(cone->getPosition(0).X, 2.f, 1e-6f);
    EXPECT_NEAR(cone->getPosition(1).Z, 2.f * std::sin(core::PI / 4), 1e-5f);
    const std::vector<u16> ci = indicesOf(*cone);
    // The first 24 indices, 8 triangles, all use the tip, and the next 24 all use the base center.
    EXPECT_TRUE(everyTriangleHas(ci, 0, 24, 8));
    EXPECT_TRUE(everyTriangleHas(ci, 24, 48, 9));

    for (bool top : {false, true})
    {
        // With t = 5, the bottom cap fills indices 12t to 18t - 1 around vertex 4t = 20. A closed
        // top adds 18t to 24t - 1 around vertex 21.
        const u32 t = 5;
        boost::intrusive_ptr<IMeshBuffer> cyl = createCylinderMesh(1, 4, t, kRed, top)->getMeshBuffer(0);
        const std::vector<u16> idx = indicesOf(*cyl);
        EXPECT_TRUE(everyTriangleHas(idx, 12 * t, 18 * t, static_cast<u16>(4 * t)));
        if (top)
        {
            EXPECT_TRUE(everyTriangleHas(idx, 18 * t, 24 * t, static_cast<u16>(4 * t + 1)));
        }
        EXPECT_EQ(cyl->getPosition(1).Y, 4.f); // odd vertices on top
        EXPECT_EQ(cyl->getTCoords(4 * t, 0), core::vector2df(1, 1));
    }
}

TEST(GeometryCreator, ArrowHeadStartsAtTheShaftHeightAndTheBoxStaysTheShafts)
{
    // With 10 and 6 as the third and fourth arguments, the head in buffer 1 starts at y = 6 and
    // its tip, vertex 16, is at y = 10. The mesh box still stops at the shaft's 6.
    boost::intrusive_ptr<IMesh> arrow = createArrowMesh(4, 8, 10, 6, 0.5f, 1.f, kRed, kBlue);
    ASSERT_EQ(arrow->getMeshBufferCount(), 2u);
    boost::intrusive_ptr<IMeshBuffer> head = arrow->getMeshBuffer(1);
    EXPECT_EQ(head->getPosition(0).Y, 6.f);
    EXPECT_EQ(head->getPosition(16).Y, 10.f); // the tip
    EXPECT_EQ(arrow->getBoundingBox().MaxEdge.Y, 6.f);
}

TEST(GeometryCreator, SphereRingsPolesAndSouthCap)
{
    boost::intrusive_ptr<IMeshBuffer> s = createSphereMesh(2, 4, 3)->getMeshBuffer(0);
    // Radius 2 with 4 columns and 3 rows: each ring holds P = 4 + 1 = 5 vertices, so the rings
    // take indices 0 to 14, then come the north pole N = 15 and the south pole S = 16.
    const u32 P = 5, N = P * 3, S = N + 1;
    EXPECT_EQ(s->getPosition(N), core::vector3df(0, 2, 0));
    EXPECT_EQ(s->getPosition(S), core::vector3df(0, -2, 0));
    EXPECT_EQ(s->getTCoords(N, 0), core::vector2df(0.5f, 0));
    // The last ring lies on the south pole.
    EXPECT_NEAR(s->getPosition(2 * P).Y, -2.f, 1e-5f);
    // Every ring ends with a copy of its first vertex at u = 1.
    EXPECT_EQ(s->getPosition(4), s->getPosition(0));
    EXPECT_EQ(s->getTCoords(4, 0).X, 1.f);
    // Normals are unit length, and vertex colors have alpha 100.
    EXPECT_NEAR(s->getNormal(1).getLength(), 1.f, 1e-5f);
    EXPECT_EQ(static_cast<const video::S3DVertex*>(s->getVertices())[0].Color,
              video::SColor(100, 255, 255, 255));
}

TEST(GeometryCreator, FlatHillPlaneFacesDownAndHillsRise)
{
    // Tiles of 2x2 in a 4x4 grid span 8 units centered on the origin, so vertex 0 lies at (-4, 0,
    // -4). With no hills every vertex stays at y = 0 with normal (0, -1, 0).
    boost::intrusive_ptr<IMeshBuffer> flat =
        createHillPlaneMesh({2, 2}, {4, 4}, nullptr, 0, {1, 1}, {2, 2})->getMeshBuffer(0);
    for (u32 i = 0; i < flat->getVertexCount(); ++i)
    {
        EXPECT_EQ(flat->getNormal(i), core::vector3df(0, -1, 0));
        EXPECT_EQ(flat->getPosition(i).Y, 0.f);
    }
    EXPECT_EQ(flat->getPosition(0), core::vector3df(-4, 0, -4));
    EXPECT_EQ(flat->getTCoords(0, 0), core::vector2df(0, 1));
    // Hill height 3 over an 8x8 grid lifts the box above y = 1.
    boost::intrusive_ptr<IMesh> hills = createHillPlaneMesh({1, 1}, {8, 8}, nullptr, 3, {1, 1}, {1, 1});
    EXPECT_GT(hills->getBoundingBox().MaxEdge.Y, 1.f);
}

TEST(GeometryCreator, CubeTableScaledWithOutwardNormals)
{
    // Size 4 puts the corners at plus or minus 2. The 24 vertices are 4 per face, and the last six
    // indices split the face of vertices 20 to 23 into two triangles.
    boost::intrusive_ptr<IMeshBuffer> cube = createCubeMesh(4)->getMeshBuffer(0);
    EXPECT_EQ(cube->getPosition(0), core::vector3df(-2, -2, -2));
    EXPECT_EQ(cube->getPosition(6), core::vector3df(2, 2, 2));
    EXPECT_EQ(cube->getNormal(16), core::vector3df(0, 1, 0));
    EXPECT_EQ(cube->getTCoords(1, 0), core::vector2df(1, 0));
    const std::vector<u16> idx = indicesOf(*cube);
    EXPECT_EQ(std::vector<u16>(idx.begin() + 30, idx.end()), (std::vector<u16>{20, 21, 22, 20, 22, 23}));
}

TEST(GeometryCreator, TerrainBlocksHeightsAndTheStepThatCannotAdvance)
{
    tessim_test::RecordingDriver* driver = new tessim_test::RecordingDriver;
    // Only pixel (0, 0) is white, so only that vertex rises: 255 * (10 / 255) = 10.
    video::CImage* height = new video::CImage(video::ECF_A8R8G8B8, core::dimension2d<s32>(3, 3));
    video::CImage* texture = new video::CImage(video::ECF_A8R8G8B8, core::dimension2d<s32>(6, 6));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            height->setPixel(
                x, y, (x == 0 && y == 0) ? video::SColor(255, 255, 255, 255) : video::SColor(255, 0, 0, 0));
    // 9 buffers come out as 3 per side. Buffer 0 is one quad of 4 vertices and 6 indices. The last
    // block each way is one vertex wide, so buffer 8 is a single vertex at pixel (2, 2), scaled by
    // stretch 2 to (4, 0, 4), with no triangles.
    boost::intrusive_ptr<IMesh> t = createTerrainMesh(texture, height, {2, 2}, 10.f, driver, {2, 2}, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getMeshBufferCount(), 9u);
    boost::intrusive_ptr<IMeshBuffer> first = t->getMeshBuffer(0);
    EXPECT_EQ(first->getVertexCount(), 4u);
    EXPECT_EQ(first->getIndexCount(), 6u);
    EXPECT_FLOAT_EQ(first->getPosition(0).Y, 255.f * (10.f / 255.f));
    EXPECT_EQ(first->getPosition(1).Y, 0.f);
    EXPECT_EQ(first->getHardwareMappingHint_Vertex(), EHM_STATIC);
    boost::intrusive_ptr<IMeshBuffer> corner = t->getMeshBuffer(8); // one vertex wide and high
    EXPECT_EQ(corner->getVertexCount(), 1u);
    EXPECT_EQ(corner->getIndexCount(), 0u);
    EXPECT_EQ(corner->getPosition(0), core::vector3df(4, 0, 4));
    EXPECT_TRUE(t->getMaterial(0));

    // With the last argument true, the same input yields 4 buffers.
    EXPECT_EQ(createTerrainMesh(texture, height, {2, 2}, 10.f, driver, {2, 2}, true)->getMeshBufferCount(),
              4u);
    tessim_test::RecordingLogger logger;
    // A block size of 1 along x gives a step that cannot advance, so the call returns null and
    // logs an error; a null texture also yields null.
    EXPECT_EQ(createTerrainMesh(texture, height, {2, 2}, 10.f, driver, {1, 4}, false), nullptr);
    EXPECT_TRUE(logger.hasLevel(ELL_ERROR));
    EXPECT_EQ(createTerrainMesh(nullptr, height, {2, 2}, 10.f, driver, {2, 2}, false), nullptr);
    // The mesh and buffer handles are released before the images and the driver are dropped.
    t = nullptr;
    first = corner = nullptr;
    height->drop();
    texture->drop();
    driver->drop();
}

TEST(GeometryCreator, MeshCopyKeepsVertexTypesMaterialsAndTheBox)
{
    // One buffer of each vertex type. a is marked dirty, so its vertex counter is 2, and the copy
    // keeps that counter.
    boost::intrusive_ptr<CMesh> source(new CMesh);
    boost::intrusive_ptr<SMeshBuffer> a(new SMeshBuffer);
    boost::intrusive_ptr<SMeshBufferLightMap> b(new SMeshBufferLightMap);
    boost::intrusive_ptr<SMeshBufferTangents> c(new SMeshBufferTangents);
    a->Vertices.resize(3);
    a->Indices = {0, 1, 2};
    a->setDirty(EBT_VERTEX);
    b->Vertices.resize(2);
    source->addMeshBuffer(a, nullptr);
    source->addMeshBuffer(b, nullptr);
    source->addMeshBuffer(c, nullptr);
    source->setBoundingBox(core::aabbox3df(1, 2, 3, 4, 5, 6));
    boost::intrusive_ptr<IMesh> copy = createMeshCopy(source);
    ASSERT_EQ(copy->getMeshBufferCount(), 3u);
    EXPECT_EQ(copy->getMeshBuffer(0)->getVertexType(), video::EVT_STANDARD);
    EXPECT_EQ(copy->getMeshBuffer(1)->getVertexType(), video::EVT_2TCOORDS);
    EXPECT_EQ(copy->getMeshBuffer(2)->getVertexType(), video::EVT_TANGENTS);
    // The copy holds new buffers, not the source's.
    EXPECT_NE(copy->getMeshBuffer(0), a);
    EXPECT_EQ(copy->getMeshBuffer(0)->getIndexCount(), 3u);
    EXPECT_EQ(copy->getMeshBuffer(0)->getChangedID_Vertex(), 2u);
    EXPECT_EQ(copy->getMeshBuffer(1)->getVertexCount(), 2u);
    EXPECT_EQ(copy->getBoundingBox(), source->getBoundingBox());
    EXPECT_EQ(createMeshCopy(nullptr), nullptr);
}

TEST(GeometryCreator, FlatAndSmoothNormals)
{
    // Triangle (0,0,0), (0,0,1), (1,0,0) lies in the plane y = 0, and with this winding the flat
    // normal is (0, -1, 0) at all three vertices.
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    b->Vertices.resize(3);
    b->Vertices[1].Pos.set(0, 0, 1);
    b->Vertices[2].Pos.set(1, 0, 0);
    b->Indices = {0, 1, 2};
    recalculateNormals(boost::intrusive_ptr<IMeshBuffer>(b), false, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(b->Vertices[i].Normal, core::vector3df(0, -1, 0));

    // Two triangles folded along an edge: smooth normals at the shared vertices are their average.
    boost::intrusive_ptr<SMeshBuffer> fold(new SMeshBuffer);
    fold->Vertices.resize(4);
    fold->Vertices[1].Pos.set(0, 0, 1);
    fold->Vertices[2].Pos.set(1, 0, 0);
    fold->Vertices[3].Pos.set(0, 1, 0);
    // The second triangle 0, 3, 1 lies in the plane x = 0 with normal (-1, 0, 0). Both triangles
    // have equal area and a right angle at vertex 0, so the weighted and plain passes agree:
    // vertex 0 gets (-1, -1, 0) normalized, while vertex 2, in one triangle only, keeps (0, -1,
    // 0).
    fold->Indices = {0, 1, 2, 0, 3, 1};
    for (bool weighted : {false, true})
    {
        recalculateNormals(boost::intrusive_ptr<IMeshBuffer>(fold), true, weighted);
        const core::vector3df n0 = fold->Vertices[0].Normal;
        EXPECT_NEAR(n0.getLength(), 1.f, 1e-6f);
        EXPECT_NEAR(n0.Y, n0.X, 1e-6f); // between (0, -1, 0) and (-1, 0, 0)
        EXPECT_EQ(fold->Vertices[2].Normal, core::vector3df(0, -1, 0));
    }
    recalculateNormals(boost::intrusive_ptr<IMeshBuffer>(), true, true); // nothing
}
