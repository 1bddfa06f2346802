/*
 * Holds the installed IRoomSeats behind a pointer that starts at an idle implementation, which
 * does nothing and reports no human, link, room or seat.
 */
#include "menus/RoomSeats.h"

namespace
{
class CIdleRoomSeats : public IRoomSeats
{
public:
    void ClientStart() override {}
    void ClientStartCpu() override {}
    void ClientUpdate() override {}
    void ClientShutdown() override {}
    bool HasHuman(int) override { return false; }
    bool IsHumanLinked(int) override { return false; }
    void SetHostAddress(int, const MyIPAddress&) override {}
    bool IsHumanInRoom() override { return false; }
    bool HasHostLeft() override { return false; }
    void SendClientLeave() override {}
    bool GetRoomSeat(int, CRoomPlayerInfo&) override { return false; }
};
CIdleRoomSeats g_idle;
IRoomSeats* g_seats = &g_idle;
} // namespace

IRoomSeats& GetRoomSeats()
{
    return *g_seats;
}

void SetRoomSeats(IRoomSeats* seats)
{
    // Null restores the idle seats, so GetRoomSeats never dereferences null.
    g_seats = seats ? seats : &g_idle;
}
