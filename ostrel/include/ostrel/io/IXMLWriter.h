#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace io
{
// Writes XML as 4-byte wide characters. The caller decides structure and line breaks; the writer adds
// indentation, brackets and quotes, and escapes text.
class IXMLWriter : public IReferenceCounted
{
public:
    ~IXMLWriter() override {}

    virtual void writeXMLHeader() = 0;
    // Attribute pairs are written only when both name and value are given.
    virtual void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                              const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                              const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                              const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                              const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                              const wchar_t* attr5Value = nullptr) = 0;
    virtual void writeElement(const wchar_t* name, bool empty, const core::vector<core::stringw>& names,
                              const core::vector<core::stringw>& values) = 0;
    virtual void writeComment(const wchar_t* comment) = 0;
    virtual void writeClosingTag(const wchar_t* name) = 0;
    virtual void writeText(const wchar_t* text) = 0;
    virtual void writeLineBreak() = 0;
};
} // namespace io
} // namespace ostrel
