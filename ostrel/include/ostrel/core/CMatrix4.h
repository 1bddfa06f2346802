/*
 * Defines a 4 x 4 matrix template: element access, arithmetic, products, inverses, vector, plane
 * and box transforms, and builders for perspective, orthographic and look-at matrices. Every
 * method reads or writes the 16 elements in one public array. Beside it sits a cached identity
 * flag. makeIdentity sets it, a successful isIdentity sets it, copies and transposes carry it, and
 * every non-const accessor or setter clears it. Products, inverses and box transforms test it
 * first, so a flagged identity skips the arithmetic.
 */
#pragma once
#include "ostrel/core/aabbox3d.h"
#include "ostrel/core/plane3d.h"
#include "ostrel/core/rect.h"
#include "ostrel/core/vector3d.h"
#include <cstring>

namespace ostrel
{
namespace core
{
// 4 x 4 matrix transforming row vectors: x' = x*M[0] + y*M[4] + z*M[8] + M[12], and so on, so
// M[12..14] hold the translation. In a product A * B, B applies first. The identity flag is only
// ever true when the matrix is known to be the identity; it lets products and inverses short-cut.
template <class T> class CMatrix4
{
public:
    // The two-argument constructor fills the matrix from its source according to this choice.
    enum eConstructor
    {
        EM4CONST_NOTHING = 0,
        EM4CONST_COPY,
        EM4CONST_IDENTITY,
        EM4CONST_TRANSPOSED,
        EM4CONST_INVERSE,
        EM4CONST_INVERSE_TRANSPOSED
    };

    // Identity by default; constexpr so that global matrices are ready before any static initialiser.
    constexpr CMatrix4() : M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, definitelyIdentityMatrix(true)
    {
    }

    // The flag starts false, so among these choices only makeIdentity sets it.
    explicit CMatrix4(eConstructor constructor) : definitelyIdentityMatrix(false)
    {
        if (constructor == EM4CONST_IDENTITY || constructor == EM4CONST_INVERSE ||
            constructor == EM4CONST_INVERSE_TRANSPOSED || constructor == EM4CONST_COPY ||
            constructor == EM4CONST_TRANSPOSED)
            makeIdentity();
        // EM4CONST_NOTHING leaves the elements unset; the others have no source and give the identity.
    }

    // The flag starts false; the COPY, IDENTITY and TRANSPOSED cases then take it from their
    // result.
    CMatrix4(const CMatrix4& other, eConstructor constructor) : definitelyIdentityMatrix(false)
    {
        switch (constructor)
        {
        case EM4CONST_NOTHING:
            break;
        case EM4CONST_COPY:
            *this = other;
            break;
        case EM4CONST_IDENTITY:
            makeIdentity();
            break;
        case EM4CONST_TRANSPOSED:
            other.getTransposed(*this);
            break;
        case EM4CONST_INVERSE:
            // getInverse leaves its output untouched on failure, so makeZero gives defined
            // elements; a singular source therefore yields the all-zero matrix.
            if (!other.getInverse(*this)) makeZero();
            break;
        case EM4CONST_INVERSE_TRANSPOSED:
            // The inverse is written into this matrix, then transposed through a temporary.
            if (!other.getInverse(*this))
                makeZero();
            else
                *this = getTransposed();
            break;
        }
    }

    // Defaulted copy carries the identity flag along with the elements.
    CMatrix4(const CMatrix4& other) = default;
    CMatrix4& operator=(const CMatrix4& other) = default;

    // Non-const access clears the flag, even if the caller only reads, because the element may be
    // changed through the reference; the next isIdentity then rescans all 16 elements.
    T& operator()(s32 row, s32 col)
    {
        definitelyIdentityMatrix = false;
        return M[row * 4 + col];
    }
    // With row vectors the translation row is row 3, so (3, 0) is M[12].
    const T& operator()(s32 row, s32 col) const { return M[row * 4 + col]; }
    T& operator[](u32 index)
    {
        definitelyIdentityMatrix = false;
        return M[index];
    }
    const T& operator[](u32 index) const { return M[index]; }

    const T* pointer() const { return M; }
    // Same rule as non-const element access: handing out a writable pointer clears the flag.
    T* pointer()
    {
        definitelyIdentityMatrix = false;
        return M;
    }

    // Two flagged identities compare equal at once; otherwise each element is compared exactly, so
    // 0 and -0 match and a NaN element makes a matrix unequal to itself.
    bool operator==(const CMatrix4& other) const
    {
        if (definitelyIdentityMatrix && other.definitelyIdentityMatrix) return true;
        for (s32 i = 0; i < 16; ++i)
            if (M[i] != other.M[i]) return false;
        return true;
    }
    bool operator!=(const CMatrix4& other) const { return !(*this == other); }

    // Results of +, - and scalar * start unflagged even when they equal the identity; a later
    // isIdentity can set the flag again.
    CMatrix4 operator+(const CMatrix4& o) const
    {
        CMatrix4 r(EM4CONST_NOTHING);
        for (s32 i = 0; i < 16; ++i)
            r.M[i] = M[i] + o.M[i];
        return r;
    }
    CMatrix4 operator-(const CMatrix4& o) const
    {
        CMatrix4 r(EM4CONST_NOTHING);
        for (s32 i = 0; i < 16; ++i)
            r.M[i] = M[i] - o.M[i];
        return r;
    }
    CMatrix4 operator*(const T& s) const
    {
        CMatrix4 r(EM4CONST_NOTHING);
        for (s32 i = 0; i < 16; ++i)
            r.M[i] = M[i] * s;
        return r;
    }

    // this = a * b (b applies first).
    CMatrix4& setbyproduct(const CMatrix4& a, const CMatrix4& b)
    {
        // Each identity test costs at most 16 compares and saves 64 multiplications; the other
        // operand is copied with its flag.
        if (a.isIdentity()) return (*this = b);
        if (b.isIdentity()) return (*this = a);
        return setbyproduct_nocheck(a, b);
    }

    // Result element [col*4+row] sums m2's row col against m1's column row, which is B then A for
    // row vectors. Example: a = translation (1, 0, 0), b = scale 2: point (1, 0, 0) becomes (2, 0,
    // 0), then (3, 0, 0).
    CMatrix4& setbyproduct_nocheck(const CMatrix4& a, const CMatrix4& b)
    {
        const T* m1 = a.M;
        const T* m2 = b.M;
        T r[16];
        for (s32 col = 0; col < 4; ++col)
            for (s32 row = 0; row < 4; ++row)
                r[col * 4 + row] = m1[row] * m2[col * 4] + m1[4 + row] * m2[col * 4 + 1] +
                                   m1[8 + row] * m2[col * 4 + 2] + m1[12 + row] * m2[col * 4 + 3];
        // Building in a temporary first means this may be a or b without corrupting the inputs
        // mid-product.
        std::memcpy(M, r, sizeof(r));
        definitelyIdentityMatrix = false;
        return *this;
    }

    CMatrix4 operator*(const CMatrix4& other) const
    {
        // Short-cuts return a copy of the other operand, flag included.
        if (isIdentity()) return other;
        if (other.isIdentity()) return *this;
        CMatrix4 r(EM4CONST_NOTHING);
        r.setbyproduct_nocheck(*this, other);
        return r;
    }
    CMatrix4& operator*=(const CMatrix4& other)
    {
        if (other.isIdentity()) return *this;
        if (isIdentity()) return (*this = other);
        // The copy is needed because this matrix is an operand; the result is this * other, so
        // other applies first.
        CMatrix4 tmp(*this);
        return setbyproduct_nocheck(tmp, other);
    }

    CMatrix4& makeIdentity()
    {
        std::memset(M, 0, sizeof(M));
        M[0] = M[5] = M[10] = M[15] = static_cast<T>(1);
        definitelyIdentityMatrix = true;
        return *this;
    }

    CMatrix4& makeZero()
    {
        std::memset(M, 0, sizeof(M));
        definitelyIdentityMatrix = false;
        return *this;
    }

    // Checks the elements exactly, and remembers a positive result.
    bool isIdentity() const
    {
        // The flag is mutable so this const check can cache a positive result.
        if (definitelyIdentityMatrix) return true;
        for (s32 i = 0; i < 4; ++i)
            for (s32 j = 0; j < 4; ++j)
                if (M[i * 4 + j] != (i == j ? static_cast<T>(1) : static_cast<T>(0))) return false;
        // Only exact 1 and 0 pass; a diagonal of 0.9999999 reads as not identity.
        definitelyIdentityMatrix = true;
        return true;
    }
    bool getDefinitelyIdentityMatrix() const { return definitelyIdentityMatrix; }
    // Setting true on a matrix that is not the identity would make products and inverses skip its
    // elements; set true only for an actual identity.
    void setDefinitelyIdentityMatrix(bool isDefinitelyIdentity)
    {
        definitelyIdentityMatrix = isDefinitelyIdentity;
    }

    // Only M[12..14] change, so any rotation or scale stays; the flag clears even for a zero
    // translation.
    CMatrix4& setTranslation(const vector3d<T>& t)
    {
        M[12] = t.X;
        M[13] = t.Y;
        M[14] = t.Z;
        definitelyIdentityMatrix = false;
        return *this;
    }
    vector3d<T> getTranslation() const { return vector3d<T>(M[12], M[13], M[14]); }
    // Only negates t into the translation row, e.g. (1, 2, 3) is stored as (-1, -2, -3); rotation
    // and scale are not inverted.
    CMatrix4& setInverseTranslation(const vector3d<T>& t) { return setTranslation(-t); }

    // Writes the diagonal only, leaving off-diagonal rotation terms as they are, so on a rotated
    // matrix this overwrites rather than composes a scale.
    CMatrix4& setScale(const vector3d<T>& s)
    {
        M[0] = s.X;
        M[5] = s.Y;
        M[10] = s.Z;
        definitelyIdentityMatrix = false;
        return *this;
    }
    CMatrix4& setScale(const T s) { return setScale(vector3d<T>(s, s, s)); }

    // Length of each of the first three rows.
    vector3d<T> getScale() const
    {
        // Row lengths lose the sign: a scale of -1 reads back as 1.
        return vector3d<T>(std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2]),
                           std::sqrt(M[4] * M[4] + M[5] * M[5] + M[6] * M[6]),
                           std::sqrt(M[8] * M[8] + M[9] * M[9] + M[10] * M[10]));
    }

