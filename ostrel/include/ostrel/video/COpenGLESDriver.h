#pragma once
// The OpenGL ES 1.1 fixed-function driver: CCommonGLDriver (frame, render-state cache, 2D
// mode, clears, viewport), CFixedGLDriver (matrices, fixed-function shadow state, pass commit,
// vertex arrays and the draw call) and the final COpenGLESDriver.
#include "ostrel/video/CCommonGLDriverBase.h"
#include "ostrel/video/CFixedGLExtensionHandler.h"
#include "ostrel/video/CGLTextureSupport.h"
#include <GLES/gl.h>

namespace ostrel
{
namespace video
{
// The fixed-function setup of one render pass, as the driver commits it: the pass's render
// state (words A and B and the five floats), its shader's vertex state, fragment state and
// vertex-attribute mask, and the parameter values the pass binds. The material system fills one
// per pass of the material it hands the driver (setFixedPasses); the driver keeps no copy.
struct SFixedGLPass
{
    // Word A: bits 0-3 source blend factor, 4-7 destination, 24-26 blend equation, 27-29 depth
    // function, 30-31 cull face. Word B: 12-13 front polygon mode, 14-15 back, 16 blend, 17 cull,
    // 18 front-face winding, 19 depth test, 20 depth mask, 21-23 polygon offset fill/line/point,
    // 24 alpha to coverage, 25 sample coverage, 26 coverage invert, 27 stencil test. The stencil word
    // is the pass render state's (SRenderState::packStencil).
    u32 StateA = 0x18000010u; // blend one, zero; depth less or equal
    u32 StateB = 0x00180000u; // depth test and depth writes
    u32 StateStencil = 0;
    f32 LineWidth = 1.f;
    f32 PointSize = 1.f;
    f32 OffsetFactor = 0.f;
    f32 OffsetUnits = 1.f;
    f32 CoverageValue = 1.f;
    bool Dirty = true;

    // Vertex state: bit 0 colour material, 1 normalize, 2 smooth shading, 3 two-sided lighting,
    // 4-11 light count (0 = lighting off), 15-16 fog mode, 17-18 fog hint.
    u32 VertexState = 1u << 2;
    // Fragment state: per stage its environment mode (E_TEXTURE_ENV_MODE), combiner word and
    // scales; then bit 0 alpha test, 1-3 alpha function, 4-6 stage count, 7-14 clip planes.
    struct SStage
    {
        u32 EnvMode = 0;
        u32 Combiner = 0x5862A000u;
        f32 RGBScale = 1.f;
        f32 AlphaScale = 1.f;
    } Stages[4];
    u32 FragmentState = 0;
    u32 AttributeMask = EVAM_POSITION | EVAM_COLOR;

