/*
 * Runs a local player's turn, human or computer, as a state machine driven by Update once per
 * frame: choose a piece, fly it from the tray to the board, confirm it (human only), request the
 * put, lay it, then after a delay score it and pass the turn. A human picks from the tray by tap
 * or long press (CheckChoosePiece, UpdateHumanChoose) and confirms with input entries
 * (UpdateConfirm). A computer takes the opening table on its first move and its strategy
 * afterwards (AIChoosePiece, TakeChosenPiece). Either path asks the game through CheckPut, lays
 * the piece in ExecPut or UpdateCpuPutRequested, and goes through RecoverRefusedPlacement when the
 * board refuses. The shared state that carries a move across frames is m_pCurPiece, m_nStateTime,
 * m_nDelay and m_bLaid.
 */
#include "GamePlay/TessimPlayer.h"
#include "Common/GameMath.h"
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/LocalPlayerServices.h"
#include "GamePlay/Panel.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimStrategy.h"
#include "Input.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "ostrel/os/Printer.h"

#include <cstdio>

namespace
{
// Compared with the host's play type: only career play earns achievements and can lock a partner's
// single square.
const int kPlayTypeCareer = 1;
const int kSingleSquare = CTessimPlayerBase::kSingleSquareType;

// Sound effects of the game's table.
enum
{
    SFX_ACHIEVEMENT = 1,
    SFX_CHOOSE_PIECE = 5,
    SFX_FINAL_PIECE = 10,
    SFX_PIECE_BACK = 22,
    SFX_PIECE_CANT_BE_LAID = 23,
    SFX_PIECE_LAID = 25,
    SFX_ROTATE_PIECE = 30,
};

// Message centre notices.
enum
{
    MSG_BLOCK = 0,
    MSG_GREAT_BLOCK = 1,
    MSG_FREED = 2,
    MSG_FREED_AND_BLOCK = 3,
    MSG_ACHIEVEMENT = 4,
    MSG_NOTICE = 5,
};

const int kTapMs = 300;       // a release within this of the first touch is a tap
const int kTapSlack = 9;      // pixels the finger may move during a tap
const int kLongPressMs = 200; // a touch held this long takes the piece up
// Length of the flight from tray to target. FlightStep interpolates over t from 0 to this value.
const int kFlightMs = 400;
// Interval at which a flying piece steps to its next variant.
const int kSpinMs = 100;
// ExecPut sets this wait after laying a piece. UpdateHumanPut finishes the turn only when the wait
// has run out.
const int kHumanDelayMs = 1000;
// UpdateCpuPutRequested sets this wait. UpdateCpuPut finishes the turn only when it has run out.
const int kCpuRelayDelayMs = 500;
// With more pieces remaining than this and outside the tutorial, a human's flight aims at the
// QuickChooseJoint choice instead of a fixed cell.
const int kQuickChooseRemain = 18; // more than this many remaining: the first three moves
// Tray plate placement animation by colour.
const int kPlateAnim[kColorNum] = {25, 26, 27, 24, 29, 28};

// The openings come from the game's generator, as the match's other picks do, so that a seed replays them.
int DefaultRandom(int lo, int hi)
{
    // AIChoosePiece clamps the row it draws, so a range that includes hi or not does not push it
    // off the table.
    return Math::Rand(lo, hi, 0);
}

// AIChoosePiece draws the opening row through this pointer. SetRandomSource replaces it.
CTessimPlayer::RandomSource g_random = DefaultRandom;

// The host's millisecond clock as an unsigned value, so that differences such as now minus a
// stored time wrap modulo 2^32 instead of going negative.
unsigned int NowMs()
{
    return GetGamePlayHost().GetCurMTime();
}

// True only when a logger exists and its level lets information messages through. SetPlayerState
// formats its log line only in that case.
bool Trace()
{
    return ostrel::os::Printer::Logger && ostrel::os::Printer::getLogLevel() <= ostrel::ELL_INFORMATION;
}
} // namespace

// Five opening rows of twelve ints, each row four groups of three. AIChoosePiece picks a group by
// seat and reads it as piece type, variant and the joint index passed to CanPut and
// GetJointOff_X/Y.
const int CTessimPlayer::PIECE_FOR_FIRST_STEP[5][12] = {
    {2, 1, 3, 2, 7, 3, 2, 6, 1, 2, 2, 1},     {11, 3, 1, 11, 2, 2, 11, 1, 1, 11, 2, 1},
    {12, 0, 4, 12, 1, 1, 12, 3, 4, 12, 2, 1}, {13, 2, 1, 13, 1, 1, 13, 0, 1, 13, 3, 3},
    {14, 4, 1, 14, 5, 1, 14, 6, 1, 14, 7, 1},
};

void CTessimPlayer::SetRandomSource(RandomSource source)
{
    // A null source brings back the default, so g_random is not left null by this setter.
    g_random = source ? source : DefaultRandom;
}

// ---------------------------------------------------------------------------------------------------------
// Achievements.

void HandleAchievementAndSendMsg(ACHIEVEMENTS_TYPE id)
{
    // Awards achievement id once. An id out of range or already held changes no flag but still
    // reaches the summary check. A first award queues the achievement message for 3500 ms, plays
    // its sound and notifies the trophy service.
    ILocalPlayerServices& services = GetLocalPlayerServices();
    AchievementRecord* record = services.GetAchievements();
    // Without a record nothing is awarded or saved.
    if (!record) return;
    IGamePlayHost& host = GetGamePlayHost();
    bool changed = false;
    if (id >= 0 && id < AchievementRecord::kCount && !record->flags[id])
    {
        record->flags[id] = true;
        changed = true;
        host.AddMessage(MSG_ACHIEVEMENT, id, 0, 3500, 0, 0, nullptr);
        if (ITessimSoundManagerInterface* sound = host.GetSoundManager())
            sound->PlaySoundEffect(SFX_ACHIEVEMENT, 1.0f, false);
        services.NotifyTrophy(id);
    }
    // Counts held flags after any award above, so the award that completes a tier triggers that
    // tier's notice.
    int held = 0;
    for (bool f : record->flags)
        held += f ? 1 : 0;
    bool summary = true;
    // Tiers are checked from the highest down, and only the first tier not yet marked fires,
    // giving at most one notice per call. All flags held marks all three tiers. More than 22 held
    // marks 23 and 9. More than 8 held marks 9. For example, the 9th flag sets summary9 and queues
    // the notice.
    if (held == AchievementRecord::kCount && !record->summary36)
        record->summary36 = record->summary23 = record->summary9 = true;
    else if (held > 22 && !record->summary23)
        record->summary23 = record->summary9 = true;
    else if (held > 8 && !record->summary9)
        record->summary9 = true;
    else
        summary = false;
    if (summary)
    {
        changed = true;
        host.AddMessage(MSG_NOTICE, 293, 3500, 2000, 0, 0, nullptr);
    }
    // Saves once, and only when a flag or tier changed.
    if (changed) services.SaveAchievements();
}

