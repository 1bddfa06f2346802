/*
 * Run-time-typed vertex and index storage behind the mesh-buffer interface. CVertexBuffer and
 * CIndexBuffer each own one heap list (CSpecificVertexList or CSpecificIndexList) and forward each
 * call to it; the guarded members answer zero, null or a default type when the list pointer is
 * null. The vertex list hands its elements out as S3DVertex references, and push_back_leading
 * casts to the S3DVertex part, so each concrete vertex type is S3DVertex or derives from it.
 * IDynamicMeshBuffer derives the whole IMeshBuffer surface from the two buffers its subclass
 * returns. CDynamicMeshBuffer holds one reference to each buffer and swaps them by grabbing the
 * new one before dropping the old; each buffer keeps its own mapping hint and change counter.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/S3DVertex.h"
#include <boost/intrusive_ptr.hpp>
#include <cstring>

namespace ostrel
{
namespace scene
{
// Vertices whose type is chosen at run time; switching the type converts what is held.
class IVertexBuffer : public IReferenceCounted
{
public:
    // Start of the raw element storage; CVertexBuffer and CIndexBuffer answer null when they have
    // no list or the list is empty.
    virtual void* getData() = 0;
    virtual video::E_VERTEX_TYPE getType() const = 0;
    virtual void setType(video::E_VERTEX_TYPE type) = 0;
    virtual u32 stride() const = 0;
    virtual u32 size() const = 0;
    // CVertexBuffer copies the element as its current vertex type, so the referenced object must
    // really be of that type; the list's push_back_leading is the path that copies only the
    // S3DVertex part.
    virtual void push_back(const video::S3DVertex& element) = 0;
    // Every vertex type is seen through its S3DVertex part here, so only base-vertex fields such
    // as Pos, Normal and TCoords are reachable; the extra fields of larger types need a cast
    // chosen by getType.
    virtual video::S3DVertex& operator[](u32 index) const = 0;
    virtual video::S3DVertex& getLast() = 0;
    virtual void set_used(u32 usedNow) = 0;
    virtual void reallocate(u32 newSize) = 0;
    virtual u32 allocated_size() const = 0;
    virtual video::S3DVertex* pointer() = 0;
    virtual E_HARDWARE_MAPPING getHardwareMappingHint() const = 0;
    virtual void setHardwareMappingHint(E_HARDWARE_MAPPING hint) = 0;
    // Bumps the counter returned by getChangedID, so a reader that stored an older value can tell
    // the contents changed.
    virtual void setDirty() = 0;
    virtual u32 getChangedID() const = 0;
};

// Indices of 16 or 32 bits chosen at run time.
class IIndexBuffer : public IReferenceCounted
{
public:
    virtual void* getData() = 0;
    virtual video::E_INDEX_TYPE getType() const = 0;
    virtual void setType(video::E_INDEX_TYPE type) = 0;
    virtual u32 stride() const = 0;
    virtual u32 size() const = 0;
    virtual void push_back(const u32& element) = 0;
    // Returns the index widened to u32 by value, so writes go through setValue instead, which
    // narrows back to the stored width.
    virtual u32 operator[](u32 index) const = 0;
    virtual u32 getLast() = 0;
    virtual void setValue(u32 index, u32 value) = 0;
    virtual void set_used(u32 usedNow) = 0;
    virtual void reallocate(u32 newSize) = 0;
    virtual u32 allocated_size() const = 0;
    virtual void* pointer() = 0;
    virtual E_HARDWARE_MAPPING getHardwareMappingHint() const = 0;
    virtual void setHardwareMappingHint(E_HARDWARE_MAPPING hint) = 0;
    virtual void setDirty() = 0;
    virtual u32 getChangedID() const = 0;
};

class CVertexBuffer : public IVertexBuffer
{
public:
    // Type-erased storage behind CVertexBuffer, so the buffer can hold any vertex struct through
    // one pointer.
    class IVertexList
    {
    public:
        virtual ~IVertexList() {}
        virtual u32 stride() const = 0;
        virtual u32 size() const = 0;
        virtual void push_back(const video::S3DVertex& element) = 0;
        virtual video::S3DVertex& operator[](u32 index) const = 0;
        virtual video::S3DVertex& getLast() = 0;
        virtual void set_used(u32 usedNow) = 0;
        virtual void reallocate(u32 newSize) = 0;
        virtual u32 allocated_size() const = 0;
        virtual video::S3DVertex* pointer() = 0;
        virtual video::E_VERTEX_TYPE getType() const = 0;
        // Appends a vertex built from the leading fields of a vertex of any type; the fields this
        // type adds start at their defaults.
        virtual void push_back_leading(const video::S3DVertex& element) = 0;
    };

    // T is the concrete vertex struct and Type the tag getType reports; T must be S3DVertex or
    // derive from it, since push_back_leading casts it to its S3DVertex part.
    template <class T, video::E_VERTEX_TYPE Type> class CSpecificVertexList : public IVertexList
    {
    public:
        // Byte distance between consecutive vertices in pointer(), the step needed to walk the
        // array.
        u32 stride() const override { return sizeof(T); }
        u32 size() const override { return static_cast<u32>(Vertices.size()); }
        // The element must be a vertex of this list's own type, whatever its static type says.
        void push_back(const video::S3DVertex& element) override
        {
            Vertices.push_back(reinterpret_cast<const T&>(element));
        }
        video::S3DVertex& operator[](u32 index) const override
        {
            // The interface hands out a mutable reference from a const method, so the constness of
            // the vector is cast away.
            return const_cast<video::S3DVertex&>(reinterpret_cast<const video::S3DVertex&>(Vertices[index]));
        }
        video::S3DVertex& getLast() override { return reinterpret_cast<video::S3DVertex&>(Vertices.back()); }
        // Shrinking drops trailing vertices; growing zeroes the bytes of each new vertex after
        // resize, so for a list of 3 a call with 5 leaves elements 3 and 4 all-zero whatever T's
        // constructor set.
        void set_used(u32 usedNow) override
        {
            const size_t old = Vertices.size();
            Vertices.resize(usedNow);
            if (usedNow > old)
                std::memset(static_cast<void*>(&Vertices[old]), 0, (usedNow - old) * sizeof(T));
        }
        // Only reserves capacity: size() is unchanged and a smaller newSize does not shrink the
        // list.
        void reallocate(u32 newSize) override { Vertices.reserve(newSize); }
        u32 allocated_size() const override { return static_cast<u32>(Vertices.capacity()); }
        video::S3DVertex* pointer() override
        {
            // Null rather than the vector's data() when there are no vertices.
            return Vertices.empty() ? nullptr : reinterpret_cast<video::S3DVertex*>(Vertices.data());
        }
        video::E_VERTEX_TYPE getType() const override { return Type; }
        void push_back_leading(const video::S3DVertex& element) override
        {
            T vertex;
            static_cast<video::S3DVertex&>(vertex) = element;
            Vertices.push_back(vertex);
        }

        core::vector<T> Vertices;
    };

    explicit CVertexBuffer(video::E_VERTEX_TYPE type);
    // Owns the list and deletes it here.
    ~CVertexBuffer() override { delete Vertices; }

    void* getData() override { return Vertices ? Vertices->pointer() : nullptr; }
    video::E_VERTEX_TYPE getType() const override
    {
        // With no list the buffer reports EVT_STANDARD, zero stride and zero size.
        return Vertices ? Vertices->getType() : video::EVT_STANDARD;
    }
    void setType(video::E_VERTEX_TYPE type) override;
    u32 stride() const override { return Vertices ? Vertices->stride() : 0; }
    u32 size() const override { return Vertices ? Vertices->size() : 0; }
    // Ignored when there is no list, like set_used and reallocate below.
    void push_back(const video::S3DVertex& element) override
    {
        if (Vertices) Vertices->push_back(element);
    }
    // Unlike the guarded forwards, operator[] and getLast dereference the list directly, so they
    // need a list and, for operator[], an index below size().
    video::S3DVertex& operator[](u32 index) const override { return (*Vertices)[index]; }
    video::S3DVertex& getLast() override { return Vertices->getLast(); }
    void set_used(u32 usedNow) override
    {
        if (Vertices) Vertices->set_used(usedNow);
    }
    void reallocate(u32 newSize) override
    {
        if (Vertices) Vertices->reallocate(newSize);
    }
    u32 allocated_size() const override { return Vertices ? Vertices->allocated_size() : 0; }
    video::S3DVertex* pointer() override { return Vertices ? Vertices->pointer() : nullptr; }
    E_HARDWARE_MAPPING getHardwareMappingHint() const override { return MappingHint; }
    void setHardwareMappingHint(E_HARDWARE_MAPPING hint) override { MappingHint = hint; }
    // The counter grows by one per call and wraps at the u32 limit.
    void setDirty() override { ++ChangedID; }
    u32 getChangedID() const override { return ChangedID; }

    // Owned list, possibly null, which each guarded member checks first.
    IVertexList* Vertices;
    E_HARDWARE_MAPPING MappingHint;
    u32 ChangedID;
};

// Same pattern for indices: one owned list whose integer width comes from its E_INDEX_TYPE tag.
class CIndexBuffer : public IIndexBuffer
{
public:
    class IIndexList
    {
    public:
        virtual ~IIndexList() {}
        virtual u32 stride() const = 0;
        virtual u32 size() const = 0;
        virtual void push_back(const u32& element) = 0;
        virtual u32 operator[](u32 index) const = 0;
        virtual u32 getLast() = 0;
        virtual void setValue(u32 index, u32 value) = 0;
        virtual void set_used(u32 usedNow) = 0;
        virtual void reallocate(u32 newSize) = 0;
        virtual u32 allocated_size() const = 0;
        virtual void* pointer() = 0;
        virtual video::E_INDEX_TYPE getType() const = 0;
    };

    // T is the stored integer type and values are converted with static_cast on the way in, so
    // with a 16-bit T pushing 70000 stores 4464.
    template <class T, video::E_INDEX_TYPE Type> class CSpecificIndexList : public IIndexList
    {
    public:
        u32 stride() const override { return sizeof(T); }
        u32 size() const override { return static_cast<u32>(Indices.size()); }
        void push_back(const u32& element) override { Indices.push_back(static_cast<T>(element)); }
        u32 operator[](u32 index) const override { return Indices[index]; }
        // Like operator[], this needs a non-empty list.
        u32 getLast() override { return Indices.back(); }
        void setValue(u32 index, u32 value) override { Indices[index] = static_cast<T>(value); }
        // New entries are zero; shrinking drops trailing indices.
        void set_used(u32 usedNow) override { Indices.resize(usedNow, 0); }
        void reallocate(u32 newSize) override { Indices.reserve(newSize); }
        u32 allocated_size() const override { return static_cast<u32>(Indices.capacity()); }
        void* pointer() override { return Indices.empty() ? nullptr : Indices.data(); }
        video::E_INDEX_TYPE getType() const override { return Type; }

        core::vector<T> Indices;
    };

    explicit CIndexBuffer(video::E_INDEX_TYPE type);
    ~CIndexBuffer() override { delete Indices; }

    void* getData() override { return Indices ? Indices->pointer() : nullptr; }
    // Reports EIT_16BIT when there is no list.
    video::E_INDEX_TYPE getType() const override { return Indices ? Indices->getType() : video::EIT_16BIT; }
    void setType(video::E_INDEX_TYPE type) override;
    u32 stride() const override { return Indices ? Indices->stride() : 0; }
    u32 size() const override { return Indices ? Indices->size() : 0; }
    void push_back(const u32& element) override
    {
        if (Indices) Indices->push_back(element);
    }
    // operator[], getLast and setValue dereference the list unchecked, so they need a list and an
    // index in range.
    u32 operator[](u32 index) const override { return (*Indices)[index]; }
    u32 getLast() override { return Indices->getLast(); }
    void setValue(u32 index, u32 value) override { Indices->setValue(index, value); }
    void set_used(u32 usedNow) override
    {
        if (Indices) Indices->set_used(usedNow);
    }
    void reallocate(u32 newSize) override
    {
        if (Indices) Indices->reallocate(newSize);
    }
    u32 allocated_size() const override { return Indices ? Indices->allocated_size() : 0; }
    void* pointer() override { return Indices ? Indices->pointer() : nullptr; }
    E_HARDWARE_MAPPING getHardwareMappingHint() const override { return MappingHint; }
    void setHardwareMappingHint(E_HARDWARE_MAPPING hint) override { MappingHint = hint; }
    void setDirty() override { ++ChangedID; }
    u32 getChangedID() const override { return ChangedID; }

    // Owned list, possibly null.
    IIndexList* Indices;
    E_HARDWARE_MAPPING MappingHint;
    u32 ChangedID;
};

// Answers the mesh-buffer interface from a vertex buffer and an index buffer.
class IDynamicMeshBuffer : public IMeshBuffer
{
public:
    // The only members a subclass must supply; each IMeshBuffer answer below reads from these two
    // buffers.
    virtual IVertexBuffer& getVertexBuffer() const = 0;
    virtual IIndexBuffer& getIndexBuffer() const = 0;

    video::E_VERTEX_TYPE getVertexType() const override { return getVertexBuffer().getType(); }
    const void* getVertices() const override { return getVertexBuffer().getData(); }
    void* getVertices() override { return getVertexBuffer().getData(); }
    u32 getVertexCount() const override { return getVertexBuffer().size(); }
    video::E_INDEX_TYPE getIndexType() const override { return getIndexBuffer().getType(); }
    const void* getIndices() const override { return getIndexBuffer().getData(); }
    void* getIndices() override { return getIndexBuffer().getData(); }
    u32 getIndexCount() const override { return getIndexBuffer().size(); }
    // Reads through the vertex buffer's S3DVertex view, so positions and normals come from the
    // base part of any vertex type.
    const core::vector3df& getPosition(u32 i) const override { return getVertexBuffer()[i].Pos; }
    core::vector3df& getPosition(u32 i) override { return getVertexBuffer()[i].Pos; }
    const core::vector3df& getNormal(u32 i) const override { return getVertexBuffer()[i].Normal; }
    core::vector3df& getNormal(u32 i) override { return getVertexBuffer()[i].Normal; }
    // Every set answers the first texture coordinates, which all vertex types hold at one place.
    const core::vector2df& getTCoords(u32 i, u32) const override { return getVertexBuffer()[i].TCoords; }
    core::vector2df& getTCoords(u32 i, u32) override { return getVertexBuffer()[i].TCoords; }
    // Both append overloads do nothing, so data enters only through the vertex and index buffers.
    void append(const void*, u32, const u16*, u32) override {}
    void append(const IMeshBuffer*) override {}
    E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override
    {
        return getVertexBuffer().getHardwareMappingHint();
    }
    E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override
    {
        return getIndexBuffer().getHardwareMappingHint();
    }
    // EBT_VERTEX_AND_INDEX reaches both buffers; EBT_VERTEX or EBT_INDEX reaches only one.
    void setHardwareMappingHint(E_HARDWARE_MAPPING hint, E_BUFFER_TYPE type) override
    {
        if (type == EBT_VERTEX || type == EBT_VERTEX_AND_INDEX)
            getVertexBuffer().setHardwareMappingHint(hint);
        if (type == EBT_INDEX || type == EBT_VERTEX_AND_INDEX) getIndexBuffer().setHardwareMappingHint(hint);
    }
    void setDirty(E_BUFFER_TYPE type) override
    {
        if (type == EBT_VERTEX || type == EBT_VERTEX_AND_INDEX) getVertexBuffer().setDirty();
        if (type == EBT_INDEX || type == EBT_VERTEX_AND_INDEX) getIndexBuffer().setDirty();
    }
    // Each buffer keeps its own counter, so vertex and index changes are tracked apart.
    u32 getChangedID_Vertex() const override { return getVertexBuffer().getChangedID(); }
    u32 getChangedID_Index() const override { return getIndexBuffer().getChangedID(); }
};

// Holds one reference to each buffer for its whole life, plus a material handle.
class CDynamicMeshBuffer : public IDynamicMeshBuffer
{
public:
    // Takes over the creators' references of both buffers.
    CDynamicMeshBuffer(video::E_VERTEX_TYPE vertexType, video::E_INDEX_TYPE indexType)
        : VertexBuffer(new CVertexBuffer(vertexType)), IndexBuffer(new CIndexBuffer(indexType))
    {
    }
    // Drops, once per buffer, the reference taken over in the constructor or grabbed in a setter.
    ~CDynamicMeshBuffer() override
    {
        VertexBuffer->drop();
        IndexBuffer->drop();
    }

    // Always a triangle list.
    video::E_PRIMITIVE_TYPE getPrimitiveType() const override { return video::EPT_TRIANGLES; }
    IVertexBuffer& getVertexBuffer() const override { return *VertexBuffer; }
    IIndexBuffer& getIndexBuffer() const override { return *IndexBuffer; }
    // Null is ignored and the old buffer kept; grabbing before dropping means that setting the
    // buffer already held, with a count of one, never frees it in between.
    void setVertexBuffer(IVertexBuffer* buffer)
    {
        if (!buffer) return;
        buffer->grab();
        VertexBuffer->drop();
        VertexBuffer = buffer;
    }
    void setIndexBuffer(IIndexBuffer* buffer)
    {
        if (!buffer) return;
        buffer->grab();
        IndexBuffer->drop();
        IndexBuffer = buffer;
    }
    // The material starts null; the non-const overload returns the handle by reference so callers
    // can assign a new one.
    const boost::intrusive_ptr<video::CMaterial>& getMaterial() const { return Material; }
    boost::intrusive_ptr<video::CMaterial>& getMaterial() { return Material; }

private:
    boost::intrusive_ptr<video::CMaterial> Material;
    // Never null: set from new in the constructor and replaced only by non-null setter arguments.
    IVertexBuffer* VertexBuffer;
    IIndexBuffer* IndexBuffer;
};
} // namespace scene
} // namespace ostrel
