/*
 * Declares a level-of-detail terrain node that loads a height map into Mesh and splits it into
 * square patches, each with one of the E_TERRAIN_PATCH_SIZE vertex counts per side. Patches holds
 * one SPatch per patch with its box, centre, current level and four neighbour links.
 * LODDistanceThreshold holds the limits levelForDistance compares a squared camera distance with.
 * preRenderIndicesCalculations writes the index list into RenderBuffer, getIndicesToRender reports
 * its length, and getIndex snaps shared borders to the coarser side.
 */
#pragma once
#include "ostrel/io/IFileSystem.h"
#include "ostrel/scene/CDynamicMeshBuffer.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/SColor.h"
#include <vector>

namespace ostrel
{
namespace io
{
class IReadFile;
}
namespace scene
{
// Each size is 2^n + 1 vertices, which gives 2^n cells per side, so halving the vertex step still
// lands on the patch's last row and column; 17 gives 16 cells, and steps 1, 2, 4, 8 and 16 all
// fit.
enum E_TERRAIN_PATCH_SIZE
{
    ETPS_9 = 9,
    ETPS_17 = 17,
    ETPS_33 = 33,
    ETPS_65 = 65,
    ETPS_129 = 129
};

// A height map drawn as a grid cut into square patches, each with every 2^k-th row and column of its
// vertices, k growing with the distance from the camera; finer borders snap to coarser neighbours.
class CTerrainSceneNode : public ISceneNode
{
public:
    struct SPatch
    {
        // Starts at -1, outside the levels counted from 0.
        s32 CurrentLOD = -1;
        core::aabbox3df BoundingBox{-1, -1, -1, 1, 1, 1};
        core::vector3df Center;
        SPatch* Top = nullptr;
        SPatch* Bottom = nullptr;
        SPatch* Right = nullptr;
        SPatch* Left = nullptr;
    };

    // With the defaults, ETPS_17 and maxLOD 4, level 4 steps 2^4 = 16 vertices, so only a patch's
    // corners remain; ETPS_9 has just 8 cells, where a step of 16 no longer fits.
    CTerrainSceneNode(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, s32 id, s32 maxLOD = 4,
                      E_TERRAIN_PATCH_SIZE patchSize = ETPS_17,
                      const core::vector3df& position = core::vector3df(0, 0, 0),
                      const core::quaternion& rotation = core::quaternion(0, 0, 0, 1),
                      const core::vector3df& scale = core::vector3df(1, 1, 1));
    ~CTerrainSceneNode() override;

    bool loadHeightMap(io::IReadFile* file, video::SColor vertexColor = video::SColor(255, 255, 255, 255),
                       s32 smoothFactor = 0);
    void scaleTexture(f32 scale1 = 1.f, f32 scale2 = 0.f);

    const core::vector3df& getPosition() const override { return Position; }
    void setPosition(const core::vector3df& position) override;
    const core::quaternion& getRotation() const override { return Rotation; }
    void setRotation(const core::quaternion& rotation) override;
    const core::vector3df& getScale() const override { return Scale; }
    void setScale(const core::vector3df& scale) override;
    const core::aabbox3df& getBoundingBox() const override { return BoundingBox; }
    // Dereferences Mesh without a check, so Mesh must be set before materials are counted.
    u32 getMaterialCount() const override { return Mesh->getMeshBufferCount(); }
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_TERRAIN; }
    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    virtual ISceneNode* clone(ISceneNode* newParent);
    ISceneNode* clone() override { return clone(nullptr); }
    virtual boost::intrusive_ptr<CDynamicMeshBuffer> getRenderBuffer() { return RenderBuffer; }

    // The material every patch is drawn with (the mesh's material 0).
    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material);
    s32 getSize() const { return Size; }
    s32 getPatchCount() const { return PatchCount; }
    s32 getMaxLOD() const { return MaxLOD; }
    s32 getIndicesToRender() const { return IndicesToRender; }
    const std::vector<f64>& getDistanceThresholds() const { return LODDistanceThreshold; }
    // Returns a writable reference, so callers can change CurrentLOD and the neighbour links
    // directly.
    std::vector<SPatch>& getPatches() { return Patches; }
    const boost::intrusive_ptr<CMesh>& getMesh() const { return Mesh; }
    f32 getTextureScale1() const { return TCoordScale1; }
    f32 getTextureScale2() const { return TCoordScale2; }
    // The level a visible patch at squared distance d2 from the camera gets.
    s32 levelForDistance(f64 d2, s32 current) const;
    // The grid index of a patch's local vertex, snapped to coarser neighbours along the borders.
    s32 getIndex(s32 patchX, s32 patchZ, s32 patchIndex, u32 vX, u32 vZ) const;
    void preRenderIndicesCalculations();

private:
    void preRenderLODCalculations();
    // Templated on the index type so one body writes through a raw pointer of whatever index width
    // the render buffer uses.
    template <class Index> void preRenderIndicesCalculationsDirect(Index* indices);
    void smoothTerrain(IDynamicMeshBuffer& buffer, s32 smoothFactor);
    void calculateNormals(IDynamicMeshBuffer& buffer);
    void calculateDistanceThresholds();
    void calculatePatchData();
    void applyTransformation();

    s32 Size;
    core::vector3df Position;
    core::quaternion Rotation;
    core::vector3df RotationPivot;
    core::vector3df Scale;
    core::vector3df Center;
    s32 PatchSize;
    s32 CalcPatchSize;
    s32 PatchCount;
    s32 MaxLOD;
    core::aabbox3df BoundingBox;
    // One threshold per level, compared with the squared distance d2 that levelForDistance
    // receives.
    std::vector<f64> LODDistanceThreshold;
    std::vector<SPatch> Patches;

    boost::intrusive_ptr<CMesh> Mesh;
    boost::intrusive_ptr<CDynamicMeshBuffer> RenderBuffer;
    s32 IndicesToRender;
    bool ForceRecalculation;
    core::vector3df OldCameraPosition;
    core::vector3df OldCameraRotation;
    f32 OldCameraFOV;
    f32 CameraMovementDelta;
    f32 CameraRotationDelta;
    f32 CameraFOVDelta;
    f32 TCoordScale1;
    f32 TCoordScale2;
    core::stringc HeightmapFile;
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
};
} // namespace scene
} // namespace ostrel
