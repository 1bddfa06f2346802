/*
 * Builds material renderers in steps and keeps the built-in material types. beginMaterialRenderer
 * opens a creation state on the scratch heap, and addParameterInternal adds named parameter
 * definitions to it. beginTechnique, addRenderPass and endTechnique group shader passes into
 * techniques, and bindParameter or automatic binding ties definitions to the shaders' parameter
 * slots. endMaterialRenderer then deduces the open types, numbers and lays out the used
 * definitions, allocates a CMaterialRenderer, registers it and discards the state. The built-in
 * types come from an optional reader first, and any type still missing is built in code from a
 * table of render-state words.
 */
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/IShaderManager.h"
#include "ostrel/video/IVideoDriver.h"
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <new>
#include <vector>

namespace ostrel
{
namespace video
{
namespace
{
// Switches the scratch heap's overflow on for one scope and restores the previous setting.
struct SExcessScope
{
    // Records the current setting before enabling overflow, so nested scopes each restore what
    // they found.
    SExcessScope() : Previous(core::isProcessBufferHeapExcessEnabled())
    {
        core::setProcessBufferHeapExcessEnabled(true);
    }
    ~SExcessScope() { core::setProcessBufferHeapExcessEnabled(Previous); }
    bool Previous;
};

// Containers of the open definition live on the scratch heap.
template <class T> struct SScratchAllocator
{
    typedef T value_type;
    SScratchAllocator() = default;
    template <class U> SScratchAllocator(const SScratchAllocator<U>&) {}
    // The byte count is cast to int for the scratch heap, and overflow is on only for this call,
    // so containers can grow past the scratch heap's own space.
    T* allocate(size_t n)
    {
        SExcessScope excess;
        void* p = core::allocProcessBuffer(static_cast<int>(n * sizeof(T)));
        if (!p) std::abort(); // neither the scratch heap nor the general heap has memory left
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { core::releaseProcessBuffer(p); }
    // Every instance draws on the same heap, so any two compare equal; containers need this to
    // exchange storage, as the swap in endTechnique does.
    template <class U> bool operator==(const SScratchAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const SScratchAllocator<U>&) const { return false; }
};

// Shared by every manager; while it is null, buildBuiltInTypes builds each built-in type in code.
CMaterialRendererManager::BuiltInTypesReader TypesReader = nullptr;

// The range checks here and below rely on the light kinds, and the fog and clip kinds, having
// consecutive values between their bounds.
bool isLightKind(u32 t)
{
    return t >= ESPT_LIGHT && t <= ESPT_LIGHT_CONE_ANGLES;
}
bool isFogOrClipKind(u32 t)
{
    return t >= ESPT_FOG_DENSITY && t <= ESPT_CLIP_PLANE;
}
bool isAutomaticKind(u32 t)
{
    return detail::SShaderParameterTypeInspection::isAutomatic(t);
}

void logError(const char* text)
{
    os::Printer::log(text, ELL_ERROR);
}
} // namespace

// Lives on the scratch heap: it is placement-constructed in beginMaterialRenderer and destroyed by
// hand in discardCreationState.
struct CMaterialRendererManager::SCreationState
{
    struct SParameterDef
    {
        core::SSharedString Name;
        u16 Type;
        u16 ValueType;
        // 0xffffffff means the array size is still open and may be deduced from a bound shader
        // parameter.
        u32 ArraySize;
        // Stays 0xffffffff until endMaterialRenderer lays out the value block.
        u32 Offset;
        // Chains the definitions in order of addition, because Definitions itself is ordered by
        // name; ids and offsets follow this chain.
        SParameterDef* Next;
        // 0xffff until endMaterialRenderer numbers the used definitions; unused ones keep it.
        u16 Id;
        // Number of pass slots currently bound to this definition; bindSlot adjusts it when a slot
        // is rebound.
        u32 UseCount;
        // Set when the matching value was unknown at addition; endMaterialRenderer then takes it
        // from the first bound shader parameter.
        u8 DeduceType;
        u8 DeduceValueType;
        u8 DeduceArraySize;
    };
    typedef std::vector<SParameterDef*, SScratchAllocator<SParameterDef*>> SlotArray;
    struct SPass
    {
        SRenderPass Pass;
        // One entry per shader parameter, stage 0 first and then stage 1; null means unbound.
        SlotArray Slots;
    };
    typedef std::vector<SPass, SScratchAllocator<SPass>> PassArray;
    struct STechnique
    {
        core::SSharedString Name;
        PassArray Passes;
    };

    // Owned scratch-heap copy, released by the destructor.
    char* Name;
    // Empty while no technique is open; addRenderPass and endTechnique test it.
    core::SSharedString OpenTechnique;
    // A list, so the technique addresses handed out as handles stay valid while more techniques
    // are appended.
    std::list<STechnique, SScratchAllocator<STechnique>> Techniques;
    PassArray OpenPasses;
    // Map nodes never move, so the definition pointers held in slots, handles and the First/Next
    // chain survive later insertions.
    std::map<core::SSharedString, SParameterDef, std::less<core::SSharedString>,
             SScratchAllocator<std::pair<const core::SSharedString, SParameterDef>>>
        Definitions;
    SParameterDef* First;
    SParameterDef* Last;
    // Sum of slot counts over all passes; endMaterialRenderer only uses it to reserve the id
    // array.
    u16 SlotTotal;

