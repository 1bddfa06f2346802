#pragma once
// The song list that the music box opens over the paused match: category buttons (playlists, albums,
// artists, songs), a scrolling list of the library's entries of that category, and a tab to go back.
// Tapping a song plays it and closes the screen; tapping a playlist, album or artist shows its songs.
#include "Media/MenuUiControls.h"

class cMediaPlayer;

class MenuUiViewMusicBox : public IEventHandler
{
public:
    struct Rect
    {
        int left, top, right, bottom;
        bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    };
    static const Rect INGAMEMENU_Music_Back_Tag;
    // Where the match paints the back control while the list is open: the back button's face (the top left
    // 40 x 36 of its 42 x 40 frame; the rest is its shadow) in the screen's corner, over the tab that takes the
    // tap.
    static constexpr int kBackControlX = 320 - 40, kBackControlY = 480 - 36;
    // Category text by query kind - 1: albums, artists, songs, playlists.
    static const int titleNameList[4];
    enum
    {
        ROW_HEIGHT = 45,
        CLOSE_FRAMES = 10,
    };

    MenuUiViewMusicBox();
    ~MenuUiViewMusicBox() override;

    void update();
    bool IsBackGame();
    void ViewDraw();
    int HandleEvent(int id, int event, void* data) override;

    bool IsClosing() const { return m_bClosing; }
    int GetCount() const { return m_count; }
    int GetSelected() const { return m_selected; }
    int GetOffset() const { return m_offset; }
    int GetRestOffset() const { return m_restOffset; }
    float GetSlide() const { return m_fSlide; }
    float GetSlideTarget() const { return m_fSlideTarget; }
    int GetCloseCount() const { return m_closeCount; }
    int GetVelocity() const { return m_velocity; }
    CMenuUiControlList& GetControls() { return m_controls; }

private:
    struct Point
    {
        int x, y;
    };
    void DoAction(int id);
    void TrackTouch();
    void TapEntry(int index);
    void Scroll();
    void Close();

    bool m_bClosing = false;
    int m_count = 0;
    int m_base = 0;
    int m_selected = -1;
    float m_fSlide = 0;
    float m_fSlideTarget = 0;
    int m_offset = 0;
    int m_restOffset = 0;
    bool m_bTouchDown = false, m_bTouchMoving = false, m_bTapPending = false;
    int m_velocity = 0;
    int m_framesSinceTouch = 0;
    Point m_lastPoint = {0, 0};
    Rect m_area = {30, 200, 290, 415};
    Rect m_rowRect = {35, 220, 295, 265};
    cMediaPlayer* m_pMediaPlayer;
    int m_closeCount = 0;
    Point m_downPoint = {0, 0}, m_prevPoint = {0, 0};
    int m_dy = 0, m_dx = 0;
    CMenuUiControlList m_controls;
    ASprite* m_pSprite = nullptr;
};
