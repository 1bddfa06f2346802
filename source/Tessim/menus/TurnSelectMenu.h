#pragma once
// The last screen before a new career round (menu 23): a colour roulette lights the board's colours in turn
// until a tap fixes one; that colour's animation plays, and a further tap starts the match.
#include "Menu.h"
#include <cstdint>

class AnimObject2D;

class CTurnSelectMenu : public CMenu
{
public:
    static const char* const m_szSpriteFiles[6];
    static const int kVoskForC4C2CT[8];
    static const int kVoskForBivo[8];
    // Longest time the chosen colour's animation is waited for when it cannot report its end (its sprite did
    // not load): the menu then moves on as if it had ended.
    static const int kAnimTimeoutMs = 3000;

    explicit CTurnSelectMenu(CMenuFactory* factory);
    ~CTurnSelectMenu() override;
    void Update() override;
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override {}
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    void LoadAnimation(AnimObject2D*& slot, int colour);
    void DrawRotatingBlock();
    void DrawChooseHint();
    void DisplayAnimation();
    void DrawChoosenBlock();

    int m_nTurn;
    int m_nTimer;
    uint8_t m_bChosen;
    uint8_t m_bAnimEnded;
    AnimObject2D* m_pAnim;
    AnimObject2D* m_pAnim2;
    const int* m_pBlockFrames;
    int m_eGameMode;
    int m_nSoundTimer;
};