    SCreationState() : Name(nullptr), First(nullptr), Last(nullptr), SlotTotal(0) {}
    ~SCreationState() { core::releaseProcessBuffer(Name); }

    // Linear search by text over the finished techniques only; the open technique is not in the
    // list.
    bool hasTechnique(const char* name) const
    {
        for (const STechnique& t : Techniques)
            if (std::strcmp(t.Name.c_str(), name) == 0) return true;
        return false;
    }

    SParameterDef* find(const core::SSharedString& name)
    {
        auto it = Definitions.find(name);
        return it == Definitions.end() ? nullptr : &it->second;
    }
};

typedef CMaterialRendererManager::SCreationState::SParameterDef SBuildParameter;
typedef CMaterialRendererManager::SCreationState::STechnique SBuildTechnique;

const char* const CMaterialRendererManager::DefaultEffectsFileName = "./DefaultEffects.bdae";

void CMaterialRendererManager::setBuiltInTypesReader(BuiltInTypesReader reader)
{
    TypesReader = reader;
}
CMaterialRendererManager::BuiltInTypesReader CMaterialRendererManager::getBuiltInTypesReader()
{
    return TypesReader;
}

// 0xffff is the "no renderer" id throughout this class.
CMaterialRendererManager::CMaterialRendererManager(IVideoDriver* driver)
    : Driver(driver), CreationState(nullptr), PendingId(0xffff), BuiltInTypesBuilt(false)
{
    for (u16& id : BuiltInIds)
        id = 0xffff;
}

CMaterialRendererManager::~CMaterialRendererManager()
{
    // The creation state goes first, since it can hold shader references of passes still under
    // construction.
    discardCreationState();
    clear();
}

void CMaterialRendererManager::discardCreationState()
{
    if (!CreationState) return;
    // Placement new requires an explicit destructor call before the raw block is released.
    CreationState->~SCreationState();
    core::releaseProcessBuffer(CreationState);
    CreationState = nullptr;
}

bool CMaterialRendererManager::beginMaterialRenderer(const char* name, bool exactName)
{
    // Reset on every call, so a stale id from an earlier refused begin is never returned.
    PendingId = 0xffff;
    if (CreationState)
    {
        logError("Trying to create a new material renderer while already creating one");
        return false;
    }
    SExcessScope excess;
    char* copy = nullptr;
    if (exactName)
    {
        if (!name) name = "";
        // For an exact name that already exists, PendingId keeps the existing id and false is
        // returned; a later endMaterialRenderer then hands back that existing renderer.
        PendingId = getId(name);
        if (PendingId != 0xffff)
        {
            os::Printer::log("Material renderer name exists already", name, ELL_INFORMATION);
            return false;
        }
        const size_t length = std::strlen(name);
        copy = static_cast<char*>(core::allocProcessBuffer(static_cast<int>(length + 1)));
        if (!copy) return false;
        std::memcpy(copy, name, length + 1);
    }
    else
    {
        // Asks createUniqueName, within UniqueNameLimit attempts, for a variant of the base name
        // that the predicate reports as unused by a registered renderer; the base is
        // "MaterialRenderer" when none is given.
        copy = core::detail::createUniqueName(name ? name : "MaterialRenderer", UniqueNameLimit,
                                              [this](const char* n) { return getId(n) != 0xffff; });
        if (!copy)
        {
            logError("Could not generate a unique material name");
            return false;
        }
    }
    void* memory = core::allocProcessBuffer(static_cast<int>(sizeof(SCreationState)));
    if (!memory)
    {
        // The name copy is owned here until the state takes it, so it is released when no state
        // can be made.
        core::releaseProcessBuffer(copy);
        return false;
    }
    CreationState = new (memory) SCreationState();
    CreationState->Name = copy;
    return true;
}

// Rejects a sampler value type on a non-texture type (and the reverse), light subtypes and
// automatic kinds. With warnDuplicate off, an existing name returns its handle; autoBind depends
// on this so that several shader parameters share one definition.
CMaterialRendererManager::STemporaryID
CMaterialRendererManager::addParameterInternal(const core::SSharedString& name, E_SHADER_PARAMETER_TYPE type,
                                               E_SHADER_PARAMETER_VALUE_TYPE valueType, u32 arraySize,
                                               bool warnDuplicate)
{
    if (!CreationState) return STemporaryID();
    if (valueType != ESPVT_UNKNOWN &&
        detail::SShaderParameterTypeInspection::isSampler(valueType) != (type == ESPT_TEXTURE))
    {
        logError("texture parameter type and value type mismatch");
        return STemporaryID();
    }
    if (detail::SShaderParameterTypeInspection::isLightSubtype(type))
    {
        logError("Light parameter subtypes not allowed in materials, only in shaders.");
        return STemporaryID();
    }
    if (isAutomaticKind(type))
    {
        logError("Can not add automatic parameters to materials.");
        return STemporaryID();
    }
    SExcessScope excess;
    if (SBuildParameter* existing = CreationState->find(name))
    {
        if (warnDuplicate)
        {
            logError("Duplicate parameter name");
            return STemporaryID();
        }
        return STemporaryID(existing);
    }
    // operator[] default-constructs the entry in place, and every field is then set explicitly.
    SBuildParameter& def = CreationState->Definitions[name];
    def.Name = name;
    def.Type = static_cast<u16>(type);
    def.ValueType = static_cast<u16>(valueType);
    def.ArraySize = arraySize;
    def.Offset = 0xffffffffu;
    def.Next = nullptr;
    def.Id = 0xffff;
    def.UseCount = 0;
    // For example, ESPT_UNKNOWN with a known value type sets only DeduceType, so only the type is
    // taken from the shader later.
    def.DeduceType = type == ESPT_UNKNOWN;
    def.DeduceValueType = valueType == ESPVT_UNKNOWN;
    def.DeduceArraySize = arraySize == 0xffffffffu;
    if (CreationState->Last)
        CreationState->Last->Next = &def;
    else
        CreationState->First = &def;
    CreationState->Last = &def;
    return STemporaryID(&def);
}

CMaterialRendererManager::STemporaryID
CMaterialRendererManager::getParameterIDInternal(const core::SSharedString& name) const
{
    // The handle stays empty when nothing is under construction or the name is empty.
    if (!CreationState || !name) return STemporaryID();
    return STemporaryID(CreationState->find(name));
}

bool CMaterialRendererManager::beginTechnique(const char* name, bool exactName)
{
    if (!CreationState)
    {
        logError("Trying to create a technique with no renderer in construction");
        return false;
    }
    if (CreationState->OpenTechnique)
    {
        logError("Trying to create a technique while already creating one");
        return false;
    }
    // An empty string is refused in both modes; only a null name may fall back to "Technique", and
    // only when the name need not be exact.
    if (name && !*name)
    {
        logError("Empty technique name");
        return false;
    }
    SExcessScope excess;
    if (exactName)
    {
        if (!name)
        {
            logError("Empty technique name");
            return false;
        }
        if (CreationState->hasTechnique(name))
        {
            logError("Technique name exists already in material renderer under construction");
            return false;
        }
        CreationState->OpenTechnique = core::SSharedString(name);
        return true;
    }
    SCreationState* state = CreationState;
    char* unique = core::detail::createUniqueName(name ? name : "Technique", UniqueNameLimit,
                                                  [state](const char* n) { return state->hasTechnique(n); });
    if (!unique)
    {
        logError("Could not generate a unique technique name within material renderer under construction");
        return false;
    }
    // The generated buffer is released only after the shared string has been made from it.
    CreationState->OpenTechnique = core::SSharedString(unique);
    core::releaseProcessBuffer(unique);
    return true;
}

// Compares shared-string entries by identity rather than by text, and only finished techniques can
// match.
CMaterialRendererManager::STemporaryID CMaterialRendererManager::getTechniqueID(const char* name) const
{
    if (!CreationState || !name) return STemporaryID();
    core::SSharedString::SData* entry = core::SSharedString::SData::get(name, false);
    if (!entry) return STemporaryID();
    for (SBuildTechnique& t : CreationState->Techniques)
        if (t.Name.getData() == entry) return STemporaryID(&t);
    return STemporaryID();
}

bool CMaterialRendererManager::addRenderPass(const boost::intrusive_ptr<const IShader>& shader,
                                             u32 maxLightCount, const detail::renderpass::SRenderState& state)
{
    if (!CreationState) return false;
    if (!CreationState->OpenTechnique)
    {
        logError("Adding a renderpass outside of technique definition");
        return false;
    }
    if (!shader)
    {
        logError("Adding a renderpass without a shader");
        return false;
    }
    // The cap of 255 matches the u8 pass count that endMaterialRenderer stores for each technique.
    if (CreationState->OpenPasses.size() >= 255)
    {
        logError("Too many renderpasses in one technique");
        return false;
    }
    SExcessScope excess;
    // For example, 3 stage-0 and 2 stage-1 parameters give 5 slots, with stage-1 parameter 1 in
    // slot 4.
    const u32 slots =
        static_cast<u32>(shader->getParameterCount(ESS_STAGE_0)) + shader->getParameterCount(ESS_STAGE_1);
    SCreationState::SPass pass;
    pass.Pass.RenderState = state;
    pass.Pass.Shader = shader;
    pass.Pass.ParameterIds = nullptr;
    // Truncated to 16 bits, so the 0xffffffff passed for built-in types becomes 0xffff.
    pass.Pass.MaxLightCount = static_cast<u16>(maxLightCount);
    // Marks the pass's render state for the driver to apply.
    pass.Pass.RenderStateChanged = 1;
    pass.Slots.assign(slots, nullptr);
    CreationState->SlotTotal = static_cast<u16>(CreationState->SlotTotal + slots);
    CreationState->OpenPasses.push_back(pass);
    return true;
}

namespace
{
// The definition a light shader parameter binds to automatically: "light" and the first run of
// digits after it in the lower-cased name, or the shader parameter's own name.
core::SSharedString lightDefinitionName(const char* name)
{
    // For example, "uLight2Pos" lower-cases to "ulight2pos" and yields "light2". "LightColor",
    // which has no digits, yields "light", and a name without "light" is kept as it is.
    const size_t length = std::strlen(name);
    char* lower = static_cast<char*>(core::allocProcessBuffer(static_cast<int>(length + 1)));
    // When the scratch buffer cannot be had, the name is kept unchanged.
    if (!lower) return core::SSharedString(name);
    // Runs through index length, so the terminator is copied as well.
    for (size_t i = 0; i <= length; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    const char* found = std::strstr(lower, "light");
    core::SSharedString result;
    if (!found)
        result = core::SSharedString(name);
    else
    {
        const char* p = found + 5;
        while (*p && !(*p >= '0' && *p <= '9'))
            ++p;
        char text[32] = "light";
        size_t n = 5;
        // The 32-byte buffer keeps at most 26 digits after "light" and leaves room for the
        // terminator.
        while (*p >= '0' && *p <= '9' && n + 1 < sizeof(text))
            text[n++] = *p++;
        text[n] = 0;
        result = core::SSharedString(text);
    }
    core::releaseProcessBuffer(lower);
    return result;
}
} // namespace

// Binds one slot of a pass; the checks of bindParameter after the pass is known.
static bool bindSlot(SBuildParameter* def, u32 subtype, CMaterialRendererManager::SCreationState::SPass& pass,
                     u32 index, E_SHADER_STAGE stage)
{
    // Checks are ordered from range, through kind and subtype, to value type and array size; the
    // slot is changed only once every check passes.
    const IShader& shader = *pass.Pass.Shader;
    if (stage > ESS_STAGE_1 || index >= shader.getParameterCount(stage))
    {
        logError("invalid shader parameter id");
        return false;
    }
    SShaderParameterDef& s = shader.getParameters(stage)[index];
    const u32 d = def->Type;
    // The subtype the caller binds with; autoBind passes the shader parameter's own type here.
    const u32 a = subtype;
    if (s.Type == ESPT_TEXTURE && d != ESPT_TEXTURE && d != ESPT_UNKNOWN)
    {
        logError("texture parameter type mismatch");
        return false;
    }
    // A definition whose type is still to be deduced takes the subtype it is bound with.
    if (a != d && d != ESPT_UNKNOWN &&
        !(s.Type != ESPT_TEXTURE && d == ESPT_LIGHT &&
          detail::SShaderParameterTypeInspection::isLightSubtype(a)))
    {
        logError("invalid subtype");
        return false;
    }
    if (isAutomaticKind(a) || (d == ESPT_UNKNOWN && isAutomaticKind(s.Type)))
    {
        logError("parameter type is not bindable");
        return false;
    }
    // Reached only for a light definition bound through a light subtype that differs from the
    // shader's type. It is allowed only while the shader type is still the one guessed from its
    // name, so a type set on purpose is never overwritten.
    if (a != d && a != s.Type)
    {
        if (guessShaderParameterType(s.Name.c_str()) != s.Type)
        {
            logError("subtype mismatch with shader parameter type");
            return false;
        }
        // The shader parameter now carries the light subtype (the record is the shader's own).
        s.Type = static_cast<u16>(a);
    }
    // A light feeds every light subtype: the driver takes position, colours and the rest from the
    // light object, so its value type need not be one the subtype's value type accepts.
    const bool lightIntoSubtype =
        def->Type == ESPT_LIGHT && detail::SShaderParameterTypeInspection::isLightSubtype(s.Type);
    if (!lightIntoSubtype && def->ValueType != ESPVT_UNKNOWN &&
        !detail::SShaderParameterTypeInspection::accepts(s.ValueType, def->ValueType))
    {
        logError("parameter value type mismatch");
        return false;
    }
    if (def->ArraySize != 0xffffffffu && def->ArraySize != s.ArraySize)
    {
        logError("parameter array size mismatch");
        return false;
    }
    // Slots hold stage 0 before stage 1; with 3 stage-0 parameters, stage-1 index 1 maps to slot
    // 4.
    const u32 slot = (stage == ESS_STAGE_1 ? shader.getParameterCount(ESS_STAGE_0) : 0) + index;
    // Rebinding a slot moves its use from the old definition to the new one, so UseCount stays
    // equal to the number of slots bound.
    if (SBuildParameter* old = pass.Slots[slot]) --old->UseCount;
    ++def->UseCount;
    pass.Slots[slot] = def;
    return true;
}

namespace
{
// Automatic binding of shader parameter `index` of a stage; answers the new light counter.
u32 autoBind(CMaterialRendererManager& manager, CMaterialRendererManager::SCreationState::SPass& pass,
             u32 index, E_SHADER_STAGE stage, u32 lights, u32 maxLights)
{
    // Lights are counted only when a definition is created. With maxLights 2 and parameters
    // light0Pos, light0Color and light1Pos, light0 is created (1), light0Color reuses it (1) and
    // light1 is created (2); a further light3 parameter would stay unbound.
    const SShaderParameterDef& s = pass.Pass.Shader->getParameters(stage)[index];
    if (isLightKind(s.Type))
    {
        // With maxLights 0, as endMaterialRenderer and the built-in types pass, no light parameter
        // is bound here.
        if (lights >= maxLights) return lights;
        const core::SSharedString name = lightDefinitionName(s.Name.c_str());
        CMaterialRendererManager::STemporaryID def = manager.getParameterIDInternal(name);
        if (!def)
        {
            def = manager.addParameterInternal(name, ESPT_LIGHT, ESPVT_LIGHT, 0xffffffffu, false);
            ++lights;
        }
        if (def) bindSlot(static_cast<SBuildParameter*>(def.get()), s.Type, pass, index, stage);
        return lights;
    }
    // Fog and clip parameters stay unbound; endMaterialRenderer skips them too.
    if (isFogOrClipKind(s.Type)) return lights;
    // The definition takes the shader parameter's name with everything open to deduction, and an
    // existing one of that name is reused.
    CMaterialRendererManager::STemporaryID def =
        manager.addParameterInternal(s.Name, ESPT_UNKNOWN, ESPVT_UNKNOWN, 0xffffffffu, false);
    if (def) bindSlot(static_cast<SBuildParameter*>(def.get()), s.Type, pass, index, stage);
    return lights;
}
} // namespace

CMaterialRendererManager::STemporaryID CMaterialRendererManager::endTechnique(bool autoBinding, u32 maxLights)
{
    if (!CreationState) return STemporaryID();
    if (!CreationState->OpenTechnique)
    {
        logError("Ending a technique when none is begun");
        return STemporaryID();
    }
    SExcessScope excess;
    // The technique is appended first, and its address becomes the returned handle.
    CreationState->Techniques.emplace_back();
    SBuildTechnique& technique = CreationState->Techniques.back();
    technique.Name = CreationState->OpenTechnique;
    // The swap hands the open passes over without copying, leaving the new technique's empty array
    // in OpenPasses; the clear keeps it empty for the next technique.
    technique.Passes.swap(CreationState->OpenPasses);
    CreationState->OpenPasses.clear();
    CreationState->OpenTechnique = core::SSharedString();
    if (autoBinding)
    {
        // One light counter spans every pass of the technique, so maxLights limits the technique
        // as a whole.
        u32 lights = 0;
        for (SCreationState::SPass& pass : technique.Passes)
            for (int stage = 0; stage < ESS_COUNT; ++stage)
            {
                const E_SHADER_STAGE st = static_cast<E_SHADER_STAGE>(stage);
                // bindParameter accepts only finished techniques, so every slot is still empty
                // here and each non-automatic parameter gets bound or skipped.
                for (u32 k = 0; k < pass.Pass.Shader->getParameterCount(st); ++k)
                    if (!isAutomaticKind(pass.Pass.Shader->getParameters(st)[k].Type))
                        lights = autoBind(*this, pass, k, st, lights, maxLights);
            }
    }
    return STemporaryID(&technique);
}

bool CMaterialRendererManager::bindParameter(STemporaryID parameter, E_SHADER_PARAMETER_TYPE subtype,
                                             STemporaryID technique, u32 passIndex, u32 shaderParameterIndex,
                                             E_SHADER_STAGE stage)
{
    if (!CreationState || !parameter || !technique) return false;
    // Only handles of this definition are followed.
    SBuildTechnique* t = nullptr;
    // The technique handle is accepted only if it matches the address of a technique in this
    // state.
    for (SBuildTechnique& candidate : CreationState->Techniques)
        if (&candidate == technique.get()) t = &candidate;
    if (!t)
    {
        logError("invalid technique");
        return false;
    }
    if (passIndex >= t->Passes.size())
    {
        logError("invalid pass");
        return false;
    }
    return bindSlot(static_cast<SBuildParameter*>(parameter.get()), subtype, t->Passes[passIndex],
                    shaderParameterIndex, stage);
}

u16 CMaterialRendererManager::endMaterialRenderer()
{
    // Returns the existing renderer that a begin with an exact, already-taken name found, without
    // building anything.
    if (PendingId != 0xffff && isValid(PendingId))
    {
        const u16 id = PendingId;
        PendingId = 0xffff;
        return id;
    }
    PendingId = 0xffff;
    if (!CreationState) return 0xffff;
    SExcessScope excess;
    SCreationState& state = *CreationState;

    // Bind what was left open, then deduce the open parts of every bound definition.
    for (SBuildTechnique& technique : state.Techniques)
        for (SCreationState::SPass& pass : technique.Passes)
        {
            const IShader& shader = *pass.Pass.Shader;
            for (int stage = 0; stage < ESS_COUNT; ++stage)
            {
                const E_SHADER_STAGE st = static_cast<E_SHADER_STAGE>(stage);
                const u32 before = st == ESS_STAGE_1 ? shader.getParameterCount(ESS_STAGE_0) : 0;
                for (u32 k = 0; k < shader.getParameterCount(st); ++k)
                {
                    const SShaderParameterDef& s = shader.getParameters(st)[k];
                    if (isAutomaticKind(s.Type)) continue;
                    SBuildParameter* def = pass.Slots[before + k];
                    if (!def)
                    {
                        // Light, fog and clip parameters may stay unbound without a warning; the
                        // range relies on those kinds lying between ESPT_LIGHT and
                        // ESPT_CLIP_PLANE.
                        if (s.Type >= ESPT_LIGHT && s.Type <= ESPT_CLIP_PLANE) continue;
                        core::stringc text("unbound parameter ");
                        text += s.Name.c_str();
                        text += " for shader ";
                        text += shader.getName();
                        os::Printer::log(text.c_str(), ELL_WARNING);
                        // Any other unbound parameter gets its automatic definition now, with
                        // lights disabled.
                        autoBind(*this, pass, k, st, 0, 0);
                        def = pass.Slots[before + k];
                        if (!def) continue;
                    }
                    // The first bound slot decides and later disagreeing slots only warn. For
                    // example, a definition bound to array sizes 4 and then 8 keeps 4.
                    if (def->DeduceType)
                    {
                        const u16 type = s.Type == ESPT_UNKNOWN ? 0 : s.Type;
                        if (def->Type == ESPT_UNKNOWN)
                            def->Type = type;
                        else if (def->Type != type)
                            os::Printer::log("parameter type deduction ambiguous", ELL_WARNING);
                    }
                    if (def->DeduceValueType)
                    {
                        // A light feeds every light slot of a shader (position, colours, ...): its value
                        // is the light, whatever the slot's own value type.
                        const u16 valueType = def->Type == ESPT_LIGHT && isLightKind(s.Type) ? ESPVT_LIGHT
                                              : s.ValueType == ESPVT_UNKNOWN                 ? 0
                                                                                             : s.ValueType;
                        if (def->ValueType == ESPVT_UNKNOWN)
                            def->ValueType = valueType;
                        else if (def->ValueType != valueType)
                            os::Printer::log("parameter value type deduction ambiguous", ELL_WARNING);
                    }
                    if (def->DeduceArraySize)
                    {
                        if (def->ArraySize == 0xffffffffu)
                            def->ArraySize = s.ArraySize;
                        else if (def->ArraySize != s.ArraySize)
                            os::Printer::log("parameter array size deduction ambiguous", ELL_WARNING);
                    }
                }
            }
        }

    // Ids in the order of addition; unused definitions are left out.
    core::vector<const SShaderParameterDef*> kept;
    core::vector<SShaderParameterDef> records;
    u16 nextId = 0;
    for (SBuildParameter* def = state.First; def; def = def->Next)
    {
        if (def->UseCount == 0)
        {
            core::stringc text("Unused parameter: ");
            text += def->Name.c_str();
            os::Printer::log(text.c_str(), ELL_WARNING);
            continue;
        }
        def->Id = nextId++;
    }
    records.reserve(nextId);
    // The offsets are a running sum of array size times value-type size, kept in 64 bits. If A's
    // size is 16 with array size 1 and C's is 4 with array size 3, A sits at 0, C at 16, and the
    // total is 28.
    u64 total = 0;
    for (SBuildParameter* def = state.First; def; def = def->Next)
    {
        if (def->Id == 0xffff) continue;
        def->Offset = static_cast<u32>(total);
        const u32 size = detail::SShaderParameterTypeInspection::getValueTypeSize(def->ValueType);
        total += static_cast<u64>(def->ArraySize == 0xffffffffu ? 0 : def->ArraySize) * size;
        // The value block must fit the u32 size passed to the allocation, and is also kept below
        // 2^31.
        if (total > 0x7fffffffu)
        {
            logError("material renderer parameter values too large");
            discardCreationState();
            return 0xffff;
        }
        SShaderParameterDef record;
        record.Name = def->Name;
        record.Type = def->Type;
        record.ValueType = def->ValueType;
        record.ArraySize = def->ArraySize == 0xffffffffu ? 0 : def->ArraySize;
        record.Offset = def->Offset;
        records.push_back(record);
    }
    // The pointers are taken only after records is complete, so no later push_back can move what
    // they point to.
    for (const SShaderParameterDef& r : records)
        kept.push_back(&r);

    // Slot arrays become ids; the passes point into one id array for the allocation.
    core::vector<u16> ids;
    // Ids are laid out by technique, then pass, then slot; an unbound slot gets 0xffff.
    ids.reserve(state.SlotTotal);
    detail::material_renderer_manager::STechniqueList list;
    core::vector<core::vector<SRenderPass>> passArrays;
    // The reserve keeps the outer vector from reallocating while the list entries point into its
    // inner arrays.
    passArrays.reserve(state.Techniques.size());
    for (SBuildTechnique& technique : state.Techniques)
    {
        passArrays.emplace_back();
        for (SCreationState::SPass& pass : technique.Passes)
        {
            for (SBuildParameter* def : pass.Slots)
                ids.push_back(def ? def->Id : 0xffff);
            passArrays.back().push_back(pass.Pass);
        }
        detail::material_renderer_manager::STechniqueEntry entry;
        entry.Name = technique.Name;
        entry.PassCount = static_cast<u8>(passArrays.back().size());
        entry.Passes = passArrays.back().data();
        list.push_back(entry);
    }
    // Technique and id counts are passed as u8 and u16, so anything larger is refused, and the
    // state is discarded.
    if (list.size() > 255 || ids.size() > 0xffff)
    {
        logError("material renderer too large");
        discardCreationState();
        return 0xffff;
    }

    // The state is discarded only after this call, because its name and the definition names are
    // among the arguments.
    boost::intrusive_ptr<CMaterialRenderer> renderer = CMaterialRenderer::allocate(
        Driver, getNextFreeId(), state.Name, list, static_cast<u16>(kept.size()), kept.data(),
        static_cast<u32>(total), static_cast<u16>(ids.size()), ids.data());
    discardCreationState();
    if (!renderer)
    {
        logError("Could not allocate material renderer");
        return 0xffff;
    }
    // Registered under the name the renderer reports, which is the one chosen in
    // beginMaterialRenderer.
    return insert(renderer->getName(), renderer, false);
}

bool CMaterialRendererManager::isPlaceholderType(const char* name)
{
    // A null name or the marker string marks an enum value that has no built-in type, like the
    // placeholder row of the table below.
    return !name || std::strcmp(name, "**** TODO ****") == 0;
}

u16 CMaterialRendererManager::createMaterialRenderer(E_MATERIAL_TYPE type)
{
    // Built-in types are built lazily on the first request; an id that is still 0xffff afterwards
    // means a placeholder type or a failed build.
    if (static_cast<u32>(type) >= BuiltInTypeCount) return 0xffff;
    if (!BuiltInTypesBuilt) buildBuiltInTypes();
    return BuiltInIds[type];
}

boost::intrusive_ptr<CMaterial> CMaterialRendererManager::createMaterialInstance(E_MATERIAL_TYPE type)
{
    const u16 id = createMaterialRenderer(type);
    if (!isValid(id)) return boost::intrusive_ptr<CMaterial>();
    return CMaterial::allocate(get(id), nullptr);
}

void CMaterialRendererManager::buildBuiltInTypes()
{
    // Set first: a reader that asks for a type while building must not start over.
    BuiltInTypesBuilt = true;
    // If the reader fails or is missing, every non-placeholder type is built in code; if it
    // succeeds, only those types it left without an id are.
    bool read = false;
    if (TypesReader) read = TypesReader(*this, DefaultEffectsFileName);
    if (!read)
        os::Printer::log(
            "Could not read the default effects, built-in material types are built in code instead",
            DefaultEffectsFileName, ELL_WARNING);
    const char* const* names = getStrings<E_MATERIAL_TYPE>();
    for (u32 type = 0; type < BuiltInTypeCount; ++type)
    {
        if (isPlaceholderType(names[type]) || BuiltInIds[type] != 0xffff) continue;
        if (read)
            os::Printer::log("Default effects lack a built-in material type, it is built in code instead",
                             names[type], ELL_WARNING);
        // buildBuiltInTypeInCode first looks the type's name up, so a renderer that the reader
        // registered under that name is reused.
        BuiltInIds[type] = buildBuiltInTypeInCode(static_cast<E_MATERIAL_TYPE>(type));
    }
}

namespace
{
enum
{
    // Word A: blend factors, blend equation add, depth function less or equal.
    DepthLEqual = 3u << 27,
    // Word B bits.
    BlendEnable = 1u << 16,
    CullEnable = 1u << 17,
    DepthTest = 1u << 19,
    DepthMask = 1u << 20
};

struct SBuiltInType
{
    // Words A and B are passed unchanged to SRenderState.
    u32 WordA;
    u32 WordB;
    // Number of texture units the fixed-function fragment state activates.
    u32 Units;
};

// Blend factor pairs: source in bits 0-3, destination in 4-7.
const u32 AlphaBlend = EBF_SRC_ALPHA | (EBF_ONE_MINUS_SRC_ALPHA << 4);
// Packed as the other pairs are: for example, the additive pair puts EBF_SRC_ALPHA in bits 0-3 and
// EBF_ONE in bits 4-7.
const u32 Additive = EBF_SRC_ALPHA | (EBF_ONE << 4);
const u32 ColorFilter = EBF_DST_COLOR | (EBF_ZERO << 4);
const u32 Opaque = EBF_ONE | (EBF_ZERO << 4);

// Indexed by E_MATERIAL_TYPE; the placeholder row has no name and is never built.
const SBuiltInType BuiltInTypes[EMT_COUNT] = {
    {Opaque | DepthLEqual, CullEnable | DepthTest | DepthMask, 0},        // Unlit Non Textured
    {AlphaBlend | DepthLEqual, BlendEnable | CullEnable | DepthTest, 0},  // ... Blend
    {AlphaBlend | DepthLEqual, BlendEnable | CullEnable | DepthTest, 0},  // ... Blend Material Color
    {Opaque | DepthLEqual, CullEnable, 0},                                // ... No Depth
    {AlphaBlend | DepthLEqual, BlendEnable | CullEnable, 0},              // ... Blend No Depth
    {0, 0, 0},                                                            // placeholder
    {AlphaBlend | DepthLEqual, BlendEnable | CullEnable | DepthTest, 1},  // Textured Blend
    {AlphaBlend | DepthLEqual, BlendEnable | CullEnable, 1},              // ... Blend No Depth
    {Additive | DepthLEqual, BlendEnable, 1},                             // ... Additive ...
    {AlphaBlend | DepthLEqual, BlendEnable | DepthTest, 1},               // ... Texture Alpha No Culling
    {AlphaBlend | DepthLEqual, BlendEnable, 1},                           // ... No Depth
    {Opaque | DepthLEqual, CullEnable, 1},                                // Textured No Depth
    {ColorFilter | DepthLEqual, BlendEnable | CullEnable | DepthTest, 1}, // ... Color Filter
    {AlphaBlend | DepthLEqual, BlendEnable | CullEnable | DepthTest, 2},  // Multi Textured Blend
};
} // namespace

u16 CMaterialRendererManager::buildBuiltInTypeInCode(E_MATERIAL_TYPE type)
{
    const char* const* names = getStrings<E_MATERIAL_TYPE>();
    if (static_cast<u32>(type) >= BuiltInTypeCount || isPlaceholderType(names[type])) return 0xffff;
    // An existing renderer of the type's name is returned as it is, which also keeps this function
    // from registering the type twice.
    const u16 existing = getId(names[type]);
    if (existing != 0xffff) return existing;
    const SBuiltInType& t = BuiltInTypes[type];

    // Smooth-shaded, unlit, colour per vertex; textured types modulate each unit with the previous.
    boost::intrusive_ptr<IShader> shader;
    IShaderManager* shaders = Driver ? Driver->getShaderManager() : nullptr;
    // The fixed-function shader manager gets smooth shading and Units active texture units; any
    // other manager gets an empty shader named after the type.
    if (CFixedGLShaderManager* fixed = dynamic_cast<CFixedGLShaderManager*>(shaders))
    {
        SFixedGLShaderVertexState vertex;
        vertex.setShadeModel(ESM_SMOOTH);
        SFixedGLShaderFragmentState fragment;
        fragment.setActiveUnitCount(t.Units);
        shader = fixed->createShader("", vertex, fragment);
    }
    else if (shaders)
        shader = shaders->createEmptyShader(names[type]);
    if (!shader)
    {
        os::Printer::log("No shader for built-in material type", names[type], ELL_ERROR);
        return 0xffff;
    }

    // A refused begin, for example while another renderer is under construction, leaves that
    // construction untouched.
    if (!beginMaterialRenderer(names[type], true)) return 0xffff;
    beginTechnique("Technique", true);
    const detail::renderpass::SRenderState state(t.WordA, t.WordB, 0, 1.f, 1.f, 0.f, 0.f, 1.f);
    addRenderPass(shader, 0xffffffffu, state);
    // With auto-binding and maxLights 0, every non-light, non-fog, non-clip shader parameter gets
    // a definition named after it, and no light definition is made.
    endTechnique(true, 0);
    const u16 id = endMaterialRenderer();
    if (id == 0xffff)
    {
        os::Printer::log("failed to create material renderer", names[type], ELL_ERROR);
        return id;
    }
    // Untextured types draw in their material colour: opaque white until set.
    if (CMaterialRenderer* renderer = getRaw(id))
    {
        // 0xffff when the shader has no diffuse colour parameter, in which case no colour is set.
        const u16 diffuse = renderer->getParameterID(ESPT_DIFFUSE_COLOR, 0);
        if (diffuse != 0xffff)
        {
            const SColor white(255, 255, 255, 255);
            renderer->setParameterCvt(diffuse, &white, static_cast<int>(sizeof(SColor)));
        }
    }
    return id;
}
} // namespace video
} // namespace ostrel
