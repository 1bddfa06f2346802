/*
 * Acts as the root of the GUI element tree and keeps what its elements share: the skin, cached
 * fonts and sprite banks, and the element factories. User input enters through postEventFromUser.
 * It refreshes the hovered element, moves the focus on a left click or Tab, and offers the event
 * to the focused element before the hovered one. drawAll fits the root to the screen, draws the
 * tree, then runs OnPostRender, which may raise a tool tip that a later hover change removes.
 * Fonts and banks sit in vectors kept sorted by key, so findSorted serves both lookup and
 * insertion. Each add method builds an element under the given parent, or the root, and drops its
 * creation reference before returning it.
 */
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/IOSOperator.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CDefaultGUIElementFactory.h"
#include "ostrel/gui/CGUIToolBar.h"
#include "ostrel/gui/CGUIColorSelectDialog.h"
#include "ostrel/gui/CGUIFileOpenDialog.h"
#include "ostrel/gui/CGUIButton.h"
#include "ostrel/gui/CGUICheckBox.h"
#include "ostrel/gui/CGUIImage.h"
#include "ostrel/gui/CGUIInOutFader.h"
#include "ostrel/gui/CGUIMeshViewer.h"
#include "ostrel/gui/CGUIMessageBox.h"
#include "ostrel/gui/CGUIModalScreen.h"
#include "ostrel/gui/CGUIFont.h"
#include "ostrel/gui/CGUISkin.h"
#include "ostrel/gui/CGUISpriteBank.h"
#include "ostrel/gui/CGUIEditBox.h"
#include "ostrel/gui/CGUIListBox.h"
#include "ostrel/gui/CGUIComboBox.h"
#include "ostrel/gui/CGUIContextMenu.h"
#include "ostrel/gui/CGUITabControl.h"
#include "ostrel/gui/CGUITable.h"
#include "ostrel/gui/CGUIScrollBar.h"
#include "ostrel/gui/CGUISpinBox.h"
#include "ostrel/gui/CGUIStaticText.h"
#include "ostrel/io/IAttributes.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/IVideoDriver.h"
#include <algorithm>
#include <cwchar>

