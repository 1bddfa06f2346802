#pragma once
// A tour of the engine's GUI on one screen: a menu bar, a tool bar, a window with a score table and a name
// field, and a file dialog over a small folder tree. The same scene and the same scripted input serve the
// demo program (in a window, by hand) and the test that compares its picture with a reference.
#include "ostrel/IDevice.h"
#include "ostrel/IEventReceiver.h"
#include "ostrel/gui/CGUIKeyboardBridge.h"
#include "platform/Keyboard.h"
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace ostrel
{
namespace gui
{
class IGUIEnvironment;
class IGUIFileOpenDialog;
class IGUITable;
class IGUIEditBox;
class IGUIContextMenu;
class IGUIStaticText;
} // namespace gui

namespace demo
{
// The scene's own receiver: its buttons, menu items and the file dialog's answer do what they say, and the
// keys typed reach the GUI through it (a letter the font cannot draw is refused, with a note in the status
// line, rather than kept as an invisible blank).
class CGUIDemo : public IEventReceiver, public platform::KeyboardListener
{
public:
    // The command ids of the menu items and the tool bar's buttons.
    enum ECommand
    {
        CommandOpen = 1,
        CommandSave = 2,
        CommandQuit = 3,
        CommandUndo = 4,
        CommandAbout = 5,
        ToolNew = 10,
        ToolOpen = 11,
        ToolSave = 12,
        AddButton = 22
    };

    // The screen the scene is laid out for.
    static const s32 Width = 640;
    static const s32 Height = 400;

    explicit CGUIDemo(IDevice* device);
    ~CGUIDemo();

    // Makes a folder tree under `folder` and works in it (the working directory before is given back by
    // the destructor), loads the font (a marker image or a description), and builds the scene. False, with
    // the reason, when a part cannot be made.
    bool build(const std::string& font, const std::string& folder, std::string* error);
    // Picks a table row, types a name, opens a folder and picks a file in the dialog, opens the File menu:
    // each through the environment's mouse and key input, as a user would.
    void playScript();
    // One frame of the scene, presented unless asked not to (a test reads it back first).
    void drawFrame(bool present = true);

    bool onEvent(const SEvent& event) override;
    // Keys and typed text from the window (or the script), on to the GUI.
    void keyInput(const platform::KeyInput& key) override;
    bool wantsText() const override { return Keys.wantsText(); }

    // File > Quit was chosen: the program ends its frame loop.
    bool quitRequested() const { return QuitRequested; }
    // Whether the scene's font draws the character (rather than leaving a blank in its place).
    bool canDraw(wchar_t c) const;
    // The score list file that Save writes and File > Open... can read back, in the demo's folder tree.
    static const char* const ScoresFile;
    // The rows of a score list: a line a row, the name, a tab and the score in UTF-8; lines without a tab
    // are passed over.
    typedef std::vector<std::pair<std::wstring, std::wstring>> ScoreList;
    static ScoreList readScoreList(std::istream& in);

    gui::IGUIFileOpenDialog* fileDialog() const { return FileDialog; }
    gui::IGUITable* table() const { return Table; }
    gui::IGUIEditBox* nameField() const { return NameField; }
    gui::IGUIContextMenu* menuBar() const { return MenuBar; }
    gui::IGUIStaticText* statusLine() const { return Status; }
    // What the script and the tests do as a user would: a click at a screen position, typed text.
    void click(s32 x, s32 y);
    void type(const wchar_t* text);

private:
    void command(s32 id);
    void openFileDialog();
    void addName();
    void newList();
    void saveScores();
    void openScores(const std::wstring& path);
    void say(const std::wstring& text);

    IDevice* Device;
    gui::IGUIEnvironment* Env;
    std::string Before;
    gui::IGUIFileOpenDialog* FileDialog = nullptr;
    gui::IGUITable* Table = nullptr;
    gui::IGUIEditBox* NameField = nullptr;
    gui::IGUIContextMenu* MenuBar = nullptr;
    gui::IGUIStaticText* Status = nullptr;
    gui::CGUIKeyboardBridge Keys;
    bool QuitRequested = false;
    std::string ScoresPath;
    // The row the last Add made, for Undo.
    s32 LastAdded = -1;
};
} // namespace demo
} // namespace ostrel
