/*
 * Builds shadow volume geometry for a mesh, one volume for each shadow-casting dynamic light near
 * the parent node. updateShadowVolumes joins all mesh buffers into one vertex list and one 16-bit
 * index list. It then moves each qualifying light into mesh space with the inverse of the parent's
 * transformation and passes it to createShadowVolume. createShadowVolume turns the faces not
 * pointing toward the light into caps and extruded edge quads. Volumes and their arrays are reused
 * between updates, with ShadowVolumesUsed counting the ones the latest update filled.
 */
#include "ostrel/scene/CShadowVolumeSceneNode.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/video/CLight.h"
#include "ostrel/video/IVideoDriver.h"
#include <cmath>

namespace ostrel
{
namespace scene
{
CShadowVolumeSceneNode::CShadowVolumeSceneNode(const boost::intrusive_ptr<const IMesh>& shadowMesh, s32 id,
                                               bool caps, f32 infinity)
    : IShadowVolumeSceneNode(id), Box(-1, -1, -1, 1, 1, 1), ShadowMesh(shadowMesh), IndexCount(0),
      VertexCount(0), ShadowVolumesUsed(0), Infinity(infinity), UseCaps(caps)
{
    setAutomaticCulling(EAC_OFF);
}

bool CShadowVolumeSceneNode::onRegisterSceneNode()
{
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_SHADOW, nullptr, 0x7fffffff);
    return true;
}

void CShadowVolumeSceneNode::render(void*)
{
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver || ShadowVolumesUsed == 0 || !Parent) return;
    driver->setTransform(video::ETS_WORLD, Parent->getAbsoluteTransformation());
}

void CShadowVolumeSceneNode::updateShadowVolumes()
{
    // All counts are reset first, so an empty or missing mesh leaves no volume in use.
    IndexCount = 0;
    VertexCount = 0;
    ShadowVolumesUsed = 0;
    if (!ShadowMesh) return;

    const u32 bufferCount = ShadowMesh->getMeshBufferCount();
    size_t totalIndices = 0;
    size_t totalVertices = 0;
    for (u32 b = 0; b < bufferCount; ++b)
    {
        boost::intrusive_ptr<IMeshBuffer> buffer = ShadowMesh->getMeshBuffer(b);
        if (!buffer) continue;
        totalIndices += buffer->getIndexCount();
        totalVertices += buffer->getVertexCount();
    }
    // Both arrays only grow, sized to the totals over all non-null buffers.
    if (Vertices.size() < totalVertices) Vertices.resize(totalVertices);
    if (Indices.size() < totalIndices) Indices.resize(totalIndices);

    for (u32 b = 0; b < bufferCount; ++b)
    {
        boost::intrusive_ptr<IMeshBuffer> buffer = ShadowMesh->getMeshBuffer(b);
        if (!buffer) continue;
        const u32 indexCount = buffer->getIndexCount();
        const u32 vertexCount = buffer->getVertexCount();
        // Only 16-bit buffers can be joined into the 16-bit list; a 32-bit one is read as such.
        if (buffer->getIndexType() == video::EIT_32BIT)
        {
            const u32* idx = static_cast<const u32*>(buffer->getIndices());
            // Each buffer's indices are offset by the vertices joined before it: after a first
            // buffer of 100 vertices, index 5 of the second becomes 105.
            for (u32 i = 0; i < indexCount; ++i)
                Indices[IndexCount++] = static_cast<u16>(idx[i] + static_cast<u32>(VertexCount));
        }
        else
        {
            const u16* idx = static_cast<const u16*>(buffer->getIndices());
            for (u32 i = 0; i < indexCount; ++i)
                Indices[IndexCount++] = static_cast<u16>(idx[i] + VertexCount);
        }
        for (u32 v = 0; v < vertexCount; ++v)
            Vertices[VertexCount++] = buffer->getPosition(v);
    }
    // A joined index that wraps past 65535 would point into the wrong buffer, or past the joined
    // vertices: such a mesh gets no shadow rather than a read out of bounds.
    for (s32 i = 0; i < IndexCount; ++i)
        if (Indices[i] >= VertexCount)
        {
            IndexCount = 0;
            return;
        }

    // toMesh becomes the inverse of the parent's world matrix, so light positions land in the
    // mesh's own space; a matrix that cannot be inverted stays as it is.
    core::matrix4 toMesh = Parent ? Parent->getAbsoluteTransformation() : core::matrix4();
    if (!toMesh.isIdentity())
    {
        core::matrix4 inverse;
        if (toMesh.getInverse(inverse)) toMesh = inverse;
    }
    video::IVideoDriver* driver = SceneManager ? SceneManager->getVideoDriver() : nullptr;
    if (!driver) return;
    const core::vector3df parentPos = Parent ? Parent->getAbsolutePosition() : core::vector3df(0, 0, 0);
    const u32 lights = driver->getDynamicLightCount();
    for (u32 i = 0; i < lights; ++i)
    {
        const video::CLight* light = driver->getDynamicLight(i).get();
        if (!light || !light->CastShadows) continue;
        const core::matrix4* transform = light->getTransformation();
        core::vector3df position = transform ? transform->getTranslation() : core::vector3df(0, 0, 0);
        // A light farther from the parent than twice its radius casts no volume: the squared
        // distance is compared with (2 x Radius) squared, so radius 10 admits lights within 20
        // units.
        if ((position - parentPos).getLengthSQ() > 4.f * light->Radius * light->Radius) continue;
        toMesh.transformVect(position);
        createShadowVolume(position);
    }
}

