/*
 * Test doubles for the driver base. TestMeshBuffer is a fixed mesh buffer where only the primitive
 * type, the index count and the vertex mapping hint vary: all indices are zero, vertex data is
 * null, the vertex count is 4, and every element getter returns one shared dummy value.
 * LinkingDriver restores IVideoDriver's frame begin and end, makes and registers real
 * SHWBufferLink objects and resets a link's idle count when it is drawn, and records each
 * primitive count before passing the draw on to CNullDriver. Its maxPrimitives field sets the
 * primitive limit the driver reports.
 */
#pragma once
// A mesh buffer and a driver with GPU links, for exercising the driver base.
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CNullDriver.h"
#include <vector>

namespace tessim_test
{
class TestMeshBuffer : public ostrel::scene::IMeshBuffer
{
public:
    // The index count alone drives the driver's primitive count; every index is 0; the default
    // EHM_NEVER hint keeps the buffer from getting a link.
    TestMeshBuffer(ostrel::video::E_PRIMITIVE_TYPE type, ostrel::u32 indexCount,
                   ostrel::scene::E_HARDWARE_MAPPING hint = ostrel::scene::EHM_NEVER)
        : Type(type), Indices(indexCount, 0), Hint(hint)
    {
    }

    ostrel::video::E_PRIMITIVE_TYPE getPrimitiveType() const override { return Type; }
    ostrel::video::E_VERTEX_TYPE getVertexType() const override { return ostrel::video::EVT_STANDARD; }
    const void* getVertices() const override { return nullptr; }
    void* getVertices() override { return nullptr; }
    // Four vertices whatever the index count.
    ostrel::u32 getVertexCount() const override { return 4; }
    ostrel::video::E_INDEX_TYPE getIndexType() const override { return ostrel::video::EIT_16BIT; }
    const void* getIndices() const override { return Indices.data(); }
    void* getIndices() override { return Indices.data(); }
    ostrel::u32 getIndexCount() const override { return static_cast<ostrel::u32>(Indices.size()); }
    // All positions and normals alias V3, and all texture coordinates alias V2, so a write through
    // any index changes the one shared value.
    const ostrel::core::vector3d<ostrel::f32>& getPosition(ostrel::u32) const override { return V3; }
    ostrel::core::vector3d<ostrel::f32>& getPosition(ostrel::u32) override { return V3; }
    const ostrel::core::vector3d<ostrel::f32>& getNormal(ostrel::u32) const override { return V3; }
    ostrel::core::vector3d<ostrel::f32>& getNormal(ostrel::u32) override { return V3; }
    const ostrel::core::vector2d<ostrel::f32>& getTCoords(ostrel::u32, ostrel::u32) const override
    {
        return V2;
    }
    ostrel::core::vector2d<ostrel::f32>& getTCoords(ostrel::u32, ostrel::u32) override { return V2; }
    // Both appends do nothing.
    void append(const void*, ostrel::u32, const ostrel::u16*, ostrel::u32) override {}
    void append(const IMeshBuffer*) override {}
    ostrel::scene::E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override { return Hint; }
    ostrel::scene::E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override
    {
        // Only the vertex hint can change; the index hint stays EHM_NEVER.
        return ostrel::scene::EHM_NEVER;
    }
    void setHardwareMappingHint(ostrel::scene::E_HARDWARE_MAPPING hint, ostrel::scene::E_BUFFER_TYPE) override
    {
        // The buffer type is ignored; any call sets the vertex hint.
        Hint = hint;
    }
    void setDirty(ostrel::scene::E_BUFFER_TYPE) override {}
    // Change IDs stay 0.
    ostrel::u32 getChangedID_Vertex() const override { return 0; }
    ostrel::u32 getChangedID_Index() const override { return 0; }

private:
    ostrel::video::E_PRIMITIVE_TYPE Type;
    std::vector<ostrel::u16> Indices;
    ostrel::scene::E_HARDWARE_MAPPING Hint;
    ostrel::core::vector3d<ostrel::f32> V3;
    ostrel::core::vector2d<ostrel::f32> V2;
};

// The null driver with the base frame end (which ages links) and real links, counting how
// often links are made and drawn and recording the primitive counts it is given.
class LinkingDriver : public ostrel::video::CNullDriver
{
public:
    explicit LinkingDriver(ostrel::IDevice* device = nullptr) : CNullDriver(device) {}

    // The qualified calls skip CNullDriver's own overrides so the base frame handling runs.
    bool beginScene() override { return IVideoDriver::beginScene(); }
    bool endScene() override { return IVideoDriver::endScene(); }
    SHWBufferLink*
    createHardwareBuffer(const boost::intrusive_ptr<const ostrel::scene::IMeshBuffer>& buffer) override
    {
        ++linksMade;
        // Registration hands the link to the driver base so it is counted and aged at each frame
        // end.
        SHWBufferLink* link = new SHWBufferLink(buffer);
        registerHardwareBuffer(link);
        return link;
    }
    void drawHardwareBuffer(SHWBufferLink* link) override
    {
        ++linkDraws;
        // A drawn link is marked as just used and records no primitive count.
        link->IdleFrames = 0;
    }
    void drawVertexPrimitiveList(const void* v, const void* i, ostrel::u32 start, ostrel::u32 end,
                                 ostrel::u32 primitiveCount, ostrel::video::E_VERTEX_TYPE vt,
                                 ostrel::video::E_PRIMITIVE_TYPE pt, ostrel::video::E_INDEX_TYPE it,
                                 ostrel::video::IDriverBinding** binding) override
    {
        // The count is recorded before forwarding; lastVertices keeps only the address, not the
        // data.
        primitiveCounts.push_back(primitiveCount);
        lastVertices = v;
        CNullDriver::drawVertexPrimitiveList(v, i, start, end, primitiveCount, vt, pt, it, binding);
    }
    ostrel::u32 getMaximalPrimitiveCount() const override { return maxPrimitives; }

    int linksMade = 0;
    int linkDraws = 0;
    std::vector<ostrel::u32> primitiveCounts;
    const void* lastVertices = nullptr;
    // The default is the largest u32, so nothing is refused until a test lowers it.
    ostrel::u32 maxPrimitives = 0xFFFFFFFFu;
};
} // namespace tessim_test
