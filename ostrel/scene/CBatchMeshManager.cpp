/*
 * Gathers small draws into one shared CBatchBuffer and, while a compile is open, records each draw
 * as a segment of a CBatchMesh. Callers check accepts before drawing, and drawVertexPrimitiveList
 * then appends indices and vertices. flush gives the filled buffer to the current batch and
 * rewinds it. begin and end bracket a compile: they grow the buffers for it, then restore the
 * earlier sizes and the earlier per-draw vertex limit, so each begin must be matched by one end.
 */
#include "ostrel/scene/CBatchMeshManager.h"
#include "ostrel/video/CCommonGLDriverBase.h"
#include <algorithm>

namespace ostrel
{
namespace scene
{
// A null allocator is replaced by a default one; either way the manager owns it and deletes it in
// the destructor.
CBatchMeshManager::CBatchMeshManager(video::IVideoDriver* driver, Allocator* allocator)
    : Driver(driver), Buffer(new CBatchBuffer(driver)), Alloc(allocator ? allocator : new DefaultAlloc),
      MaxVerticesPerDraw(DefaultMaxVerticesPerDraw), VertexBufferBytes(DefaultVertexBytes),
      IndexBufferBytes(DefaultIndexBytes), CompileData(nullptr), CurrentBatch(-1), LastSegment(-1),
      SavedMaxVerticesPerDraw(DefaultMaxVerticesPerDraw), PendingVertexBytes(0), PendingIndexBytes(0)
{
}

CBatchMeshManager::~CBatchMeshManager()
{
    deallocate(nullptr, nullptr);
    Buffer.reset();
    delete Alloc;
}

void CBatchMeshManager::beginScene()
{
    deallocate(nullptr, nullptr);
    allocate(VertexBufferBytes, IndexBufferBytes);
}

void CBatchMeshManager::allocate(u32 vertexBytes, u32 indexBytes)
{
    if (vertexBytes)
    {
        // Only the vertex size is capped at MaxVertexBytes; a zero size leaves that buffer
        // unallocated.
        if (vertexBytes > MaxVertexBytes) vertexBytes = MaxVertexBytes;
        Buffer->setVertexBuffer(Alloc->allocate(static_cast<int>(vertexBytes)), vertexBytes, false, false);
    }
    if (indexBytes)
        Buffer->setIndexBuffer(Alloc->allocate(static_cast<int>(indexBytes)), indexBytes, false, false);
}

void CBatchMeshManager::deallocate(u32* vertexBytes, u32* indexBytes)
{
    if (vertexBytes) *vertexBytes = Buffer->getVertexBufferBytes();
    // Sizes are reported before the memory is freed, and the index size is rounded down to whole
    // 16-bit indices, so 1001 bytes reports 1000.
    if (indexBytes) *indexBytes = Buffer->getIndexBufferBytes() & ~1u;
    if (void* v = Buffer->getVertexMemory()) Alloc->deallocate(v);
    if (void* i = Buffer->getIndexMemory()) Alloc->deallocate(i);
    Buffer->setVertexBuffer(nullptr, 0, false, false);
    Buffer->setIndexBuffer(nullptr, 0, false, false);
}

bool CBatchMeshManager::accepts(u32 vertexCount, u32 primitiveCount, video::E_PRIMITIVE_TYPE type,
                                u32 mask) const
{
    if (!CBatchBuffer::canBatch(type) || vertexCount >= MaxVerticesPerDraw) return false;
    // The layout that the vertices would be written in.
    u32 size = 12;
    if (mask & video::EVAM_NORMAL) size += 12;
    if (mask & video::EVAM_COLOR) size += 4;
    size += ((mask & video::EVAM_TEXCOORD0) ? 8 : 0) + ((mask & video::EVAM_TEXCOORD1) ? 8 : 0);
    // A buffer holding a different attribute layout is judged as if empty: its whole capacity and
    // no vertices. Example: normal plus first texture coordinate gives 12 + 12 + 8 = 32 bytes per
    // vertex, so 100 vertices need 3200 free bytes.
    const u32 freeVertexBytes =
        Buffer->getAttributeMask() == mask ? Buffer->getFreeVertexBytes() : Buffer->getVertexBufferBytes();
    const u32 vertices = Buffer->getAttributeMask() == mask ? Buffer->getVertexCount() : 0;
    const u32 freeIndices =
        Buffer->getAttributeMask() == mask ? Buffer->getFreeIndices() : Buffer->getIndexBufferBytes() / 2;
    // The 65535 cap keeps every vertex reachable by a 16-bit index; each primitive is counted as
    // three indices.
    return vertexCount * size <= freeVertexBytes && vertices + vertexCount <= 65535 &&
           3 * primitiveCount <= freeIndices;
}

void CBatchMeshManager::drawVertexPrimitiveList(const video::S3DVertexComponentArrays& arrays,
                                                const u16* indices, u32 vertexStart, u32 vertexEnd,
                                                u32 primitiveCount, video::E_PRIMITIVE_TYPE type,
                                                video::IBatchBinding* binding)
{
    // Both appends return where the new data starts in the buffer. Example: vertexStart 10 and
    // vertexEnd 14 landing at vertex 100 give the segment vertices 100 to 104.
    const u32 firstIndex = Buffer->append(indices, static_cast<u16>(vertexStart), primitiveCount, type);
    const u32 firstVertex = Buffer->append(arrays, static_cast<u16>(vertexStart), static_cast<u16>(vertexEnd));
    if (!CompileData || !CompileData->Mesh) return;
    CBatchMesh& mesh = *CompileData->Mesh;
    if (CurrentBatch < 0) CurrentBatch = static_cast<s32>(mesh.addBatch());
    const u32 segment =
        mesh.addSegment(static_cast<u32>(CurrentBatch), static_cast<u16>(firstVertex),
                        static_cast<u16>(firstVertex + vertexEnd - vertexStart), firstIndex,
                        firstIndex + 3 * primitiveCount);
    LastSegment = static_cast<s32>(segment);
    if (binding)
    {
        binding->BatchMesh = &mesh;
        binding->Segment = segment;
    }
}

void CBatchMeshManager::flush()
{
    if (CompileData && CompileData->Mesh && CurrentBatch >= 0)
    {
        CBatchMesh::SBatch& batch = CompileData->Mesh->getBatch(static_cast<u32>(CurrentBatch));
        // An empty batch gets no buffer. Otherwise it receives a new CBatchBuffer built from the
        // live one, and the next draw opens a fresh batch.
        if (batch.EndSegment != batch.FirstSegment)
            batch.setBuffer(boost::intrusive_ptr<CBatchBuffer>(new CBatchBuffer(Buffer.get())));
        CurrentBatch = -1;
    }
    Buffer->rewind();
}

void CBatchMeshManager::begin(CBatchListCompileData* data)
{
    CompileData = data;
    CurrentBatch = -1;
    LastSegment = -1;
    u32 vertexBytes = Buffer->getVertexBufferBytes();
    if (data && (data->VertexBytes > vertexBytes || data->IndexBytes > Buffer->getIndexBufferBytes()))
    {
        deallocate(&PendingVertexBytes, &PendingIndexBytes);
        // The old sizes wait in the pending fields so that end can restore them; the compile
        // buffers are at least as large as both the old and the requested sizes.
        allocate(std::max(data->VertexBytes, PendingVertexBytes), std::max(data->IndexBytes, PendingIndexBytes));
        vertexBytes = Buffer->getVertexBufferBytes();
    }
    SavedMaxVerticesPerDraw = MaxVerticesPerDraw;
    // Twelve bytes is the smallest vertex, position only, so during a compile the per-draw limit
    // is whatever the buffer can hold; for example, 65536 bytes gives 5461.
    MaxVerticesPerDraw = vertexBytes / 12;
}

void CBatchMeshManager::end()
{
    if (!CompileData) return;
    flush();
    CompileData = nullptr;
    LastSegment = -1;
    if (PendingVertexBytes || PendingIndexBytes)
    {
        deallocate(nullptr, nullptr);
        allocate(PendingVertexBytes, PendingIndexBytes);
        PendingVertexBytes = PendingIndexBytes = 0;
    }
    // The per-draw limit of ordinary batching comes back whether or not the buffers grew.
    MaxVerticesPerDraw = SavedMaxVerticesPerDraw;
}
} // namespace scene
} // namespace ostrel
