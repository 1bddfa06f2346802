// Batched 2D drawing through the OpenGL ES driver on Mesa: draw counts and pixels.
#include "GLDriverFixture.h"
#include "TestSupport.h"
#include "ostrel/scene/CBatchMeshManager.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include <gtest/gtest.h>
#include <cstring>
#include <memory>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Adds the 2D driver and helpers for counting GL draws and reading pixels to the shared GL
// fixture.
class GLBatching : public tessim_test::GLDriverFixture
{
protected:
    void SetUp() override
    {
        GLDriverFixture::SetUp();
        // A failed ASSERT in the base SetUp ends only that function, so this check stops the code
        // below from using a null device.
        if (HasFatalFailure()) return;
        d2 = device->get2DDriver();
        ASSERT_NE(d2, nullptr);
    }
    // Clears to opaque black and enters the batched 2D mode; the black is what the gap checks
    // below compare against.
    void begin2D()
    {
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
    }
    // Takes a whole screenshot on each call; if none can be made it returns SColor(0), which fails
    // every comparison with an opaque colour.
    SColor pixel(s32 x, s32 y)
    {
        IImage* shot = driver->createScreenShot();
        const SColor c = shot ? shot->getPixel(x, y) : SColor(0);
        if (shot) shot->drop();
        return c;
    }
    // Counts both kinds of GL draw call recorded since the recorder passed in was made.
    u32 draws(const gl::CCallRecorder& calls) const
    {
        return calls.count("glDrawElements") + calls.count("glDrawArrays");
    }

    C2DDriver* d2 = nullptr;
};

// One interleaved vertex: a 12-byte position followed by a 4-byte colour.
struct SColouredVertex
{
    f32 X, Y, Z;
    SColor Colour;
};
// Both arrays point into the same vertices with a stride of one whole vertex, so the vertices must
// stay alive until the draw has been taken.
S3DVertexComponentArrays arraysOf(SColouredVertex* v)
{
    S3DVertexComponentArrays a;
    a.Position.set(EVAT_FLOAT, &v[0].X, sizeof(SColouredVertex));
    a.Color.set(EVAT_UBYTE, &v[0].Colour, sizeof(SColouredVertex));
    return a;
}
} // namespace

TEST_F(GLBatching, FiveHundredSpritesOfOneTextureTakeTwoDraws)
{
    CImage* image = new CImage(ECF_R8G8B8A8, core::dimension2d<s32>(16, 16));
    boost::intrusive_ptr<ITexture> sprite = driver->getTextureManager().addTexture("sprite", image, false);
    image->drop();
    ASSERT_TRUE(sprite);
    begin2D();
    // The recorder is made after begin2D, so the clear and the scene set-up are not counted.
    gl::CCallRecorder calls;
    // The positions (i*7)%300 and (i*13)%460 keep every 16-pixel sprite on screen.
    for (int i = 0; i < 500; ++i)
        d2->draw2DImage(sprite, core::position2d<s32>((i * 7) % 300, (i * 13) % 460),
                        core::rect<s32>(0, 0, 16, 16));
    // One draw during the loop means the batch filled up once before the 500 sprites ended; the
    // rest is sent at endScene2D.
    EXPECT_EQ(draws(calls), 1u) << "the first full batch goes out while drawing";
    driver->endScene2D();
    EXPECT_EQ(draws(calls), 2u);
    driver->endScene();
}

TEST_F(GLBatching, FansAreConvertedAndQuadsDrawnUnbatched)
{
    begin2D();
    // Corners in fan order around a 40-pixel square from (10,10) to (50,50).
    SColouredVertex fan[4] = {{10, 10, 0, SColor(255, 255, 0, 0)},
                              {10, 50, 0, SColor(255, 255, 0, 0)},
                              {50, 50, 0, SColor(255, 255, 0, 0)},
                              {50, 10, 0, SColor(255, 255, 0, 0)}};
    const u16 fanIndices[4] = {0, 1, 2, 3};
    S3DVertexComponentArrays fanArrays = arraysOf(fan);
    SColouredVertex quad[4] = {{60, 10, 0, SColor(255, 0, 255, 0)},
                               {60, 50, 0, SColor(255, 0, 255, 0)},
                               {100, 50, 0, SColor(255, 0, 255, 0)},
                               {100, 10, 0, SColor(255, 0, 255, 0)}};
    S3DVertexComponentArrays quadArrays = arraysOf(quad);
    // Strip order zigzags: left top, left bottom, right top, right bottom.
    SColouredVertex strip[4] = {{110, 10, 0, SColor(255, 0, 0, 255)},
                                {110, 50, 0, SColor(255, 0, 0, 255)},
                                {150, 10, 0, SColor(255, 0, 0, 255)},
                                {150, 50, 0, SColor(255, 0, 0, 255)}};
    S3DVertexComponentArrays stripArrays = arraysOf(strip);

    gl::CCallRecorder calls;
    // The fan and the strip both join the batch, so the check below still sees no draws.
    driver->drawVertexPrimitiveList(&fanArrays, fanIndices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLE_FAN,
                                    EIT_16BIT, nullptr);
    driver->drawVertexPrimitiveList(&stripArrays, fanIndices, 0, 4, 2, EVT_COMPONENT_ARRAYS,
                                    EPT_TRIANGLE_STRIP, EIT_16BIT, nullptr);
    EXPECT_EQ(draws(calls), 0u);
    // A quad cannot join the batch: the batch goes first, then the quad on its own.
    driver->drawVertexPrimitiveList(&quadArrays, fanIndices, 0, 4, 1, EVT_COMPONENT_ARRAYS, EPT_QUADS,
                                    EIT_16BIT, nullptr);
    // Two draws: the pending batch holding the fan and the strip, then the quad.
    EXPECT_EQ(draws(calls), 2u);
    driver->endScene2D();
    // Each sample is the centre of one square: x of 30, 80 and 130, y of 30.
    EXPECT_EQ(pixel(30, 30), SColor(255, 255, 0, 0));
    EXPECT_EQ(pixel(80, 30), SColor(255, 0, 255, 0));
    EXPECT_EQ(pixel(130, 30), SColor(255, 0, 0, 255));
    driver->endScene();
}

