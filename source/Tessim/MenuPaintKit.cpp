// Sprite, font and texture painting of the menus over the 2D kit.
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "Common/Root.h"
#include "MenuPaint.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CTextureManager.h"

namespace MenuPaint
{
namespace
{
Graphics* Gfx()
{
    Root* root = Root::Get();
    return root ? root->m_pGraphics : nullptr;
}

bool AnimValid(AnimObject2D* o, int anim)
{
    return o && o->IsLoaded() && anim >= 0 && anim < o->GetNumAnimations() && o->m_pPosX && o->m_pPosY;
}
} // namespace

bool Frame(int slot, int frame, int x, int y, int flags, ostrel::video::SColor colour)
{
    AnimObject2D* o = Sprite(slot);
    if (!o) return false;
    o->PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), flags, colour);
    return true;
}

int FrameWidth(int slot, int frame)
{
    AnimObject2D* o = Sprite(slot);
    return o ? o->GetFrameWidth(frame) : 0;
}

void DrawText(int font, const unsigned short* text, int x, int y, int anchor)
{
    CFont* f = Font(font);
    if (f && text) f->DrawString(Gfx(), text, x, y, anchor);
}

void DrawTextId(int font, int textId, int x, int y, int anchor)
{
    DrawText(font, Text(textId), x, y, anchor);
}

void DrawPage(int font, const unsigned short* text, int width, int x, int y, int anchor)
{
    DrawPageLines(font, text, width, x, y, anchor, 0, -1);
}

int TextWidth(int font, const unsigned short* text)
{
    CFont* f = Font(font);
    if (!f || !text) return 0;
    f->UpdateStringSize(text);
    return f->m_nStringWidth;
}

void GetClip(int out[4])
{
    Graphics* g = Gfx();
    if (!g)
    {
        out[0] = out[1] = 0;
        out[2] = 320;
        out[3] = 480;
        return;
    }
    const ostrel::core::rect<int>& r = g->GetClip();
    out[0] = r.UpperLeftCorner.X;
    out[1] = r.UpperLeftCorner.Y;
    out[2] = r.LowerRightCorner.X - r.UpperLeftCorner.X;
    out[3] = r.LowerRightCorner.Y - r.UpperLeftCorner.Y;
}

void SetClip(int x, int y, int w, int h)
{
    if (Graphics* g = Gfx()) g->SetClip(x, y, w, h);
}

void AdvanceAnim(int slot, int ms)
{
    AdvanceObject(Sprite(slot), ms);
}

void DrawAnim(int slot, int anim, int x, int y)
{
    DrawObjectAnim(Sprite(slot), anim, x, y);
}

AnimObject2D* LoadObject(const char* spriteFile, const char* textureFile)
{
    AnimObject2D* o = new AnimObject2D();
    o->Load(spriteFile, textureFile);
    return o;
}

void FreeObject(AnimObject2D*& object)
{
    delete object;
    object = nullptr;
}

void StartAnim(AnimObject2D* object, int anim, int loops)
{
    if (object) object->SetAnimation(anim, loops);
}

void AdvanceObject(AnimObject2D* object, int ms)
{
    if (object && object->IsLoaded()) object->Update(static_cast<float>(ms));
}

void DrawObjectAnim(AnimObject2D* object, int anim, int x, int y)
{
    if (!AnimValid(object, anim)) return;
    object->m_pPosX[anim] = x;
    object->m_pPosY[anim] = y;
    object->Draw(anim);
}

void PaintObjectFrame(AnimObject2D* object, int frame, int x, int y)
{
    if (object)
        object->PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), 0,
                           ostrel::video::SColor(255, 255, 255, 255));
}

bool ObjectAnimEnded(AnimObject2D* object, int anim)
{
    return object && object->HasEnded(anim);
}

int FontHeight(int font)
{
    CFont* f = Font(font);
    return f ? f->GetHeight() : 0;
}

int GetLineSpacing(int font)
{
    CFont* f = Font(font);
    return f ? f->GetLineSpacing() : 0;
}

void SetLineSpacing(int font, int spacing)
{
    if (CFont* f = Font(font)) f->SetLineSpacing(spacing);
}

int GetCharSpacing(int font)
{
    CFont* f = Font(font);
    return f ? f->GetCharSpacing() : 0;
}

void SetCharSpacing(int font, int spacing)
{
    if (CFont* f = Font(font)) f->SetCharSpacing(spacing);
}

int PageLines(int font, const unsigned short* text, int width, int* height)
{
    CFont* f = Font(font);
    if (!f || !text)
    {
        if (height) *height = 0;
        return 0;
    }
    const int lines = f->InitPage(text, width);
    if (height) *height = f->m_nStringHeight;
    return lines;
}

void DrawPageLines(int font, const unsigned short* text, int width, int x, int y, int anchor, int from,
                   int to)
{
    CFont* f = Font(font);
    if (!f || !text) return;
    f->InitPage(text, width);
    f->DrawPage(Gfx(), text, x, y, anchor, from, to);
}

TexturePtr LoadTexture(const char* name)
{
    Root* root = Root::Get();
    if (!root || !root->m_pTextureManager) return nullptr;
    return root->m_pTextureManager->getTexture(name);
}

void DrawTexture(const TexturePtr& texture, int x, int y)
{
    Root* root = Root::Get();
    if (!texture || !root || !root->m_pVideoDriver) return;
    ostrel::video::C2DDriver::draw2DImage(root->m_pVideoDriver, texture,
                                          ostrel::core::position2d<ostrel::s32>(x, y));
}
} // namespace MenuPaint
