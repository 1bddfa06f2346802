/*
 * Runs three settings menus on the shared CMenu flow: the options list, the two volume sliders and
 * the language choice. The options list builds one hit rectangle per row on each entry, scrolls by
 * finger drag, picks a row on release, and GoNext sends that row to its menu; opened from a match
 * it shows two rows with wider spacing. The volume menu keeps each slider as a knob x from 52 to
 * 269, applies changes to the sound manager in Update and writes them back as 0–100 settings on
 * press or exit. The language menu loads its sprite on entry and, after a pick, returns to the
 * options or, on a first choice, moves the app to its trademark state.
 */
#include "menus/OptionMenu.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Rect.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

// Text ids of the full list's rows, in GoNext's case order; the in-match list reuses the first and
// fourth, and GoNext sends its second row where the full list's fourth goes.
const int COptionMenu::kBtnText[5] = {40, 193, 192, 206, 41};
const int COptionMenu::kBtnTextIGM[2] = {40, 206};
// Frame of the language sprite that lights each of the eight items, indexed by item.
const int CLanguageMenu::kFrames[8] = {6, 4, 5, 1, 2, 7, 3, 8};

using MenuCommon::Pad;
using MenuCommon::Sound;

namespace
{
const int kMusicTitle = 15;
const int kSfxMenuConfirm = 16;

// Drags and releases count only inside this box; RowAt still decides which row, if any, was hit.
bool InListArea(int x, int y)
{
    return 25 < x && x <= 294 && 100 < y && y < 416;
}
} // namespace

COptionMenu::COptionMenu(CMenuFactory* factory)
    : CMenu(factory), m_pRowRects(nullptr), m_nRowCount(5), m_nRowSpacing(64), m_nHoverRow(-1),
      m_nLastTouchY(0), m_nScroll(100), m_nScrollSpeed(0)
{
    m_bShowBack = 1;
    m_bShowNext = 0;
}

COptionMenu::~COptionMenu()
{
    delete[] m_pRowRects;
}

// The in-match list starts lower on screen, with only two rows.
int COptionMenu::RowTop() const
{
    return m_pApp->m_bOptionsFromGame ? 195 : 100;
}

void COptionMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    m_nHoverRow = -1;
    m_nScroll = 100;
    m_nScrollSpeed = 0;
    const bool fromGame = m_pApp->m_bOptionsFromGame != 0;
    // The row count and spacing are rebuilt at each entry, as the options may be opened from the
    // menus one time and from a match the next.
    m_nRowCount = fromGame ? 2 : 5;
    m_nItemCount = m_nRowCount;
    m_nRowSpacing = fromGame ? 84 : 64;
    delete[] m_pRowRects;
    m_pRowRects = new CRect[m_nRowCount];
    // Each hit box starts 5 above its row and is 71 high; e.g. the third full-list row gets top
    // 100 + 2*64 - 5 = 223.
    for (int i = 0; i < m_nRowCount; ++i)
        m_pRowRects[i].Set(31, RowTop() + i * m_nRowSpacing - 5, 260, 71);
    StartFadeIn();
}

void COptionMenu::OnExit()
{
    // An exit without a matching entry does nothing, so the rectangles are freed once per visit.
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    delete[] m_pRowRects;
    m_pRowRects = nullptr;
}

int COptionMenu::RowAt(int x, int y) const
{
    if (!m_pRowRects) return -1;
    for (int i = 0; i < m_nRowCount; ++i)
        if (m_pRowRects[i].IsDotWithin(x, y - m_nScroll + 100)) return i;
    return -1;
}

