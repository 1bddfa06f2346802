#pragma once
// A tour of the engine's GUI on one screen: a menu bar, a tool bar, a window with a score table and a name
// field, and a file dialog over a small folder tree. The same scene and the same scripted input serve the
// demo program (in a window, by hand) and the test that compares its picture with a reference.
#include "ostrel/IDevice.h"
#include <string>

namespace ostrel
{
namespace gui
{
class IGUIEnvironment;
class IGUIFileOpenDialog;
class IGUITable;
class IGUIEditBox;
class IGUIContextMenu;
} // namespace gui

namespace demo
{
class CGUIDemo
{
public:
    // The screen the scene is laid out for.
    static const s32 Width = 640;
    static const s32 Height = 400;

    explicit CGUIDemo(IDevice* device);
    ~CGUIDemo();

    // Makes a folder tree under `folder` and works in it (the working directory before is given back by
    // the destructor), loads the marker font image, and builds the scene. False, with the reason, when a
    // part cannot be made.
    bool build(const std::string& fontImage, const std::string& folder, std::string* error);
    // Picks a table row, types a name, opens a folder and picks a file in the dialog, opens the File menu:
    // each through the environment's mouse and key input, as a user would.
    void playScript();
    // One frame of the scene, presented unless asked not to (a test reads it back first).
    void drawFrame(bool present = true);

    gui::IGUIFileOpenDialog* fileDialog() const { return FileDialog; }
    gui::IGUITable* table() const { return Table; }
    gui::IGUIEditBox* nameField() const { return NameField; }
    gui::IGUIContextMenu* menuBar() const { return MenuBar; }

private:
    void click(s32 x, s32 y);
    void type(const wchar_t* text);

    IDevice* Device;
    gui::IGUIEnvironment* Env;
    std::string Before;
    gui::IGUIFileOpenDialog* FileDialog = nullptr;
    gui::IGUITable* Table = nullptr;
    gui::IGUIEditBox* NameField = nullptr;
    gui::IGUIContextMenu* MenuBar = nullptr;
};
} // namespace demo
} // namespace ostrel
