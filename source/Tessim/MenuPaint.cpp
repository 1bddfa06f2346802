/*
 * Wraps registry lookups and rectangle fills; each helper returns null or does nothing when the
 * registry, driver, index or string table is missing, so menus paint nothing rather than fail.
 */
#include "MenuPaint.h"
#include "Common/Root.h"
#include "ostrel/video/C2DDriver.h"

using ostrel::video::SColor;

namespace MenuPaint
{
AnimObject2D* Sprite(int slot)
{
    Root* root = Root::Get();
    return root ? root->GetSprite(slot) : nullptr;
}

bool HasSprite(int slot)
{
    return Sprite(slot) != nullptr;
}

void FillRect(int x1, int y1, int x2, int y2, SColor colour)
{
    Root* root = Root::Get();
    if (!root || !root->m_pVideoDriver) return;
    // Rectangles keep to the paint clip as the sprites do.
    int clip[4];
    GetClip(clip);
    // The clip is stored as x, y, width, height; this turns it into corner coordinates.
    const ostrel::core::rect<ostrel::s32> c(clip[0], clip[1], clip[0] + clip[2], clip[1] + clip[3]);
    ostrel::video::C2DDriver::draw2DRectangle(root->m_pVideoDriver, colour,
                                              ostrel::core::rect<ostrel::s32>(x1, y1, x2, y2), &c);
}

CFont* Font(int index)
{
    Root* root = Root::Get();
    // Font indexes are checked against Root::FONT_NUM before the array is read.
    if (!root || index < 0 || index >= Root::FONT_NUM) return nullptr;
    return root->m_pFonts[index];
}

unsigned short* Text(int id)
{
    Root* root = Root::Get();
    if (!root || !root->m_pStrings || id < 0 || id >= root->m_nStringCount) return nullptr;
    return root->GetString(id);
}
} // namespace MenuPaint
