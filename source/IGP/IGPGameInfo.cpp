// The game page: icon with its mirror image, title, stars and review count, buy and video buttons, and the
// description with the first screenshot in a scrolling area. One page serves every tab; it sits on one
// tab's navigation at a time.
#include "IGP.h"
#include "IGPResource.h"
#include "IGPScreenParts.h"
#include "IGPScreens.h"
#include "IGPUtil.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIFont.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIStaticText.h"

#include <algorithm>

using namespace ostrel;
using namespace igp_screens;

gui::IGUIImage* IGPPicture(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                           const IGPTexturePtr& t);
gui::IGUIButton* IGPImageButton(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                                const IGPTexturePtr& t);
gui::IGUIStaticText* IGPLabel(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                              gui::IGUIFont* font, SColor colour, bool centred);

namespace
{
// The icon is a 63-point square, and its mirror takes the same width.
constexpr int IconSize = 63;
// 63 * 0.4 = 25.2, which truncates to a 25-point reflection.
constexpr int ReflectionHeight = static_cast<int>(IconSize * 0.4f);
} // namespace

// Builds every widget of the page once and leaves the panel hidden; setPageGame fills the widgets
// for a game each time the page is shown.
void IGPScreens::buildGameInfo()
{
    gui::IGUIEnvironment* env = m_env;
    m_infoPanel = new Panel(env, m_root, R(0, 0, 320, 431));
    m_infoPanel->drop();
    m_infoPanel->fill = SColor(255, 224, 224, 224);
    // Clicks on the panel's children are handed to onGui with the element that was clicked.
    m_infoPanel->clicked = [this](gui::IGUIElement* caller) { return onGui(caller); };
    IGPPicture(env, m_infoPanel, R(0, 0, 320, 480), sharedTexture(IGP::m_bgImage));
    // The page is read on light ground below its header.
    Panel* sheet = new Panel(env, m_infoPanel, R(0, 60, 320, 371));
    sheet->drop();
    sheet->fill = SColor(235, 246, 244, 238);
    IGPPicture(env, m_infoPanel, R(0, 6, 320, 43), sharedTexture(IGP::m_header));
    m_infoBack = IGPImageButton(env, m_infoPanel, R(10, 5, 62, 61), sharedTexture(IGP::m_backButtonImage));
    const std::string pageTitle = IGPcStr::GetNSString(16);
    // Titles longer than 18 bytes get the smaller font: a 20-byte title uses font(18), a 10-byte
    // one font(22).
    gui::IGUIStaticText* title =
        IGPLabel(env, m_infoPanel, R(85, 9, 230, 25), font(pageTitle.size() > 18 ? 18 : 22), LightGrey, true);
    title->setText(Wide(pageTitle).c_str());
    // IGPStarImage's result indexes these three textures, so it must stay within 0..2.
    for (int i = 0; i < 3; ++i)
        m_starTextures[i] = sharedTexture(IGP::m_ratingStar[i]);
    // The stars are placed 18 apart from 92 (92, 110, 128, 146, 164) and all start with the first
    // texture until a game is set.
    for (int k = 0; k < 5; ++k)
        m_infoStars[k] = IGPPicture(env, m_infoPanel, R(92 + 18 * k, 90, 15, 14), m_starTextures[0]);
    m_infoReviews = IGPLabel(env, m_infoPanel, R(190, 88, 100, 20), font(12), DarkRed, false);
    m_infoScroll = new ScrollArea(env, m_infoPanel, R(0, 160, 320, 271));
    m_infoScroll->drop();
    m_infoScroll->scrolled = [this] { scrolled(); };
    m_infoDescription = IGPLabel(env, m_infoScroll->content, R(5, 2, 310, 400), font(12), Black, false);
    m_infoDescription->setTextAlignment(gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT);
    m_infoDescription->setWordWrap(true);
    // The screenshot starts with no image; setPageGame gives it its place and size. Scaling is
    // off, so it is drawn at its own size.
    m_infoScreenshot = IGPPicture(env, m_infoScroll->content, R(0, 0, 1, 1), nullptr);
    m_infoScreenshot->setScaleImage(false);
    m_infoIcon = IGPPicture(env, m_infoPanel, R(10, 70, IconSize, IconSize), nullptr);
    m_infoReflection =
        IGPPicture(env, m_infoPanel, R(10, 70 + IconSize, IconSize, ReflectionHeight), nullptr);
    // An alpha of 102 out of 255 (40%) makes the reflection show faded.
    m_infoReflection->setColor(SColor(102, 255, 255, 255));
    m_infoTitle = IGPLabel(env, m_infoPanel, R(90, 46, 200, 48), font(14), Black, false);
    m_infoTitle->setWordWrap(true);
    m_infoBuy = IGPImageButton(env, m_infoPanel, R(198, 107, 103, 51), sharedTexture(IGP::m_buyButtonImage));
    m_infoPrice = IGPLabel(env, m_infoPanel, R(241, 106, 52, 60), font(15), DarkRed, true);
    m_infoPrice->setText(Wide(IGPcStr::GetNSString(14)).c_str());
    m_infoVideo =
        IGPImageButton(env, m_infoPanel, R(85, 107, 103, 51), sharedTexture(IGP::m_videoButtonImage));
    // Hidden until the page is pushed; setPageGame must run before the page is shown, or its
    // widgets stay empty.
    m_infoPanel->setVisible(false);
}

