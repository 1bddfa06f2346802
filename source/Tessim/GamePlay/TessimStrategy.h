#pragma once
// The computer opponent of each level. At the start of its turn the strategy analyses the board; then, one
// slice per frame, it tries every candidate placement (own corner candidate x remaining piece x variant x
// piece square on the candidate), scores each by the level's evaluation and finally lets the level's rule
// choose. The slices stop after 49 ms of the match clock so that the frame loop keeps running.
#include "GameDefine.h"
#include "ostrel/core/SAllocator.h"

class CAIBoard;
class CBoard;
class CPiece;
class CTessimPlayer;

struct ScoreAccount
{
    int m_nScore; // score; in the extension list the extension
    int m_nPiece; // slot among the remaining pieces
    int m_nVariant;
    SquerePos m_pos; // board cell of the piece's top-left corner
};

class CTessimStrategy
{
public:
    static constexpr int kSliceMs = 49;
    static constexpr int kReservedCandidates = 1024;

    explicit CTessimStrategy(CTessimPlayer* player);
    virtual ~CTessimStrategy();
    CTessimStrategy(const CTessimStrategy&) = delete;
    CTessimStrategy& operator=(const CTessimStrategy&) = delete;

    virtual int GetPieceScore(int piece, CPiece** pieces, int variant, SquerePos pos, CBoard* board,
                              CAIBoard* ai, int depth);
    virtual void StartThink();
    virtual int GetSinglePieceScore(int piece, int jointX, int jointY, int variant, int pieceJoint,
                                    CBoard* board, CAIBoard* ai, int& x, int& y, bool lookAhead);
    virtual int getChoice(const ostrel::core::vector<ScoreAccount>& scores);

    // One slice of the search: 0 while it goes on, 1 once finished (m_bDone tells whether it chose).
    int AIChoose();

    bool IsDone() const { return m_bDone; }
    const ostrel::core::vector<ScoreAccount>& GetScores() const { return m_scores; }
    CAIBoard* GetAIBoard() const { return m_pAIBoard; }
    // Slices the current turn has used so far.
    int GetSliceCount() const { return m_nSlices; }

    // Fields, in the order the strategy keeps them.
    CTessimPlayer* m_pPlayer;
    ostrel::core::vector<ScoreAccount> m_scores;
    int m_nDepth;
    bool m_bDone;
    int m_nJointIndex;
    int m_nPieceIndex;
    bool m_bDoubleBonus;
    bool m_bLookAhead;
    CAIBoard* m_pAIBoard;
    ScoreAccount m_extend[4];
    int m_nGameMode;

protected:
    // The placement of a candidate on the board, shared by every evaluation: the piece of `piece` is put
    // in `variant` with square `pieceJoint` on the joint. When it fits, it is laid as a trial, `onBoard`
    // runs while it lies there, and it is lifted again.
    struct Trial
    {
        CPiece* piece;
        SquerePos squares[kMaxPieceSquare];
        int squareNum;
        int newJoints; // joints the placement added
        int gain;      // G: joints after + 1 - joints before
        SquerePos topLeft;
    };
    template <typename OnBoard>
    bool LayTrial(int piece, int jointX, int jointY, int variant, int pieceJoint, CBoard* board, Trial& t,
                  OnBoard onBoard);
    static void ResetPiece(CPiece* p);
    // The line-end term of straight pieces.
    static int LineEndTerm(const Trial& t, int variant, int pieceJoint, CBoard* board);
    // Whether some square lies on an open node (nodes parsed on first use).
    static bool AnyOpen(const Trial& t, CAIBoard* ai, CBoard* board, bool parse);
    void UpdateExtend(const Trial& t, int piece, int variant);
    int BaseChoice(const ostrel::core::vector<ScoreAccount>& scores, const bool* allowedPieces);
    int ExtendBonus(const ScoreAccount& a) const;
    int OwnSlot() const;

    // The first search of a turn tries only five-square pieces while 18 or more remain; when that finds
    // nothing, the search runs again over every piece so that the turn can move on.
    bool m_bAllPieces;
    int m_nSlices;
};

class CTessimEasyStrategy : public CTessimStrategy
{
public:
    explicit CTessimEasyStrategy(CTessimPlayer* player);
    void StartThink() override;
    int GetSinglePieceScore(int piece, int jointX, int jointY, int variant, int pieceJoint, CBoard* board,
                            CAIBoard* ai, int& x, int& y, bool lookAhead) override;
    int getChoice(const ostrel::core::vector<ScoreAccount>& scores) override;
};

class CTessimMediumStrategy : public CTessimStrategy
{
public:
    explicit CTessimMediumStrategy(CTessimPlayer* player);
    void StartThink() override;
};

// The strongest level.
class CTessimQuickStrategy : public CTessimStrategy
{
public:
    explicit CTessimQuickStrategy(CTessimPlayer* player);
    void StartThink() override;
    int GetSinglePieceScore(int piece, int jointX, int jointY, int variant, int pieceJoint, CBoard* board,
                            CAIBoard* ai, int& x, int& y, bool lookAhead) override;
    int getChoice(const ostrel::core::vector<ScoreAccount>& scores) override;
};
