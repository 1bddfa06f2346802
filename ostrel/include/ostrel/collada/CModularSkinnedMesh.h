#pragma once
// A skinned mesh assembled from interchangeable parts: a modular-skin instance lists categories, each
// with alternative modules (skin controllers), and the mesh holds one slot per category with at most
// one module. Modules skinned on the processor that share an equal material are merged into one mesh
// buffer (one vertex block, one index list, one draw); a module skinned by its shader draws through
// its own buffer.
//
// Modular-skin instance record (36 bytes): the 24-byte instance head, 24/28 categories (16 bytes each:
// 0 name, 4 name of the default module, 8/12 modules: controller instances of 24 bytes whose url,
// "#" then the controller id, is the module's name), 32 a further slot count.
#include "ostrel/collada/CRootSceneNode.h"
#include "ostrel/collada/ISkinnedMesh.h"
#include "ostrel/scene/CMesh.h"
#include <memory>
#include <vector>

namespace ostrel
{
namespace collada
{
class CModularSkinnedMesh : public ISkinnedMesh
{
public:
    enum E_ALLOCATION_MODE
    {
        EAM_GROW = 0,
        EAM_EXACT = 1,
        EAM_FIXED_MAXIMUM = 2
    };
    enum : u32
    {
        // Slots past the categories can hold nothing; a file's further count is bounded.
        MaxFurtherSlots = 256,
        // Merged indices are 16 bits: a module that would take a buffer past this starts a new one.
        MaxMergedVertices = 65536
    };
    struct SModule
    {
        s32 Index = -1;
        boost::intrusive_ptr<ISkinnedMesh> Mesh;
    };
    struct SModularBuffer
    {
        boost::intrusive_ptr<scene::CMeshBufferRef> MeshBuffer;
        boost::intrusive_ptr<video::CMaterial> Material;
        std::vector<u32> Slots;
        std::unique_ptr<u8[]> Block;
        u32 BlockSize = 0;
        bool OwnBuffer = true;
        u32 VertexCount = 0;
    };

    // The factory passes mode -1 and perFrameBuffers true; the driver is not used.
    CModularSkinnedMesh(const CColladaDatabase& database, const res::Ref& instance, CRootSceneNode* root,
                        s32 mode, bool perFrameBuffers, video::IVideoDriver* driver);
    ~CModularSkinnedMesh() override;

    u32 getCategoryCount() const;
    const char* getCategoryName(u32 category) const;
    u32 getCategoryModuleCount(u32 category) const;
    const char* getModuleName(u32 category, u32 module) const;
    // The module of that name: its index within its category (categories and modules searched in
    // order), -1 when none.
    s32 getModuleId(const char* name) const;
    s32 getCurrentModuleId(u32 slot) const { return slot < Slots.size() ? Slots[slot].Index : -1; }
    u32 getSlotCount() const { return static_cast<u32>(Slots.size()); }
    const SModule& getSlot(u32 slot) const { return Slots[slot]; }
    const SModularBuffer& getBuffer(u32 index) const { return Buffers[index]; }

    // 0, or updateBuffer's result when asked to rebuild.
    s32 setModuleCount(u32 count, bool rebuild);
    s32 setCategoryModule(u32 slot, s32 module, bool rebuild);
    // Rebuilds the buffers: 0 on success, 1 when a vertex block could not be had, 2 when one would
    // pass its recorded maximum.
    s32 updateBuffer(bool perFrameBuffers);

    boost::intrusive_ptr<scene::IMesh> clone() const override { return nullptr; }
    u32 getMeshBufferCount() const override { return static_cast<u32>(Buffers.size()); }
    boost::intrusive_ptr<scene::IMeshBuffer> getMeshBuffer(u32 index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const override;
    void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material) override;
    const core::aabbox3df& getBoundingBox() const override;
    E_TYPE getType() const override { return ET_MODULAR_SKINNED; }
    void onAnimate(u32 timeMs) override;
    u32 onPrepareBufferForRendering(E_PREPARE_BUFFER_STEP step, video::IVideoDriver* driver,
                                    u32 index) override;
    void skin(u32 index) override;
    bool needOutputBuffer() override { return true; }
    void setIsSkinningEnabled(bool on) override;

private:
    res::Ref category(u32 index) const;
    res::Ref moduleInstance(u32 category, u32 module) const;

    res::Ref Instance;
    CRootLink Root;
    std::vector<SModule> Slots;
    std::vector<SModularBuffer> Buffers;
    u32 AllocationMode;
    mutable core::aabbox3df Box;
    mutable bool BoxStale;
};
} // namespace collada
} // namespace ostrel
