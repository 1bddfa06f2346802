/*
 * Reads the shipped configuration file for the game id, the lobby address and the layout of the
 * game parameters, then drives one ConnectionLobby. Each request method sends a package and
 * records which reply it awaits. Update polls the socket, enforces the reply time-out and passes
 * each received packet to HandleIncomingPacket. That method matches replies against the awaited
 * request and forwards pushes to the observer. m_lobbyStatus tracks progress (0 unconnected, 1
 * connected, 2 logged in, 3 in a lobby, 5 launched) and gates the requests.
 * CLobbyParameterAndQuery builds the parameter block sent with create and list requests.
 */
#include "Multiplayer/TolvexMPLobby.h"
#include "Common/TolvexSereverConfig.h"
#include "Common/ZP_API.h"

#include <cstring>
#include <string>

namespace
{
// The whole shipped configuration file through the porting layer; false when it is missing.
bool readConfigFile(std::string* text)
{
    char path[ZP_MAX_PATH];
    // A negative result means no path could be built. The file handle is an int, where 0 means the
    // open failed.
    if (GetConfigFilePath(path, TolvexMPLobby::kConfigFile) < 0) return false;
    const int file = ZP_API_FILE_OPEN(path, "rb");
    if (!file) return false;
    const int length = ZP_API_FILE_GET_LENGTH(file);
    // The buffer is sized from the reported length and then trimmed to the bytes actually read. An
    // empty or unreadable file therefore still returns true, with empty text.
    text->assign(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    const int got = length > 0 ? ZP_API_FILE_READ(&(*text)[0], 1, length, file) : 0;
    ZP_API_FILE_CLOSE(file);
    text->resize(got > 0 ? static_cast<size_t>(got) : 0);
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// CLobbyParameterAndQuery

CLobbyParameterAndQuery::CLobbyParameterAndQuery()
{
    std::string text;
    if (!readConfigFile(&text))
        ZP_DEBUG_OUT("[CLobbyParameterAndQuery] not found \n");
    else
        TolvexSereverConfig::ForEachConfigLine(
            text.data(), text.size(),
            [&](const std::string& key, const std::string& value)
            {
                if (key == "GAME_PARAM_COUNT")
                {
                    const int count = ZP_API_ATOI(value.c_str());
                    // The count is clamped to 0..kMaxParameters: 15 gives 10, and -3 gives 0.
                    m_count = count < 0 ? 0 : (count > kMaxParameters ? kMaxParameters : count);
                }
                else if (key == "GAME_PARAM_TYPE")
                {
                    // The count read so far decides how many types are taken.
                    size_t at = 0;
                    // With m_count 3 and the value "1|2|5|9", the loop stores 1, 2 and 5, then
                    // stops. A GAME_PARAM_TYPE line that comes before GAME_PARAM_COUNT stores
                    // nothing, because m_count is still 0.
                    for (int i = 0; i < m_count && at <= value.size(); ++i)
                    {
                        const size_t bar = value.find('|', at);
                        const std::string number =
                            value.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
                        m_types[i] = static_cast<unsigned char>(ZP_API_ATOI(number.c_str()));
                        // The last field has no bar after it, so the loop ends here.
                        if (bar == std::string::npos) break;
                        at = bar + 1;
                    }
                }
            });
    // Value-initialised, so every slot starts null. GetEntry, PackParameter and the destructor
    // treat null as unset.
    m_entries = new unsigned char*[kMaxParameters]();
}

CLobbyParameterAndQuery::~CLobbyParameterAndQuery()
{
    for (int i = 0; i < kMaxParameters; ++i)
        delete[] m_entries[i];
    delete[] m_entries;
}

void CLobbyParameterAndQuery::Store(int index, unsigned char kind, const char* text)
{
    // Indexes outside the configured count, and a null text, are ignored without any report.
    if (index < 0 || index >= m_count || !text) return;
    const int length = ZP_API_STRLEN(text);
    // The length goes out as two bytes, so a text over 32,767 characters is dropped.
    if (length > 0x7FFF) return;
    // Entry layout: an index byte, a kind byte, a big-endian 16-bit length, then the text with no
    // terminator. For index 2, kind 1 and "abc" this gives 02 01 00 03 'a' 'b' 'c', seven bytes.
    unsigned char* entry = new unsigned char[length + 4];
    entry[0] = static_cast<unsigned char>(index);
    entry[1] = kind;
    entry[2] = static_cast<unsigned char>(length >> 8);
    entry[3] = static_cast<unsigned char>(length & 0xFF);
    std::memcpy(entry + 4, text, static_cast<size_t>(length));
    // A second Store at the same index replaces the earlier entry. So a slot holds either a value
    // or a condition, whichever came last.
    delete[] m_entries[index];
    m_entries[index] = entry;
    m_entryLengths[index] = length + 4;
}

void CLobbyParameterAndQuery::SetParameterValue(int index, const char* text)
{
    // A parameter value is tagged with its slot's configured type, while a query condition is
    // tagged with its comparison.
    Store(index, GetType(index), text);
}

void CLobbyParameterAndQuery::AddQueryCondition(int index, compareOptT op, const char* text)
{
    Store(index, static_cast<unsigned char>(op), text);
}

const unsigned char* CLobbyParameterAndQuery::GetEntry(int index, int* length) const
{
    const bool set = index >= 0 && index < m_count && m_entries[index];
    if (length) *length = set ? m_entryLengths[index] : 0;
    return set ? m_entries[index] : nullptr;
}

unsigned char* CLobbyParameterAndQuery::PackParameter(int& length)
{
    // A first pass sums the sizes of the set entries, so the block is allocated once.
    int total = 0;
    int set = 0;
    for (int i = 0; i < m_count; ++i)
        if (m_entries[i])
        {
            total += m_entryLengths[i];
            ++set;
        }
    length = 0;
    if (set == 0) return nullptr;
    unsigned char* block = new unsigned char[total + 2]();
    // One byte is enough for the count, because at most kMaxParameters slots can be set.
    block[0] = static_cast<unsigned char>(set);
    int at = 1;
    for (int i = 0; i < m_count; ++i)
        if (m_entries[i])
        {
            std::memcpy(block + at, m_entries[i], static_cast<size_t>(m_entryLengths[i]));
            at += m_entryLengths[i];
        }
    // The count byte plus the entries in index order: with entries of 7 and 5 bytes, the length is
    // 13.
    length = 1 + total;
    return block;
}

// ---------------------------------------------------------------------------------------------------------
// TolvexMPBase

TolvexMPBase::~TolvexMPBase()
{
    delete[] m_errorText;
    delete[] m_host;
    delete m_currentPacket;
}

void TolvexMPBase::SetErrorText(const unsigned char* bytes, int length)
{
    delete[] m_errorText;
    if (length < 0) length = 0;
    // A terminator follows the copied bytes so that observers get a C string. The bytes themselves
    // may still contain zeros.
    m_errorText = new char[length + 1];
    if (length > 0) std::memcpy(m_errorText, bytes, static_cast<size_t>(length));
    m_errorText[length] = 0;
    m_errorTextLength = length;
}

// ---------------------------------------------------------------------------------------------------------
// TolvexMPLobby

TolvexMPLobby::TolvexMPLobby(TolvexMPBaseObserver* observer, const char* address)
{
    m_observer = observer;
    // Owned by the client and freed in its destructor. It takes precedence over the DravoMPURL key
    // of the file.
    m_address = address ? ZP_API_STRNEW(address) : nullptr;
    LoadConfig();
}

TolvexMPLobby::~TolvexMPLobby()
{
    delete[] m_address;
    if (m_connection)
    {
        m_connection->disconnect();
        delete m_connection;
    }
}

void TolvexMPLobby::ParseAddress(const char* address)
{
    // scheme://host:port: the third '/'-separated field is host:port.
    const std::string text = address ? address : "";
    size_t at = 0;
    for (int field = 0; field < 2 && at != std::string::npos; ++field)
    {
        at = text.find('/', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos) return;
    // When no further '/' follows, npos - at still reaches the end of the string.
    const std::string hostPort = text.substr(at, text.find('/', at) - at);
    const size_t colon = hostPort.find(':');
    const std::string host = hostPort.substr(0, colon);
    delete[] m_host;
    // An empty host is stored as null.
    m_host = host.empty() ? nullptr : ZP_API_STRNEW(host.c_str());
    // With no colon the port is 0, and a value outside 0..65535 also becomes 0.
    m_port = colon == std::string::npos ? 0 : ZP_API_ATOI(hostPort.c_str() + colon + 1);
    if (m_port < 0 || m_port > 65535) m_port = 0;
}

int TolvexMPLobby::LoadConfig()
{
    std::string text;
    const bool found = readConfigFile(&text);
    bool addressKey = false;
    if (found)
        TolvexSereverConfig::ForEachConfigLine(text.data(), text.size(),
                                               [&](const std::string& key, const std::string& value)
                                               {
                                                   if (key == "QVD")
                                                       m_gameId = ZP_API_ATOI(value.c_str());
                                                   else if (key == "DravoMPURL" && !m_address)
                                                   {
                                                       ParseAddress(value.c_str());
                                                       addressKey = true;
                                                   }
                                               });
    else
        ZP_DEBUG_OUT("[TolvexMPBase] load config - %s not found \n", kConfigFile);
    // The address given by the login service counts even without the file.
    if (!addressKey && m_address) ParseAddress(m_address);
    return found ? 1 : 0;
}

void TolvexMPLobby::Update()
{
    // Nothing happens until mpSendEstablishConnection has created a connection.
    if (!m_connection) return;
    if (m_connection->isConnected())
    {
        // Pending bytes are read first. The time-out check then runs before any packet from them
        // is handled.
        m_connection->receiveDataLen();
        if (m_waiting &&
            ZP_API_ELAPSED_MS(m_connection->getRequestTime(), ZP_API_GET_TIME()) > kReplyTimeoutMs)
        {
            m_waiting = 0;
            // The code is 41 while not yet logged in (status 0 or 1) and 16434 afterwards.
            const int code = m_lobbyStatus < 2 ? 41 : 16434;
            ZP_DEBUG_OUT("Timeout expired! m_LobbyStatus = %d\n", m_expectedReply);
            mpDisconnect();
            // The code is set after mpDisconnect, so the reset of status and connect state does
            // not hide it.
            m_errorCode = code;
            m_expectedReply = kNoReply;
            if (m_observer) m_observer->OnMPNetworkError(code);
            return;
        }
        mpProcessIncomingMessages();
        return;
    }
    if (m_connectState == CONNECT_CONNECTING && m_connection->getSocket())
    {
        // connect() is polled on each frame until it succeeds or its step reports STEP_FAILED.
        if (m_connection->connect())
        {
            // The wait for the establish reply (type 2) starts here, so its time-out counts from
            // the connect.
            m_connection->setRequestTime(ZP_API_GET_TIME());
            m_waiting = 1;
            m_connectState = CONNECT_CONNECTED;
            return;
        }
        if (m_connection->getConnectStep() != Connection::STEP_FAILED) return;
        m_connectState = CONNECT_FAILED;
    }
    // Failed, or lost after being connected. Reported once: the connect state goes back to none, where it
    // stays after a disconnect of our own, until the owner establishes a new connection.
    if (m_connectState == CONNECT_NONE) return;
    mpDisconnect();
    m_errorCode = -2;
    if (m_observer) m_observer->OnMPNetworkError(-2);
}

void TolvexMPLobby::mpSendEstablishConnection()
{
    // At any nonzero status this is reported as a success at once, and no new connection is built.
    if (m_lobbyStatus != 0)
    {
        m_errorCode = 0;
        if (m_observer) m_observer->OnMPEstablishConnectionSuccess();
        return;
    }
    // An earlier connection is closed and freed before a new one is built from the parsed host and
    // port.
    if (m_connection)
    {
        mpDisconnect();
        delete m_connection;
    }
    m_errorCode = -1;
    m_waiting = 0;
    m_expectedReply = kNoReply;
    m_connection = new ConnectionLobby(m_host, m_port);
    // Forces a terminator, so a full 64-byte name is still a C string.
    m_userName[sizeof m_userName - 1] = 0;
    m_connection->setName(m_userName);
    m_connectState = CONNECT_CONNECTING;
}

void TolvexMPLobby::mpSendDisconnect()
{
    if (!m_connection) return;
    if (m_connection->isConnected())
    {
        m_errorCode = -1;
        m_connection->sendFinishConnectionPackage();
        m_connection->setRequestTime(ZP_API_GET_TIME());
        m_waiting = 1;
        // Expected reply 15 is matched only by a type 4 reply. HandleIncomingPacket then
        // disconnects and reports success.
        m_expectedReply = 15;
        return;
    }
    // When not connected, the client closes locally and reports success at once.
    mpDisconnect();
    m_errorCode = 0;
    if (m_observer) m_observer->OnMPDisconnectSuccess();
}

void TolvexMPLobby::mpDisconnect()
{
    // The connection object is kept for Update or a later establish. The packet is freed and
    // nulled here, which is why HandleIncomingPacket frees the packet through the member
    // afterwards.
    if (m_connection) m_connection->disconnect();
    delete m_currentPacket;
    m_currentPacket = nullptr;
    m_lobbyStatus = 0;
    m_connectState = CONNECT_NONE;
}

bool TolvexMPLobby::CanSend()
{
    // Below status 2 (not logged in), the refusal goes to the observer as error 50. A missing or
    // unconnected connection returns false silently.
    if (m_lobbyStatus < 2)
    {
        m_errorCode = 50;
        if (m_observer) m_observer->OnMPNetworkError(50);
        return false;
    }
    return m_connection && m_connection->isConnected();
}

int TolvexMPLobby::Sent(int sent, int expectedReply)
{
    if (!sent)
    {
        // -100 marks a package that could not be sent, and no reply is awaited.
        m_errorCode = -100;
        return 0;
    }
    // -1 stays until the reply sets 0 or the server's result code.
    m_errorCode = -1;
    m_connection->setRequestTime(ZP_API_GET_TIME());
    m_waiting = 1;
    // The request codes (1 login, 2 leave, 3 status, 4 create, 6 parameter, 8 launch, 13 join, 14
    // rejoin, 17 lobby by name, 18 list) are what takeReply compares against.
    m_expectedReply = expectedReply;
    return 1;
}

int TolvexMPLobby::mpSendLobbyLogin(long userId, const char* name, int nameLength, unsigned char rejoin)
{
    // Login is the one request allowed below status 2; it needs only a connected connection.
    if (!m_connection || !m_connection->isConnected()) return 0;
    // A name length that does not fit a short counts as an unsent request (-100).
    if (nameLength < 0 || nameLength > 0x7FFF) return Sent(0, 1);
    return Sent(m_connection->sendLobbyLoginPackage(userId, name, static_cast<short>(nameLength), rejoin), 1);
}

int TolvexMPLobby::mpSendLeaveLobby()
{
    return CanSend() ? Sent(m_connection->sendLeaveLobbyPackage(), 2) : 0;
}

int TolvexMPLobby::mpSendSetPlayerStatus(unsigned char status)
{
    return CanSend() ? Sent(m_connection->sendSetPlayerStatusPackage(status), 3) : 0;
}

int TolvexMPLobby::mpSendCreateLobby(const char* name, unsigned char firstFlag, unsigned char secondFlag,
                                     int playerLimit, const char* description, int descriptionLength,
                                     const char* password, int passwordLength,
                                     CLobbyParameterAndQuery* parameters)
{
    if (!CanSend()) return 0;
    return Sent(m_connection->sendCreateLobbyPackage(m_gameId, name, firstFlag, secondFlag, playerLimit,
                                                     description, descriptionLength, password, passwordLength,
                                                     parameters),
                4);
}

int TolvexMPLobby::mpSendSetUserParameter(const char* text, int length)
{
    if (!CanSend()) return 0;
    if (length > 0x7FFF) return Sent(0, 6);
    return Sent(m_connection->sendSetUserParameter(text, static_cast<short>(length)), 6);
}

int TolvexMPLobby::mpSendLaunchLobbyGame()
{
    return CanSend() ? Sent(m_connection->sendLunchLobbyGamePackage(), 8) : 0;
}

int TolvexMPLobby::mpSendJoinLobby(int lobbyId, unsigned char flag, const char* password, int passwordLength)
{
    return CanSend() ? Sent(m_connection->sendJoinLobbyPackage(lobbyId, flag, password, passwordLength), 13)
                     : 0;
}

int TolvexMPLobby::mpSendRejoinLobby(int value)
{
    return CanSend() ? Sent(m_connection->sendRejoinLobbyPackage(value), 14) : 0;
}

int TolvexMPLobby::mpSendGetLobbyForNameWithGameParam(const char* userName)
{
    return CanSend() ? Sent(m_connection->sendGetLobbyForNameWithGameParam(userName), 17) : 0;
}

int TolvexMPLobby::mpSendGetLobbyListWithGameParam(int listKey, int firstIndex, unsigned char count,
                                                   CLobbyParameterAndQuery* conditions,
                                                   unsigned char lastFlag)
{
    if (!CanSend()) return 0;
    return Sent(
        m_connection->sendGetLobbyListPackageWithGameParam(m_gameId, listKey, firstIndex < 0 ? 0 : firstIndex,
                                                           count == 0 ? 1 : count, conditions, lastFlag),
        18);
}

void TolvexMPLobby::mpProcessIncomingMessages()
{
    if (!m_connection) return;
    // The keep-alive is sent only once logged in.
    if (m_lobbyStatus >= 2) m_connection->keepConnectionAlive();
    delete m_currentPacket;
    m_currentPacket = nullptr;
    // At most one packet is handled per call.
    DataPacket* packet = m_connection->getNextIncomingPacket();
    if (packet) HandleIncomingPacket(packet);
}

void TolvexMPLobby::HandleIncomingPacket(DataPacket* packet)
{
    if (!packet) return;
    delete m_currentPacket;
    m_currentPacket = packet;
    unsigned char header = 0;
    // Two header bytes are skipped before the message type is read.
    packet->getByte(header);
    packet->getByte(header);
    const int type = packet->GetMessageType();
    ZP_DEBUG_OUT("get respone Msg type: %d\n", type);

    // A reply to the awaited request: false when it is dropped, failed or carried an error code (each
    // reported here); true on success, with the packet standing after the result code.
    auto takeReply = [&](int expected, const char* missing) -> bool
    {
        // A reply that is not the awaited one is dropped without touching the wait state. A stray
        // reply therefore cannot cancel the time-out of another request.
        if (m_expectedReply != expected) return false;
        m_expectedReply = kNoReply;
        m_waiting = 0;
        int result = 0;
        // A reply too short to hold its result int is reported as error 40.
        if (!packet->getInt(result))
        {
            ZP_DEBUG_OUT(missing);
            m_errorCode = 40;
            if (m_observer) m_observer->OnMPNetworkError(40);
            return false;
        }
        if (result != 0)
        {
            // The whole message body becomes the error text, not only the bytes after the result.
            SetErrorText(packet->getMessageBody(), packet->getMessageLen());
            m_errorCode = result;
            if (m_observer) m_observer->OnMPFunctionError(m_errorText, result);
            return false;
        }
        m_errorCode = 0;
        return true;
    };

    switch (type)
    {
    case 2:
        // Status 1 allows only the login request.
        m_lobbyStatus = 1;
        m_errorCode = 0;
        m_waiting = 0;
        if (m_observer) m_observer->OnMPEstablishConnectionSuccess();
        break;
    case 4:
        // A finish reply counts only after mpSendDisconnect has asked for it.
        if (m_expectedReply != 15) break;
        m_expectedReply = kNoReply;
        m_waiting = 0;
        mpDisconnect();
        m_errorCode = 0;
        if (m_observer) m_observer->OnMPDisconnectSuccess();
        break;
    case 6:
        // Logged in only when the server says so: a refused login leaves the player where they were.
        if (takeReply(1, "Msg error 2\n"))
        {
            m_lobbyStatus = 2;
            if (m_observer) m_observer->OnMPLoginSuccess(packet);
        }
        break;
    case 10:
    {
        int number = 0;
        // Keep-alive replies carry one int; only a missing one is reported.
        if (!packet->getInt(number))
        {
            m_errorCode = 40;
            if (m_observer) m_observer->OnMPNetworkError(40);
        }
        break;
    }
    case 12:
        if (takeReply(4, "Msg error 2\n"))
        {
            m_lobbyStatus = 3;
            m_master = 1;
            if (m_observer) m_observer->OnMPCreateSessionSuccess(packet);
        }
        break;
    case 16:
        if (takeReply(13, "Msg error 2\n"))
        {
            m_lobbyStatus = 3;
            m_master = 0;
            if (m_observer) m_observer->OnMPJoinSessionSuccess(packet);
        }
        break;
    case 20:
        if (takeReply(2, "Msg error 2\n"))
        {
            m_lobbyStatus = 2;
            if (m_observer) m_observer->OnMPLeaveSessionSuccess();
        }
        break;
    case 37:
        if (takeReply(6, "Msg error 2\n") && m_observer) m_observer->OnMPSetParamSuccess(37);
        break;
    case 40:
        if (takeReply(3, "Msg error 2\n") && m_observer) m_observer->OnMPSetParamSuccess(40);
        break;
    case 43:
        // If the player left the lobby before the launch reply arrived, that reply is consumed
        // silently.
        if (m_expectedReply == 8 && m_lobbyStatus < 3)
        {
            // Not in a lobby any more: nothing to launch, and nothing left to wait for.
            m_expectedReply = kNoReply;
            m_waiting = 0;
            break;
        }
        if (takeReply(8, "Msg error\n"))
        {
            m_lobbyStatus = 5;
            if (m_observer) m_observer->OnMPStartGameSuccess(packet);
        }
        break;
    case 46:
        if (takeReply(14, "Msg error\n") && m_observer) m_observer->OnMPRejoinLobbySuccess(packet, false);
        break;
    case 97:
        if (takeReply(18, "Msg error 2\n") && m_observer) m_observer->OnMPListSessionSuccess(packet);
        break;
    case 98:
        if (takeReply(17, "Msg error 2\n") && m_observer) m_observer->OnMPListSessionSuccess(packet);
        break;
    case 17:
    case 18:
    case 21:
    case 32:
    case 35:
    case 38:
    case 41:
    case 47:
    case 76:
    case 80:
        // These pushes are forwarded whatever the status or the awaited reply.
        if (m_observer) m_observer->OnMPProcessPushMessages(packet, type);
        break;
    case 44:
        // A launch push outside a lobby is ignored. Inside one, it sets status 5 before the
        // observer sees it.
        if (m_lobbyStatus < 3) break;
        m_lobbyStatus = 5;
        if (m_observer) m_observer->OnMPProcessPushMessages(packet, 44);
        break;
    case 50:
        // Game-server pushes count only after launch (status 5).
        if (m_lobbyStatus != 5) break;
        m_errorCode = 0;
        if (m_observer) m_observer->OnMPProcessPushMessages(packet, 50);
        break;
    default:
        break;
    }
    // A callback may have disconnected the client, which deletes the current packet already.
    delete m_currentPacket;
    m_currentPacket = nullptr;
}
