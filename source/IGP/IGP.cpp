// The catalogue object: construction, the frame, the state machine and the hand-offs with its threads.
// Sections: construction and destruction; frame; state machine; links and notifications; touches; OpenGL
// state; screenshots; window file.
#include "IGP.h"

#include "IGPConfig.h"
#include "IGPResource.h"
#include "IGPUtil.h"
#include "ostrel/video/GLCalls.h"
#include "platform/Clock.h"

#include <cctype>
#include <cstring>

namespace gl = ostrel::video::gl;

IGP* IGP::s_igpInstance = nullptr;
// Fixed character fields with room for 4, 5 and 2 characters plus terminator. The locale starts as
// "XX" and the constructor overwrites it.
char IGP::s_igpDataGame[5] = {};
char IGP::s_igpDataVersion[6] = {};
char IGP::s_igpDataLang[3] = {};
char IGP::s_igpDataLocale[3] = "XX";
// Number of languages whose two textures loadWindow reads past or keeps.
signed char IGP::s_igpDataLangs = 0;
std::string IGP::s_redirectBase = "http://catalogue.tessim.invalid";

// Shared by the class. loadWindow fills them from the window file and ReleaseSharedPictures frees
// them in the destructor.
std::unique_ptr<platform::Image> IGP::m_arrowUpImage, IGP::m_buyButtonImage, IGP::m_backButtonImage,
    IGP::m_videoButtonImage, IGP::m_bgImage, IGP::m_header, IGP::m_bsTabIcon, IGP::m_fyTabIcon,
    IGP::m_wnTabIcon, IGP::m_catalogTabIcon, IGP::m_feedbackTabIcon, IGP::m_screenshotBackgroundImage,
    IGP::m_screenshotBackgroundImageP, IGP::m_line, IGP::m_star, IGP::m_OkButtonImage, IGP::m_ratingStar[3],
    IGP::m_iconHolderImage, IGP::m_newIcon, IGP::m_selectionImage;

namespace
{
// A catalogue that could not start leaves by itself after this long, unless a tap ends it sooner.
constexpr double IdleExitSeconds = 5.0;
// Where the back button lies while no tab screens exist.
const platform::Rect BackButton{8, 8, 56, 32};

// Fallback updater. Its getState of -1 lets CONFIG move on at once, and with neither Wi-Fi nor
// carrier the idle state never asks for a game update or demo.
class OfflineUpdater : public IGPUpdater
{
public:
    int getState() const override { return -1; }
    bool hasWifi() const override { return false; }
    bool hasCarrier() const override { return false; }
    void initAndDownloadConfig() override {}
    void UpdateGame(IGPGame*) override {}
    void DownloadDemoFiles(IGPGame*) override {}
    void CancelConnection() override {}
};

// Fallback link grabber whose resolved link is the one it was given. Status is 1 while nothing has
// been asked and 2 once a non-empty link has, so LINK opens it on its next frame, and PROBE, which
// waits only on 3, passes at once.
class DirectLinkGrabber : public IGPLinkGrabber
{
public:
    void pokeConnectivity() override {}
    int getStatus() const override { return Link.empty() ? 1 : 2; }
    void getRedirectLink(const std::string& link) override { Link = link; }
    std::string resolvedLink() const override { return Link; }

private:
    std::string Link;
};
} // namespace

std::unique_ptr<IGPUpdater> IGPOfflineUpdater()
{
    return std::make_unique<OfflineUpdater>();
}

std::unique_ptr<IGPLinkGrabber> IGPDirectLinkGrabber()
{
    return std::make_unique<DirectLinkGrabber>();
}

// Tries LC_ALL, LC_MESSAGES and LANG in turn, but only the first set, non-empty one decides. Its
// country is the two upper-case letters after its first underscore when no letter follows them:
// "fr_CA.UTF-8" gives "CA", while "C" or "en_us" give "XX". No variable set, or an empty env, also
// gives "XX".
std::string IGPCountryFromLocale(const platform::EnvLookup& env)
{
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = env ? env(var) : nullptr;
        if (!value || !*value) continue;
        const char* underscore = std::strchr(value, '_');
        // A terminator fails isupper, so the short-circuit stops before reading past a short
        // value.
        if (underscore && std::isupper(static_cast<unsigned char>(underscore[1])) &&
            std::isupper(static_cast<unsigned char>(underscore[2])) &&
            !std::isalpha(static_cast<unsigned char>(underscore[3])))
            return std::string(underscore + 1, 2);
        return "XX";
    }
    return "XX";
}

// The live instance's scratch buffer, or a static one of the same size while no instance exists.
char* IGP::MainScratch()
{
    static std::vector<char> own(IGP_SCRATCH_SIZE);
    return s_igpInstance ? s_igpInstance->Scratch() : own.data();
}

// Construction and destruction
// -------------------------------------------------------------------------------

