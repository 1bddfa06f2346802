#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace io
{
class IReadFile;

// Kind of the node a reader stands on.
enum EXML_NODE
{
    EXN_NONE = 0,        // nothing read yet
    EXN_ELEMENT = 1,     // opening tag, possibly empty
    EXN_ELEMENT_END = 2, // closing tag, or the end that follows an empty element
    EXN_TEXT = 3,
    EXN_COMMENT = 4, // anything opened by "<!" other than CDATA
    EXN_CDATA = 5,
    EXN_UNKNOWN = 6 // "<?...>": declarations and processing instructions
};

// Encodings of the source text and of the characters a reader hands out.
enum ETEXT_FORMAT
{
    ETF_ASCII = 0, // 8-bit units, no byte-order mark (UTF-8 is not decoded)
    ETF_UTF8 = 1,
    ETF_UTF16_BE = 2,
    ETF_UTF16_LE = 3,
    ETF_UTF32_BE = 4,
    ETF_UTF32_LE = 5
};

// Where a reader gets its bytes from.
class IFileReadCallBack
{
public:
    virtual ~IFileReadCallBack() {}
    virtual int read(void* buffer, int sizeToRead) = 0;
    virtual int getSize() = 0;
};

// A forward-only pull parser over a text held whole in memory. Returned pointers stay valid until the next
// read() or the reader's destruction.
template <class char_type, class super_class> class IOstrelXMLReader : public super_class
{
public:
    ~IOstrelXMLReader() override {}

    // Steps to the next node; false when there is none.
    virtual bool read() = 0;
    virtual EXML_NODE getNodeType() const = 0;
    virtual int getAttributeCount() const = 0;
    virtual const char_type* getAttributeName(int idx) const = 0;
    virtual const char_type* getAttributeValue(int idx) const = 0;
    virtual const char_type* getAttributeValue(const char_type* name) const = 0;
    // As getAttributeValue(name), but an empty text instead of null.
    virtual const char_type* getAttributeValueSafe(const char_type* name) const = 0;
    virtual int getAttributeValueAsInt(const char_type* name) const = 0;
    virtual int getAttributeValueAsInt(int idx) const = 0;
    // By name the C library's strtod reads the value; by index the engine's fast decimal reader does.
    virtual float getAttributeValueAsFloat(const char_type* name) const = 0;
    virtual float getAttributeValueAsFloat(int idx) const = 0;
    virtual const char_type* getNodeName() const = 0;
    virtual const char_type* getNodeData() const = 0;
    virtual bool isEmptyElement() const = 0;
    virtual ETEXT_FORMAT getSourceFormat() const = 0;
    virtual ETEXT_FORMAT getParserFormat() const = 0;
    // Whether the text ended inside a construct (a tag, a quoted value, a comment, a section): what was
    // read before it is whole, the rest is missing.
    virtual bool isCutShort() const { return false; }
};

typedef IOstrelXMLReader<wchar_t, IReferenceCounted> IXMLReader;
typedef IOstrelXMLReader<c8, IReferenceCounted> IXMLReaderUTF8;

// New readers over the whole content of file (which they do not keep); null when file is null.
IXMLReader* createIXMLReader(IReadFile* file);
IXMLReaderUTF8* createIXMLReaderUTF8(IReadFile* file);
} // namespace io
} // namespace ostrel
