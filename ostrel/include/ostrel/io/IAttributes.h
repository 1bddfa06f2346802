#pragma once
// The attribute set: named, typed values in a tree of named groups; the engine's exchange form between
// objects and their stored forms.
#include "ostrel/io/IAttribute.h"
#include "ostrel/io/IAttributeExchangingObject.h"

namespace ostrel
{
namespace io
{
// Options of an attribute exchange (IAttributeExchangingObject); no object of the engine consults them.
struct SAttributeReadWriteOptions
{
    SAttributeReadWriteOptions() : Flags(0), Filename(nullptr) {}
    s32 Flags;
    const char* Filename;
};

// Names are 8-bit texts compared byte for byte and never null. Every operation addresses the current group
// only; names are not unique within a group: the add operations append, and every operation by name uses the
// first attribute of that name. Getters of an absent name or an out-of-range index answer the family's
// default.
class IAttributes : public IReferenceCounted
{
public:
    virtual s32 getAttributeCount() const = 0;
    // Null when the index is out of range.
    virtual const char* getAttributeName(s32 index) = 0;
    virtual E_ATTRIBUTE_TYPE getAttributeType(const char* attributeName) = 0;
    virtual E_ATTRIBUTE_TYPE getAttributeType(s32 index) = 0;
    virtual const wchar_t* getAttributeTypeString(const char* attributeName) = 0;
    virtual const wchar_t* getAttributeTypeString(s32 index) = 0;
    virtual bool existsAttribute(const char* attributeName) = 0;
    // -1 when absent.
    virtual s32 findAttribute(const char* attributeName) = 0;
    // Empties the whole tree and makes the root current.
    virtual void clear() = 0;

    // Enters the child group of that name, making it when absent. Each push is matched by one pop.
    virtual void push(const char* groupName) = 0;
    // The name followed by the number in decimal.
    virtual void push(const char* groupName, s32 number) = 0;
    // "group" followed by the number in decimal.
    virtual void push(s32 number) = 0;
    // Back to the parent; at the root nothing happens.
    virtual void pop() = 0;
    virtual s32 getGroupsCount() = 0;
    // Enters the child at that index; an index out of range leaves the current group as it is.
    virtual void setGroup(u32 index) = 0;
    virtual const core::stringc& getGroupName() = 0;

    // Int
    virtual void addInt(const char* attributeName, s32 value, bool flag = false) = 0;
    virtual void addStringAsInt(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, s32 value) = 0;
    virtual s32 getInt(const char* attributeName) = 0;
    virtual s32 getInt(s32 index) = 0;
    virtual void setAttribute(s32 index, s32 value) = 0;

    // Float
    virtual void addFloat(const char* attributeName, f32 value, bool flag = false) = 0;
    virtual void addStringAsFloat(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, f32 value) = 0;
    virtual f32 getFloat(const char* attributeName) = 0;
    virtual f32 getFloat(s32 index) = 0;
    virtual void setAttribute(s32 index, f32 value) = 0;

    // String. Setting by name with null removes the first attribute of that name.
    virtual void addString(const char* attributeName, const char* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const char* value) = 0;
    virtual core::stringc getString(const char* attributeName) = 0;
    // Unbounded: target must hold the whole text and its terminator. Use the bounded form for anything that
    // came from a file.
    virtual void getString(const char* attributeName, char* target) = 0;
    virtual core::stringc getString(s32 index) = 0;
    virtual void setAttribute(s32 index, const char* value) = 0;

    // StringW
    virtual void addString(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const wchar_t* value) = 0;
    virtual core::stringw getStringW(const char* attributeName) = 0;
    // Unbounded, as getString(name, char*).
    virtual void getStringW(const char* attributeName, wchar_t* target) = 0;
    virtual core::stringw getStringW(s32 index) = 0;
    virtual void setAttribute(s32 index, const wchar_t* value) = 0;

    // Binary
    virtual void addBinary(const char* attributeName, void* data, s32 length, bool flag = false) = 0;
    virtual void addStringAsBinary(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, void* data, s32 length) = 0;
    virtual void getBinaryData(const char* attributeName, void* outData, s32 maxLength) = 0;
    virtual void getBinaryData(s32 index, void* outData, s32 maxLength) = 0;
    virtual void setAttribute(s32 index, void* data, s32 length) = 0;