    CMatrix4& setRotationDegrees(const vector3d<T>& rotation)
    {
        return setRotationRadians(rotation * DEGTORAD);
    }

    // Rotation about X, then Y, then Z, computed in double; translation and the fourth column stay.
    CMatrix4& setRotationRadians(const vector3d<T>& rotation)
    {
        // Trigonometry in double, cast once per element, keeps rounding lower than float.
        const f64 cr = std::cos(static_cast<f64>(rotation.X));
        const f64 sr = std::sin(static_cast<f64>(rotation.X));
        const f64 cp = std::cos(static_cast<f64>(rotation.Y));
        const f64 sp = std::sin(static_cast<f64>(rotation.Y));
        const f64 cy = std::cos(static_cast<f64>(rotation.Z));
        const f64 sy = std::sin(static_cast<f64>(rotation.Z));

        // Example: rotation (0, 0, 90 degrees) gives cy = 0, sy = 1, so M[0] = 0 and M[1] = 1: the
        // x axis maps onto +y.
        M[0] = static_cast<T>(cp * cy);
        M[1] = static_cast<T>(cp * sy);
        M[2] = static_cast<T>(-sp);

        const f64 srsp = sr * sp;
        const f64 crsp = cr * sp;
        M[4] = static_cast<T>(srsp * cy - cr * sy);
        M[5] = static_cast<T>(srsp * sy + cr * cy);
        M[6] = static_cast<T>(sr * cp);

        M[8] = static_cast<T>(crsp * cy + sr * sy);
        M[9] = static_cast<T>(crsp * sy - sr * cy);
        M[10] = static_cast<T>(cr * cp);
        definitelyIdentityMatrix = false;
        return *this;
    }

