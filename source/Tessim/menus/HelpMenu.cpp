/*
 * Cuts six help texts into pages that fit the panel and lays them 320 pixels apart on a strip
 * whose offset follows a horizontal drag. On release it finds the nearest page's rest offset and
 * eases there by halving m_nSnap each frame, with a sound when the settled page changes. The strip
 * wraps so the last page leads to the first. Pages are built on enter and freed on exit and in the
 * destructor. The credits menu copies the credits text with the version spliced in and measures
 * five blocks. It drifts them upward after a pause, takes drags and flings, and swaps the font's
 * character spacing per language until exit.
 */
#include "menus/HelpMenu.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "Common/UString.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

#include <cmath>

const int CHelpMenu::kPageDesc[6] = {137, 139, 220, 221, 222, 223};
const int CHelpMenu::kPageTitle[6] = {136, 138, 140, 140, 140, 140};
const int CHelpMenu::kPageWidth = 252;
const float CHelpMenu::kPageHeight = 304.0f;
// Character spacing per language, indexed by the root's language clamped to 0..7.
const int CAboutMenu::CHAR_SPACE[8] = {-1, -1, -1, -1, -1, -1, 0, -1};
// Text ids of the five credit blocks and the gap below each. Block 0 is read from the m_Credits
// copy instead.
const int CAboutMenu::kBlockText[BLOCK_NUM] = {134, 133, 135, 132, 77};
const int CAboutMenu::kBlockGap[BLOCK_NUM] = {20, 30, 30, 40, 0};

using MenuCommon::Pad;

namespace
{
const int kSfxMenuConfirm = 16;
} // namespace

CHelpMenu::CHelpMenu(CMenuFactory* factory)
    : CMenu(factory), m_nDragX(0), m_nScroll(0), m_nSnap(0), m_nPrevPage(0), m_nPage(0), m_nRestScroll(0)
{
    m_bShowBack = 1;
    m_bShowNext = 0;
    m_bAltBackground = 1;
}

CHelpMenu::~CHelpMenu()
{
    FreePages();
}

void CHelpMenu::FreePages()
{
    // m_Pages owns its pages; clear leaves it empty, so BuildPages, OnExit and the destructor can
    // each call this without deleting a page twice.
    for (Page* p : m_Pages)
        delete p;
    m_Pages.clear();
}

void CHelpMenu::BuildPages()
{
    FreePages();
    const int lineHeight = MenuPaint::FontHeight(0) + MenuPaint::GetLineSpacing(0);
    // Whole lines per page from the 304-pixel height; a line height of 19 gives 16. A zero line
    // height gives 0.
    const int perPage = lineHeight > 0 ? static_cast<int>(kPageHeight / lineHeight) : 0;
    for (int i = 0; i < 6; ++i)
    {
        int height = 0;
        const int lines = MenuPaint::PageLines(0, MenuPaint::Text(kPageDesc[i]), kPageWidth, &height);
        // Pages are counted from the measured pixel height, rounded up: a height of 500 gives 2
        // pages covering lines [0,16) and [16,lines). Text measured at height 0 adds no page.
        const int pages = static_cast<int>(std::ceil(height / kPageHeight));
        for (int j = 0; j < pages; ++j)
        {
            const int end = (j + 1) * perPage < lines ? (j + 1) * perPage : lines;
            m_Pages.push_back(new Page{kPageTitle[i], kPageDesc[i], j * perPage, end});
        }
    }
    // A rebuilt set starts at rest on the first page.
    m_nScroll = m_nSnap = m_nPage = m_nPrevPage = m_nRestScroll = 0;
}

void CHelpMenu::OnEnter()
{
    ++m_nEnterCount;
    BuildPages();
    StartFadeIn();
}

void CHelpMenu::OnExit()
{
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    FreePages();
}

// Page j rests at scroll -320j. (159 - scroll) / 320 picks the page whose rest lies within 160
// pixels: scroll -500 gives 2. A scroll of 160 or more means dragged right past the first page,
// which shows the last page. k past the end wraps back to page 0.
int CHelpMenu::PageOfScroll(int scroll) const
{
    const int n = PageCount();
    if (n == 0) return 0;
    if (scroll >= 160) return n - 1;
    const int k = (159 - scroll) / 320;
    return k >= n ? 0 : k;
}

