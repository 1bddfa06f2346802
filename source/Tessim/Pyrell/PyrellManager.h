#pragma once
// The game's one online manager: it asks for the server configuration, owns the online service objects,
// logs the player in, keeps the lobby connection, follows rooms, room lists and lobby pushes, and hands the
// match server's address to the network engine. Everything runs on the main thread from Update; the menus
// poll the sub-state, the error code and the one-shot flags it publishes.
#include "Chat/TolvexChat.h"
#include "Common/TolvexComponent.h"
#include "Multiplayer/TolvexMPLobby.h"

#include <functional>
#include <list>
#include <memory>

class TolvexSereverConfig;
class TolvexUser;
class TolvexMessage;
class TolvexUserFriend;
class TolvexLogin;
class TolvexLeaderboard;
class PyrellRank;

// One open room as the lobby lists it.
struct _LOBBY
{
    int id = 0;
    char* name = nullptr;
    char* text = nullptr;
    char* description = nullptr;
    int descriptionLength = 0;
    unsigned char flags[4] = {};
    int players = 0;
    int extra = 0;
};

// One player of the current room. Status 2 is "in the room", 3 "ready".
struct _PLAYER
{
    char* name = nullptr;
    char* tag = nullptr;
    unsigned char status = 0;
    char* param = nullptr;
};

struct _LOBBY_INFO
{
    char* name = nullptr;
    char* blob = nullptr;
    short blobLength = 0;
    unsigned char bytes1[2] = {};
    int values[2] = {};
    char* text = nullptr;
    unsigned char bytes2[2] = {};
};

// One friend of the friend-list reply; field 1 (`name`) is the friend's user name.
struct _FRIEND
{
    char text0[128] = {};
    char name[128] = {};
    char text2[128] = {};
    double rating = 0;
    int ratingA = 0;
    int ratingB = 0;
    int value4 = 0;
    int value5 = 0;
    char text6[128] = {};
    int value7 = 0;
    char text8[3] = {};
    char text9[32] = {};
    char text10[32] = {};
};

