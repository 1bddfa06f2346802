#pragma once
// The online client's chat over XMPP (gloox): the chat server and domains come from the server configuration;
// connection and roster events reach the chat observer; rooms are multi-user chat rooms whose invitations
// carry the inviter's display name. No client is attached in the game, so nothing connects there;
// AttachClient lets a caller (and the tests) run the chat on a real connection.
#include "Common/TolvexComponent.h"

#include <gloox/client.h>
#include <gloox/connectionlistener.h>
#include <gloox/mucroom.h>
#include <gloox/rosterlistener.h>

#include <list>
#include <string>

// Has the client verify the server's certificate against the given authority files (PEM), or against the
// system's store (Debian's bundle) when the list is empty. The client's own setCACerts cannot be used: the
// library hands that list to its TLS back-end before the back-end has credentials to load it into, so the
// files are silently ignored and every chain reads as signed by an unknown authority. Installing a TLS object
// whose files are loaded after its initialisation avoids that. Call before connect; the client owns the
// object.
bool TolvexUseVerifiedTls(gloox::Client* client, const gloox::StringList& caFiles);
// The system's certificate store on Debian.
extern const char* const kTolvexSystemCaFile;

class TolvexChatObserver
{
public:
    virtual ~TolvexChatObserver() = default;
    virtual void OnChatConnected() = 0;
    virtual void OnChatDisconnect(int error, int detail) = 0;
    virtual void OnChatRoster(const char* jid, const char* name, const char* status, int subscription) = 0;
    virtual void OnChatRosterPresence(const char* jid, const char* name, const char* group, int presence) = 0;
    virtual void OnChatSession(char*) {}
    virtual void OnChatMessage(char*, char*) {}
    virtual void OnChatAddBuddy(const char* jid) = 0;
    virtual void OnChatRemoveBuddy(const char* jid) = 0;
    virtual void OnChatBuddyRequest(const char* jid, const char* message) = 0;
};

class TolvexChatRoomObserver
{
public:
    virtual ~TolvexChatRoomObserver() = default;
    virtual void OnChatRoomInvitation(const char*, const char*, const char*, const char*, const char*) = 0;
    virtual void OnChatRoomMessage(const char*, const char*, const char*) = 0;
    virtual void OnChatRoomFound(const char*, const char*) = 0;
    virtual void OnChatRoomPresence(const char*, const char*, int) = 0;
    virtual void OnChatRoomInvitationDecline(const char*, const char*, const char*) = 0;
    virtual void OnChatRoomConfigResult(const char*, bool) = 0;
};

struct _TolvexBuddyRequest
{
    std::string jid;
    std::string name;
    std::string group;
};

// The library's room with this system's two additions: invitations name the inviter, and the room keeps the
// subject, description and occupant count of its room-information reply.
class TolvexMUCRoom : public gloox::MUCRoom
{
public:
    TolvexMUCRoom(gloox::ClientBase* parent, const gloox::JID& nick, gloox::MUCRoomHandler* handler,
                  gloox::MUCRoomConfigHandler* configHandler)
        : gloox::MUCRoom(parent, nick, handler, configHandler)
    {
    }

    // The invitation stanza: x (muc#user) with invite to the invitee's bare address, its reason when not
    // empty and continue when asked, then "invitorName" with the inviter's name when not empty. The caller
    // owns the tag.
    static gloox::Tag* BuildInvitation(const gloox::JID& room, const gloox::JID& invitee,
                                       const std::string& reason, bool continuation,
                                       const std::string& invitorName);
    // Sends the invitation only when the room has a client and has joined.
    void invite(const gloox::JID& invitee, const std::string& reason, const std::string& invitorName,
                bool continuation = false);
    void handleDiscoInfo(const gloox::JID& from, const gloox::Disco::Info& info, int context) override;
    // Reads subject, description and occupants from an information form; fields that are absent leave
    // their values as they were.
    void ReadRoomInfo(const gloox::DataForm& form);

    bool joined() const { return m_joined; }
    const std::string& subject() const { return m_subject; }
    const std::string& description() const { return m_description; }
    int occupants() const { return m_occupants; }

private:
    std::string m_subject;
    std::string m_description;
    int m_occupants = 0;
};

class TolvexChat;

