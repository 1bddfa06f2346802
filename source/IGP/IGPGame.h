#pragma once
// One advertised game: codes, list priorities, ratings, review counts and prices for the device's country,
// where its data lie (a pack of the bundle's pack index or a data file of its own), and the pictures and
// texts loaded from them.
#include "platform/Image.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IGPTexture;

struct IGPPackEntry
{
    char name[15];
    uint32_t offset;
};
// Reads the entries of the bundle's pack index "textures"; false (and none) when it is missing or does not
// read whole. Touches no catalogue state, so any thread may call it.
bool IGPReadPackEntries(std::vector<IGPPackEntry>& entries);

// Where a game's data are read from, as the status check finds them. A game with a data file of its own
// reads it from the bundle or the Documents folder, else from the bundle's pack of that name; a game without
// one reads the pack named after its code, the country's ("CODE_lang_country.IGP") before the language's
// ("CODE_lang.IGP"). findPack gives the index of a pack by its whole name, or -1.
struct IGPGameDataPlace
{
    std::string name;     // the file or pack looked for last: the game's own name, else the language's pack
    bool ownFile = false; // the game's own file is there
    int packIndex = -1;   // otherwise the pack holding the data, -1 when there is none
    bool found() const { return ownFile || packIndex >= 0; }
};
IGPGameDataPlace IGPFindGameData(const std::string& code, const std::string& fileName,
                                 const std::string& lang, const std::string& country,
                                 const std::function<int(const std::string&)>& findPack);
// A data file name from a configuration that the game never looks for: longer than its 14-character field,
// holding a zero byte, or one that could leave the folders. An empty name is not refused (the packs serve).
bool IGPRefusesDataFileName(const std::string& name);

// Three screenshots decoded away from the main thread, handed over whole.
struct IGPScreenshots
{
    std::unique_ptr<platform::Image> images[3];
};

// Where a game's pack is read from: a file (bundle, then Documents) and the pack's offset in it.
struct IGPPackSource
{
    std::string file;
    long offset = 0;
};

class IGPGame
{
public:
    IGPGame();
    ~IGPGame();
    IGPGame(const IGPGame&) = delete;
    IGPGame& operator=(const IGPGame&) = delete;

    IGPTexture* GetSplash() const { return m_splash; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetSecondText() const { return m_secondText; }
    const std::string& GetDescription() const { return m_description; }
    const platform::Image* GetIcon() const { return m_icon.get(); }
    const platform::Image* GetDemoIcon() const { return m_demoIcon.get(); }
    const std::string& GetDemoTitle() const { return m_demoTitle; }
    const std::string& GetDemoDescription() const { return m_demoDescription; }
    const std::string& GetPrice() const { return m_price; }
    const std::string& GetFreePrice() const { return m_freePrice; }
    const char* GetFileName() const { return m_fileName; }
    const char* GetCode() const { return m_code; }
    const char* GetDemoCode() const { return m_demoCode; }
    const char* GetMD5() const { return m_md5; }
    const platform::Image* GetScreenshot(int i) const;
    std::string GetURL() const { return m_url; }
    // 0 (in no list) unless the game's data are there and, once loaded, read.
    int GetPriority(int slot) const;
    void SetPriority(int value, int slot);
    void SetCode(const char* code);
    void SetDemoCode(const char* code);
    void SetMD5(const char* md5);
    // False (and the name cleared) for a name longer than 14 characters or one that is not a plain file name.
    bool SetFileName(const char* name);
    void SetURL(const char* url);
    bool IsLandscape(int i) const;
    bool hasDemo() const;
    bool hasDemoAndFiles() const { return hasDemo() && m_demoStatus == 1; }
    bool hasDemoAndFilesSlow() const;

    void CheckForStatus();
    void LoadRes();
    // Loads the three screenshots in place (main thread or when nothing else reads the record).
    void LoadScreenshots();
    // Where the pack lies, for a load on another thread; false when the game's data cannot be read.
    bool PackSource(IGPPackSource& source) const;
    // Reads the three screenshots of a pack with the caller's own scratch buffer (any thread).
    static bool ReadScreenshots(const IGPPackSource& source, char* scratch, IGPScreenshots& out);
    // Takes screenshots read elsewhere (main thread).
    void SetScreenshots(IGPScreenshots& shots);
    void ReleaseScreenshots();
    // The store or video link as the redirect service wants it (also handed to the catalogue to open).
    std::string BuildLink(bool video, const char* specCategory) const;
    void OpenBuyLink(const char* specCategory);
    void OpenVideoLink(const char* specCategory);

    static int s_packCount;
    static IGPPackEntry* s_packs;
    // Reads the bundle's pack index "textures"; the count stays 0 when it is missing or does not read.
    static bool ReadPackIndex();
    static void FreePackIndex();
    // Index of a pack by its whole name; -1 when missing.
    static int FindPack(const char* name);

    IGPTexture* m_splash = nullptr;
    std::string m_name;
    std::string m_secondText;
    std::string m_description;
    std::unique_ptr<platform::Image> m_auxImage;
    std::unique_ptr<platform::Image> m_icon;
    std::unique_ptr<platform::Image> m_screenshots[3];
    char m_url[255] = {};
    char m_md5[33] = {};
    char m_fileName[15] = {};
    std::string m_price;
    std::string m_freePrice;
    bool m_isNew = false;
    bool m_hideRating = false;
    int m_rating = 0;
    int m_freeRating = 0;
    int m_reviewCount = 0;
    int m_freeReviewCount = 0;
    std::unique_ptr<platform::Image> m_demoIcon;
    std::string m_demoTitle;
    std::string m_demoDescription;
    char m_code[5] = {};
    char m_demoCode[5] = {};
    int m_priority[4] = {};
    bool m_available = false;
    bool m_updated = false;
    bool m_newPrice = false;
    bool m_flag = false;
    bool m_resLoaded = false;
    bool m_screenshotsLoaded = false;
    int m_packIndex = -1;
    int m_demoStatus = 0;
    // The configuration named a data file that cannot be one of ours: the game's data are never looked for.
    bool m_refusedName = false;
    // The game's data were there but did not read as a pack: the game is in no list.
    bool m_unreadable = false;

private:
    FILE* OpenData() const;
};
