#pragma once
// The painting every menu does, over the 2D kit: frames of the registry's shared sprites, filled
// rectangles, and texts of the current language in the registry's fonts. Nothing is painted where a sprite,
// a font or a text is missing.
#include "ostrel/video/SColor.h"
#include "ostrel/video/ITexture.h"
#include <boost/intrusive_ptr.hpp>

class AnimObject2D;
class CFont;

namespace MenuPaint
{
const int SPRITE_BG = 0;       // the shared menu background sprite
const int SPRITE_HINT = 20;    // the arrows of the switch rows
const int SPRITE_SETTING = 21; // "MenuSetting"
const int SPRITE_MENU = 22;    // "bg_menu_new", the menu sprite
const int SPRITE_MULTI = 23;   // the multiplayer sprite
const int SPRITE_GAME = 24;    // the in-game sprite

AnimObject2D* Sprite(int slot);
bool HasSprite(int slot);
// Paints a frame of a shared sprite; false when the slot is empty.
bool Frame(int slot, int frame, int x, int y, int flags = 0,
           ostrel::video::SColor colour = ostrel::video::SColor(255, 255, 255, 255));
int FrameWidth(int slot, int frame);
// Fills (x1, y1)-(x2, y2), blended by the colour's alpha.
void FillRect(int x1, int y1, int x2, int y2, ostrel::video::SColor colour);

CFont* Font(int index);
// Text id of the current language; null when there is none.
unsigned short* Text(int id);
// One text with anchor flags (1 centre x, 2 centre y, 8 right, 32 bottom).
void DrawText(int font, const unsigned short* text, int x, int y, int anchor);
void DrawTextId(int font, int textId, int x, int y, int anchor);
// A text broken into lines of at most width pixels, drawn as a block with the anchor flags.
void DrawPage(int font, const unsigned short* text, int width, int x, int y, int anchor);
// Width in pixels of a text in a font.
int TextWidth(int font, const unsigned short* text);
// The clip rectangle of 2D painting; GetClip fills four ints.
void GetClip(int out[4]);
void SetClip(int x, int y, int w, int h);

// Animations of a shared sprite: advanced by the elapsed milliseconds; one drawn at a point.
void AdvanceAnim(int slot, int ms);
void DrawAnim(int slot, int anim, int x, int y);

// Animated objects of a menu's own (loading animation, language pictures).
AnimObject2D* LoadObject(const char* spriteFile, const char* textureFile);
void FreeObject(AnimObject2D*& object);
void StartAnim(AnimObject2D* object, int anim, int loops);
void AdvanceObject(AnimObject2D* object, int ms);
void DrawObjectAnim(AnimObject2D* object, int anim, int x, int y);
void PaintObjectFrame(AnimObject2D* object, int frame, int x, int y);
// A sprite's animation has played to its end with no loop left (false without a sprite).
bool ObjectAnimEnded(AnimObject2D* object, int anim);

// Font metrics and spacing.
int FontHeight(int font);
int GetLineSpacing(int font);
void SetLineSpacing(int font, int spacing);
int GetCharSpacing(int font);
void SetCharSpacing(int font, int spacing);
// Breaks a text into lines of width pixels; returns the line count and the block's height in *height.
int PageLines(int font, const unsigned short* text, int width, int* height);
// Draws lines from..to (-1: to the last) of a text broken at width pixels.
void DrawPageLines(int font, const unsigned short* text, int width, int x, int y, int anchor, int from,
                   int to);

// An image file as a texture of the video driver's texture manager; null when missing.
typedef boost::intrusive_ptr<ostrel::video::ITexture> TexturePtr;
TexturePtr LoadTexture(const char* name);
void DrawTexture(const TexturePtr& texture, int x, int y);
} // namespace MenuPaint
