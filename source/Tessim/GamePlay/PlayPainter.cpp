// The painters of the play screen: the idle one (nothing installed yet) and the application's, over the
// registry's sprite slots, its paint object and its fonts.
#include "GamePlay/PlayPainter.h"
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "Common/Root.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/video/C2DDriver.h"
#include <cmath>

namespace
{
// Every paint goes through sprite(), graphics() or fontOf(). These yield null when there is no
// registry, the index is out of range or the sprite is not loaded, so each method then does
// nothing or answers 0 or false.
class CRootPlayPainter : public IPlayPainter
{
public:
    bool HasSprite(int slot) override { return sprite(slot) != nullptr; }

    void PaintFrame(int slot, int frame, int x, int y, int flags) override
    {
        if (AnimObject2D* s = sprite(slot))
            s->PaintFrame(frame, float(x), float(y), flags, ostrel::video::SColor(0xFFFFFFFFu));
    }
    int GetFrameWidth(int slot, int frame) override
    {
        AnimObject2D* s = sprite(slot);
        return s ? s->GetFrameWidth(frame) : 0;
    }
    int GetFrameHeight(int slot, int frame) override
    {
        AnimObject2D* s = sprite(slot);
        return s ? s->GetFrameHeight(frame) : 0;
    }

    void SetScale(int slot, float sx, float sy) override
    {
        if (AnimObject2D* s = sprite(slot)) s->GetRenderFX()->SetScale(sx, sy);
    }
    void SetAlpha(int slot, float alpha) override
    {
        if (AnimObject2D* s = sprite(slot)) s->GetRenderFX()->SetAlpha(alpha);
    }
    void SetRotate(int slot, float cx, float cy, float angle) override
    {
        if (AnimObject2D* s = sprite(slot))
        {
            RenderFX* fx = s->GetRenderFX();
            fx->m_fCenterX = cx;
            fx->m_fCenterY = cy;
            // The quaternion (0, 0, sin(a/2), cos(a/2)) is a turn by a about the z axis. For
            // example, angle π gives (0, 0, 1, 0), a half turn. The centre fields are set just
            // before it, so the turn pivots on (cx, cy).
            fx->SetRotate(ostrel::core::quaternion(0.f, 0.f, std::sin(angle / 2), std::cos(angle / 2)));
        }
    }
    void ResetRotate(int slot) override
    {
        if (AnimObject2D* s = sprite(slot)) s->GetRenderFX()->ResetRotate();
    }
    void CopyEffect(int fromSlot, int toSlot, float dx, float dy) override
    {
        AnimObject2D* from = sprite(fromSlot);
        AnimObject2D* to = sprite(toSlot);
        if (!from || !to) return;
        *to->GetRenderFX() = *from->GetRenderFX();
        to->GetRenderFX()->m_fCenterX += dx;
        to->GetRenderFX()->m_fCenterY += dy;
    }

    void SetAnimation(int slot, int anim, int loops) override
    {
        if (AnimObject2D* s = sprite(slot)) s->SetAnimation(anim, loops);
    }
    void UpdateAnim(int slot, int anim, float dt) override
    {
        if (AnimObject2D* s = sprite(slot)) s->Update(dt, anim);
    }
    void PlaceAnim(int slot, int anim, int x, int y) override
    {
        AnimObject2D* s = sprite(slot);
        // m_pPosX and m_pPosY are indexed by anim directly, so an index outside the sprite's
        // animations is dropped rather than written.
        if (!s || anim < 0 || anim >= s->GetNumAnimations()) return;
        s->m_pPosX[anim] = x;
        s->m_pPosY[anim] = y;
    }
    void DrawAnim(int slot, int anim) override
    {
        if (AnimObject2D* s = sprite(slot)) s->Draw(anim);
    }
    bool HasEnded(int slot, int anim) override
    {
        AnimObject2D* s = sprite(slot);
        return s && anim >= 0 && anim < s->GetNumAnimations() && s->HasEnded(anim);
    }
    int GetAnimFrame(int slot, int anim) override
    {
        AnimObject2D* s = sprite(slot);
        // A missing slot or an out-of-range animation answers 0, which cannot be told apart from
        // frame 0.
        return s && anim >= 0 && anim < s->GetNumAnimations() ? s->m_pAFrame[anim] : 0;
    }
    int GetAnimFrameCount(int slot, int anim) override
    {
        AnimObject2D* s = sprite(slot);
        // This also needs the sprite data behind the object, because the frame count is read from
        // it.
        if (!s || !s->GetSprite() || anim < 0 || anim >= s->GetNumAnimations()) return 0;
        return s->GetSprite()->GetNumberOfAFrames(anim);
    }
    void SetTickTime(int slot, float ms) override
    {
        if (AnimObject2D* s = sprite(slot)) s->m_fTickTime = ms;
    }

