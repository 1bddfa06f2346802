// Mesh buffers mirrored in GL buffer objects by the OpenGL ES driver, on Mesa.
#include "GLDriverFixture.h"
#include "TestSupport.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace ostrel;
using namespace ostrel::video;

namespace
{
// Coloured 2D quads in component arrays.
class QuadMeshBuffer : public scene::IMeshBuffer
{
public:
    // One interleaved vertex. The position and colour arrays both point into a vector of these and
    // use a stride of sizeof(SVertex), so each array steps over the other member.
    struct SVertex
    {
        f32 X, Y, Z;
        SColor Colour;
    };
    // Every buffer starts with one opaque red quad spanning (10,10) to (50,50). The two hints are
    // only returned by the getters, because setHardwareMappingHint ignores its arguments.
    QuadMeshBuffer(scene::E_HARDWARE_MAPPING vertexHint, scene::E_HARDWARE_MAPPING indexHint)
        : VertexHint(vertexHint), IndexHint(indexHint)
    {
        addQuad(10, 10, 50, 50, SColor(255, 255, 0, 0));
    }
    void addQuad(f32 x0, f32 y0, f32 x1, f32 y1, SColor c)
    {
        // base is the vertex count before this quad, so the six indices are offset into the new
        // vertices. For example, a second quad gets base 4 and indices 4,5,6,4,6,7.
        const u16 base = static_cast<u16>(Vertices.size());
        Vertices.push_back({x0, y0, 0, c});
        Vertices.push_back({x0, y1, 0, c});
        Vertices.push_back({x1, y1, 0, c});
        Vertices.push_back({x1, y0, 0, c});
        for (u16 i : {0, 1, 2, 0, 2, 3})
            Indices.push_back(static_cast<u16>(base + i));
        // push_back can reallocate Vertices, so the component arrays have to be pointed at the
        // current storage again after every change.
        refresh();
    }
    void refresh()
    {
        Arrays.Position.set(EVAT_FLOAT, &Vertices[0].X, sizeof(SVertex));
        Arrays.Color.set(EVAT_UBYTE, &Vertices[0].Colour, sizeof(SVertex));
    }
    E_PRIMITIVE_TYPE getPrimitiveType() const override { return EPT_TRIANGLES; }
    E_VERTEX_TYPE getVertexType() const override { return EVT_COMPONENT_ARRAYS; }
    const void* getVertices() const override { return &Arrays; }
    void* getVertices() override { return &Arrays; }
    u32 getVertexCount() const override { return static_cast<u32>(Vertices.size()); }
    E_INDEX_TYPE getIndexType() const override { return EIT_16BIT; }
    const void* getIndices() const override { return Indices.data(); }
    void* getIndices() override { return Indices.data(); }
    u32 getIndexCount() const override { return static_cast<u32>(Indices.size()); }
    // Positions, normals and texture coordinates are not kept per vertex. Any index gets the same
    // member vector.
    const core::vector3d<f32>& getPosition(u32) const override { return V3; }
    core::vector3d<f32>& getPosition(u32) override { return V3; }
    const core::vector3d<f32>& getNormal(u32) const override { return V3; }
    core::vector3d<f32>& getNormal(u32) override { return V3; }
    const core::vector2d<f32>& getTCoords(u32, u32) const override { return V2; }
    core::vector2d<f32>& getTCoords(u32, u32) override { return V2; }
    // Both append overloads do nothing.
    void append(const void*, u32, const u16*, u32) override {}
    void append(const IMeshBuffer*) override {}
    scene::E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override { return VertexHint; }
    scene::E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override { return IndexHint; }
    void setHardwareMappingHint(scene::E_HARDWARE_MAPPING, scene::E_BUFFER_TYPE) override {}
    // Each buffer type whose bit is set in type bumps its own change id. The tests pass
    // EBT_VERTEX_AND_INDEX and expect both buffers to be sent again.
    void setDirty(scene::E_BUFFER_TYPE type) override
    {
        if (type & scene::EBT_VERTEX) ++VertexId;
        if (type & scene::EBT_INDEX) ++IndexId;
    }
    u32 getChangedID_Vertex() const override { return VertexId; }
    u32 getChangedID_Index() const override { return IndexId; }

    std::vector<SVertex> Vertices;
    std::vector<u16> Indices;
    S3DVertexComponentArrays Arrays;
    scene::E_HARDWARE_MAPPING VertexHint, IndexHint;
    u32 VertexId = 0, IndexId = 0;
    core::vector3d<f32> V3;
    core::vector2d<f32> V2;
};

class GLHardwareBuffers : public tessim_test::GLDriverFixture
{
protected:
    // The fixture's setup is skipped if the base setup already failed fatally. Otherwise batching
    // is turned off for every test here.
    void SetUp() override
    {
        GLDriverFixture::SetUp();
        if (HasFatalFailure()) return;
        driver->setOption(EDO_BATCHING, false);
    }
    // One complete frame: it clears to opaque black, draws mb once inside a 2D section and then
    // ends the scene.
    void frame(const boost::intrusive_ptr<const scene::IMeshBuffer>& mb)
    {
        driver->setClearColorImpl(SColor(255, 0, 0, 0));
        driver->clearBuffers(3);
        driver->beginScene();
        driver->beginScene2D();
        driver->drawMeshBuffer(mb);
        driver->endScene2D();
        driver->endScene();
    }
    // Reads a single pixel from a fresh screenshot and releases the screenshot. The result of
    // createScreenShot is used without a null check.
    SColor pixel(s32 x, s32 y)
    {
        IImage* shot = driver->createScreenShot();
        const SColor c = shot->getPixel(x, y);
        shot->drop();
        return c;
    }
};
} // namespace

