/*
 * Implements an OpenGL ES 1.0/1.1 fixed-function driver that keeps SShadowState, a mirror of the
 * GL state it sets, so each material pass sends only what differs from the last. A draw goes
 * through drawVertexPrimitiveListImpl: per pass it commits the pass, loads dirty matrices lazily
 * through the MatrixDirty bits, sets up client arrays and issues the GL draw, emulating quads and
 * polygon modes. Batched geometry is drawn by flush with BatchFlushing set, where positions are
 * already in world space and only the view is loaded. Mesh buffers with mapping hints get buffer
 * objects refreshed by change IDs. genericDriverInit must run first; it checks the version and
 * pushes the whole mirror to GL.
 */
#include "ostrel/scene/CBatchMeshManager.h"
#include "ostrel/CIPhoneOSDevice.h"
#include "ostrel/video/ITexture.h"
#include "ostrel/core/ProcessBuffer.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/CLight.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/ETexGenType.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include <cmath>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ostrel
{
namespace video
{
// Maps the 3-bit alpha function field of a pass to a GL compare enum; used by applyParameters.
GLenum glCompareFunc(u32 f);

namespace
{
// Index 5 is GL_COMBINE, which is why applyFragmentState writes combiner fields only for EnvMode
// 5.
const GLenum TextureEnvModeMap[6] = {GL_MODULATE, GL_REPLACE, GL_DECAL, GL_BLEND, GL_ADD, GL_COMBINE};
const GLenum TextureCombineModeMap[7] = {GL_MODULATE,    GL_REPLACE,  GL_ADD,     GL_ADD_SIGNED,
                                         GL_INTERPOLATE, GL_SUBTRACT, GL_DOT3_RGB};
const GLenum TextureCombineOperandMap[4] = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                            GL_ONE_MINUS_SRC_ALPHA};
const GLenum TextureCombineSourceMap[4] = {GL_TEXTURE, GL_CONSTANT, GL_PREVIOUS, GL_PRIMARY_COLOR};
// Index 0 stands for no fog: fog mode 0 disables fog instead of being looked up.
const GLenum FogModeMap[4] = {0, GL_LINEAR, GL_EXP, GL_EXP2};
// Indexed by the fog hint; the shadow's initial FogHint 2 gives GL_DONT_CARE.
const GLenum HintMap[3] = {GL_FASTEST, GL_NICEST, GL_DONT_CARE};

// Mesa's software rasterisers keep, in the memory of the frame being built, a copy of their fragment state
// (some 33 KB) for every draw that follows a change of texture or fragment state, and free it once the frame is
// drawn. The C library hands such memory back to the system at each free when it lies at the top of the heap, and
// the next frame faults every page of it in again: that costs several times the drawing. The heap keeps what
// it frees instead, up to this much, for the next frame to reuse.
const int SoftwareRendererHeapKept = 64 << 20;

// Only renderers whose name contains llvmpipe or softpipe raise the trim threshold, and only with
// glibc; a null name does nothing.
void keepFreedHeapForSoftwareRenderer(const char* renderer)
{
    if (!renderer || (!std::strstr(renderer, "llvmpipe") && !std::strstr(renderer, "softpipe"))) return;
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, SoftwareRendererHeapKept);
#endif
}

// Indexed by attribute type % 7; entries 4 and 5 have no GL type and map to 0.
const GLenum VertexAttributeTypeMap[7] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT, 0,
                                          0,       GL_FLOAT};
const GLenum IndexTypeMap[3] = {GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT, 0};

// Bits of MatrixDirty; 7 marks all three matrices.
enum
{
    DirtyModelView = 1,
    DirtyWorld = 2,
    DirtyProjection = 4
};

void enable(GLenum cap, bool on)
{
    if (on)
        gl::Enable(cap);
    else
        gl::Disable(cap);
}

// Scales each 0-255 channel to 0-1: 204 becomes 0.8.
void toFloats(SColor c, GLfloat* out)
{
    out[0] = c.getRed() / 255.f;
    out[1] = c.getGreen() / 255.f;
    out[2] = c.getBlue() / 255.f;
    out[3] = c.getAlpha() / 255.f;
}

// m[4c + r] = sum over k of a[4k + r] * b[4c + k]: b applies first.
void multiply(const f32* a, const f32* b, f32* out)
{
    // Column-major; out is written while a and b are still read, so it must not alias either,
    // which is why callers multiply into a separate array and copy.
    for (u32 c = 0; c < 4; ++c)
        for (u32 r = 0; r < 4; ++r)
        {
            f32 sum = 0.f;
            for (u32 k = 0; k < 4; ++k)
                sum += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = sum;
        }
}

// Texture unit, combiner field: each field of the combiner word with its GL name and table.
struct SCombinerField
{
    GLenum Name;
    u32 Shift;
    u32 Bits;
    const GLenum* Map;
};
// Fields of the 32-bit combiner word: bits 0-2 RGB mode, 3-5 alpha mode, 6-11 RGB operands 0-2,
// 12-17 alpha operands, 18-23 RGB sources, 24-29 alpha sources, two bits each. Bits 30 and 31 lie
// outside the table: applyParameters reads 30 as the stage sampling a texture and 31 as it using
// the constant colour.
const SCombinerField CombinerFields[14] = {
    {GL_COMBINE_RGB, 0, 3, TextureCombineModeMap},      {GL_COMBINE_ALPHA, 3, 3, TextureCombineModeMap},
    {GL_OPERAND0_RGB, 6, 2, TextureCombineOperandMap},  {GL_OPERAND0_ALPHA, 12, 2, TextureCombineOperandMap},
    {GL_SRC0_RGB, 18, 2, TextureCombineSourceMap},      {GL_SRC0_ALPHA, 24, 2, TextureCombineSourceMap},
    {GL_OPERAND1_RGB, 8, 2, TextureCombineOperandMap},  {GL_OPERAND1_ALPHA, 14, 2, TextureCombineOperandMap},
    {GL_SRC1_RGB, 20, 2, TextureCombineSourceMap},      {GL_SRC1_ALPHA, 26, 2, TextureCombineSourceMap},
    {GL_OPERAND2_RGB, 10, 2, TextureCombineOperandMap}, {GL_OPERAND2_ALPHA, 16, 2, TextureCombineOperandMap},
    {GL_SRC2_RGB, 22, 2, TextureCombineSourceMap},      {GL_SRC2_ALPHA, 28, 2, TextureCombineSourceMap}};

// Example: Shift 12 and Bits 2 on 0x5862A000 give (0x5862A >> 0) & 3 = 2, GL_SRC_ALPHA.
u32 field(u32 word, const SCombinerField& f)
{
    return (word >> f.Shift) & ((1u << f.Bits) - 1);
}
} // namespace

// Ambient 51 and diffuse 204 become 0.2 and 0.8 after toFloats, GL's default material colours;
// restoreShadowState sends none of the material colours, so these mirror GL's own start.
SShadowState::SShadowState()
    : EnabledTextureUnits(0), MaterialAmbient(255, 51, 51, 51), MaterialDiffuse(255, 204, 204, 204),
      MaterialSpecular(255, 0, 0, 0), MaterialEmission(255, 0, 0, 0), Shininess(0.f), AlphaTest(false),
      AlphaFunc(ECF_ALWAYS), AlphaRef(0.f), SoftTexGenUnits(0), ColorMaterial(false), Fog(false), FogMode(0),
      FogHint(2), FogColor(0, 0, 0, 0), FogDensity(0.f), FogStart(0.f), FogEnd(1.f), Lighting(false),
      EnabledLights(0), TwoSided(false), Normalize(false), ShadeModel(1)
{
    for (SUnit& u : Units)
    {
        u.EnvMode = 0;
        // Through CombinerFields this word gives modulate for both modes, source colour for every
        // RGB operand, source alpha for every alpha operand, sources texture, previous and
        // constant for arguments 0, 1 and 2, and bit 30 set.
        u.Combiner = 0x5862A000u;
        u.RGBScale = 1.f;
        u.AlphaScale = 1.f;
        u.EnvColor = SColor(0);
        u.TexGenMode = 0;
        u.LodBias = 0.f;
    }
    // Per light: 0-3 position, 4-6 spot direction, 7-18 ambient, diffuse and specular RGBA, 19-21
    // attenuation, 22 spot exponent, 23 spot cut-off, as commitLight fills them.
    std::memset(Lights, 0, sizeof(Lights));
    for (auto& l : Lights)
    {
        l[19] = 1.f;   // constant attenuation
        l[23] = 180.f; // spot cut-off
    }
    for (bool& p : ClipPlanes)
        p = false;
}

// MaxLights and MaxUserClipPlanes are placeholders until driverInit queries GL; the extension
// handler is owned and deleted in the destructor; ConstantColour starts opaque white.
template <class Final>
CFixedGLDriver<Final>::CFixedGLDriver(IDevice* device, IShaderManager* shaderManager)
    : Base(device, shaderManager), MaxUserClipPlanes(0), MaxLights(1),
      Extensions(new CFixedGLExtensionHandler), TexCoordSetToUnit{0, 0, 0, 0}, ConstantColour{255, 255, 255,
                                                                                              255},
      TextureMatrixIdentity(0), LoadedTextureMatrix{}, TexGenBuffers{}, EnabledArrays(0),
      LastCommittedPass(nullptr)
{
}

template <class Final> CFixedGLDriver<Final>::~CFixedGLDriver()
{
    // Scratch memory held for texture generation goes back first, and the implementation data is
    // cleared before the extension handler it may use is deleted.
    releaseTexGenBuffers();
    this->clearImplementationDependentData();
    delete Extensions;
}

