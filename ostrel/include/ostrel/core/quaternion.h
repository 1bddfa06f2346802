/*
 * Stores a rotation built from Euler angles, an angle and axis, or two directions, and turns it
 * back into a matrix, Euler angles, or an angle and axis. Most conversions and the vector rotation
 * give a pure rotation only for a unit quaternion. Of the builders, only Euler-angle set
 * normalises; fromAngleAxis, the arithmetic operators and the linear branch of slerp do not.
 * getMatrix, the vector product and rotationFromTo all follow vector3d's reversed cross-product
 * sign.
 */
#pragma once
#include "ostrel/core/CMatrix4.h"
#include "ostrel/core/vector3d.h"

namespace ostrel
{
namespace core
{
// Rotation quaternion; W is the scalar part.
class quaternion
{
public:
    // The identity, no rotation: a zero vector part and W = 1.
    quaternion() : X(0.0f), Y(0.0f), Z(0.0f), W(1.0f) {}
    quaternion(f32 x, f32 y, f32 z, f32 w) : X(x), Y(y), Z(z), W(w) {}
    // From Euler angles in radians.
    quaternion(f32 x, f32 y, f32 z) { set(x, y, z); }
    explicit quaternion(const vector3df& euler) { set(euler.X, euler.Y, euler.Z); }

