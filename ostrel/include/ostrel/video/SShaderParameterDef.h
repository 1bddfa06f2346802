#pragma once
#include "ostrel/core/SSharedString.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
// One typed parameter: of a material renderer (Offset is the byte offset of its first value)
// or of a shader (Offset is the parameter's index in the shader program).
struct SShaderParameterDef
{
    core::SSharedString Name;
    u16 Type;      // E_SHADER_PARAMETER_TYPE
    u16 ValueType; // E_SHADER_PARAMETER_VALUE_TYPE
    u32 ArraySize;
    u32 Offset;
};

// Index of a shader's parameter list.
enum E_SHADER_STAGE
{
    ESS_STAGE_0 = 0,
    ESS_STAGE_1 = 1,
    ESS_COUNT = 2
};
} // namespace video
} // namespace ostrel
