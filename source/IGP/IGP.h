#pragma once
// The promotion catalogue: one object made when the game's catalogue state begins. It loads the catalogue's
// data, keeps the advertised games and their five lists, draws the cover flow into the game's GL view and
// runs its own state machine from PaintIGP, once a frame.
//
// The downloads, the link resolution, the native tab screens and the cover flow's motion come in through the
// seams of IGPServices.h; without them the catalogue runs offline with its covers at rest.
#include "IGPGame.h"
#include "IGPServices.h"
#include "IGPTexture.h"
#include "platform/Services.h"
#include "platform/Shell.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One touch handed from the GL view: phase 0 began, 1 moved, 3 ended, 4 cancelled; view points.
struct Touch
{
    int phase = 0;
    float prevX = 0, prevY = 0;
    float x = 0, y = 0;
    int tapCount = 1;
};

enum IGPState
{
    IGP_STATE_IDLE_NO_START = -2, // never entered by a catalogue that started
    IGP_STATE_STARTING = -1,
    IGP_STATE_BUILD = 2,
    IGP_STATE_REBUILD = 3,
    IGP_STATE_PROBE = 4,
    IGP_STATE_CONFIG = 5,
    IGP_STATE_IDLE = 6,
    IGP_STATE_MOVING = 7,
    IGP_STATE_LINK = 8,
    IGP_STATE_CLOSING = 9
};

// What the catalogue is given by the shell in place of the phone's application, window and GL view.
struct IGPEnvironment
{
    platform::Shell* shell = nullptr; // alerts, the activity indicator, opening links
    std::string bundleDir;
    std::string documentsDir;
    std::string country = "XX";
    platform::DeviceInfo device;
    std::string udid;
    IGPServices services;
};

// The device's two-letter country from the locale environment (LC_ALL, LC_MESSAGES, LANG: "en_US.UTF-8");
// "XX" when it names none.
std::string IGPCountryFromLocale(const platform::EnvLookup& env);

class IGP
{
public:
    static constexpr int MaxGames = 100;
    static constexpr int ListCount = 5;
    // How long the configuration download may hold the catalogue up, and how long a link may take.
    static constexpr double ConfigWaitSeconds = 16.0;
    static constexpr double LinkWaitSeconds = 30.0;

    IGP(const IGPEnvironment& environment, int language);
    ~IGP();
    IGP(const IGP&) = delete;
    IGP& operator=(const IGP&) = delete;

    int PaintIGP();
    int MustRender();
    void update();
    void handleTouch(const Touch& touch);
    void setState(int state);
    void ShowNotify();
    void HideNotify();
    void loadWindow();
    void loadData();
    void openUrl(const char* link, bool showOnly, int failTextId);
    int getCheatState() const { return m_linkCheck; }
    void Reinit() { ++m_reloadCount; }
    // A game's new data file was saved (main thread): the lists are rebuilt at once when the game shows in
    // the first lists or enough reloads piled up; otherwise with the next update check.
    void GameDataArrived(IGPGame* game, int gamesUpdatedInSession);
    // Leaves the catalogue (the screens' quit buttons, and the way out of a catalogue that did not start).
    void Close();

    IGPGame** GetGameList();
    int GetGameListCount();
    int GetGameIndex();
    void MakeListOfGamesAccordingToPrio(IGPGame** source, int sourceCount, IGPGame** list, int& listCount,
                                        int slot, bool centred, int selectionIndex);
    void BuildLists(bool sortGames);
    void savePricesStates();
    void setPriceUpdatedValues();

    void LoadScreenshots();
    void FreeScreenshots();
    void paintCover(int i);
    void InitCoverStartPositions();
    void setOrientation();
    void setOrientationOrtho();
    void Push_OpenGL_Game_Vars();
    void Pop_OpenGL_Game_Vars();
    // Puts the game's GL state back after a frame and keeps it saved for the end.
    void RestoreGameGL();
    // Takes the GL state as it stands now (capabilities, texture, blending, viewport) as the one to put back
    // after the next frame: whoever drew since the last frame (the engine's GUI) finds its own state again.
    void SaveGameGL();

    void InitIGPData();
    void ReadConfig();
    void UnpackDemoFiles();

    // The list and selection of a view id (0 best-seller, 1 what's-new, 2 catalogue, 4 for-you; others the
    // list sorted by name).
    IGPGame** ListOfView(int viewId, int*& count);
    int* SelectedOfView(int viewId);
    bool IsCoverView(int viewId) const { return viewId == 0 || viewId == 1 || viewId == 4; }

