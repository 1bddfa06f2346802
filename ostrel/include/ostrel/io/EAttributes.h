#pragma once

namespace ostrel
{
namespace io
{
// Type codes of attribute values. The codes are stored nowhere, but 10 and 25 stay unused so that they keep
// meaning the same thing everywhere.
enum E_ATTRIBUTE_TYPE
{
    EAT_INT = 0,
    EAT_FLOAT = 1,
    EAT_STRING = 2,
    EAT_BOOL = 3,
    EAT_ENUM = 4,
    EAT_COLOR = 5,
    EAT_COLORF = 6,
    EAT_VECTOR3D = 7,
    EAT_VECTOR4D = 8,
    EAT_POSITION2D = 9,
    EAT_RECT = 11,
    EAT_MATRIX = 12,
    EAT_QUATERNION = 13,
    EAT_BBOX = 14,
    EAT_PLANE = 15,
    EAT_TRIANGLE3D = 16,
    EAT_LINE2D = 17,
    EAT_LINE3D = 18,
    EAT_STRINGWARRAY = 19,
    EAT_FLOATARRAY = 20,
    EAT_INTARRAY = 21,
    EAT_BINARY = 22,
    EAT_TEXTURE = 23,
    EAT_USER_POINTER = 24,
    EAT_UNKNOWN = 26,
    EAT_COUNT = 27
};

// The wide type name of a code, as written in XML ("int", "vector3d", ...); "unknown" for 26 and for codes
// that belong to no type.
const wchar_t* getAttributeTypeName(E_ATTRIBUTE_TYPE type);
} // namespace io
} // namespace ostrel