IGP::IGP(const IGPEnvironment& environment, int language) : m_scratch(IGP_SCRATCH_SIZE), m_env(environment)
{
    // Set first, so MainScratch returns this object's buffer from here on.
    s_igpInstance = this;
    // Any language outside 0 to 5 becomes 0.
    m_language = language < 0 || language > 5 ? 0 : language;
    IGPSetFolders(m_env.bundleDir, m_env.documentsDir);
    // Only a two-character country is taken; anything else leaves "XX".
    std::snprintf(s_igpDataLocale, sizeof(s_igpDataLocale), "%s",
                  m_env.country.size() == 2 ? m_env.country.c_str() : "XX");
    // Also starts the idle time-out PaintIGP applies when the catalogue does not start.
    m_stateStartTime = now();
    char path[256];
    // Starting needs the "dateI" file. Without it m_started stays false, no state machine runs and
    // no GL state is saved, so the view stays dark until a tap or IdleExitSeconds closes it.
    GetFileName("dateI", true, path);
    FILE* date = path[0] ? std::fopen(path, "rb") : nullptr;
    if (!date)
    {
        trace(1, "ERROR: Make sure you have called 'IGPSendGameInfo' from a IGPSendInfo object\n");
        return;
    }
    std::fclose(date);
    m_started = true;
    setState(IGP_STATE_STARTING);
    // The game's GL state is saved once; the destructor puts it back only when m_glSaved says so.
    Push_OpenGL_Game_Vars();
}

IGP::~IGP()
{
    trace(1, "IGP Destructor!\n");
    // The screenshot thread writes into this object, so it is joined before anything is freed.
    if (m_screenshotThread.joinable()) m_screenshotThread.join();
    if (m_updater) m_updater->CancelConnection();
    showActivity(false);
    m_tabs.reset();
    m_coverFlow.reset();
    m_updater.reset();
    m_linkGrabber.reset();
    delete[] m_coverPos;
    delete[] m_coverAngle;
    delete[] m_coverScale;
    delete[] m_coverShade;
    IGPGame::FreePackIndex();
    for (IGPGame*& g : m_games)
    {
        delete g;
        g = nullptr;
    }
    ReleaseSharedPictures();
    m_bgTexture.reset();
    m_langTextures[0].reset();
    m_langTextures[1].reset();
    m_backTexture.reset();
    IGPcStr::Free();
    IGPTextureSetHitTesting(true);
    // From here MainScratch falls back to its own buffer.
    s_igpInstance = nullptr;
    if (m_glSaved) Pop_OpenGL_Game_Vars();
    if (m_file) std::fclose(m_file);
}

void IGP::ReleaseSharedPictures()
{
    // Every shared picture declared above, the three rating stars included.
    for (auto* p : {&m_arrowUpImage,
                    &m_buyButtonImage,
                    &m_backButtonImage,
                    &m_videoButtonImage,
                    &m_bgImage,
                    &m_header,
                    &m_bsTabIcon,
                    &m_fyTabIcon,
                    &m_wnTabIcon,
                    &m_catalogTabIcon,
                    &m_feedbackTabIcon,
                    &m_screenshotBackgroundImage,
                    &m_screenshotBackgroundImageP,
                    &m_line,
                    &m_star,
                    &m_OkButtonImage,
                    &m_ratingStar[0],
                    &m_ratingStar[1],
                    &m_ratingStar[2],
                    &m_iconHolderImage,
                    &m_newIcon,
                    &m_selectionImage})
        p->reset();
}

double IGP::now() const
{
    // Monotonic milliseconds as seconds, the unit of every state time-out.
    return static_cast<double>(platform::clock().monotonicMs()) / 1000.0;
}

void IGP::showActivity(bool visible)
{
    if (!m_env.shell) return;
    platform::ActivityIndicator& a = m_env.shell->indicator();
    // The same fixed frame each time the indicator is shown or hidden.
    a.frame = {140, 260, 40, 40};
    a.visible = visible;
    a.animating = visible;
}

void IGP::alert(const std::string& title, const std::string& message)
{
    if (!m_env.shell) return;
    platform::Alert a;
    a.title = title;
    a.message = message;
    // A single button labelled with catalogue text 19.
    a.buttons = {IGPcStr::GetNSString(19)};
    m_env.shell->showAlert(std::move(a));
}

// Frame
// ------------------------------------------------------------------------------------------------------

int IGP::MustRender()
{
    // Returns 1 to paint. That holds always while not started, in LINK or CLOSING, or without tab
    // screens. Otherwise it holds only when the visible view is a cover view that the tab screens
    // say needs rendering.
    if (!m_started || m_state == IGP_STATE_LINK || m_state == IGP_STATE_CLOSING || !m_tabs) return 1;
    const int view = m_tabs->visibleViewId();
    return IsCoverView(view) && m_tabs->shouldRender(view) ? 1 : 0;
}

