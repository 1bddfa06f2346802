/*
 * Runs the overlay's sign-in screen: a login page, a registration page, a password-retrieval page
 * and a terms page, plus a waiting state and a message state that paint over whichever page
 * m_lastSubState names. SetSubState is the one page switch with side effects: it builds a page's
 * menu on first use, clears typed fields and measures the terms text. A few paths assign
 * m_subState directly to skip those effects. Text fields are filled by pushing an OrvaneStateEdit
 * that writes into this object's own buffers. After a login succeeds, most cases in
 * OnRequestSuccess send one further request, ending in the chat login and then the hub screen in
 * OnChatConnected. m_requestTime is both the time-out clock and the mark that a request is still
 * wanted.
 */
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "NEW_STYLE_Game/OrvaneStateTrophy.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexLogin.h"
#include "Online/TolvexMessage.h"
#include "Online/TolvexUser.h"
#include "Online/TolvexUserFriend.h"
#include "Online/ZP_API.h"
#include "System/OrvanePlatform.h"
#include "System/StringManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Indexed by the language number 0 to 5 that Language() returns; entries 0 and 1 hold the same
// code.
const char* const LANG_FOR_SERVER[6] = {"EN", "EN", "DE", "FR", "IT", "ES"};

// Returns the first index whose code matches, so "EN" always gives 0 and never 1; a null or
// unknown code also gives 0.
int getLangIndexFromServer(const char* code)
{
    for (int i = 0; code && i < 6; ++i)
        if (!std::strcmp(LANG_FOR_SERVER[i], code)) return i;
    return 0;
}

namespace
{
constexpr int kFontField = 6;
constexpr int kFontSmall = 3;
constexpr int kTermsWidth = 415;
constexpr int kTermsHeight = 160;

// The host's language is clamped to 0..5, with 0 when there is no host or the value is out of
// range, so indexing LANG_FOR_SERVER stays within its six entries.
int Language()
{
    COrvane* host = g_pOrvaneInstance;
    int language = host ? host->GetLanguage() : 0;
    return language >= 0 && language < 6 ? language : 0;
}

const char* ServerLanguage()
{
    return LANG_FOR_SERVER[Language()];
}

// Picks a frame from groups of three per language entry: a map value of 2 with offset 211 gives
// frame 217. The accept button's offsets 209 to 211 all shift by the same amount.
int AcceptFrame(int offset)
{
    return 3 * LANG_PIC_MAP[Language()] + offset;
}

// Bounded copy that always terminates and cuts at size - 1; a null source writes an empty string.
void Copy(char* dst, size_t size, const char* src)
{
    std::snprintf(dst, size, "%s", src ? src : "");
}

// Fixed-size field buffers are cleared whole so that nothing typed stays behind in memory.
template <size_t N> void Wipe(char (&buffer)[N])
{
    std::memset(buffer, 0, N);
}

// Adds a text-entry field; when the menu gives back no item, null is returned and nothing is
// styled.
OrvaneMenuItem* AddField(OrvaneMenu* menu, orvane::TolvexObserver* observer, int id, orvane::_TouchRect rect,
                         int title)
{
    OrvaneMenuItem* item = menu->AddMenuItem(observer, id, orvane::GetString(title), rect);
    if (!item) return nullptr;
    item->SetFont(kFontField, 0);
    item->SetTitlePos(8, 5, 20, 0);
    return item;
}

// Adds a tick box whose unticked picture is frame 17 and whose selected picture, frame 18, sits 5
// pixels up and left of the touch area.
OrvaneMenuItem* AddBox(OrvaneMenu* menu, orvane::TolvexObserver* observer, int id, orvane::_TouchRect rect,
                       int title)
{
    OrvaneMenuItem* item = menu->AddMenuItem(observer, id, orvane::GetString(title), rect);
    if (!item) return nullptr;
    item->SetFont(kFontSmall, 0);
    item->SetTitlePos(30, 12, 6, 0);
    item->SetPic(0, 17, rect.x, rect.y);
    item->SetSelPic(0, 18, rect.x - 5, rect.y - 5);
    return item;
}

// Swaps the box picture between 16 (ticked) and 17 (unticked) at the item's own position; a
// missing item is passed over.
void SetBoxTicked(OrvaneMenuItem* item, bool ticked)
{
    if (item) item->SetPic(0, ticked ? 16 : 17, item->GetRect().x, item->GetRect().y);
}

// The '|'-separated field `index` (from 0) of a reply; empty when missing.
std::string ReplyField(const char* data, int length, int index)
{
    // Skips `index` bars from the start. In "a|bc|d" (length 6), index 1 starts at 2 and stops at
    // the bar at 4, giving "bc". Index 2 runs to the end and gives "d". Index 3 finds no third bar
    // and gives an empty string. A reply ending in '|' has an empty last field, because the search
    // from `length` covers zero bytes.
    int at = 0, field = 0;
    while (at <= length && field < index)
    {
        const void* bar = std::memchr(data + at, '|', static_cast<size_t>(length - at));
        if (!bar) return std::string();
        at = static_cast<int>(static_cast<const char*>(bar) - data) + 1;
        ++field;
    }
    const void* end = std::memchr(data + at, '|', static_cast<size_t>(length - at));
    int stop = end ? static_cast<int>(static_cast<const char*>(end) - data) : length;
    return std::string(data + at, static_cast<size_t>(stop - at));
}

// One '*' per byte of s; s must not be null.
std::string Stars(const char* s)
{
    return std::string(std::strlen(s), '*');
}

// Draws a frame of sprite sheet 0; without a sheet or graphics nothing is drawn.
void PaintMenuFrame(OrvaneStateHandler* handler, int frame, int x, int y)
{
    orvane::COrvaneASprite* sheet = handler->GetASprite(0);
    if (sheet && handler->GetGraphics()) sheet->PaintFrame(handler->GetGraphics(), frame, x, y, 0);
}

// Frame 0 is a white block over the whole screen, tinted here to the pages' dark backdrop.
void PaintBackdrop(OrvaneStateHandler* handler)
{
    orvane::COrvaneGraphics* g = handler->GetGraphics();
    if (!g) return;
    g->m_bUseColor = true;
    g->m_color = 0xff2a3550;
    PaintMenuFrame(handler, 0, 0, 0);
    // Tinting is switched off again so that frames drawn after the backdrop keep their own
    // colours.
    g->m_bUseColor = false;
}

// Draws with font 3; a missing font, missing graphics or an empty text draws nothing.
void DrawFieldText(OrvaneStateHandler* handler, const char* text, int x, int y, int anchor, int width)
{
    orvane::COrvaneFont* font = handler->GetFont(kFontSmall);
    orvane::COrvaneGraphics* g = handler->GetGraphics();
    if (!font || !g || !text || !*text) return;
    font->DrawString(g, text, x, y, anchor, width);
}
} // namespace

