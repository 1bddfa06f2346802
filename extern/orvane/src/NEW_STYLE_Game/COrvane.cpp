/*
 * Runs the overlay host. The constructor sets up process-wide state and registers screen makers.
 * The first Update builds the display, graphics, image cache, packs, fonts, sprite sheets and
 * strings, then pushes the first screen. Each later Update feeds the touch in, deletes screens
 * popped since the last frame, stacks a waiting invitation or disconnect screen, animates the top
 * screen, hands it the event and paints it. A pop only moves the index, so a screen can pop itself
 * and keep running until the next Update frees it.
 */
#include "NEW_STYLE_Game/COrvane.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "NEW_STYLE_Game/OrvaneState.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "NEW_STYLE_Game/OrvaneStateFriends.h"
#include "NEW_STYLE_Game/OrvaneStateProfile.h"
#include "NEW_STYLE_Game/OrvaneStateTrophy.h"
#include "Online/TolvexSocket.h"
#include "System/OrvaneResFile.h"
#include "System/StringManager.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

COrvane* g_pOrvaneInstance = nullptr;
const int LANG_PIC_MAP[6] = {0, 0, 1, 2, 4, 3};

namespace
{
// Initialize passes each name twice to COrvaneASprite, once as the sheet and once as its image.
const char k_sprites_name[COrvane::kSpriteCount][20] = {"menu", "flag"};
// Indexed by GetDisplayMode, which returns 0, so only this one row is read.
const int kScreenSize[1][2] = {{480, 320}};
// Character spacing per font: entry i goes to the font loaded as "font{i+1}" in InitFont.
const int szFontCharSpace[COrvane::kFontCount] = {-2, 0, 0, 0, 0, 0, 0, -4, 0, 0, 0, -3, 0, 0};
} // namespace

// A language outside 0..5 falls back to 0, which keeps it inside the six entries of LANG_PIC_MAP.
COrvane::COrvane(void* application, void* window, void* view, int language, char* pushToken, bool showLogout)
    : m_pApplication(application), m_pWindow(window), m_pView(view),
      m_iLanguage(language >= 0 && language <= 5 ? language : 0), m_pPushToken(pushToken),
      m_bShowLogout(showLogout)
{
    // The global points at the newest host; the destructor clears it only while it still points at
    // this one.
    g_pOrvaneInstance = this;
    orvane::CIPhoneSocket::Startup();
    orvane::setStatusBarOrientation();
    orvane::DisplayIndicator(m_pWindow, true);
    orvane::checkLocal();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    OrvaneStateProfile::RegisterMaker();
    OrvaneStateTrophy::RegisterMaker();
}

COrvane::~COrvane()
{
    delete g_pAvatarImage;
    g_pAvatarImage = nullptr;
    delete m_pAdImage;
    // The pack leaves the manager before it is deleted, so the manager keeps no pointer to a freed
    // pack.
    if (m_pResManager && m_pResFile) m_pResManager->RemoveResFile(m_pResFile);
    delete m_pResFile;
    // The process-wide manager is cleared only when it is this host's own.
    if (orvane::GetResourceManager() == m_pResManager) orvane::SetResourceManager(nullptr);
    delete m_pResManager;
    delete m_pDisplay;
    for (orvane::COrvaneFont*& font : m_pFonts)
    {
        delete font;
        font = nullptr;
    }
    delete m_pTouchpad;
    // The string source is unhooked before its manager is deleted.
    orvane::SetStringSource(nullptr, 0);
    delete m_pStringManager;
    for (orvane::COrvaneASprite*& sheet : m_pSprites)
    {
        delete sheet;
        sheet = nullptr;
    }
    // Screens go before the graphics: a screen's destructor may still ask the host for them.
    for (OrvaneState*& state : m_pStates)
    {
        if (state == m_pInvitationState) m_pInvitationState = nullptr;
        delete state;
        state = nullptr;
    }
    for (OrvaneState* state : m_popped)
    {
        if (state == m_pInvitationState) m_pInvitationState = nullptr;
        delete state;
    }
    m_popped.clear();
    // A pending invitation screen that was never pushed is deleted here; one on the stack went with it.
    delete m_pInvitationState;
    delete m_pDisconnectState;
    delete m_pGraphics;
    m_pGraphics = nullptr;
    if (orvane::GetImageCache() == m_pImageCache) orvane::SetImageCache(nullptr);
    delete m_pImageCache;
    orvane::CIPhoneSocket::Clearup();
    orvane::resetStatusBarOrientation();
    if (g_pOrvaneInstance == this) g_pOrvaneInstance = nullptr;
}

