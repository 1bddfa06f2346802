#pragma once
// The mailbox: the received and sent lists, reading a message (with its web link, a reply and a friend
// request to the sender), writing one, deleting with a question first, and answering friend requests.
#include "NEW_STYLE_Game/OrvaneState.h"

namespace orvane
{
class COrvaneFont;
}
class OrvaneTextField;

class OrvaneStateMessage : public OrvaneState
{
public:
    enum
    {
        SUB_RECEIVED = 0,
        SUB_READ = 1,
        SUB_WRITE = 2,
        SUB_SENT = 3,
        SUB_WAITING = 4,
        SUB_BOX = 5,
    };
    static const int kRecipientSize = 16;
    static const int kTitleSize = 32;
    static const int kBodySize = 180;
    static const int kVisibleLines = 7;
    static const int kTrackLength = 154;

    // writeTo null opens the received list; a name opens the writing page addressed to it.
    OrvaneStateMessage(OrvaneStateHandler* handler, char* writeTo);
    ~OrvaneStateMessage() override;

    void OnMenuItemClicked(int id) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override {}
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenMessages; }
    bool IsProcess() override { return m_iState == SUB_WAITING; }
    // The writing page's caret stands in the body: keys typed there open the body's text entry and go in.
    void HandleKey(const platform::KeyInput& input) override;
    bool WantsText() override { return m_iState == SUB_WRITE; }

    void PaintMessageBox();
    void PaintMessageSendBox();
    void PaintMessageRead();
    void PaintMessageWrite();
    void PaintHScoreBar();
    void ChangeOffset(int offset);
    void ChangeMsgBoxOffset(int offset, int lines, int visibleLines, orvane::COrvaneFont* font,
                            int trackLength);
    bool IsTouchInLinkArea(int x, int y);

    // The first "http://" (letters in any case) followed by at least one byte: start at it, end at the next
    // tab, line feed, carriage return or space, or at the end. Both -1 when there is none.
    static void checkHttpLink(const char* text, int& start, int& end);
    // "Y-M-D h:m:s" as the language writes dates (0 and 1 M/D/Y, 2 D.M.Y, 3 to 5 D/M/Y; -1 the host's
    // language); nothing is written for another language or without a time or room.
    static void GetDateTimeStrByLang(const char* time, char* out, int size, int language);
    // The title sent with a body: its first min(length, 31) bytes, ending at the first line feed.
    static void TitleFromBody(const char* body, char* title, int size);
    // Standard Base64 (RFC 4648, '=' padding). Both free what `out` holds and give a new buffer (delete[]);
    // the encoding is zero-terminated, the decoding is too (one byte past outLength). Null input gives null
    // and -1; the decoder gives null and -1 for text that is not Base64.
    static void base64_encode(const char* data, int length, char*& out, int& outLength);
    static void base64_decode(const char* text, int length, char*& out, int& outLength);

    int GetSubState() const { return m_iState; }
    int GetPrevState() const { return m_iPrevState; }
    int GetSelected() const { return m_iSelected; }
    int GetScroll() const { return m_iScroll; }
    int GetThumbPos() const { return m_iThumbPos; }
    int GetLines() const { return m_iLines; }
    const char* GetRecipient() const { return m_szRecipient; }
    const char* GetTitle() const { return m_szTitle; }
    char* GetBody() { return m_szBody; }
    const char* GetLinkText() const { return m_pLinkText; }
    int GetLinkStart() const { return m_iLinkStart; }
    int GetLinkEnd() const { return m_iLinkEnd; }
    const int* GetLinkPos() const { return m_linkPos; }
    bool IsConfirm() const { return m_bConfirm; }
    bool IsSentView() const { return m_bSentView; }
    OrvaneMenu* GetReadButtons() { return m_pReadButtons; }
    // Where a touched link goes (the platform's opener unless a test looks on).
    static bool (*s_openLink)(const char* url);

private:
    // Pushes the text entry of the body; its field, or null when the stack is full.
    OrvaneTextField* OpenBodyEntry();
    void Box(const char* title, const char* text, int prevState);
    void FindLink();
    void DecodeBodyInPlace();
    void SendHeaders(int prevState);
    void PaintPage(int page);
    void PaintHeader(int title);
    void PaintList(bool sent);
    orvane::COrvaneFont* Font(int index);

    int m_iState;
    int m_iPrevState;
    int m_iSelected;
    char m_szRecipient[kRecipientSize] = {};
    char* m_pWriteTo;
    char m_szTitle[kTitleSize] = {};
    char m_szBody[kBodySize] = {};
    char m_szWork[256] = {};
    int m_iRowHeight = 46;
    int m_iTop = 50;
    int m_iListHeight = 184;
    int m_iThumbPos = 0;
    int m_iScroll = 0;
    int m_iPrevScroll = 0;
    int m_iTouchY = 0;
    bool m_bDrag = false;
    bool m_bMoved = false;
    int m_iSpeed = 0;
    bool m_bDragThumb = false;
    bool m_bConfirm = false;
    OrvaneMenu* m_pToolbar = nullptr;
    OrvaneMenu* m_pReadButtons = nullptr;
    OrvaneMenu* m_pWriteButtons = nullptr;
    OrvaneMenu* m_pConfirmMenu = nullptr;
    OrvaneMenu* m_pSentButtons = nullptr;
    bool m_bDeletePending = false;
    bool m_bSentNotice = false;
    bool m_bReadAfterRefresh = false;
    bool m_bSentView = false;
    int m_iLines = 0;
    int m_iLinkStart = -1;
    int m_iLinkEnd = -1;
    char* m_pLinkText = nullptr;
    int m_linkPos[4] = {};
    bool m_bLinkPress = false;
};
