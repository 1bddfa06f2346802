#pragma once
// The registry through which every part of the game reaches the engine device and its services, the
// shared sprites and fonts, the shell's services, the application object, the managers and the current
// language's texts. Application::init creates the one instance and fills the engine words and the shell
// services; the application object adds itself and its managers. The registry owns nothing: whoever puts
// a sprite or a service into a slot frees it and clears the slot.
#include "Common/GameLanguage.h"
#include "Common/Singleton.h"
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
class CTessimApp;
class Graphics;
class PyrellManager;
class CNetworkEngine;
class CInput;
class CMessageCenter;

class Root : public Singleton<Root>
{
public:
    enum
    {
        SPRITE_SLOT_NUM = 31,
        FONT_NUM = 5,
    };

    // Shared sprite slots. A slot is filled only while it is empty; those not named here stay empty.
    enum
    {
        SPRITE_BG_VERTICAL = 0,
        SPRITE_BLOCK_BIG = 3, // 3 + E_COLOR, colours 0 to 5
        SPRITE_JOINT = 10,
        SPRITE_BOARD_VERTICAL = 11,
        SPRITE_BOARD_BIG = 12,
        SPRITE_PLATE = 14,
        SPRITE_BUTTON_CONTROL = 15,
        SPRITE_FLASH = 17,
        SPRITE_EFFECT_QIZI = 18,
        SPRITE_HINT = 20,
        SPRITE_MENU_SETTING = 21,
        SPRITE_BG_MENU = 22,
        SPRITE_MENU_MULTIPLAYER = 23,
        SPRITE_IN_GAME_RES = 24,
        SPRITE_TITLE_FONT = 25,
        SPRITE_ICON_LIB = 26,
        SPRITE_ACHIEVEMENT = 27,
        SPRITE_RESULT_FONT = 30,
    };

    Root();
    ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    // The registry, or null outside the application's life.
    static Root* Get() { return msSingleton; }

    // The sprite of a slot, null for an empty slot or an index outside the table.
    AnimObject2D* GetSprite(int slot) const;
    // Puts the sprite in the slot when the slot is empty; false (and nothing changed) otherwise.
    bool SetSpriteIfEmpty(int slot, AnimObject2D* sprite);
    // Empties the slot when it holds this sprite; the caller frees the sprite.
    void ClearSprite(int slot, AnimObject2D* sprite);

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

    ostrel::IDevice* m_pDevice;
    ostrel::scene::CSceneManager* m_pSceneManager;
    ostrel::video::IVideoDriver* m_pVideoDriver;
    ostrel::video::CTextureManager* m_pTextureManager;
    AnimObject2D* m_pSprites[SPRITE_SLOT_NUM];
    CFont* m_pFonts[FONT_NUM];
    CTouchpad* m_pTouchpad;
    CMenuFactory* m_pMenuFactory;
    CTessimApp* m_pApp;
    Graphics* m_pGraphics;
    PyrellManager* m_pOnlineManager;
    CNetworkEngine* m_pNetworkEngine;
    CInput* m_pInput;
    CMessageCenter* m_pMessageCenter;
    // The current language's texts: pointers by text id into the loaded text buffer.
    unsigned short** m_pStrings;
    unsigned short* m_pTextBuffer;
    int m_nStringCount;
    GameLanguage m_eLanguage;
    // A missing text has been reported since the table was loaded.
    bool m_bMissingTextReported;
};