template <class Final>
bool CFixedGLDriver<Final>::genericDriverInit(const core::dimension2d<s32>& screenSize, bool stencilBuffer)
{
    const f32 version = this->getGLVersion();
    // Exact comparison of the parsed version: only 1.0 and 1.1 pass.
    if (version != 1.0f && version != 1.1f)
    {
        os::Printer::log("The GL of this context is not OpenGL ES 1.0 or 1.1.", ELL_ERROR);
        return false;
    }
    os::Printer::log("Driver informations:", ELL_INFORMATION);
    const char* glVersion = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    core::stringc text(glVersion ? glVersion : "");
    // A version string without the word is cut at the first blank from index 7 and prefixed: "1.1
    // Mesa 23" becomes "OpenGL 1.1 Mesa".
    if (!std::strstr(text.c_str(), "OpenGL "))
    {
        core::stringc cut = text;
        if (cut.size() >= 8)
        {
            const size_t blank = cut.find(' ', 7);
            if (blank != core::stringc::npos) cut = cut.substr(0, blank);
        }
        text = core::stringc("OpenGL ") + cut;
    }
    this->DriverName = text;
    os::Printer::log("    Driver ", this->DriverName.c_str(), ELL_INFORMATION);
    const char* renderer = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(gl::GetString(GL_VENDOR));
    if (renderer && vendor)
    {
        os::Printer::log("    Renderer ", renderer, ELL_INFORMATION);
        os::Printer::log("    Vendor ", vendor, ELL_INFORMATION);
        this->VendorName = vendor;
    }
    keepFreedHeapForSoftwareRenderer(renderer);
    // Makes the batch manager before anything can draw.
    this->batchingDriverInit();
    if (!Extensions->initExtensions(stencilBuffer)) return false;
    this->initTextureSupport();
    // Rows of any width upload without padding bytes.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    this->ScreenSize = screenSize;
    this->setViewport(core::rect<s32>(0, 0, screenSize.Width, screenSize.Height));
    if (!driverInit()) return false;
    // GL gets the buffer names the base caches, so the cache and GL agree before any draw.
    gl::BindBuffer(GL_ARRAY_BUFFER, this->BoundArrayBuffer);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, this->BoundElementBuffer);
    // Pushes every mirrored field to GL, so the later state diffs start from values GL really
    // holds.
    restoreShadowState();
    this->clearBuffers(1);
    this->initImplementationDependentData();
    return true;
}

template <class Final> bool CFixedGLDriver<Final>::driverInit()
{
    // Differs from the stored ambient (opaque black) so that it reaches GL once.
    setAmbientLight(SColorf(0.f, 0.f, 0.f, 0.f));
    gl::Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // Every matrix is loaded on the first draw.
    this->MatrixDirty |= 7;
    // Mode 2 is the 3D mode; drawVertexPrimitiveListImpl counts mode 1 draws as 2D.
    this->RenderMode = 2;
    gl::EnableClientState(GL_VERTEX_ARRAY);
    // No client array but positions is on; setupArrays diffs against this mask.
    EnabledArrays = 0;
    gl::MatrixMode(GL_MODELVIEW);
    GLint units = 1, planes = 0, lights = 1;
    gl::GetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    gl::GetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    gl::GetIntegerv(GL_MAX_LIGHTS, &lights);
    // Clamped to 1..4 units and 0..8 planes and lights: a GL reporting 8 units gets 4.
    this->TextureUnitCount = static_cast<u32>(std::min(std::max(units, 1), 4));
    this->GLPixelFormat = GL_RGBA;
    MaxUserClipPlanes = static_cast<u32>(std::min(std::max(planes, 0), 8));
    MaxLights = static_cast<u32>(std::min(std::max(lights, 0), 8));
    gl::PointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 60.f);
    TextureMatrixIdentity = 0;
    return true;
}

template <class Final>
void CFixedGLDriver<Final>::setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<f32>& matrix)
{
    // View and projection changes flush first, since the batch is drawn with the view alone and
    // its positions already carry the world; a world change needs no flush for the same reason.
    // Other states are ignored.
    switch (state)
    {
    case ETS_VIEW:
        flush();
        this->Matrices[ETS_VIEW] = matrix;
        this->MatrixDirty |= DirtyModelView;
        break;
    case ETS_WORLD:
        this->Matrices[ETS_WORLD] = matrix;
        this->MatrixDirty |= DirtyWorld;
        break;
    case ETS_PROJECTION:
        flush();
        this->Matrices[ETS_PROJECTION] = matrix;
        this->MatrixDirty |= DirtyProjection;
        break;
    default:
        break;
    }
}

template <class Final>
const core::CMatrix4<f32>& CFixedGLDriver<Final>::getTransform(E_TRANSFORMATION_STATE state) const
{
    // An out-of-range state returns the view.
    return this->Matrices[state < ETS_COUNT ? state : ETS_VIEW];
}

template <class Final> void CFixedGLDriver<Final>::applyMatricesChanges(bool force)
{
    core::CMatrix4<f32>* M = this->Matrices;
    // Switching between batch drawing and ordinary drawing changes what the model-view must hold:
    // the view alone for the batch, view times world otherwise, which needs no reload when the
    // world is identity.
    if (this->BatchFlushing != this->PreviousBatchFlushing)
    {
        if (this->BatchFlushing)
            this->MatrixDirty |= DirtyModelView;
        else if (!M[ETS_WORLD].getDefinitelyIdentityMatrix())
            this->MatrixDirty |= DirtyModelView | DirtyWorld;
        this->PreviousBatchFlushing = this->BatchFlushing;
    }
    if (!force && !(this->MatrixDirty & 7)) return;
    // While the batch is drawn, a world-only change needs no reload because the world is not used.
    if (force || (this->MatrixDirty & DirtyModelView) ||
        ((this->MatrixDirty & DirtyWorld) && !this->BatchFlushing))
    {
        const bool viewIdentity = M[ETS_VIEW].getDefinitelyIdentityMatrix();
        const bool worldIdentity = M[ETS_WORLD].getDefinitelyIdentityMatrix();
        // Example: neither matrix identity gives view × world, the world applied first to each
        // vertex; one identity loads the other alone.
        if (this->BatchFlushing)
            gl::LoadMatrixf(M[ETS_VIEW].pointer());
        else if (!viewIdentity && !worldIdentity)
        {
            f32 product[16];
            multiply(M[ETS_VIEW].pointer(), M[ETS_WORLD].pointer(), product);
            gl::LoadMatrixf(product);
        }
        else if (worldIdentity)
            gl::LoadMatrixf(M[ETS_VIEW].pointer());
        else
            gl::LoadMatrixf(M[ETS_WORLD].pointer());
        this->MatrixDirty &= ~(DirtyModelView | DirtyWorld);
    }
    if (this->MatrixDirty & DirtyProjection)
    {
        const core::dimension2d<s32>& size = getCurrentRenderTargetSize();
        const f32 w = static_cast<f32>(size.Width), h = static_cast<f32>(size.Height);
        // In the 2D mode with a rotated orientation, the projection's translation is reset to (-1,
        // 1, 0) and a rotation with a screen-sized shift is applied first. Example for EOO_90: cos
        // 0 and sin -1 map (x, y) to (y, h - x), so (0, 0) lands at (0, h).
        if (this->RenderMode == 1 && this->OrthoOrientation != EOO_0)
        {
            core::CMatrix4<f32>& P = M[ETS_PROJECTION];
            P[12] = -1.f;
            P[13] = 1.f;
            P[14] = 0.f;
            const double angle = this->OrthoOrientation == EOO_90    ? -M_PI / 2
                                 : this->OrthoOrientation == EOO_180 ? M_PI
                                                                     : M_PI / 2;
            const f32 c = static_cast<f32>(std::cos(angle)), s = static_cast<f32>(std::sin(angle));
            f32 R[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            if (this->OrthoOrientation == EOO_90)
            {
                R[12] = 0.f;
                R[13] = h;
            }
            else if (this->OrthoOrientation == EOO_180)
            {
                R[12] = w;
                R[13] = h;
            }
            else
            {
                R[12] = w;
                R[13] = 0.f;
            }
            f32 product[16];
            multiply(P.pointer(), R, product);
            std::memcpy(P.pointer(), product, sizeof(product));
            P.setDefinitelyIdentityMatrix(false);
        }
        f32 m[16];
        std::memcpy(m, M[ETS_PROJECTION].pointer(), sizeof(m));
        // Remaps depth from 0..w to GL's -w..w clip range. m[11] 0 is an orthographic projection:
        // z' = 2z - 1. Otherwise, with m[11] equal to 1, (2·m10 - 1)z + 2·m14 equals 2z_clip - w.
        if (m[11] == 0.f)
        {
            m[10] = 2.f * m[10];
            m[14] = 2.f * m[14] - 1.f;
        }
        else
        {
            m[10] = 2.f * m[10] - 1.f;
            m[14] = 2.f * m[14];
        }
        // A target's rows are stored bottom up: flip the output rows so that what is drawn lands in
        // the target upright (flipping the input y would move the 2D mode's top-left origin
        // outside the clip volume). The winding reverses with it (see glWinding).
        if (this->getCurrentRenderTarget())
            for (u32 i = 1; i < 16; i += 4)
                m[i] = -m[i];
        gl::MatrixMode(GL_PROJECTION);
        gl::LoadMatrixf(m);
        gl::MatrixMode(GL_MODELVIEW);
        this->MatrixDirty &= ~DirtyProjection;
    }
    // A forced load while the batch is drawn also resets every texture matrix to the identity,
    // because batched texture coordinates are already transformed.
    if (force && this->BatchFlushing)
    {
        gl::MatrixMode(GL_TEXTURE);
        for (u32 unit = 0; unit < this->TextureUnitCount; ++unit)
            if (!(TextureMatrixIdentity & (1u << unit)))
            {
                selectUnit(unit);
                gl::LoadIdentity();
                TextureMatrixIdentity |= static_cast<u8>(1u << unit);
            }
        gl::MatrixMode(GL_MODELVIEW);
    }
}

template <class Final> void CFixedGLDriver<Final>::setAmbientLight(const SColorf& c)
{
    const SColorf& a = this->AmbientLight;
    // Differences of at most 0.000001 per channel send nothing to GL.
    if (std::fabs(c.r - a.r) <= 0.000001f && std::fabs(c.g - a.g) <= 0.000001f &&
        std::fabs(c.b - a.b) <= 0.000001f && std::fabs(c.a - a.a) <= 0.000001f)
        return;
    this->AmbientLight = c;
    const GLfloat v[4] = {c.r, c.g, c.b, c.a};
    gl::LightModelfv(GL_LIGHT_MODEL_AMBIENT, v);
}

template <class Final> void CFixedGLDriver<Final>::restoreShadowState()
{
    const SShadowState& s = Shadow;
    enable(GL_LIGHTING, s.Lighting);
    for (u32 i = 0; i < MaxLights; ++i)
        enable(GL_LIGHT0 + i, i < s.EnabledLights);
    const SColorf& a = this->AmbientLight;
    const GLfloat ambient[4] = {a.r, a.g, a.b, a.a};
    gl::LightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    gl::LightModelf(GL_LIGHT_MODEL_TWO_SIDE, s.TwoSided ? 1.f : 0.f);
    enable(GL_NORMALIZE, s.Normalize);
    enable(GL_COLOR_MATERIAL, s.ColorMaterial);
    gl::ShadeModel(s.ShadeModel ? GL_SMOOTH : GL_FLAT);
    enable(GL_FOG, s.Fog);
    // Mode 0 means no fog, and GL keeps whatever mode it had.
    if (s.FogMode) gl::Fogf(GL_FOG_MODE, static_cast<GLfloat>(FogModeMap[s.FogMode & 3]));
    gl::Hint(GL_FOG_HINT, HintMap[s.FogHint % 3]);
    gl::Fogf(GL_FOG_START, s.FogStart);
    gl::Fogf(GL_FOG_END, s.FogEnd);
    gl::Fogf(GL_FOG_DENSITY, s.FogDensity);
    // All units are unbound before the per-unit state is written.
    for (u32 i = 0; i < this->TextureUnitCount; ++i)
        this->setTexture(i, nullptr);
    for (u32 i = 0; i < this->TextureUnitCount; ++i)
    {
        selectUnit(i);
        enable(GL_TEXTURE_2D, i < s.EnabledTextureUnits);
        const SShadowState::SUnit& u = s.Units[i];
        gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                    static_cast<GLint>(TextureEnvModeMap[u.EnvMode % 6]));
        // Each of the 14 combiner fields is sent from the unit's word, whatever its environment
        // mode.
        for (const SCombinerField& f : CombinerFields)
            gl::TexEnvi(GL_TEXTURE_ENV, f.Name, static_cast<GLint>(f.Map[field(u.Combiner, f)]));
        gl::TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, u.RGBScale);
        gl::TexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, u.AlphaScale);
    }
    for (u32 i = 0; i < MaxUserClipPlanes; ++i)
        enable(GL_CLIP_PLANE0 + i, s.ClipPlanes[i]);
    enable(GL_ALPHA_TEST, s.AlphaTest);
    // The base's cached render states follow.
    this->restoreRenderState();
}

