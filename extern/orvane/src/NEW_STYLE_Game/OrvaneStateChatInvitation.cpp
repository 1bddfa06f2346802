/*
 * Shows queued invitations one at a time over the screen beneath, with the inviter's picture, a
 * count and refuse and accept buttons. Refusing sends a decline. Accepting a chat room joins it,
 * either in the open chat screen or in a new one. Accepting a game invitation logs out, then
 * starts the game through the overlay's game hooks. UpdateAnimation asks for the inviter's
 * picture, which arrives as request 70 (a local copy) or 101 (a download). Each finished
 * invitation is popped, and the screen pops itself once none are left, at once or when it comes
 * back on top.
 */
#include "NEW_STYLE_Game/OrvaneStateChatInvitation.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateChat.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexUser.h"
#include "System/StringManager.h"

#include <cstdio>
#include <cstring>

const char* const OrvaneStateChatInvitation::kGamePrefix = "-gameinv-";

namespace
{
// The copy belongs to the caller and is freed with delete[]. A null text gives an empty string, so
// an invitation's fields are never null.
char* Copy(const char* text)
{
    const size_t n = text ? std::strlen(text) : 0;
    char* out = new char[n + 1];
    if (n) std::memcpy(out, text, n);
    out[n] = 0;
    return out;
}

// Falls back to an empty string when there is no user object or it has no name, so the chat calls
// always get a string.
const char* UserName()
{
    const char* name = OrvaneState::m_vn_user ? OrvaneState::m_vn_user->getUserName() : nullptr;
    return name ? name : "";
}
} // namespace

OrvaneInvitation::OrvaneInvitation(const char* r, const char* name, const char* why, const char* jid)
    : room(Copy(r)), inviterName(Copy(name)), reason(Copy(why)), inviterJid(Copy(jid))
{
}

OrvaneInvitation::~OrvaneInvitation()
{
    delete[] room;
    delete[] inviterName;
    delete[] reason;
    delete[] inviterJid;
}

OrvaneStateChatInvitation::OrvaneStateChatInvitation(OrvaneStateHandler* handler, OrvaneState* lastState)
    : OrvaneInvitationScreen(handler, false), m_pLastState(lastState), m_pButtons(new OrvaneMenu(0, 0))
{
    OrvaneMenuItem* refuse =
        m_pButtons->AddMenuItem(this, COrvaneMessageBox::kConfirmNo, nullptr, {107, 223, 63, 45});
    refuse->SetPic(0, 104, 107, 223);
    refuse->SetSelPic(0, 105, 107, 223);
    OrvaneMenuItem* accept =
        m_pButtons->AddMenuItem(this, COrvaneMessageBox::kConfirmYes, nullptr, {314, 223, 63, 45});
    accept->SetPic(0, 106, 314, 223);
    accept->SetSelPic(0, 107, 314, 223);
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
}

// Only slots 0 to m_iTop still hold invitations; popped or moved slots were freed already. The
// host's pointer is cleared only while it still names this screen, since another screen may have
// taken its place.
OrvaneStateChatInvitation::~OrvaneStateChatInvitation()
{
    delete m_pButtons;
    for (int i = 0; i <= m_iTop; ++i)
        delete m_pInvitations[i];
    delete m_pAvatar;
    if (g_pOrvaneInstance && g_pOrvaneInstance->m_pInvitationState == this)
        g_pOrvaneInstance->m_pInvitationState = nullptr;
}

bool OrvaneStateChatInvitation::PushInvitation(const char* room, const char* inviterName, const char* reason,
                                               const char* inviterJid)
{
    // With m_iTop at kQueueSize - 1 nothing more fits, so the queue holds at most kQueueSize
    // invitations, and false tells the caller the invitation was dropped.
    if (m_iTop > kQueueSize - 2) return false;
    m_pInvitations[++m_iTop] = new OrvaneInvitation(room, inviterName, reason, inviterJid);
    return true;
}

