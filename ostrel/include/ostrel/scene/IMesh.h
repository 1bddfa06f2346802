#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/aabbox3d.h"
#include "ostrel/scene/IMeshBuffer.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class CMaterial;
}
namespace scene
{
// A list of mesh buffers, buffer i drawn with material i, and a bounding box. Meshes start with
// the count 0: the counted pointer that receives one at creation holds the first reference.
class IMesh : public IReferenceCounted
{
public:
    IMesh() : IReferenceCounted(0) {}
    ~IMesh() override {}

    virtual boost::intrusive_ptr<IMesh> clone() const = 0;
    virtual u32 getMeshBufferCount() const = 0;
    virtual boost::intrusive_ptr<IMeshBuffer> getMeshBuffer(u32 index) const = 0;
    virtual boost::intrusive_ptr<video::CMaterial> getMaterial(u32 index) const = 0;
    virtual void setMaterial(u32 index, const boost::intrusive_ptr<video::CMaterial>& material) = 0;
    virtual const core::aabbox3df& getBoundingBox() const = 0;
    virtual void setBoundingBox(const core::aabbox3df& box) = 0;
    virtual void* getUserProperty() const { return nullptr; }
};

// A mesh made of frames; the meshes this engine builds have one frame and type 0 (2 marks a skin).
class IAnimatedMesh : public IMesh
{
public:
    virtual u32 getFrameCount() const = 0;
    virtual boost::intrusive_ptr<IMesh> getMesh(s32 frame, s32 detailLevel = 255, s32 startFrameLoop = -1,
                                                s32 endFrameLoop = -1) = 0;
    virtual s32 getMeshType() const = 0;
    // True once the mesh no longer stands for anything (a scene file's stand-in whose scene is gone): the
    // cache then drops it and the file is loaded again.
    virtual bool isExpired() const { return false; }
};
} // namespace scene
} // namespace ostrel
