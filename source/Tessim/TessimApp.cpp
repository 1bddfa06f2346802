// The application object: construction, start-up, the paced frame, pause and resume, states, the settings
// and the save record. Resource loading is in TessimAppRes.cpp.
#include "TessimApp.h"
#include "AppState/AppStates.h"
#include "Common/Graphics.h"
#include "Common/MessageCenter.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GameDefine.h"
#include "GamePlay/GamePlayDataBase.h"
#include "Effect/EffectManager.h"
#include "Input.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "Media/MediaPlayer.h"
#include "Media/MusicBox.h"
#include "Media/SongListView.h"
#include "Network/AppSeatHost.h"
#include "Network/MyIPhoneSocket.h"
#include "Network/NetworkEngine.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"
#include "Pyrell/PyrellManager.h"
#include "menus/MultiplayerSetupMenus.h"
#include "Common/ZP_API.h"
#include "platform/Services.h"
#include "Sounds/TessimSoundManager.h"
#include "TessimAppHosts.h"
#include "ostrel/scene/CSceneManager.h"
#include "ostrel/scene/ICameraSceneNode.h"
#include "SaveLoad.h"
#include "StateMachine/StateBase.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "iPhone/DeviceServices.h"
#include "iPhone/ShellOverlay.h"
#include "ostrel/IDevice.h"
#include "ostrel/io/IFileSystem.h"
#include "ostrel/io/IReadFile.h"
#include "ostrel/os/Printer.h"
#include "ostrel/os/Timer.h"
#include "ostrel/video/IVideoDriver.h"
#include "platform/Clock.h"
#include <cstdio>
#include <cstring>

CTessimApp* g_pApp = nullptr;

namespace
{
// The menus that leave a match (the in-game quit, the tutorial's yes) drop the notices still queued for it.
void ClearAppMessages()
{
    if (g_pApp && g_pApp->m_pMessageCenter) g_pApp->m_pMessageCenter->Clear();
}
} // namespace

int GetLogicScreenWidth()
{
    return LOGIC_SCREEN_WIDTH;
}

int GetLogicScreenHeight()
{
    return LOGIC_SCREEN_HEIGHT;
}

CTessimApp::CTessimApp()
    : m_pServer(nullptr), m_pClients{}, m_pAchievementSprite(nullptr), m_pBgVertical(nullptr),
      m_pBlockSprite(nullptr), m_pBoardVertical(nullptr), m_pBoardBig(nullptr), m_pPlate(nullptr),
      m_pButtonControl(nullptr), m_pBgMenu(nullptr), m_pInGameRes(nullptr), m_pEffectQizi(nullptr),
      m_pHint(nullptr), m_pMenuSetting(nullptr), m_pJoint(nullptr), m_pFlash(nullptr), m_pTitleFont(nullptr),
      m_pIconLib(nullptr), m_pMenuMultiplayer(nullptr), m_pWinFont(nullptr), m_nLastFrameStart(0),
      m_nFrameCount(0), m_nAppState(0), m_bNewAchievement{}, m_pOnlineManager(nullptr),
      m_pNetworkEngine(nullptr), m_pSaveLoad(nullptr), m_pCareer(nullptr), m_pMessageCenter(nullptr),
      m_nPlayType(0), m_nInGameLoadStep(0), m_bInGameResReady(0), m_bClientRenderReady(0), m_bCheatMode(0),
      m_bMenuResLoaded(0), m_nMenuLoadStep(0), m_nLastUpdateTime(0), m_nFrameTime(0), m_nPauseTime(0),
      m_bCheat(0), m_bPaused(0), m_pSoundManager(nullptr), m_pMediaPlayer(nullptr), m_pEffectManager(nullptr),
      m_nMusicSource(0), m_pMusicBox(nullptr), m_bOptionsFromGame(0), m_bTutorialFromGame(0),
      m_bRoundInfoFromGame(0), m_nAchievementReturnMenu(0), m_nProfileReturnMenu(0), m_nIconReturnMenu(19),
      m_nIconNextMenu(19), m_nAutoStartMode(0), m_pInviterName(nullptr), m_bEnterLeaderBoard(0),
      m_pGoSprite(nullptr), m_bNewSingleGame(1), m_bNetGameLoaded(0), m_bNetGameRunning(0)
{
    ostrel::os::Timer::initTimer();
    m_pHosts = new CTessimAppHosts(this);
    if (!g_pApp) g_pApp = this;
}

