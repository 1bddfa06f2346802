/*
 * Holds the display-name tables for the video enums and hands each out through a
 * getStringsInternal overload chosen by the type of a pointer-to-enum argument. Each table lists
 * one name per enum value in value order and ends with nullptr, so callers can walk it to the
 * terminator or index it by value. static_asserts tie five tables to their enum's count; the
 * others must be kept in step by hand. shaderParameterNames lower-cases the shader parameter kind
 * names into dictionary keys and interned names, so changing one of them changes which name
 * guessShaderParameterType accepts.
 */
#include "ostrel/video/videoEnumNames.h"

namespace ostrel
{
namespace video
{
namespace
{
// Entry i names the enum value i; the trailing nullptr ends each table in this file.
const char* const shadeModelNames[] = {"Flat", "Smooth", nullptr};
const char* const fogModeNames[] = {"None", "Linear", "Exp", "Exp2", nullptr};
// Names are display text and may hold spaces and punctuation, as "Don't Care" does; nothing in
// this file restricts them.
const char* const renderHintNames[] = {"Fastest", "Nicest", "Don't Care", nullptr};
const char* const textureEnvModeNames[] = {"Modulate", "Replace", "Decal", "Blend",
                                           "Add",      "Combine", nullptr};
// "Substract" is the stored spelling: files written with it must keep reading back.
const char* const textureCombineModeNames[] = {"Modulate",    "Replace",   "Add",      "Add Signed",
                                               "Interpolate", "Substract", "DOT3 RGB", nullptr};
// No count check covers this table or the operand table below; an enum value added without a name
// here would read the nullptr or past it.
const char* const textureCombineSourceNames[] = {"Texture", "Constant", "Previous", "Primary Color", nullptr};
const char* const textureCombineOperandNames[] = {"Source Color", "1 - Source Color", "Source Alpha",
                                                  "1 - Source Alpha", nullptr};

// Holds EMT_COUNT names in E_MATERIAL_TYPE order; the check below enforces only the count, so
// moving an entry renames another material type without any compile error.
const char* const builtInMaterialTypeNames[] = {"Unlit Non Textured",
                                                "Unlit Non Textured Blend",
                                                "Unlit Non Textured Blend Material Color",
                                                "Unlit Non Textured No Depth",
                                                "Unlit Non Textured Blend No Depth",
                                                "**** TODO ****",
                                                "Unlit Textured Blend",
                                                "Unlit Textured Blend No Depth",
                                                "Unlit Textured Additive Blend No Depth No Culling",
                                                "Unlit Textured Blend Texture Alpha No Culling",
                                                "Unlit Textured Blend Texture Alpha No Culling No Depth",
                                                "Unlit Textured No Depth",
                                                "Unlit Textured Blend Color Filter",
                                                "Unlit Multi Textured Blend",
                                                nullptr};

// Order must follow E_SHADER_PARAMETER_TYPE exactly: buildDictionary maps the lower-cased name at
// index i to kind i, and fillStringsBank stores it in bank slot i. Names with spaces become keys
// with spaces, such as "light spot cutoff".
const char* const shaderParameterTypeNames[] = {"Constant",
                                                "Color",
                                                "Texture",
                                                "Texture Matrix",
                                                "Texture Env Color",
                                                "Ambient Color",
                                                "Diffuse Color",
                                                "Specular Color",
                                                "Emsission Color",
                                                "Shininess",
                                                "Alpha Ref",
                                                "Bone Matrices",
                                                "Bone Texture",
                                                "Bone Texture Params",
                                                "Bone Quaternions 0",
                                                "Bone Quaternions 1",
                                                "Weight Mask",
                                                "Light",
                                                "Light Position",
                                                "Light Direction",
                                                "Light Attenuation",
                                                "Light Ambient Color",
                                                "Light Diffuse Color",
                                                "Light Specular Color",
                                                "Light Spot Exponent",
                                                "Light Spot Cutoff",
                                                "Light Cone Angles",
                                                "Fog Density",
                                                "Fog Start End",
                                                "Fog Color",
                                                "Clip Plane",
                                                "Point Size",
                                                "Model Matrix",
                                                "View Matrix",
                                                "Projection Matrix",
                                                "Model View Matrix",
                                                "Model View Projection Matrix",
                                                "Model Matrix Inverse",
                                                "View Matrix Inverse",
                                                "Model View Inverse",
                                                "Model View Projection Inverse",
                                                "Model Matrix Inverse Transpose",
                                                "View Matrix Inverse Transpose",
                                                "Model View Matrix Inverse Transpose",
                                                "Model View Projection Inverse Transpose",
                                                "Model Matrix Transpose",
                                                "View Matrix Transpose",
                                                "Model View Matrix Transpose",
                                                "Model View Projection Matrix Transpose",
                                                "Projection Matrix Inverse",
                                                "Projection Matrix Transpose",
                                                "Projection Matrix Inverse Transpose",
                                                "Camera Near and Far",
                                                "Viewport",
                                                "Viewport Dimensions",
                                                "Viewport Dimensions Inverse",
                                                nullptr};
// Checks only the count, ESPT_COUNT names plus the terminator; swapping two names still compiles.
// fillStringsBank reads ESPT_COUNT entries, which this check keeps inside the table.
static_assert(sizeof(shaderParameterTypeNames) / sizeof(shaderParameterTypeNames[0]) == ESPT_COUNT + 1,
              "one name per shader parameter kind");

// Lower-case value type names, one per E_SHADER_PARAMETER_VALUE_TYPE value in order.
const char* const shaderParameterValueTypeNames[] = {
    "ubyte",     "int",         "int2",        "int3",     "int4",     "float",     "float2",
    "float3",    "float4",      "float2x2",    "float3x3", "float4x4", "sampler1D", "sampler2D",
    "sampler3D", "samplerCUBE", "samplerRECT", "color",    "colorf",   "light",     nullptr};
// Like the check above, this catches a missing or extra name but not a reordering.
static_assert(sizeof(shaderParameterValueTypeNames) / sizeof(shaderParameterValueTypeNames[0]) ==
                  ESPVT_COUNT + 1,
              "one name per shader parameter value type");

// Unchecked against its enum's count, so entries must be added here together with new light types.
const char* const lightTypeNames[] = {"Point", "Spot", "Directional", "Ambient", nullptr};

// Nine names ending with "Separate"; the count is checked against ECF_COUNT below.
const char* const compareFuncNames[] = {
    "Never",  "Less",     "Equal", "Less or Equal", "Greater", "Not Equal", "Greater or Equal",
    "Always", "Separate", nullptr};

// The empty messages leave the failing table to be read off the expression itself.
static_assert(sizeof(builtInMaterialTypeNames) / sizeof(builtInMaterialTypeNames[0]) == EMT_COUNT + 1, "");
static_assert(sizeof(textureCombineModeNames) / sizeof(textureCombineModeNames[0]) == ETCM_COUNT + 1, "");
static_assert(sizeof(compareFuncNames) / sizeof(compareFuncNames[0]) == ECF_COUNT + 1, "");
} // namespace

// The pointer argument is unnamed and never read: its type alone picks the overload, so callers
// pass a null pointer cast to the enum pointer type. The returned table has static storage and
// stays valid for the whole program.
const char* const* getStringsInternal(E_SHADE_MODEL*)
{
    return shadeModelNames;
}
const char* const* getStringsInternal(E_FOG_MODE*)
{
    return fogModeNames;
}
const char* const* getStringsInternal(E_RENDER_HINT*)
{
    return renderHintNames;
}
const char* const* getStringsInternal(E_TEXTURE_ENV_MODE*)
{
    return textureEnvModeNames;
}
const char* const* getStringsInternal(E_TEXTURE_COMBINE_MODE*)
{
    return textureCombineModeNames;
}
const char* const* getStringsInternal(E_TEXTURE_COMBINE_SOURCE*)
{
    return textureCombineSourceNames;
}
const char* const* getStringsInternal(E_TEXTURE_COMBINE_OPERAND*)
{
    return textureCombineOperandNames;
}
const char* const* getStringsInternal(E_MATERIAL_TYPE*)
{
    return builtInMaterialTypeNames;
}
// This is the overload that buildDictionary and fillStringsBank call with a null
// E_SHADER_PARAMETER_TYPE pointer.
const char* const* getStringsInternal(E_SHADER_PARAMETER_TYPE*)
{
    return shaderParameterTypeNames;
}
const char* const* getStringsInternal(E_SHADER_PARAMETER_VALUE_TYPE*)
{
    return shaderParameterValueTypeNames;
}
const char* const* getStringsInternal(E_LIGHT_TYPE*)
{
    return lightTypeNames;
}
const char* const* getStringsInternal(E_COMPARE_FUNC*)
{
    return compareFuncNames;
}
} // namespace video
} // namespace ostrel
