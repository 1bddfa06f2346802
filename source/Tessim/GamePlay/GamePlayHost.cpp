/*
 * Keeps the process-wide pointer to the installed IGamePlayHost, together with an idle host that
 * stays in place until the application installs its own. GetGamePlayHost dereferences the pointer
 * with no check. That is sound because SetGamePlayHost replaces null with the idle host.
 */
#include "GamePlay/GamePlayHost.h"

namespace
{
// Answers 0, null or false and does nothing. Members with defaults in IGamePlayHost, such as the
// frame count and the cheat switch, keep those defaults.
class CIdleGamePlayHost : public IGamePlayHost
{
public:
    unsigned int GetCurMTime() override { return 0; }
    int GetTimeDiff() override { return 0; }
    int GetPlayType() override { return 0; }
    int GetModeSettingGameMode(int) override { return 0; }
    int GetCareerCup() override { return 0; }
    int GetCareerRound() override { return 0; }
    int GetTouchCount() override { return 0; }
    bool IsTouchUp(int) override { return false; }
    SquerePos GetTouchPosition(int) override { return SquerePos(0, 0); }
    bool IsTouchTap() override { return false; }
    bool IsTouchClicked(int) override { return false; }
    bool IsTouchDown(int) override { return false; }
    void TakeTouch(int) override {}
    void PauseGame() override {}
    void IndicatorHide() override {}
    bool IsMusicBoxOpen() override { return false; }
    void HideMusicBoxMiniLabel() override {}
    void RestartInGameAnimations() override {}
    void AddMessage(int, int, int, int, int, int, void*) override {}
    bool PaintSpriteFrame(int, int, int, int, int, float) override { return false; }
    void FillRect(int, int, int, int, int, int, int, int) override {}
    const unsigned short* GetString(int) override { return nullptr; }
    int GetTextWidth(CFont*, const unsigned short*) override { return 0; }
    CFont* GetFont(int) override { return nullptr; }
    void DrawTextWrapped(CFont*, const unsigned short*, int, int, int, int) override {}
    bool IsCellMarks() override { return false; }
    CMenuFactory* GetMenuFactory() override { return nullptr; }
    ITessimSoundManagerInterface* GetSoundManager() override { return nullptr; }
    EffectManager* GetEffectManager() override { return nullptr; }
};

CIdleGamePlayHost g_idleHost;
// Starts at the idle host, so calls made before SetGamePlayHost reach it.
IGamePlayHost* g_pGamePlayHost = &g_idleHost;
} // namespace

IGamePlayHost& GetGamePlayHost()
{
    return *g_pGamePlayHost;
}

void SetGamePlayHost(IGamePlayHost* host)
{
    // Only the pointer is stored, so the caller must keep the host alive while it is installed.
    g_pGamePlayHost = host ? host : &g_idleHost;
}
