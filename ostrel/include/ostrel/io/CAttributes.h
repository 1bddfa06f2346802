/*
 * Stores named, typed attributes in a tree of groups, where each group keeps its own attributes
 * and child groups in insertion order. SContext is one node of that tree: it holds its attribute
 * pointers, its reference-counted children and a plain pointer back to its parent. The root group
 * is a member of the set itself, and the set also keeps a current group and a current attribute
 * list, so the position reached through the group calls is state that later calls share. For each
 * value type there is the same family of calls: add, add from wide text, set by name and by index,
 * and get by name and by index. Texture attributes are tied to the driver held in Driver.
 */
#pragma once
#include "ostrel/io/IAttributes.h"

namespace ostrel
{
namespace io
{
// The attribute set. Lookups are linear scans in insertion order: sets are small and order matters to them.
class CAttributes : public IAttributes
{
public:
    // A group of the tree: its attributes and child groups in insertion order.
    class SContext : public IReferenceCounted
    {
    public:
        // The parent is taken as a plain pointer and gains no reference, so a parent must outlive
        // every child that still points at it.
        SContext(const char* name, SContext* parent) : Name(name), Parent(parent) {}
        ~SContext() override;

        // The first child of that name; when there is none, a new one when create is set, else null.
        SContext* getContext(const char* name, bool create);
        // Releases every child group, then every attribute.
        void clear();

        core::stringc Name;
        // Holds only this group's own attributes; attributes of child groups live in those
        // children's lists.
        core::vector<IAttribute*> Attributes;
        // Children are kept in insertion order and getContext stops at the first name that
        // matches. A second child with the same name is therefore never returned by getContext.
        core::vector<SContext*> Children;
        // This upward link counts no reference, so parent and child do not keep each other alive
        // through it.
        SContext* Parent;
    };

    // The driver, when given, gains one reference; texture attributes look textures up through it.
    explicit CAttributes(video::IVideoDriver* driver = nullptr);
    ~CAttributes() override;

    s32 getAttributeCount() const override;
    const char* getAttributeName(s32 index) override;
    E_ATTRIBUTE_TYPE getAttributeType(const char* attributeName) override;
    E_ATTRIBUTE_TYPE getAttributeType(s32 index) override;
    const wchar_t* getAttributeTypeString(const char* attributeName) override;
    const wchar_t* getAttributeTypeString(s32 index) override;
    // Both existingAttribute and findAttribute rest on the linear scan described above, so with
    // two attributes of one name only the first is seen.
    bool existsAttribute(const char* attributeName) override;
    s32 findAttribute(const char* attributeName) override;
    void clear() override;

    void push(const char* groupName) override;
    void push(const char* groupName, s32 number) override;
    void push(s32 number) override;
    void pop() override;
    s32 getGroupsCount() override;
    void setGroup(u32 index) override;
    const core::stringc& getGroupName() override;

    // If the attribute is a CIntAttribute, text follows the atoi rules and a float is truncated
    // toward zero and saturates: 2.9 gives 2, -2.9 gives -2, and 1e10 gives the largest int.
    void addInt(const char* attributeName, s32 value, bool flag = false) override;
    void addStringAsInt(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, s32 value) override;
    s32 getInt(const char* attributeName) override;
    s32 getInt(s32 index) override;
    void setAttribute(s32 index, s32 value) override;

    // A CFloatAttribute reads a decimal from the first character and ignores what follows, so
    // "1.5abc" gives 1.5.
    void addFloat(const char* attributeName, f32 value, bool flag = false) override;
    void addStringAsFloat(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, f32 value) override;
    f32 getFloat(const char* attributeName) override;
    f32 getFloat(s32 index) override;
    void setAttribute(s32 index, f32 value) override;

    void addString(const char* attributeName, const char* value, bool flag = false) override;
    // A null value does not store empty text; setTextAttribute removes the first attribute of that
    // name instead.
    void setAttribute(const char* attributeName, const char* value) override;
    core::stringc getString(const char* attributeName) override;
    // No size is passed, so target must already hold the whole text and its terminator. The
    // bounded overload further down takes a size.
    void getString(const char* attributeName, char* target) override;
    core::stringc getString(s32 index) override;
    void setAttribute(s32 index, const char* value) override;

    // A CStringAttribute keeps the form it was created with, so text added here stays wide
    // (isWide) until it is set again from 8-bit text.
    void addString(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, const wchar_t* value) override;
    core::stringw getStringW(const char* attributeName) override;
    // Unbounded like the 8-bit form: target must hold every wide character and the terminator.
    void getStringW(const char* attributeName, wchar_t* target) override;
    core::stringw getStringW(s32 index) override;
    void setAttribute(s32 index, const wchar_t* value) override;

