// The tool bar: stacking under the bars at the parent's top, the buttons' rectangles, spanning the
// parent as it changes, and which presses it keeps.
#include "TenPixelFixture.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIContextMenu.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/gui/IGUIToolBar.h"
#include "ostrel/video/CImage.h"

using namespace ostrel;
using namespace ostrel::gui;

namespace
{
// Adds two helpers: textures made from blank images, and the bar height the skin asks for.
class GUIToolBar : public gui_test::TenPixelFixture
{
protected:
    // Builds a w by h RGBA image, registers it under name with the driver's texture manager and
    // drops the image; the returned pointer is what holds the texture for the test.
    boost::intrusive_ptr<video::ITexture> texture(const char* name, s32 w, s32 h)
    {
        video::CImage* img = new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(w, h));
        boost::intrusive_ptr<video::ITexture> t = driver->getTextureManager().addTexture(name, img, false);
        img->drop();
        return t;
    }
    // Every bar's expected height, read from the skin so the checks follow the skin's
    // EGDS_MENU_HEIGHT.
    s32 menuHeight() { return env->getSkin()->getSize(EGDS_MENU_HEIGHT); }
};

TEST_F(GUIToolBar, BarsStackUnderTheFullWidthBarsAtTheTop)
{
    // A 20-high full-width strip stands for a menu bar; a narrower element at the top does not count.
    IGUIElement* strip = env->addStaticText(L"", core::rect<s32>(0, 0, parentWidth, 20), false, true, parent);
    env->addStaticText(L"", core::rect<s32>(0, 0, 50, 90), false, true, parent);
    IGUIToolBar* first = env->addToolBar(parent, 1);
    IGUIToolBar* second = env->addToolBar(parent, 2);
    ASSERT_NE(strip, nullptr);
    const s32 h = menuHeight();
    // The 20-high strip pushes the first bar down to y 20; the second starts where the first ends,
    // at 20 + h.
    EXPECT_EQ(first->getRelativeRect(), core::rect<s32>(0, 20, parentWidth, 20 + h));
    EXPECT_EQ(second->getRelativeRect(), core::rect<s32>(0, 20 + h, parentWidth, 20 + 2 * h));
    EXPECT_EQ(first->getType(), EGUIET_TOOL_BAR);
    EXPECT_STREQ(first->getTypeName(), "toolBar");

    // Under a real menu bar too, and on the root without a parent given.
    env->clear();
    // From here the bars sit on the root, so the expected width becomes the driver's screen width.
    IGUIContextMenu* menu = env->addMenu();
    IGUIToolBar* underMenu = env->addToolBar();
    EXPECT_EQ(underMenu->getParent(), env->getRootGUIElement());
    EXPECT_EQ(underMenu->getRelativeRect().UpperLeftCorner.Y, menu->getAbsoluteRect().LowerRightCorner.Y);
    EXPECT_EQ(underMenu->getRelativeRect().getWidth(), driver->screen.Width);
}

TEST_F(GUIToolBar, ButtonsRunFromLeftToRight)
{
    IGUIToolBar* bar = env->addToolBar(parent);
    const boost::intrusive_ptr<video::ITexture> icon = texture("icon", 16, 16);
    const boost::intrusive_ptr<video::ITexture> pressed = texture("pressed", 16, 16);
    // After the id come the text, the tool tip, the image and the pressed image, then the
    // push-button and alpha flags that a's checks below expect to be true.
    IGUIButton* a = bar->addButton(10, L"A", L"tip A", icon, pressed, true, true);
    IGUIButton* b = bar->addButton(11, nullptr, nullptr, icon);
    IGUIButton* bare = bar->addButton(12, L"bare");
    IGUIButton* after = bar->addButton(13, nullptr, nullptr, icon);
    // Each button with an image is 24 wide and 22 high, and the next begins 3 past the last right
    // edge: 32 + 3 = 35 for b, and 59 + 3 = 62 is where bare's corner lands.
    const struct
    {
        IGUIButton* button;
        core::rect<s32> rect;
    } cases[] = {{a, {8, 2, 32, 24}},
                 {b, {35, 2, 59, 24}},
                 // Without an image the corners are put in order and the next button starts again at 3.
                 {bare, {0, 0, 62, 2}},
                 {after, {3, 2, 27, 24}}};
    for (const auto& c : cases)
    {
        // The id is streamed so a failing case names its button.
        EXPECT_EQ(c.button->getRelativeRect(), c.rect) << c.button->getID();
        EXPECT_EQ(c.button->getParent(), bar);
    }
    EXPECT_STREQ(a->getText(), L"A");
    EXPECT_EQ(a->getToolTipText(), core::stringw(L"tip A"));
    EXPECT_TRUE(a->isPushButton());
    EXPECT_TRUE(a->isAlphaChannelUsed());
    EXPECT_FALSE(b->isPushButton());
    EXPECT_FALSE(b->isAlphaChannelUsed());
    EXPECT_STREQ(bare->getText(), L"bare");
}

