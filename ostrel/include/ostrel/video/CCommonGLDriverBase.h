/*
 * Keeps the GL render state in plain member fields that the many getters return, casting stored
 * integers back to the engine's enum types, so reading state queries nothing from GL.
 * Vertex-stream bindings made by createBinding combine an IBatchBinding location with a
 * process-buffer cache, and each keeps a pointer to the driver that made it. copyTexture and
 * deleteTextureObject are pure virtual, so only a concrete GL driver derived from this base can be
 * created.
 */
#pragma once
// What every GL driver of the engine shares, whatever its GL flavour: the cache of the fixed
// render states with its getters, the two orientations, the transforms and their 2D-mode copies,
// process buffers and vertex-stream bindings, quad drawing and the reading of the GL version.
#include "ostrel/video/IDriverBinding.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace scene
{
class CBatchMesh;
class CBatchMeshManager;
} // namespace scene
namespace video
{
class CGLTexture;

// Where a stream lives in a compiled batch list: mesh and segment, both 0 when it does not.
class IBatchBinding : public IDriverBinding
{
public:
    IBatchBinding() : BatchMesh(nullptr), Segment(0) {}
    scene::CBatchMesh* BatchMesh;
    u32 Segment;
};

// The process-buffer cache of a binding: a vertex buffer kept from one frame to the next.
template <class Binding, class Base> class SProcessBufferBindingBase : public Base
{
public:
    // A new binding holds no buffer, so destroying an unused binding frees nothing.
    SProcessBufferBindingBase() : Buffer(nullptr), First(0), End(0), Mask(0), Stride(0) {}
    ~SProcessBufferBindingBase() override;

    // Owned by the binding and freed with delete[] when the binding is destroyed, so it must come
    // from new[].
    unsigned char* Buffer;
    u32 First;
    u32 End;
    u32 Mask;
    u16 Stride;
};

class CCommonGLDriverBase : public IVideoDriver
{
public:
    // The binding that createBinding hands out. It reports EDTB_GL_OBJECTS as its driver type and
    // keeps its driver as a plain pointer, taking no reference in the constructor.
    struct SBinding : public SProcessBufferBindingBase<SBinding, IBatchBinding>
    {
        explicit SBinding(CCommonGLDriverBase* driver) : Driver(driver) {}
        u32 getDriverType() const override { return EDTB_GL_OBJECTS; }
        CCommonGLDriverBase* Driver;
    };

    CCommonGLDriverBase(IDevice* device, IShaderManager* shaderManager);
    ~CCommonGLDriverBase() override;

    // Pure virtual: each concrete driver supplies these, which leaves this base abstract.
    virtual void copyTexture(CGLTexture* texture, bool flag) = 0;
    virtual void deleteTextureObject(CGLTexture* texture) = 0;

    void drawMeshBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer) override;
    // The orientation setters only store the value; the ortho and 3D orientations are kept in
    // separate fields and read back unchanged.
    void setOrthoOrientation(E_ORTHO_ORIENTATION o) override { OrthoOrientation = o; }
    E_ORTHO_ORIENTATION getOrthoOrientation() override { return OrthoOrientation; }
    void setOrientation3D(E_ORTHO_ORIENTATION o) override { Orientation3D = o; }
    E_ORTHO_ORIENTATION getOrientation3D() override { return Orientation3D; }
    void setOption(u32 bits, bool on) override;

