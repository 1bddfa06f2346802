/*
 * Tests a batching vertex and index buffer against a null driver whose world matrix the test can
 * set. Before each test the fixture makes the driver and the buffer, enables position, colour and
 * first texture coordinate, and reserves 32768 vertex bytes and 4096 index bytes. The tests append
 * SQuad's unit quad as component arrays or append index lists. They then read back the converted
 * triangle indices, the world-transformed positions, the colours and the state after rewind.
 */
#include "TextureTestDoubles.h"
#include "ostrel/scene/CBatchBuffer.h"
#include <gtest/gtest.h>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;
using ostrel::scene::CBatchBuffer;

namespace
{
// The null driver with a settable world transform.
class TransformDriver : public CNullDriver
{
public:
    // World starts as identity, so quads appended before a test changes it keep their source
    // positions.
    TransformDriver() : CNullDriver(nullptr) { World.makeIdentity(); }
    // Only the world matrix is stored; other states are dropped, so the buffer reads back exactly
    // what the test assigned to World.
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<f32>& m) override
    {
        if (state == ETS_WORLD)
            World = m;
    }
    const core::CMatrix4<f32>& getTransform(E_TRANSFORMATION_STATE state) const override
    {
        // Every state other than the world matrix falls through to the base null driver.
        return state == ETS_WORLD ? World : CNullDriver::getTransform(state);
    }
    core::CMatrix4<f32> World;
};

struct SQuad
{
    // Counter-clockwise corners from the origin; the third corner (1,1,0) is the one the position
    // checks read back.
    f32 pos[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    f32 uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    S3DVertexComponentArrays arrays;
    SQuad()
    {
        arrays.Position.Type = EVAT_FLOAT;
        arrays.Position.Pointer = pos;
        // 12 bytes is three packed 4-byte floats, one row of pos.
        arrays.Position.Stride = 12;
        arrays.TexCoord[0].Type = EVAT_FLOAT;
        arrays.TexCoord[0].Pointer = uv;
        // 8 bytes is two packed 4-byte floats, one row of uv.
        arrays.TexCoord[0].Stride = 8;
    }
};

class BatchBuffer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new TransformDriver();
        buffer = new CBatchBuffer(driver);
        buffer->grab();
        // These three components give the 24-byte layout checked later: 12 bytes of position, a
        // 4-byte colour at offset 12, then 8 bytes of texture coordinate.
        buffer->commitMaterialChanges(EVAM_POSITION | EVAM_COLOR | EVAM_TEXCOORD0);
        // With a null pointer and a size, the buffer holds 32768 bytes of its own; the rewind
        // check expects this byte count unchanged.
        buffer->setVertexBuffer(nullptr, 32768, true, false);
        buffer->setIndexBuffer(nullptr, 4096, true, false);
    }
    void TearDown() override
    {
        buffer->drop();
        driver->drop();
    }
    // Copies the current index count of u16 values from index memory, so a whole index list can be
    // compared in one expectation.
    std::vector<u16> indices() const
    {
        const u16* p = buffer->getIndexMemory();
        return std::vector<u16>(p, p + buffer->getIndexCount());
    }
    TransformDriver* driver = nullptr;
    CBatchBuffer* buffer = nullptr;
};
} // namespace

