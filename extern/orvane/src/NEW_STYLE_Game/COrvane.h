#pragma once
// The community overlay's host. Its stored login ("profile.sav") and trophy record ("trophy.sav") are static
// so that the game reaches them while no overlay is open.
#include <string>

class COrvane
{
public:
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
};
