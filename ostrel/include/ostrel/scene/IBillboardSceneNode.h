#pragma once
#include "ostrel/core/dimension2d.h"
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace scene
{
// The size and shading of a quad that faces the camera.
class IBillboard
{
public:
    virtual ~IBillboard() {}

    virtual void setSize(const core::dimension2d<f32>& size) = 0;
    virtual const core::dimension2d<f32>& getSize() const = 0;
    virtual void setColor(const video::SColor& color) = 0;
    virtual void setColor(const video::SColor& top, const video::SColor& bottom) = 0;
    virtual void getColor(video::SColor& top, video::SColor& bottom) const = 0;
};

class IBillboardSceneNode : public ISceneNode
{
public:
    IBillboardSceneNode(s32 id, const core::vector3df& position) : ISceneNode(id, position) {}
};
} // namespace scene
} // namespace ostrel
