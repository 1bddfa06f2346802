#pragma once
// The attribute classes that hold one value: bool, int, float, text, binary, enumeration, list of wide texts,
// texture and user pointer. The classes of several numbers are in CNumbersAttribute.h.
#include "ostrel/io/IAttribute.h"

namespace ostrel
{
namespace io
{
class CBoolAttribute : public IAttribute
{
public:
    CBoolAttribute(const char* name, bool value, bool flag) : IAttribute(name, flag), BoolValue(value) {}

    s32 getInt() const override { return BoolValue ? 1 : 0; }
    f32 getFloat() const override { return BoolValue ? 1.0f : 0.0f; }
    core::stringw getStringW() const override { return BoolValue ? L"true" : L"false"; }
    bool getBool() const override { return BoolValue; }
    void setInt(s32 value) override { BoolValue = value != 0; }
    void setFloat(f32 value) override { BoolValue = value != 0.0f; }
    using IAttribute::setString;
    // Only the exact text "true" is true.
    void setString(const char* text) override;
    void setBool(bool value) override { BoolValue = value; }
    E_ATTRIBUTE_TYPE getType() const override { return EAT_BOOL; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_BOOL); }

private:
    bool BoolValue;
};

class CIntAttribute : public IAttribute
{
public:
    CIntAttribute(const char* name, s32 value, bool flag) : IAttribute(name, flag), Value(value) {}

    s32 getInt() const override { return Value; }
    f32 getFloat() const override { return static_cast<f32>(Value); }
    core::stringw getStringW() const override { return attr::intTextW(Value); }
    bool getBool() const override { return Value != 0; }
    void setInt(s32 value) override { Value = value; }
    // Truncates toward zero; values outside the int range saturate.
    void setFloat(f32 value) override;
    using IAttribute::setString;
    // The C atoi rules: leading blanks, a sign, digits.
    void setString(const char* text) override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_INT; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_INT); }

private:
    s32 Value;
};

class CFloatAttribute : public IAttribute
{
public:
    CFloatAttribute(const char* name, f32 value, bool flag) : IAttribute(name, flag), Value(value) {}

    s32 getInt() const override;
    f32 getFloat() const override { return Value; }
    core::stringw getStringW() const override { return attr::widen(attr::floatText(Value)); }
    bool getBool() const override { return Value != 0.0f; }
    void setInt(s32 value) override { Value = static_cast<f32>(value); }
    void setFloat(f32 value) override { Value = value; }
    using IAttribute::setString;
    // The engine's fast decimal reader from the first character; the rest is ignored.
    void setString(const char* text) override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_FLOAT; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_FLOAT); }

private:
    f32 Value;
};

// Text kept in the form it was created with: 8-bit or wide.
class CStringAttribute : public IAttribute
{
public:
    CStringAttribute(const char* name, const char* value, bool flag);
    CStringAttribute(const char* name, const wchar_t* value, bool flag);

    s32 getInt() const override;
    f32 getFloat() const override;
    core::stringc getString() const override;
    core::stringw getStringW() const override;
    // "true" in any case of letters.
    bool getBool() const override;
    // Reads the 8-bit value as hex text, two digits a byte.
    void getBinary(void* out, s32 maxLength) const override;
    void setInt(s32 value) override;
    void setFloat(f32 value) override;
    void setString(const char* text) override;
    void setString(const wchar_t* text) override;
    // Stores the bytes as lower-case hex text, high digit first.
    void setBinary(void* data, s32 length) override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_STRING; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_STRING); }

    bool isWide() const { return IsWide; }

protected:
    CStringAttribute(const char* name, bool flag) : IAttribute(name, flag), IsWide(false) {}

    bool IsWide;
    core::stringc Value;
    core::stringw ValueW;
};

// Bytes held as hex text in the 8-bit value.
class CBinaryAttribute : public CStringAttribute
{
public:
    CBinaryAttribute(const char* name, void* data, s32 length, bool flag) : CStringAttribute(name, flag)
    {
        setBinary(data, length);
    }
    E_ATTRIBUTE_TYPE getType() const override { return EAT_BINARY; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_BINARY); }
};

