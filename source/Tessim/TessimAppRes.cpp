// The application object's shared sprites: the start-up sprites, the menu resources in seven calls and the
// in-game sprites in 21 steps, each made only when its member is empty and published in its Root slot
// only when the slot is empty.
#include "TessimApp.h"
#include "Common/AnimObject2D.h"
#include "Common/Root.h"
#include "ostrel/os/Printer.h"
#include "ostrel/video/IVideoDriver.h"
#include <cstdio>

namespace
{
// 33.33 milliseconds, one tick at 30 per second, given to the menu-setting, hint and title-font
// sprites.
const float kTick30 = 100.0f / 3.0f;

// A sprite loaded from a sheet and a texture, or null (logged) when either cannot be had.
AnimObject2D* NewSprite(const char* sheet, const char* texture)
{
    // The object is made before loading so that a failure can be undone by deleting it; a Load
    // that succeeds but leaves the sprite unloaded also counts as a failure.
    AnimObject2D* sprite = new AnimObject2D();
    if (!sprite->Load(sheet, texture) || !sprite->IsLoaded())
    {
        ostrel::os::Printer::log("A sprite of the game is missing from the bundle.", sheet,
                                 ostrel::ELL_ERROR);
        delete sprite;
        return nullptr;
    }
    return sprite;
}

// Makes the member's sprite when it is empty and publishes it in the slot when the slot is empty.
AnimObject2D* LoadShared(AnimObject2D*& member, int slot, const char* sheet, const char* texture)
{
    // An existing member is never reloaded, so repeating a step costs nothing; publishing is still
    // tried, which refills a slot emptied since. A negative slot keeps the sprite private to its
    // member.
    if (!member) member = NewSprite(sheet, texture);
    if (member && slot >= 0 && Root::Get()) Root::Get()->SetSpriteIfEmpty(slot, member);
    return member;
}

// Sets every animation of the sprite with -1; a null sprite is accepted, so a failed load can be
// passed straight in.
void LoopAll(AnimObject2D* sprite)
{
    if (!sprite) return;
    for (int i = 0; i < sprite->GetNumAnimations(); ++i)
        sprite->SetAnimation(i, -1);
}

// Frees a member's sprite and empties its slot when the slot holds it.
void FreeShared(AnimObject2D*& member, int slot)
{
    // The slot is cleared before the delete, so the registry is not left pointing at freed memory;
    // a null member does nothing.
    if (!member) return;
    if (Root::Get()) Root::Get()->ClearSprite(slot, member);
    delete member;
    member = nullptr;
}

struct LanguageSprites
{
    const char* titleFont;
    const char* winFont;
    const char* go;
};
// Indexed by Root::m_eLanguage, with eight entries.
const LanguageSprites kLanguageSprites[8] = {
    {"font_en", "win_font_en", "go_en.bsprite"}, {"font_fr", "win_font_fr", "go_fr.bsprite"},
    {"font_ex", "win_font_es", "go_es.bsprite"}, {"font_de", "win_font_de", "go_de.bsprite"},
    {"font_it", "win_font_it", "go_it.bsprite"}, {"font_en", "win_font_jp", "go_jp.bsprite"},
    {"font_sc", "win_font_sc", "go_sc.bsprite"}, {"font_ko", "win_font_ko", "go_ko.bsprite"},
};
// Textures of the six block colours, indexed by colour and published in slot SPRITE_BLOCK_BIG plus
// the colour.
const char* const kBlockTextures[6] = {"block_big_blue.tga",  "block_big_yellow.tga", "block_big_red.tga",
                                       "block_big_green.tga", "block_big_purple.tga", "block_big_orange.tga"};

const LanguageSprites& SpritesOfLanguage()
{
    // With no registry, or a language outside 0..7, entry 0 is used.
    const int lang = Root::Get() ? Root::Get()->m_eLanguage : -1;
    return kLanguageSprites[lang >= 0 && lang < 8 ? lang : 0];
}
} // namespace

