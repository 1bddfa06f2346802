#pragma once
// The shared interleaved vertex and index buffer into which the GL driver collects small draws.
// While appending, positions and normals take the driver's world transform and texture
// coordinates the material's texture matrix, so that draws under different matrices share one
// GL draw. Strips and fans become triangle lists.
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CMaterial.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
class CBatchBuffer : public IMeshBuffer
{
public:
    explicit CBatchBuffer(video::IVideoDriver* driver);
    // A copy of the used part of `source`, in memory of its own.
    explicit CBatchBuffer(const CBatchBuffer* source);
    ~CBatchBuffer() override;

    // Whether appended indices of this primitive type can be drawn from the batch.
    static bool canBatch(video::E_PRIMITIVE_TYPE type)
    {
        return type == video::EPT_TRIANGLE_STRIP || type == video::EPT_TRIANGLE_FAN || type == video::EPT_TRIANGLES;
    }

    video::E_PRIMITIVE_TYPE getPrimitiveType() const override { return video::EPT_TRIANGLES; }
    video::E_VERTEX_TYPE getVertexType() const override { return video::EVT_COMPONENT_ARRAYS; }
    const void* getVertices() const override { return &Arrays; }
    void* getVertices() override { return &Arrays; }
    u32 getVertexCount() const override { return VertexSize ? static_cast<u32>(VertexWrite - VertexStart) / VertexSize : 0; }
    video::E_INDEX_TYPE getIndexType() const override { return video::EIT_16BIT; }
    const void* getIndices() const override { return IndexStart; }
    void* getIndices() override { return IndexStart; }
    u32 getIndexCount() const override { return static_cast<u32>(IndexWrite - IndexStart); }
    const core::vector3d<f32>& getPosition(u32 i) const override;
    core::vector3d<f32>& getPosition(u32 i) override;
    const core::vector3d<f32>& getNormal(u32 i) const override;
    core::vector3d<f32>& getNormal(u32 i) override;
    const core::vector2d<f32>& getTCoords(u32 i, u32 set) const override;
    core::vector2d<f32>& getTCoords(u32 i, u32 set) override;
    void append(const void* componentArrays, u32 vertexCount, const u16* indices, u32 indexCount) override;
    void append(const IMeshBuffer* other) override;
    E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override { return Hint; }
    E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override { return EHM_NEVER; }
    void setHardwareMappingHint(E_HARDWARE_MAPPING hint, E_BUFFER_TYPE type) override
    {
        if (type == EBT_VERTEX || type == EBT_VERTEX_AND_INDEX)
            Hint = hint;
    }
    void setDirty(E_BUFFER_TYPE type) override
    {
        if (type == EBT_VERTEX || type == EBT_VERTEX_AND_INDEX)
            ++VertexChangedId;
    }
    u32 getChangedID_Vertex() const override { return VertexChangedId; }
    u32 getChangedID_Index() const override { return 0; }

    // The material whose diffuse colour and texture matrix new vertices take, and the layout
    // (vertex-attribute mask) they are written in.
    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material) { Material = material; }
    const boost::intrusive_ptr<video::CMaterial>& getMaterial() const { return Material; }
    void commitMaterialChanges(u32 mask);
    u32 getAttributeMask() const { return Mask; }
    u32 getVertexSize() const { return VertexSize; }

    void setVertexBuffer(void* memory, u32 bytes, bool own, bool keepContents);
    void setIndexBuffer(void* memory, u32 bytes, bool own, bool keepContents);
    u32 getFreeVertexBytes() const { return static_cast<u32>(VertexEnd - VertexWrite); }
    u32 getFreeIndices() const { return static_cast<u32>(IndexEnd - IndexWrite); }
    u32 getVertexBufferBytes() const { return static_cast<u32>(VertexEnd - VertexStart); }
    u32 getIndexBufferBytes() const { return static_cast<u32>(IndexEnd - IndexStart) * 2; }
    u8* getVertexMemory() const { return VertexStart; }
    u16* getIndexMemory() const { return IndexStart; }

    // Appends vertices vertexStart .. vertexEnd - 1 in the batch layout; the first one's number.
    u32 append(const video::S3DVertexComponentArrays& arrays, u16 vertexStart, u16 vertexEnd);
    // Appends indices rebased onto the vertices appended last, strips and fans as triangles;
    // the number of the first index written.
    u32 append(const u16* indices, u16 vertexStart, u32 primitiveCount, video::E_PRIMITIVE_TYPE type);
    // Empties the buffer; the memory stays.
    void rewind();

private:
    void layout();
    void overwrite(const video::S3DVertexComponentArrays& arrays, u32 start, u32 end, u8* destination);

    video::IVideoDriver* Driver;
    boost::intrusive_ptr<video::CMaterial> Material;
    u32 Mask;
    u32 VertexSize;
    video::S3DVertexComponentArrays Arrays;
    u8* VertexStart;
    u8* VertexWrite;
    u8* VertexEnd;
    u16* IndexStart;
    u16* IndexWrite;
    u16* IndexEnd;
    bool OwnsVertices;
    bool OwnsIndices;
    u32 VertexChangedId;
    E_HARDWARE_MAPPING Hint;
};
} // namespace scene
} // namespace ostrel
