/*
 * Drives the career menus from cup to round to round info. The cup and round selections open
 * everything up to the first unfinished cup or round, and a second press on the current selection
 * confirms it. Item 6 or item 5 leads to the achievements menu with the selection as its return.
 * Each greets a newly reached cup or round once through a MenuEffect and saves that. The round
 * selection's GoNext copies the round's mode, level and timer into the career mode setting before
 * CRoundInfoMenu, which offers only Back when opened from a game.
 */
#include "menus/CareerMenus.h"
#include "CareerMode.h"
#include "Common/UString.h"
#include "Effect/EffectManager.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/LoadScreenMenu.h"
#include "menus/MenuCommon.h"

using MenuCommon::Sound;

namespace
{
const int kSfxOptionChange = 20;
const int kMusicTitle = 15;
using MenuCommon::Pos;
struct PosF
{
    float x, y;
};
// The cup tables are indexed by cup 0 to 5.
const int CupName[6] = {53, 54, 55, 56, 57, 58};
const Pos LogoPos[6] = {{26, 120}, {127, 121}, {225, 121}, {26, 223}, {127, 223}, {225, 223}};
const int CupLogo[6] = {1, 3, 5, 7, 9, 11};
const int CupLogo2[6] = {2, 4, 6, 8, 10, 12};
const int CupLock[6] = {14, 14, 15, 16, 17, 18};
const PosF CupEffectPos[6] = {{13.7f, -14.5f}, {11.5f, 1.2f},  {10.1f, 13.3f},
                              {-3.9f, -19.8f}, {-3.4f, -0.2f}, {-2.8f, 13.9f}};
// kLogoPos is indexed by round 0 to 4, the type tables by game mode clamped to 0..3, and
// kLevelName by cup level clamped to 0..2.
const Pos kLogoPos[5] = {{26, 135}, {125, 135}, {225, 135}, {176, 234}, {77, 234}};
const int kTypeLogo[4] = {20, 24, 22, 26};
const int kTypeLogo2[4] = {21, 25, 23, 27};
const int kTypeLock[4] = {37, 39, 38, 40};
const int kFullName[4] = {6, 7, 8, 9};
const int kLevelName[3] = {10, 11, 12};
const PosF RoundEffectPos[5] = {{11.2f, -14.6f}, {10.0f, 1.1f}, {8.9f, 13.5f}, {-4.1f, 7.8f}, {-5.0f, -8.6f}};

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}
CCupParam& CurCup(CTessimApp* app)
{
    // Clamping lets any stored cup or round number index a real entry.
    return app->m_pCareer->m_cups[Clamp(app->m_pCareer->m_nCurCup, 0, CUP_NUM - 1)];
}
CRoundParam& CurRound(CTessimApp* app)
{
    return CurCup(app).m_rounds[Clamp(app->m_pCareer->m_nCurRound, 0, CCupParam::kRoundNum - 1)];
}
// "%s" texts filled with one text, into a cleared 64-unit buffer.
void DrawFormatted(int fmtId, const unsigned short* arg, int x, int y, int anchor)
{
    const unsigned short* fmt = MenuPaint::Text(fmtId);
    // Keeping the two lengths together under 60 keeps the filled line, with its terminator, inside
    // the 64 units.
    if (!fmt || !arg || _strlen(fmt) + _strlen(arg) >= 60) return;
    unsigned short line[64] = {};
    _sprintf(line, fmt, arg);
    MenuPaint::DrawText(0, line, x, y, anchor);
}
} // namespace

namespace MenuCommon
{
void DrawAchievementButton(const CMenu& m, int item)
{
    // Frame 47 when hovered or current, otherwise 48. While current and not hovered the button
    // blinks: it is hidden for click counts 3 to 5 of every 6, so it shows at 0 to 2 and 6 to 8.
    int frame = 48;
    if (m.m_nHoverItem == item)
        frame = 47;
    else if (m.m_nItem == item)
    {
        if (m.m_nClickCounter % 6 > 2) return;
        frame = 47;
    }
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, frame, 260, 433);
}

