/*
 * Builds a tree of XML nodes from a text in memory and copies feed records out of it.
 * loadFromMemory clears the tree, refuses a byte-order mark and hands over to parse. parse finds
 * each label between '<' and '>' with findLabel, turns each opening label into an element through
 * readElement, and moves a current-node pointer down and back up. Each node owns its children and
 * attributes. The rss, channel and item read methods need a tree that parse has already built.
 */
#include "Xml/SlimXml.h"

#include <cassert>
#include <cstring>

namespace slim
{
XmlNode::~XmlNode()
{
    // Each child's own destructor clears its children in turn, so the whole subtree is freed depth
    // first.
    clearChild();
    clearAttribute();
}

const XmlAttribute* XmlNode::findAttribute(const char* name) const
{
    // The comparison is exact and case-sensitive, and the first match in insertion order wins.
    for (const XmlAttribute* a : m_attributes)
        if (a->getName() == name) return a;
    return nullptr;
}

XmlNode* XmlNode::findChild(const char* name) const
{
    NodeIterator iter;
    return findFirstChild(name, iter);
}

XmlNode* XmlNode::findFirstChild(const char* name, NodeIterator& iter) const
{
    iter = m_children.begin();
    return findNextChild(name, iter);
}

XmlNode* XmlNode::findNextChild(const char* name, NodeIterator& iter) const
{
    assert(name);
    while (iter != m_children.end())
    {
        // The iterator moves past the match before returning, so the next call resumes after it
        // instead of finding the same child again.
        XmlNode* child = *iter++;
        if (child->getName() == name) return child;
    }
    return nullptr;
}

XmlNode* XmlNode::addChild(const char* name, NodeType type)
{
    // DOCUMENT children are refused. The child records this node as its parent, which parse relies
    // on to climb back up.
    if (type != ELEMENT && type != COMMENT) return nullptr;
    XmlNode* child = new XmlNode(type, this);
    if (name) child->setName(name);
    m_children.push_back(child);
    return child;
}

XmlAttribute* XmlNode::addAttribute(const char* name, const char* value)
{
    XmlAttribute* a = new XmlAttribute;
    if (name) a->setName(name);
    if (value) a->setString(value);
    m_attributes.push_back(a);
    return a;
}

void XmlNode::clearChild()
{
    for (XmlNode* child : m_children)
        delete child;
    m_children.clear();
}

void XmlNode::clearAttribute()
{
    for (XmlAttribute* a : m_attributes)
        delete a;
    m_attributes.clear();
}

namespace
{
// The next label from `pos`: sets [begin, end) to the text inside '<' and '>' and `pos` past it.
bool findLabel(const char* text, size_t length, size_t& pos, size_t& open, size_t& begin, size_t& end)
{
    const void* lt = pos < length ? std::memchr(text + pos, '<', length - pos) : nullptr;
    if (!lt) return false;
    open = static_cast<size_t>(static_cast<const char*>(lt) - text);
    begin = open + 1;
    // A comment needs more than six characters after '<' and runs to the first "-->". For "<!-- hi
    // -->" the label is "!-- hi --", end points at '>' and pos lands just past it.
    if (length - begin > 6 && std::memcmp(text + begin, "!--", 3) == 0)
    {
        for (size_t i = begin + 3; i + 3 <= length; ++i)
            if (std::memcmp(text + i, "-->", 3) == 0)
            {
                end = i + 2;
                pos = i + 3;
                return true;
            }
        return false;
    }
    const void* gt = std::memchr(text + begin, '>', length - begin);
    if (!gt) return false;
    end = static_cast<size_t>(static_cast<const char*>(gt) - text);
    pos = end + 1;
    // An empty label "<>" counts as no label, which also ends parse's loop.
    return end > begin;
}

bool isNameEnd(char c)
{
    return c == ' ' || c == '/' || c == '>';
}

void readElement(XmlNode* node, const char* label, size_t length)
{
    size_t i = 0;
    // Only a space, '/' or '>' ends a name, so a tab or line break is taken as part of it.
    while (i < length && !isNameEnd(label[i]))
        ++i;
    node->setName(std::string(label, i));
    if (i >= length || label[i] != ' ') return;
    for (;;)
    {
        while (i < length && label[i] == ' ')
            ++i;
        const size_t nameStart = i;
        while (i < length && !isNameEnd(label[i]) && label[i] != '=')
            ++i;
        const std::string name(label + nameStart, i - nameStart);
        // The value is whatever lies between the next two double quotes: `src="a.png" w="5"` gives
        // src = a.png and w = 5. Single quotes are not read, and the loop ends when no further
        // quote is found.
        const void* q1 = i < length ? std::memchr(label + i, '"', length - i) : nullptr;
        if (!q1) return;
        const size_t valueStart = static_cast<size_t>(static_cast<const char*>(q1) - label) + 1;
        const void* q2 =
            valueStart < length ? std::memchr(label + valueStart, '"', length - valueStart) : nullptr;
        if (!q2) return;
        const size_t valueEnd = static_cast<size_t>(static_cast<const char*>(q2) - label);
        node->addAttribute(name.c_str(), std::string(label + valueStart, valueEnd - valueStart).c_str());
        i = valueEnd + 1;
    }
}
} // namespace

bool XmlDocument::loadFromMemory(const char* text, unsigned long length)
{
    clearChild();
    // Fewer than three bytes are refused before the mark test reads b[2].
    if (!text || length <= 2) return false;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    if ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE) ||
        (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF))
        return false;
    return parse(text, length);
}

