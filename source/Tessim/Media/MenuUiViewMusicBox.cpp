/*
 * Runs the song list screen one frame at a time for its owner. update reads the first touch point,
 * turns it into taps and drag scrolling, eases the list and animates the close. IsBackGame tells
 * the owner when to destroy the screen, and ViewDraw paints the visible rows and hands their names
 * to g_songListView. Category buttons report clicks through HandleEvent, which reloads the media
 * player's groups through DoAction. Choosing a song starts a ten-frame countdown in which playback
 * is paused, restarted on the chosen item and the screen hidden.
 */
#include "Media/MenuUiViewMusicBox.h"

#include "Common/Graphics.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Media/MediaPlayer.h"
#include "Media/MusicBox.h"
#include "Media/SongListView.h"
#include "Sounds/MusicHost.h"
#include <cstdlib>

// The same corner the music bar's tab uses; the test excludes the right and bottom edges.
const MenuUiViewMusicBox::Rect MenuUiViewMusicBox::INGAMEMENU_Music_Back_Tag = {290, 450, 320, 480};
const int MenuUiViewMusicBox::titleNameList[4] = {267, 266, 262, 259};

namespace
{
enum
{
    ID_PLAYLISTS = 3,
    ID_ALBUMS = 4,
    ID_ARTISTS = 5,
    ID_SONGS = 6,
    ID_FRAME = 8,
    KIND_ALBUMS = 1,
    KIND_ARTISTS = 2,
    KIND_SONGS = 3,
    KIND_PLAYLISTS = 4,
    SFX_BACK = 15,
    SFX_CLICK = 16,
};

int kindOf(int id)
{
    static const int kinds[4] = {KIND_PLAYLISTS, KIND_ALBUMS, KIND_ARTISTS, KIND_SONGS};
    // Maps button ids 3 to 6 onto query kinds; for example, ID_ALBUMS (4) reads kinds[1],
    // KIND_ALBUMS. Callers must keep id within that range.
    return kinds[id - ID_PLAYLISTS];
}

void playEffect(int id)
{
    // Does nothing when there is no sound manager.
    if (ITessimSoundManagerInterface* sound = GetMusicHost().GetSoundManager())
        sound->PlaySoundEffect(id, 1.0f, false);
}

CTouchpad* touchpad()
{
    Root* root = Root::Get();
    return root ? root->m_pTouchpad : nullptr;
}

unsigned short* text(int id)
{
    Root* root = Root::Get();
    return root ? root->GetString(id) : nullptr;
}
} // namespace

MenuUiViewMusicBox::MenuUiViewMusicBox() : m_pMediaPlayer(GetMusicHost().GetMediaPlayer())
{
    // 262 is titleNameList[KIND_SONGS - 1], so the title matches the songs category selected next.
    if (unsigned short* t = text(262))
    {
        if (m_pMediaPlayer) m_pMediaPlayer->SetTitleName(t);
        if (g_songListView) g_songListView->SetTitleText(t);
    }
    // HandleEvent is not involved here, so the songs button's checked state is set by hand below.
    DoAction(ID_SONGS);
    if (g_songListView)
    {
        g_songListView->SetVisible(true);
        g_songListView->SetMiniLabelVisible(false);
    }
    m_pSprite = new ASprite();
    m_pSprite->Load("in_game_res.bsprite");
    m_pSprite->SetTexture("in_game_res.tga");
    const int ids[4] = {ID_PLAYLISTS, ID_ALBUMS, ID_ARTISTS, ID_SONGS};
    // A two by two grid: playlists and albums on top, artists and songs below.
    const Point2D at[4] = {{25, 60}, {160, 60}, {25, 92}, {160, 92}};
    for (int i = 0; i < 4; ++i)
    {
        CMenuUiButton* b =
            new CMenuUiButton(ids[i], at[i], titleNameList[kindOf(ids[i]) - 1], m_pSprite, 3, -1, 4, 4);
        b->SetBtnScale(100, 100);
        b->SetFontID(1);
        b->SetEventObserver(this);
        // Only the songs button starts checked, matching DoAction above.
        b->SetCheck(ids[i] == ID_SONGS);
        m_controls.AddChild(b);
    }
    CMenuUiLabel* frame = new CMenuUiLabel(ID_FRAME, {25, 160}, m_pSprite, 2);
    frame->SetEventObserver(this);
    m_controls.AddChild(frame);
}

MenuUiViewMusicBox::~MenuUiViewMusicBox()
{
    // The sprite is released with drop instead of delete; m_controls deletes its own children.
    if (m_pSprite) m_pSprite->drop();
}

