/*
 * Implements the base screen state: a back and a go button, plus the online components that every
 * live state shares. The first state constructed creates the components and the last one destroyed
 * deletes them, counted by m_instanceCount. Each new state makes itself the observer of those
 * components and hands chat-room traffic on to the chat state. Failures of keep-alive request 16
 * are counted, and after three in a row a single disconnect screen is created. Local file helpers
 * validate names and read or write files in the save folder.
 */
#include "NEW_STYLE_Game/OrvaneState.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "Online/ZP_API.h"
#include "System/StringManager.h"

#include <gloox/gloox.h>

#include <cstdio>
#include <cstring>
#include <string>

// The shared online components are null until the first state is built. The server config is never
// created here; it is only updated and deleted.
orvane::TolvexLogin* OrvaneState::m_vn_login = nullptr;
orvane::TolvexMessage* OrvaneState::m_vn_message = nullptr;
orvane::TolvexUser* OrvaneState::m_vn_user = nullptr;
orvane::TolvexUserFriend* OrvaneState::m_vn_userFriend = nullptr;
orvane::TolvexChat* OrvaneState::m_vn_chat = nullptr;
orvane::TolvexWebComponent* OrvaneState::m_vn_serverConfig = nullptr;
// m_frameCount is reset by every new state and drives the spinner and loading animations.
int OrvaneState::m_instanceCount = 0;
int OrvaneState::m_frameCount = 0;
bool OrvaneState::m_bAutoLogin = false;
// Counts consecutive keep-alive failures. A successful request 16 resets it to zero.
int OrvaneState::m_iKeepFailedCount = 0;
bool OrvaneState::m_bLoginFromOtherPlace = false;

orvane::CGLImage* g_pAvatarImage = nullptr;

OrvaneScreenMakers& GetOrvaneScreenMakers()
{
    static OrvaneScreenMakers makers;
    return makers;
}

namespace
{
// Index 1 of IndexToCountry maps to the first entry, "US".
const char k_country[83][3] = {
    "US", "AR", "AU", "AT", "BE", "BW", "BR", "BG", "CF", "CM", "CA", "CL", "CO", "HR", "CZ", "DK", "DO",
    "FI", "FR", "EC", "EG", "SV", "EE", "DE", "GR", "GT", "GN", "HN", "HK", "HU", "IN", "ID", "IE", "IT",
    "CI", "JM", "JP", "JO", "KE", "LV", "LI", "LT", "LU", "MO", "MK", "MG", "MY", "ML", "MT", "MU", "MX",
    "MD", "ME", "NL", "NZ", "NI", "NE", "NO", "PA", "PY", "PE", "PH", "PL", "PT", "PR", "RO", "RU", "AS",
    "SN", "SG", "ZA", "ES", "SI", "SE", "CH", "TW", "TH", "TR", "AE", "GB", "UY", "VG", "VE"};

// Each pair maps an error code to a string id. Any code not listed here uses string id 136.
const int kErrorTexts[][2] = {{41, 137},   {46, 138},   {47, 139},   {48, 141},  {49, 142},   {54, 184},
                              {55, 18},    {60, 144},   {62, 145},   {63, 146},  {65, 147},   {67, 176},
                              {69, 185},   {70, 207},   {93, 217},   {97, 17},   {1000, 149}, {1001, 154},
                              {1002, 155}, {1003, 190}, {1004, 140}, {1005, 244},
                              // The client's own: no service is configured, so nothing was sent.
                              {orvane::TOLVEX_ERROR_NO_SERVICE, 143}};

// The save-folder path of a lower-cased name; empty when the name is refused.
std::string LocalPath(const char* name)
{
    if (!OrvaneState::IsSafeLocalName(name)) return std::string();
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return orvane::OVNGetSaveFilePath(lower.c_str());
}

void PaintMenuFrame(OrvaneStateHandler* handler, int frame, int x, int y)
{
    orvane::COrvaneASprite* sheet = handler->GetASprite(0);
    if (sheet) sheet->PaintFrame(handler->GetGraphics(), frame, x, y, 0);
}
} // namespace

