#pragma once
#include "GameDefine.h"

class CMenuFactory;
class ITessimSoundManagerInterface;
class EffectManager;

// What the match model and its players need of the application object and the shell around them:
// the clocks, the play type and its settings, the career's position, the touch pad's released
// touches, the pause and activity-indicator calls, the music box, the message centre and the
// neighbouring services. The application object installs its implementation at start-up
// (SetGamePlayHost); until then a host that answers 0, null or false for everything is in place,
// so a match can also run with no engine and no window.
class IGamePlayHost
{
public:
    virtual ~IGamePlayHost() {}

    // The game-wide millisecond clock; it wraps, so users compare unsigned differences.
    virtual unsigned int GetCurMTime() = 0;
    // Milliseconds taken by the last frame, 0 while the application is paused.
    virtual int GetTimeDiff() = 0;

    // Play type of the application: 0 quick game, 1 career, 2 multiplayer, 3 tutorial.
    virtual int GetPlayType() = 0;
    // GameMode of the setting of a play type.
    virtual int GetModeSettingGameMode(int playType) = 0;
    // Cup (0-5) and round (0-4) of the career being played.
    virtual int GetCareerCup() = 0;
    virtual int GetCareerRound() = 0;

    // Touch pad: whether slot i was released in this frame, where, and whether the finger did not slide.
    virtual int GetTouchCount() = 0;
    virtual bool IsTouchUp(int slot) = 0;
    virtual SquerePos GetTouchPosition(int slot) = 0;
    virtual bool IsTouchTap() = 0;

    // The application's pause (which reaches the match through its Pause).
    virtual void PauseGame() = 0;
    virtual void IndicatorHide() = 0;
    // Whether the music box's song list is open; hiding its song-title label.
    virtual bool IsMusicBoxOpen() = 0;
    virtual void HideMusicBoxMiniLabel() = 0;
    // Restarts the endless in-game sprite animations (corner markers, tray plate, flash) and leaves
    // the plate's per-colour placement animations finished.
    virtual void RestartInGameAnimations() = 0;
    // The message centre's queue.
    virtual void AddMessage(int type, int value, int delay, int duration, int x, int y, void* data) = 0;

    virtual CMenuFactory* GetMenuFactory() = 0;
    virtual ITessimSoundManagerInterface* GetSoundManager() = 0;
    virtual EffectManager* GetEffectManager() = 0;
};

// The installed host, never null. Passing null puts the idle host back.
IGamePlayHost& GetGamePlayHost();
void SetGamePlayHost(IGamePlayHost* host);