namespace ostrel
{
namespace gui
{
namespace
{
// The engine carries no font of its own: fonts come from the data (see getFont). Without font data there is
// nothing to load, so nothing is tried and nothing reported; data that are there and do not load are an error.
u8* const BuiltInFontData = nullptr;
// With a size of zero, loadBuiltInFont returns before touching the file system.
const s32 BuiltInFontDataSize = 0;
// Key of the built-in font in the cache and name of its memory file. It is stored as written, not
// lowered.
const c8* const BuiltInFontName = "#DefaultFont";

// Compared against KeyInput.Key in postEventFromUser to pick out the Tab key.
const s32 KeyTab = 9;
// A tool tip shows after the pointer rests this long; moving on to another element delays the next.
const u32 ToolTipLaunchDelay = 1000;
// Added to ToolTip.LastTime on a hover change, which moves the next launch later by this amount.
const u32 ToolTipMoveDelay = 500;

// Full-screen rectangle from the origin. Without a driver it is an empty rectangle at the origin,
// so construction and deserialization still work.
core::rect<s32> screenRect(video::IVideoDriver* driver)
{
    if (!driver) return core::rect<s32>(0, 0, 0, 0);
    const core::dimension2d<s32>& size = driver->getScreenSize();
    return core::rect<s32>(0, 0, size.Width, size.Height);
}

// Builds the cache key for fonts and sprite bank lookups: a copy with only ASCII A to Z folded, so
// "Fonts/Big.XML" becomes "fonts/big.xml". A null name gives the empty key.
core::stringc lowered(const c8* name)
{
    core::stringc key = name ? name : "";
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

// Builds a focus or hover notice. Only the caller, the other element and the type are set; other
// fields keep SEvent's default state.
SEvent guiEvent(IGUIElement* caller, IGUIElement* element, EGUI_EVENT_TYPE type)
{
    SEvent e;
    e.EventType = EET_GUI_EVENT;
    e.GUIEvent.Caller = caller;
    e.GUIEvent.Element = element;
    e.GUIEvent.EventType = type;
    return e;
}
} // namespace

// The root is its own environment, has no parent and id 0, and spans the screen.
CGUIEnvironment::CGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                 video::IVideoDriver* driver, IOSOperator* osOperator)
    : IGUIElement(EGUIET_ROOT, this, nullptr, 0, screenRect(driver)), Driver(driver), FileSystem(fileSystem),
      Operator(osOperator), Hovered(nullptr), Focus(nullptr), LastHoveredMousePos(0, 0), CurrentSkin(nullptr),
      UserReceiver(nullptr)
{
    if (Driver) Driver->grab();
    if (Operator) Operator->grab();

    // registerGUIElementFactory takes its own grab, so dropping here leaves the list as sole
    // owner. Registered first, this factory is the first one addGUIElement asks.
    IGUIElementFactory* factory = new CDefaultGUIElementFactory(this);
    registerGUIElementFactory(factory);
    factory->drop();

    // Must run before createSkin, which reads getBuiltInFont.
    loadBuiltInFont();

    IGUISkin* skin = createSkin(EGST_WINDOWS_METALLIC);
    setSkin(skin);
    // setSkin grabbed the skin, so this releases the creation reference.
    skin->drop();

    // With LastTime 0, the first tip can appear once the timer passes LaunchTime.
    ToolTip.LastTime = 0;
    ToolTip.LaunchTime = ToolTipLaunchDelay;
    ToolTip.Element = nullptr;

    // Because the root is a tab group, the upward search for a tab group in postEventFromUser ends
    // at the root at the latest.
    setTabGroup(true);
}

CGUIEnvironment::~CGUIEnvironment()
{
    // The root is never grabbed as Hovered (see updateHoveredElement), so it is not dropped here.
    if (Hovered && Hovered != this) Hovered->drop();
    Hovered = nullptr;
    if (Driver) Driver->drop();
    Driver = nullptr;
    if (Focus) Focus->drop();
    Focus = nullptr;
    if (ToolTip.Element) ToolTip.Element->drop();
    ToolTip.Element = nullptr;
    if (Operator) Operator->drop();
    Operator = nullptr;
    if (CurrentSkin) CurrentSkin->drop();
    CurrentSkin = nullptr;
    // Every cached bank, font and factory holds one reference taken when it was cached or
    // registered.
    for (SSpriteBank& bank : Banks)
        bank.Bank->drop();
    Banks.clear();
    for (SFont& font : Fonts)
        font.Font->drop();
    Fonts.clear();
    for (IGUIElementFactory* factory : Factories)
        factory->drop();
    Factories.clear();
    FileSystem.reset();
    // The root's own destructor lets the remaining children go.
}

// lower_bound over entries sorted ascending by Filename. It yields the first entry not below key,
// which is the match when one exists or else the slot that keeps the order on insert. Callers must
// compare the key themselves to tell a hit from an insertion point.
template <class Entry>
typename std::vector<Entry>::iterator CGUIEnvironment::findSorted(std::vector<Entry>& list,
                                                                  const core::stringc& key)
{
    return std::lower_bound(list.begin(), list.end(), key,
                            [](const Entry& e, const core::stringc& k) { return e.Filename < k; });
}

// Same search for sprite banks, which are keyed by Name instead of Filename.
template <>
std::vector<CGUIEnvironment::SSpriteBank>::iterator
CGUIEnvironment::findSorted<CGUIEnvironment::SSpriteBank>(std::vector<SSpriteBank>& list,
                                                          const core::stringc& key)
{
    return std::lower_bound(list.begin(), list.end(), key,
                            [](const SSpriteBank& e, const core::stringc& k) { return e.Name < k; });
}

void CGUIEnvironment::loadBuiltInFont()
{
    // BuiltInFontData is nullptr, so as built this returns at once and the font cache starts
    // empty.
    if (!BuiltInFontData || BuiltInFontDataSize <= 0) return;
    io::IReadFile* file = FileSystem ? FileSystem->createMemoryReadFile(BuiltInFontData, BuiltInFontDataSize,
                                                                        BuiltInFontName, false)
                                     : nullptr;
    CGUIFont* font = new CGUIFont(this, BuiltInFontName);
    if (!font->load(file))
    {
        os::Printer::log("Error: Could not load built-in Font. Did you compile without the BMP loader?",
                         ELL_ERROR);
        font->drop();
    }
    else
    {
        // Inserting at the lower_bound position keeps Fonts sorted.
        SFont entry = {BuiltInFontName, font};
        Fonts.insert(findSorted(Fonts, entry.Filename), entry);
    }
    if (file) file->drop();
}

// Must be called once per frame; it also drives tool tip timing through OnPostRender.
void CGUIEnvironment::drawAll()
{
    if (Driver)
    {
        // At a 90 or 270 degree orientation, width and height swap, so an 800×480 screen gives a
        // 480×800 root.
        core::dimension2d<s32> size = Driver->getScreenSize();
        const s32 orientation = static_cast<s32>(Driver->getOrthoOrientation());
        if (orientation == video::EOO_90 || orientation == video::EOO_270) std::swap(size.Width, size.Height);
        // Only the lower-right corner is compared because the root's upper-left stays at the
        // origin.
        if (AbsoluteRect.LowerRightCorner.X != size.Width || AbsoluteRect.LowerRightCorner.Y != size.Height)
        {
            DesiredRect.LowerRightCorner = core::position2d<s32>(size.Width, size.Height);
            AbsoluteClippingRect = DesiredRect;
            AbsoluteRect = DesiredRect;
            updateAbsolutePosition();
        }
    }
    // Keeps the tip in front of elements added after it.
    if (ToolTip.Element) bringToFront(ToolTip.Element);
    draw();
    // Runs after draw, so a tip created here is first drawn on the next frame.
    OnPostRender(os::Timer::getTime());
}

// Returns true only when the focus actually changed. The old focus can veto by handling
// FOCUS_LOST, and the new element can veto by handling FOCUSED; after a veto the focus stays as it
// was. The grab taken here becomes Focus's reference on success and is undone on a veto.
bool CGUIEnvironment::setFocus(IGUIElement* element)
{
    if (Focus == element) return false;
    // The root stands for no focus.
    if (element == this) element = nullptr;
    if (element) element->grab();

    // The leaving element is told which element is taking over, and the new element is told which
    // one it replaces.
    if (Focus && Focus->onEvent(guiEvent(Focus, element, EGET_ELEMENT_FOCUS_LOST)))
    {
        if (element) element->drop();
        return false;
    }
    if (element && element->onEvent(guiEvent(element, Focus, EGET_ELEMENT_FOCUSED)))
    {
        element->drop();
        return false;
    }
    if (Focus) Focus->drop();
    Focus = element;
    return true;
}

// Returns false only when the focused element handles its FOCUS_LOST notice and so keeps the
// focus.
bool CGUIEnvironment::removeFocus(IGUIElement* element)
{
    if (!Focus) return true;
    if (Focus == element)
    {
        if (Focus->onEvent(guiEvent(Focus, nullptr, EGET_ELEMENT_FOCUS_LOST))) return false;
        // The handler may itself have cleared the focus, leaving no reference to drop.
        if (!Focus) return true;
    }
    Focus->drop();
    Focus = nullptr;
    return true;
}

// Takes the tip out of the tree, then releases the grab OnPostRender took for ToolTip.Element.
void CGUIEnvironment::removeToolTip()
{
    if (!ToolTip.Element) return;
    ToolTip.Element->remove();
    ToolTip.Element->drop();
    ToolTip.Element = nullptr;
}

void CGUIEnvironment::clear()
{
    if (Focus) Focus->drop();
    Focus = nullptr;
    if (Hovered && Hovered != this)
    {
        Hovered->drop();
        Hovered = nullptr;
    }
    // The tool tip goes with the tree; a stale one would block every later tool tip.
    removeToolTip();
    // Each removeChild shrinks Children, so the loop ends when the root is empty.
    while (!Children.empty())
        removeChild(Children.back());
}

// Each hovered element other than the root holds one grab. The previous element's grab is released
// only at the end, so it stays alive while it handles ELEMENT_LEFT. Hovering the same element
// again grabs and drops once, which leaves the count unchanged.
void CGUIEnvironment::updateHoveredElement(core::position2d<s32> mousePos)
{
    IGUIElement* lastHovered = Hovered;
    LastHoveredMousePos = mousePos;
    Hovered = getElementFromPoint(mousePos);

    if (Hovered)
    {
        const u32 now = os::Timer::getTime();
        if (Hovered != this) Hovered->grab();
        // Timing trace with LastTime 5000 and no tip showing. At now 8000 the gap of 3000 is below
        // 5000, so LastTime becomes 5500. At now 12000 the gap of 7000 is not, so LastTime becomes
        // 12000 and the tip waits the full launch delay.
        if (Hovered != lastHovered)
        {
            if (lastHovered) lastHovered->onEvent(guiEvent(lastHovered, nullptr, EGET_ELEMENT_LEFT));
            if (ToolTip.Element)
            {
                removeToolTip();
                ToolTip.LastTime += ToolTipMoveDelay;
            }
            else if (now - ToolTip.LastTime < ToolTip.LastTime)
                ToolTip.LastTime += ToolTipMoveDelay;
            else
                ToolTip.LastTime = now;
            Hovered->onEvent(guiEvent(Hovered, nullptr, EGET_ELEMENT_HOVERED));
        }
    }
    if (lastHovered && lastHovered != this) lastHovered->drop();
}

// Returns whether an element handled the event; event types other than mouse and key input are not
// handled.
bool CGUIEnvironment::postEventFromUser(const SEvent& event)
{
    switch (event.EventType)
    {
    case EET_MOUSE_INPUT_EVENT:
    {
        // Every mouse event, including plain moves, refreshes the hovered element first.
        updateHoveredElement(core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y));
        // A left press moves focus to the hovered element. Pressing on bare root area makes
        // setFocus(this), which clears the focus. With no element hovered, an existing focus is
        // kept.
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
            if ((Hovered && Hovered != Focus) || !Focus) setFocus(Hovered);
        if (Focus)
        {
            if (Focus->onEvent(event)) return true;
            // An unhandled event goes no further while a focus remains. The hovered element gets
            // it only when no focus exists, including when the focused element's handler cleared
            // it.
            if (Focus) return false;
        }
        return Hovered ? Hovered->onEvent(event) : false;
    }
    case EET_KEY_INPUT_EVENT:
    {
        // Shift reverses the direction. Control moves between tab groups searched from the root
        // instead of between elements inside the current group.
        if (event.KeyInput.PressedDown && event.KeyInput.Key == KeyTab)
        {
            const bool reverse = event.KeyInput.Shift;
            const bool group = event.KeyInput.Control;
            IGUIElement* tabGroup = Focus;
            while (tabGroup && !tabGroup->isTabGroup())
                tabGroup = tabGroup->getParent();

            // A tab order of -1 means none. Plain Tab starts from the focus's order or else the
            // nearest ancestor that has one. A focused tab group starts at -1.
            s32 startOrder = -1;
            if (group)
                startOrder = tabGroup ? tabGroup->getTabOrder() : -1;
            else if (Focus && !Focus->isTabGroup())
            {
                startOrder = Focus->getTabOrder();
                for (IGUIElement* e = Focus->getParent(); startOrder == -1 && e; e = e->getParent())
                    startOrder = e->getTabOrder();
            }
            IGUIElement* start = group ? this : (tabGroup ? tabGroup : this);
            IGUIElement* first = nullptr;
            IGUIElement* closest = nullptr;
            start->getNextElement(startOrder, reverse, group, first, closest, false);
            // The walk's closest result is preferred, then its first. With neither, Ctrl+Tab falls
            // back to the root, which setFocus turns into no focus, and plain Tab keeps the focus.
            IGUIElement* next = closest ? closest : (first ? first : (group ? this : Focus));
            // A Tab that moved the focus is consumed. Otherwise it reaches the focused element
            // like any other key.
            if (next != Focus && setFocus(next)) return true;
        }
        return Focus ? Focus->onEvent(event) : false;
    }
    default:
        return false;
    }
}

void CGUIEnvironment::setSkin(IGUISkin* skin)
{
    // Without this check, dropping the current skin when it holds its only reference would destroy
    // it before the grab below.
    if (CurrentSkin == skin) return;
    if (CurrentSkin) CurrentSkin->drop();
    CurrentSkin = skin;
    if (CurrentSkin) CurrentSkin->grab();
}

// The caller receives the creation reference and must drop it.
IGUISkin* CGUIEnvironment::createSkin(EGUI_SKIN_TYPE type)
{
    IGUISkin* skin = new CGUISkin(type, Driver);
    // As built, the font cache is empty at construction, so the first skin gets a null font and no
    // sprite bank.
    IGUIFont* builtIn = getBuiltInFont();
    skin->setFont(builtIn);
    skin->setSpriteBank(builtIn && builtIn->getType() == EGFT_BITMAP ? builtIn->getSpriteBank() : nullptr);
    return skin;
}

// Depth-first search that checks the node before its children, including start itself. The first
// match wins. With a null start the whole tree is searched, so id 0 returns the root.
IGUIElement* CGUIEnvironment::getElementById(s32 id, IGUIElement* start) const
{
    const IGUIElement* from = start ? start : this;
    if (from->getID() == id) return const_cast<IGUIElement*>(from);
    for (IGUIElement* child : from->getChildren())
        if (IGUIElement* found = getElementById(id, child)) return found;
    return nullptr;
}

IGUIElement* CGUIEnvironment::getElementByName(const c8* name, IGUIElement* start) const
{
    const IGUIElement* from = start ? start : this;
    // A null name never matches, so the full walk ends in nullptr.
    if (name && std::strcmp(from->getName(), name) == 0) return const_cast<IGUIElement*>(from);
    for (IGUIElement* child : from->getChildren())
        if (IGUIElement* found = getElementByName(name, child)) return found;
    return nullptr;
}

// Cached fonts are reused. On a miss the file is tried first as an XML description whose first
// font element gives the type. Whenever that route yields no font, the same file is loaded as an
// image font. Failed loads are not cached, so a later call tries and logs again.
IGUIFont* CGUIEnvironment::getFont(const c8* filename)
{
    const core::stringc key = lowered(filename);
    auto at = findSorted(Fonts, key);
    // The case-blind key means "FONT.PNG" returns the font cached for "font.png".
    if (at != Fonts.end() && at->Filename == key) return at->Font;

    // The cache is keyed case-blind, but the file is opened by the name as given: data folders on
    // this platform tell case apart.
    const c8* name = filename ? filename : "";
    if (!FileSystem || !FileSystem->existFile(name))
    {
        os::Printer::log("Could not load font because the file does not exist", key.c_str(), ELL_ERROR);
        return nullptr;
    }

    IGUIFont* font = nullptr;
    if (io::IXMLReader* xml = FileSystem->createXMLReader(name))
    {
        enum
        {
            Neither,
            Vector,
            Bitmap
        } kind = Neither;
        // Only the first font element counts; a missing or other type attribute leaves kind as
        // Neither.
        while (xml->read())
            if (xml->getNodeType() == io::EXN_ELEMENT && std::wcscmp(xml->getNodeName(), L"font") == 0)
            {
                const wchar_t* type = xml->getAttributeValue(L"type");
                if (type && std::wcscmp(type, L"vector") == 0) kind = Vector;
                if (type && std::wcscmp(type, L"bitmap") == 0) kind = Bitmap;
                break;
            }
        if (kind == Vector)
            os::Printer::log("Unable to load font, XML vector fonts are not supported yet", key.c_str(),
                             ELL_ERROR);
        else if (kind == Bitmap)
        {
            CGUIFont* bitmap = new CGUIFont(this, name);
            // Texture names in the description are beside it.
            const core::stringc directory = FileSystem->getWorkingDirectory();
            FileSystem->changeWorkingDirectoryTo(FileSystem->getFileDir(name).c_str());
            if (bitmap->load(xml))
                font = bitmap;
            else
                bitmap->drop();
            // The old working directory is restored whether or not the bitmap loaded.
            FileSystem->changeWorkingDirectoryTo(directory.c_str());
        }
        xml->drop();
    }

    if (!font)
    {
        CGUIFont* image = new CGUIFont(this, key.c_str());
        if (!image->load(name))
        {
            image->drop();
            return nullptr;
        }
        font = image;
    }

    // Inserted at the sorted position under the lowered key; the cache keeps the creation
    // reference.
    SFont entry = {key, font};
    Fonts.insert(findSorted(Fonts, key), entry);
    return font;
}

// Returns the font that sorts first, or nullptr when none is cached. That is the built-in font
// only when it loaded and no cached key sorts below its name.
IGUIFont* CGUIEnvironment::getBuiltInFont() const
{
    return Fonts.empty() ? nullptr : Fonts.front().Font;
}

IGUISpriteBank* CGUIEnvironment::getSpriteBank(const c8* filename)
{
    // Banks stored by addEmptySpriteBank keep their given case, so only names without capitals are
    // found by this lowered key.
    const core::stringc key = lowered(filename);
    auto at = findSorted(Banks, key);
    if (at != Banks.end() && at->Name == key) return at->Bank;
    if (!FileSystem || !FileSystem->existFile(filename ? filename : ""))
        os::Printer::log("Could not load sprite bank because the file does not exist",
                         filename ? filename : "", ELL_ERROR);
    // Banks are made empty and filled by their users, never read from files.
    return nullptr;
}

// Returns nullptr for a name already present and leaves that bank in place. The cache holds the
// creation reference until destruction, and the caller gets no reference of its own.
IGUISpriteBank* CGUIEnvironment::addEmptySpriteBank(const c8* name)
{
    const core::stringc key = name ? name : "";
    auto at = findSorted(Banks, key);
    if (at != Banks.end() && at->Name == key) return nullptr;
    SSpriteBank entry = {key, new CGUISpriteBank(this)};
    Banks.insert(at, entry);
    return entry.Bank;
}

IGUIStaticText* CGUIEnvironment::addStaticText(const wchar_t* text, const core::rect<s32>& rectangle,
                                               bool border, bool wordWrap, IGUIElement* parent, s32 id,
                                               bool fillBackground)
{
    // This pattern repeats in every add method below: a null parent means the root.
    IGUIElement* under = parent ? parent : static_cast<IGUIElement*>(this);
    CGUIStaticText* label = new CGUIStaticText(text, border, this, under, id, rectangle, fillBackground);
    label->setWordWrap(wordWrap);
    // Releases the creation reference, so the caller does not own the returned pointer.
    label->drop();
    return label;
}

IGUIButton* CGUIEnvironment::addButton(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                       const wchar_t* text, const wchar_t* tooltiptext)
{
    CGUIButton* button = new CGUIButton(this, parent ? parent : this, id, rectangle);
    if (text) button->setText(text);
    if (tooltiptext) button->setToolTipText(tooltiptext);
    button->drop();
    return button;
}

IGUIWindow* CGUIEnvironment::addWindow(const core::rect<s32>& rectangle, bool modal, const wchar_t* text,
                                       IGUIElement* parent, s32 id)
{
    IGUIElement* under = parent ? parent : this;
    // A modal screen is put between the parent and the window, and the window becomes the screen's
    // child.
    if (modal) under = addModalScreen(under);
    CGUIWindow* window = new CGUIWindow(this, under, id, rectangle);
    if (text) window->setText(text);
    window->drop();
    return window;
}

IGUIElement* CGUIEnvironment::addModalScreen(IGUIElement* parent)
{
    CGUIModalScreen* screen = new CGUIModalScreen(this, parent ? parent : this, -1);
    screen->drop();
    return screen;
}

// Returns nullptr without a skin, which provides the box size.
IGUIWindow* CGUIEnvironment::addMessageBox(const wchar_t* caption, const wchar_t* text, bool modal, s32 flags,
                                           IGUIElement* parent, s32 id)
{
    if (!CurrentSkin) return nullptr;
    IGUIElement* under = parent ? parent : this;
    const core::rect<s32>& area = under->getAbsoluteRect();
    const s32 w = CurrentSkin->getSize(EGDS_MESSAGE_BOX_WIDTH);
    const s32 h = CurrentSkin->getSize(EGDS_MESSAGE_BOX_HEIGHT);
    core::rect<s32> rectangle;
    // Centered in the parent's area in parent-relative coordinates. In an 800×600 parent, a
    // 300×200 box lands at (250,200)-(550,400). A parent narrower than the box gives a negative X.
    rectangle.UpperLeftCorner.X = (area.getWidth() - w) / 2;
    rectangle.UpperLeftCorner.Y = (area.getHeight() - h) / 2;
    rectangle.LowerRightCorner.X = rectangle.UpperLeftCorner.X + w;
    rectangle.LowerRightCorner.Y = rectangle.UpperLeftCorner.Y + h;
    // The rectangle was computed from the real parent, and the full-size modal screen is inserted
    // only afterwards.
    if (modal) under = addModalScreen(under);
    CGUIMessageBox* box = new CGUIMessageBox(this, caption, text, flags, under, id, rectangle);
    box->drop();
    return box;
}

IGUIImage* CGUIEnvironment::addImage(const boost::intrusive_ptr<video::ITexture>& image, core::position2d<s32> pos,
                                     bool useAlphaChannel, IGUIElement* parent, s32 id, const wchar_t* text)
{
    core::dimension2d<s32> size(0, 0);
    // The element takes the texture's original size at pos. For example, a 64×32 texture at
    // (10,20) spans (10,20)-(74,52). A null texture gives a zero-size element.
    if (image) size = image->getOriginalSize();
    CGUIImage* made = new CGUIImage(this, parent ? parent : this, id,
                                    core::rect<s32>(pos.X, pos.Y, pos.X + size.Width, pos.Y + size.Height));
    if (text) made->setText(text);
    if (useAlphaChannel) made->setUseAlphaChannel(true);
    if (image) made->setImage(image);
    made->drop();
    return made;
}

IGUIImage* CGUIEnvironment::addImage(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                     const wchar_t* text)
{
    CGUIImage* made = new CGUIImage(this, parent ? parent : this, id, rectangle);
    if (text) made->setText(text);
    made->drop();
    return made;
}

IGUICheckBox* CGUIEnvironment::addCheckBox(bool checked, const core::rect<s32>& rectangle, IGUIElement* parent,
                                           s32 id, const wchar_t* text)
{
    CGUICheckBox* box = new CGUICheckBox(checked, this, parent ? parent : this, id, rectangle);
    if (text) box->setText(text);
    box->drop();
    return box;
}

IGUIMeshViewer* CGUIEnvironment::addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                               const wchar_t* text)
{
    CGUIMeshViewer* viewer = new CGUIMeshViewer(this, parent ? parent : this, id, rectangle);
    if (text) viewer->setText(text);
    viewer->drop();
    return viewer;
}

