/*
 * Caches two device features in globals that DecideDeviceCapabilities sets and the accessors read,
 * and copies the preferred language code into a caller's buffer. Before that decision runs, or
 * when no platform exists, both features read false.
 */
#include "iPhone/DeviceServices.h"
#include "iPhone/PlatformHelpers.h"
#include "platform/Platform.h"
#include <cstdio>
#include <cstring>
#include <string>

bool g_bIsSupportBlueTooth = false;
bool g_bIsMusicBoxNeeded = false;

bool IsBlueToothSupport()
{
    return g_bIsSupportBlueTooth;
}

bool IsMusicBoxNeeded()
{
    return g_bIsMusicBoxNeeded;
}

void DecideDeviceCapabilities()
{
    if (!platform::Platform::current()) return;
    const bool os3 = GetCurrentFirmwareVersion() > 2;
    g_bIsSupportBlueTooth = os3 && IsDeviceSupportBT();
    g_bIsMusicBoxNeeded = os3;
}

void GetDeviceLanguage(char* dst)
{
    if (!dst) return;
    dst[0] = 0;
    platform::Platform* p = platform::Platform::current();
    if (!p) return;
    const std::string& code = p->services().preferredLanguage();
    // Capping at 31 leaves room for the terminator in the 32-byte buffer.
    const size_t n = code.size() < 31 ? code.size() : 31;
    std::memcpy(dst, code.data(), n);
    dst[n] = 0;
}
