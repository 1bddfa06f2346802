#pragma once
// One piece of one player: its shape type, the variant it is turned to, where it lies in the tray and on the
// board, and what is happening to it. Painting and the finger-driven updates live with the piece drawing.
#include "GameDefine.h"
#include "ostrel/ostrelTypes.h"
#include <cstddef>

class CBoard;
class CTessimPlayerBase;

// One piece in a saved game: 16 bytes, four little-endian 32-bit ints.
struct PieceSave
{
    static constexpr size_t kSize = 16;

    ostrel::s32 type;
    ostrel::s32 trayX;
    ostrel::s32 trayY;
    ostrel::s32 state;

    // Write the block field by field into out (kSize bytes).
    void WriteBytes(ostrel::u8* out) const;
    // Read the block from in; false when fewer than kSize bytes are given (nothing is read then).
    bool ReadBytes(const ostrel::u8* in, size_t size);
};

class CPiece
{
public:
    enum EPieceState
    {
        PIECE_FREE = 0,   // in the tray
        PIECE_DRAG = 1,   // dragged by the finger from the tray
        PIECE_CHOSEN = 2, // being positioned on the board
        PIECE_MOVING = 4, // animated by its player towards a place
        PIECE_PLACED = 5, // laid on the board, or taken out of play
        PIECE_DEAD = 6,   // free but fitting nowhere at the moment
    };

    enum EPColor
    {
        PCOLOR_ACTIVE = 2,
        PCOLOR_PLACED = 3,  // placement flash
        PCOLOR_REFUSED = 4, // blinks, then back to active
    };

    // Where the finger is: the touch pad answers it once it exists. Returns false when nothing touches.
    typedef bool (*TouchQuery)(int& x, int& y);
    static void SetTouchQuery(TouchQuery query) { s_touchQuery = query; }

    explicit CPiece(CTessimPlayerBase* owner);
    // A copy for look-ahead and match copies: type, colour, state and owner; the rest as in a new piece.
    explicit CPiece(CPiece* source);
    ~CPiece() {}

    // Geometry of the piece's type.
    int GetSquNum() const;
    int GetJointNum() const;
    int GetVariantNum() const;
    // A type outside 0-20 is ignored. The variant falls back to 0 when the new type has fewer variants.
    void SetType(int type);
    int GetType() const { return m_nType; }
    int GetVariant() const { return m_nVariant; }
    // A variant the type does not have is ignored.
    void SetVariant(int variant);
    void Change(E_CHANGE_TYPE t);
    int GetWidth() const;
    int GetHeight() const;
    static int GetWidth(int type, int variant, int joint);
    static int GetHeight(int type, int variant, int joint);
    static int GetJointOff_X(int type, int variant, int joint);
    static int GetJointOff_Y(int type, int variant, int joint);
    // The variant's squares in bounding-box cells, the joint's square first; out has room for 5. Returns the
    // number written (0 for an unknown type, variant or joint).
    static int GetSquArray(int type, int variant, int joint, SquerePos* out);
    // The board cells the piece covers at its position; returns the number written (room for 5).
    int GetBoardSquArray(SquerePos* out) const;

    E_COLOR GetColor() const { return m_eColor; }
    void SetColor(E_COLOR c) { m_eColor = c; }
    CTessimPlayerBase* GetOwner() const { return m_pOwner; }

    // Position, in pixels of the current square width.
    int GetSquareWidth() const;
    void SetPosX(int cell);
    void SetPosY(int cell);
    int GetPosX() const;
    int GetPosY() const;
    void MoveTo(int screenX, int screenY);
    int GetAbsX() const;
    int GetAbsY() const;
    void SetBig(bool big);
    bool IsBig() const { return m_bBig; }
    void OffsetGrid();
    void SetTrayPos(int x, int y)
    {
        m_nTrayX = x;
        m_nTrayY = y;
    }

    // Whether the piece fits with square `joint` of `variant` on cell (x, y). Variant and position are put
    // back before it returns, whatever the answer.
    bool CanPut(int x, int y, int variant, int joint, CBoard* board);

    // Computer scoring of a placement (defined with the strategies): the automatic-placement score of square
    // `joint` of `variant` on cell (jointX, jointY), -1 when it does not fit (sets m_nBestX/m_nBestY); and
    // how many of the piece's squares, where it lies now, cover enemy corner candidates.
    int GetAIScore(int jointX, int jointY, int variant, int joint, CBoard* board);
    int GetBlockedNum(CBoard* board);

    EPieceState GetState() const { return m_eState; }
    void SetState(EPieceState s);
    EPColor GetColorState() const { return m_eColorState; }
    void SetColorState(EPColor c);

    void Save(PieceSave* out) const;
    // Refuses (false, piece unchanged) a record whose type is not a piece type.
    bool Load(const PieceSave* in);

    // The cell of a pixel position p at square width w: p / w, plus one when the remainder passes half a
    // square.
    static int CellOf(int p, int w);

    // Painting (the shared sprites through the play painter). On the board at (x, y) plus its position
    // (snapped to whole cells with snap), while moved with its top-left at (x, y), its shadows, the burst of
    // a laid piece, in a human's tray (variant 0), on the control plate, in another player's status view.
    void Draw(int x, int y, bool snap);
    void DirectDraw(int x, int y);
    void DrawShadow(int x, int y, bool snap);
    void DirectDrawShadow(int x, int y);
    void DrawLogicShadow(int x, int y);
    void DrawConfirmEffect(int x, int y, bool big);
    void DrawPanelPiece(int x, int y, int unused, float unused2);
    void DrawPanelPieceEx(int x, int y, int unused);
    void DrawEx(int variant, int unused, bool unused2);
    // Once a frame while the piece is under a human's finger: the refused blink, the pick-up in the tray, the
    // drag onto the board (or back) and the hand-over to the board once the finger lifts.
    void Update();

    // The placement flash: three frames of a shadow moving in, then the burst.
    void StartFlash();
    void UpdateRotate();

    // Fields, in the order the piece keeps them.
    bool m_bVisible;
    bool m_bHandOver; // a drag ended over the board: hand the piece to the board once the finger lifts
    int m_nTrayX;
    int m_nTrayY;
    int m_nPosX; // top-left of the bounding box, pixels of the current square width from the board origin
    int m_nPosY;
    E_COLOR m_eColor;
    float m_fAngle;       // radians, as the control plate shows it
    float m_fTargetAngle; // the angle it is turning to
    int m_nBlink;         // frames left of the refused blink
    int m_nType;
    int m_nVariant;
    int m_nJoint; // joint whose offsets give the square order: 0 for every piece in play
    EPieceState m_eState;
    int m_nTouchStartX;
    int m_nTouchStartY;
    int m_nDragOriginX;
    int m_nDragOriginY;
    CTessimPlayerBase* m_pOwner;
    EPColor m_eColorState;
    bool m_bBig; // position counts in big squares (zoomed view)
    float m_fScale;
    int m_nFlash;
    bool m_bFitSound;
    // Top-left cell of the last placement GetAIScore found fitting.
    int m_nBestX = 0;
    int m_nBestY = 0;

private:
    int ShapeFrame() const;
    float SpriteScale() const;
    void PieceOffset(bool snap, int& px, int& py) const;
    void DrawSquareMarkers(int x, int y, int pitch, float scale) const;
    void PaintShadow(int x, int y);
    void EndDrag(SquerePos last);
    static bool TouchDown(int& x, int& y);

    static TouchQuery s_touchQuery;
};
