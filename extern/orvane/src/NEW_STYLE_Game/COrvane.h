#pragma once
// The community overlay's host: its fonts, sprite sheets, packs and texts, and the stack of screens of which
// only the top one runs. The shell builds it, updates it once a frame, hands it every touch and deletes it
// once Update returns true.
#include <string>

#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/OrvaneStateHandler.h"
#include "System/OrvanePlatform.h"
#include "platform/Keyboard.h"

#include <vector>

namespace orvane
{
class StringManager;
class COrvaneResFile;
class COrvaneResourceManager;
class CGLImage;
class COrvaneImageCache;
} // namespace orvane

class OrvaneState;
class OrvaneInvitationScreen;

struct OrvaneAdInfo
{
    char title[128];
    char description[128];
    char link[128];
    char fileType[10];
    int attachment_id;
    int fileSize;
    int width;
    int height;
    int times;
};

class COrvane : public OrvaneStateHandler
{
public:
    static constexpr int kStackSlots = 20;
    static constexpr int kFontCount = 14;
    static constexpr int kSpriteCount = 2;

    // The stored login ("profile.sav") and trophy record ("trophy.sav") are static so that the game reaches
    // them while no overlay is open.
    // Sizes of the stored login: the header text with its NUL, then the remember flag, the 16-byte name and
    // password fields and an optional 4-byte login time stamp.
    static constexpr int kProfileHeaderSize = 31;
    static constexpr int kFieldSize = 16;
    static constexpr int kProfileSize = 64;
    static constexpr int kProfileSizeWithTime = 68;
    // The trophy record: a 15-byte header, the bound account and one byte per trophy index.
    static constexpr int kTrophyHeaderSize = 15;
    static constexpr int kTrophyCount = 1005;
    static constexpr int kTrophyFileSize = 1024;
    static constexpr int kTrophyFlagsOffset = 19;
    static const char kProfileHeader[kProfileHeaderSize + 1];
    static const char kTrophyHeader[kTrophyHeaderSize + 1];
    static constexpr const char* kProfileFile = "profile.sav";
    static constexpr const char* kTrophyFile = "trophy.sav";

    // Writes the stored login. The password is kept only when `remember` is set; the file is the player's
    // alone (owner read and write) and replaced whole, never half written. A name or password that does not
    // fit its 16-byte field (15 bytes and the NUL) is refused rather than cut, as cutting could split a UTF-8
    // character and would store a login that no longer works.
    static bool SaveUserInfo(bool remember, const char* name, const char* password, int loginTime);
    static bool ReadUserInfo(char* name, int nameSize, char* password, int passwordSize, int* loginTime);
    static int ReadTrophyAccount();
    static bool BindTrophyAccount(int account);
    // A new array of kTrophyCount flags (delete[]), or null.
    static unsigned char* LoadTrophyData(int account);
    static bool NotifyTrophy(int index);

    // The folder the two files live in; empty: the platform's Documents folder. Tests and tools set it.
    static void SetSaveFolder(const std::string& folder);
    // The full path of a file in that folder into out (1024 bytes); false when it does not fit or no folder
    // is known.
    static bool GetSaveFilePath(char* out, const char* fileName);
    static constexpr int kPathSize = 1024;


    COrvane(void* application, void* window, void* view, int language, char* pushToken, bool showLogout);
    ~COrvane() override;
    COrvane(const COrvane&) = delete;
    COrvane& operator=(const COrvane&) = delete;

    bool PushOrvaneState(OrvaneState* state) override;
    bool PopOrvaneState(bool resume) override;
    OrvaneState* GetCurState() override;
    void TerminateGame() override { m_bTerminate = true; }
    void ClearScreen() override;
    orvane::COrvaneFont* GetFont(int index) override { return m_pFonts[index]; }
    orvane::COrvaneGraphics* GetGraphics() override { return m_pGraphics; }
    orvane::COrvaneASprite* GetASprite(int index) override { return m_pSprites[index]; }
    void DrawButton(orvane::_TouchRect rect) override;
    void DrawImage(orvane::COrvaneImage* image, int x, int y, int anchor) override;

    bool Update();
    void Paint();
    void handleTouch(float x, float y, bool down);
    // Keys and typed text for the text field that is open, if any.
    void handleKey(const platform::KeyInput& input);
    bool WantsText() const;
    void SetOrientation(int orientation);
    OrvaneState* GetChatState();

    bool IsInitialized() const { return m_pGraphics != nullptr; }
    int GetStackDepth() const { return m_iCurState; }
    OrvaneState* GetSlot(int index) const
    {
        return index >= 0 && index < kStackSlots ? m_pStates[index] : nullptr;
    }
    int GetLanguage() const { return m_iLanguage; }
    const char* GetPushToken() const { return m_pPushToken; }
    const char* GetUDID() const { return m_szUDID; }
    bool ShowLogout() const { return m_bShowLogout; }
    void* GetWindow() const { return m_pWindow; }
    orvane::StringManager* GetStringManager() { return m_pStringManager; }

    OrvaneInvitationScreen* m_pInvitationState = nullptr;
    OrvaneState* m_pDisconnectState = nullptr;
    bool m_bGameInvite = true;
    bool m_bDirectGameInvite = false;
    OrvaneAdInfo m_adInfo = {};
    orvane::CGLImage* m_pAdImage = nullptr;

private:
    void Initialize();
    void InitFont();
    bool IsStacked(const OrvaneState* state) const;

    orvane::StringManager* m_pStringManager = nullptr;
    orvane::COrvaneASprite* m_pSprites[kSpriteCount] = {};
    bool m_bPopPending = false;
    bool m_bTerminate = false;
    orvane::COrvaneResFile* m_pResFile = nullptr;
    orvane::COrvaneResourceManager* m_pResManager = nullptr;
    orvane::COrvaneDisplay* m_pDisplay = nullptr;
    orvane::COrvaneGlRenderer m_renderer;
    orvane::COrvaneGL3DCamera m_camera;
    int m_iScreenWidth = 480;
    int m_iScreenHeight = 320;
    orvane::COrvaneGraphicsGL* m_pGraphics = nullptr;
    orvane::COrvaneFont* m_pFonts[kFontCount] = {};
    orvane::COrvaneTouchpad* m_pTouchpad = nullptr;
    OrvaneState* m_pStates[kStackSlots] = {};
    // Popped screens whose slot a push took before the update that deletes them.
    std::vector<OrvaneState*> m_popped;
    int m_iCurState = 0;
    void* m_pApplication;
    void* m_pWindow;
    void* m_pView;
    int m_iLanguage;
    char* m_pPushToken;
    char m_szUDID[64] = {};
    bool m_bShowLogout;
    float m_fTouchX = 0;
    float m_fTouchY = 0;
    bool m_bTouchDown = false;
    orvane::COrvaneImageCache* m_pImageCache = nullptr;
};

extern COrvane* g_pOrvaneInstance;

// Screens pick their language's pictures through this (by host language).
extern const int LANG_PIC_MAP[6];
