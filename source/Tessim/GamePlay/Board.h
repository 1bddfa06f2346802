#pragma once
// The board of one match: the grid of coloured cells, the corner candidates of each colour slot, the record
// of the pieces laid, and the placement rule. It also carries the state of its on-screen view and of the
// touch control of the active piece; those fields are declared here and driven by the view code.
#include "BoardCheck.h"
#include "BoardMatch.h"
#include "GameDefine.h"
#include "ostrel/ostrelTypes.h"
#include <cstddef>

class CPiece;
class CGamePlayDataBase;

// Board view layout, set per match by CBoard::SetBoardType (cell pitches of the normal and zoomed views and
// the scale that brings the 21-pixel piece sprites to the normal pitch).
extern int BOARD_SQUARE_WIDTH_SMALL;
extern int BOARD_SQUARE_WIDTH_BIG;
extern float SCALE_TO_SMALL;

// The board's block in a saved game: 18,664 bytes of little-endian 32-bit ints.
struct BoardSave
{
    static constexpr size_t kSize = 18664;
    static constexpr int kSeatNum = 4;

    ostrel::s32 width;
    ostrel::s32 height;
    ostrel::s32 grid[kBoardMaxSize][kBoardMaxSize]; // [row y][column x]
    ostrel::s32 counts[kSeatNum];
    ostrel::s32 frames[kSeatNum][kPieceTypeNum];
    ostrel::s32 x[kSeatNum][kPieceTypeNum];
    ostrel::s32 y[kSeatNum][kPieceTypeNum];
    BoardCheckSave checks[4];

    void WriteBytes(ostrel::u8* out) const;
    bool ReadBytes(const ostrel::u8* in, size_t size);
};

class CBoard
{
public:
    static constexpr int kSeatNum = 4;
    static constexpr int kSlotNum = 4;

    explicit CBoard(IBoardMatch* match);
    // A copy for look-ahead and for a seat's copy of the match: size, match, cells, candidate sets and the
    // placement record. Nothing can be lifted from the copy before it lays a piece of its own.
    explicit CBoard(CBoard* source);
    ~CBoard();
    CBoard(const CBoard&) = delete;
    CBoard& operator=(const CBoard&) = delete;

    void Save(BoardSave* out) const;
    // Loads a saved block into this (freshly made) board. A block that does not describe a board of this
    // match's size (size, cell colours, record counts and entries, candidate sets) is refused: false, a
    // logged error, and the board unchanged.
    bool Load(const BoardSave* in);
    void InitStartPoint(GameMode mode);

    // The rule.
    bool CanPut(CPiece* piece);
    bool PutPiece(CPiece* piece);
    // Lifts the piece laid by the last PutPiece; false, with nothing changed, for any other piece, a piece
    // not in the placed state, or when that piece was already lifted.
    bool RemovePiece(CPiece* piece);
    void CalcUsefulJoint(CPiece* piece);
    bool IsBlock3Opponents(CPiece* piece);

    // Cells.
    bool IsInsideBoard(int x, int y) const { return x >= 0 && x < m_nWidth && y >= 0 && y < m_nHeight; }
    bool IsEmpty(int x, int y) const { return IsInsideBoard(x, y) && m_grid[y][x] == COLOR_NONE; }
    bool CheckEdge(int x, int y, E_COLOR c) const;
    static bool IsOnBoard(int x, int y)
    {
        (void)x;
        return y < 325;
    }
    GameMode GetGameMod() const;
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // The colour of a cell, COLOR_NONE for an empty cell or one outside the board.
    E_COLOR GetCell(int x, int y) const
    {
        return IsInsideBoard(x, y) ? static_cast<E_COLOR>(m_grid[y][x]) : COLOR_NONE;
    }
    IBoardMatch* GetMatch() const { return m_pGame; }
    // A copy made from another match's board answers to the match that keeps it.
    void SetMatch(IBoardMatch* match) { m_pGame = match; }

