/*
 * Turns raw touches into CTouchpad's current slots and, once per frame, derives each slot's state
 * from its current and previous raw touch. Engine mouse events feed the same three entry points.
 * Because Update compares only what it sees at each frame, a press and release between two Updates
 * reads as idle.
 */
#include "Common/Touchpad.h"
#include "Common/Root.h"
#include "ostrel/SEvent.h"

bool g_bMousePressed = false;
int g_mouseX = 0;
int g_mouseY = 0;

// A touch that arrives while both slots are pressed is dropped.
void CTouchpad::TouchBegin(const TouchParam& t)
{
    for (TouchParam& c : m_Cur)
    {
        if (!c.pressed)
        {
            c = t;
            return;
        }
    }
}

// Matches on identity alone, so a null identity, as the mouse path sends, takes the first slot
// whose identity is null, pressed or not.
void CTouchpad::TouchUpdate(const TouchParam& t)
{
    for (TouchParam& c : m_Cur)
    {
        if (c.touch == t.touch)
        {
            c = t;
            return;
        }
    }
}

// Unlike TouchUpdate, it goes on past the first match and releases every slot holding the
// identity.
void CTouchpad::TouchEnd(const TouchParam& t)
{
    for (TouchParam& c : m_Cur)
    {
        if (c.touch == t.touch)
        {
            c.touch = nullptr;
            c.pressed = false;
        }
    }
}

void CTouchpad::Clear()
{
    for (int i = 0; i < SLOT_NUM; ++i)
    {
        m_Slot[i] = Slot();
        m_Cur[i] = TouchParam();
        m_Prev[i] = TouchParam();
    }
}

void CTouchpad::Update()
{
    for (int i = 0; i < SLOT_NUM; ++i)
    {
        Slot& s = m_Slot[i];
        const TouchParam& c = m_Cur[i];
        TouchParam& p = m_Prev[i];
        // A previous press counts 2 and a current press counts 1. Example: pressed last frame but
        // not now gives 2, STATE_RELEASED; pressed in both gives 3, STATE_HELD.
        s.state = (p.pressed ? 2 : 0) + (c.pressed ? 1 : 0);
        // Every Update hands taken slots back.
        s.taken = false;
        // dx and dy change only in held frames; otherwise they keep the last held frame's
        // movement.
        if (s.state == STATE_HELD)
        {
            s.dx = c.x - p.x;
            s.dy = c.y - p.y;
        }
        s.x = c.x;
        s.y = c.y;
        p = c;
    }
}

bool ExampleEventReceiver::onEvent(const ostrel::SEvent& event)
{
    if (event.EventType == ostrel::EET_MOUSE_INPUT_EVENT) OnMouseEvent(event);
    // Returns false, so the event is never marked handled.
    return false;
}

void ExampleEventReceiver::OnMouseEvent(const ostrel::SEvent& event)
{
    g_mouseX = event.MouseInput.X;
    g_mouseY = event.MouseInput.Y;
    Root* root = Root::Get();
    CTouchpad* pad = root ? root->m_pTouchpad : nullptr;
    if (!pad) return;
    TouchParam t;
    switch (event.MouseInput.Event)
    {
    case 0:
        g_bMousePressed = true;
        t = {nullptr, true, g_mouseX, g_mouseY};
        pad->TouchBegin(t);
        break;
    case 1:
        t = {nullptr, true, 30, 30};
        pad->TouchBegin(t);
        break;
    case 3:
        g_bMousePressed = false;
        t = {nullptr, false, g_mouseX, g_mouseY};
        pad->TouchEnd(t);
        break;
    case 4:
        t = {nullptr, false, 100, 100};
        pad->TouchBegin(t);
        break;
    case 6:
        // A move carries the pressed state of the last button event.
        t = {nullptr, g_bMousePressed, g_mouseX, g_mouseY};
        pad->TouchUpdate(t);
        break;
    default:
        break;
    }
}
