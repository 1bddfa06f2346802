/*
 * Links a gloox XMPP client to the game. It sets up verified TLS, builds chat rooms and
 * invitations, polls the connection, sends keep-alives, and passes roster and connection events to
 * the chat observer. TolvexChat deletes and replaces its client in AttachClient and registers
 * itself as that client's connection and roster listener. Each TolvexChatRoom wraps one
 * TolvexMUCRoom built from the chat's client and handlers. Update receives and pings only after
 * onConnect has set m_connected; onDisconnect clears it.
 */
#include "Chat/TolvexChat.h"

#include "Common/TolvexSereverConfig.h"
#include "Common/ZP_API.h"

#include <gloox/dataform.h>
#include <gloox/disco.h>
#include <gloox/rostermanager.h>
#include <gloox/tlsdefault.h>

#include <cstdlib>
#include <vector>

// This file is the CA list used when the caller gives no CA files.
const char* const kTolvexSystemCaFile = "/etc/ssl/certs/ca-certificates.crt";

bool TolvexUseVerifiedTls(gloox::Client* client, const gloox::StringList& caFiles)
{
    if (!client) return false;
    // The certificate must name the XMPP domain, whichever host the connection goes to.
    gloox::TLSDefault* tls = new gloox::TLSDefault(client, client->jid().server());
    // The files go in only once the back-end is initialised (see the header).
    if (!tls->init())
    {
        // If the back-end cannot start, the client is left unchanged and false is returned.
        delete tls;
        return false;
    }
    // An empty list falls back to the system bundle.
    tls->setCACerts(caFiles.empty() ? gloox::StringList{kTolvexSystemCaFile} : caFiles);
    client->setEncryptionImpl(tls);
    // TLSRequired makes the client abort a connection that cannot switch to TLS.
    client->setTls(gloox::TLSRequired);
    return true;
}

// ---- room ----

gloox::Tag* TolvexMUCRoom::BuildInvitation(const gloox::JID& room, const gloox::JID& invitee,
                                           const std::string& reason, bool continuation,
                                           const std::string& invitorName)
{
    // Builds a message to the room with an x element of the MUC user namespace holding an invite
    // to the invitee, with optional reason and continue children. invitorName is a child of the
    // message, not of the invite. Both addresses are bare, so the nickname resource is dropped.
    gloox::Tag* message = new gloox::Tag("message");
    message->addAttribute("to", room.bare());
    gloox::Tag* x = new gloox::Tag(message, "x");
    x->setXmlns(gloox::XMLNS_MUC_USER);
    gloox::Tag* invite = new gloox::Tag(x, "invite");
    invite->addAttribute("to", invitee.bare());
    if (!reason.empty()) new gloox::Tag(invite, "reason", reason);
    if (continuation) new gloox::Tag(invite, "continue");
    if (!invitorName.empty()) new gloox::Tag(message, "invitorName", invitorName);
    return message;
}

void TolvexMUCRoom::invite(const gloox::JID& invitee, const std::string& reason,
                           const std::string& invitorName, bool continuation)
{
    // Invitations go out only when there is a parent client and the room has been joined.
    if (!m_parent || !m_joined) return;
    // m_nick is the room address with the nickname, and only its bare part, the room, is used as
    // the target.
    m_parent->send(BuildInvitation(m_nick, invitee, reason, continuation, invitorName));
}

void TolvexMUCRoom::ReadRoomInfo(const gloox::DataForm& form)
{
    // Each room-info value is read only when the form has that field; a missing field keeps the
    // old value. A non-numeric occupant count gives 0 from atoi.
    if (const gloox::DataFormField* f = form.field("muc#roominfo_subject")) m_subject = f->value();
    if (const gloox::DataFormField* f = form.field("muc#roominfo_description")) m_description = f->value();
    if (const gloox::DataFormField* f = form.field("muc#roominfo_occupants"))
        m_occupants = std::atoi(f->value().c_str());
}

void TolvexMUCRoom::handleDiscoInfo(const gloox::JID& from, const gloox::Disco::Info& info, int context)
{
    // The base handler runs first, so the library still handles the reply as it normally would.
    gloox::MUCRoom::handleDiscoInfo(from, info, context);
    if (const gloox::DataForm* form = info.form()) ReadRoomInfo(*form);
}

TolvexChatRoom::TolvexChatRoom(TolvexChat* chat, const char* roomAddress, const char* roomName,
                               const char* nickname)
    : m_chat(chat), m_roomName(roomName ? roomName : ""), m_roomAddress(roomAddress ? roomAddress : "")
{
    // The room JID is address/nickname. A null nickname gives an empty resource.
    const gloox::JID nick(m_roomAddress + "/" + (nickname ? nickname : ""));
    // Without a chat, the room gets no client and no handlers.
    m_room = new TolvexMUCRoom(chat ? chat->m_client : nullptr, nick, chat ? chat->m_roomHandler : nullptr,
                               chat ? chat->m_roomConfigHandler : nullptr);
}

