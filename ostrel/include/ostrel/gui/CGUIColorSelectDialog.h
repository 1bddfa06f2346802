#pragma once
#include "ostrel/gui/IGUIColorSelectDialog.h"
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace ostrel
{
namespace video
{
class CImage;
class ITexture;
class IVideoDriver;
} // namespace video
namespace gui
{
class IGUIButton;
class IGUIEditBox;
class IGUIImage;
class IGUIScrollBar;

class CGUIColorSelectDialog : public IGUIColorSelectDialog
{
public:
    // 350 x 300, centred in the parent, which must be given.
    CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
    ~CGUIColorSelectDialog() override;

    bool onEvent(const SEvent& event) override;
    void draw() override;

    // The hue ring, registered with the driver's textures as "#colorring": a hue circle with a
    // transparent hole, drawn at `supersampling` times the size and box-filtered down.
    static boost::intrusive_ptr<video::ITexture>
    buildColorRing(video::IVideoDriver* driver, const core::dimension2d<s32>& size, s32 supersampling);
    // The ring's picture (the caller's reference): colour format A8R8G8B8, transparent outside the ring.
    static video::CImage* createColorRingImage(const core::dimension2d<s32>& size, s32 supersampling);

    IGUIButton* getOKButton() const { return OKButton; }
    IGUIButton* getCancelButton() const { return CancelButton; }
    IGUIButton* getCloseButton() const { return CloseButton; }
    IGUIImage* getColorRing() const { return ColorRing; }
    const boost::intrusive_ptr<video::ITexture>& getColorRingTexture() const { return ColorRingTexture; }
    bool isDragging() const { return Dragging; }

    // One value row: its edit box shows what its scroll bar is set to.
    struct SBatteryItem
    {
        f32 Incoming = 0.f;
        f32 Outgoing = 0.f;
        IGUIEditBox* Edit = nullptr;
        IGUIScrollBar* Scrollbar = nullptr;
    };
    const std::vector<SBatteryItem>& getBattery() const { return Battery; }

private:
    bool toParent(const SEvent& event);
    // Tells the parent and leaves the tree.
    bool finish(EGUI_EVENT_TYPE kind);

    core::position2d<s32> DragStart;
    bool Dragging;
    IGUIButton* CloseButton;
    IGUIButton* OKButton;
    IGUIButton* CancelButton;
    std::vector<SBatteryItem> Battery;
    IGUIImage* ColorRing;
    boost::intrusive_ptr<video::ITexture> ColorRingTexture;
};
} // namespace gui
} // namespace ostrel
