/*
 * Builds a material renderer as one OstrelAlloc block holding the object, techniques, parameter
 * definitions, default value bytes, passes, parameter-id array and name. Techniques point at their
 * passes in the block, and passes point at their slices of the id array. The file also defines
 * per-value-type byte sizes and conversion masks. Its helpers in detail::values keep owned matrix
 * copies and reference counts for pointer-typed values. takeHold runs after value bytes are
 * copied, and release runs before they are dropped, so each value block owns what its pointers
 * reach.
 */
#include "ostrel/video/CMaterialRenderer.h"
#include <cstddef>
#include <new>

namespace ostrel
{
namespace video
{
namespace detail
{
// Bytes per element, indexed in E_SHADER_PARAMETER_VALUE_TYPE order. Matrices, samplers and lights
// store only a pointer.
const u32 SShaderParameterTypeInspection::ValueTypeSize[ESPVT_COUNT] = {
    1, // ubyte
    4,
    8,
    12,
    16, // int .. int4
    4,
    8,
    12,
    16, // float .. float4
    16,
    36,            // float2x2, float3x3
    sizeof(void*), // float4x4: pointer to a matrix
    sizeof(void*),
    sizeof(void*),
    sizeof(void*),
    sizeof(void*),
    sizeof(void*), // samplers: texture pointers
    4,
    16,           // color, colorf
    sizeof(void*) // light pointer
};

namespace
{
constexpr u32 bit(u32 t)
{
    return 1u << t;
}
const u32 IntFloat = bit(ESPVT_INT) | bit(ESPVT_FLOAT);
const u32 Colors = bit(ESPVT_FLOAT4) | bit(ESPVT_COLOR) | bit(ESPVT_COLORF);
} // namespace

// For each value type, a bitmask of the types it accepts. Int and float accept each other. Float4,
// color and colorf accept one another. Every other type accepts only itself.
const u32 SShaderParameterTypeInspection::Convertions[ESPVT_COUNT] = {bit(ESPVT_UBYTE),
                                                                      IntFloat,
                                                                      bit(ESPVT_INT2),
                                                                      bit(ESPVT_INT3),
                                                                      bit(ESPVT_INT4),
                                                                      IntFloat,
                                                                      bit(ESPVT_FLOAT2),
                                                                      bit(ESPVT_FLOAT3),
                                                                      Colors,
                                                                      bit(ESPVT_FLOAT2X2),
                                                                      bit(ESPVT_FLOAT3X3),
                                                                      bit(ESPVT_FLOAT4X4),
                                                                      bit(ESPVT_SAMPLER1D),
                                                                      bit(ESPVT_SAMPLER2D),
                                                                      bit(ESPVT_SAMPLER3D),
                                                                      bit(ESPVT_SAMPLER_CUBE),
                                                                      bit(ESPVT_SAMPLER_RECT),
                                                                      Colors,
                                                                      Colors,
                                                                      bit(ESPVT_LIGHT)};

namespace values
{
void storeReference(u8* p, const IReferenceCounted* object)
{
    // The new object is grabbed before the old one is dropped, so storing the same object again
    // never lets its count fall to zero in between.
    const IReferenceCounted* old = load<const IReferenceCounted*>(p);
    if (object) object->grab();
    store(p, object);
    if (old) old->drop();
}

void storeMatrix(u8* p, const core::matrix4& m)
{
    core::matrix4* stored = load<core::matrix4*>(p);
    // An identity matrix is stored as a null pointer, and any held copy is deleted. Otherwise one
    // matrix is allocated once and then overwritten in place.
    if (m.getDefinitelyIdentityMatrix())
    {
        delete stored;
        store<core::matrix4*>(p, nullptr);
        return;
    }
    if (!stored)
    {
        stored = new core::matrix4(m);
        store(p, stored);
    }
    else
        *stored = m;
}

// The 64 bytes of the matrix are followed by a flag byte that is 1 for an identity matrix.
void matrixBytes(const u8* p, u8 (&bytes)[65])
{
    const core::matrix4& m = matrixAt(p);
    std::memcpy(bytes, m.pointer(), 64);
    bytes[64] = m.getDefinitelyIdentityMatrix() ? 1 : 0;
}

// Run after value bytes have been copied bitwise. Each non-null matrix pointer is replaced by a
// fresh copy, and each sampler or light object is grabbed. Null pointers are skipped.
void takeHold(u8* values, const SShaderParameterDef* defs, u16 count)
{
    for (u16 d = 0; d < count; ++d)
    {
        const SShaderParameterDef& def = defs[d];
        const u32 size = elementSize(def);
        for (u32 i = 0; i < def.ArraySize; ++i)
        {
            u8* p = values + def.Offset + static_cast<size_t>(i) * size;
            if (def.ValueType == ESPVT_FLOAT4X4)
            {
                if (const core::matrix4* m = load<const core::matrix4*>(p)) store(p, new core::matrix4(*m));
            }
            else if (SShaderParameterTypeInspection::isSampler(def.ValueType) || def.ValueType == ESPVT_LIGHT)
            {
                if (const IReferenceCounted* o = load<const IReferenceCounted*>(p)) o->grab();
            }
        }
    }
}

// Deletes the matrices and drops the references, then nulls each slot, so a second release finds
// nothing to free.
void release(u8* values, const SShaderParameterDef* defs, u16 count)
{
    for (u16 d = 0; d < count; ++d)
    {
        const SShaderParameterDef& def = defs[d];
        const u32 size = elementSize(def);
        for (u32 i = 0; i < def.ArraySize; ++i)
        {
            u8* p = values + def.Offset + static_cast<size_t>(i) * size;
            if (def.ValueType == ESPVT_FLOAT4X4)
            {
                delete load<core::matrix4*>(p);
                store<core::matrix4*>(p, nullptr);
            }
            else if (SShaderParameterTypeInspection::isSampler(def.ValueType) || def.ValueType == ESPVT_LIGHT)
            {
                if (const IReferenceCounted* o = load<const IReferenceCounted*>(p)) o->drop();
                store<const IReferenceCounted*>(p, nullptr);
            }
        }
    }
}
} // namespace values
} // namespace detail

namespace
{
size_t alignUp(size_t n)
{
    // Rounds n up to the alignment of std::max_align_t.
    return (n + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
}
} // namespace

boost::intrusive_ptr<CMaterialRenderer>
CMaterialRenderer::allocate(IVideoDriver* driver, u16 id, const char* name,
                            const detail::material_renderer_manager::STechniqueList& techniques,
                            u16 parameterCount, const SShaderParameterDef* const* definitions, u32 valueSize,
                            u16 idCount, const u16* ids)
{
    // The sum of passes over all techniques sizes one shared pass array.
    u32 passCount = 0;
    for (const auto& t : techniques)
        passCount += t.PassCount;
    const size_t nameLength = name ? std::strlen(name) : 0;

    // Each section starts max-aligned after the one before. The u16 id array and the name follow
    // unaligned, with a terminating zero at the end.
    const size_t techniquesAt = alignUp(sizeof(CMaterialRenderer));
    const size_t defsAt = alignUp(techniquesAt + sizeof(STechnique) * techniques.size());
    const size_t valuesAt = alignUp(defsAt + sizeof(SShaderParameterDef) * parameterCount);
    const size_t passesAt = alignUp(valuesAt + valueSize);
    const size_t idsAt = alignUp(passesAt + sizeof(SRenderPass) * passCount);
    const size_t nameAt = idsAt + sizeof(u16) * idCount;
    const size_t total = nameAt + nameLength + 1;

    u8* block = static_cast<u8*>(OstrelAlloc(total, memory::EMH_DEFAULT));
    if (!block) return boost::intrusive_ptr<CMaterialRenderer>();

    CMaterialRenderer* r = new (block) CMaterialRenderer();
    r->Driver = driver;
    r->Id = id;
    r->ParameterCount = parameterCount;
    r->TechniqueCount = static_cast<u8>(techniques.size());
    r->ValueSize = valueSize;
    r->Techniques = reinterpret_cast<STechnique*>(block + techniquesAt);
    r->ParameterDefs = reinterpret_cast<SShaderParameterDef*>(block + defsAt);
    r->Values = block + valuesAt;
    r->Passes = reinterpret_cast<SRenderPass*>(block + passesAt);
    r->PassCount = passCount;
    u16* idArray = reinterpret_cast<u16*>(block + idsAt);
    char* nameCopy = reinterpret_cast<char*>(block + nameAt);
    if (nameLength) std::memcpy(nameCopy, name, nameLength);
    nameCopy[nameLength] = 0;
    r->Name = nameCopy;

    for (u16 i = 0; i < parameterCount; ++i)
        new (&r->ParameterDefs[i]) SShaderParameterDef(*definitions[i]);
    // Zeroed defaults leave every pointer slot null, so takeHold and release skip them.
    std::memset(r->Values, 0, valueSize);
    if (idCount) std::memcpy(idArray, ids, sizeof(u16) * idCount);

    // The pass index and id offset keep running across techniques. For example, techniques of 2
    // and 1 passes use passes 0-1 and 2. Each pass's ParameterIds begins where the previous pass's
    // slots end, so ids must hold the sum of all slot counts.
    u32 pass = 0;
    u32 nextId = 0;
    for (size_t t = 0; t < techniques.size(); ++t)
    {
        STechnique* technique = new (&r->Techniques[t]) STechnique();
        technique->Name = techniques[t].Name;
        technique->PassCount = techniques[t].PassCount;
        technique->Passes = &r->Passes[pass];
        for (u8 p = 0; p < techniques[t].PassCount; ++p, ++pass)
        {
            const SRenderPass& source = techniques[t].Passes[p];
            SRenderPass* target = new (&r->Passes[pass]) SRenderPass();
            target->RenderState = source.RenderState;
            target->Shader = source.Shader;
            target->MaxLightCount = source.MaxLightCount;
            // Each new pass starts flagged as having a changed render state.
            target->RenderStateChanged = 1;
            target->ParameterIds = idArray + nextId;
            nextId += target->getParameterSlotCount();
        }
    }
    // Adopted without calling intrusive_ptr_add_ref.
    return boost::intrusive_ptr<CMaterialRenderer>(r, false);
}

CMaterialRenderer::~CMaterialRenderer()
{
    // Values are released first, while the definitions that describe their layout still exist.
    detail::values::release(Values, ParameterDefs, ParameterCount);
    for (u32 p = 0; p < PassCount; ++p)
        Passes[p].~SRenderPass();
    for (u16 i = 0; i < ParameterCount; ++i)
        ParameterDefs[i].~SShaderParameterDef();
    for (u8 t = 0; t < TechniqueCount; ++t)
        Techniques[t].~STechnique();
}

u16 CMaterialRenderer::getParameterID(E_SHADER_PARAMETER_TYPE type, u16 start) const
{
    // A linear search from start. It returns 0xffff when nothing matches. Calling again with the
    // found index + 1 finds the next match.
    for (u16 i = start; i < ParameterCount; ++i)
        if (ParameterDefs[i].Type == type) return i;
    return 0xffff;
}

u16 CMaterialRenderer::getParameterID(const char* name, u16 start) const
{
    // The name is looked up in the shared-string table without being added, and definitions are
    // matched by the shared data pointer. A name not yet in the table cannot match any definition.
    core::SSharedString::SData* entry = core::SSharedString::SData::get(name, false);
    if (!entry) return 0xffff;
    for (u16 i = start; i < ParameterCount; ++i)
        if (ParameterDefs[i].Name.getData() == entry) return i;
    return 0xffff;
}
} // namespace video
} // namespace ostrel
