/*
 * Keeps the game board: the cell grid, one corner-candidate set per colour slot, a per-seat record
 * of placed pieces for drawing, and the view state for zoom, pan and gestures. PutPiece checks a
 * piece through canPutSquares, paints it, records it and updates every slot's candidates after
 * backing each set up, so RemovePiece can undo the most recent placement by restoring those
 * backups. Save copies the state into a BoardSave, and Load accepts one only after checking every
 * value; BoardSave writes and reads a fixed byte layout. SetBoardType switches the shared pixel
 * metrics between two layouts.
 */
#include "Board.h"
#include "Piece.h"
#include "SaveBytes.h"
#include "ostrel/os/Printer.h"
#include <algorithm>
#include <cstring>
#include <iterator>

// These start at the values SetBoardType(true) sets, so they hold before it is first called; every
// board shares them.
int BOARD_SQUARE_WIDTH_SMALL = 14;
int BOARD_SQUARE_WIDTH_BIG = 21;
float SCALE_TO_SMALL = 14.0f / 21.0f;

int CBoard::kBoardWidthPixelSmall = 295;
int CBoard::kBoardHeightPixelSmall = 287;
int CBoard::kBoardWidthPixelBig = 446;
int CBoard::kBoardHeightPixelBig = 443;
int CBoard::kBoardOffsetSmallX = 9;
int CBoard::kBoardOffsetSmallY = 9;
int CBoard::kPieceDrawSmallX = 11;
int CBoard::kPieceDrawSmallY = 11;
int CBoard::kPieceDrawBigX = 13;
int CBoard::kPieceDrawBigY = 11;

namespace
{
const int kSmallBoardSize = 14;
// Each colour owns 91 sprite frames, so a record frame is colour x 91 + the variant's frame.
// Yellow (1) with frame 10 gives 101, and 6 colours give frames 0-545.
const int kFramesPerColor = kVariantNum;

// Logs the reason and returns false, so Load can return its result directly.
bool refuse(const char* why)
{
    ostrel::os::Printer::log("Saved board refused", why, ostrel::ELL_ERROR);
    return false;
}
} // namespace

// Fixed layout: width at 0, height at 4, and the full 20 x 20 grid row by row at 8-1607, even for
// a 14 x 14 board. Counts follow at 1608, then frames, x and y for 4 seats x 21 records at 1624,
// 1960 and 2296 (336 bytes each), and the four candidate sets from 2632.
void BoardSave::WriteBytes(ostrel::u8* out) const
{
    savebytes::PutS32(out + 0, width);
    savebytes::PutS32(out + 4, height);
    for (int yy = 0; yy < kBoardMaxSize; ++yy)
        for (int xx = 0; xx < kBoardMaxSize; ++xx)
            savebytes::PutS32(out + 8 + (kBoardMaxSize * yy + xx) * 4, grid[yy][xx]);
    for (int s = 0; s < kSeatNum; ++s)
    {
        savebytes::PutS32(out + 1608 + s * 4, counts[s]);
        for (int i = 0; i < kPieceTypeNum; ++i)
        {
            const int at = (kPieceTypeNum * s + i) * 4;
            savebytes::PutS32(out + 1624 + at, frames[s][i]);
            savebytes::PutS32(out + 1960 + at, x[s][i]);
            savebytes::PutS32(out + 2296 + at, y[s][i]);
        }
    }
    for (int c = 0; c < 4; ++c)
        checks[c].WriteBytes(out + 2632 + c * BoardCheckSave::kSize);
}

bool BoardSave::ReadBytes(const ostrel::u8* in, size_t size)
{
    // Only the size is checked here: a short or null block leaves the fields untouched, and the
    // values themselves are judged later by CBoard::Load.
    if (!in || size < kSize) return false;
    width = savebytes::GetS32(in + 0);
    height = savebytes::GetS32(in + 4);
    for (int yy = 0; yy < kBoardMaxSize; ++yy)
        for (int xx = 0; xx < kBoardMaxSize; ++xx)
            grid[yy][xx] = savebytes::GetS32(in + 8 + (kBoardMaxSize * yy + xx) * 4);
    for (int s = 0; s < kSeatNum; ++s)
    {
        counts[s] = savebytes::GetS32(in + 1608 + s * 4);
        for (int i = 0; i < kPieceTypeNum; ++i)
        {
            const int at = (kPieceTypeNum * s + i) * 4;
            frames[s][i] = savebytes::GetS32(in + 1624 + at);
            x[s][i] = savebytes::GetS32(in + 1960 + at);
            y[s][i] = savebytes::GetS32(in + 2296 + at);
        }
    }
    for (int c = 0; c < 4; ++c)
        checks[c].ReadBytes(in + 2632 + c * BoardCheckSave::kSize, BoardCheckSave::kSize);
    return true;
}

