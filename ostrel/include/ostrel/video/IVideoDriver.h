#pragma once
// The one rendering interface of the engine, and the state and behaviour every driver shares:
// texture, material-renderer and shader managers, screen and viewport, the option word, the
// per-frame counters and frame record, dynamic lights, the hardware-buffer links, and the
// arithmetic of screen orientations and 2D clipping.
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/core/dimension2d.h"
#include "ostrel/core/plane3d.h"
#include "ostrel/core/position2d.h"
#include "ostrel/core/rect.h"
#include "ostrel/core/triangle3d.h"
#include "ostrel/core/vector3d.h"
#include "ostrel/video/CFPSCounter.h"
#include "ostrel/video/CMaterialRendererManager.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/EColorFormat.h"
#include "ostrel/video/EDriverStates.h"
#include "ostrel/video/EDriverTypes.h"
#include "ostrel/video/S3DVertexComponentArrays.h"
#include "ostrel/video/SColor.h"
#include "ostrel/video/SDriverRenderState.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class IDevice;
namespace io
{
class IReadFile;
}
namespace scene
{
class IMeshBuffer;
}
namespace video
{
class CLight;
class CMaterial;
class IDriverBinding;
class IImage;
class IShaderManager;
class ITexture;

class IVideoDriver : public IReferenceCounted
{
public:
    // A GPU copy of a mesh buffer, made by the concrete driver. The base ages it and drops it
    // once it has not been drawn for LinkMaxIdleFrames frame ends.
    struct SHWBufferLink
    {
        explicit SHWBufferLink(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer);
        virtual ~SHWBufferLink();

        boost::intrusive_ptr<const scene::IMeshBuffer> MeshBuffer;
        u32 IdleFrames;
    };

    // What a batch-list compilation collects (the batcher defines it).
    class ICompileData;

    enum
    {
        LinkMaxIdleFrames = 20000,
        FrameCounterCount = 4
    };

    IVideoDriver(IDevice* device, IShaderManager* shaderManager);
    ~IVideoDriver() override;