    // In CBinaryAttribute form the bytes become lower-case hex text, two digits a byte, high digit
    // first: bytes 0x0A, 0xFF give "0aff". Reading the bytes back parses that text into at most
    // maxLength bytes.
    void addBinary(const char* attributeName, void* data, s32 length, bool flag = false) override;
    void addStringAsBinary(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, void* data, s32 length) override;
    void getBinaryData(const char* attributeName, void* outData, s32 maxLength) override;
    void getBinaryData(s32 index, void* outData, s32 maxLength) override;
    void setAttribute(s32 index, void* data, s32 length) override;

    // CStringWArrayAttribute returns its list by value, so changing a list obtained from getArray
    // leaves the stored one as it was; setAttribute replaces the list whole.
    void addArray(const char* attributeName, SStringWArray value, bool flag = false) override;
    void setAttribute(const char* attributeName, SStringWArray value) override;
    SStringWArray getArray(const char* attributeName) override;
    SStringWArray getArray(s32 index) override;
    void setAttribute(s32 index, SStringWArray value) override;

    // CBoolAttribute writes "true" or "false" and accepts only the exact "true" from 8-bit text,
    // so "TRUE" sets false. A string attribute's getBool, by contrast, accepts "TRUE".
    void addBool(const char* attributeName, bool value, bool flag = false) override;
    void addStringAsBool(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, bool value) override;
    bool getBool(const char* attributeName) override;
    bool getBool(s32 index) override;
    void setAttribute(s32 index, bool value) override;

    // CEnumAttribute accepts any text as its value and finds the index ignoring case. Setting it
    // again with literals appends them to those already held, so repeated calls grow its literal
    // list.
    void addEnum(const char* attributeName, const char* enumValue, const char* const* enumerationLiterals,
                 bool flag = false) override;
    void addEnum(const char* attributeName, s32 enumValue, const char* const* enumerationLiterals,
                 bool flag = false) override;
    void setAttribute(const char* attributeName, const char* enumValue,
                      const char* const* enumerationLiterals) override;
    // The returned pointer is the attribute's own text. It is valid only while that attribute
    // lives and its value is unchanged, so copy it before setting the attribute again.
    const char* getEnum(const char* attributeName) override;
    s32 getEnum(const char* attributeName, const char* const* enumerationLiteralsToUse) override;
    s32 getEnum(s32 index, const char* const* enumerationLiteralsToUse) override;
    const char* getEnum(s32 index) override;
    void getAttributeEnumerationLiteralsOfEnumeration(const char* attributeName,
                                                      SStringArray& outLiterals) override;
    void getAttributeEnumerationLiteralsOfEnumeration(s32 index, SStringArray& outLiterals) override;
    void setAttribute(s32 index, const char* enumValue, const char* const* enumerationLiterals) override;

    void addColor(const char* attributeName, video::SColor value, bool flag = false) override;
    void addStringAsColor(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, video::SColor color) override;
    video::SColor getColor(const char* attributeName) override;
    video::SColor getColor(s32 index) override;
    void setAttribute(s32 index, video::SColor color) override;

    void addColorf(const char* attributeName, video::SColorf value, bool flag = false) override;
    void addStringAsColorf(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, video::SColorf color) override;
    video::SColorf getColorf(const char* attributeName) override;
    video::SColorf getColorf(s32 index) override;
    void setAttribute(s32 index, video::SColorf color) override;

    void addVector3d(const char* attributeName, const core::vector3df& value, bool flag = false) override;
    void addStringAsVector3d(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, const core::vector3df& v) override;
    core::vector3df getVector3d(const char* attributeName) override;
    core::vector3df getVector3d(s32 index) override;
    void setAttribute(s32 index, const core::vector3df& v) override;

    void addVector4d(const char* attributeName, const core::vector4df& value, bool flag = false) override;
    void addStringAsVector4d(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, const core::vector4df& v) override;
    core::vector4df getVector4d(const char* attributeName) override;
    core::vector4df getVector4d(s32 index) override;
    void setAttribute(s32 index, const core::vector4df& v) override;

    void addPosition2d(const char* attributeName, core::position2di value, bool flag = false) override;
    void addStringAsPosition2d(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, core::position2di v) override;
    core::position2di getPosition2d(const char* attributeName) override;
    core::position2di getPosition2d(s32 index) override;
    void setAttribute(s32 index, core::position2di v) override;

    void addRect(const char* attributeName, core::recti value, bool flag = false) override;
    void addStringAsRect(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, core::recti v) override;
    core::recti getRect(const char* attributeName) override;
    core::recti getRect(s32 index) override;
    void setAttribute(s32 index, core::recti v) override;

    void addMatrix(const char* attributeName, const core::matrix4& v, bool flag = false) override;
    void addStringAsMatrix(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, const core::matrix4& v) override;
    core::matrix4 getMatrix(const char* attributeName) override;
    core::matrix4 getMatrix(s32 index) override;
    void setAttribute(s32 index, const core::matrix4& v) override;

    void addQuaternion(const char* attributeName, core::quaternion v, bool flag = false) override;
    void addStringAsQuaternion(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, core::quaternion v) override;
    core::quaternion getQuaternion(const char* attributeName) override;
    core::quaternion getQuaternion(s32 index) override;
    void setAttribute(s32 index, core::quaternion v) override;