// ---------------------------------------------------------------------------------------------------------
// Construction.

CTessimPlayer::CTessimPlayer(CGamePlayDataBase* game)
    : CTessimPlayerBase(game), m_nTapSlot(-1), m_nChosenSlot(-1), m_bChosen(false), m_bFirstMove(true),
      m_nChosenVariant(0), m_nChosenX(0), m_nChosenY(0), m_nDelay(0), m_nTapTime(0), m_nSpinTime(0),
      m_nTouchX(0), m_nTouchY(0), m_pStrategy(nullptr), m_bLaid(false), m_bBlock3(false)
{
    // The panel is owned here and deleted in the destructor.
    m_pPanel = new CPanel(this);
    // Starting counts for the five entries of m_nSizeRemain, 21 in total. InGameCheckAchievements
    // reads them to judge the order in which sizes were laid.
    static const int kStart[5] = {1, 1, 2, 5, 12};
    for (int i = 0; i < 5; ++i)
        m_nSizeRemain[i] = kStart[i];
}

CTessimPlayer::CTessimPlayer(CGamePlayDataBase* game, CTessimPlayerBase* source)
    : CTessimPlayerBase(game, source), m_nTapSlot(-1), m_nChosenSlot(-1), m_bChosen(false),
      m_bFirstMove(true), m_nChosenVariant(0), m_nChosenX(0), m_nChosenY(0), m_nDelay(0), m_nTapTime(0),
      m_nSpinTime(0), m_nTouchX(0), m_nTouchY(0), m_pStrategy(nullptr), m_bLaid(false), m_bBlock3(false)
{
    m_pPanel = new CPanel(this);
    // A copy counts as making its first move only if it still holds every piece type.
    m_bFirstMove = m_nRemain == kPieceTypeNum;
    // The copy plays at the level its source played.
    InitAI(source ? source->m_eLevel : LEVEL_EASY);
    // The call resolves to this class's override, so a copy made in PLAYER_CHOOSE starts its
    // strategy thinking or sets the chooser input right away.
    SetPlayerState(source ? source->m_ePlayerState : PLAYER_WAIT);
}

CTessimPlayer::~CTessimPlayer()
{
    // The strategy is also owned, and InitAI replaces it.
    delete m_pPanel;
    m_pPanel = nullptr;
    delete m_pStrategy;
}

void CTessimPlayer::InitStartPos()
{
    // Without a board, the maximum board size stands in for the width when picking corners.
    CBoard* board = GetBoard();
    const int n = board ? board->GetWidth() : kBoardMaxSize;
    // On the small board, seat 3 starts at (4,9) and every other seat at (9,4).
    if (m_pGame && m_pGame->m_eGameMode == GAMEMODE_SMALL_BOARD)
    {
        m_startPos = m_nSeat == 3 ? SquerePos(4, 9) : SquerePos(9, 4);
        return;
    }
    // Each seat starts in a corner. For a width n of 20: seat 0 at (0,0), seat 1 at (19,0), seat 2
    // at (19,19), and any other seat at (0,19).
    switch (m_nSeat)
    {
    case 0:
        m_startPos = SquerePos(0, 0);
        break;
    case 1:
        m_startPos = SquerePos(n - 1, 0);
        break;
    case 2:
        m_startPos = SquerePos(n - 1, n - 1);
        break;
    default:
        m_startPos = SquerePos(0, n - 1);
        break;
    }
}

void CTessimPlayer::InitAI(GameLevel level)
{
    // The level is recorded before the strategy is built, so a level outside the three cases
    // leaves m_pStrategy null with the level still stored.
    m_eLevel = level;
    delete m_pStrategy;
    m_pStrategy = nullptr;
    switch (level)
    {
    case LEVEL_EASY:
        m_pStrategy = new CTessimEasyStrategy(this);
        break;
    case LEVEL_MEDIUM:
        m_pStrategy = new CTessimMediumStrategy(this);
        break;
    case LEVEL_HARD:
        m_pStrategy = new CTessimQuickStrategy(this);
        break;
    default:
        break;
    }
}

bool CTessimPlayer::InTutorial() const
{
    return m_pGame && m_pGame->m_bTutorial;
}

bool CTessimPlayer::IsPaused() const
{
    return m_pGame && m_pGame->m_bPaused;
}

void CTessimPlayer::PlaySound(int id, float volume)
{
    if (ITessimSoundManagerInterface* sound = GetGamePlayHost().GetSoundManager())
        sound->PlaySoundEffect(id, volume, false);
}

void CTessimPlayer::SetPlayerState(PlayerState s)
{
    // The base records the state first. After that, entering PLAYER_CHOOSE starts the computer's
    // strategy thinking, or switches a human's input to the chooser unless the game is paused.
    CTessimPlayerBase::SetPlayerState(s);
    if (s == PLAYER_CHOOSE)
    {
        if (m_bCpu)
        {
            if (m_pStrategy) m_pStrategy->StartThink();
        }
        else if (!IsPaused())
        {
            if (CInput* input = GetLocalPlayerServices().GetInput())
                input->SetInputState(CInput::STATE_CHOOSER);
        }
    }
    if (Trace())
    {
        // snprintf truncates the line to the 48-byte buffer and does not overrun it.
        char line[48];
        std::snprintf(line, sizeof(line), "%d set player state: %d\n", static_cast<int>(m_eColor),
                      static_cast<int>(s));
        ostrel::os::Printer::log(line, ostrel::ELL_INFORMATION);
    }
}

void CTessimPlayer::Resume()
{
    CTessimPlayerBase::Resume();
    // A human that is confirming on its own turn gets the transform input back. Other states keep
    // whatever input the base resume left.
    if (m_ePlayerState == PLAYER_CONFIRM && m_pGame && m_pGame->GetCurPlayer() == this && m_bCpu == 0)
        if (CInput* input = GetLocalPlayerServices().GetInput())
            input->SetInputState(CInput::STATE_TRANSFORM);
}

bool CTessimPlayer::IsHumanOperate()
{
    // A human counts as operating except while the tray panel is being dragged.
    return m_bCpu == 0 && !(m_pPanel && m_pPanel->m_nState == CPanel::STATE_DRAG);
}

void CTessimPlayer::SimulatRest()
{
    ScoreRestWithoutBonus();
}

bool CTessimPlayer::Load(PlayerSave* in)
{
    // m_bFirstMove travels in the save record together with the base data, so a reloaded computer
    // still plays its opening only if it had not moved yet.
    return LoadRecord(in, &m_bFirstMove);
}

