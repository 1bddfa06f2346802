#pragma once
// Shared by the meshes that write vertices of their own for a draw (skinned, morphing and modular meshes):
// a buffer's component arrays, the vertex attributes a material's shader reads, and the process buffer a
// preparation step asks the driver for.
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/EDriverTypes.h"
#include "ostrel/video/IShader.h"
#include "ostrel/video/S3DVertexComponentArrays.h"

namespace ostrel
{
namespace collada
{
namespace mesh_output
{
// The attributes such a mesh writes.
const u32 PositionAndNormal = video::EVAM_POSITION | video::EVAM_NORMAL;

// The component arrays of a buffer that has them; null for a buffer of any other vertex type.
inline const video::S3DVertexComponentArrays* arraysOf(const scene::IMeshBuffer* buffer)
{
    return buffer && buffer->getVertexType() == video::EVT_COMPONENT_ARRAYS
               ? static_cast<const video::S3DVertexComponentArrays*>(buffer->getVertices())
               : nullptr;
}

inline video::S3DVertexComponentArrays* arraysOf(scene::IMeshBuffer* buffer)
{
    return const_cast<video::S3DVertexComponentArrays*>(
        arraysOf(static_cast<const scene::IMeshBuffer*>(buffer)));
}

// The vertex attributes the first pass of a material's technique reads; positions and normals for a buffer
// without a material or without a shader.
inline u32 attributeMask(const video::CMaterial* material)
{
    if (!material) return PositionAndNormal;
    const video::STechnique& technique = material->getTechniqueRef();
    if (!technique.PassCount || !technique.Passes[0].Shader) return PositionAndNormal;
    return technique.Passes[0].Shader->getVertexAttributeMask();
}

// Registration (step 0) asks for a kept buffer, rendering and any other step for a temporary one.
inline video::E_PROCESS_BUFFER_TYPE processBufferType(u32 step)
{
    return step == 0 ? video::EPBT_KEPT : video::EPBT_TEMPORARY;
}
} // namespace mesh_output
} // namespace collada
} // namespace ostrel