    void addBox3d(const char* attributeName, core::aabbox3df v, bool flag = false) override;
    void addStringAsBox3d(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, core::aabbox3df v) override;
    core::aabbox3df getBox3d(const char* attributeName) override;
    core::aabbox3df getBox3d(s32 index) override;
    void setAttribute(s32 index, core::aabbox3df v) override;

    void addPlane3d(const char* attributeName, core::plane3df v, bool flag = false) override;
    void addStringAsPlane3d(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, core::plane3df v) override;
    core::plane3df getPlane3d(const char* attributeName) override;
    core::plane3df getPlane3d(s32 index) override;
    void setAttribute(s32 index, core::plane3df v) override;

    void addTriangle3d(const char* attributeName, core::triangle3df v, bool flag = false) override;
    void addStringAsTriangle3d(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, core::triangle3df v) override;
    core::triangle3df getTriangle3d(const char* attributeName) override;
    core::triangle3df getTriangle3d(s32 index) override;
    void setAttribute(s32 index, core::triangle3df v) override;

    void addLine2d(const char* attributeName, core::line2df v, bool flag = false) override;
    void addStringAsLine2d(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, core::line2df v) override;
    core::line2df getLine2d(const char* attributeName) override;
    core::line2df getLine2d(s32 index) override;
    void setAttribute(s32 index, core::line2df v) override;

    void addLine3d(const char* attributeName, core::line3df v, bool flag = false) override;
    void addStringAsLine3d(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, core::line3df v) override;
    core::line3df getLine3d(const char* attributeName) override;
    core::line3df getLine3d(s32 index) override;
    void setAttribute(s32 index, core::line3df v) override;

    void addTexture(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& texture,
                    bool flag = false) override;
    // The text only names a texture, which is looked up through the driver's texture manager. For
    // a CTextureAttribute without a driver the text changes nothing, and null or empty text clears
    // the texture.
    void addStringAsTexture(const char* attributeName, const wchar_t* value, bool flag = false) override;
    // CTextureAttribute takes the new reference before dropping the old one, so setting the
    // texture it already holds does not free it.
    void setAttribute(const char* attributeName,
                      const boost::intrusive_ptr<video::ITexture>& texture) override;
    boost::intrusive_ptr<video::ITexture> getTexture(const char* attributeName) override;
    boost::intrusive_ptr<video::ITexture> getTexture(s32 index) override;
    void setAttribute(s32 index, const boost::intrusive_ptr<video::ITexture>& texture) override;

    // The text form is "0x" and hex digits; any other text leaves the pointer as it was. getInt
    // gives only the low 32 bits, so two different pointers can share one int value.
    void addUserPointer(const char* attributeName, void* userPointer, bool flag = false) override;
    void addStringAsUserPointer(const char* attributeName, const wchar_t* value, bool flag = false) override;
    void setAttribute(const char* attributeName, void* userPointer) override;
    void* getUserPointer(const char* attributeName) override;
    void* getUserPointer(s32 index) override;
    void setAttribute(s32 index, void* userPointer) override;

    // A user pointer's text fits in 19 bytes with the terminator ("0x" and up to 16 digits). A
    // texture's text is its name and has no fixed bound.
    size_t getString(const char* attributeName, char* target, size_t targetSize) override;
    size_t getStringW(const char* attributeName, wchar_t* target, size_t targetSize) override;

    // No reference is added for the caller; this is the pointer the set holds, null when no driver
    // was given.
    video::IVideoDriver* getVideoDriver() const { return Driver; }

private:
    // This lookup scans in insertion order, so with two attributes of one name the first one is
    // returned.
    IAttribute* getAttributeP(const char* attributeName) const;
    IAttribute* getAttributeP(s32 index) const;
    // appendFromText calls this first, so its text is set on an attribute already in the list. If
    // the text cannot be read, the attribute stays in the list with the value it was built with.
    void append(IAttribute* attribute);
    // Both text setters: null removes the first attribute of that name, else it is set or added as text.
    template <class Char> void setTextAttribute(const char* attributeName, const Char* value);
    // Appends, then hands the text to the new attribute's wide setString.
    void appendFromText(IAttribute* attribute, const wchar_t* value);
    void enter(SContext* context);

    // The root group is held by value, so it lives and dies with the set; every group below it is
    // a reference-counted child reached through Children.
    SContext Root;
    // Points into the tree under Root, so it is valid only while that group is Root or is still
    // held in its parent's Children.
    SContext* CurrentContext;
    // Has the type of a group's Attributes. It must not be used after the group whose list it
    // names is released.
    core::vector<IAttribute*>* CurrentList;
    // Holds the reference taken in the constructor and may be null. A CTextureAttribute given a
    // null driver ignores setString.
    video::IVideoDriver* Driver;
};
} // namespace io
} // namespace ostrel
