#pragma once
#include "AppState/AppStateBase.h"

// The game's language number to the catalogue's language index (English, Japanese, German, French, Italian,
// Spanish); Chinese and Korean show the English catalogue.
extern const int iLanguage[8];

// Application state 6: the promotion catalogue takes the view until it reports that it has closed, then the
// main menu comes back. No touch made in the catalogue reaches the game.
class CAppStateIGP : public CAppStateBase
{
public:
    explicit CAppStateIGP(CTessimApp* app);
    ~CAppStateIGP() override;
    void Begin() override {}
    void End() override {}
    void Pause() override {}
    void Resume() override {}
    void Update() override;
    void Render() override;
};
