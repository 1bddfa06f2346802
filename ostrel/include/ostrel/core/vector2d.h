/*
 * 2D vector with component-wise arithmetic, exact == and tolerant equals. Multiplying or dividing
 * by another vector works component by component, not as a dot product. For s32 the same code runs
 * in integer arithmetic, so length and normalize truncate their results.
 */
#pragma once
#include "ostrel/core/ostrelMath.h"

namespace ostrel
{
namespace core
{
template <class T> class vector2d
{
public:
    vector2d() : X(0), Y(0) {}
    vector2d(T x, T y) : X(x), Y(y) {}
    // explicit keeps a lone number from silently becoming a vector.
    explicit vector2d(T n) : X(n), Y(n) {}

    vector2d operator-() const { return vector2d(-X, -Y); }
    vector2d operator+(const vector2d& o) const { return vector2d(X + o.X, Y + o.Y); }
    vector2d& operator+=(const vector2d& o)
    {
        X += o.X;
        Y += o.Y;
        return *this;
    }
    vector2d operator-(const vector2d& o) const { return vector2d(X - o.X, Y - o.Y); }
    vector2d& operator-=(const vector2d& o)
    {
        X -= o.X;
        Y -= o.Y;
        return *this;
    }
    // Example: (2,3) * (4,5) gives (8,15).
    vector2d operator*(const vector2d& o) const { return vector2d(X * o.X, Y * o.Y); }
    vector2d operator*(T v) const { return vector2d(X * v, Y * v); }
    vector2d& operator*=(T v)
    {
        X *= v;
        Y *= v;
        return *this;
    }
    vector2d operator/(const vector2d& o) const { return vector2d(X / o.X, Y / o.Y); }
    vector2d operator/(T v) const { return vector2d(X / v, Y / v); }
    vector2d& operator/=(T v)
    {
        X /= v;
        Y /= v;
        return *this;
    }

    bool operator==(const vector2d& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const vector2d& o) const { return !(*this == o); }

    bool equals(const vector2d& o) const { return core::equals(X, o.X) && core::equals(Y, o.Y); }

    vector2d& set(T x, T y)
    {
        X = x;
        Y = y;
        return *this;
    }

    // The root is taken in f64 and cast back: for s32, (3,4) gives 5 but (1,1) gives 1.
    T getLength() const { return static_cast<T>(std::sqrt(static_cast<f64>(X * X + Y * Y))); }
    T getLengthSQ() const { return X * X + Y * Y; }
    T dotProduct(const vector2d& o) const { return X * o.X + Y * o.Y; }
    T getDistanceFrom(const vector2d& o) const { return (*this - o).getLength(); }

    vector2d& normalize()
    {
        // For s32 each scaled component is truncated, so (3,4) becomes (0,0); a zero vector stays
        // unchanged.
        f32 l = static_cast<f32>(X * X + Y * Y);
        if (l == 0.0f) return *this;
        l = reciprocal_squareroot(l);
        X = static_cast<T>(X * l);
        Y = static_cast<T>(Y * l);
        return *this;
    }

    T X;
    T Y;
};

// Lets the scalar stand on the left, as in 2 * v. The scalar is cast to T first, so 0.5 * a
// vector2di multiplies by 0.
template <class S, class T> vector2d<T> operator*(const S scalar, const vector2d<T>& v)
{
    return v * static_cast<T>(scalar);
}

typedef vector2d<f32> vector2df;
typedef vector2d<s32> vector2di;
} // namespace core
} // namespace ostrel