bool CareerLit(const CMenu& m, int i)
{
    return m.m_nHoverPress == i ||
           (m.m_nItem == i && m.m_nAction == CMenu::ACTION_GO_NEXT && m.m_nClickCounter % 6 <= 2);
}
} // namespace MenuCommon

int MenuEffect::Start(CMenu& menu, float x, float y)
{
    // Any effect already held is stopped first, so one MenuEffect holds at most one effect.
    Stop(menu);
    EffectManager* pool = menu.m_pApp ? menu.m_pApp->m_pEffectManager : nullptr;
    if (!pool) return -1;
    const int h = pool->CreateEffectInstance("EffectEditor1.beff");
    // Each failure leaves the fields as Stop reset them: handle -1, object null.
    if (h < 0) return -1;
    EffectImpl* e = pool->GetEffect(h);
    if (!e) return -1;
    e->m_releaseWhenFinished = 1;
    e->SetScale(2, 2, 2);
    e->SetPosition(x, y, 0);
    m_nHandle = h;
    m_pEffect = e;
    return h;
}

void MenuEffect::Stop(CMenu& menu)
{
    EffectManager* pool = menu.m_pApp ? menu.m_pApp->m_pEffectManager : nullptr;
    if (pool && m_nHandle >= 0 && m_pEffect && pool->GetEffect(m_nHandle) == m_pEffect)
        pool->DestoryEffectInstance(m_nHandle);
    // The fields are reset in every case, so a second Stop does nothing.
    m_nHandle = -1;
    m_pEffect = nullptr;
}

CCupSelectMenu::CCupSelectMenu(CMenuFactory* factory)
    : CMenu(factory), m_nInfoText(-1), m_nSelCup(0), m_nLastOpenCup(0), m_nInfoTimer(-1), m_nUnlockEffect(-1)
{
    m_nItem = -1;
    // Items 0 to 5 are the cups and item 6 is the achievements button.
    m_nItemCount = 7;
    m_bShowNext = 0;
    m_bShowBack = 1;
    m_bAltBackground = 1;
}

void CCupSelectMenu::OnEnter()
{
    ++m_nEnterCount;
    CCareerMode* career = m_pApp->m_pCareer;
    // Example: with cups 0 and 1 finished, cup 2 becomes both the selection and the last open cup;
    // with all finished, the last cup is used.
    int open = CUP_NUM - 1;
    for (int c = 0; c < CUP_NUM; ++c)
        if (!career->m_cups[c].IsCupFinished())
        {
            open = c;
            break;
        }
    m_nLastOpenCup = m_nSelCup = open;
    if (ITessimSoundManagerInterface* s = Sound()) s->PlayBackgroundMusic(kMusicTitle, true);
    m_nInfoText = CupName[m_nSelCup];
    m_nInfoTimer = -1;
    if (!career->m_bCupShown[m_nLastOpenCup])
    {
        m_nUnlockEffect =
            m_Effect.Start(*this, CupEffectPos[m_nLastOpenCup].x, CupEffectPos[m_nLastOpenCup].y);
        // Greeted once per career, even when the effect could not be made.
        career->m_bCupShown[m_nLastOpenCup] = 1;
        m_pApp->SaveGameSetting();
    }
    StartFadeIn();
}

void CCupSelectMenu::OnExit()
{
    m_Effect.Stop(*this);
    m_nUnlockEffect = -1;
    if (m_nEnterCount > 0)
    {
        --m_nEnterCount;
        // A pending notice timer is dropped only when there was a matching enter.
        m_nInfoTimer = -1;
    }
}

