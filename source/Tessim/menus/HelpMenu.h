#pragma once
// The rules as a carousel of text pages swiped left and right, endlessly around (menu 4), and the credits
// as a text that drifts upwards and can be dragged and flung (menu 5).
#include "Menu.h"
#include <cstdint>
#include <vector>

class CHelpMenu : public CMenu
{
public:
    struct Page
    {
        int m_nTitle;
        int m_nBody;
        int m_nFirstLine;
        int m_nEndLine;
    };
    static const int kPageDesc[6];
    static const int kPageTitle[6];
    static const int kPageWidth;
    static const float kPageHeight;

    explicit CHelpMenu(CMenuFactory* factory);
    ~CHelpMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override {}
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    int PageCount() const { return static_cast<int>(m_Pages.size()); }
    // The page a scroll offset shows.
    int PageOfScroll(int scroll) const;
    void BuildPages();

    std::vector<Page*> m_Pages;
    int m_nDragX;
    int m_nScroll;
    int m_nSnap;
    int m_nPrevPage;
    int m_nPage;
    // Where the carousel comes to rest once the snap movement has run out.
    int m_nRestScroll;

private:
    void DrawPage(int page, int e);
    void FreePages();
};

class CAboutMenu : public CMenu
{
public:
    static const int CHAR_SPACE[8];
    enum
    {
        BLOCK_NUM = 5,
    };
    static const int kBlockText[BLOCK_NUM];
    static const int kBlockGap[BLOCK_NUM];

    explicit CAboutMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override {}
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    // Text 134 with the version in place of its last five units, in a buffer of its own.
    const unsigned short* BlockText(int block) const;

    int m_nTextY;
    uint8_t m_bStartPause;
    float m_fSpeed;
    int m_nStartPauseTime;
    int m_nSavedCharSpacing;
    int m_nBlockHeight[BLOCK_NUM];
    uint8_t m_bDragging;
    std::vector<unsigned short> m_Credits;
};
