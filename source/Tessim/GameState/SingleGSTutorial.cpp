/*
 * Runs the tutorial match as a script of steps held in the game's m_nCurTutorial: each step has a
 * text page, a condition that moves it to another step, and a pointer or marker drawn over the
 * match. Update first lets the pane close and reopen while a step's text waits, then needs a tap
 * (m_bAcknowledged) before testing the step's condition and calling advance; computer turns just
 * run. Render draws the match, then the step's pane, pointer and control-plate highlight, and for
 * several steps sets m_bAcknowledged itself. Row counts, PaneBox and DrawTextPane share Layout, so
 * the pane's size follows its text.
 */
#include "GameState/SingleGSTutorial.h"
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/Graphics.h"
#include "Common/Root.h"
#include "Common/RenderFX.h"
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/GamePlayHost.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include "GameState/MatchServices.h"
#include "Input.h"
#include "MenuFactory.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"

using MatchServices::App;
using MatchServices::Pad;
using MatchServices::Play;

namespace
{
enum
{
    SFX_MENU_CONFIRM = 16,
    // In-game sheet frames of the pane and the rule page.
    FRAME_TITLE = 19,
    FRAME_TOP = 20,
    FRAME_ROW = 21,
    FRAME_BOTTOM = 22,
    FRAME_RULE = 18,
    FRAME_MARK_RIGHT = 35, // the allowed example's verdict
    FRAME_MARK_WRONG = 36, // the refused example's verdict
    PANE_X = 10,
    PANE_Y = 16,
    // Width the pane's text is wrapped to; Layout and DrawPutRule both use it, so counted lines
    // match drawn lines.
    PANE_TEXT_WIDTH = 240,
    TAP_X = 270,
    // The board's zoom modes the script waits for.
    ZOOM_NORMAL_VIEW = 0,
    ZOOM_ZOOMED_VIEW = 3
};

const ostrel::video::SColor kWhite(0xFFFFFFFFu);

// These helpers return null, 0 or -1 when Root or the part asked for is missing, and callers carry
// on with those values.
CInput* Input()
{
    return Root::Get() ? Root::Get()->m_pInput : nullptr;
}

AnimObject2D* Sprite(int slot)
{
    return Root::Get() ? Root::Get()->GetSprite(slot) : nullptr;
}

CFont* Font0()
{
    return Root::Get() ? Root::Get()->m_pFonts[0] : nullptr;
}

// Negative ids, those of steps without text, give null without a lookup.
const unsigned short* Text(int id)
{
    return Root::Get() && id >= 0 ? Root::Get()->GetString(id) : nullptr;
}

// 0 when the sheet is missing; the row counts below test for a row height of 0 before dividing.
int FrameHeight(int frame)
{
    AnimObject2D* s = Sprite(Root::SPRITE_IN_GAME_RES);
    return s ? s->GetFrameHeight(frame) : 0;
}

void Frame(int slot, int frame, int x, int y)
{
    if (AnimObject2D* s = Sprite(slot))
        s->PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), 0, kWhite);
}

int Language()
{
    return Root::Get() ? Root::Get()->m_eLanguage : LANGUAGE_NONE;
}

// Whether touch 0 is no longer down.
bool Released()
{
    CTouchpad* pad = Pad();
    return !pad || !pad->IsTouched(0);
}

// The input's released entry, -1 without input; steps 4, 5 and 7 wait for particular values of it.
int Entry()
{
    CInput* input = Input();
    return input ? input->GetReleased() : -1;
}

// Sets the released entry to -1, the value Entry gives without input; steps call it each frame the
// entry is not the one they wait for.
void Swallow()
{
    if (CInput* input = Input()) input->SetReleased(-1);
}

// Line count and line height of a text laid out as the pane lays it out.
void Layout(const unsigned short* text, int& lines, int& lineHeight)
{
    CFont* font = Font0();
    lines = 0;
    lineHeight = 0;
    if (!font || !text) return;
    lines = font->InitPage(text, PANE_TEXT_WIDTH);
    lineHeight = font->GetHeight() + font->GetLineSpacing();
}
} // namespace

CSingleGSTutorial::CSingleGSTutorial(CGamePlayDataBase* game)
    : CSingleGameStateBase(game), m_nDemoTime(0), m_bAcknowledged(0), m_nPaneHeight(0), m_nPaneTarget(0),
      m_nPanePhase(PHASE_CLOSED), m_nTextState(TEXT_IN_PLACE)
{
}

