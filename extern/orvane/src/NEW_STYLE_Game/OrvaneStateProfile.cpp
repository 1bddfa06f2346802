/*
 * Runs the profile screen. Its main page shows the account's name, password stars, email, email
 * option, country flag and avatar. Further pages change the password or pick a country or an
 * avatar, and message, waiting, question and replace overlays sit on top of them. m_state picks
 * the page that gets events and paint; m_lastState remembers where a box or a wait returns and
 * which page is painted behind it. Edits go into fixed buffers through pushed text-entry screens,
 * and Go checks them and starts a chain of requests in which each reply sends the next change
 * until a final user-info fetch closes the screen. The avatar grid lists the account's avatars
 * after a library cell, downloads missing pictures one at a time and uploads a photo picked from
 * the library, asking first to replace a custom avatar when the limit is reached.
 */
#include "NEW_STYLE_Game/OrvaneStateProfile.h"

#include "Gles/GLImage.h"
#include "Gles/OrvaneASprite.h"
#include "Gles/OrvaneFont.h"
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/COrvane.h"
#include "NEW_STYLE_Game/OrvaneStateEdit.h"
#include "NEW_STYLE_Game/OrvaneStateLogin.h"
#include "Online/TolvexChat.h"
#include "Online/TolvexUser.h"
#include "System/StringManager.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The picked photo's bytes, its length and the flag saying it arrived are static because the photo
// library fills them through a plain function pointer; ClearPickedPicture frees the buffer with
// free and resets all three.
unsigned char* OrvaneStateProfile::pPicBuf = nullptr;
int OrvaneStateProfile::iPicLength = 0;
bool OrvaneStateProfile::isAvatarChanged = false;

