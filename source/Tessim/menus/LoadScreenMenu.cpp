/*
 * Frees the menu resources on entry, then calls the app's LoadInGameSprite once in OnEnter and
 * again on each Update until it returns 1, which sets m_bLoaded. Until then DrawItems plays the
 * loading animation under a word followed by zero to three dots taken from the app's load step.
 * After that a prompt blinks (drawn on 22 of every 30 paints), and a released touch plays the
 * confirm sound and calls GoNext. A random hint is drawn throughout with its font 0 line spacing
 * squeezed to fit, and OnExit frees the animation and restores the spacing saved in OnEnter.
 */
#include "menus/LoadScreenMenu.h"
#include "Common/GameMath.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Common/UString.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"

// Where frame 52 is drawn beside hint 224, indexed by the language after it is clamped to 0..7.
const CLoadScreenMenu::Pos CLoadScreenMenu::IconPos[8] = {{136, 159}, {264, 160}, {207, 160}, {32, 180},
                                                          {90, 160},  {192, 125}, {178, 153}, {122, 150}};

namespace
{
const int kSfxMenuConfirm = 16;

void StopMusic()
{
    if (ITessimSoundManagerInterface* s = GetMenuHost().GetSoundManager()) s->StopMusic();
}
} // namespace

CLoadScreenMenu::CLoadScreenMenu(CMenuFactory* factory)
    : CMenu(factory), m_bLoaded(0), m_nHintText(224), m_nSavedLineSpacing(0), m_pLoadingAnim(nullptr),
      m_bSkipTurnSelect(0)
{
    m_bShowBack = 0;
    m_bShowNext = 0;
}

CLoadScreenMenu::~CLoadScreenMenu()
{
    MenuPaint::FreeObject(m_pLoadingAnim);
}

void CLoadScreenMenu::OnEnter()
{
    ++m_nEnterCount;
    // Picks the hint text id with Math::Rand(224, 230, 0); id 224 is the one that also gets the
    // language icon in DrawItems.
    m_nHintText = Math::Rand(224, 230, 0);
    m_bLoaded = 0;
    m_pApp->ReleaseMenuResource();
    StopMusic();
    if (!m_pLoadingAnim)
    {
        // Built only when null, so an entry after OnExit (which frees it) builds it again; both
        // tracks 0 and 1 are started.
        m_pLoadingAnim = MenuPaint::LoadObject("loading.bsprite", "loading.tga");
        MenuPaint::StartAnim(m_pLoadingAnim, 0, -1);
        MenuPaint::StartAnim(m_pLoadingAnim, 1, -1);
    }
    // Saved so that OnExit can undo the spacing that DrawItems changes for font 0.
    m_nSavedLineSpacing = MenuPaint::GetLineSpacing(0);
    // One load step right away; a result of 1 means loading is done, and any other value leaves
    // Update to keep stepping.
    if (m_pApp->LoadInGameSprite() == 1) m_bLoaded = 1;
    StopMusic();
    StartFadeIn();
}

void CLoadScreenMenu::OnExit()
{
    // Without a matching entry nothing is freed or restored, so the spacing is never restored from
    // a stale saved value.
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    MenuPaint::FreeObject(m_pLoadingAnim);
    MenuPaint::SetLineSpacing(0, m_nSavedLineSpacing);
}

void CLoadScreenMenu::Update()
{
    CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
    if (!m_bLoaded)
    {
        if (m_pApp->LoadInGameSprite() == 1) m_bLoaded = 1;
    }
    else if (pad && pad->IsUp(0))
    {
        // Touches count only once loading has finished; on the update where the last step
        // succeeds, the else branch is skipped, so that same frame cannot start the match.
        if (ITessimSoundManagerInterface* s = GetMenuHost().GetSoundManager())
            s->PlaySoundEffect(kSfxMenuConfirm, 1.0f, false);
        GoNext();
    }
    CMenu::Update();
}

void CLoadScreenMenu::GoNext()
{
    switch (m_pApp->m_nPlayType)
    {
    case PLAYTYPE_CAREER:
        // With m_bSkipTurnSelect set, the career goes straight to the match instead of the
        // turn-select menu.
        if (!m_bSkipTurnSelect)
            m_pFactory->DoChangeMenu(MenuTurnSelect, 0);
        else
            m_pApp->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        break;
    case PLAYTYPE_QUICK:
    case PLAYTYPE_TUTORIAL:
        m_pApp->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
        break;
    // Any other play type does nothing, so the tap is ignored and the screen stays.
    default:
        break;
    }
}

void CLoadScreenMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, 3, 70, 14);
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, 1, 17, 109);
}

void CLoadScreenMenu::DrawItems()
{
    if (!m_bLoaded)
    {
        MenuPaint::AdvanceObject(m_pLoadingAnim, GetMenuHost().GetTimeDiff());
        MenuPaint::DrawObjectAnim(m_pLoadingAnim, 0, 125, 360);
        const unsigned short* word = MenuPaint::Text(112);
        if (word)
        {
            // The dots grow to the right of a centred word.
            unsigned short dots[4] = {0, 0, 0, 0};
            // The double modulo keeps n in 0..3 even for a negative step: -1 gives ((-1 % 4) + 4)
            // % 4 = 3 dots, and a step of 6 gives 2.
            const int n = ((m_pApp->m_nInGameLoadStep % 4) + 4) % 4;
            for (int i = 0; i < n; ++i)
                dots[i] = '.';
            unsigned short line[160];
            const unsigned short fmt[] = {'%', 's', '%', 's', 0};
            // line holds 160 units; a word shorter than 150 leaves room for three dots and the
            // terminator.
            if (_strlen(word) < 150)
            {
                _sprintf(line, fmt, word, dots);
                // x is 160 minus half the word's width, so the word alone is centred and the dots
                // grow to the right without moving it.
                MenuPaint::DrawText(0, line, 160 - MenuPaint::TextWidth(0, word) / 2, 445, 4);
            }
        }
    }
    else if (m_nPaintCount % 30 < 22)
        MenuPaint::DrawPage(1, MenuPaint::Text(383), 310, 160, 418, 3);

    const unsigned short* hint = MenuPaint::Text(m_nHintText);
    if (hint)
    {
        int height = 0;
        const int lines = MenuPaint::PageLines(0, hint, 260, &height);
        // The spacing is what is left of 200 pixels per line after the font height: 4 lines of
        // height 18 give 200/4 - 18 = 32, which is capped to 5 at y 120. A result of 5 or less, or
        // no lines, uses that smaller spacing at y 110.
        const int s = lines > 0 ? 200 / lines - MenuPaint::FontHeight(0) : 5;
        if (s > 5)
        {
            MenuPaint::SetLineSpacing(0, 5);
            MenuPaint::DrawPageLines(0, hint, 260, 30, 120, 4, 0, -1);
        }
        else
        {
            MenuPaint::SetLineSpacing(0, s);
            MenuPaint::DrawPageLines(0, hint, 260, 30, 110, 4, 0, -1);
        }
    }
    if (m_nHintText == 224)
    {
        int language = Root::Get() ? static_cast<int>(Root::Get()->m_eLanguage) : 0;
        // Out-of-range languages fall back to index 0, so IconPos is never read past its eight
        // entries.
        if (language < 0 || language > 7) language = 0;
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 52, IconPos[language].x, IconPos[language].y);
    }
    CMenu::DrawItems();
}
