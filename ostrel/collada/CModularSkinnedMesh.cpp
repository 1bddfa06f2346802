/*
 * Assembles a skinned character from interchangeable modules: each slot holds one skin controller
 * chosen from a category of the instance record, and updateBuffer groups the slots into draw
 * buffers. Modules skinned on the processor that have equal materials are merged into one zeroed
 * block that holds their copied vertex components and rebased 16-bit indices. Every other module
 * is drawn through its own first buffer. At draw time onPrepareBufferForRendering hands each
 * merged buffer to requestOutput, and skin points every module of that buffer at its own run of
 * the merged arrays in turn. The scene node stores each category's module as an enum attribute and
 * rebuilds the buffers when the attribute is read back.
 */
#include "ostrel/collada/CModularSkinnedMesh.h"
#include "MeshOutput.h"
#include "ostrel/IDevice.h"
#include "ostrel/collada/CModularSkinnedMeshSceneNode.h"
#include "ostrel/collada/CResFileManager.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstring>
#include <new>
#include <string>

namespace ostrel
{
namespace collada
{
using namespace mesh_output;

namespace
{
// Byte offsets into the instance record (the category array and the count of extra slots) and the
// sizes of a category record and a module record. A category keeps its module array at its offset
// 8 and the name of its default module at offset 4.
enum : u32
{
    InstanceCategories = 24,
    InstanceFurther = 32,
    CategoryRecordSize = 16,
    ModuleRecordSize = 24
};

// Two materials match only when both are null, or when both agree on the technique hash, the pass
// count, each pass's shader, the raw bytes of each pass's render state, and finally their
// parameters. Only matching materials let modules share one merged buffer.
bool sameMaterial(const video::CMaterial* a, const video::CMaterial* b)
{
    if (!a || !b) return a == b;
    if (a->getUpdatedHashCode(a->getTechnique()) != b->getUpdatedHashCode(b->getTechnique())) return false;
    const video::STechnique& ta = a->getTechniqueRef();
    const video::STechnique& tb = b->getTechniqueRef();
    if (ta.PassCount != tb.PassCount) return false;
    for (u32 p = 0; p < ta.PassCount; ++p)
        if (ta.Passes[p].Shader != tb.Passes[p].Shader ||
            std::memcmp(&ta.Passes[p].RenderState, &tb.Passes[p].RenderState,
                        sizeof(video::detail::renderpass::SRenderState)) != 0)
            return false;
    return a->areParametersEqual(ta.PassCount, *b);
}

// The components merged besides position and normal, in layout order, with their bytes per vertex and
// the value type they must have to be copied as that many bytes.
struct SMergedComponent
{
    video::S3DVertexComponentArrays::SComponent video::S3DVertexComponentArrays::*Member;
    u32 Set;
    u32 Bytes;
    u32 Type;
};

// Maps a merged-component index to its member: 0 and 1 are the two texture-coordinate sets, 2 is
// the colour, and 3 or any larger index falls to ExtraA.
video::S3DVertexComponentArrays::SComponent& component(video::S3DVertexComponentArrays& a, u32 k)
{
    switch (k)
    {
    case 0:
        return a.TexCoord[0];
    case 1:
        return a.TexCoord[1];
    case 2:
        return a.Color;
    default:
        return a.ExtraA;
    }
}
// Per component index: two floats (8 bytes) for each texture set, and four unsigned bytes (4
// bytes) for the colour and for ExtraA.
const u32 ComponentBytes[4] = {8, 8, 4, 4};
const u32 ComponentTypes[4] = {video::EVAT_FLOAT, video::EVAT_FLOAT, video::EVAT_UBYTE, video::EVAT_UBYTE};

// Whether a module's component can be copied as whole values of the merged layout.
bool copiable(const video::S3DVertexComponentArrays::SComponent& c, u32 k)
{
    // A component stored with any other value type is left out of the merged layout rather than
    // converted.
    return c.Pointer && c.Type == ComponentTypes[k];
}
} // namespace

// Mode 0 selects exact allocation and any other value selects growing allocation. The box starts
// as the cube from -1 to 1 and is marked stale, so the first query builds it from the modules.
CModularSkinnedMesh::CModularSkinnedMesh(const CColladaDatabase& database, const res::Ref& instance,
                                         CRootSceneNode* root, s32 mode, bool perFrameBuffers,
                                         video::IVideoDriver*)
    : ISkinnedMesh(database, ""), Instance(instance), Root(root),
      AllocationMode(mode == 0 ? EAM_EXACT : EAM_GROW), Box(-1, -1, -1, 1, 1, 1), BoxStale(true)
{
    // There is one slot per category plus the instance's extra slots, capped at MaxFurtherSlots.
    // No rebuild is asked for here because updateBuffer runs once at the end.
    const u32 further = instance.u32At(InstanceFurther);
    setModuleCount(getCategoryCount() + (further < MaxFurtherSlots ? further : MaxFurtherSlots), false);
    for (u32 slot = 0; slot < Slots.size(); ++slot)
    {
        // Only a slot with a category has a default module.
        const char* name = category(slot).textAt(4);
        // The default module is looked up by name across all categories, and setCategoryModule
        // then reads that index within this slot's own category.
        setCategoryModule(slot, name ? getModuleId(name) : -1, false);
    }
    updateBuffer(perFrameBuffers);
}

CModularSkinnedMesh::~CModularSkinnedMesh() {}

res::Ref CModularSkinnedMesh::category(u32 index) const
{
    // An index past the category array yields an empty reference, which the name and count getters
    // below then read from.
    return index < getCategoryCount()
               ? Instance.arrayAt(InstanceCategories).element(index, CategoryRecordSize)
               : res::Ref();
}

res::Ref CModularSkinnedMesh::moduleInstance(u32 categoryIndex, u32 module) const
{
    const res::Ref c = category(categoryIndex);
    // Module records are 24 bytes each, starting at the category's offset 8. An index at or past
    // their count gives an empty reference, which setCategoryModule treats as no module.
    return module < c.countAt(8, ModuleRecordSize) ? c.arrayAt(8).element(module, ModuleRecordSize)
                                                   : res::Ref();
}

u32 CModularSkinnedMesh::getCategoryCount() const
{
    return Instance.countAt(InstanceCategories, CategoryRecordSize);
}

const char* CModularSkinnedMesh::getCategoryName(u32 index) const
{
    return category(index).textAt(0);
}

u32 CModularSkinnedMesh::getCategoryModuleCount(u32 index) const
{
    return category(index).countAt(8, ModuleRecordSize);
}

const char* CModularSkinnedMesh::getModuleName(u32 categoryIndex, u32 module) const
{
    return moduleInstance(categoryIndex, module).textAt(4);
}

// Categories are scanned in order, and the result is the module's index within the first category
// that holds a module of that name. The category itself is not returned, and null or an unknown
// name gives -1.
s32 CModularSkinnedMesh::getModuleId(const char* name) const
{
    if (!name) return -1;
    const u32 categories = getCategoryCount();
    for (u32 c = 0; c < categories; ++c)
    {
        const u32 modules = getCategoryModuleCount(c);
        for (u32 m = 0; m < modules; ++m)
        {
            const char* module = getModuleName(c, m);
            if (module && std::strcmp(module, name) == 0) return static_cast<s32>(m);
        }
    }
    return -1;
}

s32 CModularSkinnedMesh::setModuleCount(u32 count, bool rebuild)
{
    // Growing only appends empty slots, which updateBuffer skips anyway. A rebuild is therefore
    // asked for only when slots were removed, so that their modules leave the merged buffers.
    const bool shrank = count < Slots.size();
    Slots.resize(count);
    BoxStale = true;
    // The rebuild leaves positions and normals out of the block only while no buffer has been
    // prepared. The result is updateBuffer's code, or 0 when nothing is rebuilt.
    return rebuild && shrank ? updateBuffer(!BuffersPrepared) : 0;
}

s32 CModularSkinnedMesh::setCategoryModule(u32 slot, s32 module, bool rebuild)
{
    // Choosing the module already in place, or a slot past the end, changes nothing and rebuilds
    // nothing.
    if (slot >= Slots.size() || Slots[slot].Index == module) return 0;
    // The slot is emptied first, so if the index names no module or construction fails, the slot
    // ends up empty with index -1.
    Slots[slot].Mesh = nullptr;
    Slots[slot].Index = -1;
    BoxStale = true;
    // A module index from a file or a saved attribute must name a module of the slot's own category.
    const res::Ref instance = module >= 0 ? moduleInstance(slot, static_cast<u32>(module)) : res::Ref();
    if (instance)
    {
        CResFileManager* manager = CResFileManager::Inst;
        video::IVideoDriver* driver =
            manager && manager->getDevice() ? manager->getDevice()->getVideoDriver() : nullptr;
        // Each selection constructs a fresh controller from the module record. The driver comes
        // from the resource manager's device when there is one.
        boost::intrusive_ptr<IMesh> mesh = Database.constructController(driver, instance, Root.get(), true);
        // Only skins can be modules: a morph has no joints to share.
        if (ISkinnedMesh* skinned = dynamic_cast<ISkinnedMesh*>(mesh.get()))
        {
            Slots[slot].Mesh = skinned;
            Slots[slot].Index = module;
        }
    }
    return rebuild ? updateBuffer(!BuffersPrepared) : 0;
}

s32 CModularSkinnedMesh::updateBuffer(bool perFrameBuffers)
{
    // Buffers are regrouped from scratch on every call. Each module contributes only its first
    // mesh buffer and its first material.
    Buffers.clear();
    BoxStale = true;
    // Grouping: processor-skinned modules with equal materials share a buffer.
    for (u32 slot = 0; slot < Slots.size(); ++slot)
    {
        ISkinnedMesh* m = Slots[slot].Mesh.get();
        if (!m || m->getMeshBufferCount() == 0) continue;
        boost::intrusive_ptr<video::CMaterial> material = m->getMaterial(0);
        boost::intrusive_ptr<scene::IMeshBuffer> first = m->getMeshBuffer(0);
        const u32 vertices = first ? first->getVertexCount() : 0;
        const bool output = m->needOutputBuffer();
        bool placed = false;
        // First fit: a module that needs an output buffer joins the first owning buffer whose
        // material matches and whose vertex total stays within MaxMergedVertices. Any other
        // module, or one that finds no room, opens a buffer of its own.
        if (output)
            for (SModularBuffer& b : Buffers)
                if (b.OwnBuffer && sameMaterial(b.Material.get(), material.get()) &&
                    b.VertexCount + vertices <= MaxMergedVertices)
                {
                    b.Slots.push_back(slot);
                    b.VertexCount += vertices;
                    placed = true;
                    break;
                }
        if (placed) continue;
        Buffers.emplace_back();
        SModularBuffer& b = Buffers.back();
        b.Slots.push_back(slot);
        b.Material = material;
        // A buffer opened by a module that needs no output buffer never takes other modules, and
        // it is drawn through that module's own buffer.
        b.OwnBuffer = output;
        b.VertexCount = vertices;
    }

    for (SModularBuffer& b : Buffers)
    {
        // Only merged buffers get a block. The layout pass and the fill pass below walk the slots
        // in the same order, so vertex bases and index rebasing agree.
        if (!b.OwnBuffer) continue;
        // Layout: components the first time any module has them.
        bool normal = false, has[4] = {false, false, false, false};
        u32 vertexCount = 0, indexCount = 0;
        for (u32 slot : b.Slots)
        {
            boost::intrusive_ptr<scene::IMeshBuffer> mb = Slots[slot].Mesh->getMeshBuffer(0);
            video::S3DVertexComponentArrays* a = arraysOf(mb.get());
            if (!a) continue;
            vertexCount += mb->getVertexCount();
            indexCount += mb->getIndexCount();
            // Whether the module's source has normals (its output's may be off until drawing).
            scene::CMeshBufferProxy* proxy = dynamic_cast<scene::CMeshBufferProxy*>(mb.get());
            // A proxy's own arrays describe the output, so the source behind the proxy is asked
            // instead.
            boost::intrusive_ptr<scene::IMeshBuffer> src = proxy ? proxy->getSource() : mb;
            const video::S3DVertexComponentArrays* sa = arraysOf(src.get());
            if (sa && sa->Normal.Pointer) normal = true;
            for (u32 k = 0; k < 4; ++k)
                if (copiable(component(*a, k), k)) has[k] = true;
        }
        // With per-frame buffers the block holds only the copied components. Otherwise position
        // (12 bytes) comes first, then normal (12 bytes) if any module has normals. Example:
        // normals plus texture set 0 and colour give offsets 24 and 32 and a 36-byte vertex.
        u32 vertexSize = perFrameBuffers ? 0 : 12;
        if (normal && !perFrameBuffers) vertexSize += 12;
        u32 offsets[4] = {0, 0, 0, 0};
        for (u32 k = 0; k < 4; ++k)
            if (has[k])
            {
                offsets[k] = vertexSize;
                vertexSize += ComponentBytes[k];
            }
        // Vertex bytes are rounded up to a multiple of 4 ahead of the 16-bit indices that follow.
        // Example: 100 vertices of 36 bytes and 300 indices give 3600 + 600 = 4200 bytes.
        const u64 vertexBytes = (static_cast<u64>(vertexSize) * vertexCount + 3) & ~u64(3);
        const u64 size = vertexBytes + 2ull * indexCount;
        // In fixed-maximum mode, a block larger than the buffer's recorded size fails with 2 after
        // logging. A size above 0x7FFFFFFF or a failed allocation returns 1.
        if (AllocationMode == EAM_FIXED_MAXIMUM && b.BlockSize < size)
        {
            os::Printer::log(("failed to allocate buffer of size " + std::to_string(size) + " (max set to " +
                              std::to_string(b.BlockSize) + ")")
                                 .c_str(),
                             "updateBuffer", ELL_ERROR);
            return 2;
        }
        if (size > 0x7FFFFFFFu) return 1;
        b.Block.reset();
        b.BlockSize = 0;
        if (size)
        {
            // Zeroed, so that a component a module lacks reads as zeros, not as old memory.
            b.Block.reset(new (std::nothrow) u8[static_cast<size_t>(size)]());
            if (!b.Block) return 1;
            b.BlockSize = static_cast<u32>(size);
        }
        u8* block = b.Block.get();

        video::S3DVertexComponentArrays merged;
        // In the per-frame layout, Position has no pointer. A component that no module has gets a
        // null pointer but keeps the shared stride.
        merged.Position.set(video::EVAT_FLOAT, perFrameBuffers ? nullptr : block, vertexSize);
        merged.Normal.set(video::EVAT_FLOAT, normal && !perFrameBuffers ? block + 12 : nullptr, vertexSize);
        for (u32 k = 0; k < 4; ++k)
            component(merged, k).set(ComponentTypes[k], has[k] ? block + offsets[k] : nullptr, vertexSize);
        // The indices start right after the aligned vertex bytes, in the same block.
        u16* indices = reinterpret_cast<u16*>(block + vertexBytes);

        // Filling, module by module; positions and normals are skin's.
        u32 base = 0, indexAt = 0;
        for (u32 slot : b.Slots)
        {
            boost::intrusive_ptr<scene::IMeshBuffer> mb = Slots[slot].Mesh->getMeshBuffer(0);
            video::S3DVertexComponentArrays* a = arraysOf(mb.get());
            if (!a) continue;
            const u32 count = mb->getVertexCount();
            for (u32 k = 0; k < 4; ++k)
            {
                const video::S3DVertexComponentArrays::SComponent& c = component(*a, k);
                // Each vertex's bytes are read at the module's stride and written into the merged
                // slot. A module whose component has another type or no data leaves zeros there.
                if (!has[k] || !copiable(c, k)) continue;
                for (u32 v = 0; v < count; ++v)
                    std::memcpy(block + static_cast<size_t>(base + v) * vertexSize + offsets[k],
                                static_cast<const u8*>(c.Pointer) + static_cast<size_t>(v) * c.Stride,
                                ComponentBytes[k]);
            }
            const u16* own = static_cast<const u16*>(mb->getIndices());
            const u32 ownCount = mb->getIndexCount();
            for (u32 i = 0; i < ownCount && own; ++i)
                indices[indexAt + i] = static_cast<u16>(own[i] + base);
            indexAt += ownCount;
            base += count;
        }
        // The buffer object is created on a buffer's first build and rebound to the new block on
        // later builds.
        if (!b.MeshBuffer)
            b.MeshBuffer =
                new scene::CMeshBufferRef(merged, 0, vertexCount, indexCount ? indices : nullptr, indexCount);
        else
            b.MeshBuffer->setReferences(merged, 0, vertexCount, indexCount ? indices : nullptr, indexCount);
    }
    return 0;
}

boost::intrusive_ptr<scene::IMeshBuffer> CModularSkinnedMesh::getMeshBuffer(u32 index) const
{
    if (index >= Buffers.size()) return nullptr;
    const SModularBuffer& b = Buffers[index];
    // A merged buffer is drawn from its block. A single-module buffer hands out that module's
    // first buffer, or null if the module is gone.
    if (b.OwnBuffer) return b.MeshBuffer;
    const SModule& first = Slots[b.Slots.front()];
    return first.Mesh ? first.Mesh->getMeshBuffer(0) : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CModularSkinnedMesh::getMaterial(u32 index) const
{
    return index < Buffers.size() ? Buffers[index].Material : nullptr;
}

void CModularSkinnedMesh::setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (index < Buffers.size()) Buffers[index].Material = material;
}

void CModularSkinnedMesh::onAnimate(u32 timeMs)
{
    for (SModule& slot : Slots)
        if (slot.Mesh) slot.Mesh->onAnimate(timeMs);
    BoxStale = true;
}

const core::aabbox3df& CModularSkinnedMesh::getBoundingBox() const
{
    // The union stays cached until a module change, a rebuild or an animation marks it stale. With
    // no modules, the previous box is returned unchanged.
    if (!BoxStale) return Box;
    bool first = true;
    for (const SModule& slot : Slots)
    {
        if (!slot.Mesh) continue;
        const core::aabbox3df& b = slot.Mesh->getBoundingBox();
        if (first)
            Box = b;
        else
        {
            // Adding both corners of each module's box grows the union to cover that box.
            Box.addInternalPoint(b.MaxEdge);
            Box.addInternalPoint(b.MinEdge);
        }
        first = false;
    }
    BoxStale = false;
    return Box;
}

void CModularSkinnedMesh::setIsSkinningEnabled(bool on)
{
    // The call is ignored until a buffer has been prepared. After that it is passed to every
    // module and then recorded.
    if (!BuffersPrepared) return;
    for (SModule& slot : Slots)
        if (slot.Mesh) slot.Mesh->setIsSkinningEnabled(on);
    SkinningEnabled = on;
}

u32 CModularSkinnedMesh::onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                                     u32 index)
{
    // With skinning disabled, or with an index out of range, the buffer is only registered and not
    // processed.
    if (!SkinningEnabled || index >= Buffers.size()) return EPBA_REGISTER;
    SModularBuffer& b = Buffers[index];
    ISkinnedMesh* m = Slots[b.Slots.front()].Mesh.get();
    if (!m) return EPBA_REGISTER;
    if (!b.OwnBuffer)
    {
        // A single-module buffer is skinned by its own mesh when the rendering step arrives.
        if (step == EPBS_RENDERING) m->skin(0);
        return EPBA_REGISTER;
    }
    if (!b.MeshBuffer || !driver) return EPBA_REGISTER;
    scene::CMeshBufferRef& merged = *b.MeshBuffer;
    // The merged buffer goes to requestOutput. When bit 4 of the answer is set, the mesh counts as
    // prepared and its modules are skinned at once.
    const u32 answer =
        requestOutput(*driver, merged, *static_cast<video::S3DVertexComponentArrays*>(merged.getVertices()),
                      b.Material.get(), step);
    if (answer & 4)
    {
        BuffersPrepared = true;
        skin(index);
    }
    return answer;
}

void CModularSkinnedMesh::skin(u32 index)
{
    if (index >= Buffers.size()) return;
    SModularBuffer& b = Buffers[index];
    if (!b.OwnBuffer || !b.MeshBuffer) return;
    const video::S3DVertexComponentArrays& merged =
        *static_cast<const video::S3DVertexComponentArrays*>(b.MeshBuffer->getVertices());
    // skin writes each module's positions and normals into consecutive runs of the merged arrays,
    // in slot order, matching the order in which updateBuffer filled them.
    u8* position = static_cast<u8*>(merged.Position.Pointer);
    u8* normal = static_cast<u8*>(merged.Normal.Pointer);
    if (!position) return;
    for (u32 slot : b.Slots)
    {
        ISkinnedMesh* m = Slots[slot].Mesh.get();
        if (!m) continue;
        boost::intrusive_ptr<scene::IMeshBuffer> mb = m->getMeshBuffer(0);
        video::S3DVertexComponentArrays* a = arraysOf(mb.get());
        if (!a) continue;
        // Each module's position and normal arrays are redirected for one skin call and restored
        // after it, so the module's own buffer is left as it was.
        const video::S3DVertexComponentArrays::SComponent savedPosition = a->Position,
                                                          savedNormal = a->Normal;
        // The pointers are moved back by the module's first vertex index, so that its vertex s
        // lands at the start of its run. With s = 10 and a 36-byte stride, the pointer sits 360
        // bytes before the cursor.
        const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(mb->getVertexIndexStart());
        // The module skins straight into the merged block.
        a->Position.Pointer = position - s * merged.Position.Stride;
        a->Position.Stride = merged.Position.Stride;
        a->Normal.Pointer = normal ? normal - s * merged.Normal.Stride : nullptr;
        a->Normal.Stride = merged.Normal.Stride;
        m->skin(0);
        // The cursor advances by the module's vertex count. Normals advance only when the merged
        // layout has them.
        position += static_cast<size_t>(mb->getVertexCount()) * merged.Position.Stride;
        if (normal) normal += static_cast<size_t>(mb->getVertexCount()) * merged.Normal.Stride;
        a->Position = savedPosition;
        a->Normal = savedNormal;
    }
}

// The node

const char* const CModularSkinnedMeshSceneNode::NotUsed = "not used (-1)";

// Each named category becomes an enum attribute named after it. The enum lists the category's
// module names (empty text for an unnamed one), then NotUsed, then a null terminator. A negative
// current index selects NotUsed.
void CModularSkinnedMeshSceneNode::serializeAttributes(io::IAttributes* out,
                                                       io::SAttributeReadWriteOptions* options) const
{
    scene::ISceneNode::serializeAttributes(out, options);
    CModularSkinnedMesh* mesh =
        dynamic_cast<CModularSkinnedMesh*>(const_cast<CModularSkinnedMeshSceneNode*>(this)->getMesh().get());
    if (!out || !mesh) return;
    for (u32 c = 0; c < mesh->getCategoryCount(); ++c)
    {
        const char* name = mesh->getCategoryName(c);
        if (!name) continue;
        std::vector<const char*> literals;
        for (u32 m = 0; m < mesh->getCategoryModuleCount(c); ++m)
        {
            const char* module = mesh->getModuleName(c, m);
            literals.push_back(module ? module : "");
        }
        literals.push_back(NotUsed);
        literals.push_back(nullptr);
        const s32 current = mesh->getCurrentModuleId(c);
        out->addEnum(name, current >= 0 ? literals[static_cast<size_t>(current)] : NotUsed, literals.data());
    }
}

void CModularSkinnedMeshSceneNode::deserializeAttributes(io::IAttributes* in,
                                                         io::SAttributeReadWriteOptions* options)
{
    scene::ISceneNode::deserializeAttributes(in, options);
    CModularSkinnedMesh* mesh = dynamic_cast<CModularSkinnedMesh*>(getMesh().get());
    if (!in || !mesh) return;
    for (u32 c = 0; c < mesh->getCategoryCount(); ++c)
    {
        const char* name = mesh->getCategoryName(c);
        if (!name) continue;
        // The stored literal is mapped back by name. A name that no module carries gives -1 and
        // empties the slot, and every change rebuilds the buffers.
        mesh->setCategoryModule(c, mesh->getModuleId(in->getEnum(name)), true);
    }
}
} // namespace collada
} // namespace ostrel
