// The colour-select and file-open dialogs: their layout in a 480 x 320 parent, the hue ring, the value
// rows, dragging, the answers they give their parent, and the file dialog walking a folder tree made here.
#include "TenPixelFixture.h"
#include "ostrel/gui/CGUIColorSelectDialog.h"
#include "ostrel/gui/CGUIFileOpenDialog.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEditBox.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIListBox.h"
#include "ostrel/gui/IGUIScrollBar.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/ITexture.h"
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
class GUIDialogs : public gui_test::TenPixelFixture
{
protected:
    void SetUp() override
    {
        TenPixelFixture::SetUp();
        // A landscape screen, the parent filling it.
        driver->screen = core::dimension2d<s32>(480, 320);
        env->getRootGUIElement()->setRelativeRect(core::rect<s32>(0, 0, 480, 320));
        parent->setRelativeRect(core::rect<s32>(0, 0, 480, 320));
    }
    static SEvent guiEvent(IGUIElement* caller, EGUI_EVENT_TYPE kind)
    {
        SEvent e;
        e.EventType = EET_GUI_EVENT;
        e.GUIEvent.Caller = caller;
        e.GUIEvent.EventType = kind;
        return e;
    }
    bool inParent(IGUIElement* e)
    {
        for (IGUIElement* c : parent->getChildren())
            if (c == e) return true;
        return false;
    }
    s32 b() { return env->getSkin()->getSize(EGDS_WINDOW_BUTTON_WIDTH); }
};

TEST_F(GUIDialogs, TheColourDialogsLayout)
{
    CGUIColorSelectDialog* d =
        static_cast<CGUIColorSelectDialog*>(env->addColorSelectDialog(L"Colour", false, parent, 5));
    ASSERT_EQ(d->getParent(), parent);
    EXPECT_EQ(d->getType(), EGUIET_COLOR_SELECT_DIALOG);
    EXPECT_STREQ(d->getTypeName(), "colorSelectDialog");
    EXPECT_STREQ(d->getText(), L"Colour");
    EXPECT_EQ(d->getAbsoluteRect(), core::rect<s32>(65, 10, 415, 310));
    EXPECT_EQ(d->getCloseButton()->getRelativeRect(), core::rect<s32>(350 - b() - 4, 3, 346, b() + 3));
    EXPECT_EQ(d->getOKButton()->getRelativeRect(), core::rect<s32>(270, 30, 340, 50));
    EXPECT_EQ(d->getCancelButton()->getRelativeRect(), core::rect<s32>(270, 55, 340, 75));
    EXPECT_STREQ(d->getOKButton()->getText(), env->getSkin()->getDefaultText(EGDT_MSG_BOX_OK));
    EXPECT_EQ(d->getCloseButton()->getToolTipText(),
              core::stringw(env->getSkin()->getDefaultText(EGDT_WINDOW_CLOSE)));
    EXPECT_FALSE(d->getCloseButton()->isTabStop());
    // OK last, Cancel before it.
    auto last = d->getChildren().rbegin();
    EXPECT_EQ(*last, d->getOKButton());
    EXPECT_EQ(*++last, d->getCancelButton());
    for (IGUIElement* child : d->getChildren())
        EXPECT_TRUE(child->isSubElement());

    ASSERT_NE(d->getColorRingTexture(), nullptr);
    EXPECT_EQ(d->getColorRingTexture()->getName(), core::stringc("#colorring"));
    EXPECT_EQ(d->getColorRing()->getRelativeRect(), core::rect<s32>(20, 20, 148, 148));
    EXPECT_TRUE(d->getColorRing()->isAlphaChannelUsed());

    const struct
    {
        s32 x, y, max;
        const wchar_t* label;
        const wchar_t* unit;
    } rows[] = {{20, 165, 255, L"A:", nullptr},    {20, 205, 255, L"R:", nullptr},
                {20, 230, 255, L"G:", nullptr},    {20, 255, 255, L"B:", nullptr},
                {180, 205, 360, L"H:", L"\u00b0"}, {180, 230, 100, L"S:", L"%"},
                {180, 255, 100, L"L:", L"%"}};
    ASSERT_EQ(d->getBattery().size(), 7u);
    for (u32 i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        const auto& row = d->getBattery()[i];
        const s32 x = rows[i].x, y = rows[i].y;
        EXPECT_EQ(row.Edit->getRelativeRect(), core::rect<s32>(x + 15, y, x + 50, y + 20));
        EXPECT_STREQ(row.Edit->getText(), L"0");
        EXPECT_EQ(row.Scrollbar->getRelativeRect(), core::rect<s32>(x + 70, y + 4, x + 130, y + 16));
        EXPECT_EQ(row.Scrollbar->getMax(), rows[i].max);
        EXPECT_EQ(row.Scrollbar->getSmallStep(), 1);
        bool label = false, unit = !rows[i].unit;
        for (IGUIElement* c : d->getChildren())
        {
            if (c->getType() != EGUIET_STATIC_TEXT) continue;
            if (c->getRelativeRect() == core::rect<s32>(x, y, x + 15, y + 20))
                label = std::wcscmp(c->getText(), rows[i].label) == 0;
            if (rows[i].unit && c->getRelativeRect() == core::rect<s32>(x + 52, y, x + 67, y + 20))
                unit = std::wcscmp(c->getText(), rows[i].unit) == 0;
        }
        EXPECT_TRUE(label && unit);
    }

    // A second dialog finds the ring by name instead of drawing it again.
    CGUIColorSelectDialog* again =
        static_cast<CGUIColorSelectDialog*>(env->addColorSelectDialog(nullptr, false, parent));
    EXPECT_EQ(again->getColorRingTexture(), d->getColorRingTexture());
    EXPECT_STREQ(again->getText(), L"");
}

