/*
 * Runs the score screen after a match in two pages. The first page shows one player's itemised
 * score. Its rows open one per 200 ms and their numbers count up, and dragging or tapping a side
 * arrow slides to the neighbouring player. Entry 0 switches to the ranking page, which orders
 * players or team pairs. A second entry 0 then either leads a career round to an achievements or
 * career menu, shows the play-again, main-menu and online buttons, or hands over to the online
 * score upload. Update drives all state. Render sets m_bCountDone before drawing, and counted()
 * clears it while any number is still counting; Update uses it to start or stop the counting
 * sound.
 */
#include "GameState/SingleGSScore.h"
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Common/UString.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/MatchServices.h"
#include "Input.h"
#include "Menu.h"
#include "MenuFactory.h"
#include "MenuHost.h"
#include "Network/NetworkEngine.h"
#include "Pyrell/PyrellManager.h"
#include "menus/RoomSeats.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "ostrel/core/CMatrix4.h"
#include "ostrel/video/C2DDriver.h"

using MatchServices::App;
using MatchServices::Pad;
using MatchServices::Play;

namespace
{
enum
{
    SFX_CALCULATION = 3,
    SFX_MENU_BACK = 15,
    SFX_MENU_CONFIRM = 16,
    MUSIC_CHART = 2,
    // Entries of menu 37's touch group.
    ENTRY_NEXT = 0,
    ENTRY_BACK = 1,
    // A slide covers the whole screen width, so a turned page leaves the screen completely.
    SCREEN_W = 320,
    SCREEN_H = 480,
    SLIDE_DISTANCE = 320
};

const ostrel::video::SColor kWhite(0xFFFFFFFFu);

ITessimSoundManagerInterface* Sound()
{
    return GetGamePlayHost().GetSoundManager();
}

// Without an input object it returns -1, which matches no entry.
int Released()
{
    Root* root = Root::Get();
    return root && root->m_pInput ? root->m_pInput->GetReleased() : -1;
}

AnimObject2D* Sprite(int slot)
{
    return Root::Get() ? Root::Get()->GetSprite(slot) : nullptr;
}

void Frame(int slot, int frame, int x, int y, ostrel::video::SColor colour = kWhite)
{
    if (AnimObject2D* s = Sprite(slot))
        s->PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), 0, colour);
}

CFont* Font(int index)
{
    Root* root = Root::Get();
    // An index outside the font table gives null, and the draw helpers then draw nothing.
    return root && index >= 0 && index < Root::FONT_NUM ? root->m_pFonts[index] : nullptr;
}

Graphics* Gfx()
{
    return Root::Get() ? Root::Get()->m_pGraphics : nullptr;
}

const unsigned short* Text(int id)
{
    return Root::Get() ? Root::Get()->GetString(id) : nullptr;
}

void DrawText(int font, const unsigned short* text, int x, int y, int anchor)
{
    if (CFont* f = Font(font))
        if (text) f->DrawString(Gfx(), text, x, y, anchor);
}

void DrawNumber(int font, int n, int x, int y, int anchor)
{
    if (CFont* f = Font(font)) f->DrawNumber(Gfx(), n, x, y, anchor);
}

int Language()
{
    return Root::Get() ? Root::Get()->m_eLanguage : LANGUAGE_NONE;
}

void ChangeMenu(int id)
{
    Root* root = Root::Get();
    if (root && root->m_pMenuFactory) root->m_pMenuFactory->DoChangeMenu(id, 0);
}

// Application state 2 with the given menu.
void ToMenu(int id)
{
    if (CTessimApp* app = App()) app->SetState(CTessimApp::APPSTATE_MENU);
    ChangeMenu(id);
}

// The same room again: the host makes it anew, a guest joins the room of the old host's name (seat 0 of its
// room) as soon as it is heard.
void PlayLocalMatchAgain()
{
    CTessimApp* app = App();
    CMenuFactory* factory = Root::Get() ? Root::Get()->m_pMenuFactory : nullptr;
    // The host sets the auto-create flag and reopens the room-creation menu.
    if (app && factory && app->m_bHost)
    {
        factory->m_bAutoCreateRoom = 1;
        ToMenu(MenuCreatRoom);
        return;
    }
    if (factory)
    {
        CRoomPlayerInfo host;
        // The name is cleared first, so a failed seat lookup leaves an empty name to join.
        factory->m_strAutoJoinName[0] = 0;
        if (GetRoomSeats().GetRoomSeat(0, host))
        {
            // The seat name may fill all 16 units with no terminator, so it is copied into 17
            // units and terminated.
            unsigned short name[17];
            for (int i = 0; i < 16; ++i)
                name[i] = host.m_szName[i];
            name[16] = 0;
            CMenu::_ConvertUnicodeToUTF8(factory->m_strAutoJoinName, name,
                                         static_cast<int>(sizeof(factory->m_strAutoJoinName)));
        }
        factory->m_bAutoJoinRoom = 1;
        // Stamps the time the auto-join starts, in the menu host's clock.
        factory->m_nAutoJoinTime = static_cast<int>(GetMenuHost().GetCurMTime());
    }
    ToMenu(MenuMultiPlayerRoomList);
}

