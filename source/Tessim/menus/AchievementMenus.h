#pragma once
// The 36 achievements as a carousel dragged with a finger (menu 33), and the achievements a career match
// won, one page each (menu 44).
#include "Menu.h"
#include <cstdint>

class AnimObject2D;

class CAchievementMenu : public CMenu
{
public:
    static const int MEDAL_TYPE[36];
    static const int kSpace[8];
    enum
    {
        PLACE = 70,
        TURN = 2520, // 36 places
    };

    explicit CAchievementMenu(CMenuFactory* factory);
    void Update() override;
    void OnEnter() override;
    void OnExit() override;
    void GoBack() override;
    void GoNext() override {}
    void OnItemMoveLeft() override {}
    void OnItemMoveRight() override {}
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    // Screen x of place t for the current scroll.
    int PlaceX(int t) const;
    // The achievement in the middle band (the last such place wins), 0 when none.
    int CentredAchievement() const;
    bool IsWon(int k) const;

    int m_nScroll;
    AnimObject2D* m_pSprite;
    int m_nLastTicked;
};

class CResultAchievementMenu : public CMenu
{
public:
    explicit CResultAchievementMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override {}
    void StartClickEffect() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    int m_nShown;
    uint8_t m_bPlaySound;

private:
    // The next set new-achievement byte from `from`, cleared; -1 when none is left.
    int TakeNext(int from);
};
