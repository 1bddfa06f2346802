/*
 * Maps GUI element types and type names to new elements built through the environment's add calls,
 * each given a default 100 by 100 rectangle at the origin or no size at all. A name is first
 * looked up in the GUIElementTypeNames table, and its index is then used as the type. The two
 * getCreateable lookups share that index space: every index from 0 below EGUIET_NAMED_COUNT is a
 * createable type, and anything else maps to EGUIET_ROOT or to a null name.
 */
#include "ostrel/gui/CDefaultGUIElementFactory.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUICheckBox.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIInOutFader.h"
#include "ostrel/gui/IGUIMeshViewer.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIListBox.h"
#include "ostrel/gui/IGUIScrollBar.h"
#include "ostrel/gui/IGUISpinBox.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/gui/IGUIWindow.h"
#include "ostrel/gui/IGUIComboBox.h"
#include "ostrel/gui/IGUIContextMenu.h"
#include "ostrel/gui/IGUITabControl.h"
#include "ostrel/gui/IGUITable.h"
#include "ostrel/gui/IGUIToolBar.h"
#include "ostrel/gui/IGUIColorSelectDialog.h"
#include "ostrel/gui/IGUIFileOpenDialog.h"
#include "ostrel/video/ITexture.h"
#include <cstring>

namespace ostrel
{
namespace gui
{
// Creates the element for one type under the given parent, with id -1 and no text or texture, so
// the caller sets these afterwards. Types with no case here, EGUIET_ROOT among them, create
// nothing.
IGUIElement* CDefaultGUIElementFactory::addGUIElement(EGUI_ELEMENT_TYPE type, IGUIElement* parent)
{
    // One shared placeholder rectangle; elements that need no size, such as menus, the modal
    // screen and the file dialog, ignore it.
    const core::rect<s32> rectangle(0, 0, 100, 100);
    switch (type)
    {
    case EGUIET_BUTTON:
        return Environment->addButton(rectangle, parent, -1, nullptr, nullptr);
    case EGUIET_CHECK_BOX:
        return Environment->addCheckBox(false, rectangle, parent, -1, nullptr);
    case EGUIET_IN_OUT_FADER:
        return Environment->addInOutFader(nullptr, parent, -1);
    case EGUIET_IMAGE:
        return Environment->addImage(nullptr, core::position2d<s32>(0, 0), true, parent, -1, nullptr);
    case EGUIET_MESH_VIEWER:
        return Environment->addMeshViewer(rectangle, parent, -1, nullptr);
    case EGUIET_MESSAGE_BOX:
        return Environment->addMessageBox(nullptr, nullptr, false, 0, parent, -1);
    case EGUIET_MODAL_SCREEN:
        return Environment->addModalScreen(parent);
    case EGUIET_WINDOW:
        return Environment->addWindow(rectangle, false, nullptr, parent, -1);
    case EGUIET_STATIC_TEXT:
        return Environment->addStaticText(nullptr, rectangle, false, true, parent, -1, false);
    case EGUIET_EDIT_BOX:
        return Environment->addEditBox(nullptr, rectangle, true, parent, -1);
    case EGUIET_SCROLL_BAR:
        return Environment->addScrollBar(false, rectangle, parent, -1);
    case EGUIET_SPIN_BOX:
        // The spin box is the only element here given starting text, so its field opens showing a
        // number.
        return Environment->addSpinBox(L"0.0", rectangle, parent, -1);
    case EGUIET_LIST_BOX:
        return Environment->addListBox(rectangle, parent, -1, false);
    case EGUIET_COMBO_BOX:
        return Environment->addComboBox(rectangle, parent, -1);
    case EGUIET_CONTEXT_MENU:
        return Environment->addContextMenu(rectangle, parent, -1);
    case EGUIET_MENU:
        return Environment->addMenu(parent, -1);
    case EGUIET_TAB:
        return Environment->addTab(rectangle, parent, -1);
    case EGUIET_TAB_CONTROL:
        return Environment->addTabControl(rectangle, parent, false, true, -1);
    case EGUIET_TABLE:
        return Environment->addTable(rectangle, parent, -1, false);
    case EGUIET_TOOL_BAR:
        return Environment->addToolBar(parent, -1);
    case EGUIET_FILE_OPEN_DIALOG:
        return Environment->addFileOpenDialog(nullptr, true, parent, -1);
    case EGUIET_COLOR_SELECT_DIALOG:
        return Environment->addColorSelectDialog(nullptr, true, parent, -1);
    // Reached for EGUIET_ROOT, which is what both name lookups fall back to, so an unknown name
    // gives nullptr rather than some element.
    default:
        return nullptr;
    }
}

// Linear search of the name table. A null or unmatched name keeps EGUIET_ROOT and ends up in the
// default case, returning nullptr.
IGUIElement* CDefaultGUIElementFactory::addGUIElement(const c8* typeName, IGUIElement* parent)
{
    EGUI_ELEMENT_TYPE type = EGUIET_ROOT;
    if (typeName)
        for (s32 i = 0; i < EGUIET_NAMED_COUNT; ++i)
            if (std::strcmp(typeName, GUIElementTypeNames[i]) == 0)
            {
                // The table index becomes the enum value directly, so GUIElementTypeNames must
                // list names in the same order as EGUI_ELEMENT_TYPE.
                type = static_cast<EGUI_ELEMENT_TYPE>(i);
                break;
            }
    return addGUIElement(type, parent);
}

EGUI_ELEMENT_TYPE CDefaultGUIElementFactory::getCreateableGUIElementType(s32 idx) const
{
    // Index and type are the same number; out-of-range indices, negative ones included, give
    // EGUIET_ROOT.
    return (idx >= 0 && idx < EGUIET_NAMED_COUNT) ? static_cast<EGUI_ELEMENT_TYPE>(idx) : EGUIET_ROOT;
}

const c8* CDefaultGUIElementFactory::getCreateableGUIElementTypeName(s32 idx) const
{
    return (idx >= 0 && idx < EGUIET_NAMED_COUNT) ? GUIElementTypeNames[idx] : nullptr;
}

const c8* CDefaultGUIElementFactory::getCreateableGUIElementTypeName(EGUI_ELEMENT_TYPE type) const
{
    // The enum is used as a table index, so a type at or past EGUIET_NAMED_COUNT gives nullptr.
    return getCreateableGUIElementTypeName(static_cast<s32>(type));
}
} // namespace gui
} // namespace ostrel