    bool getBlendEnable() const override { return BlendEnable; }
    SColor getBlendColor() const override { return BlendColor; }
    // The cached fields are plain integers that each enum getter casts back, so whatever sets them
    // must store valid enumerators of the returned type.
    E_BLEND_EQUATION getBlendEquation() const override
    {
        return static_cast<E_BLEND_EQUATION>(BlendEquation);
    }
    // Only BlendFunc[0] and BlendFunc[1] are reported, as the source and destination factors.
    void getBlendFunc(E_BLEND_FACTOR& source, E_BLEND_FACTOR& destination) const override
    {
        source = static_cast<E_BLEND_FACTOR>(BlendFunc[0]);
        destination = static_cast<E_BLEND_FACTOR>(BlendFunc[1]);
    }
    // ColorMask is ordered red, green, blue, alpha.
    void getColorMask(bool& r, bool& g, bool& b, bool& a) const override
    {
        r = ColorMask[0];
        g = ColorMask[1];
        b = ColorMask[2];
        a = ColorMask[3];
    }
    SColor getClearColor() const override { return ClearColor; }
    bool getCullFaceEnable() const override { return CullFaceEnable; }
    E_FACE_SIDE getCullFace() const override { return static_cast<E_FACE_SIDE>(CullFace); }
    E_FACE_WINDING getFrontFace() const override { return static_cast<E_FACE_WINDING>(FrontFace); }
    bool getDepthTestEnable() const override { return DepthTestEnable; }
    E_COMPARE_FUNC getDepthFunc() const override { return static_cast<E_COMPARE_FUNC>(DepthFunc); }
    bool getDepthMask() const override { return DepthMask; }
    f32 getClearDepth() const override { return ClearDepth; }
    // DepthRange[0] is the near value and DepthRange[1] the far one.
    void getDepthRange(f32& n, f32& f) const override
    {
        n = DepthRange[0];
        f = DepthRange[1];
    }
    bool getDitherEnable() const override { return DitherEnable; }
    f32 getLineWidth() const override { return LineWidth; }
    f32 getPointSize() const override { return PointSize; }
    E_POLYGON_MODE getPolygonModeFront() const override
    {
        return static_cast<E_POLYGON_MODE>(PolygonModeFront);
    }
    E_POLYGON_MODE getPolygonModeBack() const override
    {
        return static_cast<E_POLYGON_MODE>(PolygonModeBack);
    }
    bool getPolygonOffsetFillEnable() const override { return PolygonOffsetFillEnable; }
    bool getPolygonOffsetLineEnable() const override { return PolygonOffsetLineEnable; }
    bool getPolygonOffsetPointEnable() const override { return PolygonOffsetPointEnable; }
    // PolygonOffset[0] is the factor and PolygonOffset[1] the units.
    void getPolygonOffset(f32& factor, f32& units) const override
    {
        factor = PolygonOffset[0];
        units = PolygonOffset[1];
    }
    bool getSampleToAlphaCoverageEnable() const override { return SampleToAlphaCoverageEnable; }
    bool getSampleCoverageEnable() const override { return SampleCoverageEnable; }
    bool getSampleCoverageInvert() const override { return SampleCoverageInvert; }
    f32 getSampleCoverageValue() const override { return SampleCoverageValue; }
    bool getScissorEnable() const override { return ScissorEnable; }
    const core::rect<s32>& getScissor() const override { return Scissor; }
    bool getStencilTestEnable() const override { return StencilTestEnable; }
    E_COMPARE_FUNC getStencilFunc() const override { return static_cast<E_COMPARE_FUNC>(StencilFunc); }
    u8 getStencilFuncRef(bool* = nullptr) const override { return StencilFuncRef; }
    u8 getStencilFuncMask(bool* = nullptr) const override { return StencilFuncMask; }
    E_STENCIL_OP getStencilOpFail() const override { return static_cast<E_STENCIL_OP>(StencilOpFail); }
    E_STENCIL_OP getStencilOpZFail() const override { return static_cast<E_STENCIL_OP>(StencilOpZFail); }
    E_STENCIL_OP getStencilOpZPass() const override { return static_cast<E_STENCIL_OP>(StencilOpZPass); }
    u8 getStencilMask() const override { return StencilMask; }
    u8 getClearStencil() const override { return ClearStencil; }

