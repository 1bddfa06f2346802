/*
 * Runs the frame cycle shared by all menus. Update handles an open message panel first. Otherwise
 * UpdateInput reads the keypad and touchpad, or waits out a running click effect and then performs
 * the queued action. The background then advances. Touch handling happens in three phases of one
 * finger: touch-down records which areas were hit, holding sets hover and held states, and release
 * performs the action of the area under the finger. Paint draws the background, title, items and
 * command bar, then the panel over a dimmed screen. Hooks let the shell, message centre and lobby
 * supply services; a missing hook falls back to the default or does nothing.
 */
#include "Menu.h"
#include "Common/GameMath.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimLog.h"
#include "iPhone/PlatformHelpers.h"

#include <cstring>

using ostrel::video::SColor;

namespace
{
// The host in use when none is set: time and time difference are zero, there is no sound, and it
// is not in menu state. With a zero difference the ribbons stay still and a click effect never
// ends by time.
class IdleMenuHost : public IMenuHost
{
public:
    unsigned int GetCurMTime() override { return 0; }
    int GetTimeDiff() override { return 0; }
    ITessimSoundManagerInterface* GetSoundManager() override { return nullptr; }
    bool IsMenuState() override { return false; }
};

IdleMenuHost g_idleHost;
IMenuHost* g_host = &g_idleHost;

const SColor kRibbonColor1(120, 220, 243, 226);
const SColor kRibbonColor2(120, 255, 255, 255);
const SColor kRibbonColor3(120, 230, 240, 245);
const SColor kRibbonColor4(120, 223, 230, 250);
const SColor kRibbonColor5(120, 249, 236, 245);
const SColor kMosaicColor(255, 255, 255, 255);

const int kSfxMenuBack = 15;
const int kSfxMenuConfirm = 16;

CTouchpad* Touchpad()
{
    Root* root = Root::Get();
    // Null when Root is not available; every touch method then returns early.
    return root ? root->m_pTouchpad : nullptr;
}

void PlaySfx(int id)
{
    // No sound plays when the host has no sound manager.
    if (ITessimSoundManagerInterface* s = GetMenuHost().GetSoundManager())
        s->PlaySoundEffect(id, 1.0f, false);
}
} // namespace

IMenuHost& GetMenuHost()
{
    return *g_host;
}

void SetMenuHost(IMenuHost* host)
{
    // Passing null restores the idle host, so GetMenuHost always has an object to return.
    g_host = host ? host : &g_idleHost;
}

int CMenu::m_nPosX1 = 0;
int CMenu::m_nPosX2 = 0;
int CMenu::m_nPosX3 = 0;
int CMenu::m_nPosX4 = 0;
int CMenu::m_nPosX5 = 0;
int CMenu::m_sMosaicElapse = 0;
void (*CMenu::s_pHideIndicator)() = nullptr;

CMenu::CMenu(CMenuFactory* factory)
    : m_pFactory(factory), m_pApp(factory ? factory->GetGameApp() : nullptr), m_nItem(0), m_nItemCount(1),
      m_bShowNext(1), m_bShowBack(1), m_nTouchList(0), m_nTouchValue(-1), m_nPaintCount(0), m_nPauseTime(0),
      m_nAction(ACTION_NONE), m_nClickCounter(-1), m_nPressedArea(-1), m_nPressedArea2(-1), m_bClickEffect(1),
      m_bBackSound(1), m_bNextSound(1), m_nHoverItem(-1), m_nHoverLeft(-1), m_nHoverRight(-1),
      m_nHoverPress(-1), m_bBackHeld(0), m_bNextHeld(0), m_nPressedItem(0), m_bPanel(0), m_nPanelTime(0),
      m_bLobbyErrorPanel(0), m_nFadeInTime(-1), m_nClickTime(-1), m_nMosaic1(11), m_nMosaic2(21),
      m_bAltBackground(0), m_nEnterCount(0)
{
    std::memset(m_szPanelText, 0, sizeof(m_szPanelText));
}

CMenu::~CMenu() {}

void (*CMenu::s_pShowIndicator)(int, int) = nullptr;
void (*CMenu::s_pClearMessages)() = nullptr;
void (*CMenu::s_pLeaveOnlineLobby)() = nullptr;