    bool operator==(const quaternion& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
    bool operator!=(const quaternion& o) const { return !(*this == o); }

    // Adds component by component without normalising; slerp forms its weighted sum with this.
    quaternion operator+(const quaternion& b) const { return quaternion(X + b.X, Y + b.Y, Z + b.Z, W + b.W); }
    quaternion operator*(f32 s) const { return quaternion(s * X, s * Y, s * Z, s * W); }
    quaternion& operator*=(f32 s)
    {
        X *= s;
        Y *= s;
        Z *= s;
        W *= s;
        return *this;
    }
    // Hamilton product in the engine's order: the result applies this rotation, then `other`.
    quaternion operator*(const quaternion& other) const
    {
        quaternion t;
        // Check: other = (0,0,0,1) leaves every component of this unchanged.
        t.W = (other.W * W) - (other.X * X) - (other.Y * Y) - (other.Z * Z);
        t.X = (other.W * X) + (other.X * W) + (other.Y * Z) - (other.Z * Y);
        t.Y = (other.W * Y) + (other.Y * W) + (other.Z * X) - (other.X * Z);
        t.Z = (other.W * Z) + (other.Z * W) + (other.X * Y) - (other.Y * X);
        return t;
    }
    quaternion& operator*=(const quaternion& other) { return (*this = (*this) * other); }

    // Rotates v the same way as the matrix from getMatrix does.
    vector3df operator*(const vector3df& v) const
    {
        // Textbook cross products written out: crossProduct has the opposite sign.
        const vector3df q(X, Y, Z);
        const vector3df uv(q.Y * v.Z - q.Z * v.Y, q.Z * v.X - q.X * v.Z, q.X * v.Y - q.Y * v.X);
        const vector3df uuv(q.Y * uv.Z - q.Z * uv.Y, q.Z * uv.X - q.X * uv.Z, q.X * uv.Y - q.Y * uv.X);
        // Example: the identity (0,0,0,1) makes uv and uuv zero, so v comes back unchanged. For a
        // non-unit quaternion, v is scaled as well as turned.
        return v + (uv * W + uuv) * 2.0f;
    }

    f32 dotProduct(const quaternion& q2) const { return (X * q2.X) + (Y * q2.Y) + (Z * q2.Z) + (W * q2.W); }

    quaternion& set(f32 x, f32 y, f32 z, f32 w)
    {
        X = x;
        Y = y;
        Z = z;
        W = w;
        return *this;
    }

    // Euler angles in radians, computed in double, then normalised.
    quaternion& set(f32 x, f32 y, f32 z)
    {
        f64 angle;
        // Half angles, because a quaternion holds a rotation by theta through the sine and cosine
        // of theta / 2.
        angle = x * 0.5;
        const f64 sr = std::sin(angle);
        const f64 cr = std::cos(angle);
        angle = y * 0.5;
        const f64 sp = std::sin(angle);
        const f64 cp = std::cos(angle);
        angle = z * 0.5;
        const f64 sy = std::sin(angle);
        const f64 cy = std::cos(angle);
        const f64 cpcy = cp * cy;
        const f64 spcy = sp * cy;
        const f64 cpsy = cp * sy;
        const f64 spsy = sp * sy;
        // Example: x = y = z = 0 gives every sine 0 and every cosine 1, hence (0,0,0,1), the
        // identity.
        X = static_cast<f32>(sr * cpcy - cr * spsy);
        Y = static_cast<f32>(cr * spcy + sr * cpsy);
        Z = static_cast<f32>(cr * cpsy - sr * spcy);
        W = static_cast<f32>(cr * cpcy + sr * spsy);
        return normalize();
    }
    quaternion& set(const vector3df& euler) { return set(euler.X, euler.Y, euler.Z); }

    // A squared length of exactly 1 changes nothing, so unit quaternions stay bit-identical.
    quaternion& normalize()
    {
        const f32 n = X * X + Y * Y + Z * Z + W * W;
        if (n == 1.0f) return *this;
        return (*this *= reciprocal_squareroot(n));
    }

    void getMatrix(matrix4& dest) const
    {
        f32* m = dest.M;
        // The upper 3x3 block is the rotation of a unit quaternion. m[12] to m[14] stay zero, so
        // there is no translation, and m[15] is 1.
        m[0] = 1.0f - 2.0f * Y * Y - 2.0f * Z * Z;
        m[1] = 2.0f * X * Y + 2.0f * Z * W;
        m[2] = 2.0f * X * Z - 2.0f * Y * W;
        m[3] = 0.0f;
        m[4] = 2.0f * X * Y - 2.0f * Z * W;
        m[5] = 1.0f - 2.0f * X * X - 2.0f * Z * Z;
        m[6] = 2.0f * Z * Y + 2.0f * X * W;
        m[7] = 0.0f;
        m[8] = 2.0f * X * Z + 2.0f * Y * W;
        m[9] = 2.0f * Z * Y - 2.0f * X * W;
        m[10] = 1.0f - 2.0f * X * X - 2.0f * Y * Y;
        m[11] = 0.0f;
        m[12] = 0.0f;
        m[13] = 0.0f;
        m[14] = 0.0f;
        m[15] = 1.0f;
        // The entries are written directly, so the matrix is marked as not known to be identity,
        // even for the identity quaternion.
        dest.setDefinitelyIdentityMatrix(false);
    }
    matrix4 getMatrix() const
    {
        // getMatrix writes all 16 entries, so m's starting content does not matter.
        matrix4 m(matrix4::EM4CONST_NOTHING);
        getMatrix(m);
        return m;
    }

    quaternion& makeInverse()
    {
        // Negating the vector part gives the conjugate, which equals the inverse only for a unit
        // quaternion.
        X = -X;
        Y = -Y;
        Z = -Z;
        return *this;
    }
    quaternion& makeIdentity()
    {
        X = Y = Z = 0.0f;
        W = 1.0f;
        return *this;
    }

    // Euler angles in radians (X, then Y, then Z, as set() takes them) of a unit quaternion.
    void toEuler(vector3df& euler) const
    {
        const f64 sqw = static_cast<f64>(W) * W;
        const f64 sqx = static_cast<f64>(X) * X;
        const f64 sqy = static_cast<f64>(Y) * Y;
        const f64 sqz = static_cast<f64>(Z) * Z;
        const f64 test = 2.0 * (static_cast<f64>(Y) * W - static_cast<f64>(X) * Z);
        // test is twice (Y*W - X*Z), the sine of the Y angle. Near +1 or -1 the Y angle is +-90
        // degrees and the X and Z turns cannot be told apart, so X is fixed at 0 and Z takes the
        // whole turn.
        if (equals(test, 1.0, 0.000001))
        {
            euler.set(0.0f, static_cast<f32>(PI64 / 2.0), static_cast<f32>(-2.0 * std::atan2(X, W)));
        }
        else if (equals(test, -1.0, 0.000001))
        {
            euler.set(0.0f, static_cast<f32>(PI64 / -2.0), static_cast<f32>(2.0 * std::atan2(X, W)));
        }
        else
        {
            euler.X = static_cast<f32>(std::atan2(2.0 * (static_cast<f64>(Y) * Z + static_cast<f64>(X) * W),
                                                  -sqx - sqy + sqz + sqw));
            // clamp keeps asin defined if rounding pushes test just past +-1 outside the 0.000001
            // bands.
            euler.Y = static_cast<f32>(std::asin(clamp(test, -1.0, 1.0)));
            euler.Z = static_cast<f32>(
                std::atan2(2.0 * (static_cast<f64>(X) * Y + static_cast<f64>(Z) * W), sqx - sqy - sqz + sqw));
        }
    }

    // The axis is used as given, not normalised.
    quaternion& fromAngleAxis(f32 angle, const vector3df& axis)
    {
        const f32 fHalfAngle = 0.5f * angle;
        const f32 fSin = std::sin(fHalfAngle);
        W = std::cos(fHalfAngle);
        // A non-unit axis gives a non-unit quaternion: axis (0,2,0) with angle PI gives about
        // (0,2,0,0), of length 2.
        X = fSin * axis.X;
        Y = fSin * axis.Y;
        Z = fSin * axis.Z;
        return *this;
    }

    void toAngleAxis(f32& angle, vector3df& axis) const
    {
        const f32 scale = std::sqrt(X * X + Y * Y + Z * Z);
        // With a zero vector part there is no rotation, and W outside [-1,1] has no acos. Both
        // fall back to angle 0 about the Y axis.
        if (iszero(scale) || W > 1.0f || W < -1.0f)
        {
            angle = 0.0f;
            axis.set(0.0f, 1.0f, 0.0f);
            return;
        }
        const f32 invscale = 1.0f / scale;
        // Example: (0,0,sin(PI/4),cos(PI/4)) gives angle PI/2 and axis (0,0,1).
        angle = 2.0f * std::acos(W);
        axis.set(X * invscale, Y * invscale, Z * invscale);
    }

    quaternion& slerp(quaternion q1, quaternion q2, f32 time)
    {
        // angle holds the cosine of the 4D angle between q1 and q2, not an angle.
        f32 angle = q1.dotProduct(q2);
        // q and -q are the same rotation; flipping q1 so that the dot is non-negative takes the
        // shorter arc.
        if (angle < 0.0f)
        {
            q1 *= -1.0f;
            angle *= -1.0f;
        }
        f32 scale;
        f32 invscale;
        if ((angle + 1.0f) > 0.05f)
        {
            // Within 0.05 of 1 the two are nearly equal and sin(theta) is near 0, so a linear
            // blend avoids dividing by it. That result is not renormalised.
            if ((1.0f - angle) >= 0.05f)
            {
                const f32 theta = std::acos(angle);
                const f32 invsintheta = 1.0f / std::sin(theta);
                // time 0 gives scale 1 and invscale 0, hence q1; time 1 gives scale 0 and invscale
                // 1, hence q2.
                scale = std::sin(theta * (1.0f - time)) * invsintheta;
                invscale = std::sin(theta * time) * invsintheta;
            }
            else
            {
                scale = 1.0f - time;
                invscale = time;
            }
        }
        else
        {
            q2.set(-q1.Y, q1.X, -q1.W, q1.Z);
            scale = std::sin(PI * (0.5f - time));
            invscale = std::sin(PI * time);
        }
        return (*this = (q1 * scale) + (q2 * invscale));
    }

    // Rotation that turns direction `from` onto direction `to`.
    quaternion& rotationFromTo(const vector3df& from, const vector3df& to)
    {
        vector3df v0 = from;
        vector3df v1 = to;
        v0.normalize();
        v1.normalize();
        const f32 d = v0.dotProduct(v1);
        // Rounding can put d slightly beyond +-1, hence >= and <= rather than ==.
        if (d >= 1.0f) return makeIdentity();
        if (d <= -1.0f)
        {
            // Any axis perpendicular to `from` will do; the engine's cross product of a unit axis
            // with `from` gives one unless the two are parallel.
            vector3df axis = vector3df(1.0f, 0.0f, 0.0f).crossProduct(from);
            // When from lies along the X axis the first product is zero, so the Y axis is tried.
            if (axis.getLengthSQ() == 0.0f) axis = vector3df(0.0f, 1.0f, 0.0f).crossProduct(from);
            axis.normalize();
            return fromAngleAxis(PI, axis);
        }
        // With d = cos(a), (1 + d) * 2 = 4cos^2(a/2), so s = 2cos(a/2) and W = cos(a/2). The cross
        // product, of length sin(a), divided by s gives sin(a/2) times the axis. Example: from
        // (1,0,0) to (0,1,0) gives d = 0 and (0,0,0.707,0.707).
        const f32 s = std::sqrt((1.0f + d) * 2.0f);
        const f32 invs = 1.0f / s;
        // The textbook v0 x v1 here, written out because crossProduct has the opposite sign.
        X = (v0.Y * v1.Z - v0.Z * v1.Y) * invs;
        Y = (v0.Z * v1.X - v0.X * v1.Z) * invs;
        Z = (v0.X * v1.Y - v0.Y * v1.X) * invs;
        W = s * 0.5f;
        return *this;
    }

    f32 X;
    f32 Y;
    f32 Z;
    f32 W;
};
} // namespace core
} // namespace ostrel