bool IsHuman(const CTessimPlayerBase* p)
{
    return p && p->m_bCpu == 0;
}
} // namespace

CSingleGSScore::CSingleGSScore(CGamePlayDataBase* game)
    : CSingleGameStateBase(game), m_nShownPlayer(0), m_bRanking(0), m_pRank{}, m_nPressed(-1), m_nChosen(-1),
      m_nCountDown(-1), m_bButtons(0), m_rectButton{{31, 170, 257, 47}, {31, 249, 257, 47}, {0, 0, 0, 0}},
      m_nOffset(0), m_nTarget(0), m_nSlideState(SLIDE_IDLE), m_fDecel(0.5f), m_fSpeed(30.f),
      m_nTouchStartX(0), m_nPrevX(0), m_nLastX(0), m_bTouchFollowed(0), m_bSlideLeft(0), m_nRowTime{},
      m_nRows(0), m_bRowsDone(0), m_bCountDone(0), m_bWaiting(0), m_bHandedOver(0)
{
    // The third button (online) exists only in transport style 1.
    if (transportStyle() == 1) m_rectButton[2] = Rect16{31, 328, 257, 47};
}

int CSingleGSScore::transportStyle() const
{
    // The network engine's style: 1 after a match against the online service's match server.
    CTessimApp* app = App();
    return app && app->m_pNetworkEngine ? static_cast<int>(app->m_pNetworkEngine->GetStyle()) : 0;
}

int CSingleGSScore::playerCount() const
{
    const int n = m_pGame->m_nPlayerNum;
    // The count is clamped to 0 to kMaxPlayer, so loops using it stay inside m_players.
    return n < 0 ? 0 : (n > CGamePlayDataBase::kMaxPlayer ? CGamePlayDataBase::kMaxPlayer : n);
}

int CSingleGSScore::firstHuman() const
{
    // Players after the first human are not examined; without a human the first player shows.
    for (int i = 0; i < playerCount(); ++i)
        if (m_pGame->m_players[i] && m_pGame->m_players[i]->m_bCpu == 0) return i;
    return 0;
}

bool CSingleGSScore::fireworks() const
{
    return IsHuman(m_pGame->GetCampion()) && !m_pGame->IsDrawGame() && m_pGame->MustRender();
}

// Every row time is set to the new start, so the page's rows open again from the top.
void CSingleGSScore::restartRows()
{
    m_nRows = 0;
    m_bRowsDone = 0;
    m_nStartTime = static_cast<int>(Now());
    for (int& t : m_nRowTime)
        t = m_nStartTime;
}

void CSingleGSScore::Begin()
{
    GetGamePlayHost().HideMusicBoxMiniLabel();
    ChangeMenu(MenuScore);
    CSingleGameStateBase::Begin();
    // The first page opens on the first human's score.
    m_nShownPlayer = firstHuman();
    m_bRanking = 0;
    m_bButtons = 0;
    m_nCountDown = -1;
    if (ITessimSoundManagerInterface* s = Sound()) s->PlayBackgroundMusic(MUSIC_CHART, false);
    m_nSlideState = SLIDE_IDLE;
    m_nOffset = 0;
    m_nTarget = 0;
    m_bTouchFollowed = 0;
    // Begins with an 800 ms fade-in before any row opens.
    m_bWaiting = 1;
    m_nPressed = m_nChosen = -1;
    m_nRows = 0;
    m_bRowsDone = 0;
    for (int& t : m_nRowTime)
        t = m_nStartTime;
    m_bCountDone = 0;
}

void CSingleGSScore::End()
{
    if (ITessimSoundManagerInterface* s = Sound())
    {
        s->StopMusic();
        // The counting effect is stopped only if it is still playing.
        if (s->IsPlaying(SFX_CALCULATION)) s->StopEffect(SFX_CALCULATION);
    }
}

void CSingleGSScore::Pause()
{
    CSingleGameStateBase::Pause();
    // A held button is dropped, so it is not drawn lit after resuming.
    m_nPressed = -1;
}

void CSingleGSScore::Resume()
{
    CSingleGameStateBase::Resume();
}