// String id of each step's pane text, -1 when the step has none or lies outside 0 to 18; e.g. step
// 9 gives 370, the rule page, and step 8 gives -1.
int CSingleGSTutorial::StepText(int step)
{
    static const int kText[19] = {366, 367, 371, 368, 372, 373, 374, 369, -1, 370,
                                  -1,  -1,  375, 377, -1,  -1,  376, 378, -1};
    return step >= 0 && step < 19 ? kText[step] : -1;
}

// Title string for a step's text: none for steps without text or for the rule page 370, 275, 276
// and 277 for the texts 377, 376 and 378, else 194.
int CSingleGSTutorial::StepTitle(int step)
{
    switch (StepText(step))
    {
    case -1:
    case 370:
        return -1;
    case 377:
        return 275;
    case 376:
        return 276;
    case 378:
        return 277;
    default:
        return 194;
    }
}

int CSingleGSTutorial::step() const
{
    return m_pGame->m_nCurTutorial;
}

// Rows the opening animation grows to: text height over row height, less 3, e.g. 5 lines of 20
// over rows of 10 give 7. Steps without text get 0, and a short text can give a target below 0.
void CSingleGSTutorial::UpateCurTextTarget()
{
    int lines, lineHeight;
    Layout(Text(StepText(step())), lines, lineHeight);
    const int row = FrameHeight(FRAME_ROW);
    m_nPaneTarget = StepText(step()) < 0 || row <= 0 ? 0 : lines * lineHeight / row - 3;
}

// The same count with the title's height added to the text, used by PaneBox for the open pane; a
// 30-high title turns the 5-line example into 10 rows.
int CSingleGSTutorial::steadyRows() const
{
    int lines, lineHeight;
    Layout(Text(StepText(step())), lines, lineHeight);
    const int row = FrameHeight(FRAME_ROW);
    return row <= 0 ? 0 : (lines * lineHeight + FrameHeight(FRAME_TITLE)) / row - 3;
}

// Step 18 has no text, so the pane is marked closed at once; any other step drops the
// acknowledgement and sets TEXT_WAITING, which makes Update close the pane and reopen it to the
// new target.
void CSingleGSTutorial::OnStepChanged(int newStep)
{
    if (newStep == 18)
    {
        m_nPanePhase = PHASE_CLOSED;
        m_nTextState = TEXT_IN_PLACE;
        return;
    }
    m_bAcknowledged = 0;
    m_nTextState = TEXT_WAITING;
    UpateCurTextTarget();
}

// The new step needs a fresh tap before Update tests its condition, unless Render sets the flag
// for that step.
void CSingleGSTutorial::advance(int newStep)
{
    m_bAcknowledged = 0;
    m_pGame->SetCurTutorial(newStep);
}

void CSingleGSTutorial::Begin()
{
    CSingleGameStateBase::Begin();
    m_bAcknowledged = 0;
    // Step 2 locks piece 6, as the move from step 9 to step 2 in Update does.
    if (step() == 2) m_pGame->LockTutorialPiece(6);
    m_nPaneHeight = 0;
    m_nPaneTarget = 0;
    m_nPanePhase = PHASE_CLOSED;
    m_nTextState = TEXT_IN_PLACE;
    // The put-rule demonstration times its 1500 ms cycle from here.
    m_nDemoTime = static_cast<int>(Now());
    if (step() != 18)
    {
        m_nTextState = TEXT_WAITING;
        UpateCurTextTarget();
    }
}

// Leaving after the tutorial ended restarts the game; leaving from step 18 sets the script back to
// step 9.
void CSingleGSTutorial::End()
{
    if (!m_pGame->m_bTutorial)
        m_pGame->ReStart();
    else if (step() == 18)
        m_pGame->SetCurTutorial(9);
}

void CSingleGSTutorial::Pause()
{
    CSingleGameStateBase::Pause();
}

void CSingleGSTutorial::Resume()
{
    CSingleGameStateBase::Resume();
}