// The back button (id 0) and go button (id 1) are sized from frames 8 and 10 of sheet 0. Without a
// sheet their size is 0 by 0.
OrvaneState::OrvaneState(OrvaneStateHandler* handler, bool cancelPending)
    : m_pHandler(handler), m_pMenu(new OrvaneMenu(0, 0))
{
    orvane::COrvaneASprite* sheet = handler ? handler->GetASprite(0) : nullptr;
    int backW = sheet ? sheet->GetFrameWidth(8) : 0, backH = sheet ? sheet->GetFrameHeight(8) : 0;
    int goW = sheet ? sheet->GetFrameWidth(10) : 0, goH = sheet ? sheet->GetFrameHeight(10) : 0;
    OrvaneMenuItem* back = m_pMenu->AddMenuItem(
        this, 0, orvane::GetString(0), {12, 251, static_cast<int16_t>(backW), static_cast<int16_t>(backH)});
    back->SetFont(3, 0);
    back->SetPic(0, 8, 12, 251);
    back->SetSelPic(0, 9, 12, 251);
    // The back title sits just right of the button, at x equal to backW, while the go title is
    // centred at goW / 2.
    back->SetTitlePos(backW, 0, 24, 0);
    OrvaneMenuItem* go = m_pMenu->AddMenuItem(
        this, 1, orvane::GetString(3), {406, 251, static_cast<int16_t>(goW), static_cast<int16_t>(goH)});
    go->SetFont(3, 0);
    go->SetPic(0, 10, 406, 251);
    go->SetSelPic(0, 11, 406, 251);
    go->SetTitlePos(goW / 2, -3, 33, 0);

    // Only the first live state creates the components. cancelPending then stops requests in
    // flight on message, user and friend, but not on login or chat.
    if (m_instanceCount == 0)
    {
        m_vn_login = new orvane::TolvexLogin;
        m_vn_message = new orvane::TolvexMessage;
        m_vn_user = new orvane::TolvexUser;
        m_vn_userFriend = new orvane::TolvexUserFriend;
        m_vn_chat = new orvane::TolvexChat;
    }
    if (cancelPending)
    {
        m_vn_message->Cancel();
        m_vn_user->Cancel();
        m_vn_userFriend->Cancel();
    }
    // The newest state becomes the observer, so callbacks reach the screen built most recently.
    RegisterOnlineObject();
    ++m_instanceCount;
    m_frameCount = 0;
}

// Each component is unregistered only if this state is still its observer, so a later state's
// registration is left alone. The last state deletes everything, logging chat out first.
OrvaneState::~OrvaneState()
{
    delete m_pMenu;
    delete m_pMessageBox;
    // Nothing reports to a screen that is gone.
    if (m_vn_login)
    {
        orvane::TolvexComponent* objects[] = {m_vn_login, m_vn_message, m_vn_userFriend, m_vn_user};
        for (orvane::TolvexComponent* object : objects)
            if (object->GetObserver() == this) object->RegisterObserver(nullptr);
        if (m_vn_chat->m_chatObserver == this) m_vn_chat->m_chatObserver = nullptr;
        if (m_vn_chat->m_roomObserver == this) m_vn_chat->m_roomObserver = nullptr;
    }
    if (--m_instanceCount == 0)
    {
        delete m_vn_serverConfig;
        delete m_vn_message;
        delete m_vn_login;
        delete m_vn_user;
        delete m_vn_userFriend;
        if (m_vn_chat) m_vn_chat->Logout();
        delete m_vn_chat;
        m_vn_serverConfig = nullptr;
        m_vn_message = nullptr;
        m_vn_login = nullptr;
        m_vn_user = nullptr;
        m_vn_userFriend = nullptr;
        m_vn_chat = nullptr;
    }
}

void OrvaneState::RegisterOnlineObject()
{
    if (!m_vn_login) return;
    m_vn_login->RegisterObserver(this);
    m_vn_message->RegisterObserver(this);
    m_vn_userFriend->RegisterObserver(this);
    m_vn_user->RegisterObserver(this);
    m_vn_chat->m_chatObserver = this;
    m_vn_chat->m_roomObserver = this;
}