    // Euler angles in degrees of the rotation part (scale removed).
    vector3d<T> getRotationDegrees() const
    {
        const vector3d<T> scale = getScale();
        // A zero-length row gets factor 0 instead of a division by zero.
        const f64 inv0 = scale.X != 0 ? 1.0 / scale.X : 0.0;
        const f64 inv1 = scale.Y != 0 ? 1.0 / scale.Y : 0.0;
        const f64 inv2 = scale.Z != 0 ? 1.0 / scale.Z : 0.0;
        // The clamp keeps the asin argument in range when rounding pushes it just past 1.
        f64 y = -std::asin(clamp(M[2] * inv0, -1.0, 1.0));
        const f64 c = std::cos(y);
        y *= RADTODEG64;
        f64 x, z;
        // When cos(y) is near zero, x and z rotate about the same axis and cannot be separated; x
        // is fixed at 0 and z taken from the second row.
        if (std::fabs(c) > ROUNDING_ERROR_f64)
        {
            const f64 invC = 1.0 / c;
            x = std::atan2(M[6] * invC * inv1, M[10] * invC * inv2) * RADTODEG64;
            z = std::atan2(M[1] * invC * inv0, M[0] * invC * inv0) * RADTODEG64;
        }
        else
        {
            x = 0.0;
            z = std::atan2(-M[4] * inv1, M[5] * inv1) * RADTODEG64;
        }
        // Negative angles are wrapped, e.g. -90 from atan2 becomes 270.
        if (x < 0.0) x += 360.0;
        if (y < 0.0) y += 360.0;
        if (z < 0.0) z += 360.0;
        return vector3d<T>(static_cast<T>(x), static_cast<T>(y), static_cast<T>(z));
    }

