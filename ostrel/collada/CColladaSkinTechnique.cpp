/*
 * Skins controller meshes in four ways that share one base. The base resolves each joint's scene
 * node to the address of its absolute transform and forms per-joint skinning matrices as joint
 * transform × inverse bind × bind shape. The software technique blends positions and normals on
 * the CPU into a proxy buffer's arrays. The shader techniques point the proxy's extra vertex
 * arrays at the influence records and upload a matrix palette, dual quaternions or a 128-bit bone
 * texture as material parameters. Stale bits in the shared skin cache drive all the work: each
 * prepare step rebuilds only while its bit is set, resolves joint pointers first, and clears its
 * bit afterwards.
 */
#include "ostrel/collada/CColladaSkinTechnique.h"
#include "MeshOutput.h"
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/scene/CMesh.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/CTextureManager.h"
#include "ostrel/video/IVideoDriver.h"
#include <cctype>
#include <cmath>
#include <cstring>

namespace ostrel
{
namespace collada
{
using namespace mesh_output;

namespace detail
{
namespace
{
// Returned by jointMatrix for any joint without a resolved node.
const core::matrix4 Identity;
// Parameter types the shader techniques bind.
const u32 BoneMatrices = video::ESPT_BONE_MATRICES;
const u32 BoneTexture = video::ESPT_BONE_TEXTURE;
const u32 BoneTextureParams = video::ESPT_BONE_TEXTURE_PARAMS;
const u32 BoneQuaternions0 = video::ESPT_BONE_QUATERNIONS_0;
const u32 BoneQuaternions1 = video::ESPT_BONE_QUATERNIONS_1;
const u32 WeightMask = video::ESPT_WEIGHT_MASK;
// Vertex attribute bits of the bone weights and bone indices.
const u32 BoneAttributes = 0xC00000u;

// Applies a column-major affine matrix to a point: elements 0–2, 4–6 and 8–10 form the linear
// part, and 12–14 add the translation; the bottom row is ignored, as if w were 1.
void affinePoint(const core::matrix4& m, const f32* in, f32* out)
{
    out[0] = m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12];
    out[1] = m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13];
    out[2] = m[2] * in[0] + m[6] * in[1] + m[10] * in[2] + m[14];
}

// Same product without the translation, for normals.
void affineVector(const core::matrix4& m, const f32* in, f32* out)
{
    out[0] = m[0] * in[0] + m[4] * in[1] + m[8] * in[2];
    out[1] = m[1] * in[0] + m[5] * in[1] + m[9] * in[2];
    out[2] = m[2] * in[0] + m[6] * in[1] + m[10] * in[2];
}
} // namespace

// Multiplies two column-major affine matrices, a × b, computing only the top three rows. When a
// carries the identity flag, b is returned unchanged; b's flag is not checked, so an identity b
// still goes through the full product. For example, a translation of a by (1,2,3) and of b by
// (4,0,0) give a translation by (5,2,3), with the c == 3 column adding a's translation.
core::matrix4 affineProduct(const core::matrix4& a, const core::matrix4& b)
{
    if (a.getDefinitelyIdentityMatrix()) return b;
    core::matrix4 r(core::matrix4::EM4CONST_NOTHING);
    f32* m = r.pointer();
    for (u32 c = 0; c < 4; ++c)
        for (u32 row = 0; row < 3; ++row)
            m[c * 4 + row] = a[row] * b[c * 4] + a[4 + row] * b[c * 4 + 1] + a[8 + row] * b[c * 4 + 2] +
                             (c == 3 ? a[12 + row] : 0.f);
    // The bottom row is forced to 0, 0, 0, 1, and the identity flag is cleared because the result
    // is not known to be identity.
    m[3] = m[7] = m[11] = 0.f;
    m[15] = 1.f;
    r.setDefinitelyIdentityMatrix(false);
    return r;
}

// Makes the proxy over the source once per record and returns it on every later call; with neither
// a proxy nor a source it returns null.
scene::CMeshBufferProxy* IColladaSkinTechnique::initProxyBuffer(scene::IMeshBuffer* source, SBuffer& record)
{
    if (!record.OutputBuffer && source) record.OutputBuffer = new scene::CMeshBufferProxy(source);
    return record.OutputBuffer.get();
}

// Runs only while the joint-pointer bit is stale. Each joint's scope id is looked up under the
// attached node, through the root's index when the attached node is a scene-file root. An id of 0,
// an unmatched id or no attached node leaves a null entry. The stored addresses point into the
// nodes, so they hold only while those nodes live.
void IColladaSkinTechnique::preparePtrCache()
{
    if (!(Cache->Stale & SSkinCache::ES_JOINT_POINTERS)) return;
    const u32 joints = static_cast<u32>(Skin->Joints.size());
    // Every entry is reset first, so no address from an earlier resolution survives for a joint
    // that no longer matches.
    Cache->JointMatrices.assign(joints, nullptr);
    scene::ISceneNode* attached = Attached ? *Attached : nullptr;
    // The scene-file root answers from its index while it completes the scene.
    CRootSceneNode* root = dynamic_cast<CRootSceneNode*>(attached);
    for (u32 i = 0; i < joints && attached; ++i)
        if (Skin->Joints[i])
            if (scene::ISceneNode* node = root ? root->findScopeNode(Skin->Joints[i])
                                               : attached->getSceneNodeFromScopeID(Skin->Joints[i]))
                Cache->JointMatrices[i] = &node->getAbsoluteTransformation();
    // Cleared even when nothing was attached, so the null entries stay until the bit is set again.
    Cache->Stale &= ~SSkinCache::ES_JOINT_POINTERS;
}

const core::matrix4& IColladaSkinTechnique::jointMatrix(u32 i) const
{
    // An index past the table and a null entry both give the fallback matrix.
    const core::matrix4* m = i < Cache->JointMatrices.size() ? Cache->JointMatrices[i] : nullptr;
    return m ? *m : Identity;
}

core::matrix4 IColladaSkinTechnique::skinningMatrix(u32 i) const
{
    // Skin->InverseBind is indexed without a check, so it needs an entry for every joint the cache
    // holds.
    return affineProduct(affineProduct(jointMatrix(i), Skin->InverseBind[i]), Skin->BindShape);
}

// Bit 0 reports the given palette bit and bit 1 the joint-pointer bit: both stale gives 3, only
// the pointers gives 2.
u32 IColladaSkinTechnique::dirtyBits(u32 paletteBit) const
{
    return ((Cache->Stale & paletteBit) ? 1u : 0u) |
           ((Cache->Stale & SSkinCache::ES_JOINT_POINTERS) ? 2u : 0u);
}

void IColladaSkinTechnique::prepareMatrixPalette()
{
    // Rebuilds the matrix palette, one matrix per joint, only while its bit is stale.
    if (!(Cache->Stale & SSkinCache::ES_MATRICES)) return;
    preparePtrCache();
    const u32 joints = static_cast<u32>(Cache->JointMatrices.size());
    Cache->Matrices.resize(joints);
    for (u32 i = 0; i < joints; ++i)
        Cache->Matrices[i] = skinningMatrix(i);
    Cache->Stale &= ~SSkinCache::ES_MATRICES;
}

core::aabbox3df IColladaSkinTechnique::computeBoundingBox()
{
    preparePtrCache();
    // Starts inverted, with the minimum at the largest float and the maximum at its negative, so
    // the first point added sets both corners; with no joints the box comes back inverted.
    const f32 big = 3.4028235e38f;
    core::aabbox3df box(big, big, big, -big, -big, -big);
    const u32 joints = static_cast<u32>(Cache->JointMatrices.size());
    for (u32 i = 0; i < joints; ++i)
    {
        const core::matrix4& m = jointMatrix(i);
        // Without joint boxes, each joint adds only its translation, elements 12–14.
        if (Skin->JointBoxes.empty())
        {
            box.addInternalPoint(core::vector3df(m[12], m[13], m[14]));
            continue;
        }
        // When joint boxes exist there must be one per joint, because i indexes them directly.
        core::aabbox3df b = Skin->JointBoxes[i];
        if (!m.getDefinitelyIdentityMatrix())
        {
            f32 lo[3], hi[3];
            const f32 mn[3] = {b.MinEdge.X, b.MinEdge.Y, b.MinEdge.Z};
            const f32 mx[3] = {b.MaxEdge.X, b.MaxEdge.Y, b.MaxEdge.Z};
            // Only the two corners are carried through the matrix, then each axis is reordered so
            // lo ≤ hi; an identity-flagged joint keeps its box as it is.
            affinePoint(m, mn, lo);
            affinePoint(m, mx, hi);
            for (u32 k = 0; k < 3; ++k)
                if (lo[k] > hi[k]) std::swap(lo[k], hi[k]);
            b = core::aabbox3df(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        }
        box.addInternalPoint(b.MaxEdge);
        box.addInternalPoint(b.MinEdge);
    }
    return box;
}

// Software

bool CColladaSoftwareSkinTechnique::init(SBuffer& record, scene::IMeshBuffer* source,
                                         video::IVideoDriver* driver, bool perFrameBuffers)
{
    scene::CMeshBufferProxy* out = initProxyBuffer(source, record);
    return out && initOutput(driver, *out, record.Material.get(), perFrameBuffers);
}

u32 CColladaSoftwareSkinTechnique::onPrepareBufferForRendering(u32 step, video::IVideoDriver* driver,
                                                               SBuffer& record, scene::IMeshBuffer* source)
{
    scene::CMeshBufferProxy* out = record.OutputBuffer.get();
    if (!out || !driver) return video::EPBR_REFUSED;
    // The vertices are recomputed only when the answer has bit 4 set; the answer goes back
    // unchanged.
    const u32 answer = requestOutput(*driver, *out, out->getArrays(), record.Material.get(), step);
    if (answer & 4) skin(record, source);
    return answer;
}

void CColladaSoftwareSkinTechnique::skin(SBuffer& record, scene::IMeshBuffer* source)
{
    prepareCache();
    scene::CMeshBufferProxy* outBuffer = record.OutputBuffer.get();
    // Only float positions in component arrays are skinned; anything else leaves the output as it
    // was.
    if (!outBuffer || !source || source->getVertexType() != video::EVT_COMPONENT_ARRAYS) return;
    const video::S3DVertexComponentArrays& in =
        *static_cast<const video::S3DVertexComponentArrays*>(source->getVertices());
    video::S3DVertexComponentArrays& out = outBuffer->getArrays();
    if (!in.Position.Pointer || !out.Position.Pointer || in.Position.Type != video::EVAT_FLOAT) return;
    const u32 first = source->getVertexIndexStart();
    // The mesh checked that the influences cover every vertex the buffer draws.
    const u32 end = std::min(source->getVertexIndexEnd(), Skin->InfluenceCount);
    const u32 bones = Skin->BonesPerVertex;
    const u32 palette = static_cast<u32>(Cache->Matrices.size());
    // Locals, so that the writes below cannot make the compiler reload them for every vertex.
    const core::matrix4* matrices = Cache->Matrices.data();
    const u8* influences = Skin->Influences;
    const size_t influenceStride = Skin->InfluenceStride;
    const bool normals = in.Normal.Pointer && out.Normal.Pointer && in.Normal.Type == video::EVAT_FLOAT;
    const u8* inPos = static_cast<const u8*>(in.Position.Pointer);
    u8* outPos = static_cast<u8*>(out.Position.Pointer);
    const u8* inNrm = static_cast<const u8*>(in.Normal.Pointer);
    u8* outNrm = static_cast<u8*>(out.Normal.Pointer);
    const size_t inPosStride = in.Position.Stride, outPosStride = out.Position.Stride;
    const size_t inNrmStride = in.Normal.Stride, outNrmStride = out.Normal.Stride;
    for (u32 v = first; v < end; ++v)
    {
        f32 p[3], n[3] = {0, 0, 0};
        std::memcpy(p, inPos + v * inPosStride, sizeof(p));
        if (normals) std::memcpy(n, inNrm + v * inNrmStride, sizeof(n));
        // Each influence record starts with one joint index byte per bone and holds the weights as
        // floats from byte 4; bones must not exceed SSkin::MaxBonesPerVertex, the size of the
        // weights array.
        const u8* influence = influences + v * influenceStride;
        f32 weights[SSkin::MaxBonesPerVertex];
        std::memcpy(weights, influence + 4, 4 * bones);
        f32 sum[3] = {0, 0, 0}, nsum[3] = {0, 0, 0}, wsum = 0;
        for (u32 k = 0; k < bones; ++k)
        {
            const f32 w = weights[k];
            const u32 j = influence[k];
            // A zero weight or a joint past the palette is skipped and is left out of the weight
            // sum too.
            if (w == 0.f || j >= palette) continue;
            const core::matrix4& m = matrices[j];
            f32 t[3];
            affinePoint(m, p, t);
            for (u32 c = 0; c < 3; ++c)
                sum[c] += w * t[c];
            if (normals)
            {
                affineVector(m, n, t);
                for (u32 c = 0; c < 3; ++c)
                    nsum[c] += w * t[c];
            }
            wsum += w;
        }
        if (wsum == 0.f)
        {
            // No joint moves this vertex: it keeps its place instead of becoming 0 / 0.
            std::memcpy(sum, p, sizeof(sum));
            std::memcpy(nsum, n, sizeof(nsum));
            wsum = 1.f;
        }
        // Without normals, a sum within 0.0001 of 1 is kept; with normals, any sum other than
        // exactly 1 divides both. For example, weights 0.5 and 0.3 sum to 0.8, so the blended
        // point is scaled by 1.25.
        if (!normals)
        {
            if (std::fabs(wsum - 1.f) > 0.0001f)
                for (f32& c : sum)
                    c /= wsum;
        }
        else if (wsum != 1.f)
        {
            for (u32 c = 0; c < 3; ++c)
            {
                sum[c] /= wsum;
                nsum[c] /= wsum;
            }
        }
        std::memcpy(outPos + v * outPosStride, sum, sizeof(sum));
        if (normals) std::memcpy(outNrm + v * outNrmStride, nsum, sizeof(nsum));
    }
}

// Shader techniques

bool CColladaHardwareSkinTechnique::init(SBuffer& record, scene::IMeshBuffer* source, video::IVideoDriver*,
                                         bool)
{
    // Points the proxy's extra arrays at the influence records, starting from the buffer's first
    // vertex: ExtraA reads the joint index bytes, ExtraB the float weights at byte 4, and
    // ExtraWord holds the bones per vertex. An ExtraA that is already set is left as it is, and
    // the method returns false either way.
    scene::CMeshBufferProxy* out = initProxyBuffer(source, record);
    if (!out) return false;
    video::S3DVertexComponentArrays& a = out->getArrays();
    if (!a.ExtraA.Pointer && Skin->Influences)
    {
        u8* base = const_cast<u8*>(Skin->Influences) +
                   static_cast<size_t>(out->getVertexIndexStart()) * Skin->InfluenceStride;
        a.ExtraWord = Skin->BonesPerVertex;
        a.ExtraB.set(video::EVAT_FLOAT, base + 4, Skin->InfluenceStride);
        a.ExtraA.set(video::EVAT_UBYTE, base, Skin->InfluenceStride);
    }
    return false;
}

u32 CColladaHardwareSkinTechnique::onPrepareBufferForRendering(u32 step, video::IVideoDriver*,
                                                               SBuffer& record, scene::IMeshBuffer* source)
{
    // Parameters are written only at step 1; every step answers refused.
    if (step == 1) skin(record, source);
    return video::EPBR_REFUSED;
}

bool CColladaHardwareSkinTechnique::checkAvailabilityStatic(const video::STechnique& technique, u32 firstType,
                                                            u32 secondType)
{
    // A technique qualifies when its passes' shaders together declare both bone attribute bits,
    // and the first pass's shader has the first parameter type at stage 0, plus the second unless
    // it is 0xFFFFFFFF.
    if (!technique.PassCount || !technique.Passes) return false;
    u32 mask = 0;
    for (u32 p = 0; p < technique.PassCount; ++p)
        if (technique.Passes[p].Shader) mask |= technique.Passes[p].Shader->getVertexAttributeMask();
    const video::IShader* shader = technique.Passes[0].Shader.get();
    if (!shader || (mask & BoneAttributes) != BoneAttributes) return false;
    const auto has = [shader](u32 type)
    {
        return shader->getParameterID(static_cast<video::E_SHADER_PARAMETER_TYPE>(type), video::ESS_STAGE_0,
                                      0) != 0xFFFF;
    };
    return has(firstType) && (secondType == 0xFFFFFFFFu || has(secondType));
}

const CColladaHardwareSkinTechnique::SParameterIds&
CColladaHardwareSkinTechnique::parameterIds(const video::CMaterial& material, u32 firstType, u32 secondType)
{
    // Ids are cached per material hash for its technique, so the renderer is asked only once per
    // hash; callers copy the result.
    const u32 hash = material.getUpdatedHashCode(material.getTechnique());
    auto found = Ids.find(hash);
    if (found != Ids.end()) return found->second;
    const video::CMaterialRenderer& renderer = *material.getMaterialRenderer();
    SParameterIds ids;
    ids.First = renderer.getParameterID(static_cast<video::E_SHADER_PARAMETER_TYPE>(firstType), 0);
    if (secondType != 0xFFFFFFFFu)
        ids.Second = renderer.getParameterID(static_cast<video::E_SHADER_PARAMETER_TYPE>(secondType), 0);
    ids.WeightMask = renderer.getParameterID(static_cast<video::E_SHADER_PARAMETER_TYPE>(WeightMask), 0);
    return Ids[hash] = ids;
}

void CColladaHardwareSkinTechnique::writeWeightMask(video::CMaterial& material, u16 id) const
{
    // 0xFFFF means the shader has no weight mask parameter.
    if (id == 0xFFFF) return;
    const u32 n = Skin->BonesPerVertex;
    // One component per bone: 2 bones per vertex gives (1, 1, 0, 0), and more than 4 still gives
    // all ones.
    material.setParameter(
        id, 0,
        core::vector4d<f32>(n >= 1 ? 1.f : 0.f, n >= 2 ? 1.f : 0.f, n >= 3 ? 1.f : 0.f, n >= 4 ? 1.f : 0.f));
}

bool CColladaHardwareMatrixSkinTechnique::checkAvailability(const video::STechnique& technique) const
{
    return checkAvailabilityStatic(technique, BoneMatrices, 0xFFFFFFFFu);
}

void CColladaHardwareMatrixSkinTechnique::skin(SBuffer& record, scene::IMeshBuffer*)
{
    prepareCache();
    if (!record.Material) return;
    video::CMaterial& material = *record.Material;
    const SParameterIds ids = parameterIds(material, BoneMatrices, 0xFFFFFFFFu);
    // One palette entry per joint, uploaded only when the shader has the parameter.
    if (ids.First != 0xFFFF)
        for (u32 i = 0; i < Cache->Matrices.size(); ++i)
            material.setParameter(ids.First, i, Cache->Matrices[i]);
    writeWeightMask(material, ids.WeightMask);
}

bool CColladaHardwareQuatSkinTechnique::checkAvailability(const video::STechnique& technique) const
{
    return checkAvailabilityStatic(technique, BoneQuaternions0, BoneQuaternions1);
}

void CColladaHardwareQuatSkinTechnique::prepareCache()
{
    // Rebuilds one dual quaternion per joint, only while its bit is stale.
    if (!(Cache->Stale & SSkinCache::ES_QUATERNIONS)) return;
    preparePtrCache();
    const u32 joints = static_cast<u32>(Cache->JointMatrices.size());
    Cache->Quaternions.resize(joints);
    for (u32 i = 0; i < joints; ++i)
    {
        const core::matrix4 M = skinningMatrix(i);
        // The rotation part, unit length, with the translation folded into the dual part below.
        const core::quaternion r =
            scene::ISceneNode::rotationOfMatrix(M.pointer(), core::vector3df(1.f, 1.f, 1.f));
        const f32 x = r.X, y = r.Y, z = r.Z, w = r.W;
        const f32 tx = M[12], ty = M[13], tz = M[14];
        SSkinCache::SDualQuaternion& q = Cache->Quaternions[i];
        q.Real[0] = x;
        q.Real[1] = y;
        q.Real[2] = z;
        q.Real[3] = w;
        // The dual part is half the product t × r, where t is the translation as a pure quaternion
        // (tx, ty, tz, 0): with r the identity (0, 0, 0, 1) and t = (2, 0, 0), it gives (1, 0, 0,
        // 0).
        q.Dual[0] = 0.5f * (tx * w + ty * z - tz * y);
        q.Dual[1] = 0.5f * (ty * w - tx * z + tz * x);
        q.Dual[2] = 0.5f * (tx * y - ty * x + tz * w);
        q.Dual[3] = -0.5f * (tx * x + ty * y + tz * z);
    }
    Cache->Stale &= ~SSkinCache::ES_QUATERNIONS;
}

void CColladaHardwareQuatSkinTechnique::skin(SBuffer& record, scene::IMeshBuffer*)
{
    prepareCache();
    if (!record.Material) return;
    video::CMaterial& material = *record.Material;
    const SParameterIds ids = parameterIds(material, BoneQuaternions0, BoneQuaternions1);
    // Real parts go to the first parameter and dual parts to the second, each at the joint's
    // index.
    for (u32 i = 0; i < Cache->Quaternions.size(); ++i)
    {
        const SSkinCache::SDualQuaternion& q = Cache->Quaternions[i];
        if (ids.First != 0xFFFF)
            material.setParameter(ids.First, i,
                                  core::vector4d<f32>(q.Real[0], q.Real[1], q.Real[2], q.Real[3]));
        if (ids.Second != 0xFFFF)
            material.setParameter(ids.Second, i,
                                  core::vector4d<f32>(q.Dual[0], q.Dual[1], q.Dual[2], q.Dual[3]));
    }
    writeWeightMask(material, ids.WeightMask);
}

bool CColladaHardwareTextureSkinTechnique::checkAvailability(const video::STechnique& technique) const
{
    return checkAvailabilityStatic(technique, BoneTexture, BoneTextureParams);
}

bool CColladaHardwareTextureSkinTechnique::init(SBuffer& record, scene::IMeshBuffer* source,
                                                video::IVideoDriver* driver, bool perFrameBuffers)
{
    // Kept for prepareCache, which makes and removes the bone texture through it.
    Driver = driver;
    return CColladaHardwareSkinTechnique::init(record, source, driver, perFrameBuffers);
}

void CColladaHardwareTextureSkinTechnique::prepareCache()
{
    if (!(Cache->Stale & SSkinCache::ES_TEXTURE)) return;
    preparePtrCache();
    const u32 joints = static_cast<u32>(Cache->JointMatrices.size());
    // Four texels per joint in one row: 20 joints make an 80 by 1 texture.
    const s32 width = static_cast<s32>(4 * joints);
    // A texture of the wrong width is released and removed from the manager by name, so that a new
    // one of the right width is made below.
    if (Cache->BoneTexture && Cache->BoneTexture->getSize().Width != width)
    {
        video::CTextureManager* manager = Driver ? &Driver->getTextureManager() : nullptr;
        const core::stringc name = Cache->BoneTexture->getName();
        Cache->BoneTexture = nullptr;
        if (manager) manager->remove(manager->getId(name.c_str()), false);
    }
    if (!Cache->BoneTexture && Driver && width > 0)
    {
        // Mipmaps are off only while the texture is made; the option is restored afterwards.
        const bool mipmaps = Driver->getOption(video::EDO_MIPMAPS);
        if (mipmaps) Driver->setOption(video::EDO_MIPMAPS, false);
        Cache->BoneTexture = Driver->getTextureManager().addTexture(core::dimension2d<s32>(width, 1),
                                                                    "TextureSkin", video::ECF_128BIT, false);
        if (Cache->BoneTexture)
        {
            if (Cache->BoneTexture->getMinFilter() != 0) Cache->BoneTexture->setMinFilter(0);
            if (Cache->BoneTexture->getMagFilter() != 0) Cache->BoneTexture->setMagFilter(0);
            // The shader's texel step: an 80-texel width gives 0.0125.
            InverseWidth = 1.f / static_cast<f32>(Cache->BoneTexture->getSize().Width);
        }
        if (mipmaps) Driver->setOption(video::EDO_MIPMAPS, true);
    }
    // Without a texture (the manager could not make one) the shader keeps the last palette it had.
    if (Cache->BoneTexture && Cache->BoneTexture->getColorFormat() == video::ECF_128BIT)
        if (f32* texels = static_cast<f32*>(Cache->BoneTexture->lock(false)))
        {
            for (u32 i = 0; i < joints; ++i)
            {
                const core::matrix4 S = skinningMatrix(i);
                for (u32 k = 0; k < 4; ++k)
                {
                    // Texel 4i + k holds row k of S, which is elements k, 4 + k, 8 + k and 12 + k,
                    // so a joint's four texels are its four matrix rows.
                    f32* texel = texels + 4 * (4 * i + k);
                    texel[0] = S[k];
                    texel[1] = S[4 + k];
                    texel[2] = S[8 + k];
                    texel[3] = S[12 + k];
                }
            }
            Cache->BoneTexture->unlock();
        }
    // Cleared even when no texture was made or the lock failed, so the upload is not tried again
    // until the bit is set.
    Cache->Stale &= ~SSkinCache::ES_TEXTURE;
}

void CColladaHardwareTextureSkinTechnique::skin(SBuffer& record, scene::IMeshBuffer*)
{
    prepareCache();
    if (!record.Material) return;
    video::CMaterial& material = *record.Material;
    const SParameterIds ids = parameterIds(material, BoneTexture, BoneTextureParams);
    // The texture goes to the first parameter and the inverse width to the second.
    if (ids.First != 0xFFFF) material.setParameter(ids.First, 0, Cache->BoneTexture);
    if (ids.Second != 0xFFFF) material.setParameter(ids.Second, 0, InverseWidth);
    writeWeightMask(material, ids.WeightMask);
}
} // namespace detail
} // namespace collada
} // namespace ostrel