TEST_F(GLHardwareBuffers, StaticBuffersUploadOnceAndGrowOnlyWhenNeeded)
{
    boost::intrusive_ptr<QuadMeshBuffer> mb(new QuadMeshBuffer(scene::EHM_STATIC, scene::EHM_STATIC));
    // The recorder counts the GL calls made after it is created or after its last reset.
    gl::CCallRecorder calls;
    frame(mb);
    frame(mb);
    // Drawing the same buffer in two frames reuses one link, so the data is stored only on the
    // first frame.
    EXPECT_EQ(driver->getHardwareBufferLinkCount(), 1u);
    EXPECT_EQ(calls.count("glBufferData"), 2u); // vertices and indices, once each
    EXPECT_EQ(pixel(30, 30), SColor(255, 255, 0, 0));

    // Grown data is stored anew; shrunk data goes into the old storage.
    mb->addQuad(60, 10, 100, 50, SColor(255, 0, 255, 0));
    // Without this, the change ids stay the same and the grown data would not reach the buffer
    // objects.
    mb->setDirty(scene::EBT_VERTEX_AND_INDEX);
    calls.reset();
    frame(mb);
    // The buffers are now eight vertices and twelve indices. That is more than was stored, so both
    // get new storage.
    EXPECT_EQ(calls.count("glBufferData"), 2u);
    EXPECT_EQ(pixel(80, 30), SColor(255, 0, 255, 0));
    // This shrinks the mesh back to the first red quad. refresh keeps the arrays pointing at the
    // vector's storage.
    mb->Vertices.resize(4);
    mb->Indices.resize(6);
    mb->refresh();
    mb->setDirty(scene::EBT_VERTEX_AND_INDEX);
    calls.reset();
    frame(mb);
    // Four vertices and six indices fit the storage made for the larger data, so only sub-data
    // uploads happen.
    EXPECT_EQ(calls.count("glBufferData"), 0u);
    EXPECT_EQ(calls.count("glBufferSubData"), 2u);
    // The green quad at (60..100) is gone and the red one still draws.
    EXPECT_EQ(pixel(80, 30), SColor(255, 0, 0, 0));
    EXPECT_EQ(pixel(30, 30), SColor(255, 255, 0, 0));
}

TEST_F(GLHardwareBuffers, IndicesFromMemoryAndNoLinkWithoutHints)
{
    // With both hints set to EHM_NEVER, no link is made and the quad is drawn from client memory.
    boost::intrusive_ptr<QuadMeshBuffer> never(new QuadMeshBuffer(scene::EHM_NEVER, scene::EHM_NEVER));
    frame(never);
    EXPECT_EQ(driver->getHardwareBufferLinkCount(), 0u);
    EXPECT_EQ(pixel(30, 30), SColor(255, 255, 0, 0));

    boost::intrusive_ptr<QuadMeshBuffer> vertexOnly(new QuadMeshBuffer(scene::EHM_STATIC, scene::EHM_NEVER));
    gl::CCallRecorder calls;
    frame(vertexOnly);
    EXPECT_EQ(calls.count("glBufferData"), 1u);
    // Only the vertices get a buffer object. The indices are read from memory, so no element array
    // buffer is ever bound.
    EXPECT_EQ(calls.count("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER), 0u);
    EXPECT_EQ(pixel(30, 30), SColor(255, 255, 0, 0));
}

TEST_F(GLHardwareBuffers, LinksAgedOutFreeTheirBufferObjects)
{
    boost::intrusive_ptr<QuadMeshBuffer> mb(new QuadMeshBuffer(scene::EHM_STATIC, scene::EHM_STATIC));
    frame(mb);
    ASSERT_EQ(driver->getHardwareBufferLinkCount(), 1u);
    gl::CCallRecorder calls;
    // The loop runs LinkMaxIdleFrames + 1 times and calls the base endScene directly without
    // drawing. The link is idle for longer than the limit, so it is removed and its vertex and
    // index buffer objects are both deleted.
    for (u32 i = 0; i <= IVideoDriver::LinkMaxIdleFrames; ++i)
        driver->IVideoDriver::endScene();
    EXPECT_EQ(driver->getHardwareBufferLinkCount(), 0u);
    EXPECT_EQ(calls.count("glDeleteBuffers"), 2u);
}