    // Array of wide texts
    virtual void addArray(const char* attributeName, SStringWArray value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, SStringWArray value) = 0;
    virtual SStringWArray getArray(const char* attributeName) = 0;
    virtual SStringWArray getArray(s32 index) = 0;
    virtual void setAttribute(s32 index, SStringWArray value) = 0;

    // Bool
    virtual void addBool(const char* attributeName, bool value, bool flag = false) = 0;
    virtual void addStringAsBool(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, bool value) = 0;
    virtual bool getBool(const char* attributeName) = 0;
    virtual bool getBool(s32 index) = 0;
    virtual void setAttribute(s32 index, bool value) = 0;

    // Enum: literal lists end at their first null entry; a null list is empty.
    virtual void addEnum(const char* attributeName, const char* enumValue,
                         const char* const* enumerationLiterals, bool flag = false) = 0;
    virtual void addEnum(const char* attributeName, s32 enumValue, const char* const* enumerationLiterals,
                         bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const char* enumValue,
                              const char* const* enumerationLiterals) = 0;
    virtual const char* getEnum(const char* attributeName) = 0;
    // Position of the current literal in the caller's list; -1 when absent or not in the list.
    virtual s32 getEnum(const char* attributeName, const char* const* enumerationLiteralsToUse) = 0;
    virtual s32 getEnum(s32 index, const char* const* enumerationLiteralsToUse) = 0;
    virtual const char* getEnum(s32 index) = 0;
    // Replaces outLiterals with the attribute's literals when it is an enumeration; else leaves it as it is.
    virtual void getAttributeEnumerationLiteralsOfEnumeration(const char* attributeName,
                                                              SStringArray& outLiterals) = 0;
    virtual void getAttributeEnumerationLiteralsOfEnumeration(s32 index, SStringArray& outLiterals) = 0;
    virtual void setAttribute(s32 index, const char* enumValue, const char* const* enumerationLiterals) = 0;

    // Color
    virtual void addColor(const char* attributeName, video::SColor value, bool flag = false) = 0;
    virtual void addStringAsColor(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, video::SColor color) = 0;
    virtual video::SColor getColor(const char* attributeName) = 0;
    virtual video::SColor getColor(s32 index) = 0;
    virtual void setAttribute(s32 index, video::SColor color) = 0;

    // Colorf
    virtual void addColorf(const char* attributeName, video::SColorf value, bool flag = false) = 0;
    virtual void addStringAsColorf(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, video::SColorf color) = 0;
    virtual video::SColorf getColorf(const char* attributeName) = 0;
    virtual video::SColorf getColorf(s32 index) = 0;
    virtual void setAttribute(s32 index, video::SColorf color) = 0;

    // Vector3d
    virtual void addVector3d(const char* attributeName, const core::vector3df& value, bool flag = false) = 0;
    virtual void addStringAsVector3d(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::vector3df& v) = 0;
    virtual core::vector3df getVector3d(const char* attributeName) = 0;
    virtual core::vector3df getVector3d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::vector3df& v) = 0;

    // Vector4d
    virtual void addVector4d(const char* attributeName, const core::vector4df& value, bool flag = false) = 0;
    virtual void addStringAsVector4d(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::vector4df& v) = 0;
    virtual core::vector4df getVector4d(const char* attributeName) = 0;
    virtual core::vector4df getVector4d(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::vector4df& v) = 0;

    // Position2d
    virtual void addPosition2d(const char* attributeName, core::position2di value, bool flag = false) = 0;
    virtual void addStringAsPosition2d(const char* attributeName, const wchar_t* value,
                                       bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, core::position2di v) = 0;
    virtual core::position2di getPosition2d(const char* attributeName) = 0;
    virtual core::position2di getPosition2d(s32 index) = 0;
    virtual void setAttribute(s32 index, core::position2di v) = 0;

    // Rect
    virtual void addRect(const char* attributeName, core::recti value, bool flag = false) = 0;
    virtual void addStringAsRect(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, core::recti v) = 0;
    virtual core::recti getRect(const char* attributeName) = 0;
    virtual core::recti getRect(s32 index) = 0;
    virtual void setAttribute(s32 index, core::recti v) = 0;

    // Matrix
    virtual void addMatrix(const char* attributeName, const core::matrix4& v, bool flag = false) = 0;
    virtual void addStringAsMatrix(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, const core::matrix4& v) = 0;
    virtual core::matrix4 getMatrix(const char* attributeName) = 0;
    virtual core::matrix4 getMatrix(s32 index) = 0;
    virtual void setAttribute(s32 index, const core::matrix4& v) = 0;

