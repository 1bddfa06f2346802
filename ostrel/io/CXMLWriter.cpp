/*
 * Writes XML as 4-byte wide characters straight into a write file, with no buffering and no record
 * of which elements are open. Tabs holds the nesting depth. closeStartTag(false) raises it and
 * writeClosingTag lowers it, so each non-empty element must be closed by the caller in reverse
 * order. TextWrittenLast is set by writeText and cleared by tag writes. It stops indentation being
 * put between text and the closing tag that follows it. Line breaks appear only where
 * writeXMLHeader or the caller asks for them.
 */
#include "ostrel/io/CXMLWriter.h"
#include <cstring>
#include <cwchar>

namespace ostrel
{
namespace io
{
// writeUnits writes count * sizeof(wchar_t) bytes of raw memory, so the file's character width is
// wchar_t's width. Pinning it at 4 makes the output 4-byte units in the host's byte order.
static_assert(sizeof(wchar_t) == 4, "the XML writer writes 4-byte characters");

// The writer holds a reference to the file for its whole life. With a null file every write below
// does nothing.
CXMLWriter::CXMLWriter(IWriteFile* file) : File(file), Tabs(0), TextWrittenLast(false)
{
    if (File) File->grab();
}

CXMLWriter::~CXMLWriter()
{
    if (File) File->drop();
}

void CXMLWriter::writeUnits(const wchar_t* s, size_t count)
{
    // The byte count is units times 4, so "&lt;" (4 units) writes 16 bytes. A zero count skips the
    // call entirely.
    if (File && count) File->write(s, static_cast<u32>(count * sizeof(wchar_t)));
}

void CXMLWriter::writeString(const wchar_t* s)
{
    writeUnits(s, std::wcslen(s));
}

void CXMLWriter::writeTabs(s32 count)
{
    for (s32 i = 0; i < count; ++i)
        writeUnits(L"\t", 1);
}

// Builds a new string in which &, <, > and " become entities and every other character is copied
// unchanged; for example, a<"b" becomes a&lt;&quot;b&quot;. The text must be non-null and
// zero-terminated; each caller checks for null first.
core::stringw CXMLWriter::escape(const wchar_t* text)
{
    core::stringw out;
    for (const wchar_t* p = text; *p; ++p)
    {
        switch (*p)
        {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        default:
            out += *p;
        }
    }
    return out;
}

void CXMLWriter::writeXMLHeader()
{
    if (!File) return;
    // The byte-order mark is written as one wide unit, so a reader can tell the byte order of the
    // units that follow.
    const wchar_t bom = 0xFEFF;
    writeUnits(&bom, 1);
    writeString(L"<?xml version=\"1.0\"?>");
    writeLineBreak();
    TextWrittenLast = false;
}

void CXMLWriter::writeAttribute(const wchar_t* name, const wchar_t* value)
{
    // A null name or value skips the attribute silently. This is what lets writeElement pass null
    // for its unused attribute slots.
    if (!File || !name || !value) return;
    writeUnits(L" ", 1);
    writeString(name);
    writeUnits(L"=\"", 2);
    // Only the value is escaped; the name is written exactly as given.
    const core::stringw v = escape(value);
    writeUnits(v.c_str(), v.size());
    writeUnits(L"\"", 1);
}

void CXMLWriter::openStartTag(const wchar_t* name)
{
    // The start tag is indented to the current depth, but no line break is written before it.
    writeTabs(Tabs);
    writeUnits(L"<", 1);
    writeString(name);
}

// An empty element closes at once; otherwise what follows is its content, one level deeper.
void CXMLWriter::closeStartTag(bool empty)
{
    if (empty)
        writeUnits(L" />", 3);
    else
    {
        writeUnits(L">", 1);
        ++Tabs;
    }
    TextWrittenLast = false;
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const wchar_t* attr1Name,
                              const wchar_t* attr1Value, const wchar_t* attr2Name, const wchar_t* attr2Value,
                              const wchar_t* attr3Name, const wchar_t* attr3Value, const wchar_t* attr4Name,
                              const wchar_t* attr4Value, const wchar_t* attr5Name, const wchar_t* attr5Value)
{
    if (!File || !name) return;
    openStartTag(name);
    writeAttribute(attr1Name, attr1Value);
    writeAttribute(attr2Name, attr2Value);
    writeAttribute(attr3Name, attr3Value);
    writeAttribute(attr4Name, attr4Value);
    writeAttribute(attr5Name, attr5Value);
    closeStartTag(empty);
}

void CXMLWriter::writeElement(const wchar_t* name, bool empty, const core::vector<core::stringw>& names,
                              const core::vector<core::stringw>& values)
{
    if (!File || !name) return;
    openStartTag(name);
    // Pairs beyond the shorter list are dropped: 3 names with 2 values give 2 attributes.
    const size_t n = names.size() < values.size() ? names.size() : values.size();
    for (size_t i = 0; i < n; ++i)
        writeAttribute(names[i].c_str(), values[i].c_str());
    closeStartTag(empty);
}

void CXMLWriter::writeComment(const wchar_t* comment)
{
    if (!File || !comment) return;
    writeUnits(L"<!--", 4);
    // The comment body goes through writeText, so it is escaped and sets TextWrittenLast. A
    // closing tag right after a comment is therefore not indented.
    writeText(comment);
    writeUnits(L"-->", 3);
}

void CXMLWriter::writeClosingTag(const wchar_t* name)
{
    if (!File || !name) return;
    // Depth drops before indenting, so the closing tag lines up with its start tag. After <a><b>
    // Tabs is 2, and </b> brings it to 1 and writes one tab, unless text came last.
    --Tabs;
    if (Tabs > 0 && !TextWrittenLast) writeTabs(Tabs);
    writeUnits(L"</", 2);
    writeString(name);
    writeUnits(L">", 1);
    TextWrittenLast = false;
}

void CXMLWriter::writeText(const wchar_t* text)
{
    if (!File || !text) return;
    const core::stringw s = escape(text);
    writeUnits(s.c_str(), s.size());
    // Marks that text was written, so a following closing tag is placed directly after it, as in
    // <b>x</b>.
    TextWrittenLast = true;
}

void CXMLWriter::writeLineBreak()
{
    if (!File) return;
    // The break is one carriage-return unit; no line feed is written.
    writeUnits(L"\r", 1);
}
} // namespace io
} // namespace ostrel
