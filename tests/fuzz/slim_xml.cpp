// The slim XML reader and the feed mapping: any text parses or is refused, nesting stays bounded.
#include "Xml/SlimXml.h"

#include <cstdint>

namespace
{
int depthOf(const slim::XmlNode* node)
{
    int deepest = 0;
    for (const slim::XmlNode* child : node->getChildren())
    {
        const int d = depthOf(child) + 1;
        if (d > deepest) deepest = d;
    }
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000) return 0;
    slim::XmlDocument doc;
    doc.loadFromMemory(reinterpret_cast<const char*>(data), size);
    if (depthOf(&doc) > slim::XmlDocument::kMaxDepth + 1) __builtin_trap();
    if (const slim::XmlNode* top = doc.findChild("rss"))
    {
        rss feed;
        feed.read(top);
    }
    return 0;
}
