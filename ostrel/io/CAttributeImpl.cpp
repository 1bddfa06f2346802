/*
 * Implements the concrete attribute value classes and the helpers they share for converting
 * between text, numbers, wide and narrow strings, and hex-encoded bytes. Texture handling runs
 * through a process-wide table of video-layer callbacks. setAttributeVideoLinks installs that
 * table, and every texture lookup, texture name query, texture reference count and driver grab or
 * drop goes through it. Each attribute keeps one stored value and converts it on demand in its
 * getters and setters. Inputs that come from files (out-of-range numbers, malformed text, null
 * pointers) are clamped, zeroed or ignored rather than left undefined.
 */
#include "ostrel/io/CAttributeImpl.h"
#include "ostrel/core/fast_atof.h"
#include <cinttypes>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

namespace ostrel
{
namespace io
{
namespace
{
// Indexed by E_ATTRIBUTE_TYPE, so the order of entries must follow the enumeration;
// getAttributeTypeName reads it directly by type.
const wchar_t* const attributeTypeNames[EAT_COUNT] = {
    L"int",      L"float",    L"string",   L"bool",        L"enum",    L"color",        L"colorf",
    L"vector3d", L"vector4d", L"position", L"unknown",     L"rect",    L"matrix",       L"quaternion",
    L"box3d",    L"plane",    L"triangle", L"line2d",      L"line3d",  L"stringwarray", L"floatlist",
    L"intlist",  L"binary",   L"texture",  L"userPointer", L"unknown", L"unknown"};

// Holds a copy of the caller's links, so the struct passed to setAttributeVideoLinks need not
// outlive the call.
SAttributeVideoLinks installedLinks;
// When false, getAttributeVideoLinks answers null and all grab, drop and texture calls become
// no-ops, even if installedLinks still holds an earlier copy.
bool linksInstalled = false;

// atoi, with values beyond the int range saturated rather than undefined.
s32 textToInt(const char* text)
{
    // strtoll itself saturates at the long long range, and the two tests below narrow that to int:
    // "3000000000" gives INT_MAX, and text with no leading number gives 0.
    const long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<s32>(v);
}

// Only '0'-'9' and 'a'-'f' are recognised; every other character, uppercase hex included, counts
// as 0.
int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}
} // namespace

const wchar_t* getAttributeTypeName(E_ATTRIBUTE_TYPE type)
{
    // Any value outside 0..EAT_COUNT-1 maps to the "unknown" name instead of reading past the
    // table.
    if (static_cast<int>(type) < 0 || static_cast<int>(type) >= EAT_COUNT)
        return attributeTypeNames[EAT_UNKNOWN];
    return attributeTypeNames[type];
}

// ---- links to the video layer

void setAttributeVideoLinks(const SAttributeVideoLinks* links)
{
    // Passing null uninstalls the links but leaves the previous copy in place; the flag alone
    // decides whether the copy is used.
    linksInstalled = links != nullptr;
    if (links) installedLinks = *links;
}

const SAttributeVideoLinks* getAttributeVideoLinks()
{
    return linksInstalled ? &installedLinks : nullptr;
}

void grabVideoDriver(video::IVideoDriver* driver)
{
    // Null drivers are skipped, so attributes built without a driver can call this and
    // dropVideoDriver unconditionally.
    if (driver && linksInstalled) installedLinks.grabDriver(driver);
}

void dropVideoDriver(video::IVideoDriver* driver)
{
    if (driver && linksInstalled) installedLinks.dropDriver(driver);
}
} // namespace io

namespace video
{
// Reference-counting hook found by boost::intrusive_ptr through argument lookup; without installed
// links, textures held by attributes are not counted at all.
void intrusive_ptr_add_ref(const ITexture* texture)
{
    if (const io::SAttributeVideoLinks* links = io::getAttributeVideoLinks()) links->grabTexture(texture);
}

void intrusive_ptr_release(const ITexture* texture)
{
    if (const io::SAttributeVideoLinks* links = io::getAttributeVideoLinks()) links->dropTexture(texture);
}
} // namespace video

