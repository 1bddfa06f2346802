#pragma once
// The catalogue's five tab screens, drawn with the engine's GUI inside the game's window: the three cover
// tabs (best-seller, for-you, what's-new) share one overlay over the cover flow (title, centred game, the
// screenshot slideshow, buy and video buttons, rank star), the catalogue tab lists every game on a paid and
// a free side, the game page shows one game, and the feedback tab sends the player to the top-deals page in
// the desktop's browser (there is no web view here). The tab bar sits along the bottom.
//
// The catalogue owns the screens while it is open; a tab switch takes nothing and gives nothing back.
// Sections of the implementation: IGPScreens.cpp (tabs, touches, the core's calls), IGPWhatsNew.cpp,
// IGPCatalogList.cpp, IGPGameInfo.cpp, IGPFeedback.cpp, IGPScreenKit.cpp (shared drawing helpers).
#include "IGPServices.h"
#include "ostrel/gui/IGUIElement.h"
#include "ostrel/video/ITexture.h"
#include "platform/Image.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGP;
class IGPGame;
struct Touch;

namespace ostrel::gui
{
class IGUIEnvironment;
class IGUIButton;
class IGUIFont;
class IGUIImage;
class IGUISkin;
class IGUIStaticText;
class IGUIScrollBar;
} // namespace ostrel::gui

using IGPTexturePtr = boost::intrusive_ptr<ostrel::video::ITexture>;

// Which star picture star k (0 to 4) shows for a rating of 0 to 10: 0 full, 1 half, 2 empty.
int IGPStarImage(int rating, int k);
// "%d %s" with the review count and the word for one review or several.
std::string IGPReviewText(int count);
// The bottom `height` rows of a picture shown at viewW x viewH, upside down, fading from opaque at the top
// row to transparent at the bottom: the mirror image under an icon.
platform::Image IGPReflectedImage(const platform::Image& picture, int viewW, int viewH, int height);
// The top-deals page of the promotion service with this catalogue's game, version, language, country and
// device filled in; each value is percent-escaped so that no value can change the link's shape.
std::string IGPTopDealsLink(const std::string& base, const std::string& machine, const std::string& firmware,
                            const std::string& udid);
// Whether a link leads to the platform vendor's application store.
bool IGPIsStoreLink(const std::string& url);
// The catalogue list's rows: the paid side lists every entry, the free side those with a free version whose
// files are present. The entry of a row, or -1 when the side has no such row.
int IGPCatalogRowCount(IGP& igp, bool paid);
int IGPCatalogEntryOfRow(IGP& igp, bool paid, int row);

namespace igp_screens
{
class Panel;
class GameTable;
class ScrollArea;
class Spinner;
} // namespace igp_screens

class IGPScreens : public IGPTabs
{
public:
    // View ids in tab-bar order.
    static constexpr int TabOrder[5] = {0, 4, 1, 3, 2};
    static constexpr int NoOwner = -1;

    IGPScreens(IGP& igp, ostrel::gui::IGUIEnvironment* env);
    ~IGPScreens() override;
    IGPScreens(const IGPScreens&) = delete;
    IGPScreens& operator=(const IGPScreens&) = delete;

    // IGPTabs
    int visibleViewId() const override { return m_currentViewId; }
    bool shouldRender(int viewId) const override;
    void enableTabs(bool enabled) override;
    void setBadge(int count) override;
    void setGameList() override;
    void show() override;
    void grayScreen() override;
    void setGame(IGPGame* game) override;
    void openGameInformation() override;
    void stopLoadingAnimation() override;
    void unhighlightIcons() override {}
    void close() override;

    // A touch of the window: true when the screens took it, false when it belongs to the cover flow.
    bool handleTouch(const Touch& touch);
    // Runs the slideshow and the page's time-out on the frame clock and draws the visible screen.
    void draw();

    // Tabs and navigation.
    void selectTab(int viewId);
    void pushGameInfo(int index);
    void popGameInfo();
    void changeTable();
    void setLeftSelected(bool paid);
    void quitFromCovers();
    void quitFromList();
    void quitFromFeedback();
    void openBuyLink(bool fromPage);
    void openVideoLink(bool fromPage);
    void screenshotTouched();
    void openTopDeals();
    // A link of the top-deals page: pages and store links alike go to the desktop's link opener.
    void openPageLink(const std::string& url);

    // What the screens show (read by tests and by drawing).
    int m_currentViewId = 0;
    int m_infoOwner = NoOwner; // the view whose navigation holds the game page
    bool m_leftSelected = true;
    int m_badge = 0;
    bool m_tabsEnabled = false;
    bool m_closed = false;
    bool m_shown = false; // the overlay was made visible once the catalogue was built
    // The centred game and its slideshow.
    IGPGame* m_currentGame = nullptr;
    int m_currentScreenshot = 0;
    double m_lastChange = 0;
    bool m_isLoading = false;
    float m_screenshotAlpha = 0;
    bool m_landscapeShown = true;
    // The game page.
    IGPGame* m_pageGame = nullptr;
    std::string m_currentFrom;
    bool m_pageActivity = false;
    bool m_titleOneLine = true;
    int m_scrollIterations = 0;
    int m_descriptionHeight = 0;
    // The feedback tab.
    int m_firstTimeLaunchBrowser = 1;
    bool m_probeRunning = false;
    bool m_timerRunning = false;
    double m_probeStart = 0;
    std::string m_topDealsLink;

