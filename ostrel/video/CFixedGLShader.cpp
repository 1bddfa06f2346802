/*
 * Describes fixed-function GL pipeline state as packed vertex and fragment words. It turns each
 * state pair into a shader whose parameter list and vertex attribute mask come from the features
 * the state enables, and it reads and writes that state through named attribute groups. The
 * manager interns vertex and fragment states in two sets and names each shader after the addresses
 * of its interned pair, so equal pairs reach the same shader. A shader built from interned states
 * only points at them, while an empty shader owns its own pair and is the only kind
 * deserialization fills. Fragment states are hashed and ordered through one 68-byte little-endian
 * encoding, which the shader hash extends with the vertex word's 4 bytes.
 */
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/video/IVideoDriver.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ostrel
{
namespace video
{
namespace
{
// Switches the scratch heap's overflow on for one scope and restores the previous setting.
struct SExcessScope
{
    // The current overflow setting is recorded before it is forced on, so nested scopes restore
    // each other's values in reverse order.
    SExcessScope() : Previous(core::isProcessBufferHeapExcessEnabled())
    {
        core::setProcessBufferHeapExcessEnabled(true);
    }
    ~SExcessScope() { core::setProcessBufferHeapExcessEnabled(Previous); }
    bool Previous;
};

// A formatted group name in a scratch-heap buffer.
struct SScratchName
{
    // Formats into 32 bytes from the scratch heap, and snprintf cuts longer names short. If
    // allocation fails, Text stays null and get() yields an empty name instead of a null pointer.
    SScratchName(const char* format, u32 number) : Text(static_cast<char*>(core::allocProcessBuffer(32)))
    {
        if (Text) std::snprintf(Text, 32, format, number);
    }
    ~SScratchName() { core::releaseProcessBuffer(Text); }
    const char* get() const { return Text ? Text : ""; }
    char* Text;
};

const char* const* parameterTypeNames()
{
    return getStringsInternal(static_cast<E_SHADER_PARAMETER_TYPE*>(nullptr));
}

// The number of combiner arguments a mode reads.
u32 argumentCount(u32 mode)
{
    // REPLACE reads one argument, INTERPOLATE three and every other mode two; deriveUnitFlags
    // checks only that many sources.
    switch (mode)
    {
    case ETCM_REPLACE:
        return 1;
    case ETCM_INTERPOLATE:
        return 3;
    default:
        return 2;
    }
}

// Multiply-by-13 rolling hash over the bytes in order, with wrapping u32 arithmetic. For example,
// h = 1 folded with bytes {2, 3} gives 1*13+2 = 15, then 15*13+3 = 198.
void fold(u32& h, const u8* bytes, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        h = h * 13u + bytes[i];
}

// Reads an enumeration by name into a field of `bits` bits (an unknown name gives -1, cut to the width).
u32 readEnum(io::IAttributes* in, const char* name, const char* const* literals, u32 bits)
{
    // The mask keeps only the low bits: with bits = 3, a name at index 5 gives 5, and the -1 of an
    // unknown name gives 7.
    return static_cast<u32>(in->getEnum(name, literals)) & ((1u << bits) - 1u);
}
} // namespace

// Decides whether the unit reads its texture and its constant color, and stores each answer as a
// one-bit flag in Combine.
void SFixedGLShaderTexEnv::deriveUnitFlags()
{
    bool texture = false;
    bool constant = false;
    // Non-combine modes always read the texture, and BLEND also reads the constant color.
    if (EnvMode != ETEM_COMBINE)
    {
        texture = true;
        constant = EnvMode == ETEM_BLEND;
    }
    else
    {
        const u32 rgbMode = getRGBMode();
        // Modes past the threshold count as reading the texture without their sources being
        // checked. Otherwise only the arguments the mode reads are examined, so a TEXTURE source
        // in an unused third slot does not mark the unit.
        if (rgbMode > ETCM_DOT3_RGB)
            texture = true;
        else
            for (u32 k = 0; k < argumentCount(rgbMode); ++k)
            {
                texture |= getRGBSource(k) == ETCS_TEXTURE;
                constant |= getRGBSource(k) == ETCS_CONSTANT;
            }
        const u32 alphaMode = getAlphaMode();
        if (alphaMode >= ETCM_DOT3_RGB)
            texture = true;
        else
            for (u32 k = 0; k < argumentCount(alphaMode); ++k)
            {
                texture |= getAlphaSource(k) == ETCS_TEXTURE;
                constant |= getAlphaSource(k) == ETCS_CONSTANT;
            }
    }
    detail::setBits(Combine, TextureUsedBit, 1, texture);
    detail::setBits(Combine, ConstantUsedBit, 1, constant);
}

// Writes one TexEnv<unit> group holding three nested CombinerState<k> groups;
// deserializeAttributes pushes the same names in the same order, so the two must change together.
void SFixedGLShaderTexEnv::serializeAttributes(io::IAttributes* out, u32 unit) const
{
    SScratchName group("TexEnv%d", unit);
    out->push(group.get());
    out->addEnum("EnvMode", static_cast<s32>(EnvMode), getStrings<E_TEXTURE_ENV_MODE>(), false);
    out->addFloat("RGBScale", RGBScale, false);
    out->addFloat("AlphaScale", AlphaScale, false);
    out->addEnum("RGBMode", static_cast<s32>(getRGBMode()), getStrings<E_TEXTURE_COMBINE_MODE>(), false);
    out->addEnum("AlphaMode", static_cast<s32>(getAlphaMode()), getStrings<E_TEXTURE_COMBINE_MODE>(), false);
    for (u32 k = 0; k < 3; ++k)
    {
        SScratchName combiner("CombinerState%d", k);
        out->push(combiner.get());
        out->addEnum("RGBOperand", static_cast<s32>(getRGBOperand(k)),
                     getStrings<E_TEXTURE_COMBINE_OPERAND>(), false);
        out->addEnum("AlphaOperand", static_cast<s32>(getAlphaOperand(k)),
                     getStrings<E_TEXTURE_COMBINE_OPERAND>(), false);
        out->addEnum("RGBSource", static_cast<s32>(getRGBSource(k)), getStrings<E_TEXTURE_COMBINE_SOURCE>(),
                     false);
        out->addEnum("AlphaSource", static_cast<s32>(getAlphaSource(k)),
                     getStrings<E_TEXTURE_COMBINE_SOURCE>(), false);
        out->pop();
    }
    out->pop();
}

void SFixedGLShaderTexEnv::deserializeAttributes(io::IAttributes* in, u32 unit)
{
    SExcessScope excess;
    SScratchName group("TexEnv%d", unit);
    in->push(group.get());
    // EnvMode is a whole word; only known names make sense in it.
    const s32 mode = in->getEnum("EnvMode", getStrings<E_TEXTURE_ENV_MODE>());
    EnvMode = static_cast<u32>(mode);
    RGBScale = in->getFloat("RGBScale");
    AlphaScale = in->getFloat("AlphaScale");
    // Mode fields are 3 bits wide and operand and source fields 2 bits, so readEnum trims known
    // indices and the -1 of a missing name alike.
    setRGBMode(readEnum(in, "RGBMode", getStrings<E_TEXTURE_COMBINE_MODE>(), 3));
    setAlphaMode(readEnum(in, "AlphaMode", getStrings<E_TEXTURE_COMBINE_MODE>(), 3));
    for (u32 k = 0; k < 3; ++k)
    {
        SScratchName combiner("CombinerState%d", k);
        in->push(combiner.get());
        setRGBOperand(k, readEnum(in, "RGBOperand", getStrings<E_TEXTURE_COMBINE_OPERAND>(), 2));
        setAlphaOperand(k, readEnum(in, "AlphaOperand", getStrings<E_TEXTURE_COMBINE_OPERAND>(), 2));
        setRGBSource(k, readEnum(in, "RGBSource", getStrings<E_TEXTURE_COMBINE_SOURCE>(), 2));
        setAlphaSource(k, readEnum(in, "AlphaSource", getStrings<E_TEXTURE_COMBINE_SOURCE>(), 2));
        in->pop();
    }
    in->pop();
    // Flags are derived last because they depend on every mode and source read above.
    deriveUnitFlags();
}

// Each unit gives 16 bytes (mode, combine word and the bit patterns of both scales) and Word the
// last 4, so 68 bytes match four units.
void SFixedGLShaderFragmentState::toBytes(u8 (&bytes)[68]) const
{
    // Field by field, little-endian, so the hash does not depend on the host's layout.
    u8* p = bytes;
    auto put32 = [&p](u32 v)
    {
        for (int i = 0; i < 4; ++i)
            *p++ = static_cast<u8>(v >> (8 * i));
    };
    for (const SFixedGLShaderTexEnv& unit : TexEnv)
    {
        u32 rgbScale;
        u32 alphaScale;
        // memcpy takes the raw float bits, so hashing and ordering treat 0.0 and -0.0 as different
        // states.
        std::memcpy(&rgbScale, &unit.RGBScale, 4);
        std::memcpy(&alphaScale, &unit.AlphaScale, 4);
        put32(unit.EnvMode);
        put32(unit.Combine);
        put32(rgbScale);
        put32(alphaScale);
    }
    put32(Word);
}

// Seeds with the first byte and folds the other 67, covering the same bytes the comparator
// compares.
u32 SFixedGLShaderFragmentState::getHash() const
{
    u8 bytes[68];
    toBytes(bytes);
    u32 h = bytes[0];
    fold(h, bytes + 1, 67);
    return h;
}

void SFixedGLShaderFragmentState::serializeAttributes(io::IAttributes* out) const
{
    SExcessScope excess;
    for (u32 unit = 0; unit < UnitCount; ++unit)
        TexEnv[unit].serializeAttributes(out, unit);
    out->addBool("AlphaTestEnable", getAlphaTestEnable(), true);
    out->addEnum("AlphaFunc", static_cast<s32>(getAlphaFunc()), getStrings<E_COMPARE_FUNC>(), true);
    out->addInt("ActiveUnitCount", static_cast<s32>(getActiveUnitCount()), true);
    for (u32 c = 0; c < ClipPlaneCount; ++c)
    {
        SScratchName name("ClipPlaneEnable%d", c);
        out->addBool(name.get(), getClipPlaneEnable(c), true);
    }
}

// Orders by hash first and breaks ties on the encoded bytes, so two states are distinct keys
// exactly when their encodings differ, even if their hashes collide.
bool CFixedGLShaderManager::FragmentStateComparator::operator()(const SHashedFragmentState& a,
                                                                const SHashedFragmentState& b) const
{
    if (a.Hash != b.Hash) return a.Hash < b.Hash;
    u8 x[68];
    u8 y[68];
    a.State.toBytes(x);
    b.State.toBytes(y);
    return std::memcmp(x, y, 68) < 0;
}

// Parameters are built from the shared states first. Then the size is set to 72 (4 vertex bytes
// plus 68 fragment bytes) and the hash is taken over both, with UnderConstruction at 1 for the
// whole span.
CFixedGLShader::CFixedGLShader(u16 id, const char* name, const SFixedGLShaderVertexState* vertex,
                               const SFixedGLShaderFragmentState* fragment, IVideoDriver* driver)
    : IShader(id, name ? name : ""), HashValue(0), UnderConstruction(1), ShaderSize(0), Driver(driver),
      VertexState(vertex), FragmentState(fragment), OwnVertexState(nullptr), OwnFragmentState(nullptr)
{
    buildParameters();
    ShaderSize = 72;
    computeHash();
    UnderConstruction = 0;
}

CFixedGLShader::CFixedGLShader(u16 id, const char* name, IVideoDriver* driver)
    : IShader(id, name ? name : ""), HashValue(0), UnderConstruction(1), ShaderSize(0), Driver(driver),
      OwnVertexState(new SFixedGLShaderVertexState()), OwnFragmentState(new SFixedGLShaderFragmentState())
{
    // Until states are read into it, an empty shader describes no pipeline state: size 0.
    VertexState = OwnVertexState;
    FragmentState = OwnFragmentState;
}

// Only states this shader allocated are freed; for interned states both pointers are null, and
// deleting null does nothing.
CFixedGLShader::~CFixedGLShader()
{
    delete OwnVertexState;
    delete OwnFragmentState;
}

// The vertex word's 4 bytes go first, little-endian, then the fragment encoding, and all 72 bytes
// are folded from h = 72, so the result differs from the fragment-only getHash.
void CFixedGLShader::computeHash()
{
    u8 bytes[72];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<u8>(VertexState->Word >> (8 * i));
    u8 fragment[68];
    FragmentState->toBytes(fragment);
    std::memcpy(bytes + 4, fragment, 68);
    u32 h = 72;
    fold(h, bytes, 72);
    HashValue = h;
}

// Counts are clamped to what the driver reports and to fixed caps of 4 units, 8 lights and 8 clip
// planes. With no driver all three are 0, so no light, unit or plane parameters are added.
void CFixedGLShader::buildParameters()
{
    const SFixedGLShaderVertexState& v = *VertexState;
    const SFixedGLShaderFragmentState& f = *FragmentState;
    u32 mask = 0x40001;
    if (v.getTexGen() != 0) mask |= 0x20000;

    const u32 unitCount =
        std::min<u32>(std::min<u32>(f.getActiveUnitCount(), Driver ? Driver->getTextureUnitCount() : 0), 4);
    const u32 lightCount =
        std::min<u32>(std::min<u32>(v.getLightCount(), Driver ? Driver->getMaxLightCount() : 0), 8);
    const u32 clipCount = std::min<u32>(Driver ? Driver->getMaxUserClipPlanes() : 0, 8);

    struct SEntry
    {
        char Name[64];
        u16 Type;
        u16 ValueType;
    };
    // At most: diffuse, 4 material values, 8 x 8 light values, alpha ref, 3 per unit, 8 planes, 2 fog.
    SEntry entries[1 + 4 + 64 + 1 + 12 + 8 + 2];
    u32 count = 0;
    const char* const* names = parameterTypeNames();
    auto add = [&](const char* name, u16 type, u16 valueType)
    {
        std::snprintf(entries[count].Name, sizeof(entries[count].Name), "%s", name);
        entries[count].Type = type;
        entries[count].ValueType = valueType;
        ++count;
    };
    // format receives the type's name and the number: "%s%u" appends the unit index, and "%s [%u]"
    // puts the light index in brackets.
    auto addNumbered = [&](const char* format, u16 type, u16 valueType, u32 number)
    {
        std::snprintf(entries[count].Name, sizeof(entries[count].Name), format, names[type], number);
        entries[count].Type = type;
        entries[count].ValueType = valueType;
        ++count;
    };

    add(names[ESPT_DIFFUSE_COLOR], ESPT_DIFFUSE_COLOR, ESPVT_COLOR);
    // Material entries depend on the state's own light count, while the per-light loop uses the
    // clamped count, so with no driver the material entries appear without light entries. Ambient
    // is left out while color material is enabled.
    if (v.getLightCount() != 0)
    {
        mask |= 0x20000;
        if (!v.getColorMaterialEnable()) add(names[ESPT_AMBIENT_COLOR], ESPT_AMBIENT_COLOR, ESPVT_COLOR);
        add(names[ESPT_SPECULAR_COLOR], ESPT_SPECULAR_COLOR, ESPVT_COLOR);
        add(names[ESPT_EMISSION_COLOR], ESPT_EMISSION_COLOR, ESPVT_COLOR);
        add(names[ESPT_SHININESS], ESPT_SHININESS, ESPVT_FLOAT);
        static const u16 lightValueTypes[8] = {ESPVT_FLOAT4, ESPVT_FLOAT3, ESPVT_FLOAT3, ESPVT_COLORF,
                                               ESPVT_COLORF, ESPVT_COLORF, ESPVT_FLOAT,  ESPVT_FLOAT};
        // Each light adds eight parameters whose types are taken as consecutive values from
        // ESPT_LIGHT_POSITION, typed by lightValueTypes in the same order.
        for (u32 l = 0; l < lightCount; ++l)
            for (u16 k = 0; k < 8; ++k)
                addNumbered("%s [%u]", static_cast<u16>(ESPT_LIGHT_POSITION + k), lightValueTypes[k], l);
    }
    if (f.getAlphaTestEnable()) add(names[ESPT_ALPHA_REF], ESPT_ALPHA_REF, ESPVT_FLOAT);
    u32 texturesSeen = 0;
    for (u32 u = 0; u < unitCount; ++u)
    {
        if (f.TexEnv[u].usesTexture())
        {
            addNumbered("%s%u", ESPT_TEXTURE, ESPVT_SAMPLER2D, u);
            addNumbered("%s%u", ESPT_TEXTURE_MATRIX, ESPVT_FLOAT4X4, u);
            // Texture bits follow the count of textured units, not the unit index: if units 0 and
            // 2 sample textures, they set bits 1 and 2.
            mask |= 1u << (1 + texturesSeen);
            ++texturesSeen;
        }
        if (f.TexEnv[u].usesConstant()) addNumbered("%s%u", ESPT_TEXTURE_ENV_COLOR, ESPVT_COLOR, u);
    }
    for (u32 c = 0; c < clipCount; ++c)
        if (f.getClipPlaneEnable(c)) addNumbered("%s%u", ESPT_CLIP_PLANE, ESPVT_FLOAT4, c);
    // Linear fog needs start/end and color, and EXP and EXP2 need density and color; other modes
    // add nothing.
    switch (v.getFogMode())
    {
    case EFM_LINEAR:
        add(names[ESPT_FOG_START_END], ESPT_FOG_START_END, ESPVT_FLOAT2);
        add(names[ESPT_FOG_COLOR], ESPT_FOG_COLOR, ESPVT_COLOR);
        break;
    case EFM_EXP:
    case EFM_EXP2:
        add(names[ESPT_FOG_DENSITY], ESPT_FOG_DENSITY, ESPVT_FLOAT);
        add(names[ESPT_FOG_COLOR], ESPT_FOG_COLOR, ESPVT_COLOR);
        break;
    default:
        break;
    }

    // Stage 0 gets every collected entry, each a single element at offset 0, and stage 1 gets
    // none.
    SShaderParameterDef* params = allocateParameters(ESS_STAGE_0, static_cast<u16>(count));
    for (u32 i = 0; i < count; ++i)
    {
        params[i].Name = core::SSharedString(entries[i].Name);
        params[i].Type = entries[i].Type;
        params[i].ValueType = entries[i].ValueType;
        params[i].ArraySize = 1;
        params[i].Offset = 0;
    }
    allocateParameters(ESS_STAGE_1, 0);
    VertexAttributeMask = mask;
}

// The nesting is FixedGLShader, holding VertexAttributes and then FragmentAttributes;
// deserializeAttributes reads the same groups in the same order.
void CFixedGLShader::serializeAttributes(io::IAttributes* out) const
{
    SExcessScope excess;
    IShader::serializeAttributes(out);
    const SFixedGLShaderVertexState& v = *VertexState;
    out->push("FixedGLShader");
    out->push("VertexAttributes");
    out->addBool("ColorMaterialEnable", v.getColorMaterialEnable(), true);
    out->addBool("NormalizeEnable", v.getNormalizeEnable(), true);
    out->addEnum("ShadeModel", static_cast<s32>(v.getShadeModel()), getStrings<E_SHADE_MODEL>(), true);
    out->addBool("LightModelTwoSideEnable", v.getLightModelTwoSideEnable(), true);
    out->addInt("LightCount", static_cast<s32>(v.getLightCount()), true);
    out->addEnum("TexGen", static_cast<s32>(v.getTexGen()), getStrings<E_TEX_GEN_TYPE>(), true);
    out->addEnum("FogMode", static_cast<s32>(v.getFogMode()), getStrings<E_FOG_MODE>(), true);
    out->addEnum("FogHint", static_cast<s32>(v.getFogHint()), getStrings<E_RENDER_HINT>(), true);
    out->pop();
    out->push("FragmentAttributes");
    FragmentState->serializeAttributes(out);
    out->pop();
    out->pop();
}

void CFixedGLShader::deserializeAttributes(io::IAttributes* in)
{
    // Only an empty shader owns its states; interned ones are shared by every user of the pair.
    if (!OwnVertexState || !OwnFragmentState) return;
    SExcessScope excess;
    // UnderConstruction stays 1 while fields change and returns to 0 only once the size and hash
    // match the new state.
    UnderConstruction = 1;
    IShader::deserializeAttributes(in);
    SFixedGLShaderVertexState& v = *OwnVertexState;
    SFixedGLShaderFragmentState& f = *OwnFragmentState;
    in->push("FixedGLShader");
    in->push("VertexAttributes");
    v.setColorMaterialEnable(in->getBool("ColorMaterialEnable"));
    v.setNormalizeEnable(in->getBool("NormalizeEnable"));
    v.setShadeModel(readEnum(in, "ShadeModel", getStrings<E_SHADE_MODEL>(), 1));
    v.setLightModelTwoSideEnable(in->getBool("LightModelTwoSideEnable"));
    // Only the low 8 bits of the stored light count are kept.
    v.setLightCount(static_cast<u32>(in->getInt("LightCount")) & 0xffu);
    v.setTexGen(readEnum(in, "TexGen", getStrings<E_TEX_GEN_TYPE>(), 3));
    v.setFogMode(readEnum(in, "FogMode", getStrings<E_FOG_MODE>(), 2));
    v.setFogHint(readEnum(in, "FogHint", getStrings<E_RENDER_HINT>(), 2));
    in->pop();
    in->push("FragmentAttributes");
    for (u32 unit = 0; unit < SFixedGLShaderFragmentState::UnitCount; ++unit)
        f.TexEnv[unit].deserializeAttributes(in, unit);
    f.setAlphaTestEnable(in->getBool("AlphaTestEnable"));
    f.setAlphaFunc(readEnum(in, "AlphaFunc", getStrings<E_COMPARE_FUNC>(), 3));
    const u32 previousUnits = f.getActiveUnitCount();
    // Active units keep 3 bits, so a stored 9 reads back as 1.
    f.setActiveUnitCount(static_cast<u32>(in->getInt("ActiveUnitCount")) & 7u);
    // Units from the previous active count up to the new one, bounded by UnitCount, have their
    // flags derived again. Units below the previous count keep the flags set when they were read
    // above.
    for (u32 u = previousUnits; u < f.getActiveUnitCount() && u < SFixedGLShaderFragmentState::UnitCount; ++u)
        f.TexEnv[u].deriveUnitFlags();
    for (u32 c = 0; c < SFixedGLShaderFragmentState::ClipPlaneCount; ++c)
    {
        SScratchName name("ClipPlaneEnable%d", c);
        f.setClipPlaneEnable(c, in->getBool(name.get()));
    }
    in->pop();
    in->pop();
    // Size and hash are recomputed from the newly read states, in the same way as for a shader
    // built from interned states.
    ShaderSize = 72;
    computeHash();
    UnderConstruction = 0;
}

CFixedGLShaderManager::CFixedGLShaderManager(IVideoDriver* driver) : IShaderManager(driver) {}

CFixedGLShaderManager::~CFixedGLShaderManager()
{
    // Shaders point into the interned states: let the collection go first.
    clear();
}

// A non-empty name that is already registered returns its shader before any state is interned.
boost::intrusive_ptr<IShader> CFixedGLShaderManager::createShader(const char* name,
                                                                  const SFixedGLShaderVertexState& vertex,
                                                                  const SFixedGLShaderFragmentState& fragment)
{
    const bool named = name && *name;
    if (named)
    {
        const u16 id = getId(name);
        if (id != InvalidID) return get(id);
    }
    // std::set insertion returns the existing element for an equal state and never moves elements.
    // These addresses therefore stay valid and repeat for equal states for as long as the sets
    // hold them.
    const SFixedGLShaderVertexState* v = &*VertexStates.insert(vertex).first;
    SHashedFragmentState hashed;
    hashed.Hash = fragment.getHash();
    hashed.State = fragment;
    const SFixedGLShaderFragmentState* f = &FragmentStates.insert(hashed).first->State;

    // The internal name is the two interned addresses in hex, so the same state pair always maps
    // back to the same shader.
    char internalName[48];
    std::snprintf(internalName, sizeof(internalName), "%llx_%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(f)));
    const u16 existing = getId(internalName);
    if (existing != InvalidID) return get(existing);

    boost::intrusive_ptr<IShader> shader(new CFixedGLShader(getNextFreeId(), internalName, v, f, Driver),
                                         false);
    // The shader is registered under its internal name. A user name is registered too, as a heap
    // copy passed to insert with its flag set to true.
    insert(shader->getName(), shader, false);
    if (named)
    {
        const size_t length = std::strlen(name);
        char* copy = new char[length + 1];
        std::memcpy(copy, name, length + 1);
        insert(copy, shader, true);
    }
    return shader;
}

// The empty shader owns fresh default states, has size 0 and is not registered with the manager.
boost::intrusive_ptr<IShader> CFixedGLShaderManager::createEmptyShader(const char* name)
{
    return boost::intrusive_ptr<IShader>(new CFixedGLShader(getNextFreeId(), name, Driver), false);
}

// Always returns a null pointer; shaders here come only from createShader and createEmptyShader.
boost::intrusive_ptr<IShader> CFixedGLShaderManager::loadShaderInternal(const char* /*path*/)
{
    return boost::intrusive_ptr<IShader>();
}
} // namespace video
} // namespace ostrel