// The in-game menu's leave of an online match: out of the lobby, disconnected, the lobby login forgotten.
void CTessimApp::LeaveOnlineLobby()
{
    Root* root = Root::Get();
    PyrellManager* manager = root ? root->m_pOnlineManager : nullptr;
    if (!manager) return;
    if (manager->m_lobby)
    {
        manager->m_lobby->mpSendLeaveLobby();
        manager->m_lobby->mpDisconnect();
    }
    manager->m_bLobbyLoggedIn = 0;
}

namespace
{
// Whether an invitation may go on from the multiplayer kind menu to the online login: the online manager has
// its configuration (asking for it when it has none yet).
bool OnlineManagerAvailable()
{
    Root* root = Root::Get();
    return root && root->m_pOnlineManager && root->m_pOnlineManager->IsAvailable();
}
} // namespace

CTessimApp::~CTessimApp()
{
    m_pHosts->Uninstall();
    // The seats and the match host leave before the network engine they send through.
    ClientShutdown();
    ServerShutdown();
    UninstallAppSeatHost(this);
    if (CMenu::s_pLeaveOnlineLobby == &LeaveOnlineLobby) CMenu::s_pLeaveOnlineLobby = nullptr;
    if (CMPSettingMenu::s_pOnlineAvailable == &OnlineManagerAvailable)
        CMPSettingMenu::s_pOnlineAvailable = nullptr;
    if (m_pRoot && m_pRoot->m_pOnlineManager == m_pOnlineManager) m_pRoot->m_pOnlineManager = nullptr;
    delete m_pOnlineManager;
    m_pOnlineManager = nullptr;
    delete[] m_pInviterName;
    m_pInviterName = nullptr;
    ReleasePieceData();
    delete m_pCurState;
    m_pCurState = nullptr;
    // A state requested but never switched in is the application's too.
    delete m_pNextState;
    m_pNextState = nullptr;
    ReleaseAllSprites();
    delete m_pSaveLoad;
    m_pSaveLoad = nullptr;
    if (m_pRoot && m_pRoot->m_pNetworkEngine == m_pNetworkEngine) m_pRoot->m_pNetworkEngine = nullptr;
    delete m_pNetworkEngine;
    m_pNetworkEngine = nullptr;
    delete m_pCareer;
    m_pCareer = nullptr;
    if (m_pRoot && m_pRoot->m_pMessageCenter == m_pMessageCenter) m_pRoot->m_pMessageCenter = nullptr;
    if (CMenu::s_pClearMessages == &ClearAppMessages && g_pApp == this) CMenu::s_pClearMessages = nullptr;
    delete m_pMessageCenter;
    m_pMessageCenter = nullptr;
    delete m_pMusicBox;
    m_pMusicBox = nullptr;
    delete m_pSoundManager;
    m_pSoundManager = nullptr;
    delete m_pMediaPlayer;
    m_pMediaPlayer = nullptr;
    if (g_songListView)
    {
        delete g_songListView;
        g_songListView = nullptr;
    }
    delete m_pEffectManager;
    m_pEffectManager = nullptr;
    delete m_pHosts;
    m_pHosts = nullptr;
    if (m_pRoot && m_pRoot->m_pApp == this) m_pRoot->m_pApp = nullptr;
    if (g_pApp == this) g_pApp = nullptr;
}

unsigned int CTessimApp::GetCurMTime()
{
    const long long ms = platform::clock().timeOfDayMs();
    const long long seconds = ms / 1000;
    return static_cast<unsigned int>((seconds % 65536) * 1000 + ms % 1000);
}

