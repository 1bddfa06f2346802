#pragma once
// The tables that turn an effect or music number into a file of the application bundle. Paths are
// "sound/" followed by the table entry, relative to the bundle folder (the working directory).
#include <string>

extern const char* const SFX_NAMES[35];
// Bytes each effect counts against the sound manager's budget: fixed numbers, never measured.
extern const int FileSize[35];
// Entries 0-16 name compressed tracks that nothing opens; entry id + 17 is the WAV of music id.
extern const char* const MUSIC_NAMES[34];

// "sound/" + SFX_NAMES[id]; empty for an id outside 0-34.
std::string GetSfxPath(int id);
// "sound/" + MUSIC_NAMES[id + 17]; empty for an id outside 0-16.
std::string GetMusicPath(int id);
