/*
 * The messages screen: it lists received or sent messages, opens one to read, and composes and
 * sends new ones. m_iState names the page shown. Each server request moves it to SUB_WAITING, with
 * m_iPrevState holding the page painted behind the loader and returned to. OnRequestSuccess or
 * OnRequestFailure then picks the next page, or SUB_BOX shows a notice or a yes/no question over
 * that page. Titles and bodies of user messages travel as Base64: they are encoded before sending
 * and decoded in place in the shared message store once they arrive. A list drag and a text drag
 * share the same scroll fields, and the scroll keeps gliding after release in UpdateAnimation.
 */
#include "NEW_STYLE_Game/OrvaneStateMessage.h"

#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "System/StringManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A static function pointer rather than a direct call, so the routine that opens a pressed link
// can be swapped; it starts as orvane::OVNGoToLink.
bool (*OrvaneStateMessage::s_openLink)(const char* url) = orvane::OVNGoToLink;

namespace
{
// Frame 0 is a white block over the whole screen, tinted to the pages' dark backdrop.
void PaintBackdrop(orvane::COrvaneGraphics* g, orvane::COrvaneASprite* sheet)
{
    g->m_bUseColor = true;
    // The tint is only on while frame 0 is painted; turning m_bUseColor off again keeps every
    // later frame in its own colours.
    g->m_color = 0xff2a3550;
    sheet->PaintFrame(g, 0, 0, 0, 0);
    g->m_bUseColor = false;
}

// The standard Base64 alphabet. A character's position in it is its 6-bit value, which is why the
// decoder turns a strchr result into a number by subtracting the start of the array.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Cuts a name into a 16-byte field.
void CopyName(char* dst, const char* src)
{
    // snprintf cuts the name to kRecipientSize - 1 bytes and always ends it with a NUL, and a null
    // source gives an empty name.
    std::snprintf(dst, OrvaneStateMessage::kRecipientSize, "%s", src ? src : "");
}

bool IsHttpAt(const char* s)
{
    static const char kHttp[] = "http://";
    // A shorter string stops the loop at its NUL, because no letter of the prefix is 0, so nothing
    // past the terminator is read.
    for (int k = 0; k < 7; ++k)
    {
        char c = s[k];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kHttp[k]) return false;
    }
    return true;
}
} // namespace

// ---- texts ----

void OrvaneStateMessage::base64_encode(const char* data, int length, char*& out, int& outLength)
{
    // Any earlier buffer in out is freed first, so the same pointer can be reused across calls. A
    // null input or a negative length leaves out null and outLength at -1.
    delete[] out;
    out = nullptr;
    outLength = -1;
    if (!data || length < 0) return;
    // Every 3 input bytes become 4 characters, and the last group is rounded up. A length of 4
    // gives (4 + 2) / 3 * 4 = 8 characters, and a length of 0 gives an empty string.
    outLength = (length + 2) / 3 * 4;
    out = new char[static_cast<size_t>(outLength) + 1];
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data);
    int n = 0;
    for (int i = 0; i < length; i += 3)
    {
        // Up to three bytes are packed into 24 bits and read back as four 6-bit indexes. A missing
        // second or third byte counts as zero.
        unsigned v = in[i] << 16;
        if (i + 1 < length) v |= in[i + 1] << 8;
        if (i + 2 < length) v |= in[i + 2];
        out[n++] = kAlphabet[(v >> 18) & 63];
        out[n++] = kAlphabet[(v >> 12) & 63];
        // A group that has only one or two real bytes pads its third, or third and fourth,
        // character with '='. One leftover byte ends in "==" and two end in "=".
        out[n++] = i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        out[n++] = i + 2 < length ? kAlphabet[v & 63] : '=';
    }
    out[n] = 0;
}

void OrvaneStateMessage::base64_decode(const char* text, int length, char*& out, int& outLength)
{
    delete[] out;
    out = nullptr;
    outLength = -1;
    if (!text || length < 0) return;
    // Four characters decode to at most three bytes; the extra room covers a trailing partial
    // group and the closing NUL.
    char* bytes = new char[static_cast<size_t>(length) / 4 * 3 + 4];
    int n = 0, bits = 0, pads = 0;
    unsigned held = 0;
    for (int i = 0; i < length; ++i)
    {
        const char c = text[i];
        // Line breaks inside the text are skipped, so wrapped Base64 decodes the same as one long
        // line.
        if (c == '\r' || c == '\n') continue;
        if (c == '=')
        {
            // Padding is only counted. Any alphabet character after a '=' fails the decode in the
            // check below.
            ++pads;
            continue;
        }
        // A NUL byte inside the text is tested apart, because strchr finds the alphabet's own
        // terminator for it and would accept it as value 64.
        const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
        // On an unknown character, or data after padding, the work buffer is dropped and the
        // caller gets out null and outLength -1.
        if (!at || pads)
        {
            delete[] bytes;
            return;
        }
        // Each character adds 6 bits. Whenever 8 or more are held, the oldest 8 form the next
        // byte. Keeping only 12 bits is enough, because at most 6 + 8 - 2 bits are ever waiting.
        held = ((held << 6) | static_cast<unsigned>(at - kAlphabet)) & 0xfffu;
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            bytes[n++] = static_cast<char>((held >> bits) & 0xff);
        }
    }
    // The result is NUL-terminated so callers can also use it as a C string, while outLength gives
    // its byte count.
    bytes[n] = 0;
    out = bytes;
    outLength = n;
}

void OrvaneStateMessage::checkHttpLink(const char* text, int& start, int& end)
{
    start = end = -1;
    if (!text) return;
    const int length = static_cast<int>(std::strlen(text));
    // The match is found case-insensitively by IsHttpAt; only the first link in the text is
    // reported.
    for (int i = 0; i < length - 7; ++i)
    {
        if (!IsHttpAt(text + i)) continue;
        start = i;
        end = length;
        for (int k = i + 7; k < length; ++k)
            if (text[k] == '\t' || text[k] == '\n' || text[k] == '\r' || text[k] == ' ')
            {
                end = k;
                break;
            }
        return;
    }
}