int CTessimApp::init(int width, int height)
{
    if (!Application::init(width, height))
    {
        ostrel::os::Printer::log("The game cannot start without its engine device.", ostrel::ELL_ERROR);
        return 0;
    }
    m_pRoot->m_pApp = this;
    g_pApp = this;
    m_pHosts->Install();
    InstallAppSeatHost(this);
    InitPieceData();
    m_pNetworkEngine = new CNetworkEngine();
    m_pRoot->m_pNetworkEngine = m_pNetworkEngine;
    // The trace lines of the online client and of the game's sockets are for whoever debugs the network
    // (TESSIM_ONLINE_TRACE=1); a player's console keeps to real warnings.
    const char* trace = platform::processEnvironment()("TESSIM_ONLINE_TRACE");
    const bool traceOn = trace && *trace && *trace != '0';
    if (!traceOn) ZP_DEBUG_SET_OUTPUT(nullptr);
    CMyIPhoneSocket::SetTrace(traceOn);
    m_pOnlineManager = new PyrellManager();
    m_pRoot->m_pOnlineManager = m_pOnlineManager;
    CMenu::s_pLeaveOnlineLobby = &LeaveOnlineLobby;
    CMPSettingMenu::s_pOnlineAvailable = &OnlineManagerAvailable;

    LoadStartupSprites();
    LoadGameResAndMenuRes();
    if (CMenuFactory* menus = m_pRoot->m_pMenuFactory)
    {
        menus->SetGameApp(this);
        for (int i = 0; i < CMenuFactory::MENU_SLOTS; ++i)
            menus->LoadMenus(0);
    }

    LoadNetConfig();

    m_pCareer = new CCareerMode();
    GameApp_GetSavePath();
    m_pSaveLoad = new CSaveLoad();
    bool replaced = false;
    bool settingsRead = false;
    if (m_pSaveLoad->IsFileExist(CSaveLoad::kFileName) && m_pSaveLoad->SaveLoadRecord(false))
    {
        replaced = AdoptRecord(&settingsRead);
    }
    // Without usable saved settings the language is the device's, as on a first start.
    if (!settingsRead) m_nLanguage = LanguageFromDevice();

    if (m_pSaveLoad->GetVersion() == CSaveLoad::kVersion)
    {
        if (m_pCareer->m_bResultPending) m_pCareer->EvaluateResult(this);
        if (replaced) SaveGameSetting();
    }
    else
    {
        // A record of another version keeps only its settings; the file as it was is kept beside it.
        if (m_pSaveLoad->GetVersion() != 0) m_pSaveLoad->KeepOldFileBeforeWriting();
        m_pSaveLoad->ResetRecord();
        StartNewCareer();
        SaveGameSetting();
    }

    if (m_nLanguage == -1)
    {
        SetState(APPSTATE_MENU);
        if (m_pRoot->m_pMenuFactory) m_pRoot->m_pMenuFactory->DoChangeMenu(MenuLanguage, 0);
    }
    else
    {
        LoadLanguage(m_nLanguage);
        SetState(APPSTATE_TRADEMARK);
    }
    LoadMenuBackground();
    m_pMessageCenter = new CMessageCenter();
    m_pRoot->m_pMessageCenter = m_pMessageCenter;
    CMenu::s_pClearMessages = &ClearAppMessages;
    // The device's music player and the labels of the music box's song list, before the sound manager
    // that watches the player.
    cMediaPlayer::Initialize();
    m_pMediaPlayer = new cMediaPlayer(2, 3);
    m_pMediaPlayer->UpdatePlayState();
    m_pMediaPlayer->GetNumberOfGroups();
    m_pMediaPlayer->SetTitleName(L"");
    delete g_songListView;
    g_songListView = new CSongListView(7, 160, 307, 260, 215, 45, 16, 16);
    m_pSoundManager = new CTessimSoundManager(m_pHosts);
    m_pSoundManager->SoundInit();
    if (IsMusicBoxNeeded()) m_pSoundManager->IsOtherAudioPlaying(3);
    if (m_pSoundManager)
    {
        m_pSoundManager->SetMusicVolume(m_nMusicVolume / 100.0f, true);
        m_pSoundManager->SetSfxVolume(m_nSfxVolume / 100.0f);
    }
    if (m_pSceneManager)
    {
        // The camera hangs under the root: only a node in the tree gets its position applied, and without it
        // the view is degenerate and the particle effects draw nothing.
        m_pSceneManager->addSceneNode("camera", m_pSceneManager->getRootNode());
        if (ostrel::scene::ICameraSceneNode* camera = m_pSceneManager->getActiveCamera())
        {
            camera->setUpVector(ostrel::core::vector3df(0, 1, 0));
            camera->setTarget(ostrel::core::vector3df(0, 0, 0));
            camera->setPosition(ostrel::core::vector3df(10, 10, -30));
        }
    }
    // The pool of particle effects, last: its effects hang under the scene the camera looks at.
    if (!m_pEffectManager) m_pEffectManager = new EffectManager();
    m_nLastUpdateTime = ostrel::os::Timer::getRealTime();
    return 1;
}

