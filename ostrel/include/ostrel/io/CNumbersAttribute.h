/*
 * Declares the number-list attribute and its typed subclasses, which share one storage scheme and
 * differ mainly in the type code they report. Subclass constructors take no count, so each fixes
 * its own element count and element type. setComponents stores only as far as both the value and
 * the list reach, and elementF and elementI answer 0 past the count. A conversion between value
 * types of different sizes therefore truncates or zero-fills rather than failing. A few subclasses
 * override single conversions where their components mean something else, such as colour packing
 * or a vector read as a translation matrix.
 */
#pragma once
// Attributes of several numbers: vectors, positions, rectangles, matrices, quaternions, boxes, planes,
// triangles, lines and colours. All keep a list of a fixed count of ints or floats, so any of them reads and
// writes as any other value type: a value's components, in memory order, are the list's elements.
#include "ostrel/io/IAttribute.h"

namespace ostrel
{
namespace io
{
// Example of the size rules: setting the vector (1, 2, 3) on a list of count 4 leaves (1, 2, 3,
// 0), and setting it on a list of count 2 keeps only (1, 2).
class CNumbersAttribute : public IAttribute
{
public:
    // count zeros of the element type.
    CNumbersAttribute(const char* name, s32 count, bool isFloat, bool flag);

    s32 getInt() const override;
    f32 getFloat() const override;
    video::SColorf getColorf() const override;
    video::SColor getColor() const override;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    bool getBool() const override;
    core::vector3df getVector3d() const override;
    core::vector4df getVector4d() const override;
    core::position2di getPosition() const override;
    core::recti getRect() const override;
    core::quaternion getQuaternion() const override;
    core::matrix4 getMatrix() const override;
    core::triangle3df getTriangle() const override;
    core::line2df getLine2d() const override;
    core::line3df getLine3d() const override;
    core::aabbox3df getBBox() const override;
    core::plane3df getPlane() const override;

    void setInt(s32 value) override;
    void setFloat(f32 value) override;
    using IAttribute::setString;
    // Reads up to count numbers; anything but digits and '-' separates them.
    void setString(const char* text) override;
    void setColor(video::SColorf value) override;
    void setColor(video::SColor value) override;
    // Goes through the virtual setInt, so subclasses that replace setInt also take over booleans.
    // On a colour, true becomes the packed value 1: alpha, red and green 0, and blue 1/255, about
    // 0.0039.
    void setBool(bool value) override { setInt(value ? 1 : 0); }
    void setVector3d(const core::vector3df& value) override;
    void setVector4d(const core::vector4df& value) override;
    void setPosition(core::position2di value) override;
    void setRect(core::recti value) override;
    void setQuaternion(core::quaternion value) override;
    void setMatrix(core::matrix4 value) override;
    void setTriangle(core::triangle3df value) override;
    void setVector2d(core::vector2df value) override;
    void setVector2d(core::vector2di value) override;
    void setLine2d(core::line2df value) override;
    void setLine2d(core::line2di value) override;
    void setLine3d(core::line3df value) override;
    void setDimension2d(core::dimension2di value) override;
    void setBBox(core::aabbox3df value) override;
    void setPlane(core::plane3df value) override;

    // The base reports an int or float array as IsFloat says; each subclass below keeps this
    // storage but reports its own code.
    E_ATTRIBUTE_TYPE getType() const override { return IsFloat ? EAT_FLOATARRAY : EAT_INTARRAY; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(getType()); }

    virtual core::vector<f32> getFloatArray() const;
    virtual core::vector<s32> getIntArray() const;
    // Forwards through the virtual setBBox, so a subclass override of setBBox applies here too;
    // setTriangle3d does the same with setTriangle.
    virtual void setBoundingBox(core::aabbox3df value) { setBBox(value); }
    virtual void setTriangle3d(core::triangle3df value) { setTriangle(value); }
    virtual void setFloatArray(core::vector<f32> values);
    virtual void setIntArray(core::vector<s32> values);
    // No subclass here overrides this, so it answers true for the whole family.
    virtual bool isNumberList() const { return true; }
    virtual bool isFloat() const { return IsFloat; }

    s32 getCount() const { return Count; }

protected:
    // Clears every element, then stores the components as far as both reach.
    void setComponents(const f32* values, s32 n);
    void setComponents(const s32* values, s32 n);
    // Element i as float or int, 0 beyond the count.
    f32 elementF(s32 i) const;
    s32 elementI(s32 i) const;

