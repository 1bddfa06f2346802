/*
 * Declares a skin that keeps one colour, size, icon index, font and text for each default enum
 * value in fixed arrays, plus one sprite bank and the video driver it draws with. The getters and
 * setters read and write those slots. The draw3D methods, drawIcon and draw2DRectangle paint into
 * a given rectangle and take an optional clip rectangle. Serializing writes the slots, and
 * deserializing goes through readAttributes.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/gui/IGUISkin.h"

namespace ostrel
{
namespace video
{
class IVideoDriver;
}
namespace gui
{
class CGUISkin : public IGUISkin
{
public:
    // The driver is not counted: the environment that makes the skin outlives it.
    CGUISkin(EGUI_SKIN_TYPE type, video::IVideoDriver* driver);
    ~CGUISkin() override;

    video::SColor getColor(EGUI_DEFAULT_COLOR colour) const override;
    void setColor(EGUI_DEFAULT_COLOR which, video::SColor colour) override;
    s32 getSize(EGUI_DEFAULT_SIZE size) const override;
    void setSize(EGUI_DEFAULT_SIZE which, s32 size) override;
    const wchar_t* getDefaultText(EGUI_DEFAULT_TEXT text) const override;
    void setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
    IGUIFont* getFont(EGUI_DEFAULT_FONT which = EGDF_DEFAULT) const override;
    void setFont(IGUIFont* font, EGUI_DEFAULT_FONT which = EGDF_DEFAULT) override;
    IGUISpriteBank* getSpriteBank() const override { return SpriteBank; }
    void setSpriteBank(IGUISpriteBank* bank) override;
    u32 getIcon(EGUI_DEFAULT_ICON icon) const override;
    void setIcon(EGUI_DEFAULT_ICON icon, u32 index) override;

    // Here and in the other draw methods, the clip argument is an optional pointer that defaults
    // to null, so callers may leave it out.
    void draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& rect,
                                  const core::rect<s32>* clip = nullptr) override;
    void draw3DButtonPanePressed(IGUIElement* element, const core::rect<s32>& rect,
                                 const core::rect<s32>* clip = nullptr) override;
    void draw3DSunkenPane(IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
                          const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) override;
    // This is the only draw method with a result, a rectangle returned by value.
    core::rect<s32> draw3DWindowBackground(IGUIElement* element, bool drawTitleBar,
                                           video::SColor titleBarColor, const core::rect<s32>& rect,
                                           const core::rect<s32>* clip = nullptr) override;
    void draw3DMenuPane(IGUIElement* element, const core::rect<s32>& rect,
                        const core::rect<s32>* clip = nullptr) override;
    void draw3DToolBar(IGUIElement* element, const core::rect<s32>& rect,
                       const core::rect<s32>* clip = nullptr) override;
    void draw3DTabButton(IGUIElement* element, bool active, const core::rect<s32>& rect,
                         const core::rect<s32>* clip = nullptr,
                         EGUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) override;
    void draw3DTabBody(IGUIElement* element, bool border, bool background, const core::rect<s32>& rect,
                       const core::rect<s32>* clip = nullptr, s32 tabHeight = -1,
                       EGUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) override;
    // With its defaults, starttime and currenttime are both 0 and loop is false.
    void drawIcon(IGUIElement* element, EGUI_DEFAULT_ICON icon, const core::position2d<s32>& position,
                  u32 starttime = 0, u32 currenttime = 0, bool loop = false,
                  const core::rect<s32>* clip = nullptr) override;
    void draw2DRectangle(IGUIElement* element, const video::SColor& colour, const core::rect<s32>& pos,
                         const core::rect<s32>* clip = nullptr) override;
    EGUI_SKIN_TYPE getType() const override { return Type; }

    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override
    {
        // The result of readAttributes is dropped, so a caller of deserializeAttributes cannot
        // learn that a size or icon was rejected; call readAttributes directly to get it.
        readAttributes(in, options);
    }
    // False, with a log, when a size or an icon is out of range; the skin is then unchanged.
    bool readAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options);

private:
    void fill(const core::rect<s32>& r, video::SColor colour, const core::rect<s32>* clip);
    // Corners upper-left, lower-left, upper-right, lower-right.
    void gradient(const core::rect<s32>& r, video::SColor ul, video::SColor ll, video::SColor ur,
                  video::SColor lr, const core::rect<s32>* clip);
    // The frame that window backgrounds and menu panes share.
    void drawWindowFrame(const core::rect<s32>& r, const core::rect<s32>* clip);

    // Indexed by EGUI_DEFAULT_COLOR; EGDC_COUNT sizes the array, so only values below it are valid
    // indices. Sizes, Icons, Fonts and Texts follow the same rule with their own count
    // enumerators.
    video::SColor Colors[EGDC_COUNT];
    s32 Sizes[EGDS_COUNT];
    u32 Icons[EGDI_COUNT];
    // Plain pointers, as SpriteBank is; whether a reference is taken is up to setFont and
    // setSpriteBank.
    IGUIFont* Fonts[EGDF_COUNT];
    IGUISpriteBank* SpriteBank;
    core::stringw Texts[EGDT_COUNT];
    video::IVideoDriver* Driver;
    bool UseGradient;
    // Fixed at construction and only read back through getType, because the class declares no
    // setter for it.
    EGUI_SKIN_TYPE Type;
};
} // namespace gui
} // namespace ostrel