void CTessimPlayer::Save(PlayerSave* out)
{
    SaveRecord(out, m_bFirstMove);
}

// ---------------------------------------------------------------------------------------------------------
// Tray touch.

void CTessimPlayer::GetTouchRect(const CPiece* piece, bool exact, int rect[4])
{
    // rect holds x, y, width and height. A computer's tray is drawn smaller than a human's, so its
    // rectangle is built from 10-pixel cells.
    const int w = piece->GetWidth();
    const int h = piece->GetHeight();
    const bool cpu = piece->GetOwner() && piece->GetOwner()->m_bCpu != 0;
    const bool single = piece->GetType() == kSingleSquare;
    if (cpu)
    {
        rect[2] = single ? 16 : 10 * w + 6;
        rect[3] = single ? 20 : 10 * (h + 1);
    }
    else
    {
        rect[2] = 60;
        // A human's height is 14 px per row plus one row, but at least 50. For example, height 3
        // gives 56 and height 2 gives 42, raised to 50.
        rect[3] = single ? 50 : (14 * (h + 1) > 49 ? 14 * (h + 1) : 50);
    }
    // The loose, non-exact rectangle of a human piece starts 20 px further right.
    rect[0] = piece->m_nTrayX + (!exact && !cpu ? 20 : 0);
    // The top edge sits half a small square above the tray y.
    rect[1] = piece->m_nTrayY - BOARD_SQUARE_WIDTH_SMALL / 2;
}

bool CTessimPlayer::IsChoose(const CPiece* piece, int x, int y, bool exact)
{
    if (!piece) return false;
    int r[4];
    GetTouchRect(piece, exact, r);
    // Bounds are inclusive on all four sides.
    return x >= r[0] && x <= r[0] + r[2] && y >= r[1] && y <= r[1] + r[3];
}

CPiece* CTessimPlayer::CheckPiece(int x, int y, bool flag)
{
    // Returns the first remaining slot whose rectangle holds the point, whatever that piece's
    // state.
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        if (m_pieces[i] && IsChoose(m_pieces[i], x, y, flag)) return m_pieces[i];
    return nullptr;
}

CPiece* CTessimPlayer::CheckChoosePiece(int x, int y)
{
    // The caller has already subtracted this scroll offset from x, so the first checks below bound
    // the raw touch x to 25..615 and y to 350 or more.
    const int s = m_pPanel ? static_cast<int>(m_pPanel->m_fOffset) : 0;
    if (x < 10 - s || x > 615 - s || x + s < 25 || y < 350) return nullptr;
    const unsigned int now = NowMs();
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
    {
        CPiece* p = m_pieces[i];
        if (!p || p->GetState() != CPiece::PIECE_FREE || !p->m_bVisible || !IsChoose(p, x, y, true)) continue;
        // A first touch on a slot only records the slot and the time. The piece is taken on a
        // later call while the same slot is still held.
        if (i != m_nTapSlot)
        {
            m_nTapSlot = i;
            m_nTapTime = static_cast<int>(now);
            return nullptr;
        }
        // Long press. For example, a touch begun at 1000 ms still takes nothing at 1150 and takes
        // the piece at 1200.
        if (now - static_cast<unsigned int>(m_nTapTime) >= static_cast<unsigned int>(kLongPressMs))
        {
            CPiece* prev = m_pCurPiece;
            // The previous current piece goes back to the tray unless it was already placed.
            if (prev && prev->GetState() != CPiece::PIECE_PLACED) prev->SetState(CPiece::PIECE_FREE);
            // When another piece was current, the new one's m_bHandOver is cleared.
            if (prev) p->m_bHandOver = false;
            m_pCurPiece = p;
            // Clearing the slot makes the next touch start its timing again.
            m_nTapSlot = -1;
            PlaySound(SFX_CHOOSE_PIECE, 1.0f);
            return p;
        }
    }
    return nullptr;
}

void CTessimPlayer::PieceBack(CPiece* piece)
{
    if (piece) piece->SetState(CPiece::PIECE_FREE);
    m_pCurPiece = nullptr;
    m_nTapSlot = -1;
}

// ---------------------------------------------------------------------------------------------------------
// Placement choices.

void CTessimPlayer::QuickChooseJoint(CPiece* piece)
{
    CBoard* board = GetBoard();
    if (!piece || !board) return;
    // Picks one of the board's joints for this colour by a seat-dependent order. Seat 0 prefers
    // the largest y, then the largest x. Seat 1 prefers the largest y, then the smallest x. Seat 2
    // prefers the smallest y, then the smallest x. Other seats prefer the smallest y, then the
    // largest x.
    const int n = board->GetJointNum(m_eColor);
    int best = -1;
    SquerePos bp(0, 0);
    for (int j = 0; j < n; ++j)
    {
        const SquerePos c = board->GetJointPos(j, m_eColor);
        bool better = best < 0;
        if (!better) switch (m_nSeat)
            {
            case 0:
                better = c.y > bp.y || (c.y == bp.y && c.x > bp.x);
                break;
            case 1:
                better = c.y > bp.y || (c.y == bp.y && c.x < bp.x);
                break;
            case 2:
                better = c.y < bp.y || (c.y == bp.y && c.x < bp.x);
                break;
            default:
                better = c.y < bp.y || (c.y == bp.y && c.x > bp.x);
                break;
            }
        if (better)
        {
            best = j;
            bp = c;
        }
    }
    // With no joint, the earlier choice fields stay as they were.
    if (best < 0) return;
    // Starting at -1 means a negative score is never taken. If every try scores negative, the
    // chosen fields also keep their earlier values.
    int bestScore = -1;
    // Seat 3 tries only variant 0.
    const int variants = m_nSeat == 3 ? 1 : piece->GetVariantNum();
    for (int k = 0; k < piece->GetJointNum(); ++k)
        for (int v = 0; v < variants; ++v)
        {
            const int s = piece->GetAIScore(bp.x, bp.y, v, k, board);
            if (s > bestScore)
            {
                bestScore = s;
                m_nChosenVariant = v;
                // The position of the try just scored is read from the piece's m_nBestX/m_nBestY
                // right after the call.
                m_nChosenX = piece->m_nBestX;
                m_nChosenY = piece->m_nBestY;
            }
        }
}

