// The cover tabs' overlay: the page title, the centred game's title and price, the screenshot slideshow
// (each shot 4 seconds: a second fading in, two standing, a second fading out), buy and video buttons, the
// rank star and the quit button; opening the centred game's page.
#include "IGP.h"
#include "IGPResource.h"
#include "IGPScreenParts.h"
#include "IGPScreens.h"
#include "IGPUtil.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIStaticText.h"

#include <unistd.h>

using namespace ostrel;
using namespace igp_screens;

namespace
{
// runSlideshow moves to the next shot once more than this many seconds have passed since
// m_lastChange.
constexpr double ShotSeconds = 4.0;

// Scales the texture to fill r and blends it by its alpha. A null texture gives an empty element
// whose picture is set later, as the two screenshot views are.
gui::IGUIImage* Picture(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                        const IGPTexturePtr& t)
{
    gui::IGUIImage* image = env->addImage(r, parent);
    image->setImage(t);
    image->setScaleImage(true);
    image->setUseAlphaChannel(true);
    return image;
}

// The source rectangle is the texture's whole original size. With a null texture the button has no
// image.
gui::IGUIButton* ImageButton(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                             const IGPTexturePtr& t)
{
    gui::IGUIButton* b = env->addButton(r, parent);
    b->setDrawBorder(false);
    b->setUseAlphaChannel(true);
    if (t) b->setImage(t, core::rect<s32>(0, 0, t->getOriginalSize().Width, t->getOriginalSize().Height));
    return b;
}

gui::IGUIStaticText* Label(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                           gui::IGUIFont* font, SColor colour, bool centred)
{
    gui::IGUIStaticText* l = env->addStaticText(L"", r, false, false, parent);
    l->setOverrideFont(font);
    l->setOverrideColor(colour);
    l->setTextAlignment(centred ? gui::EGUIA_CENTER : gui::EGUIA_UPPERLEFT, gui::EGUIA_CENTER);
    return l;
}

// The game-page origin and the link origin of each cover view.
const char* PageOrigin(int viewId)
{
    // Only the cover views 1, 0 and 4 have origins; any other id gives null.
    switch (viewId)
    {
    case 1:
        return "WN&ctg=INFO";
    case 0:
        return "BS&ctg=INFO";
    case 4:
        return "FY&ctg=INFO";
    default:
        return nullptr;
    }
}

// Null for any other id, which makes openLinkOfCentredGame open nothing.
const char* LinkOrigin(int viewId)
{
    switch (viewId)
    {
    case 1:
        return "WN";
    case 0:
        return "BS";
    case 4:
        return "FY";
    default:
        return nullptr;
    }
}
} // namespace

// Exposed to the other screen files.
gui::IGUIImage* IGPPicture(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                           const IGPTexturePtr& t)
{
    return Picture(env, parent, r, t);
}
gui::IGUIButton* IGPImageButton(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                                const IGPTexturePtr& t)
{
    return ImageButton(env, parent, r, t);
}
gui::IGUIStaticText* IGPLabel(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                              gui::IGUIFont* font, SColor colour, bool centred)
{
    return Label(env, parent, r, font, colour, centred);
}