template <class Final>
boost::intrusive_ptr<ITexture>
CFixedGLDriver<Final>::addRenderTargetTexture(const core::dimension2d<s32>& size, const char* name,
                                              ECOLOR_FORMAT)
{
    // The colour format argument is ignored.
    return CGLTextureSupport::addRenderTargetTexture(size, name, false, false);
}

template <class Final>
bool CFixedGLDriver<Final>::setRenderTarget(const boost::intrusive_ptr<ITexture>& texture, int clearFlags)
{
    // The pending batch is drawn into the target it was meant for before switching.
    flush();
    const bool done = CGLTextureSupport::setRenderTarget(texture, clearFlags);
    // Entering or leaving a target flips the rows of the projection and the winding of faces.
    this->MatrixDirty |= DirtyProjection;
    gl::FrontFace(this->glWinding(this->FrontFace));
    // The viewport follows the target's size.
    const core::dimension2d<s32>& size = getCurrentRenderTargetSize();
    // The viewport is reset to the whole target, replacing any the caller set.
    this->setViewport(core::rect<s32>(0, 0, size.Width, size.Height));
    return done;
}

template <class Final> const core::dimension2d<s32>& CFixedGLDriver<Final>::getCurrentRenderTargetSize() const
{
    const core::dimension2d<s32>& target = CGLTextureSupport::getCurrentRenderTargetSize();
    // A width of 0 means no target is bound: the screen size is used.
    return target.Width ? target : this->ScreenSize;
}

template <class Final> IImage* CFixedGLDriver<Final>::createScreenShot()
{
    // Pending batched draws reach the framebuffer before it is read.
    flush();
    const core::dimension2d<s32>& size = this->ScreenSize;
    CImage* image = new CImage(ECF_R8G8B8, size);
    unsigned char* pixels = static_cast<unsigned char*>(image->lock());
    if (!pixels)
    {
        image->drop();
        return nullptr;
    }
    // Reads the bound framebuffer at the screen size, bottom row first.
    gl::ReadPixels(0, 0, size.Width, size.Height, GL_RGB, GL_UNSIGNED_BYTE, pixels);
    const u32 pitch = image->getPitch();
    unsigned char* row = static_cast<unsigned char*>(core::allocProcessBuffer(static_cast<int>(pitch)));
    if (row)
    {
        // Swaps row i with row height - 1 - i so the image is top row first; without a scratch row
        // the image comes back unflipped.
        for (s32 i = 0; i < size.Height / 2; ++i)
        {
            unsigned char* a = pixels + static_cast<size_t>(i) * pitch;
            unsigned char* b = pixels + static_cast<size_t>(size.Height - 1 - i) * pitch;
            std::memcpy(row, a, pitch);
            std::memcpy(a, b, pitch);
            std::memcpy(b, row, pitch);
        }
        core::releaseProcessBuffer(row);
    }
    image->unlock();
    return image;
}

template <class Final> bool CFixedGLDriver<Final>::swapBuffers(int clearFlags)
{
    // Presenting is the device's: on the phone's device it makes the GL view show its buffer.
    if (CIPhoneOSDevice* device = dynamic_cast<CIPhoneOSDevice*>(this->Device)) device->flush();
    // A nonzero clearFlags clears after presenting; the result is always true.
    if (clearFlags) this->clearBuffers(clearFlags);
    return true;
}

// Draws the pending batch once, its positions already in world space, and rewinds it.
template <class Final> void CFixedGLDriver<Final>::flush()
{
    scene::CBatchMeshManager* manager = this->BatchMeshManager;
    // The BatchFlushing test keeps a flush started while the batch is being drawn from drawing it
    // again.
    if (!manager || this->BatchFlushing || !manager->hasPendingDraw()) return;
    // While compiling, a flush closes the open batch of the list instead of drawing it.
    if (manager->isCompiling())
    {
        manager->flush();
        return;
    }
    scene::CBatchBuffer* batch = manager->getBuffer();
    // With BatchFlushing set, applyMatricesChanges loads the view alone and applyTextureMatrices
    // uses the identity; after the draw, manager->flush rewinds the batch.
    this->BatchFlushing = true;
    drawVertexPrimitiveListImpl(batch->getVertices(), batch->getIndices(), 0, batch->getVertexCount(),
                                batch->getIndexCount() / 3, EVT_COMPONENT_ARRAYS, EPT_TRIANGLES, EIT_16BIT,
                                false);
    this->BatchFlushing = false;
    manager->flush();
}

namespace
{
// GL usage of the mapping hints: never and stream have none (a stream upload fails in GL).
const GLenum HWMappingMap[4] = {0, GL_STATIC_DRAW, GL_DYNAMIC_DRAW, 0};
} // namespace

template <class Final>
CFixedGLDriver<Final>::SHWBufferLink_opengl::SHWBufferLink_opengl(
    const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer)
    : SHWBufferLink(buffer), ChangedID_Vertex(0), ChangedID_Index(0), Mapped_Vertex(0), Mapped_Index(0),
      vbo_verticesID(0), vbo_indicesID(0), vbo_verticesSize(0), vbo_indicesSize(0)
{
}

template <class Final> CFixedGLDriver<Final>::SHWBufferLink_opengl::~SHWBufferLink_opengl()
{
    // Deleting names needs the GL context current.
    if (vbo_verticesID)
    {
        GLuint name = vbo_verticesID;
        gl::DeleteBuffers(1, &name);
    }
    if (vbo_indicesID)
    {
        GLuint name = vbo_indicesID;
        gl::DeleteBuffers(1, &name);
    }
}

template <class Final>
IVideoDriver::SHWBufferLink*
CFixedGLDriver<Final>::createHardwareBuffer(const boost::intrusive_ptr<const scene::IMeshBuffer>& buffer)
{
    // Null buffers and buffers whose vertices and indices are both never mapped get no link.
    if (!buffer || (buffer->getHardwareMappingHint_Vertex() == scene::EHM_NEVER &&
                    buffer->getHardwareMappingHint_Index() == scene::EHM_NEVER))
        return nullptr;
    SHWBufferLink_opengl* link = new SHWBufferLink_opengl(buffer);
    // Registered before the first update, so deleteHardwareBuffer can unregister it when that
    // update fails.
    this->registerHardwareBuffer(link);
    link->ChangedID_Vertex = buffer->getChangedID_Vertex();
    link->ChangedID_Index = buffer->getChangedID_Index();
    link->Mapped_Vertex = buffer->getHardwareMappingHint_Vertex();
    link->Mapped_Index = buffer->getHardwareMappingHint_Index();
    // A fresh link has no objects yet: the first update makes them.
    if (!updateHardwareBuffer(link))
    {
        deleteHardwareBuffer(link);
        return nullptr;
    }
    return link;
}