void CBoard::SetBoardType(bool big)
{
    // Every board shares these metrics, so switching also affects boards already made; passing
    // true restores the start-up values.
    if (big)
    {
        BOARD_SQUARE_WIDTH_SMALL = 14;
        BOARD_SQUARE_WIDTH_BIG = 21;
        SCALE_TO_SMALL = 14.0f / 21.0f;
        kBoardWidthPixelSmall = 295;
        kBoardHeightPixelSmall = 287;
        kBoardWidthPixelBig = 446;
        kBoardHeightPixelBig = 443;
        kBoardOffsetSmallX = 9;
        kBoardOffsetSmallY = 9;
        kPieceDrawSmallX = 11;
        kPieceDrawSmallY = 11;
        kPieceDrawBigX = 13;
        kPieceDrawBigY = 11;
    }
    else
    {
        BOARD_SQUARE_WIDTH_SMALL = 20;
        BOARD_SQUARE_WIDTH_BIG = 25;
        SCALE_TO_SMALL = 20.0f / 21.0f;
        kBoardWidthPixelSmall = 308;
        kBoardHeightPixelSmall = 305;
        kBoardWidthPixelBig = 377;
        kBoardHeightPixelBig = 374;
        kBoardOffsetSmallX = 15;
        kBoardOffsetSmallY = 15;
        kPieceDrawSmallX = 16;
        kPieceDrawSmallY = 12;
        kPieceDrawBigX = 14;
        kPieceDrawBigY = 12;
    }
}

CBoard::CBoard(IBoardMatch* match) : m_pGame(match)
{
    // Only a match that reports the small-board mode gives 14 x 14; no match gives 20 x 20.
    const bool small = match && match->GetBoardGameMode() == GAMEMODE_SMALL_BOARD;
    m_nWidth = m_nHeight = small ? kSmallBoardSize : kBoardMaxSize;
    for (int s = 0; s < kSlotNum; ++s)
        m_pBoardCheck[s] = new CBoardCheck(static_cast<E_COLOR>(s), this);
    // The whole 20 x 20 grid is cleared, so cells beyond a 14 x 14 board stay empty.
    for (int yy = 0; yy < kBoardMaxSize; ++yy)
        for (int xx = 0; xx < kBoardMaxSize; ++xx)
            m_grid[yy][xx] = COLOR_NONE;
    for (int s = 0; s < kSeatNum; ++s)
    {
        m_nRecordNum[s] = 0;
        for (int i = 0; i < kPieceTypeNum; ++i)
        {
            // A frame of -1 marks a record that has not been written.
            m_nRecordFrame[s][i] = -1;
            m_nRecordX[s][i] = 0;
            m_nRecordY[s][i] = 0;
        }
    }
    std::fill(std::begin(m_usefulJoints), std::end(m_usefulJoints), Joint(0, 0, 0));
    m_nUsefulJointNum = 0;
    m_nNewJointNum = 0;
    m_pLastPut = nullptr;
    m_nLastSquareNum = 0;
    // There is no last placement yet, so RemovePiece refuses until a PutPiece succeeds.
    m_nLastSeat = -1;
    initViewFields(small);
}

