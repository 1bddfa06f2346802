/*
 * Carries packets over a TolvexSocket in two framings: the base Connection puts a one-byte length
 * before each body, and ConnectionLobby sends each DataPacketLobby body as it stands and reads a
 * two-byte, high-byte-first length before each incoming body. Outgoing packets form a singly
 * linked queue that addOutgoingPacket starts sending when it was empty. Incoming bodies are
 * gathered by receiveDataLen, a small state machine over m_recvStep, and handed out in order by
 * getNextIncomingPacket. connect() is polled step by step until it returns 1, and disconnect()
 * deletes the socket, both queues and the receive state.
 */
#include "Multiplayer/Connection.h"
#include "Common/TolvexSocket.h"
#include "Common/ZP_API.h"
#include "Multiplayer/TolvexMPLobby.h"

#include <cerrno>
#include <cstring>

namespace
{
// EINTR counts as a retry as well. The caller stops for now and tries again later instead of
// disconnecting.
bool wouldBlock(TolvexSocket* socket)
{
    const int e = socket->GetLastError();
    return e == EAGAIN || e == EWOULDBLOCK || e == EINTR;
}
} // namespace

// The host is copied, so the caller's text need not outlive the connection. The socket is only
// obtained here; connect() creates and connects it.
Connection::Connection(const char* host, int port)
    : m_host(host ? ZP_API_STRNEW(host) : nullptr), m_port(port)
{
    std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
    m_socket = TolvexSocketFactory::GetSocket(host, port, nullptr);
}

Connection::~Connection()
{
    // disconnect() deletes the socket and both queues. m_host and m_name are the heap copies made
    // by the constructor and setName.
    disconnect();
    delete[] m_host;
    delete[] m_name;
}

int Connection::connect()
{
    // Each call does one step. STEP_NONE creates the socket; STEP_CONNECTING polls ConnectByName
    // until it returns 1 or the socket's state leaves NONE and PENDING. Every other step returns
    // 0.
    switch (m_connectStep)
    {
    case STEP_NONE:
        // A missing socket, a null or empty host, or port 0 fails at once without touching the
        // socket.
        if (m_socket && m_host && m_host[0] && m_port != 0 && m_socket->CreateSocket())
            m_connectStep = STEP_CONNECTING;
        else
            m_connectStep = STEP_FAILED;
        return 0;
    case STEP_CONNECTING:
    {
        if (!m_socket)
        {
            m_connectStep = STEP_FAILED;
            return 0;
        }
        if (m_socket->ConnectByName(m_host) == 1)
        {
            // Set before the establish packets are queued, because addOutgoingPacket deletes
            // packets while m_connected is 0.
            m_connected = 1;
            sendEstablishConnectionPackage();
            receiveDataLen();
            // Starts the keep-alive timer at the moment of connection.
            m_lastSendTime = ZP_API_GET_TIME();
            m_connectStep = STEP_CONNECTED;
            return 1;
        }
        // The socket gives up on its own when the lookup or the connect takes too long.
        const int state = m_socket->GetConnectState();
        if (state != TolvexSocket::CONNECT_NONE && state != TolvexSocket::CONNECT_PENDING)
            m_connectStep = STEP_FAILED;
        return 0;
    }
    default:
        return 0;
    }
}

// Deletes every packet from head onward and leaves both ends null, so the queue is empty and can
// be filled again.
void Connection::deleteQueue(DataPacket*& head, DataPacket*& tail)
{
    while (head)
    {
        DataPacket* next = head->getNextPacket();
        delete head;
        head = next;
    }
    tail = nullptr;
}

void Connection::disconnect()
{
    // Cleared first, so packets queued after this are deleted instead of queued.
    m_connected = 0;
    if (m_socket)
    {
        m_socket->CloseSocket();
        delete m_socket;
        m_socket = nullptr;
    }
    deleteQueue(m_outHead, m_outTail);
    deleteQueue(m_inHead, m_inTail);
    std::memset(m_recvBuffer, 0, sizeof m_recvBuffer);
    std::memset(m_sendBuffer, 0, sizeof m_sendBuffer);
    // Resets the receive state and the partial-send offset, so no half-read frame or half-sent
    // packet outlives the connection.
    m_recvCount = 0;
    m_recvNeeded = 0;
    m_recvStep = 0;
    m_sentOfHead = 0;
    m_lastSendTime = 0;
}

