#pragma once
// The overlay's chat over XMPP (gloox): one client logged in to the service's chat server, its roster and
// one-to-one sessions, multi-user rooms with their participants, and room invitations that carry the
// inviter's display name. Everything reaches the overlay's screens through TolvexObserver; everything runs on
// the main thread, inside Update, Login and the send operations.
//
// Three things differ from the library's own room and dispatch, made here by derivation: an invitation
// carries an "invitorName" element under the message, the receiving side hands that name on, and leaving a
// room after the connection dropped only resets the room.
#include "Online/TolvexObserver.h"

#include <gloox/chatstatehandler.h>
#include <gloox/client.h>
#include <gloox/connectionlistener.h>
#include <gloox/discohandler.h>
#include <gloox/messageeventhandler.h>
#include <gloox/messagehandler.h>
#include <gloox/messagesessionhandler.h>
#include <gloox/mucinvitationhandler.h>
#include <gloox/mucroom.h>
#include <gloox/mucroomconfighandler.h>
#include <gloox/mucroomhandler.h>
#include <gloox/rosterlistener.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace gloox
{
class MessageEventFilter;
class ChatStateFilter;
} // namespace gloox

namespace orvane
{
class TolvexChat;

// Has the client verify the server's certificate against the given authority files (PEM), or the system's
// store when the list is empty, and require TLS. The library's own setCACerts hands its list to the TLS
// back-end before that has credentials to load it into, so those files would be ignored; a TLS object
// initialised first and then given the files does verify. Call before connect; the client owns the object.
bool UseVerifiedTls(gloox::Client* client, const std::vector<std::string>& caFiles);

// What an invitation message carries: x (muc#user) with invite (from, reason, continue) and a password, and
// the display name in "invitorName" under the message; each empty when missing.
struct TolvexInvitation
{
    bool valid = false;
    std::string inviter, reason, password, inviterName;
    bool cont = false;
};
// Reads the x element of an invitation (valid when it holds an invite).
void ReadInvitationX(const gloox::Tag* x, TolvexInvitation* out);
// Reads a whole message stanza: its x (muc#user) element and its "invitorName" child.
TolvexInvitation ReadInvitation(const gloox::Tag* message);

// The library's room with the overlay's invite and disconnected leave.
class TolvexMUCRoom : public gloox::MUCRoom
{
public:
    TolvexMUCRoom(gloox::ClientBase* parent, const gloox::JID& nick, gloox::MUCRoomHandler* handler,
                  gloox::MUCRoomConfigHandler* configHandler);
    ~TolvexMUCRoom() override;

    // The invitation stanza: a message to the room's bare address with x (muc#user) holding invite to the
    // invitee's bare address, its reason when not empty and continue when asked; then "invitorName" with the
    // display name when not empty, directly under the message. The caller owns the tag.
    static gloox::Tag* BuildInvitation(const gloox::JID& room, const gloox::JID& invitee,
                                       const std::string& reason, bool cont, const std::string& inviterName);
    // Sent only while the room is attached to a client and joined.
    void invite(const gloox::JID& invitee, const std::string& reason, bool cont,
                const std::string& inviterName);
    // After the connection dropped: sends nothing, resets the joined state and detaches the room from its
    // client, so that neither this call nor the room's destruction sends on the lost connection.
    void disconnectLeave(const std::string& status);
    // Detaches the room from its client (a lost one, or one about to be deleted).
    void detach();

    bool joined() const { return m_joined; }
    bool attached() const { return m_parent != nullptr; }
};

struct _TolvexChatRoomParticipant
{
    std::string nick;
    int state = 0;
};

class TolvexChatRoom
{
public:
    TolvexChatRoom(TolvexChat* chat, const char* address, const char* name, const char* nick);
    ~TolvexChatRoom();
    TolvexChatRoom(const TolvexChatRoom&) = delete;
    TolvexChatRoom& operator=(const TolvexChatRoom&) = delete;

