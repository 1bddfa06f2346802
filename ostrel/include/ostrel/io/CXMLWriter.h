#pragma once
#include "ostrel/io/IWriteFile.h"
#include "ostrel/io/IXMLWriter.h"

namespace ostrel
{
namespace io
{
// Writes XML as 4-byte units in the platform's byte order (UTF-32 little-endian here).
class CXMLWriter : public IXMLWriter
{
public:
    explicit CXMLWriter(IWriteFile* file);
    ~CXMLWriter() override;

    void writeXMLHeader() override;
    void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                      const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                      const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                      const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                      const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                      const wchar_t* attr5Value = nullptr) override;
    void writeElement(const wchar_t* name, bool empty, const core::vector<core::stringw>& names,
                      const core::vector<core::stringw>& values) override;
    void writeComment(const wchar_t* comment) override;
    void writeClosingTag(const wchar_t* name) override;
    void writeText(const wchar_t* text) override;
    void writeLineBreak() override;

    void writeAttribute(const wchar_t* att, const wchar_t* name);

private:
    void writeUnits(const wchar_t* s, size_t count);
    void writeString(const wchar_t* s);
    void writeTabs(s32 count);
    // "<name" on a new indented line, and the ">" or " />" that ends the start tag after its attributes.
    void openStartTag(const wchar_t* name);
    void closeStartTag(bool empty);
    static core::stringw escape(const wchar_t* text);

    IWriteFile* File;
    s32 Tabs;
    bool TextWrittenLast;
};
} // namespace io
} // namespace ostrel
