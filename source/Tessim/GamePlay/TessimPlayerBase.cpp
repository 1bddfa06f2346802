/*
 * Holds the state every player shares and the rules that work on it. The constructors set up the
 * slots and the owned name buffer. CheckOver and IsPieceFree test the tray pieces against the
 * colour's corner candidates on the board, and ReOrgnizePiece drops placed pieces from the slots
 * and lays the rest out again. MarkPiecePlaced, AddPlacementScore and ScoreRestWithoutBonus keep
 * the score and the per-size counters, which must move in step with m_nRemain and the placeable
 * flags because the bonus test and the saved record read all of them. The draw helpers paint the
 * status strip from the placeable flags alone, so they need no pieces in the slots.
 */
#include "GamePlay/TessimPlayerBase.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"

#include <algorithm>
#include <cstring>

namespace
{
// Pieces of each size at the start, indexed by size minus one: one single, one of two, two of
// three, five of four and twelve of five, 21 in all.
const int kSizeRemainStart[5] = {1, 1, 2, 5, 12};

// Registry sprite slots the compact drawing paints from.
const int kSpriteBlockFirst = 3; // + colour
const int kSpriteJoint = 10;
const int kJointSquareFrame = 80;
const int kCellMarkFrame = 1547;
// The status pieces are drawn at 10 of their 21 pixels a square.
const float kStatusScale = 0.476190f;

// Piece places in the menus' player view, by piece type.
const SquerePos k_my_pos[kPieceTypeNum] = {
    {10, 350},  {35, 350},  {60, 350},  {85, 350},  {110, 350}, {135, 350}, {160, 350},
    {195, 350}, {210, 350}, {235, 350}, {265, 350}, {10, 410},  {45, 410},  {80, 410},
    {115, 410}, {150, 410}, {185, 400}, {200, 410}, {225, 410}, {250, 350}, {250, 420}};

// A piece still counts as in the tray while it is free or marked as fitting nowhere; every other
// state means it has left the tray.
bool IsInTray(const CPiece* p)
{
    return p->GetState() == CPiece::PIECE_FREE || p->GetState() == CPiece::PIECE_DEAD;
}

// Whether the piece fits by any variant and any of its joints at cell (x, y).
bool FitsAt(CPiece* p, int x, int y, CBoard* board)
{
    for (int v = 0; v < p->GetVariantNum(); ++v)
        for (int k = 0; k < p->GetJointNum(); ++k)
            if (p->CanPut(x, y, v, k, board)) return true;
    return false;
}
} // namespace

// Starts as a computer (m_bCpu 1) with no colour, no pieces, every type placeable and all 21
// pieces remaining; m_nTrayScrollRange -1 marks that no layout has set it yet.
CTessimPlayerBase::CTessimPlayerBase(CGamePlayDataBase* game)
    : m_bCpu(1), m_pGame(game), m_eColor(COLOR_NONE), m_nScore(0), m_nSeat(0), m_startPos(-1, -1),
      m_pPanel(nullptr), m_nStateTime(0), m_nPauseTime(0), m_ePlayerState(PLAYER_WAIT), m_pName(nullptr),
      m_pCurPiece(nullptr), m_nRemain(kPieceTypeNum), m_bOver(false), m_bAutoChoose(false), m_nIcon(0),
      m_eLevel(LEVEL_EASY), m_nBlockedNum(0), m_nDeadNum(0), m_bFreed(false), m_bPutDone(false),
      m_nTrayScrollRange(-1)
{
    for (int i = 0; i < kPieceTypeNum; ++i)
    {
        m_pieces[i] = nullptr;
        m_bPlaceable[i] = true;
    }
    // Seat, level and the size counters are the derived player's and the match's to set; they start
    // at the values a new local player gets so that no read of them is undefined.
    std::copy(kSizeRemainStart, kSizeRemainStart + 5, m_nSizeRemain);
    // The name buffer belongs to this object and is freed by the destructor; copying is deleted in
    // the header, so no second owner of it can exist.
    m_pName = new unsigned short[kNameBufLen];
    std::memset(m_pName, 0, kNameBufLen * sizeof(unsigned short));
}

