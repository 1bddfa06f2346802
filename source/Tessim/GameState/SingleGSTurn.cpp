// The count-down, the turn with its time limit, and the change of player.
#include "Common/AnimObject2D.h"
#include "Common/Root.h"
#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "Common/Touchpad.h"
#include "Common/UString.h"
#include "GamePlay/Board.h"
#include "GamePlay/PlayPainter.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/MatchServices.h"
#include "GameState/SingleGameStates.h"
#include "Input.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include <algorithm>
#include <cmath>

using MatchServices::App;
using MatchServices::Pad;
using MatchServices::Play;

namespace
{
enum
{
    SFX_3_2_1_GO = 0,
    SFX_MENU_CONFIRM = 16,
    SFX_NOMOVE = 19,
    SFX_OTHERS_TURN = 21,
    SFX_TIME_LIMIT = 31,
    SFX_YOUR_TURN = 33,
};

// The turn-time dial: one tick of the control sheet, turned about the centre of the preview well.
const int kDialTickFrame = 2;
const int kDialTickX = 153, kDialTickY = 338;
// Every tick is the same frame painted at (153, 338) and then turned about this centre, so ticks
// differ only in their angle.
const float kDialCentreX = 160.f, kDialCentreY = 408.f;

// A null player counts as not human, so callers can pass GetCurPlayer() straight in.
bool IsHuman(const CTessimPlayerBase* p)
{
    return p && p->m_bCpu == 0;
}
} // namespace

CSingleGameStateBase::CSingleGameStateBase(CGamePlayDataBase* game) : CStateBase(game), m_pGame(game) {}

// The match clock as an unsigned value; the states subtract their start times from it in unsigned
// arithmetic, so differences stay right across a wrap of the counter.
unsigned int CSingleGameStateBase::Now() const
{
    return m_pGame->GetTime();
}

void CSingleGameStateBase::Begin()
{
    m_nStartTime = static_cast<int>(Now());
}

// Notes when the pause began so that Resume can shift the start time past it.
void CSingleGameStateBase::Pause()
{
    m_nPauseTime = static_cast<int>(Now());
    m_bPaused = 1;
}

void CSingleGameStateBase::Resume()
{
    // Moving the start by the paused span freezes elapsed time: started at 1000, paused at 4000
    // and resumed at 9000 gives a start of 6000, so elapsed is 3000 again, as at the pause.
    m_nStartTime += static_cast<int>(Now()) - m_nPauseTime;
    m_bPaused = 0;
}

// Duration in ms of each of the seven count-down steps, 4000 ms in all.
const int CSingleGSInit::kCountStep[7] = {800, 200, 800, 200, 800, 200, 1000};
// Go-sprite frame for each step, so steps 1, 3 and 5 show frame 4 for their 200 ms between the
// longer frames 0 to 3.
const int CSingleGSInit::kFrameArray[7] = {0, 4, 1, 4, 2, 4, 3};

// Resets the count-down without the base Begin, so m_nStartTime is left as it was.
void CSingleGSInit::Begin()
{
    m_bPlaySound = 1;
    m_nStep = 0;
    m_nStepTime = 0;
    m_bDone = 0;
}

void CSingleGSInit::Update()
{
    CTessimApp* app = App();
    // A tutorial match skips the count-down and goes to state 7 at once.
    if (app && app->m_nPlayType == PLAYTYPE_TUTORIAL)
    {
        m_pGame->SetState(7);
        return;
    }
    // While the tutorial is being offered, the count-down holds still at its step.
    if (app && app->m_bOfferTutorial) return;
    // The switch to state 1 comes one Update after the last step timed out, and Render draws no
    // sprite in between.
    if (m_bDone)
    {
        m_pGame->SetState(1);
        return;
    }
    if (m_bPlaySound)
    {
        Play(SFX_3_2_1_GO);
        m_bPlaySound = 0;
    }
    // Frame time comes from the app, or from the host when there is no app.
    m_nStepTime += app ? static_cast<int>(app->GetTimeDiff()) : GetGamePlayHost().GetTimeDiff();
    // The strict test and the reset to 0 drop whatever overran the step, so each step lasts at
    // least its duration.
    if (m_nStepTime > kCountStep[m_nStep])
    {
        m_nStepTime = 0;
        // Step 6 is the last; resetting m_nStep keeps it a valid index into both tables.
        if (++m_nStep > 6)
        {
            m_bDone = 1;
            m_nStep = 0;
        }
    }
}

