#pragma once
// Options (menu 3): volumes, erasing the progress, the profile, the cell-mark setting and the language; from
// a match only the volumes and the cell marks.
#include "Menu.h"

struct CRect;
class AnimObject2D;

class COptionMenu : public CMenu
{
public:
    static const int kBtnText[5];
    static const int kBtnTextIGM[2];

    explicit COptionMenu(CMenuFactory* factory);
    ~COptionMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override;
    void GoBack() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;

    CRect* m_pRowRects;
    int m_nRowCount;
    int m_nRowSpacing;
    int m_nHoverRow;
    int m_nLastTouchY;
    int m_nScroll;
    int m_nScrollSpeed;

private:
    int RowAt(int x, int y) const;
    int RowTop() const;
};

// The two volume sliders (menu 54).
class CAudioTweakMenu : public CMenu
{
public:
    explicit CAudioTweakMenu(CMenuFactory* factory);
    void OnEnter() override;
    void OnExit() override;
    void Update() override;
    void GoNext() override {}
    void GoBack() override;
    void OnItemPressed() override;
    void DrawBG() override;
    void DrawTitle() override;
    void DrawItems() override;
    // Settings from the knobs, then a save.
    void StoreVolumes();

    int m_nMusicX;
    int m_nSfxX;
    float m_fMusicApplied;
    float m_fSfxApplied;
};

// The language (menu 45); also the first screen when no language is set.
class CLanguageMenu : public CMenu
{
public:
    static const int kFrames[8];

    explicit CLanguageMenu(CMenuFactory* factory);
    ~CLanguageMenu() override;
    void OnEnter() override;
    void OnExit() override;
    void GoNext() override;
    void GoBack() override;
    void DrawItems() override;

    AnimObject2D* m_pLanguageSprite;
    unsigned char m_bFirstChoice;
};