// Delegating first gives the copy its own zeroed name buffer and empty slots before the identity,
// turn state and bookkeeping are taken over; times, current piece, panel, level, auto-choose flag
// and scroll range keep their fresh values.
CTessimPlayerBase::CTessimPlayerBase(CGamePlayDataBase* game, CTessimPlayerBase* source)
    : CTessimPlayerBase(game)
{
    m_bCpu = source->m_bCpu;
    m_eColor = source->m_eColor;
    m_nScore = source->m_nScore;
    m_nSeat = source->m_nSeat;
    m_startPos = source->m_startPos;
    m_ePlayerState = source->m_ePlayerState;
    m_nRemain = source->m_nRemain;
    m_bOver = source->m_bOver;
    m_nIcon = source->m_nIcon;
    m_nDeadNum = source->m_nDeadNum;
    std::copy(source->m_bPlaceable, source->m_bPlaceable + kPieceTypeNum, m_bPlaceable);
    std::copy(source->m_nSizeRemain, source->m_nSizeRemain + 5, m_nSizeRemain);
    // The name is copied character by character, not shared, so each object frees only its own
    // buffer.
    SetName(source->m_pName);
}

CTessimPlayerBase::~CTessimPlayerBase()
{
    delete[] m_pName;
}

unsigned int CTessimPlayerBase::Now()
{
    return GetGamePlayHost().GetCurMTime();
}

CBoard* CTessimPlayerBase::GetBoard()
{
    // Without a match object there is no board, and callers must handle the null.
    return m_pGame ? m_pGame->GetBoard() : nullptr;
}

int CTessimPlayerBase::GetTimeDiff()
{
    return m_pGame ? m_pGame->GetTimeDiff() : 0;
}

void CTessimPlayerBase::SetPiece(CPiece* piece, int slot)
{
    // An out-of-range slot is ignored rather than written.
    if (slot >= 0 && slot < kPieceTypeNum) m_pieces[slot] = piece;
}

void CTessimPlayerBase::SetName(const unsigned short* name)
{
    // Copies at most kNameBufLen - 1 characters and zeroes the rest, so the buffer is always
    // terminated; a null name leaves it empty, and a 120-character name keeps its first 99.
    int n = 0;
    if (name)
        while (n < kNameBufLen - 1 && name[n] != 0)
        {
            m_pName[n] = name[n];
            ++n;
        }
    std::memset(m_pName + n, 0, (kNameBufLen - n) * sizeof(unsigned short));
}

CPiece* CTessimPlayerBase::GetPieceByType(int type)
{
    // Only the first m_nRemain slots are searched, so a type is no longer found once
    // ReOrgnizePiece has dropped its piece; null when absent.
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        if (m_pieces[i] && m_pieces[i]->GetType() == type) return m_pieces[i];
    return nullptr;
}

bool CTessimPlayerBase::IsDragPiece()
{
    return m_pCurPiece && m_pCurPiece->GetState() == CPiece::PIECE_DRAG;
}

bool CTessimPlayerBase::IsViewOthers()
{
    return m_pGame && m_pGame->m_nViewPanel > 0;
}

void CTessimPlayerBase::ReleasePiece()
{
    if (!m_pCurPiece) return;
    // The piece goes back to the tray in its first variant, and the player holds no current piece
    // afterwards.
    m_pCurPiece->SetState(CPiece::PIECE_FREE);
    m_pCurPiece->SetVariant(0);
    m_pCurPiece = nullptr;
}

void CTessimPlayerBase::LockTutorialPiece(int slot)
{
    // Only the given slot stays free; every other remaining piece is marked as fitting nowhere, so
    // the tray offers just that one.
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
        if (m_pieces[i]) m_pieces[i]->SetState(i == slot ? CPiece::PIECE_FREE : CPiece::PIECE_DEAD);
}

bool CTessimPlayerBase::IsControlPanel()
{
    // Only a local human who is not under the automatic choice gets the control plate: while a
    // piece is chosen, or in any state from PLAYER_AUTO_CHOOSE upward (auto choose, confirm, put
    // request, putting, moving).
    if (m_bCpu != 0 || m_bAutoChoose) return false;
    return (m_pCurPiece && m_pCurPiece->GetState() == CPiece::PIECE_CHOSEN) ||
           m_ePlayerState >= PLAYER_AUTO_CHOOSE;
}

