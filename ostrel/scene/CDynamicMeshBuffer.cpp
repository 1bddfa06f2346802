/*
 * Vertex and index buffers that hold their data behind a list interface so the element type can
 * change at run time. setType builds a list for the new type, moves the old contents into it and
 * deletes the old list.
 */
#include "ostrel/scene/CDynamicMeshBuffer.h"

namespace ostrel
{
namespace scene
{
namespace
{
// Maps each supported vertex type to a list of its vertex struct; any other type yields nullptr.
CVertexBuffer::IVertexList* newVertexList(video::E_VERTEX_TYPE type)
{
    switch (type)
    {
    case video::EVT_STANDARD:
        return new CVertexBuffer::CSpecificVertexList<video::S3DVertex, video::EVT_STANDARD>;
    case video::EVT_2TCOORDS:
        return new CVertexBuffer::CSpecificVertexList<video::S3DVertex2TCoords, video::EVT_2TCOORDS>;
    case video::EVT_TANGENTS:
        return new CVertexBuffer::CSpecificVertexList<video::S3DVertexTangents, video::EVT_TANGENTS>;
    default:
        return nullptr;
    }
}

CIndexBuffer::IIndexList* newIndexList(video::E_INDEX_TYPE type)
{
    switch (type)
    {
    case video::EIT_16BIT:
        return new CIndexBuffer::CSpecificIndexList<u16, video::EIT_16BIT>;
    case video::EIT_32BIT:
        return new CIndexBuffer::CSpecificIndexList<u32, video::EIT_32BIT>;
    default:
        return nullptr;
    }
}
} // namespace

// Vertices starts null so the first setType has nothing to carry over; ChangedID starts at 1.
CVertexBuffer::CVertexBuffer(video::E_VERTEX_TYPE type)
    : Vertices(nullptr), MappingHint(EHM_NEVER), ChangedID(1)
{
    setType(type);
}

void CVertexBuffer::setType(video::E_VERTEX_TYPE type)
{
    IVertexList* fresh = newVertexList(type);
    // With an unsupported type fresh is null, the old list is still deleted and Vertices ends up
    // null.
    if (fresh && Vertices)
    {
        // Copying whole elements of the old stride into a wider type would read past each old
        // vertex: every type begins with the standard vertex, so that part is what carries over.
        fresh->reallocate(Vertices->size());
        for (u32 i = 0; i < Vertices->size(); ++i)
            fresh->push_back_leading((*Vertices)[i]);
    }
    delete Vertices;
    Vertices = fresh;
}

CIndexBuffer::CIndexBuffer(video::E_INDEX_TYPE type) : Indices(nullptr), MappingHint(EHM_NEVER), ChangedID(1)
{
    setType(type);
}

void CIndexBuffer::setType(video::E_INDEX_TYPE type)
{
    // Same scheme as the vertex buffer: index values are pushed one at a time into a list of the
    // new width.
    IIndexList* fresh = newIndexList(type);
    if (fresh && Indices)
    {
        fresh->reallocate(Indices->size());
        for (u32 i = 0; i < Indices->size(); ++i)
            fresh->push_back((*Indices)[i]);
    }
    delete Indices;
    Indices = fresh;
}
} // namespace scene
} // namespace ostrel