// One literal of a list of literals. The value may be any text; its index is found ignoring case.
class CEnumAttribute : public IAttribute
{
public:
    CEnumAttribute(const char* name, const char* value, const char* const* literals, bool flag);

    s32 getInt() const override;
    f32 getFloat() const override { return static_cast<f32>(getInt()); }
    core::stringc getString() const override { return Value; }
    core::stringw getStringW() const override { return attr::widen(Value); }
    bool getBool() const override { return getInt() != 0; }
    // Valid while the attribute lives and its value is unchanged.
    const char* getEnum() const override { return Value.c_str(); }
    void setInt(s32 value) override;
    void setFloat(f32 value) override;
    using IAttribute::setString;
    void setString(const char* text) override { Value = text ? text : ""; }
    // Appends the literals (a list closed by null) to those held, then takes the value.
    void setEnum(const char* value, const char* const* literals) override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_ENUM; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_ENUM); }

    const SStringArray& getLiterals() const { return Literals; }

private:
    core::stringc Value;
    SStringArray Literals;
};

class CStringWArrayAttribute : public IAttribute
{
public:
    CStringWArrayAttribute(const char* name, const SStringWArray& value, bool flag)
        : IAttribute(name, flag), Value(value)
    {
    }
    SStringWArray getArray() const override { return Value; }
    void setArray(SStringWArray value) override { Value = value; }
    E_ATTRIBUTE_TYPE getType() const override { return EAT_STRINGWARRAY; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_STRINGWARRAY); }

private:
    SStringWArray Value;
};

// A texture and the driver that finds textures by path. Text only ever names a texture: it is looked up
// through the driver's texture manager, which reads through the file system and never writes.
class CTextureAttribute : public IAttribute
{
public:
    CTextureAttribute(const char* name, const boost::intrusive_ptr<video::ITexture>& value,
                      video::IVideoDriver* driver, bool flag);
    ~CTextureAttribute() override;

    core::stringc getString() const override;
    core::stringw getStringW() const override { return attr::widen(getString()); }
    bool getBool() const override { return Value.get() != nullptr; }
    boost::intrusive_ptr<video::ITexture> getTexture() const override { return Value; }
    using IAttribute::setString;
    // Without a driver nothing changes; null or empty text clears the texture.
    void setString(const char* text) override;
    // Takes the new texture before letting the old one go, so setting the held texture keeps it.
    void setTexture(boost::intrusive_ptr<video::ITexture> value) override;
    E_ATTRIBUTE_TYPE getType() const override { return EAT_TEXTURE; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_TEXTURE); }

    // The texture's name into target, cut to targetSize (terminator included) and always terminated; answers
    // the whole name's length. The engine uses only this form: names come from files.
    size_t getString(char* target, size_t targetSize) const;
    // Unbounded: target must hold the whole name and its terminator.
    virtual void getString(char* target) const;

    video::IVideoDriver* getVideoDriver() const { return Driver; }

private:
    boost::intrusive_ptr<video::ITexture> Value;
    video::IVideoDriver* Driver;
};

// An untyped pointer. Its text form is "0x" and lower-case hex digits of the whole pointer (64 bits here).
class CUserPointerAttribute : public IAttribute
{
public:
    CUserPointerAttribute(const char* name, void* value, bool flag) : IAttribute(name, flag), Value(value) {}

    // The low 32 bits of the pointer as a signed number.
    s32 getInt() const override;
    bool getBool() const override { return Value != nullptr; }
    void* getUserPointer() const override { return Value; }
    using IAttribute::setString;
    // "0x" and hex digits; anything else leaves the value unchanged.
    void setString(const char* text) override;
    void setUserPointer(void* value) override { Value = value; }
    E_ATTRIBUTE_TYPE getType() const override { return EAT_USER_POINTER; }
    const wchar_t* getTypeString() const override { return getAttributeTypeName(EAT_USER_POINTER); }

    // Bounded as for CTextureAttribute::getString(char*, size_t).
    size_t getString(char* target, size_t targetSize) const;
    // Unbounded: target must hold 19 bytes: "0x", up to 16 digits and the terminator.
    virtual void getString(char* target) const;
    using IAttribute::getString;

private:
    void* Value;
};
} // namespace io
} // namespace ostrel
