/*
 * Shows a colour roulette. While m_bChosen is 0, Update steps m_nTurn through 0 to 3 about every
 * 150 ms and repeats a sound, and DrawItems draws the block from m_pBlockFrames. The first touch
 * release fixes m_nTurn, loads the chosen colour's animation and starts music. DisplayAnimation
 * then plays it until it reports its end, or until Update's timeout, and either one sets
 * m_bAnimEnded. A further release calls GoNext, which stores the colour and the current cup and
 * round settings, saves, and starts a single game. The m_eGameMode read on entry picks one of
 * three layouts: mode 1 plays two animations, mode 2 uses colours 4 and 5 and the second frame
 * table, and other modes use one animation per colour.
 */
#include "menus/TurnSelectMenu.h"
#include "CareerMode.h"
#include "Common/AnimObject2D.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "MenuHost.h"
#include "MenuPaint.h"
#include "Sounds/ITessimSoundManagerInterface.h"
#include "TessimApp.h"
#include "menus/MenuCommon.h"

#include <cstdio>

// Base names indexed by colour 0 to 5; LoadAnimation adds ".bsprite" and ".tga".
const char* const CTurnSelectMenu::m_szSpriteFiles[6] = {"choose_color_b", "choose_color_y",
                                                         "choose_color_r", "choose_color_g",
                                                         "choose_color_p", "choose_color_o"};
// Read in pairs per block position k: element 2k is the unlit frame and 2k+1 the lit one.
const int CTurnSelectMenu::kVoskForC4C2CT[8] = {6, 7, 10, 11, 8, 9, 4, 5};
// The table used in mode 2.
const int CTurnSelectMenu::kVoskForBivo[8] = {0, 1, 2, 3, 0, 1, 2, 3};

using MenuCommon::Sound;

namespace
{
const int kSfxRandomColor = 26;
const int kSfxColorChosen = 6;
const int kSfxMenuConfirm = 16;
const int kMarkerFrame = 1547;

// Plays at full volume without looping, and does nothing when there is no sound manager.
void Sfx(int id)
{
    if (ITessimSoundManagerInterface* s = Sound()) s->PlaySoundEffect(id, 1.0f, false);
}
// False when there is no Root or touchpad, so no choice can be made without one.
bool Released()
{
    CTouchpad* pad = Root::Get() ? Root::Get()->m_pTouchpad : nullptr;
    return pad && pad->IsUp(0);
}
void Marker(int colour, int x, int y)
{
    // Colours outside 0 to 5 draw nothing. Sprite set 3 + colour is used, so colour 2 draws from
    // set 5.
    if (colour >= 0 && colour < 6) MenuPaint::Frame(3 + colour, kMarkerFrame, x, y);
}
} // namespace

// m_pBlockFrames stays null until OnEnter, so the drawing code depends on OnEnter having run
// first.
CTurnSelectMenu::CTurnSelectMenu(CMenuFactory* factory)
    : CMenu(factory), m_nTurn(0), m_nTimer(0), m_bChosen(0), m_bAnimEnded(0), m_pAnim(nullptr),
      m_pAnim2(nullptr), m_pBlockFrames(nullptr), m_eGameMode(0), m_nSoundTimer(0)
{
    m_bShowNext = 0;
    m_bShowBack = 0;
    m_bAltBackground = 1;
}

CTurnSelectMenu::~CTurnSelectMenu()
{
    MenuPaint::FreeObject(m_pAnim);
    MenuPaint::FreeObject(m_pAnim2);
}

void CTurnSelectMenu::LoadAnimation(AnimObject2D*& slot, int colour)
{
    // The slot's old object is freed first, so reloading the same slot does not keep two. An
    // out-of-range colour returns after the free without loading anything.
    MenuPaint::FreeObject(slot);
    if (colour < 0 || colour > 5) return;
    char sprite[32];
    char texture[32];
    // The longest name, 14 characters plus ".bsprite", is 22 characters, well within the 32-byte
    // buffers.
    std::snprintf(sprite, sizeof(sprite), "%s.bsprite", m_szSpriteFiles[colour]);
    std::snprintf(texture, sizeof(texture), "%s.tga", m_szSpriteFiles[colour]);
    slot = MenuPaint::LoadObject(sprite, texture);
}

