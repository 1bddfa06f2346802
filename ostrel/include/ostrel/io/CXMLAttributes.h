#pragma once
// Attribute sets in XML: one element of the set's name holding one empty element per attribute (named by its
// type name, with "name" and "value") and a "group" element per named child group.
#include "ostrel/io/IXMLReader.h"

namespace ostrel
{
namespace io
{
class IAttributes;
class IXMLWriter;

class IAttributesWriter
{
public:
    virtual ~IAttributesWriter() {}
    virtual bool write(IAttributes* attributes) = 0;
};

class IAttributesReader
{
public:
    virtual ~IAttributesReader() {}
    virtual bool read(IAttributes* attributes) = 0;
};

// Writes the set's current group and everything under it; the set's current group is the same afterwards.
class CXMLAttributesWriter : public IAttributesWriter
{
public:
    // elementName may be null ("attributes"); it is not copied.
    CXMLAttributesWriter(IXMLWriter* writer, bool writeHeader, const wchar_t* elementName = nullptr);
    ~CXMLAttributesWriter() override;

    // Always true.
    bool write(IAttributes* attributes) override;

private:
    void writeGroup(IAttributes* attributes);

    IXMLWriter* Writer;
    bool WriteHeader;
    const wchar_t* ElementName;
};

// Empties the set and fills it from the reader, which stands on the set's opening tag.
class CXMLAttributesReader : public IAttributesReader
{
public:
    // elementName may be null ("attributes"); it is not copied.
    CXMLAttributesReader(IXMLReader* reader, bool checkForCurrentElement,
                         const wchar_t* elementName = nullptr);
    ~CXMLAttributesReader() override;

    // False only when the check of the current element fails.
    bool read(IAttributes* attributes) override;

private:
    void readAttributeElement(IAttributes* attributes, u32& depth);

    IXMLReader* Reader;
    bool CheckForCurrentElement;
    const wchar_t* ElementName;
};
} // namespace io
} // namespace ostrel
