/*
 * Holds a piece's shape and position. Its type and variant index the shared piece tables, and its
 * position is kept in pixels of the current square width, which CellOf rounds to cells. SetBig,
 * OffsetGrid and SetState(PIECE_FREE) re-express or snap that position when the square width
 * changes or the piece goes back to the tray. CanPut tests a placement by changing the piece for
 * the length of one board query and then putting it back. Save and Load carry the type, tray
 * position and state through the 16-byte PieceSave record.
 */
#include "Piece.h"
#include "Board.h"
#include "SaveBytes.h"

// Null until a touch source is set; SetState and TouchDown check for it before calling.
CPiece::TouchQuery CPiece::s_touchQuery = nullptr;

void PieceSave::WriteBytes(ostrel::u8* out) const
{
    savebytes::PutS32(out + 0, type);
    savebytes::PutS32(out + 4, trayX);
    savebytes::PutS32(out + 8, trayY);
    savebytes::PutS32(out + 12, state);
}

bool PieceSave::ReadBytes(const ostrel::u8* in, size_t size)
{
    // A null or short buffer leaves every field as it was.
    if (!in || size < kSize) return false;
    type = savebytes::GetS32(in + 0);
    trayX = savebytes::GetS32(in + 4);
    trayY = savebytes::GetS32(in + 8);
    state = savebytes::GetS32(in + 12);
    return true;
}

CPiece::CPiece(CTessimPlayerBase* owner)
    : m_bVisible(true), m_bHandOver(false), m_nTrayX(0), m_nTrayY(0), m_nPosX(0), m_nPosY(0),
      m_eColor(COLOR_NONE), m_fAngle(0.0f), m_fTargetAngle(0.0f), m_nBlink(0), m_nType(0), m_nVariant(0),
      m_nJoint(0), m_eState(PIECE_FREE), m_nTouchStartX(0), m_nTouchStartY(0), m_nDragOriginX(0),
      m_nDragOriginY(0), m_pOwner(owner), m_eColorState(PCOLOR_ACTIVE), m_bBig(false), m_fScale(1.0f),
      m_nFlash(0), m_bFitSound(false)
{
}

// A null source gives a piece with no owner and all defaults.
CPiece::CPiece(CPiece* source) : CPiece(source ? source->m_pOwner : nullptr)
{
    if (source)
    {
        m_nType = source->m_nType;
        m_eColor = source->m_eColor;
        m_eState = source->m_eState;
    }
}

int CPiece::GetSquNum() const
{
    // Indexes the table without a check, so m_nType must be a valid type; SetType and Load only
    // accept such types.
    return kPieceData[m_nType].squNum;
}
int CPiece::GetJointNum() const
{
    return kPieceData[m_nType].jointNum;
}
int CPiece::GetVariantNum() const
{
    return kPieceData[m_nType].variantNum;
}

void CPiece::SetType(int type)
{
    if (type < 0 || type >= kPieceTypeNum) return;
    m_nType = type;
    // The old variant survives a type change only if the new type has that many variants.
    if (m_nVariant >= kPieceData[type].variantNum) m_nVariant = 0;
}

void CPiece::SetVariant(int variant)
{
    if (variant >= 0 && variant < kPieceData[m_nType].variantNum) m_nVariant = variant;
}

void CPiece::Change(E_CHANGE_TYPE t)
{
    // t picks one of four changes. From kPieceChangeOffset on, the variant block lists the variant
    // each change leads to; a missing block leaves the variant as it is.
    if (t < 0 || t > 3) return;
    const int* block = GetPieceVariantData(m_nType, m_nVariant);
    if (block) m_nVariant = block[kPieceChangeOffset + t];
}

int CPiece::GetWidth() const
{
    return GetWidth(m_nType, m_nVariant, m_nJoint);
}
int CPiece::GetHeight() const
{
    return GetHeight(m_nType, m_nVariant, m_nJoint);
}

int CPiece::GetWidth(int type, int variant, int joint)
{
    const SPieceShape* shape = GetPieceShape(type, variant, joint);
    return shape ? shape->width : 0;
}

int CPiece::GetHeight(int type, int variant, int joint)
{
    const SPieceShape* shape = GetPieceShape(type, variant, joint);
    return shape ? shape->height : 0;
}

int CPiece::GetJointOff_X(int type, int variant, int joint)
{
    const SPieceShape* shape = GetPieceShape(type, variant, joint);
    return shape ? shape->offX : 0;
}

int CPiece::GetJointOff_Y(int type, int variant, int joint)
{
    const SPieceShape* shape = GetPieceShape(type, variant, joint);
    return shape ? shape->offY : 0;
}

int CPiece::GetSquArray(int type, int variant, int joint, SquerePos* out)
{
    const SPieceShape* shape = GetPieceShape(type, variant, joint);
    if (!out || !shape) return 0;
    // out must have room for squNum entries.
    const int n = kPieceData[type].squNum;
    for (int i = 0; i < n; ++i)
        out[i] = shape->squares[i];
    return n;
}

int CPiece::GetBoardSquArray(SquerePos* out) const
{
    const SPieceShape* shape = GetPieceShape(m_nType, m_nVariant, m_nJoint);
    if (!out || !shape) return 0;
    const int n = kPieceData[m_nType].squNum;
    const int cx = GetPosX();
    const int cy = GetPosY();
    for (int i = 0; i < n; ++i)
        out[i] = SquerePos(shape->squares[i].x + cx, shape->squares[i].y + cy);
    return n;
}

