#pragma once
// The score screen, match state 4: a detail panel per player (pieces placed by size, bonuses, total) that
// the player swipes through (or turns with a tap on a side arrow), then the ranking of the players or teams,
// each row opening with a short animation while its numbers count up; from the ranking on to the career menus
// or to the buttons of play again, main menu and (online) the online hub.
#include "GameState/SingleGameStates.h"

class CTessimPlayerBase;

class CSingleGSScore : public CSingleGameStateBase
{
public:
    enum
    {
        ROWS = 10,
        SLIDE_IDLE = 0,
        SLIDE_DRAG = 1,
        SLIDE_SLIDE = 2,
        // Frames the chosen button flashes before it acts.
        BUTTON_FLASH = 15
    };

    explicit CSingleGSScore(CGamePlayDataBase* game);
    void Begin() override;
    void End() override;
    void Pause() override;
    void Resume() override;
    void Update() override;
    void Render() override;

    void UpdateIdl();
    void UpdateDrag();
    void UpdateSlide();
    void DrawPlayerScore(CTessimPlayerBase* player, int x);
    void DrawTotalScore();
    void MMorPlayAgainMenu();
    void ToMainMenuOrPlayAgain();

    // The ranking order of the match's players: teams by their sums, else by descending score with equal
    // scores in player order.
    void BuildRanking();
    // The number a row shows `ms` after it appeared: 0 for 250 ms, then counting up two a frame.
    static int CountedValue(int finalValue, unsigned int ms);

    int m_nShownPlayer;
    unsigned char m_bRanking;
    CTessimPlayerBase* m_pRank[4];
    int m_nPressed;
    int m_nChosen;
    int m_nCountDown;
    unsigned char m_bButtons;
    Rect16 m_rectButton[3];
    int m_nOffset;
    int m_nTarget;
    int m_nSlideState;
    float m_fDecel;
    float m_fSpeed;
    int m_nTouchStartX;
    int m_nPrevX;
    int m_nLastX;
    unsigned char m_bTouchFollowed;
    unsigned char m_bSlideLeft;
    int m_nRowTime[ROWS];
    int m_nRows;
    unsigned char m_bRowsDone;
    unsigned char m_bCountDone;
    unsigned char m_bWaiting;
    unsigned char m_bHandedOver;

private:
    int firstHuman() const;
    int playerCount() const;
    void restartRows();
    bool fireworks() const;
    // A row's number as it counts up; clears m_bCountDone while it is still below its final value.
    int counted(int finalValue, int row);
    // Clips painting to the row's growing band while it opens; false when nothing of it shows yet.
    bool openRow(int row, int centreY, int height);
    void closeRow();
    int transportStyle() const;
    // The side arrow of the detail page (0 left, 1 right) whose tap area holds the point, -1 for none.
    static int arrowAt(int x, int y);
    // Slides the detail page on to the next player (or back to the one before), as a fling that way does.
    void turnPage(bool next);
};
