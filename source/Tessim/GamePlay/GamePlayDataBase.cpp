/*
 * The base match data model: it holds up to kMaxPlayer players and owns their pieces in m_pieces,
 * indexed by player and then by piece type. InitPiece creates those pieces, replacing any from an
 * earlier set-up, and the destructor deletes them. From player scores it decides the winner,
 * whether the game is drawn, and the human's result; in team modes, players 0 and 2 form one side
 * and players 1 and 3 the other. It also reads the pause button and the player-panel strip from
 * the host's per-slot touch state, opens menus when pausing, shortens names to fit the status
 * strip, and drives the firework effects through two handles shared by every instance.
 * GetCurPlayer and GetBoard as defined here return null, so anything routed through them does
 * nothing in this class.
 */
#include "GamePlay/GamePlayDataBase.h"
#include "Effect/EffectManager.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include "MenuFactory.h"
#include "Sounds/ITessimSoundManagerInterface.h"

#include <algorithm>
#include <cstdio>

// Effect handles, shared by every instance; -1 means none. DrawFireWork clears a handle once the
// pool has released its effect.
int CGamePlayDataBase::m_nEffectFire = -1;
int CGamePlayDataBase::m_nEffectFlash = -1;

namespace
{
// Values compared with the host's play type. Career mode locks pieces, and the multiplayer setting
// decides the small-board partner in GetPlayerByOffset.
const int kPlayTypeCareer = 1;
const int kPlayTypeMultiplayer = 2;

// A computer's pieces lie small in two rows of the status strip.
const int kCpuRow1X[11] = {10, 39, 68, 97, 126, 155, 184, 219, 242, 271, 300};
// The x positions of the second row, indexed by piece type minus 11.
const int kCpuRow2X[10] = {10, 50, 87, 124, 159, 195, 215, 244, 271, 280};

// A null player never counts as human.
bool IsHuman(const CTessimPlayerBase* p)
{
    return p && p->m_bCpu == 0;
}

// The pixel width that a name and its score together must fit.
const int kShortNameWidth = 108;
const int kSpriteIcons = 26;
const int kThinkingText = 319;

// A null string has length 0.
int TextLength(const unsigned short* s)
{
    int n = 0;
    while (s && s[n])
        ++n;
    return n;
}

// The first n characters of name followed by an ellipsis.
void FormatShortName(unsigned short* out, const unsigned short* name, int n)
{
    // The out buffer must hold n + 4 units: the kept characters, the three dots and the
    // terminator.
    for (int i = 0; i < n; ++i)
        out[i] = name[i];
    for (int i = 0; i < 3; ++i)
        out[n + i] = '.';
    out[n + 3] = 0;
}
} // namespace

// All slots start empty. m_nPlayerNum stays 0 until a match fills it.
CGamePlayDataBase::CGamePlayDataBase()
    : m_pBoard(nullptr), m_eGameMode(GAMEMODE_FOUR_COLORS), m_nPlayerNum(0), m_nCurPlayer(0),
      m_nPieceTimer(0), m_bPaused(false), m_bTutorial(false), m_bTutorialFromStart(false),
      m_nCurTutorial(kFirstTutorial), m_nOverNum(0), m_nFireworkTime(0), m_nViewPanel(0)
{
    for (int i = 0; i < kMaxPlayer; ++i)
    {
        m_startCells[i] = SquerePos(0, 0);
        m_players[i] = nullptr;
        for (int t = 0; t < kPieceTypeNum; ++t)
            m_pieces[i][t] = nullptr;
    }
}

// Frees only the rows UsedPlayerNum covers, which are the only rows InitPiece fills.
CGamePlayDataBase::~CGamePlayDataBase()
{
    for (int i = 0; i < UsedPlayerNum(); ++i)
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            delete m_pieces[i][t];
            m_pieces[i][t] = nullptr;
        }
}

// Clamps the count to 0..kMaxPlayer, so loops never index past the player and piece arrays.
int CGamePlayDataBase::UsedPlayerNum() const
{
    return std::max(0, std::min(m_nPlayerNum, kMaxPlayer));
}

// Unlike Pause(bool), this one neither sets m_bPaused nor opens a menu.
void CGamePlayDataBase::Pause()
{
    CStateMachine::Pause();
}

