/*
 * Draws 2D primitives through OpenGL ES 1.x fixed-point calls. COrvaneGraphics keeps a translation
 * and a clip rectangle stored with that translation added; it clips lines against the clip and
 * forwards images to the subclass's DrawRegion_NoClip_NoTranslat. COrvaneGraphicsGL trims image
 * regions to the clip. It either draws each textured quad at once or, when batching, collects
 * quads into groups sharing texture and colour and flushes them in DrawBatch, using rising depth
 * values so drawing order survives the grouping. Each BeginDraw2D pushes projection and modelview
 * matrices that EndDraw2D flushes and pops, so the two must be paired; the scale and 3D modes end
 * the current pass and start another.
 */
#include "Gles/OrvaneGraphics.h"

#include "Gles/GLImage.h"
#include "System/OrvanePlatform.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

namespace orvane
{
namespace
{
// 1.0 in 16.16 fixed point.
const GLfixed kOne = 0x10000;
// Two triangles over corners 0 to 3, which every quad lists in the order top-left, bottom-left,
// bottom-right, top-right.
const GLushort kQuadIndices[6] = {0, 3, 2, 0, 2, 1};

GLfixed Fixed(int v)
{
    // The shift is done unsigned so negative values convert without signed-shift overflow: -1
    // becomes 0xFFFF0000, which is -65536.
    return static_cast<GLfixed>(static_cast<uint32_t>(v) << 16);
}

GLfixed FixedF(float v)
{
    // Truncates toward zero: 0.5 gives 32768.
    return static_cast<GLfixed>(v * 65536.0f);
}

void SetGLColor(uint32_t argb)
{
    // 255 gives exactly 1.0.
    auto c = [](uint32_t v) { return static_cast<GLfixed>((v & 0xFF) * 65536 / 255); };
    // GL takes red, green, blue, alpha, so the ARGB word is read from bits 16, 8, 0 and 24; a
    // channel of 128 gives 32896, just over half.
    glColor4x(c(argb >> 16), c(argb >> 8), c(argb), c(argb >> 24));
}
} // namespace

int TransformToFlag(int transform)
{
    static const int table[8] = {0, 2, 1, 3, 6, 4, 7, 5};
    // Out-of-range transforms give -1, which every draw path skips. In the result, bit 1 mirrors
    // horizontally, bit 2 vertically and bit 4 turns the region a quarter, as DrawRegion reads
    // them.
    return transform >= 0 && transform < 8 ? table[transform] : -1;
}

// Clips the segment to the box in place and returns whether any part lies inside. Right and bottom
// are exclusive, so the last inside column is right - 1. Outcode bits mark left as 8, right as 4,
// above as 1 and below as 2.
bool ClipLine(int& x1, int& y1, int& x2, int& y2, int left, int top, int right, int bottom)
{
    auto code = [&](int x, int y)
    {
        int c = 0;
        if (x < left)
            c |= 8;
        else if (x > right - 1)
            c |= 4;
        if (y < top)
            c |= 1;
        else if (y > bottom - 1)
            c |= 2;
        return c;
    };
    // An empty box clips everything away.
    if (right <= left || bottom <= top) return false;
    int c1 = code(x1, y1);
    int c2 = code(x2, y2);
    // Each pass moves one end onto an edge, so four passes per end settle every segment.
    for (int pass = 0; pass < 16; ++pass)
    {
        if (!(c1 | c2)) return true;
        // Both ends lie outside the same edge, so nothing can be visible.
        if (c1 & c2) return false;
        const int c = c1 ? c1 : c2;
        // 64-bit products keep dx * (top - y1) from overflowing.
        const int64_t dx = static_cast<int64_t>(x2) - x1;
        const int64_t dy = static_cast<int64_t>(y2) - y1;
        int x = 0;
        int y = 0;
        // dy cannot be zero in the top and bottom cases. This end is beyond that edge and, since
        // the outcodes share no bit, the other end is not, so their y values differ; the same
        // holds for dx in the left and right cases.
        if (c & 1)
        {
            y = top;
            x = static_cast<int>(x1 + dx * (top - y1) / dy);
        }
        else if (c & 2)
        {
            y = bottom - 1;
            x = static_cast<int>(x1 + dx * (bottom - 1 - y1) / dy);
        }
        else if (c & 4)
        {
            x = right - 1;
            y = static_cast<int>(y1 + dy * (right - 1 - x1) / dx);
        }
        else
        {
            x = left;
            y = static_cast<int>(y1 + dy * (left - x1) / dx);
        }
        if (c == c1)
        {
            x1 = x;
            y1 = y;
            c1 = code(x1, y1);
        }
        else
        {
            x2 = x;
            y2 = y;
            c2 = code(x2, y2);
        }
    }
    return !(c1 | c2);
}

void COrvaneGraphics::SetClip(int x, int y, int w, int h)
{
    // Edges are stored with translation added and narrowed to int16, so coordinates must stay in
    // int16 range.
    m_clipLeft = static_cast<int16_t>(x + m_translateX);
    m_clipTop = static_cast<int16_t>(y + m_translateY);
    m_clipRight = static_cast<int16_t>(x + w + m_translateX);
    m_clipBottom = static_cast<int16_t>(y + h + m_translateY);
}

void COrvaneGraphics::ResetClip()
{
    m_clipLeft = 0;
    m_clipTop = 0;
    // A fixed 480 by 320 box at the origin, independent of translation.
    m_clipRight = 480;
    m_clipBottom = 320;
}

void COrvaneGraphics::SaveClip()
{
    // One slot only: a second SaveClip overwrites the first.
    m_savedLeft = m_clipLeft;
    m_savedTop = m_clipTop;
    m_savedRight = m_clipRight;
    m_savedBottom = m_clipBottom;
}

void COrvaneGraphics::LoadClip()
{
    // Passes the saved absolute edges through SetClip, which adds the current translation.
    SetClip(m_savedLeft, m_savedTop, m_savedRight - m_savedLeft, m_savedBottom - m_savedTop);
}

void COrvaneGraphics::DrawRegion(COrvaneImage* image, int sx, int sy, int w, int h, int transform, int x,
                                 int y, unsigned flags)
{
    // Applies translation only; this base path does no clipping.
    DrawRegion_NoClip_NoTranslat(image, sx, sy, w, h, transform, x + m_translateX, y + m_translateY, flags);
}

void COrvaneGraphics::DrawImage(COrvaneImage* image, int x, int y, int anchor)
{
    if (!image) return;
    const int w = image->GetWidth();
    const int h = image->GetHeight();
    // Centre anchors take precedence over right and bottom ones here.
    if (anchor & kOvnAnchorHCenter)
        x -= w / 2;
    else if (anchor & kOvnAnchorRight)
        x -= w;
    if (anchor & kOvnAnchorVCenter)
        y -= h / 2;
    else if (anchor & kOvnAnchorBottom)
        y -= h;
    DrawRegion(image, 0, 0, w, h, 0, x, y, 0);
}

void COrvaneGraphics::DrawLine(int x1, int y1, int x2, int y2)
{
    x1 += m_translateX;
    x2 += m_translateX;
    y1 += m_translateY;
    y2 += m_translateY;
    // Clipping works in translated coordinates because the clip is stored that way.
    if (ClipLine(x1, y1, x2, y2, m_clipLeft, m_clipTop, m_clipRight, m_clipBottom))
        DrawLine_NoClip_NoTranslat(x1, y1, x2, y2);
}

COrvaneGraphicsGL::COrvaneGraphicsGL()
{
    // Quad q uses vertices 4q to 4q + 3, so quad 1 gets indices 4, 7, 6, 4, 6, 5. DrawBatch draws
    // a whole group from this one array.
    for (int q = 0; q < kQuadsPerGroup; ++q)
        for (int i = 0; i < 6; ++i)
            m_indices[q * 6 + i] = static_cast<uint16_t>(q * 4 + kQuadIndices[i]);
    for (Group& g : m_groups)
    {
        g.texture = 0;
        g.quads = 0;
        g.color = 0;
    }
}

int32_t COrvaneGraphicsGL::NextDepth()
{
    // Only batched quads step the depth, by 256 in 16.16, which is 1/256 of a unit. BeginDraw2D's
    // projection maps z to depth as -z/100, so later quads lie nearer the viewer than earlier
    // ones, even when their group is flushed first.
    const int32_t z = m_depth;
    if (m_batch) m_depth += 256;
    return z;
}

void COrvaneGraphicsGL::DrawRegion(COrvaneImage* image, int sx, int sy, int w, int h, int transform, int x,
                                   int y, unsigned flags)
{
    const int bits = TransformToFlag(transform);
    if (bits < 0) return;
    const int left = m_clipLeft, top = m_clipTop, right = m_clipRight, bottom = m_clipBottom;
    const bool mirrorH = bits & 1;
    const bool mirrorV = bits & 2;
    // Each side's overhang is cut from the region. With mirroring, the destination's left edge
    // shows the source's right, so sx moves by the right overhang instead. For x = -3, w = 10 and
    // clip left 0, w becomes 7 and sx grows by 3.
    if (!(bits & 4))
    {
        const int overL = std::max(0, left - x), overR = std::max(0, x + w - right);
        const int overT = std::max(0, top - y), overB = std::max(0, y + h - bottom);
        w -= overL + overR;
        h -= overT + overB;
        sx += mirrorH ? overR : overL;
        sy += mirrorV ? overB : overT;
    }
    else
    {
        // Turned a quarter: the destination stands h wide and w tall.
        const int overL = std::max(0, left - x), overR = std::max(0, x + h - right);
        const int overT = std::max(0, top - y), overB = std::max(0, y + w - bottom);
        h -= overL + overR;
        w -= overT + overB;
        sy += mirrorV ? overL : overR;
        sx += mirrorH ? overB : overT;
    }
    // A region that began outside the clip now starts at the clip edge.
    x = std::max(x, left);
    y = std::max(y, top);
    // A region entirely outside the clip ends with no width or height and is not drawn.
    if (w >= 1 && h >= 1) DrawRegion_NoClip_NoTranslat(image, sx, sy, w, h, transform, x, y, flags);
}

void COrvaneGraphicsGL::DrawRegion_NoClip_NoTranslat(COrvaneImage* image, int sx, int sy, int w, int h,
                                                     int transform, int x, int y, unsigned)
{
    if (!image || TransformToFlag(transform) < 0) return;
    const float W = static_cast<float>(image->GetWidth());
    const float H = static_cast<float>(image->GetHeight());
    if (W <= 0 || H <= 0) return;
    // Textures hold their bottom row first, so source rows count down from the top of the texture.
    const GLfixed uL = FixedF(sx / W), uR = FixedF((sx + w) / W);
    // With H = 256, sy = 0 and h = 32, tT is 1.0 and tB is 0.875.
    const GLfixed tT = FixedF((H - sy) / H), tB = FixedF((H - (sy + h)) / H);
    const GLfixed src[4][2] = {{uL, tT}, {uL, tB}, {uR, tB}, {uR, tT}}; // TL, BL, BR, TR of the source
    // For each transform, this gives the source corner that each destination corner takes, in the
    // order top-left, bottom-left, bottom-right, top-right.
    static const int corner[8][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1},
                                     {2, 1, 0, 3}, {3, 0, 1, 2}, {1, 2, 3, 0}, {0, 3, 2, 1}};
    GLfixed coords[8];
    for (int i = 0; i < 4; ++i)
    {
        coords[2 * i] = src[corner[transform][i]][0];
        coords[2 * i + 1] = src[corner[transform][i]][1];
    }
    // m_color itself is overwritten, so untinted drawing leaves it white for later calls.
    if (!m_bUseColor) m_color = 0xffffffff;
    const GLfixed z = NextDepth();
    const GLfixed positions[12] = {Fixed(x),     Fixed(y),     z, Fixed(x),     Fixed(y + h), z,
                                   Fixed(x + w), Fixed(y + h), z, Fixed(x + w), Fixed(y),     z};
    const unsigned texture = image->GetTexture();
    if (m_batch)
    {
        int g = 0;
        // Quads join the first group with the same texture and colour; the groups are searched
        // linearly.
        while (g < m_groupCount && !(m_groups[g].texture == texture && m_groups[g].color == m_color))
            ++g;
        if (g < m_groupCount && m_groups[g].quads == kQuadsPerGroup)
        {
            // A full group: what is collected goes out now; the depth values keep the order right.
            DrawBatch();
            g = 0;
        }
        // With no matching group, a new one opens. If all kGroups are in use, everything is
        // flushed first and the new group takes slot 0.
        if (g == m_groupCount)
        {
            if (m_groupCount == kGroups)
            {
                DrawBatch();
                g = 0;
            }
            m_groupCount = g + 1;
            m_groups[g].texture = static_cast<uint16_t>(texture);
            m_groups[g].color = m_color;
            m_groups[g].quads = 0;
        }
        Group& group = m_groups[g];
        // Each quad adds 12 fixed values of position and 8 of texture coordinates at its slot in
        // the group.
        std::copy(positions, positions + 12, group.positions + group.quads * 12);
        std::copy(coords, coords + 8, group.coords + group.quads * 8);
        ++group.quads;
        // Batched quads get no reflection; it is drawn only on the immediate path below.
        return;
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FIXED, 0, positions);
    glTexCoordPointer(2, GL_FIXED, 0, coords);
    SetGLColor(m_color);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);
    // Draws the region again, flipped upside down and squashed into a strip half as tall just
    // below it, at a quarter of the alpha: 255 becomes 63.
    if (m_bDrawReflection)
    {
        const int half = h / 2;
        const GLfixed mirrored[12] = {
            Fixed(x),     Fixed(y + h + half), z, Fixed(x),     Fixed(y + h),        z,
            Fixed(x + w), Fixed(y + h),        z, Fixed(x + w), Fixed(y + h + half), z};
        glVertexPointer(3, GL_FIXED, 0, mirrored);
        const uint32_t alpha = static_cast<uint32_t>((m_color >> 24) * 0.25f);
        SetGLColor((m_color & 0x00ffffff) | (alpha << 24));
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);
    }
    // Leaves the GL colour white for whatever draws next.
    glColor4x(kOne, kOne, kOne, kOne);
}