void CShadowVolumeSceneNode::createShadowVolume(const core::vector3df& light)
{
    // Five vertex slots per index; each face writes up to six cap vertices and six per edge, and
    // every write below needs at least six free slots.
    const s32 room = IndexCount * 5;
    // Each call adds at most one new volume, and a reused volume's vertex array is only replaced
    // when it is too small.
    if (ShadowVolumesUsed >= static_cast<s32>(ShadowVolumes.size())) ShadowVolumes.emplace_back();
    SShadowVolume& volume = ShadowVolumes[ShadowVolumesUsed++];
    if (volume.size < room)
    {
        volume.vertices.assign(room, core::vector3df(0, 0, 0));
        volume.size = room;
    }
    volume.count = 0;

    const s32 faces = IndexCount / 3;
    // Two indices for each of a face's three edges, six per face.
    if (static_cast<s32>(Edges.size()) < faces * 6) Edges.resize(faces * 6);
    s32 edgeCount = 0;

    // extrude is the light position scaled by Infinity; a near-zero one is replaced by a tiny
    // vector so the face test still has a direction.
    const core::vector3df extrude = light * Infinity;
    core::vector3df facing = extrude;
    if (std::fabs(facing.X) <= 1e-6f && std::fabs(facing.Y) <= 1e-6f && std::fabs(facing.Z) <= 1e-6f)
        facing = core::vector3df(0.0001f, 0.0001f, 0.0001f);

    for (s32 f = 0; f < faces; ++f)
    {
        const u16 ia = Indices[f * 3], ib = Indices[f * 3 + 1], ic = Indices[f * 3 + 2];
        const core::vector3df& a = Vertices[ia];
        const core::vector3df& b = Vertices[ib];
        const core::vector3df& c = Vertices[ic];
        const core::vector3df u = b - a;
        const core::vector3df w = c - a;
        // n is the cross product w x u of the face's two edges from a, normalized unless the face
        // is degenerate.
        core::vector3df n(w.Y * u.Z - w.Z * u.Y, w.Z * u.X - w.X * u.Z, w.X * u.Y - w.Y * u.X);
        const f32 length = n.getLength();
        if (length != 0.f) n /= length;
        // Faces whose normal points along facing are skipped. Every other face adds its three
        // edges and, with caps on, itself twice: once wound a, c, b and once shifted by facing.
        if (n.dotProduct(facing) > 0.f) continue;
        Edges[edgeCount++] = ia;
        Edges[edgeCount++] = ib;
        Edges[edgeCount++] = ib;
        Edges[edgeCount++] = ic;
        Edges[edgeCount++] = ic;
        Edges[edgeCount++] = ia;
        if (UseCaps && volume.count < volume.size - 5)
        {
            volume.vertices[volume.count++] = a;
            volume.vertices[volume.count++] = c;
            volume.vertices[volume.count++] = b;
            volume.vertices[volume.count++] = a - facing;
            volume.vertices[volume.count++] = b - facing;
            volume.vertices[volume.count++] = c - facing;
        }
    }
    // Each recorded edge becomes two triangles joining p and q to their copies moved back by
    // extrude.
    for (s32 e = 0; e < edgeCount && volume.count < volume.size - 5; e += 2)
    {
        const core::vector3df& p = Vertices[Edges[e]];
        const core::vector3df& q = Vertices[Edges[e + 1]];
        volume.vertices[volume.count++] = p;
        volume.vertices[volume.count++] = q;
        volume.vertices[volume.count++] = p - extrude;
        volume.vertices[volume.count++] = q;
        volume.vertices[volume.count++] = q - extrude;
        volume.vertices[volume.count++] = p - extrude;
    }
}
} // namespace scene
} // namespace ostrel