    void Join();
    // The library's leave while connected, else the disconnected leave.
    void Leave();
    int SendChatMessage(const char* text);
    // The invitee is the user at the user domain; the display name goes in "invitorName".
    void Invite(const char* user, const char* reason, const char* inviterName);
    // The library's decline for the room and the inviter, sent on the chat's client.
    void Decline(const char* roomAddress, const char* inviter, const char* nick);
    // 1 available (added when new), 2 to 4 change an existing participant, 5 removes it; others are ignored.
    void OnParticipantPresence(const char* nick, int state);
    int RemoveParticipant(const char* nick);
    int GetParticipantCount() const { return static_cast<int>(m_participants.size()); }
    const _TolvexChatRoomParticipant* GetParticipant(int i) const;

    const std::string& GetRoomName() const { return m_name; }
    const std::string& GetRoomAddress() const { return m_address; }
    TolvexMUCRoom* GetRoom() { return m_room; }

private:
    friend class TolvexChat;
    TolvexChat* m_chat;
    TolvexMUCRoom* m_room;
    std::string m_name;
    std::string m_address;
    std::vector<_TolvexChatRoomParticipant*> m_participants;
};

// Rooms by key, in byte order of the keys; owns the rooms.
class TolvexChatRoomList
{
public:
    TolvexChatRoomList() = default;
    ~TolvexChatRoomList() { Clear(); }
    TolvexChatRoomList(const TolvexChatRoomList&) = delete;
    TolvexChatRoomList& operator=(const TolvexChatRoomList&) = delete;

