#pragma once
#include "ostrel/scene/ISceneNode.h"
#include "ostrel/video/SColor.h"

namespace ostrel
{
namespace scene
{
// Something that shows a text in a colour.
class IText
{
public:
    virtual ~IText() {}
    virtual void setText(const wchar_t* text) = 0;
    virtual void setTextColor(video::SColor color) = 0;
};

// A label at a point of the 3D scene, drawn flat on the screen.
class ITextSceneNode : public IText, public ISceneNode
{
public:
    ITextSceneNode(s32 id, const core::vector3df& position) : ISceneNode(id, position) {}
};
} // namespace scene
} // namespace ostrel
