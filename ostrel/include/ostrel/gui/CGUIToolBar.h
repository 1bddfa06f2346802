/*
 * Declares a tool bar element that creates buttons through addButton, which takes optional normal
 * and pressed textures by intrusive pointer. ButtonX is the only state of its own.
 */
#pragma once
#include "ostrel/gui/IGUIToolBar.h"

namespace ostrel
{
namespace gui
{
class CGUIToolBar : public IGUIToolBar
{
public:
    CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);

    // Every argument has a default, so addButton() alone makes a button with id -1, no text and no
    // images.
    IGUIButton* addButton(s32 id = -1, const wchar_t* text = nullptr, const wchar_t* tooltiptext = nullptr,
                          const boost::intrusive_ptr<video::ITexture>& img = nullptr,
                          const boost::intrusive_ptr<video::ITexture>& pressedimg = nullptr,
                          bool isPushButton = false, bool useAlphaChannel = false) override;
    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void draw() override;

private:
    s32 ButtonX;
};
} // namespace gui
} // namespace ostrel
