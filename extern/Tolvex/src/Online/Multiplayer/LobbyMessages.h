#pragma once
// The fields of the lobby's replies and pushes, read from the packet a lobby callback is handed (standing
// after the result code of a reply, after the type of a push). Each reader returns false when the packet ends
// before its fields do; what it read so far stays in the out value. Counts come from the server and are never
// trusted: records are read while the packet holds them.
#include "Multiplayer/DataPacket.h"

#include <string>
#include <vector>

namespace lobby
{
// Reply and push types.
enum
{
    REPLY_ESTABLISH = 2,
    REPLY_FINISH = 4,
    REPLY_LOGIN = 6,
    REPLY_KEEP_ALIVE = 10,
    REPLY_CREATE = 12,
    REPLY_JOIN = 16,
    PUSH_PLAYER_JOINED = 17,
    PUSH_PLAYER_JOINED_2 = 18,
    REPLY_LEAVE = 20,
    PUSH_PLAYER_LEFT = 21,
    PUSH_PLAYER_LEFT_2 = 32,
    PUSH_35 = 35,
    REPLY_SET_PARAMETER = 37,
    PUSH_PARAMETER = 38,
    REPLY_SET_STATUS = 40,
    PUSH_STATUS = 41,
    REPLY_LAUNCH = 43,
    PUSH_LAUNCHED = 44,
    REPLY_REJOIN = 46,
    PUSH_PLAYER = 47,
    PUSH_GAME_SERVER = 50,
    PUSH_80 = 80,
    REPLY_LIST = 97,
    REPLY_LOBBY_FOR_NAME = 98
};

// The short tag of a player is kept to 7 characters.
const size_t kMaxShortTag = 7;

struct Player
{
    std::string name;
    std::string tag;
    unsigned char status = 0;
    std::string parameter;
};

struct Lobby
{
    int id = 0;
    std::string name;
    std::string second;
    unsigned char bytes[4] = {};
    int players = 0;
    int value = 0;
    std::string description;
};

struct Rejoin
{
    std::string name;
    unsigned char bytes[3] = {};
    std::string blob;
    unsigned char flag = 0;
    std::string gameServer;
    short first = 0;
    short second = 0;
    std::vector<Player> players;
};

struct GameServer
{
    std::string host;
    short first = 0;
    int port = 0;
    int value = 0;
};

// Field readers: an empty short-length string reads as an empty text.
bool readString(DataPacket* packet, std::string& out);
bool readBlob(DataPacket* packet, std::string& out);
bool readPlayer(DataPacket* packet, Player& out);
bool readLobby(DataPacket* packet, Lobby& out);

bool readLoginReply(DataPacket* packet, std::string& tag);
bool readCreateReply(DataPacket* packet, int& lobbyId);
// Join (16): the players of the lobby.
bool readPlayers(DataPacket* packet, std::vector<Player>& out);
// List (97) and lobby by name (98).
bool readLobbies(DataPacket* packet, std::vector<Lobby>& out);
bool readRejoinReply(DataPacket* packet, Rejoin& out);
// Pushes 21 and 32: the player who left.
bool readPlayerLeft(DataPacket* packet, std::string& name);
bool readParameterPush(DataPacket* packet, std::string& name, std::string& parameter);
bool readStatusPush(DataPacket* packet, std::string& name, unsigned char& status);
bool readGameServerPush(DataPacket* packet, GameServer& out);
} // namespace lobby
