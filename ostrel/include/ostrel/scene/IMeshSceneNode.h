#pragma once
#include "ostrel/scene/IMesh.h"
#include "ostrel/scene/ISceneNode.h"

namespace ostrel
{
namespace video
{
class CMaterial;
}
namespace scene
{
// A node that shows a static mesh.
class IMeshSceneNode : public ISceneNode
{
public:
    IMeshSceneNode(s32 id, const core::vector3df& position, const core::quaternion& rotation,
                   const core::vector3df& scale)
        : ISceneNode(id, position, rotation, scale)
    {
    }

    virtual void setMesh(const boost::intrusive_ptr<IMesh>& mesh) = 0;
    virtual boost::intrusive_ptr<IMesh> getMesh() = 0;
};

// Whether a material draws blended: the blending bit of the first pass of its current technique,
// the same test the scene manager's automatic pass makes.
bool isTransparentMaterial(const video::CMaterial* material);
} // namespace scene
} // namespace ostrel
