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

#include <cstdlib>

const int CCheatMenu::BtnTextCheat[5] = {71, 110, 111, 141, 232};

namespace
{
const int kRowHeight = 60;
const int kEndState = 3;
bool InArea(int x, int y)
{
    return 27 < x && x <= 296 && 132 < y && y < 436;
}
bool InPressArea(int x, int y)
{
    return 28 <= x && x <= 296 && 133 <= y && y <= 435;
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
    // No blink: the action runs at the next update.
    m_nClickCounter = 0;
    m_nAction = ACTION_GO_NEXT;
}

void CCheatMenu::Update()
{
    CMenu::Update();
    if (m_nClickCounter == 0)
    {
        GoNext();
        m_nClickCounter = -1;
        return;
    }
    CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
    if (!pad) return;
    const SquerePos p = pad->GetPosition(0);
    if (pad->IsTouched(0) && !pad->IsClicked(0))
    {
        if (InArea(p.x, p.y))
        {
            m_nScroll += pad->ScreenOffsetY(0);
            if (m_nScroll > 0) m_nScroll = 0;
        }
        m_nSelRow = -1;
        if (m_nPressX >= 0 && std::abs(p.x - m_nPressX) <= 4 && std::abs(p.y - m_nPressY) <= 4 &&
            InArea(m_nPressX, m_nPressY))
        {
            const int row = (m_nPressY - m_nScroll - 140) / kRowHeight;
            if (row >= 0 && row < m_nRowCount) m_nSelRow = row;
        }
    }
    else if (pad->IsClicked(0))
    {
        m_nPressX = p.x;
        m_nPressY = p.y;
    }
    else
    {
        m_nSelRow = -1;
        if (pad->IsUp(0) && m_nPressX >= 0 && std::abs(p.x - m_nPressX) <= 4 &&
            std::abs(p.y - m_nPressY) <= 4 && InPressArea(m_nPressX, m_nPressY))
        {
            const int row = (m_nPressY - m_nScroll - 140) / kRowHeight;
            if (m_nPressY - m_nScroll - 140 >= 0 && row < m_nRowCount)
            {
                m_nSelRow = row;
                StartClickEffect();
            }
        }
        if (m_nClickCounter < 0) m_nScroll = m_nScroll / kRowHeight * kRowHeight; // settle on a whole row
        if (pad->IsUp(0)) m_nPressX = m_nPressY = -1;
    }
}

void CCheatMenu::EndMatch(int humanScore, int cpuScore, bool markRound)
{
    auto score = [&](CGamePlayDataBase* game)
    {
        if (!game) return;
        const int n = game->m_nPlayerNum < CGamePlayDataBase::kMaxPlayer ? game->m_nPlayerNum
                                                                         : CGamePlayDataBase::kMaxPlayer;
        for (int i = 0; i < n; ++i)
            if (CTessimPlayerBase* p = game->m_players[i]) p->m_nScore = p->IsCpu() ? cpuScore : humanScore;
        if (markRound && m_pApp->m_nPlayType == PLAYTYPE_CAREER && m_pApp->m_pCareer)
        {
            CCareerMode* c = m_pApp->m_pCareer;
            if (c->m_nCurCup >= 0 && c->m_nCurCup < CUP_NUM && c->m_nCurRound >= 0 &&
                c->m_nCurRound < CCupParam::kRoundNum)
                c->m_cups[c->m_nCurCup].m_rounds[c->m_nCurRound].m_bFinished = 1;
        }
        game->SetState(kEndState);
    };
    CGamePlayDataBase* game = m_pApp->GetCurGame();
    score(game);
    if (game && game->m_eGameMode == GAMEMODE_TWO_PLAYERS) score(m_pApp->GetCurGame());
    m_pApp->ResumeGame();
}

void CCheatMenu::GoNext()
{
    if (m_nSelRow < 0 || m_nSelRow >= m_nRowCount) return;
    switch (m_pRowTexts[m_nSelRow])
    {
    case 71:
        m_pApp->ResumeGame();
        break;
    case 110:
        EndMatch(1, 0, true);
        break;
    case 111:
        EndMatch(0, 1, false);
        break;
    case 141:
        if (m_pApp->m_pSaveLoad && m_pApp->m_pSaveLoad->GetRecord())
        {
            AchievementSave a;
            m_pApp->m_pSaveLoad->ReadAchievements(a);
            for (auto& b : a.m_bAchievement)
                b = 1;
            m_pApp->m_pSaveLoad->WriteAchievements(a);
        }
        if (CGamePlayDataBase* game = m_pApp->GetCurGame()) game->SetState(kEndState);
        m_pApp->ResumeGame();
        break;
    case 232:
        if (m_pApp->m_pCareer) m_pApp->m_pCareer->UnlockAll();
        if (CGamePlayDataBase* game = m_pApp->GetCurGame()) game->SetState(kEndState);
        m_pApp->ResumeGame();
        break;
    default:
        break;
    }
}

void CCheatMenu::DrawBG()
{
    MenuPaint::Frame(MenuPaint::SPRITE_BG, 1, 0, 0);
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, 4, 230, 2);
}

void CCheatMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(202);
}

void CCheatMenu::DrawItems()
{
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, m_nRowCount == 6 ? 15 : 14, 17, 94);
    int clip[4];
    MenuPaint::GetClip(clip);
    MenuPaint::SetClip(27, 132, 270, 304);
    for (int i = 0; i < m_nRowCount; ++i)
    {
        const int y = m_nScroll + kRowHeight * i + 140;
        const bool sel = i == m_nSelRow;
        if (!(sel && m_nClickCounter >= 0 && m_nClickCounter % 6 <= 2))
        {
            MenuPaint::Frame(MenuPaint::SPRITE_GAME, sel ? 9 : 10, 34, y);
            if (sel) MenuPaint::Frame(MenuPaint::SPRITE_BG, 7, 34, y + 3);
        }
        MenuPaint::DrawTextId(0, m_pRowTexts[i], 160, y + 22, 3);
    }
    MenuPaint::SetClip(clip[0], clip[1], clip[2], clip[3]);
}
