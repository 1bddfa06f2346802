/*
 * Adapts IRoomSeats to CTessimApp by forwarding each call to the app or to one of its human
 * clients.
 */
#pragma once
// The room menus' view of the application's seat endpoints.
#include "menus/RoomSeats.h"

class CTessimApp;
class CTessimClient;

class CAppRoomSeats : public IRoomSeats
{
public:
    explicit CAppRoomSeats(CTessimApp* app) : m_pApp(app) {}
    void ClientStart() override;
    void ClientStartCpu() override;
    void ClientUpdate() override;
    void ClientShutdown() override;
    bool HasHuman(int index) override;
    bool IsHumanLinked(int index) override;
    void SetHostAddress(int index, const MyIPAddress& host) override;
    bool IsHumanInRoom() override;
    bool HasHostLeft() override;
    void SendClientLeave() override;
    bool GetRoomSeat(int seat, CRoomPlayerInfo& out) override;

private:
    CTessimClient* Human(int index);
    // The forwarding calls use it without a check and need a non-null app; only Human checks for
    // null.
    CTessimApp* m_pApp;
};
