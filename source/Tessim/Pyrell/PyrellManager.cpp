// Sections: construction and services; configuration, login and web results; lobby connection and errors;
// rooms and room lists; pushes and the match server; friend list.
#include "Pyrell/PyrellManager.h"

#include "Account/TolvexLogin.h"
#include "Account/TolvexSocial.h"
#include "Account/TolvexUser.h"
#include "Common/CIPhoneSocket.h"
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"
#include "GameMath.h"
#include "Network/MyIPAddress.h"
#include "Network/NetworkEngine.h"
#include "Network/TessimServer.h"
#include "PackLive/CPackLive.h"
#include "Pyrell/PyrellRank.h"
#include "Root.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <thread>
#include <vector>

namespace
{
// The game's version text, sent with the configuration request.
const char* const kGameVersion = "1.0.0";

// Copies a text into a fixed buffer, cut to its size.
void CopyText(char* out, size_t size, const char* text)
{
    // A zero size writes nothing, since there is no room even for the terminator, and a null text
    // copies as "". For example, size 8 and a 12-character text copy 7 characters and put the
    // terminator at out[7].
    if (size == 0) return;
    size_t n = text ? std::strlen(text) : 0;
    if (n > size - 1) n = size - 1;
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
}

// Returns a buffer from new[] that the caller frees with delete[]. A null text gives a one-byte
// empty string, so callers never receive null and can pass the result to strcmp directly.
char* NewText(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    char* out = new char[n + 1];
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
    return out;
}

// One short-length text of a lobby packet as a new heap text; an empty or missing field reads as "".
char* ReadText(DataPacket* packet, bool* ok = nullptr)
{
    // The returned text is always a new[] buffer, which callers free with delete[]. A null packet
    // reads nothing. `ok` turns false only when the read reports failure with a non-zero length,
    // so a zero-length field counts as read.
    char* text = nullptr;
    short length = 0;
    const int read = packet ? packet->getShortLenString(text, length) : 0;
    if (ok) *ok = read != 0 || length == 0;
    return text ? text : NewText("");
}

// A blob kept as a text of at most `max` characters.
char* ReadBlobText(DataPacket* packet, int max, int* lengthOut = nullptr)
{
    // The packet's blob buffer is freed here once it has been copied. The copy is cut to `max`
    // bytes and terminated, and a negative length counts as 0. For example, a 5000-byte blob with
    // max 4095 gives 4095 bytes and sets *lengthOut to 4095.
    char* bytes = nullptr;
    short length = 0;
    if (packet) packet->getBlob(bytes, length);
    // Without a blob, *lengthOut is left as it was, so callers start it at 0.
    if (!bytes) return NewText("");
    int n = length < 0 ? 0 : length;
    if (n > max) n = max;
    char* out = new char[n + 1];
    std::memcpy(out, bytes, static_cast<size_t>(n));
    out[n] = 0;
    delete[] bytes;
    if (lengthOut) *lengthOut = n;
    return out;
}

// Frees the record together with the three texts it owns. Each pointer must come from new[] or be
// null.
void FreeLobby(_LOBBY* l)
{
    delete[] l->name;
    delete[] l->text;
    delete[] l->description;
    delete l;
}

// Frees a player record and its name, tag and param, which ReadPlayer and NewText allocate with
// new[].
void FreePlayer(_PLAYER* p)
{
    delete[] p->name;
    delete[] p->tag;
    delete[] p->param;
    delete p;
}

// Frees a lobby-info record together with its name, blob and text buffers.
void FreeLobbyInfo(_LOBBY_INFO* i)
{
    delete[] i->name;
    delete[] i->blob;
    delete[] i->text;
    delete i;
}

// The struct is copied member by member first. Then name, text and description each get a fresh
// buffer, so the copy can be freed with FreeLobby without touching the original's texts. The
// description is copied by descriptionLength, not by strlen, so it keeps exactly the recorded
// bytes.
_LOBBY* CopyLobby(const _LOBBY* from)
{
    _LOBBY* l = new _LOBBY(*from);
    l->name = NewText(from->name);
    l->text = NewText(from->text);
    l->description = nullptr;
    if (from->description)
    {
        l->description = new char[from->descriptionLength + 1];
        std::memcpy(l->description, from->description, static_cast<size_t>(from->descriptionLength));
        l->description[from->descriptionLength] = 0;
    }
    return l;
}

// A record count of a reply: never negative, never more than the cap.
int CappedCount(DataPacket* packet)
{
    int count = 0;
    // A null packet or a failed read also gives 0, so the callers' read loops run no times.
    if (!packet || !packet->getInt(count) || count < 0) return 0;
    return count > PyrellManager::kMaxRecords ? PyrellManager::kMaxRecords : count;
}
} // namespace

// The match server's host name, looked up on a thread of its own so that a slow name service never stalls
// a frame. The thread and the manager share the record; whoever lets go last frees it.
struct PyrellManager::MatchLookup
{
    // The lock guards `done` and `ip`, which the lookup thread writes and PollMatchLookup reads.
    // `host` is set before the thread starts and is only read after that.
    std::mutex lock;
    bool done = false;
    std::string host;
    std::string ip;
};

