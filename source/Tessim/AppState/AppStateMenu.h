#pragma once
#include "AppState/AppStateBase.h"

// The menus: the menu resources load in one go when the state begins; the menu factory runs the menus.
class CAppStateMenu : public CAppStateBase
{
public:
    explicit CAppStateMenu(CTessimApp* app) : CAppStateBase(app) {}
    void Begin() override;
    void End() override;
    void Pause() override;
    void Resume() override;
    void Update() override;
    void Render() override;
};