void OrvaneState::EnableGo(bool enable)
{
    // The go button is item index 1. Hiding it also disables it.
    if (OrvaneMenuItem* go = m_pMenu->GetItem(1)) go->SetVisible(enable);
}

int OrvaneState::ErrorTextId(int code)
{
    for (const auto& entry : kErrorTexts)
        if (entry[0] == code) return entry[1];
    return 136;
}

const char* OrvaneState::GetErrorString(int code)
{
    return orvane::GetString(ErrorTextId(code), -1);
}

// The menu update comes last, because the click it may fire can pop and delete this state.
void OrvaneState::UpdateAnimation()
{
    if (m_vn_serverConfig) m_vn_serverConfig->Update();
    if (m_vn_login)
    {
        m_vn_login->Update();
        m_vn_message->Update();
        m_vn_userFriend->Update();
        m_vn_user->Update();
        m_vn_chat->Update();
    }
    ++m_frameCount;
    m_pMenu->Update();
}

bool OrvaneState::HandleEvent(orvane::_event event)
{
    return m_pMenu->HandleEvent(event);
}

void OrvaneState::Paint()
{
    m_pMenu->Repaint(m_pHandler);
}

void OrvaneState::CancelRequest()
{
    if (!m_vn_login) return;
    m_vn_message->Cancel();
    m_vn_user->Cancel();
    m_vn_userFriend->Cancel();
}

void OrvaneState::OnMenuItemClicked(int id)
{
    // Id 0 is the back button.
    if (id == 0) m_pHandler->PopOrvaneState(true);
}

void OrvaneState::OnNetworkError()
{
    // A network error is passed on as error -2, which counts as a keep-alive failure whatever the
    // request was.
    OnRequestFailure(0, -2);
}

void OrvaneState::OnRequestTimeout(int request)
{
    // A timeout is reported as error code 41.
    OnRequestFailure(request, 41);
}

void OrvaneState::OnRequestSuccess(int request, char*, int)
{
    if (request == 16) m_iKeepFailedCount = 0;
}

// Failures are ignored on the login screen and once the count is above 2. Only request 16 or error
// -2 counts. Counts 1 and 2 just log. At 3 a text-entry screen on top is popped, and the
// disconnect screen is made once and stored on the host. Later failures return at the first check
// until a success resets the count.
void OrvaneState::OnRequestFailure(int request, int error)
{
    if (m_iKeepFailedCount > 2 || State() == kOvnScreenLogin) return;
    if (request != 16 && error != -2) return;
    ++m_iKeepFailedCount;
    orvane::ZP_DEBUG_OUT("[OrvaneState] Keep Alive Failed Count----------- %d\n", m_iKeepFailedCount);
    if (m_iKeepFailedCount < 3) return;
    OrvaneState* top = m_pHandler->GetCurState();
    if (top && top->State() == kOvnScreenTextEntry) m_pHandler->PopOrvaneState(false);
    COrvane* host = g_pOrvaneInstance;
    const auto& makers = GetOrvaneScreenMakers();
    if (!host || !makers.disconnect) return;
    if (host->m_pDisconnectState) return;
    host->m_pDisconnectState = makers.disconnect(m_pHandler, m_pHandler->GetCurState());
}

void OrvaneState::OnChatDisconnect(int)
{
    if (m_vn_chat && m_vn_chat->GetLastStreamError() == gloox::StreamErrorConflict)
        m_bLoginFromOtherPlace = true;
    // Setting the count to 2 makes the call below reach 3, so a chat disconnect goes straight to
    // the disconnect screen. A stream conflict also flags a login from another place.
    m_iKeepFailedCount = 2;
    OnRequestFailure(16, 0);
}

void OrvaneState::OnChatRoomMessage(const char* room, const char* from, const char* message)
{
    COrvane* host = g_pOrvaneInstance;
    OrvaneState* chat = host ? host->GetChatState() : nullptr;
    // A message is handed on only when another state is the chat state, so the chat state never
    // calls itself.
    if (chat && chat != this) chat->OnChatRoomMessage(room, from, message);
}

