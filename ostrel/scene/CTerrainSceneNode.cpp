/*
 * Builds and draws a height-map terrain as a square grid of vertices split into patches, each
 * drawn at its own level of detail by camera distance. loadHeightMap reads an image into a local
 * buffer kept in Mesh as the untransformed source, smooths it and computes normals. It copies a
 * scaled and offset version into RenderBuffer and then sets up distance thresholds and patches.
 * The position, rotation and scale setters rebuild RenderBuffer's positions from the source
 * through applyTransformation. On each registration with an active camera, patches get a level, or
 * -1 when outside the view box, and the index list that render draws is rebuilt.
 */
#include "ostrel/scene/CTerrainSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IImage.h"
#include "ostrel/video/IVideoDriver.h"
#include <cmath>
#include <cstdio>

namespace ostrel
{
namespace scene
{
namespace
{
// Callers must pass buffers created with two-texture-coordinate vertices, as both buffers here
// are.
video::S3DVertex2TCoords* verticesOf(IDynamicMeshBuffer& buffer)
{
    return reinterpret_cast<video::S3DVertex2TCoords*>(buffer.getVertexBuffer().pointer());
}
} // namespace

// PatchSize counts vertices per patch side and CalcPatchSize, one less, counts quads. The old
// camera values start far off, so the first LOD pass always runs.
CTerrainSceneNode::CTerrainSceneNode(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, s32 id,
                                     s32 maxLOD, E_TERRAIN_PATCH_SIZE patchSize,
                                     const core::vector3df& position, const core::quaternion& rotation,
                                     const core::vector3df& scale)
    : ISceneNode(id, position, rotation, scale), Size(0), Position(position), Rotation(rotation),
      RotationPivot(0, 0, 0), Scale(scale), Center(0, 0, 0), PatchSize(patchSize),
      CalcPatchSize(patchSize - 1), PatchCount(0), MaxLOD(maxLOD),
      BoundingBox(99999.9f, 99999.9f, 99999.9f, -99999.9f, -99999.9f, -99999.9f), Mesh(new CMesh),
      RenderBuffer(new CDynamicMeshBuffer(video::EVT_2TCOORDS, video::EIT_16BIT)), IndicesToRender(0),
      ForceRecalculation(false), OldCameraPosition(-99999.9f, -99999.9f, -99999.9f),
      OldCameraRotation(-99999.9f, -99999.9f, -99999.9f), OldCameraFOV(0), CameraMovementDelta(10.f),
      CameraRotationDelta(1.f), CameraFOVDelta(0.1f), TCoordScale1(1.f), TCoordScale2(1.f),
      FileSystem(fileSystem)
{
    setAutomaticCulling(EAC_OFF);
}

CTerrainSceneNode::~CTerrainSceneNode() {}

bool CTerrainSceneNode::loadHeightMap(io::IReadFile* file, video::SColor vertexColor, s32 smoothFactor)
{
    if (!file) return false;
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    const u32 start = os::Timer::getRealTime();
    video::IImage* image = driver ? driver->getTextureManager().createImageFromFile(file) : nullptr;
    // A zero-width image fails like an unreadable one and is dropped first.
    if (!image || image->getDimension().Width < 1)
    {
        if (image) image->drop();
        os::Printer::log("Unable to load heightmap.", ELL_INFORMATION);
        return false;
    }
    const s32 size = image->getDimension().Width;
    const s32 imageHeight = image->getDimension().Height;
    // Only the width sets the grid of size by size vertices: a 300-pixel width gives 90000
    // vertices, past 0xFFFE, so wide is set.
    const u32 n = static_cast<u32>(size) * static_cast<u32>(size);
    const bool wide = n > 0xFFFE;
    // Past 65534 vertices the grid needs 32-bit indices; a driver that cannot draw them would show a
    // terrain of wrapped, wrong triangles, so such a height map is refused there.
    if (wide && !driver->queryIndexType(video::EIT_32BIT))
    {
        image->drop();
        os::Printer::log("Heightmap too large for the driver's 16-bit indices.", file->getFileName(),
                         ELL_ERROR);
        return false;
    }
    HeightmapFile = file->getFileName();
    Size = size;
    // MaxLOD is capped by the patch size; levelForDistance then yields levels 0 to MaxLOD-1.
    switch (PatchSize)
    {
    case ETPS_9:
        MaxLOD = std::min(MaxLOD, 3);
        break;
    case ETPS_17:
        MaxLOD = std::min(MaxLOD, 4);
        break;
    case ETPS_33:
        MaxLOD = std::min(MaxLOD, 5);
        break;
    case ETPS_65:
        MaxLOD = std::min(MaxLOD, 6);
        break;
    case ETPS_129:
        MaxLOD = std::min(MaxLOD, 7);
        break;
    default:
        break;
    }

    // The local buffer keeps the grid in grid units as the source, and RenderBuffer gets the
    // transformed copy; both switch to 32-bit indices only when wide.
    boost::intrusive_ptr<CDynamicMeshBuffer> local(
        new CDynamicMeshBuffer(video::EVT_2TCOORDS, wide ? video::EIT_32BIT : video::EIT_16BIT));
    RenderBuffer->getIndexBuffer().setType(wide ? video::EIT_32BIT : video::EIT_16BIT);
    local->getVertexBuffer().set_used(n);
    video::S3DVertex2TCoords* v = verticesOf(*local);
    // step spreads texture coordinates from 0 to 1 across the grid; a one-pixel map gets step 0
    // and a single vertex.
    const f32 step = size > 1 ? 1.f / static_cast<f32>(size - 1) : 0.f;
    f32 tx = 0.f;
    for (s32 r = 0; r < size; ++r)
    {
        f32 tz = 0.f;
        for (s32 c = 0; c < size; ++c)
        {
            video::S3DVertex2TCoords& vertex = v[r * size + c];
            // The x axis runs mirrored through the image; pixels below the image are black.
            const video::SColor pixel =
                c < imageHeight ? image->getPixel(size - 1 - r, c) : video::SColor(255, 0, 0, 0);
            // Height is the pixel's luminance with weights 0.3, 0.59 and 0.11, so white gives 255
            // units before scaling.
            const f32 height = 0.3f * static_cast<f32>(pixel.getRed()) +
                               0.59f * static_cast<f32>(pixel.getGreen()) +
                               0.11f * static_cast<f32>(pixel.getBlue());
            // Row r becomes x and column c becomes z, both in grid units.
            vertex.Pos = core::vector3df(static_cast<f32>(r), height, static_cast<f32>(c));
            vertex.Normal = core::vector3df(0, 1, 0);
            vertex.Color = vertexColor;
            // U runs from 1 down to 0 across rows, V from 0 to 1 across columns.
            vertex.TCoords = core::vector2df(1.f - tx, tz);
            vertex.TCoords2 = vertex.TCoords;
            tz += step;
        }
        tx += step;
    }
    image->drop();
    // Smoothing comes first, so the normals match the smoothed heights.
    smoothTerrain(*local, smoothFactor);
    calculateNormals(*local);

    // A second height map replaces the grid of the first one; the material stays.
    boost::intrusive_ptr<video::CMaterial> material =
        Mesh->getMeshBufferCount() ? Mesh->getMaterial(0) : nullptr;
    Mesh->Buffers.clear();
    Mesh->addMeshBuffer(local, material);

    // RenderBuffer gets grid positions times Scale plus Position; rotation is added by setRotation
    // below.
    RenderBuffer->getVertexBuffer().set_used(n);
    video::S3DVertex2TCoords* out = verticesOf(*RenderBuffer);
    for (u32 i = 0; i < n; ++i)
    {
        out[i].Pos = v[i].Pos * Scale + Position;
        out[i].Normal = v[i].Normal;
        out[i].Color = v[i].Color;
        out[i].TCoords = v[i].TCoords;
    }

    calculateDistanceThresholds();
    // With Size 129 and 16-quad patches, (129 - 1) / 16 gives 8 patches a side; integer division
    // drops a partial patch at the far edges.
    PatchCount = CalcPatchSize > 0 ? (Size - 1) / CalcPatchSize : 0;
    // calculatePatchData must follow any reassign, since it stores pointers into this vector.
    Patches.assign(static_cast<size_t>(PatchCount) * PatchCount, SPatch());
    calculatePatchData();
    // setRotation runs applyTransformation, which rotates RenderBuffer about the centre just found
    // and recomputes the thresholds and patches.
    RotationPivot = Center;
    setRotation(Rotation);

    // Sized for every patch at level 0, two triangles per quad: 8 x 8 patches of 16 x 16 quads
    // need 98304 indices. render narrows the buffer to IndicesToRender.
    RenderBuffer->getIndexBuffer().set_used(
        static_cast<u32>(PatchCount * PatchCount * CalcPatchSize * CalcPatchSize * 6));
    RenderBuffer->setDirty(EBT_VERTEX_AND_INDEX);

    char text[128];
    std::snprintf(text, sizeof(text), "Generated terrain data (%dx%d) in %.4f seconds", Size, Size,
                  static_cast<f64>(os::Timer::getRealTime() - start) / 1000.0);
    os::Printer::log(text, ELL_INFORMATION);
    return true;
}

// Each pass sets every inner vertex to the mean of its four neighbours, in place, so later
// vertices in a pass see already updated ones; border rows and columns keep their heights, and a
// smoothFactor of 0 or less does nothing.
void CTerrainSceneNode::smoothTerrain(IDynamicMeshBuffer& buffer, s32 smoothFactor)
{
    video::S3DVertex2TCoords* v = verticesOf(buffer);
    for (s32 run = 0; run < smoothFactor; ++run)
        for (s32 r = 1; r < Size - 1; ++r)
            for (s32 c = 1; c < Size - 1; ++c)
                v[r * Size + c].Pos.Y = (v[r * Size + c - 1].Pos.Y + v[r * Size + c + 1].Pos.Y +
                                         v[(r - 1) * Size + c].Pos.Y + v[(r + 1) * Size + c].Pos.Y) /
                                        4.f;
}

void CTerrainSceneNode::calculateNormals(IDynamicMeshBuffer& buffer)
{
    video::S3DVertex2TCoords* v = verticesOf(buffer);
    auto at = [&](s32 r, s32 c) -> const core::vector3df& { return v[r * Size + c].Pos; };
    // Unit normal of triangle a, b, c as (b - a) x (c - a).
    auto face = [&](const core::vector3df& a, const core::vector3df& b, const core::vector3df& c)
    {
        core::vector3df n = (b - a).crossProduct(c - a);
        return n.normalize();
    };
    // Each vertex sums the normals of up to eight triangles in the quads around it, skipping quads
    // past the border, and normalizes the sum; a 1 x 1 grid points straight up.
    for (s32 r = 0; r < Size; ++r)
        for (s32 c = 0; c < Size; ++c)
        {
            core::vector3df sum(0, 0, 0);
            bool any = false;
            if (r > 0 && c > 0)
            {
                sum += face(at(r - 1, c - 1), at(r - 1, c), at(r, c));
                sum += face(at(r - 1, c - 1), at(r, c - 1), at(r, c));
                any = true;
            }
            if (r > 0 && c < Size - 1)
            {
                sum += face(at(r - 1, c), at(r - 1, c + 1), at(r, c + 1));
                sum += face(at(r - 1, c), at(r, c + 1), at(r, c));
                any = true;
            }
            if (r < Size - 1 && c < Size - 1)
            {
                sum += face(at(r, c + 1), at(r, c), at(r + 1, c + 1));
                sum += face(at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
                any = true;
            }
            if (r < Size - 1 && c > 0)
            {
                sum += face(at(r, c - 1), at(r, c), at(r + 1, c));
                sum += face(at(r, c - 1), at(r + 1, c), at(r + 1, c - 1));
                any = true;
            }
            v[r * Size + c].Normal = any ? sum.normalize() : core::vector3df(0, 1, 0);
        }
}

void CTerrainSceneNode::calculateDistanceThresholds()
{
    LODDistanceThreshold.clear();
    // s is PatchSize squared times the horizontal scale. Level i's threshold is s times (i + 1 +
    // i/2) squared, with integer i/2, so the factors run 1, 2, 4, 5, 7. The thresholds are
    // compared with squared camera distances.
    const f32 s = static_cast<f32>(PatchSize * PatchSize) * Scale.X * Scale.Z;
    for (s32 i = 0; i < MaxLOD; ++i)
    {
        const s32 factor = i + 1 + i / 2;
        LODDistanceThreshold.push_back(static_cast<f64>(static_cast<f32>(factor * factor) * s));
    }
}

void CTerrainSceneNode::calculatePatchData()
{
    // The terrain box starts inverted, so the first patch box sets it.
    BoundingBox = core::aabbox3df(999999.9f, 999999.9f, 999999.9f, -999999.9f, -999999.9f, -999999.9f);
    const video::S3DVertex2TCoords* v = verticesOf(*RenderBuffer);
    for (s32 pr = 0; pr < PatchCount; ++pr)
        for (s32 pc = 0; pc < PatchCount; ++pc)
        {
            SPatch& patch = Patches[pr * PatchCount + pc];
            patch.CurrentLOD = 0;
            patch.BoundingBox = core::aabbox3df(1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f);
            // Patch bounds include the shared border row and column, so neighbouring boxes overlap
            // along one line of vertices.
            for (s32 r = pr * CalcPatchSize; r <= (pr + 1) * CalcPatchSize; ++r)
                for (s32 c = pc * CalcPatchSize; c <= (pc + 1) * CalcPatchSize; ++c)
                    patch.BoundingBox.addInternalPoint(v[r * Size + c].Pos);
            BoundingBox.addInternalBox(patch.BoundingBox);
            patch.Center = patch.BoundingBox.getCenter();
            // Top is the patch one row up and Left the one a column to the left; the pointers stay
            // valid until Patches is reassigned.
            patch.Top = pr > 0 ? &Patches[(pr - 1) * PatchCount + pc] : nullptr;
            patch.Bottom = pr < PatchCount - 1 ? &Patches[(pr + 1) * PatchCount + pc] : nullptr;
            patch.Right = pc < PatchCount - 1 ? &Patches[pr * PatchCount + pc + 1] : nullptr;
            patch.Left = pc > 0 ? &Patches[pr * PatchCount + pc - 1] : nullptr;
        }
    // The centre of all patches becomes the pivot that applyTransformation rotates about.
    Center = BoundingBox.getCenter();
    RotationPivot = Center;
}

void CTerrainSceneNode::applyTransformation()
{
    if (!Mesh->getMeshBufferCount()) return;
    // The quaternion is turned into a 3 x 3 rotation matrix, which holds only for a unit
    // quaternion.
    const f32 x = Rotation.X, y = Rotation.Y, z = Rotation.Z, w = Rotation.W;
    const f32 R[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * x * y - 2 * z * w, 2 * x * z + 2 * y * w},
                         {2 * x * y + 2 * z * w, 1 - 2 * x * x - 2 * z * z, 2 * y * z - 2 * x * w},
                         {2 * x * z - 2 * y * w, 2 * y * z + 2 * x * w, 1 - 2 * x * x - 2 * y * y}};
    boost::intrusive_ptr<IMeshBuffer> source = Mesh->getMeshBuffer(0);
    // The count is clipped to the smaller buffer, so a size mismatch reads and writes within both.
    const u32 count = std::min(source->getVertexCount(), RenderBuffer->getVertexCount());
    video::S3DVertex2TCoords* out = verticesOf(*RenderBuffer);
    for (u32 i = 0; i < count; ++i)
    {
        // Each source point is scaled, offset by Position, then rotated about RotationPivot;
        // calculatePatchData below may move the pivot for the next call.
        const core::vector3df p = Position + source->getPosition(i) * Scale - RotationPivot;
        out[i].Pos = core::vector3df(R[0][0] * p.X + R[0][1] * p.Y + R[0][2] * p.Z,
                                     R[1][0] * p.X + R[1][1] * p.Y + R[1][2] * p.Z,
                                     R[2][0] * p.X + R[2][1] * p.Y + R[2][2] * p.Z) +
                     RotationPivot;
    }
    calculateDistanceThresholds();
    calculatePatchData();
    RenderBuffer->setDirty(EBT_VERTEX);
}

void CTerrainSceneNode::setPosition(const core::vector3df& position)
{
    Position = position;
    applyTransformation();
    // The next registration redoes the LOD pass even if the camera has not moved.
    ForceRecalculation = true;
}

void CTerrainSceneNode::setRotation(const core::quaternion& rotation)
{
    Rotation = rotation;
    applyTransformation();
    ForceRecalculation = true;
}

void CTerrainSceneNode::setScale(const core::vector3df& scale)
{
    Scale = scale;
    applyTransformation();
    ForceRecalculation = true;
}

boost::intrusive_ptr<video::CMaterial> CTerrainSceneNode::getMaterial(u32 index) const
{
    return index < Mesh->getMeshBufferCount() ? Mesh->getMaterial(index) : nullptr;
}

void CTerrainSceneNode::setMaterial(const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (Mesh->getMeshBufferCount()) Mesh->setMaterial(0, material);
}

bool CTerrainSceneNode::onRegisterSceneNode()
{
    // Registration for rendering happens inside preRenderLODCalculations, so without an active
    // camera the terrain is not registered and the force flag stays set.
    if (SceneManager && SceneManager->getActiveCamera())
    {
        preRenderLODCalculations();
        preRenderIndicesCalculations();
        ForceRecalculation = false;
    }
    return true;
}

s32 CTerrainSceneNode::levelForDistance(f64 d2, s32 current) const
{
    // With no levels the current level is kept.
    if (MaxLOD < 1) return current;
    s32 level = 0;
    // Searches from the highest level down for the first threshold not above the squared distance,
    // else level 0: with thresholds 100, 400 and 1600, a d2 of 500 gives level 1.
    for (s32 i = MaxLOD - 1; i >= 0; --i)
        if (i < static_cast<s32>(LODDistanceThreshold.size()) && LODDistanceThreshold[i] <= d2)
        {
            level = i;
            break;
        }
    return level;
}

void CTerrainSceneNode::preRenderLODCalculations()
{
    // Registration comes before the early return below, so it happens every frame; the non-null
    // user data is what lets render draw.
    SceneManager->registerNodeForRendering(this, getMaterial(0), reinterpret_cast<void*>(1), ESNRP_AUTOMATIC,
                                           nullptr, 0x7fffffff);
    ICameraSceneNode* camera = SceneManager->getActiveCamera();
    const core::vector3df cameraPosition = camera->getAbsolutePosition();
    const core::vector3df d = camera->getTarget() - cameraPosition;
    // Yaw and pitch in degrees, wrapped to 0 to 360, serve only to detect turns of the camera.
    f32 yaw = static_cast<f32>(std::atan2(d.X, d.Z) * core::RADTODEG);
    f32 pitch = static_cast<f32>(std::atan2(std::sqrt(d.X * d.X + d.Z * d.Z), d.Y) * core::RADTODEG) - 90.f;
    if (yaw < 0) yaw += 360.f;
    if (yaw >= 360.f) yaw -= 360.f;
    if (pitch < 0) pitch += 360.f;
    if (pitch >= 360.f) pitch -= 360.f;
    const f32 fov = camera->getFOV();
    // Nothing is recomputed unless forced, or the camera moved at least CameraMovementDelta on an
    // axis, turned at least CameraRotationDelta degrees or changed its FOV by CameraFOVDelta.
    if (!ForceRecalculation && std::fabs(pitch - OldCameraRotation.X) < CameraRotationDelta &&
        std::fabs(yaw - OldCameraRotation.Y) < CameraRotationDelta &&
        std::fabs(cameraPosition.X - OldCameraPosition.X) < CameraMovementDelta &&
        std::fabs(cameraPosition.Y - OldCameraPosition.Y) < CameraMovementDelta &&
        std::fabs(cameraPosition.Z - OldCameraPosition.Z) < CameraMovementDelta &&
        std::fabs(fov - OldCameraFOV) < CameraFOVDelta)
        return;
    OldCameraPosition = cameraPosition;
    OldCameraRotation = core::vector3df(pitch, yaw, 0);
    OldCameraFOV = fov;

    // Visibility is a box overlap with the frustum's bounding box; patches outside get level -1
    // and are skipped when indices are built.
    const core::aabbox3df& view = camera->getViewFrustum()->getBoundingBox();
    for (SPatch& patch : Patches)
    {
        const core::aabbox3df& box = patch.BoundingBox;
        const bool overlaps = view.MinEdge.X <= box.MaxEdge.X && view.MinEdge.Y <= box.MaxEdge.Y &&
                              view.MinEdge.Z <= box.MaxEdge.Z && view.MaxEdge.X >= box.MinEdge.X &&
                              view.MaxEdge.Y >= box.MinEdge.Y && view.MaxEdge.Z >= box.MinEdge.Z;
        if (overlaps)
            patch.CurrentLOD = levelForDistance(
                static_cast<f64>((cameraPosition - patch.Center).getLengthSQ()), patch.CurrentLOD);
        else
            patch.CurrentLOD = -1;
    }
}

// Maps a patch-local vertex to its index in the full grid, snapping edge vertices to a coarser
// neighbour's spacing so the seams between levels share vertices. Example: at vZ 0 with a top
// neighbour at level 2, vX 7 snaps to 4.
s32 CTerrainSceneNode::getIndex(s32 patchX, s32 patchZ, s32 patchIndex, u32 vX, u32 vZ) const
{
    const SPatch& patch = Patches[patchIndex];
    const u32 p = static_cast<u32>(CalcPatchSize);
    // vZ is the local row, vX the local column.
    if (vZ == 0 && patch.Top && patch.Top->CurrentLOD > patch.CurrentLOD)
        vX -= vX % (1u << patch.Top->CurrentLOD);
    else if (vZ == p && patch.Bottom && patch.Bottom->CurrentLOD > patch.CurrentLOD)
        vX -= vX % (1u << patch.Bottom->CurrentLOD);
    if (vX == 0 && patch.Left && patch.Left->CurrentLOD > patch.CurrentLOD)
        vZ -= vZ % (1u << patch.Left->CurrentLOD);
    else if (vX == p && patch.Right && patch.Right->CurrentLOD > patch.CurrentLOD)
        vZ -= vZ % (1u << patch.Right->CurrentLOD);
    // Coordinates past the patch side clamp to its last row or column.
    if (vZ >= static_cast<u32>(PatchSize)) vZ = p;
    if (vX >= static_cast<u32>(PatchSize)) vX = p;
    // The grid index is row times Size plus column, with the row from patchZ and the column from
    // patchX.
    return static_cast<s32>((patchZ * CalcPatchSize + vZ) * Size + patchX * CalcPatchSize + vX);
}

template <class Index> void CTerrainSceneNode::preRenderIndicesCalculationsDirect(Index* indices)
{
    IndicesToRender = 0;
    // The capacity set by loadHeightMap bounds the writes below.
    const u32 capacity = RenderBuffer->getIndexBuffer().size();
    for (s32 pr = 0; pr < PatchCount; ++pr)
        for (s32 pc = 0; pc < PatchCount; ++pc)
        {
            const s32 index = pr * PatchCount + pc;
            const s32 level = Patches[index].CurrentLOD;
            if (level < 0) continue;
            // A level L patch steps 2 to the power L quads at a time: level 2 on 16-quad patches
            // draws 4 x 4 quads.
            const s32 step = 1 << level;
            for (s32 lr = 0; lr < CalcPatchSize; lr += step)
                for (s32 lc = 0; lc < CalcPatchSize; lc += step)
                {
                    if (static_cast<u32>(IndicesToRender) + 6 > capacity) return;
                    // Arguments are the patch column and row, then the local column and row.
                    const Index a = static_cast<Index>(getIndex(pc, pr, index, lc, lr));
                    const Index b = static_cast<Index>(getIndex(pc, pr, index, lc + step, lr));
                    const Index c = static_cast<Index>(getIndex(pc, pr, index, lc + step, lr + step));
                    const Index d = static_cast<Index>(getIndex(pc, pr, index, lc, lr + step));
                    Index* out = indices + IndicesToRender;
                    out[0] = d;
                    out[1] = a;
                    out[2] = c;
                    out[3] = c;
                    out[4] = a;
                    out[5] = b;
                    IndicesToRender += 6;
                }
        }
}

void CTerrainSceneNode::preRenderIndicesCalculations()
{
    void* memory = RenderBuffer->getIndexBuffer().pointer();
    if (memory)
    {
        // The index type was set by loadHeightMap, and the template writes u16 or u32 values to
        // match.
        if (RenderBuffer->getIndexType() == video::EIT_16BIT)
            preRenderIndicesCalculationsDirect(static_cast<u16*>(memory));
        else if (RenderBuffer->getIndexType() == video::EIT_32BIT)
            preRenderIndicesCalculationsDirect(static_cast<u32*>(memory));
    }
    RenderBuffer->setDirty(EBT_INDEX);
}

void CTerrainSceneNode::render(void* userData)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!isVisible() || !driver || !SceneManager->getActiveCamera() || !Mesh->getMeshBufferCount()) return;
    // The vertices are already in world space, so the world transform is identity.
    driver->setTransform(video::ETS_WORLD, core::matrix4());
    // Only registrations with non-null user data draw.
    if (!userData) return;
    driver->setMaterial(getMaterial(0));
    IIndexBuffer& indices = RenderBuffer->getIndexBuffer();
    const u32 full = indices.size();
    // The buffer is narrowed to this frame's indices and restored to full size after drawing,
    // keeping its capacity for the next pass.
    indices.set_used(static_cast<u32>(IndicesToRender));
    driver->drawMeshBuffer(RenderBuffer);
    indices.set_used(full);
}

