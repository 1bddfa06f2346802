/*
 * Stores an attribute as a fixed count of numbers, kept either as floats or as ints depending on
 * IsFloat, and converts that list to and from text, colours and geometric types. Every getter
 * reads through elementF or elementI, which return 0 beyond Count, so a short list yields zeros
 * for missing parts. Every setter goes through setComponents or fills all slots. The derived
 * classes fix the count and float mode for one value type. They override the conversions whose
 * meaning differs, such as packing a colour into one 32-bit number.
 */
#include "ostrel/io/CNumbersAttribute.h"
#include "ostrel/core/fast_atof.h"
#include <cmath>
#include <cstdio>

namespace ostrel
{
namespace io
{
namespace
{
// The float nearest 1/255 (bit pattern 0x3B808081); colour numbers are scaled with it, not divided.
const f32 colorScale = 0.003921569f;

// Only '-' and digits start a number, so setString skips '+', '.', spaces and commas as
// separators, and ".5" is read as 5.
bool isNumberStart(char c)
{
    return c == '-' || (c >= '0' && c <= '9');
}
} // namespace

// A negative count becomes 0. Only the vector matching IsFloat is sized; the other stays empty and
// is never indexed.
CNumbersAttribute::CNumbersAttribute(const char* name, s32 count, bool isFloat, bool flag)
    : IAttribute(name, flag), Count(count < 0 ? 0 : count), IsFloat(isFloat)
{
    if (IsFloat)
        ValueF.assign(static_cast<size_t>(Count), 0.0f);
    else
        ValueI.assign(static_cast<size_t>(Count), 0);
}

// Out-of-range indices give 0 rather than failing. The fixed-size getters below rely on this when
// Count is smaller than their type.
f32 CNumbersAttribute::elementF(s32 i) const
{
    if (i < 0 || i >= Count) return 0.0f;
    return IsFloat ? ValueF[static_cast<size_t>(i)] : static_cast<f32>(ValueI[static_cast<size_t>(i)]);
}

s32 CNumbersAttribute::elementI(s32 i) const
{
    if (i < 0 || i >= Count) return 0;
    return IsFloat ? attr::truncateToInt(ValueF[static_cast<size_t>(i)]) : ValueI[static_cast<size_t>(i)];
}

// Writes all Count slots: the first n come from values, the rest become 0, and values beyond Count
// are ignored. Example: Count 4 with values {1, 2} stores 1, 2, 0, 0.
void CNumbersAttribute::setComponents(const f32* values, s32 n)
{
    for (s32 i = 0; i < Count; ++i)
    {
        const f32 v = i < n ? values[i] : 0.0f;
        if (IsFloat)
            ValueF[static_cast<size_t>(i)] = v;
        else
            ValueI[static_cast<size_t>(i)] = attr::truncateToInt(v);
    }
}

void CNumbersAttribute::setComponents(const s32* values, s32 n)
{
    for (s32 i = 0; i < Count; ++i)
    {
        const s32 v = i < n ? values[i] : 0;
        if (IsFloat)
            ValueF[static_cast<size_t>(i)] = static_cast<f32>(v);
        else
            ValueI[static_cast<size_t>(i)] = v;
    }
}

// ---- one number

s32 CNumbersAttribute::getInt() const
{
    return elementI(0);
}

f32 CNumbersAttribute::getFloat() const
{
    return elementF(0);
}

bool CNumbersAttribute::getBool() const
{
    // Returns true when any stored number is nonzero, not just the first.
    for (s32 i = 0; i < Count; ++i)
        if (IsFloat ? ValueF[static_cast<size_t>(i)] != 0.0f : ValueI[static_cast<size_t>(i)] != 0)
            return true;
    return false;
}

void CNumbersAttribute::setInt(s32 value)
{
    // Every slot gets the same value, unlike getInt, which reads only slot 0.
    for (s32 i = 0; i < Count; ++i)
    {
        if (IsFloat)
            ValueF[static_cast<size_t>(i)] = static_cast<f32>(value);
        else
            ValueI[static_cast<size_t>(i)] = value;
    }
}

void CNumbersAttribute::setFloat(f32 value)
{
    for (s32 i = 0; i < Count; ++i)
    {
        if (IsFloat)
            ValueF[static_cast<size_t>(i)] = value;
        else
            ValueI[static_cast<size_t>(i)] = attr::truncateToInt(value);
    }
}

// ---- lists

core::vector<f32> CNumbersAttribute::getFloatArray() const
{
    // Each element is copied through elementF or elementI, so an int attribute yields floats here,
    // and the int list works the same way for float storage.
    core::vector<f32> out;
    out.reserve(static_cast<size_t>(Count));
    for (s32 i = 0; i < Count; ++i)
        out.push_back(elementF(i));
    return out;
}

core::vector<s32> CNumbersAttribute::getIntArray() const
{
    core::vector<s32> out;
    out.reserve(static_cast<size_t>(Count));
    for (s32 i = 0; i < Count; ++i)
        out.push_back(elementI(i));
    return out;
}

// The vector's size becomes n, so a shorter list zeroes the remaining slots and a longer one is
// cut at Count.
void CNumbersAttribute::setFloatArray(core::vector<f32> values)
{
    setComponents(values.data(), static_cast<s32>(values.size()));
}

void CNumbersAttribute::setIntArray(core::vector<s32> values)
{
    setComponents(values.data(), static_cast<s32>(values.size()));
}

// ---- text

core::stringc CNumbersAttribute::getString() const
{
    core::stringc out;
    for (s32 i = 0; i < Count; ++i)
    {
        if (i) out += ", ";
        out += IsFloat ? attr::floatText(ValueF[static_cast<size_t>(i)])
                       : attr::intText(ValueI[static_cast<size_t>(i)]);
    }
    return out;
}

core::stringw CNumbersAttribute::getStringW() const
{
    return attr::widen(getString());
}

void CNumbersAttribute::setString(const char* text)
{
    // This clears every slot first: with n = 0 nothing is read, and the cast only picks the int
    // overload. Slots without a number in the text therefore end up 0. Example: "1, -2.5, x" on a
    // three-float attribute gives 1, -2.5, 0.
    setComponents(static_cast<const s32*>(nullptr), 0);
    if (!text) return;
    const char* p = text;
    for (s32 j = 0; j < Count; ++j)
    {
        while (*p && !isNumberStart(*p))
            ++p;
        if (!*p) break;
        f32 value = 0.0f;
        // The reader always uses at least the '-' or digit it starts on, so this moves forward.
        p = core::fast_atof_move(p, value);
        if (IsFloat)
            ValueF[static_cast<size_t>(j)] = value;
        else
            ValueI[static_cast<size_t>(j)] = attr::truncateToInt(value);
    }
}

// ---- colours

video::SColorf CNumbersAttribute::getColorf() const
{
    // Float storage is used directly as 0..1 components. Int storage is scaled down from 0..255,
    // so 255 gives 1.0 and 51 gives 0.2. With fewer than four numbers, alpha reads as 0.
    if (IsFloat) return video::SColorf(elementF(0), elementF(1), elementF(2), elementF(3));
    return video::SColorf(static_cast<f32>(elementI(0) / 255.0), static_cast<f32>(elementI(1) / 255.0),
                          static_cast<f32>(elementI(2) / 255.0), static_cast<f32>(elementI(3) / 255.0));
}

video::SColor CNumbersAttribute::getColor() const
{
    return getColorf().toSColor();
}

void CNumbersAttribute::setColor(video::SColor value)
{
    if (IsFloat)
    {
        // Float storage keeps each channel as a fraction of 255, and int storage keeps the raw
        // 0..255 value, matching how getColorf reads each mode back.
        const f32 c[4] = {
            static_cast<f32>(value.getRed() / 255.0), static_cast<f32>(value.getGreen() / 255.0),
            static_cast<f32>(value.getBlue() / 255.0), static_cast<f32>(value.getAlpha() / 255.0)};
        setComponents(c, 4);
    }
    else
    {
        const s32 c[4] = {static_cast<s32>(value.getRed()), static_cast<s32>(value.getGreen()),
                          static_cast<s32>(value.getBlue()), static_cast<s32>(value.getAlpha())};
        setComponents(c, 4);
    }
}

void CNumbersAttribute::setColor(video::SColorf value)
{
    if (IsFloat)
    {
        const f32 c[4] = {value.r, value.g, value.b, value.a};
        setComponents(c, 4);
    }
    else
    {
        // Int storage multiplies by 255 before attr::truncateToInt, the reverse of getColorf's
        // division.
        const s32 c[4] = {attr::truncateToInt(value.r * 255.0f), attr::truncateToInt(value.g * 255.0f),
                          attr::truncateToInt(value.b * 255.0f), attr::truncateToInt(value.a * 255.0f)};
        setComponents(c, 4);
    }
}

// ---- value types

core::vector3df CNumbersAttribute::getVector3d() const
{
    // Geometric getters read fixed slots in the same order the setters below write them: vector X,
    // Y, Z first, lines as start then end, boxes as min edge then max edge, planes as normal then
    // D.
    return core::vector3df(elementF(0), elementF(1), elementF(2));
}

core::vector4df CNumbersAttribute::getVector4d() const
{
    return core::vector4df(elementF(0), elementF(1), elementF(2), elementF(3));
}

core::position2di CNumbersAttribute::getPosition() const
{
    return core::position2di(elementI(0), elementI(1));
}

core::recti CNumbersAttribute::getRect() const
{
    const s32 x = elementI(0);
    const s32 y = elementI(1);
    // Missing corner numbers repeat the first corner, so a two-number attribute (3, 4) gives the
    // rectangle 3, 4, 3, 4.
    return core::recti(x, y, Count > 2 ? elementI(2) : x, Count > 3 ? elementI(3) : y);
}

core::quaternion CNumbersAttribute::getQuaternion() const
{
    return core::quaternion(elementF(0), elementF(1), elementF(2), elementF(3));
}

core::matrix4 CNumbersAttribute::getMatrix() const
{
    core::matrix4 m;
    m.makeIdentity();
    // Only the first min(16, Count) elements are replaced and the rest keep their identity values.
    // A three-number attribute changes only elements 0 to 2.
    for (s32 i = 0; i < 16 && i < Count; ++i)
        m[static_cast<u32>(i)] = elementF(i); // the non-const operator[] clears the identity flag
    return m;
}

core::triangle3df CNumbersAttribute::getTriangle() const
{
    return core::triangle3df(core::vector3df(elementF(0), elementF(1), elementF(2)),
                             core::vector3df(elementF(3), elementF(4), elementF(5)),
                             core::vector3df(elementF(6), elementF(7), elementF(8)));
}

core::line2df CNumbersAttribute::getLine2d() const
{
    return core::line2df(elementF(0), elementF(1), elementF(2), elementF(3));
}

core::line3df CNumbersAttribute::getLine3d() const
{
    return core::line3df(elementF(0), elementF(1), elementF(2), elementF(3), elementF(4), elementF(5));
}

core::aabbox3df CNumbersAttribute::getBBox() const
{
    return core::aabbox3df(elementF(0), elementF(1), elementF(2), elementF(3), elementF(4), elementF(5));
}

core::plane3df CNumbersAttribute::getPlane() const
{
    return core::plane3df(elementF(0), elementF(1), elementF(2), elementF(3));
}

void CNumbersAttribute::setVector3d(const core::vector3df& v)
{
    const f32 c[3] = {v.X, v.Y, v.Z};
    setComponents(c, 3);
}

void CNumbersAttribute::setVector4d(const core::vector4df& v)
{
    const f32 c[4] = {v.X, v.Y, v.Z, v.W};
    setComponents(c, 4);
}

void CNumbersAttribute::setPosition(core::position2di v)
{
    const s32 c[2] = {v.X, v.Y};
    setComponents(c, 2);
}

void CNumbersAttribute::setRect(core::recti v)
{
    const s32 c[4] = {v.UpperLeftCorner.X, v.UpperLeftCorner.Y, v.LowerRightCorner.X, v.LowerRightCorner.Y};
    setComponents(c, 4);
}

void CNumbersAttribute::setQuaternion(core::quaternion v)
{
    const f32 c[4] = {v.X, v.Y, v.Z, v.W};
    setComponents(c, 4);
}

void CNumbersAttribute::setMatrix(core::matrix4 v)
{
    f32 c[16];
    const core::matrix4& m = v;
    for (u32 i = 0; i < 16; ++i)
        c[i] = m[i];
    setComponents(c, 16);
}

void CNumbersAttribute::setTriangle(core::triangle3df v)
{
    const f32 c[9] = {v.pointA.X, v.pointA.Y, v.pointA.Z, v.pointB.X, v.pointB.Y,
                      v.pointB.Z, v.pointC.X, v.pointC.Y, v.pointC.Z};
    setComponents(c, 9);
}

void CNumbersAttribute::setVector2d(core::vector2df v)
{
    const f32 c[2] = {v.X, v.Y};
    setComponents(c, 2);
}

void CNumbersAttribute::setVector2d(core::vector2di v)
{
    const s32 c[2] = {v.X, v.Y};
    setComponents(c, 2);
}

void CNumbersAttribute::setLine2d(core::line2df v)
{
    const f32 c[4] = {v.start.X, v.start.Y, v.end.X, v.end.Y};
    setComponents(c, 4);
}

void CNumbersAttribute::setLine2d(core::line2di v)
{
    const s32 c[4] = {v.start.X, v.start.Y, v.end.X, v.end.Y};
    setComponents(c, 4);
}

void CNumbersAttribute::setLine3d(core::line3df v)
{
    const f32 c[6] = {v.start.X, v.start.Y, v.start.Z, v.end.X, v.end.Y, v.end.Z};
    setComponents(c, 6);
}

void CNumbersAttribute::setDimension2d(core::dimension2di v)
{
    const s32 c[2] = {v.Width, v.Height};
    setComponents(c, 2);
}

void CNumbersAttribute::setBBox(core::aabbox3df v)
{
    const f32 c[6] = {v.MinEdge.X, v.MinEdge.Y, v.MinEdge.Z, v.MaxEdge.X, v.MaxEdge.Y, v.MaxEdge.Z};
    setComponents(c, 6);
}

void CNumbersAttribute::setPlane(core::plane3df v)
{
    const f32 c[4] = {v.Normal.X, v.Normal.Y, v.Normal.Z, v.D};
    setComponents(c, 4);
}

// ---- colours as one 32-bit number

namespace
{
u32 colorNumber(const IAttribute& attribute)
{
    // Goes through the virtual getColor, so each derived class packs its own stored channels into
    // one A8R8G8B8 number.
    return attribute.getColor().toA8R8G8B8();
}
} // namespace

// Stores the colour as four floats in 0..1 even though it arrives as an SColor, so getColorf
// returns the fractions directly.
CColorAttribute::CColorAttribute(const char* name, video::SColorf value, bool flag)
    : CNumbersAttribute(name, 4, true, flag)
{
    CNumbersAttribute::setColor(value);
}

CColorAttribute::CColorAttribute(const char* name, video::SColor value, bool flag)
    : CNumbersAttribute(name, 4, true, flag)
{
    CNumbersAttribute::setColor(value);
}

s32 CColorAttribute::getInt() const
{
    return static_cast<s32>(colorNumber(*this));
}

f32 CColorAttribute::getFloat() const
{
    return static_cast<f32>(colorNumber(*this));
}

void CColorAttribute::setInt(s32 value)
{
    const u32 v = static_cast<u32>(value);
    // Unpacks an A8R8G8B8 number: bits 16..23 are red, 8..15 green, 0..7 blue and 24..31 alpha,
    // each scaled to 0..1. Example: 0xFF804020 gives red 128 × scale ≈ 0.502, green ≈ 0.251, blue
    // ≈ 0.125 and alpha ≈ 1. The cast to u32 keeps the bit pattern of negative ints.
    const f32 c[4] = {static_cast<f32>((v >> 16) & 255) * colorScale,
                      static_cast<f32>((v >> 8) & 255) * colorScale, static_cast<f32>(v & 255) * colorScale,
                      static_cast<f32>(v >> 24) * colorScale};
    setComponents(c, 4);
}

void CColorAttribute::setFloat(f32 value)
{
    // The value is read as a packed A8R8G8B8 number after attr::truncateToInt, not as a 0..1
    // component.
    setInt(attr::truncateToInt(value));
}

core::stringw CColorAttribute::getStringW() const
{
    char buffer[12];
    // The output is always eight lowercase hex digits in A8R8G8B8 order, for example "ff804020";
    // the 12-byte buffer leaves room for the terminator.
    std::snprintf(buffer, sizeof(buffer), "%08x", colorNumber(*this));
    return attr::widen(buffer);
}

void CColorAttribute::setString(const char* text)
{
    // Text without hex digits leaves the colour as it was.
    unsigned int v = 0;
    // %08x reads at most eight hex digits, so "ff804020" is parsed as one A8R8G8B8 value and
    // stored through the float path of setColor.
    if (text && std::sscanf(text, "%08x", &v) == 1) CNumbersAttribute::setColor(video::SColor(v));
}

CColorfAttribute::CColorfAttribute(const char* name, video::SColorf value, bool flag)
    : CNumbersAttribute(name, 4, true, flag)
{
    CNumbersAttribute::setColor(value);
}

s32 CColorfAttribute::getInt() const
{
    return static_cast<s32>(colorNumber(*this));
}

f32 CColorfAttribute::getFloat() const
{
    return static_cast<f32>(colorNumber(*this));
}

void CColorfAttribute::setInt(s32 value)
{
    // Same unpacking as CColorAttribute::setInt: red comes from bits 16..23 and alpha from 24..31,
    // each scaled to 0..1.
    const u32 v = static_cast<u32>(value);
    const f32 c[4] = {static_cast<f32>((v >> 16) & 255) * colorScale,
                      static_cast<f32>((v >> 8) & 255) * colorScale, static_cast<f32>(v & 255) * colorScale,
                      static_cast<f32>(v >> 24) * colorScale};
    setComponents(c, 4);
}

void CColorfAttribute::setFloat(f32 value)
{
    setInt(attr::truncateToInt(value));
}

// ---- vectors, matrices, quaternions, triangles

CVector3DAttribute::CVector3DAttribute(const char* name, const core::vector3df& value, bool flag)
    : CNumbersAttribute(name, 3, true, flag)
{
    setVector3d(value);
}

core::matrix4 CVector3DAttribute::getMatrix() const
{
    // Builds an identity matrix whose elements 12, 13 and 14 take the stored X, Y and Z.
    // CVector4DAttribute below also writes W into element 15.
    core::matrix4 m;
    m.makeIdentity();
    m[12] = elementF(0);
    m[13] = elementF(1);
    m[14] = elementF(2);
    return m;
}

CVector4DAttribute::CVector4DAttribute(const char* name, const core::vector4df& value, bool flag)
    : CNumbersAttribute(name, 4, true, flag)
{
    setVector4d(value);
}

core::matrix4 CVector4DAttribute::getMatrix() const
{
    core::matrix4 m;
    m.makeIdentity();
    m[12] = elementF(0);
    m[13] = elementF(1);
    m[14] = elementF(2);
    m[15] = elementF(3);
    return m;
}

CPosition2DAttribute::CPosition2DAttribute(const char* name, core::position2di value, bool flag)
    : CNumbersAttribute(name, 2, false, flag)
{
    setPosition(value);
}

CRectAttribute::CRectAttribute(const char* name, core::recti value, bool flag)
    : CNumbersAttribute(name, 4, false, flag)
{
    setRect(value);
}

CMatrixAttribute::CMatrixAttribute(const char* name, const core::matrix4& value, bool flag)
    : CNumbersAttribute(name, 16, true, flag)
{
    setMatrix(value);
}

core::quaternion CMatrixAttribute::getQuaternion() const
{
    const core::matrix4 mm = getMatrix();
    const core::matrix4& m = mm;
    // Converts the stored matrix to a quaternion. When the diagonal sum t is positive, W is built
    // first; otherwise the largest diagonal element leads, which keeps the square root and the 0.5
    // / s divisor away from zero. Example: the identity gives t = 3, s = 2, w = 1 and x = y = z =
    // 0.
    const f32 t = m[0] + m[5] + m[10];
    f32 x, y, z, w;
    if (t > 0.0f)
    {
        const f32 s = std::sqrt(t + 1.0f);
        w = 0.5f * s;
        const f32 si = 0.5f / s;
        x = (m[9] - m[6]) * si;
        y = (m[2] - m[8]) * si;
        z = (m[4] - m[1]) * si;
    }
    else if (m[0] > m[5] && m[0] > m[10])
    {
        const f32 s = std::sqrt(1.0f + m[0] - m[5] - m[10]);
        x = 0.5f * s;
        const f32 si = 0.5f / s;
        y = (m[4] + m[1]) * si;
        z = (m[2] + m[8]) * si;
        w = (m[9] - m[6]) * si;
    }
    else if (m[5] > m[10])
    {
        const f32 s = std::sqrt(1.0f + m[5] - m[0] - m[10]);
        y = 0.5f * s;
        const f32 si = 0.5f / s;
        x = (m[4] + m[1]) * si;
        z = (m[9] + m[6]) * si;
        w = (m[2] - m[8]) * si;
    }
    else
    {
        const f32 s = std::sqrt(1.0f + m[10] - m[0] - m[5]);
        z = 0.5f * s;
        const f32 si = 0.5f / s;
        x = (m[2] + m[8]) * si;
        y = (m[9] + m[6]) * si;
        w = (m[4] - m[1]) * si;
    }
    // Rescales to unit length whenever the squared length is not exactly 1.
    const f32 n = x * x + y * y + z * z + w * w;
    if (n != 1.0f)
    {
        const f32 r = 1.0f / std::sqrt(n);
        x *= r;
        y *= r;
        z *= r;
        w *= r;
    }
    return core::quaternion(x, y, z, w);
}

CQuaternionAttribute::CQuaternionAttribute(const char* name, core::quaternion value, bool flag)
    : CNumbersAttribute(name, 4, true, flag)
{
    setQuaternion(value);
}

core::matrix4 CQuaternionAttribute::getMatrix() const
{
    // Builds a rotation matrix from the stored X, Y, Z and W, writing all 16 elements. The unit
    // quaternion (0, 0, 0, 1) gives identity values, yet the identity flag is still cleared.
    const f32 X = elementF(0), Y = elementF(1), Z = elementF(2), W = elementF(3);
    core::matrix4 m;
    m[0] = 1.0f - 2.0f * Y * Y - 2.0f * Z * Z;
    m[1] = 2.0f * X * Y - 2.0f * Z * W;
    m[2] = 2.0f * X * Z + 2.0f * Y * W;
    m[3] = 0.0f;
    m[4] = 2.0f * X * Y + 2.0f * Z * W;
    m[5] = 1.0f - 2.0f * X * X - 2.0f * Z * Z;
    m[6] = 2.0f * Y * Z - 2.0f * X * W;
    m[7] = 0.0f;
    m[8] = 2.0f * X * Z - 2.0f * Y * W;
    m[9] = 2.0f * Y * Z + 2.0f * X * W;
    m[10] = 1.0f - 2.0f * X * X - 2.0f * Y * Y;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
    m.setDefinitelyIdentityMatrix(false);
    return m;
}

CBBoxAttribute::CBBoxAttribute(const char* name, core::aabbox3df value, bool flag)
    : CNumbersAttribute(name, 6, true, flag)
{
    setBBox(value);
}

CPlaneAttribute::CPlaneAttribute(const char* name, core::plane3df value, bool flag)
    : CNumbersAttribute(name, 4, true, flag)
{
    setPlane(value);
}

CTriangleAttribute::CTriangleAttribute(const char* name, core::triangle3df value, bool flag)
    : CNumbersAttribute(name, 9, true, flag)
{
    setTriangle(value);
}

core::plane3df CTriangleAttribute::getPlane() const
{
    const core::triangle3df t = getTriangle();
    // The normal is (C - A) × (B - A), computed from the edges u and v and then normalised.
    // Example: A (0,0,0), B (1,0,0), C (0,1,0) gives normal (0, 0, -1) and d = 0. A degenerate
    // triangle keeps a zero normal instead of dividing by zero.
    const core::vector3df u(t.pointB.X - t.pointA.X, t.pointB.Y - t.pointA.Y, t.pointB.Z - t.pointA.Z);
    const core::vector3df v(t.pointC.X - t.pointA.X, t.pointC.Y - t.pointA.Y, t.pointC.Z - t.pointA.Z);
    core::vector3df n(u.Z * v.Y - u.Y * v.Z, u.X * v.Z - u.Z * v.X, u.Y * v.X - u.X * v.Y);
    const f32 lengthSq = n.X * n.X + n.Y * n.Y + n.Z * n.Z;
    if (lengthSq != 0.0f)
    {
        const f32 r = 1.0f / std::sqrt(lengthSq);
        n = core::vector3df(n.X * r, n.Y * r, n.Z * r);
    }
    const f32 d = -(n.X * t.pointA.X + n.Y * t.pointA.Y + n.Z * t.pointA.Z);
    return core::plane3df(n.X, n.Y, n.Z, d);
}

CLine2dAttribute::CLine2dAttribute(const char* name, core::line2df value, bool flag)
    : CNumbersAttribute(name, 4, true, flag)
{
    setLine2d(value);
}

CLine3dAttribute::CLine3dAttribute(const char* name, core::line3df value, bool flag)
    : CNumbersAttribute(name, 6, true, flag)
{
    setLine3d(value);
}
} // namespace io
} // namespace ostrel
