/*
 * Checks mesh buffers, meshes, animated meshes and the mesh cache, mostly through small hand-built
 * quads. Buffer tests cover fresh state, index rebasing on append, the 16-bit limit, and per-part
 * dirty counters and hints. Mesh tests cover bounding boxes, out-of-range lookups, buffers shared
 * by clones, forwarding to frame zero and views onto shared vertex arrays. Cache tests cover
 * lower-cased sorted names and the reuse and clearing of generated meshes.
 */
#include "TestSupport.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/CMeshBuffer.h"
#include "ostrel/scene/CMeshCache.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;
using video::S3DVertex;

namespace
{
// Builds a unit quad from x0 to x0 + 1 and y 0 to 1. Bit 0 of i picks x and bit 1 picks y, so
// vertex 1 is (x0 + 1, 0) and vertex 3 is (x0 + 1, 1), with triangles 0-1-2 and 0-2-3.
boost::intrusive_ptr<SMeshBuffer> quad(f32 x0)
{
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    const video::SColor white(255, 255, 255, 255);
    for (int i = 0; i < 4; ++i)
        b->Vertices.push_back(S3DVertex(x0 + (i & 1), static_cast<f32>(i >> 1), 0, 0, 0, 1, white, 0, 0));
    const u16 idx[6] = {0, 1, 2, 0, 2, 3};
    b->Indices.assign(idx, idx + 6);
    return b;
}

// Wraps one frame in an SAnimatedMesh; the frame may be null.
boost::intrusive_ptr<IAnimatedMesh> animated(const boost::intrusive_ptr<IMesh>& frame)
{
    return boost::intrusive_ptr<IAnimatedMesh>(new SAnimatedMesh(frame, 0));
}
} // namespace

TEST(MeshBuffer, NewBufferAnswersItsFreshState)
{
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    EXPECT_EQ(b->getVertexType(), video::EVT_STANDARD);
    EXPECT_EQ(b->getPrimitiveType(), video::EPT_TRIANGLES);
    EXPECT_EQ(b->getIndexType(), video::EIT_16BIT);
    EXPECT_EQ(b->getVertexCount(), 0u);
    EXPECT_EQ(b->getIndexCount(), 0u);
    EXPECT_EQ(b->getVertices(), nullptr);
    EXPECT_EQ(b->getHardwareMappingHint_Vertex(), EHM_NEVER);
    EXPECT_EQ(b->getChangedID_Vertex(), 1u);
    EXPECT_EQ(b->getChangedID_Index(), 1u);
    EXPECT_EQ(b->getVertexIndexStart(), 0u);
    EXPECT_EQ(sizeof(video::S3DVertex), 36u);
    EXPECT_EQ(sizeof(video::S3DVertex2TCoords), 44u);
    EXPECT_EQ(sizeof(video::S3DVertexTangents), 60u);
}

TEST(MeshBuffer, AppendRebasesIndicesAndSelfAppendChangesNothing)
{
    boost::intrusive_ptr<SMeshBuffer> b = quad(0);
    boost::intrusive_ptr<SMeshBuffer> more = quad(5);
    // Appending the second quad adds the old vertex count 4 to each of its indices, giving 4, 5,
    // 6, 4, 6, 7.
    b->append(more->getVertices(), 4, more->Indices.data(), 6);
    EXPECT_EQ(b->getVertexCount(), 8u);
    EXPECT_EQ(b->getVertexIndexEnd(), 8u);
    const std::vector<u16> expected = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    EXPECT_EQ(std::vector<u16>(b->Indices.begin(), b->Indices.end()), expected);
    EXPECT_EQ(b->getChangedID_Vertex(), 1u); // callers mark it dirty themselves
    // Appending the buffer's own arrays leaves the counts at 8 and 12. Appending another buffer
    // through the IMeshBuffer overload also leaves 8.
    b->append(b->getVertices(), 8, b->Indices.data(), 12);
    EXPECT_EQ(b->getVertexCount(), 8u);
    EXPECT_EQ(b->getIndexCount(), 12u);
    b->append(static_cast<const IMeshBuffer*>(more.get()));
    EXPECT_EQ(b->getVertexCount(), 8u);
}

TEST(MeshBuffer, AppendPastSixteenBitIndicesIsRefused)
{
    tessim_test::RecordingLogger logger;
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    // 65534 vertices use indices 0 to 65533, so the quad's highest index 3 would rebase to 65537,
    // past 65535. Nothing is added and a message naming 65535 is logged.
    b->Vertices.resize(65534);
    boost::intrusive_ptr<SMeshBuffer> more = quad(0);
    b->append(more->getVertices(), 4, more->Indices.data(), 6); // index 65534 + 3 would wrap
    EXPECT_EQ(b->getVertexCount(), 65534u);
    EXPECT_EQ(b->getIndexCount(), 0u);
    EXPECT_TRUE(logger.contains("65535"));
    const u16 low[3] = {0, 1, 1};
    // Only two vertices with highest index 1: 65534 + 1 = 65535 still fits, leaving 65536
    // vertices.
    b->append(more->getVertices(), 2, low, 3); // highest rebased index 65535: fits
    EXPECT_EQ(b->Indices.back(), 65535);
}

