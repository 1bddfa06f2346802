/*
 * Makes a mesh scene node whose vertices move as waves. The node keeps the mesh it was given as
 * OriginalMesh and renders a copy of it. Each time the node registers for rendering,
 * animateWaterSurface recomputes the height of every copied vertex from the original's position
 * and the current time, flags the vertices as changed and rebuilds the normals. Serialization
 * writes the three wave parameters and names the original mesh through the mesh cache.
 * Deserialization hands the original back to the base class before it loads, then splits a fresh
 * copy off whatever mesh the base ends up with.
 */
#include "ostrel/scene/CWaterSurfaceSceneNode.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/CGeometryCreator.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/IMeshCache.h"
#include "ostrel/video/CMaterial.h"
#include <algorithm>
#include <cmath>

namespace ostrel
{
namespace scene
{
// Builds the quaternion from radian Euler angles using half-angle sines and cosines in double
// precision, then normalizes it when the float result's squared length is not exactly 1. For a
// zero rotation every sine is 0 and every cosine is 1, giving (0, 0, 0, 1), which needs no
// normalizing.
core::quaternion CWaterSurfaceSceneNode::rotationFromEuler(const core::vector3df& radians)
{
    const f64 hx = radians.X * 0.5, hy = radians.Y * 0.5, hz = radians.Z * 0.5;
    const f64 sx = std::sin(hx), cx = std::cos(hx), sy = std::sin(hy), cy = std::cos(hy), sz = std::sin(hz),
              cz = std::cos(hz);
    core::quaternion q(
        static_cast<f32>(sx * cy * cz - cx * sy * sz), static_cast<f32>(sx * cy * sz + cx * sy * cz),
        static_cast<f32>(cx * cy * sz - sx * sy * cz), static_cast<f32>(cx * cy * cz + sx * sy * sz));
    const f32 length2 = q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W;
    if (length2 != 1.f) q.normalize();
    return q;
}

// The driver, parent and manager arguments are not used; the Euler rotation is converted before it
// reaches the base constructor.
CWaterSurfaceSceneNode::CWaterSurfaceSceneNode(video::IVideoDriver*, f32 waveHeight, f32 waveSpeed,
                                               f32 waveLength, const boost::intrusive_ptr<IMesh>& mesh,
                                               ISceneNode*, CSceneManager*, s32 id,
                                               const core::vector3df& position,
                                               const core::vector3df& rotation, const core::vector3df& scale)
    : CMeshSceneNode(mesh, id, position, rotationFromEuler(rotation), scale), WaveLength(waveLength),
      WaveSpeed(waveSpeed), WaveHeight(waveHeight)
{
    // Without a mesh no copy is made, OriginalMesh stays null and animateWaterSurface returns at
    // once.
    if (mesh)
    {
        OriginalMesh = mesh;
        // Only the copy is drawn and deformed while the original is only read, so wave offsets
        // never pile up from one frame to the next.
        setMesh(createMeshCopy(mesh));
        setAutomaticCulling(EAC_FRUSTUM_BOX);
    }
}

bool CWaterSurfaceSceneNode::onRegisterSceneNode()
{
    if (SceneManager)
        SceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_AUTOMATIC, nullptr, 0x7fffffff);
    // The surface is reshaped on every registration, ahead of the render pass it registers for.
    animateWaterSurface();
    return true;
}

void CWaterSurfaceSceneNode::animateWaterSurface()
{
    if (!Mesh || !OriginalMesh) return;
    // The phase is the timer value divided by WaveSpeed, so a larger WaveSpeed makes the waves
    // move more slowly.
    const f32 t = static_cast<f32>(os::Timer::getTime()) / WaveSpeed;
    // Only buffer indices present in both meshes are animated.
    const u32 buffers = std::min(Mesh->getMeshBufferCount(), OriginalMesh->getMeshBufferCount());
    for (u32 b = 0; b < buffers; ++b)
    {
        boost::intrusive_ptr<IMeshBuffer> copy = Mesh->getMeshBuffer(b);
        boost::intrusive_ptr<IMeshBuffer> source = OriginalMesh->getMeshBuffer(b);
        if (!copy || !source) continue;
        // Kept within both buffers: a source changed after the copy was made must not be read past its end.
        const u32 count = std::min(copy->getVertexCount(), source->getVertexCount());
        for (u32 i = 0; i < count; ++i)
        {
            const core::vector3df& o = source->getPosition(i);
            // Height is the original Y plus a sine wave along X and a cosine wave along Z, each of
            // amplitude WaveHeight, so the offset stays within ±2·WaveHeight. At t = 0, a vertex
            // with X = Z = 0 is raised by exactly WaveHeight (sin 0 + cos 0).
            copy->getPosition(i).Y = o.Y + WaveHeight * std::sin(t + o.X / WaveLength) +
                                     WaveHeight * std::cos(t + o.Z / WaveLength);
        }
        // Marks the copied buffer's vertex data as changed after all its positions have been
        // rewritten.
        copy->setDirty(EBT_VERTEX);
    }
    // Normals are rebuilt once for the whole mesh, after every buffer has moved.
    recalculateNormals(Mesh, false, false);
}

void CWaterSurfaceSceneNode::serializeAttributes(io::IAttributes* out,
                                                 io::SAttributeReadWriteOptions* options) const
{
    if (!out) return;
    out->addFloat("WaveLength", WaveLength);
    out->addFloat("WaveSpeed", WaveSpeed);
    out->addFloat("WaveHeight", WaveHeight);
    CMeshSceneNode::serializeAttributes(out, options);
    IMeshCache* cache = SceneManager ? SceneManager->getMeshCache() : nullptr;
    // The file name is looked up for the original mesh, not the animated copy; an empty string is
    // written when there is no cache, no original or no name.
    const char* name = cache && OriginalMesh ? cache->getMeshFilename(OriginalMesh) : nullptr;
    out->setAttribute("Mesh", name ? name : "");
}

void CWaterSurfaceSceneNode::deserializeAttributes(io::IAttributes* in,
                                                   io::SAttributeReadWriteOptions* options)
{
    if (!in) return;
    WaveLength = in->getFloat("WaveLength");
    WaveSpeed = in->getFloat("WaveSpeed");
    WaveHeight = in->getFloat("WaveHeight");
    // Puts the original back as Mesh and clears OriginalMesh, so the base class reads and replaces
    // the unanimated mesh rather than the copy.
    if (Mesh && OriginalMesh)
    {
        Mesh = OriginalMesh;
        OriginalMesh = nullptr;
    }
    CMeshSceneNode::deserializeAttributes(in, options);
    // Whatever mesh the base class loaded becomes the new original, and the node renders a fresh
    // copy of it.
    if (Mesh)
    {
        OriginalMesh = Mesh;
        Mesh = createMeshCopy(OriginalMesh);
    }
}
} // namespace scene
} // namespace ostrel