void CSingleGSTutorial::Update()
{
    // While the text waits, an open pane is set closing, a closing one shrinks by PANE_STEP a
    // frame until below -1, and a closed one starts opening; the match is frozen meanwhile.
    if (m_nTextState == TEXT_WAITING)
    {
        if (m_nPanePhase == PHASE_OPEN)
            m_nPanePhase = PHASE_CLOSING;
        else if (m_nPanePhase == PHASE_CLOSING)
        {
            m_nPaneHeight -= PANE_STEP;
            if (m_nPaneHeight < -1)
            {
                m_nPanePhase = PHASE_OPENING;
                m_nTextState = TEXT_IN_PLACE;
            }
        }
        else if (m_nPanePhase == PHASE_CLOSED)
        {
            m_nPanePhase = PHASE_OPENING;
            m_nTextState = TEXT_IN_PLACE;
        }
        return;
    }
    // Opening grows the pane until it reaches m_nPaneTarget and closing shrinks it below -1; the
    // match stays frozen until then, and on the frame either finishes the step logic runs.
    if (m_nPanePhase == PHASE_OPENING)
    {
        m_nPaneHeight += PANE_STEP;
        if (m_nPaneHeight < m_nPaneTarget) return;
        m_nPanePhase = PHASE_OPEN;
    }
    else if (m_nPanePhase == PHASE_CLOSING)
    {
        m_nPaneHeight -= PANE_STEP;
        if (m_nPaneHeight >= -1) return;
        m_nPanePhase = PHASE_CLOSED;
    }

    CBoard* board = m_pGame->GetBoard();
    CTessimPlayerBase* player = m_pGame->GetCurPlayer();
    if (!player) return;
    // Computer turns play out with no script.
    if (player->m_bCpu)
    {
        if (board) board->Update();
        player->Update();
        return;
    }
    const int s = step();
    // Until a tap is lifted the step waits on its page; only steps 7, 8 and 18 keep the board and
    // player running meanwhile.
    if (!m_bAcknowledged)
    {
        CTouchpad* pad = Pad();
        if (pad && pad->IsUp(0)) m_bAcknowledged = 1;
        if (s == 7 || s == 8 || s == 18)
        {
            if (board) board->Update();
            player->Update();
        }
        return;
    }

    CPiece* piece = m_pGame->GetCurPiece();
    const bool held = piece && board && board->m_pActivePiece == piece;
    switch (s)
    {
    case 0:
        // Step 0 moves on when the piece held on the board is let go: to step 7 if it fits, else
        // to step 3.
        if (Released() && held) advance(board->CanPut(piece) ? 7 : 3);
        break;
    case 1:
        // Each lift drops the acknowledgement again; no case here leaves step 1.
        if (Released()) m_bAcknowledged = 0;
        break;
    case 2:
        if (Released() && held) advance(4);
        break;
    case 3:
        // Step 3 waits until the piece fits and the touch is off, clearing the released entry each
        // frame until then.
        if (piece && board && board->CanPut(piece) && Released())
            advance(7);
        else
            Swallow();
        break;
    case 4:
        // Steps 4, 5 and 7 wait for given released entries and clear any other.
        if (Entry() == 2)
            advance(5);
        else
            Swallow();
        break;
    case 5:
        if (Entry() == 3 || Entry() == 4)
            advance(6);
        else
            Swallow();
        break;
    case 6:
        if (Released())
        {
            advance(12);
            Play(SFX_MENU_CONFIRM);
        }
        break;
    case 7:
        if (Entry() == 1)
            advance(18);
        else
            Swallow();
        break;
    case 8:
        if (Released())
        {
            advance(18);
            Play(SFX_MENU_CONFIRM);
        }
        break;
    case 9:
        if (Released())
        {
            // The moves from step 9 to 2 and from 13 to 0 lock a tutorial piece (6 and 7) and
            // return at once, so the board and player skip this frame.
            advance(2);
            m_pGame->LockTutorialPiece(6);
            Play(SFX_MENU_CONFIRM);
            return;
        }
        break;
    case 10:
        // Steps 10 and 11 wait for the board to zoom in and then back out.
        if (board && board->m_nZoomMode == ZOOM_ZOOMED_VIEW) advance(11);
        break;
    case 11:
        if (board && board->m_nZoomMode == ZOOM_NORMAL_VIEW) advance(12);
        break;
    case 12:
        // Step 12 ends once the current piece is gone.
        if (!piece) advance(16);
        break;
    case 13:
        if (Released())
        {
            advance(0);
            m_pGame->LockTutorialPiece(7);
            Play(SFX_MENU_CONFIRM);
            return;
        }
        break;
    case 16:
        if (Released())
        {
            advance(17);
            Play(SFX_MENU_CONFIRM);
            return;
        }
        break;
    case 17:
        if (Released())
        {
            // The last page ends the tutorial: the flag is cleared, the offer is withdrawn and
            // saved, and a tutorial begun from the start returns to the menus.
            m_pGame->m_bTutorial = false;
            CTessimApp* app = App();
            if (app)
            {
                app->m_bOfferTutorial = 0;
                app->SaveGameSetting();
            }
            Play(SFX_MENU_CONFIRM);
            if (m_pGame->m_bTutorialFromStart && app)
            {
                app->SetState(CTessimApp::APPSTATE_MENU);
                if (Root::Get() && Root::Get()->m_pMenuFactory)
                    Root::Get()->m_pMenuFactory->DoChangeMenu(MenuInsTutor, 0);
            }
            return;
        }
        break;
    default:
        break;
    }
    // Steps that only break, including those that just advanced, still update the board and the
    // player this frame.
    if (board) board->Update();
    player->Update();
}