namespace io
{
// ---- shared text rules

namespace attr
{
core::stringc narrow(const wchar_t* text)
{
    core::stringc out;
    if (text)
        for (; *text; ++text)
            out.push_back(static_cast<char>(static_cast<unsigned char>(*text & 0xff)));
    return out;
}

core::stringc narrow(const core::stringw& text)
{
    return narrow(text.c_str());
}

// Each byte goes through signed char, so bytes of 0x80 and above become negative wchar_t values;
// narrow masks them back with 0xff, so widen followed by narrow returns the original bytes.
core::stringw widen(const char* text)
{
    core::stringw out;
    if (text)
        for (; *text; ++text)
            out.push_back(static_cast<wchar_t>(static_cast<signed char>(*text)));
    return out;
}

core::stringw widen(const core::stringc& text)
{
    return widen(text.c_str());
}

core::stringc intText(s32 value)
{
    // The longest output is "-2147483648", 11 characters plus the terminator, so 17 bytes always
    // fit.
    char buffer[17];
    std::snprintf(buffer, sizeof(buffer), "%d", value);
    return core::stringc(buffer);
}

core::stringw intTextW(s32 value)
{
    return widen(intText(value));
}

core::stringc floatText(f32 value)
{
    char buffer[32];
    // "%g" keeps six significant digits and switches to exponent form for large or tiny
    // magnitudes, for example "3.40282e+38" or "1e-07"; CFloatAttribute::setString is written to
    // read that form back.
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
    return core::stringc(buffer);
}

// Examples: 2.9f gives 2, -2.5f gives -2, 3e9f gives INT_MAX and NaN gives 0.
s32 truncateToInt(f32 value)
{
    // A plain conversion is undefined beyond the int range; values there come from files.
    if (!(value == value)) return 0;
    // 2147483648.0f is exactly 2^31. INT_MAX itself rounds up to that float, so this test catches
    // every float at or above the top of the range.
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<s32>(value);
}

// Behaves like snprintf: it copies at most targetSize-1 characters plus a terminator and returns
// the full length, so a caller sees truncation when the result is >= targetSize. With length 10
// and targetSize 4, three characters are copied and 10 is returned. A null target or zero size
// only reports the length.
size_t copyBounded(const char* text, size_t length, char* target, size_t targetSize)
{
    if (target && targetSize)
    {
        const size_t n = length < targetSize - 1 ? length : targetSize - 1;
        std::memcpy(target, text, n);
        target[n] = 0;
    }
    return length;
}

size_t copyBounded(const wchar_t* text, size_t length, wchar_t* target, size_t targetSize)
{
    if (target && targetSize)
    {
        const size_t n = length < targetSize - 1 ? length : targetSize - 1;
        std::memcpy(target, text, n * sizeof(wchar_t));
        target[n] = 0;
    }
    return length;
}
} // namespace attr

// ---- IAttribute defaults

core::stringc IAttribute::getString() const
{
    // Default for attribute classes that produce only wide text; the result passes through narrow
    // and keeps only the low byte of each character.
    return attr::narrow(getStringW());
}

core::triangle3df IAttribute::getTriangle() const
{
    return core::triangle3df(core::vector3df(0, 0, 0), core::vector3df(0, 0, 0), core::vector3df(0, 0, 0));
}

core::plane3df IAttribute::getPlane() const
{
    // Matches the absentPlane value that CAttributes returns for a missing plane attribute: normal
    // (0,1,0) and distance -0.
    core::plane3df plane;
    plane.Normal = core::vector3df(0, 1, 0);
    plane.D = -0.0f;
    return plane;
}

boost::intrusive_ptr<video::ITexture> IAttribute::getTexture() const
{
    return boost::intrusive_ptr<video::ITexture>();
}

void IAttribute::setString(const wchar_t* text)
{
    setString(attr::narrow(text).c_str());
}

// ---- bool, int, float

void CBoolAttribute::setString(const char* text)
{
    // Case-sensitive: only exactly "true" sets the flag, while "True", "1" or null give false.
    BoolValue = text && std::strcmp(text, "true") == 0;
}

void CIntAttribute::setFloat(f32 value)
{
    Value = attr::truncateToInt(value);
}

void CIntAttribute::setString(const char* text)
{
    // Null text gives 0; other text saturates as in textToInt.
    Value = text ? textToInt(text) : 0;
}

s32 CFloatAttribute::getInt() const
{
    return attr::truncateToInt(Value);
}

void CFloatAttribute::setString(const char* text)
{
    Value = 0.0f;
    if (!text) return;
    // rest points at the first character the engine's reader did not consume.
    const c8* rest = core::fast_atof_move(text, Value);
    // The text this attribute writes for large and tiny magnitudes ("3.40282e+38", "1e-07") has an
    // exponent the engine's number reader stops at; without this, a saved range or scale came back
    // as its mantissa.
    // Only that signed form is taken further: the reader's own results for other texts stand.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The first branch is the reader stopping at 'e' before a sign and digit, as with "1e-07". The
    // second is the reader taking the 'e' and stopping at '+', as with "3.40282e+38". Checking
    // rest != text first keeps rest[-1] inside the string.
    const bool exponentLeft =
        rest != text && ((*rest == 'e' && (rest[1] == '+' || rest[1] == '-') && digit(rest[2])) ||
                         (*rest == '+' && rest[-1] == 'e' && digit(rest[1])));
    if (!exponentLeft) return;
    char* end = nullptr;
    const double wide = std::strtod(text, &end);
    // strtod must read past the point where the reader stopped; if it stops no further, the
    // reader's value is kept.
    if (end <= rest) return;
    // A double beyond the float range would be undefined to convert, so it becomes signed
    // infinity. "3.40282e+38" is below FLT_MAX and converts normally.
    if (wide > FLT_MAX)
        Value = std::numeric_limits<f32>::infinity();
    else if (wide < -FLT_MAX)
        Value = -std::numeric_limits<f32>::infinity();
    else
        Value = static_cast<f32>(wide);
}

// ---- text

CStringAttribute::CStringAttribute(const char* name, const char* value, bool flag)
    : IAttribute(name, flag), IsWide(false), Value(value ? value : "")
{
}

// IsWide records which of Value and ValueW holds the text. Only that member is kept up to date by
// the text, int and float setters, and the other stays empty.
CStringAttribute::CStringAttribute(const char* name, const wchar_t* value, bool flag)
    : IAttribute(name, flag), IsWide(true), ValueW(value ? value : L"")
{
}

core::stringc CStringAttribute::getString() const
{
    // Getters convert from whichever form is stored, so a wide attribute answers getString through
    // the low-byte narrowing.
    return IsWide ? attr::narrow(ValueW) : Value;
}

core::stringw CStringAttribute::getStringW() const
{
    return IsWide ? ValueW : attr::widen(Value);
}

s32 CStringAttribute::getInt() const
{
    // Numeric getters parse the narrow form: "42abc" gives 42 and text without a leading number
    // gives 0.
    return textToInt(getString().c_str());
}

f32 CStringAttribute::getFloat() const
{
    return core::fast_atof(getString().c_str());
}

bool CStringAttribute::getBool() const
{
    // Unlike CBoolAttribute::setString, this comparison ignores case, so "TRUE" reads as true.
    return strcasecmp(getString().c_str(), "true") == 0;
}

void CStringAttribute::setString(const char* text)
{
    // Null text is stored as empty text, so the attribute never holds a null value.
    if (!text) text = "";
    if (IsWide)
        ValueW = attr::widen(text);
    else
        Value = text;
}

void CStringAttribute::setString(const wchar_t* text)
{
    if (!text) text = L"";
    if (IsWide)
        ValueW = text;
    else
        Value = attr::narrow(text);
}

void CStringAttribute::setInt(s32 value)
{
    if (IsWide)
        ValueW = attr::intTextW(value);
    else
        Value = attr::intText(value);
}

void CStringAttribute::setFloat(f32 value)
{
    if (IsWide)
        ValueW = attr::widen(attr::floatText(value));
    else
        Value = attr::floatText(value);
}

// Encodes each byte as two lowercase hex digits, high nibble first: bytes {0x1f, 0xa0} become
// "1fa0".
void CStringAttribute::setBinary(void* data, s32 length)
{
    static const char digits[] = "0123456789abcdef";
    Value.clear();
    // Null data or a non-positive length leaves the text empty, because it was cleared above.
    if (!data || length <= 0) return;
    const u8* bytes = static_cast<const u8*>(data);
    Value.reserve(static_cast<size_t>(length) * 2);
    for (s32 i = 0; i < length; ++i)
    {
        Value.push_back(digits[bytes[i] >> 4]);
        Value.push_back(digits[bytes[i] & 15]);
    }
}

// Reverses setBinary: it decodes digit pairs from the narrow text into at most maxLength bytes.
void CStringAttribute::getBinary(void* out, s32 maxLength) const
{
    if (!out || maxLength <= 0) return;
    u8* bytes = static_cast<u8*>(out);
    // The whole output is zeroed first, so bytes past the end of the text read as 0.
    std::memset(bytes, 0, static_cast<size_t>(maxLength));
    const char* p = Value.c_str();
    for (s32 j = 0; j < maxLength && *p; ++j)
    {
        int byte = hexDigitValue(p[0]) * 16;
        // An odd final digit becomes the high nibble of the last byte: "abc" with maxLength 4
        // gives {0xab, 0xc0, 0, 0}.
        if (!p[1])
        {
            bytes[j] = static_cast<u8>(byte);
            break;
        }
        byte += hexDigitValue(p[1]);
        bytes[j] = static_cast<u8>(byte);
        p += 2;
    }
}

// ---- enumeration

CEnumAttribute::CEnumAttribute(const char* name, const char* value, const char* const* literals, bool flag)
    : IAttribute(name, flag)
{
    setEnum(value, literals);
}

// Matching ignores case, and the index of the first matching literal is returned; the answer is -1
// when the value matches none.
s32 CEnumAttribute::getInt() const
{
    for (size_t i = 0; i < Literals.size(); ++i)
        if (strcasecmp(Value.c_str(), Literals[i].c_str()) == 0) return static_cast<s32>(i);
    return -1;
}

void CEnumAttribute::setInt(s32 value)
{
    // An index outside the literal list clears the value instead of keeping the old one.
    if (value >= 0 && static_cast<size_t>(value) < Literals.size())
        Value = Literals[static_cast<size_t>(value)];
    else
        Value.clear();
}

void CEnumAttribute::setFloat(f32 value)
{
    // Floats go through the same saturating truncation as ints, so 1.9f selects literal 1.
    setInt(attr::truncateToInt(value));
}

// literals must be a null-terminated array. Its entries are appended after any literals already
// held, and then the value is set from text.
void CEnumAttribute::setEnum(const char* value, const char* const* literals)
{
    if (literals)
    {
        size_t n = 0;
        while (literals[n])
            ++n;
        Literals.reserve(Literals.size() + n);
        for (size_t i = 0; i < n; ++i)
            Literals.push_back(core::stringc(literals[i]));
    }
    setString(value);
}

// ---- texture

CTextureAttribute::CTextureAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& value,
                                     video::IVideoDriver* driver, bool flag)
    : IAttribute(name, flag), Value(value), Driver(driver)
{
    // The driver is held for as long as the attribute lives, because setString looks textures up
    // through it.
    grabVideoDriver(Driver);
}

