// The records of the multiplayer packets read from any bytes under their descriptors: the message head, a
// joining seat's information, the room announcement and the game data length; plus a record of every field
// kind (and a code that is no field).
#include "Network/DataPacket.h"
#include <cstdint>
#include <string>

namespace
{
struct AllKinds
{
    unsigned char b = 0;
    bool flag = false;
    short s = 0;
    int i = 0;
    int j = 0;
    float f = 0;
    std::string text;
    std::wstring wide;
    int last = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > MyDefaultDataPacket::kMaxBody) return 0;
    {
        ContentDataPacket p;
        p.setMessageBody(data, static_cast<int>(size));
        TMessageHead head;
        while (p.getDataContent(&head, TMessageHeadDesc))
        {
        }
    }
    {
        ContentDataPacket p;
        p.setMessageBody(data, static_cast<int>(size));
        DMessageType::TSendClientIp ip;
        if (p.getDataContent(&ip, DMessageType::TSendClientIpDesc))
        {
            ContentDataPacket back;
            if (!back.addDataContent(&ip, DMessageType::TSendClientIpDesc)) __builtin_trap();
        }
    }
    {
        ContentDataPacket p;
        p.setMessageBody(data, static_cast<int>(size));
        DMessageType::TBroadCastServerInfo room;
        if (p.getDataContent(&room, DMessageType::TBroadCastServerInfoDesc) && room.strIp.size() > 255)
            __builtin_trap();
        DMessageType::TGameData game;
        p.getDataContent(&game, DMessageType::TGameDataDesc);
    }
    {
        static const unsigned char desc[] = {DESC_BYTE, DESC_BOOL,  DESC_SHORT,  DESC_INT,
                                             DESC_INT2, DESC_FLOAT, DESC_STRING, DESC_WSTRING,
                                             9,         DESC_INT,   DESC_END};
        ContentDataPacket p;
        p.setMessageBody(data, static_cast<int>(size));
        AllKinds r;
        if (p.getDataContent(&r, desc) && (r.text.size() > 255 || r.wide.size() > 255)) __builtin_trap();
    }
    return 0;
}
