#pragma once
// A material renderer: techniques of render passes, and the typed parameter definitions with
// default values that every material of it carries. Made only by the builder of
// CMaterialRendererManager, immutable afterwards except for its default values and the passes'
// render-state-changed flags.
#include "ostrel/ISharedMemoryBlockHeader.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/video/IMaterialParameters.h"
#include "ostrel/video/IShader.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class IVideoDriver;

namespace detail
{
namespace renderpass
{
// The render state of one pass (32 bytes). Word A: bits 0-3 source blend factor, 4-7 destination
// blend factor, 24-26 blend equation, 27-29 depth function, 30-31 cull face. Word B: bits 12-13
// front polygon mode, 14-15 back polygon mode, 16 blend enable, 17 cull enable, 18 front-face
// winding, 19 depth test, 20 depth mask, 21-23 polygon offset fill/line/point, 24
// alpha-to-coverage, 25 sample coverage, 26 sample coverage invert, 27 stencil test.
struct SRenderState
{
    SRenderState()
        : WordA(0), WordB(0), Stencil(0), LineWidth(1.f), PointSize(1.f), PolygonOffsetFactor(0.f),
          PolygonOffsetUnits(0.f), SampleCoverageValue(1.f)
    {
    }
    SRenderState(u32 a, u32 b, u32 stencil, f32 lineWidth, f32 pointSize, f32 offsetFactor, f32 offsetUnits,
                 f32 coverage)
        : WordA(a), WordB(b), Stencil(stencil), LineWidth(lineWidth), PointSize(pointSize),
          PolygonOffsetFactor(offsetFactor), PolygonOffsetUnits(offsetUnits), SampleCoverageValue(coverage)
    {
    }

    u32 getSourceBlend() const { return WordA & 0xf; }
    u32 getDestinationBlend() const { return (WordA >> 4) & 0xf; }
    u32 getBlendEquation() const { return (WordA >> 24) & 7; }
    u32 getDepthFunc() const { return (WordA >> 27) & 7; }
    u32 getCullFace() const { return (WordA >> 30) & 3; }
    u32 getPolygonModeFront() const { return (WordB >> 12) & 3; }
    u32 getPolygonModeBack() const { return (WordB >> 14) & 3; }
    bool getBlendEnable() const { return (WordB >> 16) & 1; }
    bool getCullEnable() const { return (WordB >> 17) & 1; }
    u32 getFrontFace() const { return (WordB >> 18) & 1; }
    bool getDepthTest() const { return (WordB >> 19) & 1; }
    bool getDepthMask() const { return (WordB >> 20) & 1; }
    bool getPolygonOffsetFill() const { return (WordB >> 21) & 1; }
    bool getPolygonOffsetLine() const { return (WordB >> 22) & 1; }
    bool getPolygonOffsetPoint() const { return (WordB >> 23) & 1; }
    bool getAlphaToCoverage() const { return (WordB >> 24) & 1; }
    bool getSampleCoverage() const { return (WordB >> 25) & 1; }
    bool getSampleCoverageInvert() const { return (WordB >> 26) & 1; }
    bool getStencilTest() const { return (WordB >> 27) & 1; }
    // The stencil word: bits 0-2 function (E_COMPARE_FUNC), 3-5, 6-8 and 9-11 the operations on stencil
    // fail, depth fail and depth pass (E_STENCIL_OP), 16-23 the reference value, 24-31 the mask.
    static u32 packStencil(u32 func, u32 fail, u32 depthFail, u32 depthPass, u32 ref, u32 mask)
    {
        return (func & 7) | ((fail & 7) << 3) | ((depthFail & 7) << 6) | ((depthPass & 7) << 9) |
               ((ref & 0xff) << 16) | ((mask & 0xff) << 24);
    }
    u32 getStencilFunc() const { return Stencil & 7; }
    u32 getStencilFail() const { return (Stencil >> 3) & 7; }
    u32 getStencilDepthFail() const { return (Stencil >> 6) & 7; }
    u32 getStencilDepthPass() const { return (Stencil >> 9) & 7; }
    u32 getStencilRef() const { return (Stencil >> 16) & 0xff; }
    u32 getStencilMask() const { return Stencil >> 24; }
    // The first byte of the state in memory: the two blend factors.
    u8 getFirstByte() const { return static_cast<u8>(WordA & 0xff); }

