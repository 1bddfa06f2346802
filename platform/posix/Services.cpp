/*
 * Supplies the environment-dependent parts of the platform: folder paths resolved from options and
 * environment variables, preferred languages read from the POSIX locale variables, device details,
 * version comparison and small file helpers. Each resolver takes an EnvLookup, so it reads either
 * the process environment through processEnvironment or any other lookup function. replaceFile
 * writes a file through a temporary twin and a rename, and setReplaceFileFault can stop it part
 * way. Services holds the resolved folders, languages and device for the rest of the platform.
 */
#include "platform/Services.h"
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// A missing lookup and an unset variable both read as an empty string, so callers treat empty and
// unset alike.
std::string variable(const EnvLookup& env, const char* name)
{
    const char* value = env ? env(name) : nullptr;
    return value ? std::string(value) : std::string();
}

// Matches C, POSIX and names starting with C., such as C.UTF-8, which name no language.
bool isCLocale(const std::string& name)
{
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}
} // namespace

EnvLookup processEnvironment()
{
    return [](const char* name) -> const char* { return std::getenv(name); };
}

// Order: the option, TESSIM_DOCUMENTS, an absolute XDG_DATA_HOME, then HOME plus .local/share; a
// relative XDG_DATA_HOME is ignored. With HOME=/h and nothing else set the result is
// /h/.local/share/tessim/Documents, and without HOME it is empty.
std::string resolveDocumentsDir(const std::string& option, const EnvLookup& env)
{
    if (!option.empty()) return option;
    std::string fromEnv = variable(env, "TESSIM_DOCUMENTS");
    if (!fromEnv.empty()) return fromEnv;
    std::string dataHome = variable(env, "XDG_DATA_HOME");
    if (dataHome.empty() || dataHome[0] != '/')
    {
        std::string home = variable(env, "HOME");
        if (home.empty()) return std::string();
        dataHome = home + "/.local/share";
    }
    return dataHome + "/tessim/Documents";
}

std::string resolveMusicDir(const std::string& option, const EnvLookup& env)
{
    if (!option.empty()) return option;
    std::string music = variable(env, "XDG_MUSIC_DIR");
    // XDG_MUSIC_DIR counts only when absolute; otherwise HOME/Music, or empty when HOME is unset
    // too.
    if (!music.empty() && music[0] == '/') return music;
    std::string home = variable(env, "HOME");
    return home.empty() ? std::string() : home + "/Music";
}

std::string defaultBundleDir()
{
    // TESSIM_DEFAULT_BUNDLE_DIR is a macro that must be defined when this file is compiled.
    return TESSIM_DEFAULT_BUNDLE_DIR;
}

std::string resolveBundleDir(const std::string& option, const EnvLookup& env)
{
    // Order: the option, TESSIM_BUNDLE, then the built-in default.
    if (!option.empty()) return option;
    std::string fromEnv = variable(env, "TESSIM_BUNDLE");
    if (!fromEnv.empty()) return fromEnv;
    return defaultBundleDir();
}