TEST(MeshBuffer, HintsAndChangeCountersByPart)
{
    boost::intrusive_ptr<SMeshBuffer> b(new SMeshBuffer);
    // Counters start at 1, and each setDirty adds 1 only to the parts it names.
    b->setDirty(EBT_VERTEX_AND_INDEX);
    EXPECT_EQ(b->getChangedID_Vertex(), 2u);
    EXPECT_EQ(b->getChangedID_Index(), 2u);
    b->setDirty(EBT_VERTEX);
    EXPECT_EQ(b->getChangedID_Vertex(), 3u);
    EXPECT_EQ(b->getChangedID_Index(), 2u);
    b->setHardwareMappingHint(EHM_STATIC, EBT_INDEX);
    EXPECT_EQ(b->getHardwareMappingHint_Index(), EHM_STATIC);
    EXPECT_EQ(b->getHardwareMappingHint_Vertex(), EHM_NEVER);

    boost::intrusive_ptr<SMeshBufferLightMap> lm(new SMeshBufferLightMap);
    lm->Vertices.resize(1);
    lm->Vertices[0].TCoords.set(0.25f, 0.5f);
    lm->Vertices[0].TCoords2.set(0.75f, 1.f);
    // Asking for set 1 of a light-map vertex still returns TCoords, not TCoords2.
    EXPECT_EQ(lm->getTCoords(0, 1), core::vector2df(0.25f, 0.5f));
    EXPECT_EQ(lm->getVertexType(), video::EVT_2TCOORDS);
}

TEST(Mesh, BoundingBoxBuffersAndMaterialsByIndex)
{
    boost::intrusive_ptr<CMesh> mesh(new CMesh);
    // An empty mesh keeps a zero box, but a mesh whose only buffer is empty gets -1 to 1 on each
    // axis.
    mesh->recalculateBoundingBox();
    EXPECT_EQ(mesh->getBoundingBox(), core::aabbox3df(0, 0, 0, 0, 0, 0));

    boost::intrusive_ptr<CMesh> empties(new CMesh);
    empties->addMeshBuffer(new SMeshBuffer, nullptr);
    empties->recalculateBoundingBox();
    EXPECT_EQ(empties->getBoundingBox(), core::aabbox3df(-1, -1, -1, 1, 1, 1));

    mesh->addMeshBuffer(quad(0), nullptr);
    mesh->addMeshBuffer(quad(5), nullptr);
    // A null buffer is ignored, so the count stays 2, and the box spans both quads from x 0 to 6.
    mesh->addMeshBuffer(nullptr, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 2u);
    mesh->recalculateBoundingBox();
    EXPECT_EQ(mesh->getBoundingBox(), core::aabbox3df(0, 0, 0, 6, 1, 0));
    // Index 5 is out of range, so both lookups return null.
    EXPECT_EQ(mesh->getMeshBuffer(5), nullptr);
    EXPECT_EQ(mesh->getMaterial(5), nullptr);
    mesh->setMaterial(5, nullptr);

    // A clone shares the buffers.
    boost::intrusive_ptr<IMesh> copy = mesh->clone();
    // getPosition returns a reference, so writing 42 through the clone's buffer shows in the
    // original.
    copy->getMeshBuffer(0)->getPosition(0).X = 42.f;
    EXPECT_EQ(mesh->getMeshBuffer(0)->getPosition(0).X, 42.f);
}

