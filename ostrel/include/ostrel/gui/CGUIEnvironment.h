/*
 * The GUI root object derives from both IGUIEnvironment and IGUIElement, so the same object is the
 * root of the element tree, and getRootGUIElement returns it. It holds the driver and the OS
 * operator as plain pointers and the file system through a boost::intrusive_ptr, which keeps a
 * counted reference. Fonts and sprite banks are cached in vectors of name-keyed entries that
 * findSorted searches. Element factories sit in a vector whose first entry serves as the default.
 * The TrueType font calls do nothing: the getters return null and the removers return true.
 */
#pragma once
#include "ostrel/core/SAllocator.h"
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace ostrel
{
class IOSOperator;
namespace io
{
class IFileSystem;
}
namespace video
{
class IVideoDriver;
}
namespace gui
{
// The GUI environment the device makes: the root of the element tree, input to hover, focus and
// Tab navigation, tool tips, the skin and the caches of fonts and sprite banks.
class CGUIEnvironment : public IGUIEnvironment, public IGUIElement
{
public:
    // The file system ends up in the FileSystem member, an intrusive_ptr that counts a reference
    // while it points at it; Driver and Operator are raw pointers with no counting.
    CGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, video::IVideoDriver* driver,
                    IOSOperator* osOperator);
    ~CGUIEnvironment() override;

    void drawAll() override;
    bool setFocus(IGUIElement* element) override;
    IGUIElement* getFocus() const override { return Focus; }
    bool removeFocus(IGUIElement* element) override;
    // This is a plain pointer comparison with Focus. hasFocus(nullptr) is true exactly when no
    // element has the focus, and an element counts only if it is the focused one itself, not an
    // ancestor of it.
    bool hasFocus(IGUIElement* element) const override { return element == Focus; }
    video::IVideoDriver* getVideoDriver() const override { return Driver; }
    const boost::intrusive_ptr<io::IFileSystem>& getFileSystem() const override { return FileSystem; }
    IOSOperator* getOSOperator() const override { return Operator; }
    void clear() override;
    bool postEventFromUser(const SEvent& event) override;
    // Stores the pointer as given, replacing any earlier one; passing null leaves no receiver.
    void setUserEventReceiver(IEventReceiver* receiver) override { UserReceiver = receiver; }
    IEventReceiver* getUserEventReceiver() const { return UserReceiver; }
    IGUISkin* getSkin() const override { return CurrentSkin; }
    void setSkin(IGUISkin* skin) override;
    IGUISkin* createSkin(EGUI_SKIN_TYPE type) override;
    IGUIElement* getElementById(s32 id, IGUIElement* start = nullptr) const override;
    IGUIElement* getElementByName(const c8* name, IGUIElement* start = nullptr) const override;
    IGUIFont* getFont(const c8* filename) override;
    // Each TrueType call returns at once without touching the font caches: the two getters always
    // yield null and the four removers always report true, whatever name, file or size is passed.
    IGUIFont* getTTFont(const c8*, u32) override { return nullptr; }
    IGUIFont* getTTFont(io::IReadFile*, u32) override { return nullptr; }
    bool removeTTFont(const c8*, u32) override { return true; }
    bool removeTTFont(io::IReadFile*, u32) override { return true; }
    bool removeTTFontFace(const c8*) override { return true; }
    bool removeTTFontFace(io::IReadFile*) override { return true; }
    IGUIFont* getBuiltInFont() const override;
    IGUISpriteBank* getSpriteBank(const c8* filename) override;
    IGUISpriteBank* addEmptySpriteBank(const c8* name) override;
    // Returns the environment itself, viewed as its IGUIElement base.
    IGUIElement* getRootGUIElement() override { return this; }
    IGUIButton* addButton(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                          const wchar_t* text = nullptr, const wchar_t* tooltiptext = nullptr) override;
    IGUIWindow* addWindow(const core::rect<s32>& rectangle, bool modal = false, const wchar_t* text = nullptr,
                          IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIElement* addModalScreen(IGUIElement* parent) override;
    IGUIWindow* addMessageBox(const wchar_t* caption, const wchar_t* text = nullptr, bool modal = true,
                              s32 flags = 1, IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIImage* addImage(const boost::intrusive_ptr<video::ITexture>& image, core::position2d<s32> pos,
                        bool useAlphaChannel = true, IGUIElement* parent = nullptr, s32 id = -1,
                        const wchar_t* text = nullptr) override;
    IGUIImage* addImage(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                        const wchar_t* text = nullptr) override;
    IGUICheckBox* addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                              s32 id = -1, const wchar_t* text = nullptr) override;
    IGUIMeshViewer* addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                                  const wchar_t* text = nullptr) override;
    IGUIInOutFader* addInOutFader(const core::rect<s32>* rectangle = nullptr, IGUIElement* parent = nullptr,
                                  s32 id = -1) override;
    IGUIFileOpenDialog* addFileOpenDialog(const wchar_t* title = nullptr, bool modal = true,
                                          IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIColorSelectDialog* addColorSelectDialog(const wchar_t* title = nullptr, bool modal = true,
                                                IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIStaticText* addStaticText(const wchar_t* text, const core::rect<s32>& rectangle, bool border = false,
                                  bool wordWrap = true, IGUIElement* parent = nullptr, s32 id = -1,
                                  bool fillBackground = false) override;
    IGUIEditBox* addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border = true,
                            IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIScrollBar* addScrollBar(bool horizontal, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                s32 id = -1) override;
    IGUISpinBox* addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                            s32 id = -1) override;
    IGUIListBox* addListBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                            bool drawBackground = false) override;
    IGUITabControl* addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                  bool fillbackground = false, bool border = true, s32 id = -1) override;
    IGUITab* addTab(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIContextMenu* addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                                    s32 id = -1) override;
    IGUIContextMenu* addMenu(IGUIElement* parent = nullptr, s32 id = -1) override;
    IGUIComboBox* addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr,
                              s32 id = -1) override;
    IGUITable* addTable(const core::rect<s32>& rectangle, IGUIElement* parent = nullptr, s32 id = -1,
                        bool drawBackground = false) override;
    IGUIToolBar* addToolBar(IGUIElement* parent = nullptr, s32 id = -1) override;
    // The default is whatever getGUIElementFactory returns for index 0, the first entry of
    // Factories.
    IGUIElementFactory* getDefaultGUIElementFactory() const override { return getGUIElementFactory(0); }
    void registerGUIElementFactory(IGUIElementFactory* factoryToAdd) override;
    // The vector's size, narrowed to u32.
    u32 getRegisteredGUIElementFactoryCount() const override { return static_cast<u32>(Factories.size()); }
    IGUIElementFactory* getGUIElementFactory(u32 index) const override;
    IGUIElement* addGUIElement(const c8* elementName, IGUIElement* parent = nullptr) override;
    bool saveGUI(const c8* filename, IGUIElement* start = nullptr) override;
    bool saveGUI(io::IWriteFile* file, IGUIElement* start = nullptr) override;
    bool loadGUI(const c8* filename, IGUIElement* parent = nullptr) override;
    bool loadGUI(io::IReadFile* file, IGUIElement* parent = nullptr) override;
    void writeGUIElement(io::IXMLWriter* writer, IGUIElement* node) override;
    void readGUIElement(io::IXMLReader* reader, IGUIElement* parent) override;

    // As the root element: events that no element consumed go to the user receiver.
    bool onEvent(const SEvent& event) override;
    // Launches the tool tip when the pointer has rested long enough, then the tree's pass.
    void OnPostRender(u32 timeMs) override;
    // The skin's type and the skin's attributes; the root's own attributes are not written.
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // Read-only views of the hover and tool tip state for callers outside the class; none of them
    // changes anything.
    IGUIElement* getHovered() const { return Hovered; }
    IGUIStaticText* getToolTip() const { return ToolTip.Element; }
    u32 getToolTipLastTime() const { return ToolTip.LastTime; }
    u32 getToolTipLaunchTime() const { return ToolTip.LaunchTime; }

