/*
 * Runs the in-game music bar, a strip of labels and buttons that a tap on the corner tab slides in
 * and out. Its previous, play and next buttons drive the media player; its list button pauses the
 * match and opens MenuUiViewMusicBox. Each frame the owner calls update with the elapsed
 * milliseconds and then draw; while the list is open, both hand over to the list screen until it
 * reports that it is done. The static fields keep playback state across instances, and
 * m_bFirstPlay is shared with the list screen so either can start the first song. Pause and Resume
 * come in pairs, guarded by m_bInterrupted.
 */
#include "Media/MusicBox.h"

#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Input.h"
#include "Media/MediaPlayer.h"
#include "Media/MenuUiViewMusicBox.h"
#include "Media/SongListView.h"
#include "Sounds/MusicHost.h"
#include <cwchar>

// Same corner as the list screen's back tab. While the list is open, update returns before
// HandleTouches, so only one of the two is tested.
const CMusicBox::Rect CMusicBox::INGAMEMENU_Music_BG_Tag = {290, 450, 320, 480};
// Touch areas for the four buttons at the bar's shown position, side by side from x 17 to 265 on
// the band y 70 to 105.
const CMusicBox::Rect CMusicBox::INGAMEMENU_Music_Playlist_ResponseRect = {17, 70, 154, 105};
const CMusicBox::Rect CMusicBox::INGAMEMENU_Music_Prev_ResponseRect = {154, 70, 191, 105};
const CMusicBox::Rect CMusicBox::INGAMEMENU_Music_Play_ResponseRect = {191, 70, 228, 105};
const CMusicBox::Rect CMusicBox::INGAMEMENU_Music_Next_ResponseRect = {228, 70, 265, 105};
// The bar's background at its shown position; OnBar shifts it with the bar.
const CMusicBox::Rect CMusicBox::INGAMEMENU_Music_BG_Rest = {42, 45, 361, 116};

// True until a song is started through the bar or the list, and set again when playback reaches
// its end. While true, the next play begins at item 0 with a Prepare.
bool CMusicBox::m_bFirstPlay = true;
int CMusicBox::m_songsNum = 0;
bool CMusicBox::m_musicIsPaused = false;
bool CMusicBox::m_musicMiniLabelShow = false;
int CMusicBox::m_musicBoxOffX = 0;
// Holds the current title for the mini label; its length drives the scrolling in draw.
wchar_t CMusicBox::m_curSongName[256] = {};
int CMusicBox::m_curSongNameLen = 0;

namespace
{
enum
{
    ID_BG = 0,
    ID_LIST = 1,
    ID_PREV = 2,
    ID_PLAY = 3,
    ID_NEXT = 4,
    ID_END = 5,
    SFX_CLICK = 16,
};

void playClick()
{
    if (ITessimSoundManagerInterface* sound = GetMusicHost().GetSoundManager())
        sound->PlaySoundEffect(SFX_CLICK, 1.0f, false);
}

CMenuUiBaseControl::Rect toControlRect(const CMusicBox::Rect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}
} // namespace

