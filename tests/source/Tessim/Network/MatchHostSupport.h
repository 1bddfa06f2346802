#pragma once
// Scripted seats for the match host: each seat is the far end of a link to the host, records what it is
// sent and answers the host's questions the way a seat endpoint does; the seat on turn places the first
// piece that fits the host's board. Services answer the host's questions of the application.
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GamePlay/TessimPlayerBase.h"
#include "Network/Connection.h"
#include "Network/TessimGame.h"
#include "Network/TessimServer.h"
#include <memory>
#include <vector>

namespace host_test
{
class ScriptedSeat : public CConnectionEventHandler, public ITessimSeatEndpoint
{
public:
    ScriptedSeat() { link.SetEventHandler(this); }
    // A seat that talks over another link (a socket connection to the host).
    void Use(CConnection* other)
    {
        out = other;
        other->SetEventHandler(this);
    }

    int OnRecvData(void* data, int) override
    {
        const SMessageData m = *static_cast<const SMessageData*>(data);
        got.push_back(m);
        if (!autoAnswer) return 1;
        switch (m.id)
        {
        case MSG_SELF_ID_S1:
            seat = m.seat;
            break;
        case MSG_START_GAME_S1:
            Send(MSG_START_GAME_C1);
            Send(MSG_GAME_INITED_C1);
            break;
        case MSG_GAME_BEGIN_S1:
            Send(MSG_GAME_RUNNING_C1);
            break;
        case MSG_PLAYER_TURN_S1:
            Send(MSG_PLAYER_TURN_C1);
            break;
        case MSG_PLAYER_OVER_S1:
            Send(MSG_PLAYER_OVER_C1);
            break;
        case MSG_SET_PLAYER_STATE_S1:
            Send(MSG_SET_PLAYER_STATE_C1, m.payload[0]);
            if (m.payload[0] == 1) wantMove = true;
            break;
        case MSG_PUT_PIECE_S1:
        case MSG_PUT_PIECE_OTHER_S1:
            Send(MSG_PLAYER_DISPLAY_FINISH_C1);
            break;
        case MSG_GAME_OVER_S1:
            Send(MSG_GAME_OVER_C1);
            break;
        default:
            break;
        }
        return 1;
    }
    // One frame: the link hands on, then a wanted move goes out.
    void Frame(CTessimGame* game)
    {
        out->Update();
        if (wantMove && game && placeMoves)
        {
            wantMove = false;
            SMsgPutPiece p;
            if (FindMove(game, seat, p))
            {
                SMessageData m = SMessageData::Make(MSG_PUT_PIECE_C1, seat);
                p.Write(m.payload);
                out->SendData(&m, SMessageData::kSize, false);
            }
        }
    }
    void Send(int id, int payload0 = 0, int seatByte = -2)
    {
        SMessageData m = SMessageData::Make(id, seatByte == -2 ? seat : seatByte);
        m.payload[0] = static_cast<unsigned char>(payload0);
        out->SendData(&m, SMessageData::kSize, false);
    }
    // The first piece of the seat's player that fits the host's board.
    static bool FindMove(CTessimGame* game, int seat, SMsgPutPiece& out)
    {
        CTessimPlayerBase* player = game->m_players[seat];
        CBoard* board = game->m_pBoard;
        for (int slot = 0; slot < player->m_nRemain; ++slot)
        {
            CPiece* piece = player->m_pieces[slot];
            if (!piece) continue;
            const int v0 = piece->GetVariant(), x0 = piece->m_nPosX, y0 = piece->m_nPosY;
            for (int v = 0; v < piece->GetVariantNum(); ++v)
            {
                piece->SetVariant(v);
                for (int y = 0; y + piece->GetHeight() <= board->GetHeight(); ++y)
                    for (int x = 0; x + piece->GetWidth() <= board->GetWidth(); ++x)
                    {
                        piece->SetPosX(x);
                        piece->SetPosY(y);
                        if (board->CanPut(piece))
                        {
                            out.color = static_cast<unsigned char>(player->m_eColor);
                            out.x = static_cast<unsigned char>(x);
                            out.y = static_cast<unsigned char>(y);
                            out.type = static_cast<unsigned char>(piece->GetType());
                            out.variant = static_cast<unsigned char>(v);
                            out.squares = static_cast<unsigned char>(piece->GetSquNum());
                            piece->SetVariant(v0);
                            piece->m_nPosX = x0;
                            piece->m_nPosY = y0;
                            return true;
                        }
                    }
            }
            piece->SetVariant(v0);
            piece->m_nPosX = x0;
            piece->m_nPosY = y0;
        }
        return false;
    }

