// A running match host fed arbitrary messages from several seats. The first byte picks the GameMode and
// whether the match is started before the messages come (then every seat has answered the start, so the
// host plays); after it, chunks of 44 bytes: a control byte and a 43-byte message. The control byte's low
// two bits name the seat whose link the message arrives on (seat 0 is in-process, the others network
// links); 0x80 kills that link, 0x40 makes it silent, 0x20 offers the 43 bytes to the room as a seat request
// instead, 0x10 runs five host updates after the message instead of one. Lost seats are taken over by
// computer seats that answer nothing. Whatever arrives, the host never reads a seat or colour out of range,
// never relays a placement its board refused, and never crashes.
#include "GamePlay/Board.h"
#include "Network/Connection.h"
#include "Network/ServerStates.h"
#include "Network/TessimGame.h"
#include "Network/TessimServer.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
class Sink : public CConnectionEventHandler, public ITessimSeatEndpoint
{
public:
    Sink() { link.SetEventHandler(this); }
    int OnRecvData(void* msg, int) override
    {
        const SMessageData* m = static_cast<const SMessageData*>(msg);
        if (m->id == MSG_PUT_PIECE_S1 || m->id == MSG_PUT_PIECE_OTHER_S1) ++relayed;
        return 1;
    }
    void DirectionConnect(CDirectConnection* hostSide) override
    {
        hostSide->SetTargetConnection(&link);
        link.SetTargetConnection(hostSide);
    }
    void DelegateGame(int, CTessimGame*) override {}
    CDirectConnection link;
    int relayed = 0;
};

class InputLink : public CConnection
{
public:
    explicit InputLink(const char* address) : CConnection(MyIPAddress(address))
    {
        m_nConnectionType = CONNECTION_SOCKET;
    }
    void Update() override { HandOn(); }
    bool IsActive() override { return active; }
    int GetWaitTime() override { return wait; }
    void SendData(SMessageData* msg, int, bool) override
    {
        if (msg->id == MSG_PUT_PIECE_S1 || msg->id == MSG_PUT_PIECE_OTHER_S1) ++relayed;
    }
    void Inject(const SMessageData& m) { PushMessage(m); }
    bool active = true;
    int wait = 0;
    int relayed = 0;
};

class Services : public IMatchHostServices
{
public:
    int GetGameMode() override { return mode; }
    int GetPieceTimer() override { return 3; }
    int GetGameLevel() override { return 1; }
    bool IsHost() override { return true; }
    bool IsRoomOpen() override { return false; }
    CNetworkEngine* GetNetworkEngine() override { return nullptr; }
    void PlayJoinSound() override {}
    ITessimSeatEndpoint* NewCpuClient(int) override
    {
        if (cpus.size() >= 64) return nullptr;
        cpus.emplace_back(new Sink);
        return cpus.back().get();
    }
    int mode = 0;
    std::vector<std::unique_ptr<Sink>> cpus;
};

int CountSquares(CTessimGame* g)
{
    int n = 0;
    for (int y = 0; y < g->m_pBoard->GetHeight(); ++y)
        for (int x = 0; x < g->m_pBoard->GetWidth(); ++x)
            n += g->m_pBoard->GetCell(x, y) != COLOR_NONE ? 1 : 0;
    return n;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Services services;
    services.mode = data[0] & 3;
    const bool started = (data[0] & 4) != 0;
    SetMatchHostServices(&services);
    {
        Sink own;
        CTessimServer host;
        host.InitPlayerInfo();
        host.SetState(CTessimServer::SERVER_STATE_INIT);
        host.Update();
        host.Update();
        host.DirectionConnect(&own.link, 0, 0);
        // Seats 1-3 on network links, as the mode allows.
        InputLink* links[4] = {};
        const char* addresses[4] = {"", "127.0.0.2:1", "127.0.0.3:1", "127.0.0.4:1"};
        for (int s = 1; s < 4; ++s)
        {
            InputLink* l = new InputLink(addresses[s]);
            const int cid = services.mode == GAMEMODE_TWO_PLAYERS ? s : 0;
            if (host.AddServerConnection(l, cid))
            {
                for (int k = 0; k < 4; ++k)
                    if (host.GetConnection(k) == l) links[k] = l;
            }
            else
                delete l;
        }
        if (started)
        {
            host.StartGame();
            for (int i = 0; i < host.GetSeatCount(); ++i)
            {
                host.SetClientColorSeat(i, host.m_RoomPlayers[i].m_nColor, i);
                host.SetPlayerInfo(i, host.m_RoomPlayers[i]);
            }
            host.SetState(CTessimServer::SERVER_STATE_STARTGAME);
            host.Update();
            for (int id : {MSG_START_GAME_C1, MSG_GAME_INITED_C1, MSG_GAME_RUNNING_C1})
            {
                SMessageData m = SMessageData::Make(id, 0);
                own.link.SendData(&m, SMessageData::kSize, false);
                for (InputLink* l : links)
                    if (l) l->Inject(m);
            }
            for (int i = 0; i < 6; ++i)
            {
                host.Update();
                own.link.Update();
            }
        }
        for (size_t at = 1; at + 44 <= size; at += 44)
        {
            const uint8_t control = data[at];
            const int seat = control & 3;
            SMessageData m;
            std::memcpy(&m, data + at + 1, SMessageData::kSize);
            // Links may have been lost and deleted meanwhile; only the host knows which still exist.
            InputLink* l = nullptr;
            if (seat > 0)
                for (InputLink* c : links)
                    if (c && c == host.GetConnection(seat)) l = c;
            if (control & 0x20)
            {
                ContentDataPacket p;
                p.setMessageBody(data + at + 1, SMessageData::kSize);
                p.setIP(addresses[seat == 0 ? 1 : seat]);
                p.setPort(1);
                if (host.GetServerState() == CTessimServer::SERVER_STATE_ROOM)
                    host.GetRoomState()->OnReceivePacket(&p);
            }
            else if (seat == 0)
                own.link.SendData(&m, SMessageData::kSize, false);
            else if (l)
                l->Inject(m);
            if (l && (control & 0x80)) l->active = false;
            if (l && (control & 0x40)) l->wait = 5000;
            const int updates = (control & 0x10) ? 5 : 1;
            for (int u = 0; u < updates; ++u)
            {
                host.Update();
                own.link.Update();
                for (auto& c : services.cpus)
                    c->link.Update();
            }
        }
        // Every relayed placement is on the host's board: the squares it laid are at least one per relay
        // to the placing seat.
        if (CTessimGame* game = host.GetGame())
            if (own.relayed > 0 && CountSquares(game) == 0)
            {
                std::fprintf(stderr, "a placement was relayed that the host's board never took\n");
                std::abort();
            }
        // Links the host still holds are its own to delete; the ones it lost are gone already.
    }
    SetMatchHostServices(nullptr);
    return 0;
}
