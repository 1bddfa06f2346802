/*
 * Turns effect records into video material renderers and materials. createMaterialRenderer picks a
 * profile from the driver type, and buildRenderer then opens a renderer on the driver's manager.
 * It adds each technique's passes, each with a shader and packed render state, declares the
 * new-parameters, binds each pass's bindings to shader parameter ids, closes the renderer and sets
 * defaults from the new-parameters. createMaterial allocates a material on such a renderer and
 * applies the instance's set-parameters. Both paths go through setParameterFrom, which checks
 * element count, bounds and type acceptance before it writes any value.
 */
#include "ostrel/collada/CMaterialRendererFromEffect.h"
#include "ostrel/collada/CColladaDatabase.h"
#include "ColladaRecords.h"
#include "ostrel/collada/CResFile.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/scene/CLightSceneNode.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/CNullShaderManager.h"
#include "ostrel/video/EDriverTypes.h"
#include "ostrel/video/IVideoDriver.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace ostrel
{
namespace collada
{
namespace effect
{
using namespace video;

namespace
{
// Record layouts.
enum : u32
{
    // Byte sizes of each record kind, used as strides with countAt and element; MaxElements caps a
    // declared parameter array.
    EffectSize = 116,
    TechniqueSize = 12,
    PassSize = 156,
    BindingSize = 8,
    NewParamSize = 24,
    SetParamSize = 24,
    SamplerSize = 4,
    MaxElements = 0xffff
};

// Source of names for null-profile shaders; it grows by one for every pass built on the null path.
u32 NullShaderCounter = 0;

// For the scope's lifetime it lets process buffers exceed their heap, then restores the earlier
// setting on every exit path of buildRenderer.
struct SExcessScope
{
    SExcessScope() : Previous(core::isProcessBufferHeapExcessEnabled())
    {
        core::setProcessBufferHeapExcessEnabled(true);
    }
    ~SExcessScope() { core::setProcessBufferHeapExcessEnabled(Previous); }
    bool Previous;
};

// Extracts count bits starting at bit first; for example, bits(0x1C00, 10, 3) is 7. count must
// stay below 32, and the calls here use at most 4.
u32 bits(u32 word, u32 first, u32 count)
{
    return (word >> first) & ((1u << count) - 1);
}

// The pass record's states in the driver's packing. The blend colour is not kept: the fixed-function
// pipeline has no constant blend colour to give it to.
video::detail::renderpass::SRenderState renderStateOf(const res::Ref& pass)
{
    // Byte 76 holds two nibbles, which go to WordA bits 0-3 and 4-7. Bits 10-21 of word a give
    // four 3-bit stencil fields, and bytes 78 and 79 complete the stencil. The five floats at
    // 112-128 go to the constructor.
    const u32 factors = pass.u8At(76);
    const u32 a = pass.u32At(84);
    const u32 b = pass.u32At(88);
    const u32 stencil = video::detail::renderpass::SRenderState::packStencil(
        bits(a, 10, 3), bits(a, 13, 3), bits(a, 16, 3), bits(a, 19, 3), pass.u8At(78), pass.u8At(79));
    video::detail::renderpass::SRenderState s(0, 0, stencil, pass.f32At(112), pass.f32At(116),
                                              pass.f32At(120), pass.f32At(124), pass.f32At(128));
    s.WordA = (factors & 0xf) | (bits(factors, 4, 4) << 4) | (bits(a, 4, 3) << 24) | (bits(b, 3, 3) << 27) |
              (bits(b, 6, 2) << 30);
    s.WordB = (bits(b, 8, 2) << 12) | (bits(b, 10, 2) << 14) | (bits(a, 31, 1) << 16) |
              (bits(b, 12, 1) << 17) | (bits(b, 13, 1) << 18) | (bits(b, 14, 1) << 19) |
              (bits(b, 15, 1) << 20) | (bits(b, 17, 3) << 21) | (bits(b, 20, 3) << 24) |
              (bits(b, 24, 1) << 27);
    return s;
}

// Texture unit u reads 16 bytes from offset 8+16u, so unit 2 starts at 40; the packed word at 72
// follows.
SFixedGLShaderFragmentState fragmentStateOf(const res::Ref& pass)
{
    SFixedGLShaderFragmentState f;
    for (u32 u = 0; u < SFixedGLShaderFragmentState::UnitCount; ++u)
    {
        const u32 at = 8 + 16 * u;
        f.TexEnv[u].EnvMode = pass.u32At(at);
        f.TexEnv[u].Combine = pass.u32At(at + 4);
        f.TexEnv[u].RGBScale = pass.f32At(at + 8);
        f.TexEnv[u].AlphaScale = pass.f32At(at + 12);
    }
    f.Word = pass.u32At(72);
    return f;
}

// Used only for log text; a type outside the driver's table prints as "unknown".
const char* shaderTypeName(u32 type)
{
    return type < ESPT_COUNT ? getStrings<E_SHADER_PARAMETER_TYPE>()[type] : "unknown";
}

enum E_PROFILE
{
    EP_NONE,
    EP_GLES,
    EP_NULL
};

// Any of the low three type bits selects GLES and type 0 selects the null profile;
// createMaterialRenderer refuses every other driver.
E_PROFILE profileOf(IVideoDriver* driver)
{
    const u32 type = driver->getDriverType();
    if (type & 7u) return EP_GLES;
    if (type == 0) return EP_NULL;
    return EP_NONE;
}

// Returns null when the manager is not of the profile's class; the binding pass later skips passes
// with no shader.
boost::intrusive_ptr<const IShader> passShader(IVideoDriver* driver, E_PROFILE profile, const res::Ref& pass)
{
    IShaderManager* shaders = driver->getShaderManager();
    if (profile == EP_GLES)
    {
        CFixedGLShaderManager* fixed = dynamic_cast<CFixedGLShaderManager*>(shaders);
        if (!fixed) return nullptr;
        return fixed->createShader("", SFixedGLShaderVertexState(pass.u32At(4)), fragmentStateOf(pass));
    }
    CNullShaderManager* null = dynamic_cast<CNullShaderManager*>(shaders);
    char name[8];
    // Taking the counter modulo 1000000 keeps the name within six digits, which fits the 8-byte
    // buffer with its terminator; for example, 1234567 becomes "234567".
    std::snprintf(name, sizeof(name), "%u", NullShaderCounter % 1000000u);
    ++NullShaderCounter;
    return null ? null->createShader(name) : nullptr;
}

// The int file types come first in the file enum, up to EPT_INT4.
bool isIntFamily(u32 fileType)
{
    return fileType <= EPT_INT4;
}

// Writes every element of a vector, scalar or colour parameter from file values the acceptance table
// allows: a longer vector gives its first components, a three-component colour gets an opaque alpha.
template <class Target>
bool setConverted(Target& target, u16 index, const SShaderParameterDef& def, u32 fileType, const u8* data,
                  u32 size)
{
    // The caller has already checked that count elements of size bytes each lie in the file and
    // that the types are accepted.
    const int stride = static_cast<int>(size);
    const u32 count = def.ArraySize;
    switch (def.ValueType)
    {
    case ESPVT_INT:
    case ESPVT_FLOAT:
        // A scalar gets int conversion from int file data and float conversion from anything else;
        // an accepted longer vector gives its first component.
        return isIntFamily(fileType) ? target.setParameterCvt(index, ESPVT_INT, data, stride)
                                     : target.setParameterCvt(index, ESPVT_FLOAT, data, stride);
    case ESPVT_INT2:
    case ESPVT_INT3:
    case ESPVT_FLOAT2:
    case ESPVT_FLOAT3:
        return target.setParameterCvt(index, static_cast<E_SHADER_PARAMETER_VALUE_TYPE>(def.ValueType), data,
                                      stride);
    case ESPVT_COLOR:
    case ESPVT_COLORF:
        // Three floats per element become a four-float colour with alpha 1.
        if (fileType == EPT_FLOAT3)
        {
            std::vector<core::vector4d<float>> v(count);
            for (u32 e = 0; e < count; ++e)
            {
                float c[3];
                std::memcpy(c, data + size * e, sizeof(c));
                v[e] = core::vector4d<float>(c[0], c[1], c[2], 1.f);
            }
            return target.setParameterCvt(index, v.data(), static_cast<int>(sizeof(v[0])));
        }
        if (isIntFamily(fileType))
        {
            std::vector<SColor> v(count);
            for (u32 e = 0; e < count; ++e)
            {
                s32 c[4] = {0, 0, 0, 255};
                // An int3 copies 12 bytes so alpha stays 255. Each channel is clamped to 0-255, so
                // (300, -5, 128) becomes (255, 0, 128, 255). SColor takes alpha first.
                std::memcpy(c, data + size * e, fileType == EPT_INT3 ? 12 : 16);
                for (s32& x : c)
                    x = x < 0 ? 0 : (x > 255 ? 255 : x);
                v[e] = SColor(static_cast<u32>(c[3]), static_cast<u32>(c[0]), static_cast<u32>(c[1]),
                              static_cast<u32>(c[2]));
            }
            return target.setParameterCvt(index, v.data(), static_cast<int>(sizeof(v[0])));
        }
        // Four-float and colour file types pass through as the type they map to.
        return target.setParameterCvt(index, mappedValueType(fileType), data, stride);
    default:
        return target.setParameterCvt(index, mappedValueType(fileType), data, stride);
    }
}

// The loaded file whose side table holds the texture of an image record: the database's own file (its
// shared file's records included), else the cached file the record lies in (a material of another file).
CResFile* ownerOf(const CColladaDatabase& database, const res::Ref& image)
{
    CResFile* own = database.getFile();
    if (!image) return nullptr;
    // A pointer comparison: the image must lie in the database's own image or in that image's
    // shared file.
    if (own && (image.file == &own->getImage() || image.file == own->getImage().getSharedFile())) return own;
    return CResFileManager::Inst ? CResFileManager::Inst->findLoaded(image.file) : nullptr;
}

// The light node a light parameter's text names: the root's registered node of that light record, else a
// new one from the record, which the root registers and the parameter keeps alive through its light data.
scene::ISceneNode* lightOf(CRootSceneNode& root, const char* url)
{
    const CColladaDatabase& database = root.getDatabase();
    const res::Ref record = collada::detail::findUrl(database.getRoot(), 44, 24, url);
    if (!record) return nullptr;
    // Light nodes carry their record's id text as UID: the very pointer identifies the record.
    if (scene::ISceneNode* registered = root.getLight(record.textAt(0))) return registered;
    // Skips the url's leading "#" to get the light's id.
    scene::ISceneNode* built = database.constructLight(url + 1, &root);
    if (!built) return nullptr;
    // Registered, but in no scene: the root keeps the node until it goes.
    root.keepLight(built);
    return built;
}

// The shared procedure of renderer defaults and material values. `fileType`, `dims` and `values` come
// from the new-parameter or set-parameter record.
template <class Target>
bool setParameterFrom(const CColladaDatabase& database, Target& target, u16 index, u32 fileType,
                      const res::Ref& dims, const res::Ref& values, CRootSceneNode* root,
                      const MaterialPtr& material)
{
    const SShaderParameterDef* def = target.getParameterDef(index);
    if (!def) return false;
    // A parameter without a dimensions record counts as having no elements in the file.
    const u32 fileElements = dims ? dims.u32At(0) : 0;
    // For example, a parameter of 4 elements whose file record lists 3 is refused.
    if (def->ArraySize > fileElements)
    {
        os::Printer::log("Not enough elements in parameter array", ELL_ERROR);
        return false;
    }
    if (!isParameterTypeValidSourceFor(def->ValueType, fileType))
    {
        os::Printer::log("parameter type mismatch", ELL_ERROR);
        return false;
    }
    const u32 count = def->ArraySize;
    const u32 size = elementSize(fileType);
    // Every element the parameter holds must lie inside the file.
    if (static_cast<u64>(count) * size > 0xffffffffu || !values.has(0, count * size)) return false;
    switch (def->ValueType)
    {
    // These two types pass every check but write no value.
    case ESPVT_FLOAT2X2:
    case ESPVT_FLOAT3X3:
        return true;
    case ESPVT_FLOAT4X4:
        for (u32 e = 0; e < count; ++e)
        {
            core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
            bool identity = true;
            for (u32 k = 0; k < 16; ++k)
            {
                // Element e starts at 64*e; k%5 == 0 picks the diagonal indexes 0, 5, 10 and 15,
                // and a difference above 1e-6 from identity clears the flag.
                const f32 v = values.f32At(64 * e + 4 * k);
                m[k] = v;
                const f32 expected = (k % 5 == 0) ? 1.f : 0.f;
                if (std::fabs(v - expected) > 1e-6f) identity = false;
            }
            m.setDefinitelyIdentityMatrix(identity);
            target.setParameter(index, e, m);
        }
        return true;
    case ESPVT_SAMPLER1D:
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLER_CUBE:
    {
        for (u32 e = 0; e < count; ++e)
        {
            // Each sampler element is a 4-byte reference; an element with no image or no owning
            // file is skipped and its slot is left unchanged.
            const res::Ref image = values.at(SamplerSize * e).refAt(0);
            CResFile* file = ownerOf(database, image);
            if (!image || !file) continue;
            video::detail::TexturePtr texture;
            // A zero word at 12 means the texture sits in the record at 16; any other value means
            // an image-file list.
            if (image.u32At(12) == 0)
                texture = file->getTexture(image.at(16));
            else
            {
                // An image-file list: its first frame, and for a material the list's animation.
                const res::Ref list = image.refAt(16);
                const res::Ref frames = list.at(4).refAt(8).at(16).refAt(12);
                texture = frames ? file->getTexture(frames) : nullptr;
                // Renderer defaults pass no material, so only a material registers the list's
                // animation.
                if (root && material && list) root->addIFLAnimation(list.at(4), material, index);
            }
            target.setParameter(index, e, texture);
        }
        return true;
    }
    case ESPVT_LIGHT:
        // Each element names a light as a url ("#" and the light's id): a light node the scene root
        // registered for that light record, else one built now from this file's record.
        for (u32 e = 0; e < count; ++e)
        {
            // Light elements use the same 4-byte stride as samplers. The first element without a
            // light node returns false, and the elements already set stay as they are.
            scene::ISceneNode* node = root ? lightOf(*root, values.at(SamplerSize * e).textAt(0)) : nullptr;
            scene::CLightSceneNode* light = dynamic_cast<scene::CLightSceneNode*>(node);
            if (!light)
            {
                os::Printer::log("no light parameter", ELL_WARNING);
                return false;
            }
            target.setParameter(index, e, light->getLight());
        }
        return true;
    default:
        // Passes a raw pointer into the file data at the values record's offset, which the bounds
        // check above covers.
        return setConverted(target, index, *def, fileType, values.file->data() + values.offset, size);
    }
}

RendererPtr buildRenderer(const CColladaDatabase& database, IVideoDriver* driver, E_PROFILE profile,
                          const res::Ref& effect, CRootSceneNode* root)
{
    CMaterialRendererManager& builder = driver->getMaterialRendererManager();
    SExcessScope excess;
    const char* name = effect.textAt(0);
    // countAt gives the entries of the array at each offset, using the record stride.
    const u32 techniqueCount = effect.countAt(8, TechniqueSize);
    const u32 paramCount = effect.countAt(16, NewParamSize);
    const bool hasParams = paramCount > 0;

    typedef CMaterialRendererManager::STemporaryID TempId;
    std::vector<TempId> techniqueIds(techniqueCount);
    std::vector<TempId> paramIds(paramCount);
    // The shader of every pass, technique after technique, for the bindings.
    std::vector<std::vector<boost::intrusive_ptr<const IShader>>> shaders(techniqueCount);

    // When the renderer cannot begin, the whole build is skipped and a pending id is looked up
    // instead.
    const bool began = builder.beginMaterialRenderer(name ? name : "", true);
    if (began)
    {
        for (u32 t = 0; t < techniqueCount; ++t)
        {
            const res::Ref technique = effect.arrayAt(8).element(t, TechniqueSize);
            const char* techniqueName = technique.textAt(0);
            // A refused technique keeps a null id and an empty shader list, and the bind loop
            // skips it.
            if (!builder.beginTechnique(techniqueName ? techniqueName : "", true)) continue;
            const u32 passes = technique.countAt(4, PassSize);
            for (u32 p = 0; p < passes; ++p)
            {
                const res::Ref pass = technique.arrayAt(4).element(p, PassSize);
                // Each shader is kept at the same index as its pass, so binding j finds the shader
                // of pass j.
                shaders[t].push_back(passShader(driver, profile, pass));
                builder.addRenderPass(shaders[t].back(), ~0u, renderStateOf(pass));
            }
            techniqueIds[t] = builder.endTechnique(!hasParams, 0);
        }
        for (u32 i = 0; i < paramCount; ++i)
        {
            const res::Ref param = effect.arrayAt(16).element(i, NewParamSize);
            // Only a warning; the parameter is still declared with its first dimension.
            if (param.u32At(12) > 1)
                os::Printer::log("multidimensional parameters not supported yet", ELL_WARNING);
            const u32 shaderType = param.u32At(8);
            const res::Ref dims = param.refAt(16);
            const char* paramName = param.textAt(0);
            // A type outside the driver's table names no parameter kind: refused.
            const u32 elements = dims ? dims.u32At(0) : 0;
            // The builder lays out every element at once: a count no file could fill is refused.
            if (elements > MaxElements)
            {
                os::Printer::log("parameter array too large", paramName ? paramName : "", ELL_ERROR);
                continue;
            }
            // A missing name is refused as well, since defaults and materials find parameters by
            // name.
            if (shaderType >= ESPT_COUNT || !paramName)
            {
                os::Printer::log("invalid parameter type", paramName ? paramName : "", ELL_ERROR);
                continue;
            }
            // Declared without a value type (ESPVT_UNKNOWN); only parameters given an id here take
            // part in binding and defaults.
            paramIds[i] = builder.addParameterInternal(core::SSharedString(paramName),
                                                       static_cast<E_SHADER_PARAMETER_TYPE>(shaderType),
                                                       ESPVT_UNKNOWN, elements, true);
        }
        // Bindings refer to parameters, so an effect without new-parameters has nothing to bind.
        for (u32 t = 0; hasParams && t < techniqueCount; ++t)
        {
            if (!techniqueIds[t]) continue;
            const TempId technique = builder.getTechnique(techniqueIds[t]);
            const res::Ref record = effect.arrayAt(8).element(t, TechniqueSize);
            // Per shader parameter type, the first id a binding of that type found.
            u16 first[ESPT_COUNT] = {};
            for (u32 j = 0; j < shaders[t].size(); ++j)
            {
                const res::Ref pass = record.arrayAt(4).element(j, PassSize);
                const IShader* shader = shaders[t][j].get();
                const u32 bindings = pass.countAt(148, BindingSize);
                for (u32 k = 0; k < bindings; ++k)
                {
                    const res::Ref binding = pass.arrayAt(148).element(k, BindingSize);
                    const u32 type = binding.u16At(0);
                    const u32 steps = binding.u16At(2);
                    const u32 index = binding.u16At(4);
                    const u32 stage = binding.u16At(6);
                    // Type, parameter index and stage come from the file and each indexes a table.
                    if (type >= ESPT_COUNT || stage >= ESS_COUNT || !shader)
                    {
                        os::Printer::log("invalid bind symbol", shaderTypeName(type), ELL_ERROR);
                        continue;
                    }
                    if (index >= paramCount || !paramIds[index])
                    {
                        os::Printer::log("binding names no parameter", name ? name : "", ELL_ERROR);
                        continue;
                    }
                    const E_SHADER_PARAMETER_TYPE ptype = static_cast<E_SHADER_PARAMETER_TYPE>(type);
                    const E_SHADER_STAGE pstage = static_cast<E_SHADER_STAGE>(stage);
                    u16 id;
                    if (profile == EP_GLES)
                    {
                        // GLES searches from the type's first id and then moves steps ids further.
                        // With steps 2 and a found id 3, it tries 4 and then 5 and ends at 5; a
                        // missing next id keeps the last id found. Other profiles ignore steps.
                        id = shader->getParameterID(ptype, pstage, first[type]);
                        if (id != 0xffff && first[type] == 0) first[type] = id;
                        for (u32 s = 0; s < steps && id != 0xffff; ++s)
                        {
                            const u16 next = shader->getParameterID(ptype, pstage, static_cast<u16>(id + 1));
                            if (next == 0xffff) break;
                            id = next;
                        }
                    }
                    else
                        id = shader->getParameterID(ptype, pstage, 0);
                    if (id == 0xffff)
                    {
                        os::Printer::log("invalid bind symbol", shaderTypeName(type), ELL_ERROR);
                        continue;
                    }
                    const res::Ref param = effect.arrayAt(16).element(index, NewParamSize);
                    u32 bindType;
                    // A light parameter takes its bind type from the shader's own parameter; any
                    // other uses the type the builder recorded for the declaration.
                    if (param.u32At(4) == EPT_LIGHT)
                        bindType = shader->getParameters(pstage)[id].Type;
                    else
                    {
                        const TempId def = builder.getParameterDef(paramIds[index]);
                        if (!def) continue;
                        bindType = static_cast<const SShaderParameterDef*>(def.get())->Type;
                    }
                    builder.bindParameter(paramIds[index], static_cast<E_SHADER_PARAMETER_TYPE>(bindType),
                                          technique, j, id, pstage);
                }
            }
        }
    }
    // When nothing began, the pending id may still name a valid renderer, which is returned
    // without defaults.
    const u16 rendererId = began ? builder.endMaterialRenderer() : builder.getPendingId();
    RendererPtr renderer =
        builder.isValid(rendererId) ? RendererPtr(builder.getRaw(rendererId)) : RendererPtr();
    if (!renderer)
    {
        os::Printer::log("failed to create material renderer", name ? name : "", ELL_INFORMATION);
        return renderer;
    }
    // Defaults need both a built renderer and declared parameters.
    if (!began || !hasParams) return renderer;
    // Defaults: for each renderer parameter the first accepted new parameter of its name. The search
    // restarts for every parameter, so one parameter without a value keeps none from the others.
    for (u16 o = 0; o < renderer->getParameterCount(); ++o)
    {
        const SShaderParameterDef* def = renderer->getParameterDef(o);
        for (u32 i = 0; i < paramCount; ++i)
        {
            const res::Ref param = effect.arrayAt(16).element(i, NewParamSize);
            const char* paramName = param.textAt(0);
            if (paramIds[i] && paramName && std::strcmp(paramName, def->Name.c_str()) == 0)
            {
                // Its result is ignored: a refused value leaves the default unset, and the break
                // still ends the search.
                setMaterialParameter(database, renderer, o, param, root);
                break;
            }
        }
    }
    return renderer;
}
} // namespace

// Counts the passes that took the null-profile path, across all effects.
u32 getNullShaderCounter()
{
    return NullShaderCounter;
}

video::E_SHADER_PARAMETER_VALUE_TYPE mappedValueType(u32 fileType)
{
    // Relies on the file types from int through the 4x4 matrix lying in the same order as the
    // value types that start at ESPVT_INT; samplers map by their offset from the first sampler.
    if (fileType <= EPT_FLOAT4X4) return static_cast<E_SHADER_PARAMETER_VALUE_TYPE>(ESPVT_INT + fileType);
    if (fileType <= EPT_SAMPLER_CUBE)
        return static_cast<E_SHADER_PARAMETER_VALUE_TYPE>(ESPVT_SAMPLER1D + fileType - EPT_SAMPLER1D);
    if (fileType == EPT_COLOR) return ESPVT_COLOR;
    if (fileType == EPT_COLORF) return ESPVT_COLORF;
    if (fileType == EPT_LIGHT) return ESPVT_LIGHT;
    return ESPVT_UNKNOWN;
}

u32 elementSize(u32 fileType)
{
    static const u8 Sizes[EPT_COUNT] = {4, 8, 12, 16, 4, 8, 12, 16, 16, 36, 64, 4, 4, 4, 4, 4, 16, 4, 0};
    // A type outside the table has size 0.
    return fileType < EPT_COUNT ? Sizes[fileType] : 0;
}

bool isParameterTypeValidSourceFor(u32 valueType, u32 fileType)
{
    // EPT_NONE and above are never a source; this also keeps the shift below in range.
    if (fileType >= EPT_NONE) return false;
    const u32 bit = 1u << fileType;
    // One bit per file type; a value type's mask lists the file types it may be read from.
    const u32 I = 1u << EPT_INT, I2 = 1u << EPT_INT2, I3 = 1u << EPT_INT3, I4 = 1u << EPT_INT4;
    const u32 F = 1u << EPT_FLOAT, F2 = 1u << EPT_FLOAT2, F3 = 1u << EPT_FLOAT3, F4 = 1u << EPT_FLOAT4;
    const u32 C = 1u << EPT_COLOR, CF = 1u << EPT_COLORF;
    u32 accepted = 0;
    switch (valueType)
    {
    case ESPVT_INT:
        accepted = I | I2 | I3 | I4 | F;
        break;
    case ESPVT_INT2:
        accepted = I2 | I3 | I4;
        break;
    case ESPVT_INT3:
        accepted = I3 | I4;
        break;
    case ESPVT_INT4:
        accepted = I4;
        break;
    case ESPVT_FLOAT:
        accepted = I | F | F2 | F3 | F4;
        break;
    case ESPVT_FLOAT2:
        // A longer vector is accepted and only its first components are used, e.g. float4 data for
        // a float2.
        accepted = F2 | F3 | F4;
        break;
    case ESPVT_FLOAT3:
        accepted = F3 | F4;
        break;
    case ESPVT_FLOAT4:
        // Float4 also accepts both colour file types.
        accepted = F4 | C | CF;
        break;
    case ESPVT_FLOAT2X2:
        accepted = 1u << EPT_FLOAT2X2;
        break;
    case ESPVT_FLOAT3X3:
        accepted = 1u << EPT_FLOAT3X3;
        break;
    case ESPVT_FLOAT4X4:
        accepted = 1u << EPT_FLOAT4X4;
        break;
    case ESPVT_SAMPLER1D:
        accepted = 1u << EPT_SAMPLER1D;
        break;
    case ESPVT_SAMPLER2D:
        accepted = 1u << EPT_SAMPLER2D;
        break;
    case ESPVT_SAMPLER3D:
        accepted = 1u << EPT_SAMPLER3D;
        break;
    case ESPVT_SAMPLER_CUBE:
        accepted = 1u << EPT_SAMPLER_CUBE;
        break;
    case ESPVT_COLOR:
    case ESPVT_COLORF:
        // A colour accepts three- or four-component ints and floats and either colour type;
        // setConverted fills any missing alpha.
        accepted = I3 | I4 | F3 | F4 | C | CF;
        break;
    case ESPVT_LIGHT:
        accepted = 1u << EPT_LIGHT;
        break;
    default:
        break;
    }
    return (accepted & bit) != 0;
}

RendererPtr createMaterialRenderer(const CColladaDatabase& database, IVideoDriver* driver,
                                   const res::Ref& effect, CRootSceneNode* root)
{
    // A null driver or effect, or a driver with no supported profile, gives an empty renderer.
    if (!driver || !effect) return RendererPtr();
    const E_PROFILE profile = profileOf(driver);
    if (profile == EP_NONE) return RendererPtr();
    return buildRenderer(database, driver, profile, effect, root);
}

bool setMaterialParameter(const CColladaDatabase& database, const RendererPtr& renderer, u16 index,
                          const res::Ref& newParam, CRootSceneNode* root)
{
    // New-parameter layout: file type at 4, dimensions reference at 16, values reference at 20. No
    // material is passed, so no image-list animation is started.
    if (!renderer || !newParam) return false;
    return setParameterFrom(database, *renderer, index, newParam.u32At(4), newParam.refAt(16),
                            newParam.refAt(20), root, MaterialPtr());
}

MaterialPtr createMaterial(const CColladaDatabase& database, IVideoDriver*, const RendererPtr& renderer,
                           const char* name, const res::Ref& instanceEffect, CRootSceneNode* root)
{
    if (!renderer) return MaterialPtr();
    MaterialPtr material = CMaterial::allocate(renderer, name);
    if (!material) return material;
    // Set-parameter layout: name text at 0, file type at 8, dimensions at 16, values at 20.
    const u32 count = instanceEffect.countAt(8, SetParamSize);
    for (u32 i = 0; i < count; ++i)
    {
        const res::Ref record = instanceEffect.arrayAt(8).element(i, SetParamSize);
        const char* paramName = record.textAt(0);
        if (!paramName) continue;
        const u16 index = renderer->getParameterID(paramName, 0);
        // Names the renderer does not know are skipped, and a failed value is ignored; the
        // material is returned either way.
        if (index == 0xffff) continue;
        setParameterFrom(database, *material, index, record.u32At(8), record.refAt(16), record.refAt(20),
                         root, material);
    }
    return material;
}
} // namespace effect
} // namespace collada
} // namespace ostrel