// Builds the overlay on a 320 x 431 panel under m_root, whose clicks go to onGui. The quit button
// starts hidden and disabled. m_coverOverlay groups twelve elements and leaves out the quit button
// and both title labels.
void IGPScreens::buildCoverOverlay()
{
    gui::IGUIEnvironment* env = m_env;
    m_coverPanel = new Panel(env, m_root, R(0, 0, 320, 431));
    // drop gives up the reference taken by new. The panel stays alive through m_root, which is why
    // m_coverPanel can still be used afterwards.
    m_coverPanel->drop();
    m_coverPanel->clicked = [this](gui::IGUIElement* caller) { return onGui(caller); };
    // The frames lie under the screenshots: our frame pictures are filled panels.
    m_shotFrameL =
        Picture(env, m_coverPanel, R(0, 56, 320, 174), sharedTexture(IGP::m_screenshotBackgroundImage));
    m_shotFrameP =
        Picture(env, m_coverPanel, R(90, 56, 135, 174), sharedTexture(IGP::m_screenshotBackgroundImageP));
    m_screenshotL = Picture(env, m_coverPanel, R(32, 58, 256, 170), nullptr);
    m_screenshotP = Picture(env, m_coverPanel, R(93, 58, 130, 170), nullptr);
    const IGPTexturePtr line = sharedTexture(IGP::m_line);
    m_lines[0] = Picture(env, m_coverPanel, R(0, 240, 320, 2), line);
    m_lines[1] = Picture(env, m_coverPanel, R(0, 268, 320, 2), line);
    m_header = Picture(env, m_coverPanel, R(0, 6, 320, 43), sharedTexture(IGP::m_header));
    m_starView = Picture(env, m_coverPanel, R(11, 303, 116, 111), sharedTexture(IGP::m_star));
    m_starLabel = Label(env, m_coverPanel, R(55, 339, 35, 40), font(22), White, true);
    m_coverBuy = ImageButton(env, m_coverPanel, R(211, 46, 103, 51), sharedTexture(IGP::m_buyButtonImage));
    m_priceLabel = Label(env, m_coverPanel, R(255, 45, 51, 60), font(15), DarkRed, true);
    // String 14 is the price text before any game is set, and again for a game whose price is
    // empty.
    m_priceLabel->setText(Wide(IGPcStr::GetNSString(14)).c_str());
    m_coverVideo =
        ImageButton(env, m_coverPanel, R(211, 186, 103, 51), sharedTexture(IGP::m_videoButtonImage));
    m_coverQuit = ImageButton(env, m_coverPanel, R(10, 5, 62, 61), sharedTexture(IGP::m_backButtonImage));
    m_coverQuit->setEnabled(false);
    m_coverQuit->setVisible(false);
    m_gameTitle = Label(env, m_coverPanel, R(10, 242, 300, 26), font(18), White, true);
    m_pageTitle = Label(env, m_coverPanel, R(85, 9, 230, 25), font(22), LightGrey, true);
    m_coverOverlay = {m_shotFrameL, m_shotFrameP, m_screenshotL, m_screenshotP, m_lines[0],   m_lines[1],
                      m_header,     m_starView,   m_starLabel,   m_coverBuy,    m_priceLabel, m_coverVideo};
}

// With a game, the slideshow restarts at shot 0 fully transparent so the first shot fades in, and
// the price, titles and rank are refreshed. The title and rank come from the catalogue's centred
// index, not from game. An index outside the list leaves the title empty.
void IGPScreens::setGame(IGPGame* game)
{
    if (game)
    {
        m_currentGame = game;
        m_currentScreenshot = 0;
        const bool landscape = game->IsLandscape(0);
        gui::IGUIImage* view = landscape ? m_screenshotL : m_screenshotP;
        m_screenshotAlpha = 0;
        view->setColor(SColor(0, 255, 255, 255));
        view->setImage(texture(game->GetScreenshot(0)));
        m_isLoading = false;
        m_lastChange = now();
        m_priceLabel->setText(
            Wide(game->GetPrice().empty() ? IGPcStr::GetNSString(14) : game->GetPrice()).c_str());
        m_priceLabel->setOverrideColor(DarkRed);
        IGPGame** list = m_igp.GetGameList();
        const int index = m_igp.GetGameIndex();
        IGPGame* centred = index >= 0 && index < m_igp.GetGameListCount() ? list[index] : nullptr;
        m_gameTitle->setText(Wide(centred ? centred->GetName() : "").c_str());
        // The page title is string 3 for view 1, string 1 for view 4, and string 10 for any other
        // view.
        const int title = m_igp.m_currentViewId == 1 ? 3 : (m_igp.m_currentViewId == 4 ? 1 : 10);
        m_pageTitle->setText(Wide(IGPcStr::GetNSString(title)).c_str());
        // The rank is the centred index plus one, so index 0 shows 1. It is written only while the
        // star label is visible.
        if (m_starLabel->isVisible()) m_starLabel->setText(Wide(std::to_string(index + 1)).c_str());
        return;
    }
    // A null game changes nothing except on view 4 with m_forYouCount zero. There the price and
    // game title are cleared and string 1 becomes the page title.
    if (m_igp.m_forYouCount == 0 && m_currentViewId == 4)
    {
        m_gameTitle->setText(L"");
        m_priceLabel->setText(L"");
        m_pageTitle->setText(Wide(IGPcStr::GetNSString(1)).c_str());
    }
}

