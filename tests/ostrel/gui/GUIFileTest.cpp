// GUI description files and the default element factory: every element type written and read back,
// sub-elements left out, unknown types and elements logged, where loaded elements go, and the factory's
// names.
#include "GUIFixture.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIWindow.h"
#include "ostrel/gui/IGUIElementFactory.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IReadFile.h"
#include <cstring>
#include <map>

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class GUIFile : public gui_test::GUIFixture
{
protected:
    // Every attribute as "name=value", one a line, with the group structure left aside.
    std::string attributesOf(IGUIElement* e)
    {
        io::IAttributes* set = env->getFileSystem()->createEmptyAttributes(env->getVideoDriver());
        e->serializeAttributes(set, nullptr);
        std::string out;
        for (s32 i = 0; i < set->getAttributeCount(); ++i)
        {
            out += set->getAttributeName(i);
            out += "=";
            const core::stringw v = set->getStringW(i);
            for (u32 c = 0; c < v.size(); ++c)
                out += static_cast<char>(v[c] < 128 ? v[c] : '?');
            out += "\n";
        }
        set->drop();
        return out;
    }
    // The elements under the root that a file could hold (tool tips and sub-elements aside).
    std::vector<IGUIElement*> topLevel()
    {
        std::vector<IGUIElement*> out;
        for (IGUIElement* e : env->getRootGUIElement()->getChildren())
            if (!e->isSubElement()) out.push_back(e);
        return out;
    }
    bool load(const std::string& xml, IGUIElement* parent = nullptr)
    {
        writeText("in.xml", xml);
        return env->loadGUI(dir.file("in.xml").c_str(), parent);
    }
    static size_t count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // The file as narrow text: the writer stores 32-bit characters.
    std::string narrowFile(const std::string& name)
    {
        const std::vector<unsigned char> bytes = tessim_test::readAll(dir.file(name));
        std::string out;
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            out += static_cast<char>(bytes[i]);
        return out;
    }
};

TEST_F(GUIFile, EveryTypeTheFactoryMakesComesBackWithItsAttributes)
{
    IGUIElementFactory* factory = env->getDefaultGUIElementFactory();
    ASSERT_EQ(factory->getCreatableGUIElementTypeCount(), 22);
    for (s32 i = 0; i < 22; ++i)
    {
        const char* name = factory->getCreateableGUIElementTypeName(i);
        SCOPED_TRACE(name);
        env->clear();
        IGUIElement* made = env->addGUIElement(name);
        // A modal screen has no attributes, so it leaves no node of its own: what it holds is written
        // in its place and comes back under the root.
        const bool leavesNoNode = i == EGUIET_MODAL_SCREEN;
        IGUIElement* held = leavesNoNode ? env->addButton(core::rect<s32>(1, 2, 3, 4), made, 99) : nullptr;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getType(), static_cast<EGUI_ELEMENT_TYPE>(i));
        EXPECT_STREQ(made->getTypeName(), name);
        const bool dialog = i == EGUIET_FILE_OPEN_DIALOG || i == EGUIET_COLOR_SELECT_DIALOG;
        if (dialog)
        {
            EXPECT_EQ(made->getParent()->getType(), EGUIET_MODAL_SCREEN);
        }
        made->setID(700 + i);
        made->setName("named");
        made->setText(L"some text");
        made->setToolTipText(L"a tip");
        const std::string before = attributesOf(made);

        ASSERT_TRUE(env->saveGUI(dir.file("all.xml").c_str()));
        env->clear();
        ASSERT_TRUE(topLevel().empty());
        ASSERT_TRUE(env->loadGUI(dir.file("all.xml").c_str()));
        const std::vector<IGUIElement*> loaded = topLevel();
        ASSERT_EQ(loaded.size(), 1u) << narrowFile("all.xml");
        if (held)
        {
            EXPECT_EQ(loaded[0]->getID(), 99);
            EXPECT_EQ(loaded[0]->getType(), EGUIET_BUTTON);
            continue;
        }
        // The factory makes the two dialogs modal: each comes back inside a modal screen of its own.
        IGUIElement* back = loaded[0];
        if (dialog)
        {
            ASSERT_EQ(back->getType(), EGUIET_MODAL_SCREEN);
            ASSERT_EQ(back->getChildren().size(), 1u);
            back = back->getChildren().front();
        }
        EXPECT_EQ(back->getType(), static_cast<EGUI_ELEMENT_TYPE>(i));
        EXPECT_EQ(attributesOf(back), before);
    }
}

