#pragma once
// The base of every overlay screen: its back and go buttons, the online objects all screens share, the
// keep-alive count that leads to the disconnect screen, chat-room traffic for the chat screen wherever it
// sits, invitations, error texts, avatars, input checks, countries and files in the save folder.
#include "NEW_STYLE_Game/OrvaneMenu.h"
#include "NEW_STYLE_Game/OrvaneStateHandler.h"
#include "Online/TolvexObserver.h"
#include "platform/Keyboard.h"

#include <functional>

namespace orvane
{
class TolvexLogin;
class TolvexMessage;
class TolvexUser;
class TolvexUserFriend;
class TolvexChat;
class TolvexChatRoom;
class TolvexWebComponent;
class CGLImage;
} // namespace orvane

enum OrvaneScreenId
{
    kOvnScreenProfile = 1,
    kOvnScreenFriends = 2,
    kOvnScreenHub = 3,
    kOvnScreenLogin = 4,
    kOvnScreenChat = 6,
    kOvnScreenTextEntry = 7,
    kOvnScreenMessages = 8,
    kOvnScreenTrophies = 9,
    kOvnScreenInvitation = 10,
    kOvnScreenDisconnect = 11,
};

class OrvaneState : public orvane::TolvexObserver
{
public:
    OrvaneState(OrvaneStateHandler* handler, bool cancelPending);
    ~OrvaneState() override;
    OrvaneState(const OrvaneState&) = delete;
    OrvaneState& operator=(const OrvaneState&) = delete;

    void OnMenuItemClicked(int id) override;
    void OnNetworkError() override;
    void OnRequestTimeout(int request) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    void OnChatDisconnect(int error) override;
    void OnChatRoomInvitation(const char* room, const char* from, const char* reason, const char* password,
                              const char* inviterName) override;
    void OnChatRoomMessage(const char* room, const char* from, const char* message) override;
    void OnChatRoomPresence(const char* room, const char* from, int presence) override;

    virtual bool HandleEvent(orvane::_event event);
    virtual void SwitchState() = 0;
    virtual void Paint();
    virtual void UpdateAnimation();
    virtual int State() = 0;
    virtual bool IsProcess() = 0;
    virtual void PaintLoading();
    virtual void PaintAvatar(orvane::CGLImage* image, int x, int y, int w, int h);
    virtual void CancelRequest();
    // Keys that reach the screen while no text entry has the keyboard: a page that shows a caret takes them
    // where its caret is, and wants the window's text input meanwhile.
    virtual void HandleKey(const platform::KeyInput&) {}
    virtual bool WantsText() { return false; }

    void RegisterOnlineObject();
    void EnableGo(bool enable);
    OrvaneMenu* GetMenu() { return m_pMenu; }
    COrvaneMessageBox* GetMessageBox() { return m_pMessageBox; }
    static const char* GetErrorString(int code);
    // The text number behind a server code.
    static int ErrorTextId(int code);

    static bool CheckInput(const char* s);
    static bool CheckEmail(const char* s);
    static const char* IndexToCountry(int index);
    static int CountryToIndex(const char* code);

    // Files of the save folder under lower-cased names. A name that would leave the folder (a separator or
    // "..") or holds other than [A-Za-z0-9@._-] is refused: avatar ids come from the service.
    static bool IsSafeLocalName(const char* name);
    static bool LoadFileFromLocal(const char* name, char*& data, int& length);
    static orvane::CGLImage* LoadPicFromLocal(const char* name);
    static bool SaveFileToLocal(const char* name, const char* data, int length);
    static bool SavePicToLocal(const char* name, const char* data, int length);

    static orvane::TolvexLogin* m_vn_login;
    static orvane::TolvexMessage* m_vn_message;
    static orvane::TolvexUser* m_vn_user;
    static orvane::TolvexUserFriend* m_vn_userFriend;
    static orvane::TolvexChat* m_vn_chat;
    static orvane::TolvexWebComponent* m_vn_serverConfig;
    static int m_instanceCount;
    static int m_frameCount;
    static bool m_bAutoLogin;
    static int m_iKeepFailedCount;
    static bool m_bLoginFromOtherPlace;

protected:
    OrvaneStateHandler* m_pHandler;
    OrvaneMenu* m_pMenu;
    COrvaneMessageBox* m_pMessageBox = nullptr;
};

// The chat-invitation screen as the host and the base see it: it queues invitations and returns to the
// screen it was shown over.
class OrvaneInvitationScreen : public OrvaneState
{
public:
    using OrvaneState::OrvaneState;
    // False when the queue is full and the invitation was dropped.
    virtual bool PushInvitation(const char* room, const char* name, const char* reason, const char* from) = 0;
    virtual void SetLastState(OrvaneState* last) = 0;
};

// How the host and the base make the screens they open on their own (the first screen, the disconnect
// screen and the invitation screen); each screen's own code registers itself here.
struct OrvaneScreenMakers
{
    std::function<OrvaneState*(OrvaneStateHandler*)> first;
    std::function<OrvaneState*(OrvaneStateHandler*, OrvaneState* last)> disconnect;
    std::function<OrvaneInvitationScreen*(OrvaneStateHandler*, OrvaneState* last)> invitation;
    // The community hub and the profile screen the login opens; without a hub a login ends the overlay.
    std::function<OrvaneState*(OrvaneStateHandler*)> hub;
    std::function<OrvaneState*(OrvaneStateHandler*)> profile;
    // The friends screen; with a 16-byte buffer it is a picker that writes the chosen name there and pops.
    std::function<OrvaneState*(OrvaneStateHandler*, char* pickName)> friends;
    // The mailbox; with a name it opens on a message to that user and closes once it is sent.
    std::function<OrvaneState*(OrvaneStateHandler*, char* writeTo)> messages;
    // The chat screen on a room the chat client has made.
    std::function<OrvaneState*(OrvaneStateHandler*, orvane::TolvexChatRoom* room)> chat;
    // The trophy screen.
    std::function<OrvaneState*(OrvaneStateHandler*)> trophy;
};
OrvaneScreenMakers& GetOrvaneScreenMakers();
// Sets the makers of the screens this library builds (the game does so before it opens the overlay).
void InstallOrvaneScreens();

// The game's side of the overlay: the two ways back into the game. The overlay never links the game, so
// the game fills these in; an empty one does nothing.
struct OrvaneGameCalls
{
    std::function<void()> enterLeaderBoard;
    std::function<void(int mode, const char* name)> autoStartGame;
};
OrvaneGameCalls& GetOrvaneGameCalls();

extern orvane::CGLImage* g_pAvatarImage;
