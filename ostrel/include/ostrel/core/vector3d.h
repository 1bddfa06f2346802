/*
 * 3D vector for points, directions and normals, with component-wise arithmetic, dot and cross
 * products, lengths and interpolation. plane3d, triangle3d and quaternion take their normals and
 * axes from its crossProduct. normalize leaves a zero vector alone. Integer instances run the same
 * code, so length, normalize and interpolation truncate.
 */
#pragma once
#include "ostrel/core/ostrelMath.h"

namespace ostrel
{
namespace core
{
template <class T> class vector3d
{
public:
    vector3d() : X(0), Y(0), Z(0) {}
    vector3d(T x, T y, T z) : X(x), Y(y), Z(z) {}
    explicit vector3d(T n) : X(n), Y(n), Z(n) {}

    vector3d operator-() const { return vector3d(-X, -Y, -Z); }
    vector3d operator+(const vector3d& o) const { return vector3d(X + o.X, Y + o.Y, Z + o.Z); }
    vector3d& operator+=(const vector3d& o)
    {
        X += o.X;
        Y += o.Y;
        Z += o.Z;
        return *this;
    }
    vector3d operator-(const vector3d& o) const { return vector3d(X - o.X, Y - o.Y, Z - o.Z); }
    vector3d& operator-=(const vector3d& o)
    {
        X -= o.X;
        Y -= o.Y;
        Z -= o.Z;
        return *this;
    }
    // Component-wise, not a dot or cross product: (1,2,3) * (4,5,6) gives (4,10,18).
    vector3d operator*(const vector3d& o) const { return vector3d(X * o.X, Y * o.Y, Z * o.Z); }
    vector3d& operator*=(const vector3d& o)
    {
        X *= o.X;
        Y *= o.Y;
        Z *= o.Z;
        return *this;
    }
    vector3d operator*(T v) const { return vector3d(X * v, Y * v, Z * v); }
    vector3d& operator*=(T v)
    {
        X *= v;
        Y *= v;
        Z *= v;
        return *this;
    }
    vector3d operator/(const vector3d& o) const { return vector3d(X / o.X, Y / o.Y, Z / o.Z); }
    vector3d operator/(T v) const { return vector3d(X / v, Y / v, Z / v); }
    vector3d& operator/=(T v)
    {
        X /= v;
        Y /= v;
        Z /= v;
        return *this;
    }

    bool operator==(const vector3d& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
    bool operator!=(const vector3d& o) const { return !(*this == o); }
    // Lexicographic order so vectors can key sorted containers.
    bool operator<(const vector3d& o) const
    {
        // Example: (1,5,0) < (2,0,0) because X decides first; Y and then Z are compared only on
        // ties.
        return X < o.X || (X == o.X && (Y < o.Y || (Y == o.Y && Z < o.Z)));
    }

    bool equals(const vector3d& o, T tolerance = static_cast<T>(ROUNDING_ERROR_f32)) const
    {
        return core::equals(X, o.X, tolerance) && core::equals(Y, o.Y, tolerance) &&
               core::equals(Z, o.Z, tolerance);
    }

    vector3d& set(T x, T y, T z)
    {
        X = x;
        Y = y;
        Z = z;
        return *this;
    }
    vector3d& set(const vector3d& o) { return *this = o; }

    T getLength() const { return static_cast<T>(std::sqrt(static_cast<f64>(X * X + Y * Y + Z * Z))); }
    T getLengthSQ() const { return X * X + Y * Y + Z * Z; }
    T dotProduct(const vector3d& o) const { return X * o.X + Y * o.Y + Z * o.Z; }
    T getDistanceFrom(const vector3d& o) const { return (*this - o).getLength(); }
    T getDistanceFromSQ(const vector3d& o) const { return (*this - o).getLengthSQ(); }

    // Returns p x this (the negation of the textbook this x p). Every caller in the engine and the
    // game is written against this sign, so it must not be "fixed".
    vector3d crossProduct(const vector3d& p) const
    {
        // Example: (1,0,0).crossProduct((0,1,0)) gives (0,0,-1).
        return vector3d(Z * p.Y - Y * p.Z, X * p.Z - Z * p.X, Y * p.X - X * p.Y);
    }

    // A vector of squared length exactly 0 stays as it is.
    vector3d& normalize()
    {
        f32 l = static_cast<f32>(X * X + Y * Y + Z * Z);
        if (l == 0.0f) return *this;
        l = reciprocal_squareroot(l);
        // For s32 each product is truncated: (0,5,0) becomes (0,1,0) but (1,1,0) becomes (0,0,0).
        X = static_cast<T>(X * l);
        Y = static_cast<T>(Y * l);
        Z = static_cast<T>(Z * l);
        return *this;
    }

    vector3d& setLength(T newLength)
    {
        // A zero vector stays zero, so setLength cannot give it a length.
        normalize();
        return (*this *= newLength);
    }
    vector3d& invert()
    {
        X = -X;
        Y = -Y;
        Z = -Z;
        return *this;
    }

    vector3d getInterpolated(const vector3d& other, f32 d) const
    {
        // d weights this vector and 1 - d weights other, so d = 1 gives this and d = 0 gives
        // other. Example: this (0,0,0) and other (10,0,0) at d = 0.25 give (7.5,0,0).
        const f32 inv = 1.0f - d;
        return vector3d(static_cast<T>(other.X * inv + X * d), static_cast<T>(other.Y * inv + Y * d),
                        static_cast<T>(other.Z * inv + Z * d));
    }

    T X;
    T Y;
    T Z;
};

template <class S, class T> vector3d<T> operator*(const S scalar, const vector3d<T>& v)
{
    // The scalar is cast to T first, so 0.5 * a vector3di multiplies by 0.
    return v * static_cast<T>(scalar);
}

typedef vector3d<f32> vector3df;
typedef vector3d<s32> vector3di;
} // namespace core
} // namespace ostrel