// Called with the time in seconds; it does nothing before a game is set or while m_shown is false.
// While loading, the visible view stays fully opaque and no shot advances.
void IGPScreens::runSlideshow(double t)
{
    if (!m_currentGame || !m_shown) return;
    if (m_isLoading)
    {
        m_screenshotAlpha = 1;
        m_screenshotL->setColor(White);
        m_screenshotP->setColor(White);
        m_screenshotL->setVisible(m_landscapeShown);
        m_screenshotP->setVisible(!m_landscapeShown);
        return;
    }
    // After more than 4 seconds the next of three shots is loaded, wrapping from 2 to 0. Timing
    // restarts from this call's t.
    if (t - m_lastChange > ShotSeconds)
    {
        m_lastChange = t;
        m_currentScreenshot = (m_currentScreenshot + 1) % 3;
        gui::IGUIImage* view =
            m_currentGame->IsLandscape(m_currentScreenshot) ? m_screenshotL : m_screenshotP;
        view->setImage(texture(m_currentGame->GetScreenshot(m_currentScreenshot)));
    }
    // The frame and view that fit the shot on show; the other pair is hidden.
    m_landscapeShown = m_currentGame->IsLandscape(m_currentScreenshot);
    m_shotFrameL->setVisible(m_landscapeShown);
    m_screenshotL->setVisible(m_landscapeShown);
    m_shotFrameP->setVisible(!m_landscapeShown);
    m_screenshotP->setVisible(!m_landscapeShown);
    const float since = static_cast<float>(t - m_lastChange);
    // Up to second 3, lineal runs from 0 toward 1 over T = 1. After that it runs from 1 toward 0
    // on the time since second 3, so at since = 3.5 the second call gets t = 0.5.
    m_screenshotAlpha = since <= 3 ? lineal(since, 1, 0, 1) : lineal(since - 3, 1, 1, 0);
    gui::IGUIImage* view = m_currentGame->IsLandscape(m_currentScreenshot) ? m_screenshotL : m_screenshotP;
    // The alpha is rounded to a byte: 0.5 gives 127.5 + 0.5 = 128.
    view->setColor(SColor(static_cast<u32>(m_screenshotAlpha * 255.0f + 0.5f), 255, 255, 255));
}

// Needs a current game on a cover view. The catalogue's screenshots are freed before this game's
// are loaded. The new-price flag reaches setPageGame before it is cleared, and the cleared state
// is then saved.
void IGPScreens::openGameInformation()
{
    if (!m_currentGame || !m_igp.IsCoverView(m_currentViewId)) return;
    IGPGame* game = m_currentGame;
    m_igp.FreeScreenshots();
    game->LoadScreenshots();
    m_currentFrom = PageOrigin(m_currentViewId);
    setPageGame(game, m_currentViewId, game->m_newPrice);
    game->m_newPrice = false;
    ForgetNewMark(*game);
    m_igp.savePricesStates();
    setGameList();
    m_infoOwner = m_currentViewId;
    showPanels();
}

void IGPScreens::screenshotTouched()
{
    // The screenshot belongs to the cover tab seen last; before any, there is nothing to open.
    if (m_igp.IsCoverView(m_currentViewId)) openGameInformation();
}

// Ignored while loading or without a current game. The origin follows the catalogue's own view id.
void IGPScreens::openLinkOfCentredGame(bool video)
{
    if (m_isLoading || !m_currentGame) return;
    const char* origin = LinkOrigin(m_igp.m_currentViewId);
    if (!origin) return;
    video ? m_currentGame->OpenVideoLink(origin) : m_currentGame->OpenBuyLink(origin);
}

// Free memory is traced on channel 128 first, even when the quit is then refused in the link
// state. Otherwise quit is disabled, tab 0 is selected and the tabs are locked before Close.
void IGPScreens::quitFromCovers()
{
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    trace(128, "FREE MEM !!!! %ld\n", pages > 0 && size > 0 ? pages * size : 0L);
    if (m_igp.m_state == IGP_STATE_LINK) return;
    m_coverQuit->setEnabled(false);
    selectTab(0);
    m_tabsEnabled = false;
    refreshTabBar();
    m_igp.Close();
}
