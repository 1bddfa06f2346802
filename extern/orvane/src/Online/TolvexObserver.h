#pragma once
// What the overlay's online objects report to the screen on top. The screen base implements every operation;
// the web services raise 1 to 4, the chat 5 to 19 (7 and 18 never).
namespace orvane
{
class TolvexObserver
{
public:
    virtual void OnMenuItemClicked(int) {}
    // A request failed in transport, or its reply was not a service reply.
    virtual void OnNetworkError() {}
    // A request was still running after its time limit.
    virtual void OnRequestTimeout(int) {}
    // Reply status "s": `reply` is the rest of the reply after the status token, `length` its length. The
    // text belongs to the component until its next request.
    virtual void OnRequestSuccess(int, char*, int) {}
    // Reply "e" with the service's code, or a local refusal (negative codes).
    virtual void OnRequestFailure(int, int) {}
    virtual void OnChatConnected() {}
    virtual void OnChatDisconnect(int) {}
    virtual void OnChatRoster(const char*, const char*, const char*, int) {}
    virtual void OnChatRosterPresence(const char*, const char*, const char*, int) {}
    virtual void OnChatSession(char*) {}
    virtual void OnChatMessage(char*, char*) {}
    virtual void OnChatAddBuddy(const char*) {}
    virtual void OnChatRemoveBuddy(const char*) {}
    virtual void OnChatBuddyRequest(const char*, const char*) {}
    // room, inviter, reason, password, inviter's display name
    virtual void OnChatRoomInvitation(const char*, const char*, const char*, const char*, const char*) {}
    virtual void OnChatRoomMessage(const char*, const char*, const char*) {}
    virtual void OnChatRoomFound(const char*, const char*) {}
    virtual void OnChatRoomPresence(const char*, const char*, int) {}
    virtual void OnChatRoomInvitationDecline(const char*, const char*, const char*) {}
    virtual void OnChatRoomConfigResult(const char*, bool) {}
    virtual ~TolvexObserver() = default;
};
} // namespace orvane
