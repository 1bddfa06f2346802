/*
 * Decodes the bodies of lobby replies and pushes into plain structs, reading one field at a time
 * from the DataPacket cursor. The composite readers chain the field readers with &&, so the first
 * short read stops every later field. The list readers take an int count first. They then read
 * records one by one and return false at the first record that cannot be read, keeping the records
 * read before it.
 */
#include "Multiplayer/LobbyMessages.h"

namespace lobby
{
namespace
{
// Only a DataPacketLobby exposes remaining(). Any other packet type counts as ended, as does one
// with fewer than the two length bytes left.
bool twoBytesLeft(DataPacket* packet)
{
    DataPacketLobby* p = dynamic_cast<DataPacketLobby*>(packet);
    return p && p->remaining() >= 2;
}
} // namespace

bool readString(DataPacket* packet, std::string& out)
{
    out.clear();
    if (!twoBytesLeft(packet)) return false;
    char* text = nullptr;
    short length = 0;
    // getShortLenString hands back a new[] buffer and its length. The buffer is freed below
    // whether or not the read succeeded.
    const int got = packet->getShortLenString(text, length);
    if (got && text) out.assign(text, static_cast<size_t>(length));
    delete[] text;
    // The length was there; an empty field is a text of its own.
    return got != 0 || length == 0;
}

bool readBlob(DataPacket* packet, std::string& out)
{
    out.clear();
    char* bytes = nullptr;
    short length = 0;
    // Unlike readString, no remaining-bytes check comes first: success rests on getBlob's return
    // alone.
    const int got = packet->getBlob(bytes, length);
    if (got && bytes) out.assign(bytes, static_cast<size_t>(length));
    delete[] bytes;
    return got != 0;
}

bool readPlayer(DataPacket* packet, Player& out)
{
    return readString(packet, out.name) && readString(packet, out.tag) && packet->getByte(out.status) &&
           readString(packet, out.parameter);
}

bool readLobby(DataPacket* packet, Lobby& out)
{
    // The field order is the wire order: id, two strings, four raw bytes, the ints players and
    // value, then the description blob.
    if (!packet->getInt(out.id) || !readString(packet, out.name) || !readString(packet, out.second))
        return false;
    for (unsigned char& b : out.bytes)
        if (!packet->getByte(b)) return false;
    return packet->getInt(out.players) && packet->getInt(out.value) && readBlob(packet, out.description);
}

bool readLoginReply(DataPacket* packet, std::string& tag)
{
    std::string unused;
    if (!readString(packet, unused) || !readString(packet, tag)) return false;
    // A tag of 10 characters keeps its first 7.
    if (tag.size() > kMaxShortTag) tag.resize(kMaxShortTag);
    return true;
}

bool readCreateReply(DataPacket* packet, int& lobbyId)
{
    return packet->getInt(lobbyId) != 0;
}

bool readPlayers(DataPacket* packet, std::vector<Player>& out)
{
    out.clear();
    int count = 0;
    // A negative count fails the whole read. A count of 0 succeeds with an empty list.
    if (!packet->getInt(count) || count < 0) return false;
    for (int i = 0; i < count; ++i)
    {
        Player p;
        if (!readPlayer(packet, p)) return false;
        out.push_back(p);
    }
    return true;
}

bool readLobbies(DataPacket* packet, std::vector<Lobby>& out)
{
    out.clear();
    int count = 0;
    if (!packet->getInt(count) || count < 0) return false;
    for (int i = 0; i < count; ++i)
    {
        Lobby l;
        if (!readLobby(packet, l)) return false;
        out.push_back(l);
    }
    return true;
}

bool readRejoinReply(DataPacket* packet, Rejoin& out)
{
    if (!readString(packet, out.name)) return false;
    for (unsigned char& b : out.bytes)
        if (!packet->getByte(b)) return false;
    return readBlob(packet, out.blob) && packet->getByte(out.flag) && readBlob(packet, out.gameServer) &&
           packet->getShort(out.first) && packet->getShort(out.second) && readPlayers(packet, out.players);
}

bool readPlayerLeft(DataPacket* packet, std::string& name)
{
    std::string first;
    // The first string is read only to step past it.
    return readString(packet, first) && readString(packet, name);
}

bool readParameterPush(DataPacket* packet, std::string& name, std::string& parameter)
{
    std::string unused;
    // The middle string is skipped; the parameter itself travels as a blob, not as a short-length
    // string.
    return readString(packet, name) && readString(packet, unused) && readBlob(packet, parameter);
}

bool readStatusPush(DataPacket* packet, std::string& name, unsigned char& status)
{
    std::string unused;
    return readString(packet, name) && readString(packet, unused) && packet->getByte(status);
}

bool readGameServerPush(DataPacket* packet, GameServer& out)
{
    short port = 0;
    if (!readString(packet, out.host) || !packet->getShort(out.first) || !packet->getShort(port))
        return false;
    // The port travels as an int16; ports above 32,767 come out negative.
    out.port = static_cast<unsigned short>(port);
    return packet->getInt(out.value) != 0;
}
} // namespace lobby