void CSingleGSInit::Render()
{
    m_pGame->DrawGamePlay();
    CTessimApp* app = App();
    // Multi play, a pending tutorial offer and a finished count-down show the match alone.
    if ((app && (app->m_nPlayType == PLAYTYPE_MULTI || app->m_bOfferTutorial)) || m_bDone) return;
    if (app && app->m_pGoSprite)
        app->m_pGoSprite->PaintFrame(kFrameArray[m_nStep], 160, 110, 0,
                                     ostrel::video::SColor(255, 255, 255, 255));
}

void CSingleGSPlay::Begin()
{
    CSingleGameStateBase::Begin();
    m_bWarning = 1;
    m_nWarnTime = 0;
    // The spinner tells the player that a computer is thinking.
    CTessimApp* app = App();
    CTessimPlayerBase* cur = m_pGame->GetCurPlayer();
    if (app && app->m_bSingleGame && cur && cur->m_bCpu) GetGamePlayHost().IndicatorShow(260, 400);
}

// Hides the spinner in every single game, whether or not Begin showed it.
void CSingleGSPlay::End()
{
    CTessimApp* app = App();
    if (app && app->m_bSingleGame) GetGamePlayHost().IndicatorHide();
}

void CSingleGSPlay::Pause()
{
    CTessimApp* app = App();
    // In multi play the turn timer is not frozen, so a pause there does not stop the clock of a
    // turn.
    if (app && app->m_nPlayType == PLAYTYPE_MULTI) return;
    CSingleGameStateBase::Pause();
}

void CSingleGSPlay::Resume()
{
    CTessimApp* app = App();
    if (app && app->m_nPlayType == PLAYTYPE_MULTI) return;
    CSingleGameStateBase::Resume();
}

void CSingleGSPlay::Update()
{
    CTessimPlayerBase* cur = m_pGame->GetCurPlayer();
    CBoard* board = m_pGame->GetBoard();
    if (!cur || !board) return;
    // The limit in ms is ten seconds per unit of m_nPieceTimer, e.g. 3 gives 30000; zero or below
    // means no limit.
    const unsigned int limit =
        m_pGame->m_nPieceTimer > 0 ? static_cast<unsigned int>(m_pGame->m_nPieceTimer) * 10000u : 0;
    const unsigned int elapsed = Now() - static_cast<unsigned int>(m_nStartTime);
    const PlayerState st = cur->m_ePlayerState;
    // The time-out applies only while the player is still choosing or moving a piece, not while
    // waiting, putting or already auto-choosing.
    const bool busy =
        st != PLAYER_WAIT && st != PLAYER_PUT_REQUEST && st != PLAYER_PUTTING && !cur->m_bAutoChoose;
    // Only a human times out: the piece is released, the player switches to auto-choose, and input
    // goes back to the chooser unless the match is paused.
    if (limit > 0 && elapsed > limit && busy && IsHuman(cur))
    {
        cur->ReleasePiece();
        cur->SetPlayerState(PLAYER_AUTO_CHOOSE);
        if (!m_pGame->m_bPaused && Root::Get() && Root::Get()->m_pInput)
            Root::Get()->m_pInput->SetInputState(CInput::STATE_CHOOSER);
        // An active piece is taken off the board first; only without one is a zoomed board zoomed
        // out. Returning skips the board and player updates for this frame.
        if (board->m_pActivePiece)
            board->PopPiece();
        else if (board->m_nZoomMode != 0)
            board->ZoomOut();
        return;
    }
    board->Update();
    cur->Update();
    if (limit == 0) return;
    // The warning starts in the last 5 s, e.g. past 25000 ms of a 30000 ms limit, and sounds once
    // per 500 ms of frame time summed in m_nWarnTime.
    if (elapsed + 5000u > limit && busy && m_bWarning)
    {
        m_nWarnTime += m_pGame->GetTimeDiff();
        if (m_nWarnTime >= 500)
        {
            Play(SFX_TIME_LIMIT);
            m_nWarnTime = 0;
        }
    }
}