OrvaneStateLogin::OrvaneStateLogin(OrvaneStateHandler* handler) : OrvaneState(handler, false)
{
    EnableGo(false);
    // When the page really changes, SetSubState wipes the name and password, so it has to run
    // before ReadUserInfo fills them from storage.
    SetSubState(SUB_LOGIN);
    // The message box must exist before any failure can be shown, and a failure can arrive from
    // inside the auto-login send below.
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
    m_loginTime = 0;
    COrvane::ReadUserInfo(m_userName, kNameSize, m_password, kNameSize, &m_loginTime);
    // A stored password means the player chose to be remembered, so the box starts ticked.
    SetRememberMe(m_password[0] != 0);
    // -1 marks that no request is pending: no time-out runs, and most replies are ignored.
    m_requestTime = -1;
    // Auto-login needs both the remembered choice and a stored name. Otherwise the stored password
    // is wiped at once, so the password field starts empty.
    if (m_bAutoLogin && m_userName[0])
    {
        StartWaiting(0);
        SendLoginRequest();
    }
    else
        Wipe(m_password);
    // The box keeps the stored choice: a password is remembered only where the player asked for it.
    m_pConfirmMenu = COrvaneMessageBox::GenerateConfirmMenu(this);
    BuildProtocolMenu();
}

// Secrets are wiped before the menus and the terms text are freed.
OrvaneStateLogin::~OrvaneStateLogin()
{
    ClearSecrets();
    delete[] m_pProtocolText;
    delete m_pLoginMenu;
    delete m_pRegisterMenu;
    delete m_pForgetMenu;
    delete m_pConfirmMenu;
    delete m_pProtocolMenu;
}

void OrvaneStateLogin::ClearSecrets()
{
    Wipe(m_password);
    Wipe(m_confirmPassword);
}

int OrvaneStateLogin::GetPasswordLength() const
{
    return static_cast<int>(std::strlen(m_password));
}

// Only the four input pages have a menu; the waiting and message states and any other value give
// null, which callers check.
OrvaneMenu* OrvaneStateLogin::GetPageMenu(int page)
{
    switch (page)
    {
    case SUB_LOGIN:
        return m_pLoginMenu;
    case SUB_REGISTER:
        return m_pRegisterMenu;
    case SUB_FORGET:
        return m_pForgetMenu;
    case SUB_PROTOCOL:
        return m_pProtocolMenu;
    default:
        return nullptr;
    }
}

// The item ids are the cases OnMenuItemClicked switches on. 259 and 260 open the name and password
// entries, 261 toggles remembering, 256 logs in, 258 starts registration and 257 opens the
// retrieval page.
void OrvaneStateLogin::BuildLoginMenu()
{
    m_pLoginMenu = new OrvaneMenu(0, 0);
    AddField(m_pLoginMenu, this, 259, {58, 92, 366, 53}, 4);
    AddField(m_pLoginMenu, this, 260, {58, 149, 366, 53}, 5);
    AddBox(m_pLoginMenu, this, 261, {58, 210, 210, 25}, 46);
    OrvaneMenuItem* login = m_pLoginMenu->AddMenuItem(this, 256, orvane::GetString(6), {174, 250, 163, 63});
    login->SetFont(5, 0);
    login->SetTitlePos(100, 31, 3, 100);
    login->SetPic(0, 25, 174, 250);
    login->SetSelPic(0, 26, 174, 250);
    OrvaneMenuItem* reg = m_pLoginMenu->AddMenuItem(this, 258, orvane::GetString(15), {341, 249, 62, 65});
    reg->SetFont(kFontSmall, 0);
    reg->SetTitlePos(31, -3, 33, 0);
    // Drawn over its own touch area: further left it would cover the log-in button.
    reg->SetPic(0, 27, 341, 249);
    reg->SetSelPic(0, 28, 341, 249);
    OrvaneMenuItem* forgot = m_pLoginMenu->AddMenuItem(this, 257, orvane::GetString(7), {406, 249, 62, 65});
    forgot->SetFont(kFontSmall, 0);
    forgot->SetTitlePos(31, -3, 33, 68);
    forgot->SetPic(0, 29, 406, 249);
    forgot->SetSelPic(0, 30, 406, 249);
    // The menu can be built after m_bAutoLogin was set, so the box is ticked from the flag here.
    SetBoxTicked(m_pLoginMenu->GetItemById(261), m_bAutoLogin);
}

void OrvaneStateLogin::BuildRegisterMenu()
{
    m_pRegisterMenu = new OrvaneMenu(0, 0);
    // 512 sends the registration; 513 to 516 open the entries for name, email, password and
    // confirmation; 517 is the email box.
    OrvaneMenuItem* send = m_pRegisterMenu->AddMenuItem(this, 512, orvane::GetString(15), {406, 249, 62, 65});
    send->SetFont(kFontSmall, 0);
    send->SetTitlePos(31, -3, 33, 0);
    send->SetPic(0, 27, 406, 249);
    send->SetSelPic(0, 28, 406, 249);
    AddField(m_pRegisterMenu, this, 513, {36, 98, 200, 48}, 10);
    AddField(m_pRegisterMenu, this, 514, {243, 98, 200, 48}, 11);
    AddField(m_pRegisterMenu, this, 515, {35, 155, 200, 48}, 12);
    AddField(m_pRegisterMenu, this, 516, {243, 155, 200, 48}, 13);
    AddBox(m_pRegisterMenu, this, 517, {35, 207, 300, 25}, 14);
}

void OrvaneStateLogin::BuildForgetMenu()
{
    m_pForgetMenu = new OrvaneMenu(0, 0);
    AddField(m_pForgetMenu, this, 768, {55, 120, 366, 53}, 4);
}

void OrvaneStateLogin::BuildProtocolMenu()
{
    m_pProtocolMenu = new OrvaneMenu(0, 0);
    AddBox(m_pProtocolMenu, this, 518, {90, 240, 370, 25}, 203);
    // Accept starts disabled and only SetAgree(true) enables it, so the terms cannot be accepted
    // while unticked.
    OrvaneMenuItem* accept = m_pProtocolMenu->AddMenuItem(this, 519, nullptr, {355, 276, 113, 28});
    accept->SetPic(0, AcceptFrame(211), 355, 276);
    accept->SetSelPic(0, AcceptFrame(210), 355, 276);
    accept->SetEnable(false);
}

// Keeps the flag and the box picture in step; before the login menu exists, only the flag is set.
void OrvaneStateLogin::SetRememberMe(bool remember)
{
    m_bAutoLogin = remember;
    if (m_pLoginMenu) SetBoxTicked(m_pLoginMenu->GetItemById(261), remember);
}

