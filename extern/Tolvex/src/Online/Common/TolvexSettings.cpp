/*
 * Holds the client's settings, read once from the environment on first use, and resolves the host
 * and folders the client works with. A host under the reserved "invalid" domain counts as no
 * service. Folder lookups prefer an explicit setting, then the running platform, then a fallback.
 */
#include "Common/TolvexSettings.h"
#include "platform/Platform.h"
#include <cctype>
#include <cstdlib>

namespace tolvex
{
Settings& settings()
{
    // The environment counts from the first use on, so a player can point the game at a service of their own.
    static Settings s = []()
    {
        Settings fromEnvironment;
        applyEnvironment(fromEnvironment, platform::processEnvironment());
        return fromEnvironment;
    }();
    return s;
}

namespace
{
bool parsePort(const char* text, int* port)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // The whole text must be a decimal number in 1–65535, so "80x", "0" and "70000" are refused
    // and leave the port unchanged.
    if (end == text || *end != 0 || v < 1 || v > 65535) return false;
    *port = static_cast<int>(v);
    return true;
}
} // namespace

void applyEnvironment(Settings& s, const platform::EnvLookup& env)
{
    if (const char* host = env("TESSIM_ONLINE_HOST"))
    {
        std::string h = host;
        const size_t colon = h.find(':');
        int port = 0;
        // "localhost:8080" sets both host and port. With "localhost:abc" the port is ignored but
        // still cut from the host, and ":8080" sets only the port.
        if (colon != std::string::npos)
        {
            if (parsePort(h.c_str() + colon + 1, &port)) s.configPort = port;
            h.resize(colon);
        }
        if (!h.empty()) s.configHost = h;
    }
    int port = 0;
    // Applied after the host variable, so this port wins over one given there.
    if (const char* p = env("TESSIM_ONLINE_PORT"))
        if (parsePort(p, &port)) s.configPort = port;
}

bool namesNoService(const std::string& host)
{
    // "Ope.Tolvex.INVALID.:80" becomes "ope.tolvex.invalid" and names no service. A bare
    // ".invalid" also counts, because the name must be longer than the suffix to match by suffix.
    std::string name = host.substr(0, host.find(':'));
    while (!name.empty() && name.back() == '.')
        name.pop_back();
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string tld = ".invalid";
    return name.empty() || name == "invalid" ||
           (name.size() > tld.size() && name.compare(name.size() - tld.size(), tld.size(), tld) == 0);
}

std::string documentsDir()
{
    if (!settings().documentsDir.empty()) return settings().documentsDir;
    if (platform::Platform* p = platform::Platform::current()) return p->services().documentsDir();
    return platform::resolveDocumentsDir(std::string(), platform::processEnvironment());
}

std::string configDir()
{
    std::string dir = settings().configDir;
    if (dir.empty())
        if (platform::Platform* p = platform::Platform::current()) dir = p->services().bundleDir();
    // A trailing slash is added so callers can append a file name directly.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}
} // namespace tolvex