    virtual bool beginScene();
    virtual bool endScene();
    virtual bool beginScene2D() = 0;
    virtual bool endScene2D() = 0;
    virtual void drawVertexPrimitiveList(const void* vertices, const void* indices, u32 vertexStart,
                                         u32 vertexEnd, u32 primitiveCount, E_VERTEX_TYPE vertexType,
                                         E_PRIMITIVE_TYPE primitiveType, E_INDEX_TYPE indexType,
                                         IDriverBinding** binding);
    virtual void draw3DLine(const core::vector3d<f32>& start, const core::vector3d<f32>& end, SColor color);
    virtual void draw3DTriangle(const core::triangle3d<f32>& triangle, SColor color);
    virtual void draw3DBox(const core::aabbox3d<f32>& box, SColor color);
    virtual void draw2DLine(const core::position2d<s32>& start, const core::position2d<s32>& end,
                            SColor color);
    virtual void draw2DRectangle(const core::rect<s32>& destination, const core::rect<s32>& source,
                                 const SColor* cornerColors, const core::rect<s32>* clip) = 0;
    virtual void drawMeshBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer);
    virtual void beginCompile(ICompileData* data) = 0;
    virtual void endCompile() = 0;
    virtual u32 getDriverType() const = 0;
    virtual u32 getMaximalPrimitiveCount() const;
    virtual bool queryFeature(E_VIDEO_DRIVER_FEATURE feature) const = 0;
    // Whether meshes with indices of this type can be drawn (32-bit ones need an extension on GL ES 1.1).
    virtual bool queryIndexType(E_INDEX_TYPE type) const { return type == EIT_16BIT || type == EIT_32BIT; }
    virtual void disableFeature(E_VIDEO_DRIVER_FEATURE feature, bool disable);
    virtual bool checkDriverReset();
    virtual const core::dimension2d<s32>& getScreenSize() const;
    virtual ECOLOR_FORMAT getColorFormat() const = 0;
    virtual void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<f32>& matrix) = 0;
    virtual const core::CMatrix4<f32>& getTransform(E_TRANSFORMATION_STATE state) const = 0;
    virtual void setMaterial(const boost::intrusive_ptr<CMaterial>& material) = 0;
    virtual void restoreShadowState() = 0;
    virtual void setMaxTextureSize(const core::dimension2d<s32>& size);
    virtual const core::dimension2d<s32>& getMaxTextureSize() const;
    virtual boost::intrusive_ptr<ITexture> addRenderTargetTexture(const core::dimension2d<s32>& size,
                                                                  const char* name, ECOLOR_FORMAT format) = 0;
    virtual bool setRenderTarget(const boost::intrusive_ptr<ITexture>& texture, int clearFlags) = 0;
    virtual const core::dimension2d<s32>& getCurrentRenderTargetSize() const = 0;
    virtual void addDynamicLight(const boost::intrusive_ptr<const CLight>& light);
    virtual void deleteAllDynamicLights();
    virtual u32 getMaxDynamicLightCount() const;
    virtual u32 getMaxLightCount() const = 0;
    virtual void onResize(const core::dimension2d<s32>& size);
    virtual IImage* createScreenShot() = 0;
    virtual void setAmbientLight(const SColorf& color) = 0;
    virtual void setOrthoOrientation(E_ORTHO_ORIENTATION orientation) = 0;
    virtual E_ORTHO_ORIENTATION getOrthoOrientation() = 0;
    virtual void setOrientation3D(E_ORTHO_ORIENTATION orientation) = 0;
    virtual E_ORTHO_ORIENTATION getOrientation3D() = 0;
    virtual const SColorf& getAmbientLight() const;
    virtual void setOption(u32 bits, bool on);
    virtual bool swapBuffers(int clearMask) = 0;
    virtual void clearBuffers(int mask) = 0;

    // The fixed render states: getter, then setter, in this order.
    virtual bool getBlendEnable() const = 0;
    virtual void setBlendEnableImpl(bool v) = 0;
    virtual SColor getBlendColor() const = 0;
    virtual void setBlendColorImpl(SColor v) = 0;
    virtual E_BLEND_EQUATION getBlendEquation() const = 0;
    virtual void setBlendEquationImpl(E_BLEND_EQUATION v) = 0;
    virtual void getBlendFunc(E_BLEND_FACTOR& source, E_BLEND_FACTOR& destination) const = 0;
    virtual void setBlendFuncImpl(E_BLEND_FACTOR source, E_BLEND_FACTOR destination) = 0;
    virtual void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const = 0;
    virtual void setColorMaskImpl(bool red, bool green, bool blue, bool alpha) = 0;
    virtual SColor getClearColor() const = 0;
    virtual void setClearColorImpl(SColor v) = 0;
    virtual bool getCullFaceEnable() const = 0;
    virtual void setCullFaceEnableImpl(bool v) = 0;
    virtual E_FACE_SIDE getCullFace() const = 0;
    virtual void setCullFaceImpl(E_FACE_SIDE v) = 0;
    virtual E_FACE_WINDING getFrontFace() const = 0;
    virtual void setFrontFaceImpl(E_FACE_WINDING v) = 0;
    virtual bool getDepthTestEnable() const = 0;
    virtual void setDepthTestEnableImpl(bool v) = 0;
    virtual E_COMPARE_FUNC getDepthFunc() const = 0;
    virtual void setDepthFuncImpl(E_COMPARE_FUNC v) = 0;
    virtual bool getDepthMask() const = 0;
    virtual void setDepthMaskImpl(bool v) = 0;
    virtual f32 getClearDepth() const = 0;
    virtual void setClearDepthImpl(f32 v) = 0;
    virtual void getDepthRange(f32& zNear, f32& zFar) const = 0;
    virtual void setDepthRangeImpl(f32 zNear, f32 zFar) = 0;
    virtual bool getDitherEnable() const = 0;
    virtual void setDitherEnableImpl(bool v) = 0;
    virtual f32 getLineWidth() const = 0;
    virtual void setLineWidthImpl(f32 v) = 0;
    virtual f32 getPointSize() const = 0;
    virtual void setPointSizeImpl(f32 v) = 0;
    virtual E_POLYGON_MODE getPolygonModeFront() const = 0;
    virtual void setPolygonModeFrontImpl(E_POLYGON_MODE v) = 0;
    virtual E_POLYGON_MODE getPolygonModeBack() const = 0;
    virtual void setPolygonModeBackImpl(E_POLYGON_MODE v) = 0;
    virtual bool getPolygonOffsetFillEnable() const = 0;
    virtual void setPolygonOffsetFillEnableImpl(bool v) = 0;
    virtual bool getPolygonOffsetLineEnable() const = 0;
    virtual void setPolygonOffsetLineEnableImpl(bool v) = 0;
    virtual bool getPolygonOffsetPointEnable() const = 0;
    virtual void setPolygonOffsetPointEnableImpl(bool v) = 0;
    virtual void getPolygonOffset(f32& factor, f32& units) const = 0;
    virtual void setPolygonOffsetImpl(f32 factor, f32 units) = 0;
    virtual bool getSampleToAlphaCoverageEnable() const = 0;
    virtual void setSampleToAlphaCoverageEnableImpl(bool v) = 0;
    virtual bool getSampleCoverageEnable() const = 0;
    virtual void setSampleCoverageEnableImpl(bool v) = 0;
    virtual bool getSampleCoverageInvert() const = 0;
    virtual void setSampleCoverageInvertImpl(bool v) = 0;
    virtual f32 getSampleCoverageValue() const = 0;
    virtual void setSampleCoverageValueImpl(f32 v) = 0;
    virtual bool getScissorEnable() const = 0;
    virtual void setScissorEnableImpl(bool v) = 0;
    virtual const core::rect<s32>& getScissor() const = 0;
    virtual void setScissorImpl(const core::rect<s32>& v) = 0;
    virtual bool getStencilTestEnable() const = 0;
    virtual void setStencilTestEnableImpl(bool v) = 0;
    virtual E_COMPARE_FUNC getStencilFunc() const = 0;
    virtual void setStencilFuncImpl(E_COMPARE_FUNC v) = 0;
    virtual u8 getStencilFuncRef(bool* unused = nullptr) const = 0;
    virtual void setStencilFuncRefImpl(u8 v) = 0;
    virtual u8 getStencilFuncMask(bool* unused = nullptr) const = 0;
    virtual void setStencilFuncMaskImpl(u8 v) = 0;
    virtual E_STENCIL_OP getStencilOpFail() const = 0;
    virtual void setStencilOpFailImpl(E_STENCIL_OP v) = 0;
    virtual E_STENCIL_OP getStencilOpZFail() const = 0;
    virtual void setStencilOpZFailImpl(E_STENCIL_OP v) = 0;
    virtual E_STENCIL_OP getStencilOpZPass() const = 0;
    virtual void setStencilOpZPassImpl(E_STENCIL_OP v) = 0;
    virtual u8 getStencilMask() const = 0;
    virtual void setStencilMaskImpl(u8 v) = 0;
    virtual u8 getClearStencil() const = 0;
    virtual void setClearStencilImpl(u8 v) = 0;

    virtual void getRenderState(detail::driver::SRenderState& state) const = 0;
    virtual void setRenderState(const detail::driver::SRenderState& state) = 0;
    virtual void setViewport(const core::rect<s32>& area) = 0;
    virtual u32 getMaxUserClipPlanes() const = 0;
    virtual u32 getProcessBuffer(u32 first, u32 end, u32 componentMask, E_PROCESS_BUFFER_TYPE type,
                                 S3DVertexComponentArrays& arrays, IDriverBinding** binding, bool create) = 0;
    virtual void releaseProcessBuffer(E_PROCESS_BUFFER_TYPE type, void* buffer, u32 first, u32 end) = 0;
    virtual IDriverBinding* createBinding() = 0;
    virtual void flush();
    // A driver that makes a link enters it in the link table (registerHardwareBuffer).
    virtual SHWBufferLink*
    createHardwareBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer) = 0;
    // Draws a link and resets its idle-frame counter.
    virtual void drawHardwareBuffer(SHWBufferLink* link) = 0;
    virtual boost::intrusive_ptr<ITexture> createTexture(IImage* image, const char* name) = 0;
    virtual boost::intrusive_ptr<ITexture>
    createDeviceDependentNativeTextureFromFile(io::IReadFile* file, const char* name, bool flag) = 0;
    virtual void commitCurrentMaterial(bool force) = 0;

    // True when any of `bits` is set in the option word.
    bool getOption(u32 bits) const { return (Options & bits) != 0; }
    u32 getOptions() const { return Options; }

    u32 getDynamicLightCount() const { return static_cast<u32>(DynamicLights.size()); }
    // The light at `index`, or an empty pointer when there is none.
    const boost::intrusive_ptr<const CLight>& getDynamicLight(u32 index) const;

    // Logs and answers false when `count` primitives exceed what the driver can draw at once.
    bool checkPrimitiveCount(u32 count) const;
    // Registers a texture under its own name; 65535 for an empty pointer.
    u16 addTexture(const boost::intrusive_ptr<ITexture>& texture);

    SHWBufferLink* getBufferLink(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer);
    void deleteHardwareBuffer(SHWBufferLink* link);
    u32 getHardwareBufferLinkCount() const { return static_cast<u32>(HWBufferLinks.size()); }

    // Screen orientations: the 3D scene and touch positions live in the rotated frame.
    void Orientation3DProjectionTransform(f32* matrix, E_ORTHO_ORIENTATION orientation);
    void Orientation3DViewTransform(f32* matrix, E_ORTHO_ORIENTATION orientation);
    void Orientation3D_Internal2ScreenPos(s32& x, s32& y);
    void Orientation3D_ScreenPos2Internal(s32& x, s32& y);
    // Cuts a rectangle to `clip`, moving its texture coordinates and corner colours (upper
    // left, lower left, lower right, upper right; may be null) with the cut edges. False when
    // nothing stays visible.
    static bool clip(core::rect<s32>& destination, core::rect<f32>& textureCoordinates,
                     const core::rect<s32>& clip, SColor* cornerColors);

    void initImplementationDependentData() {}
    void clearImplementationDependentData();

    IDevice* getDevice() const { return Device; }
    IShaderManager* getShaderManager() const { return ShaderManager; }
    CTextureManager& getTextureManager() { return TextureManager; }
    CMaterialRendererManager& getMaterialRendererManager() { return MaterialRendererManager; }
    const core::stringc& getName() const { return DriverName; }
    const core::stringc& getVendorInfo() const { return VendorName; }
    const core::rect<s32>& getViewPort() const { return ViewPort; }
    u32 getTextureUnitCount() const { return TextureUnitCount; }
    const CFPSCounter& getFPSCounter() const { return FPSCounter; }
    // The counters of the frame being drawn: primitives, draw calls, 2D draw calls, texture binds.
    u32 getFrameCounter(u32 index) const { return index < FrameCounterCount ? FrameCounters[index] : 0; }
    u32 getRenderMode() const { return RenderMode; }
    bool isFeatureEnabled(E_VIDEO_DRIVER_FEATURE feature) const { return FeatureEnabled[feature] != 0; }

