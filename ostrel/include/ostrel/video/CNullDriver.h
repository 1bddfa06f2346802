/*
 * Declares the null video driver, an IVideoDriver whose drawing, state and resource calls are
 * empty bodies and whose getters return constants. The *Impl setters drop their argument, so a
 * value set through them never comes back from the matching getter. Only the viewport is kept:
 * setViewport stores it and getScissor reports it back. Transforms read back as the single
 * Identity member for every state. Scene begin and end calls succeed, while render targets,
 * screenshots, bindings and hardware buffers are refused or come back null, so callers must handle
 * those results.
 */
#pragma once
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace video
{
class CNullShaderManager;

// The driver that draws nothing: every query has a fixed, plausible answer and every state
// change is accepted without effect, so that everything above the driver runs unchanged.
class CNullDriver : public IVideoDriver
{
public:
    explicit CNullDriver(IDevice* device);

    // Returning true lets the caller's frame loop carry on into drawing, which then does nothing.
    bool beginScene() override { return true; }
    bool endScene() override;
    bool beginScene2D() override { return true; }
    bool endScene2D() override { return true; }
    void draw2DLine(const core::position2d<s32>&, const core::position2d<s32>&, SColor) override {}
    void draw2DRectangle(const core::rect<s32>&, const core::rect<s32>&, const SColor*,
                         const core::rect<s32>*) override
    {
    }
    void beginCompile(ICompileData*) override {}
    void endCompile() override {}
    // EDTB_NULL is what callers compare against to tell this driver from a drawing one.
    u32 getDriverType() const override { return EDTB_NULL; }
    // Every feature query answers false, whatever the feature.
    bool queryFeature(E_VIDEO_DRIVER_FEATURE) const override { return false; }
    bool checkDriverReset() override { return false; }
    // A fixed 16-bit format, independent of any window or target.
    ECOLOR_FORMAT getColorFormat() const override { return ECF_R5G6B5; }
    void setTransform(E_TRANSFORMATION_STATE, const core::CMatrix4<f32>&) override {}
    // The same matrix for every transformation state; since setTransform discards its matrix, a
    // transform that was set is never read back.
    const core::CMatrix4<f32>& getTransform(E_TRANSFORMATION_STATE) const override { return Identity; }
    void setMaterial(const boost::intrusive_ptr<CMaterial>&) override {}
    void restoreShadowState() override {}
    boost::intrusive_ptr<ITexture> addRenderTargetTexture(const core::dimension2d<s32>&, const char*,
                                                          ECOLOR_FORMAT) override;
    // Always refused, so the current target stays the screen and getCurrentRenderTargetSize keeps
    // reporting ScreenSize.
    bool setRenderTarget(const boost::intrusive_ptr<ITexture>&, int) override { return false; }
    const core::dimension2d<s32>& getCurrentRenderTargetSize() const override { return ScreenSize; }
    // No dynamic lights, so a pass's light limit never comes into play.
    u32 getMaxLightCount() const override { return 0; }
    // Null, not an empty image: callers must check before using it.
    IImage* createScreenShot() override { return nullptr; }
    void setAmbientLight(const SColorf&) override {}
    void setOrthoOrientation(E_ORTHO_ORIENTATION) override {}
    E_ORTHO_ORIENTATION getOrthoOrientation() override { return EOO_0; }
    void setOrientation3D(E_ORTHO_ORIENTATION) override {}
    E_ORTHO_ORIENTATION getOrientation3D() override { return EOO_0; }
    bool swapBuffers(int) override { return true; }
    void clearBuffers(int) override {}

    // From here on each getter returns a constant and each *Impl setter ignores its argument, for
    // example setBlendEnableImpl(true) followed by getBlendEnable() still gives false.
    bool getBlendEnable() const override { return false; }
    void setBlendEnableImpl(bool) override {}
    SColor getBlendColor() const override { return SColor(0); }
    void setBlendColorImpl(SColor) override {}
    E_BLEND_EQUATION getBlendEquation() const override { return EBE_ADD; }
    void setBlendEquationImpl(E_BLEND_EQUATION) override {}
    // One and zero: the source colour replaces the destination unchanged.
    void getBlendFunc(E_BLEND_FACTOR& source, E_BLEND_FACTOR& destination) const override
    {
        source = EBF_ONE;
        destination = EBF_ZERO;
    }
    void setBlendFuncImpl(E_BLEND_FACTOR, E_BLEND_FACTOR) override {}
    void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const override
    {
        red = green = blue = alpha = true;
    }
    void setColorMaskImpl(bool, bool, bool, bool) override {}
    SColor getClearColor() const override { return SColor(0); }
    void setClearColorImpl(SColor) override {}
    bool getCullFaceEnable() const override { return false; }
    void setCullFaceEnableImpl(bool) override {}
    E_FACE_SIDE getCullFace() const override { return EFS_BACK; }
    void setCullFaceImpl(E_FACE_SIDE) override {}
    E_FACE_WINDING getFrontFace() const override { return EFW_CCW; }
    void setFrontFaceImpl(E_FACE_WINDING) override {}
    bool getDepthTestEnable() const override { return false; }
    void setDepthTestEnableImpl(bool) override {}
    E_COMPARE_FUNC getDepthFunc() const override { return ECF_LESS; }
    void setDepthFuncImpl(E_COMPARE_FUNC) override {}
    bool getDepthMask() const override { return true; }
    void setDepthMaskImpl(bool) override {}
    // Reports 0 as the clear depth, whatever setClearDepthImpl received.
    f32 getClearDepth() const override { return 0.f; }
    void setClearDepthImpl(f32) override {}
    void getDepthRange(f32& zNear, f32& zFar) const override
    {
        zNear = 0.f;
        zFar = 1.f;
    }
    void setDepthRangeImpl(f32, f32) override {}
    bool getDitherEnable() const override { return false; }
    void setDitherEnableImpl(bool) override {}
    f32 getLineWidth() const override { return 1.f; }
    void setLineWidthImpl(f32) override {}
    f32 getPointSize() const override { return 1.f; }
    void setPointSizeImpl(f32) override {}
    E_POLYGON_MODE getPolygonModeFront() const override { return EPM_FILL; }
    void setPolygonModeFrontImpl(E_POLYGON_MODE) override {}
    E_POLYGON_MODE getPolygonModeBack() const override { return EPM_FILL; }
    void setPolygonModeBackImpl(E_POLYGON_MODE) override {}
    bool getPolygonOffsetFillEnable() const override { return false; }
    void setPolygonOffsetFillEnableImpl(bool) override {}
    bool getPolygonOffsetLineEnable() const override { return false; }
    void setPolygonOffsetLineEnableImpl(bool) override {}
    bool getPolygonOffsetPointEnable() const override { return false; }
    void setPolygonOffsetPointEnableImpl(bool) override {}
    void getPolygonOffset(f32& factor, f32& units) const override
    {
        factor = 0.f;
        units = 1.f;
    }
    void setPolygonOffsetImpl(f32, f32) override {}
    bool getSampleToAlphaCoverageEnable() const override { return false; }
    void setSampleToAlphaCoverageEnableImpl(bool) override {}
    bool getSampleCoverageEnable() const override { return false; }
    void setSampleCoverageEnableImpl(bool) override {}
    bool getSampleCoverageInvert() const override { return false; }
    void setSampleCoverageInvertImpl(bool) override {}
    f32 getSampleCoverageValue() const override { return 0.f; }
    void setSampleCoverageValueImpl(f32) override {}
    bool getScissorEnable() const override { return false; }
    void setScissorEnableImpl(bool) override {}
    // Returns the stored viewport, so after setViewport with a given rectangle the scissor reads
    // back as that same rectangle; setScissorImpl does not change it.
    const core::rect<s32>& getScissor() const override { return ViewPort; }
    void setScissorImpl(const core::rect<s32>&) override {}
    bool getStencilTestEnable() const override { return false; }
    void setStencilTestEnableImpl(bool) override {}
    E_COMPARE_FUNC getStencilFunc() const override { return ECF_ALWAYS; }
    void setStencilFuncImpl(E_COMPARE_FUNC) override {}
    // The optional bool pointer is ignored and never written; the reference is always 0.
    u8 getStencilFuncRef(bool* = nullptr) const override { return 0; }
    void setStencilFuncRefImpl(u8) override {}
    // 255 is the full 8-bit mask, every stencil bit compared.
    u8 getStencilFuncMask(bool* = nullptr) const override { return 255; }
    void setStencilFuncMaskImpl(u8) override {}
    E_STENCIL_OP getStencilOpFail() const override { return ESO_KEEP; }
    void setStencilOpFailImpl(E_STENCIL_OP) override {}
    E_STENCIL_OP getStencilOpZFail() const override { return ESO_KEEP; }
    void setStencilOpZFailImpl(E_STENCIL_OP) override {}
    E_STENCIL_OP getStencilOpZPass() const override { return ESO_KEEP; }
    void setStencilOpZPassImpl(E_STENCIL_OP) override {}
    u8 getStencilMask() const override { return 255; }
    void setStencilMaskImpl(u8) override {}
    u8 getClearStencil() const override { return 0; }
    void setClearStencilImpl(u8) override {}

    // The record passed in is left exactly as the caller filled it.
    void getRenderState(detail::driver::SRenderState&) const override {}
    void setRenderState(const detail::driver::SRenderState&) override {}
    // The one setter in this class that keeps its value; getScissor shares it.
    void setViewport(const core::rect<s32>& area) override { ViewPort = area; }
    u32 getMaxUserClipPlanes() const override { return 0; }
    // Hands out no buffer: EPBR_NONE is returned and neither the component arrays nor the binding
    // pointer are written, so callers must not read them after this call.
    u32 getProcessBuffer(u32, u32, u32, E_PROCESS_BUFFER_TYPE, S3DVertexComponentArrays&, IDriverBinding**,
                         bool) override
    {
        return EPBR_NONE;
    }
    void releaseProcessBuffer(E_PROCESS_BUFFER_TYPE, void*, u32, u32) override {}
    // Null bindings and hardware buffers, so drawHardwareBuffer only ever receives what callers
    // pass, which it ignores.
    IDriverBinding* createBinding() override { return nullptr; }
    SHWBufferLink* createHardwareBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>&) override
    {
        return nullptr;
    }
    void drawHardwareBuffer(SHWBufferLink*) override {}
    boost::intrusive_ptr<ITexture> createTexture(IImage* image, const char* name) override;
    boost::intrusive_ptr<ITexture>
    createDeviceDependentNativeTextureFromFile(io::IReadFile* file, const char* name, bool flag) override;
    void commitCurrentMaterial(bool) override {}

    virtual bool setClipPlane(u32 index, const core::plane3d<f32>& plane, bool enable);
    virtual void enableClipPlane(u32 index, bool enable);
    virtual void setScissor(const core::rect<s32>& area);
    virtual void resetScissor();
    virtual void setColorMask(bool red, bool green, bool blue, bool alpha);
    virtual void setDepthRange(f32 zNear, f32 zFar);

private:
    // Static, so it needs no driver object; CNullShaderManager takes its driver later through
    // initDriver.
    static CNullShaderManager* makeShaderManager();

    // The matrix every getTransform call returns; no setter in this class changes it.
    core::CMatrix4<f32> Identity;
};

// A new null driver for the device; the caller owns the one reference.
IVideoDriver* createNullDriver(IDevice* device);
} // namespace video
} // namespace ostrel