void CSingleGSPlay::Render()
{
    m_pGame->DrawGamePlay();
    const unsigned int elapsed = Now() - static_cast<unsigned int>(m_nStartTime);
    CTessimPlayerBase* cur = m_pGame->GetCurPlayer();
    // For the first second of a turn the board plays the new player's seat-and-colour show; the
    // clip is then reset to the full 320 by 480 screen for what follows.
    if (elapsed < 1000 && cur && m_pGame->GetBoard())
    {
        m_pGame->GetBoard()->DrawNewPlayerShow(cur->GetSeat(), cur->GetColor(), static_cast<int>(elapsed));
        GetPlayPainter().SetClip(0, 0, 320, 480);
    }
    // The hint and the time bar come after the show, so they lie over it.
    m_pGame->DrawHint();
    DrawTimeBar();
}

void CSingleGSPlay::DrawTimeBar()
{
    if (m_pGame->m_nPieceTimer <= 0) return;
    IPlayPainter& p = GetPlayPainter();
    const double limit = m_pGame->m_nPieceTimer * 10000.0;
    const unsigned int elapsed = Now() - static_cast<unsigned int>(m_nStartTime);
    CTessimPlayerBase* cur = m_pGame->GetCurPlayer();
    CBoard* board = m_pGame->GetBoard();
    // With a control panel and a piece in hand, time shows as the dial round the preview well
    // instead of the bar.
    if (cur && cur->IsControlPanel() && board && board->m_pActivePiece)
    {
        // The dial round the preview well fills one tick per sixtieth of the limit, then a last tick
        // follows the exact share, so the hand sweeps smoothly between ticks.
        const float f = static_cast<float>(elapsed) / static_cast<float>(limit);
        const float kDegree = 3.14159265f / 180.f;
        // E.g. with a 30000 ms limit and 15000 ms gone, f is 0.5 and ticks is 30, so 31 ticks are
        // drawn from 0 to -180 degrees, 6 degrees apart, and the hand stands at -180.
        const int ticks = static_cast<int>(std::floor(60.f * f));
        // Past the limit the time-out takes over next frame; one full turn is the most there is to show.
        const int last = std::min(ticks, 60);
        for (int i = 0; i <= last; ++i)
        {
            p.SetRotate(Root::SPRITE_BUTTON_CONTROL, kDialCentreX, kDialCentreY, -6.f * i * kDegree);
            p.PaintFrame(Root::SPRITE_BUTTON_CONTROL, kDialTickFrame, kDialTickX, kDialTickY, 0);
        }
        p.SetRotate(Root::SPRITE_BUTTON_CONTROL, kDialCentreX, kDialCentreY,
                    -360.f * std::min(f, 1.f) * kDegree);
        p.PaintFrame(Root::SPRITE_BUTTON_CONTROL, kDialTickFrame, kDialTickX, kDialTickY, 0);
        // The rotation is cleared so later paints of the control sheet are upright.
        p.ResetRotate(Root::SPRITE_BUTTON_CONTROL);
        return;
    }
    if (static_cast<int>(elapsed) <= 0) return;
    double t = elapsed < limit ? elapsed : limit;
    // While paused, the bar stays at the time the pause began instead of following the clock.
    if (m_bPaused) t = m_nPauseTime - m_nStartTime;
    // offset runs from 180 at the start to 0 at the limit, so the clipped frame 124 widens
    // leftwards from x 255 towards x 75; half the limit gives 90 and a left edge at 165.
    const int offset = static_cast<int>(180.0 - 180.0 * t / limit);
    p.PaintFrame(Root::SPRITE_PLATE, 123, 67, 466, 0);
    p.SetClip(75 + offset, 0, 245 - offset, 480);
    p.PaintFrame(Root::SPRITE_PLATE, 124, 69, 467, 0);
    // The clip returns to the full screen before frame 122 is painted, so it lies unclipped over
    // the fill.
    p.SetClip(0, 0, 320, 480);
    p.PaintFrame(Root::SPRITE_PLATE, 122, 65, 464, 0);
}