bool CTessimPlayer::AutoChoose()
{
    CBoard* board = GetBoard();
    if (!board) return false;
    // First fit, not best fit: joints in board order, then slots, variants and the piece's joints,
    // with the first non-negative score winning. Returns false when nothing fits or there is no
    // board.
    const int n = board->GetJointNum(m_eColor);
    for (int j = 0; j < n; ++j)
    {
        const SquerePos c = board->GetJointPos(j, m_eColor);
        for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        {
            CPiece* p = m_pieces[i];
            if (!p || p->GetState() != CPiece::PIECE_FREE) continue;
            for (int v = 0; v < p->GetVariantNum(); ++v)
                for (int k = 0; k < p->GetJointNum(); ++k)
                    if (p->GetAIScore(c.x, c.y, v, k, board) >= 0)
                    {
                        m_nChosenSlot = i;
                        m_nChosenVariant = v;
                        m_nChosenX = p->m_nBestX;
                        m_nChosenY = p->m_nBestY;
                        return true;
                    }
        }
    }
    return false;
}

int CTessimPlayer::AIChoosePiece()
{
    // Returns 0 when the opening does not fit, so that the next call goes to the strategy, and 1
    // otherwise.
    if (m_bFirstMove)
    {
        const int row = g_random(0, 4);
        // Seat 3 uses group 0, seats 0 to 2 use groups 1 to 3, and any other seat falls back to
        // group 0.
        const int idx = m_nSeat == 3 ? 0 : (m_nSeat >= 0 && m_nSeat <= 2 ? m_nSeat + 1 : 0);
        // A row outside 0..4 from a replaced random source falls back to row 0.
        const int* t = &PIECE_FOR_FIRST_STEP[row < 0 || row > 4 ? 0 : row][idx * 3];
        const int type = t[0];
        // Before the first move a computer's slots are in type order; look the type up all the same.
        int slot = -1;
        // The loop does not stop at a match, so the last free slot of that type wins.
        for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
            if (m_pieces[i] && m_pieces[i]->GetType() == type &&
                m_pieces[i]->GetState() == CPiece::PIECE_FREE)
                slot = i;
        CBoard* board = GetBoard();
        if (slot >= 0 && board && m_pieces[slot]->CanPut(m_startPos.x, m_startPos.y, t[1], t[2], board))
        {
            m_nChosenSlot = slot;
            m_nChosenVariant = t[1];
            // Shifts the piece so that its joint lands on the start cell. For example, start
            // (19,19) with joint offset (1,2) gives (18,17).
            m_nChosenX = m_startPos.x - CPiece::GetJointOff_X(type, t[1], t[2]);
            m_nChosenY = m_startPos.y - CPiece::GetJointOff_Y(type, t[1], t[2]);
            return 1;
        }
        // The opening does not fit here (a start cell already taken, a set-up loaded mid-way): the
        // strategy, which analysed the board at the turn start, chooses instead.
        m_bFirstMove = false;
        return 0;
    }
    // Without a strategy this returns 1.
    return m_pStrategy ? m_pStrategy->AIChoose() : 1;
}

// ---------------------------------------------------------------------------------------------------------
// The frame of a turn.

void CTessimPlayer::Update()
{
    // A waiting player does nothing; the turn reaches it by a state change.
    if (m_ePlayerState == PLAYER_WAIT) return;
    // Auto-choose turns, where a human's move is made for them, run through the computer handlers.
    if (m_bCpu || m_bAutoChoose)
    {
        switch (m_ePlayerState)
        {
        case PLAYER_CHOOSE:
            UpdateCpuChoose();
            break;
        case PLAYER_AUTO_CHOOSE:
            UpdateAutoChoose();
            break;
        case PLAYER_MOVING:
            UpdateCpuMovePiece();
            break;
        case PLAYER_PUT_REQUEST:
            UpdateCpuPutRequested();
            break;
        case PLAYER_PUTTING:
            UpdateCpuPut();
            break;
        default:
            break;
        }
    }
    else
    {
        switch (m_ePlayerState)
        {
        case PLAYER_CHOOSE:
            // The choice runs the piece's update itself, where the frame allows it.
            UpdateHumanChoose();
            return;
        case PLAYER_MOVING:
            UpdateMovePiece();
            break;
        case PLAYER_CONFIRM:
            UpdateConfirm();
            break;
        case PLAYER_PUTTING:
            UpdateHumanPut();
            break;
        default:
            break;
        }
    }
    // The handlers above may have cleared m_pCurPiece, which is why it is read again here.
    // Auto-choose pieces are not updated by the services.
    if (m_pCurPiece && !m_bAutoChoose) GetLocalPlayerServices().UpdatePiece(m_pCurPiece);
}

void CTessimPlayer::UpdateHumanChoose()
{
    // While paused or while a view panel is open, touches are ignored.
    if (IsPaused() || (m_pGame && m_pGame->m_nViewPanel != 0)) return;
    ILocalPlayerServices& services = GetLocalPlayerServices();
    CTouchpad* touch = services.GetTouchpad();
    CBoard* board = GetBoard();
    const SquerePos pos = touch ? touch->GetPosition(0) : SquerePos(0, 0);
    const bool down = touch && touch->IsTouched(0);
    const bool up = touch && touch->IsUp(0);
    const bool trayIdle = !m_pPanel || m_pPanel->m_nState == CPanel::STATE_IDLE;
    const unsigned int now = NowMs();

    // A press with no current piece and an idle tray checks for a long press, with x corrected for
    // the panel scroll. A piece taken this way gets its useful joints computed and is drawn big in
    // zoom mode.
    if (down && !m_pCurPiece && trayIdle)
    {
        const int s = m_pPanel ? static_cast<int>(m_pPanel->m_fOffset) : 0;
        if (CPiece* p = CheckChoosePiece(pos.x - s, pos.y))
        {
            if (board)
            {
                board->CalcUsefulJoint(p);
                if (board->m_nZoomMode != 0) p->SetBig(true);
            }
        }
        // The touch start is kept so that a release can be tested against the tap slack.
        m_nTouchX = pos.x;
        m_nTouchY = pos.y;
    }
    else if (up && m_nTapSlot >= 0 &&
             now - static_cast<unsigned int>(m_nTapTime) < static_cast<unsigned int>(kTapMs) && trayIdle)
    {
        const int dx = pos.x - m_nTouchX;
        const int dy = pos.y - m_nTouchY;
        // The recorded slot may lie beyond the remaining count after pieces moved, so it is
        // bounds-checked.
        CPiece* tapped = m_nTapSlot < m_nRemain ? m_pieces[m_nTapSlot] : nullptr;
        // For example, a press at (100,400) released at (106,395) moves 6 and -5 and is a tap. A
        // release at (112,400) moves 12 and is not.
        if (tapped && dx >= -kTapSlack && dx <= kTapSlack && dy >= -kTapSlack && dy <= kTapSlack)
        {
            m_pCurPiece = tapped;
            PlaySound(SFX_CHOOSE_PIECE, 1.0f);
            m_nTapSlot = -1;
            tapped->SetColorState(CPiece::PCOLOR_ACTIVE);
            tapped->SetState(CPiece::PIECE_MOVING);
            SetPlayerState(PLAYER_MOVING);
            if (board) board->CalcUsefulJoint(tapped);
            // The quick target is computed before the flight so that UpdateMovePiece flies toward
            // it.
            if (m_nRemain > kQuickChooseRemain && !InTutorial()) QuickChooseJoint(tapped);
            m_nSpinTime = static_cast<int>(now);
            // Runs the first flight frame in this same frame.
            UpdateMovePiece();
        }
        else if (m_pCurPiece)
            PieceBack(m_pCurPiece);
        if (m_pPanel) m_pPanel->Update();
        return;
    }
    else if (up && m_pCurPiece && m_pCurPiece->GetState() == CPiece::PIECE_DRAG)
    {
        CPiece* p = m_pCurPiece;
        // The piece's far corner, in small squares. When that corner is off the board on release,
        // the piece goes back to the tray.
        const int bx = p->GetAbsX() + p->GetWidth() * BOARD_SQUARE_WIDTH_SMALL;
        const int by = p->GetAbsY() + p->GetHeight() * BOARD_SQUARE_WIDTH_SMALL;
        if (!CBoard::IsOnBoard(bx, by))
        {
            PieceBack(p);
            if (m_pPanel) m_pPanel->Update();
            return;
        }
        services.UpdatePiece(p);
        return;
    }

    if (!m_pCurPiece)
    {
        if (m_pPanel)
        {
            m_pPanel->Update();
            // Any panel movement cancels a pending tap or long press.
            if (m_pPanel->m_nState != CPanel::STATE_IDLE) m_nTapSlot = -1;
        }
        return;
    }
    if (!m_pPanel || m_pPanel->m_nState == CPanel::STATE_IDLE)
    {
        const bool dragged = m_pCurPiece->GetState() == CPiece::PIECE_DRAG;
        services.UpdatePiece(m_pCurPiece);
        // A release this choice never read (the touch pad was forgotten under the finger) drops a dragged
        // piece where it is; off the board it must go back to the tray, or it stays current and every
        // later choice is refused for the rest of the turn.
        if (dragged && !down && m_pCurPiece && m_pCurPiece->GetState() == CPiece::PIECE_FREE)
            PieceBack(m_pCurPiece);
    }
    else
    {
        // If the panel starts moving while a piece is current, the piece is dropped back to free.
        m_pCurPiece->SetState(CPiece::PIECE_FREE);
        m_pCurPiece = nullptr;
    }
}

