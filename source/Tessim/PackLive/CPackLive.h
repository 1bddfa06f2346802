#pragma once
// The game's holder of the community overlay (made, run and closed by application state 7). Its static
// helpers reach the overlay's stored login and trophy record without an overlay object, so the online login
// and the achievement code use them at any time.

class CPackLive
{
public:
    // Stores the login with login time stamp 0; the password only when `remember` is set.
    static bool SaveVnUserInfo(bool remember, const char* name, const char* password);
    // Reads the stored login; the password comes back empty when it was stored without remembering it.
    static bool ReadVnUserInfo(char* name, int nameSize, char* password, int passwordSize, int* loginTime);
    // Marks the trophy of that index (0 to 1004) as earned.
    static bool NotifyTrophy(int index);

    // The overlay language of each game language (Chinese and Korean fall back to English).
    static int OverlayLanguage(int gameLanguage);

    explicit CPackLive(int gameLanguage);
    ~CPackLive();
    CPackLive(const CPackLive&) = delete;
    CPackLive& operator=(const CPackLive&) = delete;

    // The overlay reported that it closed (cleared by reading).
    bool Update();
    // Runs and draws the overlay for this frame.
    void Draw();
    void End();

private:
    bool m_bDone = false;
};
