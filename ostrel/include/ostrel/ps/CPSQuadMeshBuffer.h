/*
 * Works as a fixed mesh buffer. The per-vertex accessors ignore their indices, every override that
 * would change the buffer does nothing, and both change IDs stay 0, so only construction sets its
 * contents. The renderer sees component-array vertices through Arrays and 16-bit triangle indices
 * through Indices.
 */
#pragma once
// The template geometry of one particle: a quad of four vertices (texture coordinates (0, 0), (0, 1),
// (1, 1), (1, 0)) and six indices. The billboard model reads only which components it has, its texture
// coordinates, its vertex count and its indices. Created with a reference count of 0 and deleted directly
// by its owner.
#include "ostrel/core/aabbox3d.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace ostrel
{
namespace ps
{
class CPSQuadMeshBuffer : public scene::IMeshBuffer
{
public:
    CPSQuadMeshBuffer();
    ~CPSQuadMeshBuffer() override;

    video::E_PRIMITIVE_TYPE getPrimitiveType() const override { return video::EPT_TRIANGLES; }
    video::E_VERTEX_TYPE getVertexType() const override { return video::EVT_COMPONENT_ARRAYS; }
    // Gives the address of the component-array struct itself, not a flat vertex array; callers
    // must read it as S3DVertexComponentArrays, as EVT_COMPONENT_ARRAYS announces.
    const void* getVertices() const override { return &Arrays; }
    void* getVertices() override { return &Arrays; }
    // Always 4, whatever Arrays holds.
    u32 getVertexCount() const override { return 4; }
    video::E_INDEX_TYPE getIndexType() const override { return video::EIT_16BIT; }
    // The pointer stops being valid once Indices is resized.
    const void* getIndices() const override { return Indices.data(); }
    void* getIndices() override { return Indices.data(); }
    u32 getIndexCount() const override { return static_cast<u32>(Indices.size()); }
    // Any index, in range or not, gets the one Zero vector, so a write through the non-const
    // overload changes it for every vertex.
    const core::vector3d<f32>& getPosition(u32) const override { return Zero; }
    core::vector3d<f32>& getPosition(u32) override { return Zero; }
    const core::vector3d<f32>& getNormal(u32) const override { return Zero; }
    core::vector3d<f32>& getNormal(u32) override { return Zero; }
    // Both indices are ignored: any vertex and layer gets the first of the four texture
    // coordinates.
    const core::vector2d<f32>& getTCoords(u32, u32) const override { return TexCoords[0]; }
    core::vector2d<f32>& getTCoords(u32, u32) override { return TexCoords[0]; }
    // Appending leaves the buffer unchanged, so its geometry stays what construction made.
    void append(const void*, u32, const u16*, u32) override {}
    void append(const IMeshBuffer*) override {}
    scene::E_HARDWARE_MAPPING getHardwareMappingHint_Vertex() const override { return scene::EHM_STREAM; }
    scene::E_HARDWARE_MAPPING getHardwareMappingHint_Index() const override { return scene::EHM_STREAM; }
    void setHardwareMappingHint(scene::E_HARDWARE_MAPPING, scene::E_BUFFER_TYPE) override {}
    void setDirty(scene::E_BUFFER_TYPE) override {}
    u32 getChangedID_Vertex() const override { return 0; }
    u32 getChangedID_Index() const override { return 0; }

    const boost::intrusive_ptr<video::CMaterial>& getMaterial() const { return Material; }
    boost::intrusive_ptr<video::CMaterial>& getMaterial() { return Material; }
    const core::aabbox3df& getBoundingBox() const { return Box; }
    // Neither call touches Box, which keeps its value from construction.
    void setBoundingBox(const core::aabbox3df&) {}
    void recalculateBoundingBox() {}

private:
    boost::intrusive_ptr<video::CMaterial> Material;
    video::S3DVertexComponentArrays Arrays;
    std::vector<u16> Indices;
    core::aabbox3df Box;
    core::vector3df Zero;
    video::SColor Color;
    core::vector2d<f32> TexCoords[4];
};
} // namespace ps
} // namespace ostrel