TEST_F(GUIDialogs, TheHueRing)
{
    video::CImage* ring = CGUIColorSelectDialog::createColorRingImage(core::dimension2d<s32>(128, 128), 1);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->getColorFormat(), video::ECF_A8R8G8B8);
    auto at = [&](s32 x, s32 y) { return ring->getPixel(64 + x, 64 + y); };
    const struct
    {
        s32 x, y;
        video::SColor colour;
    } cases[] = {
        {-45, 0, video::SColor(255, 127, 0, 255)},
        // Straight up is pure red, a third of a turn on is green, two thirds blue.
        {0, -45, video::SColor(255, 255, 0, 0)},
        // Inside the hole and outside the ring: untouched.
        {0, 0, video::SColor(0, 128, 128, 128)},
        {10, 10, video::SColor(0, 128, 128, 128)},
        {61, 0, video::SColor(0, 128, 128, 128)},
        {-63, -63, video::SColor(0, 128, 128, 128)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(c.x, c.y), c.colour) << c.x << "," << c.y;
    // The rims fade: just inside the outer edge and just outside the hole the ring is part transparent.
    EXPECT_GT(at(0, 59).getAlpha(), 0u);
    EXPECT_LT(at(0, 59).getAlpha(), 255u);
    EXPECT_LT(at(31, 0).getAlpha(), 255u);
    EXPECT_EQ(at(45, 0).getAlpha(), 255u);
    ring->drop();

    // Drawn at twice the size and filtered down, the ring keeps its colours where they are even.
    video::CImage* smooth = CGUIColorSelectDialog::createColorRingImage(core::dimension2d<s32>(64, 64), 2);
    ASSERT_NE(smooth, nullptr);
    EXPECT_EQ(smooth->getDimension(), core::dimension2d<s32>(64, 64));
    EXPECT_EQ(smooth->getPixel(32, 32), video::SColor(0, 128, 128, 128));
    EXPECT_EQ(smooth->getPixel(32, 10).getRed(), 255u);
    smooth->drop();
    EXPECT_EQ(CGUIColorSelectDialog::createColorRingImage(core::dimension2d<s32>(128, 128), 0), nullptr);
}