TEST_F(GLBatching, BatchedPositionsCarryTheirOwnWorldTransform)
{
    begin2D();
    SColouredVertex v[4] = {{0, 0, 0, SColor(255, 255, 255, 0)},
                            {0, 10, 0, SColor(255, 255, 255, 0)},
                            {10, 10, 0, SColor(255, 255, 255, 0)},
                            {10, 0, 0, SColor(255, 255, 255, 0)}};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    S3DVertexComponentArrays arrays = arraysOf(v);
    // The translations put the 10-pixel squares at x of 20, 60 and 100, each at y of 100.
    for (int i = 0; i < 3; ++i)
    {
        core::CMatrix4<f32> world;
        world.setTranslation(core::vector3d<f32>(20.f + 40.f * i, 100.f, 0.f));
        driver->setTransform(ETS_WORLD, world);
        driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                        EIT_16BIT, nullptr);
    }
    scene::CBatchBuffer* batch = driver->getBatchMeshManager()->getBuffer();
    // Three draws of four vertices make 12 batched vertices.
    ASSERT_EQ(batch->getVertexCount(), 12u);
    // Vertex 10 is corner (10,10) of the third square; moved by (100,100) it is stored as
    // (110,110), so the world transform is applied to the positions as they are batched.
    EXPECT_EQ(batch->getPosition(10), core::vector3d<f32>(110.f, 110.f, 0.f));
    driver->endScene2D();
    EXPECT_EQ(pixel(25, 105), SColor(255, 255, 255, 0));
    EXPECT_EQ(pixel(105, 105), SColor(255, 255, 255, 0));
    // x of 75 lies between the second square (60 to 70) and the third (100 to 110), so it stays
    // black.
    EXPECT_EQ(pixel(75, 105), SColor(255, 0, 0, 0));
    driver->endScene();
}

TEST_F(GLBatching, VerticesWithoutColoursTakeTheMaterialsDiffuseColour)
{
    boost::intrusive_ptr<CMaterial> material =
        driver->getMaterialRendererManager().createMaterialInstance(EMT_UNLIT_NON_TEXTURED_BLEND_NO_DEPTH);
    ASSERT_TRUE(material);
    // 0xffff means the renderer has no such parameter.
    const u16 diffuse = material->getMaterialRenderer()->getParameterID(ESPT_DIFFUSE_COLOR, 0);
    ASSERT_NE(diffuse, 0xffff);
    ASSERT_TRUE(material->setParameter(diffuse, 0, SColor(255, 0, 128, 255)));
    begin2D();
    driver->setMaterial(material);
    f32 positions[4][3] = {{10, 200, 0}, {10, 240, 0}, {50, 240, 0}, {50, 200, 0}};
    S3DVertexComponentArrays arrays;
    // A stride of 12 packs the three floats tightly; no colour array is given.
    arrays.Position.set(EVAT_FLOAT, positions, 12);
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                                    nullptr);
    scene::CBatchBuffer* batch = driver->getBatchMeshManager()->getBuffer();
    ASSERT_EQ(batch->getVertexCount(), 4u);
    SColor stored;
    // In the batched vertex the colour lies after the 12-byte position; memcpy reads it without
    // relying on the buffer's alignment.
    std::memcpy(&stored, batch->getVertexMemory() + 12, 4);
    EXPECT_EQ(stored, SColor(255, 0, 128, 255));
    driver->endScene2D();
    EXPECT_EQ(pixel(30, 220), SColor(255, 0, 128, 255));
    driver->endScene();
}

