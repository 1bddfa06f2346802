#pragma once
#include "ostrel/core/SSharedString.h"

namespace ostrel
{
namespace video
{
// Kinds of shader parameter. The comments name the groups the material-renderer builder tells apart.
enum E_SHADER_PARAMETER_TYPE
{
    // material
    ESPT_CONSTANT = 0,
    ESPT_COLOR,
    ESPT_TEXTURE,
    ESPT_TEXTURE_MATRIX,
    ESPT_TEXTURE_ENV_COLOR,
    ESPT_AMBIENT_COLOR,
    ESPT_DIFFUSE_COLOR,
    ESPT_SPECULAR_COLOR,
    ESPT_EMISSION_COLOR,
    ESPT_SHININESS,
    ESPT_ALPHA_REF,
    ESPT_BONE_MATRICES,
    ESPT_BONE_TEXTURE,
    ESPT_BONE_TEXTURE_PARAMS,
    ESPT_BONE_QUATERNIONS_0,
    ESPT_BONE_QUATERNIONS_1,
    ESPT_WEIGHT_MASK,
    // light, then the light subtypes (shaders only)
    ESPT_LIGHT,
    ESPT_LIGHT_POSITION,
    ESPT_LIGHT_DIRECTION,
    ESPT_LIGHT_ATTENUATION,
    ESPT_LIGHT_AMBIENT_COLOR,
    ESPT_LIGHT_DIFFUSE_COLOR,
    ESPT_LIGHT_SPECULAR_COLOR,
    ESPT_LIGHT_SPOT_EXPONENT,
    ESPT_LIGHT_SPOT_CUTOFF,
    ESPT_LIGHT_CONE_ANGLES,
    // fog
    ESPT_FOG_DENSITY,
    ESPT_FOG_START_END,
    ESPT_FOG_COLOR,
    // clip plane
    ESPT_CLIP_PLANE,
    // automatic: the driver supplies the value
    ESPT_POINT_SIZE,
    ESPT_MODEL_MATRIX,
    ESPT_VIEW_MATRIX,
    ESPT_PROJECTION_MATRIX,
    ESPT_MODEL_VIEW_MATRIX,
    ESPT_MODEL_VIEW_PROJECTION_MATRIX,
    ESPT_MODEL_MATRIX_INVERSE,
    ESPT_VIEW_MATRIX_INVERSE,
    ESPT_MODEL_VIEW_INVERSE,
    ESPT_MODEL_VIEW_PROJECTION_INVERSE,
    ESPT_MODEL_MATRIX_INVERSE_TRANSPOSE,
    ESPT_VIEW_MATRIX_INVERSE_TRANSPOSE,
    ESPT_MODEL_VIEW_MATRIX_INVERSE_TRANSPOSE,
    ESPT_MODEL_VIEW_PROJECTION_INVERSE_TRANSPOSE,
    ESPT_MODEL_MATRIX_TRANSPOSE,
    ESPT_VIEW_MATRIX_TRANSPOSE,
    ESPT_MODEL_VIEW_MATRIX_TRANSPOSE,
    ESPT_MODEL_VIEW_PROJECTION_MATRIX_TRANSPOSE,
    ESPT_PROJECTION_MATRIX_INVERSE,
    ESPT_PROJECTION_MATRIX_TRANSPOSE,
    ESPT_PROJECTION_MATRIX_INVERSE_TRANSPOSE,
    ESPT_CAMERA_NEAR_FAR,
    ESPT_VIEWPORT,
    ESPT_VIEWPORT_DIMENSIONS,
    ESPT_VIEWPORT_DIMENSIONS_INVERSE,

    ESPT_COUNT,
    // Not recognised, or still to be deduced.
    ESPT_UNKNOWN = 255
};

enum E_SHADER_PARAMETER_VALUE_TYPE
{
    ESPVT_UBYTE = 0,
    ESPVT_INT,
    ESPVT_INT2,
    ESPVT_INT3,
    ESPVT_INT4,
    ESPVT_FLOAT,
    ESPVT_FLOAT2,
    ESPVT_FLOAT3,
    ESPVT_FLOAT4,
    ESPVT_FLOAT2X2,
    ESPVT_FLOAT3X3,
    ESPVT_FLOAT4X4,
    ESPVT_SAMPLER1D,
    ESPVT_SAMPLER2D,
    ESPVT_SAMPLER3D,
    ESPVT_SAMPLER_CUBE,
    ESPVT_SAMPLER_RECT,
    ESPVT_COLOR,
    ESPVT_COLORF,
    ESPVT_LIGHT,

    ESPVT_COUNT,
    // No value type yet (to be deduced).
    ESPVT_UNKNOWN = 255
};

struct SNextType
{
    // The lower-cased kind names, interned by the first guessShaderParameterType while the engine runs and
    // released when it stops (null handles outside that time).
    static core::SSharedString StringsBank[ESPT_COUNT];
};

// The kind a parameter's name stands for, compared case-insensitively on the whole name against the usual
// spellings and the lower-cased kind names; ESPT_UNKNOWN when the name is not known.
E_SHADER_PARAMETER_TYPE guessShaderParameterType(const char* name);
} // namespace video
} // namespace ostrel