void OrvaneStateChatInvitation::PopInvitation()
{
    if (m_iTop < 0) return;
    delete m_pInvitations[m_iTop];
    m_pInvitations[m_iTop--] = nullptr;
    if (m_iTop >= 0)
    {
        delete m_pAvatar;
        m_pAvatar = nullptr;
        // A picture still on its way is the previous inviter's: the next one is asked for afresh.
        if (m_bAvatarPending && m_vn_user) m_vn_user->Cancel();
        m_bAvatarPending = false;
    }
}

bool OrvaneStateChatInvitation::IsGameInvitation(const char* room)
{
    return room && !std::strncmp(room, kGamePrefix, std::strlen(kGamePrefix));
}

// Copies the part of the name before any '@', kept to the smaller of size - 1 and kNameSize - 1
// bytes, and always ends out with a NUL.
void OrvaneStateChatInvitation::GameInviterName(const char* inviterName, char* out, int size)
{
    if (!out || size <= 0) return;
    size_t n = inviterName ? std::strcspn(inviterName, "@") : 0;
    const size_t limit = static_cast<size_t>(size - 1 < kNameSize - 1 ? size - 1 : kNameSize - 1);
    if (n > limit)
    {
        n = limit;
        // A cut that lands on a UTF-8 continuation byte moves back to the start of that character.
        // For example, with a limit of 3 and "ab", a two-byte character, then "@x", n is 4 and is
        // cut to 3. The byte at 3 is a continuation byte, so n becomes 2 and out is "ab".
        while (n > 0 && (static_cast<unsigned char>(inviterName[n]) & 0xC0) == 0x80)
            --n;
    }
    if (n) std::memcpy(out, inviterName, n);
    out[n] = 0;
}

// Ends the newest invitation; once none are left, the screen leaves the stack.
void OrvaneStateChatInvitation::CommonEnd()
{
    PopInvitation();
    if (m_iTop < 0) m_pHandler->PopOrvaneState(true);
}

void OrvaneStateChatInvitation::OnMenuItemClicked(int id)
{
    const OrvaneInvitation* newest = GetNewest();
    // The buttons do nothing while a game invitation's logout is under way, so an invitation
    // cannot be answered twice.
    if (!newest || m_bLoggingOut) return;
    if (id == COrvaneMessageBox::kConfirmNo)
    {
        if (m_vn_chat) m_vn_chat->RejectRoomInvitation(newest->room, newest->inviterJid, UserName());
        CommonEnd();
        return;
    }
    if (id != COrvaneMessageBox::kConfirmYes) return;
    // A game invitation is not joined as a room. Pending requests are dropped, this screen becomes
    // the receiver of online replies, and the logout's answer (request 17, success or failure)
    // leads to FinishLogout.
    if (IsGameInvitation(newest->room))
    {
        CancelRequest();
        RegisterOnlineObject();
        // Set first: a logout refused at once reports its failure from inside the send.
        m_bLoggingOut = true;
        if (m_vn_login) m_vn_login->SendLogout();
        return;
    }
    if (!m_vn_chat) return;
    COrvane* host = g_pOrvaneInstance;
    OrvaneStateChat* chat = host ? static_cast<OrvaneStateChat*>(host->GetChatState()) : nullptr;
    // With no chat screen yet, the accepted room opens a new chat screen pushed above this one.
    if (!chat)
    {
        orvane::TolvexChatRoom* room = m_vn_chat->AcceptRoomInvitation(newest->room, UserName());
        PopInvitation();
        OrvaneStateChat* screen = new OrvaneStateChat(m_pHandler, room);
        // A screen the handler refuses to push is deleted here. This screen also stops being the
        // host's invitation screen, since nothing is left on it.
        if (m_iTop < 0)
        {
            if (!m_pHandler->PushOrvaneState(screen)) delete screen;
            if (host && host->m_pInvitationState == this) host->m_pInvitationState = nullptr;
            return;
        }
        // The invitations left go on a fresh screen over the chat; this one, empty, waits beneath and pops
        // itself when it comes back on top.
        OrvaneStateChatInvitation* rest = new OrvaneStateChatInvitation(m_pHandler, m_pLastState);
        // Each remaining invitation is copied to rest in the same order, and its slot here is
        // freed.
        for (int i = 0; i <= m_iTop; ++i)
        {
            const OrvaneInvitation* inv = m_pInvitations[i];
            rest->PushInvitation(inv->room, inv->inviterName, inv->reason, inv->inviterJid);
            delete m_pInvitations[i];
            m_pInvitations[i] = nullptr;
        }
        m_iTop = -1;
        if (!m_pHandler->PushOrvaneState(screen)) delete screen;
        if (host && host->m_pInvitationState == this) host->m_pInvitationState = nullptr;
        // rest receives online replies only when it is pushed. When the push is refused, it takes
        // the handler's current screen as the one it paints over.
        if (m_pHandler->PushOrvaneState(rest))
            rest->RegisterOnlineObject();
        else
            rest->SetLastState(m_pHandler->GetCurState());
        if (host) host->m_pInvitationState = rest;
        return;
    }
    // The open chat already holds the most rooms it can, so the invitation is declined and a
    // notice is shown. HandleEvent dismisses the notice before the invitation is ended.
    if (chat->GetRoomList()->Count() >= OrvaneStateChat::kMaxRooms)
    {
        m_vn_chat->RejectRoomInvitation(newest->room, newest->inviterJid, UserName());
        m_bNotice = true;
        m_pMessageBox->SetTitle(orvane::GetString(38));
        m_pMessageBox->SetText(orvane::GetString(206));
        m_pMessageBox->SetButtonType(0);
        return;
    }
    // Rooms are found by their lower-cased address, so an invitation to a room already joined, in
    // any letter case, is only ended and not joined twice.
    char address[orvane::TolvexChat::kNameSize];
    orvane::TolvexChat::ToLower(newest->room, address);
    if (!chat->GetRoomList()->Find(address))
        chat->AddChatRoom(m_vn_chat->AcceptRoomInvitation(newest->room, UserName()));
    CommonEnd();
}