void COrvaneGraphicsGL::FillRect(int x, int y, int w, int h)
{
    // Filled at once even while batching; NextDepth still gives the fill a place in the depth
    // order among batched quads.
    x += m_translateX;
    y += m_translateY;
    const int x0 = std::max(x, static_cast<int>(m_clipLeft));
    const int y0 = std::max(y, static_cast<int>(m_clipTop));
    const int x1 = std::min(x + w, static_cast<int>(m_clipRight));
    const int y1 = std::min(y + h, static_cast<int>(m_clipBottom));
    // Empty after clipping: nothing is drawn and no depth is used.
    if (x1 - x0 < 1 || y1 - y0 < 1) return;
    const GLfixed z = NextDepth();
    const GLfixed positions[12] = {Fixed(x0), Fixed(y0), z, Fixed(x0), Fixed(y1), z,
                                   Fixed(x1), Fixed(y1), z, Fixed(x1), Fixed(y0), z};
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FIXED, 0, positions);
    SetGLColor(m_color);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kQuadIndices);
    glColor4x(kOne, kOne, kOne, kOne);
    glPopMatrix();
}

void COrvaneGraphicsGL::DrawLine_NoClip_NoTranslat(int x1, int y1, int x2, int y2)
{
    const GLfixed z = NextDepth();
    // Half a unit moves both ends onto pixel centres.
    const GLfixed half = kOne / 2;
    const GLfixed positions[6] = {Fixed(x1) + half, Fixed(y1) + half, z,
                                  Fixed(x2) + half, Fixed(y2) + half, z};
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FIXED, 0, positions);
    SetGLColor(m_color);
    glDrawArrays(GL_LINES, 0, 2);
    glColor4x(kOne, kOne, kOne, kOne);
}

