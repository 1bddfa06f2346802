// Sprite and text painting of the menus. Interim: the sprite kit and the fonts are not in the tree yet, so
// nothing is painted.
#include "MenuPaint.h"

namespace MenuPaint
{
bool Frame(int slot, int, int, int, int, ostrel::video::SColor)
{
    return HasSprite(slot) && false;
}
int FrameWidth(int, int)
{
    return 0;
}
void DrawText(int, const unsigned short*, int, int, int) {}
void DrawTextId(int font, int textId, int x, int y, int anchor)
{
    DrawText(font, Text(textId), x, y, anchor);
}
void DrawPage(int, const unsigned short*, int, int, int, int) {}
int TextWidth(int, const unsigned short*)
{
    return 0;
}
static int s_clip[4] = {0, 0, 320, 480};
void GetClip(int out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = s_clip[i];
}
void SetClip(int x, int y, int w, int h)
{
    s_clip[0] = x;
    s_clip[1] = y;
    s_clip[2] = w;
    s_clip[3] = h;
}
} // namespace MenuPaint