TolvexChatRoom::~TolvexChatRoom()
{
    delete m_room;
}

void TolvexChatRoom::Join()
{
    // The library's room does nothing without a client; guard it the same way for clarity.
    if (m_chat && m_chat->m_client) m_room->join();
}

void TolvexChatRoom::Invite(const char* user, const char* reason, const char* inviterName)
{
    if (!m_chat || !user) return;
    // The user's bare address is built on the chat domain and cut to 127 characters.
    std::string address = std::string(user) + "@" + m_chat->m_domain;
    if (address.size() > 127) address.resize(127);
    m_room->invite(gloox::JID(address), reason ? reason : "", inviterName ? inviterName : "");
}

// ---- chat ----

TolvexChat::TolvexChat()
{
    LoadConfig();
    m_http = new TolvexHttp(m_host.c_str(), m_phpVer.c_str(), m_path.c_str());
}

TolvexChat::~TolvexChat()
{
    if (m_client)
    {
        m_client->removeConnectionListener(this);
        if (m_client->rosterManager()) m_client->rosterManager()->removeRosterListener();
        delete m_client;
    }
}

int TolvexChat::LoadConfig()
{
    std::string value;
    const char* file = TolvexSereverConfig::kLocalConfigFile;
    char path[ZP_MAX_PATH];
    // Without the local config file, nothing is loaded and 0 is returned. The file is opened only
    // to check that it can be opened.
    if (GetConfigFilePath(path, file) < 0) return 0;
    const int handle = ZP_API_FILE_OPEN(path, "rb");
    if (!handle) return 0;
    ZP_API_FILE_CLOSE(handle);
    if (TolvexSereverConfig::ReadLocalConfigValue("PubRoomDomain", &value)) m_publicRoomDomain = value;
    TolvexWebComponent::LoadConfig();
    SetServer(TolvexSereverConfig::GetChatServer());
    SetDomain(TolvexSereverConfig::GetChatDomain());
    SetConferenceDomain(TolvexSereverConfig::GetChatRoomDomain());
    return 1;
}

int TolvexChat::SetServer(const char* text)
{
    // A null or empty text counts as having no server.
    m_hasServer = text && *text;
    m_server = m_hasServer ? text : "";
    return 1;
}

int TolvexChat::SetDomain(const char* text)
{
    m_domain = text ? text : "";
    return 1;
}

int TolvexChat::SetConferenceDomain(const char* text)
{
    m_conferenceDomain = text ? text : "";
    return 1;
}

void TolvexChat::AttachClient(gloox::Client* client)
{
    // Attaching the client already held does nothing, so the client in use is never deleted.
    if (m_client == client) return;
    // The previous client is deleted, and the new one counts as disconnected until onConnect.
    delete m_client;
    m_client = client;
    m_connected = 0;
    if (!m_client) return;
    m_client->registerConnectionListener(this);
    if (m_client->rosterManager()) m_client->rosterManager()->registerRosterListener(this, false);
}

void TolvexChat::Update()
{
    if (m_connected && m_client)
    {
        // recv polls the connection with a short timeout so the update loop keeps running, and its
        // result is kept in m_lastRecv.
        m_lastRecv = m_client->recv(10);
        // A whitespace ping goes out once the interval has passed since the last ping or since the
        // connection.
        if (ZP_API_ELAPSED_MS(m_lastKeepAlive, GetMSTime()) > kKeepAliveIntervalMs) SendKeepAliveMessage();
    }
    // The web component's update runs whether or not the chat is connected.
    TolvexWebComponent::Update();
}

void TolvexChat::SendKeepAliveMessage()
{
    if (!m_client) return;
    m_client->whitespacePing();
    m_lastKeepAlive = GetMSTime();
}

TolvexChatRoom* TolvexChat::CreateChatRoom(const char* roomName, const char* nickname)
{
    const std::string name = roomName ? roomName : "";
    // The room name is lowercased into a buffer one byte longer than the name, to hold the zero
    // byte. The room address is name@conference domain.
    std::vector<char> lower(name.size() + 1);
    ZP_API_TOLOWER(name.c_str(), lower.data());
    const std::string address = std::string(lower.data()) + "@" + m_conferenceDomain;
    TolvexChatRoom* room = new TolvexChatRoom(this, address.c_str(), lower.data(), nickname);
    // The room is joined at once. The chat keeps no pointer to it, so the caller owns the returned
    // room.
    room->Join();
    return room;
}

int TolvexChat::AcceptBuddyRequest(const char* jid, const char* name, const char* group)
{
    // Returns 1 even when nothing is done because the client, roster or jid is missing.
    if (!m_client || !m_client->rosterManager() || !jid) return 1;
    gloox::StringList groups;
    groups.push_back(group ? group : "");
    // The request is acknowledged first, and then a subscription back is asked for, with the name
    // and a single group.
    m_client->rosterManager()->ackSubscriptionRequest(gloox::JID(jid), true);
    m_client->rosterManager()->subscribe(gloox::JID(jid), name ? name : "", groups, "");
    return 1;
}