IGUIInOutFader* CGUIEnvironment::addInOutFader(const core::rect<s32>* rectangle, IGUIElement* parent, s32 id)
{
    core::rect<s32> area(0, 0, 0, 0);
    // A null rectangle means the whole screen, or an empty area when there is no driver.
    if (rectangle)
        area = *rectangle;
    else if (Driver)
        area = core::rect<s32>(0, 0, Driver->getScreenSize().Width, Driver->getScreenSize().Height);
    CGUIInOutFader* fader = new CGUIInOutFader(this, parent ? parent : this, id, area);
    fader->drop();
    return fader;
}

IGUIEditBox* CGUIEnvironment::addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border,
                                         IGUIElement* parent, s32 id)
{
    CGUIEditBox* box = new CGUIEditBox(text, border, this, parent ? parent : this, id, rectangle);
    box->drop();
    return box;
}

IGUIScrollBar* CGUIEnvironment::addScrollBar(bool horizontal, const core::rect<s32>& rectangle,
                                             IGUIElement* parent, s32 id)
{
    CGUIScrollBar* bar = new CGUIScrollBar(horizontal, this, parent ? parent : this, id, rectangle);
    bar->drop();
    return bar;
}

IGUISpinBox* CGUIEnvironment::addSpinBox(const wchar_t* text, const core::rect<s32>& rectangle,
                                         IGUIElement* parent, s32 id)
{
    CGUISpinBox* box = new CGUISpinBox(text, this, parent ? parent : this, id, rectangle);
    box->drop();
    return box;
}

