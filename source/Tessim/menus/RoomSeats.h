#pragma once
// What the room menus need of this device's seat endpoints: making them for a room, running them once a
// frame, their links and room state, the host's address they join, the seat they leave by, and the room as
// the first of them sees it. The seat endpoints install the application's implementation; until then no
// endpoint exists and the room menus run only the host's side.
#include "GameSetting.h"
#include "Network/MyIPAddress.h"

class IRoomSeats
{
public:
    virtual ~IRoomSeats() {}
    // The human endpoint(s) of this device for the multiplayer GameMode (two in GameMode 1).
    virtual void ClientStart() = 0;
    // The computer seats that fill a room on the host.
    virtual void ClientStartCpu() = 0;
    virtual void ClientUpdate() = 0;
    // Deletes every endpoint of this device.
    virtual void ClientShutdown() = 0;
    virtual bool HasHuman(int index) = 0;
    // Human endpoint `index` is linked to the host (IsConnect).
    virtual bool IsHumanLinked(int index) = 0;
    virtual void SetHostAddress(int index, const MyIPAddress& host) = 0;
    // Human endpoint 0 still sits in its room, and whether the host said it left.
    virtual bool IsHumanInRoom() = 0;
    virtual bool HasHostLeft() = 0;
    // Tells the host, urgently, that human endpoint 0 leaves.
    virtual void SendClientLeave() = 0;
    // Seat `seat` of the room as human endpoint 0 sees it; false when there is no such view.
    virtual bool GetRoomSeat(int seat, CRoomPlayerInfo& out) = 0;
};

// The installed seats, never null. Null puts the idle ones back.
IRoomSeats& GetRoomSeats();
void SetRoomSeats(IRoomSeats* seats);