void CTerrainSceneNode::scaleTexture(f32 scale1, f32 scale2)
{
    TCoordScale1 = scale1;
    TCoordScale2 = scale2;
    // Needs a loaded grid whose render buffer holds all Size x Size vertices.
    if (Size < 1 || RenderBuffer->getVertexCount() < static_cast<u32>(Size * Size)) return;
    const f32 step1 = Size > 1 ? scale1 / static_cast<f32>(Size - 1) : 0.f;
    const f32 step2 = Size > 1 ? scale2 / static_cast<f32>(Size - 1) : 0.f;
    const bool second = RenderBuffer->getVertexType() == video::EVT_2TCOORDS;
    video::S3DVertex2TCoords* v = verticesOf(*RenderBuffer);
    f32 x1 = 0.f, x2 = 0.f;
    for (s32 r = 0; r < Size; ++r)
    {
        f32 z1 = 0.f, z2 = 0.f;
        for (s32 c = 0; c < Size; ++c)
        {
            video::S3DVertex2TCoords& vertex = v[r * Size + c];
            // A scale of 4 makes U run from 1 down to -3 and V from 0 to 4.
            vertex.TCoords = core::vector2df(1.f - x1, z1);
            // A second scale of 0 makes the second set copy the first.
            if (second) vertex.TCoords2 = scale2 == 0.f ? vertex.TCoords : core::vector2df(1.f - x2, z2);
            z1 += step1;
            z2 += step2;
        }
        x1 += step1;
        x2 += step2;
    }
    RenderBuffer->setDirty(EBT_VERTEX);
}

