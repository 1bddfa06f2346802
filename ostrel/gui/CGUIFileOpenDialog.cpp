/*
 * A file-picking dialog of fixed size, centred in its parent. It is built from a close button, OK
 * and Cancel buttons, a list box with the file system's listing, and a text showing the working
 * directory. Picking a file in the list sets FileName. Selecting a folder again enters it and
 * refills the list. OK with a name, Cancel or Close sends one answer event to the parent and
 * removes the dialog. Dragging with the left button moves it inside the parent's bounds. The child
 * controls are grabbed when built and dropped in the destructor, and the listing is remade on each
 * refill.
 */
#include "ostrel/gui/CGUIFileOpenDialog.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIListBox.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/io/CFileList.h"
#include "ostrel/io/IFileSystem.h"

namespace ostrel
{
namespace gui
{
namespace
{
// The constructor's layout of every child is measured from these two sizes.
const s32 DialogWidth = 350;
const s32 DialogHeight = 250;

// The parent is dereferenced, so it must not be null. For an 800x600 parent, left = (800-350)/2 =
// 225 and top = (600-250)/2 = 175, giving 225,175 to 575,425. A parent smaller than the dialog
// gives negative offsets.
core::rect<s32> centredIn(IGUIElement* parent)
{
    const core::rect<s32>& area = parent->getAbsoluteRect();
    const s32 left = (area.getWidth() - DialogWidth) / 2;
    const s32 top = (area.getHeight() - DialogHeight) / 2;
    return core::rect<s32>(left, top, left + DialogWidth, top + DialogHeight);
}

// Names are bytes; each becomes one character, sign-extended as the file system's char is signed, so
// that narrowing a picked name gives back the same bytes.
core::stringw widen(const c8* text)
{
    core::stringw out;
    // A null text gives an empty string.
    if (text)
        for (const c8* c = text; *c; ++c)
            out += static_cast<wchar_t>(static_cast<signed char>(*c));
    return out;
}
} // namespace

CGUIFileOpenDialog::CGUIFileOpenDialog(const wchar_t* title, IGUIEnvironment* environment,
                                       IGUIElement* parent, s32 id)
    : IGUIFileOpenDialog(environment, parent, id, centredIn(parent)), DragStart(0, 0), Dragging(false),
      CloseButton(nullptr), OKButton(nullptr), CancelButton(nullptr), FileBox(nullptr), FileNameText(nullptr),
      FileList(nullptr)
{
    setText(title);

    IGUISkin* skin = Environment->getSkin();
    IGUISpriteBank* bank = skin ? skin->getSpriteBank() : nullptr;
    // Without a skin, fixed fallbacks stand in: a white symbol, a 15-pixel button width and the
    // English texts below.
    const video::SColor symbol =
        skin ? skin->getColor(EGDC_WINDOW_SYMBOL) : video::SColor(255, 255, 255, 255);
    const s32 b = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    auto text = [skin](EGUI_DEFAULT_TEXT which, const wchar_t* fallback)
    { return skin ? skin->getDefaultText(which) : fallback; };
    // Sub-elements are passed over when the GUI is saved. The grab keeps each button alive until
    // the destructor drops it.
    auto asDialogButton = [](IGUIButton* button)
    {
        button->setSubElement(true);
        button->setEdgeAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
        button->grab();
        return button;
    };

    // With b = 15 the close button spans x 331 to 346 and y 3 to 18, in the top-right corner.
    CloseButton = Environment->addButton(core::rect<s32>(DialogWidth - b - 4, 3, DialogWidth - 4, b + 3),
                                         this, -1, L"", text(EGDT_WINDOW_CLOSE, L"Close"));
    CloseButton->setTabStop(false);
    if (bank)
    {
        CloseButton->setSpriteBank(bank);
        const s32 icon = static_cast<s32>(skin->getIcon(EGDI_WINDOW_CLOSE));
        CloseButton->setSprite(EGBS_BUTTON_UP, icon, symbol, false);
        CloseButton->setSprite(EGBS_BUTTON_DOWN, icon, symbol, false);
    }
    asDialogButton(CloseButton);
    OKButton = asDialogButton(Environment->addButton(
        core::rect<s32>(DialogWidth - 80, 30, DialogWidth - 10, 50), this, -1, text(EGDT_MSG_BOX_OK, L"OK")));
    CancelButton =
        asDialogButton(Environment->addButton(core::rect<s32>(DialogWidth - 80, 55, DialogWidth - 10, 75),
                                              this, -1, text(EGDT_MSG_BOX_CANCEL, L"Cancel")));

    // The list stretches with the dialog's lower-right edge, while the buttons keep to that
    // corner.
    FileBox = Environment->addListBox(core::rect<s32>(10, 55, DialogWidth - 90, 230), this, -1, true);
    FileBox->setSubElement(true);
    FileBox->setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    FileBox->grab();

    FileNameText = Environment->addStaticText(L"", core::rect<s32>(10, 30, DialogWidth - 90, 50), true, false,
                                              this, -1, false);
    FileNameText->setSubElement(true);
    FileNameText->setEdgeAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    FileNameText->grab();

    // This must be set before fillListBox, which returns early without a file system.
    FileSystem = Environment->getFileSystem();
    setTabGroup(true);
    fillListBox();
}

CGUIFileOpenDialog::~CGUIFileOpenDialog()
{
    if (CloseButton) CloseButton->drop();
    if (OKButton) OKButton->drop();
    if (CancelButton) CancelButton->drop();
    if (FileBox) FileBox->drop();
    if (FileNameText) FileNameText->drop();
    if (FileList) FileList->drop();
}

void CGUIFileOpenDialog::fillListBox()
{
    IGUISkin* skin = Environment->getSkin();
    if (!FileSystem || !skin || !FileBox) return;

    // The old listing is released, so only the latest is held. Items are rebuilt from scratch so
    // that list box row i stays entry i of FileList, which onEvent relies on.
    if (FileList) FileList->drop();
    FileBox->clear();
    FileList = FileSystem->createFileList();
    const s32 fileIcon = static_cast<s32>(skin->getIcon(EGDI_FILE));
    const s32 folderIcon = static_cast<s32>(skin->getIcon(EGDI_DIRECTORY));
    for (s32 i = 0; i < FileList->getFileCount(); ++i)
        FileBox->addItem(widen(FileList->getFileName(i)).c_str(),
                         FileList->isDirectory(i) ? folderIcon : fileIcon);
    // The name text shows the working directory, not the picked file.
    FileNameText->setText(widen(FileSystem->getWorkingDirectory()).c_str());
}

bool CGUIFileOpenDialog::toParent(const SEvent& event)
{
    // Events the dialog does not handle go up the tree. With no parent they count as unhandled.
    return Parent ? Parent->onEvent(event) : false;
}

bool CGUIFileOpenDialog::finish(EGUI_EVENT_TYPE kind)
{
    // The parent may hold the only reference and the clicked button is a child: both must outlive the
    // parent's answer (which reads the file name) and the removal.
    grab();
    if (Parent)
    {
        // The answer names the dialog as its caller, with no element. The parent reads the chosen
        // name from the dialog itself.
        SEvent e;
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.Caller = this;
        e.GUIEvent.Element = nullptr;
        e.GUIEvent.EventType = kind;
        Parent->onEvent(e);
    }
    // The drop balances the grab above and may destroy the dialog, so no member is touched after
    // it. Returning true marks the click as handled.
    remove();
    drop();
    return true;
}

bool CGUIFileOpenDialog::onEvent(const SEvent& event)
{
    // A disabled dialog handles nothing and forwards every event.
    if (!IsEnabled) return toParent(event);

    if (event.EventType == EET_GUI_EVENT)
    {
        const IGUIElement* caller = event.GUIEvent.Caller;
        // The selection of the file box, when it names an entry of the listing shown.
        const s32 selected = FileBox ? FileBox->getSelected() : -1;
        // This guards against a stale index, such as -1 with nothing selected, or an index past a
        // listing that has just been refilled.
        const bool entry = FileList && FileSystem && selected >= 0 && selected < FileList->getFileCount();
        switch (event.GUIEvent.EventType)
        {
        case EGET_ELEMENT_FOCUS_LOST:
            Dragging = false;
            break;
        case EGET_BUTTON_CLICKED:
            if (caller && (caller == CloseButton || caller == CancelButton))
                return finish(EGET_FILE_CHOOSE_DIALOG_CANCELLED);
            // Without a picked file the click is not an answer.
            if (caller && caller == OKButton && !FileName.empty()) return finish(EGET_FILE_SELECTED);
            break;
        case EGET_LISTBOX_CHANGED:
            if (entry)
                FileName = FileList->isDirectory(selected) ? core::stringw()
                                                           : widen(FileList->getFullFileName(selected));
            break;
        case EGET_LISTBOX_SELECTED_AGAIN:
            if (entry)
            {
                if (FileList->isDirectory(selected))
                {
                    // The folder is entered by its short name. The refill replaces the listing the
                    // old pick referred to, so the name is cleared too.
                    FileSystem->changeWorkingDirectoryTo(FileList->getFileName(selected));
                    fillListBox();
                    FileName.clear();
                }
                else
                {
                    // Selecting a file again only sets the name and consumes the event; the answer
                    // still waits for OK.
                    FileName = widen(FileList->getFullFileName(selected));
                    return true;
                }
            }
            break;
        default:
            break;
        }
    }
    else if (event.EventType == EET_MOUSE_INPUT_EVENT)
    {
        const core::position2d<s32> at(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event)
        {
        case EMIE_LMOUSE_PRESSED_DOWN:
            DragStart = at;
            Dragging = true;
            // Taking focus means a later focus loss ends the drag.
            Environment->setFocus(this);
            return true;
        case EMIE_LMOUSE_LEFT_UP:
            Dragging = false;
            return true;
        case EMIE_MOUSE_MOVED:
            if (!Dragging) break;
            if (Parent)
            {
                // A step onto or past the parent's border is ignored, so the dialog cannot be lost.
                const core::rect<s32>& p = Parent->getAbsoluteRect();
                // For a parent at 0,0 to 800,600, a pointer at x = 0 or x = 800 is ignored, while
                // x = 1 or x = 799 moves the dialog.
                if (at.X < p.UpperLeftCorner.X + 1 || at.Y < p.UpperLeftCorner.Y + 1 ||
                    at.X > p.LowerRightCorner.X - 1 || at.Y > p.LowerRightCorner.Y - 1)
                    return true;
            }
            // The dialog moves by the step since the last position. DragStart is then reset, so
            // each move is relative to the one before.
            move(core::position2d<s32>(at.X - DragStart.X, at.Y - DragStart.Y));
            DragStart = at;
            return true;
        case EMIE_MOUSE_WHEEL:
            // The wheel scrolls the list wherever the pointer is over the dialog.
            return FileBox ? FileBox->onEvent(event) : false;
        default:
            break;
        }
    }
    return toParent(event);
}

void CGUIFileOpenDialog::draw()
{
    if (!IsVisible) return;
    if (IGUISkin* skin = Environment->getSkin())
    {
        // The background call returns the title-bar area used for the caption.
        core::rect<s32> title = skin->draw3DWindowBackground(this, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                             AbsoluteRect, &AbsoluteClippingRect);
        if (!Text.empty())
        {
            title.UpperLeftCorner.X += 2;
            // The caption is kept clear of the close button's width plus a margin.
            title.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
            if (IGUIFont* font = skin->getFont(EGDF_WINDOW))
                font->draw(Text.c_str(), title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true,
                           &AbsoluteClippingRect);
        }
    }
    // The base class draws the children, so the controls appear over the background.
    IGUIElement::draw();
}
} // namespace gui
} // namespace ostrel
