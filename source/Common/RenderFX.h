#pragma once
// Paint settings that stay with a painted object: alpha, scale, rotation about a centre and the
// corner colours of turned or rotated paints.
#include "ostrel/core/quaternion.h"

// Paint flags of every sprite paint; bits 0-3 and 7 are carried but have no visible effect.
enum
{
    PAINT_FLIP_X = 0x10,
    PAINT_FLIP_Y = 0x20,
    PAINT_TURN = 0x40
};

class PixelFX
{
public:
    PixelFX() : m_fDepth(0.f) {}
    virtual ~PixelFX() {}
    virtual void Reset() { m_fDepth = 0.f; }

    // The z of the vertices of turned or rotated paints.
    float m_fDepth;
};

class RenderFX : public PixelFX
{
public:
    enum
    {
        FLAG_ROTATE = 0x10
    };

    RenderFX();
    void Reset() override;

    // Opacity, clamped to [0, 1].
    void SetAlpha(float a);
    // Scales as 16.16 fixed point; a negative scale is not representable and becomes 0.
    void SetScale(float sx, float sy);
    void MultiplyScale(float mx, float my);
    float GetScaleX() const { return m_nScaleX / 65536.f; }
    float GetScaleY() const { return m_nScaleY / 65536.f; }
    void SetRotate(const ostrel::core::quaternion& q);
    void ResetRotate();
    bool IsRotated() const { return (m_nFlags & FLAG_ROTATE) != 0; }

    // Corner colours as 0xAARRGGBB: top-left, top-right, bottom-right, bottom-left.
    unsigned int m_color[4];
    float m_fAlpha;
    unsigned int m_nScaleX;
    unsigned int m_nScaleY;
    ostrel::core::quaternion m_qRotation;
    float m_fCenterX;
    float m_fCenterY;
    int m_nFlags;
};

// The effect of every paint that is given none.
extern RenderFX g_rfx;

// Rounds half away from zero for positive values, toward zero below: (int)f, plus 1 when the
// fraction is at least one half.
int local_round(float f);

// Extra draw information the music-box widgets carry along; no paint reads it.
struct EXT_DRAW_INFO
{
    int m_n[3] = {0, 0, 0};
    float m_fScale = 1.f;
    unsigned char m_flags[2] = {0, 0};
    unsigned char m_color[4] = {255, 255, 255, 255};
};
