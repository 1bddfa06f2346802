#pragma once
// The in-game touch reader: once a frame it hit-tests the touches of the frame against list 0 of the touch
// layout of the current menu id, the piece chooser's set (id 10) or the piece transform's (id 11), for the
// board and the piece tray to read.
#include <cstdint>

class CMenuFactory;
class CTouchpad;

class CInput
{
public:
    enum InputState
    {
        STATE_NONE = 0,
        STATE_CHOOSER = 1,
        STATE_TRANSFORM = 2,
    };
    // Entries of the piece transform set.
    enum
    {
        ENTRY_CANCEL = 0,
        ENTRY_CONFIRM = 1,
        ENTRY_TURN = 2,   // the turn button under the wheel: a quarter turn clockwise
        ENTRY_FLIP_X = 3, // the left-right flip button
        ENTRY_FLIP_Y = 4, // the top-bottom flip button
        ENTRY_WHEEL = 6, // the turn wheel's circle
    };

    // Uses the touch pad and the menu factory of the registry unless others are given.
    CInput();
    CInput(CMenuFactory* factory, CTouchpad* touchpad);

    void Update() { UpdateTouch(); }
    void UpdateTouch();
    // State 1 switches the factory to the chooser's set, 2 to the transform's; both values become -1.
    void SetInputState(int state);
    // Takes slot i of the touch pad for the caller (an overlay over the play screen) and has the registry's
    // touch reader, which has read this frame's touches already, read them again without it.
    static void TakeTouch(CTouchpad& pad, int slot);
    int GetInputState() const { return m_eState; }

    // Value of the area under a held finger, -1 when none.
    int GetTouched() const { return m_nTouchValue; }
    // Value of the area over which a finger was released in this frame, -1 when none.
    int GetReleased() const { return m_nReleaseValue; }
    // A reader may swallow a release by setting -1.
    void SetReleased(int value) { m_nReleaseValue = value; }
    bool IsTouched() const { return m_bTouched != 0; }
    bool IsReleased() const { return m_bReleased != 0; }

    InputState m_eState;
    int m_nTouchValue;
    int m_nReleaseValue;
    uint8_t m_bTouched;
    uint8_t m_bReleased;

private:
    CMenuFactory* Factory() const;
    CTouchpad* Touchpad() const;

    CMenuFactory* m_pFactory;
    CTouchpad* m_pTouchpad;
};
