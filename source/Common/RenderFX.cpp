#include "RenderFX.h"

RenderFX g_rfx;

namespace
{
// 16.16 fixed point of a non-negative float; a negative or not-a-number scale gives 0, a huge one the largest
// value, since the conversion of such floats to unsigned is undefined.
unsigned int toFixed(float f)
{
    if (!(f > 0.f)) return 0;
    if (f >= 4294967295.f) return 0xFFFFFFFFu;
    return static_cast<unsigned int>(f);
}
} // namespace

int local_round(float f)
{
    // Positions far off any screen are held at the int range instead of overflowing the conversion.
    if (!(f > -2147483520.f)) return f != f ? 0 : -2147483647 - 1;
    if (f >= 2147483520.f) return 2147483647;
    const int i = static_cast<int>(f);
    return (f - static_cast<float>(i) >= 0.5f) ? i + 1 : i;
}

RenderFX::RenderFX()
    : m_color{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, m_fAlpha(1.f), m_nScaleX(0x10000),
      m_nScaleY(0x10000), m_qRotation(0.f, 0.f, 0.f, 1.f), m_fCenterX(0.f), m_fCenterY(0.f), m_nFlags(0)
{
}

void RenderFX::Reset()
{
    PixelFX::Reset();
    for (unsigned int& c : m_color)
        c = 0xFFFFFFFFu;
    m_fAlpha = 1.f;
    m_nScaleX = m_nScaleY = 0x10000;
    m_qRotation = ostrel::core::quaternion(0.f, 0.f, 0.f, 1.f);
    m_fCenterX = m_fCenterY = 0.f;
    m_nFlags = 0;
}

void RenderFX::SetAlpha(float a)
{
    m_fAlpha = a < 0.f ? 0.f : (a > 1.f ? 1.f : a);
}

void RenderFX::SetScale(float sx, float sy)
{
    m_nScaleX = toFixed(sx * 65536.f);
    m_nScaleY = toFixed(sy * 65536.f);
}

void RenderFX::MultiplyScale(float mx, float my)
{
    m_nScaleX = toFixed(static_cast<float>(m_nScaleX) * mx);
    m_nScaleY = toFixed(static_cast<float>(m_nScaleY) * my);
}

void RenderFX::SetRotate(const ostrel::core::quaternion& q)
{
    m_qRotation = q;
    m_nFlags |= FLAG_ROTATE;
}

void RenderFX::ResetRotate()
{
    m_nFlags &= ~FLAG_ROTATE;
    m_qRotation = ostrel::core::quaternion(0.f, 0.f, 0.f, 1.f);
    m_fCenterX = m_fCenterY = 0.f;
}