PyrellManager::PyrellManager()
    : m_nConfigState(0), m_pServerConfig(nullptr), m_lobby(nullptr), m_pUser(nullptr), m_pMessage(nullptr),
      m_pUserFriend(nullptr), m_pLogin(nullptr), m_pLeaderboard(nullptr), m_pRank(nullptr), m_pChat(nullptr),
      m_nOwnParam(0), m_eSubState(OSS_NONE),
      m_nErrorCode(0), m_szUserName{}, m_szLobbyTag{}, m_szPassword{}, m_szUid{}, m_nGameId(0),
      m_bRemember(0), m_pOwnPlayer(nullptr), m_szServerIP{}, m_nServerUdpPort(-1), m_nListValue(0),
      m_pLobbyAddress(nullptr), m_bListReceived(0), m_bRoomCreated(0), m_bRoomJoined(0),
      m_bHostLeft(0), m_szRoomHost{}, m_bJoinRefused(0), m_nRoomCapacity(0), m_bMessageSent(0),
      m_bMatchReady(0), m_nScoreToUpload(0), m_nSeatColour{-1, -1, -1, -1}, m_nOwnSeat(-1),
      m_bPlayRequested(0), m_bFriendAdded(1), m_bFriendListReady(0), m_bLobbyLoggedIn(0),
      m_nReconnectStart(-1), m_bReconnecting(0)
{
    // RandomLimitLobbyList draws through this hook. It passes inclusive bounds and clamps any
    // result that falls outside them.
    m_random = [](int a, int b) { return Math::Rand(a, b, 0); };
    // Paired with Clearup, which is the destructor's last step.
    CIPhoneSocket::Startup();
    Configure();
    // Configure may already have run Init, which loads the stored profile. The lines below clear
    // the name and password again, so a newly built manager holds no credentials.
    m_bPlayRequested = 0;
    m_szRoomHost[0] = 0;
    WipePassword();
    std::memset(m_szUserName, 0, sizeof m_szUserName);
    m_bLobbyLoggedIn = 0;
}

PyrellManager::~PyrellManager()
{
    // The disconnect is sent while the lobby object still exists; it is deleted a few lines below.
    if (m_lobby) m_lobby->mpSendDisconnect();
    delete m_pLogin;
    delete m_pLeaderboard;
    delete m_lobby;
    delete m_pUserFriend;
    delete m_pUser;
    delete m_pMessage;
    delete m_pChat;
    delete m_pRank;
    delete m_pServerConfig;
    // The lists are freed after the services, and they do not depend on them.
    ClearLobbyList();
    ClearRoomPlayers();
    ClearLobbyInfoList();
    ClearFriendList();
    delete[] m_pLobbyAddress;
    // The whole password buffer is zeroed before the manager's memory is released.
    WipePassword();
    m_szServerIP[0] = 0;
    m_nServerUdpPort = -1;
    CIPhoneSocket::Clearup();
}

bool PyrellManager::Configure()
{
    // No service named (the shipped configuration's host is a reserved name): nothing to ask, nothing to wait
    // for.
    if (!tolvex::serviceNamed())
    {
        m_nConfigState = 0;
        return false;
    }
    // The configuration object is made once and kept across retries, so the observer is registered
    // once. Update deletes it after state 2 is reached.
    if (!m_pServerConfig)
    {
        m_pServerConfig = new TolvexSereverConfig(kGameVersion);
        m_pServerConfig->RegisterObserver(this);
    }
    // `result` is 1 when the configuration is applied at once, 0 when a reply is pending, and -1
    // when the request is refused. For example, result 0 sets state 1, and IsAvailable then
    // returns false until OnRequestSuccess(FN_CONFIG) sets state 2.
    int result = -1;
    m_pServerConfig->SendGetServerConfig(result);
    m_bConfigRefused = result == -1;
    if (result == 1)
    {
        Init();
        m_nConfigState = 2;
        return true;
    }
    // A refused request (no game identifier) leaves nothing outstanding: the next IsAvailable asks again.
    m_nConfigState = result == 0 ? 1 : 0;
    return false;
}

bool PyrellManager::NoServiceConfigured() const
{
    // True when no service host is named, or when the last request was refused outright (result
    // -1). A pending or timed-out request does not count.
    return !tolvex::serviceNamed() || m_bConfigRefused;
}

bool PyrellManager::IsAvailable()
{
    // Only state 0 sends a new request. While a reply is outstanding (state 1), repeated calls
    // send nothing and return false.
    if (m_nConfigState == 0) return Configure();
    return m_nConfigState == 2;
}

void PyrellManager::Init()
{
    // A second configuration reply builds the services anew.
    delete m_pLogin;
    delete m_pUserFriend;
    delete m_pUser;
    delete m_pMessage;
    delete m_pChat;
    delete m_pLeaderboard;
    delete m_pRank;
    m_pLogin = new TolvexLogin();
    m_pUserFriend = new TolvexUserFriend();
    m_pUser = new TolvexUser();
    m_pMessage = new TolvexMessage();
    m_pChat = new TolvexChat();
    m_pLeaderboard = new TolvexLeaderboard();
    m_pRank = new PyrellRank();
    // The rank service gets its owner before it is registered as an observer with the others.
    m_pRank->SetOwner(this);
    for (TolvexWebComponent* c : std::vector<TolvexWebComponent*>{
             m_pLogin, m_pUserFriend, m_pUser, m_pMessage, m_pChat, m_pLeaderboard, m_pRank})
        c->RegisterObserver(this);
    // Besides the shared observer registration, the chat service reports chat and chat-room events
    // to this manager.
    m_pChat->SetChatObserver(this);
    m_pChat->SetChatRoomObserver(this);
    // An existing lobby connection is closed and deleted. The sub-state restarts at OSS_SERVICES
    // with no reconnect pending.
    if (m_lobby)
    {
        m_lobby->mpDisconnect();
        delete m_lobby;
    }
    m_lobby = nullptr;
    m_eSubState = OSS_SERVICES;
    m_nReconnectStart = -1;
    m_bReconnecting = 0;
    // LoadProfile sets m_bRemember from whether a password was stored. The name and password it
    // read are then cleared below, so only the remember choice survives and SetLoginCredentials
    // must supply the credentials again.
    LoadProfile();
    m_nErrorCode = 0;
    ResetFlags();
    m_bFriendAdded = 1;
    std::memset(m_szUserName, 0, sizeof m_szUserName);
    WipePassword();
    m_szRoomHost[0] = 0;
}