void OrvaneStateLogin::SetEmailFlag(bool flag)
{
    // Returns when nothing changes, so the box picture is redrawn only on a real change.
    if (flag == m_bEmailFlag) return;
    m_bEmailFlag = flag;
    if (m_pRegisterMenu) SetBoxTicked(m_pRegisterMenu->GetItemById(517), flag);
}

// Assumes the terms menu exists, which the constructor ensures. The accept button's picture and
// its enabled state follow the tick together.
void OrvaneStateLogin::SetAgree(bool agree)
{
    m_bAgree = agree;
    SetBoxTicked(m_pProtocolMenu->GetItemById(518), agree);
    OrvaneMenuItem* accept = m_pProtocolMenu->GetItemById(519);
    accept->SetPic(0, AcceptFrame(agree ? 209 : 211), 355, 276);
    accept->SetEnable(agree);
}

// Every side effect of a page change lives here; callers that assign m_subState directly skip all
// of them and set m_lastSubState by hand.
void OrvaneStateLogin::SetSubState(int page)
{
    if (page == m_subState) return;
    const int old = m_subState;
    // `before` keeps the page that `old` itself would return to, so a message that follows a wait
    // can return past the wait.
    const int before = m_lastSubState;
    m_lastSubState = old;
    m_subState = page;
    EnableGo(false);
    switch (page)
    {
    case SUB_LOGIN:
        // Coming back from a message keeps what was typed, so a refused login can be corrected;
        // any other arrival clears the fields.
        if (old != SUB_MESSAGE)
        {
            if (!m_pLoginMenu) BuildLoginMenu();
            Wipe(m_userName);
            Wipe(m_password);
        }
        break;
    case SUB_REGISTER:
        // A failed or still-running registration keeps its fields; only a fresh arrival clears
        // them and the email box.
        if (old != SUB_MESSAGE && old != SUB_WAITING)
        {
            if (!m_pRegisterMenu) BuildRegisterMenu();
            Wipe(m_userName);
            Wipe(m_password);
            Wipe(m_confirmPassword);
            Wipe(m_email);
            SetEmailFlag(false);
        }
        break;
    case SUB_FORGET:
    {
        // The retrieval page uses the shared go button, restyled and retitled here; every other
        // page leaves it disabled by the EnableGo(false) above.
        EnableGo(true);
        if (OrvaneMenuItem* go = m_pMenu->GetItem(1))
        {
            go->SetPic(0, 84, go->GetRect().x, go->GetRect().y);
            go->SetSelPic(0, 85, go->GetRect().x, go->GetRect().y);
            go->SetTitle(orvane::GetString(42));
        }
        if (!m_pForgetMenu) BuildForgetMenu();
        Wipe(m_userName);
        break;
    }
    case SUB_PROTOCOL:
    {
        SetAgree(false);
        orvane::COrvaneFont* font = m_pHandler->GetFont(kFontField);
        int lines = font && m_pProtocolText ? font->InitPage(m_pProtocolText, kTermsWidth) : 0;
        int lineHeight = font ? font->GetLineHeight() : 0;
        // The text's height is lines times line height. For 20 lines of 16 pixels that is 320, so
        // the thumb is 25600 / 320 = 80 pixels long. A text 100 pixels high would give 256, which
        // is cut to the 160-pixel window.
        m_textHeight = lines * lineHeight;
        // An empty terms text or a font without glyphs has no height: the thumb then fills the bar
        // instead of dividing by zero.
        m_barLength = m_textHeight > 0 ? 25600 / m_textHeight : kTermsHeight;
        if (m_barLength > kTermsHeight) m_barLength = kTermsHeight;
        // Each visit starts at the top, with no drag or momentum left over from the last one.
        m_scrollY = m_lastScrollY = m_scrollSpeed = m_barPos = 0;
        m_bDragBar = m_bDragText = false;
        break;
    }
    case SUB_MESSAGE:
        m_pMessageBox->SetTitle(orvane::GetString(22));
        m_pMessageBox->SetText(GetErrorString(m_errorCode));
        m_pMessageBox->SetButtonType(0);
        // Trace: login, then a wait (last = login), then a message. Here old is the wait and
        // before is login, so last becomes login again. The message then paints over, and returns
        // to, the login page.
        if (old == SUB_WAITING) m_lastSubState = before;
        break;
    default:
        break;
    }
}

// The push token and UDID are sent as null when there is no host; the language is the server code
// for the clamped language.
void OrvaneStateLogin::SendLoginRequest()
{
    COrvane* host = g_pOrvaneInstance;
    m_vn_login->SendLogin(m_userName, m_password, m_loginTime, 1, false,
                          host ? host->GetPushToken() : nullptr, ServerLanguage(),
                          host ? host->GetUDID() : nullptr);
}

// Called before the request is sent: a request refused on the spot (no service address, a component still
// busy) reports its failure from inside the send, and that failure must find the waiting page to replace
// with its message, not be covered by a waiting page afterwards.
void OrvaneStateLogin::StartWaiting(int returnPage)
{
    m_requestTime = orvane::ZP_API_GET_TIME();
    SetSubState(SUB_WAITING);
    // A non-zero returnPage replaces the page SetSubState recorded. That page is painted under the
    // loader and becomes the message's return page after a failure.
    if (returnPage) m_lastSubState = returnPage;
}

void OrvaneStateLogin::ShowError(int code)
{
    // The code is stored before the switch because SetSubState's message case reads it for the box
    // text.
    m_errorCode = code;
    SetSubState(SUB_MESSAGE);
}

// The edit screen writes straight into `buffer`, up to `limit` characters. If the handler refuses
// the push, the screen is deleted here.
void OrvaneStateLogin::PushEntry(int titleId, char* buffer, bool password, int limit)
{
    OrvaneState* entry =
        new OrvaneStateEdit(m_pHandler, orvane::GetString(titleId), buffer, password, limit, false);
    if (!m_pHandler->PushOrvaneState(entry)) delete entry;
}

