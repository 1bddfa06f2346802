/*
 * Connects the game to an XMPP chat service through gloox and turns the library's callbacks into
 * calls to the screens' two observers, one for chat and buddies and one for rooms. TolvexChat owns
 * the client and its handlers from Login to Logout, and Update must be called regularly to poll
 * the client and send keep-alive pings. One-to-one messages arrive through a session per peer, and
 * room traffic and presence through TolvexChatRoomHandler. Invitations are read through two stanza
 * extensions and checked before any message is treated as ordinary. Rooms belong to the screens
 * but are tracked by the chat, which detaches them at logout and unlinks them when it is
 * destroyed.
 */
#include "Online/TolvexChat.h"

#include "Online/TolvexComponent.h"
#include "Online/ZP_API.h"

#include <gloox/chatstatefilter.h>
#include <gloox/disco.h>
#include <gloox/message.h>
#include <gloox/messageeventfilter.h>
#include <gloox/messagesession.h>
#include <gloox/rostermanager.h>
#include <gloox/stanzaextension.h>
#include <gloox/tlsdefault.h>

#include <cstdio>
#include <cstring>

namespace orvane
{
namespace
{
// The certificate bundle used when the settings name none.
const char* const kSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";
const char* const kMucUser = "http://jabber.org/protocol/muc#user";

// The invitation inside a message: x (muc#user) with invite.
class InvitationExtension : public gloox::StanzaExtension
{
public:
    // A type id of its own past gloox::ExtUser, by which the message handlers find this extension
    // on a message.
    static const int kType = gloox::ExtUser + 71;
    explicit InvitationExtension(const gloox::Tag* x = nullptr) : StanzaExtension(kType)
    {
        ReadInvitationX(x, &fields);
    }
    const std::string& filterString() const override
    {
        // Matches an x in the muc#user namespace directly under a message; the client builds an
        // instance from each match through newInstance.
        static const std::string filter = "/message/x[@xmlns='" + std::string(kMucUser) + "']";
        return filter;
    }
    StanzaExtension* newInstance(const gloox::Tag* tag) const override
    {
        return new InvitationExtension(tag);
    }
    // No tag: the extension is only read from incoming messages, never written out.
    gloox::Tag* tag() const override { return nullptr; }
    StanzaExtension* clone() const override { return new InvitationExtension(*this); }

    TolvexInvitation fields;
};

// The inviter's display name, directly under the message.
class InviterNameExtension : public gloox::StanzaExtension
{
public:
    static const int kType = gloox::ExtUser + 72;
    explicit InviterNameExtension(const gloox::Tag* tag = nullptr) : StanzaExtension(kType)
    {
        // Without a tag, as for the prototype registered in Login, the name stays empty.
        if (tag) name = tag->cdata();
    }
    const std::string& filterString() const override
    {
        // Matches the invitorName element that BuildInvitation places directly under the message,
        // beside the x.
        static const std::string filter = "/message/invitorName";
        return filter;
    }
    StanzaExtension* newInstance(const gloox::Tag* tag) const override
    {
        return new InviterNameExtension(tag);
    }
    gloox::Tag* tag() const override { return nullptr; }
    StanzaExtension* clone() const override { return new InviterNameExtension(*this); }

