#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/rect.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/io/IXMLReader.h"
#include "ostrel/video/SColor.h"
#include <boost/intrusive_ptr.hpp>

namespace ostrel
{
class IEventReceiver;
class IOSOperator;
struct SEvent;
namespace io
{
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXMLWriter;
} // namespace io
namespace video
{
class IVideoDriver;
class ITexture;
} // namespace video
namespace gui
{
class IGUIElement;
class IGUIElementFactory;
class IGUIToolBar;
class IGUIFont;
class IGUISpriteBank;
class IGUIStaticText;
class IGUIEditBox;
class IGUIScrollBar;
class IGUISpinBox;
class IGUIListBox;
class IGUIButton;
class IGUICheckBox;
class IGUIImage;
class IGUIInOutFader;
class IGUIMeshViewer;
class IGUIWindow;
class IGUITab;
class IGUITabControl;
class IGUIContextMenu;
class IGUIComboBox;
class IGUITable;
class IGUIFileOpenDialog;
class IGUIColorSelectDialog;

// The GUI: the element tree with its root, focus, hover and tool tips, the skin, and the caches of
// fonts and sprite banks. The count is shared with the root element's (a virtual base): the root is
// never held apart from the environment.
class IGUIEnvironment : public virtual IReferenceCounted
{
public:
    // Resizes the root to the screen when needed, draws the tree, then runs its post-render pass.
    virtual void drawAll() = 0;
    // False when the focus did not change (it already had it, or an element refused the change).
    virtual bool setFocus(IGUIElement* element) = 0;
    virtual IGUIElement* getFocus() const = 0;
    virtual bool removeFocus(IGUIElement* element) = 0;
    virtual bool hasFocus(IGUIElement* element) const = 0;
    virtual video::IVideoDriver* getVideoDriver() const = 0;
    virtual const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const = 0;
    virtual IOSOperator* getOSOperator() const = 0;
    // Removes every element below the root.
    virtual void clear() = 0;
    // Mouse and key input from the application; true when consumed.
    virtual bool postEventFromUser(const SEvent& event) = 0;
    // The application's receiver of GUI events; not owned.
    virtual void setUserEventReceiver(IEventReceiver* receiver) = 0;
    virtual IGUISkin* getSkin() const = 0;
    virtual void setSkin(IGUISkin* skin) = 0;
    // A new skin, not made current; the caller owns it.
    virtual IGUISkin* createSkin(EGUI_SKIN_TYPE type) = 0;
    virtual IGUIElement* getElementById(s32 id, IGUIElement* start = nullptr) const = 0;
    virtual IGUIElement* getElementByName(const c8* name, IGUIElement* start = nullptr) const = 0;
    // A font from the cache, loaded from an XML description or a font image on first use; null when
    // it cannot be loaded. The environment keeps the reference.
    virtual IGUIFont* getFont(const c8* filename) = 0;
    // True-type fonts are not supported: no fonts, nothing to remove.
    virtual IGUIFont* getTTFont(const c8* filename, u32 size) = 0;
    virtual IGUIFont* getTTFont(io::IReadFile* file, u32 size) = 0;
    virtual bool removeTTFont(const c8* filename, u32 size) = 0;
    virtual bool removeTTFont(io::IReadFile* file, u32 size) = 0;
    virtual bool removeTTFontFace(const c8* filename) = 0;
    virtual bool removeTTFontFace(io::IReadFile* file) = 0;
    // The font built into the engine, null when it could not be loaded.
    virtual IGUIFont* getBuiltInFont() const = 0;
    virtual IGUISpriteBank* getSpriteBank(const c8* filename) = 0;
    // Null when a bank of that name exists already. The environment keeps the reference.
    virtual IGUISpriteBank* addEmptySpriteBank(const c8* name) = 0;
    virtual IGUIElement* getRootGUIElement() = 0;
    // The add operations make an element under the parent (the root when none) and keep no
    // reference: the parent holds it.
    virtual IGUIButton* addButton(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                  const wchar_t* text = nullptr, const wchar_t* tooltiptext = nullptr) = 0;
    // Modal: under a new modal screen on the parent.
    virtual IGUIWindow* addWindow(const core::rect<s32>& rectangle, bool modal = false,
                                  const wchar_t* text = nullptr, IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIElement* addModalScreen(IGUIElement* parent) = 0;
    // Null without a skin, which gives the box its size. Flags: 1 OK, 2 Cancel, 4 Yes, 8 No.
    virtual IGUIWindow* addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true,
                                      s32 flags = 1, IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // At the position, the texture's size.
    virtual IGUIImage* addImage(const boost::intrusive_ptr<video::ITexture>& image, core::position2d<s32> pos,
                                bool useAlphaChannel = true, IGUIElement* parent = nullptr, s32 id = -1,
                                const wchar_t* text = nullptr) = 0;
    virtual IGUIImage* addImage(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                const wchar_t* text = nullptr) = 0;
    virtual IGUICheckBox* addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                      s32 id = -1, const wchar_t* text = nullptr) = 0;
    virtual IGUIMeshViewer* addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                          s32 id = -1, const wchar_t* text = nullptr) = 0;
    // Without a rectangle: the whole screen.
    virtual IGUIInOutFader* addInOutFader(const core::rect<s32>* rectangle = nullptr, IGUIElement* parent = nullptr,
                                          s32 id = -1) = 0;
    // Modal: under a new modal screen on the parent. Each dialog centres itself in what holds it.
    virtual IGUIFileOpenDialog* addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                                  IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIColorSelectDialog* addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                        IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // A static text (word wrap and background as asked); the caller does not own it.
    virtual IGUIStaticText* addStaticText(const wchar_t* text, const core::rect<s32>& rectangle,
                                          bool border = false, bool wordWrap = true,
                                          IGUIElement* parent = nullptr, s32 id = -1,
                                          bool fillBackground = false) = 0;
    // A text-entry field; the caller does not own it.
    virtual IGUIEditBox* addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border = true,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIScrollBar* addScrollBar(bool horizontal, const core::rect<s32>& rectangle,
                                        IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUISpinBox* addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle,
                                    IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIListBox* addListBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                    bool drawBackground = false) = 0;
    virtual IGUITabControl* addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                          bool fillbackground = false, bool border = true, s32 id = -1) = 0;
    // A page on its own, numbered -1 until a tab control takes it.
    virtual IGUITab* addTab(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1) = 0;
    // A pop-up that takes the focus and closes itself when it loses it.
    virtual IGUIContextMenu* addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                            s32 id = -1) = 0;
    // A menu bar across the top of the parent.
    virtual IGUIContextMenu* addMenu(IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIComboBox* addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                      s32 id = -1) = 0;
    virtual IGUITable* addTable(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                bool drawBackground = false) = 0;
    // A tool bar across the top of the parent (the root when none), under the bars already there.
    virtual IGUIToolBar* addToolBar(IGUIElement* parent = nullptr, s32 id = -1) = 0;
    virtual IGUIElementFactory* getDefaultGUIElementFactory() const = 0;
    virtual void registerGUIElementFactory(IGUIElementFactory* factoryToAdd) = 0;
    virtual u32 getRegisteredGUIElementFactoryCount() const = 0;
    virtual IGUIElementFactory* getGUIElementFactory(u32 index) const = 0;
    // The first element a factory makes for the type name, under the parent or the root.
    virtual IGUIElement* addGUIElement(const c8* elementName, IGUIElement* parent = nullptr) = 0;
    // The tree from the start (the root when none) with the skin settings, as a GUI description file.
    virtual bool saveGUI(const c8* filename, IGUIElement* start = nullptr) = 0;
    virtual bool saveGUI(io::IWriteFile* file, IGUIElement* start = nullptr) = 0;
    // Rebuilds the described elements under the parent (the root when none); a file whose elements
    // cannot all be made loads what it can, with a log.
    virtual bool loadGUI(const c8* filename, IGUIElement* parent = nullptr) = 0;
    virtual bool loadGUI(io::IReadFile* file, IGUIElement* parent = nullptr) = 0;
    virtual void writeGUIElement(io::IXMLWriter* writer, IGUIElement* node) = 0;
    virtual void readGUIElement(io::IXMLReader* reader, IGUIElement* parent) = 0;
};
} // namespace gui
} // namespace ostrel
