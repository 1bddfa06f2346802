#pragma once
// The match states of a match played on one device (and on each seat's match copy): the count-down, the
// turn with its time limit, the change of player with the out banner and the end-now prompt, and the end
// of the match with the career result and the achievements.
#include "StateMachine/StateBase.h"

class CGamePlayDataBase;
class CTessimPlayerBase;

class CSingleGameStateBase : public CStateBase
{
public:
    // A button on the screen: left and top edges inside, right and bottom edges outside.
    struct Rect16
    {
        short x, y, w, h;
        bool Contains(int px, int py) const { return x <= px && px < x + w && y <= py && py < y + h; }
    };

    explicit CSingleGameStateBase(CGamePlayDataBase* game);
    void Begin() override;
    void Pause() override;
    void Resume() override;

    CGamePlayDataBase* m_pGame;
    int m_nStartTime = 0;
    int m_nPauseTime = 0;
    unsigned char m_bPaused = 0;

protected:
    unsigned int Now() const;
};

class CSingleGSInit : public CSingleGameStateBase
{
public:
    static const int kCountStep[7];
    static const int kFrameArray[7];

    explicit CSingleGSInit(CGamePlayDataBase* game) : CSingleGameStateBase(game) {}
    void Begin() override;
    void End() override {}
    void Pause() override {}
    void Resume() override {}
    void Update() override;
    void Render() override;

    unsigned char m_bDone = 0;
    unsigned char m_bPlaySound = 1;
    int m_nStep = 0;
    int m_nStepTime = 0;
};

class CSingleGSPlay : public CSingleGameStateBase
{
public:
    explicit CSingleGSPlay(CGamePlayDataBase* game) : CSingleGameStateBase(game) {}
    void Begin() override;
    void End() override;
    void Pause() override;
    void Resume() override;
    void Update() override;
    void Render() override;
    void DrawTimeBar();

    unsigned char m_bWarning = 0;
    int m_nWarnTime = 0;
};

class CSingleGSChangePlayer : public CSingleGameStateBase
{
public:
    explicit CSingleGSChangePlayer(CGamePlayDataBase* game) : CSingleGameStateBase(game) {}
    void Begin() override;
    void End() override {}
    void Pause() override;
    void Update() override;
    void Render() override;
    void SkipToEnd();

    unsigned char m_bPlayerOut = 0;
    unsigned char m_bBlink = 0;
    unsigned char m_bShowPrompt = 0;
    int m_nBlinkTime = 0;
    int m_nPressed = -1;
    int m_nChosen = -1;
    int m_nCountDown = -1;
    Rect16 m_rectEnd = {31, 110, 257, 47};
    Rect16 m_rectContinue = {31, 180, 257, 47};

private:
    void MarkCareerSpecialWins(CTessimPlayerBase* human);
};

class CSingleGSEnd : public CSingleGameStateBase
{
public:
    explicit CSingleGSEnd(CGamePlayDataBase* game) : CSingleGameStateBase(game) {}
    void Begin() override;
    void End() override;
    void Pause() override;
    void Resume() override;
    void Update() override;
    void Render() override;

    unsigned char m_bHumanWon = 0;
    unsigned char m_bBlink = 1;
    int m_nBlinkTime = 0;

private:
    bool Fireworks();
    void RecordCareerRound();
};

// Awards an achievement without a banner (the end of a career round) and reports it as a trophy.
void HandleSimpleAchievementInfo(int id);
