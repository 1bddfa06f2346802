#pragma once
// Menu 28, the online hub reached after the login: the online ranking on two pages that slide sideways
// (scores, then details), the top of the ranking or the part around the player, paging, and the way to a
// game; menu 29 then asks whether to create a room or to join one.
#include "Menu.h"

struct GameRankInfo;

class COnlineItemMenu : public CMenu
{
public:
    enum
    {
        DRAG_IDLE = 0,
        DRAG_DRAGGING = 1,
        DRAG_SLIDING = 2,
    };
    static const int kOffsetY[8];
    static const int kListTop = 114;
    static const int kRowsShown = 10;

    explicit COnlineItemMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    void EndClickEffect() override;

    // n as decimal text, grouped by three with the language's separator (French and Spanish leave four
    // digits ungrouped).
    static void FormatAmount(char* buf, int bufSize, int n, int language);
    void DisplayRankItem(int x, int i, const GameRankInfo* row);
    void DisplayRankItemSecond(int x, int i, const GameRankInfo* row);

    int m_nPageOffset;
    int m_nSlideTarget;
    int m_nDragState;
    float m_fSlideDecel;
    float m_fSlideSpeed;
    int m_nTouchStartX;
    int m_nTouchLastX;
    int m_nTouchPrevX;
    unsigned char m_bTracking;
    unsigned char m_bSlideLeft;
    int m_nPage;
    int m_nListTop;
    int m_nFirstRow;
    unsigned char m_bRequestPending;
    unsigned char m_bAroundMode;
    int m_nLanguage;
    unsigned char m_bButtonsEnabled;

    void UpdateIdl(int frameMs);
    void UpdateDrag(int frameMs);
    void UpdateSlide(int frameMs);

private:
    void DrawPage(int x, int page);
    int RowCount() const;
};

class COnlineCreateJoinMenu : public CMenu
{
public:
    explicit COnlineCreateJoinMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
};
