/*
 * Keeps named animated meshes in a vector sorted by lower-cased name. Adding finds the insertion
 * point by binary search, and lookup by name finds the match by binary search, while lookup by
 * mesh is a linear scan by pointer. A static mesh is matched through frame 0 of each cached
 * animated mesh. Renaming re-sorts the vector, so indices obtained earlier may then refer to
 * another entry. The add helpers build geometry only when the name is not cached yet and store it
 * wrapped as a one-frame animated mesh.
 */
#include "ostrel/scene/CMeshCache.h"
#include "ostrel/core/heapsort.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/scene/CMesh.h"
#include <algorithm>
#include <cstring>

namespace ostrel
{
namespace scene
{
namespace
{
core::stringc lowered(const char* name)
{
    // A null name is treated as empty; only the ASCII letters A to Z are lowered, and every other
    // byte passes through unchanged.
    core::stringc s(name ? name : "");
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Byte by byte as signed 8-bit characters; a prefix comes first.
bool nameBefore(const core::stringc& a, const core::stringc& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        // Under the signed view a byte such as 0xE9 is negative, so names holding it sort before
        // plain ASCII names.
        const s8 x = static_cast<s8>(a[i]);
        const s8 y = static_cast<s8>(b[i]);
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

bool entryBefore(const CMeshCache::MeshEntry& a, const CMeshCache::MeshEntry& b)
{
    return nameBefore(a.Name, b.Name);
}

const IMesh* frameZero(const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    // A null animated mesh has no frame and so matches no static mesh.
    return mesh ? mesh->getMesh(0, 255, -1, -1).get() : nullptr;
}
} // namespace

void CMeshCache::addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    MeshEntry entry{lowered(name), mesh};
    // upper_bound places a name after any equal names already stored, so duplicates are kept in
    // the order they were added.
    core::vector<MeshEntry>::iterator at = std::upper_bound(Meshes.begin(), Meshes.end(), entry, entryBefore);
    Meshes.insert(at, entry);
}

s32 CMeshCache::findAnimated(const IAnimatedMesh* mesh) const
{
    for (size_t i = 0; i < Meshes.size(); ++i)
        if (Meshes[i].Mesh.get() == mesh) return static_cast<s32>(i);
    return -1;
}

s32 CMeshCache::findFrame(const IMesh* mesh) const
{
    for (size_t i = 0; i < Meshes.size(); ++i)
        if (frameZero(Meshes[i].Mesh) == mesh) return static_cast<s32>(i);
    return -1;
}

void CMeshCache::removeMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh)
{
    if (!mesh) return;
    const s32 i = findAnimated(mesh.get());
    // Only the first entry holding the mesh is removed.
    if (i >= 0) Meshes.erase(Meshes.begin() + i);
}

void CMeshCache::removeMesh(const boost::intrusive_ptr<IMesh>& mesh)
{
    if (!mesh) return;
    const s32 i = findFrame(mesh.get());
    if (i >= 0) Meshes.erase(Meshes.begin() + i);
}

s32 CMeshCache::getMeshIndex(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const
{
    // A null pointer gives -1 without scanning.
    return mesh ? findAnimated(mesh.get()) : -1;
}

s32 CMeshCache::getMeshIndex(const boost::intrusive_ptr<IMesh>& mesh) const
{
    return mesh ? findFrame(mesh.get()) : -1;
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::getMeshByIndex(u32 index)
{
    return index < Meshes.size() ? Meshes[index].Mesh : nullptr;
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::getMeshByFilename(const char* name)
{
    MeshEntry query{lowered(name), nullptr};
    core::vector<MeshEntry>::iterator it = std::lower_bound(Meshes.begin(), Meshes.end(), query, entryBefore);
    // lower_bound stops at the first name not less than the query, and the equality check rejects
    // a neighbour that is merely larger; with duplicate names the earliest added one is returned.
    if (it != Meshes.end() && it->Name == query.Name) return it->Mesh;
    return nullptr;
}

const char* CMeshCache::getMeshFilename(u32 index) const
{
    // The returned text is the stored name, already lower-cased.
    return index < Meshes.size() ? Meshes[index].Name.c_str() : nullptr;
}

const char* CMeshCache::getMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const
{
    const s32 i = getMeshIndex(mesh);
    return i >= 0 ? Meshes[i].Name.c_str() : nullptr;
}

const char* CMeshCache::getMeshFilename(const boost::intrusive_ptr<IMesh>& mesh) const
{
    const s32 i = getMeshIndex(mesh);
    return i >= 0 ? Meshes[i].Name.c_str() : nullptr;
}

// The new name is stored the way addMesh stores names, lower-cased: a name kept with its
// capitals could never be found again by getMeshByFilename, which lowers the query.
bool CMeshCache::rename(s32 index, const char* name)
{
    if (index < 0 || static_cast<size_t>(index) >= Meshes.size()) return false;
    Meshes[index].Name = lowered(name);
    // A full sort is used because the renamed entry may belong anywhere; fewer than two entries
    // are already in order.
    if (Meshes.size() >= 2) std::sort(Meshes.begin(), Meshes.end(), entryBefore);
    return true;
}

bool CMeshCache::setMeshFilename(u32 index, const char* name)
{
    return rename(static_cast<s32>(index), name);
}

bool CMeshCache::setMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh, const char* name)
{
    // A mesh not in the cache gives index -1, which rename rejects with false.
    return rename(getMeshIndex(mesh), name);
}

bool CMeshCache::setMeshFilename(const boost::intrusive_ptr<IMesh>& mesh, const char* name)
{
    return rename(getMeshIndex(mesh), name);
}

void CMeshCache::clearUnusedMeshes()
{
    for (size_t i = 0; i < Meshes.size();)
    {
        // A count of 1 means the cache holds the only reference, so the entry is dropped; i stays
        // put after an erase because the next entry moves into slot i.
        if (Meshes[i].Mesh->getReferenceCount() == 1)
            Meshes.erase(Meshes.begin() + i);
        else
            ++i;
    }
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addGenerated(const char* name,
                                                             const boost::intrusive_ptr<IMesh>& mesh)
{
    if (!mesh) return nullptr;
    // Generated meshes are wrapped as one-frame animated meshes of type 0.
    boost::intrusive_ptr<IAnimatedMesh> animated(new SAnimatedMesh(mesh, 0));
    addMesh(name, animated);
    return animated;
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addHillPlaneMesh(
    const char* name, const core::dimension2d<f32>& tileSize, const core::dimension2d<u32>& tileCount,
    const boost::intrusive_ptr<video::CMaterial>& material, f32 hillHeight,
    const core::dimension2d<f32>& countHills, const core::dimension2d<f32>& textureRepeatCount)
{
    if (!name) return nullptr;
    // A null name returns null, and an already cached name returns the existing mesh without
    // building new geometry.
    if (isMeshLoaded(name)) return getMeshByFilename(name);
    return addGenerated(
        name, createHillPlaneMesh(tileSize, tileCount, material, hillHeight, countHills, textureRepeatCount));
}

boost::intrusive_ptr<IAnimatedMesh>
CMeshCache::addTerrainMesh(const char* name, video::IImage* texture, video::IImage* heightmap,
                           const core::dimension2d<f32>& stretchSize, f32 maxHeight,
                           const core::dimension2d<s32>& defaultVertexBlockSize)
{
    if (!name) return nullptr;
    if (isMeshLoaded(name)) return getMeshByFilename(name);
    return addGenerated(name, createTerrainMesh(texture, heightmap, stretchSize, maxHeight, Driver,
                                                defaultVertexBlockSize, false));
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addArrowMesh(const char* name, video::SColor shaftColor,
                                                             video::SColor headColor, u32 tessellationShaft,
                                                             u32 tessellationHead, f32 height,
                                                             f32 shaftHeight, f32 shaftRadius, f32 headRadius)
{
    if (!name) return nullptr;
    if (isMeshLoaded(name)) return getMeshByFilename(name);
    return addGenerated(name, createArrowMesh(tessellationShaft, tessellationHead, height, shaftHeight,
                                              shaftRadius, headRadius, shaftColor, headColor));
}

boost::intrusive_ptr<IAnimatedMesh> CMeshCache::addSphereMesh(const char* name, f32 radius, u32 polyCountX,
                                                              u32 polyCountY)
{
    if (!name) return nullptr;
    if (isMeshLoaded(name)) return getMeshByFilename(name);
    return addGenerated(name, createSphereMesh(radius, polyCountX, polyCountY));
}
} // namespace scene
} // namespace ostrel
