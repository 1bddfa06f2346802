/*
 * Implements an attribute set as a tree of named groups, where each group owns a list of
 * attributes and a list of child groups. A cursor (CurrentContext with its CurrentList) selects
 * one group. Every add, lookup, get and set works only on that group's list, and push, pop,
 * setGroup and clear move the cursor. Each attribute family gets the same six methods from one
 * macro: add from a value, add from text, set by name (creating if missing), get by name or index
 * (answering a fixed default when missing), and set by index (ignoring a missing index).
 * Attributes and groups are reference counted and dropped when their group is cleared. The video
 * driver given at construction is held for the life of the set and handed to every texture
 * attribute it creates.
 */
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CAttributeImpl.h"
#include "ostrel/io/CNumbersAttribute.h"
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace ostrel
{
namespace io
{
namespace
{
// Exact, case-sensitive byte comparison; the length check comes first so memcmp never reads past
// the shorter name. other must not be null, which the callers ensure.
bool sameName(const core::stringc& name, const char* other)
{
    const size_t n = std::strlen(other);
    return name.size() == n && std::memcmp(name.data(), other, n) == 0;
}

// Default answered for a missing plane attribute and used as the starting value for one read from
// text: normal (0,1,0), distance -0.
core::plane3df absentPlane()
{
    core::plane3df plane;
    plane.Normal = core::vector3df(0, 1, 0);
    plane.D = -0.0f;
    return plane;
}

// Missing matrix attributes read as identity rather than all zeros.
core::matrix4 identityMatrix()
{
    core::matrix4 m;
    m.makeIdentity();
    return m;
}

const core::vector3df zero3(0, 0, 0);
} // namespace

// ---- groups

CAttributes::SContext::~SContext()
{
    // Destroying a group releases its whole subtree, because clear drops each child.
    clear();
}

// Returns the first child whose name matches, so pushing the same name twice re-enters one group
// instead of making a second. create=false turns this into a pure lookup that can return null.
CAttributes::SContext* CAttributes::SContext::getContext(const char* name, bool create)
{
    for (SContext* child : Children)
        if (sameName(child->Name, name)) return child;
    if (!create) return nullptr;
    // The new child records this group as its parent; that link is what pop follows.
    SContext* child = new SContext(name, this);
    Children.push_back(child);
    return child;
}

// Children are dropped before this group's own attributes; afterwards both lists are empty and the
// group can be reused.
void CAttributes::SContext::clear()
{
    for (SContext* child : Children)
        child->drop();
    Children.clear();
    for (IAttribute* attribute : Attributes)
        attribute->drop();
    Attributes.clear();
}

// The root has an empty name and no parent, and the cursor starts there.
CAttributes::CAttributes(video::IVideoDriver* driver)
    : Root("", nullptr), CurrentContext(&Root), CurrentList(&Root.Attributes), Driver(driver)
{
    grabVideoDriver(Driver);
}

CAttributes::~CAttributes()
{
    clear();
    dropVideoDriver(Driver);
}

// CurrentList must always point at CurrentContext's own attribute list; every cursor move goes
// through here to keep the two together.
void CAttributes::enter(SContext* context)
{
    CurrentContext = context;
    CurrentList = &context->Attributes;
}

void CAttributes::clear()
{
    Root.clear();
    // Clearing also moves the cursor back to the root, because the child groups it might have
    // pointed into are gone.
    enter(&Root);
}

void CAttributes::push(const char* groupName)
{
    // A null group name is treated as the empty name, which is still a distinct child group.
    enter(CurrentContext->getContext(groupName ? groupName : "", true));
}

// The number is appended to the name as decimal text: push("mesh", 12) enters group "mesh12".
void CAttributes::push(const char* groupName, s32 number)
{
    core::stringc name(groupName ? groupName : "");
    name += attr::intText(number);
    push(name.c_str());
}

void CAttributes::push(s32 number)
{
    // push(3) enters the group named "group3".
    push("group", number);
}

void CAttributes::pop()
{
    // Unbalanced pops come from files (a stray closing group tag); the root has no parent to go to.
    if (CurrentContext->Parent) enter(CurrentContext->Parent);
}

// Counts only the direct children of the current group, not deeper descendants.
s32 CAttributes::getGroupsCount()
{
    return static_cast<s32>(CurrentContext->Children.size());
}

void CAttributes::setGroup(u32 index)
{
    // An index past the child list is ignored and the cursor stays where it is.
    if (index < CurrentContext->Children.size()) enter(CurrentContext->Children[index]);
}

// The reference stays valid only while the current group exists; clear destroys child groups.
const core::stringc& CAttributes::getGroupName()
{
    return CurrentContext->Name;
}

// ---- finding attributes

IAttribute* CAttributes::getAttributeP(const char* attributeName) const
{
    if (!attributeName) return nullptr;
    // Returns the first match. The add methods always append, so duplicate names can exist; later
    // ones are shadowed for name lookup but still reachable by index.
    for (IAttribute* attribute : *CurrentList)
        if (sameName(attribute->getName(), attributeName)) return attribute;
    return nullptr;
}

IAttribute* CAttributes::getAttributeP(s32 index) const
{
    // Negative or past-the-end indices answer null, which every by-index method treats as "no
    // attribute".
    if (index < 0 || static_cast<size_t>(index) >= CurrentList->size()) return nullptr;
    return (*CurrentList)[static_cast<size_t>(index)];
}

// The set takes over the reference the caller created with new; it is released when the group is
// cleared.
void CAttributes::append(IAttribute* attribute)
{
    CurrentList->push_back(attribute);
}

void CAttributes::appendFromText(IAttribute* attribute, const wchar_t* value)
{
    append(attribute);
    // The attribute is appended first and then parsed with its own setString; null text is parsed
    // as empty text.
    attribute->setString(value ? value : L"");
}

s32 CAttributes::getAttributeCount() const
{
    return static_cast<s32>(CurrentList->size());
}

const char* CAttributes::getAttributeName(s32 index)
{
    IAttribute* attribute = getAttributeP(index);
    // The name pointer belongs to the attribute and stays valid only while it remains in the set.
    return attribute ? attribute->getName().c_str() : nullptr;
}

// Missing attributes report EAT_UNKNOWN, the same type the type-name table maps to "unknown".
E_ATTRIBUTE_TYPE CAttributes::getAttributeType(const char* attributeName)
{
    IAttribute* attribute = getAttributeP(attributeName);
    return attribute ? attribute->getType() : EAT_UNKNOWN;
}

E_ATTRIBUTE_TYPE CAttributes::getAttributeType(s32 index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getType() : EAT_UNKNOWN;
}

const wchar_t* CAttributes::getAttributeTypeString(const char* attributeName)
{
    IAttribute* attribute = getAttributeP(attributeName);
    return attribute ? attribute->getTypeString() : getAttributeTypeName(EAT_UNKNOWN);
}

const wchar_t* CAttributes::getAttributeTypeString(s32 index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getTypeString() : getAttributeTypeName(EAT_UNKNOWN);
}

bool CAttributes::existsAttribute(const char* attributeName)
{
    return getAttributeP(attributeName) != nullptr;
}

// Uses the same first-match rule as getAttributeP, so the index returned is the one the by-index
// methods reach.
s32 CAttributes::findAttribute(const char* attributeName)
{
    if (!attributeName) return -1;
    for (size_t i = 0; i < CurrentList->size(); ++i)
        if (sameName((*CurrentList)[i]->getName(), attributeName)) return static_cast<s32>(i);
    return -1;
}

// ---- the families of one attribute class each
// Make(name, value, flag) builds the family's attribute from a value; MakeFromText(name, flag) builds it with the
// value it starts from before its text is read; Absent is what the getters answer when nothing is addressed.

#define OSTREL_ATTRIBUTE_FAMILY(Family, ValueParam, ValueType, Make, MakeFromText, Getter, Setter, Absent)   \
    void CAttributes::add##Family(const char* attributeName, ValueParam value, bool flag)                    \
    {                                                                                                        \
        append(Make(attributeName, value, flag));                                                            \
    }                                                                                                        \
    void CAttributes::addStringAs##Family(const char* attributeName, const wchar_t* value, bool flag)        \
    {                                                                                                        \
        appendFromText(MakeFromText(attributeName, flag), value);                                            \
    }                                                                                                        \
    void CAttributes::setAttribute(const char* attributeName, ValueParam value)                              \
    {                                                                                                        \
        if (IAttribute* attribute = getAttributeP(attributeName))                                            \
            attribute->Setter(value);                                                                        \
        else                                                                                                 \
            append(Make(attributeName, value, false));                                                       \
    }                                                                                                        \
    ValueType CAttributes::get##Family(const char* attributeName)                                            \
    {                                                                                                        \
        IAttribute* attribute = getAttributeP(attributeName);                                                \
        return attribute ? attribute->Getter() : Absent;                                                     \
    }                                                                                                        \
    ValueType CAttributes::get##Family(s32 index)                                                            \
    {                                                                                                        \
        IAttribute* attribute = getAttributeP(index);                                                        \
        return attribute ? attribute->Getter() : Absent;                                                     \
    }                                                                                                        \
    void CAttributes::setAttribute(s32 index, ValueParam value)                                              \
    {                                                                                                        \
        if (IAttribute* attribute = getAttributeP(index)) attribute->Setter(value);                          \
    }

// Used as Make(name, value, flag), this expands to new Class(name, value, flag).
#define OSTREL_NEW(Class) new Class
// Expands to a lambda that the family macro calls at once, building the attribute from a fixed
// starting value that the text then overwrites. For Int, addStringAsInt("x", L"7", f) builds
// CIntAttribute("x", 0, f) and then parses "7".
#define OSTREL_NEW_FROM(Class, Before)                                                                       \
    [&](const char* n, bool f) -> IAttribute* { return new Class(n, Before, f); }

// Each line below gives a family, its parameter and return types, the constructor, the starting
// value for text input, the getter and setter names, and the value answered when the attribute is
// missing. A missing attribute answers the Absent value, which for some families is not the
// from-text starting value.
OSTREL_ATTRIBUTE_FAMILY(Int, s32, s32, OSTREL_NEW(CIntAttribute), OSTREL_NEW_FROM(CIntAttribute, 0), getInt,
                        setInt, 0)
OSTREL_ATTRIBUTE_FAMILY(Float, f32, f32, OSTREL_NEW(CFloatAttribute), OSTREL_NEW_FROM(CFloatAttribute, 0.0f),
                        getFloat, setFloat, 0.0f)
OSTREL_ATTRIBUTE_FAMILY(Bool, bool, bool, OSTREL_NEW(CBoolAttribute), OSTREL_NEW_FROM(CBoolAttribute, false),
                        getBool, setBool, false)
OSTREL_ATTRIBUTE_FAMILY(Color, video::SColor, video::SColor, OSTREL_NEW(CColorAttribute),
                        OSTREL_NEW_FROM(CColorAttribute, video::SColor(0, 0, 0, 0)), getColor, setColor,
                        video::SColor(0, 0, 0, 0))
OSTREL_ATTRIBUTE_FAMILY(Colorf, video::SColorf, video::SColorf, OSTREL_NEW(CColorfAttribute),
                        OSTREL_NEW_FROM(CColorfAttribute, video::SColorf(0, 0, 0, 1)), getColorf, setColor,
                        video::SColorf(0, 0, 0, 1))
OSTREL_ATTRIBUTE_FAMILY(Vector3d, const core::vector3df&, core::vector3df, OSTREL_NEW(CVector3DAttribute),
                        OSTREL_NEW_FROM(CVector3DAttribute, zero3), getVector3d, setVector3d, zero3)
OSTREL_ATTRIBUTE_FAMILY(Vector4d, const core::vector4df&, core::vector4df, OSTREL_NEW(CVector4DAttribute),
                        OSTREL_NEW_FROM(CVector4DAttribute, core::vector4df(0, 0, 0, 0)), getVector4d,
                        setVector4d, core::vector4df(0, 0, 0, 0))
OSTREL_ATTRIBUTE_FAMILY(Position2d, core::position2di, core::position2di, OSTREL_NEW(CPosition2DAttribute),
                        OSTREL_NEW_FROM(CPosition2DAttribute, core::position2di(0, 0)), getPosition,
                        setPosition, core::position2di(0, 0))
OSTREL_ATTRIBUTE_FAMILY(Rect, core::recti, core::recti, OSTREL_NEW(CRectAttribute),
                        OSTREL_NEW_FROM(CRectAttribute, core::recti(0, 0, 0, 0)), getRect, setRect,
                        core::recti(0, 0, 0, 0))
OSTREL_ATTRIBUTE_FAMILY(Matrix, const core::matrix4&, core::matrix4, OSTREL_NEW(CMatrixAttribute),
                        OSTREL_NEW_FROM(CMatrixAttribute, identityMatrix()), getMatrix, setMatrix,
                        identityMatrix())
OSTREL_ATTRIBUTE_FAMILY(Quaternion, core::quaternion, core::quaternion, OSTREL_NEW(CQuaternionAttribute),
                        OSTREL_NEW_FROM(CQuaternionAttribute, core::quaternion(0, 0, 0, 1)), getQuaternion,
                        setQuaternion, core::quaternion(0, 1, 0, 0))
OSTREL_ATTRIBUTE_FAMILY(Box3d, core::aabbox3df, core::aabbox3df, OSTREL_NEW(CBBoxAttribute),
                        OSTREL_NEW_FROM(CBBoxAttribute, core::aabbox3df(-1, -1, -1, 1, 1, 1)), getBBox,
                        setBBox, core::aabbox3df(0, 0, 0, 0, 0, 0))
OSTREL_ATTRIBUTE_FAMILY(Plane3d, core::plane3df, core::plane3df, OSTREL_NEW(CPlaneAttribute),
                        OSTREL_NEW_FROM(CPlaneAttribute, absentPlane()), getPlane, setPlane, absentPlane())
OSTREL_ATTRIBUTE_FAMILY(Triangle3d, core::triangle3df, core::triangle3df, OSTREL_NEW(CTriangleAttribute),
                        OSTREL_NEW_FROM(CTriangleAttribute, core::triangle3df(zero3, zero3, zero3)),
                        getTriangle, setTriangle, core::triangle3df(zero3, zero3, zero3))
OSTREL_ATTRIBUTE_FAMILY(Line2d, core::line2df, core::line2df, OSTREL_NEW(CLine2dAttribute),
                        OSTREL_NEW_FROM(CLine2dAttribute, core::line2df(0, 0, 1, 1)), getLine2d, setLine2d,
                        core::line2df(0, 0, 0, 0))
OSTREL_ATTRIBUTE_FAMILY(Line3d, core::line3df, core::line3df, OSTREL_NEW(CLine3dAttribute),
                        OSTREL_NEW_FROM(CLine3dAttribute, core::line3df(0, 0, 0, 1, 1, 1)), getLine3d,
                        setLine3d, core::line3df(0, 0, 0, 0, 0, 0))
OSTREL_ATTRIBUTE_FAMILY(UserPointer, void*, void*, OSTREL_NEW(CUserPointerAttribute),
                        OSTREL_NEW_FROM(CUserPointerAttribute, nullptr), getUserPointer, setUserPointer,
                        nullptr)

#undef OSTREL_NEW_FROM
#undef OSTREL_NEW
#undef OSTREL_ATTRIBUTE_FAMILY

// ---- textures: new attributes get the set's driver, through which text finds textures

void CAttributes::addTexture(const char* attributeName, const boost::intrusive_ptr<video::ITexture>& texture,
                             bool flag)
{
    // Every texture attribute gets the set's driver, which is how its text form is later resolved
    // to a texture.
    append(new CTextureAttribute(attributeName, texture, Driver, flag));
}

void CAttributes::addStringAsTexture(const char* attributeName, const wchar_t* value, bool flag)
{
    // Starts with no texture and then lets the text name the texture to look up; without a driver
    // the text is ignored and the texture stays empty.
    appendFromText(
        new CTextureAttribute(attributeName, boost::intrusive_ptr<video::ITexture>(), Driver, flag), value);
}

void CAttributes::setAttribute(const char* attributeName,
                               const boost::intrusive_ptr<video::ITexture>& texture)
{
    // An existing attribute of any type receives setTexture; a new texture attribute is made only
    // when the name is missing.
    if (IAttribute* attribute = getAttributeP(attributeName))
        attribute->setTexture(texture);
    else
        append(new CTextureAttribute(attributeName, texture, Driver, false));
}

// A missing attribute answers an empty pointer, not an error.
boost::intrusive_ptr<video::ITexture> CAttributes::getTexture(const char* attributeName)
{
    IAttribute* attribute = getAttributeP(attributeName);
    return attribute ? attribute->getTexture() : boost::intrusive_ptr<video::ITexture>();
}

boost::intrusive_ptr<video::ITexture> CAttributes::getTexture(s32 index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getTexture() : boost::intrusive_ptr<video::ITexture>();
}

void CAttributes::setAttribute(s32 index, const boost::intrusive_ptr<video::ITexture>& texture)
{
    if (IAttribute* attribute = getAttributeP(index)) attribute->setTexture(texture);
}

// ---- text

void CAttributes::addString(const char* attributeName, const char* value, bool flag)
{
    append(new CStringAttribute(attributeName, value ? value : "", flag));
}

void CAttributes::addString(const char* attributeName, const wchar_t* value, bool flag)
{
    append(new CStringAttribute(attributeName, value ? value : L"", flag));
}

namespace
{
// Removes the first attribute of that name from the list, keeping the order of the rest.
void removeFirst(core::vector<IAttribute*>& list, const char* attributeName)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        // Only the first match is removed; later attributes of the same name stay and become
        // visible to name lookup.
        if (sameName(list[i]->getName(), attributeName))
        {
            IAttribute* attribute = list[i];
            // The pointer is taken out of the list before its reference is released, so the list
            // never holds a dropped attribute.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            attribute->drop();
            return;
        }
    }
}
} // namespace

