#pragma once
// The bar that plays the device's own music during a match: a list button, previous, play/pause and
// next, and the scrolling title of the song that plays. It slides in from the right edge when the tab in
// the bottom-right corner is tapped, hides itself after ten seconds, and its list button opens the song
// list over the paused match. Nothing here runs where the music box is not offered.
#include "Media/MenuUiControls.h"
#include "Sounds/TessimSoundManager.h"

class MenuUiViewMusicBox;
class cMediaPlayer;

class CMusicBox : public IEventHandler, public IMusicBoxControl
{
public:
    enum
    {
        CONTROL_NUM = 6,
        BAR_SHOW_MS = 10000,
        COOL_DOWN_FRAMES = 25,
        // Every control starts this far right of its home, the bar off the screen.
        HIDDEN_OFFSET = 278,
    };
    struct Rect
    {
        int left, top, right, bottom;
    };
    static const Rect INGAMEMENU_Music_BG_Tag;
    static const Rect INGAMEMENU_Music_Playlist_ResponseRect;
    static const Rect INGAMEMENU_Music_Prev_ResponseRect;
    static const Rect INGAMEMENU_Music_Play_ResponseRect;
    static const Rect INGAMEMENU_Music_Next_ResponseRect;
    static const Rect INGAMEMENU_Music_BG_Rest;

    CMusicBox();
    ~CMusicBox() override;

    void update(int ms);
    void draw();
    void hide();
    int HandleEvent(int id, int event, void* data) override;
    void Pause() override;
    void Resume() override;
    static void HideMiniLabel();

    bool IsBarShown() const { return m_bBarShown; }
    bool IsBarMoving() const { return m_bBarMoving; }
    bool IsListOpen() const { return m_bListOpen; }
    MenuUiViewMusicBox* GetListView() const { return m_pListView; }
    float GetCoolDown() const { return m_fCoolDown; }
    float GetShowTime() const { return m_fShowTime; }
    CMenuUiControlList* GetControls() const { return m_pControls; }
    int GetBarX() const;

    static bool m_bFirstPlay;
    static int m_songsNum;
    static bool m_musicIsPaused;
    static bool m_musicMiniLabelShow;
    static int m_musicBoxOffX;
    static wchar_t m_curSongName[256];
    static int m_curSongNameLen;

private:
    void RefreshTitle();
    void HandleTouches();
    // The tab, and the bar wherever it shows on the screen now.
    static bool OnTab(const Point2D& p);
    bool OnBar(const Point2D& p) const;
    void ShowBar();
    void SetControlsHidden(bool hidden);
    bool DevicePlaying() const;

    cMediaPlayer* m_pMediaPlayer;
    float m_fShowTime = 0;
    float m_fTitleTime = 0;
    float m_fCoolDown = 0;
    ASprite* m_pSprite = nullptr;
    CMenuUiControlList* m_pControls = nullptr;
    bool m_bBarShown = false;
    bool m_bBarMoving = false;
    MenuUiViewMusicBox* m_pListView = nullptr;
    bool m_bListOpen = false;
    bool m_bInterrupted = false;
    bool m_bNeeded;
    // The first finger went down on the tab or the bar: its moves and its release are the box's alone.
    bool m_bTouchOwned = false;
};