void CSingleGSScore::BuildRanking()
{
    // Seats beyond the player count rank as empty.
    const int n = playerCount();
    for (int i = 0; i < 4; ++i)
        m_pRank[i] = i < n ? m_pGame->m_players[i] : nullptr;
    const GameMode mode = m_pGame->m_eGameMode;
    auto score = [this](int i)
    {
        CTessimPlayerBase* p = m_pGame->m_players[i];
        return p ? p->m_nScore : 0;
    };
    // Team layouts with four seats pair seats 0 and 2 against seats 1 and 3, and the higher pair
    // comes first. For example, 50 + 40 against 45 + 30 gives the order 0, 2, 1, 3. A tie takes
    // the second order, 3, 1, 2, 0.
    if ((mode == GAMEMODE_TWO_PLAYERS || mode == GAMEMODE_TEAMS) && n == 4)
    {
        static const int kFirst[4] = {0, 2, 1, 3}, kSecond[4] = {3, 1, 2, 0};
        const int* order = score(0) + score(2) > score(1) + score(3) ? kFirst : kSecond;
        for (int i = 0; i < 4; ++i)
            m_pRank[i] = m_pGame->m_players[order[i]];
        return;
    }
    // Otherwise a bubble sort by descending score. Only strictly higher scores swap, so ties keep
    // seat order; an empty entry counts as 0.
    for (int pass = 0; pass < n; ++pass)
        for (int i = 0; i + 1 < n; ++i)
        {
            const int a = m_pRank[i] ? m_pRank[i]->m_nScore : 0,
                      b = m_pRank[i + 1] ? m_pRank[i + 1]->m_nScore : 0;
            if (b > a) std::swap(m_pRank[i], m_pRank[i + 1]);
        }
}

void CSingleGSScore::Update()
{
    // After the online upload menu has taken over, only the menus are updated.
    if (m_bHandedOver)
    {
        Root* root = Root::Get();
        if (root && root->m_pMenuFactory) root->m_pMenuFactory->UpdateMenu();
        return;
    }
    const unsigned int now = Now();
    if (m_bWaiting)
    {
        if (now - static_cast<unsigned int>(m_nStartTime) < 800u) return;
        m_bWaiting = 0;
        m_nStartTime = static_cast<int>(now);
        // Fireworks start only when the fade ends, and the row clock starts from that moment.
        if (fireworks()) m_pGame->InitFireWork();
        m_bCountDone = 1;
        return;
    }
    const unsigned int e = now - static_cast<unsigned int>(m_nStartTime);
    // One row opens each 200 ms, up to 9. Entering row count r stamps m_nRowTime[r], which
    // counted() and openRow() read for row r - 1. Example: 650 ms gives 3 rows.
    if (static_cast<unsigned int>(m_nRows) != e / 200 && !m_bRowsDone)
    {
        m_nRows = e / 200 > 9 ? 9 : static_cast<int>(e / 200);
        m_nRowTime[m_nRows] = static_cast<int>(now);
    }
    CTouchpad* pad = Pad();
    const int released = Released();
    if (!m_bRanking)
    {
        if (pad && pad->IsClicked(0))
        {
            // A touch opens every row at once. A time of 0 tells counted() and openRow() to show
            // rows finished.
            m_nRows = 9;
            for (int& t : m_nRowTime)
                t = 0;
        }
        // The first page has 9 rows: five piece rows, two bonuses and the total.
        m_bRowsDone = m_nRows > 8;
        if (!m_bRowsDone) return;
        switch (m_nSlideState)
        {
        case SLIDE_IDLE:
            UpdateIdl();
            break;
        case SLIDE_DRAG:
            UpdateDrag();
            break;
        default:
            UpdateSlide();
            break;
        }
        // Entry 0 is taken only while no slide is under way.
        if (m_nSlideState != SLIDE_IDLE) return;
        if (released == ENTRY_NEXT)
        {
            m_bRanking = 1;
            BuildRanking();
            m_nShownPlayer = firstHuman();
            restartRows();
            Play(SFX_MENU_CONFIRM);
            // Marked done so the counting sound stops until Render finds a row still counting.
            m_bCountDone = 1;
        }
    }
    else
    {
        const int n = playerCount();
        if (pad && pad->IsClicked(0))
        {
            // The ranking page has one row per player.
            m_nRows = n;
            for (int& t : m_nRowTime)
                t = 0;
        }
        m_bRowsDone = m_nRows >= n;
        if (m_bButtons)
        {
            const int buttons = transportStyle() == 1 ? 3 : 2;
            if (pad)
            {
                const SquerePos p = pad->GetPosition(0);
                int over = -1;
                for (int b = 0; b < buttons; ++b)
                    if (m_rectButton[b].Contains(p.x, p.y)) over = b;
                if (pad->IsTouched(0)) m_nPressed = over;
                if (pad->IsUp(0))
                {
                    // Lifting over a button chooses it and starts the flash countdown that
                    // MMorPlayAgainMenu runs down. When it reaches 0 the choice is carried out.
                    if (over >= 0)
                    {
                        m_nChosen = over;
                        m_nCountDown = BUTTON_FLASH;
                    }
                    m_nPressed = -1;
                }
            }
            if (m_nCountDown == 0)
            {
                ToMainMenuOrPlayAgain();
                return;
            }
        }
        else if (released == ENTRY_NEXT)
        {
            CTessimApp* app = App();
            const int playType = app ? app->m_nPlayType : PLAYTYPE_QUICK;
            if (playType == PLAYTYPE_CAREER)
            {
                bool any = false;
                for (int i = 0; app && i < CTessimApp::ACHIEVEMENT_NUM; ++i)
                    any = any || app->m_bNewAchievement[i];
                // Goes to the achievement result menu when the round brought any new achievement,
                // else to the career menu.
                ToMenu(any ? MenuResultAchievement : MenuCareerOK);
            }
            else
            {
                // In transport style 1 the buttons are never used, because control passes straight
                // to the upload menu.
                m_bButtons = 1;
                if (transportStyle() == 1)
                {
                    // The online score upload takes over with the human's score.
                    if (app && app->m_pOnlineManager)
                        app->m_pOnlineManager->m_nScoreToUpload = m_pGame->GetHumanScore();
                    if (app) app->SetState(CTessimApp::APPSTATE_MENU);
                    ChangeMenu(MenuOnlineUploadScore);
                    m_bHandedOver = 1;
                }
            }
            Play(SFX_MENU_CONFIRM);
            // Fireworks stop once the ranking page is left.
            if (fireworks()) m_pGame->EndFireWork();
        }
        else if (released == ENTRY_BACK)
        {
            m_bRanking = 0;
            restartRows();
            Play(SFX_MENU_BACK);
        }
    }
    // The counting sound plays while some number is still counting and stops once all are final,
    // only while the game renders.
    if (m_pGame->MustRender())
        if (ITessimSoundManagerInterface* s = Sound())
        {
            const bool playing = s->IsPlaying(SFX_CALCULATION);
            if (!m_bCountDone && !playing)
                s->PlaySoundEffect(SFX_CALCULATION, 1.0f, false);
            else if (m_bCountDone && playing)
                s->StopEffect(SFX_CALCULATION);
        }
}