bool COrvane::PushOrvaneState(OrvaneState* state)
{
    // Slots run 0..19 and the index is raised before the store. At 18 the push lands in slot 19;
    // at 19 it is refused.
    if (m_iCurState > kStackSlots - 2)
    {
        std::fprintf(stderr, "Too more game state! Push failed!\n");
        return false;
    }
    OrvaneState*& slot = m_pStates[++m_iCurState];
    // The slot may still hold a screen popped in this frame: it is deleted at the next update all the same.
    if (slot && slot != state) m_popped.push_back(slot);
    slot = state;
    return true;
}

bool COrvane::PopOrvaneState(bool resume)
{
    // Slot 0 is never popped, so the stack always keeps its bottom screen.
    if (m_iCurState < 1) return false;
    --m_iCurState;
    // The screens above the new top stay in their slots until Update deletes them, because the
    // popping screen may still be running.
    m_bPopPending = true;
    OrvaneState* top = m_pStates[m_iCurState];
    if (top)
    {
        // The uncovered screen drops its pending requests and takes the online callbacks again.
        // Only `resume` makes it switch state.
        top->CancelRequest();
        top->RegisterOnlineObject();
        if (resume) top->SwitchState();
    }
    return true;
}

OrvaneState* COrvane::GetCurState()
{
    return m_pStates[m_iCurState];
}

bool COrvane::IsStacked(const OrvaneState* state) const
{
    // Only the live part of the stack counts; popped screens still sitting above the top do not.
    for (int i = 0; i <= m_iCurState; ++i)
        if (m_pStates[i] == state) return true;
    return false;
}

OrvaneState* COrvane::GetChatState()
{
    // Scans all twenty slots, so a popped chat screen still counts until the next Update deletes
    // it.
    for (OrvaneState* state : m_pStates)
        if (state && state->State() == kOvnScreenChat) return state;
    return nullptr;
}

void COrvane::ClearScreen()
{
    if (!m_pGraphics) return;
    m_pGraphics->SetClip(0, 0, 480, 320);
    m_pGraphics->m_color = 0xff000000;
    m_pGraphics->FillRect(0, 0, 480, 320);
}

void COrvane::DrawButton(orvane::_TouchRect rect)
{
    if (!m_pGraphics) return;
    m_pGraphics->m_color = 0xff0000ff;
    m_pGraphics->FillRect(rect.x, rect.y, rect.w, rect.h);
}

void COrvane::DrawImage(orvane::COrvaneImage* image, int x, int y, int anchor)
{
    if (m_pGraphics) m_pGraphics->DrawImage(image, x, y, anchor);
}

void COrvane::handleTouch(float x, float y, bool down)
{
    m_fTouchX = x;
    m_fTouchY = y;
    m_bTouchDown = down;
}

// An open text field takes every key before the top screen sees it.
void COrvane::handleKey(const platform::KeyInput& input)
{
    if (OrvaneTextField* field = OrvaneTextField::Active())
        field->keyInput(input);
    else if (OrvaneState* top = GetCurState())
        top->HandleKey(input);
}

bool COrvane::WantsText() const
{
    if (OrvaneTextField* field = OrvaneTextField::Active()) return field->wantsText();
    // GetCurState is a non-const override, hence the cast.
    OrvaneState* top = const_cast<COrvane*>(this)->GetCurState();
    return top && top->WantsText();
}

void COrvane::SetOrientation(int orientation)
{
    orvane::ovnSetOrientation(orientation);
}

void COrvane::InitFont()
{
    char name[16];
    for (int i = 0; i < kFontCount; ++i)
    {
        m_pFonts[i] = new orvane::COrvaneFont;
        // The fonts are named "font1" to "font14", all in the "font" group.
        std::snprintf(name, sizeof(name), "font%d", i + 1);
        m_pFonts[i]->Load(name, "font");
        m_pFonts[i]->SetCharSpacing(szFontCharSpace[i]);
    }
}