void MenuUiViewMusicBox::DoAction(int id)
{
    // Ids outside the category buttons, such as the frame's 8, do nothing.
    if (id < ID_PLAYLISTS || id > ID_SONGS) return;
    int kind = kindOf(id);
    m_base = 0;
    m_count = 0;
    if (m_pMediaPlayer)
    {
        // Clearing the chosen group puts the player back at the top level of the new category, so
        // the next tap in TapEntry opens a group instead of choosing an entry inside one.
        m_pMediaPlayer->m_chosenGroup = -1;
        m_pMediaPlayer->Reset(kind);
        m_pMediaPlayer->SetMainQueryType(kind);
        if (unsigned short* t = text(titleNameList[kind - 1])) m_pMediaPlayer->SetTitleName(t);
        int n = m_pMediaPlayer->GetNumberOfGroups();
        // A negative group count is treated as an empty list.
        m_count = n > 0 ? n : 0;
    }
    if (unsigned short* t = text(titleNameList[kind - 1]))
        if (g_songListView) g_songListView->SetTitleText(t);
    m_selected = -1;
    // The list scrolls back to the top and loses its selection.
    m_offset = m_restOffset = 0;
}

int MenuUiViewMusicBox::HandleEvent(int id, int, void*)
{
    if (id < ID_PLAYLISTS || id > ID_SONGS) return 0;
    // Works like radio buttons: the clicked category is checked and the other three unchecked. The
    // cast holds because ids 3 to 6 are all buttons.
    for (int other = ID_PLAYLISTS; other <= ID_SONGS; ++other)
        if (CMenuUiBaseControl* c = m_controls.GetChildById(other))
            static_cast<CMenuUiButton*>(c)->SetCheck(other == id);
    DoAction(id);
    playEffect(SFX_CLICK);
    return 1;
}

void MenuUiViewMusicBox::TrackTouch()
{
    CTouchpad* tp = touchpad();
    if (!tp) return;
    SquerePos pos = tp->GetPosition(0);
    // Each frame takes one branch. A new press records the start point; a move records the delta
    // since the last frame; the first frame without contact after a press ends the drag; the frame
    // after that resolves a pending tap.
    if (tp->IsClicked(0))
    {
        m_downPoint = m_prevPoint = m_lastPoint = {pos.x, pos.y};
        m_dx = m_dy = 0;
        m_bTouchDown = true;
        m_framesSinceTouch = 0;
    }
    else if (tp->IsMoving(0))
    {
        m_dy = pos.y - m_prevPoint.y;
        m_dx = pos.x - m_prevPoint.x;
        m_prevPoint = m_lastPoint = {pos.x, pos.y};
        m_bTouchMoving = true;
        m_framesSinceTouch = 0;
    }
    else if (m_bTouchDown)
    {
        m_bTouchDown = false;
        // A release counts as a tap only if the finger ended within one pixel, vertically, of
        // where it went down. Horizontal travel is ignored.
        if (std::abs(m_lastPoint.y - m_downPoint.y) <= 1) m_bTapPending = true;
        m_bTouchMoving = false;
        m_dx = m_dy = 0;
    }
    else if (m_bTapPending)
    {
        m_bTapPending = false;
        // The tap is dropped outside the list area, on an empty list, or when Scroll has run fewer
        // than two times since the last press or move.
        if (!m_area.Contains(m_lastPoint.x, m_lastPoint.y) || m_count <= 0 || m_framesSinceTouch <= 1) return;
        for (int i = 0; i < m_count; ++i)
        {
            // Row i spans 45 pixels starting at offset + 45 * i + 198; with offset -90, row 3
            // covers y 243 to 288. The horizontal band is 35 to 295.
            int top = m_offset + ROW_HEIGHT * i + 198;
            if (m_lastPoint.x >= 35 && m_lastPoint.x <= 295 && m_lastPoint.y >= top &&
                m_lastPoint.y <= top + 45)
            {
                TapEntry(i);
                break;
            }
        }
    }
}