void OrvaneStateMessage::GetDateTimeStrByLang(const char* time, char* out, int size, int language)
{
    if (!time || !*time || !out || size <= 0) return;
    // -1 asks for the device language.
    if (language == -1) language = orvane::GetHostLanguage();
    int v[6] = {};
    const char* p = time;
    // Reads six numbers in order, taken as year, month, day, hour, minute and second. Each one
    // stops at '-', ':', ' ', '/' or the end. Fields missing at the end of the text read as 0.
    for (int& value : v)
    {
        while (*p == ' ')
            ++p;
        const char* q = p;
        while (*q && *q != '-' && *q != ':' && *q != ' ' && *q != '/')
            ++q;
        char number[16] = {};
        // A field longer than 15 characters is cut to fit the local buffer before atoi reads it.
        const size_t n = std::min<size_t>(static_cast<size_t>(q - p), sizeof number - 1);
        std::memcpy(number, p, n);
        value = static_cast<int16_t>(std::atoi(number));
        // Steps over the separator, but stays on the terminator once the text has ended so later
        // fields read as empty.
        p = *q ? q + 1 : q;
    }
    const int Y = v[0], M = v[1], D = v[2];
    int order[6];
    const char* format;
    // Languages 0 and 1 write month/day/year. Languages 2 to 5 write day, month, year, with dots
    // for 2 and slashes for 3 to 5. Any other language returns and leaves out untouched.
    if (language == 0 || language == 1)
    {
        const int o[6] = {M, D, Y, v[3], v[4], v[5]};
        std::memcpy(order, o, sizeof o);
        format = "%s%d/%s%d/%s%d %s%d:%s%d:%s%d";
    }
    else if (language >= 2 && language <= 5)
    {
        const int o[6] = {D, M, Y, v[3], v[4], v[5]};
        std::memcpy(order, o, sizeof o);
        format = language == 2 ? "%s%d.%s%d.%s%d %s%d:%s%d:%s%d" : "%s%d/%s%d/%s%d %s%d:%s%d:%s%d";
    }
    else
        return;
    // Pads single digits to two places, so a field of 5 prints as "05" and 12 prints as "12".
    auto zero = [](int n) { return n < 10 ? "0" : ""; };
    std::snprintf(out, static_cast<size_t>(size), format, zero(order[0]), order[0], zero(order[1]), order[1],
                  zero(order[2]), order[2], zero(order[3]), order[3], zero(order[4]), order[4],
                  zero(order[5]), order[5]);
}

void OrvaneStateMessage::TitleFromBody(const char* body, char* title, int size)
{
    // The title is cleared first, so it is always NUL-terminated even when body is null.
    if (!title || size <= 0) return;
    std::memset(title, 0, static_cast<size_t>(size));
    if (!body) return;
    // At most size - 1 bytes are copied; a size of 32 keeps the first 31 bytes of the body.
    const size_t n = std::min(std::strlen(body), static_cast<size_t>(size - 1));
    std::memcpy(title, body, n);
    // Each newline becomes a NUL, so as a C string the title ends at the body's first line break.
    for (size_t i = 0; i < n; ++i)
        if (title[i] == '\n') title[i] = 0;
}

// ---- the screen ----

OrvaneStateMessage::OrvaneStateMessage(OrvaneStateHandler* handler, char* writeTo)
    : OrvaneState(handler, true), m_pWriteTo(writeTo)
{
    // The message box is only created if none exists yet.
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
    // Given a name, the screen opens straight on a new message to that person, with the Go button
    // enabled. Without one it opens on the received list.
    if (writeTo)
    {
        CopyName(m_szRecipient, writeTo);
        EnableGo(true);
        m_iState = m_iPrevState = SUB_WRITE;
    }
    else
    {
        EnableGo(false);
        m_iState = m_iPrevState = SUB_RECEIVED;
    }
    // The first message is preselected when the store already holds any; -1 means nothing is
    // selected.
    m_iSelected = m_vn_message && m_vn_message->getMsgListCount() > 0 ? 0 : -1;
    if (OrvaneMenuItem* go = m_pMenu->GetItem(1)) go->SetTitle(orvane::GetString(42));

    // One row per button. It gives the group the button joins, its id for OnMenuItemClicked, its
    // touch rectangle, its normal and pressed frames with their offset, and a string index for its
    // caption, where -1 means no caption.
    struct Button
    {
        OrvaneMenu** group;
        int id;
        orvane::_TouchRect rect;
        int pic, sel, picX, picY, title;
    };
    m_pToolbar = new OrvaneMenu(0, 0);
    m_pSentButtons = new OrvaneMenu(0, 0);
    m_pReadButtons = new OrvaneMenu(0, 0);
    m_pWriteButtons = new OrvaneMenu(0, 0);
    // The toolbar serves the received list, m_pSentButtons the sent list, m_pReadButtons the read
    // page and m_pWriteButtons the compose page. Id 2049 sits in two groups, and both lead to the
    // same delete question.
    const Button buttons[] = {
        {&m_pToolbar, 2048, {255, 250, 60, 60}, 156, 157, 0, 0, 225},
        {&m_pToolbar, 2049, {332, 250, 60, 60}, 158, 159, 0, 0, 227},
        {&m_pToolbar, 2053, {408, 250, 60, 60}, 160, 161, 0, 0, 233},
        {&m_pToolbar, 2052, {408, 15, 60, 35}, 162, 163, 0, -5, -1},
        {&m_pSentButtons, 2049, {408, 250, 60, 60}, 77, 78, 0, 230, -1},
        {&m_pReadButtons, 2304, {408, 250, 60, 60}, 86, 87, 0, 0, -1},
        {&m_pReadButtons, 2305, {408, 35, 45, 60}, 77, 78, 0, 0, -1},
        {&m_pReadButtons, 2306, {408, 180, 60, 60}, 88, 89, 0, 0, -1},
        {&m_pWriteButtons, 2817, {408, 35, 60, 60}, 128, 129, 0, 0, -1},
    };
    for (const Button& b : buttons)
    {
        OrvaneMenuItem* item =
            (*b.group)->AddMenuItem(this, b.id, b.title >= 0 ? orvane::GetString(b.title) : nullptr, b.rect);
        item->SetPic(0, b.pic, b.picX, b.picY);
        item->SetSelPic(0, b.sel, b.picX, b.picY);
        if (b.title >= 0)
        {
            item->SetFont(3, 0);
            // Captions are centred under the button, at half its width.
            item->SetTitlePos(b.rect.w / 2, -3, 33, 0);
        }
    }
    // The shared Yes and No menu used whenever m_bConfirm is set in SUB_BOX.
    m_pConfirmMenu = COrvaneMessageBox::GenerateConfirmMenu(this);
}