void CMenu::HideIndicator()
{
    // An installed hook takes precedence over the platform's indicator.
    if (s_pHideIndicator)
        s_pHideIndicator();
    else
        IndicatorHide();
}

void CMenu::ShowIndicator(int x, int y)
{
    if (s_pShowIndicator)
        s_pShowIndicator(x, y);
    else
        IndicatorShow(x, y);
}

void CMenu::ClearMessages()
{
    if (s_pClearMessages) s_pClearMessages();
}

void (*CMenu::s_pLoadLanguage)(int) = nullptr;

void CMenu::LoadLanguage(int language)
{
    // The hook wins; without a hook the language loads through Root, and without Root nothing
    // happens.
    if (s_pLoadLanguage)
        s_pLoadLanguage(language);
    else if (Root* root = Root::Get())
        root->LoadLanguage(static_cast<GameLanguage>(language));
}

void CMenu::LeaveOnlineLobby()
{
    if (s_pLeaveOnlineLobby) s_pLeaveOnlineLobby();
}

int CMenu::MenuId() const
{
    return m_pFactory ? m_pFactory->GetMenuType() : MenuNone;
}

const STouchList& CMenu::CurrentTouchList() const
{
    // Without a factory this empty list is used; its zero count leaves touch handling with no
    // areas.
    static const STouchList kEmpty = {};
    if (!m_pFactory) return kEmpty;
    return m_pFactory->GetTouchList(MenuId(), m_nTouchList);
}

void CMenu::ResetHover()
{
    m_nHoverItem = m_nHoverLeft = m_nHoverRight = m_nHoverPress = -1;
    m_bBackHeld = m_bNextHeld = 0;
}

void CMenu::Update()
{
    IMenuHost& host = GetMenuHost();
    CTouchpad* pad = Touchpad();
    const bool tap = pad && pad->IsClicked(0);
    // While a lobby error panel is open, a tap closes it and switches to the login menu. The early
    // return skips the background for that frame.
    if (m_bPanel && m_bLobbyErrorPanel)
    {
        if (tap)
        {
            OnPopPanelState();
            if (m_pFactory) m_pFactory->DoChangeMenu(MenuOrvaneLogin, 0);
            m_bPanel = 0;
            m_bLobbyErrorPanel = 0;
            return;
        }
    }
    else if (m_bPanel)
    {
        // The panel swallows taps for its first second, and the background stands still meanwhile.
        if (host.GetCurMTime() - static_cast<unsigned>(m_nPanelTime) < static_cast<unsigned>(PANEL_LOCK_MS))
            return;
        // Once the one-second lock has passed, a tap closes the panel. Input is still not read on
        // that frame.
        if (tap)
        {
            OnPopPanelState();
            m_bPanel = 0;
        }
    }
    else
        UpdateInput();
    UpdateBackground();
}

void CMenu::UpdateBackground()
{
    const int dt = GetMenuHost().GetTimeDiff();
    // The ribbons step only on frames longer than 33 ms, each at its own speed. Each one wraps by
    // its tile width: 640 for frame 9 and 320 for frame 10. For example, m_nPosX3 at -636 steps to
    // -646 and wraps to -6.
    if (dt > 33)
    {
        m_nPosX1 -= 2;
        m_nPosX2 -= 5;
        m_nPosX3 -= 10;
        m_nPosX4 -= 6;
        m_nPosX5 -= 7;
    }
    if (m_nPosX1 <= -640) m_nPosX1 += 640;
    if (m_nPosX3 <= -640) m_nPosX3 += 640;
    if (m_nPosX5 <= -640) m_nPosX5 += 640;
    if (m_nPosX2 <= -320) m_nPosX2 += 320;
    if (m_nPosX4 <= -320) m_nPosX4 += 320;
    // New mosaic frames are picked once more than 250 ms of time differences have built up. The
    // counter then starts again from 0.
    if (m_sMosaicElapse > 250)
    {
        m_nMosaic1 = Math::Rand(11, 21, 0);
        m_nMosaic2 = Math::Rand(22, 31, 0);
        m_sMosaicElapse = 0;
    }
    else
        m_sMosaicElapse += dt;
}

