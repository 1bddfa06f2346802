// What a nearby device sends: datagrams into a connected peer's receive buffer of the Bluetooth transport
// (the input cut into datagrams at the sizes its first bytes name), every frame that comes out read as a
// room announcement, and the host's name bounded, converted to the game's text and measured as the room
// list draws it. Nothing may read or write past a buffer, and no name may come out longer than its bound.
#include "Menu.h"
#include "Network/DataPacket.h"
#include "Network/bluetooth/UdpConnectionByBt.h"
#include "menus/RoomMenus.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000) return 0;
    static CUdpConnectionByBt* transport = []
    {
        auto* t = new CUdpConnectionByBt();
        const int peer = 7;
        t->ConnectionStateChanged(2, &peer, sizeof(peer));
        return t;
    }();
    size_t at = 0;
    while (at < size)
    {
        // Two bytes give the next datagram's length (at most what is left).
        size_t n = size - at;
        if (n >= 2)
        {
            const size_t want = (size_t(data[at]) << 8 | data[at + 1]) % 1601;
            at += 2;
            n = want < size - at ? want : size - at;
        }
        transport->OnDataReceived(7, data + at, static_cast<int>(n));
        at += n;
        CDataPacketBase* packet = nullptr;
        while (transport->ReceivePacket(packet))
        {
            ContentDataPacket content(packet);
            delete packet;
            int type = 0;
            content.getInt(type);
            DMessageType::TBroadCastServerInfo info;
            if (!CMultiPlayerRoomListMenu::ReadAnnouncement(&content, info)) continue;
            if (info.strRoomName.size() > CMultiPlayerRoomListMenu::kNameBytes) __builtin_trap();
            unsigned short name[CMultiPlayerRoomListMenu::kNameBytes + 1];
            CMenu::_ConvertUTF8ToUnicode(name, info.strRoomName.c_str(),
                                         static_cast<int>(CMultiPlayerRoomListMenu::kNameBytes + 1));
            size_t len = 0;
            while (name[len])
                ++len;
            if (len > CMultiPlayerRoomListMenu::kNameBytes) __builtin_trap();
        }
    }
    // Whatever is left belongs to this input only.
    CDataPacketBase* rest = nullptr;
    const int peer = 7;
    transport->ConnectionStateChanged(3, &peer, sizeof(peer));
    transport->ConnectionStateChanged(2, &peer, sizeof(peer));
    while (transport->ReceivePacket(rest))
        delete rest;
    return 0;
}