TEST_F(BatchBuffer, StripsAndFansBecomeTriangles)
{
    SQuad quad;
    // Ten vertices already in the buffer: the strip's indices move up by ten.
    for (int i = 0; i < 2; ++i)
        buffer->append(quad.arrays, 0, 4);
    // 4 + 4 + 2 gives the ten vertices that offset the strip below.
    buffer->append(quad.arrays, 0, 2);
    ASSERT_EQ(buffer->getVertexCount(), 10u);
    const u16 strip[5] = {0, 1, 2, 3, 4};
    // Five strip indices give three triangles. Every second triangle swaps its first two indices
    // to keep the winding, so (0,1,2), (2,1,3), (2,3,4) plus 10 becomes 10,11,12, 12,11,13,
    // 12,13,14.
    EXPECT_EQ(buffer->append(strip, 0, 3, EPT_TRIANGLE_STRIP), 0u);
    EXPECT_EQ(indices(), (std::vector<u16>{10, 11, 12, 12, 11, 13, 12, 13, 14}));

    // After rewind the vertex count is zero, so the next indices get no offset.
    buffer->rewind();
    const u16 fan[4] = {0, 1, 2, 3};
    // Each fan triangle shares index 0: four indices give (0,1,2) and (0,2,3).
    buffer->append(fan, 0, 2, EPT_TRIANGLE_FAN);
    const u16 list[3] = {5, 6, 7};
    // The first index passed (5) is subtracted from each list index, so 5,6,7 become 0,1,2 with
    // the vertex offset now zero.
    EXPECT_EQ(buffer->append(list, 5, 1, EPT_TRIANGLES), 6u);
    EXPECT_EQ(indices(), (std::vector<u16>{0, 1, 2, 0, 2, 3, 0, 1, 2}));

    // Loops, quads and quad strips cannot be drawn from the batch and add nothing.
    for (E_PRIMITIVE_TYPE type : {EPT_LINE_LOOP, EPT_QUAD_STRIP, EPT_QUADS, EPT_LINES, EPT_POINTS})
    {
        // Each of these types is refused by canBatch, and appending it leaves the index list as it
        // was.
        EXPECT_FALSE(CBatchBuffer::canBatch(type)) << type;
        buffer->append(fan, 0, 1, type);
    }
    // Nine is the fan's six indices plus the list's three; nothing came from the unbatchable
    // types.
    EXPECT_EQ(buffer->getIndexCount(), 9u);
    EXPECT_TRUE(CBatchBuffer::canBatch(EPT_TRIANGLE_STRIP));
}

TEST_F(BatchBuffer, PositionsTakeTheWorldTransformAndColoursTheMaterialOrWhite)
{
    SQuad quad;
    buffer->append(quad.arrays, 0, 4);
    core::CMatrix4<f32> moved;
    moved.makeIdentity();
    moved.setTranslation(core::vector3d<f32>(10.f, 20.f, 0.f));
    // The matrix is applied at append time: the first quad keeps identity positions and the second
    // gets this translation.
    driver->World = moved;
    buffer->append(quad.arrays, 0, 4);
    ASSERT_EQ(buffer->getVertexCount(), 8u);
    // 24 bytes is 12 bytes of position, 4 of colour and 8 of texture coordinate.
    EXPECT_EQ(buffer->getVertexSize(), 24u);
    EXPECT_EQ(buffer->getPosition(2), core::vector3d<f32>(1.f, 1.f, 0.f));
    // Vertex 6 is the second quad's third corner (1,1,0), moved by (10,20,0).
    EXPECT_EQ(buffer->getPosition(6), core::vector3d<f32>(11.f, 21.f, 0.f));
    EXPECT_EQ(buffer->getTCoords(6, 0), core::vector2d<f32>(1.f, 1.f));
    // Without a material or source colours: opaque white.
    const u8* colour = buffer->getVertexMemory() + 12;
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[3], 255);

    // Source colours are copied as they are.
    u8 colours[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    quad.arrays.Color.Type = EVAT_UBYTE;
    quad.arrays.Color.Pointer = colours;
    quad.arrays.Color.Stride = 4;
    // Appends three source vertices starting at source index 1, placed after the eight already in
    // the buffer.
    buffer->append(quad.arrays, 1, 3);
    // 8 × 24 bytes reaches buffer vertex 8 and +12 reaches its colour. That colour comes from
    // source vertex 1 (5,…), and 24 bytes further on is source vertex 2 (9,…).
    const u8* copied = buffer->getVertexMemory() + 8 * 24 + 12;
    EXPECT_EQ(copied[0], 5);
    EXPECT_EQ(copied[24], 9);

    // After a rewind the buffer is empty but keeps its memory.
    buffer->rewind();
    EXPECT_EQ(buffer->getVertexCount(), 0u);
    // The byte sizes set in SetUp survive rewind.
    EXPECT_EQ(buffer->getVertexBufferBytes(), 32768u);
    EXPECT_EQ(buffer->getIndexBufferBytes(), 4096u);
}