// False for a computer player or when the current piece is not in PIECE_CHOSEN.
bool CSingleGSTutorial::humanHasChosenPiece() const
{
    CTessimPlayerBase* player = m_pGame->GetCurPlayer();
    CPiece* piece = player && !player->m_bCpu ? player->m_pCurPiece : nullptr;
    return piece && piece->GetState() == CPiece::PIECE_CHOSEN;
}

// Point just above the top square of the first live piece in the human's tray; x and y keep the
// caller's values for a computer player, a tray with no live piece or a type with no squares.
void CSingleGSTutorial::offeredPiecePoint(int& x, int& y) const
{
    CTessimPlayerBase* human = m_pGame->GetCurPlayer();
    if (!human || human->m_bCpu) return;
    for (int slot = 0; slot < human->m_nRemain && slot < kPieceTypeNum; ++slot)
    {
        const CPiece* p = human->GetPiece(slot);
        if (!p || p->GetState() == CPiece::PIECE_DEAD) continue;
        // The tip just above the first of the piece's topmost squares.
        SquerePos squares[kMaxPieceSquare];
        const int n = CPiece::GetSquArray(p->GetType(), 0, 0, squares);
        int top = 0;
        // Ties keep the first square, as the test is strict; e.g. a top square at column 1, row 0
        // with 16-wide small squares gives x = tray x + 24 and y = tray y - 2.
        for (int i = 1; i < n; ++i)
            if (squares[i].y < squares[top].y) top = i;
        if (n <= 0) return;
        x = human->TrayDrawX(p) + squares[top].x * BOARD_SQUARE_WIDTH_SMALL + BOARD_SQUARE_WIDTH_SMALL / 2;
        y = p->m_nTrayY + squares[top].y * BOARD_SQUARE_WIDTH_SMALL - 2;
        return;
    }
}

// Starts the hint animation once, advances it by the frame time, places it and draws it, so it
// must be called each frame to move on; indices past the sheet's animations draw nothing.
void CSingleGSTutorial::pointer(int animation, int x, int y)
{
    AnimObject2D* hint = Sprite(Root::SPRITE_HINT);
    if (!hint || animation >= hint->GetNumAnimations()) return;
    if (!hint->m_pActive[animation]) hint->SetAnimation(animation, -1);
    hint->Update(static_cast<float>(GetGamePlayHost().GetTimeDiff()), animation);
    hint->m_pPosX[animation] = x;
    hint->m_pPosY[animation] = y;
    hint->Draw(animation);
}

// Geometry of the open pane; its row count comes from the current step's text through steadyRows,
// while the line count comes from text.
CSingleGSTutorial::SPaneBox CSingleGSTutorial::PaneBox(int text) const
{
    int lines, lineHeight;
    Layout(Text(text), lines, lineHeight);
    const int title = FrameHeight(FRAME_TITLE), top = FrameHeight(FRAME_TOP), row = FrameHeight(FRAME_ROW),
              bottom = FrameHeight(FRAME_BOTTOM);
    SPaneBox box;
    box.rows = steadyRows();
    box.titleBottom = PANE_Y + title;
    box.paneBottom = box.titleBottom + top + box.rows * row + bottom;
    // The first line's centre sits 17 below the middle of the pane's height; textTop lies half a
    // font height above it.
    box.firstLine = (top + title + bottom + box.rows * row) / 2 + 17;
    const CFont* font = Font0();
    const int fontHeight = font ? font->GetHeight() : 0;
    box.textTop = box.firstLine - fontHeight / 2;
    // The text ends at the bottom of its last line: 3 lines of 20 with a 16-high font end 56 below
    // textTop; no lines gives a height of 0.
    box.textBottom = box.textTop + (lines > 0 ? (lines - 1) * lineHeight + fontHeight : 0);
    return box;
}