    void transformVect(vector3d<T>& v) const
    {
        // All three results are computed into locals before writing, because v supplies every
        // input.
        const T x = v.X * M[0] + v.Y * M[4] + v.Z * M[8] + M[12];
        const T y = v.X * M[1] + v.Y * M[5] + v.Z * M[9] + M[13];
        const T z = v.X * M[2] + v.Y * M[6] + v.Z * M[10] + M[14];
        v.X = x;
        v.Y = y;
        v.Z = z;
    }
    void transformVect(vector3d<T>& out, const vector3d<T>& in) const
    {
        out.X = in.X * M[0] + in.Y * M[4] + in.Z * M[8] + M[12];
        out.Y = in.X * M[1] + in.Y * M[5] + in.Z * M[9] + M[13];
        out.Z = in.X * M[2] + in.Y * M[6] + in.Z * M[10] + M[14];
    }
    // out[0..3] = (in.X, in.Y, in.Z, 1) transformed, keeping w.
    void transformVect(T* out, const vector3d<T>& in) const
    {
        out[0] = in.X * M[0] + in.Y * M[4] + in.Z * M[8] + M[12];
        out[1] = in.X * M[1] + in.Y * M[5] + in.Z * M[9] + M[13];
        out[2] = in.X * M[2] + in.Y * M[6] + in.Z * M[10] + M[14];
        // w is returned so a caller using a projection matrix (M[11] non-zero) can divide by it.
        out[3] = in.X * M[3] + in.Y * M[7] + in.Z * M[11] + M[15];
    }
    // Rotation part only, no translation: for directions and normals.
    void rotateVect(vector3d<T>& v) const
    {
        const vector3d<T> t(v);
        v.X = t.X * M[0] + t.Y * M[4] + t.Z * M[8];
        v.Y = t.X * M[1] + t.Y * M[5] + t.Z * M[9];
        v.Z = t.X * M[2] + t.Y * M[6] + t.Z * M[10];
    }
    void rotateVect(vector3d<T>& out, const vector3d<T>& in) const
    {
        out.X = in.X * M[0] + in.Y * M[4] + in.Z * M[8];
        out.Y = in.X * M[1] + in.Y * M[5] + in.Z * M[9];
        out.Z = in.X * M[2] + in.Y * M[6] + in.Z * M[10];
    }
    // Uses the transpose, which equals the inverse only when the rotation part is orthonormal (no
    // scale or shear).
    void inverseRotateVect(vector3d<T>& v) const
    {
        const vector3d<T> t(v);
        v.X = t.X * M[0] + t.Y * M[1] + t.Z * M[2];
        v.Y = t.X * M[4] + t.Y * M[5] + t.Z * M[6];
        v.Z = t.X * M[8] + t.Y * M[9] + t.Z * M[10];
    }
    void translateVect(vector3d<T>& v) const
    {
        v.X += M[12];
        v.Y += M[13];
        v.Z += M[14];
    }
    void inverseTranslateVect(vector3d<T>& v) const
    {
        v.X -= M[12];
        v.Y -= M[13];
        v.Z -= M[14];
    }