// Returns 0 for the left arrow and 1 for the right arrow. Example: (300, 230) gives 1, and (160,
// 230) gives -1.
int CSingleGSScore::arrowAt(int x, int y)
{
    // Finger-sized areas around the two arrows at (17, 235) and (307, 235).
    if (y < 205 || y > 265) return -1;
    if (x < 40) return 0;
    if (x >= 280) return 1;
    return -1;
}

// Going to the next player slides the page left to -320; going back slides it right to 320.
void CSingleGSScore::turnPage(bool next)
{
    m_bSlideLeft = next ? 1 : 0;
    m_nTarget = next ? -SLIDE_DISTANCE : SLIDE_DISTANCE;
    m_fSpeed = 30.f;
    m_fDecel = 0.5f;
    m_nSlideState = SLIDE_SLIDE;
}

void CSingleGSScore::UpdateIdl()
{
    CTouchpad* pad = Pad();
    if (!pad || !pad->IsTouched(0))
    {
        // A touch let go where it began, on a side arrow, turns the page that way.
        if (pad && m_bTouchFollowed && pad->IsUp(0))
        {
            const SquerePos p = pad->GetPosition(0);
            const int arrow = arrowAt(p.x, p.y);
            // The start x is tested with the release y, so a touch that starts over one arrow and
            // ends over the other turns no page.
            if (arrow >= 0 && arrowAt(m_nTouchStartX, p.y) == arrow) turnPage(arrow == 1);
        }
        m_bTouchFollowed = 0;
        return;
    }
    const int x = pad->GetPosition(0).x;
    if (!m_bTouchFollowed)
    {
        m_bTouchFollowed = 1;
        m_nTouchStartX = m_nPrevX = m_nLastX = x;
    }
    else if (x - m_nTouchStartX > 5 || m_nTouchStartX - x > 5)
    {
        m_bSlideLeft = x < m_nTouchStartX ? 1 : 0;
        m_nSlideState = SLIDE_DRAG;
        m_nOffset += x - m_nTouchStartX;
    }
    m_nLastX = x;
    m_fSpeed = 30.f;
}