void CTessimPlayer::FlightStep(CPiece* piece, int t, int tx, int ty)
{
    // A human tray is scrolled by the panel offset, so the flight starts where the piece is drawn.
    // A computer tray is not scrolled.
    const int sx = piece->m_nTrayX + (m_bCpu ? 0 : (m_pPanel ? static_cast<int>(m_pPanel->m_fOffset) : 0));
    const int sy = piece->m_nTrayY;
    // Linear in t. For example, sx 100, tx 300 and t 200 give 100 + 200*200/400 = 200.
    piece->MoveTo(sx + t * (tx - sx) / kFlightMs, sy + t * (ty - sy) / kFlightMs);
    const unsigned int now = NowMs();
    // The variant steps every kSpinMs and wraps modulo the variant count, so the piece spins while
    // it flies.
    if (now - static_cast<unsigned int>(m_nSpinTime) >= static_cast<unsigned int>(kSpinMs))
    {
        const int n = piece->GetVariantNum();
        if (n > 0) piece->SetVariant((piece->GetVariant() + 1) % n);
        m_nSpinTime = static_cast<int>(now);
    }
}

void CTessimPlayer::UpdateMovePiece()
{
    CPiece* p = m_pCurPiece;
    CBoard* board = GetBoard();
    if (!p || !board) return;
    // An unsigned difference: when the millisecond clock wraps, the flight ends at once instead of never.
    const unsigned int elapsed = NowMs() - static_cast<unsigned int>(m_nStateTime);
    // t is clamped to kFlightMs, and reaching that value ends the flight below.
    const int t = elapsed < static_cast<unsigned int>(kFlightMs) ? static_cast<int>(elapsed) : kFlightMs;
    const int sw = BOARD_SQUARE_WIDTH_SMALL;
    const bool quick = m_nRemain > kQuickChooseRemain && !InTutorial();
    const bool small = m_pGame && m_pGame->m_eGameMode == GAMEMODE_SMALL_BOARD;
    if (t < kFlightMs)
    {
        // Screen target for a full board: a fixed point, or the quick choice's drawing position.
        int tx = 160, ty = 165;
        if (quick)
        {
            tx = CBoard::kPieceDrawSmallX + m_nChosenX * sw;
            ty = CBoard::kPieceDrawSmallY + m_nChosenY * sw;
        }
        // An unzoomed small board adds the board offset and subtracts its scroll. Without a quick
        // choice the piece aims at cell (7,7), and in the tutorial 30 px lower.
        if (small && board->m_nZoomMode == 0)
        {
            const int cx = quick ? m_nChosenX : 7;
            const int cy = quick ? m_nChosenY : 7;
            tx = CBoard::kBoardOffsetSmallX + CBoard::kPieceDrawSmallX + cx * sw -
                 static_cast<int>(board->m_fOffsetX);
            ty = CBoard::kBoardOffsetSmallY + CBoard::kPieceDrawSmallY + cy * sw + (InTutorial() ? 30 : 0) -
                 static_cast<int>(board->m_fOffsetY);
        }
        FlightStep(p, t, tx, ty);
        return;
    }
    // At the end of the flight the piece is set down. A quick choice takes its chosen variant and
    // cell. Otherwise the piece lands at variant 0 in the middle of the view.
    p->SetState(CPiece::PIECE_CHOSEN);
    if (quick)
    {
        p->SetVariant(m_nChosenVariant);
        p->SetPosX(m_nChosenX);
        p->SetPosY(m_nChosenY);
    }
    else
    {
        p->SetVariant(0);
        int x, y;
        if (board->m_nZoomMode != 0)
        {
            // When zoomed, the cell under the centre of the visible area comes from the scroll
            // offset in big squares, and the tutorial moves it 3 rows down.
            x = (static_cast<int>(board->m_fOffsetX + 0.5f) + CBoard::kBoardWidthPixelSmall / 2) /
                BOARD_SQUARE_WIDTH_BIG;
            y = (static_cast<int>(board->m_fOffsetY + 0.5f) + CBoard::kBoardHeightPixelSmall / 2) /
                    BOARD_SQUARE_WIDTH_BIG +
                (InTutorial() ? 3 : 0);
        }
        else
        {
            // Unzoomed, the piece lands on (10,10), or (7,7) on the small board. The tutorial
            // moves it 3 rows lower.
            x = small ? 7 : 10;
            y = InTutorial() ? (small ? 10 : 13) : (small ? 7 : 10);
        }
        p->SetPosX(x);
        p->SetPosY(y);
    }
    SetPlayerState(PLAYER_CONFIRM);
    ILocalPlayerServices& services = GetLocalPlayerServices();
    if (!IsPaused())
        if (CInput* input = services.GetInput()) input->SetInputState(CInput::STATE_TRANSFORM);
    // The piece is pushed onto the board for confirmation. UpdateConfirm or ExecPut pops it again.
    services.PushPiece(board, p);
}