void CHelpMenu::Update()
{
    CTouchpad* pad = Pad();
    const int n = PageCount();
    if (pad && n > 0)
    {
        const SquerePos p = pad->GetPosition(0);
        const bool inArea = 0 < p.x && p.x < 320 && 106 < p.y && p.y < 410;
        if (pad->IsUp(0))
        {
            // On release a strip that left its range is shifted by the full length n * 320. With 3
            // pages, a scroll of -850 becomes 110 and settles on page 0. A scroll of 200 becomes
            // -760 and settles on page 2.
            const int total = n * 320;
            if (m_nScroll + total >= 0 && m_nScroll + total <= 159)
                m_nScroll += total;
            else if (m_nScroll > 160)
                m_nScroll -= total;
            const int k = (159 - m_nScroll) / 320;
            int rest, page;
            if (m_nScroll > 159)
            {
                rest = -(total - 320);
                page = n - 1;
            }
            else if (k >= n)
            {
                rest = 0;
                page = 0;
            }
            else
            {
                rest = -320 * k;
                page = k;
            }
            m_nRestScroll = rest;
            // m_nSnap is the distance still to ease; within 7 pixels the strip lands on the page
            // at once.
            m_nSnap = m_nScroll - rest;
            if (m_nSnap >= -7 && m_nSnap <= 7)
            {
                m_nScroll = rest;
                m_nSnap = 0;
            }
            m_nPage = page;
        }
        else if (pad->IsTouched(0) && !pad->IsClicked(0))
        {
            // A held finger inside the area moves the strip by its horizontal travel since the
            // last frame.
            if (inArea)
            {
                m_nScroll += p.x - m_nDragX;
                m_nDragX = p.x;
            }
        }
        else if (pad->IsClicked(0))
        {
            if (inArea)
            {
                m_nDragX = p.x;
                // The page at the press is remembered so the sound below plays only when a swipe
                // ends on a different page.
                m_nPage = m_nPrevPage = PageOfScroll(m_nScroll);
            }
        }
        else
        {
            if (m_nSnap != 0)
            {
                // From a distance of 100 the steps are 50, 25, 12, 6, 3 and 1, which cover 97
                // pixels before the snap reaches 0.
                m_nSnap /= 2;
                m_nScroll -= m_nSnap;
                // The halving leaves a few pixels; the last step lands on the page.
                if (m_nSnap == 0) m_nScroll = m_nRestScroll;
            }
            // Plays once the strip has settled on a page other than the one it was on at the
            // press.
            if (m_nSnap == 0 && PageOfScroll(m_nScroll) != m_nPrevPage)
            {
                if (ITessimSoundManagerInterface* s = GetMenuHost().GetSoundManager())
                    s->PlaySoundEffect(kSfxMenuConfirm, 1.0f, false);
                m_nPrevPage = PageOfScroll(m_nScroll);
            }
        }
    }
    CMenu::Update();
}

void CHelpMenu::GoBack()
{
    // Only a multi-player match that opened help from the pause menu returns there, because that
    // row sets m_bTutorialFromGame.
    if (m_pApp->m_nPlayType == PLAYTYPE_MULTI && m_pApp->m_bTutorialFromGame)
        m_pFactory->DoChangeMenu(MenuInGameMenu, 0);
    else
        m_pFactory->DoChangeMenu(MenuInsTutor, 0);
}

void CHelpMenu::DrawBG()
{
    CMenu::DrawBG();
    if (MenuCommon::IsMenuState())
    {
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 19, 10, 36);
        MenuPaint::Frame(MenuPaint::SPRITE_MENU, 0, 250, 10);
    }
    else
    {
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 11, 10, 36);
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 2, 250, 10);
    }
}

