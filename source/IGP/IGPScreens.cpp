// The tab screens: building them, the tab bar, which screen shows, where a touch goes, and the catalogue
// core's calls.
#include "IGPScreens.h"

#include "IGP.h"
#include "IGPResource.h"
#include "IGPScreenParts.h"
#include "IGPUtil.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUISkin.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/CImage.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Clock.h"
#include "platform/Shell.h"

#include <algorithm>

#include <unistd.h>

using namespace ostrel;
using namespace igp_screens;

namespace
{
// Texts under the tab icons, in tab-bar order.
const int TabTexts[5] = {0, 1, 3, 52, 2};
constexpr int TabBarTop = 431;

bool IsCover(int viewId)
{
    return viewId == 0 || viewId == 1 || viewId == 4;
}

void SetHouseSkin(gui::IGUISkin* skin)
{
    skin->setColor(gui::EGDC_3D_FACE, ButtonTop);
    skin->setColor(gui::EGDC_3D_SHADOW, ButtonBottom);
    skin->setColor(gui::EGDC_3D_DARK_SHADOW, SColor(255, 0x0E, 0x16, 0x28));
    skin->setColor(gui::EGDC_3D_HIGH_LIGHT, SColor(255, 0x6A, 0x9A, 0xEA));
    skin->setColor(gui::EGDC_3D_LIGHT, SColor(255, 0x4C, 0x88, 0xE4));
    skin->setColor(gui::EGDC_BUTTON_TEXT, TextOnDark);
    skin->setColor(gui::EGDC_GRAY_TEXT, SColor(255, 0x9A, 0xA4, 0xB8));
    skin->setColor(gui::EGDC_SCROLLBAR, PanelColour);
    skin->setColor(gui::EGDC_WINDOW, PanelColour);
}
} // namespace

IGPScreens::IGPScreens(IGP& igp, gui::IGUIEnvironment* env) : m_igp(igp), m_env(env)
{
    m_previousSkin = env->getSkin();
    if (m_previousSkin) m_previousSkin->grab();
    gui::IGUISkin* skin = env->createSkin(gui::EGST_WINDOWS_METALLIC);
    SetHouseSkin(skin);
    const std::string dir = igp.Environment().bundleDir + "/gui/";
    const char* files[4] = {"guifont.xml", "igp_bold14.xml", "igp_bold18.xml", "igp_bold22.xml"};
    // Loading a font description moves the working folder beside it for a while; the game's own relative
    // paths must find the folder they had.
    char cwd[4096];
    const bool haveCwd = getcwd(cwd, sizeof(cwd)) != nullptr;
    for (int i = 0; i < 4; ++i)
        m_fonts[i] = env->getFont((dir + files[i]).c_str());
    m_tabFont = env->getFont((dir + "igp_tab10.xml").c_str());
    if (haveCwd && chdir(cwd) != 0) IGPWarn("The working folder could not be restored\n");
    for (int i = 1; i < 4; ++i)
        if (!m_fonts[i]) m_fonts[i] = m_fonts[0];
    if (!m_tabFont) m_tabFont = m_fonts[0];
    if (m_fonts[0])
        for (gui::EGUI_DEFAULT_FONT f : {gui::EGDF_DEFAULT, gui::EGDF_BUTTON, gui::EGDF_WINDOW})
            skin->setFont(m_fonts[0], f);
    env->setSkin(skin);
    skin->drop();

    m_root = new Panel(env, nullptr, R(0, 0, 320, 480));
    m_root->drop();
    m_root->clicked = [this](gui::IGUIElement* caller) { return onGui(caller); };
    buildCoverOverlay();
    buildCatalogList();
    buildFeedback();
    buildGameInfo();
    buildTabBar();
    m_spinner = new Spinner(env, m_root, R(144, 224, 32, 32));
    m_spinner->drop();
    m_spinner->setVisible(false);
    // The overlay starts hidden until the catalogue is built.
    for (gui::IGUIElement* e : m_coverOverlay)
        e->setVisible(false);
    showPanels();
}

IGPScreens::~IGPScreens()
{
    if (m_touchTarget) m_touchTarget->drop();
    if (m_root) m_root->remove();
    m_root = nullptr;
    if (m_env)
    {
        m_env->setSkin(m_previousSkin);
        if (m_previousSkin) m_previousSkin->drop();
    }
}