OrvaneStateMessage::~OrvaneStateMessage()
{
    delete m_pToolbar;
    delete m_pReadButtons;
    delete m_pWriteButtons;
    delete m_pConfirmMenu;
    delete m_pSentButtons;
    delete[] m_pLinkText;
}

orvane::COrvaneFont* OrvaneStateMessage::Font(int index)
{
    // Yields null when the screen has no handler; each caller checks for it.
    return m_pHandler ? m_pHandler->GetFont(index) : nullptr;
}

// Shows a box with the button type that HandleEvent closes on release. A prevState of -1 keeps the
// current m_iPrevState as the page to go back to.
void OrvaneStateMessage::Box(const char* title, const char* text, int prevState)
{
    m_pMessageBox->SetTitle(title);
    m_pMessageBox->SetText(text);
    m_pMessageBox->SetButtonType(0);
    if (prevState >= 0) m_iPrevState = prevState;
    m_iState = SUB_BOX;
}

void OrvaneStateMessage::SendHeaders(int prevState)
{
    // Asks for the headers of every message type (63) and parks the screen in SUB_WAITING until
    // the reply returns it.
    m_vn_message->SendGetMessageHeader(63, 0, 0, 0);
    m_iPrevState = prevState;
    m_iState = SUB_WAITING;
}

void OrvaneStateMessage::OnMenuItemClicked(int id)
{
    const int msg = m_vn_message->getCurrentMsgPosition();
    switch (id)
    {
    // The back button. On the received list it does nothing here and falls through to the base
    // handler. From a sent message it reloads the sent list. A screen opened to write to one
    // person closes. Anything else reloads the received list.
    case 0:
        if (m_iState == SUB_RECEIVED) break;
        if (m_iState == SUB_READ && m_bSentView)
        {
            m_vn_message->SendGetMySentMessageHeader(2, 0, 0);
            m_iPrevState = SUB_READ;
            m_iState = SUB_WAITING;
        }
        else if (m_pWriteTo)
            m_pHandler->PopOrvaneState(true);
        else
        {
            EnableGo(false);
            SendHeaders(m_iState);
        }
        // Returns before the base handler, which only sees back presses made on the received list.
        return;
    // Go: the recipient must be present and pass CheckInput, and the body must not be empty. Each
    // failure shows its own box and returns to the compose page.
    case 1:
        if (!m_szRecipient[0])
            Box(orvane::GetString(22), orvane::GetString(179), SUB_WRITE);
        else if (!CheckInput(m_szRecipient))
            Box(orvane::GetString(22), GetErrorString(67), SUB_WRITE);
        else if (!m_szBody[0])
            Box(orvane::GetString(22), orvane::GetString(188), SUB_WRITE);
        else
        {
            // The title is built from the body's first line, then both are Base64-encoded for
            // sending. The encoded copies are freed right after the call, so SendOnlineMessage
            // must not keep them.
            TitleFromBody(m_szBody, m_szTitle, kTitleSize);
            m_iPrevState = m_iState;
            m_iState = SUB_WAITING;
            char* title = nullptr;
            char* body = nullptr;
            int titleLength = 0, bodyLength = 0;
            base64_encode(m_szTitle, static_cast<int>(std::strlen(m_szTitle)), title, titleLength);
            base64_encode(m_szBody, static_cast<int>(std::strlen(m_szBody)), body, bodyLength);
            m_vn_message->SendOnlineMessage(m_szRecipient, 2, title, body, bodyLength);
            delete[] title;
            delete[] body;
        }
        break;
    case 2048:
        // A new message starts with an empty recipient, title and body, scrolled to the top.
        m_szRecipient[0] = m_szTitle[0] = m_szBody[0] = 0;
        EnableGo(true);
        m_iState = SUB_WRITE;
        ChangeOffset(0);
        break;
    case 2049:
    case 2305:
        // Delete only asks for confirmation when a message is selected. m_bDeletePending tells the
        // Yes or No answer below that it belongs to this question.
        if (m_vn_message->getMsgListCount() > 0 && m_iSelected >= 0)
        {
            m_pMessageBox->SetTitle(orvane::GetString(38));
            m_pMessageBox->SetText(orvane::GetString(177));
            m_pMessageBox->SetButtonType(1);
            m_bConfirm = m_bDeletePending = true;
            m_iPrevState = m_iState;
            m_iState = SUB_BOX;
        }
        break;
    case COrvaneMessageBox::kConfirmYes:
    case COrvaneMessageBox::kConfirmNo:
    {
        const bool yes = id == COrvaneMessageBox::kConfirmYes;
        m_bConfirm = false;
        // A pending delete removes the selected message from the sent store when the question was
        // asked from the sent list or a sent message, and from the inbox otherwise. Answering No
        // just returns to the page.
        if (m_bDeletePending)
        {
            m_bDeletePending = false;
            if (!yes)
                m_iState = m_iPrevState;
            else
            {
                if (m_iPrevState == SUB_SENT || m_bSentView)
                    m_vn_message->SendDeleteMySentMessage(m_vn_message->getMsgID(m_iSelected));
                else
                    m_vn_message->SendDeleteMessage(m_vn_message->getMsgID(m_iSelected));
                m_iState = SUB_WAITING;
            }
        }
        else if (m_vn_message->getMsgType(msg) == 4)
        {
            m_vn_userFriend->sendConfirmUserFriend(m_vn_message->getMsgSender(msg), yes ? 1 : 0);
            m_iState = SUB_WAITING;
        }
        else
            m_iState = m_iPrevState;
        break;
    }
    case 2052:
        SendHeaders(SUB_RECEIVED);
        break;
    case 2053:
        m_vn_message->SendGetMySentMessageHeader(2, 0, 0);
        m_iPrevState = SUB_RECEIVED;
        m_iState = SUB_WAITING;
        break;
    case 2304:
        // Reply fills the recipient with the sender of the open message and starts an empty
        // message.
        CopyName(m_szRecipient, m_vn_message->getMsgSender(msg));
        m_szTitle[0] = m_szBody[0] = 0;
        EnableGo(true);
        m_iState = SUB_WRITE;
        ChangeOffset(0);
        break;
    case 2306:
        // Sends a friend request to the open message's sender, with string 151 as its text.
        m_vn_userFriend->sendAddUserFriend(m_vn_message->getMsgSender(msg), orvane::GetString(151));
        m_iPrevState = SUB_READ;
        m_iState = SUB_WAITING;
        break;
    case 2817:
        // Loads the friend list. Its reply, with m_iPrevState SUB_WRITE, opens the friends screen
        // to choose a recipient.
        m_vn_userFriend->sendGetUserFriends(0, 0);
        m_iPrevState = SUB_WRITE;
        m_iState = SUB_WAITING;
        break;
    default:
        break;
    }
    OrvaneState::OnMenuItemClicked(id);
}