template <class Final> bool CFixedGLDriver<Final>::updateHardwareBuffer(IVideoDriver::SHWBufferLink* base)
{
    if (!base) return false;
    SHWBufferLink_opengl* link = static_cast<SHWBufferLink_opengl*>(base);
    const scene::IMeshBuffer* mb = link->MeshBuffer.get();
    // A part is uploaded when its change ID moved or its object does not exist yet; a failed
    // vertex upload stops before the indices.
    if (link->Mapped_Vertex != scene::EHM_NEVER &&
        (link->ChangedID_Vertex != mb->getChangedID_Vertex() || !link->vbo_verticesID))
    {
        link->ChangedID_Vertex = mb->getChangedID_Vertex();
        if (!updateVertexHardwareBuffer(link)) return false;
    }
    if (link->Mapped_Index == scene::EHM_NEVER) return true;
    if (link->ChangedID_Index == mb->getChangedID_Index() && link->vbo_indicesID) return true;
    link->ChangedID_Index = mb->getChangedID_Index();
    return updateIndexHardwareBuffer(link);
}

namespace
{
// Uploads `size` bytes into the link's object of `target`, growing its storage only when needed.
bool uploadBufferObject(GLenum target, u32& name, u32& storedSize, u32 size, const void* data, s32 hint)
{
    // Creates the object and its storage on first upload, re-specifies storage when size grows,
    // and otherwise overwrites the start: stored 4096 and new 1024 rewrite the first 1024 bytes
    // and keep 4096. The target is left unbound.
    if (!name)
    {
        GLuint made = 0;
        gl::GenBuffers(1, &made);
        // A zero name means GL made none.
        if (!made) return false;
        name = made;
        gl::BindBuffer(target, name);
        // Clears errors from earlier calls, so the final check reports only this upload.
        gl::GetError();
        storedSize = size;
        gl::BufferData(target, static_cast<GLsizeiptr>(size), data, HWMappingMap[hint & 3]);
    }
    else if (size > storedSize)
    {
        gl::BindBuffer(target, name);
        gl::GetError();
        storedSize = size;
        gl::BufferData(target, static_cast<GLsizeiptr>(size), data, HWMappingMap[hint & 3]);
    }
    else
    {
        gl::BindBuffer(target, name);
        gl::GetError();
        gl::BufferSubData(target, 0, static_cast<GLsizeiptr>(size), data);
    }
    gl::BindBuffer(target, 0);
    return gl::GetError() == GL_NO_ERROR;
}
} // namespace

template <class Final> bool CFixedGLDriver<Final>::updateVertexHardwareBuffer(SHWBufferLink_opengl* link)
{
    scene::IMeshBuffer* mb = const_cast<scene::IMeshBuffer*>(link->MeshBuffer.get());
    const S3DVertexComponentArrays* arrays;
    // Other vertex types are converted into ScratchArrays first.
    if (mb->getVertexType() == EVT_COMPONENT_ARRAYS)
        arrays = static_cast<const S3DVertexComponentArrays*>(mb->getVertices());
    else
    {
        this->ScratchArrays.assign(mb->getVertices(), mb->getVertexType());
        arrays = &this->ScratchArrays;
    }
    // Example: stride 36 and 100 vertices upload 3600 bytes.
    const u32 size = arrays->Position.Stride * mb->getVertexCount();
    // The whole interleaved stream is copied from its first byte.
    const bool ok = uploadBufferObject(GL_ARRAY_BUFFER, link->vbo_verticesID, link->vbo_verticesSize, size,
                                       arrays->Position.Pointer, link->Mapped_Vertex);
    // uploadBufferObject leaves GL_ARRAY_BUFFER unbound; the cache follows.
    this->BoundArrayBuffer = 0;
    return ok;
}

template <class Final> bool CFixedGLDriver<Final>::updateIndexHardwareBuffer(SHWBufferLink_opengl* link)
{
    const scene::IMeshBuffer* mb = link->MeshBuffer.get();
    // Indices are 2 bytes for 16-bit and 4 otherwise.
    const u32 indexSize = mb->getIndexType() == EIT_16BIT ? 2 : 4;
    const bool ok = uploadBufferObject(GL_ELEMENT_ARRAY_BUFFER, link->vbo_indicesID, link->vbo_indicesSize,
                                       mb->getIndexCount() * indexSize, mb->getIndices(), link->Mapped_Index);
    this->BoundElementBuffer = 0;
    return ok;
}

template <class Final> void CFixedGLDriver<Final>::drawHardwareBuffer(IVideoDriver::SHWBufferLink* base)
{
    if (!base) return;
    // Batched draws made before this one reach the screen first.
    flush();
    SHWBufferLink_opengl* link = static_cast<SHWBufferLink_opengl*>(base);
    // Changed data is uploaded before binding.
    updateHardwareBuffer(link);
    link->IdleFrames = 0;
    scene::IMeshBuffer* mb = const_cast<scene::IMeshBuffer*>(link->MeshBuffer.get());
    const void* indices = mb->getIndices();
    if (link->Mapped_Vertex != scene::EHM_NEVER) gl::BindBuffer(GL_ARRAY_BUFFER, link->vbo_verticesID);
    if (link->Mapped_Index != scene::EHM_NEVER)
    {
        gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, link->vbo_indicesID);
        // With an element buffer bound, a null index pointer means offset 0 into it.
        indices = nullptr;
    }
    // The last argument makes setupArrays turn array pointers into offsets into the bound vertex
    // object.
    drawVertexPrimitiveListImpl(mb->getVertices(), indices, 0, mb->getVertexCount(), mb->getIndexCount() / 3,
                                mb->getVertexType(), mb->getPrimitiveType(), mb->getIndexType(),
                                link->Mapped_Vertex != scene::EHM_NEVER);
    if (link->Mapped_Vertex != scene::EHM_NEVER) gl::BindBuffer(GL_ARRAY_BUFFER, 0);
    if (link->Mapped_Index != scene::EHM_NEVER) gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

template <class Final> void CFixedGLDriver<Final>::deleteHardwareBuffer(IVideoDriver::SHWBufferLink* link)
{
    // The link's destructor deletes its buffer objects.
    IVideoDriver::deleteHardwareBuffer(link);
}

template <class Final> void CFixedGLDriver<Final>::setFixedPasses(const SFixedGLPass* passes, u32 count)
{
    // A new pass list flushes first, so batched draws keep their own material; no count clears the
    // pointer, no pointer clears the count, and the material must be committed again.
    if (passes != this->Passes || count != this->PassCount)
    {
        flush();
        this->Passes = count ? passes : nullptr;
        this->PassCount = passes ? count : 0;
        this->MaterialCommitted = false;
    }
}

template <class Final> void CFixedGLDriver<Final>::commitCurrentMaterial(bool parametersOnly)
{
    // Nothing is sent without passes or with CurrentPass past the end.
    if (!this->Passes || this->CurrentPass >= this->PassCount) return;
    const SFixedGLPass& pass = this->Passes[this->CurrentPass];
    if (parametersOnly)
    {
        applyParameters(pass);
        return;
    }
    // A pass without keys uses its own address, so it shares state with no other pass.
    const void* stateKey = pass.StateKey ? pass.StateKey : &pass;
    const void* shaderKey = pass.Key ? pass.Key : &pass;
    // Render state is applied grouped when it comes from another state key, when there are several
    // passes, or when the pass is marked dirty.
    const bool grouped = this->LastAppliedPass != stateKey || this->PassCount > 1 || pass.Dirty;
    this->applyPassRenderState(pass, grouped);
    const_cast<SFixedGLPass&>(pass).Dirty = false;
    this->LastAppliedPass = stateKey;
    // Vertex and fragment state are resent only when the shader key changes; parameters are sent
    // on every commit.
    if (LastCommittedPass != shaderKey)
    {
        LastCommittedPass = shaderKey;
        applyVertexState(pass.VertexState);
        applyFragmentState(pass);
    }
    applyParameters(pass);
}

template <class Final> void CFixedGLDriver<Final>::applyVertexState(u32 state)
{
    SShadowState& s = Shadow;
    // Bits of state: 0 colour material, 1 normalize, 2 smooth shading, 3 two-sided, 4-11 light
    // count, 12-14 texture generation, 15-16 fog mode, 17-18 fog hint. Example: 0x8016 gives
    // normalize, smooth, one light and linear fog.
    const u32 lights = std::min<u32>((state >> 4) & 0xff, MaxLights);
    if (lights == 0)
    {
        // With lighting off, the single lights keep their enables, so EnabledLights still matches
        // GL.
        if (s.Lighting)
        {
            gl::Disable(GL_LIGHTING);
            s.Lighting = false;
        }
    }
    else
    {
        if (!s.Lighting)
        {
            gl::Enable(GL_LIGHTING);
            s.Lighting = true;
        }
        // Only lights between the old and new count change: from 3 to 1 disables lights 1 and 2.
        for (u32 i = lights; i < s.EnabledLights; ++i)
            gl::Disable(GL_LIGHT0 + i);
        for (u32 i = s.EnabledLights; i < lights; ++i)
            gl::Enable(GL_LIGHT0 + i);
        s.EnabledLights = static_cast<u8>(lights);
        const bool twoSided = (state >> 3) & 1;
        if (twoSided != s.TwoSided)
        {
            gl::LightModelf(GL_LIGHT_MODEL_TWO_SIDE, twoSided ? 1.f : 0.f);
            s.TwoSided = twoSided;
        }
        const bool colorMaterial = state & 1;
        if (colorMaterial != s.ColorMaterial)
        {
            s.ColorMaterial = colorMaterial;
            if (colorMaterial)
                gl::Enable(GL_COLOR_MATERIAL);
            else
            {
                // Colour material wrote the vertex colours into GL's material: put ours back.
                gl::Disable(GL_COLOR_MATERIAL);
                GLfloat v[4];
                toFloats(s.MaterialAmbient, v);
                gl::Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, v);
                toFloats(s.MaterialDiffuse, v);
                gl::Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, v);
            }
        }
    }
    const bool normalize = (state >> 1) & 1;
    if (normalize != s.Normalize)
    {
        enable(GL_NORMALIZE, normalize);
        s.Normalize = normalize;
    }
    const s32 shade = (state >> 2) & 1;
    if (shade != s.ShadeModel)
    {
        gl::ShadeModel(shade ? GL_SMOOTH : GL_FLAT);
        s.ShadeModel = shade;
    }
    const s32 fogMode = (state >> 15) & 3;
    if (fogMode == 0)
    {
        if (s.Fog)
        {
            gl::Disable(GL_FOG);
            s.Fog = false;
        }
    }
    else
    {
        if (!s.Fog)
        {
            gl::Enable(GL_FOG);
            s.Fog = true;
        }
        if (fogMode != s.FogMode)
        {
            gl::Fogf(GL_FOG_MODE, static_cast<GLfloat>(FogModeMap[fogMode]));
            s.FogMode = fogMode;
        }
        // A hint of 3 becomes 0.
        const s32 hint = ((state >> 17) & 3) % 3;
        if (hint != s.FogHint)
        {
            gl::Hint(GL_FOG_HINT, HintMap[hint]);
            s.FogHint = hint;
        }
    }
}

