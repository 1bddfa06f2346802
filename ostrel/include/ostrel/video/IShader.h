#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/video/videoEnumNames.h"
#include "ostrel/video/SShaderParameterDef.h"

namespace ostrel
{
namespace io
{
class IAttributes;
}
namespace video
{
// The program a render pass runs: a name, an id in its manager, and two lists of typed
// parameters that material renderers bind to.
class IShader : public IReferenceCounted
{
public:
    ~IShader() override;

    virtual void serializeAttributes(io::IAttributes* out) const;
    virtual void deserializeAttributes(io::IAttributes* in);
    virtual u32 getHashValue() const = 0;
    virtual u32 getShaderSize() const = 0;
    virtual void releaseDriverSpecificResources() = 0;

    // Index of the first parameter of `stage` at or after `start` whose type is `type`;
    // 0xffff when there is none.
    u16 getParameterID(E_SHADER_PARAMETER_TYPE type, E_SHADER_STAGE stage, u16 start) const;

    const char* getName() const { return Name.c_str(); }
    u16 getId() const { return Id; }
    u16 getParameterCount(E_SHADER_STAGE stage) const { return ParameterCount[stage]; }
    SShaderParameterDef* getParameters(E_SHADER_STAGE stage) const { return Parameters[stage]; }
    u32 getVertexAttributeMask() const { return VertexAttributeMask; }
    void setVertexAttributeMask(u32 mask) { VertexAttributeMask = mask; }

    // Replaces a stage's parameter list by `count` default records, which the caller fills.
    SShaderParameterDef* allocateParameters(E_SHADER_STAGE stage, u16 count);

protected:
    IShader();
    IShader(u16 id, const char* name);

    core::stringc Name;
    SShaderParameterDef* Parameters[ESS_COUNT];
    u16 ParameterCount[ESS_COUNT];
    u32 VertexAttributeMask;
    u16 Id;
};
} // namespace video
} // namespace ostrel