void Connection::addOutgoingPacket(DataPacket* packet)
{
    if (!packet) return;
    // The link is cleared so that successors from some earlier list are not pulled into this
    // queue.
    packet->setNextPacket(nullptr);
    // The queue takes ownership either way: while not connected the packet is deleted.
    if (!m_connected)
    {
        delete packet;
        return;
    }
    // Only a packet that arrives at an empty queue starts sendData. Later ones wait behind it and
    // go out with it, or on a later flush.
    if (!m_outHead)
    {
        m_outHead = m_outTail = packet;
        sendData();
        return;
    }
    m_outTail->setNextPacket(packet);
    m_outTail = packet;
}

// Appends at the tail, so getNextIncomingPacket hands packets out in the order they arrived.
void Connection::addIncomingPacket(DataPacket* packet)
{
    if (!packet) return;
    packet->setNextPacket(nullptr);
    if (m_inTail)
        m_inTail->setNextPacket(packet);
    else
        m_inHead = packet;
    m_inTail = packet;
}

// The caller owns the returned packet, which comes back unlinked.
DataPacket* Connection::getNextIncomingPacket()
{
    DataPacket* p = m_inHead;
    if (!p) return nullptr;
    m_inHead = p->getNextPacket();
    if (!m_inHead) m_inTail = nullptr;
    p->setNextPacket(nullptr);
    return p;
}

// Walks the whole queue, one step per queued packet.
int Connection::outgoingCount() const
{
    int n = 0;
    for (DataPacket* p = m_outHead; p; p = p->getNextPacket())
        ++n;
    return n;
}

void Connection::setName(const char* name)
{
    delete[] m_name;
    m_name = name ? ZP_API_STRNEW(name) : nullptr;
}

// Callers make sure m_outHead is not null. The partial-send offset is reset because it belonged to
// the packet being dropped.
void Connection::dropOutgoingHead()
{
    DataPacket* head = m_outHead;
    m_outHead = head->getNextPacket();
    if (!m_outHead) m_outTail = nullptr;
    delete head;
    m_sentOfHead = 0;
}

// The base framing: one length byte, then the body of a DefaultDataPacket.
void Connection::sendData()
{
    while (m_outHead)
    {
        if (!m_connected || !m_socket)
        {
            disconnect();
            return;
        }
        // The length must fit the single length byte. A negative or longer one drops the packet
        // unsent, and the loop goes on with the next.
        int length = m_outHead->getMessageLen();
        if (length < 0 || length > 255)
        {
            dropOutgoingHead();
            continue;
        }
        m_sendBuffer[0] = static_cast<unsigned char>(length);
        // Uses 1 + length bytes of m_sendBuffer, at most 256.
        std::memcpy(m_sendBuffer + 1, m_outHead->getMessageBody(), static_cast<size_t>(length));
        // Any negative return ends the connection, which also deletes the rest of the queue.
        if (m_socket->Send(reinterpret_cast<const char*>(m_sendBuffer), length + 1) < 0)
        {
            disconnect();
            return;
        }
        m_lastSendTime = ZP_API_GET_TIME();
        dropOutgoingHead();
    }
}