void CHelpMenu::DrawTitle()
{
    const int n = PageCount();
    const unsigned short* counterFmt = MenuPaint::Text(399);
    const unsigned short* titleFmt = MenuPaint::Text(400);
    const unsigned short* help = MenuPaint::Text(194);
    // Each format text must exist and be under 64 units before it is formatted into the fixed
    // buffers; otherwise the counter title is skipped.
    if (counterFmt && titleFmt && help && _strlen(counterFmt) < 64 && _strlen(titleFmt) < 64 &&
        _strlen(help) < 64)
    {
        unsigned short counter[96];
        unsigned short title[256];
        // The counter gets the page as 1-based and the page count.
        _sprintf(counter, counterFmt, m_nPage + 1, n);
        _sprintf(title, titleFmt, help, counter);
        MenuPaint::DrawText(2, title, 8, 12, 6);
    }
    if (m_nPage >= 0 && m_nPage < n) MenuPaint::DrawTextId(2, m_Pages[m_nPage]->m_nTitle, 160, 59, 3);
}

void CHelpMenu::DrawPage(int page, int x)
{
    // x is the strip position of the page's right edge; the panel is drawn 303 pixels to its left.
    const Page* p = m_Pages[page];
    if (MenuCommon::IsMenuState())
        MenuPaint::Frame(MenuPaint::SPRITE_MULTI, 45, x - 320 + 17, 94);
    else
        MenuPaint::Frame(MenuPaint::SPRITE_GAME, 0, x - 320 + 17, 94);
    // A page with an empty line range draws only its panel.
    if (p->m_nEndLine > p->m_nFirstLine)
        MenuPaint::DrawPageLines(0, MenuPaint::Text(p->m_nBody), kPageWidth, x - 320 + 32, 106, 4,
                                 p->m_nFirstLine, p->m_nEndLine);
}

void CHelpMenu::DrawItems()
{
    const int n = PageCount();
    if (n > 0)
    {
        // The current page is drawn at x = e + 320, so its panel left is scroll + 320·page + 17,
        // which is 17 at rest. Its neighbours at -303 and 337 come into view only during a drag.
        const int e = m_nScroll + m_nPage * 320;
        DrawPage((m_nPage + n - 1) % n, e);
        DrawPage(m_nPage % n, e + 320);
        DrawPage((m_nPage + 1) % n, e + 640);
    }
    // The hint arrows are animated by the frame time.
    MenuPaint::AdvanceAnim(MenuPaint::SPRITE_HINT, GetMenuHost().GetTimeDiff());
    MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 1, 307, 232);
    MenuPaint::DrawAnim(MenuPaint::SPRITE_HINT, 0, 15, 232);
    CMenu::DrawItems();
}

CAboutMenu::CAboutMenu(CMenuFactory* factory)
    : CMenu(factory), m_nTextY(90), m_bStartPause(1), m_fSpeed(-1.0f), m_nStartPauseTime(0),
      m_nSavedCharSpacing(0), m_nBlockHeight{}, m_bDragging(0)
{
    m_bShowBack = 1;
    m_bShowNext = 0;
}

const unsigned short* CAboutMenu::BlockText(int block) const
{
    // Block 0 comes from the spliced copy and is null when the credits text was missing.
    if (block == 0) return m_Credits.empty() ? nullptr : m_Credits.data();
    return MenuPaint::Text(kBlockText[block]);
}

void CAboutMenu::OnEnter()
{
    ++m_nEnterCount;
    m_nTextY = 90;
    m_bStartPause = 1;
    m_nStartPauseTime = 0;
    m_bDragging = 0;
    m_fSpeed = -1.0f;
    // The version takes the place of the last five units of the credits text, in a copy: the loaded table
    // stays as it is.
    m_Credits.clear();
    // The last five units of the credits are replaced by at most five version characters. A
    // 40-unit text keeps 35 units plus the version and a terminator. A shorter version still
    // removes five units, and a text under five units becomes the version alone.
    if (const unsigned short* credits = MenuPaint::Text(kBlockText[0]))
    {
        const int len = _strlen(credits);
        m_Credits.assign(credits, credits + len);
        const char* version = m_pApp->m_szVersion;
        int vlen = 0;
        while (vlen < 5 && version[vlen])
            ++vlen;
        const int at = len >= 5 ? len - 5 : 0;
        m_Credits.resize(at);
        for (int i = 0; i < vlen; ++i)
            m_Credits.push_back(static_cast<unsigned char>(version[i]));
        m_Credits.push_back(0);
    }
    for (int b = 0; b < BLOCK_NUM; ++b)
    {
        int height = 0;
        // Each block is measured at width 243 so DrawItems can stack the blocks without measuring
        // again.
        MenuPaint::PageLines(0, BlockText(b), 243, &height);
        m_nBlockHeight[b] = height;
    }
    StartFadeIn();
    // The spacing in force is kept so OnExit can restore it.
    m_nSavedCharSpacing = MenuPaint::GetCharSpacing(0);
    int language = Root::Get() ? static_cast<int>(Root::Get()->m_eLanguage) : 0;
    if (language < 0 || language > 7) language = 0;
    MenuPaint::SetCharSpacing(0, CHAR_SPACE[language]);
}