    void transformPlane(plane3d<T>& plane) const
    {
        vector3d<T> member;
        // The point moves with the matrix; the normal goes through the inverse transpose so it
        // stays perpendicular under non-uniform scale.
        transformVect(member, plane.getMemberPoint());
        CMatrix4 transposedInverse(*this, EM4CONST_INVERSE_TRANSPOSED);
        vector3d<T> normal = plane.Normal;
        transposedInverse.transformVect(normal);
        plane.setPlane(member, normal);
    }

    // Box around the transformed corners.
    void transformBoxEx(aabbox3d<T>& box) const
    {
        // An identity leaves the box as it is; otherwise all eight corners are moved and re-boxed,
        // so rotation grows the box: a box from -1 to 1 turned 45 degrees about Z spans about
        // -1.414 to 1.414 in X and Y.
        if (isIdentity()) return;
        vector3d<T> edges[8];
        box.getEdges(edges);
        vector3d<T> p;
        transformVect(p, edges[0]);
        box.reset(p);
        for (s32 i = 1; i < 8; ++i)
        {
            transformVect(p, edges[i]);
            box.addInternalPoint(p);
        }
    }

    void getTransposed(CMatrix4& o) const
    {
        for (s32 i = 0; i < 4; ++i)
            for (s32 j = 0; j < 4; ++j)
                o.M[4 * i + j] = M[4 * j + i];
        // The transpose of an identity is the identity, so the flag is carried over.
        o.definitelyIdentityMatrix = definitelyIdentityMatrix;
    }
    CMatrix4 getTransposed() const
    {
        CMatrix4 t(EM4CONST_NOTHING);
        getTransposed(t);
        return t;
    }

    // False (out untouched) when |det| <= 1e-6. A flagged identity is copied as it is.
    bool getInverse(CMatrix4& out) const
    {
        if (definitelyIdentityMatrix)
        {
            out = *this;
            return true;
        }
        const T* m = M;
        // a0..a5 are the 2 x 2 minors of the first two rows and b0..b5 those of the last two; the
        // determinant and cofactors are built from them.
        const f32 a0 = m[0] * m[5] - m[1] * m[4];
        const f32 a1 = m[0] * m[6] - m[2] * m[4];
        const f32 a2 = m[0] * m[7] - m[3] * m[4];
        const f32 a3 = m[1] * m[6] - m[2] * m[5];
        const f32 a4 = m[1] * m[7] - m[3] * m[5];
        const f32 a5 = m[2] * m[7] - m[3] * m[6];
        const f32 b0 = m[8] * m[13] - m[9] * m[12];
        const f32 b1 = m[8] * m[14] - m[10] * m[12];
        const f32 b2 = m[8] * m[15] - m[11] * m[12];
        const f32 b3 = m[9] * m[14] - m[10] * m[13];
        const f32 b4 = m[9] * m[15] - m[11] * m[13];
        const f32 b5 = m[10] * m[15] - m[11] * m[14];

        const f32 det = a0 * b5 - a1 * b4 + a2 * b3 + a3 * b2 - a4 * b1 + a5 * b0;
        // The limit is absolute: a uniform scale of 0.01 has determinant 1e-6 and is treated as
        // singular.
        if (std::fabs(det) <= 0.000001f) return false;
        const f32 inv = 1.0f / det;

        T r[16];
        r[0] = (m[5] * b5 - m[6] * b4 + m[7] * b3) * inv;
        r[4] = (-m[4] * b5 + m[6] * b2 - m[7] * b1) * inv;
        r[8] = (m[4] * b4 - m[5] * b2 + m[7] * b0) * inv;
        r[12] = (-m[4] * b3 + m[5] * b1 - m[6] * b0) * inv;
        r[1] = (-m[1] * b5 + m[2] * b4 - m[3] * b3) * inv;
        r[5] = (m[0] * b5 - m[2] * b2 + m[3] * b1) * inv;
        r[9] = (-m[0] * b4 + m[1] * b2 - m[3] * b0) * inv;
        r[13] = (m[0] * b3 - m[1] * b1 + m[2] * b0) * inv;
        r[2] = (m[13] * a5 - m[14] * a4 + m[15] * a3) * inv;
        r[6] = (-m[12] * a5 + m[14] * a2 - m[15] * a1) * inv;
        r[10] = (m[12] * a4 - m[13] * a2 + m[15] * a0) * inv;
        r[14] = (-m[12] * a3 + m[13] * a1 - m[14] * a0) * inv;
        r[3] = (-m[9] * a5 + m[10] * a4 - m[11] * a3) * inv;
        r[7] = (m[8] * a5 - m[10] * a2 + m[11] * a1) * inv;
        r[11] = (-m[8] * a4 + m[9] * a2 - m[11] * a0) * inv;
        r[15] = (m[8] * a3 - m[9] * a1 + m[10] * a0) * inv;

        // Building in r first lets out be this matrix.
        std::memcpy(out.M, r, sizeof(r));
        out.definitelyIdentityMatrix = false;
        return true;
    }

