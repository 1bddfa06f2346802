// The mesh buffer whose vertex and index types switch at run time.
#include "ostrel/scene/CDynamicMeshBuffer.h"
#include <gtest/gtest.h>

using namespace ostrel;
using namespace ostrel::scene;

TEST(DynamicMeshBuffer, IndexTypeSwitchesKeepValuesAndTruncate)
{
    // Starts with 32-bit indices, so the stride is 4 bytes and 70000 fits.
    boost::intrusive_ptr<CDynamicMeshBuffer> buffer(
        new CDynamicMeshBuffer(video::EVT_STANDARD, video::EIT_32BIT));
    IIndexBuffer& indices = buffer->getIndexBuffer();
    EXPECT_EQ(indices.stride(), 4u);
    for (u32 v : {1u, 2u, 70000u})
        indices.push_back(v);
    EXPECT_EQ(buffer->getIndexType(), video::EIT_32BIT);
    // Narrowing to 16 bits keeps the count and truncates each value: 70000 - 65536 = 4464.
    indices.setType(video::EIT_16BIT);
    EXPECT_EQ(buffer->getIndexType(), video::EIT_16BIT);
    EXPECT_EQ(indices.stride(), 2u);
    ASSERT_EQ(buffer->getIndexCount(), 3u);
    const u16* data = static_cast<const u16*>(buffer->getIndices());
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 2);
    EXPECT_EQ(data[2], 4464); // 70000 truncated
    // Values set on a 16-bit list are cut to 16 bits too: 65537 becomes 1.
    indices.setValue(0, 65537);
    EXPECT_EQ(indices[0], 1u);
    // Widening back keeps the truncated 4464; the lost high bits do not return.
    indices.setType(video::EIT_32BIT);
    EXPECT_EQ(indices.getLast(), 4464u);
}

TEST(DynamicMeshBuffer, VertexListsGrowZeroFilledAndWidenSafely)
{
    boost::intrusive_ptr<CDynamicMeshBuffer> buffer(
        new CDynamicMeshBuffer(video::EVT_2TCOORDS, video::EIT_16BIT));
    IVertexBuffer& vertices = buffer->getVertexBuffer();
    EXPECT_EQ(vertices.stride(), 44u);
    // Growing the list fills new vertices with zeros, including the color and the second texture
    // coordinates.
    vertices.set_used(5);
    ASSERT_EQ(buffer->getVertexCount(), 5u);
    const video::S3DVertex2TCoords* v = static_cast<const video::S3DVertex2TCoords*>(buffer->getVertices());
    for (u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(v[i].Pos, core::vector3df(0, 0, 0));
        EXPECT_EQ(v[i].Color.color(), 0u);
        EXPECT_EQ(v[i].TCoords2, core::vector2df(0, 0));
    }
    const u32 capacity = vertices.allocated_size();
    // Shrinking lowers the size but keeps the allocated capacity.
    vertices.set_used(2);
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(vertices.allocated_size(), capacity);

    // The first texture coordinates answer every set.
    video::S3DVertex2TCoords& first = reinterpret_cast<video::S3DVertex2TCoords&>(vertices[0]);
    first.TCoords = core::vector2df(0.25f, 0.5f);
    first.TCoords2 = core::vector2df(7, 8);
    EXPECT_EQ(buffer->getTCoords(0, 1), core::vector2df(0.25f, 0.5f));

    // Narrowing then widening keeps the standard fields and starts the added ones at their defaults.
    first.Pos = core::vector3df(1, 2, 3);
    // Going to the 36-byte standard type drops TCoords2. Going on to the 60-byte tangent type
    // keeps position and first texture coordinates and gives Tangent its default value.
    vertices.setType(video::EVT_STANDARD);
    EXPECT_EQ(vertices.stride(), 36u);
    vertices.setType(video::EVT_TANGENTS);
    EXPECT_EQ(vertices.stride(), 60u);
    ASSERT_EQ(vertices.size(), 2u);
    const video::S3DVertexTangents* t = static_cast<const video::S3DVertexTangents*>(buffer->getVertices());
    EXPECT_EQ(t[0].Pos, core::vector3df(1, 2, 3));
    EXPECT_EQ(t[0].TCoords, core::vector2df(0.25f, 0.5f));
    EXPECT_EQ(t[1].Tangent, video::S3DVertexTangents().Tangent);
    EXPECT_EQ(buffer->getPosition(0), core::vector3df(1, 2, 3));
    EXPECT_EQ(buffer->getVertexType(), video::EVT_TANGENTS);
}

TEST(DynamicMeshBuffer, HintsCountersAndAppend)
{
    boost::intrusive_ptr<CDynamicMeshBuffer> buffer(
        new CDynamicMeshBuffer(video::EVT_STANDARD, video::EIT_16BIT));
    EXPECT_EQ(buffer->getPrimitiveType(), video::EPT_TRIANGLES);
    // Change counters start at 1, and each setDirty raises only the counters of the parts it
    // names.
    EXPECT_EQ(buffer->getChangedID_Vertex(), 1u);
    buffer->setDirty(EBT_VERTEX_AND_INDEX);
    EXPECT_EQ(buffer->getChangedID_Vertex(), 2u);
    EXPECT_EQ(buffer->getChangedID_Index(), 2u);
    buffer->setDirty(EBT_INDEX);
    EXPECT_EQ(buffer->getChangedID_Vertex(), 2u);
    EXPECT_EQ(buffer->getChangedID_Index(), 3u);
    // The hint is set only for the named part; the index part stays EHM_NEVER.
    buffer->setHardwareMappingHint(EHM_STATIC, EBT_VERTEX);
    EXPECT_EQ(buffer->getHardwareMappingHint_Vertex(), EHM_STATIC);
    EXPECT_EQ(buffer->getHardwareMappingHint_Index(), EHM_NEVER);

    video::S3DVertex v;
    const u16 idx[3] = {0, 0, 0};
    // Both the append of raw vertex and index arrays and the self-append leave this buffer empty,
    // as the counts below show.
    buffer->append(&v, 1, idx, 3);
    buffer->append(buffer.get());
    EXPECT_EQ(buffer->getVertexCount(), 0u);
    EXPECT_EQ(buffer->getIndexCount(), 0u);

    // Replacing a buffer takes a reference to the new one.
    CIndexBuffer* wide = new CIndexBuffer(video::EIT_32BIT);
    // After setIndexBuffer the new list's count is 2, one for this test and one for the mesh
    // buffer. The index type then follows the new list.
    buffer->setIndexBuffer(wide);
    EXPECT_EQ(wide->getReferenceCount(), 2);
    wide->drop();
    EXPECT_EQ(buffer->getIndexType(), video::EIT_32BIT);
}