void TolvexChat::onConnect()
{
    m_connected = 1;
    // Connecting starts the keep-alive interval.
    m_lastKeepAlive = GetMSTime();
    if (m_chatObserver) m_chatObserver->OnChatConnected();
}

void TolvexChat::onDisconnect(gloox::ConnectionError e)
{
    m_connected = 0;
    // detail stays -1 unless the error is a stream or authentication error; then the client's own
    // code for that error is passed.
    int detail = -1;
    if (e == gloox::ConnStreamError && m_client)
        detail = m_client->streamError();
    else if (e == gloox::ConnAuthenticationFailed && m_client)
        detail = m_client->authError();
    if (m_chatObserver) m_chatObserver->OnChatDisconnect(e, detail);
}

bool TolvexChat::onTLSConnect(const gloox::CertInfo& info)
{
    ZP_DEBUG_OUT("TolvexChat: certificate status %d issuer %s peer %s protocol %s cipher %s\n", info.status,
                 info.issuer.c_str(), info.server.c_str(), info.protocol.c_str(), info.cipher.c_str());
    // Only a certificate with status CertOk lets the TLS connection go on. Returning false makes
    // gloox end the connection.
    return info.status == gloox::CertOk;
}

void TolvexChat::handleItemAdded(const gloox::JID& jid)
{
    ZP_DEBUG_OUT("TolvexChat: item added %s\n", jid.full().c_str());
}

void TolvexChat::handleItemSubscribed(const gloox::JID& jid)
{
    if (m_chatObserver) m_chatObserver->OnChatAddBuddy(jid.full().c_str());
}

void TolvexChat::handleItemRemoved(const gloox::JID& jid)
{
    if (m_chatObserver) m_chatObserver->OnChatRemoveBuddy(jid.full().c_str());
}

void TolvexChat::handleItemUpdated(const gloox::JID& jid)
{
    ZP_DEBUG_OUT("TolvexChat: item updated %s\n", jid.full().c_str());
}

void TolvexChat::handleItemUnsubscribed(const gloox::JID& jid)
{
    ZP_DEBUG_OUT("TolvexChat: item unsubscribed %s\n", jid.full().c_str());
}

void TolvexChat::handleRoster(const gloox::Roster& roster)
{
    for (const auto& entry : roster)
    {
        const gloox::RosterItem* item = entry.second;
        const std::string jid = item->jidJID().full();
        // An item without a name is reported under its JID.
        const std::string name = item->name().empty() ? jid : item->name();
        ZP_DEBUG_OUT("TolvexChat: roster %s (%s)\n", jid.c_str(), name.c_str());
        if (m_chatObserver)
            m_chatObserver->OnChatRoster(jid.c_str(), name.c_str(), "123", item->subscription());
    }
}

void TolvexChat::handleRosterPresence(const gloox::RosterItem& item, const std::string& resource,
                                      gloox::Presence::PresenceType presence, const std::string& msg)
{
    (void)resource;
    (void)msg;
    if (!m_chatObserver) return;
    const std::string jid = item.jidJID().full();
    // One presence report goes out per group of the item, so an item with no group gives no
    // report.
    for (const std::string& group : item.groups())
        m_chatObserver->OnChatRosterPresence(jid.c_str(), item.name().c_str(), group.c_str(), presence);
}

void TolvexChat::handleSelfPresence(const gloox::RosterItem& item, const std::string& resource,
                                    gloox::Presence::PresenceType presence, const std::string& msg)
{
    (void)resource;
    (void)presence;
    (void)msg;
    ZP_DEBUG_OUT("TolvexChat: self presence %s\n", item.jidJID().full().c_str());
}

bool TolvexChat::handleSubscriptionRequest(const gloox::JID& jid, const std::string& msg)
{
    const std::string bare = jid.bare();
    // Only the first pending entry with the same bare JID is accepted. It is copied before erase,
    // because erase invalidates the iterator.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
    {
        if (it->jid == bare)
        {
            const _TolvexBuddyRequest request = *it;
            m_pending.erase(it);
            AcceptBuddyRequest(request.jid.c_str(), request.name.c_str(), request.group.c_str());
            return true;
        }
    }
    // Requests that are not pending go to the observer, and true is returned in both cases.
    if (m_chatObserver) m_chatObserver->OnChatBuddyRequest(bare.c_str(), msg.c_str());
    return true;
}

bool TolvexChat::handleUnsubscriptionRequest(const gloox::JID& jid, const std::string& msg)
{
    (void)jid;
    (void)msg;
    // Unsubscription requests are accepted without any further action.
    return true;
}

void TolvexChat::handleNonrosterPresence(const gloox::Presence& presence)
{
    ZP_DEBUG_OUT("TolvexChat: presence from %s\n", presence.from().full().c_str());
}

void TolvexChat::handleRosterError(const gloox::IQ& iq)
{
    (void)iq;
    ZP_DEBUG_OUT("TolvexChat: roster error\n");
}
