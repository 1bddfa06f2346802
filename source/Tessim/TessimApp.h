#pragma once
// The game's one application object: the paced frame (update and render), the application states, the
// settings block saved whole in the save record, the shared sprites, the match host and the seat endpoints,
// and the game's managers. Everyone reaches it through Root::m_pApp or g_pApp.
#include "Application/Application.h"
#include "CareerMode.h"
#include "GameSetting.h"
#include "GamePlay/LocalPlayerServices.h"
#include "StateMachine/StateMachine.h"
#include "ostrel/ostrelTypes.h"
#include <functional>

class AnimObject2D;
class CCareerMode;
class CGamePlayDataBase;
class CMessageCenter;
class CMusicBox;
class CNetworkEngine;
class CSaveLoad;
class CTessimClient;
class CTessimServer;
class EffectManager;
class ITessimSoundManagerInterface;
class PyrellManager;
class cMediaPlayer;
class CTessimAppHosts;

const int LOGIC_SCREEN_WIDTH = 320;
const int LOGIC_SCREEN_HEIGHT = 480;
int GetLogicScreenWidth();
int GetLogicScreenHeight();

class CTessimApp : public CStateMachine, public Application, public GameSetting, public ICareerHost
{
public:
    enum AppState
    {
        APPSTATE_NONE = 0,
        APPSTATE_INIT = 1,
        APPSTATE_MENU = 2,
        APPSTATE_GAME = 3,
        APPSTATE_SINGLE_GAME = 4,
        APPSTATE_TUTORIAL_GAME = 5,
        APPSTATE_IGP = 6,
        APPSTATE_LIVE = 7,
        APPSTATE_TRADEMARK = 8,
    };
    enum
    {
        CLIENT_NUM = 4,
        ACHIEVEMENT_NUM = 36,
        FRAME_MIN_MS = 33, // a frame starts only once more than this has passed since the last one
    };

    CTessimApp();
    ~CTessimApp() override;

    int init(int width, int height) override;
    void draw() override;
    void Update();
    void Render();

    void Pause() override;
    void Resume() override;
    void SetState(int id);
    bool IsMenuState() const { return m_nAppState == APPSTATE_MENU && m_bMenuResLoaded; }
    void SwitchCheat() { m_bCheat = !m_bCheat; }
    void NetPause() {}
    void NetResume() {}
    void LoadBoardAndPiece(bool) {}
    void ReleaseBoardAndPiece() {}

    // The game-wide millisecond clock: (seconds of the time of day modulo 65,536) x 1,000 + milliseconds.
    // It wraps, so every user compares unsigned differences.
    static unsigned int GetCurMTime();
    // Milliseconds of the last frame, 0 while paused.
    unsigned int GetTimeDiff() const { return m_bPaused ? 0 : m_nFrameTime; }

    // Reads the second line of "config.txt" into m_szConfigText.
    void LoadNetConfig();
    // Copies the settings block and the career into the save record and writes the file; the write's result.
    bool SaveGameSetting();

    // Resources (step tables of the loading screens).
    int LoadGameResAndMenuRes();
    void ReleaseMenuResource();
    int LoadInGameSprite();
    void UnLoadInGameSprite();
    void SwitchResourceToMainMenu();

    // The match in play: the single-player match, or in a network match the drawn seat's copy.
    CTessimServer* GetServer() const { return m_pServer; }
    // The match host of a room this device opens: a new one with its seats drawn, in its first state; its
    // update once a frame; its end.
    void ServerStart();
    void ServerUpdate();
    void ServerShutdown();
    // This device's seat endpoints: the human seat or seats of a room (all four replaced), the computer
    // seats on the host's free seats, a computer for a lost seat, their end, their frame step and drawing.
    void ClientStart();
    void ClientStartCpu();
    CTessimClient* NewCpuClient(int seat);
    void ClientShutdown();
    void ClientUpdate();
    void ClientRander();
    // Marks exactly one endpoint of the device as the one drawn (the human seat; in GameMode 1 the one of
    // the colour on turn).
    void ResetClientRender();
    void StartServerConnectionPalmus();
    CTessimClient* GetHumanClient(int index);
    CGamePlayDataBase* GetCurGame(int unused = 0);
    void PauseGame();
    void ResumeGame();
    void StartTutorial();
    void ResumeGameFromTutorial();
    void RestartSingleGame();
    void InitMusicBox();
    void DestroyMusicBox();

    // The career's needs of the application.
    void PlayCareerUnlockSound() override;
    void AddUnlockedIcons(int count) override;
    // A new career, with the icon count of the achievements reset as the career's own.
    void StartNewCareer();
    void SaveCareer() override { SaveGameSetting(); }