CTextureAttribute::~CTextureAttribute()
{
    // The texture reference is released before the driver is dropped, so the texture goes while
    // its driver is still held.
    Value.reset();
    dropVideoDriver(Driver);
}

core::stringc CTextureAttribute::getString() const
{
    const SAttributeVideoLinks* links = getAttributeVideoLinks();
    // With no texture or no installed links the name is empty text.
    if (!Value || !links) return core::stringc();
    const char* name = links->getTextureName(Value.get());
    return core::stringc(name ? name : "");
}

size_t CTextureAttribute::getString(char* target, size_t targetSize) const
{
    const core::stringc name = getString();
    return attr::copyBounded(name.c_str(), name.size(), target, targetSize);
}

// Writes the name and its terminator with no bound; target must hold name.size()+1 characters.
void CTextureAttribute::getString(char* target) const
{
    const core::stringc name = getString();
    std::memcpy(target, name.c_str(), name.size() + 1);
}

void CTextureAttribute::setString(const char* text)
{
    // Without a driver there is nothing to look up through, so the text is ignored and the current
    // texture kept.
    if (!Driver) return;
    // Null or empty text clears the texture.
    if (!text || !*text)
    {
        setTexture(boost::intrusive_ptr<video::ITexture>());
        return;
    }
    // The path only ever goes to the texture manager's lookup, which reads through the file system and
    // decides what a path may reach; the attribute itself never opens anything.
    const SAttributeVideoLinks* links = getAttributeVideoLinks();
    video::ITexture* found = links ? links->getTexture(Driver, text) : nullptr;
    // The false flag adopts the pointer without adding a reference, so the reference the lookup
    // hands back becomes the attribute's own; a failed lookup stores null.
    setTexture(boost::intrusive_ptr<video::ITexture>(found, false));
}