void CTurnSelectMenu::OnEnter()
{
    ++m_nEnterCount;
    m_bChosen = 0;
    m_nTimer = 0;
    m_nTurn = 0;
    m_bAnimEnded = 0;
    // Read once per entry; a later change is only seen on the next OnEnter.
    m_eGameMode = m_pApp->m_ModeSetting[PLAYTYPE_CAREER].m_eGameMode;
    m_pBlockFrames = m_eGameMode == 2 ? kVoskForBivo : kVoskForC4C2CT;
    // Mode 2 starts from colour 4's sprite and the other modes from colour 0's, which later colour
    // choices may replace.
    LoadAnimation(m_pAnim, m_eGameMode == 2 ? 4 : 0);
    Sfx(kSfxRandomColor);
    m_nSoundTimer = 0;
}

void CTurnSelectMenu::OnExit()
{
    if (m_nEnterCount <= 0) return;
    --m_nEnterCount;
    MenuPaint::FreeObject(m_pAnim);
    MenuPaint::FreeObject(m_pAnim2);
    if (ITessimSoundManagerInterface* s = Sound()) s->StopMusic();
}

void CTurnSelectMenu::Update()
{
    CMenu::Update();
    const int dt = GetMenuHost().GetTimeDiff();
    if (!m_bChosen)
    {
        // A single release fixes whatever m_nTurn shows at that moment.
        m_bChosen = Released() ? 1 : 0;
        if (!m_bChosen)
        {
            // m_nTimer grows by dt at the end of each Update. Once it passes 150 it restarts and
            // the turn advances, wrapping from 3 back to 0.
            if (m_nTimer > 150)
            {
                m_nTimer = 0;
                m_nTurn = (m_nTurn + 1) % 4;
            }
            // The roulette sound repeats once more than 1709 ms have built up; this timer only
            // runs before the choice.
            if (m_nSoundTimer > 1709)
            {
                Sfx(kSfxRandomColor);
                m_nSoundTimer = 0;
            }
            else
                m_nSoundTimer += dt;
        }
        else
        {
            ITessimSoundManagerInterface* s = Sound();
            if (s) s->StopEffect(kSfxRandomColor);
            Sfx(kSfxColorChosen);
            // In mode 1, an odd turn loads colours 1 and 3 into the two slots. An even turn keeps
            // m_pAnim from OnEnter (colour 0) and loads colour 2 into m_pAnim2.
            if (m_eGameMode == 1)
            {
                if (m_nTurn % 2 == 1)
                {
                    LoadAnimation(m_pAnim, 1);
                    LoadAnimation(m_pAnim2, 3);
                }
                else
                    LoadAnimation(m_pAnim2, 2);
                // Folds the turn into 0 or 1, so 2 becomes 0 and 3 becomes 1. The markers and
                // GoNext then work from that folded value.
                if (m_nTurn > 1) m_nTurn -= 2;
                for (AnimObject2D* o : {m_pAnim, m_pAnim2})
                    if (o)
                    {
                        o->SetAnimation(1, 1);
                        o->GetRenderFX()->SetScale(0.9f, 0.9f);
                    }
                if (s) s->PlayBackgroundMusic(10, false);
            }
            else if (m_eGameMode == 2)
            {
                // In mode 2, an odd turn switches to colour 5; an even turn keeps colour 4 from
                // OnEnter.
                if (m_nTurn % 2 == 1) LoadAnimation(m_pAnim, 5);
                MenuPaint::StartAnim(m_pAnim, 0, 1);
                if (s) s->PlayBackgroundMusic(13, false);
            }
            else
            {
                // Turn 0 reuses the colour-0 animation loaded in OnEnter.
                if (m_nTurn != 0) LoadAnimation(m_pAnim, m_nTurn);
                MenuPaint::StartAnim(m_pAnim, 0, 1);
                if (s) s->PlayBackgroundMusic(m_eGameMode == 3 ? 12 : 11, false);
            }
            // Both are reset so that the wait for the animation, and its timeout, count from the
            // moment of choice.
            m_bAnimEnded = 0;
            m_nTimer = 0;
        }
    }
    else if (m_bAnimEnded)
    {
        // The release that ends the screen must come after the animation is over; earlier releases
        // are ignored.
        if (Released()) GoNext();
    }
    else if (!m_pAnim || !m_pAnim->IsLoaded() || m_nTimer > kAnimTimeoutMs)
    {
        // A sprite that failed to load never ends its animation: move on instead of waiting for ever.
        m_bAnimEnded = 1;
        // The timer restarts, so the count runs again from zero in the ended state.
        m_nTimer = 0;
    }
    // Added after the branches, so a timer reset earlier in this call still gets this frame's dt.
    m_nTimer += dt;
}