// Shared by the narrow and wide setters. Char chooses which CStringAttribute constructor is used,
// and so whether a new attribute stores narrow or wide text.
template <class Char> void CAttributes::setTextAttribute(const char* attributeName, const Char* value)
{
    if (!value)
    {
        // A null value deletes the named attribute instead of storing empty text.
        removeFirst(*CurrentList, attributeName);
        return;
    }
    // An existing attribute keeps its type and parses the text itself: setting "5" on an int
    // attribute stores 5.
    if (IAttribute* attribute = getAttributeP(attributeName))
        attribute->setString(value);
    else
        append(new CStringAttribute(attributeName, value, false));
}

void CAttributes::setAttribute(const char* attributeName, const char* value)
{
    setTextAttribute(attributeName, value);
}

void CAttributes::setAttribute(const char* attributeName, const wchar_t* value)
{
    setTextAttribute(attributeName, value);
}

// Any attribute type answers through its own text form; a missing one gives empty text.
core::stringc CAttributes::getString(const char* attributeName)
{
    IAttribute* attribute = getAttributeP(attributeName);
    return attribute ? attribute->getString() : core::stringc();
}

core::stringc CAttributes::getString(s32 index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getString() : core::stringc();
}

core::stringw CAttributes::getStringW(const char* attributeName)
{
    IAttribute* attribute = getAttributeP(attributeName);
    return attribute ? attribute->getStringW() : core::stringw();
}