TEST_F(GUIDialogs, TheColourDialogsRowsDragAndAnswers)
{
    CGUIColorSelectDialog* d =
        static_cast<CGUIColorSelectDialog*>(env->addColorSelectDialog(nullptr, false, parent));
    // A scroll bar writes its value, from the lower end of its range, into its own row only.
    const auto& rows = d->getBattery();
    rows[4].Scrollbar->setPos(200);
    EXPECT_TRUE(d->onEvent(guiEvent(rows[4].Scrollbar, EGET_SCROLL_BAR_CHANGED)));
    EXPECT_STREQ(rows[4].Edit->getText(), L"200");
    EXPECT_STREQ(rows[0].Edit->getText(), L"0");
    // Through the scroll bar's own input: a press on its right arrow steps it by one.
    const core::rect<s32> bar = rows[1].Scrollbar->getAbsoluteRect();
    env->postEventFromUser(mouse(bar.LowerRightCorner.X - 2, bar.getCenter().Y, EMIE_LMOUSE_PRESSED_DOWN));
    env->postEventFromUser(mouse(bar.LowerRightCorner.X - 2, bar.getCenter().Y, EMIE_LMOUSE_LEFT_UP));
    EXPECT_STREQ(rows[1].Edit->getText(), L"1");

    // Dragged by a free spot; a step onto the parent's border is ignored.
    env->postEventFromUser(mouse(100, 200, EMIE_LMOUSE_PRESSED_DOWN));
    EXPECT_TRUE(d->isDragging());
    env->postEventFromUser(mouse(110, 205));
    EXPECT_EQ(d->getAbsoluteRect(), core::rect<s32>(75, 15, 425, 315));
    env->postEventFromUser(mouse(0, 205));
    EXPECT_EQ(d->getAbsoluteRect(), core::rect<s32>(75, 15, 425, 315));
    env->postEventFromUser(mouse(110, 205, EMIE_LMOUSE_LEFT_UP));
    EXPECT_FALSE(d->isDragging());
    env->postEventFromUser(mouse(150, 250));
    EXPECT_EQ(d->getAbsoluteRect(), core::rect<s32>(75, 15, 425, 315));

    // Disabled, the dialog passes everything on.
    d->setEnabled(false);
    parent->clear();
    EXPECT_FALSE(d->onEvent(clicked(d->getOKButton())));
    EXPECT_TRUE(inParent(d));
    d->setEnabled(true);

    // OK, Cancel and the close button tell the parent and close the dialog.
    const struct
    {
        IGUIButton* (CGUIColorSelectDialog::*button)() const;
        s32 kind;
    } answers[] = {{&CGUIColorSelectDialog::getOKButton, EGET_FILE_SELECTED},
                   {&CGUIColorSelectDialog::getCancelButton, EGET_FILE_CHOOSE_DIALOG_CANCELLED},
                   {&CGUIColorSelectDialog::getCloseButton, EGET_FILE_CHOOSE_DIALOG_CANCELLED}};
    for (const auto& a : answers)
    {
        CGUIColorSelectDialog* one =
            static_cast<CGUIColorSelectDialog*>(env->addColorSelectDialog(nullptr, false, parent));
        parent->clear();
        IGUIButton* button = (one->*a.button)();
        const core::rect<s32> r = button->getAbsoluteRect();
        env->postEventFromUser(mouse(r.getCenter().X, r.getCenter().Y, EMIE_LMOUSE_PRESSED_DOWN));
        env->postEventFromUser(mouse(r.getCenter().X, r.getCenter().Y, EMIE_LMOUSE_LEFT_UP));
        ASSERT_EQ(parent->kinds.size(), 1u);
        EXPECT_EQ(parent->kinds[0], a.kind);
        EXPECT_EQ(parent->callers[0], one);
        EXPECT_FALSE(inParent(one));
    }
}

