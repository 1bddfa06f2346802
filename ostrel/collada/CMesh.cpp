/*
 * Builds meshes and mesh buffers that read their vertices and indices in place from a loaded scene
 * file, checking records, streams and indices against the file's bounds before a driver may read
 * them. CMesh reads a geometry record and then builds one CMeshBuffer per 40-byte buffer record.
 * Each buffer fills driver component arrays through readStreams and then readIndices. One refused
 * buffer leaves the whole mesh invalid, and create then returns null. Streams come either from a
 * packed record, where all streams share one stride, or from separate source records, and the
 * accessors hand out float values straight from file memory, falling back to zero vectors.
 */
#include "ostrel/collada/CMesh.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstdint>
#include <cstring>
#include <string>

namespace ostrel
{
namespace collada
{
namespace
{
// Mesh record fields.
enum : u32
{
    MeshPacked = 0,
    MeshVertexCount = 4,
    MeshSources = 8,
    MeshBufferCount = 12,
    MeshBox = 20,
    // Sizes in bytes of one buffer record, one separate source record and the packed vertex
    // record.
    BufferRecordSize = 40,
    SourceRecordSize = 20,
    PackedRecordSize = 40
};

enum E_STREAM
{
    // This order indexes StreamIndexField, StreamComponents and StreamNames, and also the
    // components, scales and offsets arrays in readStreams.
    ES_POSITION,
    ES_NORMAL,
    ES_COLOR,
    ES_TEXCOORD0,
    ES_TEXCOORD1,
    ES_COUNT
};

// Byte of the buffer record holding each stream's source index, and the stream's value count.
const u32 StreamIndexField[ES_COUNT] = {12, 13, 20, 16, 17};
const u32 StreamComponents[ES_COUNT] = {3, 3, 4, 2, 2};
const char* const StreamNames[ES_COUNT] = {"position", "normal", "colour", "texture coordinate",
                                           "second texture coordinate"};

// Bytes of one value of a driver component type; 0 for a type the driver does not take.
u32 componentBytes(s32 type)
{
    // Only these five types pass; a 0 makes readStreams refuse the stream.
    switch (type)
    {
    case video::EVAT_BYTE:
    case video::EVAT_UBYTE:
        return 1;
    case video::EVAT_SHORT:
    case video::EVAT_USHORT:
        return 2;
    case video::EVAT_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// Logs the reason with the mesh name at error level; callers then return false or leave Valid
// false.
void refuse(const char* meshName, const std::string& why)
{
    os::Printer::log((std::string("Scene-file mesh refused: ") + why).c_str(), meshName, ELL_ERROR);
}

void* addressOf(const res::Ref& ref)
{
    // Points into the loaded file bytes. The const is cast away so the driver component arrays,
    // whose set takes a non-const pointer, can hold it, and writes through them change the loaded
    // image.
    return const_cast<u8*>(ref.file->data()) + ref.offset;
}

const core::vector3d<f32> ZeroVector3(0, 0, 0);
const core::vector2d<f32> ZeroVector2(0, 0);
// Shared fallback targets for the non-const accessors. Each fallback call resets them to zero, so
// a reference from one call is overwritten by the next.
core::vector3d<f32> ScratchVector3;
core::vector2d<f32> ScratchVector2;
} // namespace

void IMesh::setTransform(video::IVideoDriver* driver, const core::matrix4& matrix)
{
    // A null driver is ignored.
    if (driver) driver->setTransform(video::ETS_WORLD, matrix);
}

CMeshBuffer::CMeshBuffer(const res::Ref& buffer, const res::Ref& mesh, const char* meshName)
    : Record(buffer), VertexCount(0), VertexChangedID(1), IndexChangedID(1), VertexHint(scene::EHM_NEVER),
      IndexHint(scene::EHM_NEVER), PrimitiveKind(0), IndexCount(0), Indices(nullptr), IndexStart(0),
      IndexEnd(0), Valid(false)
{
    // Every stream starts with a null pointer and its usual type and stride, so a stream the
    // buffer does not name stays empty. The zeroed scales and offsets are filled only for
    // quantised streams.
    Arrays.Position.set(video::EVAT_FLOAT, nullptr, 12);
    Arrays.Normal.set(video::EVAT_FLOAT, nullptr, 12);
    for (video::S3DVertexComponentArrays::STexCoordComponent& set : Arrays.TexCoord)
    {
        set.set(video::EVAT_FLOAT, nullptr, 8);
        std::memset(set.Scale, 0, sizeof(set.Scale));
        std::memset(set.Offset, 0, sizeof(set.Offset));
    }
    Arrays.Color.set(video::EVAT_UBYTE, nullptr, 4);
    Arrays.ExtraA.set(video::EVAT_UBYTE, nullptr, 4);
    Arrays.ExtraB.set(video::EVAT_FLOAT, nullptr, 4);
    Arrays.ExtraC.set(video::EVAT_UBYTE, nullptr, 1);
    std::memset(Arrays.PositionScale, 0, sizeof(Arrays.PositionScale));
    std::memset(Arrays.PositionOffset, 0, sizeof(Arrays.PositionOffset));

    // The buffer record needs 40 bytes and the mesh record 44, through the end of its six box
    // floats, before any field is read.
    if (!buffer.has(0, BufferRecordSize) || !mesh.has(0, MeshBox + 24))
    {
        refuse(meshName, "a buffer record lies outside the file");
        return;
    }
    PrimitiveKind = buffer.u32At(0);
    // Kinds 0 to 4 match the five entries of getPrimitiveType's table.
    if (PrimitiveKind > 4)
    {
        refuse(meshName, "unknown primitive kind " + std::to_string(PrimitiveKind));
        return;
    }
    // readIndices runs only after readStreams succeeds, because it checks the vertex range against
    // the VertexCount that readStreams sets.
    Valid = readStreams(buffer, mesh, meshName) && readIndices(buffer, meshName);
}

bool CMeshBuffer::readStreams(const res::Ref& buffer, const res::Ref& mesh, const char* meshName)
{
    // A nonzero first word selects the packed layout, in which the ref at MeshSources leads to the
    // packed record instead of an array of 20-byte source records.
    const bool packed = mesh.u32At(MeshPacked) != 0;
    const res::Ref sources = mesh.refAt(MeshSources);
    const res::Ref packedRecord = packed ? sources : res::Ref();
    if (packed && !packedRecord.has(0, PackedRecordSize))
    {
        refuse(meshName, "the packed vertex record lies outside the file");
        return false;
    }
    // Packed record layout: stride at 0, per-source offset table at 8, type table at 16,
    // quantisation table at 32, first vertex at 36.
    const u32 packedStride = packed ? packedRecord.u32At(0) : 0;
    const res::Ref firstVertex = packed ? packedRecord.refAt(36) : res::Ref();

    video::S3DVertexComponentArrays::SComponent* components[ES_COUNT] = {
        &Arrays.Position, &Arrays.Normal, &Arrays.Color, &Arrays.TexCoord[0], &Arrays.TexCoord[1]};
    // Six quantisation floats per stream: three scales, then three offsets.
    f32* scales[ES_COUNT] = {Arrays.PositionScale, nullptr, nullptr, Arrays.TexCoord[0].Scale,
                             Arrays.TexCoord[1].Scale};
    f32* offsets[ES_COUNT] = {Arrays.PositionOffset, nullptr, nullptr, Arrays.TexCoord[0].Offset,
                              Arrays.TexCoord[1].Offset};
    res::Ref data[ES_COUNT];
    // All five components take the shared stride, even those that keep a null pointer.
    if (packed)
        for (video::S3DVertexComponentArrays::SComponent* c : components)
            c->Stride = packedStride;

    // Source bytes are read signed, so 0xFF (-1) marks a stream as absent; the position stream
    // must be present.
    const s8 positionSource = static_cast<s8>(buffer.u8At(StreamIndexField[ES_POSITION]));
    if (positionSource < 0)
    {
        refuse(meshName, "a buffer without positions");
        return false;
    }
    if (packed)
        VertexCount = mesh.u32At(MeshVertexCount);
    else
    {
        const res::Ref source = sources.element(static_cast<u32>(positionSource), SourceRecordSize);
        // The source record holds its value count at 8, three per position, so 36 values give 12
        // vertices. A source outside the file gives 0 here and is refused in the loop below.
        VertexCount = source ? source.u32At(8) / 3 : 0;
    }

    for (u32 s = 0; s < ES_COUNT; ++s)
    {
        const s8 index = static_cast<s8>(buffer.u8At(StreamIndexField[s]));
        if (index == -1) continue;
        const std::string stream = StreamNames[s];
        if (index < 0)
        {
            refuse(meshName, "the " + stream + " stream names source " + std::to_string(index));
            return false;
        }
        const u32 source = static_cast<u32>(index);
        s32 type;
        f32 sourceQuantisation[6] = {1, 1, 1, 0, 0, 0};
        bool quantisationFound = false;
        if (packed)
        {
            // Each table holds one 4-byte entry per source. An entry outside the file yields a
            // null ref, which the check below refuses.
            const res::Ref offset = packedRecord.refAt(8).element(source, 4);
            const res::Ref typeField = packedRecord.refAt(16).element(source, 4);
            if (!offset || !typeField || !firstVertex)
            {
                refuse(meshName, "the " + stream + " stream names source " + std::to_string(index) +
                                     ", which the packed vertex tables do not hold");
                return false;
            }
            type = typeField.s32At(0);
            // The stream starts at its byte offset within the first vertex, so every stream is
            // interleaved at packedStride.
            data[s] = firstVertex.at(offset.u32At(0));
            const res::Ref table = packedRecord.refAt(32).element(source, 4);
            const res::Ref values = table ? table.refAt(0) : res::Ref();
            // The six floats are taken only when the whole 24-byte block lies in the file.
            // Otherwise the identity defaults stay and quantisationFound remains false.
            if (values.has(0, 24))
            {
                for (u32 k = 0; k < 6; ++k)
                    sourceQuantisation[k] = values.f32At(4 * k);
                quantisationFound = true;
            }
        }
        else
        {
            const res::Ref record = sources.element(source, SourceRecordSize);
            if (!record)
            {
                refuse(meshName, "the " + stream + " stream names source " + std::to_string(index) +
                                     ", which lies outside the file");
                return false;
            }
            type = record.s32At(0);
            data[s] = record.refAt(12);
        }
        const u32 bytes = componentBytes(type);
        if (!bytes)
        {
            refuse(meshName, "the " + stream + " stream has component type " + std::to_string(type));
            return false;
        }
        // A separate stream holds its values back to back. For the usual types (float positions,
        // normals and coordinates, byte colours) that is the default stride; a stream of another type
        // (short positions, float colours) steps by its own value size, not by the default's.
        const u32 stride = packed ? packedStride : StreamComponents[s] * bytes;
        // Every vertex the driver may read must lie inside the image.
        const u64 extent =
            VertexCount ? static_cast<u64>(VertexCount - 1) * stride + StreamComponents[s] * bytes : 0;
        // Example: 10 float positions at the separate stride 12 need 9*12+12 = 120 bytes, and at a
        // packed stride of 32 they need 9*32+12 = 300. An extent beyond 32 bits is refused because
        // has takes a u32, and zero vertices need no bytes but still a non-null ref.
        if (!data[s] || extent > 0xFFFFFFFFull || !data[s].has(0, static_cast<u32>(extent)))
        {
            refuse(meshName, "the " + stream + " stream holds fewer than " + std::to_string(VertexCount) +
                                 " vertices inside the file");
            return false;
        }
        // The driver and the accessors read whole values in place: a stream must start and step on its
        // values' alignment, as every well-formed file lays them out.
        void* start = addressOf(data[s]);
        // A packed stride must also be a multiple of every stream's value size; a stride of 30
        // refuses a float stream.
        if (reinterpret_cast<uintptr_t>(start) % bytes != 0 || stride % bytes != 0)
        {
            refuse(meshName, "the " + stream + " stream is not aligned to its " + std::to_string(bytes) +
                                 "-byte values");
            return false;
        }
        components[s]->set(static_cast<u32>(type), start, stride);
        // Only short positions and byte or short texture coordinates count as quantised. Normals
        // and colours have no scale arrays, so they never enter the branch below.
        const bool quantised = (s == ES_POSITION && type == video::EVAT_SHORT) ||
                               ((s == ES_TEXCOORD0 || s == ES_TEXCOORD1) &&
                                (type == video::EVAT_BYTE || type == video::EVAT_SHORT));
        if (quantised && scales[s])
        {
            if (packed && !quantisationFound)
            {
                refuse(meshName, "the " + stream + " stream has no quantisation inside the file");
                return false;
            }
            // Unpacked quantised streams carry no table: their values are taken as they stand.
            for (u32 k = 0; k < 3; ++k)
            {
                // For an unpacked stream these are the defaults: scales 1,1,1 and offsets 0,0,0.
                scales[s][k] = sourceQuantisation[k];
                offsets[s][k] = sourceQuantisation[3 + k];
            }
        }
    }
    return true;
}

bool CMeshBuffer::readIndices(const res::Ref& buffer, const char* meshName)
{
    // Index count at 24, index ref at 28, and the vertex range as signed 16-bit values at 32 and
    // 34.
    const u32 count = buffer.u32At(24);
    const s32 lowest = static_cast<s16>(buffer.u16At(32));
    const s32 highest = static_cast<s16>(buffer.u16At(34));
    const res::Ref indices = buffer.refAt(28);
    // The 0x7FFFFFFF limit keeps count*2 within a u32. Without it, 0x80000000 indices would wrap
    // to 0 bytes and pass the bounds check.
    if (count > 0 && (!indices || count > 0x7FFFFFFFu || !indices.has(0, count * 2)))
    {
        refuse(meshName, std::to_string(count) + " indices do not lie inside the file");
        return false;
    }
    if (count > 0 && reinterpret_cast<uintptr_t>(addressOf(indices)) % 2 != 0)
    {
        refuse(meshName, "the index array is not aligned to its 2-byte values");
        return false;
    }
    // Requires lowest <= highest < VertexCount, so any index inside the range names an existing
    // vertex. With VertexCount 0, any index count is refused.
    if (count > 0 && (lowest < 0 || highest < lowest || static_cast<u32>(highest) >= VertexCount))
    {
        refuse(meshName, "the vertex range " + std::to_string(lowest) + " to " + std::to_string(highest) +
                             " does not lie within the " + std::to_string(VertexCount) + " vertices");
        return false;
    }
    for (u32 i = 0; i < count; ++i)
    {
        // Indices are unsigned 16-bit, while highest is at most 32767, so any index above that
        // fails.
        const s32 value = indices.u16At(2 * i);
        if (value < lowest || value > highest)
        {
            refuse(meshName, "index " + std::to_string(value) + " lies outside the vertex range " +
                                 std::to_string(lowest) + " to " + std::to_string(highest));
            return false;
        }
    }
    // With no indices every field is zero and Indices is null. Otherwise IndexEnd is one past
    // highest: the range 4 to 9 gives IndexStart 4 and IndexEnd 10.
    IndexCount = count;
    Indices = count ? static_cast<const u16*>(addressOf(indices)) : nullptr;
    IndexStart = count ? static_cast<u32>(lowest) : 0;
    IndexEnd = count ? static_cast<u32>(highest) + 1 : 0;
    return true;
}

video::E_PRIMITIVE_TYPE CMeshBuffer::getPrimitiveType() const
{
    static const video::E_PRIMITIVE_TYPE types[5] = {video::EPT_TRIANGLES, video::EPT_TRIANGLE_STRIP,
                                                     video::EPT_LINES, video::EPT_LINE_STRIP,
                                                     video::EPT_LINE_LOOP};
    // The constructor refuses kinds above 4, so the fallback applies only to a buffer that was
    // never valid.
    return PrimitiveKind < 5 ? types[PrimitiveKind] : video::EPT_TRIANGLES;
}

namespace
{
template <class T> T* floatStreamValue(const video::S3DVertexComponentArrays::SComponent& c, u32 i, u32 count)
{
    // Only float streams are read in place. A null pointer, another type (including quantised
    // shorts and bytes) or i at or past VertexCount yields null, and callers substitute zero.
    if (!c.Pointer || c.Type != video::EVAT_FLOAT || i >= count) return nullptr;
    return reinterpret_cast<T*>(static_cast<u8*>(c.Pointer) + static_cast<size_t>(i) * c.Stride);
}
} // namespace

const core::vector3d<f32>& CMeshBuffer::getPosition(u32 i) const
{
    const core::vector3d<f32>* p = floatStreamValue<core::vector3d<f32>>(Arrays.Position, i, VertexCount);
    return p ? *p : ZeroVector3;
}

core::vector3d<f32>& CMeshBuffer::getPosition(u32 i)
{
    core::vector3d<f32>* p = floatStreamValue<core::vector3d<f32>>(Arrays.Position, i, VertexCount);
    return p ? *p : (ScratchVector3 = ZeroVector3);
}

const core::vector3d<f32>& CMeshBuffer::getNormal(u32 i) const
{
    const core::vector3d<f32>* p = floatStreamValue<core::vector3d<f32>>(Arrays.Normal, i, VertexCount);
    return p ? *p : ZeroVector3;
}

core::vector3d<f32>& CMeshBuffer::getNormal(u32 i)
{
    core::vector3d<f32>* p = floatStreamValue<core::vector3d<f32>>(Arrays.Normal, i, VertexCount);
    return p ? *p : (ScratchVector3 = ZeroVector3);
}

// The set argument is ignored, so every call reads the first texture coordinate set.
const core::vector2d<f32>& CMeshBuffer::getTCoords(u32 i, u32) const
{
    const core::vector2d<f32>* p = floatStreamValue<core::vector2d<f32>>(Arrays.TexCoord[0], i, VertexCount);
    return p ? *p : ZeroVector2;
}

core::vector2d<f32>& CMeshBuffer::getTCoords(u32 i, u32)
{
    core::vector2d<f32>* p = floatStreamValue<core::vector2d<f32>>(Arrays.TexCoord[0], i, VertexCount);
    return p ? *p : (ScratchVector2 = ZeroVector2);
}

void CMeshBuffer::setHardwareMappingHint(scene::E_HARDWARE_MAPPING hint, scene::E_BUFFER_TYPE type)
{
    // EBT_VERTEX_AND_INDEX sets both hints; any other type changes neither.
    if (type == scene::EBT_VERTEX || type == scene::EBT_VERTEX_AND_INDEX) VertexHint = hint;
    if (type == scene::EBT_INDEX || type == scene::EBT_VERTEX_AND_INDEX) IndexHint = hint;
}

void CMeshBuffer::setDirty(scene::E_BUFFER_TYPE type)
{
    // Each matching counter, starting from 1, goes up by one; EBT_VERTEX_AND_INDEX bumps both.
    if (type == scene::EBT_VERTEX || type == scene::EBT_VERTEX_AND_INDEX) ++VertexChangedID;
    if (type == scene::EBT_INDEX || type == scene::EBT_VERTEX_AND_INDEX) ++IndexChangedID;
}

CMesh::CMesh(const CColladaDatabase& database, const res::Ref& geometry)
    : IMesh(database, geometry.textAt(0)), Box(-1, -1, -1, 1, 1, 1), Valid(false)
{
    // The geometry's text at 0 is the UID and its mesh ref is at 12. The record must hold 16 bytes
    // and a zero word at 8.
    const res::Ref mesh = geometry.refAt(12);
    if (!geometry.has(0, 16) || geometry.u32At(8) != 0 || !mesh.has(0, MeshBox + 24))
    {
        refuse(UID, "the geometry holds no mesh record inside the file");
        return;
    }
    // The count countAt yields for 40-byte records must equal the raw count stored at that field,
    // or the mesh is refused.
    const u32 count = mesh.countAt(MeshBufferCount, BufferRecordSize);
    if (count != mesh.u32At(MeshBufferCount))
    {
        refuse(UID, "its buffer records do not lie inside the file");
        return;
    }
    const res::Ref records = mesh.arrayAt(MeshBufferCount);
    Buffers.reserve(count);
    for (u32 i = 0; i < count; ++i)
    {
        boost::intrusive_ptr<CMeshBuffer> buffer(
            new CMeshBuffer(records.element(i, BufferRecordSize), mesh, UID));
        // The first refused buffer ends construction. Valid stays false, and the buffers built so
        // far go away with the mesh.
        if (!buffer->isValid()) return;
        // Each buffer's material starts null until setMaterial fills it.
        Buffers.push_back({buffer, nullptr});
    }
    // Six floats from MeshBox replace the default box.
    Box = core::aabbox3df(mesh.f32At(MeshBox), mesh.f32At(MeshBox + 4), mesh.f32At(MeshBox + 8),
                          mesh.f32At(MeshBox + 12), mesh.f32At(MeshBox + 16), mesh.f32At(MeshBox + 20));
    Valid = true;
}

CMesh::CMesh(const CMesh& other)
    : IMesh(other.Database, other.UID), Buffers(other.Buffers), Box(other.Box), Valid(other.Valid)
{
}

boost::intrusive_ptr<CMesh> CMesh::create(const CColladaDatabase& database, const res::Ref& geometry)
{
    boost::intrusive_ptr<CMesh> mesh(new CMesh(database, geometry));
    // Callers of create get either a fully read mesh or null.
    return mesh->isValid() ? mesh : nullptr;
}

boost::intrusive_ptr<scene::IMesh> CMesh::clone() const
{
    return new CMesh(*this);
}

boost::intrusive_ptr<scene::IMeshBuffer> CMesh::getMeshBuffer(u32 index) const
{
    // An index past the buffer count yields null, as in getMaterial.
    return index < Buffers.size() ? Buffers[index].Buffer : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CMesh::getMaterial(u32 index) const
{
    return index < Buffers.size() ? Buffers[index].Material : nullptr;
}

void CMesh::setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (index < Buffers.size()) Buffers[index].Material = material;
}
} // namespace collada
} // namespace ostrel
