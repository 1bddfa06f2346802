#pragma once
// The match host's view of the application: the current play type's settings, the room menu, the network
// engine, the join sound and the making of computer seats. The seat endpoints register how a computer seat
// is made for a lost seat (SetCpuSeatFactory); until then no takeover is possible and a lost seat ends the
// match for everybody.
#include "Network/TessimServer.h"
#include <functional>

class CTessimApp;

class CAppMatchHostServices : public IMatchHostServices
{
public:
    explicit CAppMatchHostServices(CTessimApp* app) : m_pApp(app) {}
    int GetGameMode() override;
    int GetPieceTimer() override;
    int GetGameLevel() override;
    bool IsHost() override;
    bool IsRoomOpen() override;
    CNetworkEngine* GetNetworkEngine() override;
    void PlayJoinSound() override;
    ITessimSeatEndpoint* NewCpuClient(int seat) override;

    // How the application makes a computer seat endpoint in a seat (it keeps the endpoint).
    static void SetCpuSeatFactory(std::function<ITessimSeatEndpoint*(int seat)> factory);

private:
    CTessimApp* m_pApp;
};
