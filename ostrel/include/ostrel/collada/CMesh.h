#pragma once
// Static meshes of scene files: buffers that present the vertex streams and indices lying in the
// loaded image to the driver as component arrays, without copying them.
//
// The image comes from outside, so every stream, index array and index value a buffer would hand to
// GL is checked when the mesh is built: a geometry with any buffer that could make GL read outside
// the image (a stream index that names no source, too few stream values for the vertex count, index
// arrays past the image's end, index values outside the stated range or the vertex count) is refused
// as a whole, with the reason logged.
#include "ostrel/collada/IMesh.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/res/File.h"
#include "ostrel/video/CMaterial.h"

namespace ostrel
{
namespace collada
{
class CMeshBuffer : public scene::IMeshBuffer
{
public:
    // Reads buffer record `buffer` of mesh record `mesh`; check isValid() (the reason is logged
    // under `meshName`).
    CMeshBuffer(const res::Ref& buffer, const res::Ref& mesh, const char* meshName = "");

    bool isValid() const { return Valid; }

    video::E_PRIMITIVE_TYPE getPrimitiveType() const override;
    video::E_VERTEX_TYPE getVertexType() const override { return video::EVT_COMPONENT_ARRAYS; }
    const void* getVertices() const override { return &Arrays; }
    void* getVertices() override { return &Arrays; }
    u32 getVertexCount() const override { return VertexCount; }
    u32 getVertexIndexStart() const override { return IndexStart; }
    u32 getVertexIndexEnd() const override { return IndexEnd; }
    video::E_INDEX_TYPE getIndexType() const override { return video::EIT_16BIT; }
    const void* getIndices() const override { return Indices; }
    void* getIndices() override { return const_cast<u16*>(Indices); }
    u32 getIndexCount() const override { return IndexCount; }
    // Stream values of vertex i. A missing or quantised stream, or a vertex past the count, gives a
    // zero value instead of a read of the wrong width.
    const core::vector3d<f32>& getPosition(u32 i) const override;
    core::vector3d<f32>& getPosition(u32 i) override;
    const core::vector3d<f32>& getNormal(u32 i) const override;
    core::vector3d<f32>& getNormal(u32 i) override;
    // The first set, whatever the set asked for.
    const core::vector2d<f32>& getTCoords(u32 i, u32 set) const override;
    core::vector2d<f32>& getTCoords(u32 i, u32 set) override;
    void append(const void*, u32, const u16*, u32) override {}
    void append(const scene::IMeshBuffer*) override {}
    scene::E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override { return VertexHint; }
    scene::E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override { return IndexHint; }
    void setHardwareMappingHint(scene::E_HARDWARE_MAPPING hint, scene::E_BUFFER_TYPE type) override;
    void setDirty(scene::E_BUFFER_TYPE type) override;
    u32 getChangedID_Vertex() const override { return VertexChangedID; }
    u32 getChangedID_Index() const override { return IndexChangedID; }

    const video::S3DVertexComponentArrays& getArrays() const { return Arrays; }

private:
    bool readStreams(const res::Ref& buffer, const res::Ref& mesh, const char* meshName);
    bool readIndices(const res::Ref& buffer, const char* meshName);

    video::S3DVertexComponentArrays Arrays;
    res::Ref Record;
    u32 VertexCount;
    u32 VertexChangedID;
    u32 IndexChangedID;
    scene::E_HARDWARE_MAPPING VertexHint;
    scene::E_HARDWARE_MAPPING IndexHint;
    u32 PrimitiveKind;
    u32 IndexCount;
    const u16* Indices;
    u32 IndexStart;
    u32 IndexEnd;
    bool Valid;
};

class CMesh : public IMesh
{
public:
    // Geometry record: 0 id, 8 kind, 12 the mesh record.
    CMesh(const CColladaDatabase& database, const res::Ref& geometry);
    CMesh(const CMesh& other);
    ~CMesh() override {}

    // The mesh of a geometry record, or null (the reason logged) when any of its buffers is refused.
    static boost::intrusive_ptr<CMesh> create(const CColladaDatabase& database, const res::Ref& geometry);

    bool isValid() const { return Valid; }
    boost::intrusive_ptr<scene::IMesh> clone() const override;
    u32 getMeshBufferCount() const override { return static_cast<u32>(Buffers.size()); }
    boost::intrusive_ptr<scene::IMeshBuffer> getMeshBuffer(u32 index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material) override;
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    void setBoundingBox(const core::aabbox3df& box) override { Box = box; }
    E_TYPE getType() const override { return ET_STATIC; }

private:
    struct SBufferEntry
    {
        boost::intrusive_ptr<CMeshBuffer> Buffer;
        boost::intrusive_ptr<video::CMaterial> Material;
    };
    core::vector<SBufferEntry> Buffers;
    core::aabbox3df Box;
    bool Valid;
};
} // namespace collada
} // namespace ostrel
