// The attribute set's XML reader over arbitrary bytes: the set is filled from the document's first element,
// then every attribute of every group is read back in each of its forms and the set is written out again.
#include "ostrel/io/CAttributes.h"
#include "ostrel/io/CXMLAttributes.h"
#include "ostrel/io/CXMLWriter.h"
#include "MemoryInput.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/io/IXMLReader.h"
#include <cstdint>
#include <vector>

using namespace ostrel;

namespace
{
void readBack(io::IAttributes* set)
{
    for (s32 i = 0; i < set->getAttributeCount(); ++i)
    {
        const char* name = set->getAttributeName(i);
        (void)set->getAttributeType(i);
        (void)set->getAttributeTypeString(i);
        (void)set->getString(i);
        (void)set->getStringW(i);
        (void)set->getInt(i);
        (void)set->getFloat(i);
        if (name) (void)set->findAttribute(name);
    }
    const s32 groups = set->getGroupsCount();
    for (s32 g = 0; g < groups && g < 64; ++g)
    {
        set->push(g);
        readBack(set);
        set->pop();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (256u << 10)) return 0;
    fuzz::MemoryInput input(data, size, "fuzz.xml");
    io::IReadFile* file = input.file();
    if (!file) return 0;
    io::IXMLReader* xml = io::createIXMLReader(file);
    if (!xml) return 0;
    // Stand on the first element, as the engine's readers do before handing the reader over.
    int nodes = 0;
    while (xml->read() && xml->getNodeType() != io::EXN_ELEMENT && ++nodes < 100000)
    {
    }
    io::CAttributes* set = new io::CAttributes();
    io::CXMLAttributesReader reader(xml, false);
    reader.read(set);
    readBack(set);
    io::CXMLWriter* out = new io::CXMLWriter(nullptr);
    io::CXMLAttributesWriter writer(out, true);
    writer.write(set);
    out->drop();
    set->drop();
    xml->drop();
    return 0;
}