// Delegation makes fresh candidate sets and view fields, and the sets are then replaced by copies.
// The last placement and the useful-joint list are not copied, so the copy cannot undo the
// source's last piece.
CBoard::CBoard(CBoard* source) : CBoard(source ? source->m_pGame : nullptr)
{
    if (!source) return;
    m_nWidth = source->m_nWidth;
    m_nHeight = source->m_nHeight;
    std::memcpy(m_grid, source->m_grid, sizeof(m_grid));
    for (int s = 0; s < kSlotNum; ++s)
    {
        delete m_pBoardCheck[s];
        m_pBoardCheck[s] = new CBoardCheck(source->m_pBoardCheck[s]);
        // The copied set must read this board, which may outlive the source.
        m_pBoardCheck[s]->SetBoard(this);
    }
    std::memcpy(m_nRecordNum, source->m_nRecordNum, sizeof(m_nRecordNum));
    std::memcpy(m_nRecordFrame, source->m_nRecordFrame, sizeof(m_nRecordFrame));
    std::memcpy(m_nRecordX, source->m_nRecordX, sizeof(m_nRecordX));
    std::memcpy(m_nRecordY, source->m_nRecordY, sizeof(m_nRecordY));
    // A copy's view starts unscrolled on either board size.
    m_fOffsetX = 0.0f;
    m_fOffsetY = 0.0f;
}

CBoard::~CBoard()
{
    for (int s = 0; s < kSlotNum; ++s)
        delete m_pBoardCheck[s];
}

// Called only from the first constructor, so a copy made through delegation also starts with reset
// gestures, zoom and hints.
void CBoard::initViewFields(bool smallBoard)
{
    m_bPinching = false;
    m_nPinchFrame = 0;
    m_fPinchStartScale = 1.0f;
    m_nPinchStartDist = 0;
    m_nFocusX = m_nFocusY = 0;
    m_bSpreading = false;
    m_nZoomKind = 0;
    m_fStepX = m_fStepY = 0.0f;
    m_nTargetX = m_nTargetY = 0;
    m_fScaleStep = 0.0f;
    m_nSteps = 0;
    m_bPiecePopped = false;
    m_bZoomLocked = false;
    m_nZoomMode = 0;
    m_nModeBeforePinch = 0;
    m_pActivePiece = nullptr;
    // The small image of the 14 x 14 board is drawn 9 pixels further up and left.
    m_fOffsetX = m_fOffsetY = smallBoard ? 9.0f : 0.0f;
    m_fPanStartX = m_fPanStartY = 0.0f;
    m_nPanTouchX = m_nPanTouchY = 0;
    m_nPieceScreenX = m_nPieceScreenY = 0;
    m_nHintFade = 10;
    m_fScale = 1.0f;
    m_fScrollTargetX = m_fScrollTargetY = 0.0f;
    m_nGesture = 0;
    m_bTurning = false;
    m_bFlipX = m_bFlipY = false;
    m_bFlipDone = false;
    m_fTurnStartAngle = 0.0f;
    m_bArmed = false;
    m_bGesture = false;
    m_nGestureStartX = m_nGestureStartY = 0;
    m_nDragStartX = m_nDragStartY = 0;
    m_nHoldFrames = -1;
    m_bMoved = false;
    m_nHintFrame = 75;
    m_nHintCorner = 0;
    m_nShineTime = 0;
    m_bShine = false;
    m_bBlink = false;
    m_nBlinkTime = 0;
    m_nPinchStartOffX = m_nPinchStartOffY = 0;
    m_bControl = true;
}

GameMode CBoard::GetGameMod() const
{
    if (m_pGame) return m_pGame->GetBoardGameMode();
    // Without a match the mode is inferred from the size: 14 wide gives the small board and
    // anything else gives four colours, never the two-player or team modes.
    return m_nWidth == kSmallBoardSize ? GAMEMODE_SMALL_BOARD : GAMEMODE_FOUR_COLORS;
}

int CBoard::slotCount() const
{
    // The match's player count is used when it is 1-4; otherwise 2 for the 14 x 14 board and 4 for
    // the large one.
    const int fallback = m_nWidth == kSmallBoardSize ? 2 : 4;
    if (!m_pGame) return fallback;
    const int n = m_pGame->GetBoardPlayerNum();
    return n >= 1 && n <= kSlotNum ? n : fallback;
}

int CBoard::GetSlot(E_COLOR c) const
{
    if (c < 0 || c >= kColorNum) return -1;
    // Colours share sets by this remainder. With 2 slots, purple (4) and orange (5) take 0 and 1,
    // and blue (0) and red (2) would both take 0; with 4 slots each of colours 0-3 has its own
    // set.
    return c % slotCount();
}

