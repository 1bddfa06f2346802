// A seat endpoint fed arbitrary messages from its host. The first byte picks the GameMode, whether the
// seat is a computer, and how far the start has gone before the messages come (room, start, or play with
// an initialised copy of the match); after it, chunks of 44 bytes: a control byte and a 43-byte message.
// The control byte's low bit runs ten endpoint updates after the message instead of one (so flights,
// placements and delays play out); its second bit marks the link dead. Whatever arrives, the endpoint
// never reads a seat, colour or piece out of range and never crashes.
#include "GamePlay/Board.h"
#include "Network/Connection.h"
#include "Network/SeatHost.h"
#include "Network/TessimClient.h"
#include "Network/TessimGameClient.h"
#include <cstdint>
#include <cstring>

namespace
{
class Host : public CIdleSeatHost
{
public:
    CTessimClient* GetHumanClient(int) override { return seat; }
    void ResetClientRender() override
    {
        if (seat) seat->SetMustRender(true);
    }
    CTessimClient* seat = nullptr;
};

// The host's end of the link: it takes everything the seat says.
class Far : public CConnectionEventHandler
{
public:
    int OnRecvData(void*, int) override { return 1; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Host host;
    host.m_nMode = data[0] & 3;
    host.m_nPieceTimer = 1;
    SetSeatHost(&host);
    {
        Far farHandler;
        CDirectConnection far;
        far.SetEventHandler(&farHandler);
        CTessimClient seat;
        host.seat = &seat;
        seat.SetPlayerType((data[0] >> 2) & 1);
        seat.DirectionConnect(&far);
        const int stage = (data[0] >> 3) & 3;
        seat.SetState(CTessimClient::CLIENT_STATE_ROOM);
        seat.Update();
        if (stage >= 1)
        {
            SMessageData id = SMessageData::Make(MSG_SELF_ID_S1, 1);
            id.payload[0] = static_cast<unsigned char>(host.m_nMode);
            seat.OnRecvData(&id, SMessageData::kSize);
            SMessageData cs = SMessageData::Make(MSG_CLIENT_COLOR_SEAT, 1);
            cs.payload[0] = host.m_nMode == 2 ? 4 : (data[0] >> 5) & 3;
            cs.payload[1] = (data[0] >> 6) & 3;
            seat.OnRecvData(&cs, SMessageData::kSize);
            SMessageData start = SMessageData::Make(MSG_START_GAME_S1, 1);
            seat.OnRecvData(&start, SMessageData::kSize);
            seat.Update();
            seat.Update();
        }
        if (stage >= 2)
        {
            SMessageData begin = SMessageData::Make(MSG_GAME_BEGIN_S1, 1);
            seat.OnRecvData(&begin, SMessageData::kSize);
            seat.Update();
        }
        for (size_t at = 1; at + 44 <= size; at += 44)
        {
            const uint8_t control = data[at];
            SMessageData m;
            std::memcpy(&m, data + at + 1, SMessageData::kSize);
            far.SendData(&m, SMessageData::kSize, false);
            if ((control & 2) && seat.GetGame()) seat.GetGame()->OverforDisConnect(0);
            const int updates = (control & 1) ? 10 : 1;
            for (int u = 0; u < updates; ++u)
            {
                seat.Update();
                far.Update();
            }
        }
        host.seat = nullptr;
    }
    SetSeatHost(nullptr);
    return 0;
}
