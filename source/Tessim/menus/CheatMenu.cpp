/*
 * A scrolling list of test rows drawn over the paused match. Update turns a drag into scrolling
 * and a tap near its press point into a row choice. StartClickEffect arms the click counter so the
 * next Update calls GoNext, which switches on the row's text id, changes the match or the save,
 * and resumes the game. The row drawn and the row hit by a touch both come from ROW_TOP,
 * ROW_HEIGHT and m_nScroll, so the two stay aligned.
 */
#include "menus/CheatMenu.h"

#include "CareerMode.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/GamePlayDataBase.h"
#include "GamePlay/TessimPlayerBase.h"
#include "Media/MusicBox.h"
#include "MenuPaint.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

// Row order of the list; GoNext matches these values through the enum below, so the two must
// agree.
const int CCheatMenu::BtnTextCheat[5] = {71, 110, 111, 141, 232};

using MenuCommon::Pad;

namespace
{
enum
{
    TEXT_RESUME = 71,
    TEXT_WIN = 110,
    TEXT_LOSE = 111,
    TEXT_ACHIEVEMENTS = 141,
    TEXT_UNLOCK_CAREER = 232,
    GAMESTATE_END = 3,
};

bool Near(int a, int b)
{
    // Both differences at most TAP_SLOP means the distance is within 4 pixels either way, without
    // using abs.
    return a - b <= CCheatMenu::TAP_SLOP && b - a <= CCheatMenu::TAP_SLOP;
}
} // namespace

CCheatMenu::CCheatMenu(CMenuFactory* factory)
    : CMenu(factory), m_nSelRow(-1), m_pRowTexts(BtnTextCheat), m_nRowCount(5), m_nScroll(0), m_nPressX(-1),
      m_nPressY(-1)
{
    m_bShowBack = 0;
    m_bShowNext = 0;
}

void CCheatMenu::OnEnter()
{
    ++m_nEnterCount;
    CMusicBox::HideMiniLabel();
    // Each entry starts with the list unscrolled, no row chosen and no press recorded.
    m_nItemCount = 20;
    m_pRowTexts = BtnTextCheat;
    m_nRowCount = 5;
    m_nSelRow = -1;
    m_nScroll = 0;
    m_nPressX = m_nPressY = -1;
}

void CCheatMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CCheatMenu::StartClickEffect()
{
    // No blink: the base update runs the action at the next frame.
    m_nClickCounter = 0;
    m_nAction = ACTION_GO_NEXT;
    m_nClickTime = -1;
}

void CCheatMenu::Update()
{
    CMenu::Update();
    // Runs the armed action once, then sets -1 so it does not repeat on later frames.
    if (m_nClickCounter == 0)
    {
        GoNext();
        m_nClickCounter = -1;
        return;
    }
    CTouchpad* pad = Pad();
    if (!pad) return;
    const SquerePos p = pad->GetPosition(0);
    // While the finger moves inside the list the scroll follows it, clamped at 0 so the list never
    // moves below its top; scrolling up has no limit here. A row stays shown only while the finger
    // is still near its press point.
    if (pad->IsMoving(0))
    {
        if (InHeldArea(p.x, p.y))
        {
            m_nScroll += pad->ScreenOffsetY(0);
            if (m_nScroll > 0) m_nScroll = 0;
        }
        m_nSelRow = -1;
        if (m_nPressX >= 0 && Near(p.x, m_nPressX) && Near(p.y, m_nPressY) &&
            InHeldArea(m_nPressX, m_nPressY))
        {
            // Converts the press y to list coordinates; with scroll -60 and press y 230 the offset
            // is 150, giving row 2. The offset is tested separately because truncating division
            // turns -30 into row 0.
            const int row = (m_nPressY - m_nScroll - ROW_TOP) / ROW_HEIGHT;
            if (m_nPressY - m_nScroll - ROW_TOP >= 0 && row < m_nRowCount) m_nSelRow = row;
        }
        return;
    }
    // A new press only records its origin; the row is chosen on release.
    if (pad->IsClicked(0))
    {
        m_nPressX = p.x;
        m_nPressY = p.y;
        return;
    }
    // Neither moving nor pressed means released: a tap inside the tap area near its origin picks
    // the row and arms the action.
    m_nSelRow = -1;
    if (m_nPressX >= 0 && Near(p.x, m_nPressX) && Near(p.y, m_nPressY) && InTapArea(m_nPressX, m_nPressY))
    {
        const int offset = m_nPressY - m_nScroll - ROW_TOP;
        const int row = offset / ROW_HEIGHT;
        if (offset >= 0 && row < m_nRowCount)
        {
            m_nSelRow = row;
            StartClickEffect();
        }
    }
    m_nPressX = m_nPressY = -1;
    // At rest the list stands on a whole row.
    if (m_nClickCounter < 0) m_nScroll = m_nScroll / ROW_HEIGHT * ROW_HEIGHT;
}

