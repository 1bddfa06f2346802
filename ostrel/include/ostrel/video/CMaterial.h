#pragma once
// One instance of a material renderer: its own parameter values, the technique it is drawn with
// and a cached 32-bit hash word per technique, all in one memory block.
#include "ostrel/video/CMaterialRenderer.h"

namespace ostrel
{
namespace video
{
class CMaterial : public ISharedMemoryBlockHeader<CMaterial>, public detail::IMaterialParameters<CMaterial>
{
public:
    enum E_FLAG
    {
        // The shader part of the hash words must be recomputed.
        EF_SHADER_HASH_DIRTY = 1,
        // The material is the driver's current material.
        EF_CURRENT = 2
    };

    struct SStateWithoutRenderState
    {
        u8 Technique;
        u8 Flags;
        u8 ParametersHashDirty;
        u8 HashDirty;
    };

    // A new material with the renderer's default values; null when no block can be had.
    static boost::intrusive_ptr<CMaterial> allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name = nullptr);
    // With the given state and values (null values: the renderer's defaults).
    static boost::intrusive_ptr<CMaterial> allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, const SStateWithoutRenderState& state,
                                                    const unsigned char* values);
    // Same renderer, state and a copy of the values; named `name`, or like this one when null.
    boost::intrusive_ptr<CMaterial> clone(const char* name = nullptr) const;

    // Replaces every value by a copy of `values`, releasing the old held objects first when asked.
    void init(const unsigned char* values, bool dropFirst);

    const SShaderParameterDef* getParameterDef(u16 id) const { return Renderer->getParameterDef(id); }
    u16 getParameterCount() const { return Renderer->getParameterCount(); }
    const boost::intrusive_ptr<CMaterialRenderer>& getMaterialRenderer() const { return Renderer; }
    const SStateWithoutRenderState& getState() const { return State; }
    u8 getTechnique() const { return State.Technique; }
    // The material's technique; a renderer without techniques gives an empty one.
    const STechnique& getTechniqueRef() const
    {
        static const STechnique none = {core::SSharedString(), 0, nullptr};
        return State.Technique < Renderer->getTechniqueCount() ? Renderer->getTechnique(State.Technique)
                                                               : none;
    }
    const core::SSharedString& getName() const { return Name; }
    const u8* getValues() const { return Values; }
    u8* getValues() { return Values; }

    // The hash word of technique t; valid after updateHashCode(t) when its dirty bit was set.
    u32 getHashCode(u8 technique) const
    {
        return technique < Renderer->getTechniqueCount() ? HashCodes[technique] : 0;
    }
    // Recomputes the word when its dirty bit is set, and answers it.
    u32 getUpdatedHashCode(u8 technique) const
    {
        if (technique >= Renderer->getTechniqueCount()) return 0;
        if (State.HashDirty & (1u << technique)) updateHashCode(technique);
        return HashCodes[technique];
    }

    void setParametersDirty();
    void updateHashCode(unsigned char technique) const;
    void updateParametersHashCode(unsigned char technique) const;

    // True when this material sorts before `other`.
    bool compare(unsigned char passCount, const CMaterial& other) const;
    bool areParametersEqual(unsigned char passCount, const CMaterial& other) const;

    // The driver marks the material it binds and unmarks it when another one takes its place.
    bool isCurrent() const { return (State.Flags & EF_CURRENT) != 0; }
    void setCurrent(bool current) const
    {
        State.Flags = static_cast<u8>(current ? State.Flags | EF_CURRENT : State.Flags & ~EF_CURRENT);
    }

    // Every accepted write of a changed value: all hash parts dirty, a current material's batched
    // draws flushed before the value changes.
    void onParameterWrite();

    ~CMaterial();

private:
    CMaterial() = default;
    // Bytes of one value at a definition for another material read with this renderer's layout.
    bool valueInRange(const SShaderParameterDef& def, const CMaterial& owner) const;

    boost::intrusive_ptr<CMaterialRenderer> Renderer;
    mutable SStateWithoutRenderState State;
    u32* HashCodes;
    core::SSharedString Name;
    u8* Values;
};
} // namespace video
} // namespace ostrel