    std::string name;
};

// Lowers a name through a kNameSize buffer and returns it as a string.
std::string lower(const char* in)
{
    char out[TolvexChat::kNameSize];
    ToLowerN(in, out, sizeof out);
    return out;
}

std::string roomAddressOf(gloox::MUCRoom* room)
{
    // "name@service", or an empty string for a null room, so observers always get a string.
    return room ? room->name() + "@" + room->service() : std::string();
}
} // namespace

void ReadInvitationX(const gloox::Tag* x, TolvexInvitation* out)
{
    // Without an invite child, out is left as it was and valid is not set.
    const gloox::Tag* invite = x ? x->findChild("invite") : nullptr;
    if (!invite) return;
    out->valid = true;
    out->inviter = invite->findAttribute("from");
    if (const gloox::Tag* r = invite->findChild("reason")) out->reason = r->cdata();
    // cont is true when a continue child is present, whatever it holds.
    out->cont = invite->findChild("continue") != nullptr;
    // The password sits on x, not on invite.
    if (const gloox::Tag* p = x->findChild("password")) out->password = p->cdata();
}

TolvexInvitation ReadInvitation(const gloox::Tag* message)
{
    TolvexInvitation out;
    if (!message) return out;
    // The display name sits directly under the message, not inside the x.
    ReadInvitationX(message->findChild("x", "xmlns", kMucUser), &out);
    if (const gloox::Tag* name = message->findChild("invitorName")) out.inviterName = name->cdata();
    return out;
}

bool UseVerifiedTls(gloox::Client* client, const std::vector<std::string>& caFiles)
{
    if (!client) return false;
    // The certificate must name the chat domain, whichever host the connection goes to.
    gloox::TLSDefault* tls = new gloox::TLSDefault(client, client->jid().server());
    // When TLS cannot be set up, the object is freed, the client's encryption is left unchanged,
    // and false is returned.
    if (!tls->init())
    {
        delete tls;
        return false;
    }
    gloox::StringList files(caFiles.begin(), caFiles.end());
    // An empty list falls back to the system bundle, so verification always has certificates to
    // check against.
    if (files.empty()) files.push_back(kSystemCaFile);
    tls->setCACerts(files);
    client->setEncryptionImpl(tls);
    // Required: the connection does not proceed without TLS.
    client->setTls(gloox::TLSRequired);
    return true;
}

// ---- room ----

TolvexMUCRoom::TolvexMUCRoom(gloox::ClientBase* parent, const gloox::JID& nick,
                             gloox::MUCRoomHandler* handler, gloox::MUCRoomConfigHandler* configHandler)
    : gloox::MUCRoom(parent, nick, handler, configHandler)
{
}

TolvexMUCRoom::~TolvexMUCRoom() = default;

gloox::Tag* TolvexMUCRoom::BuildInvitation(const gloox::JID& room, const gloox::JID& invitee,
                                           const std::string& reason, bool cont,
                                           const std::string& inviterName)
{
    gloox::Tag* message = new gloox::Tag("message");
    // The invitation goes to the room's bare address, dropping the nickname the caller passes.
    message->addAttribute("to", room.bare());
    gloox::Tag* x = new gloox::Tag(message, "x");
    x->setXmlns(kMucUser);
    gloox::Tag* invite = new gloox::Tag(x, "invite");
    // The invitee is also addressed by bare address.
    invite->addAttribute("to", invitee.bare());
    if (!reason.empty()) new gloox::Tag(invite, "reason", reason);
    if (cont) new gloox::Tag(invite, "continue");
    // The display name goes outside the x, where InviterNameExtension reads it back.
    if (!inviterName.empty()) new gloox::Tag(message, "invitorName", inviterName);
    return message;
}

void TolvexMUCRoom::invite(const gloox::JID& invitee, const std::string& reason, bool cont,
                           const std::string& inviterName)
{
    // Invitations go out only from a joined room that still has a client.
    if (!m_parent || !m_joined) return;
    m_parent->send(BuildInvitation(m_nick, invitee, reason, cont, inviterName));
}

// Leaves only locally, sending no presence, for when the connection is already gone.
void TolvexMUCRoom::disconnectLeave(const std::string&)
{
    m_joined = false;
    detach();
}

void TolvexMUCRoom::detach()
{
    // The client keeps its own records of the room's handlers and sessions: nothing reaches them once the
    // connection is gone (the chat stops polling it), and the client frees the sessions itself.
    m_joined = false;
    // Later calls that check m_parent, as invite does, then do nothing.
    m_parent = nullptr;
}

TolvexChatRoom::TolvexChatRoom(TolvexChat* chat, const char* address, const char* name, const char* nick)
    : m_chat(chat), m_name(name ? name : ""), m_address(address ? address : "")
{
    // The room address with the nickname as resource, the address under which this user occupies
    // the room.
    const gloox::JID full(m_address + "/" + (nick ? nick : ""));
    gloox::Client* client = chat ? chat->m_client : nullptr;
    // The chat's room handler serves as both room handler and config handler; without a chat the
    // room has no client and no handlers.
    m_room = new TolvexMUCRoom(client, full, chat ? chat->m_roomHandler : nullptr,
                               chat ? chat->m_roomHandler : nullptr);
    // Tracked so Logout can detach the room and the chat's destructor can unlink it.
    if (chat) chat->Track(this);
}

TolvexChatRoom::~TolvexChatRoom()
{
    // Untracked before anything is freed, so the chat's list never holds a deleted room.
    if (m_chat) m_chat->Untrack(this);
    delete m_room;
    for (_TolvexChatRoomParticipant* p : m_participants)
        delete p;
}

void TolvexChatRoom::Join()
{
    // A detached room does not try to join.
    if (m_room->attached()) m_room->join();
}

void TolvexChatRoom::Leave()
{
    // With a live connection the room is left properly; otherwise it is only detached locally.
    if (m_chat && m_chat->m_connected && m_room->attached())
        m_room->leave("");
    else
        m_room->disconnectLeave("");
}

int TolvexChatRoom::SendChatMessage(const char* text)
{
    // Text for a room that is not joined is dropped, yet 1 is returned either way.
    if (m_room->attached() && m_room->joined()) m_room->send(text ? text : "");
    return 1;
}

void TolvexChatRoom::Invite(const char* user, const char* reason, const char* inviterName)
{
    if (!m_chat || !user) return;
    // The invitee is the user at the user domain, cut to 127 characters.
    std::string invitee = std::string(user) + "@" + m_chat->GetUserDomain();
    if (invitee.size() > 127) invitee.resize(127);
    m_room->invite(gloox::JID(invitee), reason ? reason : "", false, inviterName ? inviterName : "");
}

void TolvexChatRoom::Decline(const char* roomAddress, const char* inviter, const char*)
{
    if (!m_chat || !m_chat->m_client || !roomAddress || !inviter) return;
    // Built here rather than by the library, which keeps only the bare address of the inviter: in a room
    // that hides real addresses the inviter is known only as the room's address with a nickname, and the
    // room passes the refusal on only when that nickname is there.
    gloox::Tag* message = new gloox::Tag("message");
    message->addAttribute("to", gloox::JID(roomAddress).bare());
    gloox::Tag* x = new gloox::Tag(message, "x");
    x->setXmlns(kMucUser);
    gloox::Tag* decline = new gloox::Tag(x, "decline");
    // full() keeps the resource, which is the nickname the room needs.
    decline->addAttribute("to", gloox::JID(inviter).full());
    // Sent through the chat's client, so this works from a room that was never joined, as
    // RejectRoomInvitation uses it.
    m_chat->m_client->send(message);
}

void TolvexChatRoom::OnParticipantPresence(const char* nick, int state)
{
    if (!nick) return;
    _TolvexChatRoomParticipant* found = nullptr;
    // Participants are matched by exact nickname.
    for (_TolvexChatRoomParticipant* p : m_participants)
        if (p->nick == nick)
        {
            found = p;
            break;
        }
    switch (state)
    {
    // State 1 adds an unknown nickname or updates a known one.
    case 1:
        if (found)
            found->state = 1;
        else
        {
            found = new _TolvexChatRoomParticipant;
            found->nick = nick;
            found->state = 1;
            m_participants.push_back(found);
        }
        break;
    // States 2 to 4 only update a known participant; an unknown nickname is ignored until it
    // arrives as state 1.
    case 2:
    case 3:
    case 4:
        if (found) found->state = state;
        break;
    // State 5 removes the participant.
    case 5:
        RemoveParticipant(nick);
        break;
    default:
        break;
    }
}

int TolvexChatRoom::RemoveParticipant(const char* nick)
{
    // Returns right after the erase, so the invalidated iterator is never advanced. Returns 1 when
    // a participant was removed and 0 otherwise.
    for (auto it = m_participants.begin(); it != m_participants.end(); ++it)
        if (nick && (*it)->nick == nick)
        {
            delete *it;
            m_participants.erase(it);
            return 1;
        }
    return 0;
}

const _TolvexChatRoomParticipant* TolvexChatRoom::GetParticipant(int i) const
{
    // An out-of-range index gives null.
    return i >= 0 && i < GetParticipantCount() ? m_participants[static_cast<size_t>(i)] : nullptr;
}

// ---- room list ----

TolvexChatRoom* TolvexChatRoomList::Get(int i) const
{
    if (i < 0 || i >= Count()) return nullptr;
    // Walks i steps in key order, so each call costs up to Count() steps.
    auto it = m_rooms.begin();
    std::advance(it, i);
    return it->second;
}

int TolvexChatRoomList::Add(const char* key, TolvexChatRoom* room)
{
    // A null key is stored under the empty string, where Find and Remove also look for it; 1 is
    // always returned.
    m_rooms[key ? key : ""] = room;
    return 1;
}

TolvexChatRoom* TolvexChatRoomList::Find(const char* key) const
{
    const auto it = m_rooms.find(key ? key : "");
    return it == m_rooms.end() ? nullptr : it->second;
}

// Deletes the room and returns the room after it in key order, or the last remaining room when the
// removed one was last, or null when none remain. With keys a, b, c, removing b gives c and
// removing c gives b.
TolvexChatRoom* TolvexChatRoomList::Remove(const char* key)
{
    auto it = m_rooms.find(key ? key : "");
    if (it == m_rooms.end()) return nullptr;
    delete it->second;
    it = m_rooms.erase(it);
    if (it != m_rooms.end()) return it->second;
    return m_rooms.empty() ? nullptr : m_rooms.rbegin()->second;
}

void TolvexChatRoomList::Clear()
{
    // The list owns its rooms.
    for (auto& entry : m_rooms)
        delete entry.second;
    m_rooms.clear();
}

// ---- handlers ----

TolvexChatRoomHandler::TolvexChatRoomHandler(TolvexChat* chat, gloox::ClientBase* client)
    : gloox::MUCInvitationHandler(client), m_chat(chat)
{
}

void TolvexChatRoomHandler::handleMUCInvitation(const gloox::JID& room, const gloox::JID& from,
                                                const std::string& reason, const std::string& body,
                                                const std::string& password, bool cont,
                                                const std::string& thread)
{
    // The library's form carries no display name, so an empty one is passed on.
    handleMUCInvitation(room, from, reason, body, password, cont, thread, "");
}

void TolvexChatRoomHandler::handleMUCInvitation(const gloox::JID& room, const gloox::JID& from,
                                                const std::string& reason, const std::string& body,
                                                const std::string& password, bool cont, const std::string&,
                                                const std::string& inviterName)
{
    // The thread is dropped here.
    m_chat->OnChatMUCInvitation(room, from, reason, body, password, cont, inviterName);
}

bool TolvexChatRoomHandler::DispatchInvitation(const gloox::Message& msg)
{
    const InvitationExtension* invitation =
        msg.findExtension<InvitationExtension>(InvitationExtension::kType);
    // false tells the caller the message is not an invitation, so it is handled as an ordinary
    // message.
    if (!invitation || !invitation->fields.valid) return false;
    // Only the conference service mediates invitations: one from anywhere else is dropped.
    const gloox::JID& room = msg.from();
    // The sender must be a bare room address on the room domain, compared without case: a room
    // name and no resource. A rejected invitation still returns true, so it is consumed rather
    // than shown as a message.
    if (ZP_API_STRICMP(room.server().c_str(), m_chat->GetRoomDomain().c_str(), -1) != 0 ||
        room.username().empty() || !room.resource().empty())
        return true;
    const InviterNameExtension* name = msg.findExtension<InviterNameExtension>(InviterNameExtension::kType);
    const TolvexInvitation& f = invitation->fields;
    // The inviter comes from the invite's from attribute, and the room from the message's sender.
    handleMUCInvitation(room, gloox::JID(f.inviter), f.reason, msg.body(), f.password, f.cont, msg.thread(),
                        name ? name->name : "");
    return true;
}

void TolvexChatRoomHandler::handleMessage(const gloox::Message& msg, gloox::MessageSession*)
{
    // The result is not needed here, because a message that is not an invitation is simply left
    // alone.
    DispatchInvitation(msg);
}

void TolvexChatRoomHandler::handleMUCParticipantPresence(gloox::MUCRoom* room,
                                                         const gloox::MUCRoomParticipant participant,
                                                         const gloox::Presence& presence)
{
    m_chat->OnChatMUCParticipantPresence(room, participant, presence);
}

void TolvexChatRoomHandler::handleMUCMessage(gloox::MUCRoom* room, const gloox::Message& msg, bool priv)
{
    // The sender's resource is the speaker's nickname in the room.
    m_chat->OnChatMUCMessage(room, msg.from().resource(), msg.body(), false, "", priv);
}

void TolvexChatRoomHandler::handleMUCInviteDecline(gloox::MUCRoom* room, const gloox::JID& invitee,
                                                   const std::string& reason)
{
    m_chat->OnChatMUCInviteDecline(room, invitee, reason);
}

void TolvexChatRoomHandler::handleMUCConfigResult(gloox::MUCRoom* room, bool success,
                                                  gloox::MUCOperation operation)
{
    m_chat->OnChatMUCConfigResult(room, success, operation);
}

void TolvexChatDiscoverHandler::handleDiscoItems(const gloox::JID&, const gloox::Disco::Items& items, int)
{
    // Each item found is reported by its full address and its name.
    for (const gloox::Disco::Item* item : items.items())
        m_chat->OnChatMUCDiscover(item->jid().full(), item->name());
}

void TolvexChatMessageHandler::handleMessage(const gloox::Message& msg, gloox::MessageSession*)
{
    // An invitation that arrives inside a session is still an invitation.
    if (m_chat->GetRoomHandler() && m_chat->GetRoomHandler()->DispatchInvitation(msg)) return;
    // The strings are local copies, so the non-const pointers passed on stay valid for the whole
    // call.
    std::string peer = msg.from().bare();
    std::string body = msg.body();
    m_chat->OnChatMessageArrived(&peer[0], &body[0]);
}

TolvexChatSessionHandler::~TolvexChatSessionHandler()
{
    // Every session still open is handed back to the client and its handlers are freed.
    for (auto& entry : m_sessions)
        release(entry.second);
}

void TolvexChatSessionHandler::release(TolvexChatSession& s)
{
    // The client deletes the session and with it its filters.
    if (m_chat->m_client && s.session) m_chat->m_client->disposeMessageSession(s.session);
    // The handlers are created by this file and freed here; the struct is then reset to empty.
    delete s.eventHandler;
    delete s.stateHandler;
    delete s.messageHandler;
    s = TolvexChatSession();
}

void TolvexChatSessionHandler::handleMessageSession(gloox::MessageSession* session)
{
    // Sessions are keyed by the peer's bare address, one per peer.
    const std::string key = session->target().bare();
    auto it = m_sessions.find(key);
    const bool known = it != m_sessions.end();
    // A new session with a known peer replaces the old one, which is released first.
    if (known) release(it->second);
    TolvexChatSession& s = m_sessions[key];
    s.session = session;
    // The event filter asks for all four events (offline, delivered, displayed, composing) on what is sent.
    s.eventFilter = new gloox::MessageEventFilter(session);
    // Each session gets its own filters and handlers, attached to that session.
    s.stateFilter = new gloox::ChatStateFilter(session);
    s.eventHandler = new TolvexChatEventHandler;
    s.stateHandler = new TolvexChatStateHandler;
    s.messageHandler = new TolvexChatMessageHandler(m_chat);
    s.eventFilter->registerMessageEventHandler(s.eventHandler);
    s.stateFilter->registerChatStateHandler(s.stateHandler);
    session->registerMessageHandler(s.messageHandler);
    // Only the first session with a peer is reported, not a replacement.
    if (!known)
    {
        std::string peer = key;
        m_chat->OnChatSessionCreated(&peer[0]);
    }
}

// ---- chat ----

TolvexChat::TolvexChat()
{
    std::string user, room, server;
    // Takes the server, user domain and room domain from the overlay config under the keys as
    // spelled here, and ignores other keys.
    ReadOverlayConfig(false,
                      [&](const char* key, const char* value)
                      {
                          if (!std::strcmp(key, "ChatServer"))
                              server = value;
                          else if (!std::strcmp(key, "ChatDomian"))
                              user = value;
                          else if (!std::strcmp(key, "ChatRoomDomian"))
                              room = value;
                      });
    // A chat server the player points the game at takes the configured one's place.
    if (!onlineSettings().chatServer.empty()) server = onlineSettings().chatServer;
    // Missing keys leave empty strings; an empty user domain makes NamesAService false, so Login
    // refuses.
    SetDomains(user.c_str(), room.c_str(), server.c_str());
}

TolvexChat::~TolvexChat()
{
    // Logout detaches every room and frees the client before the rooms are unlinked.
    Logout();
    // Rooms the screens still hold outlive the chat without reaching back into it.
    for (TolvexChatRoom* room : m_rooms)
        room->m_chat = nullptr;
}

void TolvexChat::SetDomains(const char* user, const char* room, const char* server)
{
    m_userDomain = user ? user : "";
    m_roomDomain = room ? room : "";
    m_chatServer = server ? server : "";
}

void TolvexChat::ToLower(const char* in, char* out)
{
    // out must hold kNameSize bytes.
    ToLowerN(in, out, kNameSize);
}

// Needs a user domain. The name checked is the chat server when one is set, otherwise the user
// domain.
bool TolvexChat::NamesAService() const
{
    // A chat under a reserved name is no chat: no lookup, no connection.
    return !m_userDomain.empty() &&
           !NamesNoService(m_chatServer.empty() ? m_userDomain.c_str() : m_chatServer.c_str());
}

bool TolvexChat::Login(const char* user, const char* password)
{
    // Starts from nothing, so a second Login drops the first connection and its handlers.
    Logout();
    if (!NamesAService() || !user || !password) return false;
    // Set before connecting so Update polls the new client; onDisconnect clears it.
    m_connected = true;
    m_lastStreamError = gloox::StreamErrorUndefined;
    m_lastKeepAlive = ZP_API_GET_TIME();
    char address[128];
    // "user@domain/TolvexChat" with the user name lowered; a longer address is cut to 127
    // characters.
    std::snprintf(address, sizeof address, "%s@%s/TolvexChat", lower(user).c_str(), m_userDomain.c_str());
    m_client = new gloox::Client(gloox::JID(address), password, onlineSettings().chatPort);
    m_sessionHandler = new TolvexChatSessionHandler(this);
    m_roomHandler = new TolvexChatRoomHandler(this, m_client);
    m_discoHandler = new TolvexChatDiscoverHandler(this);
    // Available, with priority 5.
    m_client->setPresence(gloox::Presence::Available, 5);
    if (!m_chatServer.empty()) m_client->setServer(m_chatServer);
    // Registered before connecting so that invitations on incoming messages are parsed into these
    // extensions.
    m_client->registerStanzaExtension(new InvitationExtension);
    m_client->registerStanzaExtension(new InviterNameExtension);
    m_client->registerConnectionListener(this);
    // A single session handler serves both chat and groupchat messages.
    m_client->registerMessageSessionHandler(m_sessionHandler,
                                            gloox::Message::Chat | gloox::Message::Groupchat);
    // false leaves subscription requests to be answered later, as AcceptBuddyRequest does through
    // ackSubscriptionRequest.
    m_client->rosterManager()->registerRosterListener(this, false);
    m_client->registerMessageHandler(m_roomHandler);
    m_client->disco()->setVersion("Chat", gloox::GLOOX_VERSION, "Win32");
    m_client->disco()->setIdentity("client", "pyrell");
    m_client->disco()->registerDiscoHandler(m_discoHandler);
    // The server's certificate is verified, never taken on trust.
    UseVerifiedTls(m_client, onlineSettings().chatCaFiles);
    m_client->setCompression(false);
    // Does not block: the connection proceeds through the polling in Update.
    return m_client->connect(false);
}

void TolvexChat::Logout()
{
    // Rooms the screens still hold must not reach the client once it is gone.
    for (TolvexChatRoom* room : m_rooms)
        room->m_room->detach();
    // The session handler is deleted before the client, because releasing its sessions goes
    // through the client.
    delete m_sessionHandler;
    m_sessionHandler = nullptr;
    if (m_client)
    {
        // The handlers are taken off the client before it is deleted, and are deleted only after
        // it.
        m_client->removeMessageHandler(m_roomHandler);
        m_client->disco()->removeDiscoHandler(m_discoHandler);
    }
    delete m_client;
    m_client = nullptr;
    delete m_roomHandler;
    m_roomHandler = nullptr;
    delete m_discoHandler;
    m_discoHandler = nullptr;
    m_connected = false;
}

void TolvexChat::Update()
{
    if (!m_connected || !m_client) return;
    // Waits at most 10 microseconds for incoming data, so each call returns quickly.
    m_lastRecv = m_client->recv(10);
    // m_client is checked again because a callback run inside recv may have logged out.
    if (m_client && ZP_API_GET_TIME() - m_lastKeepAlive > kKeepAliveIntervalMs)
    {
        m_client->whitespacePing();
        m_lastKeepAlive = ZP_API_GET_TIME();
    }
}

TolvexChatRoom* TolvexChat::CreateChatRoom(const char* name, const char* nick)
{
    // Room names are lowered and the room lives at name@room domain. The caller owns the returned
    // room, which is already joining.
    const std::string room = lower(name);
    const std::string address = room + "@" + m_roomDomain;
    TolvexChatRoom* created = new TolvexChatRoom(this, address.c_str(), room.c_str(), nick);
    created->Join();
    return created;
}

TolvexChatRoom* TolvexChat::AcceptRoomInvitation(const char* roomAddress, const char* nick)
{
    const std::string address = lower(roomAddress);
    // The name is the part before '@', or the whole address when there is no '@'.
    const std::string name = address.substr(0, address.find('@'));
    TolvexChatRoom* room = new TolvexChatRoom(this, address.c_str(), name.c_str(), nick);
    room->Join();
    return room;
}

int TolvexChat::RejectRoomInvitation(const char* roomAddress, const char* inviter, const char* nick)
{
    const std::string address = lower(roomAddress);
    const std::string from = lower(inviter);
    // A room object made only to send the refusal; it is never joined, and it is untracked and
    // freed when the call returns.
    TolvexChatRoom room(this, address.c_str(), address.substr(0, address.find('@')).c_str(), nick);
    room.Decline(address.c_str(), from.c_str(), nick);
    return 1;
}

void TolvexChat::AcceptBuddyRequest(const char* jid, const char* name, const char* group)
{
    if (!m_client || !jid) return;
    gloox::StringList groups;
    groups.push_back(group ? group : "");
    // Accepts the request, then subscribes back under the given name and a single group, which is
    // empty when none is given.
    m_client->rosterManager()->ackSubscriptionRequest(gloox::JID(jid), true);
    m_client->rosterManager()->subscribe(gloox::JID(jid), name ? name : "", groups, "");
}

void TolvexChat::OnChatSessionCreated(char* peer)
{
    // Without an observer the event is dropped, as in every forwarder below.
    if (m_chatObserver) m_chatObserver->OnChatSession(peer);
}

void TolvexChat::OnChatMessageArrived(char* peer, char* body)
{
    if (m_chatObserver) m_chatObserver->OnChatMessage(peer, body);
}

void TolvexChat::OnChatMUCInvitation(const gloox::JID& room, const gloox::JID& inviter,
                                     const std::string& reason, const std::string&,
                                     const std::string& password, bool, const std::string& inviterName)
{
    if (!m_roomObserver) return;
    // The display name is the inviter's to choose; it is shown only when it names the real sender (the
    // occupant's nickname or the user part of its address), and the sender's own name replaces it otherwise.
    std::string shown = inviterName;
    const std::string nick = inviter.resource().empty() ? inviter.username() : inviter.resource();
    // Example: from room@conf/alice, "Bob" is replaced by "alice" while "ALICE" is kept; an empty
    // name stays empty.
    if (!shown.empty() && ZP_API_STRICMP(shown.c_str(), nick.c_str(), -1) != 0 &&
        ZP_API_STRICMP(shown.c_str(), inviter.username().c_str(), -1) != 0)
        shown = nick;
    m_roomObserver->OnChatRoomInvitation(room.full().c_str(), inviter.full().c_str(), reason.c_str(),
                                         password.c_str(), shown.c_str());
}

void TolvexChat::OnChatMUCMessage(gloox::MUCRoom* room, const std::string& nick, const std::string& message,
                                  bool, const std::string&, bool)
{
    if (m_roomObserver)
        m_roomObserver->OnChatRoomMessage(roomAddressOf(room).c_str(), nick.c_str(), message.c_str());
}

void TolvexChat::OnChatMUCParticipantPresence(gloox::MUCRoom* room,
                                              const gloox::MUCRoomParticipant participant,
                                              const gloox::Presence& presence)
{
    // States as TolvexChatRoom::OnParticipantPresence reads them: 1 available, 2 chat, 3 away or
    // extended away, 4 do not disturb, 5 gone. Other presence types are not reported.
    int state = 0;
    switch (presence.subtype())
    {
    case gloox::Presence::Available:
        state = 1;
        break;
    case gloox::Presence::Chat:
        state = 2;
        break;
    case gloox::Presence::Away:
    case gloox::Presence::XA:
        state = 3;
        break;
    case gloox::Presence::DND:
        state = 4;
        break;
    case gloox::Presence::Unavailable:
        state = 5;
        break;
    default:
        return;
    }
    // A participant without a nickname is reported with an empty one.
    const std::string nick = participant.nick ? participant.nick->resource() : std::string();
    if (m_roomObserver) m_roomObserver->OnChatRoomPresence(roomAddressOf(room).c_str(), nick.c_str(), state);
}

void TolvexChat::OnChatMUCConfigResult(gloox::MUCRoom* room, bool success, gloox::MUCOperation)
{
    if (m_roomObserver) m_roomObserver->OnChatRoomConfigResult(roomAddressOf(room).c_str(), success);
}

void TolvexChat::OnChatMUCDiscover(const std::string& jid, const std::string& name)
{
    if (m_roomObserver) m_roomObserver->OnChatRoomFound(jid.c_str(), name.c_str());
}

void TolvexChat::onConnect()
{
    if (m_chatObserver) m_chatObserver->OnChatConnected();
}

void TolvexChat::onDisconnect(gloox::ConnectionError e)
{
    m_connected = false;
    // The library forgets the stream error once the disconnect is over, so it is kept here for the screens.
    m_lastStreamError =
        e == gloox::ConnStreamError && m_client ? m_client->streamError() : gloox::StreamErrorUndefined;
    if (m_chatObserver) m_chatObserver->OnChatDisconnect(e);
}

bool TolvexChat::onTLSConnect(const gloox::CertInfo& info)
{
    // Only a status of exactly CertOk is accepted; any other status rejects the certificate.
    return info.status == gloox::CertOk;
}

void TolvexChat::handleItemSubscribed(const gloox::JID& jid)
{
    if (m_chatObserver) m_chatObserver->OnChatAddBuddy(jid.bare().c_str());
}

void TolvexChat::handleItemRemoved(const gloox::JID& jid)
{
    if (m_chatObserver) m_chatObserver->OnChatRemoveBuddy(jid.bare().c_str());
}

void TolvexChat::handleRosterPresence(const gloox::RosterItem& item, const std::string&,
                                      gloox::Presence::PresenceType presence, const std::string&)
{
    if (!m_chatObserver) return;
    // The library counts from 0 (available) to 5 (unavailable); the screens from 1 to 6.
    if (presence > gloox::Presence::Unavailable) return;
    const std::string jid = item.jidJID().bare();
    // One report per group the item belongs to, so an item in no group is not reported.
    for (const std::string& group : item.groups())
        m_chatObserver->OnChatRosterPresence(jid.c_str(), item.name().c_str(), group.c_str(),
                                             static_cast<int>(presence) + 1);
}

bool TolvexChat::handleSubscriptionRequest(const gloox::JID& jid, const std::string& msg)
{
    if (m_chatObserver) m_chatObserver->OnChatBuddyRequest(jid.bare().c_str(), msg.c_str());
    // false neither accepts nor refuses the request here; AcceptBuddyRequest answers it later.
    return false;
}
} // namespace orvane