IGUITabControl* CGUIEnvironment::addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent,
                                               bool fillbackground, bool border, s32 id)
{
    CGUITabControl* control =
        new CGUITabControl(this, parent ? parent : this, rectangle, fillbackground, border, id);
    control->drop();
    return control;
}

IGUITab* CGUIEnvironment::addTab(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id)
{
    CGUITab* tab = new CGUITab(-1, this, parent ? parent : this, rectangle, id);
    tab->drop();
    return tab;
}

IGUIContextMenu* CGUIEnvironment::addContextMenu(const core::rect<s32>& rectangle, IGUIElement* parent,
                                                 s32 id)
{
    CGUIContextMenu* menu = new CGUIContextMenu(this, parent ? parent : this, id, rectangle, true, true);
    menu->drop();
    return menu;
}

IGUIContextMenu* CGUIEnvironment::addMenu(IGUIElement* parent, s32 id)
{
    if (!parent) parent = this;
    // Spans the parent's full width and height from the parent's origin.
    const core::rect<s32> r(0, 0, parent->getAbsoluteRect().getWidth(), parent->getAbsoluteRect().getHeight());
    CGUIMenu* menu = new CGUIMenu(this, parent, id, r);
    menu->drop();
    return menu;
}

IGUIComboBox* CGUIEnvironment::addComboBox(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id)
{
    CGUIComboBox* box = new CGUIComboBox(this, parent ? parent : this, id, rectangle);
    box->drop();
    return box;
}