void CSingleGSScore::UpdateDrag()
{
    CTouchpad* pad = Pad();
    if (pad && pad->IsTouched(0))
    {
        const int x = pad->GetPosition(0).x;
        if (x < m_nPrevX)
            m_bSlideLeft = 1;
        else if (x > m_nPrevX)
            m_bSlideLeft = 0;
        m_nPrevX = x;
        m_nOffset = x - m_nTouchStartX;
        const int frameMs = GetGamePlayHost().GetTimeDiff();
        const int moved = x > m_nLastX ? x - m_nLastX : m_nLastX - x;
        // Speed is pixels moved times 20 per frame millisecond. Example: 12 px in 16 ms gives 15,
        // raised to 30. Anything at or above 40 is capped at 40, and 3 or less is kept as a stop.
        m_fSpeed = static_cast<float>(moved) * 20.f / static_cast<float>(frameMs > 0 ? frameMs : 1);
        if (m_fSpeed >= 40.f)
            m_fSpeed = 40.f;
        else if (m_fSpeed > 3.f && m_fSpeed < 30.f)
            m_fSpeed = 30.f;
        m_nLastX = x;
        return;
    }
    m_fDecel = 0.5f;
    m_nSlideState = SLIDE_SLIDE;
    m_bTouchFollowed = 0;
    // A fling moving left with the page left of centre turns to the next player; otherwise the
    // page returns to 0. The same holds mirrored for the right.
    if (m_fSpeed >= 3.f)
    {
        if (m_bSlideLeft)
            m_nTarget = m_nOffset < 0 ? -SLIDE_DISTANCE : 0;
        else
            m_nTarget = m_nOffset > 0 ? SLIDE_DISTANCE : 0;
        return;
    }
    // A slow release turns the page only past about two thirds of the width (below -212 or at 213
    // and above). When the target is 0, the direction is flipped so the slide heads back toward
    // centre.
    m_fSpeed = 30.f;
    if (m_nOffset == 0)
        m_nSlideState = SLIDE_IDLE;
    else if (m_nOffset < 0)
    {
        m_bSlideLeft = 1;
        m_nTarget = m_nOffset < -212 ? -SLIDE_DISTANCE : 0;
        if (m_nTarget == 0) m_bSlideLeft = 0;
    }
    else
    {
        m_bSlideLeft = 0;
        m_nTarget = m_nOffset >= 213 ? SLIDE_DISTANCE : 0;
        if (m_nTarget == 0) m_bSlideLeft = 1;
    }
}

void CSingleGSScore::UpdateSlide()
{
    // Time is counted in 33 ms frames. Example: 33 ms with speed 30 slows to 29.5 and moves 29 px.
    // The speed never drops below 2, so every slide ends.
    const float frame = static_cast<float>(GetGamePlayHost().GetTimeDiff()) / 33.f;
    m_fSpeed -= m_fDecel * frame;
    if (m_fSpeed < 2.f) m_fSpeed = 2.f;
    const int step = static_cast<int>(m_fSpeed * frame);
    bool ended;
    if (!m_bSlideLeft)
    {
        m_nOffset += step;
        // A slide ends 10 px past its target before snapping back to offset 0.
        ended = m_nOffset >= m_nTarget + 10;
    }
    else
    {
        m_nOffset -= step;
        ended = m_nOffset <= m_nTarget - 10;
    }
    if (!ended) return;
    const int n = playerCount();
    // Only a slide with a nonzero target changes the player, wrapping modulo the count: left shows
    // the next player, right the previous one.
    if (m_nTarget != 0 && n > 0)
        m_nShownPlayer = m_bSlideLeft ? (m_nShownPlayer + 1) % n : (m_nShownPlayer + n - 1) % n;
    m_nOffset = 0;
    m_nTarget = 0;
    m_nSlideState = SLIDE_IDLE;
}

// Gives 0 before 250 ms and the final value from 2201 ms on. In between it is 2 * ms / 33, capped
// at the final value. Example: 500 ms gives 30.
int CSingleGSScore::CountedValue(int finalValue, unsigned int ms)
{
    if (ms < 250) return 0;
    if (ms >= 2201) return finalValue;
    const int steps = static_cast<int>(2 * ms / 33);
    return steps < finalValue ? steps : finalValue;
}

