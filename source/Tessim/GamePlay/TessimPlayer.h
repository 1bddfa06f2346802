#pragma once
// A player on this device: a human who plays by touch, or a computer opponent. It carries the whole course
// of a turn: for a human the choice of a tray piece by a tap or a long press, the piece's flight onto the
// board, positioning, confirming or cancelling, and the automatic choice when the turn time runs out; for a
// computer the opening table, the sliced search of its strategy, the flight and the placement. For both it
// lays the piece, with sounds, messages and delays, scores it and hands the turn on, and it raises the
// achievements a placement can earn.
#include "GamePlay/TessimPlayerBase.h"

class CTessimStrategy;

// The achievements a placement or a round can earn; the record keeps one flag for each.
typedef int ACHIEVEMENTS_TYPE;

// Grants an achievement (once) and the summary flags that the count of held ones has reached.
void HandleAchievementAndSendMsg(ACHIEVEMENTS_TYPE id);

class CTessimPlayer : public CTessimPlayerBase
{
public:
    // The computer's first placement: five rows of {type, variant, piece joint} for seats 3, 0, 1 and 2.
    static const int PIECE_FOR_FIRST_STEP[5][12];

    // Random source of the opening row: an int between lo and hi inclusive. By default the game's generator
    // (Math::Rand), seeded from the clock at the first pick unless a seed was set.
    typedef int (*RandomSource)(int lo, int hi);
    static void SetRandomSource(RandomSource source);

    explicit CTessimPlayer(CGamePlayDataBase* game);
    CTessimPlayer(CGamePlayDataBase* game, CTessimPlayerBase* source);
    ~CTessimPlayer() override;

    void InitStartPos() override;
    void PutPiece(CPiece* piece) override;
    void Update() override;
    void ExecPut() override;
    void SetPlayerState(PlayerState s) override;
    void InitAI(GameLevel level) override;
    bool IsHumanOperate() override;
    void Resume() override;
    void SimulatRest() override;
    bool Load(PlayerSave* in) override;
    void Save(PlayerSave* out) override;

    // The player's part of the play screen: its seat plate, and when it is to move the tray, the control
    // plate or a computer's pieces.
    void Draw() override;
    void DrawRollPanel();
    void DrawControlPlate();
    // The control plate's frames of this frame, in paint order (at most 6); returns how many.
    int ControlPlateFrames(int frames[6]);

    CPiece* CheckPiece(int x, int y, bool flag);
    CPiece* CheckChoosePiece(int x, int y);
    void QuickChooseJoint(CPiece* piece);
    bool AutoChoose();
    int AIChoosePiece();
    void InGameCheckAchievements();

    CTessimStrategy* GetStrategy() const { return m_pStrategy; }
    // The tray touch rectangle of a piece (x, y, width, height) and the hit test on it, edges included.
    static void GetTouchRect(const CPiece* piece, bool exact, int rect[4]);
    static bool IsChoose(const CPiece* piece, int x, int y, bool exact);

protected:
    void SetPanelRange(int range) override;

public:
    // Fields added to the base, in the order the player keeps them.
    int m_nTapSlot;
    int m_nChosenSlot;
    bool m_bChosen;
    bool m_bFirstMove;
    int m_nChosenVariant;
    int m_nChosenX;
    int m_nChosenY;
    int m_nDelay;
    int m_nTapTime;
    int m_nSpinTime;
    int m_nTouchX;
    int m_nTouchY;
    CTessimStrategy* m_pStrategy;
    // The board really laid the current piece this turn: only such a placement is scored.
    bool m_bLaid;
    // The last human placement lay on candidates of all three opponents (read before it was laid).
    bool m_bBlock3;

private:
    void UpdateHumanChoose();
    void UpdateMovePiece();
    void UpdateConfirm();
    void UpdateHumanPut();
    void UpdateCpuChoose();
    void UpdateAutoChoose();
    void TakeChosenPiece();
    void UpdateCpuMovePiece();
    void UpdateCpuPutRequested();
    void UpdateCpuPut();
    // A placement the board refused when it was carried out: nothing is scored, the piece goes back to
    // the tray and the turn starts over.
    void RecoverRefusedPlacement();
    void PieceBack(CPiece* piece);
    void FlightStep(CPiece* piece, int t, int tx, int ty);
    void PlaySound(int id, float volume);
    void LockPartnerSingleSquare();
    bool InTutorial() const;
    bool IsPaused() const;
};