// Between beginCompile and endCompile batched draws become segments of a compiled batch list
// and nothing reaches GL; a flush closes a batch, a draw that cannot be batched is dropped and
// batching cannot be switched off.
TEST_F(GLBatching, CompiledBatchListKeepsTheDrawsInsteadOfDrawingThem)
{
    // No beginScene2D here; compiling alone must make the draws batched.
    driver->clearBuffers(3);
    driver->beginScene();
    SColouredVertex v[4] = {{0, 0, 0, SColor(255, 255, 0, 0)},
                            {0, 10, 0, SColor(255, 255, 0, 0)},
                            {10, 10, 0, SColor(255, 255, 0, 0)},
                            {10, 0, 0, SColor(255, 255, 0, 0)}};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    S3DVertexComponentArrays arrays = arraysOf(v);
    // Draws the 10-pixel red square moved along x; each call becomes one segment while compiling.
    const auto quad = [&](f32 x)
    {
        core::CMatrix4<f32> world;
        world.setTranslation(core::vector3d<f32>(x, 0.f, 0.f));
        driver->setTransform(ETS_WORLD, world);
        driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES,
                                        EIT_16BIT, nullptr);
    };
    scene::CBatchMesh mesh;
    scene::CBatchListCompileData data(&mesh);
    gl::CCallRecorder calls;
    driver->beginCompile(&data);
    EXPECT_TRUE(driver->isCompiling());
    driver->setOption(EDO_BATCHING, false);
    // The request to switch batching off has no effect while compiling.
    EXPECT_TRUE(driver->getOption(EDO_BATCHING));
    quad(0.f);
    quad(20.f);
    // Lines cannot be batched, so this draw is dropped and gets no segment.
    driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_LINES, EIT_16BIT,
                                    nullptr);
    // The flush closes the first batch after segments 0 and 1.
    driver->flush();
    // A stream with a binding learns where its draw lies in the list.
    IDriverBinding* binding = nullptr;
    driver->setTransform(ETS_WORLD, core::CMatrix4<f32>());
    // This draw opens the second batch as segment 2, and the binding reports that place.
    driver->drawVertexPrimitiveList(&arrays, indices, 0, 4, 2, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                                    &binding);
    IBatchBinding* batchBinding = dynamic_cast<IBatchBinding*>(binding);
    ASSERT_NE(batchBinding, nullptr);
    EXPECT_EQ(batchBinding->BatchMesh, &mesh);
    EXPECT_EQ(batchBinding->Segment, 2u);
    // The caller owns the binding that is handed back and deletes it.
    delete binding;
    // Segment 3, the second in the second batch.
    quad(40.f);
    driver->endCompile();
    EXPECT_FALSE(driver->isCompiling());
    EXPECT_FALSE(driver->getOption(EDO_BATCHING));
    EXPECT_EQ(draws(calls), 0u);
    EXPECT_EQ(driver->getBatchMeshManager()->getMaxVerticesPerDraw(), 16u);

    // Two batches of two segments each.
    ASSERT_EQ(mesh.getBatchCount(), 2u);
    ASSERT_EQ(mesh.getSegmentCount(), 4u);
    const scene::CBatchMesh::SBatch& first = mesh.getBatch(0);
    EXPECT_EQ(first.FirstSegment, 0u);
    EXPECT_EQ(first.EndSegment, 2u);
    ASSERT_TRUE(first.Buffer);
    EXPECT_EQ(first.Buffer->getVertexCount(), 8u);
    EXPECT_EQ(first.Buffer->getIndexCount(), 12u);
    // Vertex 6 is corner (10,10) of the square moved to x of 20, stored as (30,10).
    EXPECT_EQ(first.Buffer->getPosition(6), core::vector3d<f32>(30.f, 10.f, 0.f));
    const scene::CBatchMesh::SSegment& second = mesh.getSegment(1);
    // Each square adds 4 vertices and 6 indices, so segment 1 covers vertices 4 to 8 and indices 6
    // to 12.
    EXPECT_EQ(second.FirstVertex, 4u);
    EXPECT_EQ(second.EndVertex, 8u);
    EXPECT_EQ(second.FirstIndex, 6u);
    EXPECT_EQ(second.EndIndex, 12u);
    EXPECT_EQ(mesh.getSegmentInfo(1).IndexInBatch, 1u);
    const scene::CBatchMesh::SBatch& last = mesh.getBatch(1);
    ASSERT_TRUE(last.Buffer);
    EXPECT_EQ(last.Buffer->getVertexCount(), 8u);
    // Vertex 5 is corner (0,10) of the square moved to x of 40, stored as (40,10).
    EXPECT_EQ(last.Buffer->getPosition(5), core::vector3d<f32>(40.f, 10.f, 0.f));
    EXPECT_EQ(mesh.getSegmentInfo(3).Batch, 1u);
    EXPECT_EQ(mesh.getSegmentInfo(3).IndexInBatch, 1u);
    driver->endScene();
}
