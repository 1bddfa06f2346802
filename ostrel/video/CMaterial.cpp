/*
 * Materials keep their parameter values in one block just after the object, laid out by their
 * CMaterialRenderer, with one 32-bit hash word per technique after them. allocate places the
 * object, value bytes and hash words in a single OstrelAlloc block, copies the values, and calls
 * takeHold so the material owns its matrices and references; the destructor releases them.
 * Parameter writes mark hash state dirty, and the driver is flushed when the material is current.
 * updateHashCode builds each technique's word from shader id, render state and parameter hashes.
 * compare orders two materials pass by pass, and areParametersEqual tests their parameter values
 * for equality.
 */
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IVideoDriver.h"
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>

namespace ostrel
{
namespace video
{
namespace
{
size_t alignUp(size_t n, size_t a)
{
    // a must be a power of two. For example, alignUp(70, 16) gives 80.
    return (n + a - 1) & ~(a - 1);
}

void fold(u32& h, const u8* bytes, size_t count)
{
    // A multiply-by-13 rolling hash. It wraps modulo 2^32, and callers mask the result.
    for (size_t i = 0; i < count; ++i)
        h = h * 13u + bytes[i];
}

// The bytes a texture element is hashed and compared by: the whole native pointer.
uintptr_t textureAt(const u8* p)
{
    // The pointer is read from possibly unaligned value bytes through load.
    return reinterpret_cast<uintptr_t>(detail::values::load<const void*>(p));
}
} // namespace

boost::intrusive_ptr<CMaterial> CMaterial::allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name)
{
    const SStateWithoutRenderState state = {0, EF_SHADER_HASH_DIRTY, 0xff, 0xff};
    // values is nullptr, so the new material starts from the renderer's default values.
    return allocate(renderer, name, state, nullptr);
}

boost::intrusive_ptr<CMaterial> CMaterial::allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, const SStateWithoutRenderState& state,
                                                    const unsigned char* values)
{
    // A technique index outside the renderer would make every pass look-up read past its arrays.
    if (!renderer || (renderer->getTechniqueCount() && state.Technique >= renderer->getTechniqueCount()))
        return boost::intrusive_ptr<CMaterial>();
    // The values start at max alignment after the object, and the hash words follow at u32
    // alignment, with at least one word. For example, an object of 72 bytes gives values at 80. A
    // value size of 10 gives 90, so the hashes start at 92. Two techniques make the total 100.
    const size_t valuesAt = alignUp(sizeof(CMaterial), alignof(std::max_align_t));
    const size_t hashAt = alignUp(valuesAt + renderer->getValueSize(), alignof(u32));
    const size_t total =
        hashAt + sizeof(u32) * (renderer->getTechniqueCount() ? renderer->getTechniqueCount() : 1);
    u8* block = static_cast<u8*>(OstrelAlloc(total, memory::EMH_DEFAULT));
    if (!block) return boost::intrusive_ptr<CMaterial>();
    // The object is constructed inside the block. Adopting it with false means
    // intrusive_ptr_add_ref is not called.
    CMaterial* m = new (block) CMaterial();
    m->Renderer = renderer;
    m->State = state;
    m->Values = block + valuesAt;
    m->HashCodes = reinterpret_cast<u32*>(block + hashAt);
    for (u8 t = 0; t < renderer->getTechniqueCount(); ++t)
        m->HashCodes[t] = 0;
    if (name) m->Name = core::SSharedString(name);
    // The bytes are copied as they are. takeHold then duplicates the matrices and grabs the
    // references, so this material holds its own copies and counts.
    std::memcpy(m->Values, values ? values : renderer->getValues(), renderer->getValueSize());
    detail::values::takeHold(m->Values, renderer->getParameterDefs(), renderer->getParameterCount());
    return boost::intrusive_ptr<CMaterial>(m, false);
}

