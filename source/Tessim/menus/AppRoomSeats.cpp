/*
 * Implements the room menus' seat calls on CTessimApp. Start, update and shutdown go to the app,
 * and per-index queries go to its human client at that index. Room state, host leave, the leave
 * message and seat info always use client 0.
 */
#include "menus/AppRoomSeats.h"
#include "Network/MessageData.h"
#include "Network/TessimClient.h"
#include "TessimApp.h"

CTessimClient* CAppRoomSeats::Human(int index)
{
    return m_pApp ? m_pApp->GetHumanClient(index) : nullptr;
}

void CAppRoomSeats::ClientStart()
{
    // The room's endpoints follow the multiplayer setting.
    m_pApp->m_nPlayType = PLAYTYPE_MULTI;
    m_pApp->m_bSingleGame = 0;
    m_pApp->ClientStart();
}

void CAppRoomSeats::ClientStartCpu()
{
    m_pApp->ClientStartCpu();
}

void CAppRoomSeats::ClientUpdate()
{
    m_pApp->ClientUpdate();
}

void CAppRoomSeats::ClientShutdown()
{
    m_pApp->ClientShutdown();
}

bool CAppRoomSeats::HasHuman(int index)
{
    return Human(index) != nullptr;
}

bool CAppRoomSeats::IsHumanLinked(int index)
{
    // A seat counts as linked only when its client exists and reports a connection.
    CTessimClient* c = Human(index);
    return c && c->IsConnect();
}

void CAppRoomSeats::SetHostAddress(int index, const MyIPAddress& host)
{
    if (CTessimClient* c = Human(index)) c->SetHostAddress(host);
}

bool CAppRoomSeats::IsHumanInRoom()
{
    CTessimClient* c = Human(0);
    return c && c->m_bInRoom;
}

bool CAppRoomSeats::HasHostLeft()
{
    CTessimClient* c = Human(0);
    return c && c->m_bHostLeft;
}

void CAppRoomSeats::SendClientLeave()
{
    CTessimClient* c = Human(0);
    if (!c || !c->GetConnection()) return;
    SMessageData msg = SMessageData::Make(MSG_CLIENT_LEAVE, c->GetSelfId());
    c->GetConnection()->SendData(&msg, SMessageData::kSize, true);
}

bool CAppRoomSeats::GetRoomSeat(int seat, CRoomPlayerInfo& out)
{
    CTessimClient* c = Human(0);
    const CRoomPlayerInfo* info = c ? c->GetRoomPlayer(seat) : nullptr;
    if (!info) return false;
    // The seat info is copied out; on false, out is left untouched.
    out = *info;
    return true;
}