class PyrellManager : public TolvexMPBaseObserver,
                      public TolvexObserver,
                      public TolvexChatObserver,
                      public TolvexChatRoomObserver
{
public:
    enum OnlineSubState
    {
        OSS_NONE = 0,
        OSS_SERVICES = 1,
        OSS_LOBBY = 8,
        OSS_IN_ROOM = 9,
        OSS_ROOM_LIST = 10,
        OSS_LAUNCHING = 11,
        OSS_MATCH_SERVER = 12,
        OSS_LOBBY_ERROR = 14,
        OSS_SERVICE_ERROR = 15,
        OSS_LEFT_ROOM = 17,
        OSS_START_REFUSED = 20,
        OSS_LOBBY_INFO = 21,
    };
    // Web function ids the manager answers.
    enum
    {
        FN_CONFIG = 1,
        FN_LOGIN = 15,
        FN_RETRIEVE_PASSWORD = 52,
        FN_ADD_FRIEND = 59,
        FN_FRIEND_LIST = 61,
        FN_SEND_MESSAGE = 77,
        FN_SET_USER_STATE = 97,
        FN_LOBBY_SERVER = 107,
        FN_LOBBY_SERVER_2 = 108,
    };
    // Error codes written by the manager itself.
    enum
    {
        ERROR_WAITING = -1,
        ERROR_NETWORK = -2,
        // No service is configured (NoServiceConfigured): nothing was asked or sent.
        ERROR_NO_SERVICE = -3,
        ERROR_TIMEOUT = 41,
        ERROR_KICKED = 16464,
    };
    // Lobby function errors with a meaning of their own.
    enum
    {
        LOBBY_JOIN_FULL = 16398,
        LOBBY_JOIN_CLOSED = 16399,
        LOBBY_JOIN_GONE = 16430,
        LOBBY_START_REFUSED = 16416,
        LOBBY_AUTOMATCH_NONE = 16433,
    };
    // Sizes of the manager's texts and the caps on what the lobby and the service may fill.
    static constexpr int kNameSize = 64;
    static constexpr int kLobbyTagSize = 8;
    static constexpr int kUidSize = 128;
    static constexpr int kServerIpSize = 64;
    static constexpr int kRoomHostSize = 64;
    // A player parameter blob keeps at most this many characters.
    static constexpr int kParamTextMax = 199;
    // No lobby reply or push is believed to hold more records than this.
    static constexpr int kMaxRecords = 255;
    // Rooms kept of a listing.
    static constexpr int kListedRooms = 4;
    // The stored login's fields hold 15 bytes and a NUL; longer names and passwords are refused at entry.
    static constexpr int kLoginFieldMax = 15;
    // A friend-list reply keeps no more friends than this.
    static constexpr int kMaxFriends = 255;

    PyrellManager();
    ~PyrellManager() override;
    PyrellManager(const PyrellManager&) = delete;
    PyrellManager& operator=(const PyrellManager&) = delete;

    bool Configure();
    bool IsAvailable();
    // Whether no online service is configured: the settings name no service (the shipped host lies under the
    // reserved ".invalid" domain), or the shipped "oconf.bar" gives no game identifier to ask with. Then
    // nothing is looked up or sent, and waiting would never end.
    bool NoServiceConfigured() const;
    void Init();
    void Update();
    void SetOnlineSubState(int state) { m_eSubState = static_cast<OnlineSubState>(state); }
    OnlineSubState GetOnlineSubState() const { return m_eSubState; }
    bool LoadProfile();
    // Takes the name and password the player typed (UTF-8). False, and nothing changed, when either does not
    // fit the stored login's 15 bytes: cutting there could split a character and store a login that fails.
    bool SetLoginCredentials(const char* name, const char* password);
    // Sends the login of the name and password held (function 15).
    int SendLogin();
    static int GetClientNumber(int mode);
    int GetGamePlayerNum() const { return static_cast<int>(m_roomPlayers.size()); }

    void ClearLobbyList();
    void RandomLimitLobbyList();
    void ClearRoomPlayers();
    void ClearLobbyInfoList();
    void GetFriendList(const char* reply);
    void ClearFriendList();

    // The random source of RandomLimitLobbyList: an int between a and b inclusive. Math::Rand by default;
    // tests install a seeded one.
    std::function<int(int, int)> m_random;

    // TolvexMPBaseObserver
    void OnMPNetworkError(int code) override;
    void OnMPFunctionError(char* errorText, int code) override;
    void OnMPEstablishConnectionSuccess() override;
    void OnMPDisconnectSuccess() override;
    void OnMPLoginSuccess(DataPacket* packet) override;
    void OnMPCreateSessionSuccess(DataPacket* packet) override;
    void OnMPListSessionSuccess(DataPacket* packet) override;
    void OnMPJoinSessionSuccess(DataPacket* packet) override;
    void OnMPLeaveSessionSuccess() override;
    void OnMPKickOutPlayerSuccess() override {}
    void OnMPStartGameSuccess(DataPacket* packet) override;
    void OnMPFinishGameSuccess() override {}
    void OnMPuPnPTestSuccess() override {}
    void OnMPLeaveGameSuccess() override {}
    void OnMPSetParamSuccess(int what) override;
    void OnMPProcessPushMessages(DataPacket* packet, int type) override;
    void OnMPRejoinLobbySuccess(DataPacket*, bool) override {}
    void OnMPGetLobbyInfo(DataPacket* packet) override;
    void OnMPStartGameFailed(int code) override;
    void OnMPGetLobbyForName(DataPacket* packet) override;
    void OnMPGetLobbyForFriend(DataPacket* packet) override;
    void OnMPAutoMatchRequeset(int code) override;
    void OnMPAutoMatchRequesetCancel() override;

    // TolvexObserver
    void OnNetworkError() override;
    void OnRequestTimeout(int functionId) override;
    void OnRequestSuccess(int functionId, char* text, int length) override;
    void OnRequestFailure(int functionId, int errorCode) override;

    // The game's chat client never connects: none of these is ever called.
    void OnChatConnected() override {}
    void OnChatDisconnect(int, int) override {}
    void OnChatRoster(const char*, const char*, const char*, int) override {}
    void OnChatRosterPresence(const char*, const char*, const char*, int) override {}
    void OnChatAddBuddy(const char*) override {}
    void OnChatRemoveBuddy(const char*) override {}
    void OnChatBuddyRequest(const char*, const char*) override {}
    void OnChatRoomInvitation(const char*, const char*, const char*, const char*, const char*) override {}
    void OnChatRoomMessage(const char*, const char*, const char*) override {}
    void OnChatRoomFound(const char*, const char*) override {}
    void OnChatRoomPresence(const char*, const char*, int) override {}
    void OnChatRoomInvitationDecline(const char*, const char*, const char*) override {}
    void OnChatRoomConfigResult(const char*, bool) override {}

    int m_nConfigState;
    TolvexSereverConfig* m_pServerConfig;
    TolvexMPLobby* m_lobby;
    TolvexUser* m_pUser;
    TolvexMessage* m_pMessage;
    TolvexUserFriend* m_pUserFriend;
    TolvexLogin* m_pLogin;
    TolvexLeaderboard* m_pLeaderboard;
    PyrellRank* m_pRank;
    TolvexChat* m_pChat;
    int m_nOwnParam;
    OnlineSubState m_eSubState;
    int m_nErrorCode;
    char m_szUserName[kNameSize];
    char m_szLobbyTag[kLobbyTagSize];
    char m_szPassword[kNameSize];
    char m_szUid[kUidSize];
    int m_nGameId;
    unsigned char m_bRemember;

    std::list<_LOBBY*> m_lobbyList;
    std::list<_PLAYER*> m_roomPlayers;
    _PLAYER* m_pOwnPlayer;
    std::list<_FRIEND*> m_friends;
    char m_szServerIP[kServerIpSize];
    int m_nServerUdpPort;

    int m_nListValue;
    std::list<_LOBBY_INFO*> m_lobbyInfoList;
    char* m_pLobbyAddress;
    unsigned char m_bListReceived;
    unsigned char m_bRoomCreated;
    unsigned char m_bRoomJoined;
    unsigned char m_bHostLeft;
    char m_szRoomHost[kRoomHostSize];
    unsigned char m_bJoinRefused;
    int m_nRoomCapacity;
    unsigned char m_bMessageSent;
    unsigned char m_bMatchReady;
    int m_nScoreToUpload;
    int m_nSeatColour[4];
    int m_nOwnSeat;
    unsigned char m_bPlayRequested;
    unsigned char m_bFriendAdded;
    unsigned char m_bFriendListReady;
    unsigned char m_bLobbyLoggedIn;
    int m_nReconnectStart;
    unsigned char m_bReconnecting;

    // The match server's host name is resolved off the main thread; true while that lookup runs.
    bool IsResolvingMatchServer() const { return m_pendingLookup != nullptr; }

    struct MatchLookup;

private:
    void OnLoginSuccess();
    void OnLobbyServer(const char* text, int length);
    void DropLobby();
    void ResetFlags();
    void WipePassword();
    void ForgetStoredPassword();
    void ReadLobbyList(DataPacket* packet, bool full);
    void ReadPlayer(DataPacket* packet, _PLAYER* player);
    _PLAYER* FindPlayer(const char* name);
    void HandMatchServer(DataPacket* packet);
    void ApplyMatchServer(const char* ip);
    void PollMatchLookup();

    std::shared_ptr<MatchLookup> m_pendingLookup;
    // The last configuration request was refused before sending (no game identifier).
    bool m_bConfigRefused = false;
};
