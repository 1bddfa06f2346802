#pragma once
#include "ostrel/gui/IGUIElement.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class CMaterial;
}
namespace scene
{
class IAnimatedMesh;
}
namespace gui
{
// An animated mesh drawn with one material in a viewport cut to the element, in a sunken frame.
class IGUIMeshViewer : public IGUIElement
{
public:
    IGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_MESH_VIEWER, environment, parent, id, rectangle)
    {
    }

    virtual void setMesh(const boost::intrusive_ptr<scene::IAnimatedMesh>& mesh) = 0;
    virtual boost::intrusive_ptr<scene::IAnimatedMesh> getMesh() const = 0;
    virtual void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material) = 0;
    virtual boost::intrusive_ptr<video::CMaterial> getMaterial() const = 0;
};
} // namespace gui
} // namespace ostrel