boost::intrusive_ptr<CMaterial> CMaterial::clone(const char* name) const
{
    // A copy is never the driver's current material, whatever this one is.
    SStateWithoutRenderState state = State;
    state.Flags = static_cast<u8>(state.Flags & ~EF_CURRENT);
    // allocate copies Values and takes hold of them, so the two materials never share matrix
    // copies.
    boost::intrusive_ptr<CMaterial> copy = allocate(Renderer, nullptr, state, Values);
    if (!copy) return copy;
    copy->Name = name ? core::SSharedString(name) : Name;
    // The copy takes the state's clean hash bits, so it takes the words they vouch for too.
    for (u8 t = 0; t < Renderer->getTechniqueCount(); ++t)
        copy->HashCodes[t] = HashCodes[t];
    return copy;
}

void CMaterial::init(const unsigned char* values, bool dropFirst)
{
    // A renderer without parameters has nothing to copy, so the values are left alone.
    if (Renderer->getParameterCount() == 0) return;
    // dropFirst releases what the current values hold before they are overwritten. Without it, the
    // current bytes must not be holding anything.
    if (dropFirst)
        detail::values::release(Values, Renderer->getParameterDefs(), Renderer->getParameterCount());
    std::memcpy(Values, values, Renderer->getValueSize());
    detail::values::takeHold(Values, Renderer->getParameterDefs(), Renderer->getParameterCount());
}

CMaterial::~CMaterial()
{
    // Every matrix and reference is released before the driver is told this material is gone.
    detail::values::release(Values, Renderer->getParameterDefs(), Renderer->getParameterCount());
    if (isCurrent())
    {
        setCurrent(false);
        IVideoDriver* driver = Renderer->getDriver();
        // The driver's pointer is cleared only if it still points at this material.
        if (driver && driver->CurrentMaterial == this)
        {
            driver->CurrentMaterial = nullptr;
            driver->MaterialCommitted = false;
        }
    }
}

void CMaterial::onParameterWrite()
{
    // 0xff marks every technique stale. Each technique has one bit, so at most eight techniques
    // are covered.
    State.ParametersHashDirty = 0xff;
    State.HashDirty = 0xff;
    if (isCurrent())
        if (IVideoDriver* driver = Renderer->getDriver()) driver->flush();
}

void CMaterial::setParametersDirty()
{
    if (isCurrent())
        if (IVideoDriver* driver = Renderer->getDriver()) driver->flush();
    // Unlike onParameterWrite, this also marks the shader part of the hash stale, and the flush
    // comes before the marking.
    State.Flags |= EF_SHADER_HASH_DIRTY;
    State.ParametersHashDirty = 0xff;
    State.HashDirty = 0xff;
}

// Word layout: bits 24-31 are the folded shader id, bits 12-23 the texture hash, bits 8-11 the low
// nibble of the first render-state byte, and bits 0-7 the value hash. A technique out of range
// leaves everything unchanged.
void CMaterial::updateHashCode(unsigned char technique) const
{
    if (technique >= Renderer->getTechniqueCount()) return;
    const STechnique& t = Renderer->getTechnique(technique);
    u32& word = HashCodes[technique];
    const u8 bit = static_cast<u8>(1u << technique);
    // A technique with several passes gets the fixed word 0xffffffff. No parts are computed for
    // it.
    if (t.PassCount > 1)
    {
        word = 0xffffffffu;
        State.HashDirty = static_cast<u8>(State.HashDirty & ~bit);
        return;
    }
    if (t.PassCount == 0)
    {
        word = 0;
        State.HashDirty = static_cast<u8>(State.HashDirty & ~bit);
        return;
    }
    const SRenderPass& pass = t.Passes[0];
    if (State.Flags & EF_SHADER_HASH_DIRTY)
    {
        const u16 id = pass.Shader ? pass.Shader->getId() : 0;
        // The high and low bytes of the id are XORed. For example, id 0x1234 gives 0x34 ^ 0x12 =
        // 0x26 in the top byte.
        const u32 folded = (id & 0xffu) ^ (id >> 8);
        word = (word & 0x00ffffffu) | ((folded & 0xffu) << 24);
        // EF_SHADER_HASH_DIRTY is one flag for all techniques, so it is cleared by whichever
        // technique is updated first.
        State.Flags = static_cast<u8>(State.Flags & ~EF_SHADER_HASH_DIRTY);
    }
    // The parameter parts are recomputed only when this technique's bit is set. The render-state
    // nibble below is refreshed on every call.
    if (State.ParametersHashDirty & bit) updateParametersHashCode(technique);
    word = (word & ~0x00000f00u) | (static_cast<u32>(pass.RenderState.getFirstByte() & 0xf) << 8);
    State.HashDirty = static_cast<u8>(State.HashDirty & ~bit);
}

