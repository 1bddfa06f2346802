#pragma once
#include "ostrel/video/EFixedFunctionEnums.h"
#include "ostrel/video/ELightTypes.h"
#include "ostrel/video/EMaterialTypes.h"
#include "ostrel/video/EShaderParameterType.h"
#include "ostrel/video/ETexGenType.h"

namespace ostrel
{
namespace video
{
// Display names of video enumerations, indexed by value and closed by a null entry; attribute sets write and
// read these enumerations by these names. The pointer only picks the table and is never read.
const char* const* getStringsInternal(E_SHADE_MODEL*);
const char* const* getStringsInternal(E_FOG_MODE*);
const char* const* getStringsInternal(E_RENDER_HINT*);
const char* const* getStringsInternal(E_TEXTURE_ENV_MODE*);
const char* const* getStringsInternal(E_TEXTURE_COMBINE_MODE*);
const char* const* getStringsInternal(E_TEXTURE_COMBINE_SOURCE*);
const char* const* getStringsInternal(E_TEXTURE_COMBINE_OPERAND*);
const char* const* getStringsInternal(E_MATERIAL_TYPE*);
const char* const* getStringsInternal(E_SHADER_PARAMETER_TYPE*);
const char* const* getStringsInternal(E_SHADER_PARAMETER_VALUE_TYPE*);
const char* const* getStringsInternal(E_LIGHT_TYPE*);
const char* const* getStringsInternal(E_COMPARE_FUNC*);
// getStringsInternal(E_TEX_GEN_TYPE*) comes with the vertex formats (ETexGenType.h).

// The table for an enumeration type, picked by the type alone.
template <class E> inline const char* const* getStrings()
{
    return getStringsInternal(static_cast<E*>(nullptr));
}
} // namespace video
} // namespace ostrel
