#pragma once
// The lobby's TCP connection: one polled socket connected step by step from the frame, a queue of packets to
// send and a queue of packets received. Connection frames packets with one length byte (its own base form,
// which nothing in the game uses); ConnectionLobby frames them with the lobby's 2-byte length and writes the
// lobby's requests. Main thread only; nothing blocks.
#include "Multiplayer/DataPacket.h"

class TolvexSocket;
class CLobbyParameterAndQuery;

class Connection
{
public:
    enum
    {
        STEP_NONE = 0,
        STEP_CONNECTING = 1,
        STEP_CONNECTED = 2,
        STEP_FAILED = 3
    };
    static constexpr int kBufferBytes = 4097;

    Connection(const char* host, int port);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // One step of connecting; 1 on the frame on which the connection is made.
    int connect();
    bool isConnected() const { return m_connected != 0; }
    int getConnectStep() const { return m_connectStep; }
    // Closes and deletes the socket (this object cannot connect again) and every queued packet.
    void disconnect();
    // Takes the packet; it is deleted at once when not connected, and sent at once when nothing waits before
    // it.
    void addOutgoingPacket(DataPacket* packet);
    void addIncomingPacket(DataPacket* packet);
    // The oldest received packet, or null; the caller owns it.
    DataPacket* getNextIncomingPacket();
    int outgoingCount() const;
    void setName(const char* name);
    const char* getName() const { return m_name; }
    const char* getHost() const { return m_host; }
    int getPort() const { return m_port; }
    TolvexSocket* getSocket() const { return m_socket; }

    virtual void sendData();
    virtual void receiveDataLen();
    virtual void sendEstablishConnectionPackage();
    virtual void sendFinishConnectionPackage();

protected:
    void deleteQueue(DataPacket*& head, DataPacket*& tail);
    // Removes the head of the outgoing queue and deletes it.
    void dropOutgoingHead();

    int m_connectStep = STEP_NONE;
    unsigned char m_connected = 0;
    unsigned char m_recvBuffer[kBufferBytes];
    unsigned char m_sendBuffer[kBufferBytes];
    TolvexSocket* m_socket = nullptr;
    char* m_host = nullptr;
    int m_port = 0;
    DataPacket* m_outHead = nullptr;
    DataPacket* m_outTail = nullptr;
    DataPacket* m_inHead = nullptr;
    DataPacket* m_inTail = nullptr;
    int m_lastSendTime = 0;
    char* m_name = nullptr;
    int m_recvCount = 0;
    int m_recvNeeded = 0;
    int m_recvStep = 0;
    // Bytes of the head packet already written (a send that the socket took only in part).
    int m_sentOfHead = 0;
};

class ConnectionLobby : public Connection
{
public:
    static constexpr int kKeepAliveMs = 10000;

    ConnectionLobby(const char* host, int port);

    void sendData() override;
    void receiveDataLen() override;
    void sendEstablishConnectionPackage() override;
    void sendFinishConnectionPackage() override;

    // The request writers: each returns 1 when the packet was built and queued, 0 when it was refused (a
    // field that does not fit a lobby packet, or no connection).
    int sendLobbyLoginPackage(long userId, const char* name, short nameLength, unsigned char rejoin);
    // Queues a keep-alive when nothing was sent for 10,000 ms.
    bool keepConnectionAlive();
    int sendCreateLobbyPackage(int gameId, const char* name, unsigned char firstFlag,
                               unsigned char secondFlag, int playerLimit, const char* description,
                               int descriptionLength, const char* password, int passwordLength,
                               CLobbyParameterAndQuery* parameters);
    int sendJoinLobbyPackage(int lobbyId, unsigned char flag, const char* password, int passwordLength);
    int sendLeaveLobbyPackage();
    int sendSetUserParameter(const char* text, short length);
    int sendSetPlayerStatusPackage(unsigned char status);
    int sendLunchLobbyGamePackage();
    int sendRejoinLobbyPackage(int value);
    int sendGetLobbyListPackageWithGameParam(int gameId, int listKey, int firstIndex, unsigned char count,
                                             CLobbyParameterAndQuery* conditions, unsigned char lastFlag);
    int sendGetLobbyForNameWithGameParam(const char* userName);

    int getRequestTime() const { return m_requestTime; }
    void setRequestTime(int ms) { m_requestTime = ms; }

    // Writes the parameters block of a create or list request.
    static int addParameters(DataPacket& packet, CLobbyParameterAndQuery* parameters);

private:
    int queue(DataPacketLobby* packet, bool built);

    int m_requestTime = 0;
};
