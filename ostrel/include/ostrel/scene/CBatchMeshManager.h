#pragma once
// Owns the shared batch buffer of a GL driver: fresh memory each frame, appends of accepted
// draws, and the rewind after each flush.
#include "ostrel/scene/CBatchBuffer.h"
#include "ostrel/scene/CBatchMesh.h"

namespace ostrel
{
namespace video
{
class IBatchBinding;
}
namespace scene
{
class CBatchMeshManager
{
public:
    class Allocator
    {
    public:
        virtual ~Allocator() {}
        virtual void* allocate(int size) = 0;
        virtual void deallocate(void* memory) = 0;
    };
    class DefaultAlloc : public Allocator
    {
    public:
        void* allocate(int size) override { return new u8[static_cast<size_t>(size)]; }
        void deallocate(void* memory) override { delete[] static_cast<u8*>(memory); }
    };

    enum
    {
        DefaultMaxVerticesPerDraw = 16,
        DefaultVertexBytes = 32768,
        DefaultIndexBytes = 4096,
        MaxVertexBytes = 65535 * 44
    };

    // Takes the allocator (null: array new and delete).
    CBatchMeshManager(video::IVideoDriver* driver, Allocator* allocator);
    ~CBatchMeshManager();
    CBatchMeshManager(const CBatchMeshManager&) = delete;
    CBatchMeshManager& operator=(const CBatchMeshManager&) = delete;

    void beginScene();
    void endScene() {}
    // Whether a draw of that many vertices, primitives and type goes into the batch now.
    bool accepts(u32 vertexCount, u32 primitiveCount, video::E_PRIMITIVE_TYPE type, u32 mask) const;
    // Appends an accepted draw (the driver has checked accepts and set the layout). While
    // compiling the draw becomes a segment of the open batch; a given binding learns where.
    void drawVertexPrimitiveList(const video::S3DVertexComponentArrays& arrays, const u16* indices,
                                 u32 vertexStart, u32 vertexEnd, u32 primitiveCount,
                                 video::E_PRIMITIVE_TYPE type, video::IBatchBinding* binding = nullptr);
    // Rewinds the shared buffer; the memory stays. While compiling, the open batch keeps a copy
    // of what was appended and is closed.
    void flush();

    // Compilation of a batch list into the compile data's mesh.
    void begin(CBatchListCompileData* data);
    void end();
    bool isCompiling() const { return CompileData != nullptr; }
    CBatchListCompileData* getCompileData() const { return CompileData; }
    // The segment the last compiled draw made, -1 when none.
    s32 getLastSegment() const { return LastSegment; }
    bool hasPendingDraw() const { return Buffer->getIndexCount() != 0; }

    void allocate(u32 vertexBytes, u32 indexBytes);
    void deallocate(u32* vertexBytes, u32* indexBytes);

    CBatchBuffer* getBuffer() const { return Buffer.get(); }
    u32 getMaxVerticesPerDraw() const { return MaxVerticesPerDraw; }
    void setMaxVerticesPerDraw(u32 count) { MaxVerticesPerDraw = count; }

private:
    video::IVideoDriver* Driver;
    boost::intrusive_ptr<CBatchBuffer> Buffer;
    Allocator* Alloc;
    u32 MaxVerticesPerDraw;
    u32 VertexBufferBytes;
    u32 IndexBufferBytes;
    CBatchListCompileData* CompileData;
    s32 CurrentBatch;
    s32 LastSegment;
    u32 SavedMaxVerticesPerDraw;
    u32 PendingVertexBytes;
    u32 PendingIndexBytes;
};
} // namespace scene
} // namespace ostrel
