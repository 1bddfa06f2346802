/*
 * Reads and checks a skin controller record, then skins the mesh built from the record's source
 * through one of four techniques chosen per buffer. `SSkin::read` checks the joints, the inverse
 * bind matrices, the bones per vertex, the influences and the joint boxes against the file. On any
 * failure it logs the reason, and the mesh stays invalid, so every entry point returns early.
 * After construction, `init` sets up the source and each buffer's technique. Each frame,
 * `onAnimate` marks the palettes stale, and rendering preparation goes to the source and then,
 * while skinning is on, to the buffer's technique.
 */
#include "ostrel/collada/CSkinnedMesh.h"
#include "MeshOutput.h"
#include "ostrel/os/Printer.h"
#include "ostrel/scene/CMesh.h"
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
void refuse(const char* name, const std::string& why)
{
    // Every refusal is logged as an error, prefixed "Skin refused: ", with the skin's name or an
    // empty one.
    os::Printer::log((std::string("Skin refused: ") + why).c_str(), name ? name : "", ELL_ERROR);
}

core::matrix4 readMatrix(const res::Ref& at)
{
    core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
    // Sixteen floats at 4-byte steps, 64 bytes in all, placed in the order of the matrix's own
    // indexing.
    for (u32 i = 0; i < 16; ++i)
        m[i] = at.f32At(4 * i);
    // Cleared so that later products never assume the read matrix is the identity.
    m.setDefinitelyIdentityMatrix(false);
    return m;
}
} // namespace

f32 SSkin::weight(u32 v, u32 k) const
{
    f32 w;
    // Each influence entry is `InfluenceStride` bytes long, and its weights begin 4 bytes in. With
    // 4 bones the stride is 20, so weight 2 of vertex 3 lies at 3*20+4+8 = 72. `memcpy` reads it
    // without needing alignment.
    std::memcpy(&w, Influences + static_cast<size_t>(v) * InfluenceStride + 4 + 4 * k, sizeof(w));
    return w;
}

bool SSkin::read(const res::Ref& record, const char* name)
{
    // All fixed fields below are read only after the whole record is known to lie in the file.
    if (!record.has(0, RecordSize))
    {
        refuse(name, "the skin record lies outside the file");
        return false;
    }
    SourceUrl = record.textAt(0);
    BindShape = readMatrix(record.at(4));
    // The identity flag follows the 64-byte matrix that starts at offset 4.
    BindShape.setDefinitelyIdentityMatrix(record.u32At(68) != 0);
    const u32 joints = record.u32At(72);
    // The joint-name array holds 4-byte entries, and its count in the file must equal the declared
    // joint count.
    if (joints > MaxJoints || record.countAt(72, 4) != joints)
    {
        refuse(name, std::to_string(joints) + " joints, where a skin has at most 256 inside the file");
        return false;
    }
    // The inverse bind matrices are 64 bytes each, and both the counted and the declared lengths
    // must equal the joint count.
    if (record.countAt(80, 64) != joints || record.u32At(80) != joints)
    {
        refuse(name, "the inverse bind matrices do not match the " + std::to_string(joints) + " joints");
        return false;
    }
    Joints.resize(joints);
    InverseBind.resize(joints);
    for (u32 i = 0; i < joints; ++i)
    {
        Joints[i] = record.arrayAt(72).textAt(4 * i);
        InverseBind[i] = readMatrix(record.arrayAt(80).element(i, 64));
    }
    const u32 bones = record.u32At(96);
    if (bones < 1 || bones > MaxBonesPerVertex)
    {
        refuse(name, std::to_string(bones) + " bones per vertex, where 1 to 4 are possible");
        return false;
    }
    BonesPerVertex = static_cast<u8>(bones);
    // One 4-byte slot ahead of the weights, plus one per bone. For example, 2 bones give 12 bytes
    // per vertex.
    InfluenceStride = (bones + 1) * 4;
    InfluenceCount = record.countAt(88, InfluenceStride);
    // A declared influence count that the file cannot hold is refused.
    if (InfluenceCount != record.u32At(88))
    {
        refuse(name, "the influences do not lie inside the file");
        return false;
    }
    const res::Ref influences = record.arrayAt(88);
    // The influences are read in place, so they live only as long as the file data; an empty array
    // leaves the pointer null.
    Influences = InfluenceCount ? influences.file->data() + influences.offset : nullptr;
    for (u32 v = 0; v < InfluenceCount; ++v)
        for (u32 k = 0; k < bones; ++k)
            if (joint(v, k) >= joints && weight(v, k) != 0.f)
            {
                refuse(name, "vertex " + std::to_string(v) + " names joint " + std::to_string(joint(v, k)) +
                                 " of " + std::to_string(joints));
                return false;
            }
    const u32 boxes = record.countAt(100, 24);
    // Joint boxes are optional, but when present there is one 24-byte box (six floats) per joint.
    if (boxes != record.u32At(100) || (boxes != 0 && boxes != joints))
    {
        refuse(name, "the joint boxes do not match the " + std::to_string(joints) + " joints");
        return false;
    }
    JointBoxes.resize(boxes);
    for (u32 i = 0; i < boxes; ++i)
    {
        const res::Ref b = record.arrayAt(100).element(i, 24);
        JointBoxes[i] =
            core::aabbox3df(b.f32At(0), b.f32At(4), b.f32At(8), b.f32At(12), b.f32At(16), b.f32At(20));
    }
    return true;
}