// Loads the two start-up sprites; the achievement sprite has every animation set with -1.
void CTessimApp::LoadStartupSprites()
{
    LoadShared(m_pBgVertical, Root::SPRITE_BG_VERTICAL, "bg_vertical.bsprite", "bg_vertical.tga");
    LoadShared(m_pAchievementSprite, Root::SPRITE_ACHIEVEMENT, "achievement.bsprite", "achievement.tga");
    LoopAll(m_pAchievementSprite);
}

void CTessimApp::LoadMenuBackground()
{
    LoadShared(m_pBgMenu, Root::SPRITE_BG_MENU, "bg_menu_new.bsprite", "bg_menu_new.tga");
}

// Each call runs one step and reports whether the menu resources are complete. Starting from 0,
// the calls run steps 1 to 7, and step 1 does nothing, so the seventh call returns 1. Once the
// counter has reached 7, a call just sets m_bMenuResLoaded and returns 1 again.
int CTessimApp::LoadGameResAndMenuRes()
{
    if (m_nMenuLoadStep >= 7)
    {
        m_bMenuResLoaded = 1;
        return 1;
    }
    // Incremented before the switch, so each case number is the step being run.
    switch (++m_nMenuLoadStep)
    {
    case 2:
        LoopAll(LoadShared(m_pBgMenu, Root::SPRITE_BG_MENU, "bg_menu_new.bsprite", "bg_menu_new.tga"));
        break;
    case 3:
        if (LoadShared(m_pMenuSetting, Root::SPRITE_MENU_SETTING, "MenuSetting.bsprite", "MenuSetting.tga"))
        {
            m_pMenuSetting->m_fTickTime = kTick30;
            m_pMenuSetting->SetAnimation(0, -1);
        }
        break;
    case 4:
        if (LoadShared(m_pHint, Root::SPRITE_HINT, "hint.bsprite", "hint.tga"))
        {
            m_pHint->m_fTickTime = kTick30;
            LoopAll(m_pHint);
        }
        break;
    // Step 5 only sets the animations of the menu background from step 2, and does nothing if that
    // load failed.
    case 5:
        LoopAll(m_pBgMenu);
        break;
    case 6:
        LoadShared(m_pIconLib, Root::SPRITE_ICON_LIB, "IconLib.bsprite", "IconLib.tga");
        break;
    case 7:
        LoadShared(m_pMenuMultiplayer, Root::SPRITE_MENU_MULTIPLAYER, "menu_multiplayer.bsprite",
                   "menu_multiplayer.tga");
        m_bMenuResLoaded = 1;
        return 1;
    default:
        break;
    }
    return 0;
}

// Frees three of the menu sprites; the hint and the icon library stay loaded until
// ReleaseAllSprites.
void CTessimApp::ReleaseMenuResource()
{
    FreeShared(m_pBgMenu, Root::SPRITE_BG_MENU);
    FreeShared(m_pMenuSetting, Root::SPRITE_MENU_SETTING);
    FreeShared(m_pMenuMultiplayer, Root::SPRITE_MENU_MULTIPLAYER);
    m_bMenuResLoaded = 0;
}

