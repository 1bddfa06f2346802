#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
enum EEVENT_TYPE
{
    EET_MOUSE_INPUT_EVENT = 1,
    EET_KEY_INPUT_EVENT = 2
};

enum EMOUSE_INPUT_EVENT
{
    EMIE_LMOUSE_PRESSED_DOWN = 0,
    EMIE_RMOUSE_PRESSED_DOWN,
    EMIE_MMOUSE_PRESSED_DOWN,
    EMIE_LMOUSE_LEFT_UP,
    EMIE_RMOUSE_LEFT_UP,
    EMIE_MMOUSE_LEFT_UP,
    EMIE_MOUSE_MOVED,
    EMIE_MOUSE_WHEEL,
    EMIE_COUNT
};

// An input event handed to the engine's receivers (cameras and their animators, the GUI).
struct SEvent
{
    struct SMouseInput
    {
        s32 X;
        s32 Y;
        f32 Wheel;
        EMOUSE_INPUT_EVENT Event;
    };
    struct SKeyInput
    {
        wchar_t Char;
        s32 Key;
        bool PressedDown;
        bool Shift;
        bool Control;
    };

    EEVENT_TYPE EventType;
    union
    {
        SMouseInput MouseInput;
        SKeyInput KeyInput;
    };
};
} // namespace ostrel
