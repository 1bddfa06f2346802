/*
 * Holds a 2D point with component-wise arithmetic and exact equality; rect builds its corners from
 * it and shifts them with += and -=.
 */
#pragma once
#include "ostrel/core/ostrelMath.h"

namespace ostrel
{
namespace core
{
template <class T> class position2d
{
public:
    position2d() : X(0), Y(0) {}
    position2d(T x, T y) : X(x), Y(y) {}

    position2d operator+(const position2d& o) const { return position2d(X + o.X, Y + o.Y); }
    position2d operator-(const position2d& o) const { return position2d(X - o.X, Y - o.Y); }
    position2d operator-() const { return position2d(-X, -Y); }
    position2d& operator+=(const position2d& o)
    {
        X += o.X;
        Y += o.Y;
        return *this;
    }
    position2d& operator-=(const position2d& o)
    {
        X -= o.X;
        Y -= o.Y;
        return *this;
    }
    position2d operator*(T v) const { return position2d(X * v, Y * v); }
    // For s32, division truncates towards zero: (5,-5) / 2 gives (2,-2).
    position2d operator/(T v) const { return position2d(X / v, Y / v); }
    // Compares exactly, with no tolerance, so float positions reached by different computations
    // can compare unequal.
    bool operator==(const position2d& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const position2d& o) const { return !(*this == o); }

    T X;
    T Y;
};

typedef position2d<f32> position2df;
typedef position2d<s32> position2di;
} // namespace core
} // namespace ostrel