void CTerrainSceneNode::serializeAttributes(io::IAttributes* out,
                                            io::SAttributeReadWriteOptions* options) const
{
    ISceneNode::serializeAttributes(out, options);
    if (!out) return;
    out->addString("Heightmap", HeightmapFile.c_str());
    out->addFloat("TextureScale1", TCoordScale1);
    out->addFloat("TextureScale2", TCoordScale2);
}

void CTerrainSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in) return;
    const core::stringc name = in->getString("Heightmap");
    f32 scale1 = in->getFloat("TextureScale1");
    f32 scale2 = in->getFloat("TextureScale2");
    // A height map loads only when the name differs from the current one, with white vertex colour
    // and no smoothing.
    if (!name.empty() && name != HeightmapFile)
    {
        io::IReadFile* file = FileSystem ? FileSystem->createAndOpenFile(name.c_str()) : nullptr;
        if (file)
        {
            loadHeightMap(file, video::SColor(255, 255, 255, 255), 0);
            file->drop();
        }
        else
            os::Printer::log("could not open heightmap", name.c_str(), ELL_INFORMATION);
    }
    // Scales near zero become 1.
    if (std::fabs(scale1) < 0.000001f) scale1 = 1.f;
    if (std::fabs(scale2) < 0.000001f) scale2 = 1.f;
    // scaleTexture runs only when a scale really changed.
    if (std::fabs(scale1 - TCoordScale1) > 0.000001f || std::fabs(scale2 - TCoordScale2) > 0.000001f)
        scaleTexture(scale1, scale2);
    ISceneNode::deserializeAttributes(in, options);
}

