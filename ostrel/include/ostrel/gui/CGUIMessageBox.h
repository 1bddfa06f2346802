#pragma once
#include "ostrel/gui/CGUIWindow.h"

namespace ostrel
{
namespace gui
{
class IGUIStaticText;

// The buttons a message box shows.
enum EMESSAGE_BOX_FLAG
{
    EMBF_OK = 0x1,
    EMBF_CANCEL = 0x2,
    EMBF_YES = 0x4,
    EMBF_NO = 0x8,
};

// A window with a wrapped message and a centred row of choice buttons; the choice goes to the parent
// and the message box leaves the tree.
class CGUIMessageBox : public CGUIWindow
{
public:
    CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, s32 flags,
                   IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);
    ~CGUIMessageBox() override;

    bool onEvent(const SEvent& event) override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    IGUIButton* getOkButton() const { return OkButton; }
    IGUIButton* getCancelButton() const { return CancelButton; }
    IGUIButton* getYesButton() const { return YesButton; }
    IGUIButton* getNoButton() const { return NoButton; }
    IGUIStaticText* getStaticText() const { return StaticText; }
    bool isKeyPressed() const { return Pressed; }

private:
    void refreshControls();
    // Sends the choice to the parent and leaves the tree.
    bool choose(EGUI_EVENT_TYPE kind);
    // The button's pressed state through its interface; a missing button is left alone.
    void pressButton(IGUIButton* button);

    IGUIButton* OkButton;
    IGUIButton* CancelButton;
    IGUIButton* YesButton;
    IGUIButton* NoButton;
    IGUIStaticText* StaticText;
    s32 Flags;
    core::stringw MessageText;
    bool Pressed;
};
} // namespace gui
} // namespace ostrel