void CBoard::Save(BoardSave* out) const
{
    if (!out) return;
    out->width = m_nWidth;
    out->height = m_nHeight;
    // The whole 20 x 20 grid and all four candidate sets are saved, however many sets are in use.
    std::memcpy(out->grid, m_grid, sizeof(m_grid));
    std::memcpy(out->counts, m_nRecordNum, sizeof(m_nRecordNum));
    std::memcpy(out->frames, m_nRecordFrame, sizeof(m_nRecordFrame));
    std::memcpy(out->x, m_nRecordX, sizeof(m_nRecordX));
    std::memcpy(out->y, m_nRecordY, sizeof(m_nRecordY));
    for (int s = 0; s < kSlotNum; ++s)
        m_pBoardCheck[s]->Save(&out->checks[s]);
}

bool CBoard::Load(const BoardSave* in)
{
    // Every value is checked before anything is written, so a refused block leaves the board as it
    // was.
    if (!in) return refuse("no block");
    if (in->width != m_nWidth || in->height != m_nHeight)
        return refuse("board size does not match the match");
    // A small board accepts only purple and orange cells, and any other board only blue to green;
    // empty cells are allowed on both.
    const bool small = GetGameMod() == GAMEMODE_SMALL_BOARD;
    const int minColor = small ? COLOR_PURPLE : COLOR_BLUE;
    const int maxColor = small ? COLOR_ORANGE : COLOR_GREEN;
    for (int yy = 0; yy < m_nHeight; ++yy)
        for (int xx = 0; xx < m_nWidth; ++xx)
        {
            const int c = in->grid[yy][xx];
            if (c != COLOR_NONE && (c < minColor || c > maxColor)) return refuse("cell colour out of range");
        }
    for (int s = 0; s < kSeatNum; ++s)
    {
        if (in->counts[s] < 0 || in->counts[s] > kPieceTypeNum)
            return refuse("placement record count out of range");
        // Only each seat's first counts[s] records are checked.
        for (int i = 0; i < in->counts[s]; ++i)
        {
            if (in->frames[s][i] < 0 || in->frames[s][i] >= kColorNum * kFramesPerColor)
                return refuse("placement record frame out of range");
            if (!IsInsideBoard(in->x[s][i], in->y[s][i]))
                return refuse("placement record cell outside the board");
        }
    }
    for (int s = 0; s < kSlotNum; ++s)
        if (!CBoardCheck::IsValidSave(&in->checks[s], s, m_nWidth, m_nHeight))
            return refuse("corner candidate set out of range");

    std::memcpy(m_grid, in->grid, sizeof(m_grid));
    std::memcpy(m_nRecordNum, in->counts, sizeof(m_nRecordNum));
    std::memcpy(m_nRecordFrame, in->frames, sizeof(m_nRecordFrame));
    std::memcpy(m_nRecordX, in->x, sizeof(m_nRecordX));
    std::memcpy(m_nRecordY, in->y, sizeof(m_nRecordY));
    for (int s = 0; s < kSlotNum; ++s)
        m_pBoardCheck[s]->Load(&in->checks[s]);
    // A loaded board has no placement to undo.
    m_pLastPut = nullptr;
    return true;
}

void CBoard::InitStartPoint(GameMode mode)
{
    if (!m_pGame) return;
    static const E_COLOR kFourColorOrder[4] = {COLOR_BLUE, COLOR_GREEN, COLOR_YELLOW, COLOR_RED};
    static const E_COLOR kSmallBoardOrder[2] = {COLOR_PURPLE, COLOR_ORANGE};
    const bool small = mode == GAMEMODE_SMALL_BOARD;
    const E_COLOR* order = small ? kSmallBoardOrder : kFourColorOrder;
    const int count = small ? 2 : 4;
    for (int i = 0; i < count; ++i)
    {
        const E_COLOR c = order[i];
        // On the four-colour board each colour's value is its slot; on the small board purple and
        // orange take slots 0 and 1, matching what GetSlot gives them.
        const int slot = small ? i : static_cast<int>(c);
        const SquerePos p = m_pGame->GetBoardStartPos(c);
        // A start cell off the board is logged and skipped, which leaves that colour with no
        // candidate to start from.
        if (!IsInsideBoard(p.x, p.y))
        {
            ostrel::os::Printer::log("Start cell outside the board", ostrel::ELL_ERROR);
            continue;
        }
        // The start cell enters the set with no direction bits.
        m_pBoardCheck[slot]->PushJointPos(p, 0);
        m_pBoardCheck[slot]->Init(p.x, p.y);
    }
}

