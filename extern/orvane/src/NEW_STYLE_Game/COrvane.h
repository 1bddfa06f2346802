#pragma once
// The community overlay's host: its fonts, sprite sheets, packs and texts, and the stack of screens of which
// only the top one runs. The shell builds it, updates it once a frame, hands it every touch and deletes it
// once Update returns true.
#include "Gles/OrvaneGraphics.h"
#include "NEW_STYLE_Game/OrvaneStateHandler.h"
#include "System/OrvanePlatform.h"
#include "platform/Keyboard.h"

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
