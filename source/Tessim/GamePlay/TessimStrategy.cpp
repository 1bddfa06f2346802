/*
 * Chooses the computer's placement. StartThink resets the search and parses the board into the AI
 * board. Each later AIChoose call then spends at most one time slice walking the colour's corner
 * candidates, the free pieces and their variants and joints, lays each candidate briefly on the
 * real board through LayTrial, and scores it with the level's GetSinglePieceScore, adding the
 * GetPieceScore look-ahead when it is enabled. Scores collect in m_scores across slices; when the
 * walk is complete, the level's getChoice picks one and AIChoose writes its slot, variant and
 * top-left cell into the player. The levels differ only in flags, scoring and choice, and two
 * CPiece scorers that work alone come first.
 */
#include "GamePlay/TessimStrategy.h"
#include "GamePlay/AIBoard.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayer.h"
#include "ostrel/os/Printer.h"

#include <algorithm>
#include <cstdio>

namespace
{
const int kCornerBits[4] = {1, 2, 4, 8}; // bit of each g_CornerOffset entry

// Used only by LineEndTerm; GetAIScore has its own test, for types 7 and 10 alone.
bool IsStraight(int type)
{
    return type == 7 || type == 16 || type == 10;
}

// Square cells of every type and variant inside the bounding box, in the board order of a piece in play,
// and the box offset of every piece square: the search asks for them millions of times per match.
struct PieceGeometry
{
    // Set once the tables are filled; until then LayTrial takes the offsets from CPiece and leaves
    // every bad candidate to the board's rule.
    bool ready = false;
    int squNum[kPieceTypeNum];
    SquerePos squares[kPieceTypeNum][kMaxVariant][kMaxPieceSquare];
    SquerePos offsets[kPieceTypeNum][kMaxVariant][kMaxPieceJoint];
};

const PieceGeometry& Geometry()
{
    static PieceGeometry g;
    // Built at the first call after the piece data is ready and never rebuilt; variants and joints
    // beyond the table bounds are left unfilled.
    if (!g.ready && IsPieceDataReady())
    {
        for (int t = 0; t < kPieceTypeNum; ++t)
        {
            g.squNum[t] = kPieceData[t].squNum;
            for (int v = 0; v < kPieceData[t].variantNum && v < kMaxVariant; ++v)
            {
                CPiece::GetSquArray(t, v, 0, g.squares[t][v]);
                for (int k = 0; k < kPieceData[t].jointNum && k < kMaxPieceJoint; ++k)
                    g.offsets[t][v][k] =
                        SquerePos(CPiece::GetJointOff_X(t, v, k), CPiece::GetJointOff_Y(t, v, k));
            }
        }
        g.ready = true;
    }
    return g;
}

// The candidates stop being restricted to five-square pieces below this many remaining pieces.
const int kFivesOnlyRemain = 18;
// With 17 pieces left, AIChoose already tries every piece, while the look-ahead keeps skipping
// pieces under five squares until fewer than 16 remain.
const int kLookAheadFivesOnlyRemain = 16;
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Piece scorers used by the automatic placement and the achievements.

int CPiece::GetAIScore(int jointX, int jointY, int variant, int joint, CBoard* board)
{
    // Scores this piece with the given variant and piece joint on the candidate cell; -1 when the
    // board, variant or joint is unusable or the board rejects the placement.
    if (!board || !GetPieceVariantData(m_nType, variant) || joint < 0 || joint >= GetJointNum()) return -1;
    const int savedX = m_nPosX;
    const int savedY = m_nPosY;
    // restore puts the position back, but always leaves variant and joint at 0, whatever they were
    // before the call.
    auto restore = [&]()
    {
        m_nVariant = 0;
        m_nJoint = 0;
        m_nPosX = savedX;
        m_nPosY = savedY;
    };
    m_nVariant = variant;
    // The top-left cell is the candidate cell minus the joint's offset: candidate (6, 4) with
    // offset (1, 2) puts the top-left at (5, 2).
    const int left = jointX - GetJointOff_X(m_nType, variant, joint);
    const int top = jointY - GetJointOff_Y(m_nType, variant, joint);
    SetPosX(left);
    SetPosY(top);
    SquerePos squares[kMaxPieceSquare];
    const int n = GetBoardSquArray(squares);
    // The piece's own squares relative to its top-left in a 5 by 5 box, so isPiece tells them
    // apart without the board.
    bool mask[5][5] = {};
    for (int i = 0; i < n; ++i)
    {
        const int mx = squares[i].x - left;
        const int my = squares[i].y - top;
        if (mx >= 0 && mx < 5 && my >= 0 && my < 5) mask[my][mx] = true;
    }
    auto isPiece = [&](int x, int y)
    {
        const int mx = x - left;
        const int my = y - top;
        return mx >= 0 && mx < 5 && my >= 0 && my < 5 && mask[my][mx];
    };
    if (n <= 0 || !board->CanPut(this))
    {
        restore();
        return -1;
    }
    const E_COLOR c = m_eColor;
    int score = 0;
    for (int i = 0; i < n; ++i)
        score += board->GetGridAIScore(squares[i].x, squares[i].y, c);
    bool qualified = false;
    for (int i = 0; i < n; ++i)
    {
        const SquerePos s = squares[i];
        // A square covering one of the colour's own candidates costs 1.
        if (board->IsJoint(s, c)) score -= 1;
        for (int k = 0; k < 4; ++k)
        {
            const SquerePos d(s.x + g_CornerOffset[k].x, s.y + g_CornerOffset[k].y);
            // A diagonal neighbour counts only as an outer corner: it and both cells between it
            // and the square must lie outside the piece. Each such empty cell that the board
            // reports as a new candidate adds 1.
            if (isPiece(d.x, d.y) || isPiece(d.x, s.y) || isPiece(s.x, d.y)) continue;
            if (board->IsEmpty(d.x, d.y) && board->IsNewJoint(d, c)) score += 1;
        }
        // The one-point bonus needs just one square whose four straight rays, walked over empty
        // cells, all end at the board's edge or at a cell of another colour.
        if (!qualified)
        {
            bool clear = true;
            for (int e = 0; e < 4 && clear; ++e)
            {
                int x = s.x + g_EdgeOffset[e].x;
                int y = s.y + g_EdgeOffset[e].y;
                while (board->IsEmpty(x, y))
                {
                    x += g_EdgeOffset[e].x;
                    y += g_EdgeOffset[e].y;
                }
                // The walk stops at the first cell IsEmpty rejects; IsInsideBoard then tells the
                // board's edge from an occupied cell.
                if (board->IsInsideBoard(x, y) && board->GetCell(x, y) == c) clear = false;
            }
            qualified = clear;
        }
    }
    // For types 7 and 10, variant 0 checks the cells above and below the piece, any other variant
    // those left and right; both empty gives +1, otherwise -1. A length-5 piece in variant 0 at
    // top-left (3, 2) checks (3, 1) and (3, 7).
    if (m_nType == 7 || m_nType == 10)
    {
        const int len = GetSquNum();
        SquerePos a, b;
        if (variant == 0)
            a = SquerePos(left, top - 1), b = SquerePos(left, top + len);
        else
            a = SquerePos(left - 1, top), b = SquerePos(left + len, top);
        score += (board->IsEmpty(a.x, a.y) && board->IsEmpty(b.x, b.y)) ? 1 : -1;
    }
    if (qualified) score += 1;
    // The best position is stored only for an accepted placement.
    m_nBestX = left;
    m_nBestY = top;
    restore();
    return score;
}

int CPiece::GetBlockedNum(CBoard* board)
{
    if (!board) return 0;
    SquerePos squares[kMaxPieceSquare];
    const int n = GetBoardSquArray(squares);
    int count = 0;
    // Counts squares at the piece's current position that lie on an enemy's candidate; no board
    // gives 0.
    for (int i = 0; i < n; ++i)
        if (board->IsJointOfEnemy(squares[i], m_eColor)) ++count;
    return count;
}

// ---------------------------------------------------------------------------------------------------------
// The strategy base: the medium level.

CTessimStrategy::CTessimStrategy(CTessimPlayer* player)
    : m_pPlayer(player), m_nDepth(0), m_bDone(false), m_nJointIndex(0), m_nPieceIndex(0),
      m_bDoubleBonus(false), m_bLookAhead(false), m_pAIBoard(nullptr), m_nGameMode(0), m_bAllPieces(false),
      m_nSlices(0)
{
    m_scores.reserve(kReservedCandidates);
    // The AI board is owned here and freed by the destructor; without a player its colour is
    // COLOR_NONE until StartThink sets it.
    m_pAIBoard = new CAIBoard(player ? player->GetColor() : COLOR_NONE);
    // The game mode is read once, at construction.
    if (player && player->m_pGame) m_nGameMode = player->m_pGame->m_eGameMode;
    for (ScoreAccount& e : m_extend)
        e = ScoreAccount{0, 0, 0, SquerePos(0, 0)};
}

CTessimStrategy::~CTessimStrategy()
{
    delete m_pAIBoard;
}

// The own colour modulo 4 picks the row of m_box used for the bounding box; no player or a
// negative colour uses row 0.
int CTessimStrategy::OwnSlot() const
{
    const int c = m_pPlayer ? m_pPlayer->GetColor() : 0;
    return c >= 0 ? c % 4 : 0;
}

// Must run before the first AIChoose of each turn. It rewinds the resume indices, clears the
// collected scores and growth records, and parses the board again for the current colour and
// remaining count; level overrides call it first and then set their flags.
void CTessimStrategy::StartThink()
{
    m_nJointIndex = 0;
    m_nPieceIndex = 0;
    m_bDone = false;
    m_bDoubleBonus = false;
    m_bLookAhead = false;
    m_bAllPieces = false;
    m_nSlices = 0;
    m_scores.clear();
    if (m_pPlayer)
    {
        m_pAIBoard->m_color = m_pPlayer->GetColor();
        m_pAIBoard->ParseBoard(m_pPlayer->GetBoard(), m_pPlayer->m_nRemain);
    }
    for (ScoreAccount& e : m_extend)
        e = ScoreAccount{0, 0, 0, SquerePos(0, 0)};
}

void CTessimStrategy::ResetPiece(CPiece* p)
{
    p->SetVariant(0);
    p->m_nPosX = 0;
    p->m_nPosY = 0;
}

// Lays one candidate on the real board, calls onBoard while the piece is there, then takes it off
// and restores the piece's state, variant and origin. Returns false, with the board unchanged,
// when the slot, variant or joint is invalid or the candidate is refused.
template <typename OnBoard>
bool CTessimStrategy::LayTrial(int piece, int jointX, int jointY, int variant, int pieceJoint, CBoard* board,
                               Trial& t, OnBoard onBoard)
{
    CPiece* p = m_pPlayer ? m_pPlayer->GetPiece(piece) : nullptr;
    if (!p || !board || variant < 0 || variant >= p->GetVariantNum() || pieceJoint < 0 ||
        pieceJoint >= p->GetJointNum())
        return false;
    t.piece = p;
    const int type = p->GetType();
    const E_COLOR c = p->GetColor();
    const PieceGeometry& g = Geometry();
    if (g.ready)
    {
        // Most candidates overlap something or touch their own colour along an edge: turn those away
        // before the rule is asked (the rule decides every candidate that passes).
        const SquerePos off = g.offsets[type][variant][pieceJoint];
        // Found as in GetAIScore: the candidate cell minus the joint's offset, here from the
        // cached table.
        t.topLeft = SquerePos(jointX - off.x, jointY - off.y);
        for (int i = 0; i < g.squNum[type]; ++i)
        {
            const int x = t.topLeft.x + g.squares[type][variant][i].x;
            const int y = t.topLeft.y + g.squares[type][variant][i].y;
            if (!board->IsEmpty(x, y) || board->GetCell(x - 1, y) == c || board->GetCell(x + 1, y) == c ||
                board->GetCell(x, y - 1) == c || board->GetCell(x, y + 1) == c)
            {
                ResetPiece(p);
                return false;
            }
        }
    }
    else
        t.topLeft = SquerePos(jointX - CPiece::GetJointOff_X(type, variant, pieceJoint),
                              jointY - CPiece::GetJointOff_Y(type, variant, pieceJoint));
    p->SetVariant(variant);
    p->SetPosX(t.topLeft.x);
    p->SetPosY(t.topLeft.y);
    // The trial lifts the piece back into the tray state; a piece that fitted nowhere keeps that mark.
    const CPiece::EPieceState saved = p->GetState();
    const int before = board->GetJointNum(c);
    if (!board->PutPiece(p))
    {
        ResetPiece(p);
        return false;
    }
    t.squareNum = p->GetBoardSquArray(t.squares);
    t.newJoints = board->GetNewJointNum();
    const int after = board->GetJointNum(c);
    // gain = after + 1 - before: 6 candidates before the lay and 8 with the piece on the board
    // give 3.
    t.gain = after + 1 - before;
    // onBoard sees the board with the piece on it and may change t; the hard level lowers gain
    // this way.
    onBoard(t);
    board->RemovePiece(p);
    // The saved state is written straight into the field, so the tray state survives the board's
    // removal.
    p->m_eState = saved;
    ResetPiece(p);
    return true;
}

// For a straight piece in variant 0 or 1, pieceJoint 0 looks at the cell just past the far end
// (below or to the right) and any other joint at the cell just before the top-left. An empty cell
// there gives -1, anything else +1; other pieces or variants give 0. Type 10, length 5, variant 1,
// top-left (4, 7), joint 0 checks (9, 7).
int CTessimStrategy::LineEndTerm(const Trial& t, int variant, int pieceJoint, CBoard* board)
{
    const int type = t.piece->GetType();
    if (!IsStraight(type) || (variant != 0 && variant != 1)) return 0;
    const int len = t.piece->GetSquNum();
    SquerePos end;
    if (variant == 0)
        end = pieceJoint == 0 ? SquerePos(t.topLeft.x, t.topLeft.y + len)
                              : SquerePos(t.topLeft.x, t.topLeft.y - 1);
    else
        end = pieceJoint == 0 ? SquerePos(t.topLeft.x + len, t.topLeft.y)
                              : SquerePos(t.topLeft.x - 1, t.topLeft.y);
    return board->IsEmpty(end.x, end.y) ? -1 : 1;
}

// True if any square of the trial lies on an open AI node. With parse set, nodes not yet parsed
// are parsed on the way, which changes the AI board for later calls; squares outside the AI board
// are skipped.
bool CTessimStrategy::AnyOpen(const Trial& t, CAIBoard* ai, CBoard* board, bool parse)
{
    bool open = false;
    for (int i = 0; i < t.squareNum; ++i)
    {
        const SquerePos s = t.squares[i];
        if (!ai->IsInside(s.x, s.y)) continue;
        AINode& n = ai->Node(s.x, s.y);
        if (parse && !n.m_bParsed) ai->ParseNode(s, board);
        if (n.m_bOpen) open = true;
    }
    return open;
}

// How far the placement grows the own bounding box, counting one side per axis, the low side
// first: box (5, 5)-(9, 9) with squares reaching x 3 and y 11 gives 2 + 2 = 4.
void CTessimStrategy::UpdateExtend(const Trial& t, int piece, int variant)
{
    const int slot = OwnSlot();
    const SquerePos mn = m_pAIBoard->m_box[slot][0];
    const SquerePos mx = m_pAIBoard->m_box[slot][1];
    SquerePos nmn = mn, nmx = mx;
    for (int i = 0; i < t.squareNum; ++i)
    {
        nmn.x = std::min(nmn.x, t.squares[i].x);
        nmn.y = std::min(nmn.y, t.squares[i].y);
        nmx.x = std::max(nmx.x, t.squares[i].x);
        nmx.y = std::max(nmx.y, t.squares[i].y);
    }
    int ext = 0;
    if (nmn.x < mn.x)
        ext += mn.x - nmn.x;
    else if (nmx.x > mx.x)
        ext += nmx.x - mx.x;
    if (nmn.y < mn.y)
        ext += mn.y - nmn.y;
    else if (nmx.y > mx.y)
        ext += nmx.y - mx.y;
    // The four largest growths are kept in descending order: a new one goes before the first
    // smaller record and the last falls off. Equal growth never displaces a record, and growth 0
    // is never stored, since every record starts at 0.
    for (int k = 0; k < 4; ++k)
        if (m_extend[k].m_nScore < ext)
        {
            for (int m = 3; m > k; --m)
                m_extend[m] = m_extend[m - 1];
            m_extend[k] = ScoreAccount{ext, piece, variant, t.topLeft};
            break;
        }
}

// Medium scoring: gain, the squares' grid values, the line end and 1 if the piece covers an open
// node, floored at 0; -1 means the candidate cannot be laid. x and y return the top-left cell.
int CTessimStrategy::GetSinglePieceScore(int piece, int jointX, int jointY, int variant, int pieceJoint,
                                         CBoard* board, CAIBoard* ai, int& x, int& y, bool lookAhead)
{
    Trial t;
    if (!LayTrial(piece, jointX, jointY, variant, pieceJoint, board, t, [](Trial&) {})) return -1;
    x = t.topLeft.x;
    y = t.topLeft.y;
    const E_COLOR c = t.piece->GetColor();
    int score = t.gain;
    for (int i = 0; i < t.squareNum; ++i)
        score += board->GetGridAIScore(t.squares[i].x, t.squares[i].y, c);
    score += LineEndTerm(t, variant, pieceJoint, board);
    if (AnyOpen(t, ai, board, true)) score += 1;
    // Look-ahead trials leave the growth records alone, so these hold only the turn's own
    // candidates.
    if (!lookAhead) UpdateExtend(t, piece, variant);
    return std::max(score, 0);
}

// Look-ahead on copies of the board and of the remaining pieces. The candidate is laid on the
// copy; for every candidate it newly creates the best follow-up is found, and the bests are
// summed. Follow-ups use free pieces only at open candidates, dead pieces anywhere with 2 extra,
// and only five-square pieces while 16 or more remain. Each recurses with depth - 1, so at depth 1
// a follow-up counts only its single score. Depth below 1, a missing player or board, or a refused
// lay gives 0.
int CTessimStrategy::GetPieceScore(int piece, CPiece** pieces, int variant, SquerePos pos, CBoard* board,
                                   CAIBoard* ai, int depth)
{
    if (depth < 1 || !m_pPlayer || !board) return 0;
    const int remain = std::max(0, std::min(m_pPlayer->m_nRemain, kPieceTypeNum));
    CBoard copyBoard(board);
    CPiece* copies[kPieceTypeNum] = {};
    for (int i = 0; i < remain; ++i)
        if (pieces[i]) copies[i] = new CPiece(pieces[i]);
    int value = 0;
    CPiece* laid = piece >= 0 && piece < remain ? copies[piece] : nullptr;
    if (laid)
    {
        laid->SetVariant(variant);
        laid->SetPosX(pos.x);
        laid->SetPosY(pos.y);
        if (copyBoard.PutPiece(laid))
        {
            const E_COLOR c = laid->GetColor();
            const int total = copyBoard.GetJointNum(c);
            // The newest candidates are the last entries of the colour's list, capped at its
            // length.
            const int added = std::min(copyBoard.GetNewJointNum(), total);
            for (int j = total - added; j < total; ++j)
            {
                const SquerePos jp = copyBoard.GetJointPos(j, c);
                const bool open = ai->IsInside(jp.x, jp.y) && ai->Node(jp.x, jp.y).m_bOpen;
                int best = 0;
                for (int i = 0; i < remain; ++i)
                {
                    CPiece* cp = copies[i];
                    if (!cp) continue;
                    const CPiece::EPieceState st = cp->GetState();
                    if (st != CPiece::PIECE_FREE && st != CPiece::PIECE_DEAD) continue;
                    if (remain >= kLookAheadFivesOnlyRemain && cp->GetSquNum() < 5) continue;
                    if (st == CPiece::PIECE_FREE && !open) continue;
                    for (int v = 0; v < cp->GetVariantNum(); ++v)
                        for (int k = 0; k < cp->GetJointNum(); ++k)
                        {
                            int x = 0, y = 0;
                            int s = GetSinglePieceScore(i, jp.x, jp.y, v, k, &copyBoard, ai, x, y, true);
                            if (s > 0)
                            {
                                // A dead piece that would fit again is rated 2 higher.
                                if (st == CPiece::PIECE_DEAD) s += 2;
                                s += GetPieceScore(i, copies, v, SquerePos(x, y), &copyBoard, ai, depth - 1);
                                best = std::max(best, s);
                            }
                        }
                }
                value += best;
            }
        }
    }
    // Every copy made above is freed here; empty entries are null, which delete ignores.
    for (CPiece* cp : copies)
        delete cp;
    return value;
}

// Only the three largest growth records count: matching the first gives 3, the second 2, the third
// 1; a candidate matches on slot, variant and top-left.
int CTessimStrategy::ExtendBonus(const ScoreAccount& a) const
{
    for (int k = 0; k < 3; ++k)
    {
        const ScoreAccount& e = m_extend[k];
        // An empty record (nothing enlarged the box that much) is no candidate to favour.
        if (e.m_nScore <= 0) continue;
        if (a.m_nPiece == e.m_nPiece && a.m_nVariant == e.m_nVariant && a.m_pos == e.m_pos) return 3 - k;
    }
    return 0;
}

// The highest score plus growth bonus wins, the earliest on ties; the small board mode adds no
// growth bonus. allowedPieces, when given, limits the choice to the marked slots; -1 when no entry
// qualifies.
int CTessimStrategy::BaseChoice(const ostrel::core::vector<ScoreAccount>& scores, const bool* allowedPieces)
{
    int best = -1;
    int bestTotal = -1;
    for (size_t i = 0; i < scores.size(); ++i)
    {
        const ScoreAccount& a = scores[i];
        if (allowedPieces && (a.m_nPiece < 0 || a.m_nPiece >= kPieceTypeNum || !allowedPieces[a.m_nPiece]))
            continue;
        const int total = a.m_nScore + (m_nGameMode == GAMEMODE_SMALL_BOARD ? 0 : ExtendBonus(a));
        if (total > bestTotal)
        {
            bestTotal = total;
            best = static_cast<int>(i);
        }
    }
    return best;
}

int CTessimStrategy::getChoice(const ostrel::core::vector<ScoreAccount>& scores)
{
    return BaseChoice(scores, nullptr);
}

// One time slice of the search. Returns 0 when the slice ran out, with the resume position saved;
// returns 1 when the walk is complete, whether or not a choice was made (m_bDone tells which), or
// when there is no match or board.
int CTessimStrategy::AIChoose()
{
    if (!m_pPlayer || !m_pPlayer->m_pGame) return 1;
    CGamePlayDataBase* game = m_pPlayer->m_pGame;
    CBoard* board = m_pPlayer->GetBoard();
    if (!board) return 1;
    ++m_nSlices;
    const unsigned int t0 = game->GetTime();
    const E_COLOR c = m_pPlayer->GetColor();
    const int remain = std::max(0, std::min(m_pPlayer->m_nRemain, kPieceTypeNum));
    for (;;)
    {
        const int joints = board->GetJointNum(c);
        // Only five-square pieces are tried while 18 or more remain, unless the fallback below has
        // opened the search to all pieces.
        const bool fivesOnly = !m_bAllPieces && remain >= kFivesOnlyRemain;
        for (int j = m_nJointIndex; j < joints; ++j)
        {
            const SquerePos jp = board->GetJointPos(j, c);
            // The saved piece index applies only to the resumed candidate; later candidates start
            // at slot 0.
            for (int i = (j == m_nJointIndex ? m_nPieceIndex : 0); i < remain; ++i)
            {
                CPiece* p = m_pPlayer->GetPiece(i);
                if (!p || p->GetState() != CPiece::PIECE_FREE) continue;
                // The clock is checked before each free piece, so the piece that found the slice
                // spent is scored first in the next slice. The saved indices point into the
                // board's candidate list and the slot order, which therefore must not change
                // between slices of one search.
                if (game->GetTime() - t0 > static_cast<unsigned int>(kSliceMs))
                {
                    m_nJointIndex = j;
                    m_nPieceIndex = i;
                    return 0;
                }
                if (fivesOnly && p->GetSquNum() < 5) continue;
                for (int v = 0; v < p->GetVariantNum(); ++v)
                    for (int k = 0; k < p->GetJointNum(); ++k)
                    {
                        int x = 0, y = 0;
                        const int s =
                            GetSinglePieceScore(i, jp.x, jp.y, v, k, board, m_pAIBoard, x, y, false);
                        if (s < 0) continue;
                        int total = s;
                        // The look-ahead is added only when the level enabled it in StartThink.
                        if (m_bLookAhead)
                            total += GetPieceScore(i, m_pPlayer->m_pieces, v, SquerePos(x, y), board,
                                                   m_pAIBoard, m_nDepth);
                        m_scores.push_back(ScoreAccount{total, i, v, SquerePos(x, y)});
                    }
            }
        }
        // Searched through. Five-square pieces only, and none fits: search again over every piece rather
        // than leave the turn without a choice.
        if (m_scores.empty() && fivesOnly)
        {
            // m_bAllPieces stays set for the rest of this search, so a later slice resumes over
            // all pieces as well.
            m_bAllPieces = true;
            m_nJointIndex = 0;
            m_nPieceIndex = 0;
            continue;
        }
        break;
    }
    // The indices are left at the end, so another call walks nothing and chooses again from the
    // collected scores.
    m_nJointIndex = board->GetJointNum(c);
    m_nPieceIndex = 0;
    const int choice = getChoice(m_scores);
    if (choice < 0) return 1;
    const ScoreAccount& a = m_scores[choice];
    // Only a real choice sets m_bDone and hands slot, variant and top-left cell to the player.
    m_bDone = true;
    m_pPlayer->m_nChosenSlot = a.m_nPiece;
    m_pPlayer->m_nChosenVariant = a.m_nVariant;
    m_pPlayer->m_nChosenX = a.m_pos.x;
    m_pPlayer->m_nChosenY = a.m_pos.y;
    if (ostrel::os::Printer::getLogLevel() <= ostrel::ELL_INFORMATION && ostrel::os::Printer::Logger)
    {
        char line[64];
        std::snprintf(line, sizeof(line), "color: %d\t MaxScore = %d\n", static_cast<int>(c), a.m_nScore);
        ostrel::os::Printer::log(line, ostrel::ELL_INFORMATION);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------------
// Easy level.

CTessimEasyStrategy::CTessimEasyStrategy(CTessimPlayer* player) : CTessimStrategy(player)
{
    // The easy level never enables the look-ahead, so this depth is not used.
    m_nDepth = 1;
}

void CTessimEasyStrategy::StartThink()
{
    CTessimStrategy::StartThink();
}

// Easy scoring: gain plus the squares' grid values, without line end, open node or growth terms,
// floored at 0.
int CTessimEasyStrategy::GetSinglePieceScore(int piece, int jointX, int jointY, int variant, int pieceJoint,
                                             CBoard* board, CAIBoard* ai, int& x, int& y, bool lookAhead)
{
    (void)ai;
    (void)lookAhead;
    Trial t;
    if (!LayTrial(piece, jointX, jointY, variant, pieceJoint, board, t, [](Trial&) {})) return -1;
    x = t.topLeft.x;
    y = t.topLeft.y;
    const E_COLOR c = t.piece->GetColor();
    int score = t.gain;
    for (int i = 0; i < t.squareNum; ++i)
        score += board->GetGridAIScore(t.squares[i].x, t.squares[i].y, c);
    // The last square of a three- or five-square piece counts nothing.
    if (t.squareNum == 3 || t.squareNum == 5)
    {
        // Grid values 2, 3, 1, 4, 2 on a five-square piece give 12 - 2 = 10 before the gain.
        const SquerePos last = t.squares[t.squareNum - 1];
        score -= board->GetGridAIScore(last.x, last.y, c);
    }
    return std::max(score, 0);
}

int CTessimEasyStrategy::getChoice(const ostrel::core::vector<ScoreAccount>& scores)
{
    // The highest raw score wins, the earliest on ties; growth records play no part.
    int best = -1;
    int bestScore = -1;
    for (size_t i = 0; i < scores.size(); ++i)
        if (scores[i].m_nScore > bestScore)
        {
            bestScore = scores[i].m_nScore;
            best = static_cast<int>(i);
        }
    return best;
}

// ---------------------------------------------------------------------------------------------------------
// Medium level: the base's behaviour.

CTessimMediumStrategy::CTessimMediumStrategy(CTessimPlayer* player) : CTessimStrategy(player)
{
    // Everything else is the base behaviour, with the look-ahead left off.
    m_nDepth = 1;
}

void CTessimMediumStrategy::StartThink()
{
    CTessimStrategy::StartThink();
}

// ---------------------------------------------------------------------------------------------------------
// Hard level.

CTessimQuickStrategy::CTessimQuickStrategy(CTessimPlayer* player) : CTessimStrategy(player)
{
    m_nDepth = 1;
}

void CTessimQuickStrategy::StartThink()
{
    CTessimStrategy::StartThink();
    // On the small board, squares on enemy joints and open nodes count double, unless the
    // look-ahead takes over below.
    m_bDoubleBonus = m_nGameMode == GAMEMODE_SMALL_BOARD;
    if (!m_pPlayer) return;
    const int remain = m_pPlayer->m_nRemain;
    int freeNum = 0;
    for (int i = 0; i < remain && i < kPieceTypeNum; ++i)
        if (m_pPlayer->m_pieces[i] && m_pPlayer->m_pieces[i]->GetState() == CPiece::PIECE_FREE) ++freeNum;
    CBoard* board = m_pPlayer->GetBoard();
    const int joints = board ? board->GetJointNum(m_pPlayer->GetColor()) : 0;
    // A player with more than 12 free pieces and more than 10 candidates searches without
    // look-ahead. Otherwise, once 18 or fewer pieces remain, the look-ahead starts and the
    // doubling stops: 15 left with 9 free turns it on.
    if (remain > 0 && freeNum > 12 && joints > 10) return;
    if (remain <= 18)
    {
        m_bLookAhead = true;
        m_bDoubleBonus = false;
    }
}

// Hard scoring adds the numbered terms to the gain. In the look-ahead only gain, the candidates
// shut in step 1, the line end, the open term (then -1) and the enemy joint under the candidate
// cell take part. Floored at 0; -1 when the candidate cannot be laid.
int CTessimQuickStrategy::GetSinglePieceScore(int piece, int jointX, int jointY, int variant, int pieceJoint,
                                              CBoard* board, CAIBoard* ai, int& x, int& y, bool lookAhead)
{
    int enemyBlocked = 0;
    bool usableOpen = false;
    Trial t;
    // Runs while the piece is on the board, so the new candidates it made can be read there.
    auto onBoard = [&](Trial& tr)
    {
        const E_COLOR c = tr.piece->GetColor();
        // 1. New joints that the neighbours already shut are worth nothing.
        const int total = board->GetJointNum(c);
        const int added = std::min(tr.newJoints, total);
        // The new candidates are the last entries of the list, walked from the newest back.
        for (int j = total - 1; j >= total - added; --j)
        {
            const Joint jt = board->GetJoint(j, c);
            bool usable;
            // A candidate on an enemy's joint stays usable. Otherwise, for each direction bit it
            // carries, both side cells (x - dx, y) and (x, y - dy) being occupied make it unusable
            // and cost 1 of gain; one such bit is enough.
            if (ai->IsInside(jt.x, jt.y) && ai->Node(jt.x, jt.y).m_bEnemyJoint)
                usable = true;
            else
            {
                usable = true;
                for (int k = 0; k < 4; ++k)
                {
                    if (!(jt.dir & kCornerBits[k])) continue;
                    const int dx = g_CornerOffset[k].x;
                    const int dy = g_CornerOffset[k].y;
                    if (!board->IsEmpty(jt.x - dx, jt.y) && !board->IsEmpty(jt.x, jt.y - dy))
                    {
                        usable = false;
                        tr.gain -= 1;
                        break;
                    }
                }
            }
            // Any usable new candidate on an open node earns 1, outside the look-ahead only.
            if (usable && ai->IsInside(jt.x, jt.y) && ai->Node(jt.x, jt.y).m_bOpen) usableOpen = true;
        }
        // 2. Enemy joints the piece shuts for good.
        if (!lookAhead)
            for (int i = 0; i < tr.squareNum; ++i)
                for (int k = 0; k < 4; ++k)
                {
                    const int dx = g_CornerOffset[k].x;
                    const int dy = g_CornerOffset[k].y;
                    const SquerePos n(tr.squares[i].x + dx, tr.squares[i].y + dy);
                    if (!ai->IsInside(n.x, n.y)) continue;
                    const AINode& node = ai->Node(n.x, n.y);
                    // Counts, per square and diagonal, an empty enemy joint that is not open,
                    // carries the matching direction bit and has both side cells filled; the same
                    // cell can be counted from several squares.
                    if (node.m_bOpen || !node.m_bEnemyJoint || !board->IsEmpty(n.x, n.y)) continue;
                    if (!(node.m_nEnemyJointDir & kCornerBits[k])) continue;
                    if (!board->IsEmpty(n.x - dx, n.y) && !board->IsEmpty(n.x, n.y - dy)) ++enemyBlocked;
                }
    };
    if (!LayTrial(piece, jointX, jointY, variant, pieceJoint, board, t, onBoard)) return -1;
    x = t.topLeft.x;
    y = t.topLeft.y;
    const E_COLOR c = t.piece->GetColor();
    // 3. The squares.
    int squares = 0;
    bool open = false;
    for (int i = 0; i < t.squareNum; ++i)
    {
        const SquerePos s = t.squares[i];
        if (!lookAhead) squares += board->GetGridAIScore(s.x, s.y, c);
        if (!ai->IsInside(s.x, s.y)) continue;
        AINode& n = ai->Node(s.x, s.y);
        if (!lookAhead && !n.m_bParsed) ai->ParseNode(s, board);
        // A square on an enemy joint adds 1, or 2 with the doubling.
        if (!lookAhead && n.m_bEnemyJoint) squares += m_bDoubleBonus ? 2 : 1;
        if (n.m_bOpen) open = true;
    }
    // 4. The fight region of an enemy.
    const int fight = !lookAhead && ai->IsFightRegion(SquerePos(jointX, jointY), board) ? 2 : 0;
    // 5. The line end.
    const int lineEnd = LineEndTerm(t, variant, pieceJoint, board);
    int score = t.gain + enemyBlocked + squares + fight + lineEnd;
    // Covering an open node helps the turn's own choice but costs 1 in the look-ahead.
    if (open) score += lookAhead ? -1 : (m_bDoubleBonus ? 2 : 1);
    if (usableOpen && !lookAhead) score += 1;
    // Using a candidate that lies on an enemy joint adds 1 in both modes.
    if (ai->IsInside(jointX, jointY) && ai->Node(jointX, jointY).m_bEnemyJoint) score += 1;
    if (!lookAhead) UpdateExtend(t, piece, variant);
    return std::max(score, 0);
}

int CTessimQuickStrategy::getChoice(const ostrel::core::vector<ScoreAccount>& scores)
{
    // Pieces that fit at exactly one top-left cell (in any variants) must be laid before that cell goes.
    bool recorded[kPieceTypeNum] = {};
    bool struck[kPieceTypeNum] = {};
    SquerePos cell[kPieceTypeNum];
    // A piece stays recorded only while all its entries share one top-left cell; a second cell
    // strikes it for good. Piece 3 at (4, 5) in two variants stays, piece 7 at (4, 5) and (6, 1)
    // is struck.
    for (const ScoreAccount& a : scores)
    {
        const int p = a.m_nPiece;
        if (p < 0 || p >= kPieceTypeNum || struck[p]) continue;
        if (!recorded[p])
        {
            recorded[p] = true;
            cell[p] = a.m_pos;
        }
        else if (cell[p] != a.m_pos)
        {
            recorded[p] = false;
            struck[p] = true;
        }
    }
    bool any = false;
    for (bool r : recorded)
        any = any || r;
    // If any piece fits at a single cell, the choice is limited to such pieces; otherwise every
    // entry may win.
    return BaseChoice(scores, any ? recorded : nullptr);
}
