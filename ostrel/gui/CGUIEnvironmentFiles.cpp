// GUI description files: an "ostrel_gui" XML tree holding the skin settings and one "element" per
// element (its type, its attribute set, its children), written and read through the engine's XML
// writer and reader and its attribute XML form.
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IWriteFile.h"
#include "ostrel/io/IXMLReader.h"
#include "ostrel/io/IXMLWriter.h"
#include "ostrel/os/Printer.h"
#include <cwchar>

namespace ostrel
{
namespace gui
{
namespace
{
const wchar_t* const GUITag = L"ostrel_gui";
const wchar_t* const ElementTag = L"element";
const wchar_t* const TypeAttribute = L"type";
const wchar_t* const AttributesTag = L"attributes";

// Elements nested deeper than this are read past without being created: each level costs a stack
// frame, and a file of nothing but opening tags must not exhaust the stack.
const u32 MaxGUIFileDepth = 256;

bool is(const wchar_t* name, const wchar_t* tag)
{
    return name && std::wcscmp(name, tag) == 0;
}
} // namespace

bool CGUIEnvironment::saveGUI(const c8* filename, IGUIElement* start)
{
    if (!FileSystem || !filename) return false;
    io::IWriteFile* file = FileSystem->createAndWriteFile(filename, false);
    if (!file) return false;
    const bool saved = saveGUI(file, start);
    file->drop();
    return saved;
}

bool CGUIEnvironment::saveGUI(io::IWriteFile* file, IGUIElement* start)
{
    if (!file || !FileSystem) return false;
    io::IXMLWriter* writer = FileSystem->createXMLWriter(file);
    if (!writer) return false;
    writer->writeXMLHeader();
    writeGUIElement(writer, start ? start : this);
    writer->drop();
    return true;
}

void CGUIEnvironment::writeGUIElement(io::IXMLWriter* writer, IGUIElement* node)
{
    if (!writer || !node) return;

    io::IAttributes* attributes = FileSystem->createEmptyAttributes(Driver);
    node->serializeAttributes(attributes, nullptr);
    // An element with nothing to say leaves no tag of its own; its children take its place.
    const bool written = attributes->getAttributeCount() != 0;
    const wchar_t* tag = node == this ? GUITag : ElementTag;
    if (written)
    {
        if (node == this)
            writer->writeElement(GUITag, false);
        else
        {
            const core::stringw type = io::attr::widen(core::stringc(node->getTypeName()));
            writer->writeElement(ElementTag, false, TypeAttribute, type.c_str());
        }
        writer->writeLineBreak();
        writer->writeLineBreak();
        io::CXMLAttributesWriter(writer, true).write(attributes);
        writer->writeLineBreak();
    }

    for (IGUIElement* child : node->getChildren())
        if (!child->isSubElement()) writeGUIElement(writer, child);

    if (written)
    {
        writer->writeClosingTag(tag);
        writer->writeLineBreak();
        writer->writeLineBreak();
    }
    attributes->drop();
}

bool CGUIEnvironment::loadGUI(const c8* filename, IGUIElement* parent)
{
    io::IReadFile* file = FileSystem && filename ? FileSystem->createAndOpenFile(filename) : nullptr;
    if (!file)
    {
        os::Printer::log("Unable to open gui file", filename ? filename : "", ELL_ERROR);
        return false;
    }
    const bool loaded = loadGUI(file, parent);
    file->drop();
    return loaded;
}

bool CGUIEnvironment::loadGUI(io::IReadFile* file, IGUIElement* parent)
{
    if (!file || !FileSystem)
    {
        os::Printer::log("Unable to open GUI file", ELL_ERROR);
        return false;
    }
    io::IXMLReader* reader = FileSystem->createXMLReader(file);
    if (!reader)
    {
        os::Printer::log("GUI is not a valid XML file", file->getFileName(), ELL_ERROR);
        return false;
    }
    GUIFileDepth = 0;
    GUIFileCut = false;
    while (reader->read())
        readGUIElement(reader, parent);
    // What was read whole stays loaded; a file that ends part-way is still a failed load.
    const bool whole = !GUIFileCut && !reader->isCutShort();
    reader->drop();
    if (!whole)
        os::Printer::log("GUI file is cut short; the elements read whole are kept", file->getFileName(),
                         ELL_ERROR);
    return whole;
}

void CGUIEnvironment::readGUIElement(io::IXMLReader* reader, IGUIElement* parent)
{
    if (!reader) return;
    const io::EXML_NODE kind = reader->getNodeType();
    if (kind == io::EXN_NONE || kind == io::EXN_ELEMENT_END || kind == io::EXN_UNKNOWN) return;

    IGUIElement* node = nullptr;
    const bool isElement = kind == io::EXN_ELEMENT;
    if (isElement && !parent && is(reader->getNodeName(), GUITag))
        node = this;
    else if (isElement && is(reader->getNodeName(), ElementTag))
    {
        const core::stringc typeName = io::attr::narrow(reader->getAttributeValueSafe(TypeAttribute));
        node = addGUIElement(typeName.c_str(), parent ? parent : this);
        if (!node)
            os::Printer::log("Could not create GUI element of unknown type", typeName.c_str(),
                             ELL_INFORMATION);
    }

    // Only a start tag has content (an empty one's end is the next item); reading on from a text or a
    // comment would take its following siblings as its children. Elements nested too deeply are read
    // past here, counted instead of recursed into, so that no depth of nesting costs more stack.
    if (!isElement) return;

    ++GUIFileDepth;
    bool ended = false;
    u32 skippedOpen = 0;
    while (reader->read())
    {
        const io::EXML_NODE inner = reader->getNodeType();
        const wchar_t* name = reader->getNodeName();
        if (inner == io::EXN_ELEMENT_END && (is(name, ElementTag) || is(name, GUITag)))
        {
            if (skippedOpen > 0)
            {
                --skippedOpen;
                continue;
            }
            ended = true;
            break;
        }
        if (inner != io::EXN_ELEMENT) continue;
        if (is(name, AttributesTag))
        {
            io::IAttributes* attributes = FileSystem->createEmptyAttributes(Driver);
            io::CXMLAttributesReader(reader, true).read(attributes);
            // A set cut off by the end of the file lacks its later attributes, which would read as zero,
            // empty or false: the element keeps what it was made with instead.
            const bool whole = reader->getNodeType() == io::EXN_ELEMENT_END &&
                               is(reader->getNodeName(), AttributesTag) && !reader->isCutShort();
            if (node && whole && skippedOpen == 0) node->deserializeAttributes(attributes, nullptr);
            if (!whole) GUIFileCut = true;
            attributes->drop();
        }
        else if ((is(name, ElementTag) || is(name, GUITag)) && GUIFileDepth < MaxGUIFileDepth)
            readGUIElement(reader, node);
        else if (is(name, ElementTag) || is(name, GUITag))
        {
            if (skippedOpen == 0)
                os::Printer::log("GUI file nests elements too deeply; the deeper ones are skipped",
                                 ELL_WARNING);
            ++skippedOpen;
        }
        else
            os::Printer::log("Found unknown element in ostrel GUI file", io::attr::narrow(name).c_str(),
                             ELL_INFORMATION);
    }
    if (!ended) GUIFileCut = true;
    --GUIFileDepth;
}
} // namespace gui
} // namespace ostrel
