/*
 * A generic mesh buffer that stores whole vertices of type T and 16-bit indices in two vectors.
 * SVertexTypeOf maps each supported vertex struct to its enum tag at compile time, and
 * getVertexType reads that tag. Hints and change counters are kept separately for vertices and
 * indices. The three typedefs name the instances for standard, two-texture-coordinate and tangent
 * vertices.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/S3DVertex.h"

namespace ostrel
{
namespace scene
{
// Left undefined, so a CMeshBuffer of a vertex type without a specialization fails to compile once
// getVertexType is instantiated.
template <class T> struct SVertexTypeOf;
template <> struct SVertexTypeOf<video::S3DVertex>
{
    static const video::E_VERTEX_TYPE Value = video::EVT_STANDARD;
};
template <> struct SVertexTypeOf<video::S3DVertex2TCoords>
{
    static const video::E_VERTEX_TYPE Value = video::EVT_2TCOORDS;
};
template <> struct SVertexTypeOf<video::S3DVertexTangents>
{
    static const video::E_VERTEX_TYPE Value = video::EVT_TANGENTS;
};

// Whole vertices of one type and 16-bit indices, drawn as a triangle list.
template <class T> class CMeshBuffer : public IMeshBuffer
{
public:
    // Both change counters start at 1 and both hints at EHM_NEVER.
    CMeshBuffer()
        : ChangedID_Vertex(1), ChangedID_Index(1), MappingHint_Vertex(EHM_NEVER), MappingHint_Index(EHM_NEVER)
    {
    }

    video::E_PRIMITIVE_TYPE getPrimitiveType() const override { return video::EPT_TRIANGLES; }
    video::E_VERTEX_TYPE getVertexType() const override { return SVertexTypeOf<T>::Value; }
    // Null for an empty buffer instead of whatever the vector's data() gives.
    const void* getVertices() const override { return Vertices.empty() ? nullptr : Vertices.data(); }
    void* getVertices() override { return Vertices.empty() ? nullptr : Vertices.data(); }
    u32 getVertexCount() const override { return static_cast<u32>(Vertices.size()); }
    video::E_INDEX_TYPE getIndexType() const override { return video::EIT_16BIT; }
    const void* getIndices() const override { return Indices.data(); }
    void* getIndices() override { return Indices.data(); }
    u32 getIndexCount() const override { return static_cast<u32>(Indices.size()); }
    const core::vector3df& getPosition(u32 i) const override { return Vertices[i].Pos; }
    core::vector3df& getPosition(u32 i) override { return Vertices[i].Pos; }
    const core::vector3df& getNormal(u32 i) const override { return Vertices[i].Normal; }
    core::vector3df& getNormal(u32 i) override { return Vertices[i].Normal; }
    // Every set answers the first texture coordinates.
    const core::vector2df& getTCoords(u32 i, u32) const override { return Vertices[i].TCoords; }
    core::vector2df& getTCoords(u32 i, u32) override { return Vertices[i].TCoords; }

    // Appends vertices and indices rebased onto the vertices already held. The indices are 16-bit:
    // an append that would put a rebased index past 65535 is refused, since truncating it would
    // silently point triangles at the wrong vertices.
    void append(const void* vertices, u32 vertexCount, const u16* indices, u32 indexCount) override
    {
        // Appending the buffer's own vertex array is refused, since the insert below could
        // reallocate Vertices while reading from it.
        if (vertices == getVertices()) return;
        const u32 base = getVertexCount();
        u32 highest = 0;
        for (u32 i = 0; i < indexCount; ++i)
            if (indices[i] > highest) highest = indices[i];
        // Example: with 65000 vertices held and a highest incoming index of 600, 65600 passes
        // 65535 and nothing is appended; with no indices the check is skipped and the vertices are
        // appended.
        if (indexCount && base + highest > 0xffff)
        {
            os::Printer::log("Mesh buffer append refused: indices would pass 65535", ELL_ERROR);
            return;
        }
        // The incoming vertices must be of type T.
        const T* v = static_cast<const T*>(vertices);
        Vertices.reserve(base + vertexCount);
        Vertices.insert(Vertices.end(), v, v + vertexCount);
        Indices.reserve(Indices.size() + indexCount);
        // Each index is offset by the old vertex count: with 4 vertices held, incoming index 2
        // becomes 6.
        for (u32 i = 0; i < indexCount; ++i)
            Indices.push_back(static_cast<u16>(base + indices[i]));
    }
    // Appending another buffer does nothing.
    void append(const IMeshBuffer*) override {}

    E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override { return MappingHint_Vertex; }
    E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override { return MappingHint_Index; }
    void setHardwareMappingHint(E_HARDWARE_MAPPING hint, E_BUFFER_TYPE type) override
    {
        if (type == EBT_VERTEX || type == EBT_VERTEX_AND_INDEX) MappingHint_Vertex = hint;
        if (type == EBT_INDEX || type == EBT_VERTEX_AND_INDEX) MappingHint_Index = hint;
    }
    // Code that edits Vertices or Indices directly must call this for the change to show in the
    // counters.
    void setDirty(E_BUFFER_TYPE type) override
    {
        if (type == EBT_VERTEX || type == EBT_VERTEX_AND_INDEX) ++ChangedID_Vertex;
        if (type == EBT_INDEX || type == EBT_VERTEX_AND_INDEX) ++ChangedID_Index;
    }
    u32 getChangedID_Vertex() const override { return ChangedID_Vertex; }
    u32 getChangedID_Index() const override { return ChangedID_Index; }

    u32 ChangedID_Vertex;
    u32 ChangedID_Index;
    E_HARDWARE_MAPPING MappingHint_Vertex;
    E_HARDWARE_MAPPING MappingHint_Index;
    core::vector<T> Vertices;
    core::vector<u16> Indices;
};

// Instances for the three vertex types that SVertexTypeOf maps.
typedef CMeshBuffer<video::S3DVertex> SMeshBuffer;
typedef CMeshBuffer<video::S3DVertex2TCoords> SMeshBufferLightMap;
typedef CMeshBuffer<video::S3DVertexTangents> SMeshBufferTangents;
} // namespace scene
} // namespace ostrel
