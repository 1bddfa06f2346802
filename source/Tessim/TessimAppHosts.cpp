/*
 * Adapts the application object to the host interfaces through which the menus, the match, its
 * players, the music and the network make their requests. Each answer is read from the
 * application, from the registry that Root::Get() returns, or from the save record. Install must
 * run before any of those callers reach the hosts; it also builds the room-seat view that the
 * registry hands to the room menus, and Uninstall or the destructor takes it out again. Most
 * methods are one-line reads that fall back to zero, null or false when the registry, touch pad,
 * career or some other part is absent. Achievements travel in two steps: GetAchievements copies
 * the save block into m_record for the players to change, and SaveAchievements writes m_record
 * back and saves the file.
 */
#include "TessimAppHosts.h"
#include "Network/TessimClient.h"
#include "Menu.h"
#include "menus/AppRoomSeats.h"
#include "Common/AnimObject2D.h"
#include "Common/CFont.h"
#include "Common/MessageCenter.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/GamePlayDataBase.h"
#include "Input.h"
#include "Media/MediaPlayer.h"
#include "Media/MusicBox.h"
#include "Menu.h"
#include "iPhone/DeviceServices.h"
#include "SaveLoad.h"
#include "TessimApp.h"
#include "ostrel/video/C2DDriver.h"
#include "ostrel/video/IVideoDriver.h"

namespace
{
// Shortcut to the registry; every caller here checks the result for null before using it.
Root* R()
{
    return Root::Get();
}
} // namespace

// Registers this object for all five host roles and then rebuilds the room-seat view, deleting any
// earlier one first so that a second Install replaces it rather than keeping two.
void CTessimAppHosts::Install()
{
    SetMenuHost(this);
    SetGamePlayHost(this);
    SetLocalPlayerServices(this);
    SetMusicHost(this);
    SetNetworkHost(this);
    delete m_pRoomSeats;
    m_pRoomSeats = new CAppRoomSeats(m_pApp);
    SetRoomSeats(m_pRoomSeats);
}

CTessimAppHosts::~CTessimAppHosts()
{
    // The registry is emptied only while it still points at this object's room-seat view, so a
    // view installed by other code stays, and the registry is not left holding the view deleted
    // next.
    if (m_pRoomSeats && &GetRoomSeats() == m_pRoomSeats) SetRoomSeats(nullptr);
    delete m_pRoomSeats;
}

void CTessimAppHosts::Uninstall()
{
    // Each role is reset only when this object holds it, so a host installed later by other code
    // is left in place.
    if (&GetMenuHost() == this) SetMenuHost(nullptr);
    if (&GetGamePlayHost() == this) SetGamePlayHost(nullptr);
    if (&GetLocalPlayerServices() == this) SetLocalPlayerServices(nullptr);
    if (&GetMusicHost() == this) SetMusicHost(nullptr);
    if (&GetNetworkHost() == this) SetNetworkHost(nullptr);
    if (m_pRoomSeats && &GetRoomSeats() == m_pRoomSeats) SetRoomSeats(nullptr);
    delete m_pRoomSeats;
    // Nulled so that the destructor's delete afterwards does nothing.
    m_pRoomSeats = nullptr;
}

unsigned int CTessimAppHosts::GetCurMTime()
{
    return CTessimApp::GetCurMTime();
}

int CTessimAppHosts::GetTimeDiff()
{
    // The frame length as a signed value; it is 0 while the application is paused.
    return static_cast<int>(m_pApp->GetTimeDiff());
}

ITessimSoundManagerInterface* CTessimAppHosts::GetSoundManager()
{
    return m_pApp->m_pSoundManager;
}

bool CTessimAppHosts::IsMenuState()
{
    return m_pApp->IsMenuState();
}

int CTessimAppHosts::GetPlayType()
{
    return m_pApp->m_nPlayType;
}

int CTessimAppHosts::GetModeSettingGameMode(int playType)
{
    // A play type outside 0..PLAYTYPE_NUM-1 gives game mode 0; for example, -1 reads no setting
    // and returns 0.
    return playType >= 0 && playType < PLAYTYPE_NUM ? m_pApp->m_ModeSetting[playType].m_eGameMode : 0;
}

