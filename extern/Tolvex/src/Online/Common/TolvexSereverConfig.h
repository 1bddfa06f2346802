#pragma once
// The server configuration: the game's identifier from the shipped "oconf.bar", and the service's URL, script
// version and chat hosts from the service's configuration script (function 1), kept in a process-wide map and
// cached in "serverConfig.sav" in the Documents folder. When the script does not answer, the cache stands in.
#include "Common/TolvexComponent.h"

#include <functional>
#include <map>
#include <string>

struct GameDate
{
    int year = 0; // years since 1900
    int day = 0;  // day of the year from 0
};

class TolvexSereverConfig : public TolvexWebComponent
{
public:
    static const int kFunctionGetConfig = 1;
    static constexpr const char* kScriptPath = "/ope/ServerConfig.php";
    static constexpr const char* kLocalConfigFile = "oconf.bar";
    static constexpr const char* kCacheFile = "serverConfig.sav";

    explicit TolvexSereverConfig(const char* gameVersion);
    ~TolvexSereverConfig() override;

    int OnUpdateSuccess(int functionId) override;
    int OnUpdateFailure(int functionId) override;
    int LoadConfig() override;

    // result -1 (refused: no game identifier or no game version), 1 (already loaded, nothing sent) or 0
    // (requested). Returns 0 only when refused.
    int SendGetServerConfig(int& result);
    int SaveServerConfig();
    int loadConfigFromLocal();

    const GameDate& GetCachedDate() const { return m_cachedDate; }
    const GameDate& GetToday() const { return m_today; }
    static void GetCurTimeDate(GameDate* date);

    // Value of a key, or an empty text when absent.
    static const char* GetValue(const char* key);
    static const char* GetPyrellURL() { return GetValue("PyrellURL"); }
    static const char* GetPhpVer() { return GetValue("ZPPHPVerNo"); }
    static const char* GetChatServer() { return GetValue("ChatServer"); }
    static const char* GetChatDomain() { return GetValue("ChatDomain"); }
    static const char* GetChatRoomDomain() { return GetValue("ChatRoomDomain"); }
    static int GetQvd() { return m_webConfig_qvd; }
    static const char* GetGameVersion() { return s_GameVersion; }
    static bool IsLoadConfig() { return s_isLoadConfig; }
    static bool IsConfigured() { return m_isConfigured; }
    static const std::map<std::string, std::string>& GetMap() { return s_urlMap; }

    // Lines of the configuration files: '<key>:<value>' up to the first empty line, blanks at the start of
    // key and value removed.
    static void ForEachConfigLine(const char* text, size_t length,
                                  const std::function<void(const std::string&, const std::string&)>& line);
    // A value of the shipped configuration file (for the readers of its other keys); false when the file or
    // the key is missing.
    static bool ReadLocalConfigValue(const char* key, std::string* value);
    // Reads a cache text into the map and the date; true when it holds every required key.
    static bool ParseConfigCache(const char* text, size_t length, GameDate* date);
    // Whether a pair may enter the map: keys and values without control characters, keys without ':', and an
    // address (a key ending in "URL") only with an allowed scheme and a plain host.
    static bool IsAllowedValue(const std::string& key, const std::string& value);
    static bool HasRequiredKeys();
    // Forgets the loaded configuration, so that the next request asks the service again.
    static void Reset();

protected:
    void OnTransportFailure(int functionId, bool timedOut) override;

private:
    void ReadPairs(bool storeConfigured);
    static void Insert(const std::string& key, const std::string& value);

    GameDate m_cachedDate;
    GameDate m_today;

    static std::map<std::string, std::string> s_urlMap;
    static bool s_isLoadConfig;
    static bool m_isConfigured;
    static char s_GameVersion[50];
    static int m_webConfig_qvd;
};
