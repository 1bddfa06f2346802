#pragma once
// A small in-memory XML reader for the service's advertisement feed: elements with double-quoted attributes,
// text content of leaf elements, comments, and a skipped declaration. Entities are not decoded; there is no
// CDATA, no namespaces and only single-byte text.
#include <list>
#include <string>

namespace slim
{
enum NodeType
{
    DOCUMENT = 0,
    ELEMENT = 1,
    COMMENT = 2,
};

class XmlBase
{
public:
    const std::string& getName() const { return m_name; }
    const std::string& getString() const { return m_value; }
    void setName(const std::string& name) { m_name = name; }
    void setString(const std::string& value) { m_value = value; }

protected:
    std::string m_name;
    std::string m_value;
};

class XmlAttribute : public XmlBase
{
};

class XmlNode;
typedef std::list<XmlAttribute*> AttributeList;
typedef std::list<XmlNode*> NodeList;
typedef NodeList::const_iterator NodeIterator;

class XmlNode : public XmlBase
{
public:
    XmlNode(NodeType type, XmlNode* parent) : m_type(type), m_parent(parent) {}
    virtual ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    NodeType getType() const { return m_type; }
    XmlNode* getParent() const { return m_parent; }
    const NodeList& getChildren() const { return m_children; }
    const AttributeList& getAttributes() const { return m_attributes; }
    bool hasChild() const { return !m_children.empty(); }
    const XmlAttribute* findAttribute(const char* name) const;

    XmlNode* findChild(const char* name) const;
    XmlNode* findFirstChild(const char* name, NodeIterator& iter) const;
    XmlNode* findNextChild(const char* name, NodeIterator& iter) const;
    // Element and comment children only; null for any other type.
    XmlNode* addChild(const char* name = nullptr, NodeType type = ELEMENT);
    XmlAttribute* addAttribute(const char* name, const char* value);
    void clearChild();
    void clearAttribute();

private:
    NodeType m_type;
    XmlNode* m_parent;
    AttributeList m_attributes;
    NodeList m_children;
};

class XmlDocument : public XmlNode
{
public:
    static const int kMaxDepth = 256;

    XmlDocument() : XmlNode(DOCUMENT, nullptr) {}
    // Clears the document; false for a text of 2 bytes or less or one that starts with a byte-order mark.
    bool loadFromMemory(const char* text, unsigned long length);
    // Builds the tree; false for a close label with nothing open, a comment label shorter than 5 characters
    // elements left open, or elements nested deeper than kMaxDepth. What was built before a failure stays in
    // the document.
    bool parse(const char* text, unsigned long length);
};
} // namespace slim

// The feed records.
struct item
{
    std::string title, description, link, attachment_id, fileType, fileSize, width, height, times;
    void read(const slim::XmlNode* node);
};

struct channel
{
    std::string title, link, description;
    std::list<item> items;
    void read(const slim::XmlNode* node);
};

struct rss
{
    std::list<channel> channels;
    void read(const slim::XmlNode* node);
};
