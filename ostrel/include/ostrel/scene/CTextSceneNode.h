#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/scene/ITextSceneNode.h"

namespace ostrel
{
namespace gui
{
class IGUIFont;
}
namespace scene
{
class ISceneCollisionManager;

// Projects its absolute position to the screen each frame and draws its text centred on that pixel
// with a GUI font; without a font or a collision manager it draws nothing.
class CTextSceneNode : public ITextSceneNode
{
public:
    // A null text is taken as the empty text.
    CTextSceneNode(s32 id, gui::IGUIFont* font, ISceneCollisionManager* collisionManager,
                   const core::vector3df& position = core::vector3df(0, 0, 0), const wchar_t* text = nullptr,
                   video::SColor color = video::SColor(100, 255, 255, 255));
    ~CTextSceneNode() override;

    void setText(const wchar_t* text) override;
    void setTextColor(video::SColor color) override { Color = color; }
    bool onRegisterSceneNode() override;
    void render(void* userData) override;
    const core::aabbox3df& getBoundingBox() const override { return Box; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_TEXT; }

    const wchar_t* getText() const { return Text.c_str(); }
    video::SColor getTextColor() const { return Color; }

private:
    core::stringw Text;
    video::SColor Color;
    gui::IGUIFont* Font;
    ISceneCollisionManager* Coll;
    core::aabbox3df Box;
};
} // namespace scene
} // namespace ostrel