void CGamePlayDataBase::Resume()
{
    m_bPaused = false;
    CStateMachine::Resume();
    if (CTessimPlayerBase* cur = GetCurPlayer()) cur->Resume();
}

void CGamePlayDataBase::InitMusicBox() {}

// Returns the colour of the first player sitting in the seat, or COLOR_NONE when the seat is
// empty.
int CGamePlayDataBase::GetColorBySeat(int seat)
{
    for (int i = 0; i < UsedPlayerNum(); ++i)
        if (m_players[i] && m_players[i]->m_nSeat == seat) return m_players[i]->m_eColor;
    return COLOR_NONE;
}

void CGamePlayDataBase::NextPlayer() {}

int CGamePlayDataBase::GetTimeDiff()
{
    return GetGamePlayHost().GetTimeDiff();
}

unsigned int CGamePlayDataBase::GetTime()
{
    return GetGamePlayHost().GetCurMTime();
}

CBoard* CGamePlayDataBase::GetBoard()
{
    return nullptr;
}

CTessimPlayerBase* CGamePlayDataBase::GetCurPlayer()
{
    return nullptr;
}

// Returns (-1, -1) when no player holds the colour.
SquerePos CGamePlayDataBase::GetStartPos(E_COLOR color)
{
    if (CTessimPlayerBase* p = GetPlayerByColor(color)) return p->m_startPos;
    return SquerePos(-1, -1);
}

void CGamePlayDataBase::CheckPut(CPiece*) {}

int CGamePlayDataBase::GetCurColor()
{
    return 0;
}

bool CGamePlayDataBase::IsDrawJoints()
{
    return true;
}

void CGamePlayDataBase::StartGame()
{
    GetGamePlayHost().RestartInGameAnimations();
}

void CGamePlayDataBase::SetState(GameState) {}
void CGamePlayDataBase::ReStart() {}

void CGamePlayDataBase::LockTutorialPiece(int n)
{
    if (CTessimPlayerBase* cur = GetCurPlayer()) cur->LockTutorialPiece(n);
}

void CGamePlayDataBase::AddMessage(int type, int value, int delay, int duration, int x, int y, void* data)
{
    GetGamePlayHost().AddMessage(type, value, delay, duration, x, y, data);
}

bool CGamePlayDataBase::MustRender()
{
    return true;
}

void CGamePlayDataBase::SaveGame() {}
void CGamePlayDataBase::LoadGame() {}
void CGamePlayDataBase::DeleteGameData() {}

void CGamePlayDataBase::SetCurTutorial(Tutorial step)
{
    m_nCurTutorial = step;
}

int CGamePlayDataBase::GetBoardCurSeat() const
{
    // Returns -1 for an out-of-range index or an empty slot.
    if (m_nCurPlayer < 0 || m_nCurPlayer >= UsedPlayerNum() || !m_players[m_nCurPlayer]) return -1;
    return m_players[m_nCurPlayer]->m_nSeat;
}

CTessimPlayerBase* CGamePlayDataBase::GetPlayerByColor(int color)
{
    for (int i = 0; i < UsedPlayerNum(); ++i)
        if (m_players[i] && m_players[i]->m_eColor == color) return m_players[i];
    return nullptr;
}

E_COLOR CGamePlayDataBase::GetTeamMateColor(E_COLOR color)
{
    return CBoard::GetTeamMateColor(color);
}

CTessimPlayerBase* CGamePlayDataBase::GetTeamMate(CTessimPlayerBase* player)
{
    if (!player) return nullptr;
    const E_COLOR mate = GetTeamMateColor(player->m_eColor);
    return mate == COLOR_NONE ? nullptr : GetPlayerByColor(mate);
}

// Finds the player whose colour lies a given offset from a colour. Off the small board, colours
// wrap modulo 4: colour 3 with offset 2 gives 1, and colour 0 with offset -1 gives 3.
CTessimPlayerBase* CGamePlayDataBase::GetPlayerByOffset(int color, int offset)
{
    int wanted;
    // On the small board any non-zero offset gives the single opponent, whatever the offset's size
    // or sign.
    if (m_eGameMode != GAMEMODE_SMALL_BOARD)
    {
        wanted = color + offset;
        if (wanted < 0)
            wanted += 4;
        else if (wanted >= 4)
            wanted %= 4;
    }
    else if (offset == 0)
        wanted = color;
    else if (GetGamePlayHost().GetModeSettingGameMode(kPlayTypeMultiplayer) == GAMEMODE_SMALL_BOARD)
        wanted = color == COLOR_PURPLE ? COLOR_ORANGE : color == COLOR_ORANGE ? COLOR_PURPLE : COLOR_NONE;
    else
    {
        static const int kOther[6] = {3, 0, 1, 2, 5, 4};
        wanted = (color >= 0 && color < 6) ? kOther[color] : COLOR_NONE;
    }
    return GetPlayerByColor(wanted);
}