void CTextureAttribute::setTexture(boost::intrusive_ptr<video::ITexture> value)
{
    // The by-value argument already holds the new reference; the old one goes when it leaves.
    Value.swap(value);
}

// ---- user pointer

s32 CUserPointerAttribute::getInt() const
{
    // Only the low 32 bits of the address are kept, reinterpreted as signed: address 0x1ffffffff
    // gives -1.
    return static_cast<s32>(static_cast<u32>(reinterpret_cast<std::uintptr_t>(Value) & 0xffffffffu));
}

void CUserPointerAttribute::setString(const char* text)
{
    // Only a lowercase "0x" prefix is accepted; any other text leaves the stored pointer
    // unchanged.
    if (!text || text[0] != '0' || text[1] != 'x') return;
    const char* p = text + 2;
    // At least one hex digit must follow the prefix, so "0x" alone is also ignored.
    const bool isHex = (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F');
    if (!isHex) return;
    std::uintptr_t v = 0;
    // Digits of either case are read up to the first non-hex character: "0x1Az" gives 26. Values
    // wider than uintptr_t wrap.
    for (;; ++p)
    {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        v = v * 16 + static_cast<std::uintptr_t>(d);
    }
    Value = reinterpret_cast<void*>(v);
}

size_t CUserPointerAttribute::getString(char* target, size_t targetSize) const
{
    // "0x" plus at most 16 hex digits for a 64-bit address and a terminator fit in 24 bytes.
    char buffer[24];
    const int n =
        std::snprintf(buffer, sizeof(buffer), "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(Value));
    // Returns the full formatted length, so callers can detect a short target as with copyBounded.
    return attr::copyBounded(buffer, static_cast<size_t>(n), target, targetSize);
}

void CUserPointerAttribute::getString(char* target) const
{
    std::snprintf(target, 19, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(Value));
}
} // namespace io
} // namespace ostrel
