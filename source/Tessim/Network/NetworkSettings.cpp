/*
 * Reads the game and discovery ports, broadcast address and local address from environment
 * variables once, on first use, into one static object. ResetNetworkSettings reads the environment
 * again into that same object, so references handed out earlier stay valid.
 */
#include "Network/NetworkSettings.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
int PortFromEnv(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long port = std::strtol(v, &end, 10);
    // A trailing character such as "80x" sets *end and falls back, as does any port outside 1 to
    // 65535.
    if (*end || port <= 0 || port > 65535)
    {
        std::printf("NetworkSettings: %s is not a port, %d is used\n", name, fallback);
        return fallback;
    }
    return static_cast<int>(port);
}

void TextFromEnv(const char* name, const char* fallback, char* out, size_t size)
{
    const char* v = std::getenv(name);
    // A value too long for out is replaced by the fallback rather than cut short.
    std::snprintf(out, size, "%s", v && *v && std::strlen(v) < size ? v : fallback);
}

NetworkSettings FromEnvironment()
{
    NetworkSettings s = {};
    s.gamePort = PortFromEnv("TESSIM_NET_PORT", NetworkSettings::kDefaultGamePort);
    s.discoveryPort = PortFromEnv("TESSIM_NET_DISCOVERY_PORT", NetworkSettings::kDefaultDiscoveryPort);
    TextFromEnv("TESSIM_NET_BROADCAST", "255.255.255.255", s.broadcastAddress, sizeof s.broadcastAddress);
    TextFromEnv("TESSIM_NET_LOCAL_IP", "", s.localAddress, sizeof s.localAddress);
    return s;
}
} // namespace

NetworkSettings& GetNetworkSettings()
{
    static NetworkSettings settings = FromEnvironment();
    return settings;
}

void ResetNetworkSettings()
{
    GetNetworkSettings() = FromEnvironment();
}