int CTessimAppHosts::GetCareerCup()
{
    // Gives 0 when no career exists; the round below does the same.
    return m_pApp->m_pCareer ? m_pApp->m_pCareer->m_nCurCup : 0;
}

int CTessimAppHosts::GetCareerRound()
{
    return m_pApp->m_pCareer ? m_pApp->m_pCareer->m_nCurRound : 0;
}

bool CTessimAppHosts::IsTouchUp(int slot)
{
    // Without a touch pad, every touch query here answers false or position (0, 0), or does
    // nothing.
    CTouchpad* pad = GetTouchpad();
    return pad && pad->IsUp(slot);
}

SquerePos CTessimAppHosts::GetTouchPosition(int slot)
{
    CTouchpad* pad = GetTouchpad();
    return pad ? pad->GetPosition(slot) : SquerePos(0, 0);
}

bool CTessimAppHosts::IsTouchTap()
{
    // A release after a held frame that did not slide counts as a tap.
    CTouchpad* pad = GetTouchpad();
    // Looks at touch slot 0 only, whatever count GetTouchCount reports.
    return pad && pad->ScreenOffsetX(0) == 0 && pad->ScreenOffsetY(0) == 0;
}

bool CTessimAppHosts::IsTouchClicked(int slot)
{
    CTouchpad* pad = GetTouchpad();
    return pad && pad->IsClicked(slot);
}

bool CTessimAppHosts::IsTouchDown(int slot)
{
    CTouchpad* pad = GetTouchpad();
    return pad && pad->IsTouched(slot);
}

void CTessimAppHosts::TakeTouch(int slot)
{
    CTouchpad* pad = GetTouchpad();
    if (pad) CInput::TakeTouch(*pad, slot);
}

void CTessimAppHosts::PauseGame()
{
    m_pApp->PauseGame();
}

void CTessimAppHosts::RestartInGameAnimations()
{
    Root* root = R();
    if (!root) return;
    // Joint and flash get -1 for every animation; the plate gets -1 only for animation 0 and 0 for
    // the rest, so a plate with three animations is set to (0,-1), (1,0), (2,0).
    for (int slot : {Root::SPRITE_JOINT, Root::SPRITE_PLATE, Root::SPRITE_FLASH})
    {
        AnimObject2D* s = root->GetSprite(slot);
        if (!s) continue;
        for (int a = 0; a < s->GetNumAnimations(); ++a)
            s->SetAnimation(a, slot == Root::SPRITE_PLATE && a > 0 ? 0 : -1);
    }
}

void CTessimAppHosts::AddMessage(int type, int value, int delay, int duration, int x, int y, void* data)
{
    // Messages are dropped when there is no message centre.
    if (m_pApp->m_pMessageCenter)
        m_pApp->m_pMessageCenter->AddMessage(type, value, delay, duration, x, y, data);
}

bool CTessimAppHosts::PaintSpriteFrame(int spriteSlot, int frame, int x, int y, int flags, float scale)
{
    AnimObject2D* sprite = R() ? R()->GetSprite(spriteSlot) : nullptr;
    // Frame -1 is "none" (a player without an icon); nothing is painted for it.
    if (!sprite || frame < 0) return false;
    RenderFX* fx = sprite->GetRenderFX();
    // The extra scale multiplies the sprite's own scale for this one paint, and the old scale is
    // put back afterwards; a sprite at 2.0 painted with scale 0.5 is drawn at 1.0 and left at 2.0.
    const float sx = fx->GetScaleX(), sy = fx->GetScaleY();
    fx->SetScale(sx * scale, sy * scale);
    sprite->PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), flags,
                       ostrel::video::SColor(255, 255, 255, 255));
    fx->SetScale(sx, sy);
    return true;
}

void CTessimAppHosts::FillRect(int x1, int y1, int x2, int y2, int alpha, int red, int green, int blue)
{
    // Nothing is drawn without the registry's video driver; the rectangle spans corners (x1, y1)
    // and (x2, y2), with the colour given in alpha, red, green, blue order.
    if (!R() || !R()->m_pVideoDriver) return;
    ostrel::video::C2DDriver::draw2DRectangle(R()->m_pVideoDriver,
                                              ostrel::video::SColor(alpha, red, green, blue),
                                              ostrel::core::rect<ostrel::s32>(x1, y1, x2, y2), nullptr);
}

