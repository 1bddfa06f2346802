// The GUI demo on the GL ES driver (Mesa): its scene after the scripted input, compared with
// tests/golden/gui_demo.png (every channel within 2; the renderer it was made with is in gui_demo.txt), with
// the line that shows the folder's path left out, as the path differs from run to run; and what its
// buttons, menu items and tool bar do, with the font the demo program uses, which draws the letters of the
// game's texts in every language.
// TESSIM_UPDATE_GOLDEN=1 writes a new one (look at it before committing it).
#include "GLGUIGoldenFixture.h"
#include "GUIDemo.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIContextMenu.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIFileOpenDialog.h"
#include "ostrel/gui/CGUIListBox.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/gui/IGUITable.h"
#include "ostrel/video/IVideoDriver.h"
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace ostrel;
using namespace ostrel::gui;
using video::SColor;

namespace
{
// A device on Mesa of the demo's screen size; the demo is built on it with the font each test names.
class GLGUIDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformOptions options;
        options.backend = platform::Backend::Headless;
        options.width = demo::CGUIDemo::Width;
        options.height = demo::CGUIDemo::Height;
        options.documentsDir = dir.path();
        std::string error;
        screen = platform::Platform::create(options, &error);
        ASSERT_TRUE(screen) << error;
        ASSERT_TRUE(view.initWithCoder(*screen));
        SCreationParameters params;
        params.WindowWidth = options.width;
        params.WindowHeight = options.height;
        device = createDeviceEx(params);
        ASSERT_NE(device, nullptr);
        os::Timer::setTime(10000);
        // Where the device leaves the working directory (its data folder when there is one).
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
    }
    void TearDown() override
    {
        scene.reset();
        // The demo gives the working directory back.
        char after[4096];
        ASSERT_NE(getcwd(after, sizeof after), nullptr);
        EXPECT_STREQ(after, here);
        if (device) device->drop();
    }
    void build(const std::string& font)
    {
        scene.reset(new demo::CGUIDemo(device));
        std::string error;
        ASSERT_TRUE(scene->build(font, dir.path(), &error)) << error;
    }
    // The demo program's font, which its build draws with our tools.
    static std::string wideFont()
    {
#ifdef OSTREL_DEMO_FONT
        return OSTREL_DEMO_FONT;
#else
        static tessim_test::TempDir fontDir;
        static const bool made = std::system((tessim_test::pythonCommand() + " '" + TESSIM_SOURCE_DIR +
                                              "/tools/demo_font.py' '" + TESSIM_SOURCE_DIR + "/assets' '" +
                                              fontDir.path() + "'")
                                                 .c_str()) == 0;
        EXPECT_TRUE(made);
        return fontDir.file("guifont.xml");
#endif
    }
    video::IImage* shot()
    {
        scene->drawFrame(false);
        return device->getVideoDriver()->createScreenShot();
    }
    void clickOn(IGUIElement* e)
    {
        ASSERT_NE(e, nullptr);
        scene->click(e->getAbsoluteRect().getCenter().X, e->getAbsoluteRect().getCenter().Y);
    }
    // Opens the menu bar's menu and clicks its item, as a user would.
    void choose(u32 menu, u32 item)
    {
        auto* bar = static_cast<CGUIContextMenu*>(scene->menuBar());
        const core::rect<s32> title = bar->getHRect(menu, bar->getAbsoluteRect());
        if (!bar->getSubMenu(menu)->isVisible()) scene->click(title.getCenter().X, title.getCenter().Y);
        auto* sub = static_cast<CGUIContextMenu*>(bar->getSubMenu(menu));
        ASSERT_TRUE(sub->isVisible());
        const core::rect<s32> r = sub->getHRect(item, sub->getAbsoluteRect());
        scene->click(r.getCenter().X, r.getCenter().Y);
    }
    IGUIElement* byId(s32 id)
    {
        return device->getGUIEnvironment()->getRootGUIElement()->getElementFromId(id, true);
    }
    std::wstring status() const { return scene->statusLine()->getText(); }

    tessim_test::RecordingLogger log;
    char here[4096] = {};
    tessim_test::TempDir dir;
    std::unique_ptr<platform::Platform> screen;
    OstrelGLView view;
    IDevice* device = nullptr;
    std::unique_ptr<demo::CGUIDemo> scene;
};
} // namespace