void CTessimPlayerBase::SetPlayerState(PlayerState s)
{
    m_ePlayerState = s;
    // Nothing in this class clears m_bAutoChoose once it is set; every state change stamps the
    // state's start time with the host clock.
    if (s == PLAYER_AUTO_CHOOSE) m_bAutoChoose = true;
    m_nStateTime = static_cast<int>(Now());
}

void CTessimPlayerBase::Pause()
{
    m_nPauseTime = static_cast<int>(Now());
}

void CTessimPlayerBase::Resume()
{
    // A multiplayer match keeps running while one device shows its menu.
    if (GetGamePlayHost().GetPlayType() == 2) return;
    // Moves the state's start time forward by the length of the pause, so a span measured from
    // m_nStateTime leaves the pause out. Unsigned arithmetic keeps it right across a clock wrap:
    // paused at 4294967000 and resumed at 200 gives 496.
    const unsigned int paused = Now() - static_cast<unsigned int>(m_nPauseTime);
    m_nStateTime = static_cast<int>(static_cast<unsigned int>(m_nStateTime) + paused);
}

bool CTessimPlayerBase::CheckOver()
{
    // Once out, a player stays out and nothing is examined again. Otherwise it is assumed out and
    // cleared at the first fit found, and the dead count is rebuilt from zero.
    if (m_bOver) return true;
    m_bOver = true;
    m_nDeadNum = 0;
    CBoard* board = GetBoard();
    // Candidates are capped at kMaxJointNum so the local arrays hold them; any beyond are neither
    // tested nor removed. Without a board there are none, so every tray piece becomes dead and the
    // player is out.
    const int jointNum = board ? std::min(board->GetJointNum(m_eColor), kMaxJointNum) : 0;
    bool useful[kMaxJointNum] = {};
    SquerePos cells[kMaxJointNum];
    for (int j = 0; j < jointNum; ++j)
        cells[j] = board->GetJointPos(j, m_eColor);

    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
    {
        CPiece* p = m_pieces[i];
        if (!p || !IsInTray(p)) continue;
        bool fits = false;
        // Every combination is tried: the candidates at which nothing fits are dropped below.
        for (int j = 0; j < jointNum; ++j)
            for (int v = 0; v < p->GetVariantNum(); ++v)
                for (int k = 0; k < p->GetJointNum(); ++k)
                    if (p->CanPut(cells[j].x, cells[j].y, v, k, board))
                    {
                        m_bOver = false;
                        useful[j] = true;
                        fits = true;
                    }
        // A piece that fits again loses its dead mark here, so the marks always follow this call's
        // board.
        if (fits)
            p->SetState(CPiece::PIECE_FREE);
        else
        {
            p->SetState(CPiece::PIECE_DEAD);
            ++m_nDeadNum;
        }
    }
    // From the top down, so that a removal does not move the candidates still to be visited.
    for (int j = jointNum - 1; j >= 0; --j)
        if (!useful[j]) board->RemoveJoint(cells[j], m_eColor);
    return m_bOver;
}

bool CTessimPlayerBase::IsPieceFree()
{
    // Always false while 18 or more pieces remain.
    if (m_nRemain >= 18) return false;
    CBoard* board = GetBoard();
    if (!board) return false;
    const int jointNum = board->GetJointNum(m_eColor);
    // Only dead pieces are tested, and only at the newest candidates, taken as the last newNum
    // entries of the colour's list: with 10 candidates and 3 new, entries 7 to 9.
    const int newNum = std::min(board->GetNewJointNum(), jointNum);
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
    {
        CPiece* p = m_pieces[i];
        if (!p || p->GetState() != CPiece::PIECE_DEAD) continue;
        for (int j = jointNum - newNum; j < jointNum; ++j)
        {
            const SquerePos c = board->GetJointPos(j, m_eColor);
            if (FitsAt(p, c.x, c.y, board)) return true;
        }
    }
    return false;
}

