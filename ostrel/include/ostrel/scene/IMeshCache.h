/*
 * Declares the mesh cache interface. Meshes are stored under a name and reached by index, by name
 * or by mesh pointer, with overloads for animated and static meshes. Besides meshes added from
 * outside, it builds named primitives: hill planes, terrains from images, arrows and spheres, each
 * returned as an animated mesh. clear and clearUnusedMeshes empty the cache fully or partly.
 */
#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/dimension2d.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace video
{
class IImage;
}
namespace scene
{
// The meshes the scene has loaded or built, each under a lower-cased name.
class IMeshCache : public virtual IReferenceCounted
{
public:
    ~IMeshCache() override {}

    virtual void addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    virtual void removeMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    virtual void removeMesh(const boost::intrusive_ptr<IMesh>& mesh) = 0;
    virtual u32 getMeshCount() const = 0;
    virtual s32 getMeshIndex(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const = 0;
    virtual s32 getMeshIndex(const boost::intrusive_ptr<IMesh>& mesh) const = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> getMeshByIndex(u32 index) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> getMeshByFilename(const char* name) = 0;
    virtual const char* getMeshFilename(u32 index) const = 0;
    virtual const char* getMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const = 0;
    virtual const char* getMeshFilename(const boost::intrusive_ptr<IMesh>& mesh) const = 0;
    virtual bool setMeshFilename(u32 index, const char* name) = 0;
    virtual bool setMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh, const char* name) = 0;
    virtual bool setMeshFilename(const boost::intrusive_ptr<IMesh>& mesh, const char* name) = 0;
    virtual bool isMeshLoaded(const char* name) = 0;
    virtual void clear() = 0;
    virtual void clearUnusedMeshes() = 0;
    // The plane's extent is tileSize times tileCount; for example, tiles of 10 by 10 in an 8 by 8
    // grid cover 80 by 80 units.
    virtual boost::intrusive_ptr<IAnimatedMesh> addHillPlaneMesh(
        const char* name, const core::dimension2d<f32>& tileSize, const core::dimension2d<u32>& tileCount,
        const boost::intrusive_ptr<video::CMaterial>& material, f32 hillHeight,
        const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount) = 0;
    // The images come as raw pointers, not counted ones, so the caller must keep both alive for
    // the whole call.
    virtual boost::intrusive_ptr<IAnimatedMesh>
    addTerrainMesh(const char* name, video::IImage* texture, video::IImage* heightmap,
                   const core::dimension2d<f32>& stretchSize, f32 maxHeight,
                   const core::dimension2d<s32>& defaultVertexBlockSize) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh>
    addArrowMesh(const char* name, video::SColor shaftColor, video::SColor headColor, u32 tessellationShaft,
                 u32 tessellationHead, f32 height, f32 shaftHeight, f32 shaftRadius, f32 headRadius) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> addSphereMesh(const char* name, f32 radius, u32 polyCountX,
                                                              u32 polyCountY) = 0;
};
} // namespace scene
} // namespace ostrel