// A folder tree of our own as the working directory; the one before comes back afterwards.
class GUIFileDialog : public GUIDialogs
{
protected:
    void SetUp() override
    {
        GUIDialogs::SetUp();
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        before = here;
        ASSERT_EQ(mkdir(dir.file("tree").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(dir.file("tree/sub").c_str(), 0700), 0);
        std::ofstream(dir.file("tree/b.txt")) << "b";
        std::ofstream(dir.file("tree/\xE9t\xE9.txt")) << "e";
        std::ofstream(dir.file("tree/sub/inner.txt")) << "i";
        ASSERT_EQ(chdir(dir.file("tree").c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(before.c_str()), 0);
        GUIDialogs::TearDown();
    }
    std::vector<std::wstring> items(CGUIFileOpenDialog* d)
    {
        std::vector<std::wstring> out;
        for (u32 i = 0; i < d->getFileBox()->getItemCount(); ++i)
            out.push_back(d->getFileBox()->getListItem(i));
        return out;
    }
    // The file box picks an item, as a click on it does, and tells the dialog.
    bool pick(CGUIFileOpenDialog* d, s32 index, bool again)
    {
        d->getFileBox()->setSelected(index);
        return d->onEvent(
            guiEvent(d->getFileBox(), again ? EGET_LISTBOX_SELECTED_AGAIN : EGET_LISTBOX_CHANGED));
    }
    std::string cwd()
    {
        char here[4096];
        return getcwd(here, sizeof here) ? here : "";
    }
    static std::wstring widened(const std::string& s)
    {
        std::wstring w;
        for (char c : s)
            w += static_cast<wchar_t>(static_cast<signed char>(c));
        return w;
    }
    std::string before;
};

TEST_F(GUIFileDialog, ListsEntersAndPicksFiles)
{
    CGUIFileOpenDialog* d =
        static_cast<CGUIFileOpenDialog*>(env->addFileOpenDialog(L"Open", false, parent, 3));
    EXPECT_EQ(d->getType(), EGUIET_FILE_OPEN_DIALOG);
    EXPECT_STREQ(d->getTypeName(), "fileOpenDialog");
    EXPECT_EQ(d->getAbsoluteRect(), core::rect<s32>(65, 35, 415, 285));
    EXPECT_EQ(d->getFileBox()->getRelativeRect(), core::rect<s32>(10, 55, 260, 230));
    EXPECT_EQ(d->getFileNameText()->getRelativeRect(), core::rect<s32>(10, 30, 260, 50));
    EXPECT_EQ(d->getOKButton()->getRelativeRect(), core::rect<s32>(270, 30, 340, 50));
    EXPECT_EQ(d->getCancelButton()->getRelativeRect(), core::rect<s32>(270, 55, 340, 75));
    EXPECT_EQ(d->getCloseButton()->getRelativeRect(), core::rect<s32>(350 - b() - 4, 3, 346, b() + 3));
    EXPECT_TRUE(d->isTabGroup());

    // Folders first, then files; a name's bytes above 127 come out sign-extended.
    const std::wstring odd = widened("\xE9t\xE9.txt");
    EXPECT_EQ(odd[0], static_cast<wchar_t>(-23));
    EXPECT_EQ(items(d), (std::vector<std::wstring>{L"..", L"sub", L"b.txt", odd}));
    const s32 folder = static_cast<s32>(env->getSkin()->getIcon(EGDI_DIRECTORY));
    const s32 file = static_cast<s32>(env->getSkin()->getIcon(EGDI_FILE));
    EXPECT_EQ(d->getFileBox()->getIcon(1), folder);
    EXPECT_EQ(d->getFileBox()->getIcon(2), file);
    EXPECT_EQ(std::wstring(d->getFileNameText()->getText()), widened(cwd()));

    // A file picked, then a folder picked once: the name is cleared, nothing is entered.
    EXPECT_FALSE(pick(d, 2, false));
    EXPECT_EQ(std::wstring(d->getFileName()), widened(cwd() + "/b.txt"));
    EXPECT_FALSE(pick(d, 1, false));
    EXPECT_STREQ(d->getFileName(), L"");
    EXPECT_EQ(items(d).size(), 4u);
    // Picked again, the folder is entered and listed; the parent hears of it.
    parent->clear();
    const std::string tree = cwd();
    EXPECT_FALSE(pick(d, 1, true));
    EXPECT_EQ(cwd(), tree + "/sub");
    EXPECT_EQ(items(d), (std::vector<std::wstring>{L"..", L"inner.txt"}));
    EXPECT_EQ(std::wstring(d->getFileNameText()->getText()), widened(tree + "/sub"));
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_LISTBOX_SELECTED_AGAIN});
    // A file picked again is kept and the event stays in the dialog.
    parent->clear();
    EXPECT_TRUE(pick(d, 1, true));
    EXPECT_TRUE(parent->kinds.empty());

