#pragma once
// The lobby client: over one ConnectionLobby to the lobby server it establishes the connection, logs the
// player in to the lobby, lists, creates, joins, leaves and launches lobbies, and hands every reply and push
// to its observer. The owner calls Update once a frame; every request is watched by an 18 s reply time-out on
// the porting layer's clock.
#include "Multiplayer/Connection.h"
#include "Multiplayer/DataPacket.h"

// What the lobby client reports. A DataPacket handed to a callback stands right after the reply's result code
// (after the type for a push); it is deleted when the callback returns.
class TolvexMPBaseObserver
{
public:
    virtual void OnMPNetworkError(int code) = 0;
    virtual void OnMPFunctionError(char* errorText, int code) = 0;
    virtual void OnMPEstablishConnectionSuccess() = 0;
    virtual void OnMPDisconnectSuccess() = 0;
    virtual void OnMPLoginSuccess(DataPacket* packet) = 0;
    virtual void OnMPCreateSessionSuccess(DataPacket* packet) = 0;
    virtual void OnMPListSessionSuccess(DataPacket* packet) = 0;
    virtual void OnMPJoinSessionSuccess(DataPacket* packet) = 0;
    virtual void OnMPLeaveSessionSuccess() = 0;
    virtual void OnMPKickOutPlayerSuccess() = 0;
    virtual void OnMPStartGameSuccess(DataPacket* packet) = 0;
    virtual void OnMPFinishGameSuccess() = 0;
    virtual void OnMPuPnPTestSuccess() = 0;
    virtual void OnMPLeaveGameSuccess() = 0;
    virtual void OnMPSetParamSuccess(int replyType) = 0;
    virtual void OnMPProcessPushMessages(DataPacket* packet, int type) = 0;
    virtual void OnMPRejoinLobbySuccess(DataPacket* packet, bool flag) = 0;
    virtual void OnMPGetLobbyInfo(DataPacket* packet) = 0;
    virtual void OnMPStartGameFailed(int code) = 0;
    virtual void OnMPGetLobbyForName(DataPacket* packet) = 0;
    virtual void OnMPGetLobbyForFriend(DataPacket* packet) = 0;
    virtual void OnMPAutoMatchRequeset(int code) = 0;
    virtual void OnMPAutoMatchRequesetCancel() = 0;

protected:
    ~TolvexMPBaseObserver() = default;
};

// The comparison of a query condition, written as one byte.
enum compareOptT
{
    COMPARE_EQUAL = 0,
    COMPARE_NOT_EQUAL = 1,
    COMPARE_LESS = 2,
    COMPARE_LESS_EQUAL = 3,
    COMPARE_GREATER = 4,
    COMPARE_GREATER_EQUAL = 5
};

// The game parameters of a lobby, or the conditions of a lobby search; their number and types come from the
// shipped configuration file ("GAME_PARAM_COUNT", "GAME_PARAM_TYPE").
class CLobbyParameterAndQuery
{
public:
    static constexpr int kMaxParameters = 10;

    CLobbyParameterAndQuery();
    virtual ~CLobbyParameterAndQuery();
    CLobbyParameterAndQuery(const CLobbyParameterAndQuery&) = delete;
    CLobbyParameterAndQuery& operator=(const CLobbyParameterAndQuery&) = delete;

    virtual void SetParameterValue(int index, const char* text);
    virtual void AddQueryCondition(int index, compareOptT op, const char* text);
    // The set entries as one block (count byte, then each entry); null and length 0 when none is set. The
    // caller frees the block (delete[]).
    virtual unsigned char* PackParameter(int& length);

    int GetCount() const { return m_count; }
    unsigned char GetType(int index) const { return index >= 0 && index < m_count ? m_types[index] : 0; }
    // The stored bytes of an entry (null when unset) and their number.
    const unsigned char* GetEntry(int index, int* length) const;

private:
    void Store(int index, unsigned char kind, const char* text);

    int m_count = 0;
    unsigned char m_types[kMaxParameters] = {};
    unsigned char** m_entries = nullptr;
    int m_entryLengths[kMaxParameters] = {};
};

class TolvexMPBase
{
public:
    enum
    {
        CONNECT_NONE = 0,
        CONNECT_CONNECTING = 1,
        CONNECT_CONNECTED = 2,
        CONNECT_FAILED = 3
    };

    TolvexMPBase() = default;
    virtual ~TolvexMPBase();
    TolvexMPBase(const TolvexMPBase&) = delete;
    TolvexMPBase& operator=(const TolvexMPBase&) = delete;