int IGP::PaintIGP()
{
    if (!m_started)
    {
        // Nothing was loaded: the view stays dark until a tap or the time-out leaves.
        GLfloat clear[4];
        // The game's clear colour is read and put back, so only this clear uses the catalogue's
        // colour.
        gl::GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        gl::ClearColor(0.055f, 0.086f, 0.157f, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        gl::ClearColor(clear[0], clear[1], clear[2], clear[3]);
        if (m_state != IGP_STATE_CLOSING && now() - m_stateStartTime > IdleExitSeconds) Close();
        // Closing before start counts three frames and returns 1 on the third, the same countdown
        // as the started path.
        if (m_state == IGP_STATE_CLOSING) return ++m_step >= 3 ? 1 : 0;
        return 0;
    }
    // Skips the whole frame, state machine included, unless something must be painted.
    if (m_state != IGP_STATE_LINK && m_state != IGP_STATE_CLOSING && !MustRender()) return 0;
    // While starting, the tab screens do not exist yet, so the view id is kept.
    if (m_state != IGP_STATE_STARTING) m_currentViewId = m_tabs ? m_tabs->visibleViewId() : 0;

    gl::ActiveTexture(GL_TEXTURE0);
    gl::ClientActiveTexture(GL_TEXTURE0);
    gl::Enable(GL_TEXTURE_2D);
    gl::Enable(GL_BLEND);
    // Blending for colours already multiplied by their alpha.
    gl::BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    setOrientation();
    // The state machine runs under the perspective set-up and the painting below under the
    // orthographic one. STARTING's last step paints the background in between and restores the
    // perspective itself.
    update();
    setOrientationOrtho();

    int result = 0;
    // Every state numbered from IGP_STATE_BUILD to IGP_STATE_CONFIG shows only the background
    // while data is prepared.
    if (m_state >= IGP_STATE_BUILD && m_state <= IGP_STATE_CONFIG)
    {
        if (m_bgTexture) m_bgTexture->paint(0, 25, 0, 1, 0, 1, 1, false);
    }
    else if (m_state == IGP_STATE_IDLE || m_state == IGP_STATE_MOVING ||
             (m_state == IGP_STATE_LINK && IsCoverView(m_currentViewId)))
    {
        if (m_bgTexture) m_bgTexture->paint(0, 25, 0, 1, 0, 1, 1, false);
        int* count = nullptr;
        // ListOfView points count at the view's game count.
        ListOfView(m_currentViewId, count);
        if (*count > 0 && m_coverPos)
        {
            setOrientation();
            // Covers are painted back to front around the selected cover s: those before it
            // ascending, those after it descending, and s last so it lies on top. With 5 covers
            // and s = 2 the order is 0, 1, 4, 3, 2.
            const int s = GetGameIndex();
            for (int i = 0; i < s; ++i)
                paintCover(i);
            for (int i = *count - 1; i > s; --i)
                paintCover(i);
            paintCover(s);
        }
        if (!m_tabs) drawBackButton();
    }
    else if (m_state == IGP_STATE_CLOSING)
    {
        // setState reset m_step to 0 on entry, so the tear-down runs only on the first closing
        // frame.
        if (m_step == 0)
        {
            m_blackView = true;
            showActivity(false);
            if (m_updater) m_updater->CancelConnection();
            if (m_tabs) m_tabs->close();
            IGPTextureSetHitTesting(false);
        }
        // The black view covers everything while the catalogue goes.
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        // Black for frames 1 to 3; the 1 on the third tells the caller the catalogue is done.
        if (++m_step >= 3) result = 1;
    }
    setOrientationOrtho();
    // Leaves the full 320 by 480 viewport whatever the state drew with.
    gl::Viewport(0, 0, 320, 480);
    return result;
}

void IGP::drawBackButton()
{
    if (!m_backTexture) return;
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    IGPOrtho(0, 320, 480, 0, 410, 620);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    // paint is given the rectangle's corner plus half the texture size.
    m_backTexture->paint(BackButton.x + m_backTexture->m_width / 2,
                         BackButton.y + m_backTexture->m_height / 2, 0, 1, 0, 1, 1, false);
}

// State machine
// ----------------------------------------------------------------------------------------------

void IGP::setState(int s)
{
    // Entering IDLE turns the tabs back on. Each change restarts the clock that the CONFIG, LINK
    // and idle time-outs measure, and the step counter.
    if (s == IGP_STATE_IDLE && m_tabs) m_tabs->enableTabs(true);
    m_stateStartTime = now();
    m_state = s;
    m_step = 0;
}

void IGP::Close()
{
    // A second call would restart the closing countdown, so it is ignored.
    if (m_state == IGP_STATE_CLOSING) return;
    setState(IGP_STATE_CLOSING);
}

void IGP::update()
{
    switch (m_state)
    {
    // STARTING spends one frame per step. Step 0 shows the indicator, 1 makes the services, 2
    // reads the data, and the last does the rest and moves to PROBE.
    case IGP_STATE_STARTING:
        if (m_step == 0)
            showActivity(true);
        else if (m_step == 1)
        {
            m_drag = 0;
            m_dragging = 0;
            // Services come from the environment's factories. A missing factory, or one that
            // returns null, is replaced by the offline updater or direct link grabber, so later
            // states call both without checks.
            m_updater = m_env.services.updater ? m_env.services.updater() : IGPOfflineUpdater();
            m_linkGrabber =
                m_env.services.linkGrabber ? m_env.services.linkGrabber() : IGPDirectLinkGrabber();
            if (!m_updater) m_updater = IGPOfflineUpdater();
            if (!m_linkGrabber) m_linkGrabber = IGPDirectLinkGrabber();
        }
        else if (m_step == 2)
            InitIGPData();
        else
        {
            loadWindow();
            // Fills only the empty game records.
            for (IGPGame*& g : m_games)
                if (!g) g = new IGPGame;
            IGPcStr::AllocStringBuffers();
            IGPcStr::LoadTexts(m_language);
            if (m_env.services.tabs) m_tabs = m_env.services.tabs(*this);
            if (m_env.services.coverFlow) m_coverFlow = m_env.services.coverFlow();
            if (m_bgTexture)
            {
                setOrientationOrtho();
                m_bgTexture->paint(0, 25, 0, 1, 0, 1, 1, false);
                setOrientation();
            }
            m_windowInteraction = false;
            m_linkGrabber->pokeConnectivity();
            setState(IGP_STATE_PROBE);
            // setState has reset m_step, so the increment below must be skipped.
            return;
        }
        ++m_step;
        return;
    case IGP_STATE_PROBE:
        // Waits as long as the link grabber reports 3.
        if (m_linkGrabber->getStatus() != 3)
        {
            m_updater->initAndDownloadConfig();
            setState(IGP_STATE_CONFIG);
        }
        return;
    case IGP_STATE_CONFIG:
    {
        const int s = m_updater->getState();
        // -1 and 2 move on at once, 0 and 1 after ConfigWaitSeconds, and any other value keeps
        // waiting.
        if (s == -1 || s == 2 || ((s == 0 || s == 1) && now() - m_stateStartTime > ConfigWaitSeconds))
            setState(IGP_STATE_BUILD);
        return;
    }
    case IGP_STATE_BUILD:
        // The build waits one frame in BUILD and then runs whole in the next.
        if (m_step == 0)
        {
            m_step = 1;
            return;
        }
        ReadConfig();
        setPriceUpdatedValues();
        IGPGame::ReadPackIndex();
        UnpackDemoFiles();
        for (int i = 0; i < m_gameCount; ++i)
        {
            m_games[i]->CheckForStatus();
            m_games[i]->LoadRes();
        }
        BuildLists(true);
        // Once it is known which games are listed: the badge counts only those.
        savePricesStates();
        if (m_tabs) m_tabs->setGameList();
        // Allocates the cover arrays PaintIGP needs before any cover is drawn.
        loadData();
        setState(IGP_STATE_IDLE);
        // Touches are taken only from here on.
        m_windowInteraction = true;
        if (m_tabs) m_tabs->show();
        showActivity(false);
        return;
    case IGP_STATE_REBUILD:
        for (int i = 0; i < m_gameCount; ++i)
        {
            m_games[i]->CheckForStatus();
            m_games[i]->LoadRes();
        }
        BuildLists(false);
        InitCoverStartPositions();
        savePricesStates();
        if (m_tabs) m_tabs->setGameList();
        setState(IGP_STATE_IDLE);
        // -1 matches no game, so the idle state loads screenshots for the selection again.
        m_shownGame = -1;
        showActivity(false);
        return;
    case IGP_STATE_IDLE:
    case IGP_STATE_MOVING:
        // A step of 1 or 4 ends the update round, rebuilding when reloads are pending, and leaves
        // -1. Neither this method nor GameDataArrived changes -1 back, though downloads below
        // still run.
        if (m_updateStep == 4 || m_updateStep == 1)
        {
            if (m_reloadCount > 0)
            {
                m_reloadCount = 0;
                showActivity(true);
                setState(IGP_STATE_REBUILD);
            }
            m_updateStep = -1;
            return;
        }
        // Downloads run only once the config is done (state 2) and a network exists; each frame
        // asks for at most one game update or one demo.
        if (m_updater->getState() == 2 && (m_updater->hasWifi() || m_updater->hasCarrier()))
        {
            for (int i = 0; i < m_gameCount; ++i)
                if (!m_games[i]->m_available)
                {
                    m_updater->UpdateGame(m_games[i]);
                    return;
                }
            // One demo download at a time; its game moves from demo status 2 to 3.
            if (!m_demoDownloadBusy)
                for (int i = 0; i < m_gameCount; ++i)
                    if (m_games[i]->hasDemo() && m_games[i]->m_demoStatus == 2)
                    {
                        m_games[i]->m_demoStatus = 3;
                        m_demoDownloadBusy = 1;
                        m_updater->DownloadDemoFiles(m_games[i]);
                        return;
                    }
            // Once nothing is left to download, 0 becomes 1 with reloads pending or 4 without, and
            // 3 becomes 4; the next frame ends the round.
            if (m_updateStep == 0)
                m_updateStep = m_reloadCount > 0 ? 1 : 4;
            else if (m_updateStep == 3)
                m_updateStep = 4;
        }
        // Screenshot results are taken over on the main thread only.
        if (m_screenshotsReady) finishScreenshotLoad();
        // A new view resets the cover positions and loads screenshots for its selection; otherwise
        // a changed selection triggers the load. Neither starts while a load runs.
        if (m_currentViewId != m_previousViewId && !m_loadingScreenshots)
        {
            m_previousViewId = m_currentViewId;
            InitCoverStartPositions();
            startScreenshotLoad(GetGameIndex());
        }
        else if (!m_loadingScreenshots && GetGameIndex() != m_shownGame)
            startScreenshotLoad(GetGameIndex());
        if (m_coverFlow) m_coverFlow->animate(*this);
        return;
    case IGP_STATE_LINK:
        // The indicator shows unless link checking is on.
        if (!m_linkCheck) showActivity(true);
        switch (m_linkGrabber->getStatus())
        {
        // -1 and 0 are failures: return to the state before the link, with the failure text the
        // caller chose.
        case -1:
        case 0:
            setState(m_previousState);
            alert("", IGPcStr::GetNSString(m_linkFailTextId));
            if (m_tabs) m_tabs->stopLoadingAnimation();
            m_urlOpenAllowed = 1;
            showActivity(false);
            m_windowInteraction = true;
            return;
        case 2:
            // The desktop's browser takes the link; the catalogue stays usable beside it.
            if (m_env.shell) m_env.shell->openURL(m_linkGrabber->resolvedLink());
            m_urlOpened = 1;
            setState(m_previousState);
            m_urlOpenAllowed = 1;
            showActivity(false);
            m_windowInteraction = true;
            return;
        // Any other status waits until LinkWaitSeconds and then fails as above. Every exit from
        // LINK allows links and interaction again.
        default:
            if (now() - m_stateStartTime > LinkWaitSeconds)
            {
                setState(m_previousState);
                alert("", IGPcStr::GetNSString(m_linkFailTextId));
                m_urlOpenAllowed = 1;
                showActivity(false);
                m_windowInteraction = true;
            }
            return;
        }
    default:
        return;
    }
}

// Links and notifications
// ------------------------------------------------------------------------------------

void IGP::openUrl(const char* link, bool showOnly, int failTextId)
{
    // m_urlOpenAllowed lets one link run at a time; each exit from LINK sets it back.
    if (!m_urlOpenAllowed || !link || !m_linkGrabber) return;
    m_urlOpenAllowed = 0;
    // With link checking on, a show-only link appears in an alert titled with s_igpDataVersion
    // instead of being requested.
    if (m_linkCheck && showOnly)
    {
        if (m_env.shell)
        {
            platform::Alert a;
            a.title = s_igpDataVersion;
            a.message = link;
            a.buttons = {IGPcStr::GetNSString(19)};
            m_env.shell->showAlert(std::move(a));
        }
        m_urlOpenAllowed = 1;
        return;
    }
    // Saved before setState, so LINK returns to the state it came from.
    m_previousState = m_state;
    setState(IGP_STATE_LINK);
    m_linkFailTextId = failTextId;
    m_windowInteraction = false;
    std::string request = link;
    // Link-check requests carry "&notrack=1".
    if (m_linkCheck) request += "&notrack=1";
    m_linkGrabber->getRedirectLink(request);
}

void IGP::ShowNotify()
{
    trace(256, "ShowNotify!\n");
    // Coming back from the browser the catalogue is usable again; only a running link request keeps it still.
    if (m_state != IGP_STATE_LINK) m_windowInteraction = true;
}

void IGP::HideNotify()
{
    trace(256, "HideNotify!\n");
    // Interaction stays off until ShowNotify.
    m_windowInteraction = false;
    if (m_tabs) m_tabs->unhighlightIcons();
}

// Touches
// ----------------------------------------------------------------------------------------------------

void IGP::handleTouch(const Touch& touch)
{
    // No touch is handled while closing.
    if (m_state == IGP_STATE_CLOSING) return;
    if (!m_started)
    {
        // Before start, a touch of phase 3 closes the catalogue.
        if (touch.phase == 3) Close();
        return;
    }
    if (!m_windowInteraction) return;
    // Without tab screens, the drawn back button closes the catalogue from the cover states.
    if (!m_tabs && touch.phase == 3 && (m_state == IGP_STATE_IDLE || m_state == IGP_STATE_MOVING) &&
        BackButton.contains(touch.x, touch.y))
    {
        Close();
        return;
    }
    // The cover flow gets the same perspective set-up the covers were painted with.
    setOrientation();
    if (m_coverFlow) m_coverFlow->handleTouch(*this, touch);
}

// OpenGL state
// -----------------------------------------------------------------------------------------------

namespace
{
// m_glFlags[i] belongs to SavedCaps[i], so both loops over 44 depend on this order and count.
const GLenum SavedCaps[44] = {GL_ALPHA_TEST,
                              GL_BLEND,
                              GL_CLIP_PLANE0,
                              GL_CLIP_PLANE1,
                              GL_CLIP_PLANE2,
                              GL_CLIP_PLANE3,
                              GL_CLIP_PLANE4,
                              GL_CLIP_PLANE5,
                              GL_COLOR_ARRAY,
                              GL_COLOR_LOGIC_OP,
                              GL_COLOR_MATERIAL,
                              GL_CULL_FACE,
                              GL_DEPTH_TEST,
                              GL_DITHER,
                              GL_FOG,
                              GL_LIGHT0,
                              GL_LIGHT1,
                              GL_LIGHT2,
                              GL_LIGHT3,
                              GL_LIGHT4,
                              GL_LIGHT5,
                              GL_LIGHT6,
                              GL_LIGHT7,
                              GL_LIGHTING,
                              GL_LINE_SMOOTH,
                              GL_MATRIX_PALETTE_OES,
                              GL_MATRIX_INDEX_ARRAY_OES,
                              GL_MULTISAMPLE,
                              GL_NORMAL_ARRAY,
                              GL_NORMALIZE,
                              GL_POINT_SIZE_ARRAY_OES,
                              GL_POINT_SMOOTH,
                              GL_POINT_SPRITE_OES,
                              GL_POLYGON_OFFSET_FILL,
                              GL_RESCALE_NORMAL,
                              GL_SAMPLE_ALPHA_TO_COVERAGE,
                              GL_SAMPLE_ALPHA_TO_ONE,
                              GL_SAMPLE_COVERAGE,
                              GL_SCISSOR_TEST,
                              GL_STENCIL_TEST,
                              GL_TEXTURE_2D,
                              GL_TEXTURE_COORD_ARRAY,
                              GL_WEIGHT_ARRAY_OES,
                              GL_VERTEX_ARRAY};

// Client arrays are switched with Enable/DisableClientState, every other capability with
// Enable/Disable.
bool isClientArray(GLenum cap)
{
    return cap == GL_COLOR_ARRAY || cap == GL_MATRIX_INDEX_ARRAY_OES || cap == GL_NORMAL_ARRAY ||
           cap == GL_POINT_SIZE_ARRAY_OES || cap == GL_TEXTURE_COORD_ARRAY || cap == GL_WEIGHT_ARRAY_OES ||
           cap == GL_VERTEX_ARRAY;
}

// The third m_glFlags value beside 0 and 1, for a capability IsEnabled rejected.
constexpr unsigned char Unsupported = 2;
} // namespace

void IGP::Push_OpenGL_Game_Vars()
{
    // Saves first, then pushes both matrix stacks; Pop_OpenGL_Game_Vars pops both, so every push
    // needs one pop.
    SaveGameGL();
    gl::MatrixMode(GL_PROJECTION);
    gl::PushMatrix();
    gl::MatrixMode(GL_MODELVIEW);
    gl::PushMatrix();
    m_glSaved = true;
}

void IGP::SaveGameGL()
{
    // Drains pending errors, so each GetError below reports only the IsEnabled just before it.
    while (gl::GetError() != GL_NO_ERROR)
    {
    }
    // The engine may leave another texture unit active (it uploads on its last one); what is saved and put
    // back is unit 0's, the one the catalogue draws with.
    GLint unit = GL_TEXTURE0;
    gl::GetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    m_glActiveUnit = unit;
    gl::GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &unit);
    m_glClientUnit = unit;
    // Per-unit capabilities such as GL_TEXTURE_2D and the texture coordinate array are read for
    // unit 0.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::ClientActiveTexture(GL_TEXTURE0);
    for (int i = 0; i < 44; ++i)
    {
        const GLboolean on = gl::IsEnabled(SavedCaps[i]);
        // A capability this GL does not know is left alone on both sides.
        m_glFlags[i] = gl::GetError() != GL_NO_ERROR ? Unsupported : (on ? 1 : 0);
    }
    GLint v[4];
    gl::GetIntegerv(GL_TEXTURE_BINDING_2D, v);
    // m_glExtra holds the bound texture at 0, the matrix mode at 1, the blend factors at 2 and 3,
    // and the viewport at 4 to 7.
    m_glExtra[0] = v[0];
    gl::GetIntegerv(GL_MATRIX_MODE, v);
    m_glExtra[1] = v[0];
    gl::GetIntegerv(GL_BLEND_SRC, v);
    m_glExtra[2] = v[0];
    gl::GetIntegerv(GL_BLEND_DST, v);
    m_glExtra[3] = v[0];
    gl::GetIntegerv(GL_VIEWPORT, v);
    std::copy(v, v + 4, m_glExtra + 4);
    // The units go back as found, so saving leaves the game's state unchanged.
    gl::ActiveTexture(static_cast<GLenum>(m_glActiveUnit));
    gl::ClientActiveTexture(static_cast<GLenum>(m_glClientUnit));
}