void CCupSelectMenu::OnItemPressed()
{
    const int v = m_nItem;
    // A press on the selected cup confirms it, a press on another open cup selects it, and any
    // other item shows text 60 for 90 updates.
    if (v == m_nSelCup)
    {
        StartClickEffect();
        m_nAction = ACTION_GO_NEXT;
        GoNextPlaySound();
    }
    else if (v >= 0 && v <= m_nLastOpenCup)
    {
        m_nSelCup = v;
        m_nInfoText = CupName[v];
        if (ITessimSoundManagerInterface* s = Sound()) s->PlaySoundEffect(kSfxOptionChange, 1.0f, false);
    }
    else
    {
        m_nInfoText = 60;
        m_nInfoTimer = 90;
        // The selection stays; the press changed the item only.
        m_nItem = m_nSelCup;
    }
}

void CCupSelectMenu::Update()
{
    // -1 means idle. From 90, the 90th update brings the timer to 0 and restores the cup name, and
    // the next update returns it to -1; a timer already at 0 only goes idle.
    if (m_nInfoTimer != -1)
    {
        if (m_nInfoTimer == 0)
            m_nInfoTimer = -1;
        else if (--m_nInfoTimer == 0)
            m_nInfoText = CupName[m_nSelCup];
    }
    CMenu::Update();
}

void CCupSelectMenu::GoNext()
{
    // Item 6 opens the achievements, which return here through m_nAchievementReturnMenu.
    if (m_nItem == 6)
    {
        m_pApp->m_nAchievementReturnMenu = MenuCupSelect;
        m_pFactory->DoChangeMenu(MenuAchievement, 0);
        return;
    }
    m_pApp->m_pCareer->m_nCurCup = m_nSelCup;
    m_pFactory->DoChangeMenu(MenuRoundSelect, 0);
}

void CCupSelectMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuMain, 0);
}

void CCupSelectMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 2, 165, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 19, 10, 63);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 51, 10, 120);
}

void CCupSelectMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 94, 160, 84, 3);
}

void CCupSelectMenu::DrawItems()
{
    CCareerMode* career = m_pApp->m_pCareer;
    const bool res = m_pApp->m_bMenuResLoaded != 0;
    // locked turns on only after the first unfinished cup is drawn, so that cup stays open and
    // every later one gets only its lock frame, with no name. Logo frames wait for
    // m_bMenuResLoaded; names of open cups are drawn either way.
    bool locked = false;
    for (int i = 0; i < CUP_NUM; ++i)
    {
        const Pos p = LogoPos[i];
        if (locked)
        {
            if (res) MenuPaint::Frame(MenuPaint::SPRITE_SETTING, CupLock[i], p.x, p.y);
            continue;
        }
        if (!career->m_cups[i].IsCupFinished()) locked = true; // every later cup
        if (res)
        {
            if (MenuCommon::CareerLit(*this, i))
            {
                MenuPaint::Frame(MenuPaint::SPRITE_SETTING, CupLogo2[i], p.x, p.y);
                MenuPaint::Frame(MenuPaint::SPRITE_BG, 8, p.x - 2, p.y + 3);
            }
            else
                MenuPaint::Frame(MenuPaint::SPRITE_SETTING, CupLogo[i], p.x, p.y);
        }
        MenuPaint::DrawTextId(1, CupName[i], p.x + 32, p.y + 71, 1);
    }
    MenuPaint::AdvanceAnim(MenuPaint::SPRITE_SETTING, GetMenuHost().GetTimeDiff());
    // The marker animation sits 30 pixels into the selected cup's logo.
    MenuPaint::DrawAnim(MenuPaint::SPRITE_SETTING, 0, LogoPos[m_nSelCup].x + 30, LogoPos[m_nSelCup].y + 30);
    MenuCommon::DrawAchievementButton(*this, 6);
    if (m_nInfoText >= 0) MenuPaint::DrawPage(0, MenuPaint::Text(m_nInfoText), 270, 160, 365, 3);
    CMenu::DrawItems();
}