CSkinnedMesh::CSkinnedMesh(const CColladaDatabase& database, const res::Ref& controller, CRootSceneNode* root)
    : ISkinnedMesh(database, controller.textAt(4)), Valid(false), SourceNeedsRelease(false),
      Box(-1, -1, -1, 1, 1, 1), AttachedNode(nullptr), Root(root)
{
    // A refused record returns before any technique exists, leaving `Valid` false.
    if (!Skin.read(controller.refAt(8), UID)) return;
    instanciateMesh(root);
    // Buffers that are still missing are skipped here: they are checked again after `init`.
    Valid = checkSource(false);
    // Each technique keeps the address of `AttachedNode`, so it sees a node attached later.
    scene::ISceneNode* const* attached = &AttachedNode;
    // The order is the order of preference: `reverifySkinTechnique` takes the first available
    // technique, and the software technique is last so it can serve as the fallback.
    Techniques.emplace_back(new detail::CColladaHardwareTextureSkinTechnique(&Skin, &Cache, attached));
    Techniques.emplace_back(new detail::CColladaHardwareMatrixSkinTechnique(&Skin, &Cache, attached));
    Techniques.emplace_back(new detail::CColladaHardwareQuatSkinTechnique(&Skin, &Cache, attached));
    Techniques.emplace_back(new detail::CColladaSoftwareSkinTechnique(&Skin, &Cache, attached));
}

CSkinnedMesh::~CSkinnedMesh()
{
    // A skin still waiting for its scene leaves the root's list instead of dangling in it.
    if (Root && !AttachedNode) Root->removeSkin(this);
}

void CSkinnedMesh::instanciateMesh(CRootSceneNode* root)
{
    Source = Database.constructSourceMesh(Skin.SourceUrl, root);
    if (Source) Box = Source->getBoundingBox();
    // With no source, `Buffers` stays empty, and `checkSource` refuses the skin.
    Buffers.resize(Source ? Source->getMeshBufferCount() : 0);
}

bool CSkinnedMesh::checkSource(bool initialised)
{
    if (!Source)
    {
        refuse(UID, std::string("the source ") + (Skin.SourceUrl ? Skin.SourceUrl : "(none)") +
                        " names no geometry or controller");
        return false;
    }
    // Every vertex a buffer draws is read with its influences, as floats.
    for (u32 i = 0; i < Buffers.size(); ++i)
    {
        boost::intrusive_ptr<scene::IMeshBuffer> buffer = Source->getMeshBuffer(i);
        // A controller's buffers are made by its init, which comes before this mesh's.
        if (!buffer && !initialised) continue;
        const video::S3DVertexComponentArrays* arrays = arraysOf(buffer.get());
        if (!arrays)
        {
            refuse(UID, "buffer " + std::to_string(i) + " of the source has no vertex arrays");
            return false;
        }
        // Every vertex index a buffer draws needs an influence entry. For example, a buffer ending
        // at 100 with 90 influences is refused.
        if (buffer->getVertexIndexEnd() > Skin.InfluenceCount)
        {
            refuse(UID, "buffer " + std::to_string(i) + " draws vertices up to " +
                            std::to_string(buffer->getVertexIndexEnd()) + " but the skin has " +
                            std::to_string(Skin.InfluenceCount) + " influences");
            return false;
        }
        // An empty vertex range draws nothing, so its formats are not checked.
        if (buffer->getVertexIndexEnd() > buffer->getVertexIndexStart() && !floatPositionsAndNormals(*arrays))
        {
            refuse(UID, "buffer " + std::to_string(i) + " of the source has quantised positions or normals");
            return false;
        }
    }
    return true;
}