    // OK: the parent reads the name while the dialog is still there; then the dialog is gone.
    struct Reader : gui_test::Recorder
    {
        using Recorder::Recorder;
        bool onEvent(const SEvent& e) override
        {
            if (e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == EGET_FILE_SELECTED)
                name = static_cast<IGUIFileOpenDialog*>(e.GUIEvent.Caller)->getFileName();
            return Recorder::onEvent(e);
        }
        std::wstring name;
    };
    Reader* reader = new Reader(env, 480);
    reader->drop();
    reader->addChild(d);
    const core::rect<s32> ok = d->getOKButton()->getAbsoluteRect();
    env->postEventFromUser(mouse(ok.getCenter().X, ok.getCenter().Y, EMIE_LMOUSE_PRESSED_DOWN));
    env->postEventFromUser(mouse(ok.getCenter().X, ok.getCenter().Y, EMIE_LMOUSE_LEFT_UP));
    EXPECT_EQ(reader->kinds, std::vector<s32>{EGET_FILE_SELECTED});
    EXPECT_EQ(reader->name, widened(tree + "/sub/inner.txt"));
    EXPECT_TRUE(reader->getChildren().empty());
}

TEST_F(GUIFileDialog, OKWithoutAFileAndTheOtherAnswers)
{
    CGUIFileOpenDialog* d = static_cast<CGUIFileOpenDialog*>(env->addFileOpenDialog(nullptr, false, parent));
    EXPECT_STREQ(d->getText(), L"");
    // Nothing picked: OK's click reaches the parent and the dialog stays.
    parent->clear();
    EXPECT_FALSE(d->onEvent(clicked(d->getOKButton())));
    EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_BUTTON_CLICKED});
    EXPECT_TRUE(inParent(d));

    // The wheel scrolls the list; a drag moves the dialog.
    EXPECT_EQ(d->onEvent(wheel(-1.f)), d->getFileBox()->onEvent(wheel(-1.f)));
    EXPECT_TRUE(d->onEvent(mouse(100, 100, EMIE_LMOUSE_PRESSED_DOWN)));
    EXPECT_TRUE(d->onEvent(mouse(90, 100)));
    EXPECT_EQ(d->getAbsoluteRect(), core::rect<s32>(55, 35, 405, 285));
    d->onEvent(guiEvent(d, EGET_ELEMENT_FOCUS_LOST));
    EXPECT_FALSE(d->isDragging());

    for (bool close : {false, true})
    {
        CGUIFileOpenDialog* one =
            static_cast<CGUIFileOpenDialog*>(env->addFileOpenDialog(nullptr, false, parent));
        parent->clear();
        EXPECT_TRUE(one->onEvent(clicked(close ? one->getCloseButton() : one->getCancelButton())));
        EXPECT_EQ(parent->kinds, std::vector<s32>{EGET_FILE_CHOOSE_DIALOG_CANCELLED});
        EXPECT_FALSE(inParent(one));
    }

    // Modal: under a new modal screen on the parent.
    IGUIFileOpenDialog* modal = env->addFileOpenDialog(nullptr, true, parent);
    EXPECT_EQ(modal->getParent()->getType(), EGUIET_MODAL_SCREEN);
    EXPECT_EQ(modal->getParent()->getParent(), parent);
    IGUIColorSelectDialog* colour = env->addColorSelectDialog(nullptr, true);
    EXPECT_EQ(colour->getParent()->getType(), EGUIET_MODAL_SCREEN);
    EXPECT_EQ(colour->getParent()->getParent(), env->getRootGUIElement());
}
} // namespace