IGUITable* CGUIEnvironment::addTable(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                     bool drawBackground)
{
    CGUITable* table = new CGUITable(this, parent ? parent : this, id, rectangle, true, drawBackground, false);
    table->drop();
    return table;
}

IGUIToolBar* CGUIEnvironment::addToolBar(IGUIElement* parent, s32 id)
{
    CGUIToolBar* bar = new CGUIToolBar(this, parent ? parent : this, id, core::rect<s32>(0, 0, 10, 10));
    bar->drop();
    return bar;
}

IGUIFileOpenDialog* CGUIEnvironment::addFileOpenDialog(const wchar_t* title, bool modal, IGUIElement* parent,
                                                       s32 id)
{
    IGUIElement* under = parent ? parent : this;
    if (modal) under = addModalScreen(under);
    CGUIFileOpenDialog* dialog = new CGUIFileOpenDialog(title, this, under, id);
    dialog->drop();
    return dialog;
}

IGUIColorSelectDialog* CGUIEnvironment::addColorSelectDialog(const wchar_t* title, bool modal,
                                                             IGUIElement* parent, s32 id)
{
    IGUIElement* under = parent ? parent : this;
    if (modal) under = addModalScreen(under);
    CGUIColorSelectDialog* dialog = new CGUIColorSelectDialog(title, this, under, id);
    dialog->drop();
    return dialog;
}