void CCheatMenu::EndCurrentMatch()
{
    if (CGamePlayDataBase* game = m_pApp->GetCurGame()) game->SetState(GAMESTATE_END);
}

void CCheatMenu::EndMatch(bool humansWin)
{
    // Each seat scores 1 when its being a computer differs from humansWin, so the humans get 1 on
    // a win and the computers get 1 on a loss. The loop is bounded by both m_nPlayerNum and
    // kMaxPlayer. A human career win also marks the current round finished when the cup and round
    // indices are in range.
    auto mark = [&](CGamePlayDataBase* game)
    {
        if (!game) return;
        for (int i = 0; i < game->m_nPlayerNum && i < CGamePlayDataBase::kMaxPlayer; ++i)
            if (CTessimPlayerBase* p = game->m_players[i]) p->m_nScore = (p->IsCpu() != humansWin) ? 1 : 0;
        if (humansWin && m_pApp->m_nPlayType == PLAYTYPE_CAREER && m_pApp->m_pCareer)
        {
            CCareerMode& career = *m_pApp->m_pCareer;
            if (career.m_nCurCup >= 0 && career.m_nCurCup < CUP_NUM && career.m_nCurRound >= 0 &&
                career.m_nCurRound < CCupParam::kRoundNum)
                career.m_cups[career.m_nCurCup].m_rounds[career.m_nCurRound].m_bFinished = 1;
        }
        game->SetState(GAMESTATE_END);
    };
    CGamePlayDataBase* game = m_pApp->GetCurGame();
    mark(game);
    // Both seats of a player share one view of the match in this mode: the application's match is
    // marked and ended once more.
    if (game && game->m_eGameMode == 1) mark(m_pApp->GetCurGame());
}

void CCheatMenu::GoNext()
{
    // With no row chosen nothing happens and the menu stays open.
    if (m_nSelRow < 0 || m_nSelRow >= m_nRowCount) return;
    switch (m_pRowTexts[m_nSelRow])
    {
    case TEXT_RESUME:
        break;
    case TEXT_WIN:
        EndMatch(true);
        break;
    case TEXT_LOSE:
        EndMatch(false);
        break;
    case TEXT_ACHIEVEMENTS:
        if (CSaveLoad* save = m_pApp->m_pSaveLoad)
        {
            AchievementSave a;
            // Achievements change only when the record reads back. They are then saved together
            // with the settings, and the match ends either way.
            if (save->ReadAchievements(a))
            {
                for (int i = 0; i < AchievementSave::kCount; ++i)
                    a.m_bAchievement[i] = 1;
                save->WriteAchievements(a);
                m_pApp->SaveGameSetting();
            }
        }
        EndCurrentMatch();
        break;
    case TEXT_UNLOCK_CAREER:
        if (m_pApp->m_pCareer)
        {
            m_pApp->m_pCareer->UnlockAll();
            m_pApp->SaveGameSetting();
        }
        EndCurrentMatch();
        break;
    // An unknown text id returns without resuming.
    default:
        return;
    }
    // Every known row, including resume, leaves the menu by resuming the game.
    m_pApp->ResumeGame();
}

void CCheatMenu::DrawBG()
{
    MenuPaint::Frame(MenuPaint::SPRITE_BG, 1, 0, 0);
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, 4, 230, 2);
}

void CCheatMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 202, 8, 12, 6);
}

void CCheatMenu::DrawItems()
{
    const int game = MenuPaint::SPRITE_GAME;
    // Frame 15 backs six rows, frame 14 backs five.
    MenuPaint::Frame(game, m_nRowCount == 6 ? 15 : 14, 17, 94);
    int clip[4];
    MenuPaint::GetClip(clip);
    // Rows scrolled outside the list window are clipped; the previous clip is restored afterwards.
    MenuPaint::SetClip(27, 132, 270, 304);
    for (int i = 0; i < m_nRowCount; ++i)
    {
        const int y = m_nScroll + ROW_HEIGHT * i + ROW_TOP;
        const bool sel = i == m_nSelRow;
        // The chosen row is hidden while the counter modulo 6 is 0..2.
        if (sel && m_nClickCounter >= 0 && m_nClickCounter % 6 <= 2) continue;
        MenuPaint::Frame(game, sel ? 9 : 10, 34, y);
        if (sel) MenuPaint::Frame(MenuPaint::SPRITE_BG, 7, 34, y + 3);
        MenuPaint::DrawTextId(0, m_pRowTexts[i], 160, y + 22, 3);
    }
    MenuPaint::SetClip(clip[0], clip[1], clip[2], clip[3]);
}
