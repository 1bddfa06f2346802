/*
 * Shows an animated mesh inside a small sunken frame, drawn into a driver viewport cut to the
 * element's area. setMesh and setMaterial only store reference-counted pointers; draw reads them
 * each frame. The animation frame comes from the global timer, so every viewer showing the same
 * mesh is in step. Events are not handled here; they all go to the parent.
 */
#include "ostrel/gui/CGUIMeshViewer.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/os/Timer.h"
#include "ostrel/scene/IMesh.h"
#include "ostrel/video/CMaterial.h"
#include "ostrel/video/IVideoDriver.h"

namespace ostrel
{
namespace gui
{
CGUIMeshViewer::CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                               const core::rect<s32>& rectangle)
    : IGUIMeshViewer(environment, parent, id, rectangle)
{
}

CGUIMeshViewer::~CGUIMeshViewer() = default;

void CGUIMeshViewer::setMesh(const boost::intrusive_ptr<scene::IAnimatedMesh>& mesh)
{
    Mesh = mesh;
}

boost::intrusive_ptr<scene::IAnimatedMesh> CGUIMeshViewer::getMesh() const
{
    return Mesh;
}

void CGUIMeshViewer::setMaterial(const boost::intrusive_ptr<video::CMaterial>& material)
{
    Material = material;
}

boost::intrusive_ptr<video::CMaterial> CGUIMeshViewer::getMaterial() const
{
    return Material;
}

// The viewer takes no input itself, so every event reaches the parent.
bool CGUIMeshViewer::onEvent(const SEvent& event)
{
    return Parent ? Parent->onEvent(event) : false;
}

void CGUIMeshViewer::draw()
{
    if (!IsVisible) return;
    IGUISkin* skin = Environment->getSkin();
    video::IVideoDriver* driver = Environment->getVideoDriver();

    // Insets the viewport by one pixel on each side so the mesh stays inside the frame drawn
    // below, then clips it to the visible area.
    core::rect<s32> viewport(AbsoluteRect.UpperLeftCorner.X + 1, AbsoluteRect.UpperLeftCorner.Y + 1,
                             AbsoluteRect.LowerRightCorner.X - 1, AbsoluteRect.LowerRightCorner.Y - 1);
    viewport.clipAgainst(AbsoluteClippingRect);

    if (skin)
    {
        const core::rect<s32>& a = AbsoluteRect;
        const s32 x1 = a.UpperLeftCorner.X, y1 = a.UpperLeftCorner.Y;
        const s32 x2 = a.LowerRightCorner.X, y2 = a.LowerRightCorner.Y;
        const video::SColor shadow = skin->getColor(EGDC_3D_SHADOW);
        const video::SColor light = skin->getColor(EGDC_3D_HIGH_LIGHT);
        // One-pixel strips: shadow colour on the top and left edges and highlight colour on the
        // right and bottom, which makes the frame look sunken.
        skin->draw2DRectangle(this, shadow, core::rect<s32>(x1, y1, x2, y1 + 1), &AbsoluteClippingRect);
        skin->draw2DRectangle(this, shadow, core::rect<s32>(x1, y1, x1 + 1, y2), &AbsoluteClippingRect);
        skin->draw2DRectangle(this, light, core::rect<s32>(x2 - 1, y1, x2, y2), &AbsoluteClippingRect);
        skin->draw2DRectangle(this, light, core::rect<s32>(x1, y2 - 1, x2, y2), &AbsoluteClippingRect);
    }

    // An empty viewport shows nothing; the driver would keep its old one and draw over everything.
    if (Mesh && driver && viewport.getArea() > 0)
    {
        // What is batched so far belongs to the old viewport, what the mesh batches to the new one.
        driver->flush();
        // The previous viewport is kept so the rest of the GUI draws where it did before this
        // viewer.
        const core::rect<s32> saved = driver->getViewPort();
        driver->setViewport(viewport);
        // The identity world matrix places the mesh at the origin without any transform left over
        // from earlier drawing.
        driver->setTransform(video::ETS_WORLD, core::CMatrix4<f32>());
        driver->setMaterial(Material);
        const u32 frames = Mesh->getFrameCount();
        // The engine timer at 50 frames a second.
        const s32 frame = frames ? static_cast<s32>((os::Timer::getTime() / 20) % frames) : 0;
        if (boost::intrusive_ptr<scene::IMesh> mesh = Mesh->getMesh(frame, 255, -1, -1))
            for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
                driver->drawMeshBuffer(mesh->getMeshBuffer(i));
        // Flushes while the inset viewport is still active so the mesh's batched geometry lands in
        // it.
        driver->flush();
        driver->setViewport(saved);
    }

    IGUIElement::draw();
}
} // namespace gui
} // namespace ostrel