template <class Final> void CFixedGLDriver<Final>::applyFragmentState(const SFixedGLPass& pass)
{
    SShadowState& s = Shadow;
    // FragmentState bits: 0 alpha test, 1-3 alpha function, 4-6 stage count, 7-14 clip planes.
    // Stages are clamped to the texture units, at most 4.
    const u32 stages = std::min<u32>((pass.FragmentState >> 4) & 7, std::min<u32>(this->TextureUnitCount, 4));
    for (u32 k = 0; k < stages; ++k)
    {
        const SFixedGLPass::SStage& stage = pass.Stages[k];
        SShadowState::SUnit& u = s.Units[k];
        // Units at or above EnabledTextureUnits have GL_TEXTURE_2D off.
        const bool enableUnit = k >= s.EnabledTextureUnits;
        // A unit whose environment already matches only needs enabling.
        if (u.Combiner == stage.Combiner && u.RGBScale == stage.RGBScale &&
            u.AlphaScale == stage.AlphaScale && u.EnvMode == static_cast<s32>(stage.EnvMode))
        {
            if (enableUnit)
            {
                selectUnit(k);
                gl::Enable(GL_TEXTURE_2D);
            }
            continue;
        }
        selectUnit(k);
        if (enableUnit) gl::Enable(GL_TEXTURE_2D);
        // A mode of 6 or more leaves GL's mode untouched.
        if (u.EnvMode != static_cast<s32>(stage.EnvMode) && stage.EnvMode < 6)
        {
            gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                        static_cast<GLint>(TextureEnvModeMap[stage.EnvMode]));
            u.EnvMode = static_cast<s32>(stage.EnvMode);
        }
        // Combiner fields and scales are sent only for the combine mode; for other modes the
        // unit's fields keep their old values.
        if (stage.EnvMode == 5)
        {
            for (const SCombinerField& f : CombinerFields)
            {
                const u32 want = field(stage.Combiner, f);
                if (want != field(u.Combiner, f))
                {
                    gl::TexEnvi(GL_TEXTURE_ENV, f.Name, static_cast<GLint>(f.Map[want]));
                    const u32 bits = ((1u << f.Bits) - 1) << f.Shift;
                    u.Combiner = (u.Combiner & ~bits) | (want << f.Shift);
                }
            }
            if (u.RGBScale != stage.RGBScale)
            {
                gl::TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, stage.RGBScale);
                u.RGBScale = stage.RGBScale;
            }
            if (u.AlphaScale != stage.AlphaScale)
            {
                gl::TexEnvf(GL_TEXTURE_ENV, GL_ALPHA_SCALE, stage.AlphaScale);
                u.AlphaScale = stage.AlphaScale;
            }
        }
        // The texture and constant-colour use bits follow the stage's own derivation.
        u.Combiner = (u.Combiner & 0x3fffffffu) | (stage.Combiner & 0xc0000000u);
    }
    // Units beyond the new stage count are switched off.
    for (u32 k = stages; k < s.EnabledTextureUnits; ++k)
    {
        selectUnit(k);
        gl::Disable(GL_TEXTURE_2D);
    }
    s.EnabledTextureUnits = stages;

    const bool alphaTest = pass.FragmentState & 1;
    if (alphaTest != s.AlphaTest)
    {
        enable(GL_ALPHA_TEST, alphaTest);
        s.AlphaTest = alphaTest;
    }
    // Requested planes are packed onto GL planes from 0: bits for planes 2 and 5 enable GL planes
    // 0 and 1. Planes past MaxUserClipPlanes are counted but not enabled.
    u32 j = 0;
    for (u32 plane = 0; plane < 8; ++plane)
        if ((pass.FragmentState >> (7 + plane)) & 1)
        {
            if (j < MaxUserClipPlanes && !s.ClipPlanes[j])
            {
                gl::Enable(GL_CLIP_PLANE0 + j);
                s.ClipPlanes[j] = true;
            }
            ++j;
        }
    for (; j < MaxUserClipPlanes; ++j)
        if (s.ClipPlanes[j])
        {
            gl::Disable(GL_CLIP_PLANE0 + j);
            s.ClipPlanes[j] = false;
        }
}

template <class Final> void CFixedGLDriver<Final>::applyParameters(const SFixedGLPass& pass)
{
    SShadowState& s = Shadow;
    // Each parameter is sent only when its Has flag is set and it differs from the mirror.
    const u32 lightCount = std::min<u32>((pass.VertexState >> 4) & 0xff, MaxLights);
    const auto colour = [&](u32 flag, SColor value, SColor& shadow, GLenum name)
    {
        if (!(pass.Has & flag) || value == shadow) return;
        GLfloat v[4];
        toFloats(value, v);
        gl::Materialfv(GL_FRONT_AND_BACK, name, v);
        shadow = value;
    };
    colour(SFixedGLPass::HasAmbient, pass.Ambient, s.MaterialAmbient, GL_AMBIENT);
    colour(SFixedGLPass::HasSpecular, pass.Specular, s.MaterialSpecular, GL_SPECULAR);
    colour(SFixedGLPass::HasEmission, pass.Emission, s.MaterialEmission, GL_EMISSION);
    if (pass.Has & SFixedGLPass::HasDiffuse)
    {
        // Lit without colour material, the diffuse colour is GL's material; otherwise it is the
        // colour of vertices that bring none.
        if (lightCount && !(pass.VertexState & 1))
            colour(SFixedGLPass::HasDiffuse, pass.Diffuse, s.MaterialDiffuse, GL_DIFFUSE);
        else
        {
            ConstantColour[0] = static_cast<u8>(pass.Diffuse.getRed());
            ConstantColour[1] = static_cast<u8>(pass.Diffuse.getGreen());
            ConstantColour[2] = static_cast<u8>(pass.Diffuse.getBlue());
            ConstantColour[3] = static_cast<u8>(pass.Diffuse.getAlpha());
        }
    }
    if (pass.Has & SFixedGLPass::HasTextures)
    {
        // Each stage that samples takes the next texture and the next coordinate set.
        const u32 stages =
            std::min<u32>((pass.FragmentState >> 4) & 7, std::min<u32>(this->TextureUnitCount, 4));
        u32 set = 0;
        for (u32 k = 0; k < stages; ++k)
        {
            // Only stages with bit 30 sample. Example: stages 0 and 2 sample, so coordinate set 0
            // goes to unit 0 and set 1 to unit 2.
            if (!(pass.Stages[k].Combiner & 0x40000000u)) continue;
            ITexture* texture = pass.Textures[k];
            // A missing texture is replaced by the placeholder, so a sampling stage never draws
            // unbound.
            if (!texture) texture = this->getTextureManager().getMissingTexturePlaceHolder();
            if (set < 4) TexCoordSetToUnit[set++] = static_cast<u8>(k);
            this->setTexture(k, texture);
            Extensions->setUnitCaches(GL_TEXTURE0 + this->ActiveUnit, Extensions->getClientActiveTexture());
        }
        applyTextureMatrices(pass, stages);
    }
    if (pass.Has & SFixedGLPass::HasEnvColor)
    {
        const u32 stages =
            std::min<u32>((pass.FragmentState >> 4) & 7, std::min<u32>(this->TextureUnitCount, 4));
        for (u32 k = 0; k < stages; ++k)
        {
            // Only stages with bit 31 use the constant colour.
            if (!(pass.Stages[k].Combiner & 0x80000000u) || pass.EnvColors[k] == s.Units[k].EnvColor)
                continue;
            selectUnit(k);
            GLfloat v[4];
            toFloats(pass.EnvColors[k], v);
            gl::TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, v);
            s.Units[k].EnvColor = pass.EnvColors[k];
        }
    }
    // The clip plane is sent on every commit with the flag, since it has no mirror.
    if (pass.Has & SFixedGLPass::HasClipPlane) gl::ClipPlanef(GL_CLIP_PLANE0, pass.ClipPlane);
    if ((pass.Has & SFixedGLPass::HasShininess) && pass.Shininess != s.Shininess)
    {
        gl::Materialf(GL_FRONT_AND_BACK, GL_SHININESS, pass.Shininess);
        s.Shininess = pass.Shininess;
    }
    if (pass.Has & SFixedGLPass::HasAlphaRef)
    {
        const u32 func = (pass.FragmentState >> 1) & 7;
        if (pass.AlphaRef != s.AlphaRef || func != s.AlphaFunc)
        {
            // The function comes from bits 1-3 of the fragment state and the reference from the
            // pass.
            gl::AlphaFunc(glCompareFunc(func), pass.AlphaRef);
            s.AlphaRef = pass.AlphaRef;
            s.AlphaFunc = func;
        }
    }
    if (pass.Has & SFixedGLPass::HasFog)
    {
        if (pass.FogDensity != s.FogDensity)
        {
            gl::Fogf(GL_FOG_DENSITY, pass.FogDensity);
            s.FogDensity = pass.FogDensity;
        }
        if (pass.FogStart != s.FogStart)
        {
            gl::Fogf(GL_FOG_START, pass.FogStart);
            s.FogStart = pass.FogStart;
        }
        if (pass.FogEnd != s.FogEnd)
        {
            gl::Fogf(GL_FOG_END, pass.FogEnd);
            s.FogEnd = pass.FogEnd;
        }
        if (!(pass.FogColor == s.FogColor))
        {
            GLfloat v[4];
            toFloats(pass.FogColor, v);
            gl::Fogfv(GL_FOG_COLOR, v);
            s.FogColor = pass.FogColor;
        }
    }
    // Lights come last, after every material parameter.
    applyLights(pass, lightCount);
}