CRoundSelectMenu::CRoundSelectMenu(CMenuFactory* factory)
    : CMenu(factory), m_nSelRound(0), m_nLastOpenRound(0), m_nUnlockEffect(-1)
{
    m_nItem = -1;
    // Items 0 to 4 are the rounds and item 5 is the achievements button.
    m_nItemCount = 6;
    m_bShowNext = 0;
    m_bShowBack = 1;
    m_bAltBackground = 1;
}

void CRoundSelectMenu::OnEnter()
{
    ++m_nEnterCount;
    CCareerMode* career = m_pApp->m_pCareer;
    const int cup = Clamp(career->m_nCurCup, 0, CUP_NUM - 1);
    int r = career->m_cups[cup].FirstUnfinishedRoundIndex();
    // Capping at 4, the last round, keeps the index within RoundEffectPos and the five logo
    // places.
    if (r > 4) r = 4;
    m_nSelRound = m_nLastOpenRound = r;
    // Greeting flags are stored five per cup: cup 2, round 3 uses entry 13.
    if (!career->m_bRoundShown[5 * cup + r])
    {
        m_nUnlockEffect = m_Effect.Start(*this, RoundEffectPos[r].x, RoundEffectPos[r].y);
        career->m_bRoundShown[5 * cup + r] = 1;
        m_pApp->SaveGameSetting();
    }
    if (ITessimSoundManagerInterface* s = Sound()) s->PlayBackgroundMusic(3 + cup, false);
    StartFadeIn();
}

void CRoundSelectMenu::OnExit()
{
    m_Effect.Stop(*this);
    m_nUnlockEffect = -1;
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CRoundSelectMenu::OnItemPressed()
{
    const int v = m_nItem;
    if (v == m_nSelRound)
    {
        StartClickEffect();
        m_nAction = ACTION_GO_NEXT;
        GoNextPlaySound();
    }
    else if (v >= 0 && v <= m_nLastOpenRound)
    {
        m_nSelRound = v;
        if (ITessimSoundManagerInterface* s = Sound()) s->PlaySoundEffect(kSfxOptionChange, 1.0f, false);
    }
    else
        m_nItem = m_nSelRound; // a locked round does nothing
}

void CRoundSelectMenu::GoNext()
{
    if (m_nItem == 5)
    {
        m_pApp->m_nAchievementReturnMenu = MenuRoundSelect;
        m_pFactory->DoChangeMenu(MenuAchievement, 0);
        return;
    }
    CCareerMode* career = m_pApp->m_pCareer;
    // The round's mode and timer and the cup's level are read after m_nCurRound is stored, so
    // CurRound gives this round.
    m_pApp->m_nPlayType = PLAYTYPE_CAREER;
    career->m_nCurRound = m_nSelRound;
    ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_CAREER];
    s.m_eGameMode = CurRound(m_pApp).m_eGameMode;
    s.m_eGameLevel = CurCup(m_pApp).m_eLevel;
    s.m_ePieceTimer = CurRound(m_pApp).m_ePieceTimer;
    // Cleared so the round info shows Next and its Back returns here.
    m_pApp->m_bRoundInfoFromGame = 0;
    m_pFactory->DoChangeMenu(MenuRoundInfo, 0);
}

void CRoundSelectMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuCupSelect, 0);
}

void CRoundSelectMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 2, 165, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 19, 10, 63);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 51, 10, 120);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 32, 98, 165);
}

void CRoundSelectMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 129, 160, 84, 3);
}