ISceneNode* CTerrainSceneNode::clone(ISceneNode* newParent)
{
    if (!newParent) newParent = Parent;
    // The copy uses MaxLOD 4 and ETPS_17 patches and reloads the height map file with white vertex
    // colour and no smoothing.
    CTerrainSceneNode* copy =
        new CTerrainSceneNode(FileSystem, ID, 4, ETPS_17, getPosition(), getRotation(), getScale());
    copy->cloneMembers(this);
    if (FileSystem && !HeightmapFile.empty())
    {
        io::IReadFile* file = FileSystem->createAndOpenFile(HeightmapFile.c_str());
        if (file)
        {
            copy->loadHeightMap(file, video::SColor(255, 255, 255, 255), 0);
            file->drop();
        }
    }
    copy->scaleTexture(TCoordScale1, TCoordScale2);
    // Materials are copied for each buffer present in both meshes.
    for (u32 i = 0; i < Mesh->getMeshBufferCount() && i < copy->Mesh->getMeshBufferCount(); ++i)
        if (Mesh->getMeshBuffer(i) && copy->Mesh->getMeshBuffer(i))
            copy->Mesh->setMaterial(i, Mesh->getMaterial(i));
    // With a parent, the copy is added to it and the creation reference is dropped afterwards.
    if (newParent)
    {
        newParent->addChild(copy);
        copy->drop();
    }
    return copy;
}
} // namespace scene
} // namespace ostrel