// True only in a tutorial while seat 3 is to move.
bool CGamePlayDataBase::IsActionRestrict()
{
    if (!m_bTutorial) return false;
    CTessimPlayerBase* cur = GetCurPlayer();
    return cur && cur->m_nSeat == 3;
}

// A slot that is out of range or empty adds nothing.
int CGamePlayDataBase::SideScore(int a, int b) const
{
    int s = 0;
    if (a < UsedPlayerNum() && m_players[a]) s += m_players[a]->m_nScore;
    if (b < UsedPlayerNum() && m_players[b]) s += m_players[b]->m_nScore;
    return s;
}

// With four players in the two-player or team mode, the higher side wins. The winner returned is
// that side's first human, or its first member if the side has no human.
CTessimPlayerBase* CGamePlayDataBase::GetCampion()
{
    const int n = UsedPlayerNum();
    if (n == 0) return nullptr;
    if ((m_eGameMode == GAMEMODE_TWO_PLAYERS || m_eGameMode == GAMEMODE_TEAMS) && n == kMaxPlayer)
    {
        CTessimPlayerBase** p = m_players;
        const int sideA = SideScore(0, 2);
        const int sideB = SideScore(1, 3);
        if (sideA > sideB) return IsHuman(p[0]) ? p[0] : IsHuman(p[2]) ? p[2] : p[0];
        if (sideB > sideA) return IsHuman(p[1]) ? p[1] : IsHuman(p[3]) ? p[3] : p[1];
        // On a tie between sides, the first human in the order 0, 2, 1, 3 wins; with no human,
        // player 1 is returned.
        for (int i : {0, 2, 1, 3})
            if (IsHuman(p[i])) return p[i];
        return p[1];
    }
    // Otherwise the top score wins, and on a tie a later human displaces the current best.
    // Example: scores 50 (computer) and 50 (human) return player 1.
    CTessimPlayerBase* best = m_players[0];
    for (int i = 1; i < n; ++i)
    {
        CTessimPlayerBase* p = m_players[i];
        if (!p) continue;
        if (!best || p->m_nScore > best->m_nScore || (p->m_nScore == best->m_nScore && IsHuman(p))) best = p;
    }
    return best;
}

bool CGamePlayDataBase::IsDrawGame()
{
    if ((m_eGameMode == GAMEMODE_TWO_PLAYERS || m_eGameMode == GAMEMODE_TEAMS) &&
        UsedPlayerNum() == kMaxPlayer)
        return SideScore(0, 2) == SideScore(1, 3);
    // Counts how many players tie with the running top score. Example: scores 30, 50, 50, 10 end
    // with top 50 and one tie, which is a draw. With every score 0, each player counts as a tie.
    int top = 0, ties = 0;
    for (int i = 0; i < UsedPlayerNum(); ++i)
    {
        if (!m_players[i]) continue;
        const int s = m_players[i]->m_nScore;
        if (s > top)
        {
            top = s;
            ties = 0;
        }
        else if (s == top)
            ++ties;
    }
    return ties > 0;
}

// Returns the first human's score, or -1 when there is no human.
int CGamePlayDataBase::GetHumanScore()
{
    const int n = UsedPlayerNum();
    for (int i = 0; i < n; ++i)
    {
        CTessimPlayerBase* p = m_players[i];
        if (!IsHuman(p)) continue;
        if (m_eGameMode == GAMEMODE_TWO_PLAYERS)
        {
            // In the two-player mode the human's score is averaged with the player two slots on,
            // truncated. Example: 40 and 31 give 35.
            CTessimPlayerBase* other = m_players[(i + 2) % n];
            return (p->m_nScore + (other ? other->m_nScore : 0)) / 2;
        }
        return p->m_nScore;
    }
    return -1;
}