void IGP::Pop_OpenGL_Game_Vars()
{
    // Pops and restores under unit 0, where the values were read, and selects the game's saved
    // units last.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::ClientActiveTexture(GL_TEXTURE0);
    gl::MatrixMode(GL_PROJECTION);
    gl::PopMatrix();
    gl::MatrixMode(GL_MODELVIEW);
    gl::PopMatrix();
    for (int i = 0; i < 44; ++i)
    {
        if (m_glFlags[i] == Unsupported) continue;
        const GLenum cap = SavedCaps[i];
        if (isClientArray(cap))
            m_glFlags[i] ? gl::EnableClientState(cap) : gl::DisableClientState(cap);
        else
            m_glFlags[i] ? gl::Enable(cap) : gl::Disable(cap);
    }
    gl::BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_glExtra[0]));
    gl::MatrixMode(static_cast<GLenum>(m_glExtra[1]));
    gl::BlendFunc(static_cast<GLenum>(m_glExtra[2]), static_cast<GLenum>(m_glExtra[3]));
    gl::Viewport(m_glExtra[4], m_glExtra[5], m_glExtra[6], m_glExtra[7]);
    gl::ActiveTexture(static_cast<GLenum>(m_glActiveUnit));
    gl::ClientActiveTexture(static_cast<GLenum>(m_glClientUnit));
    m_glSaved = false;
}