template <class Final> void CFixedGLDriver<Final>::applyTextureMatrices(const SFixedGLPass& pass, u32 stages)
{
    // Batched vertices carry their texture matrix already; a stage without a matrix draws with
    // the identity, not with what an earlier material left on its unit.
    bool textureMode = false;
    // Switches to the texture matrix stack once, at the first unit that needs a change.
    const auto enter = [&](u32 unit)
    {
        if (!textureMode)
        {
            gl::MatrixMode(GL_TEXTURE);
            textureMode = true;
        }
        selectUnit(unit);
    };
    for (u32 k = 0; k < stages; ++k)
    {
        if (!(pass.Stages[k].Combiner & 0x40000000u)) continue;
        const u8 bit = static_cast<u8>(1u << k);
        // A stage without its own matrix, or any stage while the batch is drawn, gets the
        // identity; a unit already marked identity is skipped.
        if (this->BatchFlushing || !(pass.TextureMatrixStages & bit))
        {
            if (TextureMatrixIdentity & bit) continue;
            enter(k);
            gl::LoadIdentity();
            TextureMatrixIdentity |= bit;
            continue;
        }
        const f32* m = pass.TextureMatrices[k];
        // LoadedTextureMatrix[k] is only valid while the unit's identity bit is clear; a match
        // there needs no reload.
        if (!(TextureMatrixIdentity & bit) && std::memcmp(LoadedTextureMatrix[k], m, sizeof(f32) * 16) == 0)
            continue;
        enter(k);
        gl::LoadMatrixf(m);
        std::memcpy(LoadedTextureMatrix[k], m, sizeof(f32) * 16);
        TextureMatrixIdentity = static_cast<u8>(TextureMatrixIdentity & ~bit);
    }
    // The matrix mode goes back to model-view, which every other caller expects.
    if (textureMode) gl::MatrixMode(GL_MODELVIEW);
}

template <class Final> void CFixedGLDriver<Final>::commitLight(u32 index, const CLight& light)
{
    f32* shadow = Shadow.Lights[index];
    const GLenum id = GL_LIGHT0 + index;
    const core::matrix4* t = light.getTransformation();
    // The position is the transform's translation with w 1, so every light is positional; without
    // a transform it sits at the origin.
    const GLfloat position[4] = {t ? (*t)[12] : 0.f, t ? (*t)[13] : 0.f, t ? (*t)[14] : 0.f, 1.f};
    gl::Lightfv(id, GL_POSITION, position);
    std::memcpy(shadow, position, sizeof(position));
    // The spot direction is the transform's third column, (0, 0, 1) without one.
    const GLfloat direction[3] = {t ? (*t)[8] : 0.f, t ? (*t)[9] : 0.f, t ? (*t)[10] : 1.f};
    gl::Lightfv(id, GL_SPOT_DIRECTION, direction);
    std::memcpy(shadow + 4, direction, sizeof(direction));
    const GLfloat attenuation[3] = {light.Attenuation.X, light.Attenuation.Y, light.Attenuation.Z};
    const GLenum attenuationNames[3] = {GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION,
                                        GL_QUADRATIC_ATTENUATION};
    // Attenuation and spot values are sent only when they differ from the mirror; colours are sent
    // every time.
    for (u32 k = 0; k < 3; ++k)
        if (shadow[19 + k] != attenuation[k])
        {
            gl::Lightf(id, attenuationNames[k], attenuation[k]);
            shadow[19 + k] = attenuation[k];
        }
    const SColorf* colours[3] = {&light.AmbientColor, &light.DiffuseColor, &light.SpecularColor};
    const GLenum colourNames[3] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR};
    for (u32 k = 0; k < 3; ++k)
    {
        const GLfloat v[4] = {colours[k]->r, colours[k]->g, colours[k]->b, colours[k]->a};
        gl::Lightfv(id, colourNames[k], v);
        std::memcpy(shadow + 7 + 4 * k, v, sizeof(v));
    }
    const bool spot = light.getType() == ELT_SPOT;
    // A non-spot light gets exponent 0 and cut-off 180, which GL treats as no spot.
    const f32 exponent = spot ? light.Falloff : 0.f;
    const f32 cutoff = spot ? light.OuterConeAngle : 180.f;
    if (shadow[22] != exponent)
    {
        gl::Lightf(id, GL_SPOT_EXPONENT, exponent);
        shadow[22] = exponent;
    }
    if (shadow[23] != cutoff)
    {
        gl::Lightf(id, GL_SPOT_CUTOFF, cutoff);
        shadow[23] = cutoff;
    }
}

template <class Final> void CFixedGLDriver<Final>::applyLights(const SFixedGLPass& pass, u32 lightCount)
{
    SShadowState& s = Shadow;
    // Light positions are given in view space: load the view alone while they are sent.
    const core::CMatrix4<f32>* M = this->Matrices;
    // Unless both matrices are identity, the model-view is replaced by the view; clearing the
    // view's identity flag and marking the world dirty make applyMatricesChanges load the full
    // model-view again.
    if (!(M[ETS_VIEW].getDefinitelyIdentityMatrix() && M[ETS_WORLD].getDefinitelyIdentityMatrix()))
    {
        gl::LoadMatrixf(M[ETS_VIEW].pointer());
        this->Matrices[ETS_VIEW].setDefinitelyIdentityMatrix(false);
        this->MatrixDirty |= DirtyWorld;
    }
    // Slots the material binds take its light; the others take the scene's dynamic lights in
    // turn, as far as there are any. GL lights are filled from 0 without gaps.
    const u32 available = std::min(lightCount, this->getDynamicLightCount());
    u32 used = 0;
    u32 dynamic = 0;
    for (u32 slot = 0; slot < lightCount && slot < 8; ++slot)
    {
        const CLight* light = pass.Lights[slot];
        if (!light)
        {
            if (dynamic >= available) continue;
            light = this->getDynamicLight(dynamic++).get();
            if (!light) continue;
        }
        commitLight(used++, *light);
    }
    // Lights the pass counts but nothing supplies stay dark.
    for (u32 i = used; i < lightCount; ++i)
    {
        const GLenum id = GL_LIGHT0 + i;
        f32* shadow = s.Lights[i];
        // Unsupplied lights get black colours and default position, direction and attenuation.
        const GLfloat position[4] = {0.f, 0.f, 0.f, 1.f}, direction[3] = {0.f, 0.f, 1.f},
                      black[4] = {0, 0, 0, 0};
        gl::Lightfv(id, GL_POSITION, position);
        gl::Lightfv(id, GL_SPOT_DIRECTION, direction);
        gl::Lightfv(id, GL_AMBIENT, black);
        gl::Lightfv(id, GL_DIFFUSE, black);
        gl::Lightfv(id, GL_SPECULAR, black);
        const GLenum names[5] = {GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION,
                                 GL_SPOT_EXPONENT, GL_SPOT_CUTOFF};
        const f32 values[5] = {1.f, 0.f, 0.f, 0.f, 0.f};
        for (u32 k = 0; k < 5; ++k)
            if (shadow[19 + k] != values[k])
            {
                gl::Lightf(id, names[k], values[k]);
                shadow[19 + k] = values[k];
            }
    }
}