void CMaterial::updateParametersHashCode(unsigned char technique) const
{
    if (technique >= Renderer->getTechniqueCount()) return;
    const STechnique& t = Renderer->getTechnique(technique);
    // The bit is cleared first, so the early return for a technique without passes also leaves it
    // clean.
    State.ParametersHashDirty = static_cast<u8>(State.ParametersHashDirty & ~(1u << technique));
    if (t.PassCount == 0) return;
    const SRenderPass& pass = t.Passes[0];
    u32 textureHash = 0;
    u32 valueHash = 0;
    const u32 slots = pass.getParameterSlotCount();
    for (u32 s = 0; s < slots; ++s)
    {
        const u16 id = pass.ParameterIds[s];
        const SShaderParameterDef* def = Renderer->getParameterDef(id);
        if (!def) continue;
        const u32 size = detail::values::elementSize(*def);
        const u8* base = Values + def->Offset;
        if (def->Type == ESPT_TEXTURE)
        {
            for (u32 i = 0; i < def->ArraySize; ++i)
            {
                // Every byte of each texture pointer is folded in and kept to 16 bits. Only 12 of
                // those bits reach the word.
                const uintptr_t address = textureAt(base + static_cast<size_t>(i) * size);
                for (size_t b = 0; b < sizeof(address); ++b)
                    textureHash = (textureHash * 13u + static_cast<u8>(address >> (8 * b))) & 0xffffu;
            }
        }
        else if (def->ValueType == ESPVT_FLOAT4X4)
        {
            for (u32 i = 0; i < def->ArraySize; ++i)
            {
                // 64 matrix bytes plus one identity flag byte.
                u8 bytes[65];
                detail::values::matrixBytes(base + static_cast<size_t>(i) * size, bytes);
                fold(valueHash, bytes, 65);
                valueHash &= 0xffu;
            }
        }
        else
        {
            for (size_t b = 0; b < static_cast<size_t>(def->ArraySize) * size; ++b)
                valueHash = (valueHash * 13u + base[b]) & 0xffu;
        }
    }
    u32& word = HashCodes[technique];
    // The mask 0xff000f00 keeps the shader byte and render-state nibble and replaces the texture
    // and value parts.
    word = (word & 0xff000f00u) | ((textureHash & 0xfffu) << 12) | (valueHash & 0xffu);
}

bool CMaterial::valueInRange(const SShaderParameterDef& def, const CMaterial& owner) const
{
    // The sum is done in 64 bits, so a large Offset plus ArraySize * size cannot wrap to a small
    // end.
    const u64 end =
        static_cast<u64>(def.Offset) + static_cast<u64>(def.ArraySize) * detail::values::elementSize(def);
    return end <= owner.Renderer->getValueSize();
}

