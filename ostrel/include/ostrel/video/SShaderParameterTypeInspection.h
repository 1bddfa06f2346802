#pragma once
#include "ostrel/video/EShaderParameterType.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
namespace detail
{
// Sizes and accepted conversions of the parameter value types. Values of float4x4, the samplers
// and light hold a native pointer (to a matrix, a texture or a light), so their element size is the
// size of a pointer on this machine.
struct SShaderParameterTypeInspection
{
    static const u32 ValueTypeSize[ESPVT_COUNT];
    // For each parameter value type, one bit per source value type whose data it accepts.
    static const u32 Convertions[ESPVT_COUNT];

    static u32 getValueTypeSize(u32 valueType)
    {
        return valueType < ESPVT_COUNT ? ValueTypeSize[valueType] : 0;
    }
    static bool accepts(u32 parameterType, u32 sourceType)
    {
        return parameterType < ESPVT_COUNT && sourceType < ESPVT_COUNT &&
               (Convertions[parameterType] & (1u << sourceType)) != 0;
    }
    static bool isSampler(u32 valueType)
    {
        return valueType >= ESPVT_SAMPLER1D && valueType <= ESPVT_SAMPLER_RECT;
    }
    static bool isLightSubtype(u32 type)
    {
        return type >= ESPT_LIGHT_POSITION && type <= ESPT_LIGHT_CONE_ANGLES;
    }
    static bool isAutomatic(u32 type)
    {
        return type >= ESPT_POINT_SIZE && type <= ESPT_VIEWPORT_DIMENSIONS_INVERSE;
    }
};
} // namespace detail
} // namespace video
} // namespace ostrel
