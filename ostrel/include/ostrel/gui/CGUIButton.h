/*
 * Button element that handles events and draws itself, with a normal and a pressed image (each
 * with a rectangle), per-state sprites from a sprite bank and an optional override font. The
 * flags, images and sprite slots set here are the state that onEvent, draw and the attribute pair
 * work with. Completed clicks go to the parent through click and toParent.
 */
#pragma once
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/video/ITexture.h"

namespace ostrel
{
namespace gui
{
class CGUIButton : public IGUIButton
{
public:
    CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
               bool noClip = false);
    ~CGUIButton() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;

    void setOverrideFont(IGUIFont* font = nullptr) override;
    void setImage(const TexturePtr& image) override;
    void setImage(const TexturePtr& image, const core::rect<s32>& pos) override;
    void setPressedImage(const TexturePtr& image) override;
    void setPressedImage(const TexturePtr& image, const core::rect<s32>& pos) override;
    void setSpriteBank(IGUISpriteBank* bank) override;
    // The colour defaults to opaque white. Slots for states never given a sprite keep Index -1.
    void setSprite(EGUI_BUTTON_STATE state, s32 index,
                   video::SColor colour = video::SColor(255, 255, 255, 255), bool loop = false) override;
    void setIsPushButton(bool isPushButton) override { PushButton = isPushButton; }
    // Unlike the inline setters, this one is defined out of line.
    void setPressed(bool pressed) override;
    bool isPressed() const override { return Pressed; }
    void setUseAlphaChannel(bool useAlphaChannel) override { UseAlphaChannel = useAlphaChannel; }
    bool isAlphaChannelUsed() const override { return UseAlphaChannel; }
    bool isPushButton() const override { return PushButton; }
    void setDrawBorder(bool border) override { DrawBorder = border; }
    bool isDrawingBorder() const override { return DrawBorder; }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    u32 getClickTime() const { return ClickTime; }
    IGUISpriteBank* getSpriteBank() const { return SpriteBank; }
    // state indexes ButtonSprites directly with no bounds check, so it must be below EGBS_COUNT.
    s32 getSpriteIndex(EGUI_BUTTON_STATE state) const { return ButtonSprites[state].Index; }
    const TexturePtr& getImage() const { return Image; }
    const TexturePtr& getPressedImage() const { return PressedImage; }
    const core::rect<s32>& getImageRect() const { return ImageRect; }
    const core::rect<s32>& getPressedImageRect() const { return PressedImageRect; }

private:
    struct SButtonSprite
    {
        s32 Index = -1;
        video::SColor Colour;
        bool Loop = false;
    };
    // Tells the parent of a completed click.
    void click();
    // Parent's answer, false without a parent.
    bool toParent(const SEvent& event);

    // setIsPushButton changes only PushButton, never Pressed, which isPressed reports.
    bool Pressed;
    bool PushButton;
    bool UseAlphaChannel;
    bool DrawBorder;
    u32 ClickTime;
    IGUISpriteBank* SpriteBank;
    IGUIFont* OverrideFont;
    // One sprite slot for each button state, indexed by EGUI_BUTTON_STATE.
    SButtonSprite ButtonSprites[EGBS_COUNT];
    TexturePtr Image;
    TexturePtr PressedImage;
    core::rect<s32> ImageRect;
    core::rect<s32> PressedImageRect;
};
} // namespace gui
} // namespace ostrel