    int Count() const { return static_cast<int>(m_rooms.size()); }
    TolvexChatRoom* Get(int i) const;
    // Stores the room under the key; an entry with the same key takes the new pointer. Returns 1.
    int Add(const char* key, TolvexChatRoom* room);
    TolvexChatRoom* Find(const char* key) const;
    // Deletes the room and its entry; returns the next room in key order, the new last room when the removed
    // one was last, or null when the list is empty or the key absent.
    TolvexChatRoom* Remove(const char* key);
    void Clear();

private:
    std::map<std::string, TolvexChatRoom*> m_rooms;
};

class TolvexChatRoomHandler : public gloox::MUCInvitationHandler,
                              public gloox::MUCRoomHandler,
                              public gloox::MUCRoomConfigHandler,
                              public gloox::MessageHandler
{
public:
    TolvexChatRoomHandler(TolvexChat* chat, gloox::ClientBase* client);

    // The library's invitation call (no display name), and the overlay's with it.
    void handleMUCInvitation(const gloox::JID& room, const gloox::JID& from, const std::string& reason,
                             const std::string& body, const std::string& password, bool cont,
                             const std::string& thread) override;
    void handleMUCInvitation(const gloox::JID& room, const gloox::JID& from, const std::string& reason,
                             const std::string& body, const std::string& password, bool cont,
                             const std::string& thread, const std::string& inviterName);
    void handleMUCParticipantPresence(gloox::MUCRoom* room, const gloox::MUCRoomParticipant participant,
                                      const gloox::Presence& presence) override;
    void handleMUCMessage(gloox::MUCRoom* room, const gloox::Message& msg, bool priv) override;
    void handleMUCSubject(gloox::MUCRoom*, const std::string&, const std::string&) override {}
    void handleMUCError(gloox::MUCRoom*, gloox::StanzaError) override {}
    void handleMUCInfo(gloox::MUCRoom*, int, const std::string&, const gloox::DataForm*) override {}
    void handleMUCItems(gloox::MUCRoom*, const gloox::Disco::ItemList&) override {}
    void handleMUCInviteDecline(gloox::MUCRoom* room, const gloox::JID& invitee,
                                const std::string& reason) override;
    // A room the service makes on joining becomes an instant room with the default configuration.
    bool handleMUCRoomCreation(gloox::MUCRoom*) override { return true; }
    void handleMUCConfigList(gloox::MUCRoom*, const gloox::MUCListItemList&, gloox::MUCOperation) override {}
    void handleMUCConfigForm(gloox::MUCRoom*, const gloox::DataForm&) override {}
    void handleMUCConfigResult(gloox::MUCRoom* room, bool success, gloox::MUCOperation operation) override;
    void handleMUCRequest(gloox::MUCRoom*, const gloox::DataForm&) override {}

    // The invitation dispatch: every message outside a session passes here first; an invitation is taken
    // out (and goes no further), anything else is left alone.
    void handleMessage(const gloox::Message& msg, gloox::MessageSession* session = nullptr) override;
    // True when the message was an invitation (handled or refused).
    bool DispatchInvitation(const gloox::Message& msg);

private:
    TolvexChat* m_chat;
};

class TolvexChatDiscoverHandler : public gloox::DiscoHandler
{
public:
    explicit TolvexChatDiscoverHandler(TolvexChat* chat) : m_chat(chat) {}
    void handleDiscoInfo(const gloox::JID&, const gloox::Disco::Info&, int) override {}
    void handleDiscoItems(const gloox::JID& from, const gloox::Disco::Items& items, int context) override;
    void handleDiscoError(const gloox::JID&, const gloox::Error*, int) override {}

private:
    TolvexChat* m_chat;
};

class TolvexChatMessageHandler : public gloox::MessageHandler
{
public:
    explicit TolvexChatMessageHandler(TolvexChat* chat) : m_chat(chat) {}
    void handleMessage(const gloox::Message& msg, gloox::MessageSession* session = nullptr) override;

private:
    TolvexChat* m_chat;
};

class TolvexChatEventHandler : public gloox::MessageEventHandler
{
public:
    void handleMessageEvent(const gloox::JID&, gloox::MessageEventType) override {}
};

class TolvexChatStateHandler : public gloox::ChatStateHandler
{
public:
    void handleChatState(const gloox::JID&, gloox::ChatStateType) override {}
};

struct TolvexChatSession
{
    gloox::MessageSession* session = nullptr;
    gloox::MessageEventFilter* eventFilter = nullptr;
    gloox::ChatStateFilter* stateFilter = nullptr;
    TolvexChatEventHandler* eventHandler = nullptr;
    TolvexChatStateHandler* stateHandler = nullptr;
    TolvexChatMessageHandler* messageHandler = nullptr;
};

class TolvexChatSessionHandler : public gloox::MessageSessionHandler
{
public:
    explicit TolvexChatSessionHandler(TolvexChat* chat) : m_chat(chat) {}
    ~TolvexChatSessionHandler() override;
    void handleMessageSession(gloox::MessageSession* session) override;
    size_t Count() const { return m_sessions.size(); }

private:
    void release(TolvexChatSession& s);
    TolvexChat* m_chat;
    std::map<std::string, TolvexChatSession> m_sessions;
};

class TolvexChat : public gloox::ConnectionListener, public gloox::RosterListener
{
public:
    static const int kKeepAliveIntervalMs = 180000;
    static const int kNameSize = 64;

    TolvexChat();
    ~TolvexChat() override;
    TolvexChat(const TolvexChat&) = delete;
    TolvexChat& operator=(const TolvexChat&) = delete;

    // Logs in as the lower-cased user at the user domain with the resource "TolvexChat", over TLS with a
    // verified certificate. Returns the library's connect result (false also without a configured domain).
    bool Login(const char* user, const char* password);
    // Whether the configuration names a chat: a user domain, and a server (or that domain) outside the
    // reserved ".invalid" domain. Without one Login tries nothing.
    bool NamesAService() const;
    void Logout();
    void Update();
    // The caller owns the rooms.
    TolvexChatRoom* CreateChatRoom(const char* name, const char* nick);
    TolvexChatRoom* AcceptRoomInvitation(const char* roomAddress, const char* nick);
    int RejectRoomInvitation(const char* roomAddress, const char* inviter, const char* nick);
    void AcceptBuddyRequest(const char* jid, const char* name, const char* group);
    static void ToLower(const char* in, char* out);