void Connection::receiveDataLen()
{
    // Reads only when Select(0) reports data, so a call never waits, and each call does at most
    // one read.
    if (!m_connected || !m_socket || m_socket->Select(0) <= 0) return;
    // Step 0 reads the length byte. Step 1 gathers that many body bytes across as many calls as it
    // takes.
    if (m_recvStep == 0)
    {
        const int n = m_socket->Recv(reinterpret_cast<char*>(m_recvBuffer), 1);
        // 0 bytes from a readable socket means the peer closed.
        if (n == 0) disconnect();
        if (n != 1) return;
        m_recvNeeded = m_recvBuffer[0];
        m_recvCount = 0;
        m_recvStep = 1;
        return;
    }
    if (m_recvNeeded > m_recvCount)
    {
        const int n =
            m_socket->Recv(reinterpret_cast<char*>(m_recvBuffer) + m_recvCount, m_recvNeeded - m_recvCount);
        if (n == 0) disconnect();
        if (n <= 0) return;
        m_recvCount += n;
    }
    // Only a complete body becomes a DefaultDataPacket on the incoming queue; the state then goes
    // back to step 0 for the next length byte.
    if (m_recvCount < m_recvNeeded) return;
    DefaultDataPacket* packet = new DefaultDataPacket();
    packet->setMessageBody(m_recvBuffer, m_recvNeeded);
    addIncomingPacket(packet);
    m_recvStep = 0;
    m_recvCount = 0;
}

void Connection::sendEstablishConnectionPackage()
{
    // Both packets carry the same number, from ZP_API_GET_RANDOM over m_name; a null name adds
    // nothing to it.
    const int number = ZP_API_GET_RANDOM(m_name);
    DefaultDataPacket* first = new DefaultDataPacket();
    first->addByte('s');
    first->addByte('w');
    first->addInt(number);
    DefaultDataPacket* second = new DefaultDataPacket();
    second->addByte('s');
    second->addByte('r');
    second->addInt(number);
    // Queued in this order, and the first starts sending at once if the queue was empty.
    addOutgoingPacket(first);
    addOutgoingPacket(second);
}

void Connection::sendFinishConnectionPackage()
{
    DefaultDataPacket* finish = new DefaultDataPacket();
    finish->addByte('s');
    finish->addByte('x');
    addOutgoingPacket(finish);
}

// ---------------------------------------------------------------------------------------------------------
// ConnectionLobby

ConnectionLobby::ConnectionLobby(const char* host, int port) : Connection(host, port) {}

// Sends each body with no length byte added and keeps partial sends. m_sentOfHead is how much of
// the head packet has already gone out.
void ConnectionLobby::sendData()
{
    while (m_outHead)
    {
        if (!m_connected || !m_socket)
        {
            ZP_DEBUG_OUT("sendData: PPP not open, disconnect.\n");
            disconnect();
            return;
        }
        const int ready = m_socket->Select(1);
        // A negative result keeps both the queue and the connection; only a failed Send below
        // disconnects.
        if (ready < 0)
        {
            ZP_DEBUG_OUT("sendData: select error.\n");
            return;
        }
        // Not writable now: the packet waits, and the next frame tries again.
        if (ready == 0) return;
        const int length = m_outHead->getMessageLen();
        const unsigned char* body = m_outHead->getMessageBody();
        const int sent =
            m_socket->Send(reinterpret_cast<const char*>(body) + m_sentOfHead, length - m_sentOfHead);
        if (sent < 0)
        {
            // A would-block error is not a failure: the same bytes are offered again on a later
            // call.
            if (wouldBlock(m_socket)) return;
            disconnect();
            return;
        }
        m_lastSendTime = ZP_API_GET_TIME();
        // Example: a 40-byte packet sent as 25 and then 15 bytes: m_sentOfHead goes to 25, then
        // 40, and only then is the head dropped.
        m_sentOfHead += sent;
        // Part of a packet went out: the rest follows before anything else, or the stream would tear.
        if (m_sentOfHead < length) return;
        dropOutgoingHead();
    }
}