private:
    // A font cache entry: the file name is the key findSorted compares, and Font is a raw pointer
    // to the cached font.
    struct SFont
    {
        core::stringc Filename;
        IGUIFont* Font;
    };
    // A sprite bank cache entry, keyed by Name in the same way that fonts are keyed by file name.
    struct SSpriteBank
    {
        core::stringc Name;
        IGUISpriteBank* Bank;
    };
    // Tool tip state starts with no element, LastTime at zero and LaunchTime at 1000, the values
    // that getToolTipLastTime and getToolTipLaunchTime report until something changes them.
    struct SToolTip
    {
        IGUIStaticText* Element = nullptr;
        u32 LastTime = 0;
        u32 LaunchTime = 1000;
    };

    void loadBuiltInFont();
    void updateHoveredElement(core::position2d<s32> mousePos);
    void removeToolTip();
    // The cache's entry for the key, or where it belongs (byte order, shorter names first).
    template <class Entry>
    static typename std::vector<Entry>::iterator findSorted(std::vector<Entry>& list,
                                                            const core::stringc& key);

    // Kept in index order, which getGUIElementFactory and getRegisteredGUIElementFactoryCount
    // read; entry 0 is the one reported as the default.
    std::vector<IGUIElementFactory*> Factories;
    // Both caches are searched by the static findSorted, which returns an iterator into the vector
    // passed in; that iterator becomes invalid once an insertion reallocates the vector.
    std::vector<SFont> Fonts;
    std::vector<SSpriteBank> Banks;
    video::IVideoDriver* Driver;
    // The only counted reference among the held services; its getter hands out a const reference
    // to this member rather than a new pointer.
    boost::intrusive_ptr<io::IFileSystem> FileSystem;
    IOSOperator* Operator;
    // Raw pointers to elements in the tree; getHovered and getFocus return them unchanged, and
    // hasFocus compares against Focus.
    IGUIElement* Hovered;
    IGUIElement* Focus;
    core::position2d<s32> LastHoveredMousePos;
    SToolTip ToolTip;
    IGUISkin* CurrentSkin;
    IEventReceiver* UserReceiver;
    u32 GUIFileDepth = 0;
    // The description being loaded ended before an element or an attribute set was whole.
    bool GUIFileCut = false;
};
} // namespace gui
} // namespace ostrel