    // Parameter values bound by the pass (only those flagged in Has are sent).
    enum
    {
        HasDiffuse = 1,
        HasAmbient = 2,
        HasSpecular = 4,
        HasEmission = 8,
        HasShininess = 16,
        HasAlphaRef = 32,
        HasFog = 64,
        HasTextures = 128,
        HasEnvColor = 256,
        HasClipPlane = 512
    };
    u32 Has = 0;
    SColor Diffuse, Ambient, Specular, Emission;
    f32 Shininess = 0.f;
    f32 AlphaRef = 0.f;
    SColor FogColor;
    f32 FogDensity = 0.f, FogStart = 0.f, FogEnd = 1.f;
    // Texture-environment colour per stage (the stage must read the constant colour).
    SColor EnvColors[4];
    f32 ClipPlane[4] = {0.f, 0.f, 0.f, 0.f};
    ITexture* Textures[4] = {nullptr, nullptr, nullptr, nullptr};
    // Texture matrix per sampling stage, as GL loads it (a 2D affine map); a stage whose bit is
    // clear in TextureMatrixStages draws with the identity.
    u8 TextureMatrixStages = 0;
    f32 TextureMatrices[4][16];
    // Per light slot of the shader, the light the material binds; null takes the scene's next
    // dynamic light.
    const CLight* Lights[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

    // What makes two passes the same for the caches: the shader's states (Key) and the render
    // state record (StateKey); null means the pass record itself.
    const void* Key = nullptr;
    const void* StateKey = nullptr;
};

// The fixed-function GL state last sent.
struct SShadowState
{
    SShadowState();
    u32 EnabledTextureUnits;
    struct SUnit
    {
        s32 EnvMode;
        u32 Combiner;
        f32 RGBScale;
        f32 AlphaScale;
        SColor EnvColor;
        s32 TexGenMode;
        f32 LodBias;
    } Units[4];
    SColor MaterialAmbient, MaterialDiffuse, MaterialSpecular, MaterialEmission;
    f32 Shininess;
    f32 Lights[8][25];
    bool AlphaTest;
    u32 AlphaFunc;
    f32 AlphaRef;
    u32 SoftTexGenUnits;
    bool ColorMaterial;
    bool Fog;
    s32 FogMode;
    s32 FogHint;
    SColor FogColor;
    f32 FogDensity, FogStart, FogEnd;
    bool Lighting;
    u8 EnabledLights;
    bool TwoSided;
    bool Normalize;
    s32 ShadeModel;
    bool ClipPlanes[8];
};

class COpenGLESDriver;

template <class Final> class CCommonGLDriver : public CCommonGLDriverBase, public CGLTextureSupport
{
public:
    CCommonGLDriver(IDevice* device, IShaderManager* shaderManager);
    using CCommonGLDriverBase::getCurrentRenderTargetSize;

    bool beginScene() override;
    bool endScene() override;
    bool beginScene2D() override;
    bool endScene2D() override;
    void drawVertexPrimitiveList(const void* vertices, const void* indices, u32 vertexStart, u32 vertexEnd,
                                 u32 primitiveCount, E_VERTEX_TYPE vertexType, E_PRIMITIVE_TYPE primitiveType,
                                 E_INDEX_TYPE indexType, IDriverBinding** binding) override;
    void draw2DRectangle(const core::rect<s32>& destination, const core::rect<s32>& source,
                         const SColor* colours, const core::rect<s32>* clip) override;
    void beginCompile(ICompileData* data) override;
    void endCompile() override;
    void setMaterial(const boost::intrusive_ptr<CMaterial>& material) override;
    void clearBuffers(int flags) override;

    void setBlendEnableImpl(bool v) override;
    void setBlendColorImpl(SColor v) override;
    void setBlendEquationImpl(E_BLEND_EQUATION v) override;
    void setBlendFuncImpl(E_BLEND_FACTOR source, E_BLEND_FACTOR destination) override;
    void setColorMaskImpl(bool r, bool g, bool b, bool a) override;
    void setClearColorImpl(SColor v) override;
    void setCullFaceEnableImpl(bool v) override;
    void setCullFaceImpl(E_FACE_SIDE v) override;
    void setFrontFaceImpl(E_FACE_WINDING v) override;
    void setDepthTestEnableImpl(bool v) override;
    void setDepthFuncImpl(E_COMPARE_FUNC v) override;
    void setDepthMaskImpl(bool v) override;
    void setClearDepthImpl(f32 v) override;
    void setDepthRangeImpl(f32 n, f32 f) override;
    void setDitherEnableImpl(bool v) override;
    void setLineWidthImpl(f32 v) override;
    void setPointSizeImpl(f32 v) override;
    void setPolygonModeFrontImpl(E_POLYGON_MODE v) override;
    void setPolygonModeBackImpl(E_POLYGON_MODE v) override;
    void setPolygonOffsetFillEnableImpl(bool v) override;
    void setPolygonOffsetLineEnableImpl(bool v) override;
    void setPolygonOffsetPointEnableImpl(bool v) override;
    void setPolygonOffsetImpl(f32 factor, f32 units) override;
    void setSampleToAlphaCoverageEnableImpl(bool v) override;
    void setSampleCoverageEnableImpl(bool v) override;
    void setSampleCoverageInvertImpl(bool v) override;
    void setSampleCoverageValueImpl(f32 v) override;
    void setScissorEnableImpl(bool v) override;
    void setScissorImpl(const core::rect<s32>& v) override;
    void setStencilTestEnableImpl(bool) override {}
    void setStencilFuncImpl(E_COMPARE_FUNC) override {}
    void setStencilFuncRefImpl(u8) override {}
    void setStencilFuncMaskImpl(u8) override {}
    void setStencilOpFailImpl(E_STENCIL_OP) override {}
    void setStencilOpZFailImpl(E_STENCIL_OP) override {}
    void setStencilOpZPassImpl(E_STENCIL_OP) override {}
    void setStencilMaskImpl(u8 v) override;
    void setClearStencilImpl(u8 v) override;
    void setRenderState(const detail::driver::SRenderState& state) override;
    void setViewport(const core::rect<s32>& area) override;
    boost::intrusive_ptr<ITexture> createTexture(IImage* image, const char* name) override;
    boost::intrusive_ptr<ITexture>
    createDeviceDependentNativeTextureFromFile(io::IReadFile* file, const char* name, bool flag) override;
    void copyTexture(CGLTexture* texture, bool flag) override
    {
        CGLTextureSupport::copyTexture(texture, flag);
    }
    void deleteTextureObject(CGLTexture* texture) override
    {
        CGLTextureSupport::deleteTextureObject(texture);
    }

    // The passes of the current material's technique as the driver commits them.
    void refreshMaterialPasses();
    // Whether draws batched under the current material may go on under `next` without a flush.
    bool continuesBatch(const CMaterial* next) const;

    // Sends the whole render-state cache to GL.
    void restoreRenderState();
    // The GL winding of a front-face setting: a render target is drawn with its rows flipped, which
    // reverses the winding of everything drawn into it.
    GLenum glWinding(u32 winding) const;
    // The grouped and ungrouped parts of a pass's render state (no flush).
    void applyPassRenderState(const SFixedGLPass& pass, bool grouped);

protected:
    virtual void drawVertexPrimitiveListImpl(const void* vertices, const void* indices, u32 vertexStart,
                                             u32 vertexEnd, u32 primitiveCount, E_VERTEX_TYPE vertexType,
                                             E_PRIMITIVE_TYPE primitiveType, E_INDEX_TYPE indexType,
                                             bool fromHardwareBuffer) = 0;
    void commitPass(u32 pass);

    // The passes of what is being drawn (see SFixedGLPass); none means: draw with the current
    // GL state, using every component the vertices have.
    const SFixedGLPass* Passes;
    u32 PassCount;
    void countTextureBind() override { ++FrameCounters[3]; }

    const void* LastAppliedPass;
    boost::intrusive_ptr<CMaterial> MaterialRef;
    core::vector<SFixedGLPass> MaterialPasses;
    u16 MatrixDirty;
    bool BatchFlushing;
    bool PreviousBatchFlushing;
};

template <class Final> class CFixedGLDriver : public CCommonGLDriver<Final>
{
    typedef CCommonGLDriver<Final> Base;

public:
    CFixedGLDriver(IDevice* device, IShaderManager* shaderManager);
    ~CFixedGLDriver() override;

    u32 getDriverType() const override { return EDTB_FIXED_GL; }
    u32 getMaximalPrimitiveCount() const override { return 65535; }
    bool queryFeature(E_VIDEO_DRIVER_FEATURE feature) const override
    {
        return Extensions->queryFeature(feature);
    }
    bool queryIndexType(E_INDEX_TYPE type) const override
    {
        return type == EIT_16BIT || (type == EIT_32BIT && Extensions->hasExtension(EGLX_OES_element_index_uint));
    }
    ECOLOR_FORMAT getColorFormat() const override { return ECF_R8G8B8; }
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<f32>& matrix) override;
    const core::CMatrix4<f32>& getTransform(E_TRANSFORMATION_STATE state) const override;
    void restoreShadowState() override;
    boost::intrusive_ptr<ITexture> addRenderTargetTexture(const core::dimension2d<s32>& size,
                                                          const char* name, ECOLOR_FORMAT format) override;
    bool setRenderTarget(const boost::intrusive_ptr<ITexture>& texture, int clearFlags) override;
    const core::dimension2d<s32>& getCurrentRenderTargetSize() const override;
    u32 getMaxLightCount() const override { return MaxLights; }
    u32 getMaxUserClipPlanes() const override { return MaxUserClipPlanes; }
    IImage* createScreenShot() override;
    void setAmbientLight(const SColorf& colour) override;
    bool swapBuffers(int clearFlags) override;
    void flush() override;
    IVideoDriver::SHWBufferLink*
    createHardwareBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer) override;
    void drawHardwareBuffer(IVideoDriver::SHWBufferLink* link) override;
    void commitCurrentMaterial(bool parametersOnly) override;