const unsigned short* CTessimAppHosts::GetString(int id)
{
    return R() ? R()->GetString(id) : nullptr;
}

int CTessimAppHosts::GetTextWidth(CFont* font, const unsigned short* text)
{
    // Gives 0 when either the font or the text is null.
    return font && text ? font->UpdateStringSize(text) : 0;
}

CFont* CTessimAppHosts::GetFont(int index)
{
    // An index outside 0..FONT_NUM-1 gives null rather than reading past the font table.
    return R() && index >= 0 && index < Root::FONT_NUM ? R()->m_pFonts[index] : nullptr;
}

void CTessimAppHosts::DrawTextWrapped(CFont* font, const unsigned short* text, int maxWidth, int x, int y,
                                      int anchor)
{
    if (!font || !text || !R()) return;
    // The text is first set up as a page no wider than maxWidth, then drawn with the registry's
    // graphics at (x, y) with the given anchor.
    font->InitPage(text, maxWidth);
    font->DrawPage(R()->m_pGraphics, text, x, y, anchor, 0, -1);
}

bool CTessimAppHosts::IsCellMarks()
{
    return m_pApp->m_bCellMarks != 0;
}

int CTessimAppHosts::GetFrameCount()
{
    return m_pApp->m_nFrameCount;
}

bool CTessimAppHosts::IsCheatModeAvailable()
{
    return m_pApp->m_bCheatMode != 0;
}

bool CTessimAppHosts::SwitchCheat()
{
    // Flips the cheat flag and reports its new value.
    m_pApp->SwitchCheat();
    return m_pApp->m_bCheat != 0;
}

bool CTessimAppHosts::IsSingleGame()
{
    return m_pApp->m_bSingleGame != 0;
}

CMenuFactory* CTessimAppHosts::GetMenuFactory()
{
    return R() ? R()->m_pMenuFactory : nullptr;
}

EffectManager* CTessimAppHosts::GetEffectManager()
{
    return m_pApp->m_pEffectManager;
}

CInput* CTessimAppHosts::GetInput()
{
    return R() ? R()->m_pInput : nullptr;
}

CTouchpad* CTessimAppHosts::GetTouchpad()
{
    return R() ? R()->m_pTouchpad : nullptr;
}

AchievementRecord* CTessimAppHosts::GetAchievements()
{
    // Only career rounds earn achievements.
    if (m_pApp->m_nPlayType != PLAYTYPE_CAREER || !m_pApp->m_pSaveLoad) return nullptr;
    // Each call refills m_record from the save record, so changes made through an earlier returned
    // pointer and not yet passed to SaveAchievements are overwritten; the pointer is to this
    // object's member.
    AchievementSave a;
    m_pApp->m_pSaveLoad->ReadAchievements(a);
    for (int i = 0; i < AchievementRecord::kCount; ++i)
        m_record.flags[i] = a.m_bAchievement[i] != 0;
    m_record.summary9 = a.m_bOver8 != 0;
    m_record.summary23 = a.m_bOver22 != 0;
    m_record.summary36 = a.m_bAll36 != 0;
    m_record.placements = a.m_nPiecesPlaced;
    return &m_record;
}

MatchAchievementFlags* CTessimAppHosts::GetMatchAchievementFlags()
{
    // Points into the application's own flags, so changes reach the application directly; outside
    // career play it gives null.
    return m_pApp->m_nPlayType == PLAYTYPE_CAREER ? &m_pApp->m_AchFlags : nullptr;
}

// Writes m_record back whatever the play type, then SaveGameSetting writes the whole record to the
// file; without the save object nothing happens.
void CTessimAppHosts::SaveAchievements()
{
    if (!m_pApp->m_pSaveLoad) return;
    // The block is read before it is changed, so fields of the save block that m_record does not
    // carry keep their saved values.
    AchievementSave a;
    m_pApp->m_pSaveLoad->ReadAchievements(a);
    for (int i = 0; i < AchievementRecord::kCount; ++i)
        a.m_bAchievement[i] = m_record.flags[i] ? 1 : 0;
    a.m_bOver8 = m_record.summary9;
    a.m_bOver22 = m_record.summary23;
    a.m_bAll36 = m_record.summary36;
    a.m_nPiecesPlaced = m_record.placements;
    m_pApp->m_pSaveLoad->WriteAchievements(a);
    m_pApp->SaveGameSetting();
}