void CAboutMenu::OnExit()
{
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    MenuPaint::SetCharSpacing(0, m_nSavedCharSpacing);
}

void CAboutMenu::Update()
{
    CTouchpad* pad = Pad();
    const int dt = GetMenuHost().GetTimeDiff();
    bool downInside = false;
    // A touch in the text area sets the speed to dy * 20 / dt, pixels per 20 ms, outside the start
    // pause. The first frame of a touch moves nothing because m_bDragging is set only afterwards.
    if (pad && pad->IsTouched(0))
    {
        const SquerePos p = pad->GetPosition(0);
        if (33 < p.x && p.x < 286 && 51 < p.y && p.y < 413)
        {
            downInside = true;
            const int dy = pad->ScreenOffsetY(0);
            if (!m_bStartPause && dt > 0) m_fSpeed = static_cast<float>(dy * 20) / dt;
            if (m_bDragging) m_nTextY += dy;
            m_bDragging = 1;
        }
    }
    else
        m_bDragging = 0;
    if (m_bStartPause)
    {
        // The text waits 1.5 s before it starts drifting.
        m_nStartPauseTime += dt;
        if (m_nStartPauseTime > 1500) m_bStartPause = 0;
    }
    else
    {
        // Without a finger the text moves by speed · dt / 20. The default -1 means upward at 1
        // pixel per 20 ms.
        if (!downInside) m_nTextY += static_cast<int>(dt * m_fSpeed / 20);
        // A fast upward fling decays by 0.75 each frame until it is no faster than -1. Any other
        // speed, a downward fling included, returns to -1 at once.
        m_fSpeed = m_fSpeed < -1.0f ? 0.75f * m_fSpeed : -1.0f;
    }
    CMenu::Update();
}

void CAboutMenu::GoBack()
{
    m_pFactory->DoChangeMenu(MenuInfo, 0);
}

void CAboutMenu::DrawBG()
{
    CMenu::DrawBG();
    if (m_pApp->m_bMenuResLoaded) MenuPaint::Frame(MenuPaint::SPRITE_SETTING, 0, 10, 45);
}

void CAboutMenu::DrawTitle()
{
    MenuCommon::DrawTitleText(47);
}

void CAboutMenu::DrawItems()
{
    int clip[4];
    MenuPaint::GetClip(clip);
    MenuPaint::SetClip(33, 51, 253, 362);
    int y = m_nTextY;
    for (int b = 0; b < BLOCK_NUM; ++b)
    {
        // Blocks wholly above the clip top at 51 are skipped; y still advances by each block's
        // height and gap.
        if (y + m_nBlockHeight[b] >= 51) MenuPaint::DrawPage(0, BlockText(b), 243, 160, y, 1);
        y += m_nBlockHeight[b] + kBlockGap[b];
    }
    MenuPaint::SetClip(clip[0], clip[1], clip[2], clip[3]);
    // y - m_nTextY is the total height T, so the limit is 70 - T. Once the text has scrolled past
    // y 70 it restarts at 413, and a drag below 480 puts its bottom at 70. With T = 1000 the jump
    // comes below -930.
    const int limit = m_nTextY - y + 70;
    if (m_nTextY < limit)
        m_nTextY = 413;
    else if (m_nTextY > 480)
        m_nTextY = limit;
    CMenu::DrawItems();
}