void CMenu::UpdateInput()
{
    // A click counter of -1 means no effect is running, so input is read. Otherwise input is
    // ignored until the effect ends; the queued action then runs once and the counter returns to
    // -1.
    if (m_nClickCounter < 0)
    {
        UpdateKeypad();
        UpdateTouchpad();
    }
    else if (UpdateClickEffect())
    {
        if (m_nAction == ACTION_GO_NEXT)
            GoNext();
        else if (m_nAction == ACTION_GO_BACK)
            GoBack();
        EndClickEffect();
    }
    UpdateCommandBar();
}

void CMenu::StartClickEffect()
{
    // The counter's 10 steps are the steps of the white flash drawn in DrawItems.
    m_nClickCounter = 10;
    m_nClickTime = 0;
}

void CMenu::EndClickEffect()
{
    m_nClickCounter = -1;
}

bool CMenu::UpdateClickEffect()
{
    // A click time of -1 means the time limit has already ended the effect.
    if (m_nClickTime == -1) return m_nClickCounter <= 0;
    m_nClickTime += GetMenuHost().GetTimeDiff();
    if (m_nClickTime >= CLICK_EFFECT_MS)
    {
        m_nClickTime = -1;
        m_nClickCounter = 0;
        return true;
    }
    // The total elapsed time, not the frame time, is subtracted, so the count falls faster each
    // frame. With 33 ms frames it goes 9, 7, 4, 0, and the effect ends on the fourth frame, well
    // before 400 ms.
    m_nClickCounter -= m_nClickTime / 33;
    if (m_nClickCounter < 0) m_nClickCounter = 0;
    return m_nClickCounter == 0;
}

void CMenu::UpdateTouchpad()
{
    CTouchpad* pad = Touchpad();
    if (!pad) return;
    const STouchList& list = CurrentTouchList();
    const int count = list.m_nCount;
    const SquerePos pos = pad->GetPosition(0);

    // On touch-down the areas are scanned from last to first, and at most two hits are kept.
    // m_nTouchValue ends up with the value of the last hit kept.
    if (pad->IsClicked(0))
    {
        int found = 0;
        for (int i = count - 1; i >= 0; --i)
        {
            if (!list.m_Areas[i].Contains(pos.x, pos.y)) continue;
            m_nTouchValue = list.m_Areas[i].value;
            if (found++ == 0)
                m_nPressedArea = i;
            else
            {
                m_nPressedArea2 = i;
                break;
            }
        }
    }

    if (pad->IsTouched(0))
    {
        // Hover and held states are rebuilt from scratch each frame. They are set only when
        // touch-down landed on an area.
        ResetHover();
        if (m_nPressedArea != -1 || m_nPressedArea2 != -1)
        {
            for (int i = 0; i < count; ++i)
            {
                const STouchArea& a = list.m_Areas[i];
                if (!a.Contains(pos.x, pos.y)) continue;
                switch (a.id)
                {
                case AREA_ITEM:
                    // An item area whose value is not below the item count is ignored.
                    if (a.value < m_nItemCount) m_nHoverItem = a.value;
                    break;
                case AREA_LEFT:
                    m_nHoverLeft = a.value;
                    m_nItem = a.value;
                    break;
                case AREA_RIGHT:
                    m_nHoverRight = a.value;
                    m_nItem = a.value;
                    break;
                case AREA_PRESS:
                    m_nHoverPress = a.value;
                    m_nItem = a.value;
                    break;
                case AREA_NEXT:
                    m_bNextHeld = 1;
                    break;
                case AREA_BACK:
                    m_bBackHeld = 1;
                    break;
                default:
                    break;
                }
            }
        }
    }
    else
        ResetHover();

    // On release the scan again runs from the last area back. The first area that counts performs
    // its action and ends the scan. An arrow whose value is neither 255 nor the current item, or a
    // hidden back button, does not count, so an area listed earlier can take the release. A
    // release without a recorded press does nothing.
    if (pad->IsUp(0))
    {
        const bool pressed = m_nPressedArea != -1 || m_nPressedArea2 != -1;
        for (int i = count - 1; i >= 0 && pressed; --i)
        {
            const STouchArea& a = list.m_Areas[i];
            if (!a.Contains(pos.x, pos.y)) continue;
            bool counts = true;
            switch (a.id)
            {
            case AREA_ITEM:
                if (a.value < m_nItemCount)
                {
                    m_nItem = a.value;
                    GoNextPlaySound();
                    // GoNext is queued behind the click effect only when m_bClickEffect is set.
                    if (m_bClickEffect)
                    {
                        StartClickEffect();
                        m_nAction = ACTION_GO_NEXT;
                    }
                }
                break;
            case AREA_LEFT:
                if (a.value == 255 || a.value == m_nItem)
                {
                    OnItemMoveLeft();
                    OnLeftPlaySound();
                }
                else
                    counts = false;
                break;
            case AREA_RIGHT:
                if (a.value == 255 || a.value == m_nItem)
                {
                    OnItemMoveRight();
                    OnRightPlaySound();
                }
                else
                    counts = false;
                break;
            case AREA_UP:
                OnItemMoveUp();
                break;
            case AREA_DOWN:
                OnItemMoveDown();
                break;
            case AREA_NEXT:
                if (m_bShowNext) StartClickEffect();
                GoNextPlaySound();
                m_nAction = ACTION_GO_NEXT;
                break;
            case AREA_BACK:
                if (m_bShowBack)
                {
                    GoBackPlaySound();
                    StartClickEffect();
                    m_nAction = ACTION_GO_BACK;
                }
                else
                    counts = false;
                break;
            case AREA_PAGE_UP:
                OnItemPageUp();
                break;
            case AREA_PAGE_DOWN:
                OnItemPageDown();
                break;
            case AREA_PRESS:
                m_nItem = a.value;
                m_nPressedItem = a.value;
                OnItemPressed();
                break;
            default:
                break;
            }
            if (counts)
            {
                m_nTouchValue = a.value;
                break;
            }
        }
        // The pressed areas are cleared on every release, so the next press starts fresh.
        m_nPressedArea = -1;
        m_nPressedArea2 = -1;
    }
}