// Runs step m_nInGameLoadStep and advances the counter. Steps without a case (1, 2, 5, 7, 11) do
// nothing, and only the call that runs step 20 returns 1, so 21 calls from a counter of 0 load
// everything. Only UnLoadInGameSprite puts the counter back to 0.
int CTessimApp::LoadInGameSprite()
{
    const int step = m_nInGameLoadStep++;
    // Game mode 2 of the current play type selects the _14 board sprites and only two block
    // colours; a play type out of range reads the settings of play type 0.
    const bool small =
        m_ModeSetting[m_nPlayType >= 0 && m_nPlayType < PLAYTYPE_NUM ? m_nPlayType : 0].m_eGameMode == 2;
    const LanguageSprites& lang = SpritesOfLanguage();
    char sheet[64], texture[64];
    // Unlike LoadShared, this always makes a new sprite and keeps it only when its colour's slot
    // was empty, pointing m_pBlockSprite at it; m_pBlockSprite therefore ends at the last colour
    // published in this run.
    auto block = [&](int colour)
    {
        AnimObject2D* sprite = NewSprite("block_big.bsprite", kBlockTextures[colour]);
        if (!sprite) return;
        if (Root::Get() && Root::Get()->SetSpriteIfEmpty(Root::SPRITE_BLOCK_BIG + colour, sprite))
            m_pBlockSprite = sprite;
        else
            delete sprite; // the slot keeps the sprite it has
    };
    switch (step)
    {
    case 0:
        if (LoadShared(m_pInGameRes, Root::SPRITE_IN_GAME_RES, "in_game_res.bsprite", "in_game_res.tga"))
            m_pInGameRes->SetAnimation(0, -1);
        break;
    case 3:
        LoadShared(m_pPlate, Root::SPRITE_PLATE, "plate_vertical_new.bsprite", "plate_vertical_new.tga");
        break;
    case 4:
        LoadShared(m_pButtonControl, Root::SPRITE_BUTTON_CONTROL, "button_control_new.bsprite",
                   "button_control_new.tga");
        break;
    case 6:
        LoadShared(m_pEffectQizi, Root::SPRITE_EFFECT_QIZI, "effect_qizi.bsprite", "effect_qizi.tga");
        break;
    case 8:
        LoadShared(m_pJoint, Root::SPRITE_JOINT, "joint.bsprite", "joint.tga");
        break;
    case 9:
        LoadShared(m_pFlash, Root::SPRITE_FLASH, "flash.bsprite", "flash.tga");
        break;
    case 10:
        std::snprintf(sheet, sizeof(sheet), "%s.bsprite", lang.titleFont);
        std::snprintf(texture, sizeof(texture), "%s.tga", lang.titleFont);
        if (LoadShared(m_pTitleFont, Root::SPRITE_TITLE_FONT, sheet, texture))
            m_pTitleFont->m_fTickTime = kTick30;
        break;
    case 12:
        std::snprintf(sheet, sizeof(sheet), "%s.bsprite", lang.winFont);
        std::snprintf(texture, sizeof(texture), "%s.tga", lang.winFont);
        LoadShared(m_pWinFont, Root::SPRITE_RESULT_FONT, sheet, texture);
        break;
    case 13:
        // With slot -1, the Go sprite lives only in m_pGoSprite and is never published; all
        // languages share its texture.
        if (LoadShared(m_pGoSprite, -1, lang.go, "go.tga")) m_pGoSprite->SetAnimation(0, 0);
        break;
    case 14:
        LoadShared(m_pBoardVertical, Root::SPRITE_BOARD_VERTICAL,
                   small ? "tessimboard_vertical_14.bsprite" : "tessimboard_vertical.bsprite",
                   small ? "tessimboard_vertical_14.tga" : "tessimboard_vertical.tga");
        break;
    case 15:
        LoadShared(m_pBoardBig, Root::SPRITE_BOARD_BIG,
                   small ? "tessimboard_big_14.bsprite" : "tessimboard_big.bsprite",
                   small ? "tessimboard_big_14.tga" : "tessimboard_big.tga");
        break;
    // Normal mode loads colours 0 to 3 across steps 16 to 19; game mode 2 loads only COLOR_PURPLE
    // at step 16 and COLOR_ORANGE at step 18, and steps 17 and 19 load no block.
    case 16:
        block(small ? COLOR_PURPLE : 0);
        break;
    case 17:
        if (!small) block(1);
        break;
    case 18:
        block(small ? COLOR_ORANGE : 2);
        break;
    case 19:
    {
        if (!small) block(3);
        // Walks the mode's colour range, from COLOR_PURPLE to COLOR_ORANGE in game mode 2,
        // skipping empty slots.
        const int first = small ? COLOR_PURPLE : 0, last = small ? COLOR_ORANGE : 3;
        for (int c = first; c <= last; ++c)
        {
            AnimObject2D* sprite = Root::Get() ? Root::Get()->GetSprite(Root::SPRITE_BLOCK_BIG + c) : nullptr;
            if (!sprite) continue;
            for (int a = 0; a < sprite->GetNumAnimations(); ++a)
                sprite->SetAnimation(a, a <= 90 ? -1 : 0);
        }
        break;
    }
    case 20:
        return 1;
    default:
        break;
    }
    return 0;
}