void CTessimPlayerBase::ReOrgnizePiece()
{
    const bool cpu = m_bCpu != 0;
    int a = 0; // largest right edge seen: the tray's scroll range follows from it

    int i = 0;
    // Walks the slots up to the first empty one. A placed piece is removed and i is not advanced,
    // so the piece moved into slot i is examined next; each removal lowers m_nRemain by one.
    while (i < kPieceTypeNum && m_pieces[i])
    {
        CPiece* removed = m_pieces[i];
        if (IsInTray(removed))
        {
            ++i;
            continue;
        }
        // Tray positions first: every later piece moves up one place.
        if (!cpu && removed->GetType() == kLineOfFiveType)
        {
            // A human's line of five spans both rows, so the later pieces just move 60 pixels left
            // instead of taking their predecessors' places.
            for (int k = kPieceTypeNum - 1; k > i; --k)
                if (m_pieces[k])
                {
                    m_pieces[k]->m_nTrayX -= 60;
                    a = std::max(a, m_pieces[k]->m_nTrayX + 60);
                }
        }
        else
        {
            // From the top down, each later piece takes its predecessor's place before that
            // predecessor moves, so every piece shifts exactly one place.
            for (int k = kPieceTypeNum - 1; k > i; --k)
                if (m_pieces[k] && m_pieces[k - 1])
                {
                    m_pieces[k]->SetTrayPos(m_pieces[k - 1]->m_nTrayX, m_pieces[k - 1]->m_nTrayY);
                    if (!cpu) a = std::max(a, m_pieces[k]->m_nTrayX + 60);
                }
        }
        // Then the slots.
        int k = i;
        // The slots close up over the removed one. For a computer each moved piece is set on its
        // row line, 355 on top or bottom at 445 below; a human's lower-row piece is bottom-aligned
        // at 450.
        while (k < kPieceTypeNum - 1 && m_pieces[k + 1])
        {
            CPiece* p = m_pieces[k + 1];
            m_pieces[k] = p;
            if (cpu)
                p->m_nTrayY = p->m_nTrayY > 380 ? 445 - 10 * p->GetHeight() : 355;
            else if (p->m_nTrayY > 380)
                p->m_nTrayY = 450 - p->GetHeight() * BOARD_SQUARE_WIDTH_SMALL;
            ++k;
        }
        // The last occupied slot is cleared, so the slots stay packed with no gaps.
        m_pieces[k] = nullptr;
        --m_nRemain;
    }

    // The full layout runs whenever fewer than 21 pieces remain, whether or not this call removed
    // one.
    if (m_nRemain < kPieceTypeNum)
    {
        const int n = std::max(0, std::min(m_nRemain, kPieceTypeNum));
        if (cpu)
        {
            bool secondRow = false;
            // The computer's tray packs pieces left to right at 10 pixels a square with 5-pixel
            // gaps, after the first piece, which keeps its place. The first piece that would pass
            // x 310 starts the single second row at x 10, bottom-aligned at 445; there is no third
            // row.
            for (int k = 1; k < n; ++k)
            {
                CPiece* prev = m_pieces[k - 1];
                CPiece* p = m_pieces[k];
                if (!p || !prev) break;
                int x = prev->m_nTrayX + 10 * prev->GetWidth() + 5;
                if (!secondRow && x + 10 * p->GetWidth() > 310)
                {
                    x = 10;
                    secondRow = true;
                }
                p->SetTrayPos(x, secondRow ? 445 - 10 * p->GetHeight() : 355);
            }
        }
        else
        {
            // Five places on the top row, the next ones under them from the left, the rest to the right
            // of both, shared between the rows. The line of five keeps its place across both rows, so
            // after it the lower row starts one place further right and holds one piece fewer.
            const int first = n > 0 && m_pieces[0] && m_pieces[0]->GetType() == kLineOfFiveType ? 1 : 0;
            const int lowerEnd = 9 - first; // last slot of the lower row's left part
            // With no line of five and 15 pieces, lowerEnd is 9 and r is 3: slots 0-4 go to the
            // top row at x 10 to 250, slots 5-9 to the lower row, slots 10-12 continue the top row
            // at 310, 370 and 430, and slots 13-14 the lower row at 310 and 370. The right edge
            // 490 gives a scroll range of 180. Slot 0 is not moved when it holds the line of five.
            const int r = (n - lowerEnd) / 2;
            for (int j = first; j < n; ++j)
            {
                int x, y;
                if (j <= 4)
                    x = 10 + 60 * j, y = 350;
                else if (j <= lowerEnd)
                    x = 10 + 60 * (j - 5 + first), y = 412;
                else if (j - lowerEnd - 1 < r)
                    x = 10 + 60 * (j - 5 + first), y = 350;
                else
                    x = 310 + 60 * (j - lowerEnd - 1 - r), y = 412;
                if (m_pieces[j]) m_pieces[j]->SetTrayPos(x, y);
                a = std::max(a, x + 60);
            }
        }
    }

    // The computer's tray never raises a, so only a human's layout updates the scroll range; it is
    // 0 while everything fits within 310 pixels.
    if (a != 0)
    {
        m_nTrayScrollRange = std::max(0, a - 310);
        SetPanelRange(m_nTrayScrollRange);
    }
}

