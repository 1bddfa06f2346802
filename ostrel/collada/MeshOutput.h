#pragma once
// Shared by the meshes that write vertices of their own for a draw (skinned, morphing and modular meshes):
// a buffer's component arrays, the vertex attributes a material's shader reads, and the process buffer a
// preparation step asks the driver for.
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/EDriverTypes.h"
#include "ostrel/video/IVideoDriver.h"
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

// Whether a buffer's positions, and its normals where it has them, are floats a mesh can write from.
inline bool floatPositionsAndNormals(const video::S3DVertexComponentArrays& a)
{
    return a.Position.Type == video::EVAT_FLOAT && (!a.Normal.Pointer || a.Normal.Type == video::EVAT_FLOAT);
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

// Asks the driver for the memory of the positions and normals a mesh writes into `out` at `step`; bit 4 of
// the answer says the mesh writes them now.
inline u32 requestOutput(video::IVideoDriver& driver, scene::IMeshBuffer& out,
                         video::S3DVertexComponentArrays& arrays, const video::CMaterial* material, u32 step)
{
    return driver.getProcessBuffer(out.getVertexIndexStart(), out.getVertexIndexEnd(),
                                   attributeMask(material) & PositionAndNormal, processBufferType(step),
                                   arrays, out.getDriverBindingSlot(), false);
}

// At init a mesh without per-frame buffers keeps its output memory for good; any other waits for a draw to
// ask for it. Answers whether the memory was kept.
inline bool initOutput(video::IVideoDriver* driver, scene::CMeshBufferProxy& out,
                       const video::CMaterial* material, bool perFrameBuffers)
{
    video::S3DVertexComponentArrays& arrays = out.getArrays();
    if (!perFrameBuffers && driver)
    {
        driver->getProcessBuffer(out.getVertexIndexStart(), out.getVertexIndexEnd(),
                                 attributeMask(material) & PositionAndNormal, video::EPBT_KEPT, arrays,
                                 out.getDriverBindingSlot(), true);
        return true;
    }
    arrays.Position.Pointer = nullptr;
    arrays.Normal.Pointer = nullptr;
    return false;
}

// Gives back the memory a draw asked for, leaving the output without positions and normals until the next.
inline void releaseOutput(video::IVideoDriver* driver, video::S3DVertexComponentArrays& arrays, u32 first)
{
    if (driver)
        driver->releaseProcessBuffer(video::EPBT_TEMPORARY, arrays.Position.Pointer, first,
                                     arrays.Position.Stride);
    arrays.Position.Pointer = nullptr;
    arrays.Normal.Pointer = nullptr;
}
} // namespace mesh_output
} // namespace collada
} // namespace ostrel