template <class Final>
u32 CFixedGLDriver<Final>::setupArrays(u32 mask, const S3DVertexComponentArrays& given,
                                       bool fromHardwareBuffer, bool* textureMatrixUsed)
{
    S3DVertexComponentArrays hardware;
    const S3DVertexComponentArrays* arrays = &given;
    // With a vertex object bound, GL reads array pointers as offsets, so each is made relative to
    // the position pointer: a normal at position + 12 becomes offset 12, and position becomes 0.
    if (fromHardwareBuffer)
    {
        hardware = given;
        const char* base = static_cast<const char*>(given.Position.Pointer);
        const auto offset = [&](S3DVertexComponentArrays::SComponent& c)
        {
            if (c.Pointer) c.Pointer = reinterpret_cast<void*>(static_cast<char*>(c.Pointer) - base);
        };
        offset(hardware.Normal);
        offset(hardware.TexCoord[0]);
        offset(hardware.TexCoord[1]);
        offset(hardware.Color);
        hardware.Position.Pointer = nullptr;
        arrays = &hardware;
    }
    // Client arrays are toggled only where the wanted mask differs from the enabled one.
    const u32 changed = mask ^ EnabledArrays;
    const S3DVertexComponentArrays::SComponent& p = arrays->Position;
    // Packed positions are decoded by a scale and offset pushed onto the model-view;
    // drawVertexPrimitiveListImpl pops it after the draw.
    if (p.Type != EVAT_FLOAT)
    {
        gl::PushMatrix();
        const GLfloat m[16] = {arrays->PositionScale[0],
                               0,
                               0,
                               0,
                               0,
                               arrays->PositionScale[1],
                               0,
                               0,
                               0,
                               0,
                               arrays->PositionScale[2],
                               0,
                               arrays->PositionOffset[0],
                               arrays->PositionOffset[1],
                               arrays->PositionOffset[2],
                               1};
        gl::MultMatrixf(m);
    }
    gl::VertexPointer(3, VertexAttributeTypeMap[p.Type % 7], static_cast<GLsizei>(p.Stride), p.Pointer);

    if (mask & EVAM_NORMAL)
    {
        const S3DVertexComponentArrays::SComponent& n = arrays->Normal;
        if (n.Pointer || fromHardwareBuffer)
        {
            if (!(EnabledArrays & EVAM_NORMAL)) gl::EnableClientState(GL_NORMAL_ARRAY);
            gl::NormalPointer(VertexAttributeTypeMap[n.Type % 7], static_cast<GLsizei>(n.Stride), n.Pointer);
        }
        else
        {
            // A missing normal array is replaced by the constant normal (0, 0, 1), and its bit is
            // dropped so EnabledArrays stays true to GL.
            os::Printer::log("missing normal component", ELL_WARNING);
            if (EnabledArrays & EVAM_NORMAL) gl::DisableClientState(GL_NORMAL_ARRAY);
            gl::Normal3f(0.f, 0.f, 1.f);
            mask &= ~static_cast<u32>(EVAM_NORMAL);
        }
    }
    else if (EnabledArrays & EVAM_NORMAL)
        gl::DisableClientState(GL_NORMAL_ARRAY);

    bool textureMatrix = false;
    // The vertex record holds two texture-coordinate sets; asking for more is served without them.
    for (u32 set = 0; set < 8; ++set)
    {
        const u32 bit = texCoordMaskBit(set);
        // Sets at or above set with nothing wanted or changed end the loop early.
        const u32 remaining = ((mask | changed) >> 1) & 0xffu & ~((1u << set) - 1);
        if (!remaining) break;
        if (!((mask | changed) & bit)) continue;
        // Sets 0 to 3 go to the units applyParameters assigned; higher sets use their own number.
        const u32 unit = set < 4 ? TexCoordSetToUnit[set] : set;
        Extensions->setClientActiveTexture(GL_TEXTURE0 + unit);
        if (mask & bit)
        {
            const S3DVertexComponentArrays::STexCoordComponent* t =
                set < MAX_TEXCOORD_SETS ? &arrays->TexCoord[set] : nullptr;
            if (t && (t->Pointer || fromHardwareBuffer))
            {
                if (!(EnabledArrays & bit)) gl::EnableClientState(GL_TEXTURE_COORD_ARRAY);
                // Packed coordinates are decoded by a scale and offset pushed onto that unit's
                // texture matrix, popped after the draw.
                if (t->Type != EVAT_FLOAT)
                {
                    if (!textureMatrix)
                    {
                        gl::MatrixMode(GL_TEXTURE);
                        textureMatrix = true;
                    }
                    gl::PushMatrix();
                    const GLfloat m[16] = {t->Scale[0], 0, 0, 0, 0, t->Scale[1],  0,
                                           0,           0, 0, 1, 0, t->Offset[0], t->Offset[1],
                                           0,           1};
                    gl::MultMatrixf(m);
                }
                gl::TexCoordPointer(2, VertexAttributeTypeMap[t->Type % 7], static_cast<GLsizei>(t->Stride),
                                    t->Pointer);
            }
            else
            {
                os::Printer::log("missing tex coord component", ELL_WARNING);
                if (EnabledArrays & bit) gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
                mask &= ~bit;
            }
        }
        else if (EnabledArrays & bit)
            gl::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (textureMatrixUsed) *textureMatrixUsed = textureMatrix;

    if (mask & EVAM_COLOR)
    {
        const S3DVertexComponentArrays::SComponent& c = arrays->Color;
        if (c.Pointer || fromHardwareBuffer)
        {
            if (!(EnabledArrays & EVAM_COLOR)) gl::EnableClientState(GL_COLOR_ARRAY);
            // With a colour array the current colour is reset to white; without one every vertex
            // gets ConstantColour.
            gl::Color4ub(255, 255, 255, 255);
            gl::ColorPointer(4, VertexAttributeTypeMap[c.Type % 7], static_cast<GLsizei>(c.Stride),
                             c.Pointer);
        }
        else
        {
            if (EnabledArrays & EVAM_COLOR) gl::DisableClientState(GL_COLOR_ARRAY);
            gl::Color4ub(ConstantColour[0], ConstantColour[1], ConstantColour[2], ConstantColour[3]);
            mask &= ~static_cast<u32>(EVAM_COLOR);
        }
    }
    else if (EnabledArrays & EVAM_COLOR)
        gl::DisableClientState(GL_COLOR_ARRAY);
    // The mask returned holds only the arrays actually enabled.
    return mask;
}

template <class Final>
void CFixedGLDriver<Final>::issueDraw(const void* indices, u32 n, E_PRIMITIVE_TYPE type, u32 indexType,
                                      u32 polygonMode)
{
    const u16* idx = static_cast<const u16*>(indices);
    const GLsizei count = static_cast<GLsizei>(n);
    switch (type)
    {
    case EPT_POINTS:
    case EPT_POINT_SPRITES:
    {
        const bool sprites = type == EPT_POINT_SPRITES && (Extensions->hasExtension(EGLX_ARB_point_sprite) ||
                                                           Extensions->hasExtension(EGLX_OES_point_sprite));
        // n is a primitive count; each case turns it into an index count.
        gl::PointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 60.f);
        gl::PointSize(this->PointSize);
        if (sprites)
        {
            gl::Enable(GL_POINT_SPRITE_OES);
            gl::TexEnvf(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, 1.f);
        }
        // Points come straight from the arrays, vertices 0 to n - 1, without indices.
        gl::DrawArrays(GL_POINTS, 0, count);
        if (sprites)
        {
            gl::Disable(GL_POINT_SPRITE_OES);
            gl::TexEnvf(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, 0.f);
        }
        return;
    }
    case EPT_LINE_STRIP:
        gl::DrawElements(GL_LINE_STRIP, count + 1, indexType, indices);
        return;
    case EPT_LINE_LOOP:
        gl::DrawElements(GL_LINE_LOOP, count, indexType, indices);
        return;
    case EPT_LINES:
        gl::DrawElements(GL_LINES, 2 * count, indexType, indices);
        return;
    default:
        break;
    }
    if (polygonMode == EPM_POINT)
    {
        // Example: 2 triangles give 6 points, a strip or fan of 2 gives 4, a quad strip of 2 gives
        // 6, and 2 quads 8.
        const GLsizei points = type == EPT_TRIANGLE_STRIP || type == EPT_TRIANGLE_FAN ? count + 2
                               : type == EPT_TRIANGLES                                ? 3 * count
                               : type == EPT_QUAD_STRIP                               ? 2 * count + 2
                                                                                      : 4 * count;
        gl::DrawElements(GL_POINTS, points, indexType, indices);
        return;
    }
    // The line forms step through the index array in whole 16-bit indices.
    if (polygonMode == EPM_LINE)
    {
        switch (type)
        {
        case EPT_TRIANGLE_STRIP:
            for (u32 i = 0; i < n; ++i)
                gl::DrawElements(GL_LINE_LOOP, 3, indexType, idx + i);
            return;
        case EPT_TRIANGLE_FAN:
            gl::DrawElements(GL_LINE_LOOP, count, indexType, indices);
            for (u32 i = 2; i <= n; ++i)
            {
                const u16 pair[2] = {idx[0], idx[i]};
                gl::DrawElements(GL_LINES, 2, GL_UNSIGNED_SHORT, pair);
            }
            gl::DrawElements(GL_TRIANGLE_FAN, count + 2, indexType, indices);
            return;
        case EPT_TRIANGLES:
            for (u32 i = 0; i < n; ++i)
                gl::DrawElements(GL_LINE_LOOP, 3, indexType, idx + 3 * i);
            return;
        case EPT_QUAD_STRIP:
            for (u32 i = 0; i < n; ++i)
            {
                // The quad's last two indices are swapped so the loop goes around the quad instead
                // of crossing it.
                const u16 quad[4] = {idx[2 * i], idx[2 * i + 1], idx[2 * i + 3], idx[2 * i + 2]};
                gl::DrawElements(GL_LINE_LOOP, 4, GL_UNSIGNED_SHORT, quad);
            }
            return;
        case EPT_QUADS:
            for (u32 i = 0; i < n; ++i)
                gl::DrawElements(GL_LINE_LOOP, 4, indexType, idx + 4 * i);
            return;
        default:
            return;
        }
    }
    // OpenGL ES 1.x has no quads: a quad strip is drawn as a triangle strip and each quad as a
    // four-index fan.
    switch (type)
    {
    case EPT_TRIANGLE_STRIP:
        gl::DrawElements(GL_TRIANGLE_STRIP, count + 2, indexType, indices);
        return;
    case EPT_TRIANGLE_FAN:
        gl::DrawElements(GL_TRIANGLE_FAN, count + 2, indexType, indices);
        return;
    case EPT_TRIANGLES:
        gl::DrawElements(GL_TRIANGLES, 3 * count, indexType, indices);
        return;
    case EPT_QUAD_STRIP:
        gl::DrawElements(GL_TRIANGLE_STRIP, 2 * count + 2, indexType, indices);
        return;
    case EPT_QUADS:
        for (u32 i = 0; i < n; ++i)
            gl::DrawElements(GL_TRIANGLE_FAN, 4, indexType, idx + 4 * i);
        return;
    default:
        return;
    }
}

