/*
 * Blends a base mesh with weighted target geometries into one output buffer per base buffer.
 * instanciateMesh builds the base and the targets and drops any target that does not cover the
 * base's vertices. init initialises the base, repeats those checks once controller buffers exist,
 * and wraps each base buffer in a proxy. On each draw, onPrepareBufferForRendering prepares the
 * base first, then calls requestOutput and morph, which writes the weighted sum of positions and
 * normals over the base's vertex range. releaseProcessBuffer gives back the base's memory and then
 * its own.
 */
#include "ostrel/collada/CMorphingMesh.h"
#include "MeshOutput.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>
#include <string>

namespace ostrel
{
namespace collada
{
using namespace mesh_output;

namespace
{

// out (+)= weight x in over `count` vectors of three floats.
void blend(u8* out, u32 outStride, const u8* in, u32 inStride, u32 count, f32 weight, bool add)
{
    // Overwriting at weight 1 with both arrays packed at 12 bytes is a straight copy of count
    // vectors.
    if (!add && weight == 1.f && outStride == 12 && inStride == 12)
    {
        std::memcpy(out, in, static_cast<size_t>(count) * 12);
        return;
    }
    for (u32 v = 0; v < count; ++v)
    {
        f32 a[3], b[3];
        // Vectors pass through local floats by memcpy, so any stride works. With add false, each
        // vector starts from zero instead of the output's old value.
        std::memcpy(b, in + static_cast<size_t>(v) * inStride, sizeof(b));
        u8* o = out + static_cast<size_t>(v) * outStride;
        if (add)
            std::memcpy(a, o, sizeof(a));
        else
            a[0] = a[1] = a[2] = 0.f;
        for (u32 c = 0; c < 3; ++c)
            a[c] += weight == 1.f ? b[c] : weight * b[c];
        std::memcpy(o, a, sizeof(a));
    }
}
} // namespace

// The mesh is named by the controller's text at offset 4, and the morph record is the controller's
// reference at offset 8. The morph's word at offset 4 picks the weighting method that morph uses.
CMorphingMesh::CMorphingMesh(const CColladaDatabase& database, const res::Ref& controller,
                             CRootSceneNode* root)
    : IMesh(database, controller.textAt(4)), Morph(controller.refAt(8)), Method(Morph.u32At(4)), Root(root),
      BaseNeedsRelease(false), EmptyBox(0, 0, 0, 0, 0, 0)
{
    instanciateMesh(root);
}

CMorphingMesh::~CMorphingMesh()
{
    // The root is told that this mesh is gone.
    if (Root) Root->removeMorphingMesh(this);
}

bool CMorphingMesh::checkBase(bool initialised) const
{
    for (u32 i = 0; i < Buffers.size(); ++i)
    {
        boost::intrusive_ptr<scene::IMeshBuffer> base = Base->getMeshBuffer(i);
        // A controller's buffers are made by its init, which comes before this mesh's.
        if (!base && !initialised) continue;
        const video::S3DVertexComponentArrays* a = arraysOf(base.get());
        // A buffer that draws vertices must pass floatPositionsAndNormals, because morph blends
        // its data as three-float vectors. A buffer with an empty range passes.
        if (!a || (base->getVertexIndexEnd() > base->getVertexIndexStart() && !floatPositionsAndNormals(*a)))
        {
            os::Printer::log("Morph refused: its base has no float positions and normals", UID, ELL_ERROR);
            return false;
        }
    }
    return true;
}

bool CMorphingMesh::fits(const IMesh& target, u32 number, bool initialised) const
{
    // A target needs at least as many buffers as the base; any extra buffers are ignored.
    if (target.getMeshBufferCount() < Buffers.size())
    {
        os::Printer::log(
            ("Morph target " + std::to_string(number) + " has fewer buffers than its base, left out").c_str(),
            UID, ELL_ERROR);
        return false;
    }
    for (u32 i = 0; i < Buffers.size(); ++i)
    {
        boost::intrusive_ptr<scene::IMeshBuffer> base = Base->getMeshBuffer(i), own = target.getMeshBuffer(i);
        if (!base && !initialised) continue;
        const video::S3DVertexComponentArrays* a = arraysOf(own.get());
        // The blend reads the target's positions (and normals) for every vertex the base buffer draws.
        if (!base || !a || own->getVertexCount() < base->getVertexIndexEnd() ||
            (base->getVertexIndexEnd() > base->getVertexIndexStart() &&
             (!a->Position.Pointer || !floatPositionsAndNormals(*a))))
        {
            // With a base range that ends at vertex 100, a target buffer of 80 vertices is refused
            // here, and the whole target is left out.
            os::Printer::log(("Morph target " + std::to_string(number) + " does not cover buffer " +
                              std::to_string(i) + " of its base with float vertices, left out")
                                 .c_str(),
                             UID, ELL_ERROR);
            return false;
        }
    }
    return true;
}

void CMorphingMesh::instanciateMesh(CRootSceneNode* root)
{
    // Target references are 4-byte records at the morph's offset 16, and the weights are floats at
    // offset 8. Targets[0] is the base, and target t sits at t + 1.
    const u32 targets = Morph.countAt(16, 4);
    Targets.reserve(targets + 1);
    Base = Database.constructSourceMesh(Morph.textAt(0), root);
    if (!Base)
    {
        os::Printer::log("Morph refused: its source names no geometry or controller", UID, ELL_ERROR);
        return;
    }
    Buffers.resize(Base->getMeshBufferCount());
    // A base that fails is dropped along with every buffer, leaving a mesh that draws nothing.
    if (!checkBase(false))
    {
        Base = nullptr;
        Buffers.clear();
        return;
    }
    Targets.push_back({Base, 1.f});
    const u32 weights = Morph.countAt(8, 4);
    for (u32 t = 0; t < targets; ++t)
    {
        boost::intrusive_ptr<IMesh> mesh =
            Database.constructTargetGeometry(Morph.arrayAt(16).element(t, 4).refAt(0));
        // A target that does not fit stays in the list as a null mesh, so the targets after it
        // keep their weights and numbers.
        if (mesh && !fits(*mesh, t + 1, false)) mesh = nullptr;
        // A record with fewer weights than targets leaves the rest at 0.
        Targets.push_back({mesh, t < weights ? Morph.arrayAt(8).f32At(4 * t) : 0.f});
    }
}

void CMorphingMesh::init(video::IVideoDriver* driver, bool perFrameBuffers)
{
    if (!Base) return;
    // The base is initialised first because a controller base only makes its buffers then.
    Base->init(driver, perFrameBuffers);
    // A base built from a controller has its buffers now: the checks left for them are made.
    if (!checkBase(true))
    {
        Base = nullptr;
        Targets.clear();
        Buffers.clear();
        return;
    }
    // Targets that fail the full check are nulled rather than removed, which keeps every weight at
    // its position.
    for (u32 t = 1; t < Targets.size(); ++t)
        if (Targets[t].Mesh && !fits(*Targets[t].Mesh, t, true)) Targets[t].Mesh = nullptr;
    for (u32 i = 0; i < Buffers.size(); ++i)
    {
        SBuffer& record = Buffers[i];
        // Each base buffer gets one proxy for its output, made on the first init and kept across
        // later ones.
        if (!record.OutputBuffer)
        {
            boost::intrusive_ptr<scene::IMeshBuffer> base = Base->getMeshBuffer(i);
            if (!base) continue;
            record.OutputBuffer = new scene::CMeshBufferProxy(base);
        }
        // Any buffer whose output initialises marks the mesh as prepared.
        if (initOutput(driver, *record.OutputBuffer, record.Material.get(), perFrameBuffers))
            BuffersPrepared = true;
    }
}

u32 CMorphingMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                               u32 index)
{
    if (!Base || index >= Buffers.size() || !Buffers[index].OutputBuffer || !driver) return EPBA_REGISTER;
    // A base that took scratch memory for this draw (a skin) gives it back with this mesh's.
    BaseNeedsRelease = step == EPBS_RENDERING && (Base->onPrepareBufferForRendering(step, driver, index) & 4);
    SBuffer& record = Buffers[index];
    scene::CMeshBufferProxy& out = *record.OutputBuffer;
    // When bit 4 of requestOutput's answer is set, the output is morphed. The answer is passed
    // back unchanged.
    const u32 answer = requestOutput(*driver, out, out.getArrays(), record.Material.get(), step);
    if (answer & 4)
    {
        BuffersPrepared = true;
        morph(index);
    }
    return answer;
}

void CMorphingMesh::releaseProcessBuffer(video::IVideoDriver* driver, u32 index)
{
    if (index >= Buffers.size() || !Buffers[index].OutputBuffer) return;
    // The base's memory is given back before this mesh's output, and only when the base's prepare
    // answered with bit 4 at the rendering step.
    if (BaseNeedsRelease && Base)
    {
        Base->releaseProcessBuffer(driver, index);
        BaseNeedsRelease = false;
    }
    scene::CMeshBufferProxy& out = *Buffers[index].OutputBuffer;
    releaseOutput(driver, out.getArrays(), out.getVertexIndexStart());
    BuffersPrepared = false;
}

void CMorphingMesh::morph(u32 index)
{
    if (!Base || index >= Buffers.size() || !Buffers[index].OutputBuffer) return;
    boost::intrusive_ptr<scene::IMeshBuffer> baseBuffer = Base->getMeshBuffer(index);
    video::S3DVertexComponentArrays& out = Buffers[index].OutputBuffer->getArrays();
    if (!baseBuffer || !out.Position.Pointer) return;
    const u32 first = baseBuffer->getVertexIndexStart();
    const u32 end = baseBuffer->getVertexIndexEnd();
    if (end <= first) return;
    const u32 count = end - first;

    // Method 0 gives the base whatever weight the targets leave. Weights 0.3 and 0.2 give the base
    // 0.5, and the output is 0.5 base + 0.3 first + 0.2 second. Any other method keeps the base at
    // 1 and adds the weighted targets on top.
    Targets[0].Weight = 1.f;
    if (Method == 0 && Targets.size() > 1)
        for (u32 t = 1; t < Targets.size(); ++t)
            Targets[0].Weight -= Targets[t].Weight;

    // Only the base buffer's vertex range [first, end) is written, and it is read from the targets
    // at the same indices.
    u8* outPos = static_cast<u8*>(out.Position.Pointer) + static_cast<size_t>(first) * out.Position.Stride;
    u8* outNrm = out.Normal.Pointer
                     ? static_cast<u8*>(out.Normal.Pointer) + static_cast<size_t>(first) * out.Normal.Stride
                     : nullptr;
    // started makes the first contributor overwrite and the later ones add. Normals are blended
    // only while the output has them and every contributor so far has supplied them.
    bool started = false, normals = outNrm != nullptr;
    for (u32 t = 0; t < Targets.size(); ++t)
    {
        const STarget& target = Targets[t];
        // A target that was not built contributes nothing, whatever its weight.
        if (target.Weight == 0.f || !target.Mesh) continue;
        boost::intrusive_ptr<scene::IMeshBuffer> buffer = target.Mesh->getMeshBuffer(index);
        const video::S3DVertexComponentArrays* in = arraysOf(buffer.get());
        if (!in || !in->Position.Pointer) continue;
        const u8* inPos =
            static_cast<const u8*>(in->Position.Pointer) + static_cast<size_t>(first) * in->Position.Stride;
        blend(outPos, out.Position.Stride, inPos, in->Position.Stride, count, target.Weight, started);
        if (normals && !in->Normal.Pointer)
            normals = false;
        else if (normals)
            blend(outNrm, out.Normal.Stride,
                  static_cast<const u8*>(in->Normal.Pointer) + static_cast<size_t>(first) * in->Normal.Stride,
                  in->Normal.Stride, count, target.Weight, started);
        started = true;
    }
    if (!started)
    {
        // Nothing weighs: the base shows instead of whatever the output memory held.
        const video::S3DVertexComponentArrays* in = arraysOf(baseBuffer.get());
        if (!in || !in->Position.Pointer) return;
        blend(outPos, out.Position.Stride,
              static_cast<const u8*>(in->Position.Pointer) + static_cast<size_t>(first) * in->Position.Stride,
              in->Position.Stride, count, 1.f, false);
        if (outNrm && in->Normal.Pointer)
            blend(outNrm, out.Normal.Stride,
                  static_cast<const u8*>(in->Normal.Pointer) + static_cast<size_t>(first) * in->Normal.Stride,
                  in->Normal.Stride, count, 1.f, false);
    }
}

// Draws come from the output proxies, not from the base's own buffers.
boost::intrusive_ptr<scene::IMeshBuffer> CMorphingMesh::getMeshBuffer(u32 index) const
{
    return index < Buffers.size() ? Buffers[index].OutputBuffer : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CMorphingMesh::getMaterial(u32 index) const
{
    return index < Buffers.size() ? Buffers[index].Material : nullptr;
}

void CMorphingMesh::setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material)
{
    // A material set here goes to the base as well, so the base and the output keep the same
    // material.
    if (!Base || index >= Buffers.size()) return;
    Base->setMaterial(index, material);
    Buffers[index].Material = material;
}

const core::aabbox3df& CMorphingMesh::getBoundingBox() const
{
    // The box is the base's, not that of the blended shape.
    return Base ? Base->getBoundingBox() : EmptyBox;
}
} // namespace collada
} // namespace ostrel