    // Forwarded by the handlers to the observers.
    void OnChatSessionCreated(char* peer);
    void OnChatMessageArrived(char* peer, char* body);
    void OnChatMUCInvitation(const gloox::JID& room, const gloox::JID& inviter, const std::string& reason,
                             const std::string& body, const std::string& password, bool cont,
                             const std::string& inviterName);
    void OnChatMUCMessage(gloox::MUCRoom* room, const std::string& nick, const std::string& message,
                          bool history, const std::string& when, bool privateMessage);
    void OnChatMUCParticipantPresence(gloox::MUCRoom* room, const gloox::MUCRoomParticipant participant,
                                      const gloox::Presence& presence);
    void OnChatMUCConfigResult(gloox::MUCRoom* room, bool success, gloox::MUCOperation operation);
    void OnChatMUCDiscover(const std::string& jid, const std::string& name);
    void OnChatMUCInviteDecline(gloox::MUCRoom*, const gloox::JID&, const std::string&) {}

    // gloox::ConnectionListener
    void onConnect() override;
    void onDisconnect(gloox::ConnectionError e) override;
    // Only a certificate the library verified (a trusted chain for the chat domain, in date) is accepted.
    bool onTLSConnect(const gloox::CertInfo& info) override;

    // gloox::RosterListener
    void handleItemAdded(const gloox::JID&) override {}
    void handleItemSubscribed(const gloox::JID& jid) override;
    void handleItemRemoved(const gloox::JID& jid) override;
    void handleItemUpdated(const gloox::JID&) override {}
    void handleItemUnsubscribed(const gloox::JID&) override {}
    void handleRoster(const gloox::Roster&) override {}
    void handleRosterPresence(const gloox::RosterItem& item, const std::string& resource,
                              gloox::Presence::PresenceType presence, const std::string& msg) override;
    void handleSelfPresence(const gloox::RosterItem&, const std::string&, gloox::Presence::PresenceType,
                            const std::string&) override
    {
    }
    bool handleSubscriptionRequest(const gloox::JID& jid, const std::string& msg) override;
    bool handleUnsubscriptionRequest(const gloox::JID&, const std::string&) override { return false; }
    void handleNonrosterPresence(const gloox::Presence&) override {}
    void handleRosterError(const gloox::IQ&) override {}

    const std::string& GetUserDomain() const { return m_userDomain; }
    const std::string& GetRoomDomain() const { return m_roomDomain; }
    const char* GetChatServer() const { return m_chatServer.empty() ? nullptr : m_chatServer.c_str(); }
    void SetDomains(const char* user, const char* room, const char* server);
    int GetLastReceiveResult() const { return m_lastRecv; }
    // The stream error of the last lost connection ("conflict": the account logged in elsewhere).
    gloox::StreamError GetLastStreamError() const { return m_lastStreamError; }
    TolvexChatSessionHandler* GetSessionHandler() { return m_sessionHandler; }
    TolvexChatRoomHandler* GetRoomHandler() { return m_roomHandler; }
    TolvexChatDiscoverHandler* GetDiscoverHandler() { return m_discoHandler; }

    TolvexObserver* m_chatObserver = nullptr;
    TolvexObserver* m_roomObserver = nullptr;
    gloox::Client* m_client = nullptr;
    bool m_connected = false;

private:
    friend class TolvexChatRoom;
    void Track(TolvexChatRoom* room) { m_rooms.insert(room); }
    void Untrack(TolvexChatRoom* room) { m_rooms.erase(room); }

    std::string m_userDomain;
    std::string m_roomDomain;
    std::string m_chatServer;
    int m_lastRecv = 0;
    TolvexChatSessionHandler* m_sessionHandler = nullptr;
    TolvexChatRoomHandler* m_roomHandler = nullptr;
    TolvexChatDiscoverHandler* m_discoHandler = nullptr;
    int m_lastKeepAlive = 0;
    gloox::StreamError m_lastStreamError = gloox::StreamErrorUndefined;
    // Every room made on this chat: detached from the client before it goes, and told when the chat goes.
    std::set<TolvexChatRoom*> m_rooms;
};
} // namespace orvane
