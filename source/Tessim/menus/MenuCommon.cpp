/*
 * Thin wrappers over the menu host and root for the state, the touch pad and the sound, plus
 * drawing helpers. Each helper picks the menu sprite in the menu state, or the in-game sprites
 * over a match.
 */
#include "menus/MenuCommon.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Common/Root.h"

namespace MenuCommon
{
bool IsMenuState()
{
    return GetMenuHost().IsMenuState();
}

CTouchpad* Pad()
{
    return Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
}

ITessimSoundManagerInterface* Sound()
{
    return GetMenuHost().GetSoundManager();
}

void DrawListButton(int textId, int x, int y, bool lit, int textDy)
{
    if (IsMenuState())
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, lit ? 35 : 36, x, y);
    else
    {
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, lit ? 9 : 10, x, y);
        // Over a match a lit button also gets the background's glow frame, drawn 3 pixels lower.
        if (lit) MenuPaint::Frame(MenuPaint::SPRITE_BG, 7, x, y + 3);
    }
    MenuPaint::DrawTextId(0, textId, 160, y + textDy, 3);
}

void DrawSettingsHeader()
{
    if (IsMenuState())
    {
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
    }
    else
    {
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 4, 230, 2);
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 0, 17, 94);
    }
}

void DrawTitleText(int textId)
{
    MenuPaint::DrawTextId(2, textId, 8, 12, 6);
}
} // namespace MenuCommon
