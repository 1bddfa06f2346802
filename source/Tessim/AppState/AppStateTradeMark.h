#pragma once
#include "AppState/AppStateBase.h"

class AnimObject2D;

// The logo screen after start-up: two pages of text for three seconds each, then the logo until a tap.
class CAppStateTradeMark : public CAppStateBase
{
public:
    explicit CAppStateTradeMark(CTessimApp* app) : CAppStateBase(app) {}
    ~CAppStateTradeMark() override;
    void Begin() override { m_bJustBegun = true; }
    void End() override;
    void Pause() override {}
    void Resume() override {}
    void Update() override;
    void Render() override;

    int m_nPage = 0;
    int m_nTime = 0;
    AnimObject2D* m_pSplash = nullptr;
    bool m_bSplashShown = false;
    bool m_bJustBegun = false;
};