    // Replaces the processor yield of the frame pacing (tests drive a fake clock with it); empty puts the
    // device's yield back.
    void SetYieldHook(std::function<void()> hook) { m_YieldHook = std::move(hook); }
    // Replaces the sleep until the next frame is due (given the milliseconds to wait); empty puts the
    // device's sleep back. A yield hook, when set, is used instead.
    void SetSleepHook(std::function<void(unsigned int)> hook) { m_SleepHook = std::move(hook); }

    CTessimServer* m_pServer;
    CTessimClient* m_pClients[CLIENT_NUM];

    AnimObject2D* m_pAchievementSprite;
    AnimObject2D* m_pBgVertical;
    AnimObject2D* m_pBlockSprite;
    AnimObject2D* m_pBoardVertical;
    AnimObject2D* m_pBoardBig;
    AnimObject2D* m_pPlate;
    AnimObject2D* m_pButtonControl;
    AnimObject2D* m_pBgMenu;
    AnimObject2D* m_pInGameRes;
    AnimObject2D* m_pEffectQizi;
    AnimObject2D* m_pHint;
    AnimObject2D* m_pMenuSetting;
    AnimObject2D* m_pJoint;
    AnimObject2D* m_pFlash;
    AnimObject2D* m_pTitleFont;
    AnimObject2D* m_pIconLib;
    AnimObject2D* m_pMenuMultiplayer;
    AnimObject2D* m_pWinFont;

    unsigned int m_nLastFrameStart;
    int m_nFrameCount;
    int m_nAppState;
    ostrel::u8 m_bNewAchievement[ACHIEVEMENT_NUM];
    // Per-match achievement bookkeeping of a career round (all fives first, shut-out, behind by 10, size
    // order), set when the match begins and read at its end.
    MatchAchievementFlags m_AchFlags;

    PyrellManager* m_pOnlineManager;
    CNetworkEngine* m_pNetworkEngine;
    CSaveLoad* m_pSaveLoad;
    CCareerMode* m_pCareer;
    CMessageCenter* m_pMessageCenter;
    int m_nPlayType;
    int m_nInGameLoadStep;
    ostrel::u8 m_bInGameResReady;
    ostrel::u8 m_bClientRenderReady;
    ostrel::u8 m_bCheatMode;
    ostrel::u8 m_bMenuResLoaded;
    int m_nMenuLoadStep;
    unsigned int m_nLastUpdateTime;
    unsigned int m_nFrameTime;
    unsigned int m_nPauseTime;
    ostrel::u8 m_bCheat;
    ostrel::u8 m_bPaused;
    ITessimSoundManagerInterface* m_pSoundManager;
    cMediaPlayer* m_pMediaPlayer;
    EffectManager* m_pEffectManager;
    int m_nMusicSource;
    CMusicBox* m_pMusicBox;
    ostrel::u8 m_bOptionsFromGame;
    ostrel::u8 m_bTutorialFromGame;
    ostrel::u8 m_bRoundInfoFromGame;
    int m_nAchievementReturnMenu;
    int m_nProfileReturnMenu;
    int m_nIconReturnMenu;
    int m_nIconNextMenu;
    int m_nAutoStartMode;
    char* m_pInviterName;
    ostrel::u8 m_bEnterLeaderBoard;
    AnimObject2D* m_pGoSprite;
    ostrel::u8 m_bNewSingleGame;
    // The network-match state loaded its in-game resources; play of a network match has begun here.
    ostrel::u8 m_bNetGameLoaded;
    ostrel::u8 m_bNetGameRunning;

private:
    void LoadStartupSprites();
    void LoadMenuBackground();
    void FreeBlockSprites();
    void ReleaseAllSprites();
    // The language's texts and fonts.
    void LoadLanguage(int language);
    // Start-up: the language of the device's first preferred language, -1 for none of the eight.
    static int LanguageFromDevice();
    // The in-game menu's leave of an online match (installed as CMenu's hook while the application lives).
    static void LeaveOnlineLobby();
    // Start-up: takes the settings, career and achievements of a record just read, each checked; a block
    // that cannot be used gives the defaults (logged). True when any block was replaced; *settingsRead tells
    // whether the settings block was usable (without it the language comes from the device).
    bool AdoptRecord(bool* settingsRead);

    std::function<void()> m_YieldHook;
    std::function<void(unsigned int)> m_SleepHook;
    CTessimAppHosts* m_pHosts;
};

extern CTessimApp* g_pApp;