// m_leftSelected picks the paid or the demo values throughout: rating, title, review count, price,
// description and icon.
void IGPScreens::setPageGame(IGPGame* game, int owner, bool newPrice)
{
    (void)owner;
    (void)newPrice;
    // A new game starts at the top of its scrolling area.
    m_infoScroll->setOffset(0);
    m_pageGame = game;
    const bool paid = m_leftSelected;
    for (gui::IGUIImage* star : m_infoStars)
        star->setVisible(!game->m_hideRating);
    m_infoReviews->setVisible(!game->m_hideRating);
    const int rating = paid ? game->m_rating : game->m_freeRating;
    for (int k = 0; k < 5; ++k)
        m_infoStars[k]->setImage(m_starTextures[IGPStarImage(rating, k)]);

    // A title that fits one line of the measuring box sits lower, on one line; a longer one takes two.
    const std::string name = paid ? game->GetName() : game->GetDemoTitle();
    m_infoTitle->setText(Wide(name).c_str());
    m_infoTitle->setWordWrap(true);
    // The title is measured in a box 195 wide; a height under 24 counts as one line, which moves
    // it down to 55, unwrapped.
    m_infoTitle->setRelativeRect(R(90, 46, 195, 50));
    m_titleOneLine = m_infoTitle->getTextHeight() < 24;
    m_infoTitle->setRelativeRect(m_titleOneLine ? R(90, 55, 200, 48) : R(90, 46, 200, 48));
    m_infoTitle->setTextAlignment(gui::EGUIA_UPPERLEFT,
                                  m_titleOneLine ? gui::EGUIA_UPPERLEFT : gui::EGUIA_CENTER);
    m_infoTitle->setWordWrap(!m_titleOneLine);

    m_infoReviews->setText(Wide(IGPReviewText(paid ? game->m_reviewCount : game->m_freeReviewCount)).c_str());
    const std::string& price = paid ? game->GetPrice() : game->GetFreePrice();
    // An empty price falls back to the same default string the label got when it was built.
    m_infoPrice->setText(Wide(price.empty() ? IGPcStr::GetNSString(14) : price).c_str());
    m_infoDescription->setText(Wide(paid ? game->GetDescription() : game->GetDemoDescription()).c_str());

    const platform::Image* icon = paid ? game->GetIcon() : game->GetDemoIcon();
    m_infoIcon->setImage(texture(icon));
    // Without an icon, both the icon and its reflection are cleared and hidden, so the previous
    // game's picture doesn't stay.
    if (icon)
    {
        const platform::Image mirror = IGPReflectedImage(*icon, IconSize, IconSize, ReflectionHeight);
        m_infoReflection->setImage(texture(&mirror));
    }
    else
        m_infoReflection->setImage(nullptr);
    m_infoIcon->setVisible(icon != nullptr);
    m_infoReflection->setVisible(icon != nullptr);

    // The description as tall as its text, the screenshot centred 25 points under it, the scrolling area
    // ending 10 points under the screenshot.
    m_infoDescription->setRelativeRect(R(5, 2, 310, 3000));
    // Measured in a 3000-high box so that long text is not cut off before its height is read.
    m_descriptionHeight = m_infoDescription->getTextHeight();
    trace(128, "Text Size = %f:%f:\n", 310.0, static_cast<double>(m_descriptionHeight));
    m_infoDescription->setRelativeRect(R(5, 2, 310, m_descriptionHeight + 40));
    const platform::Image* shot = game->GetScreenshot(0);
    const int w = shot ? shot->width : 0, h = shot ? shot->height : 0;
    // With a 300-point description: shotY = 2 + 300 + 40 + 25 = 367. A 200 × 150 screenshot then
    // sits at 160 − 100 = 60, and the content is 367 + 150 + 10 = 527 high.
    const int shotY = 2 + m_descriptionHeight + 40 + 25;
    m_infoScreenshot->setImage(texture(shot));
    m_infoScreenshot->setVisible(shot != nullptr);
    // The 1-point minimum keeps the picture's size non-zero when the game has no screenshot.
    m_infoScreenshot->setRelativeRect(R(160 - w / 2, shotY, std::max(w, 1), std::max(h, 1)));
    m_infoScroll->setContentHeight(shotY + h + 10);
    m_infoPrice->setOverrideColor(DarkRed);
}

void IGPScreens::popGameInfo()
{
    // Does nothing when no tab owns the page; otherwise it clears the owner and the selection and
    // shows the panels again.
    if (m_infoOwner == NoOwner) return;
    m_pageActivity = false;
    m_infoOwner = NoOwner;
    m_table->deselect();
    showPanels();
}

void IGPScreens::scrolled()
{
    // Every third scroll step the description is set again, which makes the text redraw whole.
    if (++m_scrollIterations % 3 == 0 && m_pageGame)
        m_infoDescription->setText(
            Wide(m_leftSelected ? m_pageGame->GetDescription() : m_pageGame->GetDemoDescription()).c_str());
}

void IGPScreens::openBuyLink(bool fromPage)
{
    // Outside the page, the link of the centred game is opened instead of the page's game.
    if (!fromPage)
    {
        openLinkOfCentredGame(false);
        return;
    }
    if (!m_pageGame) return;
    // m_pageActivity is set only when m_linkCheck is off, and popGameInfo clears it again.
    if (!m_igp.m_linkCheck) m_pageActivity = true;
    m_pageGame->OpenBuyLink(m_currentFrom.c_str());
}

void IGPScreens::openVideoLink(bool fromPage)
{
    if (!fromPage)
    {
        openLinkOfCentredGame(true);
        return;
    }
    if (!m_pageGame) return;
    if (!m_igp.m_linkCheck) m_pageActivity = true;
    m_pageGame->OpenVideoLink(m_currentFrom.c_str());
}