    char* Scratch() { return m_scratch.data(); }
    // The main thread's scratch buffer: the open catalogue's, else one of the process's own.
    static char* MainScratch();
    const IGPEnvironment& Environment() const { return m_env; }
    bool WindowInteraction() const { return m_windowInteraction; }

    static IGP* s_igpInstance;
    static char s_igpDataGame[5];
    static char s_igpDataVersion[6];
    static char s_igpDataLang[3];
    static char s_igpDataLocale[3];
    static signed char s_igpDataLangs;
    // The redirect service's address (scheme, host and port), a setting.
    static std::string s_redirectBase;

    // Shared pictures of the window file.
    static std::unique_ptr<platform::Image> m_arrowUpImage, m_buyButtonImage, m_backButtonImage,
        m_videoButtonImage, m_bgImage, m_header, m_bsTabIcon, m_fyTabIcon, m_wnTabIcon, m_catalogTabIcon,
        m_feedbackTabIcon, m_screenshotBackgroundImage, m_screenshotBackgroundImageP, m_line, m_star,
        m_OkButtonImage, m_ratingStar[3], m_iconHolderImage, m_newIcon, m_selectionImage;
    static void ReleaseSharedPictures();

    double m_stateStartTime = 0;
    std::vector<char> m_scratch;
    std::unique_ptr<IGPTexture> m_bgTexture;
    std::unique_ptr<IGPTexture> m_langTextures[2];
    FILE* m_file = nullptr;
    int m_previousState = 0;
    int m_state = IGP_STATE_IDLE_NO_START;
    int m_step = 0;
    int m_badgeCount = 0;
    std::unique_ptr<IGPTabs> m_tabs;
    std::unique_ptr<IGPLinkGrabber> m_linkGrabber;
    std::unique_ptr<IGPUpdater> m_updater;
    std::unique_ptr<IGPCoverFlow> m_coverFlow;
    float* m_coverPos = nullptr; // 100 pairs x, y
    float* m_coverAngle = nullptr;
    float* m_coverScale = nullptr;
    float* m_coverShade = nullptr;
    IGPGame* m_games[MaxGames] = {};
    int m_gameCount = 0;
    IGPGame* m_forYouGames[MaxGames] = {};
    int m_forYouCount = 0;
    IGPGame* m_bestSellerGames[MaxGames] = {};
    int m_bestSellerCount = 0;
    IGPGame* m_whatsNewGames[MaxGames] = {};
    int m_whatsNewCount = 0;
    IGPGame* m_catalogGames[MaxGames] = {};
    int m_catalogCount = 0;
    IGPGame* m_sortedGames[MaxGames] = {};
    int m_sortedCount = 0;
    std::atomic<int> m_shownGame{-1};
    int m_wantedGame = -1;
    std::atomic<bool> m_loadingScreenshots{false};
    std::atomic<bool> m_screenshotsReady{false};
    int m_reloadCount = 0;
    int m_updateStep = 0;
    unsigned char m_linkCheck = 0;
    unsigned char m_urlOpenAllowed = 1;
    unsigned char m_urlOpened = 0;
    int m_tapIndex = 0;
    int m_language = 0;
    int m_drag = 0;
    unsigned char m_dragging = 0;
    int m_linkFailTextId = 0;
    bool m_blackView = false;
    int m_selected[3] = {};
    int m_previousViewId = -1;
    int m_currentViewId = 0;
    unsigned char m_demoDownloadBusy = 0;
    unsigned char m_glFlags[44] = {};
    // Whether the catalogue list shows the paid side (its table screen's left column).
    bool m_catalogPaidSide = true;

private:
    void startScreenshotLoad(int index);
    void finishScreenshotLoad();
    void drawBackButton();
    double now() const;
    void showActivity(bool visible);
    void alert(const std::string& title, const std::string& message);

    IGPEnvironment m_env;
    bool m_windowInteraction = true;
    bool m_glSaved = false;
    bool m_started = false;
    int m_glExtra[8] = {};
    // The texture units the engine had active; the catalogue draws on unit 0.
    int m_glActiveUnit = 0x84C0; // GL_TEXTURE0
    int m_glClientUnit = 0x84C0;
    std::thread m_screenshotThread;
    std::mutex m_screenshotMutex;
    std::unique_ptr<IGPScreenshots> m_screenshotResult;
    int m_screenshotResultIndex = -1;
    std::unique_ptr<IGPTexture> m_backTexture;
};
