#pragma once
// What the menus, the match and its players need of the application object, answered from it: its
// clocks and settings, the registry's touch pad, input, sprites, texts and fonts, the sound manager, and
// the achievements block of the save record. The application installs it at start-up.
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/LocalPlayerServices.h"
#include "MenuHost.h"
#include "Network/NetworkHost.h"
#include "Sounds/MusicHost.h"

class CTessimApp;

class CTessimAppHosts : public IMenuHost,
                        public IGamePlayHost,
                        public ILocalPlayerServices,
                        public IMusicHost,
                        public INetworkHost
{
public:
    explicit CTessimAppHosts(CTessimApp* app) : m_pApp(app) {}
    ~CTessimAppHosts() override;
    CTessimAppHosts(const CTessimAppHosts&) = delete;
    CTessimAppHosts& operator=(const CTessimAppHosts&) = delete;
    // Installs this object as the menu host, the match host and the local players' services.
    void Install();
    // Puts the idle hosts back (when this object is the one installed).
    void Uninstall();

    unsigned int GetCurMTime() override;
    int GetTimeDiff() override;
    ITessimSoundManagerInterface* GetSoundManager() override;
    bool IsMenuState() override;

    int GetPlayType() override;
    int GetModeSettingGameMode(int playType) override;
    int GetCareerCup() override;
    int GetCareerRound() override;
    int GetTouchCount() override { return 2; }
    bool IsTouchUp(int slot) override;
    SquerePos GetTouchPosition(int slot) override;
    bool IsTouchTap() override;
    bool IsTouchClicked(int slot) override;
    bool IsTouchDown(int slot) override;
    void TakeTouch(int slot) override;
    void PauseGame() override;
    void IndicatorHide() override;
    void IndicatorShow(int x, int y) override;
    bool IsMusicBoxOpen() override;
    void HideMusicBoxMiniLabel() override;
    void RestartInGameAnimations() override;
    void AddMessage(int type, int value, int delay, int duration, int x, int y, void* data) override;
    bool PaintSpriteFrame(int spriteSlot, int frame, int x, int y, int flags, float scale) override;
    void FillRect(int x1, int y1, int x2, int y2, int alpha, int red, int green, int blue) override;
    const unsigned short* GetString(int id) override;
    int GetTextWidth(CFont* font, const unsigned short* text) override;
    CFont* GetFont(int index) override;
    void DrawTextWrapped(CFont* font, const unsigned short* text, int maxWidth, int x, int y,
                         int anchor) override;
    bool IsCellMarks() override;
    int GetFrameCount() override;
    bool IsCheatModeAvailable() override;
    bool SwitchCheat() override;
    bool IsSingleGame() override;
    CMenuFactory* GetMenuFactory() override;
    EffectManager* GetEffectManager() override;

    CInput* GetInput() override;
    CTouchpad* GetTouchpad() override;
    AchievementRecord* GetAchievements() override;
    MatchAchievementFlags* GetMatchAchievementFlags() override;
    void SaveAchievements() override;

    // The sound manager's and the music box's view of the application.
    int& MusicSource() override;
    IMediaPlayState* MediaPlayer() override;
    IMusicBoxControl* MusicBox() override;
    bool IsMusicBoxNeeded() override;
    cMediaPlayer* GetMediaPlayer() override;
    CMusicBox* GetMusicBoxObject() override;
    void ResumeGame() override;

    // The network's view of the application.
    bool IsHost() override;
    int GetMultiGameMode() override;
    int GetMultiPieceTimer() override;
    std::string GetRoomName() override;
    bool IsHumanClientInRoom(const CConnection* connection) override;
    bool IsNearbyPlayWelcome() override;

private:
    CTessimApp* m_pApp;
    // The room menus' view of the seat endpoints, installed with the rest.
    class CAppRoomSeats* m_pRoomSeats = nullptr;
    // The achievements block as the players see it, filled from the save record when asked for.
    AchievementRecord m_record;
};