void CTessimPlayer::UpdateConfirm()
{
    CBoard* board = GetBoard();
    // Input is read only when the zoom mode is 0 or 3.
    if (IsPaused() || !board || (board->m_nZoomMode != 0 && board->m_nZoomMode != 3)) return;
    ILocalPlayerServices& services = GetLocalPlayerServices();
    CInput* input = services.GetInput();
    const int v = input ? input->GetReleased() : -1;
    if (v == CInput::ENTRY_CANCEL)
    {
        // During a restricted tutorial, cancel is accepted only at tutorial step 12.
        if (m_pGame && m_pGame->IsActionRestrict() && m_pGame->m_nCurTutorial != 12) return;
        PlaySound(SFX_PIECE_BACK, 1.0f);
        if (m_pCurPiece)
        {
            m_pCurPiece->SetState(CPiece::PIECE_FREE);
            // Cancel returns the piece to the tray at variant 0, pops it from the board and
            // reopens the choice.
            m_pCurPiece->SetVariant(0);
        }
        if (!IsPaused() && input) input->SetInputState(CInput::STATE_CHOOSER);
        services.PopPiece(board);
        m_pCurPiece = nullptr;
        SetPlayerState(PLAYER_CHOOSE);
    }
    else if (v == CInput::ENTRY_CONFIRM)
    {
        CTouchpad* touch = services.GetTouchpad();
        const SquerePos pos = touch ? touch->GetPosition(0) : SquerePos(0, 0);
        // A confirm released while the touch lies right of 289 and below 449 is ignored.
        if (pos.x > 289 && pos.y > 449) return;
        PutPiece(m_pCurPiece);
        // The tutorial moves from step 7 to 18 after a confirm, whether or not PutPiece accepted
        // the piece.
        if (m_pGame && m_pGame->IsActionRestrict() && m_pGame->m_nCurTutorial == 7)
            m_pGame->SetCurTutorial(18);
    }
    else if ((v == CInput::ENTRY_TURN || v == CInput::ENTRY_FLIP_X || v == CInput::ENTRY_FLIP_Y) && m_pCurPiece &&
             m_pCurPiece->GetState() == CPiece::PIECE_CHOSEN && board->m_pActivePiece == m_pCurPiece)
    {
        // The buttons under the wheel do what the wheel and ring gestures do; the tutorial has already
        // swallowed the ones its current step does not allow.
        const int w0 = m_pCurPiece->GetWidth(), h0 = m_pCurPiece->GetHeight();
        // A clockwise turn swaps the piece's width and height, so the board is repaired around the
        // old half-size.
        if (v == CInput::ENTRY_TURN)
        {
            m_pCurPiece->Change(CHANGE_TURN_CW);
            board->RepairAfterRotation(w0 / 2, h0 / 2);
        }
        else
            m_pCurPiece->Change(v == CInput::ENTRY_FLIP_X ? CHANGE_MIRROR_X : CHANGE_MIRROR_Y);
        // Both angles are zeroed, so the change shows at once without an animation.
        m_pCurPiece->m_fAngle = m_pCurPiece->m_fTargetAngle = 0;
        PlaySound(SFX_ROTATE_PIECE, 1.0f);
    }
}

void CTessimPlayer::PutPiece(CPiece* piece)
{
    CBoard* board = GetBoard();
    // Acts only while the board grants control and the piece is in PIECE_CHOSEN.
    if (!piece || !board || !board->m_bControl || piece->GetState() != CPiece::PIECE_CHOSEN) return;
    // A legal piece waits in PLAYER_PUT_REQUEST for the game's CheckPut. A refused one only
    // flashes its refused colour, and the state stays in confirm.
    if (board->CanPut(piece))
    {
        m_bPutDone = false;
        SetPlayerState(PLAYER_PUT_REQUEST);
        if (m_pGame) m_pGame->CheckPut(piece);
    }
    else
    {
        PlaySound(SFX_PIECE_CANT_BE_LAID, 1.0f);
        piece->SetColorState(CPiece::PCOLOR_REFUSED);
    }
}

void CTessimPlayer::ExecPut()
{
    CBoard* board = GetBoard();
    CPiece* p = m_pCurPiece;
    // Control returns to the board and the state becomes PLAYER_PUTTING before any check, so a
    // failure still leaves both set.
    if (board) board->m_bControl = true;
    m_bPutDone = true;
    SetPlayerState(PLAYER_PUTTING);
    m_bLaid = false;
    if (!p || !board)
    {
        RecoverRefusedPlacement();
        return;
    }
    // What the piece covers is read before it is laid: laying it takes those candidates away.
    const bool human = m_bCpu == 0;
    // Block counts are gathered for humans only. They feed the block messages and achievement 5.
    int blocked = 0;
    bool block3 = false;
    if (human)
    {
        blocked = p->GetBlockedNum(board);
        block3 = board->IsBlock3Opponents(p);
    }
    // Whether p is still counted among the remaining pieces (a computer's has left the slots already).
    bool inSlots = false;
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        inSlots = inSlots || m_pieces[i] == p;
    // Counts the remaining pieces as if this one were still held. A computer's last piece has
    // already left its slots (m_nRemain 0, not in slots, giving 1), and a human's last is still
    // there (m_nRemain 1), so both play the final sound.
    const int remainWithThis = m_nRemain + (inSlots ? 0 : 1);

    if (!board->PutPiece(p))
    {
        RecoverRefusedPlacement();
        return;
    }
    m_bLaid = true;
    if (human)
    {
        m_nBlockedNum = blocked;
        m_bBlock3 = block3;
        // One blocked candidate shows MSG_BLOCK and two or more show MSG_GREAT_BLOCK, at the
        // piece's position for 1500 ms.
        if (blocked >= 1)
            m_pGame->AddMessage(blocked == 1 ? MSG_BLOCK : MSG_GREAT_BLOCK, -1, 0, 1500, p->GetAbsX(),
                                p->GetAbsY(), nullptr);
        // Achievement 5 is judged once, with the placement's other achievements (InGameCheckAchievements).
    }
    m_bFreed = IsPieceFree();
    if (remainWithThis == 1)
        PlaySound(SFX_FINAL_PIECE, 1.0f);
    else if (m_pGame->MustRender())
        PlaySound(SFX_PIECE_LAID, 0.9f);
    board->m_bZoomLocked = true;
    // UpdateHumanPut or UpdateCpuPut finishes the turn only after this delay.
    m_nDelay = kHumanDelayMs;
    p->m_nFlash = 4;
    p->SetColorState(CPiece::PCOLOR_PLACED);
    ILocalPlayerServices& services = GetLocalPlayerServices();
    // A human's piece was pushed in UpdateMovePiece and is popped here. Auto-chosen pieces were
    // never pushed.
    if (human && !m_bAutoChoose) services.PopPiece(board);
    // A colour outside the table plays no plate animation.
    if (m_eColor >= 0 && m_eColor < kColorNum) services.PlayPlateAnimation(kPlateAnim[m_eColor]);
}