int CSingleGSScore::counted(int finalValue, int row)
{
    // Row k's clock is m_nRowTime[k + 1], stamped by Update when the row count reached k + 1.
    const int at = m_nRowTime[row + 1];
    // A row shown at once (its time cleared by a touch) has its final number.
    const int value = at == 0 ? finalValue : CountedValue(finalValue, Now() - static_cast<unsigned int>(at));
    if (value < finalValue) m_bCountDone = 0;
    return value;
}

bool CSingleGSScore::openRow(int row, int centreY, int height)
{
    const int at = m_nRowTime[row + 1];
    const unsigned int ms = at == 0 ? 200u : Now() - static_cast<unsigned int>(at);
    if (ms >= 200u) return true;
    // During a row's first 200 ms the clip opens from the centre line: half = height * ms / 400.
    // Example: height 12 at 100 ms gives a 6 px band. At half 0 the row is skipped, and the caller
    // resets the clip either way.
    const int half = static_cast<int>(height * ms / 400u);
    if (Graphics* g = Gfx()) g->SetClip(0, centreY - half, SCREEN_W, 2 * half);
    return half > 0;
}

void CSingleGSScore::closeRow()
{
    if (Graphics* g = Gfx()) g->SetClip(0, 0, SCREEN_W, SCREEN_H);
}

void CSingleGSScore::DrawPlayerScore(CTessimPlayerBase* player, int x)
{
    if (!player) return;
    // During a slide m_nOffset shifts every part of the page.
    const int X = x + m_nOffset;
    Frame(Root::SPRITE_IN_GAME_RES, 16, X + 17, 122);
    Frame(Root::SPRITE_IN_GAME_RES, 24, X + 17, 122);
    if (player->m_nIcon >= 0) Frame(Root::SPRITE_ICON_LIB, player->m_nIcon, X + 30, 115);
    const unsigned short* name = player->GetName();
    if (name && Font(2))
    {
        DrawText(2, name, X + 85, 133, 2);
        const int w = Font(2)->UpdateStringSize(name);
        Frame(Root::SPRITE_IN_GAME_RES, 26 + player->m_eColor, X + 85 + w + 10, 125);
    }
    // Numbers in font 3 drop 2 px in Japanese and 1 px in Korean.
    const int lowered = Language() == LANGUAGE_JP ? 2 : (Language() == LANGUAGE_KO ? 1 : 0);
    const int rowHeight = Font(0) ? Font(0)->GetHeight() : 12;
    struct Row
    {
        int label, y, size, total;
    };
    const Row rows[5] = {
        {358, 190, 5, 12}, {359, 215, 4, 5}, {360, 240, 3, 2}, {361, 265, 2, 1}, {362, 290, 1, 1}};
    unsigned short times[2] = {0x00D7, 0};
    for (int k = 0; k < 5; ++k)
    {
        if (m_nRows <= k) break;
        const Row& r = rows[k];
        if (!openRow(k, r.y - rowHeight / 2, rowHeight))
        {
            closeRow();
            continue;
        }
        const int count = r.total - player->m_nSizeRemain[r.size - 1];
        DrawText(0, Text(r.label), X + 30, r.y, 0x20);
        DrawText(4, times, X + 170, r.y - 2, 0x20);
        DrawNumber(4, counted(count, k), X + 190, r.y - 2, 0x20);
        DrawNumber(3, counted(count * r.size, k), X + 290, r.y + lowered, 8 | 0x20);
        closeRow();
    }
    const int score = player->m_nScore;
    // Each bonus holds label, y and points: 15 from a score of 104, and 5 more only at exactly
    // 109.
    const int bonuses[2][3] = {{363, 340, score >= 104 ? 15 : 0}, {364, 365, score == 109 ? 5 : 0}};
    for (int b = 0; b < 2; ++b)
    {
        const int k = 5 + b;
        if (m_nRows <= k) break;
        if (openRow(k, bonuses[b][1] - rowHeight / 2, rowHeight))
        {
            DrawText(0, Text(bonuses[b][0]), X + 30, bonuses[b][1], 0x20);
            DrawNumber(3, counted(bonuses[b][2], k), X + 290, bonuses[b][1] + lowered, 8 | 0x20);
        }
        closeRow();
    }
    // Rows 7 and 8 draw the divider, then the total score.
    if (m_nRows > 7) Frame(Root::SPRITE_IN_GAME_RES, 25, X + 17, 377);
    if (m_nRows > 8)
    {
        Frame(Root::SPRITE_IN_GAME_RES, 23, X + 17, 396);
        if (openRow(8, 422 - rowHeight / 2, rowHeight))
        {
            DrawText(0, Text(365), X + 30, 422, 0x20);
            DrawNumber(0, counted(score, 8), X + 290, 422, 8 | 0x20);
        }
        closeRow();
    }
}