    core::vector<s32> ValueI;
    core::vector<f32> ValueF;
    // Bounds both setComponents and the element readers.
    s32 Count;
    bool IsFloat;
};

// Four floats red, green, blue, alpha from 0 to 1. As one number and as wide text it is the 32-bit colour
// alpha, red, green, blue, the text in eight hex digits.
class CColorAttribute : public CNumbersAttribute
{
public:
    CColorAttribute(const char* name, video::SColorf value, bool flag);
    // The 8-bit channels are kept as floats from 0 to 1: 255 is stored as 1.0 and 128 as about
    // 0.502.
    CColorAttribute(const char* name, video::SColor value, bool flag);

    s32 getInt() const override;
    f32 getFloat() const override;
    core::stringw getStringW() const override;
    // Unpacks alpha, red, green and blue from the 32-bit value, the reverse of getInt.
    void setInt(s32 value) override;
    void setFloat(f32 value) override;
    using CNumbersAttribute::setString;
    // Eight hex digits, alpha first.
    void setString(const char* text) override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_COLOR; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_COLOR); }
};

// Holds the same four floats as CColorAttribute but reports EAT_COLORF. It does not override
// getStringW, so its wide text is the base list form rather than hex digits.
class CColorfAttribute : public CNumbersAttribute
{
public:
    CColorfAttribute(const char* name, video::SColorf value, bool flag);

    s32 getInt() const override;
    f32 getFloat() const override;
    void setInt(s32 value) override;
    void setFloat(f32 value) override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_COLORF; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_COLORF); }
};

// A translation read from a list shorter than three elements takes 0 for the missing axes.
class CVector3DAttribute : public CNumbersAttribute
{
public:
    CVector3DAttribute(const char* name, const core::vector3df& value, bool flag);
    // A translation.
    core::matrix4 getMatrix() const override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_VECTOR3D; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_VECTOR3D); }
};

class CVector4DAttribute : public CNumbersAttribute
{
public:
    CVector4DAttribute(const char* name, const core::vector4df& value, bool flag);
    // A translation with W in element 15.
    core::matrix4 getMatrix() const override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_VECTOR4D; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_VECTOR4D); }
};

// Like the rectangle, box, plane and line classes below, this overrides only the type code and
// name, so every conversion is the base component mapping.
class CPosition2DAttribute : public CNumbersAttribute
{
public:
    CPosition2DAttribute(const char* name, core::position2di value, bool flag);
    E_ATTRIBUTE_TYPE getType() const override { return EAT_POSITION2D; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_POSITION2D); }
};

class CRectAttribute : public CNumbersAttribute
{
public:
    CRectAttribute(const char* name, core::recti value, bool flag);
    E_ATTRIBUTE_TYPE getType() const override { return EAT_RECT; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_RECT); }
};

// Sixteen components in the matrix's memory order, so reading the list as a vector yields the
// first elements of that order.
class CMatrixAttribute : public CNumbersAttribute
{
public:
    CMatrixAttribute(const char* name, const core::matrix4& value, bool flag);
    // The rotation of the matrix, normalised.
    core::quaternion getQuaternion() const override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_MATRIX; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_MATRIX); }
};

// getQuaternion on CMatrixAttribute normalises but this getMatrix does not, so a quaternion of
// length other than 1 does not round-trip between the two classes unchanged.
class CQuaternionAttribute : public CNumbersAttribute
{
public:
    CQuaternionAttribute(const char* name, core::quaternion value, bool flag);
    // The rotation matrix of the quaternion as stored, not normalised.
    core::matrix4 getMatrix() const override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_QUATERNION; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_QUATERNION); }
};

class CBBoxAttribute : public CNumbersAttribute
{
public:
    CBBoxAttribute(const char* name, core::aabbox3df value, bool flag);
    E_ATTRIBUTE_TYPE getType() const override { return EAT_BBOX; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_BBOX); }
};

class CPlaneAttribute : public CNumbersAttribute
{
public:
    CPlaneAttribute(const char* name, core::plane3df value, bool flag);
    E_ATTRIBUTE_TYPE getType() const override { return EAT_PLANE; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_PLANE); }
};

// Nine components: the three corners' x, y and z in turn.
class CTriangleAttribute : public CNumbersAttribute
{
public:
    CTriangleAttribute(const char* name, core::triangle3df value, bool flag);
    // The plane through the corners.
    core::plane3df getPlane() const override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_TRIANGLE3D; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_TRIANGLE3D); }
};

class CLine2dAttribute : public CNumbersAttribute
{
public:
    CLine2dAttribute(const char* name, core::line2df value, bool flag);
    E_ATTRIBUTE_TYPE getType() const override { return EAT_LINE2D; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_LINE2D); }
};

class CLine3dAttribute : public CNumbersAttribute
{
public:
    CLine3dAttribute(const char* name, core::line3df value, bool flag);
    E_ATTRIBUTE_TYPE getType() const override { return EAT_LINE3D; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_LINE3D); }
};
} // namespace io
} // namespace ostrel