std::function<std::unique_ptr<IGPTabs>(IGP&)> IGPScreensFactory(gui::IGUIEnvironment* env)
{
    return [env](IGP& igp) -> std::unique_ptr<IGPTabs>
    {
        if (!env) return nullptr;
        return std::make_unique<IGPScreens>(igp, env);
    };
}

double IGPScreens::now() const
{
    return static_cast<double>(platform::clock().monotonicMs()) / 1000.0;
}

gui::IGUIFont* IGPScreens::font(int size) const
{
    if (size >= 22) return m_fonts[3];
    if (size >= 18) return m_fonts[2];
    if (size >= 14) return m_fonts[1];
    return m_fonts[0];
}

IGPTexturePtr IGPScreens::texture(const platform::Image* image)
{
    if (!image || image->empty()) return nullptr;
    video::IVideoDriver* driver = m_env->getVideoDriver();
    if (!driver) return nullptr;
    video::CImage* copy =
        new video::CImage(video::ECF_R8G8B8A8, core::dimension2d<s32>(image->width, image->height),
                          const_cast<uint8_t*>(image->rgba.data()), false);
    IGPTexturePtr t = driver->createTexture(copy, "igp:picture");
    copy->drop();
    return t;
}

IGPTexturePtr IGPScreens::sharedTexture(const std::unique_ptr<platform::Image>& image)
{
    IGPTexturePtr t = texture(image.get());
    if (t) m_textures.push_back(t);
    return t;
}

// Tab bar
// ----------------------------------------------------------------------------------------------------

void IGPScreens::buildTabBar()
{
    m_tabBar = new Panel(m_env, m_root, R(0, TabBarTop, 320, 480 - TabBarTop));
    m_tabBar->drop();
    m_tabBar->fill = SColor(255, 0x0E, 0x16, 0x28);
    m_tabBar->clicked = [this](gui::IGUIElement* caller) { return onGui(caller); };
    const std::unique_ptr<platform::Image>* icons[5] = {&IGP::m_bsTabIcon, &IGP::m_fyTabIcon,
                                                        &IGP::m_wnTabIcon, &IGP::m_feedbackTabIcon,
                                                        &IGP::m_catalogTabIcon};
    for (int i = 0; i < 5; ++i)
    {
        gui::IGUIButton* b = m_env->addButton(R(i * 64, 0, 64, 49), m_tabBar, 100 + i);
        b->setDrawBorder(false);
        b->setUseAlphaChannel(true);
        if (IGPTexturePtr t = sharedTexture(*icons[i]))
        {
            const core::dimension2d<s32>& size = t->getOriginalSize();
            b->setImage(t, core::rect<s32>(0, 0, size.Width, size.Height));
        }
        // The icon sits in the upper part of the cell; its word is written below it.
        b->setRelativeRect(R(i * 64, -6, 64, 49));
        m_tabButtons[i] = b;
    }
}

void IGPScreens::refreshTabBar()
{
    for (int i = 0; i < 5; ++i)
        if (m_tabButtons[i]) m_tabButtons[i]->setEnabled(m_tabsEnabled);
}

void IGPScreens::selectTab(int viewId)
{
    if (m_closed || viewId < 0 || viewId > 4) return;
    if (viewId == m_currentViewId && m_infoOwner == NoOwner) return;
    const int previous = m_currentViewId;
    if (previous == 3 && viewId != 3) feedbackDisappeared();
    // A tab always comes back on its first screen: a game page on any stack is popped.
    if (m_infoOwner != NoOwner) popGameInfo();
    m_currentViewId = viewId;
    // Every tab puts the catalogue list back on its paid side when it appears.
    setLeftSelected(true);
    if (viewId == 3 && previous != 3) feedbackAppeared();
    if (IsCover(viewId))
    {
        int* count = nullptr;
        m_igp.ListOfView(viewId, count);
        if (*count == 0) setGame(nullptr);
    }
    showPanels();
}

bool IGPScreens::shouldRender(int viewId) const
{
    return !m_closed && IsCover(viewId) && m_infoOwner != viewId;
}