void CSingleGSScore::DrawTotalScore()
{
    DrawText(0, Text(203), 80, 155, 2);
    DrawText(0, Text(204), 290, 155, 8 | 2);
    const int n = playerCount();
    const GameMode mode = m_pGame->m_eGameMode;
    const int rowHeight = Font(0) ? Font(0)->GetHeight() : 12;
    // Team layouts show two rows, each built from one pair of m_pRank.
    if ((mode == GAMEMODE_TWO_PLAYERS || mode == GAMEMODE_TEAMS) && n == 4)
    {
        for (int row = 0; row < 2; ++row)
        {
            if (m_nRows <= row) break;
            CTessimPlayerBase* a = m_pRank[2 * row];
            CTessimPlayerBase* b = m_pRank[2 * row + 1];
            if (!a || !b) continue;
            const int y = row == 0 ? 215 : 282;
            if (!openRow(row, y, 2 * rowHeight))
            {
                closeRow();
                continue;
            }
            Frame(Root::SPRITE_IN_GAME_RES, IsHuman(a) || IsHuman(b) ? 23 : 24, 17, y - 14);
            // Two players: the row is one player's, shown with the icon as in the four-player ranking.
            if (mode == GAMEMODE_TWO_PLAYERS && a->m_nIcon >= 0) Frame(Root::SPRITE_ICON_LIB, a->m_nIcon, 25, y - 22);
            if (mode == GAMEMODE_TEAMS)
            {
                unsigned short label[256];
                const unsigned short* format = Text(401);
                // The team label is formatted only when the pattern leaves room for the number.
                if (format && _strlen(format) < 200)
                {
                    // Even colours are team 1 and odd colours team 2.
                    _sprintf(label, format, (a->m_eColor % 2 == 0) ? 1 : 2);
                    DrawText(0, label, 80, y, 2);
                }
            }
            else
                DrawText(0, a->GetName(), 80, y, 2);
            Frame(Root::SPRITE_IN_GAME_RES, 26 + a->m_eColor, 170, y - 15);
            Frame(Root::SPRITE_IN_GAME_RES, 26 + b->m_eColor, 205, y - 15);
            DrawNumber(0, counted(a->m_nScore + b->m_nScore, row), 290, y, 8 | 2);
            closeRow();
        }
        return;
    }
    for (int k = 0; k < n; ++k)
    {
        if (m_nRows <= k) break;
        CTessimPlayerBase* p = m_pRank[k];
        if (!p) continue;
        // Rows sit 47 px apart, starting at y 173.
        const int y = 173 + 47 * k;
        if (!openRow(k, y + 22, 44))
        {
            closeRow();
            continue;
        }
        Frame(Root::SPRITE_IN_GAME_RES, IsHuman(p) ? 23 : 24, 17, y + 8);
        if (p->m_nIcon >= 0) Frame(Root::SPRITE_ICON_LIB, p->m_nIcon, 25, y);
        DrawText(0, p->GetName(), 80, y + 22, 2);
        Frame(Root::SPRITE_IN_GAME_RES, 26 + p->m_eColor, 205, y + 7);
        DrawNumber(0, counted(p->m_nScore, k), 290, y + 22, 8 | 2);
        closeRow();
    }
}

void CSingleGSScore::MMorPlayAgainMenu()
{
    Root* root = Root::Get();
    if (root && root->m_pVideoDriver)
        ostrel::video::C2DDriver::draw2DRectangle(root->m_pVideoDriver, ostrel::video::SColor(128, 0, 0, 0),
                                                  ostrel::core::rect<ostrel::s32>(0, 0, SCREEN_W, SCREEN_H));
    const int buttons = transportStyle() == 1 ? 3 : 2;
    static const int kTexts[3] = {219, 75, 250};
    for (int b = 0; b < buttons; ++b)
    {
        // The chosen button blinks while the countdown runs: lit when countdown % 6 is 0 to 2,
        // dark for the next three frames.
        const bool lit = b == m_nPressed || (m_nCountDown > -1 && m_nCountDown % 6 <= 2 && b == m_nChosen);
        Frame(Root::SPRITE_IN_GAME_RES, lit ? 9 : 10, m_rectButton[b].x, m_rectButton[b].y);
        DrawText(0, Text(kTexts[b]), 160, m_rectButton[b].y + 24, 3);
    }
    if (m_nCountDown > -1) --m_nCountDown;
}