void OrvaneStateMessage::DecodeBodyInPlace()
{
    const char* body = m_vn_message->getMsgBody();
    char* decoded = nullptr;
    int length = 0;
    // Decode failure leaves the stored body as it came; success writes the decoded bytes back into
    // the message store.
    base64_decode(body, static_cast<int>(std::strlen(body)), decoded, length);
    if (decoded) m_vn_message->setMsgBody(decoded, static_cast<size_t>(length));
    delete[] decoded;
}

void OrvaneStateMessage::FindLink()
{
    const char* body = m_vn_message->getMsgBody();
    checkHttpLink(body, m_iLinkStart, m_iLinkEnd);
    // When no link is found the previous text stays allocated, but m_iLinkStart is -1, so
    // IsTouchInLinkArea refuses every touch and the text is never opened.
    if (m_iLinkStart < 0) return;
    delete[] m_pLinkText;
    const int n = m_iLinkEnd - m_iLinkStart;
    m_pLinkText = new char[static_cast<size_t>(n) + 1];
    std::memcpy(m_pLinkText, body + m_iLinkStart, static_cast<size_t>(n));
    m_pLinkText[n] = 0;
}

void OrvaneStateMessage::OnRequestSuccess(int request, char* data, int length)
{
    const int count = m_vn_message->getMsgListCount();
    const int msg = m_vn_message->getCurrentMsgPosition();
    // Decodes the stored titles in place. With onlyUserMessages set it touches only type 2, the
    // type whose title and body this screen Base64-encodes on sending.
    auto decodeTitles = [&](bool onlyUserMessages)
    {
        for (int i = 0; i < count; ++i)
        {
            if (onlyUserMessages && m_vn_message->getMsgType(i) != 2) continue;
            const char* title = m_vn_message->getMsgTitle(i);
            char* decoded = nullptr;
            int n = 0;
            base64_decode(title, static_cast<int>(std::strlen(title)), decoded, n);
            if (decoded) m_vn_message->setMsgTitle(i, decoded, std::strlen(decoded));
            delete[] decoded;
        }
    };
    switch (request)
    {
    // Each case below answers one request code, and most of them leave the waiting state for the
    // page the reply belongs to.
    case 59:
        m_iState = SUB_READ;
        ChangeOffset(0);
        break;
    case 61:
        // The friend list arrived. From the compose page it opens the friends screen on
        // m_szRecipient. A screen the handler refuses is deleted here, because nothing else owns
        // it.
        if (m_iPrevState == SUB_WRITE)
        {
            m_iState = SUB_WRITE;
            ChangeOffset(0);
            const auto& makers = GetOrvaneScreenMakers();
            OrvaneState* friends = makers.friends ? makers.friends(m_pHandler, m_szRecipient) : nullptr;
            if (!friends)
                std::fprintf(stderr, "[OrvaneStateMessage] No friends screen in this build to choose from\n");
            else if (!m_pHandler->PushOrvaneState(friends))
                delete friends;
        }
        else if (m_iPrevState == SUB_RECEIVED)
        {
            OrvaneMenuItem* reply = m_pReadButtons->GetItemById(2304);
            OrvaneMenuItem* add = m_pReadButtons->GetItemById(2306);
            reply->SetVisible(true);
            add->SetVisible(true);
            const char* sender = m_vn_message->getMsgSender(msg);
            for (int i = 0; sender && i < m_vn_userFriend->GetListedCount(); ++i)
                if (!std::strcmp(sender, m_vn_userFriend->GetName(i)))
                {
                    add->SetVisible(false);
                    break;
                }
            const char* me = m_vn_user->getUserName();
            if (sender && me && !std::strcmp(sender, me)) add->SetVisible(false);
            const int type = m_vn_message->getMsgType(msg);
            if (type == 1 || type == 32)
            {
                reply->SetVisible(false);
                add->SetVisible(false);
            }
            m_iState = SUB_READ;
            ChangeOffset(0);
        }
        break;
    case 62:
        SendHeaders(SUB_RECEIVED);
        break;
    case 75:
    {
        // The inbox headers arrived. Only user titles are decoded, and the application badge is
        // set to the number of messages whose read state is 0.
        decodeTitles(true);
        int unread = 0;
        for (int i = 0; i < count; ++i)
            unread += m_vn_message->getMsgReadState(i) == 0;
        orvane::changeIconBadgeNumber(unread);
        m_iState = SUB_RECEIVED;
        EnableGo(false);
        // Set when a tapped message had a type that needs fresh headers first. It is read now,
        // still with the old m_iSelected, before the selection resets to the first row below.
        if (m_bReadAfterRefresh)
        {
            m_bReadAfterRefresh = false;
            m_iState = SUB_WAITING;
            m_vn_message->SendReadMessage(m_vn_message->getMsgID(m_iSelected));
        }
        if (m_bSentNotice)
        {
            m_bSentNotice = false;
            Box(orvane::GetString(241), orvane::GetString(178), SUB_RECEIVED);
        }
        ChangeOffset(0);
        m_iSelected = count > 0 ? 0 : -1;
        break;
    }
    case 76:
    {
        // For types 1, 2 and 32 the friend list is fetched before the read page shows; its reply
        // ends this wait. Other types show their body as a yes/no box, handled under kConfirmYes
        // and kConfirmNo.
        const int type = m_vn_message->getMsgType(msg);
        if (type == 1 || type == 2 || type == 32)
        {
            if (type == 2) DecodeBodyInPlace();
            m_vn_userFriend->sendGetUserFriends(0, 0);
        }
        else
        {
            m_pMessageBox->SetTitle(" ");
            m_pMessageBox->SetText(m_vn_message->getMsgBody());
            m_pMessageBox->SetButtonType(1);
            m_bConfirm = true;
            m_iPrevState = SUB_RECEIVED;
            m_iState = SUB_BOX;
        }
        // Runs after any decoding, so link positions refer to the text that will be drawn.
        FindLink();
        break;
    }
    case 77:
        // Sent. m_bSentNotice makes the reply to the header refresh show the sent notice. A screen
        // opened for one recipient shows the notice at once instead, and closes when it is
        // dismissed.
        m_bSentNotice = true;
        if (m_pWriteTo)
            Box(orvane::GetString(241), orvane::GetString(178), SUB_WRITE);
        else
            SendHeaders(SUB_WRITE);
        break;
    case 78:
        // A deletion made from the inbox or a received message reloads the inbox.
        if (m_iPrevState == SUB_RECEIVED || m_iPrevState == SUB_READ) SendHeaders(SUB_RECEIVED);
        break;
    case 92:
        ChangeOffset(0);
        // The sent headers arrived. Every title is decoded, because the sent list holds only this
        // user's own messages.
        m_bSentView = false;
        decodeTitles(false);
        m_iState = SUB_SENT;
        m_iSelected = count > 0 ? 0 : -1;
        break;
    case 93:
        m_iState = SUB_READ;
        // A sent message opens read-only: reply and add are hidden, and the Base64 body is decoded
        // before its link is searched.
        m_pReadButtons->GetItemById(2304)->SetVisible(false);
        m_pReadButtons->GetItemById(2306)->SetVisible(false);
        DecodeBodyInPlace();
        FindLink();
        ChangeOffset(0);
        break;
    case 94:
        // After deleting a sent message the sent list is reloaded.
        m_vn_message->SendGetMySentMessageHeader(2, 0, 0);
        m_iPrevState = SUB_SENT;
        m_iState = SUB_WAITING;
        break;
    default:
        OrvaneState::OnRequestSuccess(request, data, length);
        break;
    }
}