void IGP::RestoreGameGL()
{
    // Re-applies the saved game state and saves it again, so a later restore starts from the same
    // values; nothing happens when none was saved.
    if (!m_glSaved) return;
    Pop_OpenGL_Game_Vars();
    Push_OpenGL_Game_Vars();
}

void IGP::setOrientation()
{
    gl::Viewport(0, 0, 320, 480);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    IGPScale(0.6f, 0.6f, 0.6f);
    IGPTranslate(0, -1.05f, 0);
    IGPFrustum(-160, 160, 240, -240, 410, 620);
    gl::MatrixMode(GL_MODELVIEW);
}

void IGP::setOrientationOrtho()
{
    gl::Viewport(0, 0, 320, 480);
    gl::MatrixMode(GL_MODELVIEW);
    gl::LoadIdentity();
    gl::MatrixMode(GL_PROJECTION);
    gl::LoadIdentity();
    IGPOrtho(-160, 160, 240, -215, 410, 620);
    gl::MatrixMode(GL_MODELVIEW);
}

// Screenshots
// ------------------------------------------------------------------------------------------------

void IGP::startScreenshotLoad(int index)
{
    int* count = nullptr;
    IGPGame** list = GetGameList();
    ListOfView(m_currentViewId, count);
    m_wantedGame = index;
    if (m_tabs) m_tabs->grayScreen();
    IGPPackSource source;
    // Unreadable when the index lies outside the view's list, the record is null or PackSource
    // fails.
    const bool readable = index >= 0 && index < *count && list[index] && list[index]->PackSource(source);
    // At most one reader: any earlier thread is joined before a new load starts.
    if (m_screenshotThread.joinable()) m_screenshotThread.join();
    m_loadingScreenshots = true;
    // An unreadable game is still marked ready with no result. finishScreenshotLoad then runs next
    // frame and records the game as shown, so the idle state does not retry it.
    if (!readable)
    {
        m_screenshotsReady = true;
        m_loadingScreenshots = false;
        return;
    }
    // The thread reads with a scratch buffer of its own and hands the pictures over whole; the main thread
    // alone touches the game records.
    m_screenshotThread = std::thread(
        [this, source]
        {
            std::vector<char> scratch(IGP_SCRATCH_SIZE);
            auto shots = std::make_unique<IGPScreenshots>();
            // A failed read hands over null rather than a partial set.
            if (!IGPGame::ReadScreenshots(source, scratch.data(), *shots)) shots.reset();
            {
                std::lock_guard<std::mutex> lock(m_screenshotMutex);
                m_screenshotResult = std::move(shots);
            }
            // Set after the result is stored under the mutex, so the main thread finds it when it
            // sees the flag.
            m_screenshotsReady = true;
            m_loadingScreenshots = false;
        });
}