void CTessimApp::LoadLanguage(int language)
{
    if (m_pRoot && language >= 0 && language < LANGUAGE_NUM)
        m_pRoot->LoadLanguage(static_cast<GameLanguage>(language));
}

int CTessimApp::LanguageFromDevice()
{
    static const char* const kCodes[8] = {"en", "fr", "es", "de", "it", "ja", "zh-Hans", "ko"};
    char code[32];
    GetDeviceLanguage(code);
    for (int i = 0; i < 8; ++i)
        if (std::strcmp(code, kCodes[i]) == 0) return i;
    return -1;
}

bool CTessimApp::AdoptRecord(bool* settingsRead)
{
    const ostrel::u8* record = m_pSaveLoad->GetRecord();
    // A file of another size is written back whole at once (kept beside it first).
    bool replaced = m_pSaveLoad->WasReadPartly();
    GameSetting& settings = *this;
    *settingsRead = settings.ReadBytes(record + CSaveLoad::kSettingOffset, GameSetting::kSize);
    if (!*settingsRead)
    {
        ostrel::os::Printer::log("The saved settings are damaged; the defaults are used.", ostrel::ELL_ERROR);
        m_pSaveLoad->KeepOldFileBeforeWriting();
        replaced = true;
    }
    if (m_pSaveLoad->GetVersion() != CSaveLoad::kVersion) return replaced;
    if (!m_pCareer->ReadBytes(record + CSaveLoad::kCareerOffset, CCareerMode::kSize))
    {
        ostrel::os::Printer::log("The saved career is damaged; a new career starts.", ostrel::ELL_ERROR);
        m_pSaveLoad->KeepOldFileBeforeWriting();
        StartNewCareer();
        replaced = true;
    }
    AchievementSave achievements;
    if (!m_pSaveLoad->ReadAchievements(achievements))
    {
        ostrel::os::Printer::log("The saved achievements are damaged; they start anew.", ostrel::ELL_ERROR);
        m_pSaveLoad->KeepOldFileBeforeWriting();
        m_pSaveLoad->WriteAchievements(achievements);
        replaced = true;
    }
    return replaced;
}

void CTessimApp::LoadNetConfig()
{
    m_bHost = 0;
    if (!m_pDevice) return;
    ostrel::io::IReadFile* file = m_pDevice->getFileSystem()->createAndOpenFile("config.txt");
    if (!file) return;
    // The first line is not used; the second holds the text between "(" and ")". Lines longer than the
    // buffer are cut.
    char line[256];
    int len = 0, lineNo = 0;
    char c = 0;
    while (lineNo < 2 && file->read(&c, 1) == 1)
    {
        if (c == '\n')
        {
            ++lineNo;
            continue;
        }
        if (lineNo == 1 && len < static_cast<int>(sizeof(line)) - 1) line[len++] = c;
    }
    line[len] = 0;
    file->drop();
    if (lineNo == 0) return; // no second line
    const char* open = std::strchr(line, '(');
    const char* close = std::strchr(line, ')');
    const char* from = open ? open + 1 : line;
    m_szConfigText[0] = 0;
    if (close && close > from)
    {
        // Longer texts are cut to the field; nothing is written past it.
        size_t n = static_cast<size_t>(close - from);
        if (n > kConfigTextLen - 1) n = kConfigTextLen - 1;
        std::memcpy(m_szConfigText, from, n);
        m_szConfigText[n] = 0;
    }
}

