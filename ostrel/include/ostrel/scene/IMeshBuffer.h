/*
 * Declares the abstract mesh buffer: typed access to vertex and index memory and to each vertex's
 * position, normal and texture coordinates, hints on GPU copies, and per-type change counters. The
 * buffer owns a single driver binding pointer that the driver fills through getDriverBindingSlot.
 */
#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/vector2d.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/video/EDriverTypes.h"
#include "ostrel/video/IDriverBinding.h"
#include "ostrel/video/S3DVertexComponentArrays.h"

namespace ostrel
{
namespace scene
{
// Whether a mesh buffer wants a GPU copy of its vertices or indices.
enum E_HARDWARE_MAPPING
{
    EHM_NEVER = 0,
    EHM_STATIC,
    EHM_DYNAMIC,
    EHM_STREAM
};

// Bit flags: EBT_VERTEX_AND_INDEX equals EBT_VERTEX | EBT_INDEX, so either part can be tested with
// a mask.
enum E_BUFFER_TYPE
{
    EBT_NONE = 0,
    EBT_VERTEX = 1,
    EBT_INDEX = 2,
    EBT_VERTEX_AND_INDEX = 3
};

// Vertices and indices of one drawable piece of a mesh. The driver keeps its state for the
// buffer in the binding slot, which the buffer owns.
class IMeshBuffer : public IReferenceCounted
{
public:
    // The count starts at 0, so the first intrusive_ptr that takes the buffer holds its first
    // reference.
    IMeshBuffer() : IReferenceCounted(0), Binding(nullptr) {}
    ~IMeshBuffer() override { delete Binding; }

    virtual video::E_PRIMITIVE_TYPE getPrimitiveType() const = 0;
    virtual video::E_VERTEX_TYPE getVertexType() const = 0;
    virtual const void* getVertices() const = 0;
    virtual void* getVertices() = 0;
    virtual u32 getVertexCount() const = 0;
    virtual u32 getVertexIndexStart() const { return 0; }
    // By default the range covers every vertex, from 0 up to the count; a buffer that draws only
    // part of its vertices overrides both ends.
    virtual u32 getVertexIndexEnd() const { return getVertexCount(); }
    virtual video::E_INDEX_TYPE getIndexType() const = 0;
    virtual const void* getIndices() const = 0;
    virtual void* getIndices() = 0;
    virtual u32 getIndexCount() const = 0;
    virtual const core::vector3d<f32>& getPosition(u32 i) const = 0;
    virtual core::vector3d<f32>& getPosition(u32 i) = 0;
    virtual const core::vector3d<f32>& getNormal(u32 i) const = 0;
    virtual core::vector3d<f32>& getNormal(u32 i) = 0;
    virtual const core::vector2d<f32>& getTCoords(u32 i, u32 set) const = 0;
    virtual core::vector2d<f32>& getTCoords(u32 i, u32 set) = 0;
    virtual void append(const void* vertices, u32 vertexCount, const u16* indices, u32 indexCount) = 0;
    virtual void append(const IMeshBuffer* other) = 0;
    virtual E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const = 0;
    virtual E_HARDWARE_MAPPING getHardwareMappingHint_Index() const = 0;
    virtual void setHardwareMappingHint(E_HARDWARE_MAPPING hint, E_BUFFER_TYPE type) = 0;
    virtual void setDirty(E_BUFFER_TYPE type) = 0;
    virtual u32 getChangedID_Vertex() const = 0;
    virtual u32 getChangedID_Index() const = 0;

    video::IDriverBinding* getDriverBinding() const { return Binding; }
    // Hands out the address so the driver can install or replace its binding; the buffer still
    // owns whatever is left there and deletes it in its destructor.
    video::IDriverBinding** getDriverBindingSlot() { return &Binding; }

protected:
    void onDelete() override
    {
        // Forwarded only when a binding exists; the binding itself is deleted later by the
        // destructor.
        if (Binding) Binding->onDelete();
    }

    video::IDriverBinding* Binding;
};
} // namespace scene
} // namespace ostrel