void COptionMenu::Update()
{
    CMenu::Update();
    // While a click effect plays, touches are ignored.
    if (m_nClickCounter >= 0) return;
    CTouchpad* pad = Pad();
    if (pad)
    {
        const SquerePos p = pad->GetPosition(0);
        if (pad->IsUp(0))
        {
            // A release makes the list ease back toward 100 through the halving at the end; e.g.
            // from 36 the steps 32, 16, 8, 4, 2, 1 take it to 99, where a step of 0 ends the
            // motion.
            m_nScrollSpeed = 100 - m_nScroll;
            m_nLastTouchY = p.y;
            if (InListArea(p.x, p.y))
            {
                const int row = RowAt(p.x, p.y);
                if (row >= 0)
                {
                    // A release on a row selects it, as a tap on a button does.
                    m_nAction = ACTION_GO_NEXT;
                    m_nItem = row;
                    StartClickEffect();
                    m_bNextSound = 1;
                    GoNextPlaySound();
                    m_bNextSound = 0;
                }
            }
            m_nHoverRow = -1;
        }
        else if (pad->IsTouched(0) && !pad->IsClicked(0))
        {
            if (InListArea(p.x, p.y))
            {
                // The drag moves the list by the finger's change in y since the last frame.
                const int moved = p.y - m_nLastTouchY;
                if (moved != 0)
                {
                    int scroll = m_nScroll + moved;
                    if (scroll > 100) scroll = 100;
                    // The scroll is kept at most 100 and at least low; with five rows low is 100
                    // as well, so the full list does not move.
                    const int low = 100 - (m_nRowCount - 5) * m_nRowSpacing;
                    m_nScroll = scroll > low ? scroll : low;
                    m_nLastTouchY = p.y;
                    m_nHoverRow = -1;
                }
                const int row = RowAt(p.x, p.y);
                if (row >= 0) m_nHoverRow = row;
            }
        }
        else if (pad->IsClicked(0))
        {
            if (InListArea(p.x, p.y))
            {
                // A new press sets the drag origin, so the first drag step measures from the press
                // and not from an earlier touch.
                m_nLastTouchY = p.y;
                const int row = RowAt(p.x, p.y);
                if (row >= 0) m_nHoverRow = row;
            }
        }
    }
    if (m_nScrollSpeed != 0)
    {
        // Each frame adds half the remaining speed, so the motion slows and stops once the half
        // rounds to 0.
        const int step = m_nScrollSpeed / 2;
        m_nScrollSpeed = step;
        m_nScroll += step;
    }
}

void COptionMenu::GoNext()
{
    const bool fromGame = m_pApp->m_bOptionsFromGame != 0;
    switch (m_nItem)
    {
    case 0:
        m_pFactory->DoChangeMenu(MenuAudioTweak, 0);
        break;
    // The second row depends on where the options were opened: from a match it is the on/off
    // setting of type 2, otherwise the erase-progress confirmation.
    case 1:
        if (fromGame)
        {
            m_pFactory->m_nOnOffType = 2;
            m_pFactory->DoChangeMenu(MenuOnOff, 0);
        }
        else
        {
            m_pFactory->m_nConfirmType = CONFIRM_ERASE_PROGRESS;
            m_pFactory->DoChangeMenu(MenuConfirm, 0);
        }
        break;
    case 2:
        // Both the profile and the icon menus are told to come back here.
        m_pApp->m_nProfileReturnMenu = MenuOptions;
        m_pApp->m_nIconNextMenu = MenuOptions;
        m_pFactory->DoChangeMenu(MenuProfile, 0);
        break;
    case 3:
        m_pFactory->m_nOnOffType = 2;
        m_pFactory->DoChangeMenu(MenuOnOff, 0);
        break;
    case 4:
        m_pFactory->DoChangeMenu(MenuLanguage, 0);
        break;
    default:
        break;
    }
}

void COptionMenu::GoBack()
{
    // Back goes where the options were opened from.
    m_pFactory->DoChangeMenu(m_pApp->m_bOptionsFromGame ? MenuInGameMenu : MenuMain, 0);
}

void COptionMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuCommon::DrawSettingsHeader();
}

void COptionMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(45);
}

