// The edit box, list box, scroll bar and spin box drawn by the GL ES driver on Mesa through the environment,
// compared with their reference pictures tests/golden/gui_<element>.png (every channel within 2); the
// renderer they were made with is in gui_input_elements.txt. TESSIM_UPDATE_GOLDEN=1 writes new ones.
#include "GLGUIGoldenFixture.h"
#include "ostrel/gui/CGUIEnvironment.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIListBox.h"
#include "ostrel/gui/IGUIScrollBar.h"
#include "ostrel/gui/IGUISpinBox.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/IImage.h"
#include <algorithm>

using namespace ostrel;
using namespace ostrel::gui;
using video::SColor;

namespace
{
class GLGUIInputElements : public gui_golden::GLGUIGolden
{
protected:
    // The base is given the file that records the renderer for this group of pictures.
    GLGUIInputElements() : GLGUIGolden("gui_input_elements.txt") {}
};
} // namespace

TEST_F(GLGUIInputElements, EditBox)
{
    IGUIEditBox* plain = env()->addEditBox(L"Player one", core::rect<s32>(20, 20, 220, 46));
    // The focused box is drawn in its focused state, unlike the three others.
    env()->setFocus(plain);
    IGUIEditBox* secret = env()->addEditBox(L"hunter2", core::rect<s32>(20, 60, 220, 86));
    secret->setPasswordBox(true);
    // The text is set only after the multi-line, wrap and alignment settings, so it is laid out
    // with them.
    IGUIEditBox* lines = env()->addEditBox(L"", core::rect<s32>(20, 100, 220, 180));
    lines->setMultiLine(true);
    lines->setWordWrap(true);
    lines->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    lines->setText(L"Tiles of four colours, placed edge to edge on the board.");
    IGUIEditBox* off = env()->addEditBox(L"Disabled", core::rect<s32>(20, 194, 220, 220));
    off->setEnabled(false);
    check("editBox");
}

TEST_F(GLGUIInputElements, ListBox)
{
    IGUIListBox* list = env()->addListBox(core::rect<s32>(20, 20, 220, 120), nullptr, -1, true);
    // Seven names in a box 100 pixels high.
    for (const wchar_t* name : {L"Amber", L"Blue", L"Crimson", L"Daffodil", L"Emerald", L"Fuchsia", L"Grey"})
        list->addItem(name);
    // Index 3 is "Daffodil"; only item 0, "Amber", gets an orange text colour.
    list->setSelected(3);
    list->setItemOverrideColor(0, EGUI_LBC_TEXT, SColor(255, 220, 120, 0));
    check("listBox");
}

TEST_F(GLGUIInputElements, ScrollBar)
{
    IGUIScrollBar* v = env()->addScrollBar(false, core::rect<s32>(20, 20, 40, 200));
    // Position 40 on the vertical bar's default range.
    v->setPos(40);
    IGUIScrollBar* h = env()->addScrollBar(true, core::rect<s32>(60, 20, 280, 40));
    h->setMax(10);
    // The horizontal bar sits at its maximum of 10, so its thumb is at the far end.
    h->setPos(10);
    IGUIScrollBar* none = env()->addScrollBar(true, core::rect<s32>(60, 60, 280, 80));
    // With a maximum of 0 there is nothing to scroll.
    none->setMax(0);
    check("scrollBar");
}

TEST_F(GLGUIInputElements, SpinBox)
{
    IGUISpinBox* s = env()->addSpinBox(L"0", core::rect<s32>(20, 20, 160, 44));
    s->setDecimalPlaces(2);
    // The value has more places than the two it is set to show.
    s->setValue(3.14159f);
    IGUISpinBox* whole = env()->addSpinBox(L"12", core::rect<s32>(20, 60, 160, 84));
    whole->setDecimalPlaces(0);
    // The initial 12 lies above the range set afterwards, so the picture shows what the spin box
    // does with a value outside its range.
    whole->setRange(0, 10);
    check("spinBox");
}