std::string languageFromLocaleName(const std::string& locale)
{
    if (locale.empty() || isCLocale(locale)) return std::string();
    // language[_territory][.codeset][@modifier]
    std::string modifier;
    // For pt_BR.UTF-8@x the modifier is x, cutting at the dot leaves pt_BR, and the result is pt;
    // the territory matters only for Chinese.
    std::string rest = locale;
    size_t at = rest.find('@');
    if (at != std::string::npos)
    {
        modifier = rest.substr(at + 1);
        rest.resize(at);
    }
    size_t dot = rest.find('.');
    if (dot != std::string::npos) rest.resize(dot);
    size_t sep = rest.find_first_of("_-");
    std::string language = rest.substr(0, sep);
    std::string territory = sep == std::string::npos ? std::string() : rest.substr(sep + 1);
    // The language must be two or three letters and is lowered: EN_us gives en, while english
    // gives nothing.
    if (language.size() < 2 || language.size() > 3) return std::string();
    for (char& c : language)
    {
        if (!std::isalpha(static_cast<unsigned char>(c))) return std::string();
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (char& c : territory)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // zh_TW, zh_HK, zh_MO, zh-Hant, zh-hant and zh@Hant give zh-Hant; any other Chinese name,
    // zh_CN and bare zh included, gives zh-Hans.
    if (language == "zh")
    {
        // The phone names Chinese by script, not by country.
        bool traditional = territory == "TW" || territory == "HK" || territory == "MO" ||
                           territory == "HANT" || modifier == "Hant" || modifier == "hant";
        return traditional ? "zh-Hant" : "zh-Hans";
    }
    return language;
}

std::vector<std::string> preferredLanguagesFromLocale(const EnvLookup& env)
{
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        locale = variable(env, name);
        if (!locale.empty()) break;
    }
    std::vector<std::string> names;
    // LANGUAGE is read only when a real locale is set, not C or POSIX; its colon-separated entries
    // come first and the locale itself last. With LANG=de_DE.UTF-8 and LANGUAGE=fr:de the result
    // is fr, de, since the locale's de is a duplicate.
    if (!locale.empty() && !isCLocale(locale))
    {
        std::string list = variable(env, "LANGUAGE");
        size_t start = 0;
        while (start <= list.size() && !list.empty())
        {
            size_t end = list.find(':', start);
            if (end == std::string::npos) end = list.size();
            names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    names.push_back(locale);

    std::vector<std::string> languages;
    for (const std::string& name : names)
    {
        std::string language = languageFromLocaleName(name);
        // Entries that name no language, such as the empty one after a trailing colon, are
        // skipped.
        if (language.empty()) continue;
        bool seen = false;
        for (const std::string& l : languages)
            seen = seen || l == language;
        if (!seen) languages.push_back(language);
    }
    // The list is never empty.
    if (languages.empty()) languages.push_back("en");
    return languages;
}

DeviceInfo deviceFromEnvironment(const EnvLookup& env)
{
    DeviceInfo device;
    std::string version = variable(env, "TESSIM_OS_VERSION");
    std::string machine = variable(env, "TESSIM_MACHINE");
    if (!version.empty()) device.systemVersion = version;
    if (!machine.empty()) device.machine = machine;
    // A machine name with the prefix tested here also changes the model string.
    if (device.machine.rfind("iPod", 0) == 0) device.model = "iPod touch";
    return device;
}

// Compares dot-separated numeric parts left to right, ignoring non-digit characters and treating a
// missing part as 0: 1.10 is greater than 1.9, and 2 equals 2.0.0. Returns -1, 0 or 1.
int compareVersions(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size())
    {
        unsigned long x = 0, y = 0;
        while (i < a.size() && a[i] != '.')
        {
            if (std::isdigit(static_cast<unsigned char>(a[i])))
                x = x * 10 + static_cast<unsigned long>(a[i] - '0');
            ++i;
        }
        while (j < b.size() && b[j] != '.')
        {
            if (std::isdigit(static_cast<unsigned char>(b[j])))
                y = y * 10 + static_cast<unsigned long>(b[j] - '0');
            ++j;
        }
        if (x != y) return x < y ? -1 : 1;
        // Step over the dot that ended each part.
        if (i < a.size()) ++i;
        if (j < b.size()) ++j;
    }
    return 0;
}

std::string absolutePath(const std::string& path)
{
    // Absolute and empty paths come back unchanged; a relative one is joined to the working
    // folder, so docs in /tmp becomes /tmp/docs.
    if (path.empty() || path[0] == '/') return path;
    std::string cwd(4096, '\0');
    while (!getcwd(&cwd[0], cwd.size()))
    {
        // The buffer doubles from 4096 bytes while getcwd reports ERANGE; past 1 MiB, or on any
        // other error, the path is returned still relative.
        if (errno != ERANGE || cwd.size() > (1u << 20)) return path;
        cwd.resize(cwd.size() * 2);
    }
    // Trims the buffer to the text getcwd wrote; a working folder of / already ends in a slash.
    cwd.resize(std::strlen(cwd.c_str()));
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd + path;
}

bool makeDirectories(const std::string& path)
{
    if (path.empty()) return false;
    // Creates every prefix that ends before a slash, then the whole path: /a/b makes /a and then
    // /a/b. Starting at 1 skips the bare root.
    for (size_t pos = 1; pos <= path.size(); ++pos)
    {
        if (pos < path.size() && path[pos] != '/') continue;
        std::string prefix = path.substr(0, pos);
        // Existing folders are accepted; the final stat rejects a path whose last part exists as
        // something other than a folder.
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace
{
// Set by setReplaceFileFault and read by replaceFile; None lets every write run to the end.
ReplaceFault g_replaceFault = ReplaceFault::None;

// Loops until every byte is written, retrying interrupted writes; a write that fails or writes
// nothing stops it.
bool writeAllTo(int fd, const unsigned char* p, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

void setReplaceFileFault(ReplaceFault fault)
{
    g_replaceFault = fault;
}

// Writes the data to path.tmp, flushes it to disk, then renames it over path, so path holds either
// the old or the complete new contents. On failure the message names the step, the path and
// errno's text.
bool replaceFile(const std::string& path, const void* data, size_t size, std::string* error)
{
    auto fail = [&](const std::string& what)
    {
        if (error) *error = what + " (" + path + "): " + std::strerror(errno);
        return false;
    };
    if (path.empty()) return fail("no file name");
    const std::string temp = path + ".tmp";
    // A temporary file left by an interrupted write may carry other modes: it is made afresh.
    ::unlink(temp.c_str());
    // O_EXCL makes the open fail if the temporary file appeared again after the unlink.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create the temporary file");
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // ShortWrite leaves a half-written temporary file behind and path untouched, as a write cut
    // off part way would.
    if (g_replaceFault == ReplaceFault::ShortWrite)
    {
        writeAllTo(fd, bytes, size / 2);
        ::close(fd);
        errno = EIO;
        return fail("write interrupted");
    }
    if (!writeAllTo(fd, bytes, size) || ::fsync(fd) != 0)
    {
        // errno is saved across close and unlink so the message reports the write or fsync
        // failure.
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot write the temporary file");
    }
    if (::close(fd) != 0)
    {
        ::unlink(temp.c_str());
        return fail("cannot close the temporary file");
    }
    // BeforeRename leaves a complete temporary file and the old path in place.
    if (g_replaceFault == ReplaceFault::BeforeRename)
    {
        errno = EIO;
        return fail("interrupted before the rename");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0)
    {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot rename the temporary file");
    }
    // The rename itself reaches the disk with the folder.
    const size_t slash = path.rfind('/');
    // /x/y.json syncs /x, /y.json syncs /, and y.json syncs the working folder; a failure here
    // does not fail the call.
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0)
    {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

Services::Services(std::string bundle, std::string documents, std::vector<std::string> languages,
                   DeviceInfo device)
    : Bundle(std::move(bundle)), Documents(std::move(documents)), Device(std::move(device))
{
    setPreferredLanguages(std::move(languages));
}

const std::string& Services::preferredLanguage() const
{
    return Languages.front();
}

void Services::setPreferredLanguages(std::vector<std::string> languages)
{
    // An empty list becomes en, so preferredLanguage always has a front element.
    Languages = languages.empty() ? std::vector<std::string>{"en"} : std::move(languages);
}
} // namespace platform