bool CTessimApp::SaveGameSetting()
{
    if (!m_pSaveLoad) return false;
    ostrel::u8* record = m_pSaveLoad->GetRecord();
    WriteBytes(record + CSaveLoad::kSettingOffset);
    if (m_pCareer) m_pCareer->WriteBytes(record + CSaveLoad::kCareerOffset);
    return m_pSaveLoad->SaveLoadRecord(true);
}

void CTessimApp::PlayCareerUnlockSound()
{
    if (m_pSoundManager) m_pSoundManager->PlaySoundEffect(4, 1.0f, false);
}

void CTessimApp::StartNewCareer()
{
    if (m_pCareer) m_pCareer->StartNewCareer();
    // The icons the career unlocks go with it, so that winning its final rounds again gives them anew.
    if (!m_pSaveLoad) return;
    AchievementSave a;
    m_pSaveLoad->ReadAchievements(a);
    a.m_nIcons = 0;
    m_pSaveLoad->WriteAchievements(a);
}

void CTessimApp::AddUnlockedIcons(int count)
{
    if (!m_pSaveLoad) return;
    AchievementSave a;
    m_pSaveLoad->ReadAchievements(a);
    a.m_nIcons = a.m_nIcons + count > 9 ? 9 : a.m_nIcons + count; // the whole career unlocks nine
    m_pSaveLoad->WriteAchievements(a);
}

void CTessimApp::draw()
{
    unsigned int t = GetCurMTime();
    while (t - m_nLastFrameStart <= FRAME_MIN_MS)
    {
        // Sleep until the next frame is due rather than spin: an idle menu would otherwise burn a core.
        const unsigned int wait = FRAME_MIN_MS + 1 - (t - m_nLastFrameStart);
        if (m_YieldHook)
            m_YieldHook();
        else if (m_SleepHook)
            m_SleepHook(wait);
        else if (m_pDevice)
            m_pDevice->sleep(wait);
        t = GetCurMTime();
    }
    Update();
    Render();
    m_nLastFrameStart = t;
}

void CTessimApp::Update()
{
    ++m_nFrameCount;
    m_nFrameTime = ostrel::os::Timer::getRealTime() - m_nLastUpdateTime;
    m_nLastUpdateTime = ostrel::os::Timer::getRealTime();
    ostrel::os::Timer::tick();
    if (m_pSceneManager) m_pSceneManager->update(static_cast<float>(m_nFrameTime), false);
    if (m_pRoot && m_pRoot->m_pTouchpad) m_pRoot->m_pTouchpad->Update();
    if (m_pRoot && m_pRoot->m_pInput) m_pRoot->m_pInput->Update();
    // Every reply of the online service and the lobby arrives from inside this call.
    if (m_pOnlineManager) m_pOnlineManager->Update();
    // Packets received since the last frame reach their observers before the states run; what the states
    // queued leaves after them.
    if (m_pNetworkEngine) m_pNetworkEngine->Update();
    CStateMachine::Update();
    if (m_pNetworkEngine) m_pNetworkEngine->Flush();
    if (m_pSoundManager) m_pSoundManager->Update(static_cast<int>(m_nFrameTime));
}

void CTessimApp::Render()
{
    if (!m_pVideoDriver) return;
    m_pVideoDriver->beginScene();
    Graphics* g = m_pRoot ? m_pRoot->m_pGraphics : nullptr;
    if (g)
    {
        g->m_b3DMode = false;
        g->m_nLayerCount = 0;
    }
    m_pVideoDriver->beginScene2D();
    CStateMachine::Render();
    m_pVideoDriver->endScene2D();
    if (m_pSceneManager)
    {
        m_pSceneManager->update(-123456.0f, false);
        m_pSceneManager->drawAll(nullptr);
    }
    if (g) g->Render3D();
    // The platform's text fields, indicator and alerts lie over the whole picture.
    m_pVideoDriver->beginScene2D();
    DrawShellOverlays();
    m_pVideoDriver->endScene2D();
    m_pVideoDriver->endScene();
    m_pVideoDriver->swapBuffers(3);
}

