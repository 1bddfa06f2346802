#pragma once
// Material renderers built from effect records and material instances from material records, through
// the driver's material-renderer builder.
#include "ostrel/res/File.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace collada
{
class CColladaDatabase;
class CRootSceneNode;

namespace effect
{
typedef boost::intrusive_ptr<video::CMaterialRenderer> RendererPtr;
typedef boost::intrusive_ptr<video::CMaterial> MaterialPtr;

// File parameter types (the value types they map to: mappedValueType).
enum E_PARAM_TYPE : u32
{
    EPT_INT = 0,
    EPT_INT2,
    EPT_INT3,
    EPT_INT4,
    EPT_FLOAT,
    EPT_FLOAT2,
    EPT_FLOAT3,
    EPT_FLOAT4,
    EPT_FLOAT2X2,
    EPT_FLOAT3X3,
    EPT_FLOAT4X4,
    EPT_SAMPLER1D,
    EPT_SAMPLER2D,
    EPT_SAMPLER3D,
    EPT_SAMPLER_CUBE,
    EPT_COLOR,
    EPT_COLORF,
    EPT_LIGHT,
    EPT_NONE,
    EPT_COUNT
};

// The value type a file type maps to; ESPVT_UNKNOWN for none or a code outside the table.
video::E_SHADER_PARAMETER_VALUE_TYPE mappedValueType(u32 fileType);
// Bytes of one element of a file type in a values array (a pointer field for samplers and lights);
// 0 for none or a code outside the table.
u32 elementSize(u32 fileType);
// Whether a parameter of value type `valueType` accepts values of file type `fileType`.
bool isParameterTypeValidSourceFor(u32 valueType, u32 fileType);

// The renderer of an effect record, by the driver's profile: the fixed-function family builds fixed GL
// shaders, the null driver null shaders, other drivers nothing. A renderer of that name built earlier
// is returned as it is.
RendererPtr createMaterialRenderer(const CColladaDatabase& database, video::IVideoDriver* driver,
                                   const res::Ref& effect, CRootSceneNode* root);
// Sets the default value of renderer parameter `index` from a new-parameter record (SNewParam).
bool setMaterialParameter(const CColladaDatabase& database, const RendererPtr& renderer, u16 index,
                          const res::Ref& newParam, CRootSceneNode* root);
// A new material of `renderer` named `name`, with the values of the set-parameter records of an
// SInstanceEffect.
MaterialPtr createMaterial(const CColladaDatabase& database, video::IVideoDriver* driver,
                           const RendererPtr& renderer, const char* name, const res::Ref& instanceEffect,
                           CRootSceneNode* root);
// The null profile's shaders are named by a counter shared by every renderer; for tests.
u32 getNullShaderCounter();
} // namespace effect
} // namespace collada
} // namespace ostrel