void CTessimPlayerBase::DrawPieces(const SquerePos* places, int x, int y)
{
    IGamePlayHost& host = GetGamePlayHost();
    for (int t = 0; t < kPieceTypeNum; ++t)
    {
        const int px = places[t].x;
        const int py = places[t].y;
        // The lower row sits a little higher so that both rows fit the strip.
        const int lift = py > 390 ? 347 : 340;
        // A piece not yet placed is drawn as its picture at reduced scale, the colour choosing the
        // sprite slot; with an unknown colour it is not drawn.
        if (m_bPlaceable[t])
        {
            if (m_eColor >= 0 && m_eColor < kColorNum)
                host.PaintSpriteFrame(kSpriteBlockFirst + m_eColor, kTypeVariant2Frame[t][0], px + x,
                                      py + y - lift, 0, kStatusScale);
            continue;
        }
        // A placed piece is drawn as a marker on each of its squares in its first variant, 10
        // pixels apart.
        SquerePos squares[kMaxPieceSquare];
        const int n = CPiece::GetSquArray(t, 0, 0, squares);
        for (int s = 0; s < n; ++s)
            host.PaintSpriteFrame(kSpriteJoint, kJointSquareFrame, px + x + 10 * squares[s].x,
                                  py + y + 10 * squares[s].y - lift, 0, 1.0f);
    }
}

void CTessimPlayerBase::DrawStatus(int x, int y)
{
    DrawPieces(k_cpu_piecet_pos, x, y);
}

void CTessimPlayerBase::DrawStatusOnMenu(int x, int y)
{
    IGamePlayHost& host = GetGamePlayHost();
    // With cell marks on, the colour marker is painted and the pieces move 3 pixels right.
    if (host.IsCellMarks())
    {
        if (m_eColor >= 0 && m_eColor < kColorNum)
            host.PaintSpriteFrame(kSpriteBlockFirst + m_eColor, kCellMarkFrame, x, y + 40, 0, 1.0f);
        x += 3;
    }
    DrawPieces(k_my_pos, x, y);
}

void CTessimPlayerBase::MarkPiecePlaced(CPiece* piece)
{
    if (!piece) return;
    const int type = piece->GetType();
    // Types and sizes outside their ranges are skipped, so a bad piece changes nothing out of
    // range.
    if (type >= 0 && type < kPieceTypeNum) m_bPlaceable[type] = false;
    const int size = piece->GetSquNum();
    if (size >= 1 && size <= 5) --m_nSizeRemain[size - 1];
}

void CTessimPlayerBase::AddPlacementScore(CPiece* piece, bool bNeedSmallPiecesGone)
{
    if (!piece) return;
    m_nScore += piece->GetSquNum();
    // The bonus needs m_nRemain at 0, so it can only be earned once the placed piece has been
    // counted off m_nRemain, as ReOrgnizePiece does. A last five-square piece then scores 5 + 15 =
    // 20, and a last single square 1 + 15 + 5 = 21.
    bool allDown = m_nRemain == 0;
    if (bNeedSmallPiecesGone) allDown = allDown && m_nSizeRemain[0] == 0 && m_nSizeRemain[1] == 0;
    if (allDown)
    {
        m_nScore += kAllPiecesBonus;
        if (piece->GetType() == kSingleSquareType) m_nScore += kSingleLastBonus;
    }
}

