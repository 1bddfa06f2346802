#pragma once
// Small services of the phone's OS: the bundle and Documents folders, the preferred languages and the
// device's identity. Resolution rules are plain functions over an environment so they can be tested.
#include <functional>
#include <string>
#include <vector>

namespace platform
{
// Looks up an environment variable; null when unset.
using EnvLookup = std::function<const char*(const char*)>;
EnvLookup processEnvironment();

// Documents: the option when given, else TESSIM_DOCUMENTS, else $XDG_DATA_HOME/tessim/Documents
// (XDG_DATA_HOME defaults to $HOME/.local/share; a relative value is ignored, as XDG asks).
// Empty when nothing gives a usable folder.
std::string resolveDocumentsDir(const std::string& option, const EnvLookup& env);
// Bundle: the option when given, else TESSIM_BUNDLE, else the build's generated bundle folder.
std::string resolveBundleDir(const std::string& option, const EnvLookup& env);
std::string defaultBundleDir();
// The device's music library folder: the option when given, else XDG_MUSIC_DIR (absolute), else
// $HOME/Music. Empty when nothing gives one.
std::string resolveMusicDir(const std::string& option, const EnvLookup& env);

// Preferred languages from the locale environment, most wanted first, as the phone names them
// ("en", "fr", "ja", "zh-Hans", ...). LANGUAGE (a ':' list) comes first unless the locale is C/POSIX,
// then the first set of LC_ALL, LC_MESSAGES, LANG. Never empty: "en" when nothing is known.
std::vector<std::string> preferredLanguagesFromLocale(const EnvLookup& env);
// One locale name ("pt_BR.UTF-8@euro") as a language identifier ("pt"); empty for C/POSIX or junk.
std::string languageFromLocaleName(const std::string& locale);

// The device the program believes it runs on. The defaults enable every feature of the game.
struct DeviceInfo
{
    std::string systemName = "iPhone OS";
    std::string systemVersion = "3.1.3";
    std::string model = "iPhone";
    std::string machine = "iPhone2,1";
};

// The default device with TESSIM_OS_VERSION and TESSIM_MACHINE applied when set, so a user can play
// as an older or smaller device (OS 3.0 has no display link; an iPod touch of the first kind no Bluetooth).
DeviceInfo deviceFromEnvironment(const EnvLookup& env);

// Compares dotted version texts numerically, component by component ("3.1.3" > "3.1" > "3.0");
// missing components count as 0. Returns -1, 0 or 1.
int compareVersions(const std::string& a, const std::string& b);

// The path made absolute against the current working folder; empty and absolute paths stay as they are.
// Paths from the command line and the environment go through it before the device moves the working
// folder to the bundle.
std::string absolutePath(const std::string& path);

// Creates the folder and its parents, owner-only (they hold the player's files); true when it exists
// afterwards. Folders that exist already keep their modes.
bool makeDirectories(const std::string& path);

// Writes a whole file so that it is never half written: the bytes go to a temporary file beside it, which
// is flushed to disk and then renamed over the path. The file is the player's: readable by its owner only. An interruption at any point leaves either the old
// file or the new one. False, with the reason in *error and the old file untouched, when any step fails.
bool replaceFile(const std::string& path, const void* data, size_t size, std::string* error);

// Where a test makes replaceFile fail, as a crash at that point would: after half of the temporary
// file is written, or after the temporary file is complete but before the rename.
enum class ReplaceFault
{
    None,
    ShortWrite,
    BeforeRename
};
void setReplaceFileFault(ReplaceFault fault);

class Services
{
public:
    Services() = default;
    Services(std::string bundle, std::string documents, std::vector<std::string> languages,
             DeviceInfo device);

    const std::string& bundleDir() const { return Bundle; }
    void setBundleDir(const std::string& dir) { Bundle = dir; }
    const std::string& documentsDir() const { return Documents; }
    void setDocumentsDir(const std::string& dir) { Documents = dir; }

    const std::vector<std::string>& preferredLanguages() const { return Languages; }
    const std::string& preferredLanguage() const;
    void setPreferredLanguages(std::vector<std::string> languages);

    const DeviceInfo& device() const { return Device; }
    void setDevice(const DeviceInfo& device) { Device = device; }

private:
    std::string Bundle;
    std::string Documents;
    std::vector<std::string> Languages{"en"};
    DeviceInfo Device;
};
} // namespace platform
