// The slim XML reader and the feed records.
#include "Xml/SlimXml.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
bool load(slim::XmlDocument& doc, const std::string& text)
{
    return doc.loadFromMemory(text.data(), text.size());
}

TEST(SlimXml, AFeedMapsOntoChannelsAndItems)
{
    slim::XmlDocument doc;
    ASSERT_TRUE(load(doc, "<?xml version=\"1.0\"?><rss><channel><title>T</title><item><link>L</link></item>"
                          "</channel></rss>"));
    const slim::XmlNode* top = doc.findChild("rss");
    ASSERT_NE(top, nullptr);
    rss feed;
    feed.read(top);
    ASSERT_EQ(feed.channels.size(), 1u);
    EXPECT_EQ(feed.channels.front().title, "T");
    ASSERT_EQ(feed.channels.front().items.size(), 1u);
    EXPECT_EQ(feed.channels.front().items.front().link, "L");
    EXPECT_EQ(feed.channels.front().items.front().title, "");
}

TEST(SlimXml, ElementsAttributesCommentsAndValues)
{
    slim::XmlDocument doc;
    ASSERT_TRUE(load(doc, "<a>text <b x=\"1\" y=\"two words\"/><c>&amp;</c> tail<!-- note --></a>"));
    const slim::XmlNode* a = doc.findChild("a");
    ASSERT_NE(a, nullptr);
    // An element with children has no value; the text around them is dropped.
    EXPECT_EQ(a->getString(), "");
    ASSERT_EQ(a->getChildren().size(), 3u);
    const slim::XmlNode* b = a->findChild("b");
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->hasChild());
    ASSERT_EQ(b->getAttributes().size(), 2u);
    EXPECT_EQ(b->findAttribute("y")->getString(), "two words");
    // The self-closed element's next element is its sibling, and entities stay as written.
    EXPECT_EQ(a->findChild("c")->getString(), "&amp;");
    const slim::XmlNode* comment = a->getChildren().back();
    EXPECT_EQ(comment->getType(), slim::COMMENT);
    EXPECT_EQ(comment->getString(), " note ");
    slim::NodeIterator it;
    int count = 0;
    for (const slim::XmlNode* n = doc.findFirstChild("a", it); n; n = doc.findNextChild("a", it))
        ++count;
    EXPECT_EQ(count, 1);
}

TEST(SlimXml, MalformedTextsAreRefused)
{
    std::string nested;
    for (int i = 0; i < 300; ++i)
        nested += "<n>";
    const char* cases[] = {
        "ab",              // too short
        "\xFE\xFF<a></a>", // byte-order marks
        "\xFF\xFE<a></a>",
        "\xEF\xBB\xBF<a></a>",
        "</a>",        // a close label with nothing open
        "<a><!x></a>", // a comment label under 5 characters
        "<a><b></b>",  // left open
    };
    for (const char* c : cases)
    {
        slim::XmlDocument doc;
        EXPECT_FALSE(load(doc, c)) << c;
    }
    slim::XmlDocument doc;
    // Nesting beyond the limit is refused (the nodes free their subtrees recursively).
    EXPECT_FALSE(load(doc, nested));
    // A '<' without '>' ends the text; what came before stands.
    EXPECT_TRUE(load(doc, "<a>v</a><b"));
    EXPECT_EQ(doc.findChild("a")->getString(), "v");
    EXPECT_EQ(doc.findChild("b"), nullptr);
    // Loading again clears the document.
    EXPECT_FALSE(load(doc, "x"));
    EXPECT_FALSE(doc.hasChild());
}
} // namespace
