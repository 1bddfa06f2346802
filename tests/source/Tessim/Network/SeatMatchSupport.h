#pragma once
// Whole multiplayer matches in one process: a match host and four seat endpoints (the device's human seat,
// computer seats, or seats on other "devices" reached through network engines), all run frame by frame on
// a fake clock. The seats' view of the application is a test host that switches between the devices as
// their endpoints run. Every placement the host accepts is recorded as a seat hears it, so the match can
// be replayed by the independent rules checker.
#include "../GamePlay/ComputerMatch.h"
#include "Common/Root.h"
#include "Common/Touchpad.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GameState/SingleGameStates.h"
#include "MatchHostSupport.h"
#include "Network/SeatHost.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"
#include "Network/TessimServer.h"
#include "platform/Clock.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace seat_test
{
// The seat endpoint with a record of the placements it hears: its own (17) and the others' (19).
class RecordingSeat : public CTessimClient
{
public:
    int OnRecvData(void* msg, int len) override
    {
        const int r = CTessimClient::OnRecvData(msg, len);
        const SMessageData* m = static_cast<const SMessageData*>(msg);
        if (r) taken.push_back(m->id);
        if (r && GetGame() && IsGameInited() &&
            (m->id == MSG_PUT_PIECE_S1 || m->id == MSG_PUT_PIECE_OTHER_S1))
        {
            SMsgPutPiece p;
            p.Read(m->payload);
            heard.push_back(p);
        }
        return r;
    }
    int Count(int id) const
    {
        int n = 0;
        for (int t : taken)
            n += t == id ? 1 : 0;
        return n;
    }
    std::vector<SMsgPutPiece> heard;
    // The ids of every message taken.
    std::vector<int> taken;
};

// One device's answers; the harness installs the device whose endpoint runs.
struct Device
{
    bool hosting = false;
    CNetworkEngine* engine = nullptr;
};

class TestSeatHost : public CIdleSeatHost
{
public:
    TestSeatHost() { SetSeatHost(this); }
    ~TestSeatHost() override { SetSeatHost(nullptr); }
    CTessimClient* GetHumanClient(int n) override { return n == 0 ? human : nullptr; }
    void ResetClientRender() override
    {
        for (CTessimClient* c : all)
            if (c) c->SetMustRender(c == human);
    }
    bool IsTapped() override { return tap; }
    // Starts the keep-alive of the host's seat links when the match begins, as the application does; off
    // unless a test asks for it.
    void StartServerConnectionPalmus() override
    {
        if (!serverPalmus || !m_pServer) return;
        for (int i = 0; i < CTessimServer::kSeatNum; ++i)
            if (CConnection* c = m_pServer->GetConnection(i)) c->StartPalmus();
    }
    bool serverPalmus = false;
    unsigned int GetFrameTime() override { return 33; }
    void Use(const Device& d)
    {
        m_bHost = d.hosting;
        m_pEngine = d.engine;
    }
    CTessimClient* human = nullptr;
    std::vector<CTessimClient*> all;
    bool tap = false;
};

// Quarter turns clockwise of a cell on an n x n board.
inline SquerePos Turn(SquerePos c, int quarters, int n)
{
    quarters = ((quarters % 4) + 4) % 4;
    for (int i = 0; i < quarters; ++i)
        c = SquerePos(n - 1 - c.y, c.x);
    return c;
}

// Cells in use on a board.
inline int UsedCells(const CBoard& b)
{
    int n = 0;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            n += b.GetCell(x, y) != COLOR_NONE ? 1 : 0;
    return n;
}

// Whether the copy's board is the host's board turned by the copy's rotation.
inline bool SameBoard(const CBoard& host, const CTessimGameClient& copy)
{
    const int n = host.GetWidth();
    if (copy.m_pBoard->GetWidth() != n) return false;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const SquerePos t = Turn(SquerePos(x, y), copy.m_nRotation, n);
            if (host.GetCell(x, y) != copy.m_pBoard->GetCell(t.x, t.y)) return false;
        }
    return true;
}

// The placements in the checker's printed form, host orientation, seat = the colour's place at the table.
inline std::string PrintMatch(int mode, const std::vector<SMsgPutPiece>& moves, CTessimGame& host)
{
    std::string text = tessim_test::FormatMatchStart(0, mode, 1, 0);
    for (const SMsgPutPiece& p : moves)
    {
        CTessimPlayerBase* owner = host.GetPlayerByColor(p.color);
        CPiece piece(static_cast<CTessimPlayerBase*>(nullptr));
        piece.SetColor(static_cast<E_COLOR>(p.color));
        piece.SetType(p.type);
        piece.SetVariant(p.variant);
        piece.SetPosX(p.x);
        piece.SetPosY(p.y);
        tessim_test::MoveRecord m{owner ? owner->m_nSeat : 0, p.color, p.type, p.variant, p.x, p.y, {}, true};
        SquerePos sq[kMaxPieceSquare];
        const int k = piece.GetBoardSquArray(sq);
        m.squares.assign(sq, sq + k);
        text += tessim_test::FormatMove(0, m);
    }
    return text + tessim_test::FormatMatchEnd(0, host);
}
} // namespace seat_test