    void getRenderState(detail::driver::SRenderState& state) const override;
    u32 getProcessBuffer(u32 first, u32 end, u32 mask, E_PROCESS_BUFFER_TYPE type,
                         S3DVertexComponentArrays& arrays, IDriverBinding** binding, bool allocate) override;
    void releaseProcessBuffer(E_PROCESS_BUFFER_TYPE type, void* pointer, u32 first, u32 stride) override;
    // Every call makes a new binding tied to this driver.
    IDriverBinding* createBinding() override { return new SBinding(this); }

    void batchingDriverInit();
    f32 getGLVersion() const;
    void fixUpScissor(const core::rect<s32>& r, s32& x, s32& y, s32& width, s32& height);
    void drawQuads(const core::rect<s32>& destination, const core::rect<f32>& textureCoordinates,
                   const SColor* cornerColours);
    IDriverBinding* ensureBinding(IDriverBinding** slot);
    scene::CBatchMeshManager* getBatchMeshManager() const { return BatchMeshManager; }
    u32 getGLPixelFormat() const { return GLPixelFormat; }

    // Whether a batch-list compilation is open in the batch mesh manager.
    bool isCompiling() const;

protected:

    void* LastAppliedRenderStates;
    void* LastCommittedShader;

    // The render-state cache that the getters read; the u8 and u32 fields hold enum values as
    // integers.
    bool BlendEnable;
    bool CullFaceEnable;
    bool DepthTestEnable;
    bool DepthMask;
    bool DitherEnable;
    bool PolygonOffsetFillEnable;
    bool PolygonOffsetLineEnable;
    bool PolygonOffsetPointEnable;
    bool SampleToAlphaCoverageEnable;
    bool SampleCoverageEnable;
    bool SampleCoverageInvert;
    bool ScissorEnable;
    bool StencilTestEnable;
    u32 CullFace;
    u32 FrontFace;
    u32 DepthFunc;
    u32 PolygonModeFront;
    u32 PolygonModeBack;
    bool ColorMask[4];
    u8 StencilFunc;
    u8 StencilFuncRef;
    u8 StencilFuncMask;
    u8 StencilOpFail;
    u8 StencilOpZFail;
    u8 StencilOpZPass;
    u8 StencilMask;
    u8 ClearStencil;
    u32 BlendEquation;
    u8 BlendFunc[4];
    SColor BlendColor;
    SColor ClearColor;
    f32 ClearDepth;
    f32 DepthRange[2];
    f32 LineWidth;
    f32 PointSize;
    f32 PolygonOffset[2];
    f32 SampleCoverageValue;
    core::rect<s32> Scissor;

    u32 BoundArrayBuffer;
    u32 BoundElementBuffer;
    bool Batching2DMemory;
    // Interleaved quad vertex with texture coordinates, then colour, then position, in that memory
    // order; QuadVertices holds four of them.
    struct SQuadVertex
    {
        f32 U, V;
        SColor Colour;
        f32 X, Y, Z;
    };
    SQuadVertex QuadVertices[4];
    S3DVertexComponentArrays QuadArrays;
    scene::CBatchMeshManager* BatchMeshManager;
    bool BatchingCompileMemory;
    bool BatchingUsesScratchHeap;
    E_ORTHO_ORIENTATION OrthoOrientation;
    E_ORTHO_ORIENTATION Orientation3D;
    // Both arrays hold one matrix per transformation state, ETS_COUNT entries each.
    core::CMatrix4<f32> Matrices[ETS_COUNT];
    core::CMatrix4<f32> SavedMatrices[ETS_COUNT];
    u32 GLPixelFormat;
    S3DVertexComponentArrays ScratchArrays;
};

// Runs for every binding built on this template; when Buffer is still null from the constructor,
// delete[] does nothing.
template <class Binding, class Base> SProcessBufferBindingBase<Binding, Base>::~SProcessBufferBindingBase()
{
    // What the driver's releaseProcessBuffer(kept) would do; done here so that no derived part
    // of the binding is touched while it is being destroyed.
    delete[] Buffer;
}
} // namespace video
} // namespace ostrel