TEST_F(GUIToolBar, TheBarSpansItsParentAsItChanges)
{
    IGUIToolBar* bar = env->addToolBar(parent);
    parent->setRelativeRect(core::rect<s32>(0, 0, 200, 480));
    EXPECT_EQ(bar->getAbsoluteRect().UpperLeftCorner.X, 0);
    EXPECT_EQ(bar->getAbsoluteRect().LowerRightCorner.X, 200);
    // Even an explicit span of 40 to 90 is widened back to the parent's 0 to 200.
    bar->setRelativeRect(core::rect<s32>(40, 0, 90, menuHeight()));
    EXPECT_EQ(bar->getAbsoluteRect().UpperLeftCorner.X, 0);
    EXPECT_EQ(bar->getAbsoluteRect().LowerRightCorner.X, 200);
}

TEST_F(GUIToolBar, ItKeepsLeftPressesOnItselfAndPassesTheRestOn)
{
    IGUIToolBar* bar = env->addToolBar(parent);
    // Half the menu height is a row inside the bar.
    const s32 y = menuHeight() / 2;
    const struct
    {
        s32 x, y, kind;
        bool enabled, kept;
    } cases[] = {
        {100, y, EMIE_LMOUSE_PRESSED_DOWN, true, true},
        {parentWidth - 1, menuHeight() - 1, EMIE_LMOUSE_PRESSED_DOWN, true, true}, // edges included
        {100, y, EMIE_LMOUSE_LEFT_UP, true, false},
        {100, y, EMIE_RMOUSE_PRESSED_DOWN, true, false},
        {100, menuHeight() + 5, EMIE_LMOUSE_PRESSED_DOWN, true, false},
        {100, y, EMIE_LMOUSE_PRESSED_DOWN, false, false},
    };
    for (const auto& c : cases)
    {
        // Cleared per case, so mice.size() counts only this case's event, which reaches the parent
        // exactly when the bar does not keep it.
        parent->clear();
        bar->setEnabled(c.enabled);
        // Called on the bar directly, not through the environment, so the return value is the
        // bar's own answer.
        EXPECT_EQ(bar->onEvent(mouse(c.x, c.y, c.kind)), c.kept) << c.x << "," << c.y << " " << c.kind;
        EXPECT_EQ(parent->mice.size(), c.kept ? 0u : 1u);
    }
}

TEST_F(GUIToolBar, DrawsTheBarThenItsButtons)
{
    IGUIToolBar* bar = env->addToolBar(parent);
    bar->addButton(1, L"x");
    driver->draws.clear();
    bar->draw();
    ASSERT_FALSE(driver->draws.empty());
    // The skin's tool bar fills the bar's rectangle before anything of the button is drawn.
    bool barFirst = false;
    // The first recorded draw touching the bar decides: it must be nearly the parent's width, at
    // least 318 for 320, so a button-sized draw found first fails the check.
    for (const auto& d : driver->draws)
        if (bar->getAbsoluteRect().isRectCollided(d.dest))
        {
            barFirst = d.dest.getWidth() >= parentWidth - 2;
            break;
        }
    EXPECT_TRUE(barFirst);
    driver->draws.clear();
    bar->setVisible(false);
    bar->draw();
    EXPECT_TRUE(driver->draws.empty());
    // With no skin, a visible bar also draws nothing.
    env->setSkin(nullptr);
    bar->setVisible(true);
    bar->draw();
    EXPECT_TRUE(driver->draws.empty());
}
} // namespace