void OrvaneState::OnChatRoomPresence(const char* room, const char* from, int presence)
{
    COrvane* host = g_pOrvaneInstance;
    OrvaneState* chat = host ? host->GetChatState() : nullptr;
    if (chat && chat != this) chat->OnChatRoomPresence(room, from, presence);
}

void OrvaneState::OnChatRoomInvitation(const char* room, const char* from, const char* reason,
                                       const char* password, const char* inviterName)
{
    // The inviter name is the given name, or else the JID up to '@', truncated to 127 characters:
    // "ann@host/res" gives "ann".
    char name[128] = {0};
    if (inviterName && *inviterName)
        std::snprintf(name, sizeof(name), "%s", inviterName);
    else if (from)
    {
        size_t n = std::strcspn(from, "@");
        if (n > sizeof(name) - 1) n = sizeof(name) - 1;
        std::memcpy(name, from, n);
    }
    // Notes for whoever debugs the chat, in the overlay's debug output (which prints nothing). A room
    // password is a secret: only whether there is one is noted.
    orvane::ZP_DEBUG_OUT("[OrvaneState] Receive Chat Room Invitation!\n");
    orvane::ZP_DEBUG_OUT("[OrvaneState] Room    : %s\n", room ? room : "");
    orvane::ZP_DEBUG_OUT("[OrvaneState] Invitor : %s\n", name);
    orvane::ZP_DEBUG_OUT("[OrvaneState] Reason  : %s\n", reason ? reason : "");
    orvane::ZP_DEBUG_OUT("[OrvaneState] Password: %s\n", password && *password ? "(set)" : "");
    OrvaneState* top = m_pHandler->GetCurState();
    // Invitations are dropped on the login screen. A text-entry screen on top is popped first.
    if (top && top->State() == kOvnScreenLogin) return;
    if (top && top->State() == kOvnScreenTextEntry) m_pHandler->PopOrvaneState(false);
    COrvane* host = g_pOrvaneInstance;
    if (!host) return;
    if (!host->m_pInvitationState)
    {
        const auto& makers = GetOrvaneScreenMakers();
        if (!makers.invitation) return;
        host->m_pInvitationState = makers.invitation(m_pHandler, this);
        // The invitation screen is made once, with this state as its argument. This state then
        // registers as observer again, so callbacks come back to it.
        RegisterOnlineObject();
    }
    if (host->m_pInvitationState) host->m_pInvitationState->PushInvitation(room, name, reason, from);
}

void OrvaneState::PaintAvatar(orvane::CGLImage* image, int x, int y, int w, int h)
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g) return;
    // When both sizes are at least 1, the 64-pixel avatar is scaled around x and y, so 32 by 32
    // scales by 0.5.
    bool scaled = w >= 1 && h >= 1;
    if (scaled) g->BeginScale(w / 64.0f, h / 64.0f, x, y);
    if (image)
    {
        // An image without a texture shows frame 224. A missing image shows spinner frames 232 to
        // 239, cycling with m_frameCount.
        if (image->GetTexture() == 0)
            PaintMenuFrame(m_pHandler, 224, x, y);
        else
            g->DrawRegion(image, 0, 0, 64, 64, 1, x, y, 0);
    }
    else
        PaintMenuFrame(m_pHandler, 232 + m_frameCount % 8, x, y);
    if (scaled) g->EndScale();
}

void OrvaneState::PaintLoading()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g) return;
    g->EndDraw2D();
    g->BeginDraw2D(320, 480);
    g->m_bUseColor = true;
    g->m_color = 0x88f08008;
    PaintMenuFrame(m_pHandler, 195, 0, 0);
    const uint32_t colours[3] = {0x99f08008, 0xccf08008, 0xfff08008};
    for (int k = 0; k < 3; ++k)
    {
        g->m_color = colours[k];
        // Three consecutive frames of a 12-frame cycle are drawn, each with its own colour. At
        // m_frameCount 10 they are frames 206, 207 and 196.
        PaintMenuFrame(m_pHandler, 196 + (m_frameCount + k) % 12, 0, 0);
    }
    g->m_bUseColor = false;
}

