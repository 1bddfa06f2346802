#pragma once
// The network match (application state 3): it loads the in-game resources, runs the match host and this
// device's seats once a frame, draws the seat on screen, and gives up with a notice when the match has not
// begun within its start limit.
#include "AppState/AppStateBase.h"

class AnimObject2D;

class CAppStateGame : public CAppStateBase
{
public:
    static constexpr int kStartLimitSeconds = 30;

    explicit CAppStateGame(CTessimApp* app);
    ~CAppStateGame() override;
    void Begin() override;
    void End() override;
    void Pause() override {}
    void Resume() override {}
    void Update() override;
    void Render() override;

    AnimObject2D* m_pLoading;
    bool m_bLoading;

    static bool m_bGameStarted;
    static bool m_bStartGameFailed;
    static unsigned int m_nStartOnlineGameTime;
};
