#pragma once
// The four ways a skinned mesh skins a mesh buffer: three hand the joints to the material's shader (as
// a matrix palette, dual quaternions or a bone texture), one deforms the vertices on the processor into
// a vertex output buffer. The four of one mesh share its cache, so each palette is computed once after
// the joints moved, however many buffers use it.
#include "ostrel/collada/SSkin.h"
#include <map>

namespace ostrel
{
namespace video
{
class IVideoDriver;
struct STechnique;
} // namespace video
namespace scene
{
class ISceneNode;
}
namespace collada
{
namespace detail
{
class IColladaSkinTechnique
{
public:
    // `attached` is the mesh's attached-node field, so a later attach is seen.
    IColladaSkinTechnique(const SSkin* skin, SSkinCache* cache, scene::ISceneNode* const* attached)
        : Skin(skin), Cache(cache), Attached(attached)
    {
    }
    virtual ~IColladaSkinTechnique() {}

    // World box of the joints (their boxes when the skin has them, else their positions).
    virtual core::aabbox3df computeBoundingBox();
    virtual bool needOutputBuffer() const = 0;
    virtual void prepareCache() = 0;
    // Makes the record's output buffer; true when output memory is kept with the buffer.
    virtual bool init(SBuffer& record, scene::IMeshBuffer* source, video::IVideoDriver* driver,
                      bool perFrameBuffers) = 0;
    virtual void skin(SBuffer& record, scene::IMeshBuffer* source) = 0;
    virtual bool checkAvailability(const video::STechnique& technique) const = 0;
    // Bit 0: its palette is stale; bit 1: the joint pointers are stale.
    virtual u32 isDirty() const = 0;
    virtual u32 onPrepareBufferForRendering(u32 step, video::IVideoDriver* driver, SBuffer& record,
                                            scene::IMeshBuffer* source) = 0;

    // The proxy over the source buffer that the record draws (made on first use).
    static scene::CMeshBufferProxy* initProxyBuffer(scene::IMeshBuffer* source, SBuffer& record);

protected:
    void preparePtrCache();
    // The skinning matrices (joint x inverse bind x bind shape) when stale bit 0 is set.
    void prepareMatrixPalette();
    // Joint i's absolute transformation; the identity for a joint without a node.
    const core::matrix4& jointMatrix(u32 i) const;
    // Joint i's skinning matrix: joint x inverse bind x bind shape.
    core::matrix4 skinningMatrix(u32 i) const;
    u32 dirtyBits(u32 paletteBit) const;

    const SSkin* Skin;
    SSkinCache* Cache;
    scene::ISceneNode* const* Attached;
};

class CColladaSoftwareSkinTechnique : public IColladaSkinTechnique
{
public:
    using IColladaSkinTechnique::IColladaSkinTechnique;
    bool needOutputBuffer() const override { return true; }
    void prepareCache() override { prepareMatrixPalette(); }
    bool init(SBuffer& record, scene::IMeshBuffer* source, video::IVideoDriver* driver,
              bool perFrameBuffers) override;
    void skin(SBuffer& record, scene::IMeshBuffer* source) override;
    bool checkAvailability(const video::STechnique&) const override { return true; }
    u32 isDirty() const override { return dirtyBits(SSkinCache::ES_MATRICES); }
    u32 onPrepareBufferForRendering(u32 step, video::IVideoDriver* driver, SBuffer& record,
                                    scene::IMeshBuffer* source) override;
};

// What the shader techniques share: bone components pointed at the influences, parameter ids per
// material hash code, the weight mask.
class CColladaHardwareSkinTechnique : public IColladaSkinTechnique
{
public:
    using IColladaSkinTechnique::IColladaSkinTechnique;
    bool needOutputBuffer() const override { return false; }
    bool init(SBuffer& record, scene::IMeshBuffer* source, video::IVideoDriver* driver,
              bool perFrameBuffers) override;
    u32 onPrepareBufferForRendering(u32 step, video::IVideoDriver* driver, SBuffer& record,
                                    scene::IMeshBuffer* source) override;

protected:
    struct SParameterIds
    {
        u16 First = 0xFFFF;
        u16 Second = 0xFFFF;
        u16 WeightMask = 0xFFFF;
    };
    // Available when the first pass's shader has a parameter of each type and the passes read both
    // bone attributes.
    static bool checkAvailabilityStatic(const video::STechnique& technique, u32 firstType, u32 secondType);
    const SParameterIds& parameterIds(const video::CMaterial& material, u32 firstType, u32 secondType);
    void writeWeightMask(video::CMaterial& material, u16 id) const;

    std::map<u32, SParameterIds> Ids;
};

class CColladaHardwareMatrixSkinTechnique : public CColladaHardwareSkinTechnique
{
public:
    using CColladaHardwareSkinTechnique::CColladaHardwareSkinTechnique;
    void prepareCache() override { prepareMatrixPalette(); }
    void skin(SBuffer& record, scene::IMeshBuffer* source) override;
    bool checkAvailability(const video::STechnique& technique) const override;
    u32 isDirty() const override { return dirtyBits(SSkinCache::ES_MATRICES); }
};

class CColladaHardwareQuatSkinTechnique : public CColladaHardwareSkinTechnique
{
public:
    using CColladaHardwareSkinTechnique::CColladaHardwareSkinTechnique;
    void prepareCache() override;
    void skin(SBuffer& record, scene::IMeshBuffer* source) override;
    bool checkAvailability(const video::STechnique& technique) const override;
    u32 isDirty() const override { return dirtyBits(SSkinCache::ES_QUATERNIONS); }
};

class CColladaHardwareTextureSkinTechnique : public CColladaHardwareSkinTechnique
{
public:
    using CColladaHardwareSkinTechnique::CColladaHardwareSkinTechnique;
    bool init(SBuffer& record, scene::IMeshBuffer* source, video::IVideoDriver* driver,
              bool perFrameBuffers) override;
    void prepareCache() override;
    void skin(SBuffer& record, scene::IMeshBuffer* source) override;
    bool checkAvailability(const video::STechnique& technique) const override;
    u32 isDirty() const override { return dirtyBits(SSkinCache::ES_TEXTURE); }
    // What "Bone Texture Params" receives: 1 / the texture's width.
    f32 getInverseWidth() const { return InverseWidth; }

private:
    video::IVideoDriver* Driver = nullptr;
    f32 InverseWidth = 0.f;
};

// A x B (B first) of affine matrices: only the upper 3 x 4 part is computed; a left factor marked as
// the identity gives a copy of B.
core::matrix4 affineProduct(const core::matrix4& a, const core::matrix4& b);
} // namespace detail
} // namespace collada
} // namespace ostrel