CMusicBox::CMusicBox()
    : m_pMediaPlayer(GetMusicHost().GetMediaPlayer()), m_bNeeded(GetMusicHost().IsMusicBoxNeeded())
{
    m_pSprite = new ASprite();
    m_pSprite->Load("in_game_res.bsprite");
    m_pSprite->SetTexture("in_game_res.tga");
    m_pControls = new CMenuUiControlList();
    auto label = [&](int id, int x, int y, int anim)
    {
        // Labels start at the hidden position, HIDDEN_OFFSET to the right of where the shown bar
        // puts them.
        CMenuUiMoveLabel* l = new CMenuUiMoveLabel(id, {x + HIDDEN_OFFSET, y}, m_pSprite, anim);
        l->m_pos = {x + HIDDEN_OFFSET, y};
        l->SetEventObserver(this);
        m_pControls->AddChild(l);
    };
    auto button = [&](int id, int x, int y, int normal, int pressed, int text, const Rect& touch)
    {
        CMenuUiMoveButton* b =
            new CMenuUiMoveButton(id, {x + HIDDEN_OFFSET, y}, text, m_pSprite, normal, -1, -1, pressed);
        // The touch rect stays at the shown position whatever m_pos is. HandleEvent ignores clicks
        // while the bar moves or is not shown.
        b->SetRect(toControlRect(touch));
        b->SetEventObserver(this);
        // Only the list button has text; 259 is the id the list screen uses for playlists.
        if (text != -1) b->SetFontID(1);
        m_pControls->AddChild(b);
    };
    // From left to right: background, list, prev, play, next, and the end piece at 265. ShowBar
    // moves each of them by the same step.
    label(ID_BG, 42, 45, 1);
    button(ID_LIST, 17, 70, 13, 14, 259, INGAMEMENU_Music_Playlist_ResponseRect);
    button(ID_PREV, 154, 70, 9, 10, -1, INGAMEMENU_Music_Prev_ResponseRect);
    button(ID_PLAY, 191, 70, 5, 6, -1, INGAMEMENU_Music_Play_ResponseRect);
    button(ID_NEXT, 228, 70, 11, 12, -1, INGAMEMENU_Music_Next_ResponseRect);
    label(ID_END, 265, 70, 15);

    // When no music box is needed, the controls still exist, but update and draw return at once.
    if (!m_bNeeded) return;
    if (g_songListView)
    {
        g_songListView->SetVisible(false);
        g_songListView->SetMiniLabelVisible(false);
    }
    m_musicMiniLabelShow = false;
    m_musicIsPaused = false;
    // m_songsNum gates prev, next and play; with no songs, those clicks only refresh the title.
    m_songsNum = m_pMediaPlayer ? m_pMediaPlayer->GetNumberOfGroups() : 0;
    RefreshTitle();
    m_fShowTime = m_fTitleTime = m_fCoolDown = 0;
}

CMusicBox::~CMusicBox()
{
    if (m_pSprite) m_pSprite->drop();
    delete m_pControls;
    delete m_pListView;
    // Hides the mini label so it does not stay on screen after the bar is gone.
    if (g_songListView) g_songListView->SetMiniLabelVisible(false);
    m_musicMiniLabelShow = false;
}

int CMusicBox::GetBarX() const
{
    CMenuUiBaseControl* c = m_pControls->GetChildById(ID_BG);
    // The bar's position is read from the background label, or 0 if it is missing.
    return c ? static_cast<CMenuUiMoveLabel*>(c)->m_pos.x : 0;
}

bool CMusicBox::DevicePlaying() const
{
    return m_pMediaPlayer && m_pMediaPlayer->IsPlaying();
}

void CMusicBox::SetControlsHidden(bool hidden)
{
    for (int i = 0; i < m_pControls->GetChildrenCount(); ++i)
    {
        CMenuUiBaseControl* c = m_pControls->GetChildAt(i);
        // Ids 0 and 5 are labels and the rest are buttons, whose SetHide also disables them.
        if (c->GetControlID() == ID_BG || c->GetControlID() == ID_END)
            static_cast<CMenuUiMoveLabel*>(c)->SetHide(hidden);
        else
            static_cast<CMenuUiMoveButton*>(c)->SetHide(hidden);
    }
}

void CMusicBox::hide()
{
    SetControlsHidden(true);
    if (g_songListView) g_songListView->SetMiniLabelVisible(false);
}

void CMusicBox::HideMiniLabel()
{
    if (g_songListView) g_songListView->SetMiniLabelVisible(false);
}

void CMusicBox::RefreshTitle()
{
    // Cleared first, so a stopped player leaves an empty title.
    m_curSongName[0] = 0;
    m_curSongNameLen = 0;
    if (m_pMediaPlayer)
    {
        m_pMediaPlayer->UpdatePlayState();
        if (m_pMediaPlayer->IsPlaying())
        {
            int n = m_pMediaPlayer->GetCurrentPlayingName(m_curSongName);
            // A negative length from the player counts as empty.
            m_curSongNameLen = n > 0 ? n : 0;
        }
    }
    if (g_songListView) g_songListView->SetMiniLabelText(m_curSongName);
    // Restarts the title scroll from the left.
    m_musicBoxOffX = 0;
}

