/*
 * Builds lobby packets from hex text and turns every observer callback into one line of text, so
 * tests can compare events as plain strings. unhex feeds received(), which wraps body bytes in a
 * DataPacketLobby. StagedLobby::feed hands that packet straight to HandleIncomingPacket without
 * any socket, after stage() has set the status, expected reply and waiting flag that a session
 * would otherwise have reached. RecordingLobbyObserver parses each packet with the lobby:: readers
 * and appends the result to events.
 */
#pragma once
// Shared pieces of the lobby tests: packets from hex, a recording lobby observer that reads each callback's
// packet by the message catalogue, and a lobby client whose state a test can set.
#include "Multiplayer/LobbyMessages.h"
#include "Multiplayer/TolvexMPLobby.h"

#include <cstdio>
#include <string>
#include <vector>

namespace lobby_test
{
// Writes two lowercase digits per byte with no separators, so {0x0a, 0xff} gives "0aff"; `two`
// holds both digits plus the terminator that snprintf writes.
inline std::string hex(const unsigned char* bytes, int length)
{
    std::string out;
    char two[3];
    for (int i = 0; i < length; ++i)
    {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

// Spaces are dropped first so tests can group fields, e.g. "0a 0102" gives {0x0a, 0x01, 0x02}.
// Only spaces are skipped, and a trailing odd digit is never read.
inline std::vector<unsigned char> unhex(const std::string& text)
{
    std::vector<unsigned char> out;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    // The i + 1 bound makes sure two digits remain for each byte.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// A received lobby packet: its bytes after the length prefix.
inline DataPacketLobby* received(const std::string& hexBody)
{
    const std::vector<unsigned char> bytes = unhex(hexBody);
    // The packet is allocated with new and returned without being freed here.
    DataPacketLobby* p = new DataPacketLobby();
    p->setMessageBody(bytes.data(), static_cast<int>(bytes.size()));
    return p;
}

// Every callback as a line of text, with what its packet holds by the catalogue.
class RecordingLobbyObserver : public TolvexMPBaseObserver
{
public:
    void OnMPNetworkError(int code) override { add("network " + std::to_string(code)); }
    // A null text is recorded as "(null)", so errorTexts gets exactly one entry for each
    // "function" event.
    void OnMPFunctionError(char* errorText, int code) override
    {
        add("function " + std::to_string(code));
        errorTexts.push_back(errorText ? errorText : "(null)");
    }
    void OnMPEstablishConnectionSuccess() override { add("established"); }
    void OnMPDisconnectSuccess() override { add("disconnected"); }
    void OnMPLoginSuccess(DataPacket* p) override
    {
        std::string tag;
        // When the reader returns false, the event reads "(short)" in place of the tag.
        add(lobby::readLoginReply(p, tag) ? "login " + tag : "login (short)");
    }
    void OnMPCreateSessionSuccess(DataPacket* p) override
    {
        int id = 0;
        add(lobby::readCreateReply(p, id) ? "created " + std::to_string(id) : "created (short)");
    }
    void OnMPListSessionSuccess(DataPacket* p) override
    {
        std::vector<lobby::Lobby> lobbies;
        // Each lobby is appended as id:name:players:description, e.g. "list 1001:room:1:2/4".
        std::string line = lobby::readLobbies(p, lobbies) ? "list" : "list (short)";
        for (const lobby::Lobby& l : lobbies)
            line += " " + std::to_string(l.id) + ":" + l.name + ":" + std::to_string(l.players) + ":" +
                    l.description;
        add(line);
    }
    void OnMPJoinSessionSuccess(DataPacket* p) override { add("joined" + players(p)); }
    void OnMPLeaveSessionSuccess() override { add("left"); }
    void OnMPKickOutPlayerSuccess() override { add("kicked"); }
    void OnMPStartGameSuccess(DataPacket*) override { add("started"); }
    void OnMPFinishGameSuccess() override { add("finished"); }
    void OnMPuPnPTestSuccess() override { add("upnp"); }
    void OnMPLeaveGameSuccess() override { add("left game"); }
    void OnMPSetParamSuccess(int replyType) override { add("param " + std::to_string(replyType)); }
    // The push type selects the reader. Types not listed here, such as 80, record only "push 80".
    // Types 17, 18 and 47 give name/tag/status/parameter, e.g. "push 17 bob/BOB/1/2".
    void OnMPProcessPushMessages(DataPacket* p, int type) override
    {
        std::string line = "push " + std::to_string(type);
        lobby::Player player;
        std::string name, text;
        unsigned char status = 0;
        lobby::GameServer server;
        switch (type)
        {
        case 17:
        case 18:
        case 47:
            line += lobby::readPlayer(p, player) ? " " + player.name + "/" + player.tag + "/" +
                                                       std::to_string(player.status) + "/" + player.parameter
                                                 : " (short)";
            break;
        case 21:
        case 32:
            line += lobby::readPlayerLeft(p, name) ? " " + name : " (short)";
            break;
        case 38:
            line += lobby::readParameterPush(p, name, text) ? " " + name + "=" + text : " (short)";
            break;
        case 41:
            line += lobby::readStatusPush(p, name, status) ? " " + name + "=" + std::to_string(status)
                                                           : " (short)";
            break;
        case 50:
            line += lobby::readGameServerPush(p, server)
                        ? " " + server.host + ":" + std::to_string(server.port)
                        : " (short)";
            break;
        default:
            break;
        }
        add(line);
    }
    void OnMPRejoinLobbySuccess(DataPacket* p, bool flag) override
    {
        lobby::Rejoin r;
        add(std::string("rejoined ") + (flag ? "true" : "false") +
            (lobby::readRejoinReply(p, r)
                 ? " " + r.name + " " + r.gameServer + " " + std::to_string(r.players.size())
                 : " (short)"));
    }
    void OnMPGetLobbyInfo(DataPacket*) override { add("lobby info"); }
    void OnMPStartGameFailed(int code) override { add("start failed " + std::to_string(code)); }
    void OnMPGetLobbyForName(DataPacket*) override { add("lobby for name"); }
    void OnMPGetLobbyForFriend(DataPacket*) override { add("lobby for friend"); }
    void OnMPAutoMatchRequeset(int code) override { add("auto match " + std::to_string(code)); }
    void OnMPAutoMatchRequesetCancel() override { add("auto match cancel"); }

    // Returns space-led name/tag pairs; a failed read puts " (short)" before whatever entries were
    // read.
    std::string players(DataPacket* p)
    {
        std::vector<lobby::Player> list;
        std::string line = lobby::readPlayers(p, list) ? "" : " (short)";
        for (const lobby::Player& pl : list)
            line += " " + pl.name + "/" + pl.tag;
        return line;
    }
    void add(const std::string& e) { events.push_back(e); }
    // Returns "" when there are no events, so an early check never calls back() on an empty
    // vector.
    std::string last() const { return events.empty() ? "" : events.back(); }
    std::vector<std::string> events;
    std::vector<std::string> errorTexts;
};

// A lobby client without a connection, whose state a test sets as a session would have left it.
class StagedLobby : public TolvexMPLobby
{
public:
    // The loopback address with port 1 is passed only to satisfy the base constructor; tests reach
    // this client through stage and feed.
    explicit StagedLobby(TolvexMPBaseObserver* observer) : TolvexMPLobby(observer, "socket://127.0.0.1:1") {}
    void stage(unsigned char status, int expected, bool waiting)
    {
        m_lobbyStatus = status;
        m_expectedReply = expected;
        // The bool is stored as 1 or 0 in m_waiting.
        m_waiting = waiting ? 1 : 0;
    }
    // Takes the body without its length prefix, in the same form received() expects.
    void feed(const std::string& hexBody) { HandleIncomingPacket(received(hexBody)); }
};
} // namespace lobby_test
