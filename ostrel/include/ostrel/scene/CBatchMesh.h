#pragma once
// A compiled batch list: the batch buffers a compilation closed, and one segment per recorded
// draw telling where its vertices and indices lie in its batch.
#include "ostrel/scene/CBatchBuffer.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace video
{
// What a batch-list compilation collects; the batcher's own record derives from it.
class IVideoDriver::ICompileData
{
public:
    virtual ~ICompileData() {}
};
} // namespace video

namespace scene
{
class CBatchMesh
{
public:
    struct SSegmentInfo
    {
        u32 Batch;
        u32 IndexInBatch;
    };
    struct SSegment
    {
        u32 Number;
        u32 FirstIndex;
        u32 EndIndex;
        u16 FirstVertex;
        u16 EndVertex;
        bool Visible;
        // The mesh buffer whose draw made the segment, and the compile data's value then.
        const void* Source;
        const void* Data;
        // The id of the scene node being drawn when the draw was recorded, -1 outside the scene's drawing.
        s32 NodeID;
    };
    struct SBatch
    {
        // Null while the batch is still being filled.
        boost::intrusive_ptr<CBatchBuffer> Buffer;
        u16 FirstSegment;
        u16 EndSegment;
        void setBuffer(const boost::intrusive_ptr<CBatchBuffer>& buffer) { Buffer = buffer; }
    };
    struct SCompileInfo
    {
        const void* Source;
        const void* Data;
        // The scene manager's current rendered node, or null.
        const class ISceneNode* Node;
    };

    // Opens a batch whose segments start at the current segment count; answers its index.
    u32 addBatch();
    // Adds a segment to `batch` (its last one); answers the segment number.
    u32 addSegment(u32 batch, u16 firstVertex, u16 endVertex, u32 firstIndex, u32 endIndex);
    // Records which draw made segment `segment`; unknown numbers are ignored.
    void setSegmentCompileInfo(u32 segment, const SCompileInfo& info);

    u32 getBatchCount() const { return static_cast<u32>(Batches.size()); }
    const SBatch& getBatch(u32 i) const { return Batches[i]; }
    SBatch& getBatch(u32 i) { return Batches[i]; }
    u32 getSegmentCount() const { return static_cast<u32>(Segments.size()); }
    const SSegment& getSegment(u32 i) const { return Segments[i]; }
    const SSegmentInfo& getSegmentInfo(u32 i) const { return Infos[i]; }

private:
    core::vector<SBatch> Batches;
    core::vector<SSegment> Segments;
    core::vector<SSegmentInfo> Infos;
};

// The compile data of the GL drivers: the mesh the compiled batches go to and the buffer sizes
// the compilation wants (0 keeps the configured size).
class CBatchListCompileData : public video::IVideoDriver::ICompileData
{
public:
    explicit CBatchListCompileData(CBatchMesh* mesh, u32 vertexBytes = 0, u32 indexBytes = 0)
        : Mesh(mesh), VertexBytes(vertexBytes), IndexBytes(indexBytes)
    {
    }
    CBatchMesh* Mesh;
    u32 VertexBytes;
    u32 IndexBytes;
};
} // namespace scene
} // namespace ostrel