IGUIListBox* CGUIEnvironment::addListBox(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                         bool drawBackground)
{
    CGUIListBox* box = new CGUIListBox(this, parent ? parent : this, id, rectangle, true, drawBackground, false);
    IGUIFont* builtIn = getBuiltInFont();
    // Sprite bank choice: the skin's bank first, else the built-in bitmap font's bank, else none.
    if (CurrentSkin && CurrentSkin->getSpriteBank())
        box->setSpriteBank(CurrentSkin->getSpriteBank());
    else if (builtIn && builtIn->getType() == EGFT_BITMAP)
        box->setSpriteBank(builtIn->getSpriteBank());
    box->drop();
    return box;
}

void CGUIEnvironment::registerGUIElementFactory(IGUIElementFactory* factoryToAdd)
{
    // A null factory is ignored. A duplicate is stored again and grabbed once per registration,
    // and each of those references is dropped once in the destructor.
    if (!factoryToAdd) return;
    factoryToAdd->grab();
    Factories.push_back(factoryToAdd);
}

// Out-of-range indices give nullptr.
IGUIElementFactory* CGUIEnvironment::getGUIElementFactory(u32 index) const
{
    return index < Factories.size() ? Factories[index] : nullptr;
}

IGUIElement* CGUIEnvironment::addGUIElement(const c8* elementName, IGUIElement* parent)
{
    // Factories are asked in registration order, and the first non-null element wins.
    for (IGUIElementFactory* factory : Factories)
        if (IGUIElement* made = factory->addGUIElement(elementName, parent ? parent : this)) return made;
    return nullptr;
}