void COptionMenu::DrawItems()
{
    const bool fromGame = m_pApp->m_bOptionsFromGame != 0;
    const int* texts = fromGame ? kBtnTextIGM : kBtnText;
    for (int i = 0; i < m_nRowCount; ++i)
    {
        const int y = RowTop() + i * m_nRowSpacing;
        // A row is lit while hovered, or during its click effect for three frames out of every
        // six.
        const bool lit =
            i == m_nHoverRow || (i == m_nItem && m_nClickCounter >= 0 && m_nClickCounter % 6 < 3);
        MenuCommon::DrawListButton(texts[i], 32, y, lit);
    }
    CMenu::DrawItems();
}

CAudioTweakMenu::CAudioTweakMenu(CMenuFactory* factory)
    : CMenu(factory), m_nMusicX(269), m_nSfxX(269), m_fMusicApplied(1.0f), m_fSfxApplied(1.0f)
{
    m_bShowBack = 1;
    m_bShowNext = 0;
    m_nItemCount = 2;
}

void CAudioTweakMenu::OnEnter()
{
    ++m_nEnterCount;
    // The 0–100 settings map onto knob x 52 to 269; e.g. 50 gives 50*217/100 + 52 = 160. The
    // applied levels are set to match, so Update sends nothing until a knob moves.
    m_nMusicX = m_pApp->m_nMusicVolume * 217 / 100 + 52;
    m_nSfxX = m_pApp->m_nSfxVolume * 217 / 100 + 52;
    m_fMusicApplied = (m_nMusicX - 52) / 217.0f;
    m_fSfxApplied = (m_nSfxX - 52) / 217.0f;
    StartFadeIn();
}

void CAudioTweakMenu::StoreVolumes()
{
    // A knob where the stored volume puts it keeps that volume: the integer mapping back would lower it
    // by one at each visit.
    if (m_nMusicX != m_pApp->m_nMusicVolume * 217 / 100 + 52) m_pApp->m_nMusicVolume = (m_nMusicX * 100 - 5200) / 217;
    if (m_nSfxX != m_pApp->m_nSfxVolume * 217 / 100 + 52) m_pApp->m_nSfxVolume = (m_nSfxX * 100 - 5200) / 217;
    m_pApp->SaveGameSetting();
}

void CAudioTweakMenu::OnExit()
{
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    // When MenuCommon::IsMenuState is false the preview music is stopped before the volumes are
    // stored.
    if (!MenuCommon::IsMenuState())
        if (ITessimSoundManagerInterface* s = Sound()) s->StopMusic();
    StoreVolumes();
}

void CAudioTweakMenu::Update()
{
    const float music = (m_nMusicX - 52) / 217.0f;
    const float sfx = (m_nSfxX - 52) / 217.0f;
    ITessimSoundManagerInterface* s = Sound();
    // Float levels are compared exactly, so only a moved knob sends anything; a music change
    // restarts the title music so the new level is heard.
    if (music != m_fMusicApplied)
    {
        m_fMusicApplied = music;
        if (s)
        {
            s->SetMusicVolume(music, true);
            s->PlayBackgroundMusic(kMusicTitle, true);
        }
    }
    if (sfx != m_fSfxApplied)
    {
        m_fSfxApplied = sfx;
        if (s) s->SetSfxVolume(sfx);
    }
    CMenu::Update();
}

void CAudioTweakMenu::OnItemPressed()
{
    // The confirm sound plays at the sfx level already applied, then the settings are stored and
    // saved.
    if (ITessimSoundManagerInterface* s = Sound()) s->PlaySoundEffect(kSfxMenuConfirm, 1.0f, false);
    StoreVolumes();
}

void CAudioTweakMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuOptions, 0);
}

void CAudioTweakMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuCommon::DrawSettingsHeader();
}

void CAudioTweakMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(40);
}

