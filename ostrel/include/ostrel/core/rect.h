/*
 * Axis-aligned 2D rectangle kept as two corners, with width and height being plain corner
 * differences. A rectangle whose lower-right corner lies left of or above its upper-left corner is
 * invalid until repair swaps the coordinates. Collision needs a real overlap, so rectangles that
 * only touch do not collide. clipAgainst shrinks the corners in place and addInternalPoint grows
 * them.
 */
#pragma once
#include "ostrel/core/dimension2d.h"
#include "ostrel/core/position2d.h"

namespace ostrel
{
namespace core
{
// Axis-aligned rectangle; LowerRightCorner is exclusive for point tests.
template <class T> class rect
{
public:
    rect() : UpperLeftCorner(0, 0), LowerRightCorner(0, 0) {}
    rect(T x, T y, T x2, T y2) : UpperLeftCorner(x, y), LowerRightCorner(x2, y2) {}
    rect(const position2d<T>& upperLeft, const position2d<T>& lowerRight)
        : UpperLeftCorner(upperLeft), LowerRightCorner(lowerRight)
    {
    }
    // Example: position (10,20) with size 30 x 40 gives corners (10,20) and (40,60).
    rect(const position2d<T>& pos, const dimension2d<T>& size)
        : UpperLeftCorner(pos), LowerRightCorner(pos.X + size.Width, pos.Y + size.Height)
    {
    }

    rect operator+(const position2d<T>& pos) const
    {
        rect r(*this);
        r += pos;
        return r;
    }
    rect& operator+=(const position2d<T>& pos)
    {
        UpperLeftCorner += pos;
        LowerRightCorner += pos;
        return *this;
    }
    rect operator-(const position2d<T>& pos) const
    {
        rect r(*this);
        r -= pos;
        return r;
    }
    rect& operator-=(const position2d<T>& pos)
    {
        UpperLeftCorner -= pos;
        LowerRightCorner -= pos;
        return *this;
    }
    bool operator==(const rect& o) const
    {
        return UpperLeftCorner == o.UpperLeftCorner && LowerRightCorner == o.LowerRightCorner;
    }
    bool operator!=(const rect& o) const { return !(*this == o); }

    bool isPointInside(const position2d<T>& p) const
    {
        // Example: rect(0,0,10,10) contains (0,0) and (9,9) but not (10,5).
        return UpperLeftCorner.X <= p.X && UpperLeftCorner.Y <= p.Y && LowerRightCorner.X > p.X &&
               LowerRightCorner.Y > p.Y;
    }
    bool isRectCollided(const rect& o) const
    {
        // Strict comparisons: rect(0,0,10,10) and rect(10,0,20,10) share an edge but do not
        // collide.
        return LowerRightCorner.Y > o.UpperLeftCorner.Y && UpperLeftCorner.Y < o.LowerRightCorner.Y &&
               LowerRightCorner.X > o.UpperLeftCorner.X && UpperLeftCorner.X < o.LowerRightCorner.X;
    }

    // Cuts this rectangle to `other`; a rectangle outside becomes empty at the clip edge.
    void clipAgainst(const rect& other)
    {
        // Each corner is clamped to the other rectangle, then the upper-left is pulled onto the
        // lower-right where they crossed, so the result is never inverted. Example: (0,0,10,10)
        // clipped by (20,0,30,10) gives (10,0,10,10), zero wide.
        if (other.LowerRightCorner.X < LowerRightCorner.X) LowerRightCorner.X = other.LowerRightCorner.X;
        if (other.LowerRightCorner.Y < LowerRightCorner.Y) LowerRightCorner.Y = other.LowerRightCorner.Y;
        if (other.UpperLeftCorner.X > UpperLeftCorner.X) UpperLeftCorner.X = other.UpperLeftCorner.X;
        if (other.UpperLeftCorner.Y > UpperLeftCorner.Y) UpperLeftCorner.Y = other.UpperLeftCorner.Y;
        if (UpperLeftCorner.Y > LowerRightCorner.Y) UpperLeftCorner.Y = LowerRightCorner.Y;
        if (UpperLeftCorner.X > LowerRightCorner.X) UpperLeftCorner.X = LowerRightCorner.X;
    }

    void addInternalPoint(T x, T y)
    {
        // The rectangle only grows from its current corners, so a default rect (0,0,0,0) keeps the
        // origin inside. The added point can end up on the lower-right edge, which isPointInside
        // excludes.
        if (x > LowerRightCorner.X) LowerRightCorner.X = x;
        if (y > LowerRightCorner.Y) LowerRightCorner.Y = y;
        if (x < UpperLeftCorner.X) UpperLeftCorner.X = x;
        if (y < UpperLeftCorner.Y) UpperLeftCorner.Y = y;
    }
    void addInternalPoint(const position2d<T>& p) { addInternalPoint(p.X, p.Y); }

    T getWidth() const { return LowerRightCorner.X - UpperLeftCorner.X; }
    T getHeight() const { return LowerRightCorner.Y - UpperLeftCorner.Y; }
    T getArea() const { return getWidth() * getHeight(); }
    dimension2d<T> getSize() const { return dimension2d<T>(getWidth(), getHeight()); }
    position2d<T> getCenter() const
    {
        // For s32 the halves truncate: corners (0,0) and (5,5) give the centre (2,2).
        return position2d<T>((UpperLeftCorner.X + LowerRightCorner.X) / 2,
                             (UpperLeftCorner.Y + LowerRightCorner.Y) / 2);
    }
    bool isValid() const
    {
        // A zero-width or zero-height rectangle still counts as valid.
        return LowerRightCorner.X >= UpperLeftCorner.X && LowerRightCorner.Y >= UpperLeftCorner.Y;
    }

    void repair()
    {
        if (LowerRightCorner.X < UpperLeftCorner.X)
        {
            T t = LowerRightCorner.X;
            LowerRightCorner.X = UpperLeftCorner.X;
            UpperLeftCorner.X = t;
        }
        if (LowerRightCorner.Y < UpperLeftCorner.Y)
        {
            T t = LowerRightCorner.Y;
            LowerRightCorner.Y = UpperLeftCorner.Y;
            UpperLeftCorner.Y = t;
        }
    }

    position2d<T> UpperLeftCorner;
    position2d<T> LowerRightCorner;
};

typedef rect<f32> rectf;
typedef rect<s32> recti;
} // namespace core
} // namespace ostrel