void OrvaneStateLogin::OnMenuItemClicked(int id)
{
    switch (id)
    {
    // Item 0 is handled per page: it goes back to login from registration or retrieval, and on the
    // login page it falls through to the base handler.
    case 0:
        if (m_subState == SUB_REGISTER || m_subState == SUB_FORGET)
            SetSubState(SUB_LOGIN);
        else if (m_subState == SUB_PROTOCOL)
        {
            // From the terms page the page is set by hand without SetSubState, so the login fields
            // are not wiped. The pending terms change is dropped.
            m_bProtocolChanged = false;
            m_subState = SUB_LOGIN;
        }
        else if (m_subState == SUB_LOGIN)
        {
            PaintLoading();
            OrvaneState::OnMenuItemClicked(0);
        }
        break;
    case 1:
        // Item 1 is the go button, which only the retrieval page enables.
        if (m_subState != SUB_FORGET) break;
        if (!m_userName[0])
        {
            ShowError(46);
            break;
        }
        StartWaiting(0);
        m_vn_user->sendRetrievalPassword(m_userName);
        break;
    case 256:
        if (!m_userName[0])
            ShowError(46);
        else if (!m_password[0])
            ShowError(47);
        else
        {
            StartWaiting(0);
            SendLoginRequest();
        }
        break;
    case 257:
        SetSubState(SUB_FORGET);
        break;
    case 258:
        // The wait is set by hand, with the login page painted beneath the loader, and the terms
        // request goes out.
        m_requestTime = orvane::ZP_API_GET_TIME();
        m_subState = SUB_WAITING;
        m_lastSubState = SUB_LOGIN;
        m_vn_user->sendGetGeneralCondition(ServerLanguage());
        break;
    case 259:
    case 768:
        // Each limit is one less than its buffer, which leaves room for the terminator.
        PushEntry(4, m_userName, false, kNameSize - 1);
        break;
    case 260:
        PushEntry(5, m_password, true, kNameSize - 1);
        break;
    case 513:
        PushEntry(10, m_userName, false, kNameSize - 1);
        break;
    case 514:
        PushEntry(11, m_email, false, kEmailSize - 1);
        break;
    case 515:
        PushEntry(12, m_password, true, kNameSize - 1);
        break;
    case 516:
        PushEntry(13, m_confirmPassword, true, kNameSize - 1);
        break;
    case 261:
        SetRememberMe(!m_bAutoLogin);
        break;
    case 512:
        // The checks run in this order and only the first failure is shown: name, allowed
        // characters, empty passwords, matching passwords, empty email, email form.
        if (!m_userName[0])
            ShowError(46);
        else if (!CheckInput(m_userName) || !CheckInput(m_password) || !CheckInput(m_confirmPassword))
            ShowError(1003);
        else if (!m_password[0] || !m_confirmPassword[0])
            ShowError(1004);
        else if (std::strcmp(m_password, m_confirmPassword) != 0)
            ShowError(1000);
        else if (!m_email[0])
            ShowError(54);
        else if (!CheckEmail(m_email))
            ShowError(55);
        else
        {
            COrvane* host = g_pOrvaneInstance;
            // Holds two letters and a terminator; a longer country code is cut by Copy, and an
            // empty one is sent as "US".
            char country[3];
            Copy(country, sizeof(country), orvane::ovn_country[0] ? orvane::ovn_country : "US");
            // Naming the registration page as the return page means a failure shows its message
            // over the filled-in form.
            StartWaiting(SUB_REGISTER);
            m_vn_user->sendRegister(m_userName, m_password, m_email, country, m_bEmailFlag,
                                    host ? host->GetPushToken() : nullptr, ServerLanguage(),
                                    host ? host->GetUDID() : nullptr);
        }
        break;
    case 517:
        // The email box can only be ticked while an email is typed; UpdateAnimation also clears it
        // when the email is emptied.
        SetEmailFlag(m_email[0] ? !m_bEmailFlag : false);
        break;
    case 518:
        SetAgree(!m_bAgree);
        break;
    case 519:
        if (!m_bAgree) break;
        // A pending terms change means this accept belongs to a login: the accepted time is saved
        // for the user and the login carries on. Otherwise the accept leads to registration.
        if (m_bProtocolChanged)
        {
            m_bProtocolChanged = false;
            m_requestTime = orvane::ZP_API_GET_TIME();
            m_lastSubState = SUB_LOGIN;
            m_subState = SUB_WAITING;
            SaveProtocolTime();
            m_vn_user->sendGetAttention();
        }
        else
            SetSubState(SUB_REGISTER);
        break;
    case COrvaneMessageBox::kConfirmYes:
        // Yes only counts while the post-registration question is open. The wait is set by hand so
        // m_lastSubState keeps the registration page, which OnChatConnected reads in order to show
        // the profile too.
        if (!m_bAskLogin) break;
        m_bAskLogin = false;
        m_requestTime = orvane::ZP_API_GET_TIME();
        m_subState = SUB_WAITING;
        SendLoginRequest();
        break;
    case COrvaneMessageBox::kConfirmNo:
        // No goes back to the login page; because it comes from a message, SetSubState keeps the
        // typed fields.
        SetSubState(SUB_LOGIN);
        m_bAskLogin = false;
        break;
    default:
        break;
    }
}

void OrvaneStateLogin::SaveProtocolTime()
{
    // Nothing is saved when no terms time is known; snprintf cuts the file name to 63 bytes.
    if (!m_pProtocolTime[0]) return;
    char name[64];
    std::snprintf(name, sizeof(name), "gcTime_%s", m_userName);
    // The name comes from the player; one that could not be a plain file name is not used for one.
    if (!IsSafeLocalName(name)) return;
    SaveFileToLocal(name, m_pProtocolTime, static_cast<int>(std::strlen(m_pProtocolTime)));
}

bool OrvaneStateLogin::ProtocolChangedForUser() const
{
    char name[64];
    std::snprintf(name, sizeof(name), "gcTime_%s", m_userName);
    char* data = nullptr;
    int length = 0;
    std::string stored;
    // A missing or unreadable file, or an unusable name, leaves `stored` empty, which counts as a
    // change whenever a time was received.
    if (IsSafeLocalName(name) && LoadFileFromLocal(name, data, length)) stored.assign(data, length);
    delete[] data;
    return stored != m_pProtocolTime;
}

int OrvaneStateLogin::ScrollLimit() const
{
    // How far the text can scroll: 320 pixels of text in the 160-pixel window gives 160, and text
    // that fits gives 0.
    return m_textHeight > kTermsHeight ? m_textHeight - kTermsHeight : 0;
}

