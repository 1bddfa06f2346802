/*
 * Gathers geometry from several draws into one interleaved vertex block and one 16-bit
 * triangle-list index block, so it can be drawn at once. Mask picks the vertex components, and
 * layout() derives their offsets, VertexSize and the Arrays that describe the block; position is
 * always present. Appended vertices are baked: transformed by the driver's current world matrix,
 * given the material's diffuse colour when they have none, and passed through its texture matrix.
 * Appended indices are rebased onto the current vertex count, with strips and fans unrolled into
 * triangles, so a draw's indices go in before its vertices. commitMaterialChanges changes the
 * layout and discards the contents.
 */
#include "ostrel/scene/CBatchBuffer.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>

namespace ostrel
{
namespace scene
{
namespace
{
using video::S3DVertexComponentArrays;

// The mask bit of each texture set, indexed by set.
const u32 TexCoordBits[2] = {video::EVAM_TEXCOORD0, video::EVAM_TEXCOORD1};

// Reads vector i of a strided component, using memcpy so any alignment works. Floats are taken as
// stored. Shorts use the per-axis scale and offset when a scale is given, otherwise they are
// multiplied by norm: 16384 at norm 1/32767 gives about 0.5. Signed bytes are multiplied by norm,
// and any other type gives zero.
core::vector3d<f32> readVector(const S3DVertexComponentArrays::SComponent& c, u32 i, const f32* scale,
                               const f32* offset, f32 norm)
{
    const u8* p = static_cast<const u8*>(c.Pointer) + static_cast<size_t>(i) * c.Stride;
    f32 v[3] = {0.f, 0.f, 0.f};
    switch (c.Type)
    {
    case video::EVAT_FLOAT:
        std::memcpy(v, p, sizeof(v));
        return core::vector3d<f32>(v[0], v[1], v[2]);
    case video::EVAT_SHORT:
        for (int k = 0; k < 3; ++k)
        {
            s16 s;
            std::memcpy(&s, p + 2 * k, 2);
            v[k] = scale ? s * scale[k] + offset[k] : s * norm;
        }
        break;
    case video::EVAT_BYTE:
        for (int k = 0; k < 3; ++k)
            v[k] = static_cast<s8>(p[k]) * norm;
        break;
    default:
        break;
    }
    return core::vector3d<f32>(v[0], v[1], v[2]);
}

// Shared vectors returned by the accessors when a component is absent, so they can always give a
// reference; anything written to one is seen by every later such call.
core::vector3d<f32>& noVector3()
{
    static core::vector3d<f32> none;
    return none;
}
core::vector2d<f32>& noVector2()
{
    static core::vector2d<f32> none;
    return none;
}
} // namespace

// Starts with positions only, 12 bytes each, and no storage, so Arrays holds null pointers until
// setVertexBuffer.
CBatchBuffer::CBatchBuffer(video::IVideoDriver* driver)
    : Driver(driver), Mask(video::EVAM_POSITION), VertexSize(12), VertexStart(nullptr), VertexWrite(nullptr),
      VertexEnd(nullptr), IndexStart(nullptr), IndexWrite(nullptr), IndexEnd(nullptr), OwnsVertices(false),
      OwnsIndices(false), VertexChangedId(0), Hint(EHM_NEVER)
{
    layout();
}

// Only the used part is copied. Both blocks are owned and sized to the source's contents, so the
// copy starts full, with no free space; its change id and hint start afresh.
CBatchBuffer::CBatchBuffer(const CBatchBuffer* source)
    : Driver(source->Driver), Mask(source->Mask), VertexSize(source->VertexSize), VertexStart(nullptr),
      VertexWrite(nullptr), VertexEnd(nullptr), IndexStart(nullptr), IndexWrite(nullptr), IndexEnd(nullptr),
      OwnsVertices(false), OwnsIndices(false), VertexChangedId(0), Hint(EHM_NEVER)
{
    if (source->Material) Material = source->Material->clone();
    const u32 vertexBytes = static_cast<u32>(source->VertexWrite - source->VertexStart);
    const u32 indexBytes = source->getIndexCount() * 2;
    setVertexBuffer(nullptr, vertexBytes, true, false);
    setIndexBuffer(nullptr, indexBytes, true, false);
    if (vertexBytes) std::memcpy(VertexStart, source->VertexStart, vertexBytes);
    if (indexBytes) std::memcpy(IndexStart, source->IndexStart, indexBytes);
    VertexWrite = VertexStart + vertexBytes;
    IndexWrite = IndexStart + indexBytes / 2;
}

CBatchBuffer::~CBatchBuffer()
{
    if (OwnsVertices) delete[] VertexStart;
    if (OwnsIndices) delete[] IndexStart;
}

void CBatchBuffer::layout()
{
    // Position, normal, colour, then texture sets 0 and 1; the batch draws two sets at most.
    Arrays = S3DVertexComponentArrays();
    u32 offset = 0;
    u8* base = VertexStart;
    // Each component enabled in Mask is placed at the running offset, in fixed order; disabled
    // ones keep a null pointer. Position, colour and texture set 0 land at 0, 12 and 16, for a
    // VertexSize of 24. The pointers are absolute, so every buffer change runs this again.
    auto place = [&](S3DVertexComponentArrays::SComponent& c, u32 bit, u32 type, u32 bytes)
    {
        if (!(Mask & bit)) return;
        c.Type = type;
        c.Pointer = base ? base + offset : nullptr;
        offset += bytes;
    };
    place(Arrays.Position, video::EVAM_POSITION, video::EVAT_FLOAT, 12);
    place(Arrays.Normal, video::EVAM_NORMAL, video::EVAT_FLOAT, 12);
    place(Arrays.Color, video::EVAM_COLOR, video::EVAT_UBYTE, 4);
    for (u32 set = 0; set < 2; ++set)
        place(Arrays.TexCoord[set], TexCoordBits[set], video::EVAT_FLOAT, 8);
    // A mask with nothing placed still gives 12, the size of a position.
    VertexSize = offset ? offset : 12;
    // The components are interleaved, so all share VertexSize as their stride.
    Arrays.Position.Stride = Arrays.Normal.Stride = Arrays.Color.Stride = VertexSize;
    Arrays.TexCoord[0].Stride = Arrays.TexCoord[1].Stride = VertexSize;
}

void CBatchBuffer::commitMaterialChanges(u32 mask)
{
    // Position is forced on, and bits outside the five handled are dropped: normals alone give
    // position plus normal, 24 bytes.
    Mask = (mask | video::EVAM_POSITION) & (video::EVAM_POSITION | video::EVAM_NORMAL | video::EVAM_COLOR |
                                            video::EVAM_TEXCOORD0 | video::EVAM_TEXCOORD1);
    // Stored vertices have the old layout, so both blocks are emptied.
    VertexWrite = VertexStart;
    IndexWrite = IndexStart;
    layout();
}

void CBatchBuffer::setVertexBuffer(void* memory, u32 bytes, bool own, bool keepContents)
{
    // Given memory is used as is, and own then means it is later freed with delete[], so it must
    // come from new u8[]. With no memory and own set, an owned block of the same size is reused,
    // otherwise a new one is allocated. With neither, the buffer is detached.
    u8* fresh = static_cast<u8*>(memory);
    if (!fresh && own && bytes)
        fresh =
            (OwnsVertices && VertexStart && getVertexBufferBytes() == bytes) ? VertexStart : new u8[bytes];
    const u32 used = static_cast<u32>(VertexWrite - VertexStart);
    // keepContents copies the used bytes, cut to the new size when that is smaller.
    if (keepContents && fresh != VertexStart && fresh && used)
        std::memcpy(fresh, VertexStart, used < bytes ? used : bytes);
    // The old block is freed only when owned and not reused.
    if (OwnsVertices && VertexStart && VertexStart != fresh) delete[] VertexStart;
    OwnsVertices = own && fresh;
    VertexStart = fresh;
    VertexEnd = fresh ? fresh + bytes : nullptr;
    VertexWrite = (keepContents && fresh) ? fresh + (used < bytes ? used : bytes) : fresh;
    layout();
}

void CBatchBuffer::setIndexBuffer(void* memory, u32 bytes, bool own, bool keepContents)
{
    // Allocation rounds bytes up to whole indices, so 7 bytes give 4, while external memory of 7
    // bytes holds only 3.
    const u32 count = (bytes + 1) / 2;
    u16* fresh = static_cast<u16*>(memory);
    if (!fresh && own && count)
        fresh = (OwnsIndices && IndexStart && static_cast<u32>(IndexEnd - IndexStart) == count)
                    ? IndexStart
                    : new u16[count];
    const u32 used = getIndexCount();
    if (keepContents && fresh != IndexStart && fresh && used)
        std::memcpy(fresh, IndexStart, 2 * (used < count ? used : count));
    if (OwnsIndices && IndexStart && IndexStart != fresh) delete[] IndexStart;
    OwnsIndices = own && fresh;
    IndexStart = fresh;
    // Memory from outside may be odd-sized; only whole indices count.
    IndexEnd = fresh ? fresh + (memory ? bytes / 2 : count) : nullptr;
    IndexWrite = (keepContents && fresh) ? fresh + (used < count ? used : count) : fresh;
}

void CBatchBuffer::rewind()
{
    // Storage and layout stay; only the write positions return to the start.
    VertexWrite = VertexStart;
    IndexWrite = IndexStart;
}

u32 CBatchBuffer::append(const u16* indices, u16 vertexStart, u32 primitiveCount,
                         video::E_PRIMITIVE_TYPE type)
{
    // Returns the index count before the call, also when nothing is added: an unbatchable type,
    // null indices or too little room. The output is always a triangle list, so each primitive
    // needs room for three indices.
    const u32 first = getIndexCount();
    if (!canBatch(type) || !indices || 3 * primitiveCount > getFreeIndices()) return first;
    // Vertices appended next start at getVertexCount(), so each index is shifted by that minus
    // vertexStart: with 100 stored vertices and vertexStart 20, index 25 becomes 105.
    const s32 rebase = static_cast<s32>(getVertexCount()) - vertexStart;
    u16* out = IndexWrite;
    auto at = [&](u32 i) { return static_cast<u16>(indices[i] + rebase); };
    if (type == video::EPT_TRIANGLES)
    {
        // With no shift, a list is copied directly at 6 bytes per triangle.
        if (rebase == 0)
            std::memcpy(out, indices, 6 * static_cast<size_t>(primitiveCount));
        else
            for (u32 i = 0; i < 3 * primitiveCount; ++i)
                out[i] = at(i);
    }
    else if (type == video::EPT_TRIANGLE_STRIP)
    {
        // Triangle i of a strip uses vertices i, i+1 and i+2; for i = 1 the swap gives 2, 1, 3.
        for (u32 i = 0; i < primitiveCount; ++i)
        {
            // Every other triangle of a strip turns the other way; swapping keeps the winding.
            const bool odd = (i & 1) != 0;
            out[3 * i] = at(odd ? i + 1 : i);
            out[3 * i + 1] = at(odd ? i : i + 1);
            out[3 * i + 2] = at(i + 2);
        }
    }
    else
    {
        // Any other accepted type is unrolled as a fan, where every triangle shares vertex 0: the
        // second triangle is 0, 2, 3.
        for (u32 i = 0; i < primitiveCount; ++i)
        {
            out[3 * i] = at(0);
            out[3 * i + 1] = at(i + 1);
            out[3 * i + 2] = at(i + 2);
        }
    }
    IndexWrite += 3 * primitiveCount;
    return first;
}

u32 CBatchBuffer::append(const video::S3DVertexComponentArrays& arrays, u16 vertexStart, u16 vertexEnd)
{
    // Returns the vertex index where the range starts, also when nothing is copied: an empty
    // range, or one larger than the free bytes. For example, 10..20 at 24 bytes each needs 240.
    const u32 first = getVertexCount();
    if (vertexEnd <= vertexStart ||
        static_cast<u32>(vertexEnd - vertexStart) * VertexSize > getFreeVertexBytes())
        return first;
    overwrite(arrays, vertexStart, vertexEnd, VertexWrite);
    VertexWrite += static_cast<size_t>(vertexEnd - vertexStart) * VertexSize;
    return first;
}

void CBatchBuffer::overwrite(const video::S3DVertexComponentArrays& arrays, u32 start, u32 end,
                             u8* destination)
{
    static core::CMatrix4<f32> identity;
    // The world matrix in force at call time is baked in, so it must be set before appending; an
    // identity matrix skips the transform.
    const core::CMatrix4<f32>& world = Driver ? Driver->getTransform(video::ETS_WORLD) : identity;
    const bool worldIdentity = world.getDefinitelyIdentityMatrix() || world.isIdentity();

    // Opaque white, unless the material gives a diffuse colour, fills vertices that have no
    // colours. A parameter id of 0xffff is not looked up.
    video::SColor colour(255, 255, 255, 255);
    core::CMatrix4<f32> textureMatrix;
    bool textureIdentity = true;
    if (Material)
    {
        const boost::intrusive_ptr<video::CMaterialRenderer>& renderer = Material->getMaterialRenderer();
        const u16 diffuse = renderer->getParameterID(video::ESPT_DIFFUSE_COLOR, 0);
        if (diffuse != 0xffff) Material->getParameter(diffuse, 0, colour);
        const u16 matrix = renderer->getParameterID(video::ESPT_TEXTURE_MATRIX, 0);
        if (matrix != 0xffff && Material->getParameter(matrix, 0, textureMatrix))
            textureIdentity = textureMatrix.isIdentity();
    }

    for (u32 i = start; i < end; ++i, destination += VertexSize)
    {
        u8* out = destination;
        // Position
        core::vector3d<f32> p =
            readVector(arrays.Position, i, arrays.PositionScale, arrays.PositionOffset, 1.f);
        if (!worldIdentity) world.transformVect(p);
        std::memcpy(out, &p.X, 12);
        out += 12;
        if (Mask & video::EVAM_NORMAL)
        {
            core::vector3d<f32> n;
            if (arrays.Normal.Pointer)
            {
                // Byte normals are scaled by 1/127 and others by 1/32767; float normals ignore the
                // factor.
                const f32 norm = arrays.Normal.Type == video::EVAT_BYTE ? 1.f / 127.f : 1.f / 32767.f;
                n = readVector(arrays.Normal, i, nullptr, nullptr, norm);
                // Normals are only rotated, so the world translation does not shift directions.
                if (!worldIdentity) world.rotateVect(n);
            }
            // Without source normals a zero vector is written, so later components keep their
            // offsets.
            std::memcpy(out, &n.X, 12);
            out += 12;
        }
        if (Mask & video::EVAM_COLOR)
        {
            if (arrays.Color.Pointer)
                std::memcpy(out,
                            static_cast<const u8*>(arrays.Color.Pointer) +
                                static_cast<size_t>(i) * arrays.Color.Stride,
                            4);
            else
                std::memcpy(out, &colour, 4);
            out += 4;
        }
        for (u32 set = 0; set < 2; ++set)
        {
            if (!(Mask & TexCoordBits[set])) continue;
            const S3DVertexComponentArrays::STexCoordComponent& c = arrays.TexCoord[set];
            // Texture coordinates that are missing, or neither float nor short, are written as 0,
            // 0.
            f32 uv[2] = {0.f, 0.f};
            if (c.Pointer)
            {
                const u8* src = static_cast<const u8*>(c.Pointer) + static_cast<size_t>(i) * c.Stride;
                if (c.Type == video::EVAT_FLOAT)
                    std::memcpy(uv, src, 8);
                else if (c.Type == video::EVAT_SHORT)
                    for (int k = 0; k < 2; ++k)
                    {
                        s16 s;
                        std::memcpy(&s, src + 2 * k, 2);
                        uv[k] = s * c.Scale[k] + c.Offset[k];
                    }
                if (!textureIdentity)
                {
                    // A texture matrix keeps its 2D translation in elements 8 and 9, as the driver
                    // loads it for unbatched draws and as animated texture matrices are written.
                    const f32 u = uv[0], v = uv[1];
                    // A matrix scaling by 2 with a translation of 0.5 maps u = 0.25 to 1.0.
                    uv[0] = textureMatrix[0] * u + textureMatrix[4] * v + textureMatrix[8];
                    uv[1] = textureMatrix[1] * u + textureMatrix[5] * v + textureMatrix[9];
                }
            }
            std::memcpy(out, uv, 8);
            out += 8;
        }
    }
}

const core::vector3d<f32>& CBatchBuffer::getPosition(u32 i) const
{
    return const_cast<CBatchBuffer*>(this)->getPosition(i);
}
core::vector3d<f32>& CBatchBuffer::getPosition(u32 i)
{
    // The index is not checked, so callers keep i below the vertex count; the const forms forward
    // here.
    return Arrays.Position.Pointer
               ? *reinterpret_cast<core::vector3d<f32>*>(static_cast<u8*>(Arrays.Position.Pointer) +
                                                         static_cast<size_t>(i) * VertexSize)
               : noVector3();
}
const core::vector3d<f32>& CBatchBuffer::getNormal(u32 i) const
{
    return const_cast<CBatchBuffer*>(this)->getNormal(i);
}
core::vector3d<f32>& CBatchBuffer::getNormal(u32 i)
{
    return (Mask & video::EVAM_NORMAL) && Arrays.Normal.Pointer
               ? *reinterpret_cast<core::vector3d<f32>*>(static_cast<u8*>(Arrays.Normal.Pointer) +
                                                         static_cast<size_t>(i) * VertexSize)
               : noVector3();
}
const core::vector2d<f32>& CBatchBuffer::getTCoords(u32 i, u32 set) const
{
    return const_cast<CBatchBuffer*>(this)->getTCoords(i, set);
}
core::vector2d<f32>& CBatchBuffer::getTCoords(u32 i, u32 set)
{
    // A set past 1, a set switched off in Mask, or no storage gives the shared empty vector.
    return set < 2 && (Mask & TexCoordBits[set]) && Arrays.TexCoord[set].Pointer
               ? *reinterpret_cast<core::vector2d<f32>*>(static_cast<u8*>(Arrays.TexCoord[set].Pointer) +
                                                         static_cast<size_t>(i) * VertexSize)
               : noVector2();
}

void CBatchBuffer::append(const void* componentArrays, u32 vertexCount, const u16* indices, u32 indexCount)
{
    // The vertex range is u16, so at most 65535 vertices fit per call. An index count that is not
    // a multiple of three loses its remainder.
    if (!componentArrays || vertexCount > 0xFFFF) return;
    // Indices first: they are rebased onto the vertex count before the new vertices.
    append(indices, 0, indexCount / 3, video::EPT_TRIANGLES);
    append(*static_cast<const video::S3DVertexComponentArrays*>(componentArrays), 0,
           static_cast<u16>(vertexCount));
}

void CBatchBuffer::append(const IMeshBuffer* other)
{
    // Only component-array vertices with 16-bit indices can be copied; any other buffer is
    // ignored.
    if (!other || other->getVertexType() != video::EVT_COMPONENT_ARRAYS ||
        other->getIndexType() != video::EIT_16BIT || other->getVertexCount() > 0xFFFF)
        return;
    append(other->getVertices(), other->getVertexCount(), static_cast<const u16*>(other->getIndices()),
           other->getIndexCount());
}
} // namespace scene
} // namespace ostrel
