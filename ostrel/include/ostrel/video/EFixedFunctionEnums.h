/*
 * Numbers the fixed-function modes: each enum runs from zero in declaration order and ends in a
 * _COUNT entry equal to its number of real values, so any value below the count is in range.
 */
#pragma once

namespace ostrel
{
namespace video
{
// Fixed-function state that shaders store in attribute sets by name (see videoEnumNames.h).
enum E_SHADE_MODEL
{
    ESM_FLAT = 0,
    ESM_SMOOTH,
    ESM_COUNT
};

enum E_FOG_MODE
{
    EFM_NONE = 0,
    EFM_LINEAR,
    EFM_EXP,
    EFM_EXP2,
    EFM_COUNT
};

enum E_RENDER_HINT
{
    ERH_FASTEST = 0,
    ERH_NICEST,
    ERH_DONT_CARE,
    ERH_COUNT
};

enum E_TEXTURE_ENV_MODE
{
    ETEM_MODULATE = 0,
    ETEM_REPLACE,
    ETEM_DECAL,
    ETEM_BLEND,
    ETEM_ADD,
    ETEM_COMBINE,
    ETEM_COUNT
};

enum E_TEXTURE_COMBINE_MODE
{
    ETCM_MODULATE = 0,
    ETCM_REPLACE,
    ETCM_ADD,
    ETCM_ADD_SIGNED,
    ETCM_INTERPOLATE,
    ETCM_SUBTRACT,
    ETCM_DOT3_RGB,
    ETCM_COUNT
};

enum E_TEXTURE_COMBINE_SOURCE
{
    ETCS_TEXTURE = 0,
    ETCS_CONSTANT,
    ETCS_PREVIOUS,
    ETCS_PRIMARY_COLOR,
    ETCS_COUNT
};

enum E_TEXTURE_COMBINE_OPERAND
{
    ETCO_SRC_COLOR = 0,
    ETCO_ONE_MINUS_SRC_COLOR,
    ETCO_SRC_ALPHA,
    ETCO_ONE_MINUS_SRC_ALPHA,
    ETCO_COUNT
};

// Alpha and depth test functions.
enum E_COMPARE_FUNC
{
    // These share the ECF_ prefix with the colour formats in the same namespace, so a new name
    // here must not repeat one there, such as ECF_UNDEFINED.
    ECF_NEVER = 0,
    ECF_LESS,
    ECF_EQUAL,
    ECF_LEQUAL,
    ECF_GREATER,
    ECF_NOTEQUAL,
    ECF_GEQUAL,
    ECF_ALWAYS,
    ECF_SEPARATE,
    ECF_COUNT
};
} // namespace video
} // namespace ostrel
