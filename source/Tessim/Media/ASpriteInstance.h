#pragma once
// A player of one animation of a sprite sheet: the frame shown, its ticks and the repeats left.
#include "Common/ASprite.h"
#include "Common/RenderFX.h"

class ASpriteInstance
{
public:
    enum
    {
        // Repeats that never run out.
        LOOP_FOREVER = 16777215
    };
    struct Rect
    {
        int left, top, right, bottom;
        int width() const { return ASprite::ClampToInt(static_cast<long long>(right) - left); }
        int height() const { return ASprite::ClampToInt(static_cast<long long>(bottom) - top); }
    };

    explicit ASpriteInstance(ASprite* sprite = nullptr);
    ~ASpriteInstance();
    ASpriteInstance(const ASpriteInstance&) = delete;
    ASpriteInstance& operator=(const ASpriteInstance&) = delete;

    void SetASprite(ASprite* sprite);
    // Starts anim at its first frame with that many repeats after the first play (negative: for ever).
    void SetAnim(int anim, int loops);
    void SetNextAnim(int anim) { m_nextAnim = anim; }
    void SetPosition(int x, int y)
    {
        m_posX = x;
        m_posY = y;
    }
    void Update();
    void Draw();
    // The union of the rectangles of every frame of the animation, moved by the position; all 0 without
    // a sheet or an animation.
    Rect GetAnimRect() const;

    int GetAnim() const { return m_anim; }
    int GetAFrame() const { return m_aframe; }
    int GetLoops() const { return m_loops; }

    int m_posX = 0;
    int m_posY = 0;
    bool m_bFlip = false;
    RenderFX m_fx;

private:
    int m_anim = -1;
    int m_aframe = 0;
    int m_ticks = 0;
    int m_totalTicks = 0;
    int m_loops = 0;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    int m_scalePercentX = 100, m_scalePercentY = 100;
    int m_nextAnim = -1;
    ASprite* m_pSprite = nullptr;
    TexturePtr m_texture;
};
