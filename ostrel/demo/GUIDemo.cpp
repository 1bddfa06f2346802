/*
 * Builds and runs the GUI demo scene. build makes a folder tree under the given folder and changes
 * into it, sets the font on the skin, creates the menu bar, tool bar, score window, status line
 * and file dialog, and only then registers the object as the user event receiver. onEvent turns
 * clicks, menu choices and the dialog's answer into ids for command, which calls the helpers that
 * change the table and report through say. Scores are stored as UTF-8 lines of name, tab and
 * score, written by saveScores and read back through readScoreList. click and type inject mouse
 * and text input into the environment, and playScript drives the scene with them.
 */
#include "GUIDemo.h"
#include "ostrel/SEvent.h"
#include "ostrel/core/utf8.h"
#include "ostrel/gui/CGUIListBox.h"
#include "ostrel/gui/CGUITable.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIContextMenu.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFileOpenDialog.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIListBox.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/gui/IGUITable.h"
#include "ostrel/gui/IGUIToolBar.h"
#include "ostrel/gui/IGUIWindow.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel
{
namespace demo
{
namespace
{
// A 16 x 16 tool icon: a flat square of the colour with a darker border.
boost::intrusive_ptr<video::ITexture> toolIcon(video::IVideoDriver* driver, const char* name,
                                               video::SColor colour)
{
    // The image is dropped once addTexture has been given it; only the returned texture is used
    // afterwards.
    video::CImage* image = new video::CImage(video::ECF_A8R8G8B8, core::dimension2d<s32>(16, 16));
    // The border halves each channel, so (90,170,90) gets a (45,85,45) border.
    const video::SColor border(255, colour.getRed() / 2, colour.getGreen() / 2, colour.getBlue() / 2);
    for (s32 y = 0; y < 16; ++y)
        for (s32 x = 0; x < 16; ++x)
            image->setPixel(x, y, x == 0 || y == 0 || x == 15 || y == 15 ? border : colour);
    boost::intrusive_ptr<video::ITexture> texture = driver->getTextureManager().addTexture(name, image, true);
    image->drop();
    return texture;
}

bool makeFolder(const std::string& path)
{
    // A folder that already exists counts as success, so build succeeds over a tree left from an
    // earlier run.
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool makeFile(const std::string& path, const char* text)
{
    std::ofstream out(path);
    out << text;
    // The stream tests false if opening or writing failed; the file is closed by the destructor
    // after this check.
    return static_cast<bool>(out);
}

// The score list file holds UTF-8 text: names may be typed in any script.
std::string toUtf8(const std::wstring& text)
{
    return core::toUtf8(text.c_str(), text.size());
}

std::wstring fromUtf8(const std::string& text)
{
    const core::stringw wide = core::fromUtf8(text.c_str());
    return std::wstring(wide.begin(), wide.end());
}

std::wstring widen(const std::string& text)
{
    // Each byte becomes one wide character with no decoding; it is used here for ASCII text such
    // as the file name and U+ codes.
    return std::wstring(text.begin(), text.end());
}

std::wstring baseName(const std::wstring& path)
{
    // Only '/' counts as a separator; a path without one is returned whole.
    const size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
} // namespace

const char* const CGUIDemo::ScoresFile = "scores.txt";

CGUIDemo::CGUIDemo(IDevice* device) : Device(device), Env(device->getGUIEnvironment()), Keys(Env) {}

CGUIDemo::~CGUIDemo()
{
    // This unhooks the receiver so the environment, which outlives the demo in main, no longer
    // calls into it.
    if (Env) Env->setUserEventReceiver(nullptr);
    // It returns to the directory build found; if getcwd failed, Before stays empty and the
    // working directory is left in the tree.
    if (!Before.empty() && chdir(Before.c_str()) != 0)
    {
        // Nothing more to do: the process keeps the demo's folder as its working directory.
    }
}

bool CGUIDemo::build(const std::string& fontFile, const std::string& folder, std::string* error)
{
    // A path longer than this buffer makes getcwd fail, and then the destructor has nowhere to
    // return to.
    char here[4096];
    if (getcwd(here, sizeof here)) Before = here;
    // The device starts in the bundle's folder; mounted as the game mounts it, the bundle's files (the
    // driver's DefaultEffects.bdae) are still found once the demo works in its own folder tree.
    Device->getFileSystem()->addFolderFileArchive("", true, true);
    const std::string tree = folder + "/saves";
    // The full path is kept because the working directory does not stay in the tree once the
    // dialog is used.
    ScoresPath = tree + "/" + ScoresFile;
    // The chain stops at the first step that fails, and the steps already done are not undone. A
    // successful run ends with the tree as the working directory.
    if (!makeFolder(tree) || !makeFolder(tree + "/levels") || !makeFolder(tree + "/replays") ||
        !makeFile(tree + "/levels/level1.txt", "1") || !makeFile(tree + "/levels/level2.txt", "2") ||
        !makeFile(tree + "/notes.txt", "notes") || !makeFile(tree + "/scores.txt", "scores") ||
        chdir(tree.c_str()) != 0)
    {
        if (error) *error = "cannot make the folder tree in " + folder;
        return false;
    }

    gui::IGUIFont* font = Env->getFont(fontFile.c_str());
    if (!font)
    {
        if (error) *error = "cannot load the font " + fontFile;
        return false;
    }
    gui::IGUISkin* skin = Env->getSkin();
    // One font fills every listed skin slot, so buttons, window titles, menus and tooltips all use
    // it.
    for (gui::EGUI_DEFAULT_FONT f :
         {gui::EGDF_DEFAULT, gui::EGDF_BUTTON, gui::EGDF_WINDOW, gui::EGDF_MENU, gui::EGDF_TOOLTIP})
        skin->setFont(font, f);
    // The skin's icons would be taken from the font's glyphs by their numbers: the scene draws without them.
    skin->setSpriteBank(nullptr);

    MenuBar = Env->addMenu();
    const wchar_t* menus[] = {L"File", L"Edit", L"Help"};
    for (const wchar_t* m : menus)
        MenuBar->addItem(m, -1, true, true);
    // Sub-menu indexes follow the order of menus, so 0 is File, 1 is Edit and 2 is Help.
    gui::IGUIContextMenu* file = MenuBar->getSubMenu(0);
    // These item ids equal CommandOpen to CommandAbout, the values that command switches on.
    file->addItem(L"Open...", 1);
    file->addItem(L"Save", 2);
    file->addSeparator();
    file->addItem(L"Quit", 3);
    MenuBar->getSubMenu(1)->addItem(L"Undo", 4);
    MenuBar->getSubMenu(2)->addItem(L"About", 5);

    video::IVideoDriver* driver = Device->getVideoDriver();
    gui::IGUIToolBar* tools = Env->addToolBar();
    // Ids 10 to 12 are ToolNew, ToolOpen and ToolSave, which onEvent accepts as button clicks.
    // Each icon gets its own texture name.
    tools->addButton(10, nullptr, L"New", toolIcon(driver, "demo:new", video::SColor(255, 90, 170, 90)));
    tools->addButton(11, nullptr, L"Open", toolIcon(driver, "demo:open", video::SColor(255, 220, 180, 60)));
    tools->addButton(12, nullptr, L"Save", toolIcon(driver, "demo:save", video::SColor(255, 70, 120, 210)));

    gui::IGUIWindow* window = Env->addWindow(core::rect<s32>(8, 60, 268, 392), false, L"Scores");
    Table = Env->addTable(core::rect<s32>(8, 28, 252, 250), window, 20, true);
    Table->addColumn(L"Player");
    Table->addColumn(L"Score");
    Table->setColumnWidth(0, 150);
    const struct
    {
        const wchar_t* name;
        const wchar_t* score;
    } rows[] = {{L"Ada", L"109"}, {L"Brook", L"87"}, {L"Cyan", L"74"}, {L"Dale", L"61"}};
    for (const auto& r : rows)
    {
        // Each row is added at the current end, so the table keeps the order of the array.
        const u32 row = Table->addRow(Table->getRowCount());
        Table->setCellText(row, 0, r.name);
        Table->setCellText(row, 1, r.score);
    }
    Env->addStaticText(L"Name:", core::rect<s32>(8, 262, 60, 282), false, false, window);
    NameField = Env->addEditBox(L"", core::rect<s32>(64, 260, 252, 284), true, window, 21);
    // AddButton (22) is the id onEvent checks before command runs addName.
    Env->addButton(core::rect<s32>(172, 296, 252, 320), window, AddButton, L"Add");

    // Under the file dialog: what the last command did, or why it could not.
    Status = Env->addStaticText(L"", core::rect<s32>(284, 336, 632, 372));
    Status->setOverrideColor(video::SColor(255, 240, 240, 240));

    // The dialog is open from the start, so playScript finds its file list without opening it
    // first.
    openFileDialog();
    // It is registered last, so no event reaches command before every element that command touches
    // exists.
    Env->setUserEventReceiver(this);
    return true;
}

bool CGUIDemo::canDraw(wchar_t c) const
{
    // Without a skin or a default font, every character counts as drawable.
    gui::IGUIFont* font = Env->getSkin() ? Env->getSkin()->getFont(gui::EGDF_DEFAULT) : nullptr;
    if (!font || c == L' ') return true;
    // A character the font does not hold is drawn as its space.
    const wchar_t space = L' ';
    // A character whose sprite number matches the space's is taken to be missing. The space itself
    // is let through above, since it would always match.
    return font->getSpriteNoFromChar(&c) != font->getSpriteNoFromChar(&space);
}

void CGUIDemo::keyInput(const platform::KeyInput& key)
{
    // Only text input with no key code in the range U+0020 to U+10FFFF is checked; other keys go
    // straight to Keys. For example, U+4E2D with no glyph is refused and the status reads "Not
    // typed: the font has no letter U+4E2D."
    if (key.key == platform::KeyNone && key.character >= 0x20 && key.character <= 0x10FFFF &&
        !canDraw(static_cast<wchar_t>(key.character)))
    {
        // 16 bytes hold "U+", up to six hex digits and the terminator.
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(key.character));
        say(L"Not typed: the font has no letter " + widen(code) + L".");
        return;
    }
    Keys.keyInput(key);
}

bool CGUIDemo::onEvent(const SEvent& event)
{
    // Mouse and key events return false, so the environment handles them itself.
    if (event.EventType != EET_GUI_EVENT) return false;
    gui::IGUIElement* caller = event.GUIEvent.Caller;
    switch (event.GUIEvent.EventType)
    {
    case gui::EGET_BUTTON_CLICKED:
        if (!caller) return false;
        // Menu items use the same numbering, but they arrive as EGET_MENU_ITEM_SELECTED, not as
        // button clicks.
        if (caller->getID() == AddButton || caller->getID() == ToolNew || caller->getID() == ToolOpen ||
            caller->getID() == ToolSave)
        {
            command(caller->getID());
            return true;
        }
        return false;
    case gui::EGET_MENU_ITEM_SELECTED:
    {
        // The selected item's command id, not its index, is what goes to command.
        auto* menu = static_cast<gui::IGUIContextMenu*>(caller);
        const s32 item = menu ? menu->getSelectedItem() : -1;
        if (item < 0) return false;
        command(menu->getItemCommandId(static_cast<u32>(item)));
        return true;
    }
    case gui::EGET_FILE_SELECTED:
        // An answer from any element other than the dialog this object opened is not handled here.
        if (caller != FileDialog) return false;
        openScores(FileDialog->getFileName());
        // The dialog takes itself away after its answer.
        FileDialog = nullptr;
        return true;
    case gui::EGET_FILE_CHOOSE_DIALOG_CANCELLED:
        if (caller != FileDialog) return false;
        // FileDialog is cleared so the next Open makes a new dialog instead of focusing the closed
        // one.
        FileDialog = nullptr;
        return true;
    default:
        return false;
    }
}

void CGUIDemo::command(s32 id)
{
    switch (id)
    {
    // The menu id and the tool bar id for the same action share one case.
    case CommandOpen:
    case ToolOpen:
        openFileDialog();
        break;
    case CommandSave:
    case ToolSave:
        saveScores();
        break;
    case CommandQuit:
        QuitRequested = true;
        say(L"Quitting.");
        break;
    case CommandUndo:
        // Takes back the last name added.
        if (LastAdded >= 0 && LastAdded < Table->getRowCount())
        {
            Table->removeRow(static_cast<u32>(LastAdded));
            say(L"The last name added was taken back.");
        }
        else
            say(L"Nothing to undo.");
        // It is cleared in both branches, so a second Undo reports "Nothing to undo." instead of
        // removing another row.
        LastAdded = -1;
        break;
    case CommandAbout:
        Env->addMessageBox(L"About", L"The engine's GUI on one screen.");
        break;
    case ToolNew:
        newList();
        break;
    case AddButton:
        addName();
        break;
    default:
        break;
    }
}

void CGUIDemo::openFileDialog()
{
    // Only one dialog exists at a time: another Open focuses the current one.
    if (FileDialog)
    {
        Env->setFocus(FileDialog);
        return;
    }
    // After the list's icons are turned off, move shifts the dialog by the difference so its left
    // edge lands at x = 640 - 350 - 8 = 282, keeping its vertical position.
    FileDialog = Env->addFileOpenDialog(L"Open a save", false, nullptr, 30);
    // Its list takes the first font's glyphs as icons when the skin has none: it shows the names alone.
    for (gui::IGUIElement* child : FileDialog->getChildren())
        if (child->getType() == gui::EGUIET_LIST_BOX)
            static_cast<gui::IGUIListBox*>(child)->setSpriteBank(nullptr);
    // Beside the window rather than over it.
    FileDialog->move(
        core::position2d<s32>(Width - 350 - 8 - FileDialog->getAbsoluteRect().UpperLeftCorner.X, 0));
}

void CGUIDemo::addName()
{
    const std::wstring name = NameField->getText();
    // An empty field or one with only spaces is refused; tabs and other whitespace count as text.
    if (name.find_first_not_of(L' ') == std::wstring::npos)
    {
        say(L"Type a name to add.");
        return;
    }
    // The new row is added at the end with score 0 and remembered for Undo.
    LastAdded = static_cast<s32>(Table->addRow(static_cast<u32>(Table->getRowCount())));
    Table->setCellText(static_cast<u32>(LastAdded), 0, name.c_str());
    Table->setCellText(static_cast<u32>(LastAdded), 1, L"0");
    NameField->setText(L"");
    say(L"Added " + name + L".");
}

void CGUIDemo::newList()
{
    Table->clearRows();
    NameField->setText(L"");
    // Once the table is cleared, Undo has nothing to take back.
    LastAdded = -1;
    say(L"A new, empty score list.");
}

void CGUIDemo::saveScores()
{
    // Where the tree was made: the file dialog moves the working directory as it goes.
    std::ofstream out(ScoresPath, std::ios::binary | std::ios::trunc);
    // Each row is written in table order as name, tab, score and newline, in UTF-8, which is the
    // form readScoreList reads.
    for (s32 r = 0; r < Table->getRowCount(); ++r)
        out << toUtf8(Table->getCellText(static_cast<u32>(r), 0)) << '\t'
            << toUtf8(Table->getCellText(static_cast<u32>(r), 1)) << '\n';
    // Closing first flushes the stream, so a failed write still shows in the check below.
    out.close();
    if (!out)
    {
        say(L"Could not save " + widen(ScoresFile) + L".");
        return;
    }
    // The message shows only the file name, not the tree's path.
    say(L"Saved " + std::to_wstring(Table->getRowCount()) + L" rows to " + widen(ScoresFile) + L".");
}

CGUIDemo::ScoreList CGUIDemo::readScoreList(std::istream& in)
{
    ScoreList rows;
    std::string line;
    while (std::getline(in, line))
    {
        // Only the first tab splits the line, so any later tab stays in the score.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        rows.emplace_back(fromUtf8(line.substr(0, tab)), fromUtf8(line.substr(tab + 1)));
    }
    return rows;
}

void CGUIDemo::openScores(const std::wstring& path)
{
    // The wide path is turned into UTF-8 bytes to give the stream a narrow file name.
    const std::string name = toUtf8(path);
    std::ifstream in(name, std::ios::binary);
    if (!in)
    {
        say(L"Could not open " + baseName(path) + L".");
        return;
    }
    // A file with no tab in any line, such as level1.txt or notes.txt as build writes them, yields
    // no rows and leaves the table as it was.
    const ScoreList rows = readScoreList(in);
    // Any other file is shown as left alone.
    if (rows.empty())
    {
        say(L"Opened " + baseName(path) + L": it holds no score list.");
        return;
    }
    // The table is replaced only when rows were read, so an unreadable or empty file keeps the
    // current list.
    Table->clearRows();
    for (const auto& row : rows)
    {
        const u32 r = Table->addRow(static_cast<u32>(Table->getRowCount()));
        Table->setCellText(r, 0, row.first.c_str());
        Table->setCellText(r, 1, row.second.c_str());
    }
    // A loaded list cannot be undone; Undo only takes back an Add.
    LastAdded = -1;
    say(L"Opened " + baseName(path) + L": " + std::to_wstring(rows.size()) + L" rows.");
}

void CGUIDemo::say(const std::wstring& text)
{
    // Messages sent before build creates Status are dropped.
    if (Status) Status->setText(text.c_str());
}

void CGUIDemo::click(s32 x, s32 y)
{
    // A move comes first so the GUI finds the element under the point, then a press and a release
    // there make one left click.
    SEvent e;
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.Event = EMIE_MOUSE_MOVED;
    Env->postEventFromUser(e);
    e.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
    Env->postEventFromUser(e);
    e.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
    Env->postEventFromUser(e);
}

void CGUIDemo::type(const wchar_t* text)
{
    for (const wchar_t* c = text; *c; ++c)
    {
        platform::KeyInput key;
        // Each character arrives with no key code, so it takes the same path where keyInput
        // refuses letters the font cannot draw.
        key.character = static_cast<char32_t>(*c);
        keyInput(key);
    }
}

void CGUIDemo::playScript()
{
    // The third row of the table.
    gui::CGUITable* table = static_cast<gui::CGUITable*>(Table);
    // The click goes one row down for the header, two more for the first rows, then half into the
    // third; with 20-pixel rows, y is the top plus 70.
    const core::rect<s32> t = Table->getAbsoluteRect();
    const s32 rowHeight = table->getItemHeight();
    click(t.UpperLeftCorner.X + 40, t.UpperLeftCorner.Y + rowHeight + 2 * rowHeight + rowHeight / 2);

    // A name in the field.
    const core::rect<s32> n = NameField->getAbsoluteRect();
    // Clicking the field first gives it focus, so the typed text goes there.
    click(n.UpperLeftCorner.X + 10, n.getCenter().Y);
    type(L"Eve");

    // Into "levels" with two quick clicks, then "level2.txt" picked.
    gui::CGUIListBox* files = nullptr;
    // The dialog's file list is its list-box child; if there is none, the dialog steps are
    // skipped.
    for (gui::IGUIElement* child : FileDialog->getChildren())
        if (child->getType() == gui::EGUIET_LIST_BOX) files = static_cast<gui::CGUIListBox*>(child);
    if (files)
    {
        // This gives the centre of item i, 1 pixel below the list's top; with 16-pixel items, item
        // 2 lies at top + 1 + 32 + 8.
        auto item = [files](u32 i)
        {
            const core::rect<s32> r = files->getAbsoluteRect();
            return r.UpperLeftCorner.Y + 1 + static_cast<s32>(i) * files->getItemHeight() +
                   files->getItemHeight() / 2;
        };
        const s32 x = files->getAbsoluteRect().UpperLeftCorner.X + 30;
        for (u32 i = 0; i < files->getItemCount(); ++i)
            if (std::wstring(files->getListItem(i)) == L"levels")
            {
                click(x, item(i));
                click(x, item(i));
                break;
            }
        for (u32 i = 0; i < files->getItemCount(); ++i)
            if (std::wstring(files->getListItem(i)) == L"level2.txt")
            {
                click(x, item(i));
                break;
            }
    }

    // The File menu, open.
    const core::rect<s32> m = MenuBar->getAbsoluteRect();
    // The point is 12 pixels in from the bar's left, on its first item, File.
    click(m.UpperLeftCorner.X + 12, m.getCenter().Y);
}

void CGUIDemo::drawFrame(bool present)
{
    video::IVideoDriver* driver = Device->getVideoDriver();
    driver->setClearColorImpl(video::SColor(255, 58, 74, 96));
    driver->clearBuffers(3);
    driver->beginScene();
    driver->beginScene2D();
    Env->drawAll();
    driver->endScene2D();
    driver->endScene();
    // With present false, the frame stays unpresented so a test can read it back first.
    if (present) driver->swapBuffers(3);
}
} // namespace demo
} // namespace ostrel
