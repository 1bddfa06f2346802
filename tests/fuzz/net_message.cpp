// Game packets and the 43-byte game messages with their records, from any bytes: the packet type, the game
// data, the room record and the placement record, and the console trace of the message.
#include "GameSetting.h"
#include "Network/DataPacket.h"
#include "Network/MessageData.h"
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MyDefaultDataPacket::kMaxBody) return 0;
    ContentDataPacket p;
    p.setMessageBody(data, static_cast<int>(size));
    int type = -1;
    if (!p.getInt(type)) return 0;
    SMessageData msg;
    if (type == PACKET_GAME_DATA && ReadGameData(p, msg))
    {
        unsigned char bytes[SMessageData::kSize];
        msg.ToBytes(bytes);
        CRoomPlayerInfo info;
        info.Init();
        ReadRoomRecord(msg.payload, info);
        if (info.m_szName[15] != 0) __builtin_trap();
        unsigned char back[kRoomRecordSize];
        WriteRoomRecord(info, back);
        SMsgPutPiece put;
        put.Read(msg.payload);
        char trace[128];
        FormatMessageLog(msg, (bytes[0] & 1) != 0, trace, sizeof trace);
        (void)GetMessageConsoleName(msg.id);
        ContentDataPacket again;
        if (!WriteGamePacket(again, msg) || again.getMessageLen() != 52) __builtin_trap();
    }
    return 0;
}
