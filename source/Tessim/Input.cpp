/*
 * Hit-tests each frame's touches against list 0 of the current menu's touch layout and keeps one
 * held value, one released value and a flag for each. Factory and Touchpad use the objects given
 * at construction and otherwise fall back to the registry's. SetInputState changes the menu, which
 * decides the list UpdateTouch tests.
 */
#include "Input.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuFactory.h"

CInput::CInput() : CInput(nullptr, nullptr) {}

CInput::CInput(CMenuFactory* factory, CTouchpad* touchpad)
    : m_eState(STATE_NONE), m_nTouchValue(-1), m_nReleaseValue(-1), m_bTouched(0), m_bReleased(0),
      m_pFactory(factory), m_pTouchpad(touchpad)
{
}

CMenuFactory* CInput::Factory() const
{
    if (m_pFactory) return m_pFactory;
    Root* root = Root::Get();
    return root ? root->m_pMenuFactory : nullptr;
}

CTouchpad* CInput::Touchpad() const
{
    if (m_pTouchpad) return m_pTouchpad;
    Root* root = Root::Get();
    return root ? root->m_pTouchpad : nullptr;
}

void CInput::SetInputState(int state)
{
    CMenuFactory* factory = Factory();
    if (factory)
    {
        if (state == STATE_CHOOSER)
            factory->DoChangeMenu(MenuPieceChose, 0);
        else if (state == STATE_TRANSFORM)
            factory->DoChangeMenu(MenuPieceTrans, 0);
    }
    // Both values are cleared so that a value read under the previous set is not reported under
    // the new one.
    m_eState = static_cast<InputState>(state);
    m_nTouchValue = -1;
    m_nReleaseValue = -1;
}

void CInput::TakeTouch(CTouchpad& pad, int slot)
{
    pad.Take(slot);
    Root* root = Root::Get();
    if (root && root->m_pInput) root->m_pInput->UpdateTouch();
}

void CInput::UpdateTouch()
{
    m_nTouchValue = -1;
    m_nReleaseValue = -1;
    m_bTouched = 0;
    m_bReleased = 0;
    CMenuFactory* factory = Factory();
    CTouchpad* pad = Touchpad();
    // Without a factory or a pad both values stay -1 and both flags off.
    if (!factory || !pad) return;
    const int menu = factory->GetMenuType();
    const STouchList& list = factory->GetTouchList(menu, 0);
    // The first matching area in list order wins: search from the last and keep overwriting.
    auto hit = [&list](int px, int py, int& value)
    {
        for (int i = list.m_nCount - 1; i >= 0; --i)
            if (list.m_Areas[i].Contains(px, py)) value = list.m_Areas[i].value;
    };
    // Slots are read in order, so the flags follow the last slot that was up or touched, and a
    // later slot over no area leaves an earlier slot's value in place.
    for (int slot = 0; slot < pad->GetTouchCount(); ++slot)
    {
        SquerePos pos = pad->GetPosition(slot);
        if (pad->IsUp(slot))
        {
            hit(pos.x, pos.y, m_nReleaseValue);
            m_bReleased = 1;
            m_bTouched = 0;
        }
        else if (pad->IsTouched(slot))
        {
            hit(pos.x, pos.y, m_nTouchValue);
            // In the transform set, a held touch whose squared distance from (153, 392) is under
            // 2000 becomes the wheel entry, overriding any area value; a touch at (160, 400) gives
            // 49 + 64 = 113.
            const int dx = pos.x - 153;
            const int dy = pos.y - 392;
            if (menu == MenuPieceTrans && dx * dx + dy * dy < 2000) m_nTouchValue = ENTRY_WHEEL;
            m_bTouched = 1;
            m_bReleased = 0;
        }
    }
}