void CTurnSelectMenu::GoNext()
{
    ModeSetting& s = m_pApp->m_ModeSetting[PLAYTYPE_CAREER];
    CCareerMode* career = m_pApp->m_pCareer;
    // Mode 2 stores colour 4 or 5 from the turn's parity, so turn 3 gives 5. The other modes store
    // the turn itself, which mode 1 has already folded to 0 or 1.
    s.m_eColor = m_eGameMode == 2 ? (m_nTurn % 2) + 4 : m_nTurn;
    if (career)
    {
        // A cup or round index out of range falls back to 0, so the indexing into m_cups and
        // m_rounds stays in bounds.
        const int cup = career->m_nCurCup >= 0 && career->m_nCurCup < CUP_NUM ? career->m_nCurCup : 0;
        const int round =
            career->m_nCurRound >= 0 && career->m_nCurRound < CCupParam::kRoundNum ? career->m_nCurRound : 0;
        s.m_eGameLevel = career->m_cups[cup].m_eLevel;
        // This replaces the mode this menu read, so the next OnEnter sees the round's mode.
        s.m_eGameMode = career->m_cups[cup].m_rounds[round].m_eGameMode;
        s.m_ePieceTimer = career->m_cups[cup].m_rounds[round].m_ePieceTimer;
    }
    m_pApp->SaveGameSetting();
    m_pApp->SetState(CTessimApp::APPSTATE_SINGLE_GAME);
    Sfx(kSfxMenuConfirm);
}

void CTurnSelectMenu::DrawBG()
{
    CMenu::DrawBG();
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, 4, 230, 2);
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, 11, 10, 93);
    MenuPaint::Frame(MenuPaint::SPRITE_GAME, 1, 17, 210);
}

void CTurnSelectMenu::DrawTitle()
{
    MenuPaint::DrawTextId(2, 99, 160, 114, 3);
}

void CTurnSelectMenu::DrawRotatingBlock()
{
    MenuPaint::PaintObjectFrame(m_pAnim, 12, 88, 230);
    // In modes 1 and 2, opposite positions light together: turn 1 lights positions 1 and 3.
    const bool pairs = m_eGameMode == 1 || m_eGameMode == 2;
    if (pairs) MenuPaint::PaintObjectFrame(m_pAnim, 0, 88, 230);
    for (int k = 0; k < 4; ++k)
    {
        const bool lit = k == m_nTurn || (pairs && k == (m_nTurn + 2) % 4);
        // Position k picks its frame by lit state. With the first table, lit position 2 reads
        // element 5, which is 9.
        MenuPaint::PaintObjectFrame(m_pAnim, m_pBlockFrames[2 * k + (lit ? 1 : 0)], 88, 230);
    }
}

