/*
 * Keeps a name-sorted list of animated meshes and answers lookups by index, by name or by mesh,
 * with overloads for an IAnimatedMesh or a plain IMesh. Each entry owns one counted reference to
 * its mesh. The generators build a mesh from their parameters and share addGenerated, which takes
 * a name and a static mesh and hands back an animated mesh. The driver pointer is stored but not
 * counted.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/scene/IMeshCache.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{
// Entries kept in byte order of their names (signed bytes), found by binary search. Every name
// is stored lower-cased, so every lookup, whatever its capitals, finds what was stored.
class CMeshCache : public IMeshCache
{
public:
    // One cache slot. Because Mesh is an intrusive_ptr, the cache keeps its mesh alive until the
    // entry is removed or cleared.
    struct MeshEntry
    {
        core::stringc Name;
        boost::intrusive_ptr<IAnimatedMesh> Mesh;
    };

    explicit CMeshCache(video::IVideoDriver* driver) : Driver(driver) {}
    // Emptying the list here releases every reference the cache still holds.
    ~CMeshCache() override { clear(); }

    void addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh) override;
    void removeMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) override;
    void removeMesh(const boost::intrusive_ptr<IMesh>& mesh) override;
    u32 getMeshCount() const override { return static_cast<u32>(Meshes.size()); }
    s32 getMeshIndex(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const override;
    s32 getMeshIndex(const boost::intrusive_ptr<IMesh>& mesh) const override;
    boost::intrusive_ptr<IAnimatedMesh> getMeshByIndex(u32 index) override;
    boost::intrusive_ptr<IAnimatedMesh> getMeshByFilename(const char* name) override;
    const char* getMeshFilename(u32 index) const override;
    const char* getMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const override;
    const char* getMeshFilename(const boost::intrusive_ptr<IMesh>& mesh) const override;
    bool setMeshFilename(u32 index, const char* name) override;
    bool setMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh, const char* name) override;
    bool setMeshFilename(const boost::intrusive_ptr<IMesh>& mesh, const char* name) override;
    // A name query through getMeshByFilename, so it gets the same lower-casing and binary search.
    // It is true exactly when that call returns a non-null mesh.
    bool isMeshLoaded(const char* name) override { return getMeshByFilename(name) != nullptr; }
    // Drops all entries. A mesh that is also held elsewhere lives on, since the entries only held
    // counted references.
    void clear() override { Meshes.clear(); }
    void clearUnusedMeshes() override;
    boost::intrusive_ptr<IAnimatedMesh> addHillPlaneMesh(
        const char* name, const core::dimension2d<f32>& tileSize, const core::dimension2d<u32>& tileCount,
        const boost::intrusive_ptr<video::CMaterial>& material, f32 hillHeight,
        const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount) override;
    boost::intrusive_ptr<IAnimatedMesh>
    addTerrainMesh(const char* name, video::IImage* texture, video::IImage* heightmap,
                   const core::dimension2d<f32>& stretchSize, f32 maxHeight,
                   const core::dimension2d<s32>& defaultVertexBlockSize) override;
    boost::intrusive_ptr<IAnimatedMesh> addArrowMesh(const char* name, video::SColor shaftColor,
                                                     video::SColor headColor, u32 tessellationShaft,
                                                     u32 tessellationHead, f32 height, f32 shaftHeight,
                                                     f32 shaftRadius, f32 headRadius) override;
    boost::intrusive_ptr<IAnimatedMesh> addSphereMesh(const char* name, f32 radius, u32 polyCountX,
                                                      u32 polyCountY) override;

private:
    s32 findAnimated(const IAnimatedMesh* mesh) const;
    s32 findFrame(const IMesh* mesh) const;
    bool rename(s32 index, const char* name);
    boost::intrusive_ptr<IAnimatedMesh> addGenerated(const char* name,
                                                     const boost::intrusive_ptr<IMesh>& mesh);

    // Sorted by Name at all times. Anything that adds or renames an entry has to put it back in
    // order, or the binary search stops finding entries.
    core::vector<MeshEntry> Meshes;
    video::IVideoDriver* Driver;
};
} // namespace scene
} // namespace ostrel
