#pragma once
// The touch pad: the platform's touch callbacks turned into a per-frame state for two fingers, which
// states, menus, the board, the pieces and the tray poll during their updates. The GL view feeds raw
// touches as they arrive; Update, once per frame before the states update, derives each slot's state
// for the frame, its position and its movement since the previous frame.
#include "GameDefine.h"
#include "ostrel/IEventReceiver.h"

// One raw touch as the GL view reports it.
struct TouchParam
{
    void* touch = nullptr; // identity of the platform's touch object, null for none
    bool pressed = false;
    int x = 0;
    int y = 0;
};

class CTouchpad
{
public:
    enum
    {
        SLOT_NUM = 2,
    };
    enum
    {
        STATE_IDLE = 0,
        STATE_DOWN = 1,     // went down in this frame
        STATE_RELEASED = 2, // released in this frame
        STATE_HELD = 3,     // down in this frame and the previous one
    };

    // A new touch takes the first raw slot that is not pressed; with two fingers down it is ignored.
    void TouchBegin(const TouchParam& t);
    // Follows the raw slot that holds the same touch identity; an unknown identity is ignored.
    void TouchUpdate(const TouchParam& t);
    // Releases every raw slot of the touch; the position stays, so the release is reported where the
    // finger left.
    void TouchEnd(const TouchParam& t);
    // Forgets every slot and raw touch (screen changes, cancelled touches).
    void Clear();

    void Update();
    // Hands slot i to one reader for the rest of this frame: to every later reader it reads as idle, so
    // an overlay that handles a touch keeps the screens under it from acting on the same touch. The
    // position stays readable. The next Update gives the slot back.
    void Take(int i)
    {
        if (Valid(i)) m_Slot[i].taken = true;
    }
    bool IsTaken(int i) const { return Valid(i) && m_Slot[i].taken; }

    int GetTouchCount() const { return SLOT_NUM; }
    bool IsClicked(int i) const { return State(i) == STATE_DOWN; }
    bool IsTouched(int i) const { return State(i) == STATE_DOWN || State(i) == STATE_HELD; }
    // Held since the previous frame, whether or not the finger moved.
    bool IsMoving(int i) const { return State(i) == STATE_HELD; }
    bool IsUp(int i) const { return State(i) == STATE_RELEASED; }
    int ScreenOffsetX(int i) const { return Valid(i) && !m_Slot[i].taken ? m_Slot[i].dx : 0; }
    int ScreenOffsetY(int i) const { return Valid(i) && !m_Slot[i].taken ? m_Slot[i].dy : 0; }
    SquerePos GetPosition(int i) const
    {
        return Valid(i) ? SquerePos(m_Slot[i].x, m_Slot[i].y) : SquerePos(0, 0);
    }

private:
    struct Slot
    {
        int state = STATE_IDLE;
        int x = 0;
        int y = 0;
        int dx = 0; // movement of the last held frame
        int dy = 0;
        bool taken = false;
    };
    static bool Valid(int i) { return i >= 0 && i < SLOT_NUM; }
    int State(int i) const { return Valid(i) && !m_Slot[i].taken ? m_Slot[i].state : STATE_IDLE; }

    Slot m_Slot[SLOT_NUM];
    TouchParam m_Cur[SLOT_NUM];
    TouchParam m_Prev[SLOT_NUM];
};

// The last touch or mouse state any source reported; the GL view writes them for every touch.
extern bool g_bMousePressed;
extern int g_mouseX;
extern int g_mouseY;

// The engine event receiver the application installs: engine mouse events become touch-pad touches. On
// this platform the engine posts none; touches reach the touch pad from the GL view.
class ExampleEventReceiver : public ostrel::IEventReceiver
{
public:
    bool onEvent(const ostrel::SEvent& event) override;
    void OnMouseEvent(const ostrel::SEvent& event);
};