void OrvaneStateMessage::OnRequestFailure(int request, int error)
{
    // Request 16 goes straight to the base handler. Every other failure shows an error box over
    // the page in m_iPrevState.
    if (request != 16)
    {
        m_pMessageBox->SetTitle(orvane::GetString(22));
        // A send (77) failing with 58 shows the same error text as an invalid recipient.
        m_pMessageBox->SetText(request == 77 && error == 58 ? GetErrorString(67) : GetErrorString(error));
        m_pMessageBox->SetButtonType(0);
        m_bConfirm = false;
        m_iState = SUB_BOX;
        switch (request)
        {
        case 59:
        case 62:
        case 75:
        case 76:
        case 77:
        case 78:
            // For these requests the box is the whole handling; the others are also passed to the
            // base handler.
            return;
        default:
            break;
        }
    }
    OrvaneState::OnRequestFailure(request, error);
}

OrvaneTextField* OrvaneStateMessage::OpenBodyEntry()
{
    OrvaneStateEdit* edit =
        new OrvaneStateEdit(m_pHandler, orvane::GetString(26), m_szBody, false, kBodySize - 1, true);
    if (m_pHandler->PushOrvaneState(edit)) return edit->GetField();
    delete edit;
    return nullptr;
}

void OrvaneStateMessage::HandleKey(const platform::KeyInput& input)
{
    if (m_iState != SUB_WRITE || !input.pressedDown) return;
    // Only a typed character, Back or Return opens the editor while composing. The key is then
    // passed to its field, so the first keystroke is not lost.
    const bool typed = input.key == platform::KeyNone && input.character;
    if (!typed && input.key != platform::KeyBack && input.key != platform::KeyReturn) return;
    if (OrvaneTextField* field = OpenBodyEntry()) field->keyInput(input);
}

