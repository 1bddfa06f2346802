/*
 * Loads the server configuration in two stages. The shipped file supplies the game identifier
 * (QVD) and the address of the configuration script. A request to that script then fills a
 * process-wide key/value map, which is saved as a cache and read back when the network fails.
 * Every pair enters the map through Insert, whether it comes from the reply or from the cache, and
 * the map counts as loaded only when it holds every required key. SendGetServerConfig follows
 * construction, and the reply arrives later through OnUpdateSuccess, OnUpdateFailure or
 * OnTransportFailure.
 */
#include "Common/TolvexSereverConfig.h"
#include "Common/TolvexSettings.h"
#include "Common/ZP_API.h"
#include "platform/Clock.h"
#include "platform/Services.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

// Shared by all instances: each constructor overwrites the game version, and each LoadConfig
// overwrites the identifier copy.
std::map<std::string, std::string> TolvexSereverConfig::s_urlMap;
bool TolvexSereverConfig::s_isLoadConfig = false;
bool TolvexSereverConfig::m_isConfigured = false;
char TolvexSereverConfig::s_GameVersion[50] = {0};
int TolvexSereverConfig::m_webConfig_qvd = 0;

namespace
{
// Keys a configuration must contain before it counts as loaded, checked both for a service reply
// and for the cache.
const char* const kRequired[] = {"PyrellURL", "type", "ZPPHPVerNo"};
const char* const kAllowedSchemes[] = {"http://"};
// The configuration files are small; anything larger is not one of them.
const size_t kMaxFile = 64 * 1024;

// Fails when the file cannot be opened, reports a negative length or one above kMaxFile, or reads
// short. An empty file succeeds with empty text, and the handle is closed on every path after a
// successful open.
bool readFile(const char* path, std::string* text)
{
    const int handle = ZP_API_FILE_OPEN(path, "rb");
    if (!handle) return false;
    const int length = ZP_API_FILE_GET_LENGTH(handle);
    bool ok = length >= 0 && static_cast<size_t>(length) <= kMaxFile;
    if (ok)
    {
        text->assign(static_cast<size_t>(length), '\0');
        ok = length == 0 || ZP_API_FILE_READ(&(*text)[0], 1, length, handle) == length;
    }
    ZP_API_FILE_CLOSE(handle);
    return ok;
}

bool startsWithNoCase(const std::string& s, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
} // namespace

// The version is truncated to 49 characters and stays empty for null, which makes
// SendGetServerConfig refuse. LoadConfig runs before m_http is built, since the client is created
// from m_host and m_path.
TolvexSereverConfig::TolvexSereverConfig(const char* gameVersion)
{
    std::memset(s_GameVersion, 0, sizeof s_GameVersion);
    if (gameVersion) std::snprintf(s_GameVersion, sizeof s_GameVersion, "%s", gameVersion);
    GetCurTimeDate(&m_today);
    LoadConfig();
    m_http = new TolvexHttp(m_host.c_str(), nullptr, m_path.c_str());
}

TolvexSereverConfig::~TolvexSereverConfig() = default;

void TolvexSereverConfig::GetCurTimeDate(GameDate* date)
{
    // Whole seconds of the platform clock, broken into local time, so year counts from 1900 and
    // day runs from 0 to 365.
    const time_t now = static_cast<time_t>(platform::clock().timeOfDayMs() / 1000);
    tm local = {};
    localtime_r(&now, &local);
    date->year = local.tm_year;
    date->day = local.tm_yday;
}

const char* TolvexSereverConfig::GetValue(const char* key)
{
    // Missing or null keys get a static empty text, never null. A returned pointer stays valid
    // only until the map entry is erased, for example by Reset or a new request.
    static const char s_emptyUrl[1] = {0};
    auto it = key ? s_urlMap.find(key) : s_urlMap.end();
    return it == s_urlMap.end() ? s_emptyUrl : it->second.c_str();
}

// Each line splits at its first colon, and a line without one yields the whole line as key with an
// empty value. Only leading spaces are trimmed, so "  QVD:  42\r" gives key "QVD" and value "42",
// while trailing blanks stay.
void TolvexSereverConfig::ForEachConfigLine(
    const char* text, size_t length, const std::function<void(const std::string&, const std::string&)>& line)
{
    size_t at = 0;
    while (at < length)
    {
        size_t eol = at;
        while (eol < length && text[eol] != '\n')
            ++eol;
        std::string l(text + at, eol - at);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        // The first empty line ends the whole scan, so nothing after it is ever read.
        if (l.empty()) return;
        const size_t colon = l.find(':');
        std::string key = l.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : l.substr(colon + 1);
        key.erase(0,
                  key.find_first_not_of(' ') == std::string::npos ? key.size() : key.find_first_not_of(' '));
        value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size()
                                                                         : value.find_first_not_of(' '));
        line(key, value);
        at = eol + 1;
    }
}