// Ends the old player's turn and hands the turn on; Update and SkipToEnd call it again to move
// past a player who is out.
void CSingleGSChangePlayer::Begin()
{
    m_bShowPrompt = 0;
    m_nPressed = m_nChosen = m_nCountDown = -1;
    if (CTessimPlayerBase* old = m_pGame->GetCurPlayer())
    {
        old->SetPlayerState(PLAYER_WAIT);
        old->ReleasePiece();
    }
    // The base Begin runs after the old player is parked, restarting the timer for the new turn.
    CSingleGameStateBase::Begin();
    m_bPlayerOut = 0;
    const int n = m_pGame->m_nPlayerNum;
    if (n <= 0) return;
    // Round robin over the seats, e.g. with four players seat 3 passes to seat 0.
    m_pGame->m_nCurPlayer = (m_pGame->m_nCurPlayer + 1) % n;
    while (m_pGame->GetCurPlayer() && m_pGame->GetCurPlayer()->m_bOver)
    {
        // If every player is over, no seat can be found; returning here ends the search and leaves
        // m_bPlayerOut at 0.
        if (m_pGame->m_nOverNum >= n) return;
        m_pGame->m_nCurPlayer = (m_pGame->m_nCurPlayer + 1) % n;
    }
    CTessimPlayerBase* cur = m_pGame->GetCurPlayer();
    if (!cur) return;
    // A player found unable to move is counted out here once; Update then waits for a tap on the
    // notice before going on.
    if (cur->CheckOver())
    {
        ++m_pGame->m_nOverNum;
        m_bPlayerOut = 1;
        Play(SFX_NOMOVE);
        return;
    }
    cur->SetPlayerState(PLAYER_CHOOSE);
    if (IsHuman(cur))
    {
        Play(SFX_YOUR_TURN);
        if (m_pGame->GetBoard()) m_pGame->GetBoard()->m_bZoomLocked = false;
        // The game in progress is kept at the start of each of the human's turns, so that "continue" in
        // the menus has a game to resume after the program stopped.
        CTessimApp* app = App();
        if (GetGamePlayHost().IsSingleGame() && !m_pGame->m_bTutorial && app &&
            (app->m_nPlayType == PLAYTYPE_QUICK || app->m_nPlayType == PLAYTYPE_CAREER))
            m_pGame->SaveGame();
    }
    else if (!GetGamePlayHost().IsSingleGame())
        Play(SFX_OTHERS_TURN);
}

// A press held across a pause is forgotten, so no button stays lit.
void CSingleGSChangePlayer::Pause()
{
    CSingleGameStateBase::Pause();
    m_nPressed = -1;
}

