/*
 * Writes an IAttributes set as XML and reads it back. The writer emits a root element holding one
 * element per attribute, named by the attribute's type string and carrying name and value
 * attributes. Each sub-group becomes a nested group element, walked recursively. The reader
 * follows the XML pull parser's nodes, maps each element name to an add call on the set, and
 * pushes or pops groups as group elements open and close, until the root element closes.
 */
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IXMLWriter.h"
#include <cwchar>

namespace ostrel
{
namespace io
{
namespace
{
const wchar_t* const defaultElementName = L"attributes";
const wchar_t* const groupTag = L"group";

bool sameText(const wchar_t* a, const wchar_t* b)
{
    // A null on either side counts as a mismatch, so a node without a name never matches a tag.
    return a && b && std::wcscmp(a, b) == 0;
}

core::stringw indexedValueName(s32 i)
{
    // Index 3 gives "value3"; the writer and the stringwarray reader must build the same names.
    core::stringw name(L"value");
    name += attr::intTextW(i);
    return name;
}
} // namespace

// ---- writer

CXMLAttributesWriter::CXMLAttributesWriter(IXMLWriter* writer, bool writeHeader, const wchar_t* elementName)
    : Writer(writer), WriteHeader(writeHeader), ElementName(elementName ? elementName : defaultElementName)
{
    if (Writer) Writer->grab();
}

CXMLAttributesWriter::~CXMLAttributesWriter()
{
    if (Writer) Writer->drop();
}

bool CXMLAttributesWriter::write(IAttributes* attributes)
{
    // Having nothing to write is reported as success.
    if (!Writer || !attributes) return true;
    if (WriteHeader) Writer->writeXMLHeader();
    Writer->writeElement(ElementName, false);
    Writer->writeLineBreak();
    writeGroup(attributes);
    Writer->writeClosingTag(ElementName);
    Writer->writeLineBreak();
    return true;
}

void CXMLAttributesWriter::writeGroup(IAttributes* attributes)
{
    // The root group has an empty name and gets no group element of its own, so its attributes sit
    // directly under the root element.
    const core::stringc groupName = attributes->getGroupName();
    const bool named = !groupName.empty();
    if (named)
    {
        Writer->writeElement(groupTag, false, L"name", attr::widen(groupName).c_str());
        Writer->writeLineBreak();
    }

    for (s32 i = 0; i < attributes->getAttributeCount(); ++i)
    {
        const core::stringw name = attr::widen(attributes->getAttributeName(i));
        // A string array cannot fit one value attribute, so it is written as name, count, value0,
        // value1 and so on; {"a","b"} gives count="2", value0="a", value1="b".
        if (attributes->getAttributeType(i) == EAT_STRINGWARRAY)
        {
            const SStringWArray strings = attributes->getArray(i);
            core::vector<core::stringw> names;
            core::vector<core::stringw> values;
            names.push_back(L"name");
            values.push_back(name);
            names.push_back(L"count");
            values.push_back(attr::intTextW(static_cast<s32>(strings.size())));
            for (size_t j = 0; j < strings.size(); ++j)
            {
                names.push_back(indexedValueName(static_cast<s32>(j)));
                values.push_back(strings[j]);
            }
            Writer->writeElement(attributes->getAttributeTypeString(i), true, names, values);
        }
        else
        {
            Writer->writeElement(attributes->getAttributeTypeString(i), true, L"name", name.c_str(), L"value",
                                 attributes->getStringW(i).c_str());
        }
        Writer->writeLineBreak();
    }

    // Each sub-group is entered with setGroup and left with pop around the recursive call, so the
    // set's current group is restored for the next sibling.
    const s32 groups = attributes->getGroupsCount();
    for (s32 j = 0; j < groups; ++j)
    {
        attributes->setGroup(static_cast<u32>(j));
        writeGroup(attributes);
        attributes->pop();
    }

    if (named)
    {
        Writer->writeClosingTag(groupTag);
        Writer->writeLineBreak();
    }
}

// ---- reader

CXMLAttributesReader::CXMLAttributesReader(IXMLReader* reader, bool checkForCurrentElement,
                                           const wchar_t* elementName)
    : Reader(reader), CheckForCurrentElement(checkForCurrentElement),
      ElementName(elementName ? elementName : defaultElementName)
{
    if (Reader) Reader->grab();
}

CXMLAttributesReader::~CXMLAttributesReader()
{
    if (Reader) Reader->drop();
}

bool CXMLAttributesReader::read(IAttributes* attributes)
{
    if (!attributes) return false;
    // The set is emptied first, so any failure below leaves the caller with an empty set rather
    // than a mix of old and new attributes.
    attributes->clear();
    if (!Reader) return false;
    // With CheckForCurrentElement the reader must already be on the root element; otherwise
    // reading starts wherever the reader stands.
    if (CheckForCurrentElement && !sameText(Reader->getNodeName(), ElementName)) return false;

    // Groups entered from this text; a stray closing group tag never leaves the set's root.
    u32 depth = 0;
    while (Reader->read())
    {
        switch (Reader->getNodeType())
        {
        case EXN_ELEMENT:
            readAttributeElement(attributes, depth);
            break;
        case EXN_ELEMENT_END:
            // The root's closing tag ends the read; running out of nodes first still returns true
            // with what was read.
            if (sameText(Reader->getNodeName(), ElementName)) return true;
            // depth counts only the group elements opened during this read, so every pop matches a
            // push made here.
            if (sameText(Reader->getNodeName(), groupTag) && depth > 0)
            {
                attributes->pop();
                --depth;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

void CXMLAttributesReader::readAttributeElement(IAttributes* attributes, u32& depth)
{
    const wchar_t* element = Reader->getNodeName();
    if (!element) return;
    // A missing "name" or "value" reads as the empty text.
    const wchar_t* nameW = Reader->getAttributeValue(L"name");
    const core::stringc name = attr::narrow(nameW ? nameW : L"");
    const wchar_t* valueW = Reader->getAttributeValue(L"value");
    const wchar_t* value = valueW ? valueW : L"";
    const char* n = name.c_str();

    // A group element makes a new current group that takes the following attributes until read()
    // pops it at the closing tag; elements with names not listed here add nothing.
    if (sameText(element, groupTag))
    {
        attributes->push(n);
        ++depth;
    }
    else if (sameText(element, L"enum"))
        attributes->addEnum(n, attr::narrow(value).c_str(), nullptr, false);
    else if (sameText(element, L"string"))
        attributes->addString(n, value, false);
    else if (sameText(element, L"int"))
        attributes->addStringAsInt(n, value, false);
    else if (sameText(element, L"float"))
        attributes->addStringAsFloat(n, value, false);
    else if (sameText(element, L"bool"))
        attributes->addStringAsBool(n, value, false);
    else if (sameText(element, L"color"))
        attributes->addStringAsColor(n, value, false);
    else if (sameText(element, L"colorf"))
        attributes->addStringAsColorf(n, value, false);
    else if (sameText(element, L"vector3d"))
        attributes->addStringAsVector3d(n, value, false);
    else if (sameText(element, L"vector4d"))
        attributes->addStringAsVector4d(n, value, false);
    else if (sameText(element, L"position"))
        attributes->addStringAsPosition2d(n, value, false);
    else if (sameText(element, L"rect"))
        attributes->addStringAsRect(n, value, false);
    else if (sameText(element, L"matrix"))
        attributes->addStringAsMatrix(n, value, false);
    else if (sameText(element, L"quaternion"))
        attributes->addStringAsQuaternion(n, value, false);
    else if (sameText(element, L"box3d"))
        attributes->addStringAsBox3d(n, value, false);
    else if (sameText(element, L"plane"))
        attributes->addStringAsPlane3d(n, value, false);
    else if (sameText(element, L"triangle"))
        attributes->addStringAsTriangle3d(n, value, false);
    else if (sameText(element, L"line2d"))
        attributes->addStringAsLine2d(n, value, false);
    else if (sameText(element, L"line3d"))
        attributes->addStringAsLine3d(n, value, false);
    else if (sameText(element, L"texture"))
        attributes->addStringAsTexture(n, value, false);
    else if (sameText(element, L"binary"))
        // Written from the attribute's hex text; reading it back keeps the bytes a writer stored.
        attributes->addStringAsBinary(n, value, false);
    else if (sameText(element, L"stringwarray"))
    {
        SStringWArray strings;
        // A count of zero or less adds an empty array.
        const s32 count = Reader->getAttributeValueAsInt(L"count");
        for (s32 i = 0; i < count; ++i)
        {
            // Stop at the first missing value: the count of a damaged file cannot make up strings.
            const wchar_t* s = Reader->getAttributeValue(indexedValueName(i).c_str());
            if (!s) break;
            strings.push_back(core::stringw(s));
        }
        attributes->addArray(n, strings, false);
    }
}
} // namespace io
} // namespace ostrel