    void SetClip(int x, int y, int w, int h) override
    {
        if (Graphics* g = graphics()) g->SetClip(x, y, w, h);
    }
    void GetClip(int& x, int& y, int& w, int& h) override
    {
        // Without a paint object the clip is reported as the whole 320 by 480 screen.
        x = 0, y = 0, w = 320, h = 480;
        if (Graphics* g = graphics())
        {
            const ostrel::core::rect<int>& r = g->GetClip();
            x = r.UpperLeftCorner.X;
            y = r.UpperLeftCorner.Y;
            // The stored corners become a width and height. For example, corners (10, 0) and (310,
            // 480) give w = 300 and h = 480.
            w = r.LowerRightCorner.X - x;
            h = r.LowerRightCorner.Y - y;
        }
    }
    void FillRect(int x1, int y1, int x2, int y2, int alpha, int red, int green, int blue) override
    {
        Root* r = Root::Get();
        // The fill goes straight to the video driver rather than the paint object, and takes two
        // corners rather than a width and height.
        if (!r || !r->m_pVideoDriver) return;
        ostrel::video::C2DDriver::draw2DRectangle(r->m_pVideoDriver,
                                                  ostrel::video::SColor(alpha, red, green, blue),
                                                  ostrel::core::rect<ostrel::s32>(x1, y1, x2, y2), nullptr);
    }
    void StartRender3D(const float* matrix) override
    {
        Graphics* g = graphics();
        if (!g) return;
        ostrel::core::CMatrix4<float> m;
        // The 16 values are copied in array order, so the caller's layout must match the matrix's
        // element order.
        for (unsigned i = 0; i < 16; ++i)
            m[i] = matrix[i];
        g->StartRender3D(m);
    }
    void EndRender3D() override
    {
        if (Graphics* g = graphics()) g->EndRender3D();
    }

    void DrawString(int font, const unsigned short* text, int x, int y, int flags) override
    {
        if (CFont* f = fontOf(font))
            if (text) f->DrawString(graphics(), text, x, y, flags);
    }
    void DrawNumber(int font, int n, int x, int y, int flags) override
    {
        if (CFont* f = fontOf(font)) f->DrawNumber(graphics(), n, x, y, flags);
    }
    int StringWidth(int font, const unsigned short* text) override
    {
        CFont* f = fontOf(font);
        // A null text or a bad font index measures 0 pixels wide.
        return f && text ? f->UpdateStringSize(text) : 0;
    }

private:
    static AnimObject2D* sprite(int slot)
    {
        Root* r = Root::Get();
        if (!r || slot < 0 || slot >= Root::SPRITE_SLOT_NUM) return nullptr;
        AnimObject2D* s = r->GetSprite(slot);
        return s && s->IsLoaded() ? s : nullptr;
    }
    static Graphics* graphics()
    {
        Root* r = Root::Get();
        return r ? r->m_pGraphics : nullptr;
    }
    static CFont* fontOf(int index)
    {
        Root* r = Root::Get();
        // Valid font indices are 0 to FONT_NUM - 1; anything else gives null, so the text calls do
        // nothing.
        return r && index >= 0 && index < Root::FONT_NUM ? r->m_pFonts[index] : nullptr;
    }
};

// The registry painter lives for the whole program. g_painter only points at an installed painter
// and does not own it.
CRootPlayPainter g_rootPainter;
IPlayPainter* g_painter = nullptr;
} // namespace

IPlayPainter& GetPlayPainter()
{
    // A null installed pointer falls back to the registry painter, so callers always get a usable
    // reference.
    return g_painter ? *g_painter : g_rootPainter;
}

void SetPlayPainter(IPlayPainter* painter)
{
    // The pointer is stored as given. The caller must keep that painter alive until it is replaced
    // or cleared with null.
    g_painter = painter;
}