void CSingleGSTutorial::DrawTextPane(int text, bool)
{
    const unsigned short* page = Text(text);
    // PaneBox runs InitPage on this text through Layout, and DrawPage below comes with no InitPage
    // of its own.
    const SPaneBox box = PaneBox(text);
    int y = PANE_Y;
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_TITLE, PANE_X, y);
    y = box.titleBottom;
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_TOP, PANE_X, y);
    y += FrameHeight(FRAME_TOP);
    for (int k = 0; k < box.rows; ++k, y += FrameHeight(FRAME_ROW))
        Frame(Root::SPRITE_IN_GAME_RES, FRAME_ROW, PANE_X, y);
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_BOTTOM, PANE_X, y);
    CFont* font = Font0();
    if (!font) return;
    const int lang = Language();
    // The title's y and the text's x depend on the language.
    const int titleTop =
        lang == LANGUAGE_JP ? 23 : (lang == LANGUAGE_SC ? 24 : (lang == LANGUAGE_KO ? 25 : 31));
    int titleId = 194;
    if (text == 377) titleId = 275;
    if (text == 376) titleId = 276;
    if (text == 378) titleId = 277;
    font->DrawString(Root::Get()->m_pGraphics, Text(titleId), 160, titleTop, 1);
    if (!page) return;
    const int x = lang == LANGUAGE_SC ? 42 : (lang == LANGUAGE_JP || lang == LANGUAGE_KO ? 39 : 46);
    font->DrawPage(Root::Get()->m_pGraphics, page, x, box.textTop, 0, 0, -1);
}

// Outline of the pane while it opens or closes: top, m_nPaneHeight rows and bottom, with no title
// or text; steps without a pane and negative heights draw nothing.
void CSingleGSTutorial::DrawTextAnimation()
{
    const int s = step();
    const bool paned = (s >= 0 && s <= 7) || s == 12 || s == 13 || s == 16 || s == 17;
    if (!paned || m_nPaneHeight < 0) return;
    int y = PANE_Y;
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_TOP, PANE_X, y);
    y += FrameHeight(FRAME_TOP);
    for (int k = 0; k < m_nPaneHeight; ++k, y += FrameHeight(FRAME_ROW))
        Frame(Root::SPRITE_IN_GAME_RES, FRAME_ROW, PANE_X, y);
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_BOTTOM, PANE_X, y);
}

void CSingleGSTutorial::DrawTapScreen(int x, int)
{
    AnimObject2D* res = Sprite(Root::SPRITE_IN_GAME_RES);
    if (!res || res->GetNumAnimations() < 1) return;
    // The tap marker sits below the rule page for step 9, else below the pane at its target height
    // plus 39.
    const int y = step() == 9 ? FrameHeight(FRAME_TITLE) + 270
                              : m_nPaneTarget * FrameHeight(FRAME_ROW) + FrameHeight(FRAME_TOP) +
                                    FrameHeight(FRAME_BOTTOM) + FrameHeight(FRAME_TITLE) + 39;
    // Animation 0 of the in-game sheet is started once and advanced each call, as pointer does
    // with the hint sheet.
    if (!res->m_pActive[0]) res->SetAnimation(0, -1);
    res->Update(static_cast<float>(GetGamePlayHost().GetTimeDiff()), 0);
    res->m_pPosX[0] = x;
    res->m_pPosY[0] = y;
    res->Draw(0);
}