void OrvaneStateLogin::HandleProtocolScroll(const orvane::_event& event)
{
    const int x = event.x, y = event.y;
    // The text window's touch area; the thumb's grab area lies to its right and moves down with
    // m_barPos.
    const bool inWindow = x >= 30 && x <= 444 && y >= 60 && y <= 219;
    // Event kind 1 starts a drag of the thumb or of the text, kind 3 moves it and kind 2 ends
    // both.
    if (event.kind == 1)
    {
        if (x >= 436 && x <= 465 && y >= m_barPos + 49 && y <= m_barPos + 78)
            m_bDragBar = true;
        else if (inWindow)
        {
            m_touchY = y;
            m_bDragText = true;
        }
    }
    else if (event.kind == 3)
    {
        if (m_bDragBar)
        {
            const int travel = kTermsHeight - m_barLength;
            // The touch's offset from the bar's top maps onto the scroll range. With a limit of
            // 160 and an 80-pixel thumb (travel 80), a touch at y 105 gives 40 * 160 / 80 = 80.
            m_scrollY = travel > 0 ? (y - 65) * ScrollLimit() / travel : 0;
            if (m_scrollY <= 0 || m_scrollY >= ScrollLimit()) m_scrollSpeed = 0;
            if (m_scrollY < 0) m_scrollY = 0;
            if (m_scrollY > ScrollLimit()) m_scrollY = ScrollLimit();
        }
        else if (m_bDragText)
        {
            // Leaving the window ends the text drag, so the text stops following a finger outside
            // it.
            if (!inWindow)
                m_bDragText = false;
            else
            {
                m_lastScrollY = m_scrollY;
                // Moving the finger up scrolls down by the same number of pixels. The previous
                // position is kept so that UpdateAnimation can work out the speed.
                m_scrollY += m_touchY - y;
                if (m_scrollY <= 0 || m_scrollY >= ScrollLimit()) m_scrollSpeed = 0;
                if (m_scrollY < 0) m_scrollY = 0;
                if (m_scrollY > ScrollLimit()) m_scrollY = ScrollLimit();
                m_touchY = y;
            }
        }
    }
    else if (event.kind == 2)
    {
        m_bDragText = false;
        m_bDragBar = false;
    }
}

bool OrvaneStateLogin::HandleEvent(orvane::_event event)
{
    // Each input page offers the event to its own menu first, then to the base state's handling.
    switch (m_subState)
    {
    case SUB_LOGIN:
    case SUB_REGISTER:
    case SUB_FORGET:
    {
        OrvaneMenu* page = GetPageMenu(m_subState);
        if (page && page->HandleEvent(event)) return true;
        return OrvaneState::HandleEvent(event);
    }
    case SUB_PROTOCOL:
        if (m_pProtocolMenu->HandleEvent(event)) return true;
        HandleProtocolScroll(event);
        return OrvaneState::HandleEvent(event);
    case SUB_MESSAGE:
        // While the post-registration question is open, only the yes/no menu sees events.
        if (m_bAskLogin) return m_pConfirmMenu->HandleEvent(event);
        // After a retrieval mail, the first kind-1 event leads to login. SetSubState keeps the
        // fields when leaving a message, so the name is wiped here by hand.
        if (m_bPasswordSent)
        {
            if (event.kind == 1)
            {
                m_bPasswordSent = false;
                SetSubState(SUB_LOGIN);
                Wipe(m_userName);
            }
            return true;
        }
        if (event.kind == 2)
        {
            // An error message closes on kind 2 and returns by hand to the page beneath it,
            // keeping what was typed. Events are always consumed in the message and waiting
            // states.
            m_subState = m_lastSubState;
            return true;
        }
        return true;
    default:
        return true;
    }
}

void OrvaneStateLogin::SwitchState()
{
    RegisterOnlineObject();
    SetRememberMe(m_bAutoLogin);
    // Returning from a text entry on the login page keeps nothing typed on disk until a login succeeds;
    // what was remembered before stays as it was.
    m_requestTime = -1;
}

void OrvaneStateLogin::UpdateAnimation()
{
    OrvaneState::UpdateAnimation();
    if (OrvaneMenu* page = GetPageMenu(m_subState)) page->Update();
    if (m_subState == SUB_MESSAGE && m_bAskLogin) m_pConfirmMenu->Update();
    if (m_subState == SUB_REGISTER && !m_email[0]) SetEmailFlag(false);
    // A request older than kRequestTimeoutMs is given up once. The time is cleared first so the
    // check cannot fire again, then the time-out is reported and the request cancelled.
    if (m_requestTime != -1 && orvane::ZP_API_GET_TIME() - m_requestTime > kRequestTimeoutMs)
    {
        m_requestTime = -1;
        if (m_vn_login)
        {
            OnRequestTimeout(0);
            CancelRequest();
            m_vn_login->Cancel();
        }
    }
    if (m_subState == SUB_PROTOCOL)
    {
        if (m_bDragText)
        {
            // While dragging, the speed is the change since the last frame.
            m_scrollSpeed = m_scrollY - m_lastScrollY;
            m_lastScrollY = m_scrollY;
        }
        else if (m_scrollSpeed != 0)
        {
            // After release the speed falls by 5 each frame and stops once it is within ±5. A
            // speed of 17 moves the text 12, 7 and 2 pixels, then 0, which is 21 in all. Reaching
            // either end stops it at once.
            if (m_scrollSpeed >= -5 && m_scrollSpeed <= 5)
                m_scrollSpeed = 0;
            else
                m_scrollSpeed += m_scrollSpeed > 0 ? -5 : 5;
            m_scrollY += m_scrollSpeed;
            if (m_scrollY < 0)
            {
                m_scrollY = 0;
                m_scrollSpeed = 0;
            }
            else if (m_scrollY > ScrollLimit())
            {
                m_scrollY = ScrollLimit();
                m_scrollSpeed = 0;
            }
        }
    }
}

void OrvaneStateLogin::OnRequestFailure(int request, int error)
{
    // Failures of request 16 only reach the base handler; request 17 goes back to the login page
    // without a message.
    if (request == 16)
    {
        OrvaneState::OnRequestFailure(request, error);
        return;
    }
    if (request == 17)
    {
        SetSubState(SUB_LOGIN);
        return;
    }
    // Any other failure clears the logged-in mark and the wait, then shows the error.
    if (m_vn_login) m_vn_login->m_loggedIn = false;
    m_requestTime = -1;
    m_errorCode = error;
    if (m_subState == SUB_WAITING)
        SetSubState(SUB_MESSAGE);
    else
    {
        // Outside a wait, the message returns to the current page. When a message is already
        // showing, it returns to the page that message would have returned to.
        const int back = m_subState == SUB_MESSAGE ? m_lastSubState : m_subState;
        SetSubState(SUB_MESSAGE);
        m_lastSubState = back;
    }
    OrvaneState::OnRequestFailure(request, error);
}

void OrvaneStateLogin::OnChatDisconnect(int error)
{
    // Only a chat failure during a wait is shown; the fields are set by hand so the message
    // returns to the login page.
    if (m_subState != SUB_WAITING) return;
    // The login has failed and is over: its time-out must not show a second failure later on.
    m_requestTime = -1;
    m_lastSubState = SUB_LOGIN;
    m_errorCode = error;
    m_subState = SUB_MESSAGE;
    m_pMessageBox->SetTitle(orvane::GetString(22));
    m_pMessageBox->SetText(GetErrorString(m_errorCode));
    m_pMessageBox->SetButtonType(0);
}