void COrvaneGraphicsGL::FillTriangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    static const GLushort indices[3] = {0, 1, 2};
    // Two-component vertices at depth 0, with neither translation nor clip applied.
    const GLfixed positions[6] = {Fixed(x1), Fixed(y1), Fixed(x2), Fixed(y2), Fixed(x3), Fixed(y3)};
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FIXED, 0, positions);
    SetGLColor(m_color);
    glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, indices);
    glColor4x(kOne, kOne, kOne, kOne);
    glPopMatrix();
}

void COrvaneGraphicsGL::BeginDraw2D(int width, int height)
{
    // Starts a pass: the depth order restarts and any collected groups are dropped, so the
    // previous pass must have been flushed by EndDraw2D.
    m_depth = 0;
    m_groupCount = 0;
    // Depth testing serves only batching, where it restores drawing order.
    if (m_batch)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    m_color = 0xffffffff;
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glClear(GL_DEPTH_BUFFER_BIT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    if (ovn_isLandscapeRight) glRotatex(Fixed(180), 0, 0, kOne);
    glViewport(0, 0, width, height);
    // Top is 0 and bottom is height, so y grows downward; z from -100 to 100 units holds the batch
    // depths.
    glOrthox(0, Fixed(width), Fixed(height), 0, Fixed(-100), Fixed(100));

    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glColor4x(kOne, kOne, kOne, kOne);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLoadIdentity();
    // Layout (X, Y) lands on the portrait view at (width - Y, X).
    glTranslatex(Fixed(width), 0, 0);
    // With width 320, layout point (10, 20) lands at (300, 10).
    glRotatex(Fixed(90), 0, 0, kOne);
}

void COrvaneGraphicsGL::DrawBatch()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    for (int g = 0; g < m_groupCount; ++g)
    {
        const Group& group = m_groups[g];
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, group.texture);
        glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glVertexPointer(3, GL_FIXED, 0, group.positions);
        glTexCoordPointer(2, GL_FIXED, 0, group.coords);
        SetGLColor(group.color);
        // Each group is one draw of 6 indices per quad from the shared m_indices, so a group holds
        // at most kQuadsPerGroup quads.
        glDrawElements(GL_TRIANGLES, 6 * group.quads, GL_UNSIGNED_SHORT, m_indices);
        glColor4x(kOne, kOne, kOne, kOne);
    }
    // Emptied groups let DrawRegion_NoClip_NoTranslat start filling from slot 0 again.
    m_groupCount = 0;
}

