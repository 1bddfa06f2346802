/*
 * Declares the procedural mesh builders and mesh utilities as free functions that return or take
 * intrusive_ptr handles, so callers share ownership of results without counting references by
 * hand.
 */
#pragma once
#include "ostrel/core/dimension2d.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace video
{
// Used only as pointer parameters, so forward declarations suffice.
class IImage;
class IVideoDriver;
} // namespace video
namespace scene
{
// Procedural meshes. Each returns a new CMesh holding the only references to its buffers.
boost::intrusive_ptr<IMesh> createConeMesh(f32 radius, f32 length, u32 tessellation,
                                           const video::SColor& colorTop, const video::SColor& colorBottom,
                                           f32 oblique = 0.f);
boost::intrusive_ptr<IMesh> createCylinderMesh(f32 radius, f32 length, u32 tessellation,
                                               const video::SColor& color, bool closeTop, f32 oblique = 0.f);
boost::intrusive_ptr<IMesh> createArrowMesh(u32 tessellationCylinder, u32 tessellationCone, f32 height,
                                            f32 cylinderHeight, f32 widthCylinder, f32 widthCone,
                                            video::SColor colorCylinder, video::SColor colorCone);
boost::intrusive_ptr<IMesh> createSphereMesh(f32 radius, u32 polyCountX, u32 polyCountY);
boost::intrusive_ptr<IMesh> createHillPlaneMesh(const core::dimension2d<f32>& tileSize,
                                                const core::dimension2d<u32>& tileCount,
                                                const boost::intrusive_ptr<video::CMaterial>& material,
                                                f32 hillHeight, const core::dimension2d<f32>& countHills,
                                                const core::dimension2d<f32>& textureRepeatCount);
boost::intrusive_ptr<IMesh> createCubeMesh(f32 size);
// Null for a missing image, and for a block size that would not advance (at most the skip).
boost::intrusive_ptr<IMesh> createTerrainMesh(video::IImage* texture, video::IImage* heightmap,
                                              const core::dimension2d<f32>& stretchSize, f32 maxHeight,
                                              video::IVideoDriver* driver,
                                              const core::dimension2d<s32>& defaultVertexBlockSize,
                                              bool debugBorders);
// Takes the source by const reference to its handle, so the call itself adds no reference to it.
boost::intrusive_ptr<IMesh> createMeshCopy(const boost::intrusive_ptr<IMesh>& mesh);
// The buffer overload and the mesh overload take the same flags; a handle to a derived class such
// as intrusive_ptr<CMesh> converts only to the overload whose pointee it derives from.
void recalculateNormals(const boost::intrusive_ptr<IMeshBuffer>& buffer, bool smooth, bool angleWeighted);
void recalculateNormals(const boost::intrusive_ptr<IMesh>& mesh, bool smooth, bool angleWeighted);
} // namespace scene
} // namespace ostrel