class TolvexChatRoom
{
public:
    TolvexChatRoom(TolvexChat* chat, const char* roomAddress, const char* roomName, const char* nickname);
    ~TolvexChatRoom();
    TolvexChatRoom(const TolvexChatRoom&) = delete;
    TolvexChatRoom& operator=(const TolvexChatRoom&) = delete;

    void Join();
    void Invite(const char* user, const char* reason, const char* inviterName);

    const std::string& GetRoomName() const { return m_roomName; }
    const std::string& GetRoomAddress() const { return m_roomAddress; }
    TolvexMUCRoom* GetRoom() { return m_room; }

private:
    TolvexChat* m_chat;
    TolvexMUCRoom* m_room;
    std::string m_roomName;
    std::string m_roomAddress;
    std::list<std::string> m_participants;
};

class TolvexChat : public TolvexWebComponent, public gloox::ConnectionListener, public gloox::RosterListener
{
public:
    static const int kKeepAliveIntervalMs = 180000;

    TolvexChat();
    ~TolvexChat() override;

    int LoadConfig() override;
    void Update() override;

    int SetServer(const char* text);
    int SetDomain(const char* text);
    int SetConferenceDomain(const char* text);
    // Takes the client (owned from here) and listens to its connection and roster.
    void AttachClient(gloox::Client* client);
    TolvexChatRoom* CreateChatRoom(const char* roomName, const char* nickname);
    int AcceptBuddyRequest(const char* jid, const char* name, const char* group);
    void SendKeepAliveMessage();

    void SetChatObserver(TolvexChatObserver* observer) { m_chatObserver = observer; }
    void SetChatRoomObserver(TolvexChatRoomObserver* observer) { m_roomObserver = observer; }
    void AddPendingBuddyRequest(const _TolvexBuddyRequest& request) { m_pending.push_back(request); }

    gloox::Client* GetClient() { return m_client; }
    bool IsConnected() const { return m_connected != 0; }
    const std::string& GetDomain() const { return m_domain; }
    const std::string& GetConferenceDomain() const { return m_conferenceDomain; }
    const std::string& GetPublicRoomDomain() const { return m_publicRoomDomain; }
    const char* GetServer() const { return m_hasServer ? m_server.c_str() : nullptr; }
    int GetLastReceiveResult() const { return m_lastRecv; }
    size_t GetPendingCount() const { return m_pending.size(); }

    // gloox::ConnectionListener
    void onConnect() override;
    void onDisconnect(gloox::ConnectionError e) override;
    // Only a certificate the library verified (a trusted chain for this host, in date) is accepted.
    bool onTLSConnect(const gloox::CertInfo& info) override;

    // gloox::RosterListener
    void handleItemAdded(const gloox::JID& jid) override;
    void handleItemSubscribed(const gloox::JID& jid) override;
    void handleItemRemoved(const gloox::JID& jid) override;
    void handleItemUpdated(const gloox::JID& jid) override;
    void handleItemUnsubscribed(const gloox::JID& jid) override;
    void handleRoster(const gloox::Roster& roster) override;
    void handleRosterPresence(const gloox::RosterItem& item, const std::string& resource,
                              gloox::Presence::PresenceType presence, const std::string& msg) override;
    void handleSelfPresence(const gloox::RosterItem& item, const std::string& resource,
                            gloox::Presence::PresenceType presence, const std::string& msg) override;
    bool handleSubscriptionRequest(const gloox::JID& jid, const std::string& msg) override;
    bool handleUnsubscriptionRequest(const gloox::JID& jid, const std::string& msg) override;
    void handleNonrosterPresence(const gloox::Presence& presence) override;
    void handleRosterError(const gloox::IQ& iq) override;

private:
    TolvexChatObserver* m_chatObserver = nullptr;
    TolvexChatRoomObserver* m_roomObserver = nullptr;
    std::string m_domain;
    std::string m_conferenceDomain;
    std::string m_publicRoomDomain;
    std::string m_server;
    bool m_hasServer = false;
    gloox::Client* m_client = nullptr;
    int m_lastRecv = 0;
    gloox::MUCRoomHandler* m_roomHandler = nullptr;
    gloox::MUCRoomConfigHandler* m_roomConfigHandler = nullptr;
    std::list<_TolvexBuddyRequest> m_pending;
    unsigned char m_connected = 0;
    int m_lastKeepAlive = 0;

    friend class TolvexChatRoom;
};
