#pragma once
// A device of an online match against the loopback match server, as the game's connect screen runs it: it
// announces itself to the match server (a client record, packet type 1, every 6 s until the reliable peer
// is up), opens a link with connection id -1 once the peer is connected, takes the server's first message
// (payload byte 0 the GameMode), makes its seats, hands them the link (and a second one in GameMode 1) under
// its own connection ids and sends the ready record (-1, 973). The seats are the game's seat endpoints,
// recording every placement they hear.
#include "SeatMatchSupport.h"
#include "Network/Connection.h"
#include "Network/DataPacket.h"
#include "Network/NetworkEngine.h"
#include "Network/NetworkHost.h"
#include "Network/NetworkSettings.h"

#include <cstdio>

#include <memory>
#include <vector>

namespace match_server_test
{
class OnlineDevice : public CConnectionEventHandler
{
public:
    static constexpr unsigned kAnnounceEveryMs = 6000;

    // The engine must be initialised in the online style with the match server's address set.
    OnlineDevice(CNetworkEngine& engine, bool creator, int players, int mode)
        : engine(engine), creator(creator), players(players), mode(mode)
    {
        server.setIP(engine.m_strMatchServerIp.c_str());
        server.setUdpPort(engine.m_nMatchServerPort);
    }

    // The announcement (reliability 0) or the ready record (reliability 1), to the match server.
    void SendRecord(bool ready)
    {
        DMessageType::TSendClientIp r;
        if (ready)
        {
            r.nInt1 = -1;
            r.nInt2 = 973;
            r.nInt3 = -1;
        }
        else
        {
            r.nInt1 = players;
            r.nInt4 = mode;
            r.nInt5 = pieceTimer;
            r.nInt7 = colours[0];
            r.nInt8 = colours[1];
            r.nInt9 = colours[2];
            r.nInt10 = colours[3];
            r.nInt11 = roomSeat;
        }
        r.bFlag = creator;
        ContentDataPacket p;
        p.addInt(PACKET_CLIENT_INFO);
        p.addDataContent(&r, DMessageType::TSendClientIpDesc);
        engine.Send(MyIPAddress(), &p, 0, ready ? MESSAGE_RELIABLE : MESSAGE_UNRELIABLE, 0, 0);
        if (!ready) ++announcements;
    }

    // One frame of the connect screen and the seats; the engine is pumped around it by the caller.
    void Frame()
    {
        const unsigned now = NetGetCurMTime();
        if (!greeted)
        {
            if (link)
                link->Update();
            else if (engine.IsConnection(server))
            {
                link.reset(new CSocketConnection(server, &engine));
                link->SetEventHandler(this);
            }
            else if (announcements == 0 || NetElapsedMs(now, lastAnnounce) > kAnnounceEveryMs)
            {
                SendRecord(false);
                lastAnnounce = now;
            }
        }
        for (auto& s : seats)
            s->Update();
    }

    int OnRecvData(void* msg, int len) override
    {
        if (len < SMessageData::kSize || greeted) return 1;
        first = *static_cast<const SMessageData*>(msg);
        greeted = true;
        if (holdReady) return 1;
        HandOver();
        return 1;
    }

    // Makes the seats, hands them the link(s) and tells the server they are ready.
    void HandOver()
    {
        const int gameMode = first.payload[0];
        int ids[2] = {soleId, -2};
        if (gameMode == GAMEMODE_TWO_PLAYERS)
        {
            ids[0] = creator ? 0 : 1;
            ids[1] = creator ? 2 : 3;
        }
        for (int k = 0; k < 2; ++k)
        {
            if (ids[k] < -1) continue;
            CConnection* c = k == 0 ? link.release() : new CSocketConnection(server, &engine);
            seats.emplace_back(new seat_test::RecordingSeat);
            seat_test::RecordingSeat& s = *seats.back();
            // The computer plays the device's colours, so the match runs by itself; an idle player's are
            // left to the turn time.
            s.SetPlayerType(idle ? 0 : 1);
            s.SetConnectionId(ids[k]);
            c->SetConnectionId(ids[k]);
            c->SetEventHandler(&s);
            s.SetConnection(c);
            s.SetState(CTessimClient::CLIENT_STATE_CONNECT);
        }
        SendRecord(true);
    }

    CNetworkEngine& engine;
    bool creator;
    int players;
    int mode;
    int pieceTimer = 1;
    // The room's seat colours and this device's seat in the room, as its waiting room had them (-1: none).
    int colours[4] = {-1, -1, -1, -1};
    int roomSeat = -1;
    // The connection id of the one link outside GameMode 1: 0, or -1 as the link was made.
    int soleId = 0;
    // The device's player never moves.
    bool idle = false;
    // The test sends the ready record itself (HandOver) once it looked at the greeting.
    bool holdReady = false;
    MyIPAddress server;
    std::unique_ptr<CSocketConnection> link;
    std::vector<std::unique_ptr<seat_test::RecordingSeat>> seats;
    SMessageData first;
    bool greeted = false;
    int announcements = 0;
    unsigned lastAnnounce = 0;
};

// An engine of the online style on its own loopback port, pointed at the match server.
inline void StartOnlineEngine(CNetworkEngine& engine, int port, int serverPort)
{
    NetworkSettings& s = GetNetworkSettings();
    s.gamePort = port;
    std::snprintf(s.broadcastAddress, sizeof s.broadcastAddress, "%s", "127.255.255.255");
    std::snprintf(s.localAddress, sizeof s.localAddress, "%s", "127.0.0.1");
    engine.InitNetwork(ENV::MULTI_PLAYER_STYLE_ONLINE);
    engine.m_strMatchServerIp = "127.0.0.1";
    engine.m_nMatchServerPort = serverPort;
    engine.m_bMatchServerSet = 1;
}
} // namespace match_server_test