TEST_F(GLGUIDemo, TheScriptedSceneMatchesItsPicture)
{
    ASSERT_TRUE(gui_golden::writeMarkerFont(dir));
    build(dir.file("guifont.png"));
    scene->playScript();

    // What the script did, as the elements see it.
    EXPECT_EQ(scene->table()->getSelected(), 2);
    EXPECT_STREQ(scene->nameField()->getText(), L"Eve");
    EXPECT_EQ(std::wstring(scene->fileDialog()->getFileName()),
              std::wstring(L"/level2.txt")
                  .insert(0, std::wstring(dir.path().begin(), dir.path().end()) + L"/saves/levels"));
    EXPECT_EQ(device->getGUIEnvironment()->getFocus(), scene->menuBar());
    EXPECT_TRUE(scene->menuBar()->getSubMenu(0)->isVisible());
    EXPECT_FALSE(scene->menuBar()->getSubMenu(1)->isVisible());

    video::IImage* picture = shot();
    // The driver's material types come from the bundle's effects, found from the demo's own folder.
    EXPECT_TRUE(device->getVideoDriver()->getMaterialRendererManager().areBuiltInTypesBuilt());
    EXPECT_FALSE(log.contains("Could not read the default effects")) << log.text();
    // The path line of the file dialog.
    core::rect<s32> path;
    for (IGUIElement* child : scene->fileDialog()->getChildren())
        if (child->getType() == EGUIET_STATIC_TEXT) path = child->getAbsoluteRect();
    ASSERT_GT(path.getWidth(), 0);
    gui_golden::expectLikeReference(device, picture, "gui_demo", "gui_demo.txt",
                                    [&](s32 x, s32 y)
                                    { return path.isPointInside(core::position2d<s32>(x, y)); });
    picture->drop();
}

