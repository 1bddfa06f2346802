#pragma once
// The save record "Tessimsav" in the Documents folder: one file of 42,352 bytes, read and written whole.
// The record is kept in memory as the file's bytes; its blocks are read and written field by field at their
// offsets by their owners (settings, career, achievements, the two game slots). A write goes through a
// temporary file that replaces the record only once it is complete, so an interrupted write never costs the
// settings, the career or the achievements.
#include "ostrel/ostrelTypes.h"
#include <cstddef>

// The achievements and statistics block (72 bytes at offset 968).
struct AchievementSave
{
    static constexpr size_t kSize = 72;
    static constexpr int kCount = 36;

    ostrel::u8 m_bAchievement[kCount] = {};
    ostrel::s32 m_nPiecesPlaced = 0; // by the human in career rounds
    ostrel::s32 m_nWins = 0;
    ostrel::s32 m_nWinsByLevel[3] = {};
    ostrel::s32 m_nWinStreak = 0;
    ostrel::s32 m_nBestWinStreak = 0;
    ostrel::s32 m_nIcons = 0; // player icons unlocked by the career
    ostrel::u8 m_bOver8 = 0;
    ostrel::u8 m_bOver22 = 0;
    ostrel::u8 m_bAll36 = 0;

    void WriteBytes(ostrel::u8* out) const;
    // Refuses (false, unchanged) flags other than 0 and 1 and negative or impossible counts.
    bool ReadBytes(const ostrel::u8* in, size_t size);
};

class CSaveLoad
{
public:
    static constexpr size_t kRecordSize = 42352;
    static constexpr ostrel::u8 kVersion = 9;
    static constexpr size_t kSettingOffset = 4;
    static constexpr size_t kCareerOffset = 176;
    static constexpr size_t kAchievementOffset = 968;
    static constexpr size_t kGameSlotOffset[2] = {1040, 21696};
    static constexpr size_t kGameSaveSize = 20656;
    // Game slots by play type: the career's own, and one for every other play type.
    enum
    {
        SLOT_QUICK = 0,
        SLOT_CAREER = 1,
    };
    static const char* const kFileName; // "Tessimsav"
    // Longest path the record's folder and file name may have together.
    static constexpr size_t kPathBufferSize = 200;

    CSaveLoad();
    ~CSaveLoad();
    CSaveLoad(const CSaveLoad&) = delete;
    CSaveLoad& operator=(const CSaveLoad&) = delete;

    // Allocates the record filled with zero (version 0); returns 0.
    int Initialize();
    // Whether the file of that name opens in the Documents folder.
    bool IsFileExist(const char* name) const;
    // Write: replaces the file with the record; false (logged, the old file whole) when it cannot. A file
    // that could not be read whole is first kept beside it as "Tessimsav.bad".
    // Read: false with the record unchanged when the file is missing or does not read. A file of another
    // size gives what it holds (the rest of the record as it was), true, and is kept before the next write.
    bool SaveLoadRecord(bool bWrite);
    // Whether the last read found a file of another size than the record's.
    bool WasReadPartly() const { return m_bReadPartly; }
    // Has the file on disk kept as "Tessimsav.bad" before the next write replaces it (a block of it was
    // damaged and is given up).
    void KeepOldFileBeforeWriting() { m_bKeepOldFile = true; }
    static const char* const kBadFileName; // "Tessimsav.bad"
    // All zero with version 9.
    void ResetRecord();

    ostrel::u8 GetVersion() const { return m_pRecord[0]; }
    ostrel::u8* GetRecord() { return m_pRecord; }
    const ostrel::u8* GetRecord() const { return m_pRecord; }
    // The game slot of a play type (the career's for play type 1, else the quick game's).
    ostrel::u8* GetGameSlot(int playType);
    static int SlotOfPlayType(int playType) { return playType == 1 ? SLOT_CAREER : SLOT_QUICK; }

    // The achievements block; a block that does not read gives the defaults, and false.
    bool ReadAchievements(AchievementSave& out) const;
    void WriteAchievements(const AchievementSave& in);

private:
    // The record's path, or false (logged) when there is no Documents folder or the path is too long.
    bool BuildPath(const char* name, char* out) const;

    // Copies the record's file as it is on disk to kBadFileName; false (logged) when it cannot.
    bool KeepOldFile() const;

    ostrel::u8* m_pRecord;
    bool m_bReadPartly = false;
    bool m_bKeepOldFile = false;
};

// The Documents folder followed by "/", set by GameApp_GetSavePath; null until then.
extern const char* DOCUMENT_PATH;
// Fixes DOCUMENT_PATH from the platform's Documents folder (created when missing). False, with
// DOCUMENT_PATH left null and the reason logged, when there is none or its path does not fit.
bool GameApp_GetSavePath();
// The same for a given folder (tests, and the platform's folder above).
bool GameApp_SetSavePath(const char* folder);