void CTurnSelectMenu::DrawChooseHint()
{
    // The hint shows for paint counts whose remainder mod 30 is 0 to 21, that is 22 of every 30,
    // then hides for 8.
    if (m_nPaintCount % 30 <= 21)
        MenuPaint::DrawPage(0, MenuPaint::Text(m_eGameMode == 1 ? 271 : 69), 270, 160, 177, 3);
}

// Advances the animation by this frame's time step and sets m_bAnimEnded when MenuPaint reports
// the end. It runs from DrawItems, so the animation only moves while the menu is being drawn.
void CTurnSelectMenu::DisplayAnimation()
{
    const int dt = GetMenuHost().GetTimeDiff();
    if (m_eGameMode == 1)
    {
        for (AnimObject2D* o : {m_pAnim, m_pAnim2})
            if (o && o->IsLoaded()) o->Update(static_cast<float>(dt), 1);
        MenuPaint::PaintObjectFrame(m_pAnim, 12, 88, 230);
        MenuPaint::DrawObjectAnim(m_pAnim, 1, 88, 229);
        MenuPaint::DrawObjectAnim(m_pAnim2, 1, 88, 229);
        if (MenuPaint::ObjectAnimEnded(m_pAnim, 1))
        {
            m_bAnimEnded = 1;
            m_nTimer = 0;
        }
    }
    else
    {
        if (m_pAnim && m_pAnim->IsLoaded()) m_pAnim->Update(static_cast<float>(dt), 0);
        MenuPaint::DrawObjectAnim(m_pAnim, 0, 88, 229);
        if (MenuPaint::ObjectAnimEnded(m_pAnim, 0))
        {
            m_bAnimEnded = 1;
            m_nTimer = 0;
        }
    }
}

void CTurnSelectMenu::DrawChoosenBlock()
{
    // Holds the final picture after the animation: the same two-layer mode-1 draw, or frame 13 for
    // the other modes.
    if (m_eGameMode == 1)
    {
        MenuPaint::PaintObjectFrame(m_pAnim, 12, 88, 230);
        MenuPaint::DrawObjectAnim(m_pAnim, 1, 88, 229);
        MenuPaint::DrawObjectAnim(m_pAnim2, 1, 88, 229);
    }
    else
        MenuPaint::PaintObjectFrame(m_pAnim, 13, 88, 229);
}

void CTurnSelectMenu::DrawItems()
{
    const int text = m_eGameMode == 1 ? 272 : 199;
    if (!m_bChosen)
    {
        DrawRotatingBlock();
        DrawChooseHint();
        return;
    }
    if (!m_bAnimEnded)
    {
        MenuPaint::DrawTextId(0, text, 160, 177, 3);
        DisplayAnimation();
    }
    else
    {
        DrawChoosenBlock();
        MenuPaint::DrawTextId(0, text, 160, 177, 3);
        if (m_nPaintCount % 30 <= 21) MenuPaint::DrawPage(1, MenuPaint::Text(383), 310, 160, 416, 3);
    }
    // With cell marks on, markers are drawn at both sides. In mode 1 each side shows the turn and
    // its partner (turn + 2) % 4, so turn 1 shows colours 1 and 3.
    if (m_pApp->m_bCellMarks)
    {
        if (m_eGameMode == 1)
        {
            Marker((m_nTurn + 2) % 4, 280, 227);
            Marker(m_nTurn, 260, 227);
            Marker(m_nTurn, 30, 227);
            Marker((m_nTurn + 2) % 4, 50, 227);
        }
        else if (m_eGameMode == 2)
        {
            // Colour 4 or 5, matching what GoNext stores for mode 2.
            Marker(4 + m_nTurn % 2, 270, 227);
            Marker(4 + m_nTurn % 2, 40, 227);
        }
        else
        {
            Marker(m_nTurn, 270, 227);
            Marker(m_nTurn, 40, 227);
        }
    }
}