void MenuUiViewMusicBox::TapEntry(int index)
{
    if (!m_pMediaPlayer) return;
    int kind = m_pMediaPlayer->GetMainQueryType();
    // In the songs category, a tap plays the entry at once and starts the close countdown.
    if (kind == KIND_SONGS)
    {
        m_selected = index;
        m_pMediaPlayer->SetNowPlayingItem(index);
        m_bClosing = true;
        m_closeCount = CLOSE_FRAMES;
    }
    else if (m_pMediaPlayer->m_chosenGroup == -1)
    {
        // Opening a group slides the list in from the right: while the target is set, ViewDraw
        // draws rows at 320 plus m_fSlide, and Scroll eases m_fSlide towards -285.
        m_fSlideTarget = -285;
        wchar_t name[MP_TEXT_MAX + 1] = {};
        if (m_pMediaPlayer->GetGroupName(index, name) >= 0)
        {
            m_pMediaPlayer->SetTitleName(name);
            if (g_songListView) g_songListView->SetTitleText(name);
        }
        m_pMediaPlayer->m_chosenGroup = index;
        // The player is prepared for the chosen group, then the group count is read again to size
        // the new list.
        m_pMediaPlayer->Prepare(index);
        int n = m_pMediaPlayer->GetNumberOfGroups();
        m_count = n > 0 ? n : 0;
    }
    else
    {
        // Inside a group a tap only selects the entry; Close plays it when the countdown reaches
        // 2.
        m_selected = index;
        m_bClosing = true;
        m_closeCount = CLOSE_FRAMES;
    }
}

void MenuUiViewMusicBox::Scroll()
{
    // A drag inside the list sets the speed to the finger's vertical movement this frame.
    // Otherwise the speed loses a twentieth each frame with integer division, such as 20, 19, 18,
    // and it drops from 1 straight to 0.
    if (m_area.Contains(m_lastPoint.x, m_lastPoint.y) && m_dy != 0)
        m_velocity = m_dy;
    else
        m_velocity = m_velocity * 19 / 20;
    // Speeds beyond 39 are clamped to 40, in either direction.
    if (m_velocity > 39) m_velocity = 40;
    if (m_velocity < -39) m_velocity = -40;
    m_offset += m_velocity;
    if (m_velocity != 0) m_restOffset = m_offset;
    // The lowest offset still shows the last row with five rows in view; 8 entries give -45 * 3 =
    // -135. With five or fewer entries the list cannot scroll.
    int lowest = m_count > 5 ? -ROW_HEIGHT * (m_count - 5) : 0;
    if (m_bTouchMoving)
        m_restOffset = m_offset;
    else if (m_restOffset == 0 || m_restOffset == lowest)
        m_offset = (m_restOffset * 3 + m_offset * 7) / 10;
    // Overshooting an end makes that end the rest point and stops the fling, so the spring above
    // pulls the list back on later frames.
    if (m_offset < lowest)
    {
        m_restOffset = lowest;
        m_velocity = 0;
    }
    else if (m_offset > 0)
    {
        m_restOffset = 0;
        m_velocity = 0;
    }
    m_fSlide = (m_fSlideTarget + m_fSlide * 9) / 10;
    // Within 0.01 of the target both values reset to 0, which ViewDraw reads as a finished slide
    // and draws at 35. With target -285, the first frame gives m_fSlide -28.5, so rows are drawn
    // at x 291.5.
    if (m_fSlide - m_fSlideTarget < 0.01f && m_fSlideTarget - m_fSlide < 0.01f) m_fSlide = m_fSlideTarget = 0;
    ++m_framesSinceTouch;
}

void MenuUiViewMusicBox::Close()
{
    // Starting from CLOSE_FRAMES, update calls this once a frame, so the steps below fire on the
    // 1st, 8th, 9th and 10th calls.
    --m_closeCount;
    if (m_closeCount == 9)
    {
        // Current playback is paused first; nothing happens for an empty list.
        if (m_count > 0 && m_pMediaPlayer && m_pMediaPlayer->IsPlaying()) m_pMediaPlayer->Pause();
    }
    else if (m_closeCount == 2)
    {
        if (g_songListView) g_songListView->SetVisible(false);
        if (m_count > 0 && m_pMediaPlayer)
        {
            // m_bFirstPlay is shared with CMusicBox. The chosen item is set before and again after
            // Prepare, the same order CMusicBox uses for its first play.
            if (CMusicBox::m_bFirstPlay)
            {
                m_pMediaPlayer->SetNowPlayingItem(m_selected);
                CMusicBox::m_bFirstPlay = false;
            }
            m_pMediaPlayer->Prepare();
            m_pMediaPlayer->SetNowPlayingItem(m_selected);
            m_pMediaPlayer->Play();
        }
    }
    else if (m_closeCount == 1)
    {
        // Hidden again one frame after playback starts.
        if (g_songListView) g_songListView->SetVisible(false);
    }
    else if (m_closeCount == 0)
    {
        // The last step brings back the music bar's mini label.
        if (g_songListView) g_songListView->SetMiniLabelVisible(true);
    }
}