// Runs at most once, whether the logout succeeded or failed. It starts the game in mode 2 with the
// inviter's short name, then ends the overlay.
void OrvaneStateChatInvitation::FinishLogout()
{
    if (m_bGameStarted) return;
    m_bGameStarted = true;
    char name[kNameSize];
    GameInviterName(GetNewest() ? GetNewest()->inviterName : "", name, sizeof name);
    const auto& hooks = GetOrvaneGameCalls();
    if (hooks.autoStartGame)
        hooks.autoStartGame(2, name);
    else
        std::fprintf(stderr, "[OrvaneStateChatInvitation] No game in this build to start\n");
    m_pHandler->TerminateGame();
}

void OrvaneStateChatInvitation::OnRequestSuccess(int request, char* data, int length)
{
    switch (request)
    {
    case 17:
        if (m_bLoggingOut) FinishLogout();
        return;
    // A local copy of the picture is tried first. When it is missing, a download is sent and the
    // wait goes on until request 101 answers.
    case 70:
        delete m_pAvatar;
        m_pAvatar = LoadPicFromLocal(m_vn_user->getOtherUserAvatar());
        if (m_pAvatar)
            m_bAvatarPending = false;
        else
            m_vn_user->sendDownloadAvatar(m_vn_user->getOtherUserAvatar());
        return;
    case 101:
    {
        int size = 0;
        // The answer's first byte is skipped and the rest is decoded from Base64. An empty or
        // undecodable answer leaves an empty image, so the picture is not asked for again. A
        // decoded picture is also saved locally, where request 70 finds it next time.
        unsigned char* bytes =
            data && length > 1 ? OrvaneStateLogin::base64_decode(data + 1, length - 1, &size) : nullptr;
        delete m_pAvatar;
        if (bytes && size > 0)
        {
            m_pAvatar = new orvane::CGLImage(reinterpret_cast<const char*>(bytes), size);
            SavePicToLocal(m_vn_user->getOtherUserAvatar(), reinterpret_cast<const char*>(bytes), size);
        }
        else
            m_pAvatar = new orvane::CGLImage;
        delete[] bytes;
        m_bAvatarPending = false;
        return;
    }
    case 16:
        // A keep-alive answered resets the failure count whichever screen is on top.
        OrvaneState::OnRequestSuccess(request, data, length);
        return;
    default:
        return;
    }
}

