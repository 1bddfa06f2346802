// Screen orientations and 2D clipping of the driver base: pure arithmetic on the arguments,
// the 3D orientation and the viewport.
#include "ostrel/video/IVideoDriver.h"
#include <cmath>

namespace ostrel
{
namespace video
{
namespace
{
// P moves towards Q by the fraction f of the edge that was cut away.
void moveColorTowards(SColor& p, const SColor& q, f32 f)
{
    // w is the share of p that is kept: v = q + w(p - q). With f = 0.25, p = 200 and q = 100, w =
    // 0.75 and v = 175; f = 0 keeps p and f = 1 gives q, and the result is truncated to u8.
    const f32 w = 1.f - std::fmin(std::fmax(f, 0.f), 1.f);
    u8* pc[4] = {&p.r, &p.g, &p.b, &p.a};
    const u8 qc[4] = {q.r, q.g, q.b, q.a};
    for (int i = 0; i < 4; ++i)
    {
        f32 v = static_cast<f32>(qc[i]) + w * (static_cast<f32>(*pc[i]) - static_cast<f32>(qc[i]));
        v = std::fmin(std::fmax(v, 0.f), 255.f);
        *pc[i] = static_cast<u8>(v);
    }
}

f32 fraction(s32 cut, s32 length)
{
    // A zero length counts as fully cut, which moves the colours all the way to the far edge.
    return length ? static_cast<f32>(cut) / static_cast<f32>(length) : 1.f;
}

void swapElements(f32* m, int a, int b)
{
    const f32 t = m[a];
    m[a] = m[b];
    m[b] = t;
}
} // namespace

// Quarter turns swap the aspect of a perspective projection: the horizontal scale takes the
// vertical one and the vertical one grows by vertical / horizontal.
void IVideoDriver::Orientation3DProjectionTransform(f32* m, E_ORTHO_ORIENTATION orientation)
{
    // Half turns and no turn keep the aspect, so the matrix is left unchanged.
    if (orientation != EOO_90 && orientation != EOO_270) return;
    const f32 a = m[0];
    const f32 f = m[5];
    const f32 h = std::atan(1.f / f);
    // The tangent of the original half angle is 1/f, so t = a/f² and the new m[5] comes out as
    // f²/a, while m[0] takes the old m[5]. For example, a = 0.75 and f = 1 give m[5] = 1.333 and
    // m[0] = 1.
    const f32 t = std::tan(2.f * h * 0.5f) * a / f;
    const f32 h2 = std::atan(t);
    m[5] = static_cast<f32>(1.0 / std::tan(static_cast<f64>(2.f * h2 * 0.5f)));
    m[0] = (a / f) * m[5];
}

// Output (x, y) becomes (-y, x), (-x, -y) or (y, -x) for one, two or three quarter turns.
void IVideoDriver::Orientation3DViewTransform(f32* m, E_ORTHO_ORIENTATION orientation)
{
    if (orientation == EOO_0) return;
    if (orientation == EOO_90 || orientation == EOO_270)
    {
        // Elements 0, 4, 8, 12 form the output-x row and 1, 5, 9, 13 the output-y row, so each
        // swap exchanges the two rows. For 90 the swap and then the x negation give (-y, x).
        swapElements(m, 0, 1);
        swapElements(m, 4, 5);
        swapElements(m, 8, 9);
        swapElements(m, 12, 13);
    }
    if (orientation == EOO_180 || orientation == EOO_270)
    {
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    if (orientation == EOO_90 || orientation == EOO_180)
    {
        m[0] = -m[0];
        m[4] = -m[4];
        m[8] = -m[8];
        m[12] = -m[12];
    }
}

void IVideoDriver::Orientation3D_Internal2ScreenPos(s32& x, s32& y)
{
    const s32 w = ViewPort.getWidth();
    const s32 h = ViewPort.getHeight();
    const s32 ix = x;
    const s32 iy = y;
    // Sizes come from the viewport, not the screen. With an 800x600 viewport at 90, (10, 20)
    // becomes (580, 10); Orientation3D_ScreenPos2Internal maps it back.
    switch (getOrientation3D())
    {
    case EOO_90:
        x = h - iy;
        y = ix;
        break;
    case EOO_180:
        x = w - ix;
        y = h - iy;
        break;
    case EOO_270:
        x = iy;
        y = w - ix;
        break;
    default:
        break;
    }
}

void IVideoDriver::Orientation3D_ScreenPos2Internal(s32& x, s32& y)
{
    const s32 w = ViewPort.getWidth();
    const s32 h = ViewPort.getHeight();
    const s32 sx = x;
    const s32 sy = y;
    // Each case inverts the matching case of Orientation3D_Internal2ScreenPos; at 270 the point
    // (20, 790) in an 800-wide viewport returns to (10, 20).
    switch (getOrientation3D())
    {
    case EOO_90:
        x = sy;
        y = h - sx;
        break;
    case EOO_180:
        x = w - sx;
        y = h - sy;
        break;
    case EOO_270:
        x = w - sy;
        y = sx;
        break;
    default:
        break;
    }
}

bool IVideoDriver::clip(core::rect<s32>& r, core::rect<f32>& tc, const core::rect<s32>& c, SColor* colors)
{
    s32& x0 = r.UpperLeftCorner.X;
    s32& y0 = r.UpperLeftCorner.Y;
    s32& x1 = r.LowerRightCorner.X;
    s32& y1 = r.LowerRightCorner.Y;
    const s32 cx0 = c.UpperLeftCorner.X;
    const s32 cy0 = c.UpperLeftCorner.Y;
    const s32 cx1 = c.LowerRightCorner.X;
    const s32 cy1 = c.LowerRightCorner.Y;

    // Rectangles that only touch the clip area still pass.
    if (x0 > cx1 || y0 > cy1 || x1 < cx0 || y1 < cy0) return false;

    // Edges are clipped right, bottom, left, top, and each later fraction uses the extents already
    // clipped. The colour moves imply corner order 0 upper left, 1 lower left, 2 lower right, 3
    // upper right. With x from 0 to 100 and cx1 = 80, f = 0.2 and the right texture coordinate
    // moves 20% toward the left one.
    if (x1 > cx1)
    {
        const f32 f = fraction(x1 - cx1, x1 - x0);
        tc.LowerRightCorner.X += f * (tc.UpperLeftCorner.X - tc.LowerRightCorner.X);
        if (colors)
        {
            moveColorTowards(colors[3], colors[0], f);
            moveColorTowards(colors[2], colors[1], f);
        }
        x1 = cx1;
    }
    if (y1 > cy1)
    {
        const f32 f = fraction(y1 - cy1, y1 - y0);
        tc.LowerRightCorner.Y += f * (tc.UpperLeftCorner.Y - tc.LowerRightCorner.Y);
        if (colors)
        {
            moveColorTowards(colors[1], colors[0], f);
            moveColorTowards(colors[2], colors[3], f);
        }
        y1 = cy1;
    }
    if (x0 < cx0)
    {
        // x1 may already be clipped here, so the fraction is of the width that remains.
        const f32 f = fraction(cx0 - x0, x1 - x0);
        tc.UpperLeftCorner.X += f * (tc.LowerRightCorner.X - tc.UpperLeftCorner.X);
        if (colors)
        {
            moveColorTowards(colors[0], colors[3], f);
            moveColorTowards(colors[1], colors[2], f);
        }
        x0 = cx0;
    }
    if (y0 < cy0)
    {
        const f32 f = fraction(cy0 - y0, y1 - y0);
        tc.UpperLeftCorner.Y += f * (tc.LowerRightCorner.Y - tc.UpperLeftCorner.Y);
        if (colors)
        {
            moveColorTowards(colors[0], colors[1], f);
            moveColorTowards(colors[3], colors[2], f);
        }
        y0 = cy0;
    }
    return true;
}
} // namespace video
} // namespace ostrel