core::stringw CAttributes::getStringW(s32 index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getStringW() : core::stringw();
}

void CAttributes::getString(const char* attributeName, char* target)
{
    const core::stringc text = getString(attributeName);
    // Copies with no bound; target must hold the text plus its terminator, and a missing attribute
    // writes just the terminator.
    std::memcpy(target, text.c_str(), text.size() + 1);
}

void CAttributes::getStringW(const char* attributeName, wchar_t* target)
{
    const core::stringw text = getStringW(attributeName);
    std::memcpy(target, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

size_t CAttributes::getString(const char* attributeName, char* target, size_t targetSize)
{
    const core::stringc text = getString(attributeName);
    // Returns the full text length, so a result >= targetSize means the copy was cut short.
    return attr::copyBounded(text.c_str(), text.size(), target, targetSize);
}

size_t CAttributes::getStringW(const char* attributeName, wchar_t* target, size_t targetSize)
{
    const core::stringw text = getStringW(attributeName);
    return attr::copyBounded(text.c_str(), text.size(), target, targetSize);
}

// By index, nothing is created: a bad index does nothing.
void CAttributes::setAttribute(s32 index, const char* value)
{
    if (IAttribute* attribute = getAttributeP(index)) attribute->setString(value);
}

void CAttributes::setAttribute(s32 index, const wchar_t* value)
{
    if (IAttribute* attribute = getAttributeP(index)) attribute->setString(value);
}

// ---- binary

void CAttributes::addBinary(const char* attributeName, void* data, s32 length, bool flag)
{
    // The constructor receives the data pointer and length as given; validating them is left to
    // CBinaryAttribute.
    append(new CBinaryAttribute(attributeName, data, length, flag));
}

void CAttributes::addStringAsBinary(const char* attributeName, const wchar_t* value, bool flag)
{
    // Starts with no data, then fills from the text form.
    appendFromText(new CBinaryAttribute(attributeName, nullptr, 0, flag), value);
}

// An existing attribute of any type receives setBinary; a string attribute stores the bytes as hex
// digits.
void CAttributes::setAttribute(const char* attributeName, void* data, s32 length)
{
    if (IAttribute* attribute = getAttributeP(attributeName))
        attribute->setBinary(data, length);
    else
        append(new CBinaryAttribute(attributeName, data, length, false));
}

// A missing attribute leaves outData untouched, not zeroed.
void CAttributes::getBinaryData(const char* attributeName, void* outData, s32 maxLength)
{
    if (IAttribute* attribute = getAttributeP(attributeName)) attribute->getBinary(outData, maxLength);
}

void CAttributes::getBinaryData(s32 index, void* outData, s32 maxLength)
{
    if (IAttribute* attribute = getAttributeP(index)) attribute->getBinary(outData, maxLength);
}

void CAttributes::setAttribute(s32 index, void* data, s32 length)
{
    if (IAttribute* attribute = getAttributeP(index)) attribute->setBinary(data, length);
}

// ---- list of wide texts

void CAttributes::addArray(const char* attributeName, SStringWArray value, bool flag)
{
    // The array is taken by value, so the attribute gets its own copy.
    append(new CStringWArrayAttribute(attributeName, value, flag));
}

void CAttributes::setAttribute(const char* attributeName, SStringWArray value)
{
    if (IAttribute* attribute = getAttributeP(attributeName))
        attribute->setArray(value);
    else
        append(new CStringWArrayAttribute(attributeName, value, false));
}

// A missing attribute answers an empty array.
SStringWArray CAttributes::getArray(const char* attributeName)
{
    IAttribute* attribute = getAttributeP(attributeName);
    return attribute ? attribute->getArray() : SStringWArray();
}

SStringWArray CAttributes::getArray(s32 index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getArray() : SStringWArray();
}

void CAttributes::setAttribute(s32 index, SStringWArray value)
{
    if (IAttribute* attribute = getAttributeP(index)) attribute->setArray(value);
}

// ---- enumerations

void CAttributes::addEnum(const char* attributeName, const char* enumValue,
                          const char* const* enumerationLiterals, bool flag)
{
    // A null value is passed as empty text, and the literal list is copied into the new attribute.
    append(new CEnumAttribute(attributeName, enumValue ? enumValue : "", enumerationLiterals, flag));
}

void CAttributes::addEnum(const char* attributeName, s32 enumValue, const char* const* enumerationLiterals,
                          bool flag)
{
    // Built with an empty value and then given the index, so the literals exist before setInt
    // picks one; an index outside the list leaves the value empty.
    IAttribute* attribute = new CEnumAttribute(attributeName, "", enumerationLiterals, flag);
    append(attribute);
    attribute->setInt(enumValue);
}

void CAttributes::setAttribute(const char* attributeName, const char* enumValue,
                               const char* const* enumerationLiterals)
{
    // An existing enumeration has the given literals appended to the ones it already holds before
    // the value is set.
    if (IAttribute* attribute = getAttributeP(attributeName))
        attribute->setEnum(enumValue, enumerationLiterals);
    else
        append(new CEnumAttribute(attributeName, enumValue ? enumValue : "", enumerationLiterals, false));
}

void CAttributes::setAttribute(s32 index, const char* enumValue, const char* const* enumerationLiterals)
{
    if (IAttribute* attribute = getAttributeP(index)) attribute->setEnum(enumValue, enumerationLiterals);
}

// The pointer comes from the attribute and is null when it is missing.
const char* CAttributes::getEnum(const char* attributeName)
{
    IAttribute* attribute = getAttributeP(attributeName);
    return attribute ? attribute->getEnum() : nullptr;
}

const char* CAttributes::getEnum(s32 index)
{
    IAttribute* attribute = getAttributeP(index);
    return attribute ? attribute->getEnum() : nullptr;
}

namespace
{
// Unlike CEnumAttribute::getInt, this search is case-sensitive and runs over the caller's literal
// list, not the attribute's. literals must be null-terminated; the index of the first exact match
// is returned.
s32 literalIndex(const IAttribute* attribute, const char* const* literals)
{
    // Null literals, a missing attribute, a null value or no match all give -1.
    if (!attribute || !literals) return -1;
    const char* value = attribute->getEnum();
    if (!value) return -1;
    for (s32 i = 0; literals[i]; ++i)
        if (std::strcmp(literals[i], value) == 0) return i;
    return -1;
}

// The downcast depends on EAT_ENUM being reported only by CEnumAttribute. For any other type, or a
// missing attribute, outLiterals is left as it was.
void copyLiterals(IAttribute* attribute, SStringArray& outLiterals)
{
    if (attribute && attribute->getType() == EAT_ENUM)
        outLiterals = static_cast<CEnumAttribute*>(attribute)->getLiterals();
}
} // namespace

// The attribute's stored text is located in the literals supplied here: with literals
// {"a","b",null} and value "b", the answer is 1.
s32 CAttributes::getEnum(const char* attributeName, const char* const* enumerationLiteralsToUse)
{
    return literalIndex(getAttributeP(attributeName), enumerationLiteralsToUse);
}

s32 CAttributes::getEnum(s32 index, const char* const* enumerationLiteralsToUse)
{
    return literalIndex(getAttributeP(index), enumerationLiteralsToUse);
}

// Copies the attribute's own literal list; the caller's array is replaced, not appended to.
void CAttributes::getAttributeEnumerationLiteralsOfEnumeration(const char* attributeName,
                                                               SStringArray& outLiterals)
{
    copyLiterals(getAttributeP(attributeName), outLiterals);
}

void CAttributes::getAttributeEnumerationLiteralsOfEnumeration(s32 index, SStringArray& outLiterals)
{
    copyLiterals(getAttributeP(index), outLiterals);
}
} // namespace io
} // namespace ostrel