void OrvaneStateChatInvitation::OnRequestFailure(int request, int error)
{
    if (m_bLoggingOut || request == 17)
    {
        if (m_bLoggingOut) FinishLogout();
        return;
    }
    // A failed picture request leaves an empty image rather than none, which stops UpdateAnimation
    // from asking again.
    if (request == 70 || request == 101)
    {
        if (!m_pAvatar) m_pAvatar = new orvane::CGLImage;
        m_bAvatarPending = false;
        return;
    }
    OrvaneState::OnRequestFailure(request, error);
}

bool OrvaneStateChatInvitation::HandleEvent(orvane::_event event)
{
    if (m_bNotice)
    {
        // While the notice is up, every event is taken, and only an event of kind 1 dismisses it
        // and ends the invitation.
        if (event.kind == 1)
        {
            m_bNotice = false;
            CommonEnd();
        }
        return true;
    }
    if (m_bLoggingOut) return true;
    return m_pButtons->HandleEvent(event);
}

// Coming back on top with an empty queue, after handing the rest to another screen, removes this
// screen.
void OrvaneStateChatInvitation::SwitchState()
{
    if (m_iTop < 0) m_pHandler->PopOrvaneState(true);
}

void OrvaneStateChatInvitation::UpdateAnimation()
{
    // One picture request at a time, for the newest inviter, and none once the logout has begun.
    if (!m_pAvatar && !m_bAvatarPending && m_iTop >= 0 && !m_bLoggingOut && m_vn_user)
    {
        m_bAvatarPending = true;
        m_vn_user->sendGetUserPhoto(GetNewest()->inviterName);
    }
    OrvaneState::UpdateAnimation();
    m_pButtons->Update();
}

void OrvaneStateChatInvitation::PaintFrame(int frame, int x, int y)
{
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    if (sheet) sheet->PaintFrame(m_pHandler->GetGraphics(), frame, x, y, 0);
}

void OrvaneStateChatInvitation::Paint()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g) return;
    // The screen beneath is painted first and then covered by frame 0 drawn with a colour, so the
    // invitation shows over it.
    if (m_pLastState && m_pLastState != this) m_pLastState->Paint();
    g->EndDraw2D();
    g->BeginDraw2D(320, 480);
    g->m_bUseColor = true;
    g->m_color = 0x80000000;
    PaintFrame(0, 0, 0);
    g->m_bUseColor = false;
    if (m_bLoggingOut)
    {
        PaintLoading();
        return;
    }
    if (m_bNotice)
    {
        m_pMessageBox->Repaint(m_pHandler);
        return;
    }
    const OrvaneInvitation* newest = GetNewest();
    if (!newest) return;
    PaintFrame(102, 0, 0);
    PaintFrame(103, 0, 0);
    PaintAvatar(m_pAvatar, 118, 93, 45, 45);
    char title[160];
    // The title is a table text followed by the number of invitations still queued, m_iTop + 1.
    std::snprintf(title, sizeof title, "%s%d", orvane::GetString(IsGameInvitation(newest->room) ? 189 : 166),
                  m_iTop + 1);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(1)) f->DrawString(g, title, 280, 96, 3);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(3))
        f->DrawString(g, orvane::GetString(40), 170, 139, 36);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(12))
        f->DrawString(g, newest->inviterName, 204, 139, 36, 165);
    if (orvane::COrvaneFont* f = m_pHandler->GetFont(6))
    {
        f->InitPage(newest->reason, 254);
        f->DrawPage(g, newest->reason, 240, 177, 3, -1);
    }
    m_pButtons->Repaint(m_pHandler);
}