void MenuUiViewMusicBox::update()
{
    // While closing, touch and scrolling are frozen. The countdown stops at 0, and IsBackGame then
    // reports true.
    if (m_bClosing)
    {
        if (m_closeCount > 0) Close();
        return;
    }
    TrackTouch();
    // TrackTouch may have started the close with a song tap; if so, nothing else runs this frame.
    if (m_bClosing) return;
    Scroll();
    m_controls.Update();
    CTouchpad* tp = touchpad();
    if (!tp) return;
    SquerePos pos = tp->GetPosition(0);
    Point2D p = {pos.x, pos.y};
    // Only the first child whose rect holds the point gets the event, and only then. A release is
    // sent as (0, 0) since buttons ignore the release point.
    for (int i = 0; i < m_controls.GetChildrenCount(); ++i)
    {
        if (!m_controls.GetChildAt(i)->GetRect().Contains(p)) continue;
        if (tp->IsUp(0))
            m_controls.HandlePointerUp({0, 0});
        else if (tp->IsMoving(0))
            m_controls.HandlePointerMove(p);
        else if (tp->IsClicked(0))
            m_controls.HandlePointerDown(p);
        break;
    }
}

bool MenuUiViewMusicBox::IsBackGame()
{
    CTouchpad* tp = touchpad();
    // A new press on the tab ends the screen at once, with the back sound.
    bool newTouch = tp && tp->IsClicked(0);
    if (newTouch)
    {
        SquerePos pos = tp->GetPosition(0);
        const Rect& tag = INGAMEMENU_Music_Back_Tag;
        if (pos.x >= tag.left && pos.x < tag.right && pos.y >= tag.top && pos.y < tag.bottom)
        {
            playEffect(SFX_BACK);
            if (g_songListView) g_songListView->SetVisible(false);
            return true;
        }
    }
    // After a finished close, the screen ends on any frame without a new press.
    return m_bClosing && m_closeCount <= 0 && !newTouch;
}

void MenuUiViewMusicBox::ViewDraw()
{
    // No tab mark here: the match under the list paints the list's back control in that corner.
    m_controls.Draw();
    Root* root = Root::Get();
    Graphics* g = root ? root->m_pGraphics : nullptr;
    // The current clip is saved as x, y, width and height and restored at the end, so the list's
    // clip does not carry into later drawing.
    int saved[4] = {0, 0, 0, 0};
    if (g)
    {
        const auto clip = g->GetClip();
        saved[0] = clip.UpperLeftCorner.X;
        saved[1] = clip.UpperLeftCorner.Y;
        saved[2] = clip.getWidth();
        saved[3] = clip.getHeight();
        g->SetClip(30, 200, 260, 215);
    }
    // The top visible row comes from the rest offset, clamped so the last five rows stay filled. A
    // rest of -135 gives row 3, so rows 2 to 8 are drawn: one above the top row and six from it.
    int top = std::abs(m_restOffset) / ROW_HEIGHT;
    if (m_count >= 5 && top > m_count - 5) top = m_count - 5;
    // Near the start, drawing begins at row 0; otherwise one row above the top is also filled, for
    // a partly scrolled row.
    int first = top < 2 ? 0 : top - 1;
    int last = top + 6 < m_count ? top + 6 : m_count;
    int row = 0;
    for (int i = first; i < last; ++i, ++row)
    {
        wchar_t name[MP_TEXT_MAX + 1] = {};
        if (m_pMediaPlayer) m_pMediaPlayer->GetGroupName(i, name);
        // g_songListView rows are numbered from first, not by entry index.
        if (g_songListView) g_songListView->SetText(row, name);
        float x = (m_fSlideTarget != 0 ? 320 : 35) + m_fSlide;
        ostrel::video::SColor white(255, 255, 255, 255);
        // The selected entry gets an extra frame 69 at its row's top. Every row gets frame 50, 30
        // pixels lower.
        if (i == m_selected)
            m_pSprite->PaintFrame(69, x, static_cast<float>(m_offset + ROW_HEIGHT * i + 205), 0,
                                  m_pSprite->GetTexture(), nullptr, nullptr, nullptr, white);
        m_pSprite->PaintFrame(50, x, static_cast<float>(m_offset + ROW_HEIGHT * i + 235), 0,
                              m_pSprite->GetTexture(), nullptr, nullptr, nullptr, white);
    }
    if (g_songListView)
    {
        // Leftover rows up to 7 are blanked so names from an earlier frame do not stay.
        for (; row < 7 && row < g_songListView->GetRowCount(); ++row)
            g_songListView->SetText(row, L"");
        // Shifts the text rows to where the first drawn row lies, following the live offset.
        g_songListView->UpdateOffY(first * ROW_HEIGHT + m_offset);
    }
    if (g) g->SetClip(saved[0], saved[1], saved[2], saved[3]);
}
