// The table, context menu and menu bar, combo box and tab control drawn by the GL ES driver on Mesa
// through the environment, compared with their reference pictures tests/golden/gui_<element>.png (every
// channel within 2); the renderer they were made with is in gui_menus_tables.txt.
// TESSIM_UPDATE_GOLDEN=1 writes new ones.
#include "GLGUIGoldenFixture.h"
#include "ostrel/SEvent.h"
#include "ostrel/gui/CGUIContextMenu.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/gui/IGUIComboBox.h"
#include "ostrel/gui/IGUIContextMenu.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUITabControl.h"
#include "ostrel/gui/IGUITable.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/IImage.h"
#include <algorithm>

using namespace ostrel;
using namespace ostrel::gui;
using video::SColor;

namespace
{
class GLGUIMenusTables : public gui_golden::GLGUIGolden
{
protected:
    // The base is given the file that records the renderer for this group of pictures.
    GLGUIMenusTables() : GLGUIGolden("gui_menus_tables.txt") {}
};
} // namespace

TEST_F(GLGUIMenusTables, Table)
{
    IGUITable* t = env()->addTable(core::rect<s32>(10, 20, 310, 200), nullptr, -1, true);
    t->addColumn(L"Player");
    t->addColumn(L"Score");
    t->addColumn(L"Colour");
    t->setColumnWidth(0, 120);
    // Column 0, "Player", is set to sort ascending; the ordering takes effect with setActiveColumn
    // below.
    t->setColumnOrdering(0, EGCO_ASCENDING);
    const wchar_t* rows[][3] = {
        {L"Mira", L"120", L"Red"},       {L"Anselm Featherstonehaugh", L"95", L"Blue"},
        {L"Theodora", L"210", L"Green"}, {L"Kai", L"64", L"Yellow"},
        {L"Beatrix", L"150", L"Red"},    {L"Oona", L"88", L"Blue"},
        {L"Lev", L"173", L"Green"},      {L"Ines", L"42", L"Yellow"},
        {L"Ruth", L"99", L"Red"},        {L"Pavel", L"131", L"Blue"}};
    for (auto& r : rows)
    {
        // Inserting at the current row count appends, and the returned index is where the three
        // cells go.
        const u32 i = t->addRow(static_cast<u32>(t->getRowCount()));
        for (u32 c = 0; c < 3; ++c)
            t->setCellText(i, c, r[c]);
    }
    // Row 3 as added is Kai's; this tints its Colour cell.
    t->setCellColor(3, 2, SColor(255, 200, 160, 0));
    // The rows are ordered by "Player" after they and the tinted cell are in place.
    t->setActiveColumn(0, true);
    SEvent click;
    click.EventType = EET_MOUSE_INPUT_EVENT;
    click.MouseInput.X = 60;
    click.MouseInput.Y = 80;
    click.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
    // The release at (60,80) is given straight to the table, not through the environment; it lies
    // inside the table (10..310, 20..200) below the header, on whichever row is drawn there.
    t->onEvent(click);
    check("table");
}

TEST_F(GLGUIMenusTables, Menus)
{
    IGUIContextMenu* bar = env()->addMenu();
    // "Game" and "Options" each get a sub-menu; "Help" is disabled and has none.
    bar->addItem(L"Game", 1, true, true);
    bar->addItem(L"Options", 2, true, true);
    bar->addItem(L"Help", 3, false);
    IGUIContextMenu* game = bar->getSubMenu(0);
    game->addItem(L"New match", 10);
    // "Load" is disabled, and a separator comes before "Quit".
    game->addItem(L"Load", 11, false);
    game->addSeparator();
    game->addItem(L"Quit", 12);
    IGUIContextMenu* pop = env()->addContextMenu(core::rect<s32>(150, 200, 250, 300));
    pop->addItem(L"Rotate", 20);
    // "Sound" is drawn checked; "More" at index 2 gets the sub-menu filled below.
    pop->addItem(L"Sound", 21, true, false, true);
    pop->addItem(L"More", 22, true, true);
    pop->getSubMenu(2)->addItem(L"Statistics", 30);
    pop->getSubMenu(2)->addItem(L"Records", 31);
    // The pop-up holds the focus: the pointer rests on "More", whose sub-menu opens.
    SEvent e;
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = 170;
    const s32 h = env()->getSkin()->getFont(EGDF_MENU)->getDimension(L"More").Height;
    // The middle of the pop-up's third item, "More", reckoned as a 3-pixel top edge plus two items
    // of the menu font's height; with h = 16 that gives 200 + 3 + 32 + 8 = 243.
    e.MouseInput.Y = 200 + 3 + 2 * h + h / 2;
    e.MouseInput.Event = EMIE_MOUSE_MOVED;
    // The move is given straight to the pop-up, which opens the sub-menu under the pointer.
    pop->onEvent(e);
    // The bar's first drop-down is opened as a press would, without taking the focus from the pop-up.
    static_cast<CGUIContextMenu*>(bar)->highlight(core::position2d<s32>(10, 5), true);
    check("menus");
}

TEST_F(GLGUIMenusTables, ComboBox)
{
    IGUIComboBox* shut = env()->addComboBox(core::rect<s32>(20, 20, 200, 44));
    shut->addItem(L"Easy");
    shut->addItem(L"Hard");
    // The closed box shows "Hard".
    shut->setSelected(1);
    IGUIComboBox* open = env()->addComboBox(core::rect<s32>(20, 80, 200, 104));
    for (const wchar_t* name : {L"Amber", L"Blue", L"Crimson", L"Daffodil", L"Emerald", L"Fuchsia", L"Grey"})
        open->addItem(name);
    open->setSelected(2);
    SEvent e;
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = 60;
    e.MouseInput.Y = 90;
    e.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
    // The release at (60,90) lies inside the second box (20..200, 80..104) and is given straight
    // to it, so its list is drawn open with "Crimson" (index 2) selected.
    open->onEvent(e);
    check("comboBox");
}

TEST_F(GLGUIMenusTables, TabControl)
{
    IGUITabControl* top = env()->addTabControl(core::rect<s32>(10, 10, 310, 200), nullptr, true, true);
    top->addTab(L"Board");
    IGUITab* sound = top->addTab(L"Sound");
    top->addTab(L"Network");
    // The text's rectangle is relative to the "Sound" tab, its parent, so it shows only while that
    // tab is active.
    env()->addStaticText(L"Volume and music", core::rect<s32>(10, 10, 200, 30), false, false, sound);
    // Index 1 makes "Sound" the active tab.
    top->setActiveTab(1);
    IGUITabControl* bottom = env()->addTabControl(core::rect<s32>(10, 220, 310, 320), nullptr, true, true);
    // The lower control puts its six tabs along its bottom edge.
    bottom->setTabVerticalAlignment(EGUIA_LOWERRIGHT);
    for (const wchar_t* name : {L"Red", L"Blue", L"Green", L"Yellow", L"Statistics", L"Records"})
        bottom->addTab(name);
    IGUITab* tinted = bottom->getTab(0);
    // Only the first lower tab draws its own dark red background.
    tinted->setDrawBackground(true);
    tinted->setBackgroundColor(SColor(255, 90, 30, 30));
    // A control with no tabs, drawn with both flags false.
    IGUITabControl* empty = env()->addTabControl(core::rect<s32>(10, 340, 310, 420), nullptr, false, false);
    (void)empty;
    check("tabControl");
}