void PyrellManager::ResetFlags()
{
    // Clears the one-shot result flags. m_bFriendAdded is not among them; Init sets it to 1 on its
    // own.
    m_bListReceived = 0;
    m_bRoomCreated = 0;
    m_bRoomJoined = 0;
    m_bHostLeft = 0;
    m_bJoinRefused = 0;
    m_bMessageSent = 0;
    m_bMatchReady = 0;
    m_bPlayRequested = 0;
    m_bFriendListReady = 0;
}

void PyrellManager::WipePassword()
{
    // volatile so that the wipe is not dropped as a dead store before the buffer's end of life.
    volatile char* p = m_szPassword;
    // Zeroes the whole buffer, not just up to the terminator, so no tail of a longer earlier
    // password remains.
    for (size_t i = 0; i < sizeof m_szPassword; ++i)
        p[i] = 0;
}

void PyrellManager::Update()
{
    // The configuration object is pumped until state 2, then freed.
    if (m_pServerConfig)
    {
        m_pServerConfig->Update();
        if (m_nConfigState == 2)
        {
            delete m_pServerConfig;
            m_pServerConfig = nullptr;
        }
    }
    // Runs before the login check, so a pending name lookup is collected even when no services
    // exist.
    PollMatchLookup();
    // m_pLogin is built together with the other services in Init, so checking it alone covers
    // every service pointer used below.
    if (!m_pLogin) return;
    m_pLogin->Update();
    m_pUser->Update();
    m_pMessage->Update();
    m_pLeaderboard->Update();
    m_pUserFriend->Update();
    m_pChat->Update();
    m_pRank->Update();
    // The lobby is pumped only when it exists, an address is known and the web login holds. The
    // sub-state must also be lobby, or the connection must be past CONNECT_NONE, so a live
    // connection keeps running while the sub-state moves on to rooms or matches.
    if ((m_eSubState == OSS_LOBBY || (m_lobby && m_lobby->GetConnectState() != TolvexMPBase::CONNECT_NONE)) &&
        m_pLobbyAddress && m_pLogin && m_pLogin->IsLoggedIn() && m_lobby)
        m_lobby->Update();
}

bool PyrellManager::LoadProfile()
{
    std::memset(m_szUserName, 0, sizeof m_szUserName);
    WipePassword();
    // The login time stamp is not wanted, so null is passed for it.
    const bool ok = CPackLive::ReadVnUserInfo(m_szUserName, sizeof m_szUserName, m_szPassword,
                                              sizeof m_szPassword, nullptr);
    // Per CPackLive, a password is stored only when it was remembered, so a non-empty one restores
    // the remember choice.
    m_bRemember = m_szPassword[0] != 0;
    return ok;
}

bool PyrellManager::SetLoginCredentials(const char* name, const char* password)
{
    if (!name || !password) return false;
    // An over-long name or password is refused whole rather than cut. The old password is wiped
    // before the new one is copied, so no tail of it remains.
    if (std::strlen(name) > static_cast<size_t>(kLoginFieldMax) ||
        std::strlen(password) > static_cast<size_t>(kLoginFieldMax))
        return false;
    CopyText(m_szUserName, sizeof m_szUserName, name);
    WipePassword();
    CopyText(m_szPassword, sizeof m_szPassword, password);
    return true;
}

int PyrellManager::SendLogin()
{
    // Returns 0 when the services are not built yet; otherwise it returns the login service's
    // result.
    if (!m_pLogin) return 0;
    return m_pLogin->SendLogin(m_szUserName, m_szPassword, nullptr, 0, nullptr, nullptr, false);
}

int PyrellManager::GetClientNumber(int mode)
{
    // Modes 1 and 2 give 2 clients. Every other value, unknown ones included, gives 4.
    return mode == 1 || mode == 2 ? 2 : 4;
}

// ---- configuration, login and web results

void PyrellManager::ForgetStoredPassword()
{
    // A player who logs in without being remembered must not find an earlier password still on disk; a
    // stored login without one is left as it is, and none is created.
    char name[kNameSize] = {};
    char password[kNameSize] = {};
    // The record is rewritten with the name kept, remember false and an empty password. Without a
    // stored password nothing is written.
    if (CPackLive::ReadVnUserInfo(name, sizeof name, password, sizeof password, nullptr) && password[0])
        CPackLive::SaveVnUserInfo(false, name, "");
    // The local copy of the stored password is zeroed the same way WipePassword zeroes the member.
    volatile char* p = password;
    for (size_t i = 0; i < sizeof password; ++i)
        p[i] = 0;
}

