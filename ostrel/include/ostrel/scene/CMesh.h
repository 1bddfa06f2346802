/*
 * Mesh containers and buffer views. CMesh stores each buffer paired with its material in one
 * vector, and SAnimatedMesh keeps one mesh handle per frame with its own box and type tag.
 * CMeshBufferRef and CMeshBufferProxy both present vertices as EVT_COMPONENT_ARRAYS, with
 * getVertices returning the address of their own arrays record. The ref points at caller-owned
 * arrays and 16-bit indices over a vertex range and keeps its own hints and counters. The proxy
 * takes indices, range, hints and change IDs from a source buffer it holds a reference to.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/video/CMaterial.h"
#include <utility>

namespace ostrel
{
namespace scene
{
// A plain list of mesh buffers with their materials.
class CMesh : public IMesh
{
public:
    // first is the buffer and second its material, so each buffer stays next to its own material
    // in one entry.
    typedef std::pair<boost::intrusive_ptr<IMeshBuffer>, boost::intrusive_ptr<video::CMaterial>> SBufferEntry;

    // The box starts from the six values -1, -1, -1, 1, 1, 1 rather than empty, until
    // recalculateBoundingBox or setBoundingBox replaces it.
    CMesh() : BoundingBox(-1, -1, -1, 1, 1, 1) {}

    void addMeshBuffer(const boost::intrusive_ptr<IMeshBuffer>& buffer,
                       const boost::intrusive_ptr<video::CMaterial>& material);
    void recalculateBoundingBox();

    boost::intrusive_ptr<IMesh> clone() const override;
    u32 getMeshBufferCount() const override { return static_cast<u32>(Buffers.size()); }
    boost::intrusive_ptr<IMeshBuffer> getMeshBuffer(u32 index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material) override;
    const core::aabbox3df& getBoundingBox() const override { return BoundingBox; }
    void setBoundingBox(const core::aabbox3df& box) override { BoundingBox = box; }

    // Public, so code that edits Buffers directly must call recalculateBoundingBox itself for the
    // box to follow.
    core::vector<SBufferEntry> Buffers;
    core::aabbox3df BoundingBox;
};

// An animated mesh made of one mesh per frame.
class SAnimatedMesh : public IAnimatedMesh
{
public:
    // Defaults to no first mesh and type 0; the type given here is what getMeshType returns.
    explicit SAnimatedMesh(const boost::intrusive_ptr<IMesh>& mesh = nullptr, s32 type = 0);

    void addFrame(const boost::intrusive_ptr<IMesh>& mesh);
    void recalculateBoundingBox();

    boost::intrusive_ptr<IMesh> clone() const override;
    u32 getMeshBufferCount() const override;
    boost::intrusive_ptr<IMeshBuffer> getMeshBuffer(u32 index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material) override;
    const core::aabbox3df& getBoundingBox() const override { return BoundingBox; }
    void setBoundingBox(const core::aabbox3df& box) override { BoundingBox = box; }
    // One frame per entry of Meshes.
    u32 getFrameCount() const override { return static_cast<u32>(Meshes.size()); }
    // Frames outside the list answer null.
    boost::intrusive_ptr<IMesh> getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1,
                                        s32 endFrameLoop = -1) override;
    s32 getMeshType() const override { return Type; }

    core::aabbox3df BoundingBox;
    core::vector<boost::intrusive_ptr<IMesh>> Meshes;
    s32 Type;
};

// A buffer over a range of shared vertex component arrays and a shared index array, drawn without
// copying. The creator keeps the arrays alive as long as the view.
class CMeshBufferRef : public IMeshBuffer
{
public:
    // vertexEnd is exclusive, as the count is vertexEnd - vertexStart: start 10 and end 25 give 15
    // vertices, and an end below the start wraps the u32 count.
    CMeshBufferRef(const video::S3DVertexComponentArrays& arrays, u32 vertexStart, u32 vertexEnd,
                   u16* indices, u32 indexCount);
    void setReferences(const video::S3DVertexComponentArrays& arrays, u32 vertexStart, u32 vertexEnd,
                       u16* indices, u32 indexCount);

    video::E_PRIMITIVE_TYPE getPrimitiveType() const override { return video::EPT_TRIANGLES; }
    video::E_VERTEX_TYPE getVertexType() const override { return video::EVT_COMPONENT_ARRAYS; }
    // Returns the address of the component-array record, not of vertex data; readers must check
    // EVT_COMPONENT_ARRAYS and read through that record.
    const void* getVertices() const override { return &Arrays; }
    void* getVertices() override { return &Arrays; }
    u32 getVertexCount() const override { return VertexEnd - VertexStart; }
    // Exposed alongside the count so the range can be located inside the shared arrays.
    u32 getVertexIndexStart() const override { return VertexStart; }
    u32 getVertexIndexEnd() const override { return VertexEnd; }
    video::E_INDEX_TYPE getIndexType() const override { return video::EIT_16BIT; }
    const void* getIndices() const override { return Indices; }
    void* getIndices() override { return Indices; }
    u32 getIndexCount() const override { return IndexCount; }
    const core::vector3df& getPosition(u32 i) const override;
    core::vector3df& getPosition(u32 i) override;
    const core::vector3df& getNormal(u32 i) const override;
    core::vector3df& getNormal(u32 i) override;
    const core::vector2df& getTCoords(u32 i, u32 set) const override;
    core::vector2df& getTCoords(u32 i, u32 set) override;
    void append(const void*, u32, const u16*, u32) override {}
    void append(const IMeshBuffer*) override {}
    E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override { return MappingHint_Vertex; }
    E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override { return MappingHint_Index; }
    void setHardwareMappingHint(E_HARDWARE_MAPPING hint, E_BUFFER_TYPE type) override;
    void setDirty(E_BUFFER_TYPE type) override;
    u32 getChangedID_Vertex() const override { return ChangedID_Vertex; }
    u32 getChangedID_Index() const override { return ChangedID_Index; }

private:
    video::S3DVertexComponentArrays Arrays;
    u32 VertexStart;
    u32 VertexEnd;
    // Not owned: taken from the caller's pointer and never freed by this view.
    u16* Indices;
    u32 IndexCount;
    // Counters and hints are the view's own, kept apart for the vertex and index sides.
    u32 ChangedID_Vertex;
    u32 ChangedID_Index;
    E_HARDWARE_MAPPING MappingHint_Vertex;
    E_HARDWARE_MAPPING MappingHint_Index;
};

// Draws another buffer's indices and range with vertex components of its own, which start as a
// copy of the source's component record.
class CMeshBufferProxy : public IMeshBuffer
{
public:
    explicit CMeshBufferProxy(const boost::intrusive_ptr<IMeshBuffer>& source);

    // Mutable access lets the caller point the proxy's components at data other than the source's.
    video::S3DVertexComponentArrays& getArrays() { return Arrays; }
    const boost::intrusive_ptr<IMeshBuffer>& getSource() const { return Source; }

    video::E_PRIMITIVE_TYPE getPrimitiveType() const override { return Source->getPrimitiveType(); }
    video::E_VERTEX_TYPE getVertexType() const override { return video::EVT_COMPONENT_ARRAYS; }
    const void* getVertices() const override { return &Arrays; }
    void* getVertices() override { return &Arrays; }
    // Count and range come from the source, so the proxy's own arrays must cover the source's
    // vertex range.
    u32 getVertexCount() const override { return Source->getVertexCount(); }
    u32 getVertexIndexStart() const override { return Source->getVertexIndexStart(); }
    u32 getVertexIndexEnd() const override { return Source->getVertexIndexEnd(); }
    video::E_INDEX_TYPE getIndexType() const override { return Source->getIndexType(); }
    // Indices are the source's; the proxy has none of its own.
    const void* getIndices() const override { return Source->getIndices(); }
    void* getIndices() override { return Source->getIndices(); }
    u32 getIndexCount() const override { return Source->getIndexCount(); }
    const core::vector3df& getPosition(u32 i) const override;
    core::vector3df& getPosition(u32 i) override;
    const core::vector3df& getNormal(u32 i) const override;
    core::vector3df& getNormal(u32 i) override;
    const core::vector2df& getTCoords(u32 i, u32 set) const override;
    core::vector2df& getTCoords(u32 i, u32 set) override;
    void append(const void*, u32, const u16*, u32) override {}
    void append(const IMeshBuffer*) override {}
    E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override
    {
        return Source->getHardwareMappingHint_Vertex();
    }
    E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override
    {
        return Source->getHardwareMappingHint_Index();
    }
    // Hints are forwarded, so setting one on the proxy changes the source for all its users.
    void setHardwareMappingHint(E_HARDWARE_MAPPING hint, E_BUFFER_TYPE type) override
    {
        Source->setHardwareMappingHint(hint, type);
    }
    // Marking the proxy dirty bumps the source's counters, which the change IDs below then report.
    void setDirty(E_BUFFER_TYPE type) override { Source->setDirty(type); }
    u32 getChangedID_Vertex() const override { return Source->getChangedID_Vertex(); }
    u32 getChangedID_Index() const override { return Source->getChangedID_Index(); }

private:
    // Held by reference count, keeping the source alive as long as the proxy; each forward
    // dereferences it, so it must not be null.
    boost::intrusive_ptr<IMeshBuffer> Source;
    video::S3DVertexComponentArrays Arrays;
};
} // namespace scene
} // namespace ostrel