void COrvane::Initialize()
{
    orvane::InitMacPathForOVN();
    orvane::OVNGetUDID(m_szUDID);
    m_pDisplay = new orvane::COrvaneDisplay;
    m_pDisplay->InitializeScreen();
    m_pDisplay->m_displayMode = 0;
    m_pGraphics = new orvane::COrvaneGraphicsGL;
    m_iScreenWidth = kScreenSize[m_pDisplay->GetDisplayMode()][0];
    m_iScreenHeight = kScreenSize[m_pDisplay->GetDisplayMode()][1];
    m_camera.Init(this, false);
    m_renderer.m_camera = &m_camera;
    m_renderer.InvertAspect(this, nullptr);
    m_renderer.InvertAspect(this, nullptr);

    // Sheets of one image share it through the host's cache while the host lives.
    m_pImageCache = new orvane::COrvaneImageCache;
    orvane::SetImageCache(m_pImageCache);

    m_pResManager = new orvane::COrvaneResourceManager;
    orvane::SetResourceManager(m_pResManager);
    orvane::COrvaneResFile* pack = new orvane::COrvaneResFile;
    // The font pack stays registered only while InitFont runs. If it cannot be opened, the fonts
    // load without it.
    bool fontPack = pack->Open("ovn_font.pak");
    if (fontPack)
        m_pResManager->AddResFile(pack);
    else
        pack->Close();
    InitFont();
    if (fontPack) m_pResManager->RemoveResFile(pack);
    pack->Close();

    // The same object is reused for the main pack, which stays registered as m_pResFile until the
    // destructor removes it.
    if (pack->Open("ovn_res.pak"))
    {
        m_pResManager->AddResFile(pack);
        m_pResFile = pack;
    }
    else
        delete pack;

    m_pTouchpad = new orvane::COrvaneTouchpad;
    for (int i = 0; i < kSpriteCount; ++i)
        m_pSprites[i] = new orvane::COrvaneASprite(k_sprites_name[i], k_sprites_name[i], 0, false);

    m_pStringManager = new orvane::StringManager;
    orvane::COrvaneResFile* strings = new orvane::COrvaneResFile;
    // The string pack is registered only for the load. Without it the manager still loads.
    if (strings->Open("ovn_str.pak"))
    {
        m_pResManager->AddResFile(strings);
        m_pStringManager->load();
        m_pResManager->RemoveResFile(strings);
    }
    else
        m_pStringManager->load();
    delete strings;
    orvane::SetStringSource(m_pStringManager, m_iLanguage);

    orvane::DisplayIndicator(m_pWindow, false);

    RegisterFriendsScreens(GetOrvaneScreenMakers());
    // The login screen comes first unless something else was put in its place.
    const auto& makers = GetOrvaneScreenMakers();
    // A registered first-screen maker replaces the login screen. A screen that cannot be pushed is
    // deleted.
    OrvaneState* first = makers.first ? makers.first(this) : new OrvaneStateLogin(this);
    if (first && !PushOrvaneState(first)) delete first;
}

bool COrvane::Update()
{
    // The whole setup waits for the first Update, so the constructor stays light.
    if (!m_pGraphics) Initialize();
    orvane::OVNPollPhotoLibrary();

    m_pTouchpad->Update(m_fTouchX, m_fTouchY, m_bTouchDown);
    orvane::_event event;
    m_pTouchpad->SetTouchEvent(event);

    if (m_bPopPending)
    {
        // Everything above the current index is gathered with m_popped and deleted once. A deleted
        // invitation screen is forgotten; a surviving one learns the new top as the screen to
        // return to.
        for (int i = m_iCurState + 1; i < kStackSlots; ++i)
        {
            m_popped.push_back(m_pStates[i]);
            m_pStates[i] = nullptr;
        }
        for (OrvaneState* gone : m_popped)
        {
            if (gone == m_pInvitationState) m_pInvitationState = nullptr;
            delete gone;
        }
        m_popped.clear();
        m_bPopPending = false;
        if (m_pInvitationState) m_pInvitationState->SetLastState(GetCurState());
    }

    OrvaneState* top = GetCurState();
    // With no screen left the overlay ends, and true tells the shell to delete the host.
    if (!top)
    {
        TerminateGame();
        return m_bTerminate;
    }

    // The same screen is never stacked twice: one already below the top waits there.
    if (m_pInvitationState && top->State() != kOvnScreenInvitation && !top->IsProcess() &&
        !IsStacked(m_pInvitationState))
    {
        if (PushOrvaneState(m_pInvitationState))
        {
            m_pInvitationState->CancelRequest();
            m_pInvitationState->RegisterOnlineObject();
        }
    }
    top = GetCurState();
    if (m_pDisconnectState && top->State() != kOvnScreenDisconnect)
    {
        // Once pushed, the disconnect screen belongs to the stack, so the pointer is cleared. The
        // invitation pointer is kept, because the destructor and the pop path track it.
        if (PushOrvaneState(m_pDisconnectState)) m_pDisconnectState = nullptr;
    }

    top = GetCurState();
    top->UpdateAnimation();
    // A screen may pop itself while animating; the event goes to whoever is on top now.
    top = GetCurState();
    if (top) top->HandleEvent(event);
    Paint();
    return m_bTerminate;
}

void COrvane::Paint()
{
    // The 480 x 320 layout is drawn onto the portrait 320 x 480 GL view.
    m_pGraphics->BeginDraw2D(320, 480);
    m_pGraphics->ResetClip();
    if (OrvaneState* top = GetCurState()) top->Paint();
    m_pGraphics->EndDraw2D();
}