    // Corner candidates of a colour (held by the colour's slot, the colour modulo the player count). A colour
    // without a slot has no candidates.
    int GetSlot(E_COLOR c) const;
    // The partner colour in the two-sided modes (blue with red, yellow with green); COLOR_NONE for colours
    // without one.
    static E_COLOR GetTeamMateColor(E_COLOR c);
    CBoardCheck* GetBoardCheck(int slot) const
    {
        return slot >= 0 && slot < kSlotNum ? m_pBoardCheck[slot] : nullptr;
    }
    bool IsJoint(SquerePos p, E_COLOR c) const;
    bool IsNewJoint(SquerePos p, E_COLOR c) const;
    bool RemoveJoint(SquerePos p, E_COLOR c);
    int GetGridAIScore(int x, int y, E_COLOR c) const;
    int GetJointNum(int c) const;
    // (-1, -1) for an index outside the colour's candidates.
    SquerePos GetJointPos(int index, int c) const;
    Joint GetJoint(int index, int c) const;
    bool IsJointOfEnemy(SquerePos p, E_COLOR c) const;
    bool CheckJointOfEnemy(SquerePos p, E_COLOR c, int& dirs) const;

    // Placement record of a seat: pieces laid during that seat's turns.
    int GetRecordNum(int seat) const { return seat >= 0 && seat < kSeatNum ? m_nRecordNum[seat] : 0; }
    int GetRecordFrame(int seat, int i) const;
    int GetRecordX(int seat, int i) const;
    int GetRecordY(int seat, int i) const;

    int GetUsefulJointNum() const { return m_nUsefulJointNum; }
    const Joint& GetUsefulJoint(int i) const { return m_usefulJoints[i]; }
    // Candidates the last successful PutPiece added to the placing colour's set (the last entries of it).
    int GetNewJointNum() const { return m_nNewJointNum; }

    // The board view: zoom, scrolling and the touch control of the active piece, once per frame.
    void Update();
    void PushPiece(CPiece* piece);
    CPiece* PopPiece();
    void ZoomOut();
    void ZoomIn();
    void NormalToZoom();
    void UpdateZoomHumanControl();
    void UpdateAutoZoom();
    void UpdateOnBoardZoomMoveBoard();
    void UpdateBoardWindow(int x, int y);
    void StopControlPiece();
    void UpdateOnBoardNormal();
    void UpdateOnBoardZoom();
    void RepairAfterRotation(int halfW, int halfH);
    // The ring's frame from the swipe distance of a flip gesture (the drawing sets m_bFlipDone).
    void UpdateHintAnimation();
    // The ring frame of a swipe of v pixels, left-right or top-bottom, with the ring's arrows at `corner`.
    static int HintFrameFor(int corner, bool leftRight, int v);
    // The flip preview's angle in degrees for a finger d pixels before the piece's centre line; -1 for none.
    static int FlipPreviewAngle(int d, bool zoomed);

    // Drawing of the board view (board image, laid pieces, markers, hint ring and active piece, shine, edge
    // glide, frame lines); the active piece and its ring alone; the turn-start sweep of a seat's colour.
    void Draw();
    void DrawActivePieceWithHint(bool withRing);
    void DrawFixedPiecesAndHintsSmall(E_COLOR c, int x, int y);
    void DrawFixedPiecesAndHints(E_COLOR c, int x, int y);
    void DrawNewPlayerShow(int seat, E_COLOR colour, int t);
    // Pan range of the zoomed view's offsets.
    static int PanRangeX();
    static int PanRangeY();
    // The integer distance approximation of the view and its controls.
    static int ApproxDist(int dx, int dy);