void CTessimPlayer::RecoverRefusedPlacement()
{
    CPiece* p = m_pCurPiece;
    PlaySound(SFX_PIECE_CANT_BE_LAID, 1.0f);
    // Clearing the delay keeps a stale wait from holding the next attempt.
    m_nDelay = 0;
    if (!p)
    {
        // Nothing to lay (a late acceptance after the piece went back): the choice starts over.
        m_bChosen = false;
        SetPlayerState(m_bAutoChoose ? PLAYER_AUTO_CHOOSE : PLAYER_CHOOSE);
        return;
    }
    p->SetColorState(CPiece::PCOLOR_REFUSED);
    if (m_bCpu == 0 && !m_bAutoChoose)
    {
        // The human's piece stays on the board to be moved again.
        p->SetState(CPiece::PIECE_CHOSEN);
        SetPlayerState(PLAYER_CONFIRM);
        return;
    }
    // The chosen piece already left the slots: it goes back into them and the choice starts over.
    bool inSlots = false;
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        inSlots = inSlots || m_pieces[i] == p;
    // The piece is appended at the end only if it is missing and there is room.
    if (!inSlots && m_nRemain < kPieceTypeNum) m_pieces[m_nRemain++] = p;
    p->SetState(CPiece::PIECE_FREE);
    p->SetVariant(0);
    m_pCurPiece = nullptr;
    m_bChosen = false;
    m_nChosenSlot = -1;
    SetPlayerState(m_bAutoChoose ? PLAYER_AUTO_CHOOSE : PLAYER_CHOOSE);
}

void CTessimPlayer::LockPartnerSingleSquare()
{
    // Without a team mate there is nothing to lock.
    CTessimPlayerBase* mate = m_pGame ? m_pGame->GetTeamMate(this) : nullptr;
    if (!mate) return;
    // Only a partner that still holds its single square loses it.
    CPiece* single = mate->GetPieceByType(kSingleSquare);
    if (!single) return;
    const CPiece::EPieceState st = single->GetState();
    if (st != CPiece::PIECE_FREE && st != CPiece::PIECE_DEAD) return;
    // The single square is marked placed and not placeable, so the partner can no longer lay it.
    single->SetState(CPiece::PIECE_PLACED);
    mate->m_bPlaceable[kSingleSquare] = false;
}

void CTessimPlayer::UpdateHumanPut()
{
    // The delay counts down by frame time. A negative remainder is cleared at the end.
    if (m_nDelay > 0) m_nDelay -= GetTimeDiff();
    if (m_nDelay > 0) return;
    CPiece* p = m_pCurPiece;
    if (!p || !m_bLaid) return;
    // The tutorial holds the turn here at step 8.
    if (m_pGame && m_pGame->IsActionRestrict() && m_pGame->m_nCurTutorial == 8) return;
    ReOrgnizePiece();
    if (m_bFreed)
        m_pGame->AddMessage(m_nBlockedNum > 0 ? MSG_FREED_AND_BLOCK : MSG_FREED, -1, 0, 1500, p->GetAbsX(),
                            p->GetAbsY(), nullptr);
    MarkPiecePlaced(p);
    IGamePlayHost& host = GetGamePlayHost();
    // Only a single square laid in this career cup and round locks the partner's single square.
    if (p->GetType() == kSingleSquare && host.GetPlayType() == kPlayTypeCareer && host.GetCareerCup() == 5 &&
        host.GetCareerRound() == 2)
        LockPartnerSingleSquare();
    // InGameCheckAchievements reads m_pCurPiece, so it must run before the piece is cleared below.
    InGameCheckAchievements();
    m_pGame->NextPlayer();
    m_pCurPiece = nullptr;
    p->m_bVisible = false;
    // The second argument is true here and false on the computer path.
    AddPlacementScore(p, true);
    m_bLaid = false;
    m_nDelay = 0;
}

void CTessimPlayer::UpdateCpuChoose()
{
    // m_bChosen keeps a chosen piece from being chosen again until the turn ends or the placement
    // is refused.
    if (m_bChosen) return;
    if (AIChoosePiece() == 0) return;
    // After the opening, the piece is taken only once the strategy reports done. An opening that
    // fits is taken at once.
    if (!m_bFirstMove && !(m_pStrategy && m_pStrategy->IsDone())) return;
    TakeChosenPiece();
}

void CTessimPlayer::UpdateAutoChoose()
{
    if (m_bChosen) return;
    if (!AutoChoose()) return;
    TakeChosenPiece();
}

void CTessimPlayer::TakeChosenPiece()
{
    // The chosen slot is checked against the remaining count, and an invalid slot takes nothing.
    CPiece* p = m_nChosenSlot >= 0 && m_nChosenSlot < m_nRemain ? m_pieces[m_nChosenSlot] : nullptr;
    if (!p) return;
    m_bFirstMove = false;
    m_pCurPiece = p;
    p->SetState(CPiece::PIECE_PLACED);
    SetPlayerState(PLAYER_MOVING);
    m_nSpinTime = static_cast<int>(NowMs() - static_cast<unsigned int>(m_nStateTime));
    m_bChosen = true;
    m_bLaid = false;
    p->SetColorState(CPiece::PCOLOR_ACTIVE);
    p->SetState(CPiece::PIECE_MOVING);
    // The flight starts from the piece's tray position.
    p->MoveTo(p->m_nTrayX, p->m_nTrayY);
    if (CBoard* board = GetBoard()) board->CalcUsefulJoint(p);
    // Called after the piece was taken, so the remaining slots are rearranged without it.
    ReOrgnizePiece();
}

