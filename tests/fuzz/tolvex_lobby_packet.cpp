// Lobby packets from the server: any bytes, cut into packets by their length prefix as the connection does,
// are read by the message catalogue and handled by the lobby client in any state; nothing is read past a
// packet, and what a callback reads stays within it.
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"
#include "Multiplayer/LobbyMessages.h"
#include "Multiplayer/TolvexMPLobby.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A failed property traps instead of returning, so the fuzzer records it as a crash.
void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// Reads what the catalogue holds for the type; every text it gives fits in a lobby message.
void readByType(DataPacket* p, int type)
{
    std::string a, b;
    unsigned char status = 0;
    int id = 0;
    lobby::Player player;
    std::vector<lobby::Player> players;
    std::vector<lobby::Lobby> lobbies;
    lobby::Rejoin rejoin;
    lobby::GameServer server;
    // Each case maps a message type to its catalogue reader; any other type reads nothing but
    // still gets the cursor check below.
    switch (type)
    {
    case 6:
        lobby::readLoginReply(p, a);
        check(a.size() <= lobby::kMaxShortTag);
        break;
    case 12:
        lobby::readCreateReply(p, id);
        break;
    case 16:
        lobby::readPlayers(p, players);
        for (const lobby::Player& q : players)
            check(q.name.size() + q.tag.size() + q.parameter.size() <= DataPacketLobby::kMaxMessageBytes);
        break;
    case 97:
    case 98:
        lobby::readLobbies(p, lobbies);
        for (const lobby::Lobby& l : lobbies)
            check(l.name.size() + l.description.size() <= DataPacketLobby::kMaxMessageBytes);
        break;
    case 46:
        lobby::readRejoinReply(p, rejoin);
        break;
    case 17:
    case 18:
    case 47:
        lobby::readPlayer(p, player);
        break;
    case 21:
    case 32:
        lobby::readPlayerLeft(p, a);
        break;
    case 38:
        lobby::readParameterPush(p, a, b);
        break;
    case 41:
        lobby::readStatusPush(p, a, status);
        break;
    case 50:
        lobby::readGameServerPush(p, server);
        // A port read from the packet must fit the 16-bit range whatever bytes it came from.
        check(server.port >= 0 && server.port <= 65535);
        break;
    default:
        break;
    }
    DataPacketLobby* lobbyPacket = dynamic_cast<DataPacketLobby*>(p);
    // However far a reader advanced, the cursor may not pass the message length; a packet that is
    // not a DataPacketLobby also traps.
    check(lobbyPacket && lobbyPacket->getCursor() <= lobbyPacket->getMessageLen());
}

// Every success callback that carries a packet goes to the reader for that reply's type, so
// packets the client dispatches are held to the same checks as the standalone reads.
struct ReadingObserver : TolvexMPBaseObserver
{
    void OnMPNetworkError(int) override {}
    void OnMPFunctionError(char* text, int) override { check(text != nullptr); }
    void OnMPEstablishConnectionSuccess() override {}
    void OnMPDisconnectSuccess() override {}
    void OnMPLoginSuccess(DataPacket* p) override { readByType(p, 6); }
    void OnMPCreateSessionSuccess(DataPacket* p) override { readByType(p, 12); }
    void OnMPListSessionSuccess(DataPacket* p) override { readByType(p, 97); }
    void OnMPJoinSessionSuccess(DataPacket* p) override { readByType(p, 16); }
    void OnMPLeaveSessionSuccess() override {}
    void OnMPKickOutPlayerSuccess() override {}
    void OnMPStartGameSuccess(DataPacket*) override {}
    void OnMPFinishGameSuccess() override {}
    void OnMPuPnPTestSuccess() override {}
    void OnMPLeaveGameSuccess() override {}
    void OnMPSetParamSuccess(int) override {}
    // Push messages arrive with their own type, which selects the reader directly.
    void OnMPProcessPushMessages(DataPacket* p, int type) override { readByType(p, type); }
    void OnMPRejoinLobbySuccess(DataPacket* p, bool) override { readByType(p, 46); }
    void OnMPGetLobbyInfo(DataPacket*) override {}
    void OnMPStartGameFailed(int) override {}
    void OnMPGetLobbyForName(DataPacket*) override {}
    void OnMPGetLobbyForFriend(DataPacket*) override {}
    void OnMPAutoMatchRequeset(int) override {}
    void OnMPAutoMatchRequesetCancel() override {}
};

class FuzzLobby : public TolvexMPLobby
{
public:
    explicit FuzzLobby(TolvexMPBaseObserver* observer) : TolvexMPLobby(observer, "socket://127.0.0.1:1") {}
    // Puts the client into a chosen status, waiting for a chosen reply, so HandleIncomingPacket
    // treats the next packet as that reply.
    void stage(unsigned char status, int expected)
    {
        m_lobbyStatus = status;
        m_expectedReply = expected;
        m_waiting = 1;
    }
};

// The running state indexes these modulo their sizes, 12 and 5.
const int kExpected[] = {20, 1, 2, 3, 4, 6, 8, 13, 14, 15, 17, 18};
const unsigned char kStatus[] = {0, 1, 2, 3, 5};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000) return 0;
    // The temporary config directory is made once per process; if mkdtemp fails the input is
    // skipped and setup is retried next time.
    static bool ready = false;
    if (!ready)
    {
        char dir[] = "/tmp/tolvex_lobby_fuzz_XXXXXX";
        if (!mkdtemp(dir)) return 0;
        tolvex::settings().configDir = dir;
        ZP_DEBUG_SET_OUTPUT(nullptr);
        ready = true;
    }
    ReadingObserver observer;
    FuzzLobby client(&observer);
    size_t at = 1;
    unsigned int state = data[0];
    while (at + 2 <= size)
    {
        // Two-byte big-endian length prefix: bytes 0x01 0x2C give 300.
        const int length = data[at] * 256 + data[at + 1];
        at += 2;
        // A prefix longer than what is left is clamped: length 300 with 120 bytes remaining gives
        // a body of 120.
        const int body = static_cast<int>(std::min<size_t>(static_cast<size_t>(length), size - at));
        // The packet alone, read from after its type by every reader of the catalogue.
        for (int type : {6, 12, 16, 46, 50, 97, 17, 21, 38, 41})
        {
            DataPacketLobby alone;
            // A body the packet refuses is refused for every type, so the remaining readers are
            // skipped.
            if (!alone.setMessageBody(data + at, body)) break;
            unsigned char header = 0;
            // Two header bytes and the type are consumed first, so each reader starts at the
            // payload.
            alone.getByte(header);
            alone.getByte(header);
            alone.GetMessageType();
            readByType(&alone, type);
        }
        // The same bytes as the client receives them, in the state the input chose.
        client.stage(kStatus[state % 5], kExpected[(state / 5) % 12]);
        DataPacketLobby* packet = new DataPacketLobby();
        packet->setMessageBody(data + at, body);
        client.HandleIncomingPacket(packet);
        check(client.GetErrorText() == nullptr ||
              client.GetErrorTextLength() <= DataPacketLobby::kMaxPacketBytes);
        // The length is mixed in so consecutive packets land in different states: state 3 with
        // length 300 becomes 321, selecting kStatus[1] and kExpected[4].
        state = state * 7 + static_cast<unsigned int>(length);
        // Advancing by the clamped body means a truncated last packet ends the loop.
        at += static_cast<size_t>(body);
    }
    return 0;
}
