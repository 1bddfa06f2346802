#pragma once
// The settings the game keeps between runs: one block of 172 bytes in the save record, kept by the
// application object as consecutive members. Blocks are written and read field by field in little-endian
// order; a block read from a file is checked before any value of it is used.
#include "ostrel/ostrelTypes.h"
#include <cstddef>

// What a play type plays: its GameMode, the computer players' GameLevel, the turn limit (steps of 10 s,
// 0 none) and the human's colour (-1 none chosen).
struct ModeSetting
{
    static constexpr size_t kSize = 16;

    ModeSetting() : m_eGameMode(0), m_eGameLevel(1), m_ePieceTimer(3), m_eColor(-1) {}
    // Seats of the mode: 2 on the 14 x 14 board, else 4.
    int GetClientNum() const { return m_eGameMode == 2 ? 2 : 4; }

    ostrel::s32 m_eGameMode;
    ostrel::s32 m_eGameLevel;
    ostrel::s32 m_ePieceTimer;
    ostrel::s32 m_eColor;
};

// The player's name: 16 UTF-16 code units, terminated and zero-padded.
struct OptionItems
{
    static constexpr size_t kSize = 32;
    static constexpr int kNameLen = 16;
    ostrel::u16 m_szName[kNameLen];
};

// The room entry of one seat of a multiplayer room (never saved).
struct CRoomPlayerInfo
{
    void Init();

    int m_nColor = 0;
    int m_nPlayerType = 1;
    ostrel::u8 m_bFlag0 = 0;
    ostrel::u8 m_bFlag1 = 1;
    int m_nIcon = 0;
    ostrel::u8 m_bFlag2 = 0;
    ostrel::u16 m_szName[16] = {};
    int m_nReserved = 0;
};

// Play types, each with its ModeSetting.
enum
{
    PLAYTYPE_QUICK = 0,
    PLAYTYPE_CAREER = 1,
    PLAYTYPE_MULTI = 2,
    PLAYTYPE_TUTORIAL = 3,
    PLAYTYPE_NUM = 4,
};

struct GameSetting
{
    static constexpr size_t kSize = 172;
    static constexpr int kConfigTextLen = 33; // 32 characters and the terminator
    static constexpr int kVersionLen = 8;

    // The application's start values.
    GameSetting();

    void WriteBytes(ostrel::u8* out) const;
    // Reads a block (kSize bytes). A block whose values cannot be settings (an unknown mode, level, colour,
    // language or icon, a volume outside 0-100, a flag that is not 0 or 1, an unterminated text) is refused:
    // false, and this object unchanged.
    bool ReadBytes(const ostrel::u8* in, size_t size);
    bool IsValid() const;

    ostrel::u8 m_bHost;
    ostrel::u8 m_bSingleGame;
    ostrel::u8 m_bOnlinePlay;
    char m_szConfigText[kConfigTextLen];
    ModeSetting m_ModeSetting[PLAYTYPE_NUM];
    OptionItems m_OptionItems;
    ostrel::s32 m_nIcon;
    ostrel::s32 m_nReserved[2];
    ostrel::s32 m_nSfxVolume;
    ostrel::s32 m_nMusicVolume;
    ostrel::u8 m_bOfferTutorial;
    ostrel::s32 m_nLanguage;
    ostrel::u8 m_bCellMarks;
    char m_szVersion[kVersionLen];
};

// Icons a saved setting may name (16 to choose from, plus those the career unlocks); -1 is none.
const int kPlayerIconMax = 64;