    // As the computer seat that takes a lost seat over.
    void DirectionConnect(CDirectConnection* hostSide) override
    {
        hostSide->SetTargetConnection(&link);
        link.SetTargetConnection(hostSide);
    }
    // A fresh computer seat joins the match where it stands: during the start it answers the start
    // messages it missed; after a placement it shows it and says so.
    void DelegateGame(int s, CTessimGame* game) override
    {
        seat = s;
        delegated = true;
        if (!game) return;
        if (game->GetGameStateId() < 0)
        {
            Send(MSG_START_GAME_C1);
            Send(MSG_GAME_INITED_C1);
            Send(MSG_GAME_RUNNING_C1);
        }
        const int last = game->GetLastMsg(s).id;
        if (last == MSG_PUT_PIECE_S1 || last == MSG_PUT_PIECE_OTHER_S1) Send(MSG_PLAYER_DISPLAY_FINISH_C1);
    }

    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const SMessageData& m : got)
            ids.push_back(m.id);
        return ids;
    }
    int Count(int id) const
    {
        int n = 0;
        for (const SMessageData& m : got)
            n += m.id == id ? 1 : 0;
        return n;
    }

    CDirectConnection link;
    CConnection* out = &link;
    std::vector<SMessageData> got;
    int seat = -1;
    bool autoAnswer = true;
    bool placeMoves = true;
    bool wantMove = false;
    bool delegated = false;
};

// A network link whose life and silence the test sets; what the host sends it is recorded.
class FakeNetLink : public CConnection
{
public:
    explicit FakeNetLink(const char* address = "127.0.0.9:4000") : CConnection(MyIPAddress(address))
    {
        m_nConnectionType = CONNECTION_SOCKET;
    }
    void Update() override { HandOn(); }
    bool IsActive() override { return active; }
    int GetWaitTime() override { return wait; }
    void SendData(SMessageData* msg, int, bool urgent) override
    {
        sent.push_back(*msg);
        if (urgent) ++urgentSends;
    }
    void Inject(const SMessageData& m) { PushMessage(m); }
    int Count(int id) const
    {
        int n = 0;
        for (const SMessageData& m : sent)
            n += m.id == id ? 1 : 0;
        return n;
    }
    bool active = true;
    int wait = 0;
    int urgentSends = 0;
    std::vector<SMessageData> sent;
};

class TestServices : public IMatchHostServices
{
public:
    TestServices() { SetMatchHostServices(this); }
    ~TestServices() override { SetMatchHostServices(nullptr); }
    int GetGameMode() override { return gameMode; }
    int GetPieceTimer() override { return 3; }
    int GetGameLevel() override { return 1; }
    bool IsHost() override { return true; }
    bool IsRoomOpen() override { return roomOpen; }
    CNetworkEngine* GetNetworkEngine() override { return engine; }
    void PlayJoinSound() override { ++joinSounds; }
    ITessimSeatEndpoint* NewCpuClient(int seat) override
    {
        if (noCpu) return nullptr;
        cpus.emplace_back(new ScriptedSeat);
        cpus.back()->seat = seat;
        return cpus.back().get();
    }
    int gameMode = 0;
    bool roomOpen = true;
    CNetworkEngine* engine = nullptr;
    int joinSounds = 0;
    bool noCpu = false;
    std::vector<std::unique_ptr<ScriptedSeat>> cpus;
};
} // namespace host_test