void CRoundSelectMenu::DrawItems()
{
    const CCupParam& cup = CurCup(m_pApp);
    const int firstOpen = cup.FirstUnfinishedRoundIndex();
    for (int i = 0; i < CCupParam::kRoundNum; ++i)
    {
        // Rounds after the first unfinished one get the lock frame; the mode is clamped to 0..3 to
        // index the type tables.
        const int m = Clamp(cup.m_rounds[i].m_eGameMode, 0, 3);
        int frame = i > firstOpen                     ? kTypeLock[m]
                    : MenuCommon::CareerLit(*this, i) ? kTypeLogo2[m]
                                                      : kTypeLogo[m];
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, frame, kLogoPos[i].x, kLogoPos[i].y);
    }
    MenuPaint::AdvanceAnim(MenuPaint::SPRITE_SETTING, GetMenuHost().GetTimeDiff());
    MenuPaint::DrawAnim(MenuPaint::SPRITE_SETTING, 0, kLogoPos[m_nSelRound].x + 34,
                        kLogoPos[m_nSelRound].y + 27);
    // The selected round's full mode name, best score and cup level are each filled into a 64-unit
    // line.
    const CRoundParam& round = cup.m_rounds[Clamp(m_nSelRound, 0, 4)];
    DrawFormatted(394, MenuPaint::Text(kFullName[Clamp(round.m_eGameMode, 0, 3)]), 40, 338, 2);
    // Format 395 takes the best score as an int, and the 48-unit limit leaves room for its digits.
    if (const unsigned short* fmt = MenuPaint::Text(395))
        if (_strlen(fmt) < 48)
        {
            unsigned short line[64] = {};
            _sprintf(line, fmt, static_cast<int>(round.m_nBestScore));
            MenuPaint::DrawText(0, line, 40, 365, 2);
        }
    DrawFormatted(396, MenuPaint::Text(kLevelName[Clamp(cup.m_eLevel, 0, 2)]), 40, 392, 2);
    MenuCommon::DrawAchievementButton(*this, 5);
    CMenu::DrawItems();
}

CRoundInfoMenu::CRoundInfoMenu(CMenuFactory* factory) : CMenu(factory)
{
    m_bShowBack = 1;
    m_bAltBackground = 1;
}

void CRoundInfoMenu::OnEnter()
{
    ++m_nEnterCount;
    // Opened from a game, Next is hidden and GoNext also returns early; the Next sound flag
    // follows the same choice.
    m_bShowNext = m_pApp->m_bRoundInfoFromGame ? 0 : 1;
    m_bNextSound = m_bShowNext;
    StartFadeIn();
}

void CRoundInfoMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CRoundInfoMenu::GoNext()
{
    if (m_pApp->m_bRoundInfoFromGame) return;
    m_pApp->m_nPlayType = PLAYTYPE_CAREER;
    if (auto* load = static_cast<CLoadScreenMenu*>(m_pFactory->GetMenu(MenuLoadScreen)))
        load->m_bSkipTurnSelect = 0;
    m_pFactory->DoChangeMenu(MenuLoadScreen, 0);
}

void CRoundInfoMenu::GoBack()
{
    // Back follows the origin: the in-game menu when opened from a game, otherwise the round
    // selection.
    m_pFactory->DoChangeMenu(m_pApp->m_bRoundInfoFromGame ? MenuInGameMenu : MenuRoundSelect, 0);
}

void CRoundInfoMenu::DrawBG()
{
    CMenu::DrawBG();
    // In menu state the menu sprites are used; otherwise the game's sprites are used and the title
    // moves down from y 84 to 114.
    if (MenuCommon::IsMenuState())
    {
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 2, 165, 2);
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 19, 10, 63);
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 40, 17, 160);
    }
    else
    {
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 3, 114, 2);
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 11, 10, 97);
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 1, 17, 160);
    }
}

void CRoundInfoMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 68, 160, MenuCommon::IsMenuState() ? 84 : 114, 3);
}

void CRoundInfoMenu::DrawItems()
{
    const CRoundParam& round = CurRound(m_pApp);
    DrawFormatted(394, MenuPaint::Text(kFullName[Clamp(round.m_eGameMode, 0, 3)]), 160, 200, 1);
    // The goal page is text 320 plus the round number clamped to 0..29.
    MenuPaint::DrawPage(0, MenuPaint::Text(320 + Clamp(round.m_nRoundNo, 0, 29)), 260, 160, 255, 1);
    CMenu::DrawItems();
}