protected:
    // A material that goes away while current clears the driver's current material itself.
    friend class CMaterial;

    // Enters a link made by createHardwareBuffer into the table.
    void registerHardwareBuffer(SHWBufferLink* link);

    typedef core::map<boost::intrusive_ptr<const scene::IMeshBuffer>, SHWBufferLink*> HWBufferLinkMap;

    core::stringc DriverName;
    core::stringc VendorName;
    core::vector<boost::intrusive_ptr<const CLight>> DynamicLights;
    HWBufferLinkMap HWBufferLinks;
    core::dimension2d<s32> MaxTextureSize;
    u32 TextureUnitCount;
    core::rect<s32> ViewPort;
    core::dimension2d<s32> ScreenSize;
    CFPSCounter FPSCounter;
    u32 FrameCounters[FrameCounterCount];
    u32 Options;
    u8 FeatureEnabled[EVDF_COUNT];
    SColorf AmbientLight;
    u32 RenderMode;
    IDevice* Device;
    // Deletes the shader manager after the managers below, whose objects hold shaders.
    struct SShaderManagerOwner
    {
        ~SShaderManagerOwner();
        IShaderManager* Manager;
    } ShaderManagerOwner;
    IShaderManager* ShaderManager;
    CMaterialRendererManager MaterialRendererManager;
    CTextureManager TextureManager;
    CMaterial* CurrentMaterial;
    u8 CurrentPass;
    bool MaterialCommitted;
};
} // namespace video
} // namespace ostrel