void IGPScreens::showPanels()
{
    const bool page = m_infoOwner != NoOwner && m_infoOwner == m_currentViewId;
    m_coverPanel->setVisible(!m_closed && IsCover(m_currentViewId) && !page);
    m_listPanel->setVisible(!m_closed && m_currentViewId == 2 && !page);
    m_feedbackPanel->setVisible(!m_closed && m_currentViewId == 3);
    m_infoPanel->setVisible(!m_closed && page);
    m_tabBar->setVisible(!m_closed);
    // The rank star belongs to the best-seller tab.
    const bool star = m_shown && m_currentViewId == 0;
    m_starView->setVisible(star);
    m_starLabel->setVisible(star);
    if (star && m_currentGame) m_starLabel->setText(Wide(std::to_string(m_igp.GetGameIndex() + 1)).c_str());
}

// The core's calls
// ---------------------------------------------------------------------------------------------

void IGPScreens::enableTabs(bool enabled)
{
    m_tabsEnabled = enabled;
    refreshTabBar();
    // The core becoming idle also lets the quit button of the cover tabs appear.
    if (enabled && !m_closed)
    {
        m_coverQuit->setEnabled(true);
        m_coverQuit->setVisible(true);
    }
}

void IGPScreens::setBadge(int count)
{
    m_badge = count > 0 ? count : 0;
}

void IGPScreens::setGameList()
{
    m_badge = m_igp.m_badgeCount > 0 ? m_igp.m_badgeCount : 0;
    m_table->reloadData();
}

void IGPScreens::show()
{
    m_shown = true;
    for (gui::IGUIElement* e :
         {static_cast<gui::IGUIElement*>(m_coverBuy), static_cast<gui::IGUIElement*>(m_coverVideo),
          static_cast<gui::IGUIElement*>(m_priceLabel), static_cast<gui::IGUIElement*>(m_lines[0]),
          static_cast<gui::IGUIElement*>(m_lines[1]), static_cast<gui::IGUIElement*>(m_header)})
        e->setVisible(true);
    showPanels();
}

void IGPScreens::grayScreen()
{
    m_isLoading = true;
    m_screenshotL->setImage(nullptr);
    m_screenshotP->setImage(nullptr);
}

void IGPScreens::stopLoadingAnimation()
{
    m_pageActivity = false;
}

void IGPScreens::close()
{
    m_closed = true;
    m_probeRunning = false;
    m_pageActivity = false;
    m_tabsEnabled = false;
    m_infoOwner = NoOwner;
    m_root->setVisible(false);
    showPanels();
}

// Touches
// --------------------------------------------------------------------------------------------------

namespace
{
SEvent Mouse(const Touch& t, s32 kind)
{
    SEvent e;
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = static_cast<s32>(t.x);
    e.MouseInput.Y = static_cast<s32>(t.y);
    e.MouseInput.Event = kind;
    return e;
}
} // namespace

gui::IGUIElement* IGPScreens::touchTarget(gui::IGUIElement* e, const core::position2d<s32>& at) const
{
    // Labels and pictures take no touches: the element below them does, as on the phone.
    const std::list<gui::IGUIElement*>& children = e->getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        gui::IGUIElement* child = *it;
        if (!child->isVisible() || !child->getClippingRect().isPointInside(at)) continue;
        if (gui::IGUIElement* found = touchTarget(child, at)) return found;
    }
    const bool interactive = e->getType() == gui::EGUIET_BUTTON || e == m_table || e == m_infoScroll ||
                             e == m_screenshotL || e == m_screenshotP;
    return interactive ? e : nullptr;
}