bool CGUIEnvironment::onEvent(const SEvent& event)
{
    // Forwards to UserReceiver everything except raw mouse and key input and GUI events caused by
    // the root itself. Returns false when there is no receiver.
    if (UserReceiver && event.EventType != EET_MOUSE_INPUT_EVENT && event.EventType != EET_KEY_INPUT_EVENT &&
        !(event.EventType == EET_GUI_EVENT && event.GUIEvent.Caller == this))
        return UserReceiver->onEvent(event);
    return false;
}

void CGUIEnvironment::OnPostRender(u32 time)
{
    IGUIFont* font = CurrentSkin ? CurrentSkin->getFont(EGDF_TOOLTIP) : nullptr;
    // A tip appears only when the launch delay has passed, a non-root element with tip text is
    // hovered, no tip is showing and the skin has a tooltip font.
    if (time - ToolTip.LastTime >= ToolTip.LaunchTime && Hovered && Hovered != this && !ToolTip.Element &&
        !Hovered->getToolTipText().empty() && font)
    {
        const wchar_t* text = Hovered->getToolTipText().c_str();
        const core::dimension2d<s32> size = font->getDimension(text);
        const s32 sx = CurrentSkin->getSize(EGDS_TEXT_DISTANCE_X);
        const s32 sy = CurrentSkin->getSize(EGDS_TEXT_DISTANCE_Y);
        const s32 x = LastHoveredMousePos.X, y = LastHoveredMousePos.Y;
        // The tip is placed above and to the right of the pointer. With the pointer at (100,50),
        // text 40×10 and both distances 2, the rectangle is (100,35)-(144,48).
        core::rect<s32> pos(x, y - 1 - size.Height - 2 * sy, x + size.Width + 2 * sx, y - 2);

        // Kept on the screen when it fits at all.
        if (pos.getWidth() <= AbsoluteRect.getWidth() && pos.getHeight() <= AbsoluteRect.getHeight())
        {
            // First shifts the tip back left and up by any overshoot past the lower-right edge,
            // then right and down by any overshoot past the upper-left edge. This clamping is
            // skipped when the tip is larger than the root.
            pos +=
                core::position2d<s32>(-std::max(0, pos.LowerRightCorner.X - AbsoluteRect.LowerRightCorner.X),
                                      -std::max(0, pos.LowerRightCorner.Y - AbsoluteRect.LowerRightCorner.Y));
            pos += core::position2d<s32>(std::max(0, AbsoluteRect.UpperLeftCorner.X - pos.UpperLeftCorner.X),
                                         std::max(0, AbsoluteRect.UpperLeftCorner.Y - pos.UpperLeftCorner.Y));
        }

        ToolTip.Element = addStaticText(text, pos, true, true, this, -1, true);
        ToolTip.Element->setOverrideColor(CurrentSkin->getColor(EGDC_TOOLTIP));
        ToolTip.Element->setBackgroundColor(CurrentSkin->getColor(EGDC_TOOLTIP_BACKGROUND));
        ToolTip.Element->setOverrideFont(font);
        ToolTip.Element->setSubElement(true);
        // ToolTip.Element holds this grab until removeToolTip.
        ToolTip.Element->grab();

        // Cuts the height down to the wrapped text height while keeping the top edge.
        core::rect<s32> r = ToolTip.Element->getRelativeRect();
        r.LowerRightCorner.Y = r.UpperLeftCorner.Y + ToolTip.Element->getTextHeight();
        ToolTip.Element->setRelativeRect(r);
    }
    IGUIElement::OnPostRender(time);
}

