#pragma once
#include "AppState/AppStateBase.h"

class AnimObject2D;

// Start-up loading: one menu loading step a frame behind the loading screen, then the logo screen.
class CAppStateInit : public CAppStateBase
{
public:
    explicit CAppStateInit(CTessimApp* app) : CAppStateBase(app) {}
    ~CAppStateInit() override;
    void Begin() override;
    void End() override;
    void Pause() override {}
    void Resume() override {}
    void Update() override;
    void Render() override;

    bool m_bLoaded = false;
    AnimObject2D* m_pLoading = nullptr;
};
