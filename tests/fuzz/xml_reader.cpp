// The XML readers over arbitrary bytes, both the wide reader and the narrow (UTF-8) one: every node, its
// name, data and attributes are read, by index and by name.
#include "MemoryInput.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IXMLReader.h"
#include <cstdint>
#include <cwchar>
#include <vector>

using namespace ostrel;

namespace
{
template <class Reader, class Char> void walk(Reader* reader, const Char* probe)
{
    if (!reader) return;
    // Each read consumes input, but a bound keeps a reader that stopped advancing from hanging the run.
    for (int nodes = 0; nodes < 100000 && reader->read(); ++nodes)
    {
        (void)reader->getNodeType();
        (void)reader->getNodeName();
        (void)reader->getNodeData();
        (void)reader->isEmptyElement();
        const int count = reader->getAttributeCount();
        for (int i = -1; i <= count; ++i)
        {
            (void)reader->getAttributeName(i);
            (void)reader->getAttributeValue(i);
            (void)reader->getAttributeValueAsInt(i);
            (void)reader->getAttributeValueAsFloat(i);
        }
        (void)reader->getAttributeValue(probe);
        (void)reader->getAttributeValueSafe(probe);
        (void)reader->getAttributeValueAsInt(probe);
        (void)reader->getAttributeValueAsFloat(probe);
    }
    (void)reader->getSourceFormat();
    (void)reader->getParserFormat();
    reader->drop();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (256u << 10)) return 0;
    fuzz::MemoryInput input(data, size, "fuzz.xml");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    walk(io::createIXMLReader(file), L"name");
    file->seek(0);
    walk(io::createIXMLReaderUTF8(file), "name");
    return 0;
}