    // Quaternion
    virtual void addQuaternion(const char* attributeName, core::quaternion v, bool flag = false) = 0;
    virtual void addStringAsQuaternion(const char* attributeName, const wchar_t* value,
                                       bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, core::quaternion v) = 0;
    virtual core::quaternion getQuaternion(const char* attributeName) = 0;
    virtual core::quaternion getQuaternion(s32 index) = 0;
    virtual void setAttribute(s32 index, core::quaternion v) = 0;

    // Box3d
    virtual void addBox3d(const char* attributeName, core::aabbox3df v, bool flag = false) = 0;
    virtual void addStringAsBox3d(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, core::aabbox3df v) = 0;
    virtual core::aabbox3df getBox3d(const char* attributeName) = 0;
    virtual core::aabbox3df getBox3d(s32 index) = 0;
    virtual void setAttribute(s32 index, core::aabbox3df v) = 0;

    // Plane3d
    virtual void addPlane3d(const char* attributeName, core::plane3df v, bool flag = false) = 0;
    virtual void addStringAsPlane3d(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, core::plane3df v) = 0;
    virtual core::plane3df getPlane3d(const char* attributeName) = 0;
    virtual core::plane3df getPlane3d(s32 index) = 0;
    virtual void setAttribute(s32 index, core::plane3df v) = 0;

    // Triangle3d
    virtual void addTriangle3d(const char* attributeName, core::triangle3df v, bool flag = false) = 0;
    virtual void addStringAsTriangle3d(const char* attributeName, const wchar_t* value,
                                       bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, core::triangle3df v) = 0;
    virtual core::triangle3df getTriangle3d(const char* attributeName) = 0;
    virtual core::triangle3df getTriangle3d(s32 index) = 0;
    virtual void setAttribute(s32 index, core::triangle3df v) = 0;

    // Line2d
    virtual void addLine2d(const char* attributeName, core::line2df v, bool flag = false) = 0;
    virtual void addStringAsLine2d(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, core::line2df v) = 0;
    virtual core::line2df getLine2d(const char* attributeName) = 0;
    virtual core::line2df getLine2d(s32 index) = 0;
    virtual void setAttribute(s32 index, core::line2df v) = 0;

    // Line3d
    virtual void addLine3d(const char* attributeName, core::line3df v, bool flag = false) = 0;
    virtual void addStringAsLine3d(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, core::line3df v) = 0;
    virtual core::line3df getLine3d(const char* attributeName) = 0;
    virtual core::line3df getLine3d(s32 index) = 0;
    virtual void setAttribute(s32 index, core::line3df v) = 0;

    // Texture: text is a path that the set's video driver looks up; without a driver it names nothing.
    virtual void addTexture(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& texture,
                            bool flag = false) = 0;
    virtual void addStringAsTexture(const char* attributeName, const wchar_t* value, bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName,
                              const boost::intrusive_ptr<video::ITexture>& texture) = 0;
    virtual boost::intrusive_ptr<video::ITexture> getTexture(const char* attributeName) = 0;
    virtual boost::intrusive_ptr<video::ITexture> getTexture(s32 index) = 0;
    virtual void setAttribute(s32 index, const boost::intrusive_ptr<video::ITexture>& texture) = 0;

    // UserPointer
    virtual void addUserPointer(const char* attributeName, void* userPointer, bool flag = false) = 0;
    virtual void addStringAsUserPointer(const char* attributeName, const wchar_t* value,
                                        bool flag = false) = 0;
    virtual void setAttribute(const char* attributeName, void* userPointer) = 0;
    virtual void* getUserPointer(const char* attributeName) = 0;
    virtual void* getUserPointer(s32 index) = 0;
    virtual void setAttribute(s32 index, void* userPointer) = 0;

    // Bounded copies of a text into a caller's buffer of targetSize units (terminator included): cut to fit
    // and always terminated, nothing written when targetSize is 0, a single terminator when the name is
    // absent. Answer the length of the whole text, so the caller can tell it was cut.
    virtual size_t getString(const char* attributeName, char* target, size_t targetSize) = 0;
    virtual size_t getStringW(const char* attributeName, wchar_t* target, size_t targetSize) = 0;
};
} // namespace io
} // namespace ostrel