    // On a singular matrix this one is left unchanged and false is returned.
    bool makeInverse()
    {
        if (definitelyIdentityMatrix) return true;
        CMatrix4 tmp(EM4CONST_NOTHING);
        if (!getInverse(tmp)) return false;
        *this = tmp;
        return true;
    }

    // Inverse of a matrix made only of rotation and translation.
    bool getInversePrimitive(CMatrix4& out) const
    {
        // The rotation block is transposed and the translation becomes the old one rotated back
        // and negated, e.g. a pure translation (5, 0, 0) gives (-5, 0, 0); it always returns true
        // and copies the flag.
        out.M[0] = M[0];
        out.M[1] = M[4];
        out.M[2] = M[8];
        out.M[3] = 0;
        out.M[4] = M[1];
        out.M[5] = M[5];
        out.M[6] = M[9];
        out.M[7] = 0;
        out.M[8] = M[2];
        out.M[9] = M[6];
        out.M[10] = M[10];
        out.M[11] = 0;
        out.M[12] = -(M[12] * M[0] + M[13] * M[1] + M[14] * M[2]);
        out.M[13] = -(M[12] * M[4] + M[13] * M[5] + M[14] * M[6]);
        out.M[14] = -(M[12] * M[8] + M[13] * M[9] + M[14] * M[10]);
        out.M[15] = 1;
        out.definitelyIdentityMatrix = definitelyIdentityMatrix;
        return true;
    }

