#pragma once
#include "AppState/AppStateBase.h"

class CTessimSingleGame;

// A single-player match (quick game, career round, the tutorial play type), with the side trip into the
// tutorial that keeps the running match aside and brings it back.
class CAppStateSingleGame : public CAppStateBase
{
public:
    explicit CAppStateSingleGame(CTessimApp* app);
    ~CAppStateSingleGame() override;
    void Begin() override;
    void End() override {}
    void Pause() override;
    void Resume() override;
    void Update() override;
    void Render() override;

    CTessimSingleGame* GetCurGame() const { return m_pCurGame; }
    void BackUpCurGame();
    void ResumeGameFromTutorial();

    CTessimSingleGame* m_pCurGame;
    CTessimSingleGame* m_pBackupGame;
};