void OrvaneStateLogin::ReadLoginReply(const char* data, int length)
{
    int bars = 0;
    for (int i = 0; i < length; ++i)
        if (data[i] == '|') ++bars;
    for (int i = 0; i < bars; ++i)
    {
        std::string field = ReplyField(data, length, i);
        // Only the keys "gct" and "un" are read, each taking the next field as its value, and
        // `++i` then skips that value so it is never taken for a key. For "x|gct|123|un|42" the
        // time is "123" and the user number is "42".
        if (field != "gct" && field != "un") continue;
        std::string value = ReplyField(data, length, i + 1);
        // Each field is read into 128 bytes: longer ones are cut.
        if (value.size() > 127) value.resize(127);
        if (field == "gct")
            Copy(m_pProtocolTime, sizeof(m_pProtocolTime), value.c_str());
        else
            m_vn_user->setUserNumber(value.c_str());
        ++i;
    }
}

void OrvaneStateLogin::OnRequestSuccess(int request, char* data, int length)
{
    // Replies to 16 are left alone here.
    if (request == 16) return;
    if (m_requestTime == -1 && request != 17)
    {
        // The request was given up: its late reply changes nothing.
        return;
    }
    // A null payload is treated as empty, so no case below reads through a null pointer with a
    // non-zero length.
    if (!data) length = 0;
    switch (request)
    {
    case 15:
    {
        m_vn_user->setPassword(m_password);
        m_vn_user->SetUID(m_vn_login->GetUID());
        m_vn_message->SetUID(m_vn_login->GetUID());
        m_vn_userFriend->SetUID(m_vn_login->GetUID());
        m_loginTime = m_vn_login->GetTimeStamp();
        // The login time taken from the login component is saved together with the name, password
        // and remember flag.
        COrvane::SaveUserInfo(m_bAutoLogin, m_userName, m_password, m_loginTime);
        if (length > 0) ReadLoginReply(data, length);
        // The terms check runs only on a non-empty reply, the only kind that can carry the time. A
        // changed time sends the terms request; otherwise the chain goes straight on.
        m_bProtocolChanged = length > 0 && ProtocolChangedForUser();
        if (m_bProtocolChanged)
            m_vn_user->sendGetGeneralCondition(ServerLanguage());
        else
            m_vn_user->sendGetAttention();
        break;
    }
    case 98:
    {
        // The terms page waits on the player, so its time-out is cleared. Field 1 is the text and
        // field 3 its time.
        m_requestTime = -1;
        delete[] m_pProtocolText;
        std::string text = ReplyField(data, length, 1);
        // The text is copied with its terminator into a new buffer, which SetSubState measures and
        // PaintProtocol draws; the old buffer was freed above.
        m_pProtocolText = new char[text.size() + 1];
        std::memcpy(m_pProtocolText, text.c_str(), text.size() + 1);
        Copy(m_pProtocolTime, sizeof(m_pProtocolTime), ReplyField(data, length, 3).c_str());
        SetSubState(SUB_PROTOCOL);
        break;
    }
    case 99:
        m_vn_userFriend->sendGetUserFriendsCount();
        break;
    case 73:
        m_vn_message->SendGetMessageCount(-1, 1);
        break;
    case 74:
        m_vn_user->sendGetGameTrophyList(-1);
        break;
    case 86:
    {
        int count = 0;
        TrophyInfo* list = OrvaneStateTrophy::processTrophyList(data, length, count);
        // UploadTrophyData frees the list in every case. A result of -1 means nothing was sent, so
        // the chain moves straight on to the user info.
        if (UploadTrophyData(list, count) < 0) m_vn_user->sendGetUserInfo(nullptr);
        break;
    }
    case 85:
        m_vn_user->sendGetUserInfo(nullptr);
        break;
    case 81:
    {
        // The old avatar is replaced; a non-empty avatar id found in the local cache skips the
        // download.
        delete g_pAvatarImage;
        const char* avatar = m_vn_user->getAvatarId();
        g_pAvatarImage = avatar && *avatar ? LoadPicFromLocal(avatar) : nullptr;
        if (g_pAvatarImage)
            m_vn_user->sendGetAdvRSS(-1);
        else
            m_vn_user->sendDownloadAvatar(avatar ? avatar : "");
        break;
    }
    case 101:
    {
        delete g_pAvatarImage;
        g_pAvatarImage = nullptr;
        int size = 0;
        // The first byte is skipped and the rest decoded. A decoded picture is shown and cached
        // under the avatar id; anything else falls back to LoadPicFromLocal(nullptr). Either way
        // the chain goes on.
        unsigned char* bytes = length > 1 ? base64_decode(data + 1, length - 1, &size) : nullptr;
        if (bytes && size > 0)
        {
            g_pAvatarImage = new orvane::CGLImage(reinterpret_cast<const char*>(bytes), size);
            SavePicToLocal(m_vn_user->getAvatarId(), reinterpret_cast<const char*>(bytes), size);
        }
        else
            g_pAvatarImage = LoadPicFromLocal(nullptr);
        delete[] bytes;
        m_vn_user->sendGetAdvRSS(-1);
        break;
    }
    case 88:
        FinishAdvertisement(data, length);
        break;
    // After registering, the message asks whether to log in now. The return page is registration,
    // and the terms time accepted earlier is saved for the new name.
    case 11:
        m_pMessageBox->SetTitle(orvane::GetString(241));
        m_pMessageBox->SetText(orvane::GetString(205));
        m_pMessageBox->SetButtonType(1);
        m_subState = SUB_MESSAGE;
        m_lastSubState = SUB_REGISTER;
        m_bAskLogin = true;
        m_requestTime = -1;
        SaveProtocolTime();
        break;
    // The retrieval mail was sent, so the next kind-1 event leaves this message for login, as
    // HandleEvent shows.
    case 52:
        m_pMessageBox->SetTitle(orvane::GetString(241));
        m_pMessageBox->SetText(orvane::GetString(186));
        m_pMessageBox->SetButtonType(0);
        m_lastSubState = SUB_FORGET;
        m_subState = SUB_MESSAGE;
        m_bPasswordSent = true;
        m_requestTime = -1;
        break;
    case 17:
        SetSubState(SUB_LOGIN);
        break;
    default:
        OrvaneState::OnRequestSuccess(request, data, length);
        break;
    }
}

