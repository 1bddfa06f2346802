/*
 * Runs two achievement screens. CAchievementMenu lays the 36 medals on a ring of 70-pixel places
 * dragged with one finger. Update moves and snaps m_nScroll and ticks when a new medal reaches the
 * middle band. DrawItems maps each place to a screen x through PlaceX, zooms the medals near the
 * centre and describes the centred one. CResultAchievementMenu walks the application's
 * new-achievement flags, clearing each one as it shows it, one page per Next, then changes to
 * MenuCareerOK.
 */
#include "menus/AchievementMenus.h"
#include "Common/AnimObject2D.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Common/UString.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "SaveLoad.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

#include <cmath>
#include <cstdlib>

// Per achievement, a medal kind from 0 to 2, added to a base frame (37 small, 33 zoomed) or used
// as the animation index.
const int CAchievementMenu::MEDAL_TYPE[36] = {1, 2, 2, 1, 0, 1, 1, 2, 1, 0, 2, 2, 2, 2, 2, 1, 1, 0,
                                              2, 1, 0, 1, 0, 0, 1, 0, 1, 1, 2, 1, 2, 1, 1, 1, 0, 0};
// Per-language vertical shift of the counter line, indexed through Language(), which keeps the
// index within 0 to 7.
const int CAchievementMenu::kSpace[8] = {0, 0, 0, 0, 0, -8, -4, -4};

namespace
{
const int kSfxMenuConfirm = 16;
const int kSfxAchievement = 1;
const int kSpriteAchievement = 27;

void Sfx(int id)
{
    if (ITessimSoundManagerInterface* s = GetMenuHost().GetSoundManager())
        s->PlaySoundEffect(id, 1.0f, false);
}
int Language()
{
    const int l = Root::Get() ? static_cast<int>(Root::Get()->m_eLanguage) : 0;
    return l >= 0 && l < 8 ? l : 0;
}
bool Visible(int c)
{
    return -70 <= c && c <= 320;
}
// The band is 70 wide, equal to PLACE; the zoom band inside it is 61 wide, so a medal zooms only
// near x 125.
bool MiddleBand(int c)
{
    return 90 <= c && c <= 159;
}
bool ZoomBand(int c)
{
    return 95 <= c && c <= 155;
}
} // namespace

CAchievementMenu::CAchievementMenu(CMenuFactory* factory)
    : CMenu(factory), m_nScroll(0), m_pSprite(nullptr), m_nLastTicked(0)
{
    m_bShowBack = 1;
    m_bShowNext = 0;
}

int CAchievementMenu::PlaceX(int t) const
{
    // Example: at scroll 0, place 30 gives 125 - 2100 + 2100 = 125, the centre, and shows
    // achievement (30 + 6) % 36 = 0. Values past 2450 wrap back one turn, so at scroll 2000 place
    // 35 gives 2475 - 2520 = -45.
    int c = m_nScroll + 125 - 2100 + PLACE * t;
    if (c > 2450) c -= TURN;
    return c;
}

int CAchievementMenu::CentredAchievement() const
{
    int centred = 0;
    for (int t = 0; t < 36; ++t)
    {
        const int c = PlaceX(t);
        if (Visible(c) && MiddleBand(c)) centred = (t + 6) % 36;
    }
    return centred;
}

bool CAchievementMenu::IsWon(int k) const
{
    // Without a save record every medal shows as not won, and a k outside the record's range also
    // gives false.
    if (!m_pApp->m_pSaveLoad || !m_pApp->m_pSaveLoad->GetRecord()) return false;
    AchievementSave a;
    m_pApp->m_pSaveLoad->ReadAchievements(a);
    return k >= 0 && k < AchievementSave::kCount && a.m_bAchievement[k];
}

void CAchievementMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nScroll = 0;
    m_pSprite = MenuPaint::Sprite(kSpriteAchievement);
    // Starting at 0 matches scroll 0, where achievement 0 is centred, so entering plays no tick.
    m_nLastTicked = 0;
    StartFadeIn();
}

void CAchievementMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CAchievementMenu::GoBack()
{
    m_pFactory->DoChangeMenu(m_pApp->m_nAchievementReturnMenu, 0);
}

void CAchievementMenu::Update()
{
    CMenu::Update();
    MenuPaint::AdvanceObject(m_pSprite, GetMenuHost().GetTimeDiff());
    for (int t = 0; t < 36; ++t)
    {
        const int c = PlaceX(t);
        const int k = (t + 6) % 36;
        // Ticks once each time a different achievement enters the middle band; resting on one
        // gives no repeat.
        if (Visible(c) && MiddleBand(c) && k != m_nLastTicked)
        {
            Sfx(kSfxMenuConfirm);
            m_nLastTicked = k;
        }
    }
    CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
    if (!pad) return;
    // A drag adds the finger's x offset; adding TURN before the modulo keeps small negative sums
    // inside one turn.
    if (pad->IsMoving(0))
        m_nScroll = (m_nScroll + TURN + pad->ScreenOffsetX(0)) % TURN;
    else if (!pad->IsTouched(0))
    {
        // On release the remainder is folded to -35..34 and shrunk by a third each update, then
        // closed exactly once within 2. Scroll 100 gives b 30 and 90, then b 20 and 84, and so on
        // until 70.
        int b = m_nScroll % PLACE;
        if (b > 34) b -= PLACE;
        if (b >= -2 && b <= 2)
            m_nScroll -= b;
        else
            m_nScroll -= b / 3;
    }
}

void CAchievementMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void CAchievementMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(141);
}

void CAchievementMenu::DrawItems()
{
    MenuPaint::AdvanceAnim(MenuPaint::SPRITE_HINT, GetMenuHost().GetTimeDiff());
    MenuPaint::Frame(kSpriteAchievement, 32, 0, 380);
    int centred = 0;
    for (int t = 0; t < 36; ++t)
    {
        const int c = PlaceX(t);
        if (!Visible(c)) continue;
        const int k = (t + 6) % 36;
        const int x = c + 16;
        if (MiddleBand(c)) centred = k;
        const bool won = IsWon(k);
        if (!ZoomBand(c))
            MenuPaint::Frame(kSpriteAchievement, won ? MEDAL_TYPE[k] + 37 : 40, x, 396);
        else if (m_pSprite)
        {
            // The scale falls linearly from 1 at x 125 to about 0.71 at the band edges 95 and 155,
            // where y reaches about 396, the small medals' row, so the zoom joins them without a
            // jump.
            const double factor = static_cast<double>(7.0f / 24.0f);
            const float s = static_cast<float>(1.0 - (std::abs(125 - c) / 30.0) * factor);
            const int y = static_cast<int>(430 - 48 * s);
            // The scale is set on the sprite returned for kSpriteAchievement only around this
            // frame and then put back to 1, so the other frames drawn with it stay full size.
            m_pSprite->GetRenderFX()->SetScale(s, s);
            MenuPaint::Frame(kSpriteAchievement, won ? MEDAL_TYPE[k] + 33 : 36, x, y);
            m_pSprite->GetRenderFX()->SetScale(1.0f, 1.0f);
        }
    }
    // centred stays 0 when no place lies in the middle band, so achievement 0 is described then.
    if (IsWon(centred))
        MenuPaint::DrawObjectAnim(m_pSprite, MEDAL_TYPE[centred], 100, 150);
    else
        MenuPaint::Frame(kSpriteAchievement, 19, 100, 150);
    MenuPaint::DrawPage(0, MenuPaint::Text(142 + centred), 270, 160, 275, 1);
    // The 48-unit limit on the format leaves room in the 64-unit buffer for the 1-based number and
    // the total 36.
    if (const unsigned short* fmt = MenuPaint::Text(399))
        if (_strlen(fmt) < 48)
        {
            unsigned short line[64] = {};
            _sprintf(line, fmt, centred + 1, 36);
            MenuPaint::DrawText(0, line, 160, 357 + kSpace[Language()], 1);
        }
    MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 0, 15, 386);
    MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 1, 307, 386);
    CMenu::DrawItems();
}

CResultAchievementMenu::CResultAchievementMenu(CMenuFactory* factory)
    : CMenu(factory), m_nShown(0), m_bPlaySound(0)
{
    m_bShowBack = 0;
    m_bShowNext = 1;
}

int CResultAchievementMenu::TakeNext(int from)
{
    // Each flag is cleared as it is returned, so a later search from the same index moves on; a
    // negative start counts from 0.
    for (int i = from < 0 ? 0 : from; i < CTessimApp::ACHIEVEMENT_NUM; ++i)
        if (m_pApp->m_bNewAchievement[i])
        {
            m_pApp->m_bNewAchievement[i] = 0;
            return i;
        }
    return -1;
}

void CResultAchievementMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nShown = 0;
    const int first = TakeNext(0);
    // With no new achievement, the page shows achievement 0.
    if (first >= 0) m_nShown = first;
    m_bPlaySound = 1;
}

void CResultAchievementMenu::OnExit()
{
    if (m_nEnterCount > 0) --m_nEnterCount;
}

void CResultAchievementMenu::GoNext()
{
    // Searching from the shown index is enough, because that index's flag was cleared when it was
    // taken.
    const int next = TakeNext(m_nShown);
    if (next >= 0)
    {
        m_nShown = next;
        m_bPlaySound = 1;
    }
    else
        m_pFactory->DoChangeMenu(MenuCareerOK, 0);
}

void CResultAchievementMenu::StartClickEffect()
{
    m_nClickCounter = 0;
}

void CResultAchievementMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, 17, 94);
}

void CResultAchievementMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 105, 8, 14, 6);
    // The sound plays from drawing, once per page; OnEnter and GoNext only raise the flag.
    if (m_bPlaySound)
    {
        Sfx(kSfxAchievement);
        m_bPlaySound = 0;
    }
}

void CResultAchievementMenu::DrawItems()
{
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 19, 10, 63);
    MenuPaint::DrawTextId(2, 198, 160, 84, 3);
    AnimObject2D* sprite = MenuPaint::Sprite(kSpriteAchievement);
    MenuPaint::AdvanceObject(sprite, GetMenuHost().GetTimeDiff());
    // Clamped to the 36 entries of MEDAL_TYPE.
    const int shown = m_nShown >= 0 && m_nShown < 36 ? m_nShown : 0;
    MenuPaint::DrawObjectAnim(sprite, CAchievementMenu::MEDAL_TYPE[shown], 100, 160);
    MenuPaint::DrawPage(0, MenuPaint::Text(142 + shown), 250, 160, 300, 1);
}