TEST_F(GLGUIDemo, ButtonsMenuItemsAndToolsDoWhatTheySay)
{
    build(wideFont());
    IGUITable* table = scene->table();
    IGUIEditBox* name = scene->nameField();
    const s32 rows = table->getRowCount();

    // Add: the typed name becomes a row and the field is emptied; with nothing typed, a note instead.
    clickOn(name);
    scene->type(L"Zoë 李");
    clickOn(byId(demo::CGUIDemo::AddButton));
    ASSERT_EQ(table->getRowCount(), rows + 1);
    EXPECT_STREQ(table->getCellText(static_cast<u32>(rows), 0), L"Zoë 李");
    EXPECT_STREQ(name->getText(), L"");
    clickOn(byId(demo::CGUIDemo::AddButton));
    EXPECT_EQ(table->getRowCount(), rows + 1);
    EXPECT_NE(status().find(L"Type a name"), std::wstring::npos)
        << std::string(status().begin(), status().end());

    // Save, on the tool bar: the list in UTF-8, a row a line.
    clickOn(byId(demo::CGUIDemo::ToolSave));
    std::ifstream saved(dir.file("saves/scores.txt"), std::ios::binary);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_EQ(text.str(), "Ada\t109\nBrook\t87\nCyan\t74\nDale\t61\nZo\xc3\xab \xe6\x9d\x8e\t0\n");

    // New empties the list; File > Open... and the tool bar's Open bring the dialog back once it is closed,
    // and the score list picked in it is read back.
    clickOn(byId(demo::CGUIDemo::ToolNew));
    EXPECT_EQ(table->getRowCount(), 0);
    for (bool fromMenu : {true, false})
    {
        SCOPED_TRACE(fromMenu);
        IGUIFileOpenDialog* dialog = scene->fileDialog();
        ASSERT_NE(dialog, nullptr);
        IGUIElement* cancel = nullptr;
        for (IGUIElement* child : dialog->getChildren())
            if (child->getType() == EGUIET_BUTTON && std::wstring(child->getText()) == L"Cancel")
                cancel = child;
        clickOn(cancel);
        EXPECT_EQ(scene->fileDialog(), nullptr);
        if (fromMenu)
            choose(0, 0);
        else
            clickOn(byId(demo::CGUIDemo::ToolOpen));
        ASSERT_NE(scene->fileDialog(), nullptr);
        EXPECT_TRUE(scene->fileDialog()->isVisible());
    }
    IGUIElement* files = nullptr;
    IGUIElement* ok = nullptr;
    for (IGUIElement* child : scene->fileDialog()->getChildren())
    {
        if (child->getType() == EGUIET_LIST_BOX) files = child;
        if (child->getType() == EGUIET_BUTTON && std::wstring(child->getText()) == L"OK") ok = child;
    }
    auto* list = static_cast<CGUIListBox*>(files);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(ok, nullptr);
    for (u32 i = 0; i < list->getItemCount(); ++i)
        if (std::wstring(list->getListItem(i)) == L"scores.txt")
        {
            const core::rect<s32> r = list->getAbsoluteRect();
            scene->click(r.UpperLeftCorner.X + 30, r.UpperLeftCorner.Y + 1 +
                                                       static_cast<s32>(i) * list->getItemHeight() +
                                                       list->getItemHeight() / 2);
        }
    clickOn(ok);
    EXPECT_EQ(scene->fileDialog(), nullptr);
    ASSERT_EQ(table->getRowCount(), 5);
    EXPECT_STREQ(table->getCellText(4, 0), L"Zoë 李");

    // Quit ends the program's frame loop.
    EXPECT_FALSE(scene->quitRequested());
    choose(0, 3);
    EXPECT_TRUE(scene->quitRequested());
}

TEST_F(GLGUIDemo, LettersBeyondASCIIAreDrawnOrRefusedVisibly)
{
    build(wideFont());
    IGUIEditBox* name = scene->nameField();
    clickOn(name);
    // Drawn: each letter of the game's texts' scripts (and ones a name may hold) typed into the field puts
    // ink there; the cursor is sent home before each picture so that only the letter differs.
    const core::rect<s32> field = name->getAbsoluteRect();
    auto home = [this]()
    {
        SEvent e;
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = 0x24;
        e.KeyInput.PressedDown = true;
        device->getGUIEnvironment()->postEventFromUser(e);
    };
    video::IImage* before = shot();
    ASSERT_NE(before, nullptr);
    const wchar_t* letters[] = {L"é", L"ß", L"Ł", L"日", L"ア", L"한", L"’"};
    for (size_t i = 0; i < sizeof letters / sizeof letters[0]; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(scene->canDraw(letters[i][0]));
        name->setText(L"");
        home();
        scene->type(letters[i]);
        EXPECT_STREQ(name->getText(), letters[i]);
        home();
        video::IImage* after = shot();
        ASSERT_NE(after, nullptr);
        int changed = 0;
        for (s32 y = field.UpperLeftCorner.Y; y < field.LowerRightCorner.Y; ++y)
            for (s32 x = field.UpperLeftCorner.X; x < field.LowerRightCorner.X; ++x)
                changed += before->getPixel(x, y) != after->getPixel(x, y);
        EXPECT_GT(changed, 3);
        after->drop();
    }
    before->drop();

    // Refused where the font has no glyph (Thai here), with a note saying so, rather than kept as a blank.
    name->setText(L"ab");
    EXPECT_FALSE(scene->canDraw(L'\u0E01'));
    scene->type(L"\u0E01");
    EXPECT_STREQ(name->getText(), L"ab");
    EXPECT_NE(status().find(L"U+0E01"), std::wstring::npos) << std::string(status().begin(), status().end());
}