void CSingleGSChangePlayer::Update()
{
    const unsigned int now = Now();
    // m_bBlink flips every 500 ms of match clock and drives the blinking line of the out notice.
    if (now - static_cast<unsigned int>(m_nBlinkTime) > 500u)
    {
        m_bBlink = !m_bBlink;
        m_nBlinkTime = static_cast<int>(now);
    }
    CTessimPlayerBase* cur = m_pGame->GetCurPlayer();
    CTouchpad* pad = Pad();
    // A player who can still move leaves this state in the first Update: state 7 when actions are
    // restricted for a human, otherwise state 1.
    if (!m_bPlayerOut)
    {
        if (m_pGame->IsActionRestrict() && IsHuman(cur))
            m_pGame->SetState(7);
        else
        {
            m_pGame->SetState(1);
            CTessimApp* app = App();
            // The career special wins are checked when a human starts a turn with every other
            // player out.
            if (IsHuman(cur) && m_pGame->m_nOverNum == m_pGame->m_nPlayerNum - 1 && app &&
                app->m_nPlayType == PLAYTYPE_CAREER)
                MarkCareerSpecialWins(cur);
        }
    }
    else if (!m_bShowPrompt)
    {
        if (pad && pad->IsUp(0))
        {
            m_pGame->m_nViewPanel = 0;
            Play(SFX_MENU_CONFIRM);
            // When every player is out, lifting the touch moves the match to state 3.
            if (m_pGame->m_nOverNum >= m_pGame->m_nPlayerNum)
            {
                m_pGame->SetState(3);
                return;
            }
            if (!IsHuman(cur))
                Begin();
            else
            {
                CTessimPlayerBase* mate = m_pGame->GetTeamMate(cur);
                // In two-player mode a human whose team mate still plays just passes on; otherwise
                // the human gets the end-or-continue prompt.
                if (m_pGame->m_eGameMode == GAMEMODE_TWO_PLAYERS && mate && !mate->m_bOver)
                    Begin();
                else
                    m_bShowPrompt = 1;
            }
        }
    }
    else if (pad)
    {
        const SquerePos p = pad->GetPosition(0);
        // A touch on a button lights it; the choice is made only when the touch is lifted inside
        // one.
        if (pad->IsTouched(0))
        {
            if (m_rectEnd.Contains(p.x, p.y))
                m_nPressed = 0;
            else if (m_rectContinue.Contains(p.x, p.y))
                m_nPressed = 1;
        }
        if (pad->IsUp(0))
        {
            if (m_rectEnd.Contains(p.x, p.y))
            {
                m_nChosen = 0;
                // The choice acts after 12 frames of flashing, counted down by Render; a lift
                // outside both buttons chooses nothing.
                m_nCountDown = 12;
            }
            else if (m_rectContinue.Contains(p.x, p.y))
            {
                m_nChosen = 1;
                m_nCountDown = 12;
            }
            m_nPressed = -1;
        }
        if (m_nCountDown == 0)
        {
            SkipToEnd();
            return;
        }
    }
    // The board keeps updating under the notice and the prompt.
    if (CBoard* board = m_pGame->GetBoard()) board->Update();
}

void CSingleGSChangePlayer::SkipToEnd()
{
    // "End" plays out every player still in with SimulatRest before state 3; "continue" calls
    // Begin to hand the turn on; with no choice nothing happens.
    if (m_nChosen == 0)
    {
        for (int i = 0; i < m_pGame->m_nPlayerNum && i < CGamePlayDataBase::kMaxPlayer; ++i)
            if (CTessimPlayerBase* p = m_pGame->m_players[i])
                if (!p->m_bOver) p->SimulatRest();
        m_pGame->SetState(3);
        Play(SFX_MENU_CONFIRM);
    }
    else if (m_nChosen == 1)
    {
        Play(SFX_MENU_CONFIRM);
        Begin();
    }
}