// Flags are read by position, not by id. With flags 1, 0, 1 over trophies worth 10, 20 and 30, the
// first and third ids are sent and 40 is returned. The list is freed here whatever the result, and
// -1 means no flags were stored or none were set.
int OrvaneStateLogin::UploadTrophyData(TrophyInfo*& list, int count)
{
    unsigned char* flags = COrvane::LoadTrophyData(m_vn_user->getUserNumber());
    std::vector<int> ids;
    int points = 0;
    // The record holds kTrophyCount flags: a longer list is read no further than that.
    for (int j = 0; flags && list && j < count && j < COrvane::kTrophyCount; ++j)
    {
        if (!flags[j]) continue;
        ids.push_back(list[j].id);
        points += list[j].points;
    }
    delete[] flags;
    OrvaneStateTrophy::FreeTrophyList(list, count);
    if (ids.empty()) return -1;
    m_vn_user->sendAwardTrophy(ids.data(), static_cast<int>(ids.size()));
    return points;
}

void OrvaneStateLogin::ReadAdvertisement(const char* text, OrvaneAdInfo& ad)
{
    if (!text || !*text) return;
    // The item buffer is as long as the whole text, so any item's content fits. A missing tag
    // leaves a field empty, and a missing number becomes 0 through atoi.
    std::vector<char> item(std::strlen(text) + 1);
    getXMLContent(item.data(), static_cast<int>(item.size()), text, "item");
    char number[32];
    getXMLContent(ad.title, sizeof(ad.title), item.data(), "title");
    getXMLContent(ad.description, sizeof(ad.description), item.data(), "description");
    getXMLContent(ad.link, sizeof(ad.link), item.data(), "link");
    getXMLContent(ad.fileType, sizeof(ad.fileType), item.data(), "fileType");
    getXMLContent(number, sizeof(number), item.data(), "attachment_id");
    ad.attachment_id = std::atoi(number);
    getXMLContent(number, sizeof(number), item.data(), "fileSize");
    ad.fileSize = std::atoi(number);
    getXMLContent(number, sizeof(number), item.data(), "width");
    ad.width = std::atoi(number);
    getXMLContent(number, sizeof(number), item.data(), "height");
    ad.height = std::atoi(number);
    getXMLContent(number, sizeof(number), item.data(), "times");
    ad.times = std::atoi(number);
}

void OrvaneStateLogin::FinishAdvertisement(const char* data, int length)
{
    COrvane* host = g_pOrvaneInstance;
    if (host && data && length > 0)
    {
        // The reply is copied into a string so that the XML search gets a terminated text.
        std::string text(data, static_cast<size_t>(length));
        ReadAdvertisement(text.c_str(), host->m_adInfo);
    }
    if (host)
    {
        std::string path = orvane::OVNGetConfigFilePath("ovn_ad.pak");
        int file = orvane::ZP_API_FILE_OPEN(path.c_str(), "rb");
        if (file)
        {
            int size = orvane::ZP_API_FILE_GET_LENGTH(file);
            // The cached file's first 17 bytes are skipped and the rest is the picture; a file no
            // longer than that leaves the previous picture in place.
            if (size > 17)
            {
                std::vector<char> bytes(static_cast<size_t>(size));
                int got = orvane::ZP_API_FILE_READ(bytes.data(), 1, size, file);
                if (got > 17)
                {
                    delete host->m_pAdImage;
                    host->m_pAdImage = new orvane::CGLImage(bytes.data() + 17, got - 17);
                }
            }
            orvane::ZP_API_FILE_CLOSE(file);
        }
    }
    // The chat login comes last. A refusal on the spot is reported at once through
    // OnChatDisconnect: -2 when NamesAService is true, the no-service error otherwise.
    if (!m_vn_chat->Login(m_vn_user->getUserName(), m_vn_user->getPassword()))
        OnChatDisconnect(m_vn_chat->NamesAService() ? -2 : orvane::TOLVEX_ERROR_NO_SERVICE);
}

void OrvaneStateLogin::OnChatConnected()
{
    // A connection with no wait pending, for example after a time-out, is ignored.
    if (m_requestTime == -1) return;
    // Read before SetSubState overwrites m_lastSubState. After a registration, the confirm yes
    // left it at the registration page, so the profile is pushed above the hub.
    const bool registered = m_lastSubState == SUB_REGISTER;
    m_requestTime = -1;
    SetSubState(SUB_LOGIN);
    Wipe(m_userName);
    // All typed fields, the confirmation included, are cleared once the login is done.
    ClearSecrets();
    const auto& makers = GetOrvaneScreenMakers();
    if (!makers.hub)
    {
        // The community's hub is not part of this build: the login is done and the overlay ends, back to
        // the game's menu.
        std::fprintf(stderr, "[Orvane] Logged in; no community hub to show, the overlay ends\n");
        m_pHandler->PopOrvaneState(false);
        return;
    }
    OrvaneState* hub = makers.hub(m_pHandler);
    // A screen the handler refuses is deleted here.
    if (hub && !m_pHandler->PushOrvaneState(hub)) delete hub;
    if (registered && makers.profile)
    {
        OrvaneState* profile = makers.profile(m_pHandler);
        if (profile && !m_pHandler->PushOrvaneState(profile)) delete profile;
    }
}

// The tag must be followed by '>', whitespace or '/', so a search for "title" skips "<titles>".
// The content runs from the first '>' after the tag to the first closing tag and is cut to size -
// 1 bytes. Anything missing leaves dst empty.
void OrvaneStateLogin::getXMLContent(char* dst, int size, const char* text, const char* tag)
{
    if (!dst || size <= 0) return;
    dst[0] = 0;
    if (!text || !tag) return;
    const std::string open = std::string("<") + tag;
    const std::string close = std::string("</") + tag + ">";
    const char* at = text;
    const char* start = nullptr;
    while ((at = std::strstr(at, open.c_str())))
    {
        char next = at[open.size()];
        if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/')
        {
            start = std::strchr(at, '>');
            break;
        }
        at += open.size();
    }
    if (!start) return;
    ++start;
    const char* end = std::strstr(start, close.c_str());
    if (!end) return;
    size_t n = static_cast<size_t>(end - start);
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    std::memcpy(dst, start, n);
    dst[n] = 0;
}