// True when none of the four edge neighbours that lie on the board holds c; the cell (x, y) itself
// is not looked at.
bool CBoard::CheckEdge(int x, int y, E_COLOR c) const
{
    for (int i = 0; i < 4; ++i)
    {
        const int nx = x + g_EdgeOffset[i].x;
        const int ny = y + g_EdgeOffset[i].y;
        if (IsInsideBoard(nx, ny) && m_grid[ny][nx] == c) return false;
    }
    return true;
}

bool CBoard::canPutSquares(const SquerePos* squares, int n, E_COLOR c, int slot) const
{
    // Each square must lie on the board, be empty and touch no square of c along an edge.
    for (int i = 0; i < n; ++i)
    {
        const int x = squares[i].x;
        const int y = squares[i].y;
        if (x > m_nWidth - 1 || y > m_nHeight - 1 || x < 0 || y < 0) return false;
        if (m_grid[y][x] != COLOR_NONE) return false;
        if (y > 0 && m_grid[y - 1][x] == c) return false;
        if (y + 1 < m_nHeight && m_grid[y + 1][x] == c) return false;
        if (x > 0 && m_grid[y][x - 1] == c) return false;
        if (x + 1 < m_nWidth && m_grid[y][x + 1] == c) return false;
    }
    // Then the squares as a whole must also pass the slot's candidate set.
    return m_pBoardCheck[slot]->IsConnectJoint(squares, n);
}

bool CBoard::CanPut(CPiece* piece)
{
    if (!piece) return false;
    const E_COLOR c = piece->GetColor();
    const int slot = GetSlot(c);
    if (slot < 0) return false;
    SquerePos squares[kMaxPieceSquare];
    const int n = piece->GetBoardSquArray(squares);
    // A piece that reports no squares cannot be put.
    return n > 0 && canPutSquares(squares, n, c, slot);
}

bool CBoard::PutPiece(CPiece* piece)
{
    if (!piece) return false;
    const E_COLOR c = piece->GetColor();
    const int s = GetSlot(c);
    if (s < 0) return false;
    SquerePos squares[kMaxPieceSquare];
    const int n = piece->GetBoardSquArray(squares);
    if (n <= 0 || !canPutSquares(squares, n, c, s)) return false;

    // This counts only the candidates that this placement adds.
    m_nNewJointNum = 0;
    for (int i = 0; i < n; ++i)
        m_grid[squares[i].y][squares[i].x] = c;

    const int seat = m_pGame ? m_pGame->GetBoardCurSeat() : -1;
    m_nLastSeat = -1;
    // A record is made only for a valid seat whose record is not full; m_nLastSeat keeps that seat
    // so RemovePiece can take the record back.
    if (seat >= 0 && seat < kSeatNum && m_nRecordNum[seat] < kPieceTypeNum)
    {
        const int at = m_nRecordNum[seat]++;
        m_nRecordFrame[seat][at] =
            c * kFramesPerColor + kTypeVariant2Frame[piece->GetType()][piece->GetVariant()];
        m_nRecordX[seat][at] = piece->GetPosX();
        m_nRecordY[seat][at] = piece->GetPosY();
        m_nLastSeat = seat;
    }

    // A covered cell stops being a candidate for every colour.
    const int slots = slotCount();
    for (int j = 0; j < slots; ++j)
    {
        // Each set keeps one backup, taken before any change, so only this placement can be
        // undone; RemovePiece restores the same number of sets.
        m_pBoardCheck[j]->Backup();
        for (int i = 0; i < n; ++i)
            m_pBoardCheck[j]->RemoveJointPos(squares[i]);
    }

    CBoardCheck* own = m_pBoardCheck[s];
    // The bits follow g_CornerOffset's order: (-1, -1) up-left, (1, -1) up-right, (-1, 1)
    // down-left and (1, 1) down-right.
    static const int kCornerBits[4] = {JOINT_DIR_UP_LEFT, JOINT_DIR_UP_RIGHT, JOINT_DIR_DOWN_LEFT,
                                       JOINT_DIR_DOWN_RIGHT};
    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            const SquerePos d(squares[i].x + g_CornerOffset[k].x, squares[i].y + g_CornerOffset[k].y);
            // A diagonal cell becomes a candidate when it is empty, new to the own set and has no
            // edge contact with c. The grid already holds the new squares, so a diagonal cell
            // beside another square of the same piece fails.
            if (IsEmpty(d.x, d.y) && own->IsNewJoint(d) && CheckEdge(d.x, d.y, c))
            {
                if (own->PushJointPos(d, kCornerBits[k])) ++m_nNewJointNum;
            }
        }
    }

    // Own candidates that now share an edge with the piece are gone; other colours' stay.
    for (int i = 0; i < n; ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            const SquerePos e(squares[i].x + g_EdgeOffset[k].x, squares[i].y + g_EdgeOffset[k].y);
            if (IsEmpty(e.x, e.y)) own->RemoveJointPos(e);
        }
    }

    piece->SetState(CPiece::PIECE_PLACED);
    // The useful-joint list is stale after any placement, so CalcUsefulJoint must run again.
    m_nUsefulJointNum = 0;
    m_pLastPut = piece;
    m_nLastSquareNum = n;
    // The squares are kept so that RemovePiece can clear exactly these cells.
    for (int i = 0; i < n; ++i)
        m_lastSquares[i] = squares[i];
    return true;
}

