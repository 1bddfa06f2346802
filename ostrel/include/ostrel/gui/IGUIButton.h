#pragma once
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
namespace video
{
class ITexture;
}
namespace gui
{
class IGUIFont;
class IGUISpriteBank;

// Sprite slots of a button: released and pressed are drawn; the others are stored only.
enum EGUI_BUTTON_STATE
{
    EGBS_BUTTON_UP = 0,
    EGBS_BUTTON_DOWN,
    EGBS_BUTTON_MOUSE_OVER,
    EGBS_BUTTON_MOUSE_OFF,
    EGBS_BUTTON_FOCUSED,
    EGBS_BUTTON_NOT_FOCUSED,
    EGBS_COUNT
};

// A push button: pressed while held, or, as a push button, toggled by each click. A completed click
// reaches the parent as a button-clicked event.
class IGUIButton : public IGUIElement
{
public:
    IGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_BUTTON, environment, parent, id, rectangle)
    {
    }

    typedef boost::intrusive_ptr<video::ITexture> TexturePtr;

    virtual void setOverrideFont(IGUIFont* font = nullptr) = 0;
    virtual void setImage(const TexturePtr& image) = 0;
    virtual void setImage(const TexturePtr& image, const core::rect<s32>& pos) = 0;
    virtual void setPressedImage(const TexturePtr& image) = 0;
    virtual void setPressedImage(const TexturePtr& image, const core::rect<s32>& pos) = 0;
    virtual void setSpriteBank(IGUISpriteBank* bank) = 0;
    virtual void setSprite(EGUI_BUTTON_STATE state, s32 index,
                           video::SColor colour = video::SColor(255, 255, 255, 255), bool loop = false) = 0;
    virtual void setIsPushButton(bool isPushButton) = 0;
    virtual void setPressed(bool pressed) = 0;
    virtual bool isPressed() const = 0;
    virtual void setUseAlphaChannel(bool useAlphaChannel) = 0;
    virtual bool isAlphaChannelUsed() const = 0;
    virtual bool isPushButton() const = 0;
    virtual void setDrawBorder(bool border) = 0;
    virtual bool isDrawingBorder() const = 0;
};
} // namespace gui
} // namespace ostrel