void CMusicBox::update(int ms)
{
    if (!m_bNeeded) return;
    // While the list is open, the bar does no work of its own; the list screen gets the frame.
    if (m_bListOpen && m_pListView)
    {
        m_pListView->update();
        if (m_pListView->IsBackGame())
        {
            GetMusicHost().ResumeGame();
            // The touchpad is cleared so the tap that closed the list does not reach the match.
            if (Root* root = Root::Get())
                if (root->m_pTouchpad) root->m_pTouchpad->Clear();
            m_bBarShown = false;
            delete m_pListView;
            m_pListView = nullptr;
            m_bListOpen = false;
        }
        return;
    }
    // The cooldown counts frames, not milliseconds, and keeps counting while the music is paused.
    if (m_fCoolDown > 0) m_fCoolDown -= 1;
    // Set by Pause when it paused the player; the bar freezes until Resume clears it.
    if (m_musicIsPaused) return;
    if (m_bBarShown)
    {
        m_fShowTime += ms;
        // While the bar is shown, the title is reread every 10000 ms. The bar hides after
        // BAR_SHOW_MS without a click, since HandleEvent resets m_fShowTime.
        if (m_fTitleTime > 0)
            m_fTitleTime -= ms;
        else
        {
            m_fTitleTime = 10000;
            RefreshTitle();
        }
        if (m_fShowTime >= BAR_SHOW_MS)
        {
            m_fShowTime = 0;
            m_bBarShown = false;
        }
    }
    if (m_pMediaPlayer) m_pMediaPlayer->UpdatePlayState();
    bool playing = DevicePlaying();
    auto* prev = static_cast<CMenuUiMoveButton*>(m_pControls->GetChildById(ID_PREV));
    auto* play = static_cast<CMenuUiMoveButton*>(m_pControls->GetChildById(ID_PLAY));
    auto* next = static_cast<CMenuUiMoveButton*>(m_pControls->GetChildById(ID_NEXT));
    // Previous and next work only while something plays.
    prev->SetDisable(!playing);
    next->SetDisable(!playing);
    // The play button shows 7 and 8 while playing, 5 and 6 otherwise. It is rebuilt only when the
    // look changes, since SetBtnAnim replaces its animation objects.
    int look = playing ? 7 : 5;
    if (play->GetBtnAnim() != look)
    {
        play->SetBtnAnim(look);
        play->SetBtnDownAnim(look + 1);
    }
    // The mini label follows the bar's shown flag, not its position.
    m_musicMiniLabelShow = m_bBarShown;
    if (g_songListView) g_songListView->SetMiniLabelVisible(m_musicMiniLabelShow);
    m_pControls->Update();
    // Touches are handled after the controls update and before the slide, so a tab tap starts
    // moving the bar on the same frame.
    HandleTouches();
    ShowBar();
    // Source 2 is the value Pause checks before it pauses the player.
    if (DevicePlaying()) GetMusicHost().MusicSource() = 2;
}

bool CMusicBox::OnTab(const Point2D& p)
{
    const Rect& tag = INGAMEMENU_Music_BG_Tag;
    // Half-open: x 290 to 319 and y 450 to 479.
    return p.x >= tag.left && p.x < tag.right && p.y >= tag.top && p.y < tag.bottom;
}

bool CMusicBox::OnBar(const Point2D& p) const
{
    const int x = GetBarX();
    // At 320 or beyond the bar is fully parked off screen, where ShowBar stops it.
    if (x >= 320) return false;
    // The bar's back and its list button, which sticks out on the left, where they show now.
    const int dx = x - 42;
    for (const Rect* r : {&INGAMEMENU_Music_BG_Rest, &INGAMEMENU_Music_Playlist_ResponseRect})
        if (p.x >= r->left + dx && p.x <= r->right + dx && p.y >= r->top && p.y <= r->bottom) return true;
    return false;
}