bool TolvexSereverConfig::ReadLocalConfigValue(const char* key, std::string* value)
{
    char path[ZP_MAX_PATH];
    std::string text;
    // The first line with the key wins; later duplicates are ignored.
    if (GetConfigFilePath(path, kLocalConfigFile) < 0 || !readFile(path, &text)) return false;
    bool found = false;
    ForEachConfigLine(text.data(), text.size(),
                      [&](const std::string& k, const std::string& v)
                      {
                          if (!found && k == key)
                          {
                              *value = v;
                              found = true;
                          }
                      });
    return found;
}

int TolvexSereverConfig::LoadConfig()
{
    char path[ZP_MAX_PATH];
    std::string text;
    if (GetConfigFilePath(path, kLocalConfigFile) < 0 || !readFile(path, &text))
    {
        ZP_DEBUG_OUT("TolvexSereverConfig: no %s, the online service cannot be used\n", kLocalConfigFile);
        return 0;
    }
    const tolvex::Settings& s = tolvex::settings();
    std::string url = "http://" + s.configHost;
    if (s.configPort != s.defaultPort) url += ":" + std::to_string(s.configPort);
    url += kScriptPath;
    SplitServiceURL(url.c_str());
    bool seen = false;
    ForEachConfigLine(text.data(), text.size(),
                      [&](const std::string& k, const std::string& v)
                      {
                          // Only the first QVD line counts.
                          if (k == "QVD" && !seen)
                          {
                              seen = true;
                              m_qvd = ZP_API_ATOI(v.c_str());
                          }
                      });
    // The file read now decides, not one read earlier in the process.
    m_webConfig_qvd = m_qvd;
    return 1;
}

int TolvexSereverConfig::SendGetServerConfig(int& result)
{
    // A zero identifier or an empty version is refused before anything is sent.
    if (m_qvd == 0 || s_GameVersion[0] == 0)
    {
        result = -1;
        return 0;
    }
    if (s_isLoadConfig)
    {
        result = 1;
        return 1;
    }
    // Cleared before sending, so the reply fills an empty map instead of mixing with older pairs.
    s_urlMap.clear();
    TolvexRequestText request('f', kFunctionGetConfig);
    request.Add("i", m_qvd).Add("v", s_GameVersion);
    if (!request.Ok() || !SendGet(request.Text(), false))
    {
        result = -1;
        return 0;
    }
    result = 0;
    return 1;
}

bool TolvexSereverConfig::IsAllowedValue(const std::string& key, const std::string& value)
{
    // Colons, a leading blank and control characters (including CR and LF) are refused because the
    // cache is re-read line by line and split at the first colon; such a pair would come back as a
    // different key.
    if (key.empty() || key[0] == ' ' || key.find(':') != std::string::npos) return false;
    for (const std::string* s : {&key, &value})
        for (unsigned char c : *s)
            if (c < 0x20 || c == 0x7f) return false;
    if (key.size() >= 3 && key.compare(key.size() - 3, 3, "URL") == 0)
    {
        for (const char* scheme : kAllowedSchemes)
            if (startsWithNoCase(value, scheme))
            {
                // A plain host: letters, digits, '.', '-' and a port.
                const size_t start = std::strlen(scheme);
                const size_t end = value.find('/', start);
                const std::string host =
                    value.substr(start, end == std::string::npos ? std::string::npos : end - start);
                if (host.empty()) return false;
                for (char c : host)
                    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':')
                        return false;
                return true;
            }
        return false;
    }
    return true;
}

void TolvexSereverConfig::Insert(const std::string& key, const std::string& value)
{
    // Empty values are dropped silently. emplace never overwrites, so the first value stored for a
    // key wins until the map is cleared.
    if (value.empty()) return;
    if (!IsAllowedValue(key, value))
    {
        ZP_DEBUG_OUT("TolvexSereverConfig: refused the value of %s\n", key.c_str());
        return;
    }
    s_urlMap.emplace(key, value);
}

bool TolvexSereverConfig::HasRequiredKeys()
{
    for (const char* k : kRequired)
        if (s_urlMap.find(k) == s_urlMap.end()) return false;
    return true;
}

void TolvexSereverConfig::ReadPairs(bool storeConfigured)
{
    // Long enough for any address the service gives; a longer token is refused rather than cut.
    char key[1024];
    char value[1024];
    for (;;)
    {
        // Tokens alternate key and value, and an empty key ends the list. A length at or above the
        // buffer size marks a truncated token, so the whole pair is skipped.
        const int keyLength = GetNextResponseToken(key, sizeof key);
        if (keyLength == 0) return;
        const int valueLength = GetNextResponseToken(value, sizeof value);
        if (keyLength >= static_cast<int>(sizeof key) || valueLength >= static_cast<int>(sizeof value))
            continue;
        // On a successful reply, "configured" only sets the flag: "1" makes it true, any other
        // non-empty value false, and an empty value leaves it as it was. On a failure reply it is
        // stored like any other pair.
        if (!storeConfigured && std::strcmp(key, "configured") == 0)
        {
            if (value[0]) m_isConfigured = ZP_API_ATOI(value) == 1;
            continue;
        }
        Insert(key, value);
    }
}

