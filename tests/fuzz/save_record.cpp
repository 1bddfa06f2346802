// The save record's readers over arbitrary bytes: the settings, career and achievements blocks and the
// blocks of both game slots. Each reader refuses what is not a record; none may read past its input.
#include "CareerMode.h"
#include "GamePlay/Board.h"
#include "GamePlay/Piece.h"
#include "GamePlay/PlayerSave.h"
#include "GameSetting.h"
#include "SaveLoad.h"
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > CSaveLoad::kRecordSize) return 0;
    // The blocks are read from a buffer of exactly the input's size, so a reader that ran past the bytes it
    // was given would be caught.
    std::vector<uint8_t> in(data, data + size);
    auto at = [&](size_t offset, size_t n) -> const uint8_t*
    { return offset + n <= in.size() ? in.data() + offset : nullptr; };

    GameSetting settings;
    if (const uint8_t* p = at(CSaveLoad::kSettingOffset, GameSetting::kSize))
        if (settings.ReadBytes(p, GameSetting::kSize) && !settings.IsValid()) __builtin_trap();
    CCareerMode career;
    if (const uint8_t* p = at(CSaveLoad::kCareerOffset, CCareerMode::kSize))
        if (career.ReadBytes(p, CCareerMode::kSize)) (void)career.IsGoalMet();
    AchievementSave achievements;
    if (const uint8_t* p = at(CSaveLoad::kAchievementOffset, AchievementSave::kSize))
        achievements.ReadBytes(p, AchievementSave::kSize);
    for (size_t slot : CSaveLoad::kGameSlotOffset)
    {
        for (int i = 0; i < 4; ++i)
        {
            PlayerSave player;
            if (const uint8_t* p = at(slot + 24 + PlayerSave::kSize * i, PlayerSave::kSize))
                player.ReadBytes(p, PlayerSave::kSize);
        }
        for (int i = 0; i < 84; ++i)
        {
            PieceSave piece;
            if (const uint8_t* p = at(slot + 648 + PieceSave::kSize * i, PieceSave::kSize))
                piece.ReadBytes(p, PieceSave::kSize);
        }
        BoardSave* board = new BoardSave();
        if (const uint8_t* p = at(slot + 1992, BoardSave::kSize)) board->ReadBytes(p, BoardSave::kSize);
        delete board;
    }
    return 0;
}