void CMusicBox::HandleTouches()
{
    Root* root = Root::Get();
    CTouchpad* tp = root ? root->m_pTouchpad : nullptr;
    if (!tp) return;
    const bool clicked = tp->IsClicked(0), held = tp->IsMoving(0), up = tp->IsUp(0);
    if (!clicked && !held && !up)
    {
        // A touch pad cleared under the finger ends the touch without a release.
        m_bTouchOwned = false;
        return;
    }
    const SquerePos pos = tp->GetPosition(0);
    const Point2D p = {pos.x, pos.y};
    // The tab and the bar lie over the tray and the board: a touch that begins on them is the box's
    // from press to release, and nothing under them hears of it. A touch that begins elsewhere is
    // never the box's, even when it slides over the bar.
    if (clicked) m_bTouchOwned = OnTab(p) || OnBar(p);
    if (!m_bTouchOwned) return;
    // The tab toggles the bar on the press, and the same press then goes to the controls too.
    if (clicked && OnTab(p))
    {
        m_bBarShown = !m_bBarShown;
        playClick();
    }
    // A move off a button cancels its press; a release clicks the button that is still pressed.
    if (up)
        m_pControls->HandlePointerUp({0, 0});
    else if (held)
        m_pControls->HandlePointerMove(p);
    else
        m_pControls->HandlePointerDown(p);
    // The release ends ownership, and the next press decides it afresh.
    if (up) m_bTouchOwned = false;
    // Reached only for touches the box owns, so touches that began elsewhere stay with the match.
    CInput::TakeTouch(*tp, 0);
}

void CMusicBox::ShowBar()
{
    int x = GetBarX();
    int step;
    if (m_bBarShown)
    {
        // Shown means x 42; anything below 43 counts as arrived.
        if (x < 43)
        {
            m_bBarMoving = false;
            return;
        }
        // The controls are unhidden on the first step out of the parked position, so they are
        // visible while sliding in.
        if (x > 319) SetControlsHidden(false);
        // Steps are at most 25 pixels, and the last one lands on 42; from 100 the bar moves to 75,
        // 50, then 42.
        step = 42 - x > -25 ? 42 - x : -25;
    }
    else
    {
        if (x > 319)
        {
            SetControlsHidden(true);
            m_bBarMoving = false;
            return;
        }
        // Hiding slides right by at most 25 a frame until x reaches 320; from 42 it goes 67, 92
        // and on to 317, then 320. The controls are hidden on the following frame.
        step = 320 - x < 25 ? 320 - x : 25;
    }
    m_bBarMoving = true;
    for (int i = 0; i < m_pControls->GetChildrenCount(); ++i)
    {
        CMenuUiBaseControl* c = m_pControls->GetChildAt(i);
        // Only the six bar ids move; anything else in the list stays put.
        if (c->GetControlID() < ID_BG || c->GetControlID() > ID_END) continue;
        if (c->GetControlID() == ID_BG || c->GetControlID() == ID_END)
            static_cast<CMenuUiMoveLabel*>(c)->m_pos.x += step;
        else
            static_cast<CMenuUiMoveButton*>(c)->m_pos.x += step;
    }
}

int CMusicBox::HandleEvent(int id, int event, void*)
{
    // Only the list, prev, play and next buttons react.
    if (id < ID_LIST || id > ID_NEXT) return 0;
    // Clicks during the slide or on a hidden bar are dropped.
    if (m_bBarMoving || !m_bBarShown) return 0;
    // Any click that passes keeps the bar up for another BAR_SHOW_MS.
    m_fShowTime = 0;
    if (id != ID_LIST) m_fTitleTime = 10000;
    // A click outside the cooldown starts a new one. Inside it, only the list button gets through,
    // and it does not restart the cooldown.
    if (m_fCoolDown > 0)
    {
        if (id != ID_LIST) return 0;
    }
    else
        m_fCoolDown = COOL_DOWN_FRAMES;
    // Events other than a click only refresh the title.
    if (event != EVENT_CLICK)
    {
        RefreshTitle();
        return 0;
    }
    switch (id)
    {
    case ID_LIST:
        if (g_songListView) g_songListView->SetMiniLabelVisible(false);
        m_musicMiniLabelShow = false;
        m_fTitleTime = 10;
        // The match stays paused while the list is open; update resumes it when the list reports
        // back.
        GetMusicHost().PauseGame();
        // Any earlier list screen is replaced.
        delete m_pListView;
        m_pListView = new MenuUiViewMusicBox();
        m_bListOpen = true;
        break;
    case ID_PREV:
    case ID_NEXT:
        if (m_songsNum > 0 && m_pMediaPlayer)
        {
            // Next skips with 1 and previous with 2. Reaching the end of playback resets
            // m_bFirstPlay.
            m_pMediaPlayer->Skip(id == ID_NEXT ? 1 : 2);
            if (m_pMediaPlayer->PlayBackEnd()) m_bFirstPlay = true;
        }
        break;
    case ID_PLAY:
        if (m_songsNum > 0 && m_pMediaPlayer)
        {
            // The state is refreshed first so the toggle reads the player as it is now.
            m_pMediaPlayer->UpdatePlayState();
            if (m_pMediaPlayer->IsPlaying())
                m_pMediaPlayer->Pause();
            else if (m_bFirstPlay)
            {
                // The first play starts at item 0, set before and after Prepare as in the list
                // screen's Close.
                m_pMediaPlayer->SetNowPlayingItem(0);
                m_pMediaPlayer->Prepare();
                m_pMediaPlayer->SetNowPlayingItem(0);
                m_bFirstPlay = false;
                m_pMediaPlayer->Play();
            }
            else
                m_pMediaPlayer->Play();
        }
        break;
    }
    // The click sound and title refresh follow every click that gets this far, including ones with
    // no songs.
    playClick();
    RefreshTitle();
    return 0;
}