void CTessimPlayerBase::ScoreRestWithoutBonus()
{
    for (int i = 0; i < m_nRemain && i < kPieceTypeNum; ++i)
    {
        CPiece* p = m_pieces[i];
        // Only pieces left free by the last CheckOver count; dead ones score nothing and stay in
        // their size counter.
        if (!p || p->GetState() != CPiece::PIECE_FREE) continue;
        const int size = p->GetSquNum();
        m_nScore += size;
        if (size >= 1 && size <= 5) --m_nSizeRemain[size - 1];
    }
    // The player is set out even if some pieces could still fit.
    m_bOver = true;
}

void CTessimPlayerBase::SaveRecord(PlayerSave* out, bool firstMove)
{
    if (!out) return;
    out->color = m_eColor;
    out->seat = m_nSeat;
    out->cpu = m_bCpu;
    out->remain = m_nRemain;
    out->over = m_bOver ? 1 : 0;
    out->firstMove = firstMove ? 1 : 0;
    // Names longer than the record's 15 characters are cut there.
    int n = 0;
    // Copies up to kNameLen - 1 characters and zero-fills the rest, so the saved name is always
    // terminated.
    while (n < PlayerSave::kNameLen - 1 && m_pName[n] != 0)
    {
        out->name[n] = m_pName[n];
        ++n;
    }
    for (; n < PlayerSave::kNameLen; ++n)
        out->name[n] = 0;
    for (int t = 0; t < kPieceTypeNum; ++t)
        out->placeable[t] = m_bPlaceable[t] ? 1 : 0;
    // Only the first m_nRemain types are written; later entries of the record keep whatever they
    // held.
    for (int k = 0; k < m_nRemain && k < kPieceTypeNum; ++k)
        out->types[k] = m_pieces[k] ? m_pieces[k]->GetType() : 0;
}

bool CTessimPlayerBase::LoadRecord(const PlayerSave* in, bool* firstMove)
{
    // A record that fails its own validity test leaves the player untouched.
    if (!in || !in->IsValid()) return false;
    m_eColor = static_cast<E_COLOR>(in->color);
    m_nSeat = in->seat;
    m_bCpu = in->cpu;
    m_nRemain = in->remain;
    m_bOver = in->over != 0;
    if (firstMove) *firstMove = in->firstMove != 0;
    for (int t = 0; t < kPieceTypeNum; ++t)
        m_bPlaceable[t] = in->placeable[t] != 0;
    // The size counters are not saved: count them again from the pieces still to be placed, so a
    // resumed player is judged for the bonuses by what it really has left.
    std::fill(m_nSizeRemain, m_nSizeRemain + 5, 0);
    // Rebuilt from the saved types through the piece data table: remaining pieces of sizes 5, 5
    // and 1 set the counters for sizes 1 to 5 to 1, 0, 0, 0, 2. No pieces are created, and the
    // slots are left as they were.
    for (int k = 0; k < m_nRemain; ++k)
    {
        const int size = kPieceDateBuf[in->types[k]].squNum;
        if (size >= 1 && size <= 5) ++m_nSizeRemain[size - 1];
    }
    SetName(in->name);
    return true;
}

// The defaults for players without turn logic of their own do nothing.
void CTessimPlayerBase::PutPiece(CPiece*) {}
void CTessimPlayerBase::Update() {}
void CTessimPlayerBase::ExecPut() {}
void CTessimPlayerBase::Draw() {}
void CTessimPlayerBase::RecvData(AIPacket) {}
void CTessimPlayerBase::InitAI(GameLevel level)
{
    m_eLevel = level;
}
bool CTessimPlayerBase::IsHumanOperate()
{
    return false;
}
void CTessimPlayerBase::SimulatRest() {}
// The default Load accepts any record without reading it; LoadRecord is the reader of a local
// player's fields.
bool CTessimPlayerBase::Load(PlayerSave*)
{
    return true;
}
void CTessimPlayerBase::Save(PlayerSave*) {}
void CTessimPlayerBase::SetPanelRange(int) {}