// Returns true when this material sorts before other over the first passCount passes. Within each
// pass, the order is decided by shader id, then the first differing texture, then the render-state
// byte, then the values. Equal materials, or a pass missing on either side, give false.
bool CMaterial::compare(unsigned char passCount, const CMaterial& other) const
{
    const STechnique& mine = getTechniqueRef();
    const STechnique& theirs = other.getTechniqueRef();
    for (u32 p = 0; p < passCount; ++p)
    {
        if (p >= mine.PassCount || p >= theirs.PassCount) return false;
        const SRenderPass& a = mine.Passes[p];
        const SRenderPass& b = theirs.Passes[p];
        const u16 shaderA = a.Shader ? a.Shader->getId() : 0;
        const u16 shaderB = b.Shader ? b.Shader->getId() : 0;
        if (shaderA != shaderB) return shaderA < shaderB;

        // INT_MAX means no value has been compared yet. Taking the minimum lets any negative
        // memcmp win. For example, slot results +3 and -1 give -1, so this material sorts first.
        int kept = INT_MAX;
        const u32 slots = std::min(a.getParameterSlotCount(), b.getParameterSlotCount());
        for (u32 s = 0; s < slots; ++s)
        {
            const SShaderParameterDef* defA = getParameterDef(a.ParameterIds[s]);
            const SShaderParameterDef* defB = getParameterDef(b.ParameterIds[s]);
            // Ids outside this renderer's layout, or values outside a block, are not compared.
            if (!defA || !defB || !valueInRange(*defA, *this) || !valueInRange(*defB, other)) continue;
            const u32 size = detail::values::elementSize(*defA);
            // Slots whose element sizes or array lengths differ are skipped rather than ordered.
            if (detail::values::elementSize(*defB) != size || defA->ArraySize != defB->ArraySize) continue;
            const u8* va = Values + defA->Offset;
            const u8* vb = other.Values + defB->Offset;
            if (defA->Type == ESPT_TEXTURE)
            {
                for (u32 i = 0; i < defA->ArraySize; ++i)
                {
                    const uintptr_t ta = textureAt(va + static_cast<size_t>(i) * size);
                    const uintptr_t tb = textureAt(vb + static_cast<size_t>(i) * size);
                    // Textures decide at their first difference, before the render state.
                    if (ta != tb) return ta < tb;
                }
            }
            else if (defA->ValueType == ESPVT_FLOAT4X4)
            {
                for (u32 i = 0; i < defA->ArraySize; ++i)
                {
                    u8 x[65];
                    u8 y[65];
                    detail::values::matrixBytes(va + static_cast<size_t>(i) * size, x);
                    detail::values::matrixBytes(vb + static_cast<size_t>(i) * size, y);
                    kept = std::min(kept, std::memcmp(x, y, 65));
                }
            }
            else
                kept = std::min(kept, std::memcmp(va, vb, static_cast<size_t>(defA->ArraySize) * size));
        }
        const u8 stateA = a.RenderState.getFirstByte();
        const u8 stateB = b.RenderState.getFirstByte();
        if (stateA != stateB) return stateA < stateB;
        if (kept < 0) return true;
        if (kept != 0) return false;
    }
    return false;
}

bool CMaterial::areParametersEqual(unsigned char passCount, const CMaterial& other) const
{
    // Zero passes are always equal.
    if (passCount == 0) return true;
    const STechnique& mine = getTechniqueRef();
    const STechnique& theirs = other.getTechniqueRef();
    for (u32 p = 0; p < passCount; ++p)
    {
        if (p >= mine.PassCount || p >= theirs.PassCount) return false;
        const SRenderPass& a = mine.Passes[p];
        const SRenderPass& b = theirs.Passes[p];
        const u32 slots = std::min(a.getParameterSlotCount(), b.getParameterSlotCount());
        for (u32 s = 0; s < slots; ++s)
        {
            const SShaderParameterDef* defA = getParameterDef(a.ParameterIds[s]);
            const SShaderParameterDef* defB = getParameterDef(b.ParameterIds[s]);
            // Unknown ids are skipped. A type or length mismatch, or a value outside either block,
            // makes the sets unequal.
            if (!defA || !defB) continue;
            if (defA->ValueType != defB->ValueType || defA->ArraySize != defB->ArraySize) return false;
            if (!valueInRange(*defA, *this) || !valueInRange(*defB, other)) return false;
            const u32 size = detail::values::elementSize(*defA);
            const u8* va = Values + defA->Offset;
            const u8* vb = other.Values + defB->Offset;
            if (defA->ValueType == ESPVT_FLOAT4X4)
            {
                for (u32 i = 0; i < defA->ArraySize; ++i)
                {
                    const core::matrix4& ma = detail::values::matrixAt(va + static_cast<size_t>(i) * size);
                    const core::matrix4& mb = detail::values::matrixAt(vb + static_cast<size_t>(i) * size);
                    // Two identity matrices count as equal without comparing their entries.
                    if (ma.getDefinitelyIdentityMatrix() && mb.getDefinitelyIdentityMatrix()) continue;
                    for (u32 k = 0; k < 16; ++k)
                        if (ma[k] != mb[k]) return false;
                }
            }
            else if (std::memcmp(va, vb, static_cast<size_t>(defA->ArraySize) * size) != 0)
                return false;
        }
    }
    return true;
}
} // namespace video
} // namespace ostrel
