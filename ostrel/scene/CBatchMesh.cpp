/*
 * Records batches as runs of segments. Each batch holds a half-open range [FirstSegment,
 * EndSegment) over the per-segment info list. Each segment keeps its vertex and index ranges, and
 * later receives its compile source, data and node id.
 */
#include "ostrel/scene/CBatchMesh.h"
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace scene
{
u32 CBatchMesh::addBatch()
{
    SBatch batch;
    batch.FirstSegment = static_cast<u16>(Infos.size());
    batch.EndSegment = batch.FirstSegment;
    Batches.push_back(batch);
    return static_cast<u32>(Batches.size() - 1);
}

u32 CBatchMesh::addSegment(u32 batch, u16 firstVertex, u16 endVertex, u32 firstIndex, u32 endIndex)
{
    SBatch& b = Batches[batch];
    // The info stores the owning batch and the segment's position inside it. A batch's range stays
    // contiguous only if all its segments are added before any other batch adds one.
    const SSegmentInfo info = {batch, static_cast<u32>(b.EndSegment - b.FirstSegment)};
    ++b.EndSegment;
    Infos.push_back(info);
    const u32 number = static_cast<u32>(Segments.size());
    const SSegment segment = {number, firstIndex, endIndex, firstVertex, endVertex,
                              true,   nullptr,    nullptr,  -1};
    Segments.push_back(segment);
    return number;
}

void CBatchMesh::setSegmentCompileInfo(u32 segment, const SCompileInfo& info)
{
    // An out-of-range segment is ignored, and a missing node is recorded as id -1.
    if (segment >= Segments.size()) return;
    Segments[segment].Source = info.Source;
    Segments[segment].Data = info.Data;
    Segments[segment].NodeID = info.Node ? info.Node->getID() : -1;
}
} // namespace scene
} // namespace ostrel