TEST_F(GUIFile, AButtonUnderAWindowKeepsItsPlaceAndTheSkinComesBack)
{
    IGUIWindow* window = env->addWindow(core::rect<s32>(10, 20, 210, 220), false, L"Window");
    IGUIButton* button = env->addButton(core::rect<s32>(5, 30, 85, 60), window, 12, L"Go", L"Start it");
    button->setVisible(false);
    button->setTabOrder(3);
    env->getSkin()->setSize(EGDS_BUTTON_WIDTH, 123);
    ASSERT_TRUE(env->saveGUI(dir.file("w.xml").c_str()));

    // The file begins with the byte-order mark of 32-bit characters and the declaration.
    const std::vector<unsigned char> bytes = tessim_test::readAll(dir.file("w.xml"));
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[3], 0x00);
    EXPECT_NE(narrowFile("w.xml").find("<?xml version=\"1.0\""), std::string::npos);

    env->clear();
    env->getSkin()->setSize(EGDS_BUTTON_WIDTH, 80);
    ASSERT_TRUE(env->loadGUI(dir.file("w.xml").c_str()));
    EXPECT_EQ(env->getSkin()->getSize(EGDS_BUTTON_WIDTH), 123);
    IGUIElement* back = env->getElementById(12);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getType(), EGUIET_BUTTON);
    EXPECT_EQ(back->getParent()->getType(), EGUIET_WINDOW);
    EXPECT_STREQ(back->getText(), L"Go");
    EXPECT_EQ(back->getRelativeRect(), core::rect<s32>(5, 30, 85, 60));
    EXPECT_FALSE(back->isVisible());
    EXPECT_EQ(back->getTabOrder(), 3);
}

TEST_F(GUIFile, SubElementsAndWhatIsBelowThemAreLeftOut)
{
    IGUIWindow* window = env->addWindow(core::rect<s32>(10, 20, 210, 220), false, L"W", nullptr, 1);
    IGUIButton* inner = env->addButton(core::rect<s32>(5, 30, 85, 60), window, 2);
    inner->setSubElement(true);
    env->addButton(core::rect<s32>(1, 1, 20, 20), inner, 3);
    env->addButton(core::rect<s32>(5, 70, 85, 90), window, 4);
    ASSERT_TRUE(env->saveGUI(dir.file("s.xml").c_str()));
    const std::string text = narrowFile("s.xml");
    // The window and the one plain button; the window's own close buttons are sub-elements too.
    EXPECT_EQ(count(text, "<element "), 2u) << text;
    env->clear();
    ASSERT_TRUE(env->loadGUI(dir.file("s.xml").c_str()));
    EXPECT_NE(env->getElementById(1), nullptr);
    EXPECT_NE(env->getElementById(4), nullptr);
    EXPECT_EQ(env->getElementById(2), nullptr);
    EXPECT_EQ(env->getElementById(3), nullptr);
}

TEST_F(GUIFile, WhereLoadedElementsGo)
{
    IGUIWindow* holder = env->addWindow(core::rect<s32>(0, 0, 300, 300), false, nullptr, nullptr, 50);
    const std::string button = "<element type=\"button\"><attributes><int name=\"Id\" value=\"%\"/>"
                               "</attributes></element>";
    auto withId = [&](const char* id)
    {
        std::string b = button;
        b.replace(b.find('%'), 1, id);
        return b;
    };
    const int width = env->getSkin()->getSize(EGDS_BUTTON_WIDTH);
    struct Case
    {
        std::string xml;
        bool parentGiven;
        const char* id;
        bool underHolder;
    } cases[] = {
        {withId("60"), true, "60", true},
        {withId("61"), false, "61", false},
        {"<ostrel_gui>" + withId("62") + "</ostrel_gui>", false, "62", false},
        // Wrapped in the root's tag with a parent given: under the root, and the skin is left alone.
        {"<ostrel_gui><attributes><enum name=\"Skin\" value=\"windowsClassic\"/>"
         "<int name=\"ButtonWidth\" value=\"999\"/></attributes>" +
             withId("63") + "</ostrel_gui>",
         true, "63", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        ASSERT_TRUE(load(c.xml, c.parentGiven ? holder : nullptr));
        IGUIElement* e = env->getElementById(std::atoi(c.id));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getParent(),
                  c.underHolder ? static_cast<IGUIElement*>(holder) : env->getRootGUIElement());
    }
    EXPECT_EQ(env->getSkin()->getSize(EGDS_BUTTON_WIDTH), width);
}