void CMusicBox::draw()
{
    if (!m_bNeeded) return;
    Root* root = Root::Get();
    Graphics* g = root ? root->m_pGraphics : nullptr;
    // While the list is open it draws instead of the bar, then g_songListView draws the rows'
    // text.
    if (m_bListOpen && m_pListView)
    {
        m_pListView->ViewDraw();
        if (g_songListView) g_songListView->Draw(g);
        return;
    }
    m_pControls->Draw();
    // The mini label area is drawn only while the bar is shown.
    if (!m_musicMiniLabelShow) return;
    int x = GetBarX();
    // Frame 49 is painted at the label area when nothing plays.
    if (!DevicePlaying())
        m_pSprite->PaintFrame(49, static_cast<float>(x + 112), 70, 0, m_pSprite->GetTexture(), nullptr,
                              nullptr, nullptr, ostrel::video::SColor(255, 255, 255, 255));
    // A title wider than the window scrolls (6 pixels a character).
    int width = m_curSongNameLen * 6;
    // A 30-character title is 180 pixels wide, so the offset counts down one pixel a frame from 0
    // to -181, then wraps to 112 and runs again. Titles of 112 pixels or less stay put.
    if (width > 112)
    {
        if (--m_musicBoxOffX < -width) m_musicBoxOffX = 112;
    }
    else
        m_musicBoxOffX = 0;
    if (g_songListView)
    {
        g_songListView->SetMiniLabelWindowPos(x + 115, 60);
        g_songListView->SetMiniLabelTextOffX(m_musicBoxOffX);
        g_songListView->Draw(g);
    }
}

void CMusicBox::Pause()
{
    // A second Pause without a Resume in between does nothing.
    if (m_bInterrupted) return;
    m_bInterrupted = true;
    if (!m_pMediaPlayer) return;
    m_songsNum = m_pMediaPlayer->GetNumberOfGroups();
    m_pMediaPlayer->UpdatePlayState();
    // If playback has ended, the next play starts over from item 0 and the label is blanked.
    if (m_pMediaPlayer->PlayBackEnd())
    {
        m_bFirstPlay = true;
        if (g_songListView) g_songListView->SetMiniLabelText(L"");
    }
    else if (GetMusicHost().MusicSource() == 2)
    {
        m_pMediaPlayer->Pause();
        m_musicIsPaused = true;
    }
    RefreshTitle();
    if (g_songListView) g_songListView->SetMiniLabelVisible(false);
}

void CMusicBox::Resume()
{
    // Acts only after a Pause.
    if (!m_bInterrupted) return;
    m_bInterrupted = false;
    if (m_pMediaPlayer) m_pMediaPlayer->UpdatePlayState();
    if (m_musicIsPaused)
    {
        m_musicIsPaused = false;
        // Playback restarts unless the source has become 1 in the meantime.
        if (GetMusicHost().MusicSource() != 1 && m_pMediaPlayer) m_pMediaPlayer->Play();
    }
    // The label comes back only if the bar was showing it.
    if (m_musicMiniLabelShow && g_songListView) g_songListView->SetMiniLabelVisible(true);
}