int CPiece::CellOf(int p, int w)
{
    if (w <= 0) return 0;
    // Rounds to the nearest cell, with exactly half rounding down: at w 10, p 35 gives 3 and p 36
    // gives 4. Division truncates toward zero, so p -7 gives 0.
    return p / w + (p % w > w / 2 ? 1 : 0);
}

int CPiece::GetSquareWidth() const
{
    return m_bBig ? BOARD_SQUARE_WIDTH_BIG : BOARD_SQUARE_WIDTH_SMALL;
}
void CPiece::SetPosX(int cell)
{
    m_nPosX = cell * GetSquareWidth();
}
void CPiece::SetPosY(int cell)
{
    m_nPosY = cell * GetSquareWidth();
}
int CPiece::GetPosX() const
{
    return CellOf(m_nPosX, GetSquareWidth());
}
int CPiece::GetPosY() const
{
    return CellOf(m_nPosY, GetSquareWidth());
}

void CPiece::MoveTo(int screenX, int screenY)
{
    if (m_bBig)
    {
        // For a big piece this undoes GetAbsX, which adds the draw origin plus 13 and 16.
        m_nPosX = screenX - (CBoard::kPieceDrawBigX + 13);
        m_nPosY = screenY - (CBoard::kPieceDrawBigY + 16);
    }
    else
    {
        m_nPosX = screenX - (CBoard::kBoardOffsetSmallX + CBoard::kPieceDrawSmallX);
        m_nPosY = screenY - (CBoard::kBoardOffsetSmallY + CBoard::kPieceDrawSmallY);
    }
}

int CPiece::GetAbsX() const
{
    return m_nPosX + (m_bBig ? CBoard::kPieceDrawBigX : CBoard::kPieceDrawSmallX) + 13;
}

int CPiece::GetAbsY() const
{
    return m_nPosY + (m_bBig ? CBoard::kPieceDrawBigY : CBoard::kPieceDrawSmallY) + 16;
}

void CPiece::SetBig(bool big)
{
    if (big == m_bBig) return;
    const int oldW = GetSquareWidth();
    const int newW = big ? BOARD_SQUARE_WIDTH_BIG : BOARD_SQUARE_WIDTH_SMALL;
    // Keeps the cell and changes the unit: the nearest cell at the old width, times the new width.
    m_nPosX = CellOf(m_nPosX, oldW) * newW;
    m_nPosY = CellOf(m_nPosY, oldW) * newW;
    m_bBig = big;
}

void CPiece::OffsetGrid()
{
    const int w = GetSquareWidth();
    // Snaps the pixel position to the nearest whole cell.
    m_nPosX = CellOf(m_nPosX, w) * w;
    m_nPosY = CellOf(m_nPosY, w) * w;
}

bool CPiece::CanPut(int x, int y, int variant, int joint, CBoard* board)
{
    const SPieceShape* shape = GetPieceShape(m_nType, variant, joint);
    if (!board || !shape) return false;
    const int savedVariant = m_nVariant;
    const int savedX = m_nPosX;
    const int savedY = m_nPosY;
    const int w = GetSquareWidth();
    m_nVariant = variant;
    // The top-left that lands the joint square of the shape on (x, y). board->CanPut reads the
    // piece itself, which is why the fields are changed and then restored rather than passed.
    m_nPosX = (x - shape->offX) * w;
    m_nPosY = (y - shape->offY) * w;
    const bool fits = board->CanPut(this);
    m_nVariant = savedVariant;
    m_nPosX = savedX;
    m_nPosY = savedY;
    return fits;
}

void CPiece::SetState(EPieceState s)
{
    if (s == PIECE_DRAG)
    {
        // A piece picked up from the tray gets its drag start from Update instead. With no finger
        // or no touch source, the old values stay.
        if (m_eState != PIECE_FREE)
        {
            int fx, fy;
            if (s_touchQuery && s_touchQuery(fx, fy))
            {
                m_nTouchStartX = fx;
                m_nTouchStartY = fy;
                // The piece rides 60 pixels above the finger so that the finger does not hide it.
                m_nDragOriginX = fx;
                // The drag origin sits 60 pixels above the finger.
                m_nDragOriginY = fy - 60;
            }
        }
    }
    else if (s == PIECE_FREE && m_bBig)
    {
        // Back to the tray: the cell counted in big squares is kept and re-expressed in small
        // squares.
        m_nPosX = CellOf(m_nPosX, BOARD_SQUARE_WIDTH_BIG) * BOARD_SQUARE_WIDTH_SMALL;
        m_nPosY = CellOf(m_nPosY, BOARD_SQUARE_WIDTH_BIG) * BOARD_SQUARE_WIDTH_SMALL;
        m_bBig = false;
    }
    m_eState = s;
}

void CPiece::SetColorState(EPColor c)
{
    m_eColorState = c;
    // Update counts the blink down and then returns the piece to active.
    if (c == PCOLOR_REFUSED) m_nBlink = 10;
}

void CPiece::Save(PieceSave* out) const
{
    if (!out) return;
    out->type = m_nType;
    out->trayX = m_nTrayX;
    out->trayY = m_nTrayY;
    out->state = m_eState;
}

bool CPiece::Load(const PieceSave* in)
{
    if (!in || in->type < 0 || in->type >= kPieceTypeNum) return false;
    // SetType may reset the variant to 0.
    SetType(in->type);
    m_nTrayX = in->trayX;
    m_nTrayY = in->trayY;
    // A piece caught mid-drag or mid-flight keeps its own state: only settled states come back.
    if (in->state == PIECE_FREE || in->state == PIECE_PLACED || in->state == PIECE_DEAD)
        m_eState = static_cast<EPieceState>(in->state);
    return true;
}