void PyrellManager::OnLoginSuccess()
{
    // Persists or forgets the password first. It then copies the session identifiers from the
    // login, hands the uid to the four services that take it, and asks for the lobby server. That
    // reply comes back through OnRequestSuccess to OnLobbyServer.
    if (m_bRemember)
        CPackLive::SaveVnUserInfo(true, m_szUserName, m_szPassword);
    else
        ForgetStoredPassword();
    // Zeroing first leaves no tail of an earlier uid behind the new one.
    std::memset(m_szUid, 0, sizeof m_szUid);
    CopyText(m_szUid, sizeof m_szUid, m_pLogin->GetUID());
    m_nGameId = m_pLogin->GetQVD();
    m_nListValue = ZP_API_ATOI(m_pLogin->GetUN().c_str());
    m_pUser->SetUID(m_szUid);
    m_pUserFriend->SetUID(m_szUid);
    m_pMessage->SetUID(m_szUid);
    m_pLeaderboard->SetUID(m_szUid);
    m_nErrorCode = 0;
    m_pLogin->SendGetLobbyServer();
    m_eSubState = OSS_LOBBY;
}

void PyrellManager::OnLobbyServer(const char* text, int length)
{
    const std::string reply(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
    char host[256];
    char port[16];
    getValueN(reply.c_str(), host, sizeof host, 0, '|');
    getValueN(reply.c_str(), port, sizeof port, 1, '|');
    const int portValue = ZP_API_ATOI(port);
    // An address the lobby client could not use (no host, a port outside 1..65535) is a service error.
    if (!host[0] || std::strlen(host) >= sizeof host - 1 || portValue <= 0 || portValue > 65535)
    {
        m_eSubState = OSS_SERVICE_ERROR;
        m_nErrorCode = TOLVEX_ERROR_MISSING_FIELD;
        return;
    }
    char address[300];
    std::snprintf(address, sizeof address, "socket://%s:%d", host, portValue);
    delete[] m_pLobbyAddress;
    m_pLobbyAddress = NewText(address);
    // Any earlier lobby is closed before one is made for the new address. The user name is copied
    // in before the connection is started, and its success arrives at
    // OnMPEstablishConnectionSuccess.
    if (m_lobby)
    {
        m_lobby->mpDisconnect();
        delete m_lobby;
    }
    m_lobby = new TolvexMPLobby(this, m_pLobbyAddress);
    CopyText(m_lobby->m_userName, sizeof m_lobby->m_userName, m_szUserName);
    m_lobby->mpSendEstablishConnection();
    m_eSubState = OSS_LOBBY;
}

void PyrellManager::OnRequestSuccess(int functionId, char* text, int length)
{
    // Each web result is dispatched by function id; ids not listed here are ignored.
    switch (functionId)
    {
    case FN_CONFIG:
        Init();
        m_nConfigState = 2;
        break;
    case FN_LOGIN:
        OnLoginSuccess();
        break;
    case FN_RETRIEVE_PASSWORD:
        m_nErrorCode = 0;
        break;
    case FN_ADD_FRIEND:
        m_bFriendAdded = 1;
        break;
    case FN_FRIEND_LIST:
    case FN_SET_USER_STATE:
    {
        // A set-user-state reply is parsed as a friend list too, and it also clears the error
        // code.
        if (functionId == FN_SET_USER_STATE) m_nErrorCode = 0;
        // Copied by length so the parser sees a terminated text.
        const std::string reply(text ? text : "", text && length > 0 ? static_cast<size_t>(length) : 0);
        GetFriendList(reply.c_str());
        m_bFriendListReady = 1;
        break;
    }
    case FN_SEND_MESSAGE:
        m_nErrorCode = 0;
        m_bMessageSent = 1;
        break;
    case FN_LOBBY_SERVER:
    case FN_LOBBY_SERVER_2:
        OnLobbyServer(text, length);
        break;
    default:
        break;
    }
}

void PyrellManager::OnRequestFailure(int functionId, int errorCode)
{
    // The cases that return early keep the sub-state. A configuration failure goes back to state
    // 0, so the next IsAvailable asks again. Add-friend and send-message failures only record the
    // code. A login failure also wipes the typed password. Login, friend list and every other id
    // fall through to OSS_SERVICE_ERROR.
    switch (functionId)
    {
    case FN_CONFIG:
        m_nConfigState = 0;
        m_nErrorCode = errorCode;
        return;
    case FN_LOGIN:
        WipePassword();
        break;
    case FN_ADD_FRIEND:
        m_bFriendAdded = 1;
        m_nErrorCode = errorCode;
        return;
    case FN_SEND_MESSAGE:
        m_nErrorCode = errorCode;
        return;
    case FN_FRIEND_LIST:
        // The ready flag is set even on failure, so anything polling it sees that the request
        // ended.
        m_bFriendListReady = 1;
        break;
    default:
        break;
    }
    m_eSubState = OSS_SERVICE_ERROR;
    m_nErrorCode = errorCode;
}

void PyrellManager::OnRequestTimeout(int functionId)
{
    // A configuration timeout only re-arms the request; it sets no error code and no sub-state.
    if (functionId == FN_CONFIG)
    {
        m_nConfigState = 0;
        return;
    }
    m_eSubState = OSS_SERVICE_ERROR;
    m_nErrorCode = ERROR_TIMEOUT;
}

void PyrellManager::OnNetworkError()
{
    // The configuration request failing at the transport leaves the manager unconfigured, so that the next
    // IsAvailable asks again instead of waiting for a reply that will never come.
    if (m_nConfigState == 1 && !m_pLogin) m_nConfigState = 0;
    // The lobby is dropped only from OSS_NONE or OSS_LOBBY. In a room or a match the connection
    // object is kept, even though the sub-state becomes a service error.
    if (m_eSubState == OSS_NONE || m_eSubState == OSS_LOBBY) DropLobby();
    m_eSubState = OSS_SERVICE_ERROR;
    m_nErrorCode = ERROR_NETWORK;
}

void PyrellManager::DropLobby()
{
    // Does nothing without a lobby. Otherwise it disconnects, deletes and nulls the lobby, so
    // later m_lobby checks see none.
    if (!m_lobby) return;
    m_lobby->mpDisconnect();
    delete m_lobby;
    m_lobby = nullptr;
}

// ---- lobby connection and errors

void PyrellManager::OnMPNetworkError(int code)
{
    // Lobby network errors are ignored before the lobby login succeeds. During launch or the
    // match-server handoff they are ignored too, so those states are not overwritten.
    if (!m_bLobbyLoggedIn) return;
    if (m_eSubState == OSS_LAUNCHING || m_eSubState == OSS_MATCH_SERVER) return;
    m_eSubState = OSS_LOBBY_ERROR;
    m_nErrorCode = code;
}

void PyrellManager::OnMPFunctionError(char*, int code)
{
    // Every function error becomes a lobby error. The join-refusal codes also raise
    // m_bJoinRefused, and a refused start clears the play request.
    m_eSubState = OSS_LOBBY_ERROR;
    m_nErrorCode = code;
    if (code == LOBBY_JOIN_FULL || code == LOBBY_JOIN_CLOSED || code == LOBBY_JOIN_GONE) m_bJoinRefused = 1;
    if (code == LOBBY_START_REFUSED) m_bPlayRequested = 0;
}

void PyrellManager::OnMPStartGameFailed(int code)
{
    // Only LOBBY_START_REFUSED changes the sub-state; other codes are ignored here.
    if (code == LOBBY_START_REFUSED) m_eSubState = OSS_START_REFUSED;
}

void PyrellManager::OnMPEstablishConnectionSuccess()
{
    if (!m_lobby) return;
    // The lobby login uses the game id and uid recorded in OnLoginSuccess. The uid length excludes
    // the terminator.
    m_lobby->mpSendLobbyLogin(m_nGameId, m_szUid, static_cast<int>(std::strlen(m_szUid)), 0);
    m_eSubState = OSS_LOBBY;
}

void PyrellManager::OnMPDisconnectSuccess()
{
    // A lobby disconnect also logs out of the web login when that service exists.
    if (m_pLogin) m_pLogin->SendLogout();
}

void PyrellManager::OnMPLoginSuccess(DataPacket* packet)
{
    // Set even for a null packet. The first text of the reply is read and discarded; the second is
    // kept as the lobby tag, cut to its buffer.
    m_bLobbyLoggedIn = 1;
    if (!packet) return;
    delete[] ReadText(packet);
    char* tag = ReadText(packet);
    std::memset(m_szLobbyTag, 0, sizeof m_szLobbyTag);
    CopyText(m_szLobbyTag, sizeof m_szLobbyTag, tag);
    delete[] tag;
}

// ---- rooms and room lists

void PyrellManager::ClearLobbyList()
{
    for (_LOBBY* l : m_lobbyList)
        FreeLobby(l);
    m_lobbyList.clear();
}

void PyrellManager::ClearRoomPlayers()
{
    for (_PLAYER* p : m_roomPlayers)
        FreePlayer(p);
    m_roomPlayers.clear();
    // m_pOwnPlayer pointed into the list just freed, so it is cleared with it.
    m_pOwnPlayer = nullptr;
}

void PyrellManager::ClearLobbyInfoList()
{
    for (_LOBBY_INFO* i : m_lobbyInfoList)
        FreeLobbyInfo(i);
    m_lobbyInfoList.clear();
}

void PyrellManager::RandomLimitLobbyList()
{
    // This is a partial shuffle that keeps kListedRooms distinct rooms. Each chosen slot is
    // overwritten with the last unused index. For example, with 5 rooms and 3 to keep, a first
    // draw of 1 keeps room 1 and sets index[1] to 4. The next draw covers 0..3, so room 1 cannot
    // be picked twice.
    const int n = static_cast<int>(m_lobbyList.size());
    if (n <= kListedRooms) return;
    std::vector<_LOBBY*> all(m_lobbyList.begin(), m_lobbyList.end());
    std::vector<int> index(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        index[static_cast<size_t>(i)] = i;
    std::vector<_LOBBY*> kept;
    for (int k = 0; k < kListedRooms; ++k)
    {
        int r = m_random(0, n - 1 - k);
        // A random source that strays out of its bounds must not reach outside the table.
        if (r < 0 || r > n - 1 - k) r = 0;
        // Copies are kept because ClearLobbyList below frees every original record.
        kept.push_back(CopyLobby(all[static_cast<size_t>(index[static_cast<size_t>(r)])]));
        index[static_cast<size_t>(r)] = index[static_cast<size_t>(n - 1 - k)];
    }
    ClearLobbyList();
    m_lobbyList.assign(kept.begin(), kept.end());
}

void PyrellManager::ReadLobbyList(DataPacket* packet, bool full)
{
    ClearLobbyList();
    const int count = CappedCount(packet);
    for (int i = 0; i < count; ++i)
    {
        _LOBBY* l = new _LOBBY;
        const bool idOk = packet->getInt(l->id) != 0;
        l->name = ReadText(packet);
        l->text = ReadText(packet);
        // Full replies carry four flag bytes plus players, extra and a description blob; short
        // replies carry two flags.
        const int flagCount = full ? 4 : 2;
        bool ok = idOk;
        for (int f = 0; f < flagCount; ++f)
            ok = packet->getByte(l->flags[f]) != 0 && ok;
        if (full)
        {
            ok = packet->getInt(l->players) != 0 && ok;
            ok = packet->getInt(l->extra) != 0 && ok;
            int length = 0;
            l->description = ReadBlobText(packet, 4095, &length);
            l->descriptionLength = length;
        }
        // A reply cut short ends the list where it ends.
        if (!ok)
        {
            // Records before the broken one stay in the list. The list is then cut to a random
            // sample when it is too long.
            FreeLobby(l);
            break;
        }
        m_lobbyList.push_back(l);
    }
    RandomLimitLobbyList();
}

void PyrellManager::OnMPListSessionSuccess(DataPacket* packet)
{
    ReadLobbyList(packet, true);
    // Only the full session list raises m_bListReceived; the name and friend searches below only
    // change the sub-state.
    m_bListReceived = 1;
    m_eSubState = OSS_ROOM_LIST;
}

void PyrellManager::OnMPGetLobbyForName(DataPacket* packet)
{
    ReadLobbyList(packet, false);
    m_eSubState = OSS_ROOM_LIST;
}

void PyrellManager::OnMPGetLobbyForFriend(DataPacket* packet)
{
    ReadLobbyList(packet, false);
    m_eSubState = OSS_ROOM_LIST;
}

void PyrellManager::ReadPlayer(DataPacket* packet, _PLAYER* player)
{
    // The field order is name, tag, status byte, param. A failed status read leaves the status as
    // it was.
    player->name = ReadText(packet);
    player->tag = ReadText(packet);
    packet->getByte(player->status);
    player->param = ReadText(packet);
}

_PLAYER* PyrellManager::FindPlayer(const char* name)
{
    // The match is exact and case-sensitive and returns the first one found, while the own record
    // on join is matched without regard to case.
    for (_PLAYER* p : m_roomPlayers)
        if (std::strcmp(p->name, name) == 0) return p;
    return nullptr;
}

void PyrellManager::OnMPCreateSessionSuccess(DataPacket* packet)
{
    ClearRoomPlayers();
    // The creator's own record starts with status 2 and param "0". The room host is set to the own
    // name, so the host-left check in pushes never fires for the player's own name.
    _PLAYER* own = new _PLAYER;
    own->name = NewText(m_szUserName);
    own->tag = NewText(m_szLobbyTag);
    own->status = 2;
    own->param = NewText("0");
    m_roomPlayers.push_back(own);
    m_pOwnPlayer = own;
    int lobbyId = 0;
    if (packet) packet->getInt(lobbyId);
    if (m_lobby) m_lobby->mpSendSetPlayerStatus(3);
    m_eSubState = OSS_IN_ROOM;
    m_bRoomCreated = 1;
    CopyText(m_szRoomHost, sizeof m_szRoomHost, m_szUserName);
}

void PyrellManager::OnMPJoinSessionSuccess(DataPacket* packet)
{
    ClearRoomPlayers();
    const int count = CappedCount(packet);
    for (int i = 0; i < count; ++i)
    {
        _PLAYER* p = new _PLAYER;
        ReadPlayer(packet, p);
        // Only the first record whose name matches the user name, ignoring case, becomes the own
        // record.
        if (!m_pOwnPlayer && strcasecmp(p->name, m_szUserName) == 0) m_pOwnPlayer = p;
        m_roomPlayers.push_back(p);
    }
    m_eSubState = OSS_IN_ROOM;
    m_bRoomJoined = 1;
}

void PyrellManager::OnMPLeaveSessionSuccess()
{
    m_eSubState = OSS_LEFT_ROOM;
}

void PyrellManager::OnMPStartGameSuccess(DataPacket*)
{
    m_eSubState = OSS_LAUNCHING;
}

void PyrellManager::OnMPSetParamSuccess(int what)
{
    char param[16];
    // For example, m_nOwnParam 12 becomes "12". What 37 stores it in every record named like the
    // user; what 40 swaps the own status between 2 and 3 and sends the text to the lobby. Other
    // values change nothing.
    std::snprintf(param, sizeof param, "%d", m_nOwnParam);
    if (what == 37)
    {
        for (_PLAYER* p : m_roomPlayers)
            if (std::strcmp(p->name, m_szUserName) == 0)
            {
                delete[] p->param;
                p->param = NewText(param);
            }
    }
    else if (what == 40)
    {
        // Without an own record there is no status to toggle; the parameter is still confirmed to the lobby.
        if (m_pOwnPlayer)
        {
            if (m_pOwnPlayer->status == 2)
                m_pOwnPlayer->status = 3;
            else if (m_pOwnPlayer->status == 3)
                m_pOwnPlayer->status = 2;
        }
        if (m_lobby) m_lobby->mpSendSetUserParameter(param, static_cast<int>(std::strlen(param)));
    }
}

void PyrellManager::OnMPGetLobbyInfo(DataPacket* packet)
{
    if (!packet) return;
    // The list is cleared by the room list on every refresh; a lobby that floods replies cannot grow it
    // without bound.
    if (static_cast<int>(m_lobbyInfoList.size()) >= kMaxRecords) return;
    _LOBBY_INFO* info = new _LOBBY_INFO;
    info->name = ReadText(packet);
    int length = 0;
    info->blob = ReadBlobText(packet, 4095, &length);
    info->blobLength = static_cast<short>(length);
    packet->getByte(info->bytes1[0]);
    packet->getByte(info->bytes1[1]);
    packet->getInt(info->values[0]);
    packet->getInt(info->values[1]);
    info->text = ReadText(packet);
    packet->getByte(info->bytes2[0]);
    packet->getByte(info->bytes2[1]);
    m_lobbyInfoList.push_back(info);
    m_eSubState = OSS_LOBBY_INFO;
}

void PyrellManager::OnMPAutoMatchRequeset(int code)
{
    // Codes other than 0 and LOBBY_AUTOMATCH_NONE keep the current sub-state.
    if (code == 0 || code == LOBBY_AUTOMATCH_NONE) m_eSubState = OSS_NONE;
}

void PyrellManager::OnMPAutoMatchRequesetCancel()
{
    m_eSubState = OSS_LEFT_ROOM;
}

// ---- pushes and the match server

void PyrellManager::OnMPProcessPushMessages(DataPacket* packet, int type)
{
    if (!packet) return;
    // Pushes are dispatched by type. Player records added here are capped at kMaxRecords, and
    // unknown types are ignored.
    switch (type)
    {
    case 17:
    case 18:
    {
        if (static_cast<int>(m_roomPlayers.size()) >= kMaxRecords) return;
        _PLAYER* p = new _PLAYER;
        ReadPlayer(packet, p);
        m_roomPlayers.push_back(p);
        break;
    }
    case 21:
    case 32:
    {
        // The first text is read and discarded; the second names the player whose record is
        // removed.
        delete[] ReadText(packet);
        char* name = ReadText(packet);
        // The host-left flag is raised only when the removed name is the room host and is not the
        // user's own name.
        if (std::strcmp(name, m_szRoomHost) == 0 && std::strcmp(name, m_szUserName) != 0) m_bHostLeft = 1;
        if (_PLAYER* p = FindPlayer(name))
        {
            // The own pointer is cleared before the record is freed, so it never points at freed
            // memory.
            if (p == m_pOwnPlayer) m_pOwnPlayer = nullptr;
            m_roomPlayers.remove(p);
            FreePlayer(p);
        }
        delete[] name;
        break;
    }
    case 38:
    {
        // Every record with that name gets a fresh copy of the param, cut to kParamTextMax
        // characters.
        char* name = ReadText(packet);
        delete[] ReadText(packet);
        char* param = ReadBlobText(packet, kParamTextMax);
        for (_PLAYER* p : m_roomPlayers)
            if (std::strcmp(p->name, name) == 0)
            {
                delete[] p->param;
                p->param = NewText(param);
            }
        delete[] param;
        delete[] name;
        break;
    }
    case 41:
    {
        char* name = ReadText(packet);
        delete[] ReadText(packet);
        unsigned char status = 0;
        // The status is applied only when the byte was actually read.
        const bool ok = packet->getByte(status) != 0;
        if (_PLAYER* p = FindPlayer(name))
            if (ok) p->status = status;
        delete[] name;
        break;
    }
    case 44:
        m_eSubState = OSS_LAUNCHING;
        break;
    case 47:
    {
        // A record with the same name takes over the incoming tag and param buffers, and the
        // duplicate name is freed. Otherwise a heap copy keeps all three buffers, or all are freed
        // when the list is full.
        _PLAYER incoming;
        ReadPlayer(packet, &incoming);
        if (_PLAYER* p = FindPlayer(incoming.name))
        {
            delete[] p->tag;
            delete[] p->param;
            p->tag = incoming.tag;
            p->param = incoming.param;
            p->status = incoming.status;
            delete[] incoming.name;
        }
        else if (static_cast<int>(m_roomPlayers.size()) < kMaxRecords)
            m_roomPlayers.push_back(new _PLAYER(incoming));
        else
        {
            delete[] incoming.name;
            delete[] incoming.tag;
            delete[] incoming.param;
        }
        break;
    }
    case 50:
        // The match server address is taken only while launching, which sets OSS_LAUNCHING on a
        // launch push or a start success.
        if (m_eSubState == OSS_LAUNCHING) HandMatchServer(packet);
        break;
    case 76:
    {
        // The room is reset to a single own record, as on room creation.
        int lobbyId = 0;
        packet->getInt(lobbyId);
        ClearRoomPlayers();
        _PLAYER* own = new _PLAYER;
        own->name = NewText(m_szUserName);
        own->tag = NewText(m_szLobbyTag);
        own->status = 2;
        own->param = NewText("0");
        m_roomPlayers.push_back(own);
        m_pOwnPlayer = own;
        break;
    }
    case 80:
        m_nErrorCode = ERROR_KICKED;
        break;
    default:
        break;
    }
}

void PyrellManager::HandMatchServer(DataPacket* packet)
{
    char* host = nullptr;
    short hostLength = 0;
    packet->getShortLenString(host, hostLength);
    short unused = 0, port = 0;
    int dropped = 0;
    const bool fieldsOk = packet->getShort(unused) && packet->getShort(port) && packet->getInt(dropped);
    // The port is read as unsigned 16-bit. For example, a short of -15536 gives 50000, and 0 is
    // refused.
    const int portValue = static_cast<unsigned short>(port);
    // The sub-state moves to OSS_MATCH_SERVER before the fields are checked, so a refused address
    // leaves that state with no server set.
    m_eSubState = OSS_MATCH_SERVER;
    CTessimServer::m_nGamePlayerNum = GetGamePlayerNum();
    // The address decides where every packet of the match goes: a missing or overlong host, or a port the
    // network engine cannot send to, is dropped rather than handed on.
    if (!host || !host[0] || std::strlen(host) >= sizeof m_szServerIP || !fieldsOk || portValue == 0)
    {
        ZP_DEBUG_OUT("GET SERVER IP FAILED\n");
        delete[] host;
        return;
    }
    m_nServerUdpPort = portValue;
    in_addr numeric{};
    // A numeric IPv4 address is applied at once; only a name goes to the lookup thread.
    if (inet_pton(AF_INET, host, &numeric) == 1)
    {
        ApplyMatchServer(host);
        delete[] host;
        return;
    }
    // Both sides hold the shared record. Replacing m_pendingLookup abandons an older lookup, while
    // its thread still frees its own reference.
    std::shared_ptr<MatchLookup> job = std::make_shared<MatchLookup>();
    job->host = host;
    delete[] host;
    m_pendingLookup = job;
    std::thread(
        [job]()
        {
            // The lookup gets a heap copy of the host, and whatever text name holds afterwards is
            // taken as the result.
            char* name = NewText(job->host.c_str());
            CIPhoneSocket::TransToIp(name);
            // The lock is held only while the result and the done flag are published.
            std::lock_guard<std::mutex> lock(job->lock);
            if (name) job->ip = name;
            delete[] name;
            job->done = true;
        })
        .detach();
}

void PyrellManager::PollMatchLookup()
{
    if (!m_pendingLookup) return;
    std::string ip;
    {
        // Returns while the thread is still running. Once it is done, the record is released
        // whether or not the result is used.
        std::lock_guard<std::mutex> lock(m_pendingLookup->lock);
        if (!m_pendingLookup->done) return;
        ip = m_pendingLookup->ip;
    }
    m_pendingLookup.reset();
    // The room may have been left or re-launched while the name was looked up.
    if (m_eSubState != OSS_MATCH_SERVER) return;
    // The result must fit m_szServerIP with its terminator.
    if (ip.empty() || ip.size() >= sizeof m_szServerIP)
    {
        ZP_DEBUG_OUT("GET SERVER IP FAILED\n");
        return;
    }
    ApplyMatchServer(ip.c_str());
}

void PyrellManager::ApplyMatchServer(const char* ip)
{
    // The engine receives the text and port as read back from MyIPAddress. m_bMatchReady is raised
    // only when play was requested.
    std::memset(m_szServerIP, 0, sizeof m_szServerIP);
    CopyText(m_szServerIP, sizeof m_szServerIP, ip);
    MyIPAddress address;
    address.setIP(m_szServerIP);
    address.setUdpPort(m_nServerUdpPort);
    Root* root = Root::Get();
    if (root && root->m_pNetworkEngine)
    {
        root->m_pNetworkEngine->m_strMatchServerIp = address.getIP();
        root->m_pNetworkEngine->m_nMatchServerPort = address.getUdpPort();
        root->m_pNetworkEngine->m_bMatchServerSet = 1;
    }
    if (m_bPlayRequested) m_bMatchReady = 1;
}

// ---- friend list

void PyrellManager::ClearFriendList()
{
    for (_FRIEND* f : m_friends)
        delete f;
    m_friends.clear();
}

void PyrellManager::GetFriendList(const char* reply)
{
    // An empty reply keeps the current list. Otherwise field 1 of the '|' split is the count,
    // clamped to 0..kMaxFriends, and the friends sit in fields 3 onward. For example, a count of 2
    // reads fields 3 and 4.
    if (!reply || !reply[0]) return;
    ClearFriendList();
    char field[512];
    getValueN(reply, field, sizeof field, 1, '|');
    int count = ZP_API_ATOI(field);
    if (count < 0) count = 0;
    if (count > kMaxFriends) count = kMaxFriends;
    for (int i = 0; i < count; ++i)
    {
        char entry[512];
        getValueN(reply, entry, sizeof entry, i + 3, '|');
        _FRIEND* f = new _FRIEND;
        char part[256];
        // Each entry splits on '^' into fields 0 to 10. Field 3 is a comma list of one real and
        // two integers.
        getValueN(entry, f->text0, sizeof f->text0, 0, '^');
        getValueN(entry, f->name, sizeof f->name, 1, '^');
        getValueN(entry, f->text2, sizeof f->text2, 2, '^');
        getValueN(entry, part, sizeof part, 3, '^');
        char piece[128];
        getValueN(part, piece, sizeof piece, 0, ',');
        f->rating = ZP_API_ATOF(piece);
        getValueN(part, piece, sizeof piece, 1, ',');
        f->ratingA = ZP_API_ATOI(piece);
        getValueN(part, piece, sizeof piece, 2, ',');
        f->ratingB = ZP_API_ATOI(piece);
        getValueN(entry, part, sizeof part, 4, '^');
        f->value4 = ZP_API_ATOI(part);
        getValueN(entry, part, sizeof part, 5, '^');
        f->value5 = ZP_API_ATOI(part);
        getValueN(entry, f->text6, sizeof f->text6, 6, '^');
        getValueN(entry, part, sizeof part, 7, '^');
        f->value7 = ZP_API_ATOI(part);
        getValueN(entry, f->text8, sizeof f->text8, 8, '^');
        getValueN(entry, f->text9, sizeof f->text9, 9, '^');
        getValueN(entry, f->text10, sizeof f->text10, 10, '^');
        // The list owns each record, which ClearFriendList frees with delete.
        m_friends.push_back(f);
    }
}