void COrvaneGraphicsGL::EndDraw2D()
{
    // Flushes before popping so the batch is drawn with the pass's matrices. The pops must match
    // the two pushes of BeginDraw2D or BeginDraw3D.
    DrawBatch();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void COrvaneGraphicsGL::CarryClipIntoScale(float sx, float sy, float tx, float ty)
{
    SaveClip();
    // Maps the clip into the scaled space, where a screen point p corresponds to (p - t) / s: with
    // sx = 2 and tx = -160, screen edge 0 becomes 80. The save lets the end of the scale restore
    // the clip.
    SetClip(static_cast<int>((m_savedLeft - tx) / sx), static_cast<int>((m_savedTop - ty) / sy),
            static_cast<int>((m_savedRight - m_savedLeft) / sx),
            static_cast<int>((m_savedBottom - m_savedTop) / sy));
}

void COrvaneGraphicsGL::BeginScale(float sx, float sy, int cx, int cy)
{
    if (sx == 0 || sy == 0) return;
    // Restarting the 2D pass flushes quads collected under the old matrix before the scale
    // applies.
    EndDraw2D();
    BeginDraw2D(320, 480);
    // Translating by c(1 - s) keeps (cx, cy) fixed: cx = 160 and sx = 2 give tx = -160, and -160 +
    // 2 * 160 = 160.
    const int tx = static_cast<int>(cx * (1 - sx));
    const int ty = static_cast<int>(cy * (1 - sy));
    glTranslatex(Fixed(tx), Fixed(ty), 0);
    glScalex(FixedF(sx), FixedF(sy), kOne);
    CarryClipIntoScale(sx, sy, static_cast<float>(tx), static_cast<float>(ty));
}

void COrvaneGraphicsGL::EndScale()
{
    // Restarting the pass discards the scaled matrix, and the clip saved in BeginScale comes back.
    EndDraw2D();
    BeginDraw2D(320, 480);
    LoadClip();
}

void COrvaneGraphicsGL::BeginScaleIn3D(float sx, float sy, int cx, int cy)
{
    if (sx == 0 || sy == 0) return;
    // Kept so EndScaleIn3D can undo the transform without a matrix push; it applies to the current
    // matrix without flushing.
    m_scaleX = sx;
    m_scaleY = sy;
    m_scaleOriginX = cx * (1 - sx);
    m_scaleOriginY = cy * (1 - sy);
    glTranslatef(m_scaleOriginX, m_scaleOriginY, 0);
    glScalef(sx, sy, 1);
    CarryClipIntoScale(sx, sy, m_scaleOriginX, m_scaleOriginY);
}

void COrvaneGraphicsGL::EndScaleIn3D()
{
    if (m_scaleX == 0 || m_scaleY == 0) return;
    // Undone in reverse order: the inverse scale first, then the inverse translation.
    glScalef(1 / m_scaleX, 1 / m_scaleY, 1);
    glTranslatef(-m_scaleOriginX, -m_scaleOriginY, 0);
    LoadClip();
}

void COrvaneGraphicsGL::BeginRotate(float degrees, int cx, int cy)
{
    // The push must be matched by EndRotate; translating, rotating and translating back turns
    // around (cx, cy).
    glPushMatrix();
    glTranslatex(Fixed(cx), Fixed(cy), 0);
    glRotatef(degrees, 0, 0, 1);
    glTranslatex(Fixed(-cx), Fixed(-cy), 0);
}

void COrvaneGraphicsGL::EndRotate()
{
    glPopMatrix();
}

void COrvaneGraphicsGL::BeginDraw3D()
{
    // Ends the 2D pass and turns batching off, so BeginDraw2D skips depth testing and quads draw
    // at once while m_batch stays false.
    EndDraw2D();
    m_batch = false;
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // A 60-degree vertical field of view over the 320 x 480 view.
    const float f = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    GLfloat m[16] = {};
    // Column-major perspective: m[0] is f over the aspect 320/480, and with f = cot 30° ≈ 1.732
    // this gives about 2.598. m[11] = -1 makes w equal -z.
    m[0] = f / (2.0f / 3.0f);
    m[5] = f;
    // Depth from 1 to 4096 units: without a depth term every point would land on the far plane, where
    // rounding clips parts of a shape away.
    const float n = 1.0f, fa = 4096.0f;
    m[10] = -(fa + n) / (fa - n);
    m[11] = -1;
    // With near 1 and far 4096, m[10] is about -1.0005 and m[14] about -2.0005.
    m[14] = -2.0f * fa * n / (fa - n);
    glMultMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // A quarter turn whose direction follows the orientation flag, then a half turn about x.
    glRotatef(ovn_isLandscapeRight ? 90.0f : -90.0f, 0, 0, 1);
    glRotatef(180, 1, 0, 0);
}

void COrvaneGraphicsGL::EndDraw3D()
{
    // EndDraw2D pops the two matrices BeginDraw3D pushed, then a fresh 2D pass begins.
    EndDraw2D();
    BeginDraw2D(320, 480);
}

void COrvaneGlRenderer::Init(void* host, COrvaneImage*)
{
    m_host = host;
    glShadeModel(GL_SMOOTH);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glViewport(0, 0, 320, 480);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // Whatever depth the game left the stack at, this ends at its bottom entry; the errors past either
    // end of the stack are harmless and dropped.
    for (int i = 0; i < 100; ++i)
        glPushMatrix();
    for (int i = 0; i < 100; ++i)
        glPopMatrix();
    // glGetError returns and clears one recorded error per call, so this loop empties them all,
    // including the stack errors from above.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

void COrvaneGL3DCamera::Init(void* host, bool)
{
    m_host = host;
    // Each view matrix becomes the identity: i % 5 == 0 picks entries 0, 5, 10 and 15, the
    // diagonal of a 4 by 4 matrix, which are set to 1.0 in fixed point.
    for (auto& matrix : m_view)
        for (int i = 0; i < 16; ++i)
            matrix[i] = i % 5 == 0 ? kOne : 0;
    m_width = 320;
    m_height = 480;
}
} // namespace orvane