void CGamePlayDataBase::InitPiece()
{
    // Career mode locks some of the human's pieces, as decided in LockPieceForCareer.
    const bool career = GetGamePlayHost().GetPlayType() == kPlayTypeCareer;
    for (int i = 0; i < UsedPlayerNum(); ++i)
    {
        CTessimPlayerBase* p = m_players[i];
        if (!p) continue;
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            // A second set-up replaces the pieces of the first.
            delete m_pieces[i][t];
            m_pieces[i][t] = nullptr;
        }
        // Every piece created is stored in m_pieces, which owns it, before the player gets it.
        auto makePiece = [this, i, p](int type)
        {
            CPiece* piece = new CPiece(p);
            piece->SetColor(p->m_eColor);
            piece->SetType(type);
            piece->SetState(CPiece::PIECE_FREE);
            m_pieces[i][type] = piece;
            return piece;
        };
        if (IsHuman(p))
        {
            // The human's tray starts in tray order, and its slot order is tray order.
            for (int j = 0; j < kPieceTypeNum; ++j)
            {
                // The human's slot j holds the type listed in position j of k_piecetype_arry, so
                // its slot index and its type can differ.
                const int t = k_piecetype_arry[j];
                CPiece* piece = makePiece(t);
                if (career) LockPieceForCareer(i, t);
                p->SetPiece(piece, j);
                piece->SetTrayPos(k_piecet_pos[j].x, k_piecet_pos[j].y);
            }
        }
        else
        {
            // A computer's slot index equals the piece type.
            for (int t = 0; t < kPieceTypeNum; ++t)
                p->SetPiece(makePiece(t), t);
            for (int t = 0; t < kPieceTypeNum; ++t)
            {
                CPiece* piece = m_pieces[i][t];
                // Types 0..10 lie in the first row at y 355, and the later types lie in the second
                // row.
                if (t <= 10)
                    piece->SetTrayPos(kCpuRow1X[t], 355);
                else
                {
                    const int top = t == CTessimPlayerBase::kSingleSquareType ? 422 : 445;
                    // Subtracting the height lines up the pieces' bottoms. Example: a piece two
                    // cells tall in the second row starts at 445 - 20 = 425.
                    piece->SetTrayPos(kCpuRow2X[t - 11], top - 10 * piece->GetHeight());
                }
            }
        }
    }
}

// Out-of-range indices and missing players or pieces are ignored.
void CGamePlayDataBase::LockPieceForCareer(int player, int type)
{
    if (player < 0 || player >= UsedPlayerNum() || type < 0 || type >= kPieceTypeNum) return;
    CTessimPlayerBase* p = m_players[player];
    CPiece* piece = m_pieces[player][type];
    if (!p || !piece) return;
    IGamePlayHost& host = GetGamePlayHost();
    const int cup = host.GetCareerCup();
    const int round = host.GetCareerRound();
    const int size = piece->GetSquNum();
    bool locked = false;
    // Cup 4 round 1 locks the pieces of one and two squares. Cup 4 round 4 and cup 5 round 3 lock
    // only the single square.
    if (cup == 4 && round == 1)
        locked = size == 1 || size == 2;
    else if ((cup == 4 && round == 4) || (cup == 5 && round == 3))
        locked = size == 1;
    if (!locked) return;
    // The size counters stay: such a player never earns the all-pieces bonus by a normal placement.
    piece->SetState(CPiece::PIECE_PLACED);
    p->m_bPlaceable[type] = false;
}

void CGamePlayDataBase::Pause(bool bCheat)
{
    // The flag makes a second call do nothing, so a pause never opens its menu twice. Resume
    // clears the flag.
    if (m_bPaused) return;
    m_bPaused = true;
    CStateMachine::Pause();
    if (CTessimPlayerBase* cur = GetCurPlayer()) cur->Pause();
    IGamePlayHost& host = GetGamePlayHost();
    CMenuFactory* menus = host.GetMenuFactory();
    // In a tutorial, pausing asks whether to leave it, and does not open the in-game menu.
    if (m_bTutorial)
    {
        if (menus)
        {
            menus->m_nConfirmType = CONFIRM_LEAVE_TUTORIAL;
            menus->DoChangeMenu(MenuConfirm, 0);
        }
        return;
    }
    // An open music box gets no menu, though the match stays paused.
    if (host.IsMusicBoxOpen()) return;
    if (menus) menus->DoChangeMenu(bCheat ? MenuCheat : MenuInGameMenu, 0);
}