void ConnectionLobby::receiveDataLen()
{
    if (!m_connected || !m_socket) return;
    // Packets that could not go out when they were queued go now.
    if (m_outHead) sendData();
    // sendData may have disconnected.
    if (!m_connected || !m_socket) return;
    if (m_recvStep != 0 && m_recvStep != 1)
    {
        ZP_DEBUG_OUT("ConnectionLobby::receiveDataLen-- error m_iRecvStep = %d\n", m_recvStep);
        return;
    }
    // Step 0 always wants the two length bytes. Step 1 keeps the body length set when the header
    // completed.
    if (m_recvStep == 0) m_recvNeeded = 2;
    if (m_socket->Select(0) < 0 || !m_socket->IsReadyForRW()) return;
    // Cleared only at the start of a header or body, never in the middle of a partial read.
    if (m_recvCount == 0) std::memset(m_recvBuffer, 0, 128);
    const int n =
        m_socket->Recv(reinterpret_cast<char*>(m_recvBuffer) + m_recvCount, m_recvNeeded - m_recvCount);
    if (n == 0)
    {
        disconnect();
        return;
    }
    if (n < 0)
    {
        if (!wouldBlock(m_socket)) disconnect();
        return;
    }
    m_recvCount += n;
    if (m_recvCount < m_recvNeeded) return;
    if (m_recvStep == 0)
    {
        // High byte first. Example: bytes 0x01 0x02 give 258.
        const int length = m_recvBuffer[0] * 256 + m_recvBuffer[1];
        // A length above the largest message, or one too short for the header and the type, means the stream
        // is not the lobby's (or has lost its place): nothing after it can be trusted.
        if (length > DataPacketLobby::kMaxMessageBytes || length < 6)
        {
            ZP_DEBUG_OUT("ConnectionLobby: refused a packet of length %d, disconnect.\n", length);
            disconnect();
            return;
        }
        // The body is read next into the start of the buffer, over the header, since m_recvCount
        // restarts at 0.
        m_recvNeeded = length;
        m_recvCount = 0;
        m_recvStep = 1;
        return;
    }
    // A complete body becomes a DataPacketLobby, and the state goes back to reading a two-byte
    // header.
    DataPacketLobby* packet = new DataPacketLobby();
    packet->setMessageBody(m_recvBuffer, m_recvNeeded);
    addIncomingPacket(packet);
    std::memset(m_recvBuffer, 0, 128);
    m_recvStep = 0;
    m_recvCount = 0;
    m_recvNeeded = 2;
}

void ConnectionLobby::sendEstablishConnectionPackage()
{
    // Resets the receive state, so the first reply is read starting from a header.
    m_recvStep = 0;
    m_recvCount = 0;
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(1);
    // queue deletes the packet if addInt failed or the connection is down.
    queue(packet, packet->addInt(ZP_API_GET_RANDOM(nullptr)) != 0);
    m_requestTime = ZP_API_GET_TIME();
}

void ConnectionLobby::sendFinishConnectionPackage()
{
    DataPacketLobby* packet = new DataPacketLobby();
    packet->InitMessage(3);
    queue(packet, packet->addInt(ZP_API_GET_RANDOM(nullptr)) != 0);
}

// Takes ownership of packet in every case. A packet that failed to build, or any packet while
// disconnected, is deleted and 0 is returned; otherwise packMessage finishes it before it is
// queued and 1 is returned.
int ConnectionLobby::queue(DataPacketLobby* packet, bool built)
{
    if (!built || !m_connected)
    {
        delete packet;
        return 0;
    }
    packet->packMessage();
    addOutgoingPacket(packet);
    return 1;
}

int ConnectionLobby::sendLobbyLoginPackage(long userId, const char* name, short nameLength,
                                           unsigned char rejoin)
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(5);
    // The && chain stops at the first add that fails, and queue then deletes the half-built
    // packet. userId is sent as an int.
    const bool ok = p->addInt(static_cast<int>(userId)) && p->addShortLenString(name, nameLength) &&
                    p->addByte(rejoin ? 1 : 0);
    return queue(p, ok);
}

bool ConnectionLobby::keepConnectionAlive()
{
    // A keep-alive goes out only when more than kKeepAliveMs have passed since the last send;
    // ZP_API_ELAPSED_MS keeps this right across the clock's wrap. Every send updates
    // m_lastSendTime, so other traffic postpones it.
    if (!m_connected || ZP_API_ELAPSED_MS(m_lastSendTime, ZP_API_GET_TIME()) <= kKeepAliveMs) return false;
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(9);
    return queue(p, true) != 0;
}