template <class Final>
void CFixedGLDriver<Final>::drawVertexPrimitiveListImpl(const void* vertices, const void* indices,
                                                        u32 vertexStart, u32 vertexEnd, u32 primitiveCount,
                                                        E_VERTEX_TYPE vertexType,
                                                        E_PRIMITIVE_TYPE primitiveType,
                                                        E_INDEX_TYPE indexType, bool fromHardwareBuffer)
{
    // Empty ranges, zero primitives and counts checkPrimitiveCount rejects draw nothing.
    if (vertexStart == vertexEnd || primitiveCount == 0 || !this->checkPrimitiveCount(primitiveCount)) return;
    this->FrameCounters[0] += primitiveCount;
    this->FrameCounters[1] += 1;
    const S3DVertexComponentArrays* arrays;
    if (vertexType == EVT_COMPONENT_ARRAYS)
        arrays = static_cast<const S3DVertexComponentArrays*>(vertices);
    else
    {
        this->ScratchArrays.assign(const_cast<void*>(vertices), vertexType);
        arrays = &this->ScratchArrays;
    }
    // Mode 1 draws move from counter 1 to counter 2; any mode other than 1 and 2 marks all
    // matrices dirty and becomes mode 2.
    if (this->RenderMode == 1)
    {
        this->FrameCounters[1] -= 1;
        this->FrameCounters[2] += 1;
    }
    else if (this->RenderMode != 2)
    {
        this->MatrixDirty |= 7;
        this->RenderMode = 2;
    }
    const GLenum glIndexType = IndexTypeMap[indexType % 3];
    this->refreshMaterialPasses();

    // Without passes the draw uses the GL state as it stands and every component present.
    SFixedGLPass implicitPass;
    // Without passes the loop runs once with a mask built from the arrays.
    const u32 passes = this->PassCount ? this->PassCount : 1;
    const S3DVertexComponentArrays* given = arrays;
    S3DVertexComponentArrays generated;
    for (u32 p = 0; p < passes; ++p)
    {
        u32 mask;
        u32 polygonMode;
        // Each pass starts from the caller's arrays, not the generated copy of an earlier pass.
        arrays = given;
        if (this->PassCount)
        {
            const SFixedGLPass& pass = this->Passes[p];
            mask = pass.AttributeMask;
            if (primitiveType == EPT_POINTS || primitiveType == EPT_POINT_SPRITES)
                mask &= ~(static_cast<u32>(EVAM_NORMAL) | (0xffu << 1));
            // The shader's texgen mode applies to every coordinate set it reads.
            const u32 mode = (pass.VertexState >> 12) & 7;
            Shadow.SoftTexGenUnits = 0;
            for (u32 set = 0; set < 4; ++set)
            {
                const bool on = (mode == ETGT_SPHERE_MAP || mode == ETGT_SIMPLE_SPHERE_MAP) &&
                                set < MAX_TEXCOORD_SETS && (mask & texCoordMaskBit(set));
                Shadow.Units[set].TexGenMode = on ? static_cast<s32>(mode) : 0;
                if (on) Shadow.SoftTexGenUnits |= 1u << set;
            }
            const u32 units = ((mask >> 1) & 0xffu) & Shadow.SoftTexGenUnits;
            if (units)
            {
                // Vertices in a buffer object cannot be read here, so their stored coordinates are
                // drawn.
                if (fromHardwareBuffer)
                    os::Printer::log("software texgen from VBO not supported",
                                     "CFixedGLDriver::drawVertexPrimitiveListImpl", ELL_WARNING);
                else
                {
                    // The copy keeps every array of the caller's and only replaces the generated
                    // coordinate sets.
                    generated = *given;
                    softTexGen(units, generated, *given, vertexStart, vertexEnd);
                    arrays = &generated;
                }
            }
            // The pass is committed before matrices are loaded, since committing its lights can
            // mark the model-view dirty.
            this->commitPass(p);
            // Bits 12-13 of StateB give the polygon mode.
            polygonMode = (pass.StateB >> 12) & 3;
        }
        else
        {
            mask = static_cast<u32>(EVAM_POSITION);
            if (arrays->Color.Pointer) mask |= EVAM_COLOR;
            // Normals are used only with lighting on, and the first coordinate set only with a
            // texture unit enabled.
            if (arrays->Normal.Pointer && Shadow.Lighting) mask |= EVAM_NORMAL;
            if (arrays->TexCoord[0].Pointer && Shadow.EnabledTextureUnits) mask |= EVAM_TEXCOORD0;
            polygonMode = this->PolygonModeFront;
            (void)implicitPass;
        }
        if (primitiveType == EPT_POINTS || primitiveType == EPT_POINT_SPRITES)
            mask &= ~(static_cast<u32>(EVAM_NORMAL) | (0xffu << 1));
        applyMatricesChanges(false);
        bool textureMatrixUsed = false;
        mask = setupArrays(mask, *arrays, fromHardwareBuffer, &textureMatrixUsed);
        issueDraw(indices, primitiveCount, primitiveType, glIndexType, polygonMode);
        // One pop per packed set pushed in setupArrays; sets dropped from the mask pushed nothing.
        for (u32 set = 0; set < MAX_TEXCOORD_SETS; ++set)
            if ((mask & texCoordMaskBit(set)) && arrays->TexCoord[set].Type != EVAT_FLOAT)
            {
                Extensions->setClientActiveTexture(GL_TEXTURE0 + TexCoordSetToUnit[set]);
                gl::PopMatrix();
            }
        if (textureMatrixUsed) gl::MatrixMode(GL_MODELVIEW);
        if (arrays->Position.Type != EVAT_FLOAT) gl::PopMatrix();
        // The next setupArrays diffs against what this draw left enabled.
        EnabledArrays = mask;
    }
    // Generated coordinates are freed only after all passes, because each pass may point at them.
    releaseTexGenBuffers();
}

template <class Final> void CFixedGLDriver<Final>::releaseTexGenBuffers()
{
    for (void*& buffer : TexGenBuffers)
        if (buffer)
        {
            core::releaseProcessBuffer(buffer);
            buffer = nullptr;
        }
}

template <class Final>
void CFixedGLDriver<Final>::softTexGen(u32 units, S3DVertexComponentArrays& buffers,
                                       const S3DVertexComponentArrays& arrays, u32 vertexStart, u32 vertexEnd)
{
    // Normals and positions are taken to eye space with what the model-view holds.
    const core::CMatrix4<f32>& view = this->Matrices[ETS_VIEW];
    const core::CMatrix4<f32>& world = this->Matrices[ETS_WORLD];
    core::CMatrix4<f32> eye;
    // Eye space is view × world, or the other matrix alone when one is identity.
    if (view.getDefinitelyIdentityMatrix())
        eye = world;
    else if (world.getDefinitelyIdentityMatrix())
        eye = view;
    else
    {
        for (u32 c = 0; c < 4; ++c)
            for (u32 r = 0; r < 4; ++r)
            {
                f32 sum = 0.f;
                for (u32 k = 0; k < 4; ++k)
                    sum += view[4 * k + r] * world[4 * c + k];
                eye[4 * c + r] = sum;
            }
    }
    const S3DVertexComponentArrays::SComponent& position = arrays.Position;
    const S3DVertexComponentArrays::SComponent& normal = arrays.Normal;
    const E_ORTHO_ORIENTATION orientation = this->getOrientation3D();
    for (u32 set = 0; set < MAX_TEXCOORD_SETS; ++set)
    {
        if (!(units & (1u << set))) continue;
        const s32 mode = Shadow.Units[set].TexGenMode;
        if (mode != ETGT_SPHERE_MAP && mode != ETGT_SIMPLE_SPHERE_MAP) continue;
        // Memory from an earlier draw on this set is returned before new memory is taken.
        if (TexGenBuffers[set])
        {
            core::releaseProcessBuffer(TexGenBuffers[set]);
            TexGenBuffers[set] = nullptr;
        }
        if (!normal.Pointer)
        {
            os::Printer::log("requesting sphere map tex gen with no normals", "COpenGLESDriver::softTexGen",
                             ELL_ERROR);
            continue;
        }
        if (normal.Type != EVAT_FLOAT)
        {
            os::Printer::log("software texgen from non float normals not supported",
                             "CProgrammableGLDriver::softTexGen", ELL_ERROR);
            continue;
        }
        if (mode == ETGT_SPHERE_MAP && (!position.Pointer || position.Type != EVAT_FLOAT))
        {
            os::Printer::log("software texgen from non float position not supported",
                             "CProgrammableGLDriver::softTexGen", ELL_ERROR);
            continue;
        }
        // Two floats per vertex, indexed from vertex 0: with vertexStart 10 and vertexEnd 20 the
        // buffer holds 160 bytes and writing starts at offset 80.
        const size_t bytes = static_cast<size_t>(vertexEnd) * 8;
        void* buffer = bytes <= 0x7fffffff ? core::allocProcessBuffer(static_cast<int>(bytes)) : nullptr;
        if (!buffer)
        {
            os::Printer::log("failed to allocate process buffer for tex gen",
                             "CProgrammableGLDriver::softTexGen", ELL_ERROR);
            // On any error the set keeps the caller's coordinates.
            continue;
        }
        TexGenBuffers[set] = buffer;
        core::vector2d<f32>* out =
            reinterpret_cast<core::vector2d<f32>*>(static_cast<u8*>(buffer) + 8u * vertexStart);
        const core::vector3d<f32>* normals = reinterpret_cast<const core::vector3d<f32>*>(
            static_cast<const u8*>(normal.Pointer) + static_cast<size_t>(normal.Stride) * vertexStart);
        if (mode == ETGT_SPHERE_MAP)
        {
            const core::vector3d<f32>* positions = reinterpret_cast<const core::vector3d<f32>*>(
                static_cast<const u8*>(position.Pointer) +
                static_cast<size_t>(position.Stride) * vertexStart);
            computeSphereMapTexCoords(eye, nullptr, vertexStart, vertexEnd, positions, position.Stride,
                                      normals, normal.Stride, out, 8, orientation);
        }
        else
            computeSimpleSphereMapTexCoords(eye, vertexStart, vertexEnd, normals, normal.Stride, out, 8, true,
                                            orientation);
        // Float coordinates with scale 1 and offset 0, so setupArrays pushes no texture matrix for
        // them.
        buffers.TexCoord[set].set(EVAT_FLOAT, buffer, 8);
        buffers.TexCoord[set].Scale[0] = buffers.TexCoord[set].Scale[1] = 1.f;
        buffers.TexCoord[set].Offset[0] = buffers.TexCoord[set].Offset[1] = 0.f;
    }
}

// The template's members are defined in this file, so this instantiation is the only one other
// files can use.
template class CFixedGLDriver<COpenGLESDriver>;
} // namespace video
} // namespace ostrel