// Tracks, per touch slot (at most 32), whether the touch began on the pause button. Such a touch
// is taken from other handlers until it lifts, and pausing needs a tap that lifts on the button.
bool CGamePlayDataBase::CheckPauseButton()
{
    IGamePlayHost& host = GetGamePlayHost();
    for (int slot = 0; slot < host.GetTouchCount() && slot < 32; ++slot)
    {
        const unsigned int bit = 1u << slot;
        const bool up = host.IsTouchUp(slot);
        // A slot that is neither down nor lifting has no touch, so its ownership bit is cleared.
        if (!up && !host.IsTouchDown(slot))
        {
            m_nPauseTouches &= ~bit;
            continue;
        }
        const SquerePos pos = host.GetTouchPosition(slot);
        // The button covers a 29 x 29 square in the bottom-left corner, both edges included.
        const bool onButton = pos.x >= 4 && pos.x <= 32 && pos.y >= 451 && pos.y <= 479;
        // The button lies on the tray and on the control plate's cancel button: a touch that begins on it
        // is the button's until it lifts, so that a press held on it lifts no tray piece.
        if (host.IsTouchClicked(slot))
            m_nPauseTouches = onButton ? m_nPauseTouches | bit : m_nPauseTouches & ~bit;
        const bool hit = up && onButton && host.IsTouchTap();
        // Taking the touch keeps the tray and the control plate from acting on it too.
        if (m_nPauseTouches & bit) host.TakeTouch(slot);
        // The bit is cleared after the take, so the lifting frame is still taken.
        if (up) m_nPauseTouches &= ~bit;
        if (!hit) continue;
        host.HideMusicBoxMiniLabel();
        host.PauseGame();
        if (ITessimSoundManagerInterface* sound = host.GetSoundManager())
            sound->PlaySoundEffect(sfx_IGM_open, 1.0f, false);
        host.IndicatorHide();
        return true;
    }
    return false;
}

// Chooses which player's panel the strip shows when a touch lifts in its band. The first box picks
// panel 0, and the remaining 160 pixels are split among the other players.
bool CGamePlayDataBase::CheckChoosePanel()
{
    // The choice is frozen while a piece is chosen.
    if (GetCurPiece()) return false;
    // With a single player there are no other boxes (and no width to divide the strip by).
    const int w = m_nPlayerNum > 1 ? 160 / (m_nPlayerNum - 1) : 0;
    IGamePlayHost& host = GetGamePlayHost();
    for (int slot = 0; slot < host.GetTouchCount(); ++slot)
    {
        if (!host.IsTouchUp(slot)) continue;
        const SquerePos pos = host.GetTouchPosition(slot);
        // Only touches within the strip's band of y 306..354 count.
        if (pos.y < 306 || pos.y > 354) continue;
        if (pos.x >= 6 && pos.x <= 162)
        {
            m_nViewPanel = 0;
            return true;
        }
        // Boundaries are exclusive. Example: 4 players give w 53; x 200 lies between 163 and 216
        // and picks panel 1, while x 216 picks nothing.
        for (int k = 1; k <= m_nPlayerNum - 1 && w > 0; ++k)
            if (163 + (k - 1) * w < pos.x && pos.x < 163 + k * w)
            {
                m_nViewPanel = k;
                return true;
            }
    }
    return false;
}

// Cuts the name, with an ellipsis, until the name and the score's width together fit
// kShortNameWidth. The score is measured but is not written to out.
void CGamePlayDataBase::GetPlayerShortName(CFont* font, unsigned short* out, const unsigned short* name,
                                           int score)
{
    if (!out) return;
    IGamePlayHost& host = GetGamePlayHost();
    // The digits are widened character by character, terminator included, because snprintf returns
    // the length without it.
    unsigned short number[16];
    {
        char digits[16];
        const int len = std::snprintf(digits, sizeof(digits), "%d", score);
        for (int i = 0; i <= len; ++i)
            number[i] = static_cast<unsigned char>(digits[i]);
    }
    // The whole name is copied first, so a name that already fits comes back unchanged.
    const int len = TextLength(name);
    for (int i = 0; i <= len; ++i)
        out[i] = name ? name[i] : 0;
    const int w2 = host.GetTextWidth(font, number);
    int w1 = host.GetTextWidth(font, out);
    // An ellipsis is three characters longer than the one it replaces, so the cut name never needs more
    // room than the name itself plus three.
    for (int n = len - 1; w1 + w2 > kShortNameWidth && n >= 0; --n)
    {
        // Each pass keeps one character fewer. If nothing fits, the last result is the ellipsis
        // alone.
        FormatShortName(out, name, n);
        w1 = host.GetTextWidth(font, out);
    }
}