int ConnectionLobby::addParameters(DataPacket& packet, CLobbyParameterAndQuery* parameters)
{
    // With no parameters, a single 0 byte is written.
    if (!parameters) return packet.addByte(0);
    int length = 0;
    unsigned char* block = parameters->PackParameter(length);
    // A null block from PackParameter adds nothing and counts as success (1).
    if (!block) return 1;
    // The block length must fit a short, or the packet is refused.
    const int ok = length <= 0x7FFF ? packet.addQueryString(reinterpret_cast<const char*>(block),
                                                            static_cast<short>(length))
                                    : 0;
    // The block is freed with delete[] here once it has been added to the packet.
    delete[] block;
    return ok;
}

int ConnectionLobby::sendCreateLobbyPackage(int, const char* name, unsigned char firstFlag,
                                            unsigned char secondFlag, int playerLimit,
                                            const char* description, int descriptionLength,
                                            const char* password, int passwordLength,
                                            CLobbyParameterAndQuery* parameters)
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(11);
    const int nameLength = name ? ZP_API_STRLEN(name) : 0;
    // Each length must fit the short it is sent as. A longer one refuses the packet instead of
    // cutting the length.
    const bool ok = nameLength <= 0x7FFF && descriptionLength <= 0x7FFF && passwordLength <= 0x7FFF &&
                    p->addShortLenString(name, static_cast<short>(nameLength)) && p->addByte(firstFlag) &&
                    p->addByte(secondFlag) && p->addShort(static_cast<short>(playerLimit)) &&
                    p->addBlob(const_cast<char*>(description), static_cast<short>(descriptionLength)) &&
                    p->addBlob(const_cast<char*>(password), static_cast<short>(passwordLength)) &&
                    addParameters(*p, parameters);
    return queue(p, ok);
}

int ConnectionLobby::sendJoinLobbyPackage(int lobbyId, unsigned char flag, const char* password,
                                          int passwordLength)
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(15);
    const bool ok = passwordLength <= 0x7FFF && p->addInt(lobbyId) && p->addByte(flag) &&
                    p->addBlob(const_cast<char*>(password), static_cast<short>(passwordLength));
    return queue(p, ok);
}

int ConnectionLobby::sendLeaveLobbyPackage()
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(19);
    return queue(p, true);
}

int ConnectionLobby::sendSetUserParameter(const char* text, short length)
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(36);
    return queue(p, p->addBlob(const_cast<char*>(text), length) != 0);
}

int ConnectionLobby::sendSetPlayerStatusPackage(unsigned char status)
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(39);
    return queue(p, p->addByte(status) != 0);
}

int ConnectionLobby::sendLunchLobbyGamePackage()
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(42);
    return queue(p, true);
}

int ConnectionLobby::sendRejoinLobbyPackage(int value)
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(45);
    return queue(p, p->addInt(value) != 0);
}

int ConnectionLobby::sendGetLobbyListPackageWithGameParam(int, int listKey, int firstIndex,
                                                          unsigned char count,
                                                          CLobbyParameterAndQuery* conditions,
                                                          unsigned char lastFlag)
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(96);
    // A count of 0 is sent as 1, and a negative first index as 0.
    const bool ok = p->addInt(listKey) && p->addByte(count == 0 ? 1 : count) &&
                    p->addInt(firstIndex < 0 ? 0 : firstIndex) && addParameters(*p, conditions) &&
                    p->addByte(lastFlag);
    return queue(p, ok);
}

int ConnectionLobby::sendGetLobbyForNameWithGameParam(const char* userName)
{
    DataPacketLobby* p = new DataPacketLobby();
    p->InitMessage(97);
    const int length = userName ? ZP_API_STRLEN(userName) : 0;
    // The name follows zero int, byte and int fields, with its length limited to a short like the
    // other texts.
    const bool ok = length <= 0x7FFF && p->addInt(0) && p->addByte(0) && p->addInt(0) &&
                    p->addBlob(const_cast<char*>(userName), static_cast<short>(length));
    return queue(p, ok);
}