unsigned char* OrvaneStateLogin::base64_decode(const char* text, int length, int* outLength)
{
    // Returns a new[] buffer or null; outLength stays 0 unless decoding succeeds.
    if (outLength) *outLength = 0;
    if (!text || length <= 0) return nullptr;
    auto value = [](char c) -> int
    {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Every 4 characters give at most 3 bytes; the extra 3 cover a trailing partial group.
    unsigned char* out = new unsigned char[static_cast<size_t>(length) / 4 * 3 + 3];
    int n = 0, bits = 0, pads = 0;
    unsigned held = 0;
    for (int i = 0; i < length; ++i)
    {
        char c = text[i];
        // Line breaks are skipped, and any character after a '=' makes the decode fail.
        if (c == '\r' || c == '\n') continue;
        if (c == '=')
        {
            ++pads;
            continue;
        }
        int v = value(c);
        if (v < 0 || pads)
        {
            delete[] out;
            return nullptr;
        }
        // At most 12 bits are ever waiting: older ones were written out already.
        held = ((held << 6) | static_cast<unsigned>(v)) & 0xfffu;
        bits += 6;
        // A byte leaves once 8 bits are waiting: "TWE=" gives one byte after W and one after E,
        // with 2 bits left over, so 2 bytes.
        if (bits >= 8)
        {
            bits -= 8;
            out[n++] = static_cast<unsigned char>((held >> bits) & 0xff);
        }
    }
    // More than two pads, or a lone leftover character (6 bits), is refused: five characters give
    // 3 bytes and leave 6 bits, so the result is null. Input made only of line breaks returns an
    // empty buffer with length 0.
    if (pads > 2 || bits >= 6)
    {
        delete[] out;
        return nullptr;
    }
    if (outLength) *outLength = n;
    return out;
}

void OrvaneStateLogin::PaintLogin()
{
    PaintBackdrop(m_pHandler);
    for (int frame : {14, 31, 108})
        PaintMenuFrame(m_pHandler, frame, 0, 0);
    // The items are taken without checks because PaintPage calls this only once the login menu
    // exists, and BuildLoginMenu adds both items.
    OrvaneMenuItem* name = m_pLoginMenu->GetItemById(259);
    OrvaneMenuItem* password = m_pLoginMenu->GetItemById(260);
    const orvane::_TouchRect& n = name->GetRect();
    const orvane::_TouchRect& p = password->GetRect();
    DrawFieldText(m_pHandler, m_userName, n.x + 10, n.y + n.h / 2 + 15, 2, n.w);
    // A password is drawn as one star a character, never as typed.
    DrawFieldText(m_pHandler, Stars(m_password).c_str(), p.x + 10, p.y + p.h / 2 + 15, 2, p.w);
    m_pLoginMenu->Repaint(m_pHandler);
    OrvaneState::Paint();
}

void OrvaneStateLogin::PaintRegister()
{
    PaintBackdrop(m_pHandler);
    for (int frame : {14, 31, 15})
        PaintMenuFrame(m_pHandler, frame, 0, 0);
    struct
    {
        int id;
        std::string text;
    } fields[] = {
        {513, m_userName}, {514, m_email}, {515, Stars(m_password)}, {516, Stars(m_confirmPassword)}};
    for (const auto& f : fields)
    {
        const orvane::_TouchRect& r = m_pRegisterMenu->GetItemById(f.id)->GetRect();
        DrawFieldText(m_pHandler, f.text.c_str(), r.x + 10, r.y + 11 + r.h / 2, 6, r.w - 10);
    }
    m_pRegisterMenu->Repaint(m_pHandler);
    OrvaneState::Paint();
}

void OrvaneStateLogin::PaintForget()
{
    PaintBackdrop(m_pHandler);
    for (int frame : {14, 31})
        PaintMenuFrame(m_pHandler, frame, 0, 0);
    const orvane::_TouchRect& r = m_pForgetMenu->GetItemById(768)->GetRect();
    PaintMenuFrame(m_pHandler, 83, r.x, r.y + 25);
    DrawFieldText(m_pHandler, m_userName, r.x + 10, r.y + r.h / 2 + 14, 2, r.w);
    orvane::COrvaneFont* font = m_pHandler->GetFont(kFontSmall);
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    const char* hint = orvane::GetString(8);
    if (font && g && hint && *hint)
    {
        // The hint is wrapped to the field's width and drawn beneath it.
        font->InitPage(hint, r.w);
        font->DrawPage(g, hint, r.x, r.y + r.h + 10, 4, -1);
    }
    m_pForgetMenu->Repaint(m_pHandler);
    OrvaneState::Paint();
}

void OrvaneStateLogin::PaintProtocol()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    PaintBackdrop(m_pHandler);
    PaintMenuFrame(m_pHandler, 96, 0, 0);
    if (g)
    {
        // The title frame is drawn at 55% size, scaled about the point 295, 8.
        g->BeginScale(0.55f, 0.55f, 295, 8);
        PaintMenuFrame(m_pHandler, 31, 211, -10);
        g->EndScale();
    }
    orvane::COrvaneFont* font = m_pHandler->GetFont(kFontField);
    if (font && g && m_pProtocolText && *m_pProtocolText)
    {
        // The text is clipped to the 415 by 160 window and drawn raised by the scroll offset.
        g->SaveClip();
        g->SetClip(30, 60, kTermsWidth, kTermsHeight);
        font->InitPage(m_pProtocolText, kTermsWidth);
        font->DrawPage(g, m_pProtocolText, 30, 60 - m_scrollY, 20, -1);
        g->LoadClip();
    }
    // The thumb is never shorter than 10 pixels; the floor is written back into m_barLength, which
    // the thumb drag also uses.
    if (m_barLength <= 9) m_barLength = 10;
    const int limit = ScrollLimit();
    // The thumb moves over the bar's free length in step with the scroll: an 80-pixel thumb at
    // scroll 80 of 160 sits 40 pixels down.
    m_barPos =
        limit > 0 ? static_cast<int>(static_cast<double>(kTermsHeight - m_barLength) * m_scrollY / limit) : 0;
    PaintMenuFrame(m_pHandler, 95, 448, 65);
    PaintMenuFrame(m_pHandler, 98, 442, 55 + m_barPos);
    m_pProtocolMenu->Repaint(m_pHandler);
    OrvaneState::Paint();
}

void OrvaneStateLogin::PaintPage(int page)
{
    switch (page)
    {
    case SUB_LOGIN:
        if (m_pLoginMenu) PaintLogin();
        break;
    case SUB_REGISTER:
        if (m_pRegisterMenu) PaintRegister();
        break;
    case SUB_FORGET:
        if (m_pForgetMenu) PaintForget();
        break;
    case SUB_PROTOCOL:
        // The terms menu is built in the constructor, so this page is painted without a check.
        PaintProtocol();
        break;
    default:
        break;
    }
}

void OrvaneStateLogin::Paint()
{
    m_pHandler->ClearScreen();
    switch (m_subState)
    {
    // A wait or a message paints the page named by m_lastSubState beneath it, which is why every
    // path into those states sets that page.
    case SUB_WAITING:
        PaintPage(m_lastSubState);
        PaintLoading();
        break;
    case SUB_MESSAGE:
        PaintPage(m_lastSubState);
        m_pMessageBox->Repaint(m_pHandler);
        if (m_bAskLogin) m_pConfirmMenu->Repaint(m_pHandler);
        break;
    default:
        PaintPage(m_subState);
        break;
    }
}