void CGamePlayDataBase::DrawHint()
{
    CTessimPlayerBase* cur = GetCurPlayer();
    // Drawn only while the player to move has m_bCpu equal to 1 and has not finished.
    if (!cur || cur->m_bCpu != 1 || cur->m_bOver) return;
    IGamePlayHost& host = GetGamePlayHost();
    host.FillRect(0, 350, 320, 460, 128, 128, 0, 0);
    unsigned short text[256];
    int n = 0;
    // The name is limited to 200 units and the whole text to 255, so the terminator always fits
    // the 256-unit buffer.
    for (const unsigned short* s = cur->m_pName; s && *s && n < 200; ++s)
        text[n++] = *s;
    text[n++] = ' ';
    for (const unsigned short* s = host.GetString(kThinkingText); s && *s && n < 255; ++s)
        text[n++] = *s;
    text[n] = 0;
    const int kAnchorCentreX = 1;
    // Wrapped to a width of 200 around the point (160, 390).
    host.DrawTextWrapped(host.GetFont(0), text, 200, 160, 390, kAnchorCentreX);
    host.PaintSpriteFrame(kSpriteIcons, cur->m_nIcon, 0, 304, 0, 1.0f);
}

void CGamePlayDataBase::InitFireWork()
{
    // Ending first destroys any effects still held, so a second set-up does not leave them
    // running.
    EndFireWork();
    EffectManager* effects = GetGamePlayHost().GetEffectManager();
    if (!effects) return;
    m_nEffectFlash = effects->CreateEffectInstance("2.beff");
    m_nEffectFire = effects->CreateEffectInstance("1.beff");
    // Only the fire is marked to be released by the pool when it finishes. The flash stays until
    // EndFireWork.
    if (m_nEffectFire >= 0)
        if (EffectImpl* fire = effects->GetEffect(m_nEffectFire))
        {
            fire->m_releaseWhenFinished = true;
            fire->SetScale(10.0f, 10.0f, 1.0f);
            fire->SetPosition(-20.0f, -15.0f, 0.0f);
        }
    if (m_nEffectFlash >= 0)
        if (EffectImpl* flash = effects->GetEffect(m_nEffectFlash))
        {
            flash->SetScale(10.0f, 10.0f, 1.0f);
            flash->SetPosition(0.0f, 5.0f, 0.0f);
        }
}

void CGamePlayDataBase::DrawFireWork()
{
    if (EffectManager* effects = GetGamePlayHost().GetEffectManager())
    {
        effects->Update(static_cast<unsigned int>(GetTimeDiff()));
        // The pool frees a finished effect that is marked for release; its slot may be handed to the
        // next effect, so the handle must not outlive it.
        if (m_nEffectFire >= 0 && !effects->GetEffect(m_nEffectFire)) m_nEffectFire = -1;
        // The same check for the flash handle.
        if (m_nEffectFlash >= 0 && !effects->GetEffect(m_nEffectFlash)) m_nEffectFlash = -1;
    }
    // m_nFireworkTime advances even when there is no effect manager.
    m_nFireworkTime += GetTimeDiff();
}

void CGamePlayDataBase::EndFireWork()
{
    EffectManager* effects = GetGamePlayHost().GetEffectManager();
    if (m_nEffectFire >= 0 && effects) effects->DestoryEffectInstance(m_nEffectFire);
    if (m_nEffectFlash >= 0 && effects) effects->DestoryEffectInstance(m_nEffectFlash);
    // Both handles are reset even without an effect manager, so later calls never reuse them.
    m_nEffectFire = -1;
    m_nEffectFlash = -1;
}
