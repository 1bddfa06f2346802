#pragma once
// The queue of chat-room invitations, shown newest first as a card over the dimmed screen beneath with a
// refuse and an accept button. A room address that begins with "-gameinv-" invites to a game: accepting it
// logs out, hands the inviter to the game and closes the overlay.
#include "NEW_STYLE_Game/OrvaneState.h"

namespace orvane
{
class CGLImage;
}

struct OrvaneInvitation
{
    OrvaneInvitation(const char* room, const char* inviterName, const char* reason, const char* inviterJid);
    ~OrvaneInvitation();
    OrvaneInvitation(const OrvaneInvitation&) = delete;
    OrvaneInvitation& operator=(const OrvaneInvitation&) = delete;

    char* room;
    char* inviterName;
    char* reason;
    char* inviterJid;
};

class OrvaneStateChatInvitation : public OrvaneInvitationScreen
{
public:
    static constexpr int kQueueSize = 50;
    static constexpr int kNameSize = 16;
    static const char* const kGamePrefix;

    OrvaneStateChatInvitation(OrvaneStateHandler* handler, OrvaneState* lastState);
    ~OrvaneStateChatInvitation() override;

    bool PushInvitation(const char* room, const char* inviterName, const char* reason,
                        const char* inviterJid) override;
    void PopInvitation();
    void SetLastState(OrvaneState* last) override { m_pLastState = last; }

    void OnMenuItemClicked(int id) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override;
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenInvitation; }
    bool IsProcess() override { return false; }

    // The name handed to the game: the inviter's name before its first at sign, at most 15 bytes, cut at a
    // whole UTF-8 character.
    static void GameInviterName(const char* inviterName, char* out, int size);
    static bool IsGameInvitation(const char* room);

    int GetCount() const { return m_iTop + 1; }
    const OrvaneInvitation* GetNewest() const { return m_iTop >= 0 ? m_pInvitations[m_iTop] : nullptr; }
    bool IsLoggingOut() const { return m_bLoggingOut; }
    bool IsNoticeShown() const { return m_bNotice; }
    bool IsAvatarPending() const { return m_bAvatarPending; }
    orvane::CGLImage* GetAvatar() const { return m_pAvatar; }
    OrvaneState* GetLastState() const { return m_pLastState; }

private:
    void FinishLogout();
    void CommonEnd();
    void PaintFrame(int frame, int x, int y);

    OrvaneState* m_pLastState;
    OrvaneMenu* m_pButtons;
    OrvaneInvitation* m_pInvitations[kQueueSize] = {};
    int m_iTop = -1;
    orvane::CGLImage* m_pAvatar = nullptr;
    bool m_bAvatarPending = false;
    bool m_bLoggingOut = false;
    bool m_bNotice = false;
    bool m_bGameStarted = false;
};