bool XmlDocument::parse(const char* text, unsigned long length)
{
    XmlNode* current = this;
    int depth = 0;
    size_t pos = 0;
    size_t lastEnd = 0;
    size_t open = 0, begin = 0, end = 0;
    while (pos < length && findLabel(text, length, pos, open, begin, end))
    {
        const char* label = text + begin;
        const size_t n = end - begin;
        // Any close label ends the innermost open element, and its name is not read.
        if (label[0] == '/')
        {
            if (depth == 0) return false;
            // Only an element without children keeps text: the bytes from the end of the previous
            // label up to this '<'. For example "<t>Hi</t>" gives t the string "Hi", and
            // surrounding spaces are kept.
            if (!current->hasChild()) current->setString(std::string(text + lastEnd, open - lastEnd));
            current = current->getParent();
            --depth;
        }
        else if (label[0] == '?')
        {
        }
        else if (label[0] == '!')
        {
            // The text drops the "!--" and the last two characters, so "!-- hi --" (9 characters)
            // keeps " hi ". Other '!' labels are stored the same way.
            if (n < 5) return false;
            XmlNode* comment = current->addChild(nullptr, COMMENT);
            comment->setString(std::string(label + 3, n - 5));
        }
        else
        {
            XmlNode* element = current->addChild(nullptr, ELEMENT);
            readElement(element, label, n);
            // A label ending in '/' closes itself, so current stays where it is.
            if (label[n - 1] != '/')
            {
                // Nodes free their subtrees recursively: a deeper feed is refused rather than risk the stack.
                if (depth >= kMaxDepth) return false;
                current = element;
                ++depth;
            }
        }
        // Marks where the text after this label starts, for use by the next close label.
        lastEnd = pos;
    }
    return depth == 0;
}
} // namespace slim

namespace
{
void valueOf(const slim::XmlNode* node, const char* name, std::string& out)
{
    // A missing child leaves out unchanged, and only the first child of that name is read.
    if (const slim::XmlNode* child = node->findChild(name)) out = child->getString();
}
} // namespace

void item::read(const slim::XmlNode* node)
{
    assert(node);
    valueOf(node, "title", title);
    valueOf(node, "description", description);
    valueOf(node, "link", link);
    valueOf(node, "attachment_id", attachment_id);
    valueOf(node, "fileType", fileType);
    valueOf(node, "fileSize", fileSize);
    valueOf(node, "width", width);
    valueOf(node, "height", height);
    valueOf(node, "times", times);
}

void channel::read(const slim::XmlNode* node)
{
    assert(node);
    valueOf(node, "title", title);
    valueOf(node, "link", link);
    valueOf(node, "description", description);
    slim::NodeIterator iter;
    for (const slim::XmlNode* child = node->findFirstChild("item", iter); child;
         child = node->findNextChild("item", iter))
    {
        // Items are appended in document order without clearing the list first, so reading twice
        // doubles them.
        items.emplace_back();
        items.back().read(child);
    }
}

void rss::read(const slim::XmlNode* node)
{
    assert(node);
    slim::NodeIterator iter;
    for (const slim::XmlNode* child = node->findFirstChild("channel", iter); child;
         child = node->findNextChild("channel", iter))
    {
        channels.emplace_back();
        channels.back().read(child);
    }
}
