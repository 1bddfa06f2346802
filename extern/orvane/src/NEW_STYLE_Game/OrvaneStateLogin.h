#pragma once
// The overlay's first screen: log in, register after accepting the terms of use, ask for a password
// reminder, remember the account. A successful login walks a fixed chain of requests (terms, counters,
// trophies, user, avatar, advertisement, chat) before the community opens.
#include "NEW_STYLE_Game/OrvaneState.h"

class OrvaneStateLogin : public OrvaneState
{
public:
    enum OnlineSubState
    {
        SUB_LOGIN = 1,
        SUB_REGISTER = 2,
        SUB_FORGET = 3,
        SUB_WAITING = 4,
        SUB_PROTOCOL = 5,
        SUB_MESSAGE = 6,
    };
    // A request that has had no answer for this long is given up.
    static constexpr int kRequestTimeoutMs = 90000;
    static constexpr int kNameSize = 16;
    static constexpr int kEmailSize = 128;

    explicit OrvaneStateLogin(OrvaneStateHandler* handler);
    ~OrvaneStateLogin() override;

    void OnMenuItemClicked(int id) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    void OnChatConnected() override;
    void OnChatDisconnect(int error) override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override;
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenLogin; }
    bool IsProcess() override { return m_subState == SUB_WAITING; }

    void SetSubState(int page);
    void SetRememberMe(bool remember);
    void SetEmailFlag(bool flag);

    int GetSubState() const { return m_subState; }
    int GetLastSubState() const { return m_lastSubState; }
    int GetErrorCode() const { return m_errorCode; }
    bool IsRequestPending() const { return m_requestTime != -1; }
    bool GetEmailFlag() const { return m_bEmailFlag; }
    bool IsAgreed() const { return m_bAgree; }
    bool IsProtocolChanged() const { return m_bProtocolChanged; }
    const char* GetUserName() const { return m_userName; }
    const char* GetEmail() const { return m_email; }
    int GetPasswordLength() const;
    int GetScrollY() const { return m_scrollY; }
    int GetTextHeight() const { return m_textHeight; }
    int GetBarLength() const { return m_barLength; }
    OrvaneMenu* GetPageMenu(int page);
    OrvaneMenu* GetConfirmMenu() { return m_pConfirmMenu; }

    // The text between the first opening tag of the element (which runs to the next '>') and its closing
    // tag, cut to dst's size; empty when either is missing.
    static void getXMLContent(char* dst, int size, const char* text, const char* tag);
    // Standard Base64; the decoded bytes in a new array (delete[]), or null for malformed input.
    static unsigned char* base64_decode(const char* text, int length, int* outLength);
    // The advertisement record from the text of an advertisement reply.
    static void ReadAdvertisement(const char* text, struct OrvaneAdInfo& ad);
    // Sends the trophies of a game's list that the account earned while offline (flag byte j of its record
    // for list entry j; entries past the record's flags have none): their points, or -1 when none went. The
    // list is freed in every case.
    static int UploadTrophyData(struct TrophyInfo*& list, int count);

private:
    void BuildLoginMenu();
    void BuildRegisterMenu();
    void BuildForgetMenu();
    void BuildProtocolMenu();
    void PaintLogin();
    void PaintRegister();
    void PaintForget();
    void PaintProtocol();
    void PaintPage(int page);
    void SendLoginRequest();
    void ShowError(int code);
    void StartWaiting(int returnPage);
    void SetAgree(bool agree);
    void ReadLoginReply(const char* data, int length);
    void FinishAdvertisement(const char* data, int length);
    void PushEntry(int titleId, char* buffer, bool password, int limit);
    void HandleProtocolScroll(const orvane::_event& event);
    int ScrollLimit() const;
    void ClearSecrets();
    void SaveProtocolTime();
    bool ProtocolChangedForUser() const;

    char m_userName[kNameSize] = {};
    char m_password[kNameSize] = {};
    char m_confirmPassword[kNameSize] = {};
    char m_email[kEmailSize] = {};
    bool m_bEmailFlag = false;
    int m_loginTime = 0;
    OrvaneMenu* m_pLoginMenu = nullptr;
    OrvaneMenu* m_pRegisterMenu = nullptr;
    OrvaneMenu* m_pForgetMenu = nullptr;
    OrvaneMenu* m_pConfirmMenu = nullptr;
    OrvaneMenu* m_pProtocolMenu = nullptr;
    bool m_bAskLogin = false;
    bool m_bPasswordSent = false;
    int m_errorCode = 0;
    int m_subState = 0;
    int m_lastSubState = 0;
    int m_requestTime = -1;
    bool m_bAgree = false;
    char* m_pProtocolText = nullptr;
    char m_pProtocolTime[128] = {};
    bool m_bProtocolChanged = false;
    int m_textHeight = 0;
    int m_barLength = 0;
    int m_barPos = 0;
    bool m_bDragBar = false;
    int m_scrollY = 0;
    int m_lastScrollY = 0;
    int m_touchY = 0;
    bool m_bDragText = false;
    int m_scrollSpeed = 0;
};

extern const char* const LANG_FOR_SERVER[6];
int getLangIndexFromServer(const char* code);