bool OrvaneStateMessage::HandleEvent(orvane::_event e)
{
    const int x = e.x, y = e.y;
    switch (m_iState)
    {
    case SUB_RECEIVED:
    case SUB_SENT:
        // On the lists a press starts a drag, a move (kind 3) scrolls by the finger's travel, and
        // a release ends it. Travel over 2 pixels marks the gesture as a scroll rather than a tap.
        if (e.kind == 1 && y >= m_iTop && y <= m_iTop + m_iListHeight)
        {
            m_iTouchY = y;
            m_bDrag = true;
            return true;
        }
        if (e.kind == 3 && m_bDrag)
        {
            m_iPrevScroll = m_iScroll;
            ChangeOffset(m_iScroll + m_iTouchY - y);
            if (std::abs(m_iTouchY - y) > 2) m_bMoved = true;
            m_iTouchY = y;
            return true;
        }
        if (e.kind == 2 && m_bDrag)
        {
            m_bDrag = false;
            if (m_bMoved)
            {
                m_bMoved = false;
                return true;
            }
            if (x >= 34 && x <= 446 && y >= m_iTop && y < m_iTop + m_iListHeight)
            {
                // The row under a tap counts from the list top plus the scroll. With m_iTop 50,
                // m_iRowHeight 46 and a scroll of 20, a tap at y 120 gives (120 + 20 - 50) / 46 =
                // row 1.
                const int row = (y + m_iScroll - m_iTop) / m_iRowHeight;
                if (row >= 0 && row < m_vn_message->getMsgListCount())
                {
                    // The first tap on a row selects it, and a second tap on the selected row
                    // opens it.
                    if (row != m_iSelected)
                        m_iSelected = row;
                    else if (m_iState == SUB_RECEIVED)
                    {
                        const int type = m_vn_message->getMsgType(row);
                        // Types 1, 2 and 32 are read directly. Others first refresh the headers,
                        // and the read is sent from the header reply through m_bReadAfterRefresh.
                        if (type == 1 || type == 2 || type == 32)
                            m_vn_message->SendReadMessage(m_vn_message->getMsgID(row));
                        else
                        {
                            m_vn_message->SendGetMessageHeader(63, 0, 0, 0);
                            m_bReadAfterRefresh = true;
                        }
                        m_bSentView = false;
                        m_iPrevState = SUB_RECEIVED;
                        m_iState = SUB_WAITING;
                    }
                    else
                    {
                        m_vn_message->SendReadMySentMessage(m_vn_message->getMsgID(row));
                        m_bSentView = true;
                        m_iPrevState = SUB_SENT;
                        m_iState = SUB_WAITING;
                    }
                }
            }
            return true;
        }
        // Touches that are not drags go to the page's buttons, then to the base screen.
        if ((m_iState == SUB_RECEIVED ? m_pToolbar : m_pSentButtons)->HandleEvent(e)) return true;
        return OrvaneState::HandleEvent(e);
    case SUB_READ:
    case SUB_WRITE:
    {
        orvane::COrvaneFont* f = Font(6);
        // Line height and spacing fall back to 0 without font 6, which leaves the text
        // unscrollable.
        const int lh = f ? f->GetLineHeight() : 0, ls = f ? f->GetLineSpacing() : 0;
        // A press on the thumb of the read page's scroll bar, a 30-pixel box that follows
        // m_iThumbPos.
        if (m_iState == SUB_READ && e.kind == 1 && x >= 365 && x <= 394 && y >= m_iThumbPos + 103 &&
            y < m_iThumbPos + 133)
        {
            m_bDragThumb = true;
            return true;
        }
        if (e.kind == 1 && x >= 105 && x <= 370 && y >= 115 && y <= 279)
        {
            m_iTouchY = y;
            m_bDrag = true;
            // Whether a press began on the link is remembered, so the link only opens when press
            // and release both land on it.
            if (m_iState == SUB_READ) m_bLinkPress = IsTouchInLinkArea(x, y);
            return true;
        }
        if (m_iState == SUB_READ && e.kind == 3 && m_bDragThumb)
        {
            // The thumb maps its track onto the text height. With a line height of 20, a spacing
            // of 4 and 4 lines beyond the visible ones, the range is 76, so a thumb halfway down
            // the track scrolls by 38.
            const int offset = ((m_iLines - kVisibleLines) * lh - ls) * (y - 120) / kTrackLength;
            m_iScroll = offset;
            ChangeMsgBoxOffset(offset, m_iLines, kVisibleLines, f, kTrackLength);
            return true;
        }
        if (e.kind == 3 && m_bDrag)
        {
            m_iPrevScroll = m_iScroll;
            ChangeMsgBoxOffset(m_iScroll + m_iTouchY - y, m_iLines, kVisibleLines, f, kTrackLength);
            if (std::abs(m_iTouchY - y) > 2) m_bMoved = true;
            m_iTouchY = y;
            return true;
        }
        if (m_iState == SUB_READ && e.kind == 2 && m_bDragThumb)
        {
            m_bDragThumb = false;
            return true;
        }
        if (e.kind == 2 && m_bDrag)
        {
            m_bDrag = false;
            // On the read page a release never opens an editor; it only may open the link and ends
            // the gesture.
            if (m_iState == SUB_READ)
            {
                // Only the link of the message shown, and only as an http or https address.
                if (m_bLinkPress && IsTouchInLinkArea(x, y) && m_pLinkText) s_openLink(m_pLinkText);
                m_bLinkPress = false;
                m_bMoved = false;
                return true;
            }
            if (m_bMoved)
            {
                m_bMoved = false;
                return true;
            }
            // A tap inside the body area while composing opens the body editor.
            if (x >= 80 && x <= 399 && y >= 100 && y <= 259) OpenBodyEntry();
            return true;
        }
        // A tap on the recipient field opens an editor that writes straight into m_szRecipient, at
        // most kRecipientSize - 1 characters.
        if (m_iState == SUB_WRITE && e.kind == 2 && x >= 107 && x <= 376 && y >= 65 && y <= 89)
        {
            OrvaneState* edit = new OrvaneStateEdit(m_pHandler, orvane::GetString(150), m_szRecipient, false,
                                                    kRecipientSize - 1, false);
            if (!m_pHandler->PushOrvaneState(edit)) delete edit;
            return true;
        }
        // The read page offers the event to its buttons first, then to the base screen.
        if (m_iState == SUB_READ) return m_pReadButtons->HandleEvent(e) || OrvaneState::HandleEvent(e);
        {
            // While composing, the write buttons and the base screen both see every event.
            const bool taken = m_pWriteButtons->HandleEvent(e);
            return OrvaneState::HandleEvent(e) || taken;
        }
    }
    case SUB_WAITING:
        // Input is swallowed while a request is pending.
        return true;
    case SUB_BOX:
        // A question box passes everything to Yes and No. A notice closes on any release and
        // returns to m_iPrevState, closing the whole screen after the sent notice of a
        // one-recipient screen.
        if (m_bConfirm) return m_pConfirmMenu->HandleEvent(e);
        if (e.kind == 2)
        {
            m_iState = m_iPrevState;
            if (m_pWriteTo && m_bSentNotice)
            {
                m_bSentNotice = false;
                m_pHandler->PopOrvaneState(true);
            }
            return true;
        }
        return OrvaneState::HandleEvent(e);
    default:
        return false;
    }
}

void OrvaneStateMessage::ChangeOffset(int offset)
{
    // The read and compose pages scroll by text lines; the lists scroll by rows.
    if (m_iState == SUB_READ || m_iState == SUB_WRITE)
    {
        ChangeMsgBoxOffset(offset, m_iLines, kVisibleLines, Font(6), kTrackLength);
        return;
    }
    const int count = m_vn_message ? m_vn_message->getMsgListCount() : 0;
    m_iScroll = offset;
    // Four 46-pixel rows fit the list. With 6 messages the scroll is clamped to 0..92, and under 4
    // messages it stays 0.
    if (offset < 0 || count < 4)
        m_iScroll = 0;
    else if (offset > (count - 4) * 46)
        m_iScroll = (count - 4) * 46;
}

void OrvaneStateMessage::ChangeMsgBoxOffset(int offset, int lines, int visibleLines,
                                            orvane::COrvaneFont* font, int trackLength)
{
    const int lh = font ? font->GetLineHeight() : 0, ls = font ? font->GetLineSpacing() : 0;
    // The largest scroll is the height of the lines beyond the visible ones, less one line
    // spacing. The thumb position is the same fraction of the track.
    const int max = lh * (lines - visibleLines) - ls;
    if (lines > visibleLines && max > 0)
    {
        m_iScroll = std::max(0, std::min(offset, max));
        m_iThumbPos = trackLength * m_iScroll / max;
    }
    else
        m_iScroll = m_iThumbPos = 0;
    // The link's on-screen corners are recomputed at each scroll with the body's drawing origin
    // and width, so link touches and the underline follow the text.
    if (m_iState == SUB_READ && m_iLinkStart >= 0 && font)
        font->InitLinkPosition(m_vn_message->getMsgBody(), 105, 115 - m_iScroll, 265, m_iLinkStart,
                               m_iLinkEnd, m_linkPos);
}