// Paints the plate at (103, 345), then the given frame over it (none for -1), and the icon of the
// last human seat at (0, 304).
void CSingleGSTutorial::HighlightButtonOnControlPlate(int frame)
{
    Frame(Root::SPRITE_BUTTON_CONTROL, 27, 103, 345);
    if (frame >= 0) Frame(Root::SPRITE_BUTTON_CONTROL, frame, 103, 345);
    CTessimPlayerBase* human = nullptr;
    for (int i = 0; i < m_pGame->m_nPlayerNum && i < CGamePlayDataBase::kMaxPlayer; ++i)
        if (m_pGame->m_players[i] && !m_pGame->m_players[i]->m_bCpu) human = m_pGame->m_players[i];
    if (human && human->m_nIcon >= 0) Frame(Root::SPRITE_ICON_LIB, human->m_nIcon, 0, 304);
}

void CSingleGSTutorial::DrawPutRule()
{
    const int title = FrameHeight(FRAME_TITLE);
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_RULE, PANE_X, PANE_Y);
    CFont* font = Font0();
    Graphics* g = Root::Get() ? Root::Get()->m_pGraphics : nullptr;
    // The rule text is laid out here itself, since this page does not go through PaneBox.
    if (font && Text(370))
    {
        font->InitPage(Text(370), PANE_TEXT_WIDTH);
        font->DrawPage(g, Text(370), 46, title + 30, 0, 0, -1);
    }
    // The title frame is painted after the text, over its top.
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_TITLE, PANE_X, PANE_Y);
    const int lang = Language();
    const int titleTop = lang == LANGUAGE_JP ? 23 : (lang == LANGUAGE_SC || lang == LANGUAGE_KO ? 25 : 31);
    if (font) font->DrawString(g, Text(194), 160, titleTop, 1);
    // The demonstration in the human's colour: two pieces of type 12 lying, and two of type 20 moving in
    // over the first 500 ms of each 1,500 ms, one down to touch along a side, one to touch at a corner.
    const int Y = title - 10;
    // The demonstration takes the last human's colour, blue when there is none.
    int colour = COLOR_BLUE;
    for (int i = 0; i < m_pGame->m_nPlayerNum && i < CGamePlayDataBase::kMaxPlayer; ++i)
        if (m_pGame->m_players[i] && !m_pGame->m_players[i]->m_bCpu) colour = m_pGame->m_players[i]->m_eColor;
    if (AnimObject2D* blocks = Sprite(Root::SPRITE_BLOCK_BIG + colour))
    {
        // The sheet's effects are saved and put back, so the scale does not stay on later paints
        // of the block sheet.
        const RenderFX saved = *blocks->GetRenderFX();
        const float scale = m_pGame->m_eGameMode == GAMEMODE_SMALL_BOARD ? 2.f / 3.f : SCALE_TO_SMALL;
        blocks->GetRenderFX()->SetScale(scale, scale);
        // A variant without a frame (below 0) falls back to frame 0.
        const int lying = kTypeVariant2Frame[12][0] < 0 ? 0 : kTypeVariant2Frame[12][0];
        const int moving = kTypeVariant2Frame[20][1] < 0 ? 0 : kTypeVariant2Frame[20][1];
        blocks->PaintFrame(lying, 75, static_cast<float>(Y + 200), 0, kWhite);
        blocks->PaintFrame(lying, 200, static_cast<float>(Y + 200), 0, kWhite);
        const unsigned int t = (Now() - static_cast<unsigned int>(m_nDemoTime)) % 1500u;
        // E.g. 250 ms into a cycle f is 0.5: the first moving piece is at y Y + 151, the second at
        // x 226, y Y + 144; from 500 ms to 1500 ms both rest at their end points.
        const float f = t >= 500u ? 1.f : static_cast<float>(t) / 500.f;
        blocks->PaintFrame(moving, 90, Y + 130 + 42 * f, 0, kWhite);
        blocks->PaintFrame(moving, 213 + 26 * f, Y + 130 + 28 * f, 0, kWhite);
        *blocks->GetRenderFX() = saved;
    }
    // The verdicts under the examples have frames of their own: 11 and 12 of the sheet are the heading
    // and the notice panel that the screens over a match paint.
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_MARK_WRONG, 90, Y + 250);
    Frame(Root::SPRITE_IN_GAME_RES, FRAME_MARK_RIGHT, 213, Y + 250);
    DrawTapScreen(TAP_X, 0);
}