void IGP::finishScreenshotLoad()
{
    std::unique_ptr<IGPScreenshots> shots;
    {
        std::lock_guard<std::mutex> lock(m_screenshotMutex);
        shots = std::move(m_screenshotResult);
    }
    m_screenshotsReady = false;
    int* count = nullptr;
    IGPGame** list = ListOfView(m_currentViewId, count);
    // The index is checked again because the view may have changed while the thread read.
    IGPGame* game = m_wantedGame >= 0 && m_wantedGame < *count ? list[m_wantedGame] : nullptr;
    if (game && shots) game->SetScreenshots(*shots);
    // Recorded even when nothing arrived, so the same selection is not loaded again.
    m_shownGame = m_wantedGame;
    FreeScreenshots();
    if (game && m_tabs) m_tabs->setGame(game);
}

// Synchronous variant: starts the thread, waits for it and takes its result within this call.
void IGP::LoadScreenshots()
{
    startScreenshotLoad(GetGameIndex());
    if (m_screenshotThread.joinable()) m_screenshotThread.join();
    if (m_screenshotsReady) finishScreenshotLoad();
}

void IGP::FreeScreenshots()
{
    // The selections of the what's-new, best-seller and for-you lists keep their screenshots;
    // every other game releases its own.
    const IGPGame* keep[3] = {
        m_selected[0] >= 0 && m_selected[0] < m_whatsNewCount ? m_whatsNewGames[m_selected[0]] : nullptr,
        m_selected[1] >= 0 && m_selected[1] < m_bestSellerCount ? m_bestSellerGames[m_selected[1]] : nullptr,
        m_selected[2] >= 0 && m_selected[2] < m_forYouCount ? m_forYouGames[m_selected[2]] : nullptr};
    for (int i = 0; i < m_gameCount; ++i)
        if (m_games[i] != keep[0] && m_games[i] != keep[1] && m_games[i] != keep[2])
            m_games[i]->ReleaseScreenshots();
}

