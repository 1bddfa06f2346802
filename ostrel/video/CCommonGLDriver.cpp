/*
 * Drives GL state for a fixed-function driver template and gathers small draws into a shared
 * batch. setMaterial either keeps the pending batch, when continuesBatch finds the new material
 * equivalent, or flushes it. refreshMaterialPasses then copies the bound material's technique into
 * SFixedGLPass records that Passes and PassCount point at, and commitPass decides whether the
 * material must be committed whole. Each GL state value is mirrored in a cached member: the
 * set*Impl setters flush pending batched draws before a change, while applyPassRenderState and
 * setRenderState update the cache and GL without flushing, and restoreRenderState re-sends the
 * cached values. The scene, 2D and compile brackets flush, and save or restore the batching option
 * and the matrices around their work.
 */
#include "ostrel/scene/CBatchMeshManager.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/COpenGLESDriver.h"
#include "ostrel/video/GLCalls.h"
#include "ostrel/video/CFixedGLShader.h"
#include "ostrel/video/CGLTexture.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/ITexture.h"
#include <cstring>

namespace ostrel
{
namespace video
{
namespace
{
// The position of each entry is the E_BLEND_FACTOR value it maps from, so the order must follow
// that enum; the 4-bit factor fields of a pass are checked to be below 11 before use.
const GLenum BlendFactorMap[11] = {GL_ZERO,
                                   GL_ONE,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_SRC_ALPHA_SATURATE};
// Eight entries indexed by 3-bit compare codes; glCompareFunc and the stencil paths mask with 7,
// and pass state reads a 3-bit field.
const GLenum CompareFuncMap[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                  GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// Index 0 is counter-clockwise and 1 clockwise; glWinding picks the index after allowing for a
// bound render target.
const GLenum FaceWindingMap[2] = {GL_CCW, GL_CW};
// Six stencil operations; pass state reads 3-bit codes and accepts only values below 6, while
// restoreRenderState takes them modulo 6.
const GLenum StencilOpMap[6] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT};
// Three culling modes; the 2-bit face field of a pass is used only when it is below 3.
const GLenum FaceCullingMap[3] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};

void enable(GLenum cap, bool on)
{
    if (on)
        gl::Enable(cap);
    else
        gl::Disable(cap);
}

void clearColour(SColor c)
{
    // Scales 0–255 channels to GL's 0–1 range, so 128 becomes about 0.502.
    gl::ClearColor(c.getRed() / 255.f, c.getGreen() / 255.f, c.getBlue() / 255.f, c.getAlpha() / 255.f);
}
} // namespace

GLenum glCompareFunc(u32 f)
{
    // Masking with 7 keeps any input inside the eight-entry table: 9 becomes 1 and gives GL_LESS.
    return CompareFuncMap[f & 7];
}

// Starts with no pass records and no last-applied pass; these stay empty until a material is
// bound.
template <class Final>
CCommonGLDriver<Final>::CCommonGLDriver(IDevice* device, IShaderManager* shaderManager)
    : CCommonGLDriverBase(device, shaderManager), CGLTextureSupport(this), Passes(nullptr), PassCount(0),
      LastAppliedPass(nullptr), MatrixDirty(0), BatchFlushing(false), PreviousBatchFlushing(false)
{
}

template <class Final> bool CCommonGLDriver<Final>::beginScene()
{
    // Pending batched draws are flushed after the base begins the scene, so the batch manager
    // starts the scene with nothing left over from before.
    IVideoDriver::beginScene();
    flush();
    if (BatchMeshManager) BatchMeshManager->beginScene();
    return true;
}

template <class Final> bool CCommonGLDriver<Final>::endScene()
{
    // Batched draws still pending are sent before gl::Flush, so they are submitted with this scene
    // instead of being left for the next.
    flush();
    gl::Flush();
    IVideoDriver::endScene();
    return true;
}

template <class Final> bool CCommonGLDriver<Final>::beginScene2D()
{
    // Pending draws were recorded under the 3D matrices, so they go out before those matrices
    // change.
    flush();
    // The old batching option is remembered, so endScene2D turns batching back off only when it
    // was off here.
    Batching2DMemory = getOption(EDO_BATCHING);
    if (!Batching2DMemory) IVideoDriver::setOption(EDO_BATCHING, true);
    // Projection, world and view are saved for endScene2D; world and view then become identity, so
    // 2D coordinates go straight into the projection.
    SavedMatrices[ETS_PROJECTION] = Matrices[ETS_PROJECTION];
    SavedMatrices[ETS_WORLD] = Matrices[ETS_WORLD];
    SavedMatrices[ETS_VIEW] = Matrices[ETS_VIEW];
    core::CMatrix4<f32> identity;
    setTransform(ETS_WORLD, identity);
    setTransform(ETS_VIEW, identity);
    RenderMode = 1;
    const core::dimension2d<s32>& size = getCurrentRenderTargetSize();
    const f32 w = static_cast<f32>(size.Width), h = static_cast<f32>(size.Height);
    // Builds a pixel orthographic projection: x is scaled by 2 / w and y by -2 / h so y grows
    // downwards, z is scaled by 0.5 and offset by 0.5, and entries 12 and 13 move the origin to
    // the top-left corner plus a 0.375-pixel offset. For an 800 x 600 target, m[0] is 0.0025,
    // m[12] is -1 + 0.0009375 and m[13] is 1 - 0.00125. A zero width or height gives a zero scale
    // instead of a division by zero.
    core::CMatrix4<f32> ortho(core::CMatrix4<f32>::EM4CONST_NOTHING);
    ortho.makeZero();
    f32* m = ortho.pointer();
    m[0] = w != 0.f ? 2.f / w : 0.f;
    m[5] = h != 0.f ? 2.f / (0.f - h) : 0.f;
    m[10] = 0.5f;
    m[14] = 0.5f;
    m[15] = 1.f;
    m[12] = (w != 0.f ? -(w + 0.f) / w : 0.f) + m[0] * 0.375f;
    m[13] = (h != 0.f ? -(h + 0.f) / (0.f - h) : 0.f) + m[5] * 0.375f;
    // The entries were written through the raw pointer, so the matrix is marked as not known to be
    // identity.
    ortho.setDefinitelyIdentityMatrix(false);
    setTransform(ETS_PROJECTION, ortho);
    return true;
}

template <class Final> bool CCommonGLDriver<Final>::endScene2D()
{
    // Batched 2D draws are sent while the 2D projection is still in place, before the saved
    // matrices return.
    flush();
    if (!Batching2DMemory) IVideoDriver::setOption(EDO_BATCHING, false);
    RenderMode = 2;
    setTransform(ETS_WORLD, SavedMatrices[ETS_WORLD]);
    setTransform(ETS_VIEW, SavedMatrices[ETS_VIEW]);
    setTransform(ETS_PROJECTION, SavedMatrices[ETS_PROJECTION]);
    return true;
}

// Small indexed triangle draws go into the shared batch while batching is on; the rest flush
// what is pending and go to GL at once.
template <class Final>
void CCommonGLDriver<Final>::drawVertexPrimitiveList(const void* vertices, const void* indices,
                                                     u32 vertexStart, u32 vertexEnd, u32 primitiveCount,
                                                     E_VERTEX_TYPE vertexType, E_PRIMITIVE_TYPE primitiveType,
                                                     E_INDEX_TYPE indexType, IDriverBinding** binding)
{
    // An empty vertex range or zero primitives draws nothing, batched or not.
    if (vertexStart >= vertexEnd || primitiveCount == 0) return;
    // Multi-pass materials and the emulated line and point modes draw as they come.
    if (getOption(EDO_BATCHING) && BatchMeshManager && vertices && indices && indexType == EIT_16BIT &&
        vertexEnd <= 0xFFFF && PassCount <= 1 && PolygonModeFront == EPM_FILL)
    {
        // Vertex layouts other than component arrays are wrapped into a local component view for
        // the length of the call; component arrays are used as given.
        S3DVertexComponentArrays local;
        const S3DVertexComponentArrays* arrays = static_cast<const S3DVertexComponentArrays*>(vertices);
        if (vertexType != EVT_COMPONENT_ARRAYS)
        {
            local.assign(const_cast<void*>(vertices), vertexType);
            arrays = &local;
        }
        // Position and colour are always in the batch's attribute mask; normals and the first two
        // texture coordinate sets join it only when the draw supplies them.
        u32 mask = EVAM_POSITION | EVAM_COLOR;
        if (arrays->Normal.Pointer) mask |= EVAM_NORMAL;
        if (arrays->TexCoord[0].Pointer) mask |= EVAM_TEXCOORD0;
        if (arrays->TexCoord[1].Pointer) mask |= EVAM_TEXCOORD1;
        scene::CBatchBuffer* batch = BatchMeshManager->getBuffer();
        // A draw without a position array never enters the batch and falls through to the direct
        // path.
        bool accepted =
            arrays->Position.Pointer &&
            BatchMeshManager->accepts(vertexEnd - vertexStart, primitiveCount, primitiveType, mask);
        // A draw that only lacks room starts the next batch.
        if (!accepted && arrays->Position.Pointer && BatchMeshManager->hasPendingDraw())
        {
            // Sending the pending batch frees its room, and the same draw is then offered once
            // more; a second refusal falls through to the direct path.
            flush();
            accepted =
                BatchMeshManager->accepts(vertexEnd - vertexStart, primitiveCount, primitiveType, mask);
        }
        if (accepted)
        {
            // A batch holds one attribute mask, so a draw with a different set of arrays first
            // sends what is pending and re-commits the buffer for the new mask.
            if (batch->getAttributeMask() != mask)
            {
                flush();
                batch->commitMaterialChanges(mask);
            }
            // The batch buffer is told the current material on every batched draw.
            batch->setMaterial(boost::intrusive_ptr<CMaterial>(CurrentMaterial));
            // The caller's binding goes through ensureBinding and is passed on only if it is an
            // IBatchBinding; otherwise the draw goes into the batch without one.
            IBatchBinding* batchBinding =
                binding ? dynamic_cast<IBatchBinding*>(ensureBinding(binding)) : nullptr;
            BatchMeshManager->drawVertexPrimitiveList(*arrays, static_cast<const u16*>(indices), vertexStart,
                                                      vertexEnd, primitiveCount, primitiveType, batchBinding);
            return;
        }
    }
    // A compiled batch list holds batched draws only.
    if (isCompiling()) return;
    // A direct draw sends pending batched draws first, so draws reach GL in call order, unless
    // EDO_BATCH_NO_FLUSH is set.
    if (getOption(EDO_BATCHING) && !getOption(EDO_BATCH_NO_FLUSH)) flush();
    drawVertexPrimitiveListImpl(vertices, indices, vertexStart, vertexEnd, primitiveCount, vertexType,
                                primitiveType, indexType, false);
}

template <class Final>
void CCommonGLDriver<Final>::draw2DRectangle(const core::rect<s32>& destination,
                                             const core::rect<s32>& source, const SColor* colours,
                                             const core::rect<s32>* clip)
{
    // The texture comes from the current material itself: its pass records are only refreshed when a
    // material is bound, and a texture written into the bound material since then (the next image of
    // the 2D driver) would otherwise be measured by the size of the one before it.
    TexturePtr held;
    // getParameterID answers 0xffff when the material's renderer has no texture parameter, and the
    // rectangle is then drawn untextured.
    if (CurrentMaterial)
    {
        const u16 id = CurrentMaterial->getMaterialRenderer()->getParameterID(ESPT_TEXTURE, 0);
        if (id != 0xffff) CurrentMaterial->getParameter(id, 0, held);
    }
    ITexture* texture = held.get();
    core::rect<s32> d = destination;
    if (!texture)
    {
        if (clip)
        {
            // An untextured rectangle is clipped here by intersecting it with the clip rect:
            // destination (10,10)-(50,50) with clip (20,0)-(40,30) becomes (20,10)-(40,30).
            d.UpperLeftCorner.X = std::max(d.UpperLeftCorner.X, clip->UpperLeftCorner.X);
            d.UpperLeftCorner.Y = std::max(d.UpperLeftCorner.Y, clip->UpperLeftCorner.Y);
            d.LowerRightCorner.X = std::min(d.LowerRightCorner.X, clip->LowerRightCorner.X);
            d.LowerRightCorner.Y = std::min(d.LowerRightCorner.Y, clip->LowerRightCorner.Y);
            // A destination wholly outside the clip would come out inverted, so it collapses to
            // zero width or height instead.
            if (d.UpperLeftCorner.Y > d.LowerRightCorner.Y) d.UpperLeftCorner.Y = d.LowerRightCorner.Y;
            if (d.UpperLeftCorner.X > d.LowerRightCorner.X) d.UpperLeftCorner.X = d.LowerRightCorner.X;
        }
        // Texture coordinates are zero, since nothing is sampled.
        drawQuads(d, core::rect<f32>(0.f, 0.f, 0.f, 0.f), colours);
        return;
    }
    const core::dimension2d<s32>& size = texture->getOriginalSize();
    // A texture that reports a zero width or height divides by 1, which leaves those coordinates
    // in pixels.
    const f32 w = size.Width ? static_cast<f32>(size.Width) : 1.f;
    const f32 h = size.Height ? static_cast<f32>(size.Height) : 1.f;
    // Source pixels become normalised coordinates: on a texture 256 wide, x from 64 to 128 becomes
    // 0.25 to 0.5.
    core::rect<f32> t(source.UpperLeftCorner.X / w, source.UpperLeftCorner.Y / h,
                      source.LowerRightCorner.X / w, source.LowerRightCorner.Y / h);
    // Render targets need no flip of v here: what the engine draws into a target has its rows
    // flipped by the projection (see CFixedGLDriver::applyMatricesChanges), so a target holds its image
    // top row first like every loaded texture, and 3D and 2D drawing sample it alike.
    SColor corners[4];
    const SColor* drawn = colours;
    if (clip)
    {
        // The corner colours are copied, so clip works on local values and the caller's array is
        // left as given.
        if (colours)
        {
            for (u32 i = 0; i < 4; ++i)
                corners[i] = colours[i];
            drawn = corners;
        }
        // When clip returns false, nothing is drawn.
        if (!IVideoDriver::clip(d, t, *clip, colours ? corners : nullptr)) return;
    }
    drawQuads(d, t, drawn);
}

template <class Final> void CCommonGLDriver<Final>::beginCompile(ICompileData* data)
{
    // Draws pending before compiling are sent first, so they stay out of the compiled list.
    flush();
    // Batching is forced on while compiling, and the previous setting is kept for endCompile.
    BatchingCompileMemory = getOption(EDO_BATCHING);
    IVideoDriver::setOption(EDO_BATCHING, true);
    if (BatchMeshManager) BatchMeshManager->begin(static_cast<scene::CBatchListCompileData*>(data));
}

template <class Final> void CCommonGLDriver<Final>::endCompile()
{
    // The batch manager finishes the list before the batching option is restored.
    if (BatchMeshManager) BatchMeshManager->end();
    IVideoDriver::setOption(EDO_BATCHING, BatchingCompileMemory);
}

template <class Final> bool CCommonGLDriver<Final>::continuesBatch(const CMaterial* next) const
{
    const CMaterial* current = CurrentMaterial;
    // With no material on either side there is nothing to continue, so the caller flushes.
    if (!current || !next) return false;
    const u8 technique = current->getTechnique();
    // Writing a value of the bound material sends the draws made before it, so whatever is
    // pending was drawn with the values the material has now.
    if (next == current) return true;
    // Matching hash codes are only the first test; pass count, render state, shaders and
    // parameters must also match.
    if (current->getUpdatedHashCode(technique) != next->getUpdatedHashCode(next->getTechnique()))
        return false;
    const STechnique& a = current->getTechniqueRef();
    const STechnique& b = next->getTechniqueRef();
    if (a.PassCount != b.PassCount) return false;
    for (u32 p = 0; p < a.PassCount; ++p)
    {
        const detail::renderpass::SRenderState& x = a.Passes[p].RenderState;
        const detail::renderpass::SRenderState& y = b.Passes[p].RenderState;
        // The float fields are compared with memcmp, so bit patterns decide: 0.0 and -0.0 count as
        // different, and a NaN matches an identical NaN.
        if (x.WordA != y.WordA || x.WordB != y.WordB || x.Stencil != y.Stencil ||
            std::memcmp(&x.LineWidth, &y.LineWidth, sizeof(f32)) != 0 ||
            std::memcmp(&x.PointSize, &y.PointSize, sizeof(f32)) != 0 ||
            std::memcmp(&x.PolygonOffsetFactor, &y.PolygonOffsetFactor, sizeof(f32)) != 0 ||
            std::memcmp(&x.PolygonOffsetUnits, &y.PolygonOffsetUnits, sizeof(f32)) != 0 ||
            std::memcmp(&x.SampleCoverageValue, &y.SampleCoverageValue, sizeof(f32)) != 0)
            return false;
        // Each pass must use the same shader object, not merely an equal one.
        if (a.Passes[p].Shader != b.Passes[p].Shader) return false;
    }
    // The parameter values are compared last, over the technique's pass count.
    return current->areParametersEqual(a.PassCount, *next);
}

template <class Final>
void CCommonGLDriver<Final>::setMaterial(const boost::intrusive_ptr<CMaterial>& material)
{
    // An equivalent material draws exactly as the current one: the pending batch goes on.
    if (!(getOption(EDO_BATCHING) && continuesBatch(material.get())))
    {
        // With batching off, or for a material that does not continue the batch, pending draws are
        // sent and the batch buffer takes the new material.
        flush();
        if (BatchMeshManager && material) BatchMeshManager->getBuffer()->setMaterial(material);
    }
    // Rebinding the same material does nothing more; its pass records are not refreshed here.
    if (material.get() == CurrentMaterial) return;
    if (CurrentMaterial) CurrentMaterial->setCurrent(false);
    // MaterialRef holds a reference, so the raw CurrentMaterial pointer stays valid while bound;
    // setCurrent marks the old material off and the new one on.
    MaterialRef = material;
    CurrentMaterial = material.get();
    if (CurrentMaterial) CurrentMaterial->setCurrent(true);
    // The next commitPass then commits the new material whole.
    MaterialCommitted = false;
    refreshMaterialPasses();
    // refreshMaterialPasses does nothing without a material, so the pass pointer and count are
    // cleared here.
    if (!CurrentMaterial)
    {
        Passes = nullptr;
        PassCount = 0;
    }
}

// Reads the current material's technique into pass records: the pass's render state, its
// fixed-function shader's states and the parameter values bound to the shader's parameters.
template <class Final> void CCommonGLDriver<Final>::refreshMaterialPasses()
{
    // Without a bound material, the previous records are left as they are.
    if (!MaterialRef) return;
    const CMaterial& material = *MaterialRef;
    const STechnique& technique = material.getTechniqueRef();
    // There is one record per technique pass, and each is reset below, so nothing carries over
    // from the previous material.
    MaterialPasses.resize(technique.PassCount);
    for (u32 p = 0; p < technique.PassCount; ++p)
    {
        const SRenderPass& source = technique.Passes[p];
        SFixedGLPass& pass = MaterialPasses[p];
        pass = SFixedGLPass();
        const detail::renderpass::SRenderState& rs = source.RenderState;
        pass.StateA = rs.WordA;
        pass.StateB = rs.WordB;
        pass.StateStencil = rs.Stencil;
        pass.LineWidth = rs.LineWidth;
        pass.PointSize = rs.PointSize;
        pass.OffsetFactor = rs.PolygonOffsetFactor;
        pass.OffsetUnits = rs.PolygonOffsetUnits;
        pass.CoverageValue = rs.SampleCoverageValue;
        // The pass's change mark is read into Dirty and cleared at its source, so each change is
        // reported to one refresh only.
        pass.Dirty = source.RenderStateChanged != 0;
        source.RenderStateChanged = 0;
        pass.StateKey = &source;
        // A pass whose shader is not a CFixedGLShader keeps only its render state.
        const CFixedGLShader* shader = dynamic_cast<const CFixedGLShader*>(source.Shader.get());
        if (!shader) continue;
        pass.Key = shader;
        pass.AttributeMask = shader->getVertexAttributeMask();
        pass.VertexState = shader->getVertexState().Word;
        const SFixedGLShaderFragmentState& fragment = shader->getFragmentState();
        pass.FragmentState = fragment.Word;
        for (u32 k = 0; k < 4; ++k)
        {
            pass.Stages[k].EnvMode = fragment.TexEnv[k].EnvMode;
            pass.Stages[k].Combiner = fragment.TexEnv[k].Combine;
            pass.Stages[k].RGBScale = fragment.TexEnv[k].RGBScale;
            pass.Stages[k].AlphaScale = fragment.TexEnv[k].AlphaScale;
        }
        // Shader parameters in order, stage 0 first; each bound to a material parameter or not.
        u32 slot = 0;
        // stage is the next texture stage to fill, and envStage is where the search for the next
        // environment-colour stage starts.
        u32 stage = 0;
        u32 envStage = 0;
        // The stage of the texture last seen: its matrix parameter follows it.
        u32 textureStage = 4;
        // Light slot of the shader parameters being read (each slot starts with its position).
        s32 lightSlot = -1;
        // slot keeps counting across all shader stages, so ParameterIds is one flat list over the
        // shader's parameters of every stage in order.
        for (u32 st = 0; st < ESS_COUNT; ++st)
        {
            const u16 count = shader->getParameterCount(static_cast<E_SHADER_STAGE>(st));
            const SShaderParameterDef* own = shader->getParameters(static_cast<E_SHADER_STAGE>(st));
            for (u16 i = 0; i < count; ++i, ++slot)
            {
                // The light slot advances on each light position before the binding check, so
                // unbound parameters still count: with two light positions, the lights go to slots
                // 0 and 1.
                if (own && own[i].Type == ESPT_LIGHT_POSITION) ++lightSlot;
                // Without a ParameterIds list, every parameter counts as unbound.
                const u16 id = source.ParameterIds ? source.ParameterIds[slot] : 0xffff;
                if (id == 0xffff) continue;
                const SShaderParameterDef* def = material.getParameterDef(id);
                if (!def) continue;
                switch (def->Type)
                {
                case ESPT_TEXTURE:
                {
                    // A texture goes to the next stage whose combiner has bit 0x40000000 set: with
                    // that bit on stages 0 and 2, the first texture lands on 0, the second on 2,
                    // and a third is dropped.
                    while (stage < 4 && !(pass.Stages[stage].Combiner & 0x40000000u))
                        ++stage;
                    if (stage < 4)
                    {
                        TexturePtr texture;
                        material.getParameter(id, 0, texture);
                        textureStage = stage;
                        pass.Textures[stage++] = texture.get();
                        pass.Has |= SFixedGLPass::HasTextures;
                    }
                    break;
                }
                case ESPT_TEXTURE_MATRIX:
                {
                    core::matrix4 m;
                    // A textureStage of 4 means no texture has been seen yet, so the matrix is
                    // skipped; an identity matrix, or one that cannot be read, also leaves the
                    // stage without a texture matrix.
                    if (textureStage < 4 && material.getParameter(id, 0, m) &&
                        !(m.getDefinitelyIdentityMatrix() || m.isIdentity()))
                    {
                        // GL gets the 2D affine part: the parameter's first two columns and, as
                        // translation, its third.
                        f32* g = pass.TextureMatrices[textureStage];
                        for (u32 k = 0; k < 16; ++k)
                            g[k] = 0.f;
                        g[0] = m[0];
                        g[1] = m[1];
                        g[4] = m[4];
                        g[5] = m[5];
                        g[12] = m[8];
                        g[13] = m[9];
                        g[10] = g[15] = 1.f;
                        // One bit per stage marks which TextureMatrices entries are set: stage 2
                        // gives 0x04.
                        pass.TextureMatrixStages |= static_cast<u8>(1u << textureStage);
                    }
                    break;
                }
                case ESPT_LIGHT:
                {
                    detail::LightPtr light;
                    // Only light slots 0 to 7 are kept, and an empty light pointer is skipped.
                    if (lightSlot >= 0 && lightSlot < 8 && material.getParameter(id, 0, light) && light)
                        pass.Lights[lightSlot] = light.get();
                    break;
                }
                case ESPT_TEXTURE_ENV_COLOR:
                {
                    // Goes to the next stage that reads the constant colour.
                    u32 k = envStage;
                    // Searches from envStage for a stage with bit 0x80000000; envStage then moves
                    // past the stage used, so successive colours fill successive such stages.
                    while (k < 4 && !(pass.Stages[k].Combiner & 0x80000000u))
                        ++k;
                    if (k < 4 && material.getParameter(id, 0, pass.EnvColors[k]))
                    {
                        pass.Has |= SFixedGLPass::HasEnvColor;
                        envStage = k + 1;
                    }
                    break;
                }
                case ESPT_CLIP_PLANE:
                {
                    core::vector4d<f32> plane;
                    if (material.getParameter(id, 0, plane))
                    {
                        pass.ClipPlane[0] = plane.X;
                        pass.ClipPlane[1] = plane.Y;
                        pass.ClipPlane[2] = plane.Z;
                        pass.ClipPlane[3] = plane.W;
                        pass.Has |= SFixedGLPass::HasClipPlane;
                    }
                    break;
                }
                case ESPT_AMBIENT_COLOR:
                    // Each Has flag is set only when its parameter read succeeds; the three fog
                    // parameters share HasFog.
                    if (material.getParameter(id, 0, pass.Ambient)) pass.Has |= SFixedGLPass::HasAmbient;
                    break;
                case ESPT_DIFFUSE_COLOR:
                    if (material.getParameter(id, 0, pass.Diffuse)) pass.Has |= SFixedGLPass::HasDiffuse;
                    break;
                case ESPT_SPECULAR_COLOR:
                    if (material.getParameter(id, 0, pass.Specular)) pass.Has |= SFixedGLPass::HasSpecular;
                    break;
                case ESPT_EMISSION_COLOR:
                    if (material.getParameter(id, 0, pass.Emission)) pass.Has |= SFixedGLPass::HasEmission;
                    break;
                case ESPT_SHININESS:
                    if (material.getParameter(id, 0, pass.Shininess)) pass.Has |= SFixedGLPass::HasShininess;
                    break;
                case ESPT_ALPHA_REF:
                    if (material.getParameter(id, 0, pass.AlphaRef)) pass.Has |= SFixedGLPass::HasAlphaRef;
                    break;
                case ESPT_FOG_DENSITY:
                    if (material.getParameter(id, 0, pass.FogDensity)) pass.Has |= SFixedGLPass::HasFog;
                    break;
                case ESPT_FOG_START_END:
                {
                    core::vector2d<f32> range;
                    if (material.getParameter(id, 0, range))
                    {
                        pass.FogStart = range.X;
                        pass.FogEnd = range.Y;
                        pass.Has |= SFixedGLPass::HasFog;
                    }
                    break;
                }
                case ESPT_FOG_COLOR:
                    if (material.getParameter(id, 0, pass.FogColor)) pass.Has |= SFixedGLPass::HasFog;
                    break;
                default:
                    break;
                }
            }
        }
    }
    // Passes points into the storage of MaterialPasses, which may move on resize, so it is set
    // again on every refresh.
    Passes = MaterialPasses.empty() ? nullptr : MaterialPasses.data();
    PassCount = static_cast<u32>(MaterialPasses.size());
}

template <class Final> void CCommonGLDriver<Final>::commitPass(u32 pass)
{
    CurrentPass = static_cast<u8>(pass);
    // A material whose values changed since it was bound is committed whole; its hash word is
    // brought up to date with it, which also clears the change mark.
    const CMaterial* material = CurrentMaterial;
    const u8 technique = material ? material->getTechnique() : 0;
    const bool changed = material && technique < 8 && (material->getState().HashDirty & (1u << technique));
    // A full commit happens on the first commit after binding, after a value change, for every
    // multi-pass material and for a pass marked dirty; otherwise commitCurrentMaterial gets true.
    // The pass index is checked against PassCount before Passes is read.
    if (!MaterialCommitted || changed || PassCount > 1 || (pass < PassCount && Passes[pass].Dirty))
    {
        MaterialCommitted = true;
        commitCurrentMaterial(false);
        // The hash word is brought up to date here only for single-pass materials.
        if (changed && PassCount == 1) material->getUpdatedHashCode(technique);
    }
    else
        commitCurrentMaterial(true);
}

template <class Final> void CCommonGLDriver<Final>::clearBuffers(int flags)
{
    // Pending draws go first; then the current material's pass 0 is committed, so the clear runs
    // under its state.
    flush();
    refreshMaterialPasses();
    if (PassCount) commitPass(0);
    GLbitfield mask = 0;
    // Bit 1 clears colour and bit 2 clears depth, and other bits are ignored, so flags 3 clears
    // both.
    if (flags & 1) mask |= GL_COLOR_BUFFER_BIT;
    if (flags & 2)
    {
        mask |= GL_DEPTH_BUFFER_BIT;
        // GL clears depth only while depth writes are enabled, so a cached mask of false is lifted
        // for the clear.
        if (!DepthMask) gl::DepthMask(GL_TRUE);
    }
    if (mask) gl::Clear(mask);
    // The cached mask is applied again afterwards whenever it is false, whether depth was cleared
    // or not.
    if (!DepthMask) gl::DepthMask(GL_FALSE);
}

template <class Final> void CCommonGLDriver<Final>::setViewport(const core::rect<s32>& area)
{
    // The area is clamped to the render target and collapsed when inverted; GL receives it only
    // when it has a positive width and height.
    const core::dimension2d<s32>& size = getCurrentRenderTargetSize();
    core::rect<s32> r = area;
    r.UpperLeftCorner.X = std::max(r.UpperLeftCorner.X, 0);
    r.UpperLeftCorner.Y = std::max(r.UpperLeftCorner.Y, 0);
    r.LowerRightCorner.X = std::min(r.LowerRightCorner.X, size.Width);
    r.LowerRightCorner.Y = std::min(r.LowerRightCorner.Y, size.Height);
    if (r.UpperLeftCorner.Y > r.LowerRightCorner.Y) r.UpperLeftCorner.Y = r.LowerRightCorner.Y;
    if (r.UpperLeftCorner.X > r.LowerRightCorner.X) r.UpperLeftCorner.X = r.LowerRightCorner.X;
    // GL's origin is the bottom-left corner, so y is measured from the bottom: on a target 600
    // high, area (0,0)-(400,300) gives y 300.
    if (r.getWidth() > 0 && r.getHeight() > 0)
        gl::Viewport(r.UpperLeftCorner.X, size.Height - r.LowerRightCorner.Y, r.getWidth(), r.getHeight());
    // ViewPort stores the clamped rect even when it was too small to send.
    ViewPort = r;
}

template <class Final>
boost::intrusive_ptr<ITexture> CCommonGLDriver<Final>::createTexture(IImage* image, const char* name)
{
    // The false argument makes intrusive_ptr take over the reference that the factory returned
    // instead of adding one.
    return boost::intrusive_ptr<ITexture>(CGLTextureSupport::createTexture(name, image), false);
}

template <class Final>
boost::intrusive_ptr<ITexture>
CCommonGLDriver<Final>::createDeviceDependentNativeTextureFromFile(io::IReadFile* file, const char* name,
                                                                   bool)
{
    // The created texture's reference is adopted in the same way.
    return boost::intrusive_ptr<ITexture>(createNativeTexture(file, name), false);
}

// The setter family: compare with the cache, flush batched draws recorded under the old value,
// call GL, store.
#define OSTREL_GL_SETTER(name, type, member, call)                                                           \
    template <class Final> void CCommonGLDriver<Final>::set##name##Impl(type v)                              \
    {                                                                                                        \
        if (member == v) return;                                                                             \
        flush();                                                                                             \
        call;                                                                                                \
        member = v;                                                                                          \
    }

// Polygon modes and the line and point offsets have no GL call in this driver and are only cached,
// but they still flush on change; each sample-coverage setter passes the other cached coverage
// value along, because GL sets both at once.
OSTREL_GL_SETTER(BlendEnable, bool, BlendEnable, enable(GL_BLEND, v))
OSTREL_GL_SETTER(CullFaceEnable, bool, CullFaceEnable, enable(GL_CULL_FACE, v))
OSTREL_GL_SETTER(CullFace, E_FACE_SIDE, CullFace, gl::CullFace(FaceCullingMap[v]))
OSTREL_GL_SETTER(FrontFace, E_FACE_WINDING, FrontFace, gl::FrontFace(glWinding(v)))
OSTREL_GL_SETTER(DepthTestEnable, bool, DepthTestEnable, enable(GL_DEPTH_TEST, v))
OSTREL_GL_SETTER(DepthFunc, E_COMPARE_FUNC, DepthFunc, gl::DepthFunc(CompareFuncMap[v]))
OSTREL_GL_SETTER(DepthMask, bool, DepthMask, gl::DepthMask(v ? GL_TRUE : GL_FALSE))
OSTREL_GL_SETTER(ClearDepth, f32, ClearDepth, gl::ClearDepthf(v))
OSTREL_GL_SETTER(DitherEnable, bool, DitherEnable, enable(GL_DITHER, v))
OSTREL_GL_SETTER(LineWidth, f32, LineWidth, gl::LineWidth(v))
OSTREL_GL_SETTER(PointSize, f32, PointSize, gl::PointSize(v))
OSTREL_GL_SETTER(PolygonModeFront, E_POLYGON_MODE, PolygonModeFront, (void)0)
OSTREL_GL_SETTER(PolygonModeBack, E_POLYGON_MODE, PolygonModeBack, (void)0)
OSTREL_GL_SETTER(PolygonOffsetFillEnable, bool, PolygonOffsetFillEnable, enable(GL_POLYGON_OFFSET_FILL, v))
OSTREL_GL_SETTER(PolygonOffsetLineEnable, bool, PolygonOffsetLineEnable, (void)0)
OSTREL_GL_SETTER(PolygonOffsetPointEnable, bool, PolygonOffsetPointEnable, (void)0)
OSTREL_GL_SETTER(SampleToAlphaCoverageEnable, bool, SampleToAlphaCoverageEnable,
                 enable(GL_SAMPLE_ALPHA_TO_COVERAGE, v))
OSTREL_GL_SETTER(SampleCoverageEnable, bool, SampleCoverageEnable, enable(GL_SAMPLE_COVERAGE, v))
OSTREL_GL_SETTER(SampleCoverageInvert, bool, SampleCoverageInvert,
                 gl::SampleCoverage(SampleCoverageValue, v ? GL_TRUE : GL_FALSE))
OSTREL_GL_SETTER(SampleCoverageValue, f32, SampleCoverageValue,
                 gl::SampleCoverage(v, SampleCoverageInvert ? GL_TRUE : GL_FALSE))
OSTREL_GL_SETTER(ScissorEnable, bool, ScissorEnable, enable(GL_SCISSOR_TEST, v))
OSTREL_GL_SETTER(StencilMask, u8, StencilMask, gl::StencilMask(v))
OSTREL_GL_SETTER(ClearStencil, u8, ClearStencil, gl::ClearStencil(v))
#undef OSTREL_GL_SETTER

template <class Final> void CCommonGLDriver<Final>::setBlendColorImpl(SColor v)
{
    // Blend colour is cached only; no GL call is made here.
    if (BlendColor == v) return;
    flush();
    BlendColor = v;
}

template <class Final> void CCommonGLDriver<Final>::setBlendEquationImpl(E_BLEND_EQUATION v)
{
    // Blend equation is likewise cached only, and is compared as an unsigned value.
    if (BlendEquation == static_cast<u32>(v)) return;
    flush();
    BlendEquation = v;
}

template <class Final>
void CCommonGLDriver<Final>::setBlendFuncImpl(E_BLEND_FACTOR source, E_BLEND_FACTOR destination)
{
    if (BlendFunc[0] == source && BlendFunc[1] == destination) return;
    flush();
    // The enum values index BlendFactorMap directly.
    gl::BlendFunc(BlendFactorMap[source], BlendFactorMap[destination]);
    BlendFunc[0] = static_cast<u8>(source);
    BlendFunc[1] = static_cast<u8>(destination);
}

template <class Final> void CCommonGLDriver<Final>::setColorMaskImpl(bool r, bool g, bool b, bool a)
{
    if (ColorMask[0] == r && ColorMask[1] == g && ColorMask[2] == b && ColorMask[3] == a) return;
    flush();
    gl::ColorMask(r, g, b, a);
    ColorMask[0] = r;
    ColorMask[1] = g;
    ColorMask[2] = b;
    ColorMask[3] = a;
}

template <class Final> void CCommonGLDriver<Final>::setClearColorImpl(SColor v)
{
    if (ClearColor == v) return;
    flush();
    clearColour(v);
    ClearColor = v;
}

template <class Final> void CCommonGLDriver<Final>::setDepthRangeImpl(f32 n, f32 f)
{
    if (DepthRange[0] == n && DepthRange[1] == f) return;
    flush();
    gl::DepthRangef(n, f);
    DepthRange[0] = n;
    DepthRange[1] = f;
}

template <class Final> void CCommonGLDriver<Final>::setPolygonOffsetImpl(f32 factor, f32 units)
{
    if (PolygonOffset[0] == factor && PolygonOffset[1] == units) return;
    flush();
    gl::PolygonOffset(factor, units);
    PolygonOffset[0] = factor;
    PolygonOffset[1] = units;
}

template <class Final> void CCommonGLDriver<Final>::setScissorImpl(const core::rect<s32>& v)
{
    if (Scissor == v) return;
    flush();
    s32 x, y, w, h;
    fixUpScissor(v, x, y, w, h);
    gl::Scissor(x, y, w, h);
    // Scissor keeps the rect as given, while fixUpScissor produces the values sent to GL.
    Scissor = v;
}

template <class Final> void CCommonGLDriver<Final>::setRenderState(const detail::driver::SRenderState& s)
{
    // Applies a packed state without flushing batched draws, unlike the setters; flag bit 21 is
    // scissor, bits 16 to 19 are the colour mask and bit 20 is dither.
    const bool scissor = (s.Flags >> 21) & 1;
    if (scissor != ScissorEnable)
    {
        enable(GL_SCISSOR_TEST, scissor);
        ScissorEnable = scissor;
    }
    const core::rect<s32> r(s.Scissor[0], s.Scissor[1], s.Scissor[2], s.Scissor[3]);
    if (!(r == Scissor))
    {
        Scissor = r;
        s32 x, y, w, h;
        fixUpScissor(r, x, y, w, h);
        gl::Scissor(x, y, w, h);
    }
    const bool mask[4] = {((s.Flags >> 16) & 1) != 0, ((s.Flags >> 17) & 1) != 0, ((s.Flags >> 18) & 1) != 0,
                          ((s.Flags >> 19) & 1) != 0};
    if (mask[0] != ColorMask[0] || mask[1] != ColorMask[1] || mask[2] != ColorMask[2] ||
        mask[3] != ColorMask[3])
    {
        for (u32 i = 0; i < 4; ++i)
            ColorMask[i] = mask[i];
        gl::ColorMask(mask[0], mask[1], mask[2], mask[3]);
    }
    SColor clear;
    // The clear colour word holds red in its lowest byte, then green, blue and alpha: 0xFF0000FF
    // gives red 0xFF, green 0, blue 0 and alpha 0xFF.
    clear.r = static_cast<u8>(s.ClearColor);
    clear.g = static_cast<u8>(s.ClearColor >> 8);
    clear.b = static_cast<u8>(s.ClearColor >> 16);
    clear.a = static_cast<u8>(s.ClearColor >> 24);
    if (!(clear == ClearColor))
    {
        ClearColor = clear;
        clearColour(clear);
    }
    if (s.ClearDepth != ClearDepth)
    {
        ClearDepth = s.ClearDepth;
        gl::ClearDepthf(ClearDepth);
    }
    if (s.DepthRangeNear != DepthRange[0] || s.DepthRangeFar != DepthRange[1])
    {
        gl::DepthRangef(s.DepthRangeNear, s.DepthRangeFar);
        DepthRange[0] = s.DepthRangeNear;
        DepthRange[1] = s.DepthRangeFar;
    }
    const bool dither = (s.Flags >> 20) & 1;
    if (dither != DitherEnable)
    {
        DitherEnable = dither;
        enable(GL_DITHER, dither);
    }
}

template <class Final> GLenum CCommonGLDriver<Final>::glWinding(u32 winding) const
{
    // A bound render target swaps the winding: 0 gives GL_CCW on screen and GL_CW on a target,
    // matching the row flip that the projection applies to targets.
    return FaceWindingMap[(winding ^ (getCurrentRenderTarget() ? 1u : 0u)) & 1u];
}

template <class Final> void CCommonGLDriver<Final>::restoreRenderState()
{
    // Re-sends every cached value without comparing, so GL ends up matching the cache whatever
    // state it was in; blend colour, blend equation and polygon modes stay cached only, as in
    // their setters.
    enable(GL_BLEND, BlendEnable);
    gl::BlendFunc(BlendFactorMap[BlendFunc[0]], BlendFactorMap[BlendFunc[1]]);
    gl::ColorMask(ColorMask[0], ColorMask[1], ColorMask[2], ColorMask[3]);
    clearColour(ClearColor);
    enable(GL_CULL_FACE, CullFaceEnable);
    gl::CullFace(FaceCullingMap[CullFace]);
    gl::FrontFace(glWinding(FrontFace));
    enable(GL_DEPTH_TEST, DepthTestEnable);
    gl::DepthFunc(CompareFuncMap[DepthFunc]);
    gl::DepthMask(DepthMask);
    gl::ClearDepthf(ClearDepth);
    gl::DepthRangef(DepthRange[0], DepthRange[1]);
    enable(GL_DITHER, DitherEnable);
    gl::LineWidth(LineWidth);
    gl::PointSize(PointSize);
    enable(GL_POLYGON_OFFSET_FILL, PolygonOffsetFillEnable);
    gl::PolygonOffset(PolygonOffset[0], PolygonOffset[1]);
    enable(GL_SAMPLE_ALPHA_TO_COVERAGE, SampleToAlphaCoverageEnable);
    enable(GL_SAMPLE_COVERAGE, SampleCoverageEnable);
    gl::SampleCoverage(SampleCoverageValue, SampleCoverageInvert);
    enable(GL_SCISSOR_TEST, ScissorEnable);
    enable(GL_STENCIL_TEST, StencilTestEnable);
    // Stencil values are masked or taken modulo 6 so they stay inside their tables.
    gl::StencilFunc(CompareFuncMap[StencilFunc & 7], StencilFuncRef, StencilFuncMask);
    gl::StencilOp(StencilOpMap[StencilOpFail % 6], StencilOpMap[StencilOpZFail % 6],
                  StencilOpMap[StencilOpZPass % 6]);
    s32 x, y, w, h;
    fixUpScissor(Scissor, x, y, w, h);
    gl::Scissor(x, y, w, h);
}

template <class Final> void CCommonGLDriver<Final>::applyPassRenderState(const SFixedGLPass& p, bool grouped)
{
    // StateA holds the blend factors in bits 0–3 and 4–7, the blend equation in 24–26, the depth
    // function in 27–29 and the cull face in 30–31, while StateB holds the enable bits read below.
    // Only values that differ from the cache reach GL, and no batched draw is flushed.
    const u32 a = p.StateA, b = p.StateB;
    // With grouped off, the blend, cull, depth test, polygon offset, sample coverage and stencil
    // groups are skipped, and only the settings after this block apply.
    if (grouped)
    {
        const bool blend = (b >> 16) & 1;
        if (!blend)
        {
            if (BlendEnable)
            {
                gl::Disable(GL_BLEND);
                BlendEnable = false;
            }
        }
        else
        {
            if (!BlendEnable)
            {
                gl::Enable(GL_BLEND);
                BlendEnable = true;
            }
            // The blend equation is cached from bits 24–26 with no GL call.
            BlendEquation = (a >> 24) & 7;
            const u8 src = a & 15, dst = (a >> 4) & 15;
            // Factor codes of 11 or more leave the previous blend function; a low byte of 0x76
            // gives source 6 and destination 7, which are GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
            if (src < 11 && dst < 11 && (src != BlendFunc[0] || dst != BlendFunc[1]))
            {
                gl::BlendFunc(BlendFactorMap[src], BlendFactorMap[dst]);
                BlendFunc[0] = src;
                BlendFunc[1] = dst;
            }
        }
        const bool cull = (b >> 17) & 1;
        if (!cull)
        {
            if (CullFaceEnable)
            {
                gl::Disable(GL_CULL_FACE);
                CullFaceEnable = false;
            }
        }
        else
        {
            if (!CullFaceEnable)
            {
                gl::Enable(GL_CULL_FACE);
                CullFaceEnable = true;
            }
            const u32 face = (a >> 30) & 3;
            // A face code of 3 leaves the culled face as it was.
            if (face < 3 && face != CullFace)
            {
                gl::CullFace(FaceCullingMap[face]);
                CullFace = face;
            }
        }
        const bool depth = (b >> 19) & 1;
        if (!depth)
        {
            if (DepthTestEnable)
            {
                gl::Disable(GL_DEPTH_TEST);
                DepthTestEnable = false;
            }
        }
        else
        {
            if (!DepthTestEnable)
            {
                gl::Enable(GL_DEPTH_TEST);
                DepthTestEnable = true;
            }
            // A 3-bit code always fits the eight-entry compare table.
            const u32 func = (a >> 27) & 7;
            if (func != DepthFunc)
            {
                gl::DepthFunc(CompareFuncMap[func]);
                DepthFunc = func;
            }
        }
        const bool offFill = (b >> 21) & 1, offLine = (b >> 22) & 1, offPoint = (b >> 23) & 1;
        // GL receives only the fill offset, since the line and point offsets live in the cache
        // alone; the GL fill enable is switched off when all three bits are clear.
        if (!offFill && !offLine && !offPoint)
        {
            if (PolygonOffsetFillEnable || PolygonOffsetLineEnable || PolygonOffsetPointEnable)
            {
                gl::Disable(GL_POLYGON_OFFSET_FILL);
                PolygonOffsetFillEnable = PolygonOffsetLineEnable = PolygonOffsetPointEnable = false;
            }
        }
        else
        {
            if (offFill && !PolygonOffsetFillEnable)
            {
                gl::Enable(GL_POLYGON_OFFSET_FILL);
                PolygonOffsetFillEnable = true;
            }
            PolygonOffsetLineEnable = offLine;
            PolygonOffsetPointEnable = offPoint;
            // Offset values are sent only when they differ from the cached pair.
            if (p.OffsetFactor != PolygonOffset[0] || p.OffsetUnits != PolygonOffset[1])
            {
                gl::PolygonOffset(p.OffsetFactor, p.OffsetUnits);
                PolygonOffset[0] = p.OffsetFactor;
                PolygonOffset[1] = p.OffsetUnits;
            }
        }
        const bool coverage = (b >> 25) & 1;
        if (!coverage)
        {
            if (SampleCoverageEnable)
            {
                gl::Disable(GL_SAMPLE_COVERAGE);
                SampleCoverageEnable = false;
            }
        }
        else
        {
            if (!SampleCoverageEnable)
            {
                gl::Enable(GL_SAMPLE_COVERAGE);
                SampleCoverageEnable = true;
            }
            const bool invert = (b >> 26) & 1;
            // The value and the invert flag go to GL together whenever either one changes.
            if (p.CoverageValue != SampleCoverageValue || invert != SampleCoverageInvert)
            {
                gl::SampleCoverage(p.CoverageValue, invert);
                SampleCoverageValue = p.CoverageValue;
                SampleCoverageInvert = invert;
            }
        }
        if (!((b >> 27) & 1))
        {
            if (StencilTestEnable)
            {
                gl::Disable(GL_STENCIL_TEST);
                StencilTestEnable = false;
            }
        }
        else
        {
            if (!StencilTestEnable)
            {
                gl::Enable(GL_STENCIL_TEST);
                StencilTestEnable = true;
            }
            const u32 st = p.StateStencil;
            // The stencil word holds the function in bits 0–2, the fail, depth-fail and depth-pass
            // operations in 3–5, 6–8 and 9–11, the reference in 16–23 and the mask in 24–31;
            // 0xFF010003 gives GL_LEQUAL with reference 1 and mask 0xFF.
            const u8 func = st & 7, ref = (st >> 16) & 0xff, mask = st >> 24;
            if (func != StencilFunc || ref != StencilFuncRef || mask != StencilFuncMask)
            {
                gl::StencilFunc(CompareFuncMap[func], ref, mask);
                StencilFunc = func;
                StencilFuncRef = ref;
                StencilFuncMask = mask;
            }
            const u8 fail = (st >> 3) & 7, depthFail = (st >> 6) & 7, depthPass = (st >> 9) & 7;
            // An operation code of 6 or 7 leaves all three operations as they were.
            if (fail < 6 && depthFail < 6 && depthPass < 6 &&
                (fail != StencilOpFail || depthFail != StencilOpZFail || depthPass != StencilOpZPass))
            {
                gl::StencilOp(StencilOpMap[fail], StencilOpMap[depthFail], StencilOpMap[depthPass]);
                StencilOpFail = fail;
                StencilOpZFail = depthFail;
                StencilOpZPass = depthPass;
            }
        }
    }
    // From here on, state is applied whether grouped is set or not.
    const u32 winding = (b >> 18) & 1;
    if (winding != FrontFace)
    {
        gl::FrontFace(glWinding(winding));
        FrontFace = winding;
    }
    const bool depthMask = (b >> 20) & 1;
    if (depthMask != DepthMask)
    {
        gl::DepthMask(depthMask);
        DepthMask = depthMask;
    }
    if (p.LineWidth != LineWidth)
    {
        gl::LineWidth(p.LineWidth);
        LineWidth = p.LineWidth;
    }
    if (p.PointSize != PointSize)
    {
        gl::PointSize(p.PointSize);
        PointSize = p.PointSize;
    }
    // Polygon modes are only cached; drawVertexPrimitiveList reads the front mode to decide
    // whether a draw may be batched.
    PolygonModeFront = (b >> 12) & 3;
    PolygonModeBack = (b >> 14) & 3;
    const bool alphaCoverage = (b >> 24) & 1;
    if (alphaCoverage != SampleToAlphaCoverageEnable)
    {
        enable(GL_SAMPLE_ALPHA_TO_COVERAGE, alphaCoverage);
        SampleToAlphaCoverageEnable = alphaCoverage;
    }
}

// This is the only explicit instantiation in this file, so these members are built here only for
// COpenGLESDriver.
template class CCommonGLDriver<COpenGLESDriver>;
} // namespace video
} // namespace ostrel
