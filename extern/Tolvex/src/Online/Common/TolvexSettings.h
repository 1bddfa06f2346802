#pragma once
// Where the online client finds its service and its files. Defaults are those of the shipped game; tests and
// users point them elsewhere (a loopback service on a free port, a private Documents folder).
#include "platform/Services.h"
#include <string>

namespace tolvex
{
struct Settings
{
    // The host of the service's configuration script. No public service answers for this game, so the default
    // names no real host: run tests/servers/tolvex_web_service.py and point TESSIM_ONLINE_HOST at it.
    std::string configHost = "ope.tolvex.invalid";
    int configPort = 80;
    // The port of a service URL that names none.
    int defaultPort = 80;
    // Empty: the platform's Documents folder (or the one the environment names when no platform runs).
    std::string documentsDir;
    // Folder of the shipped configuration files ("oconf.bar"); empty: the platform's bundle, else the working
    // folder.
    std::string configDir;
    // Datagram broadcasts go here (tests use 127.255.255.255).
    std::string broadcastAddress = "255.255.255.255";
    // A reply body larger than this is refused rather than buffered.
    int maxReplyBytes = 4 * 1024 * 1024;
};

// The settings in use (main thread); the environment (applyEnvironment) is applied at the first call.
Settings& settings();
// TESSIM_ONLINE_HOST ("host" or "host:port") and TESSIM_ONLINE_PORT override the configuration host and port.
void applyEnvironment(Settings& s, const platform::EnvLookup& env);
// Whether a host ("name" or "name:port") names no service: empty, or under the reserved top-level domain
// "invalid", which is never looked up.
bool namesNoService(const std::string& host);
// Whether the configuration host names a service to ask.
inline bool serviceNamed() { return !namesNoService(settings().configHost); }
// The Documents folder the client saves into (may be empty when none is known).
std::string documentsDir();
// The folder of the shipped configuration files, with a trailing '/' when not empty.
std::string configDir();
} // namespace tolvex
