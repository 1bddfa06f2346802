// The feedback tab: the promotion service's top-deals page opens in the desktop's browser (http and https
// only, through the platform's link opener, never a shell). The first showing after the catalogue opened
// probes the service and opens the page when it answers; a probe that takes more than 10 seconds brings
// the alert, and leaving the tab first cancels it.
#include "IGP.h"
#include "IGPResource.h"
#include "IGPScreenParts.h"
#include "IGPScreens.h"
#include "IGPUtil.h"
#include "ostrel/gui/IGUIButton.h"
#include "ostrel/gui/IGUIEnvironment.h"
#include "ostrel/gui/IGUIImage.h"
#include "ostrel/gui/IGUIStaticText.h"
#include "platform/Shell.h"

using namespace ostrel;
using namespace igp_screens;

gui::IGUIImage* IGPPicture(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                           const IGPTexturePtr& t);
gui::IGUIButton* IGPImageButton(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                                const IGPTexturePtr& t);
gui::IGUIStaticText* IGPLabel(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& r,
                              gui::IGUIFont* font, SColor colour, bool centred);

void IGPScreens::buildFeedback()
{
    gui::IGUIEnvironment* env = m_env;
    m_feedbackPanel = new Panel(env, m_root, R(0, 0, 320, 431));
    m_feedbackPanel->drop();
    m_feedbackPanel->clicked = [this](gui::IGUIElement* caller) { return onGui(caller); };
    m_feedbackPanel->fill = SColor(255, 224, 224, 224);
    IGPPicture(env, m_feedbackPanel, R(0, 6, 320, 43), sharedTexture(IGP::m_header));
    const std::string title = IGPcStr::GetNSString(53);
    gui::IGUIStaticText* line =
        IGPLabel(env, m_feedbackPanel, R(85, 9, 230, 25), font(title.size() > 18 ? 18 : 22), LightGrey, true);
    line->setText(Wide(title).c_str());
    m_feedbackBack =
        IGPImageButton(env, m_feedbackPanel, R(10, 5, 62, 61), sharedTexture(IGP::m_backButtonImage));
    // Where the page stood: a card that names it and opens it again.
    Panel* card = new Panel(env, m_feedbackPanel, R(20, 120, 280, 200));
    card->drop();
    card->fill = PanelColour;
    card->border = PanelBorder;
    gui::IGUIStaticText* heading = IGPLabel(env, card, R(10, 14, 260, 26), font(18), TextOnDark, true);
    heading->setText(Wide(IGPcStr::GetNSString(35)).c_str());
    m_topDealsButton = env->addButton(R(40, 56, 200, 40), card);
    m_topDealsButton->setOverrideFont(font(14));
    m_topDealsButton->setText(Wide(IGPcStr::GetNSString(51)).c_str());
    m_feedbackStatus = IGPLabel(env, card, R(12, 110, 256, 80), font(12), TextOnDark, true);
    m_feedbackStatus->setWordWrap(true);
    m_feedbackPanel->setVisible(false);
}

void IGPScreens::feedbackAppeared()
{
    if (m_firstTimeLaunchBrowser == -1)
    {
        m_firstTimeLaunchBrowser = 2;
        return;
    }
    if (m_firstTimeLaunchBrowser <= 0) return;
    const IGPEnvironment& env = m_igp.Environment();
    m_topDealsLink =
        IGPTopDealsLink(IGP::s_redirectBase, env.device.machine, env.device.systemVersion, env.udid);
    ++m_firstTimeLaunchBrowser;
    m_probeStart = now();
    m_timerRunning = true;
    // The probe shares the link resolver, which is free whenever the catalogue is not opening a link.
    if (m_igp.m_linkGrabber && m_igp.m_state != IGP_STATE_LINK)
    {
        m_igp.m_linkGrabber->pokeConnectivity();
        m_probeRunning = true;
        m_feedbackStatus->setText(Wide(IGPcStr::GetNSString(8)).c_str());
    }
    else
    {
        m_timerRunning = false;
        openTopDeals();
    }
}

void IGPScreens::feedbackDisappeared()
{
    m_timerRunning = false;
    m_firstTimeLaunchBrowser = m_firstTimeLaunchBrowser == 2 ? -1 : 0;
}

void IGPScreens::runFeedback(double t)
{
    if (m_probeRunning && m_igp.m_linkGrabber)
    {
        const int status = m_igp.m_linkGrabber->getStatus();
        if (status != 3)
        {
            m_probeRunning = false;
            m_timerRunning = false;
            if (status == -1)
            {
                trace(128, "Error:%s\n", "the promotion service did not answer");
                m_feedbackStatus->setText(
                    Wide(IGPcStr::GetNSString(25) + ". " + IGPcStr::GetNSString(26)).c_str());
            }
            else if (m_currentViewId == 3)
                openTopDeals();
            else
                m_feedbackStatus->setText(L"");
            return;
        }
    }
    if (m_timerRunning && t - m_probeStart > 10.0)
    {
        // The page did not come in time; a probe that answers later still opens it.
        m_timerRunning = false;
        if (platform::Shell* shell = m_igp.Environment().shell)
        {
            platform::Alert a;
            a.message = IGPcStr::GetNSString(12);
            a.buttons = {IGPcStr::GetNSString(19)};
            shell->showAlert(std::move(a));
        }
    }
}

void IGPScreens::openTopDeals()
{
    if (m_topDealsLink.empty())
    {
        const IGPEnvironment& env = m_igp.Environment();
        m_topDealsLink =
            IGPTopDealsLink(IGP::s_redirectBase, env.device.machine, env.device.systemVersion, env.udid);
    }
    openPageLink(m_topDealsLink);
}

void IGPScreens::openPageLink(const std::string& url)
{
    trace(128, "%s\n", url.c_str());
    platform::Shell* shell = m_igp.Environment().shell;
    // Store links and pages alike go to the desktop's opener, which takes http and https only.
    if (IGPIsStoreLink(url)) trace(128, "Store link\n");
    const bool opened = shell && shell->openURL(url);
    // The card names the site the browser was sent to.
    const size_t path = url.find('/', url.find("//") == std::string::npos ? 0 : url.find("//") + 2);
    m_feedbackStatus->setText(opened ? Wide(url.substr(0, path)).c_str() : L"");
}

void IGPScreens::quitFromFeedback()
{
    m_timerRunning = false;
    m_probeRunning = false;
    selectTab(0);
    m_tabsEnabled = false;
    refreshTabBar();
    m_igp.Close();
}