void CSkinnedMesh::attach(scene::ISceneNode* node)
{
    AttachedNode = node;
    // A new node invalidates everything cached for the old one.
    Cache.Stale = SSkinCache::ES_ALL;
}

void CSkinnedMesh::reverifySkinTechnique(SBuffer& record)
{
    if (!record.Material)
    {
        // A buffer the instance gave no material can only be skinned on the processor.
        if (!record.Technique) record.Technique = Techniques.back().get();
        return;
    }
    const u8 technique = record.Material->getTechnique();
    // The material's technique is checked again only when it has changed since the last check.
    // When no technique accepts it, the record keeps whatever technique it had before.
    if (record.Technique && technique == record.CheckedTechnique) return;
    record.CheckedTechnique = technique;
    const video::STechnique& current = record.Material->getTechniqueRef();
    for (const std::unique_ptr<detail::IColladaSkinTechnique>& t : Techniques)
        if (t->checkAvailability(current))
        {
            record.Technique = t.get();
            return;
        }
}

detail::IColladaSkinTechnique* CSkinnedMesh::getTechnique(u32 index)
{
    if (!Valid || index >= Buffers.size()) return nullptr;
    reverifySkinTechnique(Buffers[index]);
    return Buffers[index].Technique;
}

void CSkinnedMesh::init(video::IVideoDriver* driver, bool perFrameBuffers)
{
    if (!Valid) return;
    Source->init(driver, perFrameBuffers);
    Valid = checkSource(true);
    if (!Valid) return;
    bool resident = BuffersPrepared;
    for (u32 i = 0; i < Buffers.size(); ++i)
    {
        reverifySkinTechnique(Buffers[i]);
        boost::intrusive_ptr<scene::IMeshBuffer> source = Source->getMeshBuffer(i);
        // `init` is called before the `||`, so every buffer is initialised even after an earlier
        // one has made the buffers resident.
        resident = Buffers[i].Technique->init(Buffers[i], source.get(), driver, perFrameBuffers) || resident;
    }
    BuffersPrepared = resident;
}

void CSkinnedMesh::setTransform(video::IVideoDriver* driver, const core::matrix4& matrix)
{
    if (!driver) return;
    // With skinning off and nothing prepared, the world transform carries the bind shape matrix as
    // well; otherwise it is the identity.
    if (!SkinningEnabled && !BuffersPrepared)
        driver->setTransform(video::ETS_WORLD, detail::affineProduct(matrix, Skin.BindShape));
    else
        driver->setTransform(video::ETS_WORLD, core::matrix4());
}

void CSkinnedMesh::onAnimate(u32 timeMs)
{
    if (!Valid) return;
    Source->onAnimate(timeMs);
    // Marks the palettes stale after the source has moved, so the next skin pass rebuilds them.
    Cache.Stale |= SSkinCache::ES_PALETTES;
}

u32 CSkinnedMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                              u32 index)
{
    if (!Valid || index >= Buffers.size()) return EPBA_REGISTER;
    u32 answer = Source->onPrepareBufferForRendering(step, driver, index);
    // The source's release is remembered only at the rendering step, when its answer has the bit
    // of value 4 set; `releaseProcessBuffer` consumes the flag once.
    SourceNeedsRelease = step == EPBS_RENDERING && (answer & 4);
    if (SkinningEnabled)
    {
        SBuffer& record = Buffers[index];
        reverifySkinTechnique(record);
        boost::intrusive_ptr<scene::IMeshBuffer> source = Source->getMeshBuffer(index);
        // While skinning is on, the technique's answer replaces the source's answer.
        answer = record.Technique->onPrepareBufferForRendering(step, driver, record, source.get());
    }
    return answer;
}

void CSkinnedMesh::releaseProcessBuffer(video::IVideoDriver* driver, u32 index)
{
    if (!Valid || index >= Buffers.size()) return;
    if (SourceNeedsRelease)
    {
        Source->releaseProcessBuffer(driver, index);
        SourceNeedsRelease = false;
    }
    if (SkinningEnabled) ISkinnedMesh::releaseProcessBuffer(driver, index);
}

