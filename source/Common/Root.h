#pragma once
// The registry through which every part of the game reaches the engine and the shared services.
#include "GameLanguage.h"
#include "Singleton.h"
#include <cstddef>

namespace ostrel
{
class IDevice;
namespace scene
{
class CSceneManager;
}
namespace video
{
class IVideoDriver;
class CTextureManager;
} // namespace video
} // namespace ostrel
class AnimObject2D;
class CFont;
class CTouchpad;
class CMenuFactory;
class Graphics;
class CInput;
class CMessageCenter;

class Root : public Singleton<Root>
{
public:
    enum
    {
        SPRITE_SLOT_COUNT = 31,
        FONT_COUNT = 5
    };

    static Root* Get() { return msSingleton; }

    // Texts and languages (RootText.cpp). GetString never fails: an id outside the table, or no table,
    // gives an empty text (logged once).
    unsigned short* GetString(int id);
    void LoadLanguage(GameLanguage language);
    void LoadText(GameLanguage language);
    // Takes the table from the bytes of a text file; false (logged, no table) when they are refused.
    bool LoadTextFromMemory(const unsigned char* data, size_t size, GameLanguage language);
    void CharRemap(GameLanguage language);
    void LoadFont(GameLanguage language);
    void FreeFont();
    void FreeText();

    ostrel::IDevice* m_pDevice = nullptr;
    ostrel::scene::CSceneManager* m_pSceneManager = nullptr;
    ostrel::video::IVideoDriver* m_pVideoDriver = nullptr;
    ostrel::video::CTextureManager* m_pTextureManager = nullptr;
    AnimObject2D* m_pSprites[SPRITE_SLOT_COUNT] = {};
    CFont* m_pFonts[FONT_COUNT] = {};
    CTouchpad* m_pTouchpad = nullptr;
    CMenuFactory* m_pMenuFactory = nullptr;
    void* m_pApp = nullptr;
    Graphics* m_pGraphics = nullptr;
    void* m_pOnlineManager = nullptr;
    void* m_pNetworkEngine = nullptr;
    CInput* m_pInput = nullptr;
    CMessageCenter* m_pMessageCenter = nullptr;
    unsigned short** m_pStrings = nullptr;
    unsigned short* m_pTextBuffer = nullptr;
    int m_nStringCount = 0;
    GameLanguage m_eLanguage = LANGUAGE_NONE;
    bool m_bMissingTextReported = false;
};
