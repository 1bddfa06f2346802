#pragma once
// The base of every player of a match: who the player is (colour, seat, score, human or computer, name,
// icon), which of its 21 pieces are still to be placed and where they lie in its tray, its turn state, the
// test whether any of its pieces can still be placed, the tray layout after a placement, the scoring rule
// and the saved form. Local players (human or computer) and remote players derive from it.
#include "GameDefine.h"
#include "GamePlay/PlayerSave.h"

class CBoard;
class CPanel;
class CPiece;
class CGamePlayDataBase;

// Turn state of a player.
enum PlayerState : int
{
    PLAYER_WAIT = 0,        // not this player's turn, or the turn is over
    PLAYER_CHOOSE = 1,      // the turn has started
    PLAYER_AUTO_CHOOSE = 2, // the turn time ran out
    PLAYER_CONFIRM = 3,     // a human has positioned a piece and may confirm or cancel
    PLAYER_PUT_REQUEST = 4, // the placement waits for the match to accept it
    PLAYER_PUTTING = 5,     // the piece is on the board and flashes
    PLAYER_MOVING = 6,      // the piece flies from the tray onto the board
};

// One placement handed to a player object.
struct AIPacket
{
    int type; // 1: put this piece; other values are ignored
    signed char pieceType;
    signed char variant;
    signed char x; // board cell of the piece's top-left corner
    signed char y;
};

class CTessimPlayerBase
{
public:
    static constexpr int kNameBufLen = 100; // characters, terminator included
    // Bonus for placing all 21 pieces, and on top when the last one was the single square.
    static constexpr int kAllPiecesBonus = 15;
    static constexpr int kSingleLastBonus = 5;
    static constexpr int kSingleSquareType = 19;
    static constexpr int kLineOfFiveType = 10;

    explicit CTessimPlayerBase(CGamePlayDataBase* game);
    // The copy that a seat's match copy makes of the host match's player: identity, score, turn state,
    // the placement bookkeeping and the name; no pieces (the copy fills the slots itself).
    CTessimPlayerBase(CGamePlayDataBase* game, CTessimPlayerBase* source);
    virtual ~CTessimPlayerBase();

    CTessimPlayerBase(const CTessimPlayerBase&) = delete;
    CTessimPlayerBase& operator=(const CTessimPlayerBase&) = delete;

    virtual void InitStartPos() = 0;
    // Whether the player is out: no remaining piece fits anywhere. Marks pieces that fit nowhere and drops
    // the colour's corner candidates at which nothing fits.
    virtual bool CheckOver();
    virtual void PutPiece(CPiece* piece);
    virtual void Update();
    // Takes every piece that has left the tray out of the slots and lays the rest out again.
    virtual void ReOrgnizePiece();
    virtual void ExecPut();
    virtual void Draw();
    virtual void RecvData(AIPacket packet);
    virtual void SetPlayerState(PlayerState s);
    virtual void InitAI(GameLevel level);
    virtual bool IsHumanOperate();
    virtual void Pause();
    virtual void Resume();
    virtual void SimulatRest();
    // A saved player is refused (false, player unchanged) when the record does not hold a player.
    virtual bool Load(PlayerSave* in);
    virtual void Save(PlayerSave* out);

    CBoard* GetBoard();
    int GetTimeDiff();
    void SetPiece(CPiece* piece, int slot);
    CPiece* GetPiece(int slot) const
    {
        return (slot >= 0 && slot < kPieceTypeNum) ? m_pieces[slot] : nullptr;
    }
    // Copies a zero-terminated UTF-16 name; longer than the buffer, it is cut.
    void SetName(const unsigned short* name);
    const unsigned short* GetName() const { return m_pName; }
    CPiece* GetPieceByType(int type);
    bool IsDragPiece();
    bool IsViewOthers();
    void ReleasePiece();
    void LockTutorialPiece(int slot);
    bool IsControlPanel();
    // Whether the last placement made a piece that fitted nowhere fit again.
    bool IsPieceFree();
    // The player's 21 pieces, small, at their status-strip places (DrawStatus) or their menu places
    // (DrawStatusOnMenu), shifted by (x, y): a piece still to be placed as its picture, a placed one as
    // square markers.
    void DrawStatus(int x, int y);
    void DrawStatusOnMenu(int x, int y);

    // The scoring rule, for the placement steps of the derived players. MarkPiecePlaced clears the
    // type's placeable flag and counts the piece off its size; AddPlacementScore adds the squares and,
    // once no piece remains, the bonus. A human's own confirmed placement also needs the 1- and 2-square
    // counters at 0 for the bonus (bNeedSmallPiecesGone).
    void MarkPiecePlaced(CPiece* piece);
    void AddPlacementScore(CPiece* piece, bool bNeedSmallPiecesGone);
    // The early end: every remaining piece that still fitted at the last CheckOver scores its squares,
    // without a bonus; the player is out afterwards.
    void ScoreRestWithoutBonus();
    // The record fields of a local player; firstMove is that player's own flag.
    void SaveRecord(PlayerSave* out, bool firstMove);
    bool LoadRecord(const PlayerSave* in, bool* firstMove);

    E_COLOR GetColor() const { return m_eColor; }
    int GetScore() const { return m_nScore; }
    int GetSeat() const { return m_nSeat; }
    bool IsCpu() const { return m_bCpu != 0; }
    int GetRemain() const { return m_nRemain; }
    bool IsOver() const { return m_bOver; }
    SquerePos GetStartPos() const { return m_startPos; }
    int GetTrayScrollRange() const { return m_nTrayScrollRange; }
    // Left edge on the screen of a tray piece as the tray draws it: centred in its 60-pixel place, moved by
    // the tray's scroll.
    int TrayDrawX(const CPiece* piece) const;

    // Fields, in the order the player keeps them.
    int m_bCpu;
    CGamePlayDataBase* m_pGame;
    E_COLOR m_eColor;
    int m_nScore;
    int m_nSeat;
    SquerePos m_startPos;
    CPanel* m_pPanel;
    CPiece* m_pieces[kPieceTypeNum];
    int m_nStateTime;
    int m_nPauseTime;
    PlayerState m_ePlayerState;
    unsigned short* m_pName;
    CPiece* m_pCurPiece;
    int m_nRemain;
    bool m_bOver;
    bool m_bAutoChoose;
    int m_nSizeRemain[5];
    int m_nIcon;
    bool m_bPlaceable[kPieceTypeNum];
    GameLevel m_eLevel;
    int m_nBlockedNum;
    int m_nDeadNum;
    bool m_bFreed;
    bool m_bPutDone;
    // The tray's scroll range found by the last reorganisation that moved a piece; -1 before.
    int m_nTrayScrollRange;

protected:
    // The tray's scroll range changed; the tray of a local player takes it over.
    virtual void SetPanelRange(int range);
    static unsigned int Now();
    void DrawPieces(const SquerePos* places, int x, int y);
};