    virtual void Update() = 0;
    virtual void mpSendEstablishConnection() {}
    virtual int mpPrepareGameData() { return 0; }
    virtual void mpSendDisconnect() {}
    virtual void mpDisconnect() = 0;
    virtual void mpSendKickOutPlayer(char*) {}
    virtual void mpSendKickOutPlayer(unsigned short*) {}
    virtual void mpSendLeaveGame() {}
    virtual void mpSendStartGame() {}
    virtual void mpSendFinishGame() {}
    virtual bool mpIsInSession() = 0;
    virtual bool mpIsInRoom() = 0;
    virtual bool mpIsInGame() = 0;
    virtual bool mpIsMaster() = 0;
    virtual void mpSendUPnPPortMapping() {}
    virtual void mpProcessIncomingMessages() = 0;
    virtual void mpProcessPushMessages() {}

    // The player's name, written by the owner before connecting (at most 63 characters).
    char m_userName[64] = {};

    int GetErrorCode() const { return m_errorCode; }
    // The whole message of the last reply that carried an error code (it may hold zero bytes: see its
    // length).
    const char* GetErrorText() const { return m_errorText; }
    int GetErrorTextLength() const { return m_errorTextLength; }
    int GetGameId() const { return m_gameId; }
    const char* GetHost() const { return m_host; }
    int GetPort() const { return m_port; }
    unsigned char GetLobbyStatus() const { return m_lobbyStatus; }
    int GetConnectState() const { return m_connectState; }

protected:
    void SetErrorText(const unsigned char* bytes, int length);

    TolvexMPBaseObserver* m_observer = nullptr;
    int m_gameId = 0;
    char* m_errorText = nullptr;
    int m_errorTextLength = 0;
    int m_errorCode = 0;
    char* m_host = nullptr;
    int m_port = 0;
    unsigned char m_lobbyStatus = 0;
    DataPacket* m_currentPacket = nullptr;
    int m_connectState = CONNECT_NONE;
};

class TolvexMPLobby : public TolvexMPBase
{
public:
    static constexpr int kReplyTimeoutMs = 18000;
    // The expected reply when none is awaited.
    static constexpr int kNoReply = 20;
    static constexpr const char* kConfigFile = "oconf.bar";

    // address: "scheme://host:port" of the lobby server, or null to take it from the configuration file.
    TolvexMPLobby(TolvexMPBaseObserver* observer, const char* address);
    ~TolvexMPLobby() override;

    // 0 when the configuration file is missing.
    int LoadConfig();
    void Update() override;
    void mpSendEstablishConnection() override;
    void mpSendDisconnect() override;
    void mpDisconnect() override;
    bool mpIsInSession() override { return m_lobbyStatus > 2; }
    bool mpIsInRoom() override { return m_lobbyStatus > 2; }
    bool mpIsInGame() override { return m_lobbyStatus > 4; }
    bool mpIsMaster() override { return m_master != 0; }
    void mpProcessIncomingMessages() override;

    // Requests: 1 when sent, 0 when refused (not logged in to the lobby, no connection, or a field that does
    // not fit a lobby packet).
    int mpSendLobbyLogin(long userId, const char* name, int nameLength, unsigned char rejoin);
    int mpSendLeaveLobby();
    int mpSendSetPlayerStatus(unsigned char status);
    int mpSendCreateLobby(const char* name, unsigned char firstFlag, unsigned char secondFlag,
                          int playerLimit, const char* description, int descriptionLength,
                          const char* password, int passwordLength, CLobbyParameterAndQuery* parameters);
    int mpSendSetUserParameter(const char* text, int length);
    int mpSendLaunchLobbyGame();
    int mpSendJoinLobby(int lobbyId, unsigned char flag, const char* password, int passwordLength);
    int mpSendRejoinLobby(int value);
    int mpSendGetLobbyForNameWithGameParam(const char* userName);
    int mpSendGetLobbyListWithGameParam(int listKey, int firstIndex, unsigned char count,
                                        CLobbyParameterAndQuery* conditions, unsigned char lastFlag);

    // Handles one received lobby packet (its bytes after the length prefix); the client owns it from here.
    void HandleIncomingPacket(DataPacket* packet);

    ConnectionLobby* GetConnection() const { return m_connection; }
    bool IsWaiting() const { return m_waiting != 0; }
    int GetExpectedReply() const { return m_expectedReply; }

protected:
    // The common part of every request after the lobby login: logged in, then sent and awaited.
    bool CanSend();
    int Sent(int sent, int expectedReply);
    void ParseAddress(const char* address);

    ConnectionLobby* m_connection = nullptr;
    char* m_address = nullptr;
    unsigned char m_waiting = 0;
    unsigned char m_master = 0;
    int m_expectedReply = kNoReply;
};
