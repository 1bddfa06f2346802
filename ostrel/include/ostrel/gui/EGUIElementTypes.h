#pragma once

namespace ostrel
{
namespace gui
{
// The element types in the order of their names in GUI description files.
enum EGUI_ELEMENT_TYPE
{
    EGUIET_BUTTON = 0,
    EGUIET_CHECK_BOX,
    EGUIET_COMBO_BOX,
    EGUIET_CONTEXT_MENU,
    EGUIET_MENU,
    EGUIET_EDIT_BOX,
    EGUIET_FILE_OPEN_DIALOG,
    EGUIET_COLOR_SELECT_DIALOG,
    EGUIET_IN_OUT_FADER,
    EGUIET_IMAGE,
    EGUIET_LIST_BOX,
    EGUIET_MESH_VIEWER,
    EGUIET_MESSAGE_BOX,
    EGUIET_MODAL_SCREEN,
    EGUIET_SCROLL_BAR,
    EGUIET_SPIN_BOX,
    EGUIET_STATIC_TEXT,
    EGUIET_TAB,
    EGUIET_TAB_CONTROL,
    EGUIET_TABLE,
    EGUIET_TOOL_BAR,
    EGUIET_WINDOW,
    // No name: a plain element.
    EGUIET_ELEMENT,
    // No name: the environment's root, and the factory's answer for what it does not know.
    EGUIET_ROOT,
};

const int EGUIET_NAMED_COUNT = 22;

// The 22 type names, then a null entry.
extern const char* const GUIElementTypeNames[];

// How an element's edge follows its parent when the parent is resized.
enum EGUI_ALIGNMENT
{
    EGUIA_UPPERLEFT = 0,
    EGUIA_LOWERRIGHT,
    EGUIA_CENTER,
    EGUIA_SCALE
};

// The four alignment names, then a null entry.
extern const char* const GUIAlignmentNames[];

// GUI event kinds, sent with the sender as caller.
enum EGUI_EVENT_TYPE
{
    EGET_ELEMENT_FOCUS_LOST = 0,
    EGET_ELEMENT_FOCUSED,
    EGET_ELEMENT_HOVERED,
    EGET_ELEMENT_LEFT,
    EGET_ELEMENT_CLOSED,
    EGET_BUTTON_CLICKED,
    EGET_SCROLL_BAR_CHANGED,
    EGET_CHECKBOX_CHANGED,
    EGET_LISTBOX_CHANGED,
    EGET_LISTBOX_SELECTED_AGAIN,
    EGET_FILE_SELECTED,
    EGET_FILE_CHOOSE_DIALOG_CANCELLED,
    EGET_MESSAGEBOX_YES,
    EGET_MESSAGEBOX_NO,
    EGET_MESSAGEBOX_OK,
    EGET_MESSAGEBOX_CANCEL,
    EGET_EDITBOX_ENTER,
    EGET_TAB_CHANGED,
    EGET_MENU_ITEM_SELECTED,
    EGET_COMBO_BOX_CHANGED,
    EGET_SPINBOX_CHANGED,
    EGET_TABLE_CHANGED,
    EGET_TABLE_HEADER_CHANGED,
    EGET_TABLE_SELECTED_AGAIN
};
} // namespace gui
} // namespace ostrel
