/*
 * Declares a GUI element that holds one animated mesh and one material through intrusive pointers,
 * so it shares their reference counts with the caller; the setters store and the getters return
 * the held pointer, and draw and onEvent are its element hooks.
 */
#pragma once
#include "ostrel/gui/IGUIMeshViewer.h"

namespace ostrel
{
namespace gui
{
class CGUIMeshViewer : public IGUIMeshViewer
{
public:
    CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                   const core::rect<s32>& rectangle);
    ~CGUIMeshViewer() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;
    void setMesh(const boost::intrusive_ptr<scene::IAnimatedMesh>& mesh) override;
    boost::intrusive_ptr<scene::IAnimatedMesh> getMesh() const override;
    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material) override;
    boost::intrusive_ptr<video::CMaterial> getMaterial() const override;

private:
    boost::intrusive_ptr<video::CMaterial> Material;
    boost::intrusive_ptr<scene::IAnimatedMesh> Mesh;
};
} // namespace gui
} // namespace ostrel
