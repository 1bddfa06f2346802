#pragma once
// An engine event as a receiver sees it. Only mouse input is posted by any device of this engine, and
// only through an application that feeds it; the phone's touches go to the game's touch pad instead.
// GUI events come from the GUI elements, key input from whoever feeds the GUI environment.
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace gui
{
class IGUIElement;
}

enum EEVENT_TYPE
{
    EET_GUI_EVENT = 0,
    EET_MOUSE_INPUT_EVENT = 1,
    EET_KEY_INPUT_EVENT = 2,
    EET_LOG_TEXT_EVENT = 3,
    EET_USER_EVENT = 4,
};

// Kinds of mouse event the receivers act on.
enum EMOUSE_INPUT_EVENT
{
    EMIE_LMOUSE_PRESSED_DOWN = 0,
    EMIE_RMOUSE_PRESSED_DOWN = 1,
    EMIE_MMOUSE_PRESSED_DOWN = 2,
    EMIE_LMOUSE_LEFT_UP = 3,
    EMIE_RMOUSE_LEFT_UP = 4,
    EMIE_MMOUSE_LEFT_UP = 5,
    EMIE_MOUSE_MOVED = 6,
    EMIE_MOUSE_WHEEL = 7,
};

struct SEvent
{
    struct SMouseInput
    {
        s32 X = 0;
        s32 Y = 0;
        f32 Wheel = 0.0f;
        s32 Event = EMIE_MOUSE_MOVED;
    };

    struct SGUIEvent
    {
        gui::IGUIElement* Caller = nullptr;
        gui::IGUIElement* Element = nullptr;
        s32 EventType = 0;
    };
    struct SKeyInput
    {
        wchar_t Char = 0;
        s32 Key = 0;
        bool PressedDown = false;
        bool Shift = false;
        bool Control = false;
    };
    s32 EventType = EET_USER_EVENT;
    SMouseInput MouseInput;
    SGUIEvent GUIEvent;
    SKeyInput KeyInput;
};
} // namespace ostrel