// Window file
// ------------------------------------------------------------------------------------------------

void IGP::loadWindow()
{
    // The window file holds 23 picture records in a fixed order, then two records per language.
    FILE* f = openFile("window");
    if (!f)
    {
        IGPWarn("The catalogue's window file is missing\n");
        return;
    }
    // Record order in the file. Index 10 has no picture and becomes the background texture. Record
    // 2 also becomes the back texture when there is no tabs factory, as drawBackButton needs.
    std::unique_ptr<platform::Image>* slots[23] = {&m_arrowUpImage,
                                                   &m_buyButtonImage,
                                                   &m_backButtonImage,
                                                   &m_videoButtonImage,
                                                   &m_bgImage,
                                                   &m_bsTabIcon,
                                                   &m_wnTabIcon,
                                                   &m_catalogTabIcon,
                                                   &m_feedbackTabIcon,
                                                   &m_screenshotBackgroundImage,
                                                   nullptr,
                                                   &m_line,
                                                   &m_star,
                                                   &m_header,
                                                   &m_OkButtonImage,
                                                   &m_fyTabIcon,
                                                   &m_ratingStar[0],
                                                   &m_ratingStar[1],
                                                   &m_ratingStar[2],
                                                   &m_iconHolderImage,
                                                   &m_selectionImage,
                                                   &m_screenshotBackgroundImageP,
                                                   &m_newIcon};
    char* scratch = Scratch();
    int length = 0;
    for (int i = 0; i < 23; ++i)
    {
        // An unreadable record ends the pictures; those before it are kept.
        if (!bufferFromFile(f, scratch, &length)) break;
        if (slots[i])
        {
            *slots[i] = imageFromBuffer(scratch, length);
            if (i == 2 && !m_env.services.tabs)
            {
                m_backTexture = std::make_unique<IGPTexture>(scratch, length, false, 0);
                if (!m_backTexture->IsValid()) m_backTexture.reset();
            }
        }
        else
        {
            m_bgTexture = std::make_unique<IGPTexture>(scratch, length, false, 0);
            if (!m_bgTexture->IsValid()) m_bgTexture.reset();
        }
    }
    // Every language's records are read to advance through the file, but only m_language's two
    // textures are kept.
    for (int lang = 0; lang < s_igpDataLangs; ++lang)
        for (int k = 0; k < 2; ++k)
        {
            if (!bufferFromFile(f, scratch, &length)) break;
            if (lang != m_language) continue;
            m_langTextures[k] = std::make_unique<IGPTexture>(scratch, length, false, 0);
            if (!m_langTextures[k]->IsValid()) m_langTextures[k].reset();
        }
    std::fclose(f);
}

