/*
 * Turns particles into vertex data for camera-facing quads, writing one copy of a four-vertex
 * template mesh per particle into a buffer that is either allocated here or supplied by the
 * caller. initPRenderDataModel reads which vertex components the template has, sizes the buffer
 * from the system's MaxParticles, lays out the component pointers (interleaved, or one array per
 * component) and builds a repeated 16-bit index list. applyPRenderData grows the bounding box and
 * orders particles by descending view-depth key. getRenderData then writes positions, normals,
 * texture coordinates and colours. lastFrameId caches the written arrays for one frame id, and
 * init, apply and setRenderBuffer each reset it so the next request writes them again.
 */
#include "ostrel/ps/PRenderDataBillboardModel.h"
#include "ostrel/ps/PModels.h"
#include "ostrel/scene/IMeshBuffer.h"
#include "ostrel/video/CMaterialRenderer.h"
#include "ostrel/video/EShaderParameterType.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ostrel
{
namespace ps
{
namespace
{
struct SComponentInfo
{
    // Bit is the component's mask bit, Size its bytes per vertex, and Type its attribute type.
    u32 Bit, Size, Type;
};
// In layout order: position, normal, first and second texture coordinates, colour, the one after it.
const SComponentInfo Components[6] = {{0x01, 12, video::EVAT_FLOAT}, {0x02, 12, video::EVAT_FLOAT},
                                      {0x04, 8, video::EVAT_FLOAT},  {0x08, 8, video::EVAT_FLOAT},
                                      {0x10, 4, video::EVAT_UBYTE},  {0x20, 4, video::EVAT_UBYTE}};

// Maps an index into Components to the matching field; every index past 4 gives ExtraA.
video::S3DVertexComponentArrays::SComponent* component(video::S3DVertexComponentArrays& a, int i)
{
    switch (i)
    {
    case 0:
        return &a.Position;
    case 1:
        return &a.Normal;
    case 2:
        return &a.TexCoord[0];
    case 3:
        return &a.TexCoord[1];
    case 4:
        return &a.Color;
    default:
        return &a.ExtraA;
    }
}

// Every component pointer null, the strides the components' sizes.
void clearArrays(video::S3DVertexComponentArrays& a)
{
    for (int i = 0; i < 6; ++i)
        component(a, i)->set(Components[i].Type, nullptr, Components[i].Size);
}

// Copies the value to the component's current pointer and advances it by the stride, so successive
// calls fill successive vertices. Callers advance a working copy so that vertexArrays keeps its
// start pointers.
template <class T> void put(video::S3DVertexComponentArrays::SComponent& c, const T& value)
{
    std::memcpy(c.Pointer, &value, sizeof(T));
    c.Pointer = static_cast<u8*>(c.Pointer) + c.Stride;
}
} // namespace
static_assert(sizeof(video::SColor) == 4, "colours are written as four bytes");

f32 AlphaSortNBboxCheck::key(const SParticle& p) const
{
    // The key is the particle's offset from the view matrix's translation (elements 12 to 14),
    // dotted with elements 2, 6 and 10.
    const f32 k =
        (p.position.X - V[12]) * V[2] + (p.position.Y - V[13]) * V[6] + (p.position.Z - V[14]) * V[10];
    // Positions can come out as NaN from a file's values; NaN keys would break the sort's ordering.
    return std::isnan(k) ? -std::numeric_limits<f32>::infinity() : k;
}

PRenderDataBillboardModel::PRenderDataBillboardModel()
    : AllocateBuffer(true), RenderMesh(nullptr), RenderBuffer(nullptr), RBufferSizeNeeded(0),
      Interleave(true), BBox(-1, -1, -1, 1, 1, 1), colorParameterId(0xFFFF), componentMask(0),
      vertexStride(0), verticesPerParticle(0), bytesPerParticle(0), bufferCapacity(0), layoutCount(0),
      lastFrameId(-1), RenderedCount(0)
{
    // Until init lays them out, every component pointer is null.
    clearArrays(vertexArrays);
    registerParameter("AllocateBuffer", &AllocateBuffer);
    registerParameter("RenderMesh", &RenderMesh);
    registerParameter("RenderMaterial", &RenderMaterial);
    registerParameter("RenderBuffer", &RenderBuffer);
    registerParameter("RBufferSizeNeeded", &RBufferSizeNeeded);
    registerParameter("Interleave", &Interleave);
    registerParameter("ViewMatrix", &ViewMatrix);
    registerParameter("BBox", &BBox);
}

PRenderDataBillboardModel::~PRenderDataBillboardModel()
{
    // Only a buffer allocated here is freed. After setRenderBuffer, the caller's buffer is never
    // freed by this model.
    if (AllocateBuffer) std::free(RenderBuffer);
}

// Interleaved, each present component sits at its running offset inside one vertex, with stride
// vertexStride: position, normal, first texture coordinate and colour give offsets 0, 12, 24 and
// 32 with stride 36. Separate, each array follows the previous one by
// Size*verticesPerParticle*layoutCount bytes and has its own Size as stride. Absent components
// stay null.
void PRenderDataBillboardModel::layOut()
{
    u8* base = RenderBuffer;
    u32 offset = 0;
    for (int i = 0; i < 6; ++i)
    {
        video::S3DVertexComponentArrays::SComponent* c = component(vertexArrays, i);
        if (!(componentMask & Components[i].Bit))
        {
            c->set(Components[i].Type, nullptr, Components[i].Size);
            continue;
        }
        if (Interleave)
        {
            c->set(Components[i].Type, base ? base + offset : nullptr, vertexStride);
            offset += Components[i].Size;
        }
        else
        {
            c->set(Components[i].Type, base ? base + offset : nullptr, Components[i].Size);
            offset += Components[i].Size * verticesPerParticle * layoutCount;
        }
    }
}

void PRenderDataBillboardModel::initPRenderDataModel()
{
    const s32* maxParticles = static_cast<const s32*>(getParameter("MaxParticles"));
    // The file's count: negative counts are none, and no system holds more than the generation model's
    // limit, so the buffer never grows past what can live.
    s32 count = maxParticles ? *maxParticles : 0;
    if (count < 0) count = 0;
    if (count > PGenerationModel::MaxLiveParticles) count = PGenerationModel::MaxLiveParticles;
    // Without a mesh nothing is recomputed, and the earlier layout and indices stay as they were.
    if (!RenderMesh) return;

    video::S3DVertexComponentArrays local;
    const video::S3DVertexComponentArrays* templ;
    // The template is either used directly as component arrays or converted into local.
    if (RenderMesh->getVertexType() == video::EVT_COMPONENT_ARRAYS)
        templ = static_cast<const video::S3DVertexComponentArrays*>(RenderMesh->getVertices());
    else
    {
        local.assign(RenderMesh->getVertices(), RenderMesh->getVertexType());
        templ = &local;
    }
    componentMask = 0;
    vertexStride = 0;
    // The mask and the vertex stride come only from the template components whose pointers are
    // set.
    for (int i = 0; i < 6; ++i)
        if (component(const_cast<video::S3DVertexComponentArrays&>(*templ), i)->Pointer)
        {
            componentMask |= Components[i].Bit;
            vertexStride += Components[i].Size;
        }
    verticesPerParticle = RenderMesh->getVertexCount();
    bytesPerParticle = vertexStride * verticesPerParticle;
    layoutCount = static_cast<u32>(count);
    // For example, 4 vertices of 36 bytes give 144 bytes per particle, and a count of 100 needs
    // 14400.
    RBufferSizeNeeded = bytesPerParticle * layoutCount;

    // An owned buffer only grows. A smaller need keeps the old buffer and its capacity.
    if (AllocateBuffer && RBufferSizeNeeded > bufferCapacity)
    {
        std::free(RenderBuffer);
        RenderBuffer = static_cast<u8*>(std::malloc(RBufferSizeNeeded));
        bufferCapacity = RBufferSizeNeeded;
    }
    // The separate arrays depend on the count, so the layout is laid again whatever the buffer.
    if (RenderBuffer) layOut();

    const u32 templateIndices = RenderMesh->getIndexCount();
    const u16* t = RenderMesh->getIndexType() == video::EIT_16BIT
                       ? static_cast<const u16*>(RenderMesh->getIndices())
                       : nullptr;
    // Non-16-bit templates leave the index list empty. Each particle's copy is offset by
    // i*verticesPerParticle, so template indices 0,1,2,0,2,3 become 4,5,6,4,6,7 for particle 1.
    indices.assign(t ? templateIndices * layoutCount : 0, 0);
    if (t)
        for (u32 i = 0, k = 0; i < layoutCount; ++i)
            for (u32 j = 0; j < templateIndices; ++j)
                indices[k++] = static_cast<u16>(t[j] + i * verticesPerParticle);

    // 0xFFFF is kept when there is no material renderer, and getRenderData then uses the plain
    // white fallback.
    colorParameterId = 0xFFFF;
    if (RenderMaterial && RenderMaterial->getMaterialRenderer())
        colorParameterId =
            RenderMaterial->getMaterialRenderer()->getParameterID(video::ESPT_DIFFUSE_COLOR, 0);
    lastFrameId = -1;
}

// A caller's buffer replaces any owned one, and the model stops owning buffers; a null buffer is
// ignored. The capacity is clamped to 32 bits, and layOut uses the counts from the last init.
void PRenderDataBillboardModel::setRenderBuffer(void* buffer, unsigned long size)
{
    if (!buffer) return;
    if (AllocateBuffer) std::free(RenderBuffer);
    AllocateBuffer = false;
    RenderBuffer = static_cast<u8*>(buffer);
    bufferCapacity = static_cast<u32>(std::min<unsigned long>(size, 0xFFFFFFFFul));
    layOut();
    lastFrameId = -1;
}

void PRenderDataBillboardModel::applyPRenderData(ParticleItt first, ParticleItt last)
{
    const core::matrix4* world = getWorldMatrixPtr();
    // The box starts at the first live particle, or at the emitter's place when there is none. It
    // grows only in the sort loop, so with fewer than two particles in the range it stays a single
    // point.
    if (!particles.empty())
        BBox.reset(particles.front().position);
    else
        BBox.reset(world ? world->getTranslation() : core::vector3df(0, 0, 0));
    const size_t n = static_cast<size_t>(last - first);
    if (n >= 2)
    {
        // Keys are computed once and sorted with the particles' places; the particles then move once.
        const AlphaSortNBboxCheck order{ViewMatrix.pointer()};
        sortKeys.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            BBox.addInternalPoint(first[i].position);
            sortKeys[i] = std::make_pair(order.key(first[i]), static_cast<u32>(i));
        }
        // Keys sort in descending order; particles with equal keys may end up in either order,
        // since std::sort is not stable.
        std::sort(sortKeys.begin(), sortKeys.end(),
                  [](const std::pair<f32, u32>& a, const std::pair<f32, u32>& b)
                  { return a.first > b.first; });
        sorted.resize(n);
        for (size_t i = 0; i < n; ++i)
            sorted[i] = first[sortKeys[i].second];
        // The sorted copies are written back over the range, so each particle is moved once.
        std::copy(sorted.begin(), sorted.end(), first);
    }
    lastFrameId = -1;
}

const video::S3DVertexComponentArrays* PRenderDataBillboardModel::getRenderData(int frameId)
{
    // A repeated frame id returns the arrays already written without writing them again.
    if (frameId == lastFrameId) return &vertexArrays;
    lastFrameId = frameId;
    RenderedCount = 0;
    // The corners below are those of a quad with position, normal, texture coordinates and colour.
    const u32 quad = EC_POSITION | EC_NORMAL | EC_TEXCOORD0 | EC_COLOR;
    // Only four-vertex templates with all four quad components are written; otherwise
    // RenderedCount stays 0.
    if (!RenderMesh || !RenderBuffer || verticesPerParticle != 4 || (componentMask & quad) != quad)
        return &vertexArrays;

    video::SColor fallback(1, 1, 1, 1);
    // The fallback colour is overwritten by the material's diffuse colour parameter when one was
    // found.
    if (colorParameterId != 0xFFFF && RenderMaterial)
        RenderMaterial->getParameter(colorParameterId, 0, fallback);

    const f32* V = ViewMatrix.pointer();
    // R and U are half of the view's right and up rows, so a particle of size 1 spans one unit in
    // each direction.
    const core::vector3df R = core::vector3df(V[0], V[4], V[8]) * 0.5f;
    const core::vector3df U = core::vector3df(V[1], V[5], V[9]) * 0.5f;
    const core::vector3df N(V[2], V[6], V[10]);

    video::S3DVertexComponentArrays templ;
    if (RenderMesh->getVertexType() == video::EVT_COMPONENT_ARRAYS)
        templ = *static_cast<const video::S3DVertexComponentArrays*>(RenderMesh->getVertices());
    else
        templ.assign(RenderMesh->getVertices(), RenderMesh->getVertexType());
    f32 uv[8];
    // The template's first eight texture coordinate floats give the u and v of its four vertices,
    // in corner order.
    std::memcpy(uv, templ.TexCoord[0].Pointer, sizeof(uv));

    const u32 fits = bytesPerParticle ? bufferCapacity / bytesPerParticle : 0;
    // The count is limited by the live particles, what fits in the buffer, and the laid-out count:
    // 120 live particles with room for 100 write 100.
    const u32 count = std::min<u32>({static_cast<u32>(particles.size()), fits, layoutCount});
    video::S3DVertexComponentArrays w = vertexArrays;
    for (u32 i = 0; i < count; ++i)
    {
        const SParticle& p = particles[i];
        // Particles whose animation offset and length are both zero take the fallback colour.
        const video::SColor c = (p.animOffset != 0 || p.animLength != 0) ? p.color : fallback;
        core::vector3df r = R, u = U;
        // A positive spin angle turns both half-axes about the view axis, in a direction chosen by
        // the sign of spinAxis.X, through the rotation matrix of the quaternion with half-angle h.
        // Zero and negative angles are not turned.
        if (p.spinAngle > 0)
        {
            const core::vector3df a = p.spinAxis.X > 0 ? N : -N;
            const f32 h = p.spinAngle / 2;
            const f32 sh = std::sin(h);
            const f32 x = a.X * sh, y = a.Y * sh, z = a.Z * sh, qw = std::cos(h);
            const f32 m0 = 1 - 2 * y * y - 2 * z * z, m1 = 2 * x * y + 2 * z * qw,
                      m2 = 2 * x * z - 2 * y * qw;
            const f32 m4 = 2 * x * y - 2 * z * qw, m5 = 1 - 2 * x * x - 2 * z * z,
                      m6 = 2 * y * z + 2 * x * qw;
            const f32 m8 = 2 * x * z + 2 * y * qw, m9 = 2 * y * z - 2 * x * qw,
                      m10 = 1 - 2 * x * x - 2 * y * y;
            const auto turn = [&](const core::vector3df& v)
            {
                return core::vector3df(v.X * m0 + v.Y * m4 + v.Z * m8, v.X * m1 + v.Y * m5 + v.Z * m9,
                                       v.X * m2 + v.Y * m6 + v.Z * m10);
            };
            r = turn(r);
            u = turn(u);
        }
        // Corner j goes with the template's texture coordinates at position j in uv.
        const core::vector3df corners[4] = {u - r, -r - u, r - u, r + u};
        const f32* m = p.texTransform;
        for (u32 j = 0; j < 4; ++j)
        {
            put(w.Position, p.position + corners[j] * p.size);
            put(w.Normal, N);
            const f32 tu = uv[2 * j], tv = uv[2 * j + 1];
            // texTransform acts as a 2x3 affine map on the template coordinates: elements 0 to 2
            // give u and 3 to 5 give v.
            const f32 tc[2] = {m[0] * tu + m[1] * tv + m[2], m[3] * tu + m[4] * tv + m[5]};
            put(w.TexCoord[0], tc);
            put(w.Color, c);
        }
    }
    RenderedCount = count;
    return &vertexArrays;
}
} // namespace ps
} // namespace ostrel