void CSkinnedMesh::setIsSkinningEnabled(bool on)
{
    if (!Valid) return;
    if (!SkinningEnabled && on) Cache.Stale |= SSkinCache::ES_PALETTES;
    // Output arrays are switched only while no buffers are prepared.
    if (!BuffersPrepared)
        for (u32 i = 0; i < Buffers.size(); ++i)
        {
            SBuffer& record = Buffers[i];
            reverifySkinTechnique(record);
            if (!record.Technique->needOutputBuffer() || !record.OutputBuffer) continue;
            video::S3DVertexComponentArrays& out = record.OutputBuffer->getArrays();
            if (on)
            {
                // Skinning on clears the position and normal pointers, so the technique has to
                // provide them.
                out.Position.Pointer = nullptr;
                out.Normal.Pointer = nullptr;
                continue;
            }
            // Skinning off draws the bind pose of the source.
            boost::intrusive_ptr<scene::IMeshBuffer> source = Source->getMeshBuffer(i);
            if (const video::S3DVertexComponentArrays* in = arraysOf(source.get()))
            {
                out.Position.Pointer = in->Position.Pointer;
                out.Position.Stride = in->Position.Stride;
                out.Normal.Pointer = in->Normal.Pointer;
                out.Normal.Stride = in->Normal.Stride;
            }
        }
    SkinningEnabled = on;
}

void CSkinnedMesh::skin(u32 index)
{
    if (!Valid || index >= Buffers.size()) return;
    SBuffer& record = Buffers[index];
    reverifySkinTechnique(record);
    boost::intrusive_ptr<scene::IMeshBuffer> source = Source->getMeshBuffer(index);
    record.Technique->skin(record, source.get());
}

bool CSkinnedMesh::needOutputBuffer()
{
    if (!Valid) return false;
    for (SBuffer& record : Buffers)
    {
        reverifySkinTechnique(record);
        if (record.Technique->needOutputBuffer()) return true;
    }
    return false;
}

const core::aabbox3df& CSkinnedMesh::getBoundingBox() const
{
    // `Box` is refreshed from the first technique only when bit 1 of its dirty state is set.
    if (Valid && !Techniques.empty() && (Techniques.front()->isDirty() & 1))
        Box = Techniques.front()->computeBoundingBox();
    return Box;
}

boost::intrusive_ptr<scene::IMeshBuffer> CSkinnedMesh::getMeshBuffer(u32 index) const
{
    return index < Buffers.size() ? Buffers[index].OutputBuffer : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CSkinnedMesh::getMaterial(u32 index) const
{
    return index < Buffers.size() ? Buffers[index].Material : nullptr;
}

void CSkinnedMesh::setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (index >= Buffers.size()) return;
    Buffers[index].Material = material;
    Buffers[index].CheckedTechnique = 255;
    // With the technique cleared, the next `reverifySkinTechnique` chooses again for the new
    // material.
    Buffers[index].Technique = nullptr;
    if (Source) Source->setMaterial(index, material);
}

void ISkinnedMesh::releaseProcessBuffer(video::IVideoDriver* driver, u32 index)
{
    const bool wasOn = SkinningEnabled;
    // Skinning is switched on through the virtual setter for the release, then restored
    // afterwards, so the caller's setting is unchanged.
    if (!wasOn) setIsSkinningEnabled(true);
    boost::intrusive_ptr<scene::IMeshBuffer> buffer = getMeshBuffer(index);
    if (buffer && buffer->getVertexType() == video::EVT_COMPONENT_ARRAYS)
    {
        releaseOutput(driver, *static_cast<video::S3DVertexComponentArrays*>(buffer->getVertices()),
                      buffer->getVertexIndexStart());
    }
    BuffersPrepared = false;
    if (!wasOn) setIsSkinningEnabled(false);
}

void ISkinnedMesh::setTransform(video::IVideoDriver* driver, const core::matrix4& matrix)
{
    if (!driver) return;
    // This base version has no bind shape, so it passes the matrix through as it is.
    driver->setTransform(video::ETS_WORLD, !SkinningEnabled && !BuffersPrepared ? matrix : core::matrix4());
}
} // namespace collada
} // namespace ostrel
