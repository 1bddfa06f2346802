#pragma once
// Small pieces that many menus share: the highlighted look of a chosen button during the click effect,
// the list button in the menu state or over a match, and the header frames of the settings screens.
#include "Menu.h"

class CTouchpad;
class ITessimSoundManagerInterface;

namespace MenuCommon
{
// A place on the 320 x 480 screen, in the tables of button and icon positions.
struct Pos
{
    int x, y;
};
// A chosen button blinks during the click effect: it is drawn highlighted while the counter modulo 6 is at
// most 2 (and always when no effect runs).
inline bool ChosenLit(const CMenu& m, int item)
{
    return m.m_nItem == item && (m.m_nClickCounter < 0 || m.m_nClickCounter % 6 <= 2);
}
// The menu state's button (menu sprite 35/36) or the match's (in-game sprite 9/10 with the background's
// glow 7), with a text centred at (160, y + textDy).
void DrawListButton(int textId, int x, int y, bool lit, int textDy = 26);
// In the menu state: menu sprite frame 28 at (230, 2) and multiplayer sprite frame 45 at (17, 94); over a
// match: in-game sprite frames 4 at (230, 2) and 0 at (17, 94).
void DrawSettingsHeader();
// A title text with the third font, left edge at x 8, centred vertically on y 12.
void DrawTitleText(int textId);
bool IsMenuState();
// The shell's touch pad, null outside the application's life.
CTouchpad* Pad();
// The sound manager the menus play through, null without sound.
ITessimSoundManagerInterface* Sound();
} // namespace MenuCommon