    // Board view layout of the coming match: big for the 20 x 20 board, false for the 14 x 14 board.
    static void SetBoardType(bool big);
    static int kBoardWidthPixelSmall;
    static int kBoardHeightPixelSmall;
    static int kBoardWidthPixelBig;
    static int kBoardHeightPixelBig;
    static int kBoardOffsetSmallX;
    static int kBoardOffsetSmallY;
    static int kPieceDrawSmallX;
    static int kPieceDrawSmallY;
    static int kPieceDrawBigX;
    static int kPieceDrawBigY;

private:
    // The placement test on already computed squares.
    bool canPutSquares(const SquerePos* squares, int n, E_COLOR c, int slot) const;
    int slotCount() const;
    void initViewFields(bool smallBoard);
    // View helpers.
    CGamePlayDataBase* ViewGame() const;
    bool IsSmallBoard() const { return m_nWidth == 14; }
    void ComputePieceScreenCentre(bool zoomed);
    void UpdateHintFadeAndCorner(bool zoomed, bool asMove);
    void EndPinch();
    void ClampToPanRange(bool setTargets);
    void ScrollTowardsTargets();
    void UpdateCheatArea();
    void UpdateOnBoard(bool zoomed);
    void LiftPiece(int q);
    void EndTurnOrFlip(bool zoomed);
    void DrawView(bool whole, bool withRing);
    void DrawFixedPieces(E_COLOR c, int x, int y, bool big);
    void DrawHintAndActivePiece(bool zoomed, int ox, int oy, int pitch, bool withRing);

    // Model fields.
    CBoardCheck* m_pBoardCheck[kSlotNum];
    int m_grid[kBoardMaxSize][kBoardMaxSize]; // [row y][column x], COLOR_NONE when empty
    int m_nRecordNum[kSeatNum];
    int m_nRecordFrame[kSeatNum][kPieceTypeNum]; // colour x 91 + the shape's frame
    int m_nRecordX[kSeatNum][kPieceTypeNum];
    int m_nRecordY[kSeatNum][kPieceTypeNum];
    int m_nWidth;
    int m_nHeight;
    IBoardMatch* m_pGame;
    Joint m_usefulJoints[kMaxJointNum];
    int m_nUsefulJointNum;
    int m_nNewJointNum;

    // What the last PutPiece laid, so that exactly that piece, and only once, can be lifted again.
    CPiece* m_pLastPut;
    SquerePos m_lastSquares[kMaxPieceSquare];
    int m_nLastSquareNum;
    int m_nLastSeat; // seat whose record received it, -1 when none did

public:
    // View and touch-control state of the board (zoom, scrolling, the active piece, hints, gestures). The
    // constructors give them their starting values; the view code keeps them up to date.
    bool m_bPinching;
    int m_nPinchFrame;
    float m_fPinchStartScale;
    int m_nPinchStartDist;
    int m_nFocusX;
    int m_nFocusY;
    bool m_bSpreading;
    int m_nZoomKind;
    float m_fStepX;
    float m_fStepY;
    int m_nTargetX;
    int m_nTargetY;
    float m_fScaleStep;
    int m_nSteps;
    bool m_bPiecePopped;
    bool m_bZoomLocked;
    int m_nZoomMode;
    int m_nModeBeforePinch;
    CPiece* m_pActivePiece;
    float m_fOffsetX;
    float m_fOffsetY;
    float m_fPanStartX;
    float m_fPanStartY;
    int m_nPanTouchX;
    int m_nPanTouchY;
    int m_nPieceScreenX;
    int m_nPieceScreenY;
    int m_nHintFade;
    float m_fScale;
    float m_fScrollTargetX;
    float m_fScrollTargetY;
    int m_nGesture;
    bool m_bTurning;
    bool m_bFlipX;
    bool m_bFlipY;
    bool m_bFlipDone;
    float m_fTurnStartAngle;
    bool m_bArmed;
    bool m_bGesture;
    int m_nGestureStartX;
    int m_nGestureStartY;
    int m_nDragStartX;
    int m_nDragStartY;
    int m_nHoldFrames;
    bool m_bMoved;
    int m_nHintFrame;
    int m_nHintCorner;
    int m_nShineTime;
    bool m_bShine;
    bool m_bBlink;
    int m_nBlinkTime;
    int m_nPinchStartOffX;
    int m_nPinchStartOffY;
    bool m_bControl;
    // The first touch as the drawing read it at the start of the frame (for the flip preview).
    int m_nDrawTouchX = 0;
    int m_nDrawTouchY = 0;
};