bool OrvaneState::CheckInput(const char* s)
{
    // Null and empty strings pass. Otherwise only ASCII letters, digits and underscore are
    // accepted.
    for (; s && *s; ++s)
    {
        char c = *s;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

bool OrvaneState::CheckEmail(const char* s)
{
    // Null passes. Only a space makes the check fail.
    return !s || !std::strchr(s, ' ');
}

const char* OrvaneState::IndexToCountry(int index)
{
    // The index is 1-based, and anything outside 1 to 83 gives "".
    return index >= 1 && index <= 83 ? k_country[index - 1] : "";
}

int OrvaneState::CountryToIndex(const char* code)
{
    // Null and unknown codes both give 1, the same result as "US".
    if (!code) return 1;
    for (int i = 0; i < 83; ++i)
        if (!std::strcmp(k_country[i], code)) return i + 1;
    return 1;
}

bool OrvaneState::IsSafeLocalName(const char* name)
{
    // A valid name is non-empty, contains no "..", and contains no slash or backslash, since only
    // the listed characters are allowed.
    if (!name || !*name || std::strstr(name, "..")) return false;
    for (const char* p = name; *p; ++p)
    {
        char c = *p;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '@' ||
                  c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// On success the caller owns data, which comes from new[] and is always NUL-terminated. A short
// read lowers length to the bytes actually read, and a negative file length is treated as 0.
bool OrvaneState::LoadFileFromLocal(const char* name, char*& data, int& length)
{
    std::string path = LocalPath(name);
    int file = path.empty() ? 0 : orvane::ZP_API_FILE_OPEN(path.c_str(), "rb+");
    if (!file)
    {
        // A file not kept yet (a picture the cache has not fetched) is no failure: the overlay's debug output.
        orvane::ZP_DEBUG_OUT("LoadFile(), Error creating file %s \n", name ? name : "");
        return false;
    }
    length = orvane::ZP_API_FILE_GET_LENGTH(file);
    if (length < 0) length = 0;
    data = new char[length + 1];
    int got = length ? orvane::ZP_API_FILE_READ(data, 1, length, file) : 0;
    orvane::ZP_API_FILE_CLOSE(file);
    if (got < length) length = got < 0 ? 0 : got;
    data[length] = 0;
    return true;
}

orvane::CGLImage* OrvaneState::LoadPicFromLocal(const char* name)
{
    // An empty name yields an empty image rather than null. A file that cannot be opened yields
    // null.
    if (!name || !*name) return new orvane::CGLImage;
    std::string file = std::string(name) + ".png";
    char* data = nullptr;
    int length = 0;
    if (!LoadFileFromLocal(file.c_str(), data, length)) return nullptr;
    orvane::CGLImage* image = new orvane::CGLImage(data, length);
    // The file buffer is freed as soon as the image has been constructed from it.
    delete[] data;
    return image;
}

bool OrvaneState::SaveFileToLocal(const char* name, const char* data, int length)
{
    // Null data and a length of zero or less are refused before any file is opened.
    if (!data || length <= 0)
    {
        orvane::ZP_DEBUG_OUT("[OrvaneState]SaveFile(), Error data!\n");
        return false;
    }
    std::string path = LocalPath(name);
    int file = path.empty() ? 0 : orvane::ZP_API_FILE_OPEN(path.c_str(), "wb+");
    if (!file)
    {
        orvane::ZP_DEBUG_OUT("[OrvaneState]SaveFile(), Error creating file %s \n", name ? name : "");
        return false;
    }
    orvane::ZP_API_FILE_WRITE(data, 1, length, file);
    orvane::ZP_API_FILE_CLOSE(file);
    return true;
}

bool OrvaneState::SavePicToLocal(const char* name, const char* data, int length)
{
    // A null name is refused here, since building a std::string from null is undefined behaviour.
    if (!name)
    {
        orvane::ZP_DEBUG_OUT("[OrvaneState] Save pic failed, for invalid data!\n");
        return false;
    }
    std::string file = std::string(name) + ".png";
    return SaveFileToLocal(file.c_str(), data, length);
}