int TolvexSereverConfig::OnUpdateSuccess(int functionId)
{
    if (functionId != kFunctionGetConfig) return TolvexWebComponent::OnUpdateSuccess(functionId);
    ReadPairs(false);
    // Without every required key the request is reported as failed, s_isLoadConfig stays false and
    // nothing is cached.
    if (!HasRequiredKeys())
    {
        if (m_observer) m_observer->OnRequestFailure(functionId, TOLVEX_ERROR_MISSING_FIELD);
        return 1;
    }
    // Marked loaded before saving, so a failed cache write still leaves the fetched configuration
    // in use.
    s_isLoadConfig = true;
    SaveServerConfig();
    if (m_observer) m_observer->OnRequestSuccess(functionId, m_cursor, GetRemainingLength());
    return 1;
}

int TolvexSereverConfig::OnUpdateFailure(int functionId)
{
    const int code = GetNextResponseIntToken();
    // For code 101 the reply still carries pairs, which are read into the map before the failure
    // is reported.
    if (functionId == kFunctionGetConfig && code == 101) ReadPairs(true);
    if (m_observer) m_observer->OnRequestFailure(functionId, code);
    return 1;
}

void TolvexSereverConfig::OnTransportFailure(int functionId, bool timedOut)
{
    // When the network fails, a usable cache is reported as success with no response data.
    if (functionId == kFunctionGetConfig && loadConfigFromLocal())
    {
        if (m_observer) m_observer->OnRequestSuccess(functionId, nullptr, 0);
        return;
    }
    TolvexWebComponent::OnTransportFailure(functionId, timedOut);
}

int TolvexSereverConfig::SaveServerConfig()
{
    char path[ZP_MAX_PATH];
    if (GetSaveFilePath(path, kCacheFile) < 0) return 0;
    std::string text;
    char head[255];
    // Three header lines precede the pairs. For example, year 124 and day 45 give "Date: 124-45".
    std::snprintf(head, sizeof head, "%s: %s\r\n%s: %d\r\n%s: %d-%d\r\n", "GameVer", s_GameVersion, "QVD",
                  m_webConfig_qvd, "Date", m_today.year, m_today.day);
    text += head;
    // Pairs are written in reverse key order; the order does not matter when read back.
    for (auto it = s_urlMap.rbegin(); it != s_urlMap.rend(); ++it)
        text += it->first + ": " + it->second + "\r\n";
    const std::string dir = tolvex::documentsDir();
    std::string error;
    // Written aside and renamed over the old cache, so an interrupted write never leaves half a cache.
    if (dir.empty() || !platform::makeDirectories(dir) ||
        !platform::replaceFile(path, text.data(), text.size(), &error))
    {
        ZP_DEBUG_OUT("TolvexSereverConfig: cannot write %s %s\n", path, error.c_str());
        return 0;
    }
    return 1;
}

bool TolvexSereverConfig::ParseConfigCache(const char* text, size_t length, GameDate* date)
{
    ForEachConfigLine(text, length,
                      [&](const std::string& key, const std::string& value)
                      {
                          // QVD and Date are not stored as pairs. GameVer is not skipped, so it
                          // enters the map like any other key.
                          if (key == "QVD") return;
                          if (key == "Date")
                          {
                              int year = 0, day = 0;
                              // A date that fails to parse or falls out of range leaves *date
                              // unchanged.
                              if (std::sscanf(value.c_str(), "%d-%d", &year, &day) == 2 && year >= 0 &&
                                  day >= 0 && day < 366)
                              {
                                  date->year = year;
                                  date->day = day;
                              }
                              return;
                          }
                          Insert(key, value);
                      });
    // The result checks the whole map, including entries that were present before this text was
    // read.
    return HasRequiredKeys();
}

int TolvexSereverConfig::loadConfigFromLocal()
{
    if (s_isLoadConfig) return 1;
    char path[ZP_MAX_PATH];
    std::string text;
    // Missing, unreadable, oversized or incomplete caches return 0.
    if (GetSaveFilePath(path, kCacheFile) < 0 || !readFile(path, &text)) return 0;
    if (!ParseConfigCache(text.data(), text.size(), &m_cachedDate)) return 0;
    // An old cache still beats no service; its age is only told.
    ZP_DEBUG_OUT("TolvexSereverConfig: using the cached configuration of %d-%d\n", m_cachedDate.year,
                 m_cachedDate.day);
    s_isLoadConfig = true;
    return 1;
}

void TolvexSereverConfig::Reset()
{
    // The game version and the identifier copy are kept; only the loaded pairs and flags are
    // forgotten.
    s_urlMap.clear();
    s_isLoadConfig = false;
    m_isConfigured = false;
}
