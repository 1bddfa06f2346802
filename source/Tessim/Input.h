#pragma once

// The in-game input as the match and its players use it: the touch entries of the current touch set under
// the finger and released in this frame, and the switch between the piece chooser (state 1) and the piece
// transform buttons (state 2). The menu subsystem supplies the implementation.
class CInput
{
public:
    enum
    {
        STATE_CHOOSER = 1,
        STATE_TRANSFORM = 2,
    };
    // Entries of the piece transform set.
    enum
    {
        ENTRY_CANCEL = 0,
        ENTRY_CONFIRM = 1,
    };

    virtual ~CInput() {}
    // Sets the state and clears the touch values.
    virtual void SetInputState(int state) = 0;
    // Value of the entry under a finger, -1 when none.
    virtual int GetTouched() = 0;
    // Value of the entry over which touch 0 was released in this frame, -1 when none.
    virtual int GetReleased() = 0;
    // A reader may swallow a release by setting -1.
    virtual void SetReleased(int value) = 0;
};