TEST_F(GUIFile, BadDescriptionsLoadWhatTheyCanWithALog)
{
    struct Case
    {
        const char* xml;
        const char* logged;
        std::vector<s32> made;
        bool whole = true;
    } cases[] = {
        // Names compare exactly: the element of "Button" is not made, yet what it holds is, under the root.
        {"<ostrel_gui><element type=\"Button\"><attributes><int name=\"Id\" value=\"1\"/></attributes>"
         "<element type=\"checkBox\"><attributes><int name=\"Id\" value=\"2\"/></attributes></element>"
         "</element></ostrel_gui>",
         "Could not create GUI element of unknown type",
         {2}},
        {"<ostrel_gui><gadget/><element type=\"button\"><attributes><int name=\"Id\" value=\"3\"/>"
         "</attributes></element></ostrel_gui>",
         "Found unknown element in ostrel GUI file",
         {3}},
        // Attributes of the wrong kind or value are read as the attribute set reads them.
        {"<element type=\"button\"><attributes><int name=\"Id\" value=\"4\"/><rect name=\"Rect\" "
         "value=\"x\"/>"
         "<bool name=\"Visible\" value=\"maybe\"/><float name=\"Caption\" value=\"1e99999\"/></attributes>"
         "</element>",
         nullptr,
         {4}},
        // Cut off part-way: what was made so far stays, and the load fails.
        {"<ostrel_gui><element type=\"button\"><attributes><int name=\"Id\" value=\"5\"/></attributes>"
         "<element type=\"editBox\"><attributes><int name=\"Id\" value=\"6\"/><int name=\"Tab",
         "GUI file is cut short",
         {5},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        env->clear();
        log.messages.clear();
        EXPECT_EQ(load(c.xml), c.whole);
        if (c.logged)
        {
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        }
        for (s32 id : c.made)
        {
            IGUIElement* e = env->getElementById(id);
            ASSERT_NE(e, nullptr) << id << log.text();
            EXPECT_EQ(e->getParent(), env->getRootGUIElement()) << id;
        }
        EXPECT_EQ(env->getElementById(1), nullptr);
    }
}

TEST_F(GUIFile, AFileCutInsideAQuotedValueKeepsWhatWasReadWholeAndFails)
{
    IGUIWindow* window = env->addWindow(core::rect<s32>(10, 20, 210, 220), false, L"Window", nullptr, 1);
    env->addButton(core::rect<s32>(5, 30, 85, 60), window, 2, L"Go", L"Start it");
    env->addEditBox(L"typed", core::rect<s32>(220, 20, 300, 40), true, nullptr, 3);
    std::map<s32, std::string> whole;
    for (s32 id : {1, 2, 3})
        whole[id] = attributesOf(env->getElementById(id, nullptr));
    ASSERT_TRUE(env->saveGUI(dir.file("full.xml").c_str()));
    const std::vector<unsigned char> bytes = tessim_test::readAll(dir.file("full.xml"));
    const std::string text = narrowFile("full.xml");

    // Where each element's attributes end: an element whose block was read whole must come back whole.
    std::map<s32, size_t> blockEnd;
    for (s32 id : {1, 2, 3})
    {
        const size_t at = text.find("name=\"Id\" value=\"" + std::to_string(id) + "\"");
        ASSERT_NE(at, std::string::npos);
        blockEnd[id] = text.find("</attributes>", at) + std::strlen("</attributes>");
    }
    // Every cut just inside an opening quote.
    int cuts = 0;
    for (size_t quote = text.find('"'); quote != std::string::npos; quote = text.find('"', quote + 1))
    {
        const size_t prefix = text.rfind('=', quote);
        if (prefix == std::string::npos || prefix + 1 != quote) continue;
        const size_t cut = quote + 1;
        {
            SCOPED_TRACE(text.substr(0, cut));
            ++cuts;
            tessim_test::writeAll(dir.file("cut.xml"), bytes.data(), cut * 4);
            env->clear();
            log.messages.clear();
            EXPECT_FALSE(env->loadGUI(dir.file("cut.xml").c_str()));
            EXPECT_TRUE(log.contains("GUI file is cut short")) << log.text();
            for (const auto& block : blockEnd)
            {
                if (block.second > cut) continue;
                IGUIElement* e = env->getElementById(block.first, nullptr);
                ASSERT_NE(e, nullptr) << block.first;
                EXPECT_EQ(attributesOf(e), whole[block.first]) << block.first;
            }
            // An element whose attributes were cut is left as the factory made it, not half read.
            for (IGUIElement* e : topLevel())
                EXPECT_TRUE(e->isVisible());
        }
    }
    EXPECT_GT(cuts, 20);
}

TEST_F(GUIFile, DeepNestingIsReadPastWithoutExhaustingTheStack)
{
    // Deep enough that a reader frame per level would overflow the stack.
    const int levels = 100000;
    std::string xml = "<ostrel_gui>";
    for (int i = 0; i < levels; ++i)
        xml += "<element type=\"tab\"><attributes><string name=\"Caption\" value=\"" + std::to_string(i) +
               "\"/></attributes>";
    for (int i = 0; i < levels; ++i)
        xml += "</element>";
    xml += "<element type=\"button\" />";
    xml += "</ostrel_gui>";
    ASSERT_TRUE(load(xml));
    EXPECT_TRUE(log.contains("nests elements too deeply")) << log.text();
    int depth = 0;
    IGUIElement* deepest = nullptr;
    for (IGUIElement* e = topLevel().empty() ? nullptr : topLevel()[0]; e;
         e = e->getChildren().empty() ? nullptr : e->getChildren().front())
    {
        ++depth;
        deepest = e;
    }
    EXPECT_GT(depth, 100);
    EXPECT_LE(depth, 256);
    // The skipped levels' attributes go to no element that was made.
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(std::wstring(deepest->getText()), std::to_wstring(depth - 1));
    // What follows the deep run is read as before.
    EXPECT_EQ(topLevel().size(), 2u);
}

TEST_F(GUIFile, FilesThatCannotBeOpenedOrReadFail)
{
    EXPECT_FALSE(env->loadGUI(dir.file("absent.xml").c_str()));
    EXPECT_TRUE(log.contains("Unable to open gui file"));
    EXPECT_FALSE(env->loadGUI(static_cast<io::IReadFile*>(nullptr)));
    EXPECT_TRUE(log.contains("Unable to open GUI file"));
    EXPECT_FALSE(env->saveGUI(dir.file("no/such/folder/x.xml").c_str()));
    EXPECT_FALSE(env->saveGUI(static_cast<io::IWriteFile*>(nullptr)));
}

TEST_F(GUIFile, TheDefaultFactoryNamesAndTypes)
{
    IGUIElementFactory* factory = env->getDefaultGUIElementFactory();
    EXPECT_EQ(factory->addGUIElement("Button"), nullptr);
    EXPECT_EQ(factory->addGUIElement(static_cast<const c8*>(nullptr)), nullptr);
    EXPECT_EQ(factory->getCreateableGUIElementType(40), EGUIET_ROOT);
    EXPECT_EQ(factory->getCreateableGUIElementType(-1), EGUIET_ROOT);
    EXPECT_EQ(factory->getCreateableGUIElementType(21), EGUIET_WINDOW);
    EXPECT_EQ(factory->getCreateableGUIElementTypeName(22), nullptr);
    EXPECT_STREQ(factory->getCreateableGUIElementTypeName(EGUIET_TABLE), "table");
    EXPECT_EQ(factory->getCreateableGUIElementTypeName(EGUIET_ROOT), nullptr);
}
} // namespace