void CMenu::OnItemMoveUp()
{
    // The selection wraps; for example, item 0 of 5 moves to 4. With no items, nothing changes.
    if (m_nItemCount > 0) m_nItem = (m_nItem + m_nItemCount - 1) % m_nItemCount;
}

void CMenu::OnItemMoveDown()
{
    if (m_nItemCount > 0) m_nItem = (m_nItem + 1) % m_nItemCount;
}

void CMenu::OnPause()
{
    m_nPauseTime = static_cast<int>(GetMenuHost().GetCurMTime());
}

void CMenu::GoNextPlaySound()
{
    if (m_bNextSound) PlaySfx(kSfxMenuConfirm);
}

void CMenu::GoBackPlaySound()
{
    if (m_bBackSound) PlaySfx(kSfxMenuBack);
}

void CMenu::Paint()
{
    ++m_nPaintCount;
    DrawBG();
    DrawTitle();
    DrawItems();
    DrawCommandBar();
    // A half-opaque black fill dims the whole 320 × 480 screen under the panel.
    if (m_bPanel)
    {
        MenuPaint::FillRect(0, 0, 320, 480, SColor(128, 0, 0, 0));
        DrawPanel();
    }
}

void CMenu::DrawBG()
{
    using MenuPaint::Frame;
    const int bg = MenuPaint::SPRITE_BG;
    // The base frame is 1, or 0 when the alternate background is on. Each ribbon is drawn twice,
    // one tile width apart, so the pair stays seamless after wrapping.
    Frame(bg, m_bAltBackground ? 0 : 1, 0, 0);
    Frame(bg, 9, m_nPosX1, 80, 0, kRibbonColor1);
    Frame(bg, 9, m_nPosX1 + 640, 80, 0, kRibbonColor1);
    Frame(bg, 10, m_nPosX2, 180, 0, kRibbonColor2);
    Frame(bg, 10, m_nPosX2 + 320, 180, 0, kRibbonColor2);
    Frame(bg, 9, m_nPosX3, 240, 0, kRibbonColor3);
    Frame(bg, 9, m_nPosX3 + 640, 240, 0, kRibbonColor3);
    Frame(bg, 10, m_nPosX4, 250, 0, kRibbonColor4);
    Frame(bg, 10, m_nPosX4 + 320, 250, 0, kRibbonColor4);
    Frame(bg, 9, m_nPosX5, 200, 0, kRibbonColor5);
    Frame(bg, 9, m_nPosX5 + 640, 200, 0, kRibbonColor5);
    Frame(bg, m_nMosaic1, 0, 31, 0, kMosaicColor);
    Frame(bg, m_nMosaic2, 6, 302, 0, kMosaicColor);
}