void CTessimApp::UnLoadInGameSprite()
{
    // Resetting the step first lets a later LoadInGameSprite run all 21 steps again.
    m_nInGameLoadStep = 0;
    FreeShared(m_pPlate, Root::SPRITE_PLATE);
    FreeShared(m_pButtonControl, Root::SPRITE_BUTTON_CONTROL);
    FreeShared(m_pInGameRes, Root::SPRITE_IN_GAME_RES);
    FreeShared(m_pEffectQizi, Root::SPRITE_EFFECT_QIZI);
    FreeShared(m_pJoint, Root::SPRITE_JOINT);
    FreeShared(m_pFlash, Root::SPRITE_FLASH);
    FreeShared(m_pTitleFont, Root::SPRITE_TITLE_FONT);
    FreeShared(m_pWinFont, Root::SPRITE_RESULT_FONT);
    FreeShared(m_pGoSprite, -1);
    FreeShared(m_pBoardVertical, Root::SPRITE_BOARD_VERTICAL);
    FreeShared(m_pBoardBig, Root::SPRITE_BOARD_BIG);
    FreeBlockSprites();
}

// Frees whatever each of the six block slots holds, whoever published it, then clears
// m_pBlockSprite, which pointed at one of them.
void CTessimApp::FreeBlockSprites()
{
    Root* root = Root::Get();
    for (int c = 0; c < 6 && root; ++c)
    {
        AnimObject2D* sprite = root->GetSprite(Root::SPRITE_BLOCK_BIG + c);
        root->ClearSprite(Root::SPRITE_BLOCK_BIG + c, sprite);
        delete sprite;
    }
    m_pBlockSprite = nullptr;
}

void CTessimApp::SwitchResourceToMainMenu()
{
    Root* root = Root::Get();
    // The picture is drawn only outside single-player games, and only with a registry and a video
    // driver.
    if (!m_bSingleGame && root && m_pVideoDriver)
    {
        // One picture of the way back, drawn into the frame being built; the frame's own render draws over
        // it.
        m_pVideoDriver->beginScene();
        m_pVideoDriver->beginScene2D();
        const ostrel::video::SColor white(255, 255, 255, 255);
        // The in-game sprite is painted before UnLoadInGameSprite frees it below; without that
        // sprite, the menu background is painted at the same place.
        if (AnimObject2D* bg = root->GetSprite(Root::SPRITE_BG_VERTICAL)) bg->PaintFrame(1, 0, 0, 0, white);
        if (AnimObject2D* res = root->GetSprite(Root::SPRITE_IN_GAME_RES))
            res->PaintFrame(3, 70, 14, 0, white);
        else if (AnimObject2D* menu = root->GetSprite(Root::SPRITE_BG_MENU))
            menu->PaintFrame(1, 70, 14, 0, white);
        m_pVideoDriver->endScene2D();
        m_pVideoDriver->endScene();
    }
    UnLoadInGameSprite();
    // Resetting the menu step makes the loop below run all seven menu steps within this one call.
    m_nMenuLoadStep = 0;
    while (!LoadGameResAndMenuRes())
    {
    }
}

// Frees everything loaded in this file: the block sprites, the in-game sprites, then the start-up
// and menu sprites.
void CTessimApp::ReleaseAllSprites()
{
    FreeBlockSprites();
    UnLoadInGameSprite();
    FreeShared(m_pAchievementSprite, Root::SPRITE_ACHIEVEMENT);
    FreeShared(m_pBgVertical, Root::SPRITE_BG_VERTICAL);
    FreeShared(m_pBgMenu, Root::SPRITE_BG_MENU);
    FreeShared(m_pHint, Root::SPRITE_HINT);
    FreeShared(m_pMenuSetting, Root::SPRITE_MENU_SETTING);
    FreeShared(m_pIconLib, Root::SPRITE_ICON_LIB);
    FreeShared(m_pMenuMultiplayer, Root::SPRITE_MENU_MULTIPLAYER);
}