void CTessimApp::Pause()
{
    if (m_bPaused) return;
    m_bPaused = 1;
    m_nPauseTime = ostrel::os::Timer::getRealTime();
    if (m_pSoundManager) m_pSoundManager->Pause();
    CMusicBox::HideMiniLabel();
    if (m_nAppState == APPSTATE_GAME || m_nAppState == APPSTATE_SINGLE_GAME)
    {
        if (m_pSoundManager) m_pSoundManager->StopAllSounds();
        // A network match pauses the copy on screen; the others play on with the host.
        if (!m_bSingleGame)
        {
            if (CGamePlayDataBase* game = GetCurGame()) game->Pause(false);
            return;
        }
    }
    if (m_pCurState) m_pCurState->Pause();
}

void CTessimApp::Resume()
{
    if (!m_bPaused) return;
    m_bPaused = 0;
    m_nLastUpdateTime += ostrel::os::Timer::getRealTime() - m_nPauseTime;
    if (m_pRoot && m_pRoot->m_pTouchpad) m_pRoot->m_pTouchpad->Clear();
    if (m_pSoundManager) m_pSoundManager->Resume();
    // A match stays paused until the player resumes it from its own pause screen.
    if (m_nAppState == APPSTATE_GAME || m_nAppState == APPSTATE_SINGLE_GAME) return;
    if (m_pCurState) m_pCurState->Resume();
}

void CTessimApp::SetState(int id)
{
    CStateBase* state = CreateAppState(this, id);
    // A state this build cannot make would leave a dead screen: the player stays where he is.
    if (!state)
    {
        char line[96];
        std::snprintf(line, sizeof(line), "The screen %d is not available; staying on the current one.", id);
        ostrel::os::Printer::log(line, ostrel::ELL_WARNING);
        return;
    }
    m_nAppState = id;
    // A state requested and replaced before it was switched in is never begun; it is freed here.
    if (m_bChangePending && m_pNextState && m_pNextState != state) delete m_pNextState;
    ChangeState(state);
}

CTessimClient* CTessimApp::GetHumanClient(int index)
{
    if (index < 0 || index > 1) return nullptr;
    if (m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode != 1) return m_pClients[0];
    const int first = m_bHost ? 0 : 1;
    return m_pClients[first + 2 * index];
}

CGamePlayDataBase* CTessimApp::GetCurGame(int)
{
    if (!m_bSingleGame)
    {
        for (CTessimClient* c : m_pClients)
            if (c && c->MustRender() && c->GetGame()) return c->GetGame();
        return nullptr;
    }
    return AppStateCurGame(m_pCurState);
}

void CTessimApp::PauseGame()
{
    if (m_pSoundManager) m_pSoundManager->StopAllSounds();
    if (m_bSingleGame && m_pCurState)
        m_pCurState->Pause();
    else if (!m_bSingleGame)
        if (CGamePlayDataBase* game = GetCurGame()) game->Pause(false);
}

void CTessimApp::ResumeGame()
{
    if (m_bSingleGame && m_pCurState)
        m_pCurState->Resume();
    else if (!m_bSingleGame)
        if (CGamePlayDataBase* game = GetCurGame()) game->Resume();
}

void CTessimApp::StartTutorial()
{
    AppStateStartTutorial(m_pCurState);
}

void CTessimApp::ResumeGameFromTutorial()
{
    AppStateResumeFromTutorial(m_pCurState);
}

void CTessimApp::RestartSingleGame()
{
    AppStateRestartGame(m_pCurState);
}

void CTessimApp::InitMusicBox()
{
    delete m_pMusicBox;
    m_pMusicBox = new CMusicBox();
    m_pMusicBox->hide();
}

void CTessimApp::DestroyMusicBox()
{
    delete m_pMusicBox;
    m_pMusicBox = nullptr;
}