bool OrvaneStateMessage::IsTouchInLinkArea(int x, int y)
{
    // m_linkPos holds the start x and y and end x and y of the link's text.
    if (m_iLinkStart == -1) return false;
    orvane::COrvaneFont* f3 = Font(3);
    const int lh3 = f3 ? f3->GetLineHeight() : 0;
    if (lh3 <= 0) return false;
    const int sx = m_linkPos[0], sy = m_linkPos[1], ex = m_linkPos[2], ey = m_linkPos[3];
    const int rows = (ey - sy) / lh3;
    // A link on one row is hit inside its own box. One on several rows is hit from its start to
    // the right edge on the first row, across the full width on middle rows, and from the left
    // edge to its end on the last row.
    if (rows == 0) return sx < x && x < ex && sy < y && y < sy + lh3;
    return (sx < x && x <= 369 && sy < y && y < sy + lh3) ||
           (x >= 106 && x <= 369 && sy + lh3 < y && y < ey) || (105 < x && x < ex && ey < y && y < ey + lh3);
}

void OrvaneStateMessage::UpdateAnimation()
{
    // While dragging, the speed is the scroll change since the last frame. After release that
    // speed keeps scrolling the page.
    if (m_bDrag)
    {
        m_iSpeed = m_iScroll - m_iPrevScroll;
        m_iPrevScroll = m_iScroll;
    }
    else if (m_iSpeed != 0)
    {
        ChangeOffset(m_iScroll + m_iSpeed);
        // The speed drops by 5 each frame while above 5, then by 1 down to 1, and stops once the
        // scroll sits on a 46-pixel row edge. A fling of 12 moves 12, 7, 2, then 1 per frame until
        // a row lines up, and both clamp ends of the list are row edges.
        if (std::abs(m_iSpeed) <= 5)
        {
            if (m_iScroll % 46 == 0)
                m_iSpeed = 0;
            else if (std::abs(m_iSpeed) > 1)
                m_iSpeed += m_iSpeed > 0 ? -1 : 1;
        }
        else
            m_iSpeed += m_iSpeed > 0 ? -5 : 5;
    }
    // All five button groups are updated each frame, whichever page is shown.
    m_pToolbar->Update();
    m_pReadButtons->Update();
    m_pWriteButtons->Update();
    m_pConfirmMenu->Update();
    m_pSentButtons->Update();
    OrvaneState::UpdateAnimation();
}

// ---- drawing ----

void OrvaneStateMessage::PaintHeader(int title)
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0))
    {
        PaintBackdrop(g, sheet);
        sheet->PaintFrame(g, 127, 0, 0, 0);
    }
    if (orvane::COrvaneFont* f = Font(2)) f->DrawString(g, orvane::GetString(title), 65, 28, 20);
}

void OrvaneStateMessage::PaintList(bool sent)
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    if (!g || !sheet) return;
    PaintHeader(39);
    const int count = m_vn_message->getMsgListCount();
    // Sent rows sit 8 pixels lower than inbox rows.
    const int rowShift = sent ? 8 : 0;
    g->SetClip(0, m_iTop, 480, m_iListHeight);
    int y = -m_iScroll;
    // Rows are 46 pixels apart, drawing stops below the clip area, and rows entirely above it are
    // skipped but still advance y.
    for (int i = 0; i < count && y < m_iListHeight; ++i)
    {
        if (y + 46 >= 0)
        {
            if (i == m_iSelected) sheet->PaintFrame(g, 271, 0, y + 50 + rowShift, 0);
            // Sent rows always use the bold fonts of unread messages. Inbox rows switch to the
            // plain fonts and the opened icon once read.
            const bool unread = sent || m_vn_message->getMsgReadState(i) == 0;
            orvane::COrvaneFont* fs = Font(unread ? 4 : 7);
            orvane::COrvaneFont* ft = Font(unread ? 6 : 8);
            orvane::COrvaneFont* fd = Font(unread ? 3 : 9);
            if (!sent)
            {
                if (unread)
                    sheet->PaintFrame(g, 151, 20, y + 62, 0);
                else
                {
                    if (fd) fd->SetFontColor(0x4F662600);
                    sheet->PaintFrame(g, 150, 20, y + 57, 0);
                }
            }
            const int ty = y + 74 + rowShift;
            if (fs) fs->DrawString(g, m_vn_message->getMsgSender(i), 65, ty, 6, 90);
            if (ft)
            {
                const char* title = m_vn_message->getMsgTitle(i);
                const int lines = ft->InitPage(title, 200);
                // A row shows one line of its title: a longer one shows its first line and "...", read or
                // not. Two lines of the large font would be cut by the row's separator, and a title is the
                // start of its message's body, cut wherever 31 bytes end, so a second line of it read as the
                // whole title broken off mid-word.
                if (lines >= 2)
                {
                    // The first line and "...".
                    const int end = std::max(0, ft->GetLineEnd(0));
                    // GetLineEnd(0) is the byte where the first line ends. It is kept within the
                    // title's length, so a bad value can't read past the string.
                    std::string first(title, std::min<size_t>(static_cast<size_t>(end), std::strlen(title)));
                    first += "...";
                    ft->DrawString(g, first.c_str(), 165, ty, 6);
                }
                else
                    ft->DrawPage(g, title, 165, ty, 6, 2);
            }
            char date[32] = {};
            // The date uses the device language.
            GetDateTimeStrByLang(m_vn_message->getMsgCreatedTime(i), date, sizeof date, -1);
            if (fd)
            {
                fd->InitPage(date, 90);
                fd->DrawPage(g, date, 420, ty, 3, 0);
            }
        }
        y += 46;
        // A separator is drawn under every row, including skipped ones.
        sheet->PaintFrame(g, 94, 0, y + (sent ? 55 : 47), 0);
    }
    g->ResetClip();
    // The up and down scroll hints show only while there is more list in that direction.
    if (m_iScroll > 0) sheet->PaintFrame(g, 152, 0, -3, 0);
    if (m_iScroll < (count - 4) * 46) sheet->PaintFrame(g, 154, 0, 0, 0);
    (sent ? m_pSentButtons : m_pToolbar)->Repaint(m_pHandler);
}