void CGUIEnvironment::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!CurrentSkin) return;
    // Stores the skin type as its name, followed by the skin's own attributes. Nothing is written
    // without a skin.
    out->addEnum("Skin", CurrentSkin->getType(), GUISkinTypeNames);
    CurrentSkin->serializeAttributes(out, options);
}

void CGUIEnvironment::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (in->existsAttribute("Skin"))
    {
        const s32 type = in->getEnum("Skin", GUISkinTypeNames);
        // An unknown type is logged and the current skin is kept.
        if (type < 0 || type >= EGST_COUNT)
            os::Printer::log("Skin description refused, unknown skin type", in->getEnum("Skin"), ELL_ERROR);
        else
        {
            // A different or missing skin is rebuilt through createSkin before the attributes
            // apply; the same type is only updated.
            if (!CurrentSkin || CurrentSkin->getType() != type)
            {
                IGUISkin* skin = createSkin(static_cast<EGUI_SKIN_TYPE>(type));
                setSkin(skin);
                skin->drop();
            }
            CurrentSkin->deserializeAttributes(in, options);
        }
    }
    // The root is reset to the screen whether or not a Skin attribute was present; without a
    // driver it becomes empty.
    const core::rect<s32> screen = screenRect(Driver);
    RelativeRect = screen;
    AbsoluteRect = screen;
}
} // namespace gui
} // namespace ostrel