bool IGPScreens::handleTouch(const Touch& t)
{
    if (m_closed) return false;
    if (t.phase == 0)
    {
        m_touchTarget = nullptr;
        m_guiTouch = false;
        const core::position2d<s32> at(static_cast<s32>(t.x), static_cast<s32>(t.y));
        gui::IGUIElement* target = m_root->isVisible() ? touchTarget(m_root, at) : nullptr;
        // On the cover tabs a touch that no button takes reaches the covers below; the other screens cover
        // the whole view and keep theirs.
        if (!target) return !m_coverPanel->isVisible();
        m_guiTouch = true;
        if (target == m_screenshotL || target == m_screenshotP)
        {
            // The screenshot answers the first finger down; the rest of the touch is nobody's.
            screenshotTouched();
            return true;
        }
        m_touchTarget = target;
        m_touchTarget->grab();
        m_touchTarget->onEvent(Mouse(t, EMIE_LMOUSE_PRESSED_DOWN));
        return true;
    }
    if (!m_guiTouch) return !m_coverPanel->isVisible();
    if (t.phase == 1 && m_touchTarget)
        m_touchTarget->onEvent(Mouse(t, EMIE_MOUSE_MOVED));
    else if (t.phase == 3 || t.phase == 4)
    {
        if (m_touchTarget)
        {
            Touch at = t;
            // A cancelled touch lets go outside every element, so that nothing fires.
            if (t.phase == 4) at.x = at.y = -1000;
            gui::IGUIElement* target = m_touchTarget;
            m_touchTarget = nullptr;
            target->onEvent(Mouse(at, EMIE_LMOUSE_LEFT_UP));
            target->drop();
        }
        m_guiTouch = false;
    }
    return true;
}

bool IGPScreens::onGui(gui::IGUIElement* caller)
{
    if (!caller) return false;
    for (int i = 0; i < 5; ++i)
        if (caller == m_tabButtons[i])
        {
            if (m_tabsEnabled) selectTab(TabOrder[i]);
            return true;
        }
    if (caller == m_coverBuy)
        openBuyLink(false);
    else if (caller == m_coverVideo)
        openVideoLink(false);
    else if (caller == m_coverQuit)
        quitFromCovers();
    else if (caller == m_infoBuy)
        openBuyLink(true);
    else if (caller == m_infoVideo)
        openVideoLink(true);
    else if (caller == m_infoBack)
        popGameInfo();
    else if (caller == m_listBack)
        quitFromList();
    else if (caller == m_changeTable)
        changeTable();
    else if (caller == m_feedbackBack)
        quitFromFeedback();
    else if (caller == m_topDealsButton)
        openTopDeals();
    else
        return false;
    return true;
}

// Drawing
// --------------------------------------------------------------------------------------------------

void IGPScreens::draw()
{
    if (m_closed) return;
    // The catalogue draws its covers with GL of its own: the engine's record of the GL state goes back into
    // GL before the GUI draws through the engine.
    if (video::IVideoDriver* driver = m_env->getVideoDriver())
    {
        driver->restoreShadowState();
        for (video::E_TRANSFORMATION_STATE state : {video::ETS_VIEW, video::ETS_WORLD, video::ETS_PROJECTION})
        {
            const core::CMatrix4<f32> m = driver->getTransform(state);
            driver->setTransform(state, m);
        }
    }
    const double t = now();
    runSlideshow(t);
    runFeedback(t);
    platform::Shell* shell = m_igp.Environment().shell;
    // The shell's own indicator already spins while the core resolves a link.
    const bool busy =
        (m_pageActivity && m_infoPanel->isVisible()) || (m_timerRunning && m_feedbackPanel->isVisible());
    m_spinner->setVisible(busy && !(shell && shell->indicator().visible));
    m_root->draw();
    // The tab bar's words, the selected tab and the catalogue tab's badge.
    video::IVideoDriver* driver = m_env->getVideoDriver();
    for (int i = 0; i < 5; ++i)
    {
        const bool selected = TabOrder[i] == m_currentViewId;
        const Rect cell = R(i * 64, TabBarTop, 64, 480 - TabBarTop);
        if (selected)
            video::C2DDriver::draw2DRectangle(driver, SColor(255, 0x3C, 0x7B, 0xE0),
                                              R(i * 64 + 4, TabBarTop + 45, 56, 3));
        // The words are made to fit their cells; one that does not is cut at the cell's edges.
        DrawText(m_tabFont, IGPcStr::GetNSString(TabTexts[i]),
                 R(cell.UpperLeftCorner.X, TabBarTop + 30, 64, 14),
                 selected ? TextOnDark : SColor(255, 0x9A, 0xA4, 0xB8), true, &cell);
    }
    if (m_badge > 0)
    {
        const std::string text = std::to_string(m_badge);
        const int w = std::max(18, 8 + 7 * static_cast<int>(text.size()));
        const Rect badge = R(4 * 64 + 40, TabBarTop + 1, w, 16);
        video::C2DDriver::draw2DRectangle(driver, BadColour, badge);
        DrawText(m_fonts[0], text, badge, White, true, nullptr);
    }
}