bool CBoard::RemovePiece(CPiece* piece)
{
    // Only the most recent successful placement can be taken back, and only once.
    if (!piece || piece->GetState() != CPiece::PIECE_PLACED || piece != m_pLastPut) return false;
    for (int i = 0; i < m_nLastSquareNum; ++i)
        m_grid[m_lastSquares[i].y][m_lastSquares[i].x] = COLOR_NONE;
    const int slots = slotCount();
    for (int j = 0; j < slots; ++j)
        m_pBoardCheck[j]->Restore();
    // The record entry itself stays in place; only the count drops.
    if (m_nLastSeat >= 0 && m_nRecordNum[m_nLastSeat] > 0) --m_nRecordNum[m_nLastSeat];
    piece->SetState(CPiece::PIECE_FREE);
    m_pLastPut = nullptr;
    m_nLastSeat = -1;
    return true;
}

void CBoard::CalcUsefulJoint(CPiece* piece)
{
    // The list is cleared first, so a null piece or a colour with no set leaves it empty.
    m_nUsefulJointNum = 0;
    if (!piece) return;
    const CBoardCheck* check = GetBoardCheck(GetSlot(piece->GetColor()));
    if (!check) return;
    const int variants = piece->GetVariantNum();
    const int joints = piece->GetJointNum();
    // Keeps each own candidate where some variant fits through some joint, up to 200 of them; each
    // candidate costs up to variants x joints CanPut calls.
    for (int i = 0; i < check->GetJointNum() && m_nUsefulJointNum < kMaxJointNum; ++i)
    {
        const Joint& j = check->GetJoint(i);
        bool fits = false;
        for (int v = 0; v < variants && !fits; ++v)
            for (int k = 0; k < joints && !fits; ++k)
                fits = piece->CanPut(j.x, j.y, v, k, this);
        if (fits) m_usefulJoints[m_nUsefulJointNum++] = j;
    }
}

bool CBoard::IsBlock3Opponents(CPiece* piece)
{
    if (!piece || GetGameMod() != GAMEMODE_FOUR_COLORS) return false;
    const int own = GetSlot(piece->GetColor());
    SquerePos squares[kMaxPieceSquare];
    const int n = piece->GetBoardSquArray(squares);
    int blocked = 0;
    const int slots = slotCount();
    for (int j = 0; j < slots; ++j)
        if (j != own && m_pBoardCheck[j]->IsConnectJoint(squares, n)) ++blocked;
    // With four slots, more than 2 means the piece's squares pass the sets of all three other
    // colours.
    return blocked > 2;
}

