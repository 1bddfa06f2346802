/*
 * Holds mesh geometry in three forms. A static mesh is a list of buffer and material pairs with a
 * box fitted to all vertex positions. An animated mesh is a list of frames whose buffer and
 * material queries all go to frame 0. Two buffer views read positions, normals and texture
 * coordinates through strided component arrays, sharing one helper that turns an index into a byte
 * offset; the reference view also bumps change counters whenever its references are replaced or it
 * is marked dirty.
 */
#include "ostrel/scene/CMesh.h"

namespace ostrel
{
namespace scene
{
void CMesh::addMeshBuffer(const boost::intrusive_ptr<IMeshBuffer>& buffer,
                          const boost::intrusive_ptr<video::CMaterial>& material)
{
    // A null buffer is ignored; a null material is stored and read back as null.
    if (buffer) Buffers.push_back(SBufferEntry(buffer, material));
}

void CMesh::recalculateBoundingBox()
{
    // With no buffers the box collapses to the origin.
    if (Buffers.empty())
    {
        BoundingBox = core::aabbox3df(0, 0, 0, 0, 0, 0);
        return;
    }
    bool first = true;
    for (const SBufferEntry& entry : Buffers)
    {
        const IMeshBuffer& buffer = *entry.first;
        const u32 count = buffer.getVertexCount();
        for (u32 i = 0; i < count; ++i)
        {
            const core::vector3df& p = buffer.getPosition(i);
            if (first)
            {
                // The first vertex seeds the box, so the origin is not pulled in unless a vertex
                // lies there; when buffers exist but none has vertices, the previous box is left
                // unchanged.
                BoundingBox.reset(p);
                first = false;
            }
            else
                BoundingBox.addInternalPoint(p);
        }
    }
}

boost::intrusive_ptr<IMesh> CMesh::clone() const
{
    boost::intrusive_ptr<CMesh> copy(new CMesh);
    // The entry vector is copied, so the copy shares the same buffer and material objects with
    // this mesh.
    copy->Buffers = Buffers;
    copy->BoundingBox = BoundingBox;
    return copy;
}

boost::intrusive_ptr<IMeshBuffer> CMesh::getMeshBuffer(u32 index) const
{
    // An out-of-range index yields null instead of reading past the list.
    return index < Buffers.size() ? Buffers[index].first : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CMesh::getMaterial(u32 index) const
{
    return index < Buffers.size() ? Buffers[index].second : nullptr;
}

void CMesh::setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (index < Buffers.size()) Buffers[index].second = material;
}

SAnimatedMesh::SAnimatedMesh(const boost::intrusive_ptr<IMesh>& mesh, s32 type)
    : BoundingBox(-1, -1, -1, 1, 1, 1), Type(type)
{
    // A null mesh leaves the frame list empty, and recalculateBoundingBox then replaces the -1..1
    // start with a zero box.
    if (mesh) Meshes.push_back(mesh);
    recalculateBoundingBox();
}

void SAnimatedMesh::addFrame(const boost::intrusive_ptr<IMesh>& mesh)
{
    if (!mesh) return;
    Meshes.push_back(mesh);
    recalculateBoundingBox();
}

void SAnimatedMesh::recalculateBoundingBox()
{
    BoundingBox = core::aabbox3df(0, 0, 0, 0, 0, 0);
    if (Meshes.empty()) return;
    // Each frame's stored box is merged as it is; the frames' boxes are not recomputed here.
    BoundingBox = Meshes[0]->getBoundingBox();
    for (size_t i = 1; i < Meshes.size(); ++i)
        BoundingBox.addInternalBox(Meshes[i]->getBoundingBox());
}

boost::intrusive_ptr<IMesh> SAnimatedMesh::clone() const
{
    // Passing null keeps the constructor from adding a frame, so the frame list can then be
    // replaced wholesale.
    boost::intrusive_ptr<SAnimatedMesh> copy(new SAnimatedMesh(nullptr, Type));
    copy->Meshes = Meshes;
    copy->BoundingBox = BoundingBox;
    return copy;
}

u32 SAnimatedMesh::getMeshBufferCount() const
{
    // Only frame 0 answers buffer and material queries; with no frames the count is 0.
    return Meshes.empty() ? 0 : Meshes[0]->getMeshBufferCount();
}

boost::intrusive_ptr<IMeshBuffer> SAnimatedMesh::getMeshBuffer(u32 index) const
{
    return Meshes.empty() ? nullptr : Meshes[0]->getMeshBuffer(index);
}

boost::intrusive_ptr<video::CMaterial> SAnimatedMesh::getMaterial(u32 index) const
{
    return Meshes.empty() ? nullptr : Meshes[0]->getMaterial(index);
}

void SAnimatedMesh::setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (!Meshes.empty()) Meshes[0]->setMaterial(index, material);
}

boost::intrusive_ptr<IMesh> SAnimatedMesh::getMesh(s32 frame, s32, s32, s32)
{
    // Only the frame number picks the result; the other arguments are ignored, and a negative or
    // too large frame gives null.
    if (frame < 0 || static_cast<size_t>(frame) >= Meshes.size()) return nullptr;
    return Meshes[frame];
}

// ---- buffer views ----

namespace
{
template <class V> V& component(const video::S3DVertexComponentArrays::SComponent& c, u32 i)
{
    // Element i starts i times Stride bytes past Pointer: with a stride of 32, element 3 is read
    // at byte 96. Widening to size_t keeps the product from wrapping at 32 bits.
    return *reinterpret_cast<V*>(static_cast<unsigned char*>(c.Pointer) + static_cast<size_t>(i) * c.Stride);
}

const video::S3DVertexComponentArrays::SComponent& texCoords(const video::S3DVertexComponentArrays& a,
                                                             u32 set)
{
    // A set number at or beyond MAX_TEXCOORD_SETS falls back to set 0.
    return a.TexCoord[set < video::MAX_TEXCOORD_SETS ? set : 0];
}
} // namespace

// Both change counters start at 1 and both mapping hints at EHM_NEVER.
CMeshBufferRef::CMeshBufferRef(const video::S3DVertexComponentArrays& arrays, u32 vertexStart, u32 vertexEnd,
                               u16* indices, u32 indexCount)
    : Arrays(arrays), VertexStart(vertexStart), VertexEnd(vertexEnd), Indices(indices),
      IndexCount(indexCount), ChangedID_Vertex(1), ChangedID_Index(1), MappingHint_Vertex(EHM_NEVER),
      MappingHint_Index(EHM_NEVER)
{
}

void CMeshBufferRef::setReferences(const video::S3DVertexComponentArrays& arrays, u32 vertexStart,
                                   u32 vertexEnd, u16* indices, u32 indexCount)
{
    Arrays = arrays;
    VertexStart = vertexStart;
    VertexEnd = vertexEnd;
    Indices = indices;
    IndexCount = indexCount;
    // Replacing the references marks vertex and index data changed together.
    ++ChangedID_Vertex;
    ++ChangedID_Index;
}

const core::vector3df& CMeshBufferRef::getPosition(u32 i) const
{
    return component<core::vector3df>(Arrays.Position, i);
}
core::vector3df& CMeshBufferRef::getPosition(u32 i)
{
    return component<core::vector3df>(Arrays.Position, i);
}
const core::vector3df& CMeshBufferRef::getNormal(u32 i) const
{
    return component<core::vector3df>(Arrays.Normal, i);
}
core::vector3df& CMeshBufferRef::getNormal(u32 i)
{
    return component<core::vector3df>(Arrays.Normal, i);
}
const core::vector2df& CMeshBufferRef::getTCoords(u32 i, u32 set) const
{
    return component<core::vector2df>(texCoords(Arrays, set), i);
}
core::vector2df& CMeshBufferRef::getTCoords(u32 i, u32 set)
{
    return component<core::vector2df>(texCoords(Arrays, set), i);
}

void CMeshBufferRef::setHardwareMappingHint(E_HARDWARE_MAPPING hint, E_BUFFER_TYPE type)
{
    // EBT_VERTEX_AND_INDEX sets both hints; any other type value sets neither.
    if (type == EBT_VERTEX || type == EBT_VERTEX_AND_INDEX) MappingHint_Vertex = hint;
    if (type == EBT_INDEX || type == EBT_VERTEX_AND_INDEX) MappingHint_Index = hint;
}

void CMeshBufferRef::setDirty(E_BUFFER_TYPE type)
{
    if (type == EBT_VERTEX || type == EBT_VERTEX_AND_INDEX) ++ChangedID_Vertex;
    if (type == EBT_INDEX || type == EBT_VERTEX_AND_INDEX) ++ChangedID_Index;
}

CMeshBufferProxy::CMeshBufferProxy(const boost::intrusive_ptr<IMeshBuffer>& source) : Source(source)
{
    // A source already in component-array form is copied straight from its vertex pointer, an
    // interleaved one is described by assign from its vertex type, and a null source or one
    // without vertices leaves Arrays as default-constructed.
    if (Source && Source->getVertexType() == video::EVT_COMPONENT_ARRAYS)
        Arrays = *static_cast<const video::S3DVertexComponentArrays*>(
            static_cast<const IMeshBuffer*>(Source.get())->getVertices());
    else if (Source && Source->getVertices())
        Arrays.assign(Source->getVertices(), Source->getVertexType());
}

const core::vector3df& CMeshBufferProxy::getPosition(u32 i) const
{
    return component<core::vector3df>(Arrays.Position, i);
}
core::vector3df& CMeshBufferProxy::getPosition(u32 i)
{
    return component<core::vector3df>(Arrays.Position, i);
}
const core::vector3df& CMeshBufferProxy::getNormal(u32 i) const
{
    return component<core::vector3df>(Arrays.Normal, i);
}
core::vector3df& CMeshBufferProxy::getNormal(u32 i)
{
    return component<core::vector3df>(Arrays.Normal, i);
}
const core::vector2df& CMeshBufferProxy::getTCoords(u32 i, u32 set) const
{
    return component<core::vector2df>(texCoords(Arrays, set), i);
}
core::vector2df& CMeshBufferProxy::getTCoords(u32 i, u32 set)
{
    return component<core::vector2df>(texCoords(Arrays, set), i);
}
} // namespace scene
} // namespace ostrel