namespace
{
// The row labels fit the space before the values in this font.
constexpr int kLabelFont = 4;

// Menu item ids of the two pages; they share OnMenuItemClicked with the base menu's ids 0 and 1
// and the confirm menu's ids.
enum
{
    kAvatarButton = 2560,
    kCountryButton = 2561,
    kNameButton = 2562,
    kEmailButton = 2563,
    kPasswordButton = 2564,
    kEmailOption = 2565,
    kOldPassword = 2567,
    kNewPassword = 2568,
    kRepeatPassword = 2569,
    kSubmitPassword = 2571,
};

// Paints one frame of a sprite sheet (sheet 0 by default, flags use sheet 1); it draws nothing
// while the sheet or the graphics are missing.
void Frame(OrvaneStateHandler* handler, int frame, int x, int y, int sheet = 0)
{
    orvane::COrvaneASprite* s = handler->GetASprite(sheet);
    if (s && handler->GetGraphics()) s->PaintFrame(handler->GetGraphics(), frame, x, y, 0);
}

// Draws a string in a handler font; null or empty text draws nothing, and a positive width selects
// the DrawString overload that takes a width.
void Text(OrvaneStateHandler* handler, int font, const char* text, int x, int y, int anchor, int width = 0)
{
    orvane::COrvaneFont* f = handler->GetFont(font);
    orvane::COrvaneGraphics* g = handler->GetGraphics();
    if (!f || !g || !text || !*text) return;
    if (width > 0)
        f->DrawString(g, text, x, y, anchor, width);
    else
        f->DrawString(g, text, x, y, anchor);
}

// Frame 0 is a white block over the whole screen, tinted to the pages' dark backdrop.
void Backdrop(OrvaneStateHandler* handler)
{
    orvane::COrvaneGraphics* g = handler->GetGraphics();
    if (!g) return;
    g->m_bUseColor = true;
    g->m_color = 0xff2a3550;
    Frame(handler, 0, 0, 0);
    // The tint is switched off again so later frames paint in their own colors.
    g->m_bUseColor = false;
}

// Copies into a fixed buffer with snprintf, so over-long text is cut to size-1 bytes and stays
// terminated; null copies as an empty string.
void Copy(char* dst, size_t size, const char* src)
{
    std::snprintf(dst, size, "%s", src ? src : "");
}

// Picks the LANG_PIC_MAP entry for the game's language; a missing game or a language outside 0 to
// 5 uses entry 0. The result offsets the localized button frames 137 and 142.
int Language()
{
    const int lang = g_pOrvaneInstance ? g_pOrvaneInstance->GetLanguage() : 0;
    return LANG_PIC_MAP[lang >= 0 && lang < 6 ? lang : 0];
}

// Avatar ids compare without regard to case, and a null on either side never matches.
bool SameId(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

// Gives an id's index in the account's current avatar list, or -1 for a null or empty id or one
// not listed; reply 103 uses it to find entries again after the list is rebuilt.
int FindAvatar(const char* id)
{
    if (!id || !*id) return -1;
    for (int i = 0; i < OrvaneState::m_vn_user->getNumberAvatarList(); ++i)
        if (SameId(OrvaneState::m_vn_user->getUserAvatarId(i), id)) return i;
    return -1;
}
} // namespace

// Encodes each three bytes as four alphabet characters and pads a short last group with '='. For
// the bytes 'M' 'a', v is 0x4D6100, whose 6-bit groups 19, 22 and 4 give "TWE", and one '='
// follows. Null data or a length of zero or less gives an empty string.
std::string OrvaneStateProfile::base64_encode(const unsigned char* data, int length)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    if (!data || length <= 0) return out;
    // Exact output size: every started group of three gives four characters, so 4 bytes reserve
    // (4+2)/3*4 = 8.
    out.reserve(static_cast<size_t>(length + 2) / 3 * 4);
    for (int i = 0; i < length; i += 3)
    {
        const unsigned v = static_cast<unsigned>(data[i]) << 16 |
                           (i + 1 < length ? static_cast<unsigned>(data[i + 1]) << 8 : 0u) |
                           (i + 2 < length ? static_cast<unsigned>(data[i + 2]) : 0u);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < length ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < length ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Called by the photo library when it ends; only a non-empty picture raises isAvatarChanged, which
// UpdateAnimation turns into TakePickedPicture while the avatar page is shown.
void OrvaneStateProfile::CallBackEndPhotoLibrary()
{
    if (pPicBuf && iPicLength > 0) isAvatarChanged = true;
}

// Drops any picked photo, so a new library pick or the screen's end starts from nothing.
void OrvaneStateProfile::ClearPickedPicture()
{
    std::free(pPicBuf);
    pPicBuf = nullptr;
    iPicLength = 0;
    isAvatarChanged = false;
}

// Installs the profile screen's factory in the shared makers once; a maker already there is left
// in place.
void OrvaneStateProfile::RegisterMaker()
{
    OrvaneScreenMakers& makers = GetOrvaneScreenMakers();
    if (!makers.profile)
        makers.profile = [](OrvaneStateHandler* handler) -> OrvaneState*
        { return new OrvaneStateProfile(handler); };
}

// Starts from the account's current email, name and avatar id, copied into the screen's buffers so
// edits stay local until Go sends them. m_chosenIndex -1 means no avatar was chosen in the grid
// yet, and m_highlightId also starts at the account's avatar so the grid can find it by id.
OrvaneStateProfile::OrvaneStateProfile(OrvaneStateHandler* handler) : OrvaneState(handler, false)
{
    Copy(m_email, sizeof(m_email), m_vn_user->getEmail());
    Copy(m_userName, sizeof(m_userName), m_vn_user->getUserName());
    Copy(m_chosenAvatar, sizeof(m_chosenAvatar), m_vn_user->getAvatarId());
    m_chosenIndex = -1;
    m_countryIndex = CountryToIndex(m_vn_user->getCountry());
    BuildMainMenu();
    BuildPasswordMenu();
    m_pConfirmMenu = COrvaneMessageBox::GenerateConfirmMenu(this);
    m_bEmailFlag = m_vn_user->getEmailFlag();
    SetEmailBox();
    // The first two items of the base menu start without a title; the password page sets the first
    // one's title and clears it when it closes.
    for (int i = 0; i < 2; ++i)
        if (OrvaneMenuItem* item = m_pMenu->GetItem(i)) item->SetTitle("");
    // Every box and question reuses this one message box; one already made is kept.
    if (!m_pMessageBox) m_pMessageBox = new COrvaneMessageBox(nullptr, nullptr);
    m_state = m_lastState = PAGE_MAIN;
    m_downloadIndex = -1;
    m_bUploading = false;
    Copy(m_highlightId, sizeof(m_highlightId), m_vn_user->getAvatarId());
}

// Frees the menus this screen built and every avatar picture together with their array.
OrvaneStateProfile::~OrvaneStateProfile()
{
    delete m_pMainMenu;
    delete m_pPasswordMenu;
    delete m_pConfirmMenu;
    // The picked picture goes with the screen that asked for it.
    ClearPickedPicture();
    for (int i = 0; i < m_avatarCount; ++i)
        delete m_avatarPics[i];
    delete[] m_avatarPics;
    // Secrets do not outlive the screen.
    std::memset(m_oldPassword, 0, sizeof(m_oldPassword));
    std::memset(m_newPassword, 0, sizeof(m_newPassword));
    std::memset(m_repeatPassword, 0, sizeof(m_repeatPassword));
}

// The five buttons share one size and the language's picture pair, with the selected picture drawn
// 7 pixels up and left of the normal one; the email option below gets its checkbox picture from
// SetEmailBox.
void OrvaneStateProfile::BuildMainMenu()
{
    m_pMainMenu = new OrvaneMenu(0, 0);
    const int lang = Language();
    const struct
    {
        int id;
        int16_t x, y;
    } buttons[] = {{kAvatarButton, 144, 80},
                   {kCountryButton, 382, 80},
                   {kNameButton, 382, 139},
                   {kPasswordButton, 382, 173},
                   {kEmailButton, 382, 207}};
    for (const auto& b : buttons)
    {
        OrvaneMenuItem* item = m_pMainMenu->AddMenuItem(this, b.id, "", {b.x, b.y, 79, 26});
        item->SetFont(5, 0);
        item->SetPic(0, 137 + lang, b.x, b.y);
        item->SetSelPic(0, 142 + lang, b.x - 7, b.y - 7);
    }
    OrvaneMenuItem* option =
        m_pMainMenu->AddMenuItem(this, kEmailOption, orvane::GetString(14), {120, 250, 280, 32});
    option->SetFont(3, 0);
    option->SetTitlePos(30, 13, 6, 250);
    option->SetSelPic(0, 18, 115, 245);
}

// Frame 16 shows while the email flag is on and 17 while it is off; this is called whenever
// m_bEmailFlag changes.
void OrvaneStateProfile::SetEmailBox()
{
    if (OrvaneMenuItem* option = m_pMainMenu->GetItemById(kEmailOption))
        option->SetPic(0, m_bEmailFlag ? 16 : 17, 120, 250);
}

// Three password fields 56 pixels apart, each labelled with its string and underlined by frame 83
// drawn 22 pixels into the field; PaintChangePwd paints the stars of what was typed, not the menu.
void OrvaneStateProfile::BuildPasswordMenu()
{
    m_pPasswordMenu = new OrvaneMenu(0, 0);
    const struct
    {
        int id;
        int16_t y;
        int text;
    } fields[] = {{kOldPassword, 74, 48}, {kNewPassword, 130, 49}, {kRepeatPassword, 186, 50}};
    for (const auto& f : fields)
    {
        OrvaneMenuItem* item =
            m_pPasswordMenu->AddMenuItem(this, f.id, orvane::GetString(f.text), {56, f.y, 368, 54});
        item->SetFont(6, 0);
        item->SetTitlePos(8, 5, 20, 0);
        item->SetPic(0, 83, 56, f.y + 22);
    }
    OrvaneMenuItem* submit =
        m_pPasswordMenu->AddMenuItem(this, kSubmitPassword, orvane::GetString(51), {368, 277, 113, 38});
    submit->SetFont(5, 0);
    submit->SetPic(0, 99, 368, 277);
    submit->SetSelPic(0, 100, 368, 277);
    submit->SetTitlePos(113 / 2, 19, 3, 0);
}

// Only the main and password pages have a menu; HandleEvent asks only for those two, so the null
// for other pages is never used there.
OrvaneMenu* OrvaneStateProfile::GetPageMenu(int page)
{
    return page == PAGE_MAIN ? m_pMainMenu : page == PAGE_PASSWORD ? m_pPasswordMenu : nullptr;
}

// ---- pages, boxes and the sending chain ----

void OrvaneStateProfile::ShowBox(int title, const char* text, int returnTo)
{
    // Shows a one-button message over the page returnTo; HandleEvent returns there on dismissal
    // unless a finished password change or a pending picked photo takes over.
    m_pMessageBox->SetTitle(orvane::GetString(title));
    m_pMessageBox->SetText(text);
    m_pMessageBox->SetButtonType(0);
    m_lastState = returnTo;
    m_state = PAGE_MESSAGE;
}

// Error boxes always use title 22 with GetErrorString's text for the code.
void OrvaneStateProfile::ShowError(int code, int returnTo)
{
    ShowBox(22, GetErrorString(code), returnTo);
}

// PAGE_WAITING swallows every event and paints returnTo under the loading mark until a reply or a
// failure changes the page.
void OrvaneStateProfile::Wait(int returnTo)
{
    m_lastState = returnTo;
    m_state = PAGE_WAITING;
}

// The edit screen writes straight into buffer, up to limit characters; when the handler refuses
// the push, the screen is deleted and nothing changes.
void OrvaneStateProfile::PushEntry(int title, char* buffer, bool password, int limit)
{
    OrvaneState* entry =
        new OrvaneStateEdit(m_pHandler, orvane::GetString(title), buffer, password, limit, false);
    if (!m_pHandler->PushOrvaneState(entry)) delete entry;
}

// The first failed check wins, in this order: empty name 46, empty email 54, bad email 55, bad
// characters in the name 1003. A failure shows its error over the main page and Go sends nothing.
bool OrvaneStateProfile::CheckProfile()
{
    int code = 0;
    if (!m_userName[0])
        code = 46;
    else if (!m_email[0])
        code = 54;
    else if (!CheckEmail(m_email))
        code = 55;
    else if (!CheckInput(m_userName))
        code = 1003;
    if (code) ShowError(code, PAGE_MAIN);
    return code == 0;
}

// Sends the first change, from step onward, that differs from the account, then returns; its reply
// calls this again with the next step (14 gives 2, 82 gives 3). Step 1 is the name, step 2 is the
// email, email flag and country together, and step 3 is the chosen avatar id. When nothing is
// left, the user info is fetched and reply 81 closes the screen, so Go with no changes goes
// straight to that fetch. Starting past a step skips its check.
void OrvaneStateProfile::SendNextChange(int step)
{
    Wait(PAGE_MAIN);
    const char* name = m_vn_user->getUserName();
    if (step <= 1 && std::strcmp(m_userName, name ? name : "") != 0)
    {
        m_vn_user->sendChangeUserName(name ? name : "",
                                      m_vn_user->getPassword() ? m_vn_user->getPassword() : "", m_userName);
        return;
    }
    const char* email = m_vn_user->getEmail();
    if (step <= 2 &&
        (std::strcmp(m_email, email ? email : "") != 0 || m_bEmailFlag != m_vn_user->getEmailFlag() ||
         m_countryIndex != CountryToIndex(m_vn_user->getCountry())))
    {
        m_vn_user->sendUpdateUserInfo(m_email, m_bEmailFlag ? 1 : 0, IndexToCountry(m_countryIndex), nullptr,
                                      nullptr, -1, nullptr);
        return;
    }
    // The avatar is sent only when one was chosen in the grid and its id differs from the
    // account's, case ignored.
    if (step <= 3 && m_chosenIndex >= 0 && !SameId(m_chosenAvatar, m_vn_user->getAvatarId()))
    {
        m_vn_user->sendUploadUserPhoto(m_chosenAvatar);
        return;
    }
    m_vn_user->sendGetUserInfo(nullptr);
}

// Checks run in order: empty old password 1001, old password not the stored one (string 142),
// empty new password 1002, bad characters in any field 1003, new and repeat differing 1000. The
// first failure shows over the password page.
void OrvaneStateProfile::SubmitPassword()
{
    const char* current = m_vn_user->getPassword();
    int code = 0;
    const char* text = nullptr;
    if (!m_oldPassword[0])
        code = 1001;
    else if (std::strcmp(m_oldPassword, current ? current : "") != 0)
        text = orvane::GetString(142);
    else if (!m_newPassword[0])
        code = 1002;
    else if (!CheckInput(m_newPassword) || !CheckInput(m_oldPassword) || !CheckInput(m_repeatPassword))
        code = 1003;
    else if (std::strcmp(m_newPassword, m_repeatPassword) != 0)
        code = 1000;
    if (code || text)
    {
        ShowBox(22, text ? text : GetErrorString(code), PAGE_PASSWORD);
        return;
    }
    if (!std::strcmp(m_oldPassword, m_newPassword))
    {
        // Nothing to change: the page closes as after a change.
        ShowBox(241, orvane::GetString(191), PAGE_PASSWORD);
        // m_bPasswordDone makes dismissing the box return to the main page rather than the
        // password page.
        m_bPasswordDone = true;
        return;
    }
    // Reply 50 stores the new password; a failure shows its error over the password page.
    Wait(PAGE_PASSWORD);
    m_vn_user->sendChangePassword(m_vn_user->getUserName(), m_oldPassword, m_newPassword, m_repeatPassword);
}

// Id 0 acts as Back and id 1 as Go, each according to the page; the other ids come from the two
// page menus and the confirm menu, and any other id goes to the base state.
void OrvaneStateProfile::OnMenuItemClicked(int id)
{
    switch (id)
    {
    case 0:
        if (m_state == PAGE_MAIN)
            m_pHandler->PopOrvaneState(true);
        else if (m_state == PAGE_PASSWORD)
        {
            m_state = PAGE_MAIN;
            EnableGo(true);
            m_pMenu->GetItem(0)->SetTitle("");
        }
        else if (m_state == PAGE_AVATAR || m_state == PAGE_COUNTRY)
        {
            m_grid.editMode = false;
            m_state = PAGE_MAIN;
        }
        break;
    case 1:
        if (m_state == PAGE_MAIN)
        {
            if (CheckProfile()) SendNextChange(1);
        }
        else if (m_state == PAGE_AVATAR)
        {
            // Grid item 0 is the library cell, so item n is avatar entry n-1; Go on the library
            // cell or out of range keeps the earlier choice.
            const int entry = m_grid.highlight - 1;
            if (entry >= 0 && entry < m_avatarCount)
            {
                m_chosenIndex = entry;
                Copy(m_chosenAvatar, sizeof(m_chosenAvatar), m_highlightId);
            }
            m_grid.editMode = false;
            m_state = PAGE_MAIN;
        }
        else if (m_state == PAGE_COUNTRY)
        {
            // Country grid items count from 0 and country indexes from 1: highlighted item 4 is
            // country 5, the inverse of InitSelCountryData.
            m_countryIndex = m_grid.highlight + 1;
            m_state = PAGE_MAIN;
        }
        break;
    case kAvatarButton:
        // The list reply (103) builds the grid and opens the avatar page; a failure returns to the
        // main page.
        Wait(PAGE_MAIN);
        m_vn_user->sendGetAvatarList();
        break;
    case kCountryButton:
        InitSelCountryData();
        m_state = PAGE_COUNTRY;
        break;
    case kNameButton:
        PushEntry(44, m_userName, false, 15);
        break;
    case kPasswordButton:
        // The password page opens with empty fields, Go disabled and the first toolbar item
        // titled; closing it undoes all of this.
        std::memset(m_oldPassword, 0, sizeof(m_oldPassword));
        std::memset(m_newPassword, 0, sizeof(m_newPassword));
        std::memset(m_repeatPassword, 0, sizeof(m_repeatPassword));
        EnableGo(false);
        m_pMenu->GetItem(0)->SetTitle(orvane::GetString(0));
        m_state = PAGE_PASSWORD;
        break;
    case kEmailButton:
        PushEntry(43, m_email, false, 127);
        break;
    case kEmailOption:
        // The email option can be switched only while an email is present; UpdateAnimation also
        // turns it off while the email is empty.
        if (m_email[0])
        {
            m_bEmailFlag = !m_bEmailFlag;
            SetEmailBox();
        }
        break;
    case kOldPassword:
        PushEntry(48, m_oldPassword, true, 15);
        break;
    case kNewPassword:
        PushEntry(49, m_newPassword, true, 15);
        break;
    case kRepeatPassword:
        PushEntry(50, m_repeatPassword, true, 15);
        break;
    case kSubmitPassword:
        SubmitPassword();
        break;
    case COrvaneMessageBox::kConfirmYes:
        if (m_state != PAGE_QUESTION) break;
        // PAGE_QUESTION serves two questions. Deleting a tapped custom avatar is asked with no
        // picked photo, and replacing one to make room for a picked photo is asked with
        // isAvatarChanged set. Yes deletes m_askedEntry in the first case and opens the replace
        // page in the second.
        if (!isAvatarChanged)
        {
            Wait(PAGE_AVATAR);
            m_vn_user->sendDelCustomAvatar(m_vn_user->getUserAvatarId(m_askedEntry));
        }
        else
        {
            isAvatarChanged = false;
            m_replacePressed = false;
            m_state = PAGE_REPLACE;
        }
        break;
    case COrvaneMessageBox::kConfirmNo:
        if (m_state != PAGE_QUESTION) break;
        // No clears the picked photo's flag (its bytes stay until the next pick or the screen's
        // end) and stops any flight.
        isAvatarChanged = false;
        m_grid.flying = false;
        m_state = PAGE_AVATAR;
        break;
    default:
        OrvaneState::OnMenuItemClicked(id);
        break;
    }
}

// ---- replies ----

void OrvaneStateProfile::OnRequestSuccess(int request, char* data, int length)
{
    // A null reply is treated as empty, so no case reads from it.
    if (!data) length = 0;
    switch (request)
    {
    case 14:
    {
        const char* oldName = m_vn_user->getUserName();
        const char* password = m_vn_user->getPassword();
        // The saved login is written with the new name and the account's password; both file names
        // below are cut to 63 characters by snprintf.
        COrvane::SaveUserInfo(m_bAutoLogin, m_userName, password ? password : "", 0);
        // The accepted terms version follows the account to its new name.
        char oldFile[64], newFile[64];
        std::snprintf(oldFile, sizeof(oldFile), "gcTime_%s", oldName ? oldName : "");
        std::snprintf(newFile, sizeof(newFile), "gcTime_%s", m_userName);
        char* terms = nullptr;
        int termsLength = 0;
        if (oldName && LoadFileFromLocal(oldFile, terms, termsLength))
        {
            if (termsLength > 0)
            {
                SaveFileToLocal(newFile, terms, termsLength);
                SaveFileToLocal(oldFile, terms, 1);
            }
            // The loaded bytes belong to this call and are freed with delete[] whether or not they
            // were copied.
            delete[] terms;
        }
        // Kept until reply 81, so the chat logs in again under the new name before the screen
        // closes.
        m_bNameChanged = true;
        SendNextChange(2);
        break;
    }
    case 82:
        SendNextChange(3);
        break;
    case 71:
        // Reply 71 answers both kinds of upload. A picked photo (m_bUploading) refreshes the list
        // to show it; the chosen avatar id becomes the account's picture locally, and the chain
        // ends with the user-info fetch.
        if (m_bUploading)
        {
            m_bUploading = false;
            m_vn_user->sendGetAvatarList();
        }
        else
        {
            delete g_pAvatarImage;
            g_pAvatarImage = LoadPicFromLocal(m_chosenAvatar);
            m_vn_user->setAvatarId(m_chosenAvatar);
            m_vn_user->sendGetUserInfo(nullptr);
        }
        break;
    case 81:
        if (m_bNameChanged)
        {
            // The chat account is the user's name: log in again under the new one; the screen closes once
            // the chat is back.
            m_vn_chat->Logout();
            // When the login cannot start, the screen closes now; otherwise OnChatConnected closes
            // it.
            if (!m_vn_chat->Login(m_vn_user->getUserName(), m_vn_user->getPassword()))
            {
                m_bNameChanged = false;
                m_pHandler->PopOrvaneState(true);
            }
        }
        else
            m_pHandler->PopOrvaneState(true);
        break;
    case 50:
        // The new password becomes the account's and the saved login's, and m_bPasswordDone routes
        // the box's dismissal to the main page.
        m_vn_user->setPassword(m_newPassword);
        COrvane::SaveUserInfo(m_bAutoLogin, m_vn_user->getUserName(), m_newPassword, 0);
        ShowBox(241, orvane::GetString(191), PAGE_PASSWORD);
        m_bPasswordDone = true;
        break;
    case 103:
    {
        // List indexes may shift after uploads and deletes, so the highlight and the choice are
        // found again by id. A chosen id that is no longer listed falls back to the account's
        // avatar, and a lost highlight follows the choice. The grid item is the index plus one, so
        // list entry 3 is item 4.
        int highlighted = FindAvatar(m_highlightId);
        int chosen = FindAvatar(m_chosenAvatar);
        if (chosen < 0)
        {
            Copy(m_chosenAvatar, sizeof(m_chosenAvatar), m_vn_user->getAvatarId());
            chosen = FindAvatar(m_chosenAvatar);
        }
        m_chosenIndex = chosen;
        if (highlighted < 0)
        {
            Copy(m_highlightId, sizeof(m_highlightId), m_chosenAvatar);
            highlighted = chosen;
        }
        m_grid.highlight = highlighted + 1;
        // Pictures are reloaded before InitSelAvatarData, which sizes the grid from the new
        // m_avatarCount.
        ReloadAvatarPictures();
        InitSelAvatarData();
        m_state = PAGE_AVATAR;
        DownloadNextAvatar();
        break;
    }
    case 101:
    {
        // A reply that comes with no download in flight, or for a slot beyond the current list, is
        // ignored.
        if (m_downloadIndex < 0 || m_downloadIndex >= m_avatarCount) break;
        const int i = m_downloadIndex;
        delete m_avatarPics[i];
        m_avatarPics[i] = nullptr;
        // The picture's Base64 follows the reply's first character, up to the end or the next '|'.
        const char* text = length > 1 ? data + 1 : "";
        const void* bar = length > 1 ? std::memchr(text, '|', static_cast<size_t>(length - 1)) : nullptr;
        // For a 7-byte reply whose sixth byte is '|', text starts at the second byte and n is 4;
        // without a bar, n is length-1.
        const int n =
            length > 1 ? (bar ? static_cast<int>(static_cast<const char*>(bar) - text) : length - 1) : 0;
        int size = 0;
        unsigned char* bytes = n > 0 ? OrvaneStateLogin::base64_decode(text, n, &size) : nullptr;
        // A picture that decodes is shown and saved under its avatar id; otherwise an empty image
        // fills the slot, so DownloadNextAvatar moves on instead of asking again.
        if (bytes && size > 0)
        {
            m_avatarPics[i] = new orvane::CGLImage(reinterpret_cast<const char*>(bytes), size);
            SavePicToLocal(m_vn_user->getUserAvatarId(i), reinterpret_cast<const char*>(bytes), size);
        }
        else
            m_avatarPics[i] = new orvane::CGLImage;
        delete[] bytes;
        // Clearing the index lets the next missing picture be requested.
        m_downloadIndex = -1;
        DownloadNextAvatar();
        break;
    }
    case 102:
        // Reply 102 ends a delete. On the replace path it has made room for the picked photo,
        // which is uploaded next; after a plain delete the list is fetched again.
        if (m_bUploading)
            UploadPickedPicture();
        else
            m_vn_user->sendGetAvatarList();
        break;
    default:
        OrvaneState::OnRequestSuccess(request, data, length);
        break;
    }
}

void OrvaneStateProfile::OnRequestFailure(int request, int error)
{
    // Failures of requests other than 16 and 101 show their error over m_lastState when it lies
    // from PAGE_MAIN to PAGE_PASSWORD in the page enum, and over the main page otherwise.
    if (request != 16 && request != 101)
        ShowError(error, m_lastState >= PAGE_MAIN && m_lastState <= PAGE_PASSWORD ? m_lastState : PAGE_MAIN);
    // m_bSending is set only while DownloadNextAvatar sends a download; a failure reported inside
    // that call is left to it, since it fills the slot and moves on itself.
    if (m_bSending) return;
    if (request == 101 && m_downloadIndex >= 0 && m_downloadIndex < m_avatarCount)
    {
        // A picture that failed is shown without one for as long as the screen is open; asking for it
        // again at once would repeat the failure without end.
        delete m_avatarPics[m_downloadIndex];
        m_avatarPics[m_downloadIndex] = new orvane::CGLImage;
    }
    if (request == 101) m_downloadIndex = -1;
    // Downloads resume after any failure, and an upload in progress is given up.
    DownloadNextAvatar();
    m_bUploading = false;
    // The requests this screen sends are fully handled here; failures of other requests still
    // reach the base state.
    switch (request)
    {
    case 14:
    case 50:
    case 71:
    case 82:
    case 101:
        return;
    default:
        OrvaneState::OnRequestFailure(request, error);
        break;
    }
}

// After a name change, reply 81 logs the chat in again; once it connects, the flag is cleared and
// the screen closes. Without a name change this does nothing.
void OrvaneStateProfile::OnChatConnected()
{
    if (!m_bNameChanged) return;
    m_bNameChanged = false;
    m_pHandler->PopOrvaneState(true);
}

// Registers the screen again for replies and resumes downloads of any missing pictures.
void OrvaneStateProfile::SwitchState()
{
    RegisterOnlineObject();
    DownloadNextAvatar();
}

// Rebuilds the picture slots for the current list: saved pictures load at once, and a null slot
// marks one to download. The array is value-initialized to nulls and has at least one slot even
// for an empty list; any download in flight is forgotten.
void OrvaneStateProfile::ReloadAvatarPictures()
{
    for (int i = 0; i < m_avatarCount; ++i)
        delete m_avatarPics[i];
    delete[] m_avatarPics;
    m_avatarCount = m_vn_user->getNumberAvatarList();
    m_avatarPics = new orvane::CGLImage*[m_avatarCount > 0 ? m_avatarCount : 1]();
    for (int i = 0; i < m_avatarCount; ++i)
    {
        const char* id = m_vn_user->getUserAvatarId(i);
        // Only names the save folder accepts are looked for; others are fetched and shown, never stored.
        m_avatarPics[i] = id && IsSafeLocalName(id) ? LoadPicFromLocal(id) : nullptr;
    }
    m_downloadIndex = -1;
}

// Requests at most one picture at a time: nothing is sent while m_downloadIndex holds a slot or a
// send is under way. It takes the first null slot, and a send refused at once gets an empty image
// while the loop goes on to the next null slot. It therefore ends once every slot is filled or one
// request is out.
void OrvaneStateProfile::DownloadNextAvatar()
{
    if (m_downloadIndex >= 0 || m_bSending) return;
    for (int i = 0; i < m_avatarCount; ++i)
        if (!m_avatarPics[i])
        {
            m_downloadIndex = i;
            m_bSending = true;
            const bool sent = m_vn_user->sendDownloadAvatar(m_vn_user->getUserAvatarId(i)) != 0;
            m_bSending = false;
            if (sent) return;
            // Refused at once: shown without a picture instead of being asked for again and again.
            m_avatarPics[i] = new orvane::CGLImage;
            m_downloadIndex = -1;
        }
}

// Uploads the picked photo as its Base64 behind a leading '"' character; m_bUploading routes reply
// 71 to a list refresh, and the wait returns to the avatar page. The flag is cleared first, so
// neither UpdateAnimation nor the message box starts the upload again.
void OrvaneStateProfile::UploadPickedPicture()
{
    isAvatarChanged = false;
    const std::string text = "\"" + base64_encode(pPicBuf, iPicLength);
    m_bUploading = true;
    Wait(PAGE_AVATAR);
    m_vn_user->sendUploadUserPhoto(text.c_str());
}

// An avatar counts as custom when its id does not start with 's'; a null id is not custom.
bool OrvaneStateProfile::IsCustom(int entry) const
{
    const char* id = m_vn_user->getUserAvatarId(entry);
    return id && id[0] != 's';
}

int OrvaneStateProfile::CustomAvatarCount() const
{
    int n = 0;
    for (int i = 0; i < m_vn_user->getNumberAvatarList(); ++i)
        if (IsCustom(i)) ++n;
    return n;
}

// Below the custom-avatar limit, a notice box is shown and isAvatarChanged stays set, so
// dismissing it uploads the photo. At or above the limit, a yes/no question (button type 1) asks
// to replace one; kConfirmYes and kConfirmNo handle the answer.
void OrvaneStateProfile::TakePickedPicture()
{
    if (CustomAvatarCount() < kMaxCustomAvatars)
    {
        ShowBox(38, (std::string("\n") + orvane::GetString(211)).c_str(), PAGE_AVATAR);
        return;
    }
    m_pMessageBox->SetTitle(orvane::GetString(38));
    m_pMessageBox->SetText(orvane::GetString(215));
    m_pMessageBox->SetButtonType(1);
    m_lastState = PAGE_AVATAR;
    m_state = PAGE_QUESTION;
}

// Lists the custom avatars the replace page offers, in list order, without the highlighted entry;
// HandleReplace and PaintReplace both index this list, so cell n is candidate n.
std::vector<int> OrvaneStateProfile::ReplaceCandidates() const
{
    std::vector<int> out;
    for (int i = 0; i < m_avatarCount; ++i)
        if (IsCustom(i) && i != m_grid.highlight - 1) out.push_back(i);
    return out;
}

// ---- the grids ----

void OrvaneStateProfile::InitSelAvatarData()
{
    // On a fresh opening the highlight starts on the chosen avatar; coming back from a box or a
    // wait over the avatar page keeps the highlight and the page. Items are the avatars plus the
    // library cell, 10 per page: 19 avatars give 20 items and (19+10)/10 = 2 pages, while 20
    // avatars give 3. The page dots, 15 pixels apart, are centered in 486 pixels, so 2 pages start
    // at (486-30)/2 = 228.
    Grid& g = m_grid;
    if (m_state != PAGE_AVATAR && m_lastState != PAGE_AVATAR)
    {
        g.highlight = m_chosenIndex + 1;
        const char* id = m_vn_user->getUserAvatarId(m_chosenIndex);
        if (id) Copy(m_highlightId, sizeof(m_highlightId), id);
    }
    const int page = g.page;
    const bool keep = m_state == PAGE_AVATAR || m_lastState == PAGE_AVATAR;
    const int highlight = g.highlight;
    g = Grid();
    g.highlight = highlight;
    g.items = m_avatarCount + 1;
    g.cell = 56;
    g.gap = 20;
    g.pageGap = 20;
    g.rowStep = 66;
    g.perPage = 10;
    g.pages = (m_avatarCount + 10) / 10;
    g.pageWidth = 400;
    g.totalWidth = g.pages * 400;
    g.width = 360;
    g.originX = 60;
    g.originY = 101;
    g.dotsX = (486 - 15 * g.pages) / 2;
    g.dotsY = 255;
    g.cellScale = 0.875f;
    if (keep && page < g.pages)
    {
        // Back on the grid after a box: the page stays where it was.
        g.page = page;
        g.scroll = g.prevScroll = -page * g.pageWidth;
    }
}

// Countries fill 11 pages of 8, with an extra gap between pages; 11 pages of 438 pixels give the
// total width 4818. The highlight is the account's country index minus one, which Go undoes.
void OrvaneStateProfile::InitSelCountryData()
{
    Grid& g = m_grid;
    g = Grid();
    g.highlight = m_countryIndex - 1;
    g.items = kCountries;
    g.cell = 78;
    g.gap = 18;
    g.pageGap = 3 * 18;
    g.rowStep = 78;
    g.perPage = 8;
    g.pages = 11;
    g.pageWidth = 438;
    g.totalWidth = 4818;
    g.width = 366;
    g.originX = 57;
    g.originY = 101;
    g.dotsX = 160;
    g.dotsY = 255;
    g.cellScale = 1.0f;
}

// Items fill two rows column by column, with an extra pageGap after each full page, shifted by the
// scroll. Avatar item 11 is column 5, row 1 on page 1: x = 60 + scroll + 76*5 + 20 = 460 + scroll
// and y = 101 + 66 = 167. Scrolled to page 1 (-400), item 10 lands at 60 like item 0.
void OrvaneStateProfile::ItemPosition(int item, int& x, int& y) const
{
    const Grid& g = m_grid;
    x = g.originX + g.scroll + (g.cell + g.gap) * (item / 2) + g.pageGap * (item / g.perPage);
    y = g.originY + g.rowStep * (item % 2);
}

// Moves a tapped item to the preview in three equal steps and, in the same three steps, shrinks it
// from the cell scale to the preview size (0.828125 for avatars, 53 pixels for flags); UpdateGrid
// runs the steps and makes the item the highlight at the end.
void OrvaneStateProfile::StartFlight(int item)
{
    Grid& g = m_grid;
    int x = 0, y = 0;
    ItemPosition(item, x, y);
    const bool avatar = m_state == PAGE_AVATAR;
    const float toX = avatar ? m_previewX : m_countryPreviewX, toY = avatar ? m_previewY : m_countryPreviewY;
    g.flying = true;
    g.flyDone = false;
    g.flyItem = item;
    g.flyX = static_cast<float>(x);
    g.flyY = static_cast<float>(y);
    g.flyStepX = (toX - x) / 3.0f;
    g.flyStepY = (toY - y) / 3.0f;
    g.flyScale = g.cellScale;
    g.flyScaleStep = avatar ? (0.828125f - 0.875f) / 3.0f : (53.0f / g.cell - 1.0f) / 3.0f;
}

// Countries fly at once. In edit mode, a tap asks to delete only a custom avatar that is not the
// account's current one and whose picture has loaded; other taps do nothing. Outside edit mode,
// the library cell opens the photo library for a new pick, avatars in state 1 or 2 get a notice
// (strings 212 and 213) instead, and the rest fly.
void OrvaneStateProfile::TapItem(int item)
{
    Grid& g = m_grid;
    if (m_state == PAGE_COUNTRY)
    {
        StartFlight(item);
        return;
    }
    if (g.editMode)
    {
        const int entry = item - 1;
        const char* current = m_vn_user->getAvatarId();
        if (item > 0 && IsCustom(entry) && !SameId(m_vn_user->getUserAvatarId(entry), current) &&
            m_avatarPics[entry] && m_avatarPics[entry]->GetTexture())
        {
            m_askedEntry = entry;
            m_pMessageBox->SetTitle(orvane::GetString(38));
            m_pMessageBox->SetText(orvane::GetString(214));
            m_pMessageBox->SetButtonType(1);
            m_lastState = PAGE_AVATAR;
            m_state = PAGE_QUESTION;
        }
        return;
    }
    if (item == 0)
    {
        ClearPickedPicture();
        orvane::ShowPhotoLibrary(&pPicBuf, &iPicLength, &OrvaneStateProfile::CallBackEndPhotoLibrary);
        return;
    }
    const int state = m_vn_user->getUserAvatarState(item - 1);
    if (state == 1 || state == 2)
    {
        ShowBox(22, orvane::GetString(state == 1 ? 212 : 213), PAGE_AVATAR);
        return;
    }
    StartFlight(item);
}

// Event kind 1 with newPress is handled as a press, kind 3 as a move and kind 2 as a release. The
// arrows work only while the grid rests exactly on a page. Returns true when the grid used the
// event.
bool OrvaneStateProfile::HandleGrid(const orvane::_event& event)
{
    Grid& g = m_grid;
    const bool avatar = m_state == PAGE_AVATAR;
    const int x = event.x, y = event.y;
    const bool onPage = g.scroll == -g.page * g.pageWidth;
    const bool prevUsable = onPage && g.page > 0, nextUsable = onPage && g.page < g.pages - 1;
    const bool onPrev = x >= 25 && x <= 44 && y >= 145 && y <= 184;
    const bool onNext = x >= 433 && x <= 452 && y >= 145 && y <= 184;
    const int gridTop = g.originY - 10;
    const int gridBottom = gridTop + 2 * g.cell + (avatar ? 20 : 0);
    const bool inGrid = x >= g.originX && x < g.originX + g.width && y >= gridTop && y < gridBottom;
    const bool inEditArea = x >= 22 && x <= 458 && y >= 86 && y <= 243;
    switch (event.kind)
    {
    case 1:
        if (!event.newPress) break;
        if (prevUsable && onPrev)
        {
            g.prevPressed = true;
            return true;
        }
        if (nextUsable && onNext)
        {
            g.nextPressed = true;
            return true;
        }
        // In edit mode, a press outside the editing area is swallowed and ends edit mode on
        // release if the finger is still outside.
        g.outsidePress = avatar && g.editMode && !inEditArea;
        if (inGrid)
        {
            g.dragging = true;
            g.moved = false;
            g.touchX = g.pressX = x;
            g.prevScroll = g.scroll;
            g.slowFrames = 0;
            g.speed = 0;
            if (avatar)
            {
                // Avatar rows are hit-tested cell+5 = 61 pixels apart; the cell under the finger,
                // checked against its real position, starts the long-press count for edit mode.
                const int col = (x - g.originX) / (g.cell + g.gap);
                const int row = (y - g.originY) / (g.cell + 5);
                int cx = 0, cy = 0;
                const int item = 2 * col + row + g.page * g.perPage;
                ItemPosition(item, cx, cy);
                g.cellPressed = item < g.items && x >= cx && x < cx + g.cell && y >= cy && y < cy + g.cell;
                g.pressFrames = 0;
            }
            return true;
        }
        if (g.outsidePress) return true;
        break;
    case 3:
        if (g.prevPressed && !onPrev) g.prevPressed = false;
        if (g.nextPressed && !onNext) g.nextPressed = false;
        if (g.dragging)
        {
            g.scroll += x - g.touchX;
            g.touchX = x;
            // The scroll stays between 0 (first page) and pageWidth - totalWidth (last page); with
            // 2 avatar pages, the lowest is 400 - 800 = -400.
            const int low = g.pageWidth - g.totalWidth;
            if (g.scroll < low) g.scroll = low;
            if (g.scroll > 0) g.scroll = 0;
            // Moving more than a pixel from the press cancels the long press and any flight, so
            // the release is not a tap.
            if (std::abs(x - g.pressX) > 1)
            {
                g.moved = true;
                g.cellPressed = false;
                g.flying = false;
            }
            return true;
        }
        break;
    case 2:
        if (g.prevPressed || g.nextPressed)
        {
            if (g.prevPressed && onPrev && g.page > 0) --g.page;
            if (g.nextPressed && onNext && g.page < g.pages - 1) ++g.page;
            g.prevPressed = g.nextPressed = false;
            return true;
        }
        if (g.outsidePress)
        {
            g.outsidePress = false;
            if (!inEditArea) g.editMode = false;
            return true;
        }
        if (g.dragging)
        {
            g.dragging = false;
            g.cellPressed = false;
            if (std::abs(x - g.pressX) > 1) g.moved = true;
            const int start = -g.page * g.pageWidth;
            // A drag that lingered (slowFrames) changes page only past half the grid width: from
            // page 0 with width 360, a scroll of -190 goes to page 1 and -170 stays. A quick flick
            // changes page in the direction of the last frame's speed.
            if (g.slowFrames > 0)
            {
                if (g.scroll < start - g.width / 2)
                    ++g.page;
                else if (g.scroll > start + g.width / 2)
                    --g.page;
            }
            else if (g.scroll < start && g.speed < 0)
                ++g.page;
            else if (g.scroll > start && g.speed > 0)
                --g.page;
            if (g.page < 0) g.page = 0;
            if (g.page > g.pages - 1) g.page = g.pages - 1;
            // A release without movement is a tap; taps off the two rows, past the last item, on
            // the flying item or on the highlight do nothing.
            if (!g.moved)
            {
                const int col = (x - g.originX) / (g.cell + g.gap);
                const int row = (y - g.originY) / (avatar ? g.cell + 5 : g.cell);
                // Country taps just above the grid are dropped here because integer division would
                // round a small negative distance to row 0.
                if (!avatar && (y < g.originY || row > 1)) return true;
                if (row < 0 || row > 1) return true;
                const int item = 2 * col + row + g.page * g.perPage;
                if (item >= g.items || (g.flying && item == g.flyItem) || item == g.highlight) return true;
                TapItem(item);
            }
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// Runs each frame on the grid pages. While dragging, it records the per-frame speed, counts slow
// frames and, on the avatar page, turns a press held on a cell into edit mode after
// kEditPressFrames; otherwise it glides to the current page.
void OrvaneStateProfile::UpdateGrid()
{
    Grid& g = m_grid;
    if (g.dragging)
    {
        g.speed = g.scroll - g.prevScroll;
        g.prevScroll = g.scroll;
        if (std::abs(g.speed) <= 2) ++g.slowFrames;
        if (m_state == PAGE_AVATAR && g.cellPressed && !g.moved && !g.editMode &&
            ++g.pressFrames > kEditPressFrames)
        {
            g.editMode = true;
            g.cellPressed = false;
            // The press that opened edit mode is not also a tap.
            g.moved = true;
        }
    }
    else
    {
        const int target = -g.page * g.pageWidth;
        // The glide moves at the flick's speed or at 20 pixels a frame and never overshoots: from
        // -100 at rest to page 1 (-400) it takes 15 frames.
        const int step = std::abs(g.speed) > 2 ? std::abs(g.speed) : 20;
        if (g.scroll < target)
            g.scroll = g.scroll + step > target ? target : g.scroll + step;
        else if (g.scroll > target)
            g.scroll = g.scroll - step < target ? target : g.scroll - step;
        g.prevScroll = g.scroll;
    }
    if (g.flying)
    {
        const bool avatar = m_state == PAGE_AVATAR;
        const float toX = avatar ? m_previewX : m_countryPreviewX;
        const float remaining = toX - g.flyX;
        // The flight ends when the remaining distance is under one step: at 90 pixels with steps
        // of 30, the item moves three times and lands on the fourth frame as the highlight. A zero
        // step ends it at once.
        if (std::abs(remaining) < std::abs(g.flyStepX) || g.flyStepX == 0)
        {
            g.flying = false;
            g.flyDone = true;
            g.highlight = g.flyItem;
            if (avatar)
            {
                // For avatars the highlight is also kept by id, so reply 103 can find it again
                // after the list changes.
                const char* id = m_vn_user->getUserAvatarId(g.flyItem - 1);
                Copy(m_highlightId, sizeof(m_highlightId), id);
            }
        }
        else
        {
            g.flyX += g.flyStepX;
            g.flyY += g.flyStepY;
            g.flyScale += g.flyScaleStep;
        }
    }
}

// On the replace page, a press inside the panel can become a tap unless the finger moves more than
// 2 pixels across or 3 down. The release picks a cell on a 78 by 66 pitch of 56-pixel cells,
// ignoring the gaps, so a release at (150, 180) is column 1, row 1, candidate 3. A candidate whose
// picture has loaded is deleted with m_bUploading set, so reply 102 uploads the picked photo next.
void OrvaneStateProfile::HandleReplace(const orvane::_event& event)
{
    const int x = event.x, y = event.y;
    if (event.kind == 1 && event.newPress)
    {
        m_replacePressed = x >= 37 && x <= 444 && y >= 48 && y <= 247;
        m_replaceX = x;
        m_replaceY = y;
    }
    else if (event.kind == 3 && m_replacePressed)
    {
        if (std::abs(x - m_replaceX) > 2 || std::abs(y - m_replaceY) > 3) m_replacePressed = false;
    }
    else if (event.kind == 2 && m_replacePressed)
    {
        m_replacePressed = false;
        if (x < 60 || y < 100 || (x - 60) % 78 > 56 || (y - 100) % 66 > 56) return;
        const int col = (x - 60) / 78, row = (y - 100) / 66;
        if (row > 1) return;
        // The cell shows the n-th candidate, so the n-th candidate is the one given up.
        const std::vector<int> shown = ReplaceCandidates();
        const size_t n = static_cast<size_t>(2 * col + row);
        if (n >= shown.size()) return;
        const int entry = shown[n];
        if (!m_avatarPics[entry] || !m_avatarPics[entry]->GetTexture()) return;
        m_bUploading = true;
        Wait(PAGE_AVATAR);
        m_vn_user->sendDelCustomAvatar(m_vn_user->getUserAvatarId(entry));
    }
}

// ---- frames and input ----

void OrvaneStateProfile::UpdateAnimation()
{
    // Each frame only the shown page's menu or grid is updated, and a photo that arrived while the
    // avatar page is shown is taken up here.
    OrvaneState::UpdateAnimation();
    if (m_state == PAGE_MAIN)
    {
        // The email option cannot stay on without an email, for example after the email was erased
        // in its entry.
        if (!m_email[0] && m_bEmailFlag)
        {
            m_bEmailFlag = false;
            SetEmailBox();
        }
        m_pMainMenu->Update();
    }
    else if (m_state == PAGE_PASSWORD)
        m_pPasswordMenu->Update();
    else if (m_state == PAGE_QUESTION)
        m_pConfirmMenu->Update();
    if (m_state == PAGE_AVATAR || m_state == PAGE_COUNTRY) UpdateGrid();
    if (m_state == PAGE_AVATAR && isAvatarChanged) TakePickedPicture();
}

// Each page takes its own input. The main, password and grid pages pass what they do not use to
// the base state, while the question, replace and waiting pages keep every event from it.
bool OrvaneStateProfile::HandleEvent(orvane::_event event)
{
    switch (m_state)
    {
    case PAGE_MAIN:
    case PAGE_PASSWORD:
        if (GetPageMenu(m_state)->HandleEvent(event)) return true;
        return OrvaneState::HandleEvent(event);
    case PAGE_AVATAR:
    case PAGE_COUNTRY:
        if (HandleGrid(event)) return true;
        return OrvaneState::HandleEvent(event);
    case PAGE_QUESTION:
        return m_pConfirmMenu->HandleEvent(event);
    case PAGE_REPLACE:
        HandleReplace(event);
        return true;
    case PAGE_WAITING:
        return true;
    case PAGE_MESSAGE:
        // Only a release (kind 2) closes the box. After a password change it returns to the main
        // page and restores the toolbar; with a picked photo still pending it starts the upload;
        // otherwise it goes back to m_lastState.
        if (event.kind != 2) return true;
        if (m_bPasswordDone)
        {
            m_bPasswordDone = false;
            EnableGo(true);
            m_pMenu->GetItem(0)->SetTitle("");
            m_state = PAGE_MAIN;
        }
        else if (isAvatarChanged)
            UploadPickedPicture();
        else
            m_state = m_lastState;
        return true;
    default:
        return false;
    }
}

// ---- painting ----

void OrvaneStateProfile::Paint()
{
    // Waiting and message pages paint the page they return to underneath, and the question and
    // replace overlays are drawn over the avatar grid.
    m_pHandler->ClearScreen();
    switch (m_state)
    {
    case PAGE_WAITING:
        PaintPage(m_lastState);
        PaintLoading();
        break;
    case PAGE_MESSAGE:
        PaintPage(m_lastState);
        m_pMessageBox->Repaint(m_pHandler);
        break;
    case PAGE_QUESTION:
        PaintDelConfirm();
        break;
    case PAGE_REPLACE:
        PaintReplace();
        break;
    default:
        PaintPage(m_state);
        break;
    }
}

void OrvaneStateProfile::PaintPage(int page)
{
    switch (page)
    {
    case PAGE_MAIN:
        PaintMain();
        break;
    case PAGE_AVATAR:
        PaintSelAvatar();
        break;
    case PAGE_COUNTRY:
        PaintSelCountry();
        break;
    case PAGE_PASSWORD:
        PaintChangePwd();
        break;
    default:
        break;
    }
}

// Flags come from sprite sheet 1, with the country index as the frame, scaled around (x, y).
void OrvaneStateProfile::PaintFlag(int index, int x, int y, float sx, float sy)
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    if (!g) return;
    g->BeginScale(sx, sy, x, y);
    Frame(m_pHandler, index, x, y, 1);
    g->EndScale();
}

void OrvaneStateProfile::PaintMain()
{
    Backdrop(m_pHandler);
    Frame(m_pHandler, 2, 0, 0);
    Text(m_pHandler, 1, orvane::GetString(135), 180, 35, 6);
    // The avatar chosen in the grid is shown here before Go sends it; before any choice, the
    // account's loaded picture is shown.
    orvane::CGLImage* avatar = m_chosenIndex >= 0 ? GetAvatarPicture(m_chosenIndex) : nullptr;
    PaintAvatar(avatar ? avatar : g_pAvatarImage, 23, 28, 92, 92);
    PaintFlag(m_countryIndex, 320, 80, 0.5f, 26.0f / 53.0f);
    // Four divider rows 34 pixels apart sit under the name, password and email lines.
    for (int y : {135, 169, 203, 237})
        Frame(m_pHandler, 94, 0, y);
    Text(m_pHandler, kLabelFont, orvane::GetString(44), 23, 154, 6, 95);
    Text(m_pHandler, kLabelFont, orvane::GetString(45), 23, 188, 6, 95);
    Text(m_pHandler, kLabelFont, orvane::GetString(43), 23, 222, 6, 95);
    Text(m_pHandler, 0, m_userName, 120, 154, 6, 255);
    const char* password = m_vn_user->getPassword();
    // The password shows as one star per character of the stored password, never as its text.
    Text(m_pHandler, 6, std::string(password ? std::strlen(password) : 0, '*').c_str(), 120, 188, 6, 255);
    Text(m_pHandler, 6, m_email, 120, 222, 6, 255);
    m_pMainMenu->Repaint(m_pHandler);
    OrvaneState::Paint();
}

void OrvaneStateProfile::PaintChangePwd()
{
    Backdrop(m_pHandler);
    Frame(m_pHandler, 2, 0, 0);
    Text(m_pHandler, 2, orvane::GetString(47), 180, 35, 6);
    m_pPasswordMenu->Repaint(m_pHandler);
    const struct
    {
        int id;
        const char* text;
    } fields[] = {
        {kOldPassword, m_oldPassword}, {kNewPassword, m_newPassword}, {kRepeatPassword, m_repeatPassword}};
    for (const auto& f : fields)
    {
        const orvane::_TouchRect& r = m_pPasswordMenu->GetItemById(f.id)->GetRect();
        // The stars sit in each field's rect: the old password field, at y 74 with height 54, puts
        // them at 74 + 27 + 12 = 113.
        Text(m_pHandler, 3, std::string(std::strlen(f.text), '*').c_str(), r.x + 10, r.y + r.h / 2 + 12, 2);
    }
    OrvaneState::Paint();
}

// Draws one grid cell: item 0 is the library frame, and other items are the avatar picture with
// overlays for states 1 and 2. In edit mode, cells jiggle by up to one pixel each way, out of step
// with their neighbours. Deletable avatars get frame 240 under the same test TapItem uses, apart
// from the loaded picture.
void OrvaneStateProfile::PaintListAvatar(int item, int x, int y)
{
    const Grid& g = m_grid;
    const int size = static_cast<int>(64 * g.cellScale);
    if (g.editMode)
    {
        x += ((item + m_frameCount) % 4) / 2;
        y += (item + m_frameCount) % 2;
    }
    if (item == 0)
    {
        Frame(m_pHandler, 3, x, y);
        return;
    }
    const int entry = item - 1;
    PaintAvatar(m_avatarPics[entry], x, y, size, size);
    const int state = m_vn_user->getUserAvatarState(entry);
    if (state == 1) Frame(m_pHandler, 278, x, y);
    if (state == 2) Frame(m_pHandler, 277, x, y);
    if (g.editMode && IsCustom(entry) && !SameId(m_vn_user->getUserAvatarId(entry), m_vn_user->getAvatarId()))
        Frame(m_pHandler, 240, x - 8, y - 8);
}

// Page dots mark the current page; the arrows show under the same resting-on-page test HandleGrid
// uses to accept them.
void OrvaneStateProfile::PaintGridChrome()
{
    const Grid& g = m_grid;
    for (int p = 0; p < g.pages; ++p)
        Frame(m_pHandler, p == g.page ? 13 : 12, g.dotsX + 15 * p, g.dotsY);
    const bool onPage = g.scroll == -g.page * g.pageWidth;
    if (onPage && g.page > 0) Frame(m_pHandler, g.prevPressed ? 5 : 4, 0, 0);
    if (onPage && g.page < g.pages - 1) Frame(m_pHandler, g.nextPressed ? 7 : 6, 0, 0);
}

void OrvaneStateProfile::PaintSelAvatar()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    const Grid& grid = m_grid;
    Backdrop(m_pHandler);
    for (int frame : {2, 1})
        Frame(m_pHandler, frame, 0, 0);
    Text(m_pHandler, 2, orvane::GetString(236), 180, 35, 6);
    const int entry = grid.highlight - 1;
    // The preview shows the highlighted avatar, or the account's picture while the library cell or
    // nothing is highlighted.
    orvane::CGLImage* preview = entry >= 0 && entry < m_avatarCount ? m_avatarPics[entry] : g_pAvatarImage;
    PaintAvatar(preview, m_previewX, m_previewY, 53, 53);
    Text(m_pHandler, 6, m_vn_user->getUserName(), 88, 60, 20);
    if (g)
    {
        g->SaveClip();
        g->SetClip(grid.originX - 8, grid.originY - 10, grid.width + 10, 170);
        for (int i = 0; i < grid.items; ++i)
        {
            // The highlight lives in the preview and a flying item is drawn on its own, so neither
            // is painted in the grid; cells wholly outside the clip are skipped.
            if (i == grid.highlight || (grid.flying && i == grid.flyItem)) continue;
            int x = 0, y = 0;
            ItemPosition(i, x, y);
            if (x + grid.cell < grid.originX - 8 || x > grid.originX + grid.width) continue;
            PaintListAvatar(i, x, y);
        }
        // Scaled pictures keep a clip of their own: the whole screen comes back explicitly.
        g->ResetClip();
        // Only avatar entries (items above 0) are drawn in flight, from their list slot.
        if (grid.flying && grid.flyItem > 0)
        {
            const int size = static_cast<int>(64 * grid.flyScale);
            PaintAvatar(m_avatarPics[grid.flyItem - 1], static_cast<int>(grid.flyX),
                        static_cast<int>(grid.flyY), size, size);
        }
    }
    PaintGridChrome();
    OrvaneState::Paint();
}

void OrvaneStateProfile::PaintSelCountry()
{
    orvane::COrvaneGraphics* g = m_pHandler->GetGraphics();
    const Grid& grid = m_grid;
    Backdrop(m_pHandler);
    for (int frame : {2, 1})
        Frame(m_pHandler, frame, 0, 0);
    Text(m_pHandler, 2, orvane::GetString(237), 180, 35, 6);
    // The highlighted country's flag is shown here together with its name, string 52 plus the
    // highlight.
    PaintFlag(grid.highlight + 1, m_countryPreviewX, m_countryPreviewY, 36.0f / 52.0f, 36.0f / 53.0f);
    Text(m_pHandler, 6, orvane::GetString(grid.highlight + 52), 28, 60, 20);
    if (g)
    {
        g->SaveClip();
        g->SetClip(grid.originX, grid.originY, grid.width, 2 * grid.cell);
        for (int i = 0; i < grid.items; ++i)
        {
            if (i == grid.highlight || (grid.flying && i == grid.flyItem)) continue;
            int x = 0, y = 0;
            ItemPosition(i, x, y);
            if (x + grid.cell < grid.originX || x > grid.originX + grid.width) continue;
            PaintFlag(i + 1, x, y, grid.cellScale, grid.cellScale);
        }
        // Scaled pictures keep a clip of their own: the whole screen comes back explicitly.
        g->ResetClip();
        if (grid.flying)
            PaintFlag(grid.flyItem + 1, static_cast<int>(grid.flyX), static_cast<int>(grid.flyY),
                      grid.flyScale, grid.flyScale);
    }
    PaintGridChrome();
    OrvaneState::Paint();
}

void OrvaneStateProfile::PaintDelConfirm()
{
    // The question is drawn over the avatar page covered by tinted frame 0, followed by the box
    // and its yes/no menu.
    PaintSelAvatar();
    if (orvane::COrvaneGraphics* g = m_pHandler->GetGraphics())
    {
        g->m_bUseColor = true;
        g->m_color = 0x80000000;
        Frame(m_pHandler, 0, 0, 0);
        g->m_bUseColor = false;
    }
    m_pMessageBox->Repaint(m_pHandler);
    m_pConfirmMenu->Repaint(m_pHandler);
}

void OrvaneStateProfile::PaintReplace()
{
    PaintSelAvatar();
    if (orvane::COrvaneGraphics* g = m_pHandler->GetGraphics())
    {
        g->m_bUseColor = true;
        g->m_color = 0x80000000;
        Frame(m_pHandler, 0, 0, 0);
        g->m_bUseColor = false;
    }
    Frame(m_pHandler, 279, 0, 0);
    Text(m_pHandler, 6, orvane::GetString(216), 240, 70, 3);
    // Candidates are painted on the same 78 by 66 pitch that HandleReplace tests, in
    // ReplaceCandidates order.
    const std::vector<int> shown = ReplaceCandidates();
    for (size_t n = 0; n < shown.size(); ++n)
    {
        const int i = static_cast<int>(n);
        PaintAvatar(m_avatarPics[shown[n]], 60 + 78 * (i / 2), 100 + 66 * (i % 2), 56, 56);
    }
}