TEST(Mesh, AnimatedMeshOfFramesForwardsToFrameZero)
{
    // With a null frame there are no frames, a zero box, no buffers and no mesh.
    boost::intrusive_ptr<IAnimatedMesh> none = animated(nullptr);
    EXPECT_EQ(none->getFrameCount(), 0u);
    EXPECT_EQ(none->getBoundingBox(), core::aabbox3df(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(none->getMeshBufferCount(), 0u);
    EXPECT_EQ(none->getMesh(0, 255, -1, -1), nullptr);

    boost::intrusive_ptr<CMesh> a(new CMesh), b(new CMesh);
    a->setBoundingBox(core::aabbox3df(0, 0, 0, 1, 1, 1));
    b->setBoundingBox(core::aabbox3df(-2, 0, 0, 0, 3, 0));
    a->addMeshBuffer(quad(0), nullptr);
    boost::intrusive_ptr<SAnimatedMesh> m(new SAnimatedMesh(a, 0));
    m->addFrame(b);
    // The box is the union of both frames: x -2 to 1, y 0 to 3, z 0 to 1. The buffer count comes
    // from frame 0 alone, since b has none.
    EXPECT_EQ(m->getBoundingBox(), core::aabbox3df(-2, 0, 0, 1, 3, 1));
    EXPECT_EQ(m->getMeshBufferCount(), 1u);
    EXPECT_EQ(m->getMesh(1), b);
    // Frame 7 is past the two frames and yields null.
    EXPECT_EQ(m->getMesh(7), nullptr);
}

TEST(Mesh, BufferRefViewsARangeOfSharedArrays)
{
    std::vector<S3DVertex> vertices(200);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i].Pos.X = static_cast<f32>(i);
    u16 indices[3] = {100, 101, 102};
    video::S3DVertexComponentArrays arrays;
    arrays.assign(vertices.data(), video::EVT_STANDARD);
    // The view covers vertices 100 to 139 of the shared array, 40 in all. getPosition takes the
    // absolute index, so position 100 has x = 100.
    boost::intrusive_ptr<CMeshBufferRef> ref(new CMeshBufferRef(arrays, 100, 140, indices, 3));
    EXPECT_EQ(ref->getVertexCount(), 40u);
    EXPECT_EQ(ref->getVertexIndexStart(), 100u);
    EXPECT_EQ(ref->getVertexIndexEnd(), 140u);
    EXPECT_EQ(ref->getPosition(100).X, 100.f);
    EXPECT_EQ(ref->getVertexType(), video::EVT_COMPONENT_ARRAYS);
    // Pointing the view at a new range raises both change counters from 1 to 2.
    ref->setReferences(arrays, 0, 10, indices, 3);
    EXPECT_EQ(ref->getChangedID_Vertex(), 2u);
    EXPECT_EQ(ref->getChangedID_Index(), 2u);

    // The proxy forwards to the quad at x0 = 3, so vertex 1 has x = 4.
    boost::intrusive_ptr<CMeshBufferProxy> proxy(new CMeshBufferProxy(quad(3)));
    EXPECT_EQ(proxy->getIndexCount(), 6u);
    EXPECT_EQ(proxy->getPosition(1).X, 4.f);
}

TEST(MeshCache, NamesAreLowerCasedOrderedAndFoundInAnyCase)
{
    CMeshCache* cache = new CMeshCache(nullptr);
    boost::intrusive_ptr<IAnimatedMesh> a = animated(new CMesh), b = animated(new CMesh),
                                        c = animated(new CMesh);
    // Names are lower-cased and kept sorted, so after adding b, A and c the order is a, b, c.
    cache->addMesh("b", b);
    cache->addMesh("A", a);
    cache->addMesh("c", c);
    EXPECT_STREQ(cache->getMeshFilename(0u), "a");
    EXPECT_STREQ(cache->getMeshFilename(1u), "b");
    EXPECT_EQ(cache->getMeshByFilename("a"), a);
    EXPECT_EQ(cache->getMeshByFilename("A"), a);
    EXPECT_EQ(cache->getMeshIndex(c), 2);
    // getMeshIndex also finds an entry by its frame-0 mesh.
    EXPECT_EQ(cache->getMeshIndex(c->getMesh(0)), 2);
    EXPECT_EQ(cache->getMeshIndex(animated(new CMesh)), -1);
    EXPECT_EQ(cache->getMeshFilename(animated(new CMesh)), nullptr);
    EXPECT_EQ(cache->getMeshByIndex(9), nullptr);

    // A renamed mesh is stored as the cache keys it, so it can be found again.
    EXPECT_TRUE(cache->setMeshFilename(0u, "Zebra"));
    EXPECT_EQ(cache->getMeshByFilename("ZEBRA"), a);
    EXPECT_STREQ(cache->getMeshFilename(2u), "zebra");
    EXPECT_FALSE(cache->setMeshFilename(animated(new CMesh), "x"));

    // Removal also works by frame mesh, and a null mesh removes nothing.
    cache->removeMesh(b->getMesh(0));
    EXPECT_EQ(cache->getMeshCount(), 2u);
    cache->removeMesh(boost::intrusive_ptr<IAnimatedMesh>());
    EXPECT_EQ(cache->getMeshCount(), 2u);
    cache->drop();
}

TEST(MeshCache, GeneratedMeshesAreMadeOnceAndUnusedOnesCleared)
{
    CMeshCache* cache = new CMeshCache(nullptr);
    boost::intrusive_ptr<IAnimatedMesh> s1 = cache->addSphereMesh("ball", 1.f, 8, 8);
    // A second sphere under the same name in another case returns the first mesh, ignoring the new
    // radius and counts.
    boost::intrusive_ptr<IAnimatedMesh> s2 = cache->addSphereMesh("Ball", 5.f, 4, 4);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(cache->getMeshCount(), 1u);
    // A null name yields null.
    EXPECT_EQ(cache->addSphereMesh(nullptr, 1.f, 8, 8), nullptr);
    EXPECT_TRUE(cache->addArrowMesh("arrow", video::SColor(255, 255, 0, 0), video::SColor(255, 0, 255, 0), 4,
                                    8, 10, 6, 0.5f, 1.f));
    // s1 still holds the sphere, so clearing removes only the arrow and leaves one mesh.
    s2 = nullptr;
    cache->clearUnusedMeshes(); // the arrow is held by the cache alone
    EXPECT_EQ(cache->getMeshCount(), 1u);
    EXPECT_TRUE(cache->isMeshLoaded("BALL"));
    cache->drop();
}