void CSingleGSScore::ToMainMenuOrPlayAgain()
{
    // The choice is cleared before acting, so the buttons start fresh when the screen is next
    // used.
    const int chosen = m_nChosen;
    m_nChosen = -1;
    m_nCountDown = -1;
    Play(SFX_MENU_CONFIRM);
    if (chosen == 0)
    {
        if (GetGamePlayHost().IsSingleGame())
        {
            // The ranking is emptied before the restart, so it keeps no pointers from the finished
            // match.
            for (CTessimPlayerBase*& p : m_pRank)
                p = nullptr;
            m_pGame->ReStart();
        }
        else
            PlayLocalMatchAgain();
    }
    else if (chosen == 1)
        ToMenu(MenuMain);
    else if (chosen == 2)
        ToMenu(MenuOnlineItem);
}

void CSingleGSScore::Render()
{
    if (m_bHandedOver) return;
    // Set done before drawing; counted() clears it for any number still counting.
    m_bCountDone = 1;
    const unsigned int now = Now();
    if (m_bWaiting)
    {
        m_pGame->DrawGamePlay();
        m_pGame->DrawWin();
        const unsigned int ms = now - static_cast<unsigned int>(m_nStartTime);
        // The fade's alpha rises from 0 to 255 over 800 ms. Example: 400 ms gives 127.
        const unsigned int alpha = ms * 255 / 800 > 255 ? 255 : ms * 255 / 800;
        const ostrel::video::SColor faded(alpha, 255, 255, 255);
        if (AnimObject2D* bg = Sprite(Root::SPRITE_BG_VERTICAL))
        {
            bg->GetRenderFX()->SetAlpha(alpha / 255.f);
            bg->PaintFrame(1, 0, 0, 0, faded);
            bg->GetRenderFX()->SetAlpha(1.f);
        }
        Frame(Root::SPRITE_IN_GAME_RES, 3, 50, 10, faded);
        if (CFont* title = Font(2))
        {
            title->SetTextColor(faded);
            title->DrawString(Gfx(), Text(105), 8, 14, 2);
            title->SetTextColor(kWhite);
        }
        Frame(Root::SPRITE_IN_GAME_RES, 16, 17, 122, faded);
        Frame(Root::SPRITE_IN_GAME_RES, 24, 17, 122, faded);
        return;
    }
    Frame(Root::SPRITE_BG_VERTICAL, 1, 0, 0);
    Frame(Root::SPRITE_IN_GAME_RES, 3, 50, 10);
    Graphics* g = Gfx();
    // The 3D layer is skipped while the buttons are shown.
    const bool layer = !m_bButtons && g;
    if (layer) g->StartRender3D(ostrel::core::CMatrix4<float>());
    DrawText(2, Text(105), 8, 14, 2);
    const int n = playerCount();
    if (!m_bRanking)
    {
        if (AnimObject2D* hint = Sprite(Root::SPRITE_HINT))
        {
            static const int kArrows[2][2] = {{17, 235}, {307, 235}};
            for (int a = 0; a < 2 && a < hint->GetNumAnimations(); ++a)
            {
                // Each arrow hint animation is started if not active, then moved to the arrow's
                // place.
                if (!hint->m_pActive[a]) hint->SetAnimation(a, -1);
                hint->Update(static_cast<float>(GetGamePlayHost().GetTimeDiff()), a);
                hint->m_pPosX[a] = kArrows[a][0];
                hint->m_pPosY[a] = kArrows[a][1];
                hint->Draw(a);
            }
        }
        if (n > 0)
        {
            const int shown = m_nShownPlayer >= 0 && m_nShownPlayer < n ? m_nShownPlayer : 0;
            DrawPlayerScore(m_pGame->m_players[shown], 0);
            // During a slide, the neighbouring player is also drawn one screen away, on the side
            // the offset uncovers.
            if (m_nOffset > 0) DrawPlayerScore(m_pGame->m_players[(shown + n - 1) % n], -SLIDE_DISTANCE);
            if (m_nOffset < 0) DrawPlayerScore(m_pGame->m_players[(shown + 1) % n], SLIDE_DISTANCE);
        }
        // The next prompt appears only when the page is still and all rows are open.
        if (m_nSlideState == SLIDE_IDLE && m_bRowsDone) Frame(Root::SPRITE_IN_GAME_RES, 6, 270, 437);
    }
    else
    {
        Frame(Root::SPRITE_IN_GAME_RES, 16, 17, 120);
        if (m_pRank[0]) DrawTotalScore();
        if (m_bButtons)
        {
            MMorPlayAgainMenu();
            m_bCountDone = 1;
        }
        else if (m_bRowsDone)
        {
            Frame(Root::SPRITE_IN_GAME_RES, 5, 10, 437);
            Frame(Root::SPRITE_IN_GAME_RES, 6, 270, 437);
        }
    }
    if (layer) g->EndRender3D();
}