bool CBoard::IsJoint(SquerePos p, E_COLOR c) const
{
    const CBoardCheck* check = GetBoardCheck(GetSlot(c));
    return check && check->IsJoint(p);
}

bool CBoard::IsNewJoint(SquerePos p, E_COLOR c) const
{
    const CBoardCheck* check = GetBoardCheck(GetSlot(c));
    return check && check->IsNewJoint(p);
}

bool CBoard::RemoveJoint(SquerePos p, E_COLOR c)
{
    CBoardCheck* check = GetBoardCheck(GetSlot(c));
    return check && check->RemoveJointPos(p);
}

int CBoard::GetGridAIScore(int x, int y, E_COLOR c) const
{
    const CBoardCheck* check = GetBoardCheck(GetSlot(c));
    return check ? check->GetGridAIScore(x, y) : 0;
}

int CBoard::GetJointNum(int c) const
{
    const CBoardCheck* check = GetBoardCheck(GetSlot(static_cast<E_COLOR>(c)));
    return check ? check->GetJointNum() : 0;
}

SquerePos CBoard::GetJointPos(int index, int c) const
{
    const Joint j = GetJoint(index, c);
    return SquerePos(j.x, j.y);
}

Joint CBoard::GetJoint(int index, int c) const
{
    const CBoardCheck* check = GetBoardCheck(GetSlot(static_cast<E_COLOR>(c)));
    // A bad colour or index gives (-1, -1) with no direction bits.
    if (!check || index < 0 || index >= check->GetJointNum()) return Joint(-1, -1, 0);
    return check->GetJoint(index);
}

// Purple, orange and none have no mate.
E_COLOR CBoard::GetTeamMateColor(E_COLOR c)
{
    switch (c)
    {
    case COLOR_BLUE:
        return COLOR_RED;
    case COLOR_YELLOW:
        return COLOR_GREEN;
    case COLOR_RED:
        return COLOR_BLUE;
    case COLOR_GREEN:
        return COLOR_YELLOW;
    default:
        return COLOR_NONE;
    }
}

bool CBoard::CheckJointOfEnemy(SquerePos p, E_COLOR c, int& dirs) const
{
    // Cleared first, so when p holds no enemy candidate the result is 0.
    dirs = 0;
    const int own = GetSlot(c);
    const GameMode mode = GetGameMod();
    // In the two-player and team modes the mate's set is skipped as well. On the small board the
    // mate is none, whose slot is -1, so no extra set is skipped.
    const int mate =
        (mode == GAMEMODE_TWO_PLAYERS || mode == GAMEMODE_TEAMS) ? GetSlot(GetTeamMateColor(c)) : -1;
    bool found = false;
    const int slots = slotCount();
    for (int j = 0; j < slots; ++j)
    {
        if (j == own || j == mate) continue;
        Joint joint;
        if (m_pBoardCheck[j]->FindJoint(p, joint))
        {
            found = true;
            // Bits from several enemies add up: one enemy's candidate reached from up-left and
            // another's from down-right give 8 | 1 = 9.
            dirs |= joint.dir;
        }
    }
    return found;
}

bool CBoard::IsJointOfEnemy(SquerePos p, E_COLOR c) const
{
    int dirs;
    return CheckJointOfEnemy(p, c, dirs);
}

int CBoard::GetRecordFrame(int seat, int i) const
{
    // The index is checked against 21, not against the seat's count. Past the count, an entry
    // holds -1 or a value left by an undone or loaded record.
    return seat >= 0 && seat < kSeatNum && i >= 0 && i < kPieceTypeNum ? m_nRecordFrame[seat][i] : -1;
}

int CBoard::GetRecordX(int seat, int i) const
{
    return seat >= 0 && seat < kSeatNum && i >= 0 && i < kPieceTypeNum ? m_nRecordX[seat][i] : 0;
}

int CBoard::GetRecordY(int seat, int i) const
{
    return seat >= 0 && seat < kSeatNum && i >= 0 && i < kPieceTypeNum ? m_nRecordY[seat][i] : 0;
}