void OrvaneStateMessage::PaintMessageBox()
{
    PaintList(false);
}

void OrvaneStateMessage::PaintMessageSendBox()
{
    PaintList(true);
}

void OrvaneStateMessage::PaintHScoreBar()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    if (!g || !sheet) return;
    g->SetClip(105, 120, 280, 154);
    sheet->PaintFrame(g, 182, 376, 110, 0);
    g->ResetClip();
    // The thumb moves down its track by m_iThumbPos, which ChangeMsgBoxOffset keeps in step with
    // the scroll.
    sheet->PaintFrame(g, 98, 370, 110 + m_iThumbPos, 0);
}

void OrvaneStateMessage::PaintMessageRead()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    orvane::COrvaneFont* f6 = Font(6);
    orvane::COrvaneFont* f8 = Font(8);
    if (!g || !sheet || !f6) return;
    PaintHeader(26);
    const int msg = m_vn_message->getCurrentMsgPosition();
    sheet->PaintFrame(g, 94, 0, 90, 0);
    f6->DrawString(g, orvane::GetString(m_bSentView ? 41 : 40), 98, 70, 10);
    f6->DrawString(g, m_vn_message->getMsgSender(msg), 105, 70, 6);
    sheet->PaintFrame(g, 131, 0, 0, 0);
    const char* body = m_vn_message->getMsgBody();
    // User messages in the inbox get the user's notice text below the body, so they add 3 spacing
    // lines plus the notice's lines to the line count that scrolling uses.
    const bool user = m_vn_message->getMsgType(msg) == 2 && !m_bSentView;
    const char* notice = m_vn_user->getNotice();
    int noticeLines = 0;
    if (user && notice && f8) noticeLines = f8->InitPage(notice, 265);
    const int bodyLines = f6->InitPage(body, 265);
    m_iLines = bodyLines + (user ? 3 + noticeLines : 0);
    g->SetClip(105, 115, 280, 159);
    const int lh = f6->GetLineHeight(), ls = f6->GetLineSpacing();
    // The link is underlined from the positions that ChangeMsgBoxOffset computed: its own span on
    // one row, or the start row, the full middle rows and the end row.
    if (m_iLinkStart != -1)
    {
        const int sx = m_linkPos[0], sy = m_linkPos[1], ex = m_linkPos[2], ey = m_linkPos[3];
        const int rows = lh > 0 ? (ey - sy) / lh : 0;
        g->m_color = 0xFF000000;
        if (rows == 0)
            g->DrawLine(sx, sy + lh - ls, ex, ey + lh - ls);
        else
        {
            g->DrawLine(sx, sy + lh - ls, 370, sy + lh - ls);
            for (int k = 1; k < rows; ++k)
                g->DrawLine(105, sy - ls + (k + 1) * lh, 370, sy - ls + (k + 1) * lh);
            g->DrawLine(105, ey + lh - ls, ex, ey + lh - ls);
        }
    }
    // Text shorter than 8 lines is drawn unscrolled.
    const int y = m_iLines < 8 ? 115 : 115 - m_iScroll;
    f6->InitPage(body, 265);
    f6->DrawPage(g, body, 105, y, 20, 0);
    if (user && notice && f8)
    {
        f8->InitPage(notice, 265);
        // The notice starts three lines below the body's last line.
        f8->DrawPage(g, notice, 105, y + (bodyLines + 3) * lh, 20, 0);
    }
    if (m_iLines >= 8) PaintHScoreBar();
    g->ResetClip();
    m_pReadButtons->Repaint(m_pHandler);
}

void OrvaneStateMessage::PaintMessageWrite()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    orvane::COrvaneASprite* sheet = m_pHandler->GetASprite(0);
    orvane::COrvaneFont* f6 = Font(6);
    if (!g || !sheet || !f6) return;
    PaintHeader(23);
    sheet->PaintFrame(g, 94, 0, 100, 0);
    f6->DrawString(g, orvane::GetString(41), 98, 80, 10);
    sheet->PaintFrame(g, 130, 0, 0, 0);
    f6->DrawString(g, m_szRecipient, 105, 80, 6, 205);
    sheet->PaintFrame(g, 131, 0, 0, 0);
    // A cursor bar is appended for 15 frames and left off for the next 15, so it blinks. The
    // padded copy goes into m_szWork, which leaves the body untouched.
    std::snprintf(m_szWork, sizeof m_szWork, "%s%s", m_szBody, (m_frameCount / 15) % 2 == 0 ? "|" : "");
    m_iLines = f6->InitPage(m_szWork, 265);
    g->SetClip(105, 115, 280, 159);
    f6->DrawPage(g, m_szWork, 105, m_iLines < 8 ? 115 : 115 - m_iScroll, 20, 0);
    if (m_iLines >= 8) PaintHScoreBar();
    g->ResetClip();
    m_pWriteButtons->Repaint(m_pHandler);
}

void OrvaneStateMessage::PaintPage(int page)
{
    switch (page)
    {
    case SUB_RECEIVED:
        PaintMessageBox();
        break;
    case SUB_READ:
        PaintMessageRead();
        break;
    case SUB_WRITE:
        PaintMessageWrite();
        break;
    case SUB_SENT:
        PaintMessageSendBox();
        break;
    default:
        break;
    }
}

void OrvaneStateMessage::Paint()
{
    m_pHandler->ClearScreen();
    // While waiting or showing a box, the page underneath is the one stored in m_iPrevState. The
    // loader or box is then drawn on top of it.
    if (m_iState == SUB_WAITING || m_iState == SUB_BOX)
        PaintPage(m_iPrevState);
    else
        PaintPage(m_iState);
    OrvaneState::Paint();
    if (m_iState == SUB_WAITING) PaintLoading();
    if (m_iState == SUB_BOX)
    {
        m_pMessageBox->Repaint(m_pHandler);
        if (m_bConfirm) m_pConfirmMenu->Repaint(m_pHandler);
    }
}
