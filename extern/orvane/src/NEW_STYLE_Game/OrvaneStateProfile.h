#pragma once
// The profile screen: the logged-in user's name, password, e-mail with its news option, country and avatar.
// Changes are kept on the screen until the page is confirmed, then sent one after the other (name,
// information, avatar) before the user information is fetched again and the screen closes. The avatar and
// country are chosen on paged grids swiped sideways; the avatar grid adds pictures from the platform's photo
// picker and, in its edit mode, deletes the user's own ones (ten at most).
#include "NEW_STYLE_Game/OrvaneState.h"

#include <string>
#include <vector>

class OrvaneStateProfile : public OrvaneState
{
public:
    enum Page
    {
        PAGE_MAIN = 1,
        PAGE_AVATAR = 2,
        PAGE_COUNTRY = 3,
        PAGE_PASSWORD = 4,
        PAGE_QUESTION = 5,
        PAGE_REPLACE = 6,
        PAGE_WAITING = 7,
        PAGE_MESSAGE = 8,
    };
    static constexpr int kMaxCustomAvatars = 10;
    static constexpr int kCountries = 83;
    // Pressing a cell this many frames without moving starts the avatar grid's edit mode.
    static constexpr int kEditPressFrames = 20;

    explicit OrvaneStateProfile(OrvaneStateHandler* handler);
    ~OrvaneStateProfile() override;

    void OnMenuItemClicked(int id) override;
    void OnRequestSuccess(int request, char* data, int length) override;
    void OnRequestFailure(int request, int error) override;
    void OnChatConnected() override;
    bool HandleEvent(orvane::_event event) override;
    void SwitchState() override;
    void Paint() override;
    void UpdateAnimation() override;
    int State() override { return kOvnScreenProfile; }
    bool IsProcess() override { return m_state == PAGE_WAITING; }

    // Standard Base64 (RFC 4648 alphabet, '=' padding).
    static std::string base64_encode(const unsigned char* data, int length);
    // The picture the photo picker handed back, and whether one came since it was last taken.
    static unsigned char* pPicBuf;
    static int iPicLength;
    static bool isAvatarChanged;
    static void CallBackEndPhotoLibrary();
    static void ClearPickedPicture();
    // Makes this screen the one the other screens open as the profile, unless one is set already.
    static void RegisterMaker();

    // The sideways paged grid of the avatar and country pages.
    struct Grid
    {
        int scroll = 0, prevScroll = 0;
        int highlight = 0;
        int originX = 0, originY = 0, width = 0, pageWidth = 0, totalWidth = 0;
        int items = 0, cell = 0, gap = 0, pageGap = 0, rowStep = 0;
        int touchX = 0, pressX = 0;
        bool dragging = false, moved = false;
        int pages = 1, page = 0, dotsX = 0, dotsY = 0;
        int slowFrames = 0, speed = 0, perPage = 0;
        float flyX = 0, flyY = 0, flyStepX = 0, flyStepY = 0;
        bool flying = false;
        int flyItem = -1;
        float flyScale = 1, flyScaleStep = 0;
        bool flyDone = false;
        float cellScale = 1;
        bool prevPressed = false, nextPressed = false;
        bool editMode = false, outsidePress = false, cellPressed = false;
        int pressFrames = 0;
    };

    int GetPage() const { return m_state; }
    int GetLastPage() const { return m_lastState; }
    const Grid& GetGrid() const { return m_grid; }
    const char* GetUserName() const { return m_userName; }
    const char* GetEmail() const { return m_email; }
    bool GetEmailFlag() const { return m_bEmailFlag; }
    int GetCountryIndex() const { return m_countryIndex; }
    const char* GetChosenAvatar() const { return m_chosenAvatar; }
    int GetChosenIndex() const { return m_chosenIndex; }
    const char* GetHighlightedAvatar() const { return m_highlightId; }
    int GetAvatarCount() const { return m_avatarCount; }
    orvane::CGLImage* GetAvatarPicture(int i) const
    {
        return i >= 0 && i < m_avatarCount ? m_avatarPics[i] : nullptr;
    }
    bool IsUploading() const { return m_bUploading; }
    int GetDownloadIndex() const { return m_downloadIndex; }
    OrvaneMenu* GetPageMenu(int page);
    OrvaneMenu* GetConfirmMenu() { return m_pConfirmMenu; }
    // The item's top-left corner on the current grid.
    void ItemPosition(int item, int& x, int& y) const;
    // The avatar list entries the replace page offers, in the order shown.
    std::vector<int> ReplaceCandidates() const;

private:
    void BuildMainMenu();
    void BuildPasswordMenu();
    void InitSelAvatarData();
    void InitSelCountryData();
    bool CheckProfile();
    void SendNextChange(int step);
    void SubmitPassword();
    void ShowBox(int title, const char* text, int returnTo);
    void ShowError(int code, int returnTo);
    void Wait(int returnTo);
    void PushEntry(int title, char* buffer, bool password, int limit);
    void ReloadAvatarPictures();
    void DownloadNextAvatar();
    void UploadPickedPicture();
    int CustomAvatarCount() const;
    bool IsCustom(int entry) const;
    void TakePickedPicture();
    void SetEmailBox();

    bool HandleGrid(const orvane::_event& event);
    void UpdateGrid();
    void TapItem(int item);
    void HandleReplace(const orvane::_event& event);
    void StartFlight(int item);

    void PaintPage(int page);
    void PaintMain();
    void PaintChangePwd();
    void PaintSelAvatar();
    void PaintSelCountry();
    void PaintDelConfirm();
    void PaintReplace();
    void PaintListAvatar(int item, int x, int y);
    void PaintGridChrome();
    void PaintFlag(int index, int x, int y, float sx, float sy);

    short m_previewX = 28, m_previewY = 18;
    short m_countryPreviewX = 28, m_countryPreviewY = 18;
    OrvaneMenu* m_pMainMenu = nullptr;
    OrvaneMenu* m_pPasswordMenu = nullptr;
    OrvaneMenu* m_pConfirmMenu = nullptr;
    int m_countryIndex = 1;
    char m_chosenAvatar[32] = {};
    int m_chosenIndex = -1;
    char m_email[128] = {};
    char m_userName[16] = {};
    bool m_bEmailFlag = false;
    char m_oldPassword[16] = {};
    char m_newPassword[16] = {};
    char m_repeatPassword[16] = {};
    bool m_bPasswordDone = false;
    bool m_bNameChanged = false;
    int m_state = PAGE_MAIN;
    int m_lastState = PAGE_MAIN;
    Grid m_grid;
    orvane::CGLImage** m_avatarPics = nullptr;
    int m_avatarCount = 0;
    int m_downloadIndex = -1;
    bool m_bUploading = false;
    char m_highlightId[32] = {};
    int m_askedEntry = -1;
    int m_replaceX = 0, m_replaceY = 0;
    bool m_replacePressed = false;
    bool m_bSending = false;
};