void CTessimPlayer::UpdateCpuMovePiece()
{
    CPiece* p = m_pCurPiece;
    CBoard* board = GetBoard();
    if (!p || !board) return;
    const unsigned int elapsed = NowMs() - static_cast<unsigned int>(m_nStateTime);
    const int t = elapsed < static_cast<unsigned int>(kFlightMs) ? static_cast<int>(elapsed) : kFlightMs;
    if (t < kFlightMs)
    {
        const int sw = BOARD_SQUARE_WIDTH_SMALL;
        // Full-board target: 13 px per cell from (30,50). For example, cell (5,4) gives (95,102).
        int tx = 13 * m_nChosenX + 30, ty = 13 * m_nChosenY + 50;
        if (m_pGame && m_pGame->m_eGameMode == GAMEMODE_SMALL_BOARD)
        {
            tx = CBoard::kBoardOffsetSmallX + CBoard::kPieceDrawSmallX + m_nChosenX * sw -
                 static_cast<int>(board->m_fOffsetX);
            ty = CBoard::kBoardOffsetSmallY + CBoard::kPieceDrawSmallY + m_nChosenY * sw -
                 static_cast<int>(board->m_fOffsetY);
        }
        FlightStep(p, t, tx, ty);
        return;
    }
    // At the end of the flight the piece takes its chosen pose and the game's CheckPut is asked.
    p->SetVariant(m_nChosenVariant);
    p->SetPosX(m_nChosenX);
    p->SetPosY(m_nChosenY);
    p->SetColorState(CPiece::PCOLOR_PLACED);
    p->SetState(CPiece::PIECE_CHOSEN);
    m_bPutDone = false;
    SetPlayerState(PLAYER_PUT_REQUEST);
    if (m_pGame) m_pGame->CheckPut(p);
}

void CTessimPlayer::UpdateCpuPutRequested()
{
    // Nothing happens until m_bPutDone is set, which ExecPut does.
    if (!m_bPutDone) return;
    CPiece* p = m_pCurPiece;
    CBoard* board = GetBoard();
    if (!p || !board) return;
    p->SetVariant(m_nChosenVariant);
    p->SetPosX(m_nChosenX);
    p->SetPosY(m_nChosenY);
    p->SetColorState(CPiece::PCOLOR_PLACED);
    p->SetState(CPiece::PIECE_CHOSEN);
    p->m_nFlash = 4;
    SetPlayerState(PLAYER_PUTTING);
    // If the board refuses, m_bLaid stays false and UpdateCpuPut recovers once the delay has run.
    if (!m_bLaid && board->PutPiece(p))
    {
        m_bLaid = true;
        // The computer's piece has already left the slots, so a count of 0 means this was its last
        // piece.
        if (m_nRemain == 0)
            PlaySound(SFX_FINAL_PIECE, 1.0f);
        else if (m_pGame->MustRender())
            PlaySound(SFX_PIECE_LAID, 0.9f);
    }
    else if (m_bLaid)
        p->SetState(CPiece::PIECE_PLACED);
    m_nDelay = kCpuRelayDelayMs;
}

void CTessimPlayer::UpdateCpuPut()
{
    // The delay counts down by frame time.
    m_nDelay -= GetTimeDiff();
    if (m_nDelay > 0) return;
    CPiece* p = m_pCurPiece;
    if (!p) return;
    if (!m_bLaid)
    {
        RecoverRefusedPlacement();
        return;
    }
    // The freed message is shown only for a human whose move was made by auto-choose.
    if (m_bCpu == 0 && m_bAutoChoose && IsPieceFree())
        m_pGame->AddMessage(MSG_FREED, -1, 0, 1500, p->GetAbsX(), p->GetAbsY(), nullptr);
    MarkPiecePlaced(p);
    m_pGame->NextPlayer();
    m_bChosen = false;
    SetPlayerState(PLAYER_WAIT);
    AddPlacementScore(p, false);
    m_nChosenSlot = -1;
    m_pCurPiece = nullptr;
    // Auto-choose lasts one placement.
    m_bAutoChoose = false;
    m_bLaid = false;
}

// ---------------------------------------------------------------------------------------------------------
// Achievements a human's placement earns.

void CTessimPlayer::InGameCheckAchievements()
{
    // Only a human in career play, outside the tutorial, earns achievements here.
    if (m_bCpu != 0 || InTutorial() || GetGamePlayHost().GetPlayType() != kPlayTypeCareer || !m_pGame) return;
    ILocalPlayerServices& services = GetLocalPlayerServices();
    AchievementRecord* record = services.GetAchievements();
    CPiece* p = m_pCurPiece;
    if (!record || !p) return;
    const bool fourColors = m_pGame->m_eGameMode == GAMEMODE_FOUR_COLORS;
    // The piece lies on the board now and has taken the candidates it covered away, so its cover is
    // judged by what ExecPut saw before laying it.
    if (fourColors && m_nBlockedNum > 2 && m_bBlock3) HandleAchievementAndSendMsg(5);
    // Every placement is counted and saved. Reaching 50, 200, 500 or 1000 placements awards
    // achievements 1 to 4.
    ++record->placements;
    services.SaveAchievements();
    switch (record->placements)
    {
    case 50:
        HandleAchievementAndSendMsg(1);
        break;
    case 200:
        HandleAchievementAndSendMsg(2);
        break;
    case 500:
        HandleAchievementAndSendMsg(3);
        break;
    case 1000:
        HandleAchievementAndSendMsg(4);
        break;
    default:
        break;
    }
    MatchAchievementFlags* flags = services.GetMatchAchievementFlags();
    if (!flags) return;
    const int size = p->GetSquNum();
    // While more than 8 pieces remain, any piece under 5 squares clears the flag. If the flag is
    // still set when 9 remain, achievement 0 is awarded.
    if (flags->allFivesFirst && m_nRemain > 8)
    {
        if (size < 5)
            flags->allFivesFirst = false;
        else if (m_nRemain == 9)
            HandleAchievementAndSendMsg(0);
    }
    for (int i = 0; i < m_pGame->m_nPlayerNum && i < CGamePlayDataBase::kMaxPlayer; ++i)
    {
        CTessimPlayerBase* other = m_pGame->m_players[i];
        if (!other || other == this) continue;
        // shutOut is set in four-colour play when another player is over with pieces left, unless
        // flag 24 is already held.
        if (fourColors && !record->flags[24] && other->m_bOver && other->m_nRemain > 0) flags->shutOut = true;
        // behind10 is set when another player leads by 10 or more, unless flag 27 is already held.
        if (!record->flags[27] && other->m_nScore >= m_nScore + 10) flags->behind10 = true;
    }
    // Sizes must be laid largest first. For example, 9 remaining with any entry of
    // m_nSizeRemain[4] still held clears sizeOrder. The same test applies at 4, 2 and 1 remaining
    // for the next smaller entries.
    if ((m_nRemain == 9 && m_nSizeRemain[4] > 0) || (m_nRemain == 4 && m_nSizeRemain[3] > 0) ||
        (m_nRemain == 2 && m_nSizeRemain[2] > 0) || (m_nRemain == 1 && m_nSizeRemain[1] > 0))
        flags->sizeOrder = false;
}
