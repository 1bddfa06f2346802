#pragma once
#include "AppState/AppStateBase.h"

class CTessimSingleGame;

// The tutorial as a match of its own: the in-game sprites load one step a frame, then the tutorial runs.
class CAppStateTutorialGame : public CAppStateBase
{
public:
    explicit CAppStateTutorialGame(CTessimApp* app);
    ~CAppStateTutorialGame() override;
    void Begin() override;
    void End() override {}
    void Pause() override {}
    void Resume() override {}
    void Update() override;
    void Render() override;

    CTessimSingleGame* m_pCurGame;
    bool m_bLoading = false;
};