    u32 WordA;
    u32 WordB;
    u32 Stencil;
    f32 LineWidth;
    f32 PointSize;
    f32 PolygonOffsetFactor;
    f32 PolygonOffsetUnits;
    f32 SampleCoverageValue;
};
static_assert(sizeof(SRenderState) == 32, "a pass's render state is 32 bytes");
} // namespace renderpass
} // namespace detail

// One pass: its render state, its shader and, per shader parameter (stage 0 first), the id of
// the renderer parameter bound to it (0xffff for none).
struct SRenderPass
{
    detail::renderpass::SRenderState RenderState;
    boost::intrusive_ptr<const IShader> Shader;
    u16* ParameterIds;
    // The most dynamic lights the pass uses; 0xffff means no limit.
    u16 MaxLightCount;
    // 1 when made; the driver clears it once it has applied the state.
    mutable u8 RenderStateChanged;

    u32 getParameterSlotCount() const
    {
        return Shader ? static_cast<u32>(Shader->getParameterCount(ESS_STAGE_0)) +
                            Shader->getParameterCount(ESS_STAGE_1)
                      : 0;
    }
};

struct STechnique
{
    core::SSharedString Name;
    u8 PassCount;
    SRenderPass* Passes;
};

namespace detail
{
namespace material_renderer_manager
{
// A finished technique of a definition being built: its passes in an array of their own.
struct STechniqueEntry
{
    core::SSharedString Name;
    u8 PassCount;
    SRenderPass* Passes;
};
typedef core::vector<STechniqueEntry> STechniqueList;
} // namespace material_renderer_manager
} // namespace detail

class CMaterialRenderer : public ISharedMemoryBlockHeader<CMaterialRenderer>,
                          public detail::IMaterialParameters<CMaterialRenderer>
{
public:
    // One block for the object, the techniques, the definitions, the zeroed default values, the
    // passes, their parameter ids and the name. `ids` holds every pass's ids, pass after pass.
    static boost::intrusive_ptr<CMaterialRenderer>
    allocate(IVideoDriver* driver, u16 id, const char* name,
             const detail::material_renderer_manager::STechniqueList& techniques, u16 parameterCount,
             const SShaderParameterDef* const* definitions, u32 valueSize, u16 idCount, const u16* ids);

    // First parameter at or after `start` of that type or name; 0xffff when none.
    u16 getParameterID(E_SHADER_PARAMETER_TYPE type, u16 start = 0) const;
    // The name is looked up among interned strings without interning it.
    u16 getParameterID(const char* name, u16 start = 0) const;

    IVideoDriver* getDriver() const { return Driver; }
    const char* getName() const { return Name; }
    u16 getId() const { return Id; }
    u16 getParameterCount() const { return ParameterCount; }
    u8 getTechniqueCount() const { return TechniqueCount; }
    u32 getValueSize() const { return ValueSize; }
    const STechnique& getTechnique(u8 index) const { return Techniques[index]; }
    const STechnique* getTechniques() const { return Techniques; }
    const SShaderParameterDef* getParameterDefs() const { return ParameterDefs; }
    const SShaderParameterDef* getParameterDef(u16 id) const
    {
        return id < ParameterCount ? &ParameterDefs[id] : nullptr;
    }
    const u8* getValues() const { return Values; }
    u8* getValues() { return Values; }

    // Default values change nothing else.
    void onParameterWrite() {}

    ~CMaterialRenderer();

private:
    CMaterialRenderer() = default;

    IVideoDriver* Driver;
    const char* Name;
    u16 Id;
    u16 ParameterCount;
    u8 TechniqueCount;
    u32 ValueSize;
    STechnique* Techniques;
    SShaderParameterDef* ParameterDefs;
    u8* Values;
    SRenderPass* Passes;
    u32 PassCount;
};
} // namespace video
} // namespace ostrel