bool CTessimAppHosts::IsMusicBoxOpen()
{
    return m_pApp->m_pMusicBox && m_pApp->m_pMusicBox->IsListOpen();
}

void CTessimAppHosts::HideMusicBoxMiniLabel()
{
    CMusicBox::HideMiniLabel();
}

// Returned by reference, so callers change the application's music source in place.
int& CTessimAppHosts::MusicSource()
{
    return m_pApp->m_nMusicSource;
}

IMediaPlayState* CTessimAppHosts::MediaPlayer()
{
    // The same object that GetMediaPlayer returns, seen through the play-state interface; MusicBox
    // likewise matches GetMusicBoxObject.
    return m_pApp->m_pMediaPlayer;
}

IMusicBoxControl* CTessimAppHosts::MusicBox()
{
    return m_pApp->m_pMusicBox;
}

bool CTessimAppHosts::IsMusicBoxNeeded()
{
    // Calls the global function of the same name, not this method.
    return ::IsMusicBoxNeeded();
}

cMediaPlayer* CTessimAppHosts::GetMediaPlayer()
{
    return m_pApp->m_pMediaPlayer;
}

CMusicBox* CTessimAppHosts::GetMusicBoxObject()
{
    return m_pApp->m_pMusicBox;
}

void CTessimAppHosts::ResumeGame()
{
    m_pApp->ResumeGame();
}

bool CTessimAppHosts::IsHost()
{
    return m_pApp->m_bHost != 0;
}

int CTessimAppHosts::GetMultiGameMode()
{
    // Always the multiplayer settings, whatever play type is current.
    return m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_eGameMode;
}

int CTessimAppHosts::GetMultiPieceTimer()
{
    return m_pApp->m_ModeSetting[PLAYTYPE_MULTI].m_ePieceTimer;
}

std::string CTessimAppHosts::GetRoomName()
{
    // Sixteen UTF-16 units take at most 48 bytes of UTF-8; text 104 is a short label.
    char name[256] = {};
    const unsigned short* text = m_pApp->m_OptionItems.m_szName;
    // The stored name is copied into a zero-filled buffer one unit longer than kNameLen, so the
    // conversion always meets a terminator even when the name fills every unit.
    unsigned short own[OptionItems::kNameLen + 1] = {};
    for (int i = 0; i < OptionItems::kNameLen && text[i]; ++i)
        own[i] = text[i];
    // An empty name falls back to text 104; when that text is also missing, the result is an empty
    // string.
    if (own[0])
        CMenu::_ConvertUnicodeToUTF8(name, own, sizeof(name));
    else if (const unsigned short* fallback = GetString(104))
        CMenu::_ConvertUnicodeToUTF8(name, fallback, sizeof(name));
    return name;
}

bool CTessimAppHosts::IsHumanClientInRoom(const CConnection* connection)
{
    // Only human endpoints 0 and 1 are checked; a null connection never matches, and the endpoint
    // must also be in its room state.
    for (int n = 0; n < 2; ++n)
        if (CTessimClient* c = m_pApp->GetHumanClient(n))
            if (connection && c->GetConnection() == connection && c->IsRoomState()) return true;
    return false;
}

bool CTessimAppHosts::IsNearbyPlayWelcome()
{
    // Strangers nearby are connected only while the player hosts or looks for a room, or plays over them.
    if (m_pApp->m_nAppState == CTessimApp::APPSTATE_GAME) return true;
    CMenuFactory* factory = Root::Get() ? Root::Get()->m_pMenuFactory : nullptr;
    // In the menu state, only the room-creation, room-list and room menus answer true; any other
    // state, or a missing menu factory, answers false.
    if (m_pApp->m_nAppState != CTessimApp::APPSTATE_MENU || !factory) return false;
    const int menu = factory->GetMenuType();
    return menu == MenuCreatRoom || menu == MenuMultiPlayerRoomList || menu == MenuRoom;
}

void CTessimAppHosts::IndicatorHide()
{
    // Delegates to CMenu's static indicator; IndicatorShow places it at (x, y).
    CMenu::HideIndicator();
}

void CTessimAppHosts::IndicatorShow(int x, int y)
{
    CMenu::ShowIndicator(x, y);
}