void CMenu::DrawItems()
{
    if (m_nFadeInTime >= 0)
    {
        m_nFadeInTime += GetMenuHost().GetTimeDiff();
        if (m_nFadeInTime >= FADE_IN_MS)
        {
            m_nFadeInTime = -1;
            TessimLogf("Fade in: %s\n", GetMenuName(MenuId()));
        }
        else
            MenuPaint::FillRect(0, 0, 320, 480,
                                SColor((FADE_IN_MS - m_nFadeInTime) * 158 / FADE_IN_MS, 255, 255, 255));
    }
    if (m_nClickCounter >= 0)
    {
        // Alpha rises as the counter falls: 0 at 10, 94 at 4 and 158 at 0.
        MenuPaint::FillRect(0, 0, 320, 480, SColor((10 - m_nClickCounter) * 158 / 10, 255, 255, 255));
        TessimLogf("Fade out: %s\n", GetMenuName(MenuId()));
    }
}

void CMenu::DrawCommandBar()
{
    const bool menuState = GetMenuHost().IsMenuState();
    // In menu state the menu sprite is used, otherwise the in-game sprite. The held frames show
    // while the finger is on a button.
    const int sprite = menuState ? MenuPaint::SPRITE_MENU : MenuPaint::SPRITE_GAME;
    if (m_bShowBack)
    {
        int frame = menuState ? (m_bBackHeld ? FRAME_MENU_BACK_HELD : FRAME_MENU_BACK)
                              : (m_bBackHeld ? FRAME_GAME_BACK_HELD : FRAME_GAME_BACK);
        MenuPaint::Frame(sprite, frame, 10, 437);
    }
    if (m_bShowNext)
    {
        int frame = menuState ? (m_bNextHeld ? FRAME_MENU_NEXT_HELD : FRAME_MENU_NEXT)
                              : (m_bNextHeld ? FRAME_GAME_NEXT_HELD : FRAME_GAME_NEXT);
        MenuPaint::Frame(sprite, frame, 270, 437);
    }
}

void CMenu::DrawPanel()
{
    const bool menuState = GetMenuHost().IsMenuState();
    if (menuState)
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, FRAME_MENU_PANEL, 17, 120);
    else
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, FRAME_GAME_PANEL, 17, 120);
    MenuPaint::DrawPage(0, m_szPanelText, 226, 160, 225, 3);
}

void CMenu::PushPanelText(const unsigned short* text)
{
    // Ignored while a panel is open, so the text already shown stays.
    if (m_bPanel) return;
    // The panel's buffer holds 64 units: a longer text is cut, never copied past it.
    int n = 0;
    if (text)
        for (; n < PANEL_TEXT_LEN - 1 && text[n]; ++n)
            m_szPanelText[n] = text[n];
    m_szPanelText[n] = 0;
    m_bPanel = 1;
    // The panel time starts the PANEL_LOCK_MS lock that Update checks.
    m_nPanelTime = static_cast<int>(GetMenuHost().GetCurMTime());
}

void CMenu::PushPanelState(int textId)
{
    if (m_bPanel) return;
    PushPanelText(MenuPaint::Text(textId));
}

unsigned short* CMenu::_GetFormatName(unsigned short* dst, const unsigned short* src, int n)
{
    Root* root = Root::Get();
    // Uses Root's current language, or 0 without Root.
    return _GetFormatName(dst, src, n, root ? static_cast<int>(root->m_eLanguage) : 0);
}