void IGP::loadData()
{
    trace(8, "Allocating arrays\n");
    // Allocated once and zeroed, with MaxGames entries and two positions per cover; later calls
    // only reset the start positions.
    if (!m_coverPos)
    {
        m_coverPos = new float[2 * MaxGames]();
        m_coverAngle = new float[MaxGames]();
        m_coverScale = new float[MaxGames]();
        m_coverShade = new float[MaxGames]();
    }
    trace(8, "Loading error messages\n");
    trace(8, "Calculating cover startup positions\n");
    InitCoverStartPositions();
    // Any earlier handle is closed before "textures" is opened again.
    if (m_file) std::fclose(m_file);
    m_file = openFile("textures");
    trace(8, "Finished loading\n");
}

void IGP::GameDataArrived(IGPGame* game, int gamesUpdatedInSession)
{
    Reinit();
    const bool listed = game && (game->m_priority[1] || game->m_priority[2] || game->m_priority[3]);
    // Rebuilds when the game has priority 1, 2 or 3, when more than 4 reloads are pending, or when
    // few games remain. Example: with 12 games, 6 updated and 1 pending, 6 + 5 + 1 = 12 reaches
    // 12.
    if (listed || m_reloadCount > 4 || gamesUpdatedInSession + 5 + m_reloadCount >= m_gameCount)
    {
        m_reloadCount = 0;
        showActivity(true);
        setState(IGP_STATE_REBUILD);
    }
    // Either way, ends the idle state's update round.
    m_updateStep = -1;
}