void CSingleGSTutorial::Render()
{
    m_pGame->DrawGamePlay();
    m_pGame->DrawHint();
    CTessimPlayerBase* player = m_pGame->GetCurPlayer();
    // When paused, or on a computer's turn, only the match and its hint show.
    if (m_bPaused || m_pGame->m_bPaused || !player || player->m_bCpu) return;
    // While the pane moves or its text waits, only its outline shows, with the control plate once
    // a piece is chosen.
    if ((m_nPanePhase != PHASE_OPEN && m_nPanePhase != PHASE_CLOSED) || m_nTextState == TEXT_WAITING)
    {
        DrawTextAnimation();
        if (humanHasChosenPiece()) HighlightButtonOnControlPlate(-1);
        return;
    }
    const int s = step();
    CPiece* piece = m_pGame->GetCurPiece();
    const int text = StepText(s);
    CBoard* board = m_pGame->GetBoard();
    switch (s)
    {
    case 0:
    case 2:
        // Setting the flag while drawing lets Update test steps 0, 2, 4, 5 and 12 without waiting
        // for a tap.
        m_bAcknowledged = 1;
        if (!piece)
        {
            // The first piece lies below (180, 400). At that point the second step's pointer would stand
            // on the locked pieces of the upper row, clear of the one on offer: it points down at the
            // offered piece's top square instead.
            int x = 180, y = 400;
            // Step 2 points at the offered piece's top square; without one the default point
            // stays.
            if (s == 2) offeredPiecePoint(x, y);
            pointer(8, x, y);
        }
        DrawTextPane(text, false);
        break;
    case 1:
        DrawTextPane(text, false);
        break;
    case 3:
    {
        CTouchpad* pad = Pad();
        // Step 3 counts any touch as the tap, and its pointer shows only until then.
        if (pad && pad->IsTouched(0)) m_bAcknowledged = 1;
        DrawTextPane(text, false);
        if (board) board->DrawActivePieceWithHint(true);
        if (!m_bAcknowledged)
        {
            if (m_pGame->m_eGameMode == GAMEMODE_SMALL_BOARD)
                pointer(8, 109, 206);
            else
                pointer(8, 25, 290);
        }
        HighlightButtonOnControlPlate(-1);
        break;
    }
    case 4:
    case 5:
    {
        m_bAcknowledged = 1;
        HighlightButtonOnControlPlate(-1);
        DrawTextPane(text, false);
        if (s == 5 && board) board->DrawActivePieceWithHint(true);
        if (piece)
        {
            const int sw = piece->GetSquareWidth();
            const int w = piece->GetWidth() * sw, h = piece->GetHeight() * sw;
            // The pointer is placed from the active piece's centre: animation 5 for step 4, and
            // for step 5 animation 3 to the left or 4 to the right, chosen by the board's hint
            // corner.
            if (s == 4)
                pointer(5, piece->m_nPosX + 56 + w / 2, piece->m_nPosY - 72 + h / 2);
            else if (board && (board->m_nHintCorner == 0 || board->m_nHintCorner == 1))
                pointer(3, piece->m_nPosX - 116 + w / 2, piece->m_nPosY - 24 + h / 2);
            else
                pointer(4, piece->m_nPosX + 96 + w / 2, piece->m_nPosY - 24 + h / 2);
        }
        break;
    }
    case 6:
        DrawTextPane(text, false);
        HighlightButtonOnControlPlate(-1);
        pointer(8, 188, 381);
        DrawTapScreen(TAP_X, 0);
        break;
    case 7:
        DrawTextPane(text, false);
        HighlightButtonOnControlPlate(6);
        pointer(8, 255, 385);
        break;
    case 9:
        DrawPutRule();
        break;
    case 10:
        // Steps 10 and 11 show only a pointer, once acknowledged.
        if (m_bAcknowledged) pointer(7, 62, 145);
        break;
    case 11:
        if (m_bAcknowledged) pointer(6, 62, 145);
        break;
    case 12:
        m_bAcknowledged = 1;
        HighlightButtonOnControlPlate(3);
        pointer(8, 65, 381);
        DrawTextPane(text, false);
        break;
    case 13:
    case 16:
    case 17:
        DrawTextPane(text, false);
        DrawTapScreen(TAP_X, 0);
        break;
    default:
        break;
    }
    // The active piece and its ring stay above the pane, except where the step drew them itself or shows
    // no piece.
    if (s != 3 && s != 5 && s != 16 && s != 17 && board) board->DrawActivePieceWithHint(true);
}