void CAudioTweakMenu::DrawItems()
{
    // Drawing also moves the knobs, as the finger holds them.
    CTouchpad* pad = Pad();
    // Only while item 0 (music) or 1 (sfx) is held does the finger drive a knob.
    if (pad && pad->IsTouched(0) && (m_nHoverPress == 0 || m_nHoverPress == 1))
    {
        int x = pad->GetPosition(0).x;
        // Near the ends the knob snaps to the end: x 268 becomes 269, x 54 becomes 52, so 0 and
        // 100 can be reached.
        if (x >= 267)
            x = 269;
        else if (x < 55)
            x = 52;
        (m_nHoverPress == 0 ? m_nMusicX : m_nSfxX) = x;
    }
    MenuPaint::DrawTextId(0, 130, 160, 150, 1);
    MenuPaint::DrawTextId(0, 131, 160, 300, 1);
    MenuPaint::Frame(MenuPaint::SPRITE_BG, 4, 32, 185);
    MenuPaint::Frame(MenuPaint::SPRITE_BG, 4, 32, 335);
    // Each knob is drawn centred on its x.
    const int half = MenuPaint::FrameWidth(MenuPaint::SPRITE_BG, 2) / 2;
    MenuPaint::Frame(MenuPaint::SPRITE_BG, 2, m_nMusicX - half, 185);
    MenuPaint::Frame(MenuPaint::SPRITE_BG, 3, m_nSfxX - half, 335);
    CMenu::DrawItems();
}

CLanguageMenu::CLanguageMenu(CMenuFactory* factory)
    : CMenu(factory), m_pLanguageSprite(nullptr), m_bFirstChoice(0)
{
    m_nItemCount = 8;
    m_bShowNext = 0;
}

CLanguageMenu::~CLanguageMenu()
{
    MenuPaint::FreeObject(m_pLanguageSprite);
}

void CLanguageMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nItem = -1;
    // A negative stored language means none was ever chosen; then there is no Back, since there is
    // nothing to return to.
    m_bFirstChoice = m_pApp->m_nLanguage < 0 ? 1 : 0;
    if (!m_pLanguageSprite) m_pLanguageSprite = MenuPaint::LoadObject("Language.bsprite", "Language.tga");
    m_bShowBack = m_bFirstChoice ? 0 : 1;
    StartFadeIn();
}

void CLanguageMenu::OnExit()
{
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    MenuPaint::FreeObject(m_pLanguageSprite);
    m_bFirstChoice = 0;
}

void CLanguageMenu::GoNext()
{
    // Nothing happens until one of the eight items is picked; m_nItem is -1 from entry.
    if (m_nItem < 0 || m_nItem >= 8) return;
    CMenu::LoadLanguage(m_nItem);
    m_pApp->m_nLanguage = m_nItem;
    m_pApp->SaveGameSetting();
    // The first choice carries the app on to its trademark state instead of the options.
    if (m_bFirstChoice)
        m_pApp->SetState(CTessimApp::APPSTATE_TRADEMARK);
    else
        m_pFactory->DoChangeMenu(MenuOptions, 0);
}

void CLanguageMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuOptions, 0);
}

void CLanguageMenu::DrawItems()
{
    MenuPaint::Frame(MenuPaint::SPRITE_BG, m_bFirstChoice ? 0 : 1, 0, 0);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 28, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_MENU, 34, 17, 94);
    MenuPaint::PaintObjectFrame(m_pLanguageSprite, 0, 14, 58);
    if (m_pApp->m_nLanguage >= 0 && !m_bFirstChoice)
    {
        // The text sits at y 10 in Japanese and 12 otherwise.
        const bool jp = Root::Get() && Root::Get()->m_eLanguage == LANGUAGE_JP;
        MenuPaint::DrawTextId(2, 41, 8, jp ? 10 : 12, 6);
    }
    int lit = m_nHoverItem;
    // Hover wins; otherwise the picked item is lit, blinking for three frames out of six while its
    // click effect runs.
    if (lit < 0 && (m_nClickCounter < 0 || m_nClickCounter % 6 <= 2)) lit = m_nItem;
    if (lit >= 0 && lit < 8) MenuPaint::PaintObjectFrame(m_pLanguageSprite, kFrames[lit], 14, 58);
    CMenu::DrawItems();
}
