/*
 * Answers questions about the running device from the current platform's device record: the OS
 * version text, the machine name parsed into a kind and two model numbers, network reachability,
 * and the shell's activity indicator. With no current platform the version text is empty, the
 * machine name fails to parse, and the network counts as unreachable. The Bluetooth check caches
 * one parsed description per machine name. The indicator functions share a flag, so hiding does
 * nothing before a first show.
 */
#include "iPhone/PlatformHelpers.h"
#include "Common/TolvexSettings.h"
#include "ostrel/os/Printer.h"
#include "platform/Platform.h"
#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
const std::string& SystemVersion()
{
    // Returned by reference when there is no platform, so callers always get a live empty string
    // instead of a temporary.
    static const std::string none;
    platform::Platform* p = platform::Platform::current();
    return p ? p->services().device().systemVersion : none;
}

// The fallback description reads as kind 1, major 1, minor 1, which IsDeviceSupportBT answers with
// false.
SPlatformDescription g_description = {1, 1, 1};
bool g_descriptionRead = false;
std::string g_descriptionOf; // the machine name read; another device (a test's) is read anew
bool g_indicatorMade = false;

// Stops with false as soon as s ends, so it never reads past a short name. The length is written
// only on a match: "IPHONE2,1" against "iPhone" gives 6.
bool StartsWithNoCase(const char* s, const char* prefix, size_t* length)
{
    const size_t n = std::strlen(prefix);
    for (size_t i = 0; i < n; ++i)
        if (!s[i] || std::tolower(static_cast<unsigned char>(s[i])) !=
                         std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    *length = n;
    return true;
}

// A decimal number at *p, moving past it; false when none is there.
bool ReadInt(const char*& p, int& out)
{
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // Values above 1000000 are refused so the conversion to int cannot overflow; p is left where
    // it was.
    if (v > 1000000) return false;
    out = static_cast<int>(v);
    p = end;
    return true;
}
} // namespace

int GetCurrentFirmwareVersion()
{
    int parts[3] = {0, 0, 0};
    const std::string& text = SystemVersion();
    size_t start = 0;
    // "3.1.2" fills the parts with 3, 1 and 2; "4" fills 4 and stops at the missing dot; an empty
    // text runs atoi on "" and gives 0.
    for (int i = 0; i < 3 && start <= text.size(); ++i)
    {
        const size_t dot = text.find('.', start);
        parts[i] =
            std::atoi(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start).c_str());
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    char line[32];
    std::snprintf(line, sizeof line, "Major val %d\n\n", parts[0]);
    ostrel::os::Printer::log(line, ostrel::ELL_INFORMATION);
    return parts[0];
}

bool IsFirmwareSDK2()
{
    const std::string& text = SystemVersion();
    // The first character read as a number: a non-digit reads as 0, as the phone's conversion does.
    const int first = !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) ? text[0] - '0' : 0;
    // Only one character is read: "2.2.1" gives 2, which is true; an empty text gives 0, which is
    // also true.
    return first < 3;
}

bool Platform_ParseMachineName(const char* machine, SPlatformDescription& out)
{
    if (!machine) return false;
    size_t n = 0;
    unsigned char kind;
    if (StartsWithNoCase(machine, "iPhone", &n))
        kind = 1;
    else if (StartsWithNoCase(machine, "iPod", &n))
        kind = 0;
    else
        return false;
    // Tracing "iPhone2,1": p starts at "2,1", major reads 2, the comma is passed, and minor reads
    // 1. Text after the minor number is not checked, and out is written only after every read
    // succeeds.
    const char* p = machine + n;
    int major = 0, minor = 0;
    if (!ReadInt(p, major) || *p != ',') return false;
    ++p;
    if (!ReadInt(p, minor)) return false;
    out.kind = kind;
    out.major = major;
    out.minor = minor;
    char line[32];
    std::snprintf(line, sizeof line, "%d.%d", major, minor);
    ostrel::os::Printer::log(line, ostrel::ELL_INFORMATION);
    return true;
}

bool Platform_InitDeviceDescription(SPlatformDescription& out)
{
    platform::Platform* p = platform::Platform::current();
    if (!p) return false;
    return Platform_ParseMachineName(p->services().device().machine.c_str(), out);
}

bool IsDeviceSupportBT()
{
    platform::Platform* p = platform::Platform::current();
    const std::string machine = p ? p->services().device().machine : std::string();
    // A change of machine name drops the cached result, so a new device is parsed afresh instead
    // of being answered from the old one.
    if (g_descriptionOf != machine)
    {
        g_descriptionOf = machine;
        g_description = {1, 1, 1};
        g_descriptionRead = false;
    }
    // A failed parse leaves the flag false, so the next call tries again, while the fallback
    // description answers in the meantime.
    if (!g_descriptionRead) g_descriptionRead = Platform_InitDeviceDescription(g_description);
    // iPhone1,1 gives false, iPhone1,2 gives true by its minor number, and iPhone2,1 gives true by
    // its major number. For the other kind, iPod1,x gives false and iPod2,1 gives true.
    if (g_description.kind == 1) return g_description.major > 1 || g_description.minor > 1;
    return g_description.major > 1;
}

namespace
{
// A host written as a loopback address (127.0.0.0/8, or "localhost") is reached without any network.
bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}
} // namespace

bool IsNetworkAvailableByWiFiOr3G()
{
    // The online service configured on this machine (a stand-in service on loopback) needs no interface.
    if (IsLoopbackHost(tolvex::settings().configHost)) return true;
    platform::Platform* p = platform::Platform::current();
    // With no current platform the network counts as unreachable.
    return p && p->shell().isNetworkReachable();
}

void IndicatorShow(int x, int y)
{
    platform::Platform* p = platform::Platform::current();
    if (!p) return;
    platform::ActivityIndicator& ind = p->shell().indicator();
    // Records that the shell's indicator has been used, which IndicatorHide needs before it
    // touches anything.
    g_indicatorMade = true;
    ind.frame = {x, y, 32, 32};
    ind.visible = true;
    ind.animating = true;
}

void IndicatorHide()
{
    platform::Platform* p = platform::Platform::current();
    // Before a first show, or after a dispose, hiding leaves the shell's indicator alone.
    if (!p || !g_indicatorMade) return;
    platform::ActivityIndicator& ind = p->shell().indicator();
    ind.animating = false;
    ind.visible = false;
}

void IndicatorDispose()
{
    IndicatorHide();
    // After this, IndicatorHide does nothing until the next IndicatorShow.
    g_indicatorMade = false;
}