    // A mesh buffer's GL copy: one vertex and one index buffer object. The objects go with the
    // link, so that a link dropped by the base's idle ageing frees them too.
    struct SHWBufferLink_opengl : public IVideoDriver::SHWBufferLink
    {
        explicit SHWBufferLink_opengl(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer);
        ~SHWBufferLink_opengl() override;
        u32 ChangedID_Vertex;
        u32 ChangedID_Index;
        s32 Mapped_Vertex;
        s32 Mapped_Index;
        u32 vbo_verticesID;
        u32 vbo_indicesID;
        u32 vbo_verticesSize;
        u32 vbo_indicesSize;
    };
    bool updateHardwareBuffer(IVideoDriver::SHWBufferLink* link);
    bool updateVertexHardwareBuffer(SHWBufferLink_opengl* link);
    bool updateIndexHardwareBuffer(SHWBufferLink_opengl* link);
    void deleteHardwareBuffer(IVideoDriver::SHWBufferLink* link);

    void applyMatricesChanges(bool force);
    // Points GL's client arrays at the components in `mask`; returns the mask really enabled.
    u32 setupArrays(u32 mask, const S3DVertexComponentArrays& arrays, bool fromHardwareBuffer,
                    bool* textureMatrixUsed);
    // Which passes draw the next primitives (the material system's seam); null for none.
    void setFixedPasses(const SFixedGLPass* passes, u32 count);
    CFixedGLExtensionHandler* getExtensionHandler() const { return Extensions; }
    const SShadowState& getShadowState() const { return Shadow; }
    bool genericDriverInit(const core::dimension2d<s32>& screenSize, bool stencilBuffer);

protected:
    // Pending draws reach the old target; the new one needs its projection (and its flip).
    void flushBeforeRenderTargetChange() override
    {
        flush();
        this->MatrixDirty |= 4;
    }
    // One cache of the active unit for the texture code and the fixed-function state.
    void selectUnit(u32 unit)
    {
        this->activateUnit(unit);
        Extensions->setUnitCaches(GL_TEXTURE0 + unit, Extensions->getClientActiveTexture());
    }
    void drawVertexPrimitiveListImpl(const void* vertices, const void* indices, u32 vertexStart,
                                     u32 vertexEnd, u32 primitiveCount, E_VERTEX_TYPE vertexType,
                                     E_PRIMITIVE_TYPE primitiveType, E_INDEX_TYPE indexType,
                                     bool fromHardwareBuffer) override;
    bool driverInit();
    void applyVertexState(u32 state);
    void applyFragmentState(const SFixedGLPass& pass);
    void applyParameters(const SFixedGLPass& pass);
    void applyTextureMatrices(const SFixedGLPass& pass, u32 stages);
    void applyLights(const SFixedGLPass& pass, u32 lightCount);
    // Sends one light to GL light `index` (guarded by the light's shadow where GL keeps a value).
    void commitLight(u32 index, const CLight& light);
    void issueDraw(const void* indices, u32 n, E_PRIMITIVE_TYPE type, u32 indexType, u32 polygonMode);
    // Sphere-mapped texture coordinates for the texture-coordinate sets in `units` (by each set's
    // texgen mode in the shadow), written to scratch buffers that `buffers` points at and
    // `texGenBuffers` keeps until releaseTexGenBuffers.
    void softTexGen(u32 units, S3DVertexComponentArrays& buffers, const S3DVertexComponentArrays& arrays,
                    u32 vertexStart, u32 vertexEnd);
    void releaseTexGenBuffers();

    u32 MaxUserClipPlanes;
    u32 MaxLights;
    SShadowState Shadow;
    CFixedGLExtensionHandler* Extensions;
    u8 TexCoordSetToUnit[4];
    u8 ConstantColour[4];
    u8 TextureMatrixIdentity;
    // The matrix last loaded on each unit while its identity bit is clear.
    f32 LoadedTextureMatrix[4][16];
    void* TexGenBuffers[MAX_TEXCOORD_SETS];
    u32 EnabledArrays;
    const void* LastCommittedPass;
};

class COpenGLESDriver : public CFixedGLDriver<COpenGLESDriver>
{
public:
    explicit COpenGLESDriver(IDevice* device);
    ~COpenGLESDriver() override;
    u32 getDriverType() const override { return EDTB_OPENGL_ES; }
    bool swapBuffers(int clearFlags) override;
};

// The driver for the device with one reference, or null when GL cannot carry it.
IVideoDriver* createOpenGLES1Driver(IDevice* device);
} // namespace video
} // namespace ostrel