// Sets career special-win flags when a human's result matches one of four cup-type and round
// combinations; m_nSizeRemain[0] and [1] are read for the human and, in one case, the partner.
void CSingleGSChangePlayer::MarkCareerSpecialWins(CTessimPlayerBase* human)
{
    CTessimApp* app = App();
    CCareerMode* career = app ? app->m_pCareer : nullptr;
    if (!career || career->m_nCurCup < 0 || career->m_nCurCup >= CUP_NUM) return;
    const int type = career->m_cups[career->m_nCurCup].m_eType;
    const int round = career->m_nCurRound;
    // Missing or out-of-range seats score 0, so with fewer than four players the checks below read
    // 0 for the empty seats.
    auto score = [&](int i)
    {
        CTessimPlayerBase* p = i >= 0 && i < m_pGame->m_nPlayerNum ? m_pGame->m_players[i] : nullptr;
        return p ? p->m_nScore : 0;
    };
    auto ones = [&](int i)
    {
        CTessimPlayerBase* p = i >= 0 && i < m_pGame->m_nPlayerNum ? m_pGame->m_players[i] : nullptr;
        return p ? p->m_nSizeRemain[0] : 0;
    };
    // Highest score of seats 0 to upTo, never below 0; a test hs == best(n) passes when the human
    // ties the lead.
    auto best = [&](int upTo)
    {
        int b = 0;
        for (int i = 0; i <= upTo; ++i)
            b = std::max(b, score(i));
        return b;
    };
    const int hs = human->m_nScore, h1 = human->m_nSizeRemain[0], h2 = human->m_nSizeRemain[1];
    if (type == 4 && round == 1 && hs == best(3) && h1 == 1 && h2 == 1) career->m_bSpecialWin[0] = 1;
    if (type == 4 && round == 4 && hs == best(1) && h1 == 1) career->m_bSpecialWin[1] = 1;
    if (type == 5 && round == 2)
    {
        // h is the last human seat; the test compares h plus the seat opposite, (h + 2) % 4,
        // against the other two, e.g. for h = 1 seats 1 and 3 against seats 2 and 0.
        int h = -1;
        for (int i = 0; i < m_pGame->m_nPlayerNum && i < CGamePlayDataBase::kMaxPlayer; ++i)
            if (IsHuman(m_pGame->m_players[i])) h = i;
        if (h >= 0 && score(h) + score((h + 2) % 4) > score((h + 1) % 4) + score((h + 3) % 4) &&
            ones((h + 2) % 4) + h1 > 0)
            career->m_bSpecialWin[2] = 1;
    }
    if (type == 5 && round == 3 && hs == best(1) && h1 == 1) career->m_bSpecialWin[3] = 1;
}

void CSingleGSChangePlayer::Render()
{
    m_pGame->DrawGamePlay();
    m_pGame->DrawHint();
    Root* root = Root::Get();
    CFont* font = root ? root->m_pFonts[0] : nullptr;
    IGamePlayHost& host = GetGamePlayHost();
    CTessimPlayerBase* cur = m_pGame->GetCurPlayer();
    // The out notice: a filled band, the colour name and the out text as one page, and a blinking
    // line under it.
    if (m_bPlayerOut && !m_bShowPrompt)
    {
        host.FillRect(0, 130, 320, 260, 128, 128, 0, 0);
        if (font && cur && root)
        {
            unsigned short text[256];
            unsigned short format[6];
            const unsigned short* colour = root->GetString(78 + cur->m_eColor);
            const unsigned short* out = root->GetString(356);
            // Both strings plus the space and the terminator must fit the 256-unit buffer;
            // otherwise only the blinking line shows.
            if (_strlen(colour) + _strlen(out) + 2 < 256)
            {
                _sprintf(text, _ascii(format, "%s %s", 6), colour, out);
                font->InitPage(text, 200);
                font->DrawPage(root->m_pGraphics, text, 160, 160, 1, 0, -1);
            }
            if (m_bBlink) font->DrawString(root->m_pGraphics, root->GetString(357), 160, 215, 1);
        }
    }
    else if (m_bShowPrompt)
    {
        host.PaintSpriteFrame(Root::SPRITE_IN_GAME_RES, 1, 17, 30, 0, 1.0f);
        if (font && root)
        {
            const unsigned short* question = root->GetString(391);
            font->InitPage(question, 260);
            font->DrawPage(root->m_pGraphics, question, 160, 70, 3, 0, -1);
        }
        for (int b = 0; b < 2; ++b)
        {
            // A button is lit while pressed, and the chosen one flashes: over the count-down 12 to
            // 0 it is lit at 12, off at 11 to 9, lit at 8 to 6, three frames each way.
            const bool lit =
                b == m_nPressed || (m_nCountDown > -1 && m_nCountDown % 6 <= 2 && b == m_nChosen);
            host.PaintSpriteFrame(Root::SPRITE_IN_GAME_RES, lit ? 9 : 10, 32, b == 0 ? 110 : 180, 0, 1.0f);
        }
        if (font && root)
        {
            font->DrawString(root->m_pGraphics, root->GetString(115), 160, 140, 3);
            font->DrawString(root->m_pGraphics, root->GetString(116), 160, 210, 3);
        }
    }
    // The count-down ticks once per rendered frame, and Update acts when it reaches 0.
    if (m_nCountDown > -1) --m_nCountDown;
}
