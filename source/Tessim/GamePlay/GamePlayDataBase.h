#pragma once
// The match in play: the game mode, the players and their pieces, the board, whose turn it is, the pause and
// tutorial flags, and the rules that belong to no single player: who wins, whether the match is a draw, who
// is whose team mate, the human's score, the creation of every player's 21 pieces with their tray positions
// (less the pieces a career round takes away), pausing, the pause button, the choice of whose pieces the
// tray shows, and the end-of-match fireworks. Concrete matches create the board and the players.
#include "GameDefine.h"
#include "GamePlay/BoardMatch.h"
#include "StateMachine/StateMachine.h"

class CBoard;
class CFont;
class CPiece;
class CTessimPlayerBase;

// Match state ids: 0 count-down, 1 play, 2 change of player, 3 end, 4 score, 7 tutorial.
typedef int GameState;
// Tutorial step.
typedef int Tutorial;

class CGamePlayDataBase : public CStateMachine, public IBoardMatch
{
public:
    static constexpr int kMaxPlayer = 4;
    static constexpr int kFirstTutorial = 13;

    CGamePlayDataBase();
    ~CGamePlayDataBase() override;
    CGamePlayDataBase(const CGamePlayDataBase&) = delete;
    CGamePlayDataBase& operator=(const CGamePlayDataBase&) = delete;

    void Pause() override;
    // Resumes the current match state and the current player (when there is one).
    void Resume() override;
    virtual void InitMusicBox();
    // The colour of the first player at the seat; COLOR_NONE when the seat is empty.
    virtual int GetColorBySeat(int seat);
    virtual void NextPlayer();
    virtual int GetTimeDiff();
    virtual unsigned int GetTime();
    virtual CBoard* GetBoard();
    virtual CTessimPlayerBase* GetCurPlayer();
    // The start cell of the player holding the colour; (-1, -1) when nobody holds it.
    virtual SquerePos GetStartPos(E_COLOR color);
    virtual void CheckPut(CPiece* piece);
    virtual int GetCurColor();
    virtual bool IsDrawJoints();
    virtual CPiece* GetCurPiece() = 0;
    virtual void StartGame();
    virtual void Pause(bool bCheat);
    virtual void SetState(GameState state);
    virtual void ReStart();
    virtual void LockTutorialPiece(int n);
    virtual void AddMessage(int type, int value, int delay, int duration, int x, int y, void* data);
    virtual bool MustRender();
    virtual void SaveGame();
    virtual void LoadGame();
    virtual void DeleteGameData();
    virtual void SetCurTutorial(Tutorial step);
    virtual void InitPlayers() = 0;
    // The play screen (board, pieces, players) and the win or lose screen, drawn by the play-screen code.
    virtual void DrawGamePlay();
    virtual void DrawWin();
    // The turn banner's slide (0-50 pixels) while colour c's banner animation runs, and its shown frame.
    int BannerSlide(int c, int* frameOut);

    // What the board asks of its match.
    GameMode GetBoardGameMode() const override { return m_eGameMode; }
    int GetBoardPlayerNum() const override { return m_nPlayerNum; }
    int GetBoardCurSeat() const override;
    SquerePos GetBoardStartPos(E_COLOR color) override { return GetStartPos(color); }

    // Lookups over the first m_nPlayerNum players; the first match wins, null when none.
    CTessimPlayerBase* GetPlayerByColor(int color);
    static E_COLOR GetTeamMateColor(E_COLOR color);
    CTessimPlayerBase* GetTeamMate(CTessimPlayerBase* player);
    CTessimPlayerBase* GetPlayerByOffset(int color, int offset);
    bool IsActionRestrict();

    // Results of a finished match.
    CTessimPlayerBase* GetCampion();
    bool IsDrawGame();
    int GetHumanScore();

    // Writes into `out` the name, cut with an ellipsis until the name and the score, side by side, fit 108
    // pixels of the font. `out` needs room for the name, three more characters and the terminator.
    void GetPlayerShortName(CFont* font, unsigned short* out, const unsigned short* name, int score);

    // Creates every player's 21 pieces (a career round may take some of the human's out of play).
    void InitPiece();
    void LockPieceForCareer(int player, int type);

    bool CheckPauseButton();
    bool CheckChoosePanel();

    void InitFireWork();
    void DrawFireWork();
    void EndFireWork();
    // While a computer thinks: the shaded strip with its name and "thinking" text, and its icon.
    void DrawHint();

    // Fields, in the order the match keeps them.
    CBoard* m_pBoard;
    GameMode m_eGameMode;
    SquerePos m_startCells[kMaxPlayer];
    int m_nPlayerNum;
    int m_nCurPlayer;
    CTessimPlayerBase* m_players[kMaxPlayer];
    CPiece* m_pieces[kMaxPlayer][kPieceTypeNum];
    PieceTimer m_nPieceTimer;
    bool m_bPaused;
    bool m_bTutorial;
    bool m_bTutorialFromStart;
    Tutorial m_nCurTutorial;
    int m_nOverNum;
    int m_nFireworkTime;
    int m_nViewPanel;

    // Effect-pool slots of the end-of-match fireworks and flash; -1 for none.
    static int m_nEffectFire;
    static int m_nEffectFlash;

protected:
    // Touch slots (one bit each) whose touch went down on the pause button.
    unsigned int m_nPauseTouches = 0;
    // Players below m_nPlayerNum that exist, clamped to the arrays.
    int UsedPlayerNum() const;
    int SideScore(int a, int b) const;
};
