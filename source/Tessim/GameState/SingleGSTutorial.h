#pragma once
// The tutorial, match state 7: it replaces the play state for the human's turns while the match's tutorial
// flag is set, shows a text pane per step of the script with pointing animations, lets the human do only
// what the step asks, and moves the script on when the step is done.
#include "GameState/SingleGameStates.h"

class CSingleGSTutorial : public CSingleGameStateBase
{
public:
    enum
    {
        PHASE_OPENING = 0,
        PHASE_OPEN = 1,
        PHASE_CLOSING = 2,
        PHASE_CLOSED = 3,
        TEXT_WAITING = 0,
        TEXT_IN_PLACE = 3,
        // Body rows the pane grows or shrinks by each frame.
        PANE_STEP = 3
    };

    explicit CSingleGSTutorial(CGamePlayDataBase* game);
    void Begin() override;
    void End() override;
    void Pause() override;
    void Resume() override;
    void Update() override;
    void Render() override;

    // Recomputes the pane's target height for the current step's text.
    void UpateCurTextTarget();
    // The match's SetCurTutorial tells the state that the step changed.
    void OnStepChanged(int step);

    // Text and pane title of a step; -1 for steps without one.
    static int StepText(int step);
    static int StepTitle(int step);

    // Where the steady pane of the current step and a text in it lie, in screen rows: the title bar ends
    // at titleBottom, the pane at paneBottom; the text's lines run from textTop to textBottom.
    struct SPaneBox
    {
        int rows, titleBottom, paneBottom, firstLine, textTop, textBottom;
    };
    SPaneBox PaneBox(int text) const;
    void DrawTextPane(int text, bool unused);
    void DrawTextAnimation();
    void DrawTapScreen(int x, int unused);
    void HighlightButtonOnControlPlate(int frame);
    void DrawPutRule();

    int m_nDemoTime;
    unsigned char m_bAcknowledged;
    int m_nPaneHeight;
    int m_nPaneTarget;
    int m_nPanePhase;
    int m_nTextState;

private:
    int step() const;
    void advance(int step);
    // Steady body rows of the pane for the current step's text.
    int steadyRows() const;
    void pointer(int animation, int x, int y);
    // Where the pointer of the second piece stands: over the piece that the tray offers (unchanged when
    // it offers none).
    void offeredPiecePoint(int& x, int& y) const;
    bool humanHasChosenPiece() const;
};