    // Right-handed: w' = -z, and depth maps z = -zNear to 0 and z = -zFar to 1 after the divide.
    CMatrix4& buildProjectionMatrixPerspectiveFovRH(f32 fieldOfViewRadians, f32 aspectRatio, f32 zNear,
                                                    f32 zFar)
    {
        // h is the cotangent of half the field of view: 90 degrees gives h = 1, and an aspect of 2
        // then gives w = 0.5.
        const f64 h = 1.0 / std::tan(fieldOfViewRadians * 0.5);
        const T w = static_cast<T>(h / aspectRatio);
        makeZero();
        M[0] = w;
        M[5] = static_cast<T>(h);
        M[10] = static_cast<T>(zFar / (zNear - zFar));
        M[11] = -1;
        M[14] = static_cast<T>(zNear * zFar / (zNear - zFar));
        return *this;
    }
    // Left-handed: w' = z, and depth maps z = zNear to 0 and z = zFar to 1 after the divide.
    CMatrix4& buildProjectionMatrixPerspectiveFovLH(f32 fieldOfViewRadians, f32 aspectRatio, f32 zNear,
                                                    f32 zFar)
    {
        const f64 h = 1.0 / std::tan(fieldOfViewRadians * 0.5);
        const T w = static_cast<T>(h / aspectRatio);
        makeZero();
        M[0] = w;
        M[5] = static_cast<T>(h);
        M[10] = static_cast<T>(zFar / (zFar - zNear));
        M[11] = 1;
        M[14] = static_cast<T>(-zNear * zFar / (zFar - zNear));
        return *this;
    }
    // No perspective divide (M[15] = 1); depth maps z = -zNear to 0 and z = -zFar to 1.
    CMatrix4& buildProjectionMatrixOrthoRH(f32 widthOfViewVolume, f32 heightOfViewVolume, f32 zNear, f32 zFar)
    {
        makeZero();
        M[0] = static_cast<T>(2 / widthOfViewVolume);
        M[5] = static_cast<T>(2 / heightOfViewVolume);
        M[10] = static_cast<T>(1 / (zNear - zFar));
        M[14] = static_cast<T>(zNear / (zNear - zFar));
        M[15] = 1;
        return *this;
    }
    // Depth maps z = zNear to 0 and z = zFar to 1.
    CMatrix4& buildProjectionMatrixOrthoLH(f32 widthOfViewVolume, f32 heightOfViewVolume, f32 zNear, f32 zFar)
    {
        makeZero();
        M[0] = static_cast<T>(2 / widthOfViewVolume);
        M[5] = static_cast<T>(2 / heightOfViewVolume);
        M[10] = static_cast<T>(1 / (zFar - zNear));
        M[14] = static_cast<T>(zNear / (zNear - zFar));
        M[15] = 1;
        return *this;
    }
    CMatrix4& buildCameraLookAtMatrixLH(const vector3d<T>& position, const vector3d<T>& target,
                                        const vector3d<T>& upVector)
    {
        // The engine's crossProduct is p x this, so the operands are swapped against the textbook form.
        vector3d<T> zaxis = target - position;
        zaxis.normalize();
        vector3d<T> xaxis = zaxis.crossProduct(upVector);
        xaxis.normalize();
        vector3d<T> yaxis = xaxis.crossProduct(zaxis);
        return setLookAt(xaxis, yaxis, zaxis, position);
    }
    CMatrix4& buildCameraLookAtMatrixRH(const vector3d<T>& position, const vector3d<T>& target,
                                        const vector3d<T>& upVector)
    {
        // Right-handed: the z axis points from the target back towards the camera.
        vector3d<T> zaxis = position - target;
        zaxis.normalize();
        vector3d<T> xaxis = zaxis.crossProduct(upVector);
        xaxis.normalize();
        vector3d<T> yaxis = xaxis.crossProduct(zaxis);
        return setLookAt(xaxis, yaxis, zaxis, position);
    }

    // Element-wise blend, time 0 giving this and 1 giving b, with no renormalisation: halfway
    // between rotations of +90 and -90 degrees about Z gives zero first and second rows.
    CMatrix4 interpolate(const CMatrix4& b, f32 time) const
    {
        CMatrix4 r(EM4CONST_NOTHING);
        for (s32 i = 0; i < 16; ++i)
            r.M[i] = M[i] + (b.M[i] - M[i]) * time;
        return r;
    }

    // Writes straight into M bypass the flag; after changing a flagged matrix this way, clear it
    // with setDefinitelyIdentityMatrix(false).
    T M[16];

private:
    // The axes become columns and the translation is their negated dot products with position, so
    // the camera position maps to the origin.
    CMatrix4& setLookAt(const vector3d<T>& xaxis, const vector3d<T>& yaxis, const vector3d<T>& zaxis,
                        const vector3d<T>& position)
    {
        M[0] = xaxis.X;
        M[1] = yaxis.X;
        M[2] = zaxis.X;
        M[3] = 0;
        M[4] = xaxis.Y;
        M[5] = yaxis.Y;
        M[6] = zaxis.Y;
        M[7] = 0;
        M[8] = xaxis.Z;
        M[9] = yaxis.Z;
        M[10] = zaxis.Z;
        M[11] = 0;
        M[12] = -xaxis.dotProduct(position);
        M[13] = -yaxis.dotProduct(position);
        M[14] = -zaxis.dotProduct(position);
        M[15] = 1;
        definitelyIdentityMatrix = false;
        return *this;
    }

    mutable bool definitelyIdentityMatrix;
};

// Lets the scalar stand on the left; same result as m * scalar.
template <class T> inline CMatrix4<T> operator*(const T scalar, const CMatrix4<T>& m)
{
    return m * scalar;
}

typedef CMatrix4<f32> matrix4;

// The engine-wide identity, with its flag set. Constant-initialised, so it is valid even inside
// other files' static initialisers.
extern const matrix4 IdentityMatrix;
} // namespace core
} // namespace ostrel