    // Elements, for drawing and for tests.
    ostrel::gui::IGUIStaticText* m_pageTitle = nullptr;
    ostrel::gui::IGUIStaticText* m_gameTitle = nullptr;
    ostrel::gui::IGUIStaticText* m_priceLabel = nullptr;
    ostrel::gui::IGUIStaticText* m_starLabel = nullptr;
    ostrel::gui::IGUIButton* m_coverBuy = nullptr;
    ostrel::gui::IGUIButton* m_coverVideo = nullptr;
    ostrel::gui::IGUIButton* m_coverQuit = nullptr;
    ostrel::gui::IGUIImage* m_screenshotL = nullptr;
    ostrel::gui::IGUIImage* m_screenshotP = nullptr;
    ostrel::gui::IGUIImage* m_starView = nullptr;
    ostrel::gui::IGUIStaticText* m_infoTitle = nullptr;
    ostrel::gui::IGUIStaticText* m_infoReviews = nullptr;
    ostrel::gui::IGUIStaticText* m_infoPrice = nullptr;
    ostrel::gui::IGUIStaticText* m_infoDescription = nullptr;
    std::array<ostrel::gui::IGUIImage*, 5> m_infoStars{};
    ostrel::gui::IGUIImage* m_infoIcon = nullptr;
    ostrel::gui::IGUIImage* m_infoReflection = nullptr;
    ostrel::gui::IGUIImage* m_infoScreenshot = nullptr;
    igp_screens::ScrollArea* m_infoScroll = nullptr;
    igp_screens::GameTable* m_table = nullptr;
    ostrel::gui::IGUIStaticText* m_paidLabel = nullptr;
    ostrel::gui::IGUIStaticText* m_freeLabel = nullptr;
    ostrel::gui::IGUIImage* m_selectionImage = nullptr;
    ostrel::gui::IGUIStaticText* m_feedbackStatus = nullptr;

    IGP& Igp() { return m_igp; }
    IGPTexturePtr texture(const platform::Image* image);
    IGPTexturePtr sharedTexture(const std::unique_ptr<platform::Image>& image);
    ostrel::gui::IGUIFont* font(int size) const;
    // The type of the tab bar's words.
    ostrel::gui::IGUIFont* tabFont() const { return m_tabFont; }

private:
    friend class igp_screens::GameTable;
    void buildTabBar();
    void buildCoverOverlay();
    void buildCatalogList();
    void buildGameInfo();
    void buildFeedback();
    void showPanels();
    void runSlideshow(double now);
    void runFeedback(double now);
    void setPageGame(IGPGame* game, int owner, bool newPrice);
    void scrolled();
    void refreshTabBar();
    void feedbackAppeared();
    void feedbackDisappeared();
    void openLinkOfCentredGame(bool video);
    double now() const;
    bool onGui(ostrel::gui::IGUIElement* caller);
    ostrel::gui::IGUIElement* touchTarget(ostrel::gui::IGUIElement* e,
                                          const ostrel::core::position2d<ostrel::s32>& at) const;

    IGP& m_igp;
    ostrel::gui::IGUIEnvironment* m_env;
    ostrel::gui::IGUISkin* m_previousSkin = nullptr;
    ostrel::gui::IGUIFont* m_fonts[4] = {}; // regular 12, bold 14, bold 18, bold 22
    ostrel::gui::IGUIFont* m_tabFont = nullptr; // regular 10: the tab bar's words
    igp_screens::Panel* m_root = nullptr;
    igp_screens::Panel* m_coverPanel = nullptr;
    igp_screens::Panel* m_listPanel = nullptr;
    igp_screens::Panel* m_infoPanel = nullptr;
    igp_screens::Panel* m_feedbackPanel = nullptr;
    igp_screens::Panel* m_tabBar = nullptr;
    igp_screens::Spinner* m_spinner = nullptr;
    ostrel::gui::IGUIButton* m_tabButtons[5] = {};
    std::vector<ostrel::gui::IGUIElement*> m_coverOverlay; // hidden by hide(), shown by show()
    ostrel::gui::IGUIImage* m_shotFrameL = nullptr;
    ostrel::gui::IGUIImage* m_shotFrameP = nullptr;
    ostrel::gui::IGUIImage* m_header = nullptr;
    ostrel::gui::IGUIImage* m_lines[2] = {};
    ostrel::gui::IGUIButton* m_infoBuy = nullptr;
    ostrel::gui::IGUIButton* m_infoVideo = nullptr;
    ostrel::gui::IGUIButton* m_infoBack = nullptr;
    ostrel::gui::IGUIButton* m_listBack = nullptr;
    ostrel::gui::IGUIButton* m_changeTable = nullptr;
    ostrel::gui::IGUIButton* m_feedbackBack = nullptr;
    ostrel::gui::IGUIButton* m_topDealsButton = nullptr;
    std::vector<IGPTexturePtr> m_textures;
    IGPTexturePtr m_starTextures[3];
    // The GUI holds the touch that began on one of its elements until the touch ends.
    bool m_guiTouch = false;
    ostrel::gui::IGUIElement* m_touchTarget = nullptr;
};

// The screens as the catalogue's tab service, over the GUI environment given (the game's window).
std::function<std::unique_ptr<IGPTabs>(IGP&)> IGPScreensFactory(ostrel::gui::IGUIEnvironment* env);
