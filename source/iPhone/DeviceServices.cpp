#include "iPhone/DeviceServices.h"
#include "platform/Platform.h"
#include <cstdio>
#include <cstring>
#include <string>

bool g_bIsSupportBlueTooth = false;
bool g_bIsMusicBoxNeeded = false;

namespace
{
// iPhone from 1,2 and iPod from 2,x on have Bluetooth; other machines do not.
bool MachineHasBluetooth(const std::string& machine)
{
    int major = 1, minor = 1;
    if (std::sscanf(machine.c_str(), "iPhone%d,%d", &major, &minor) == 2) return major > 1 || minor > 1;
    if (std::sscanf(machine.c_str(), "iPod%d,%d", &major, &minor) == 2) return major > 1;
    return false;
}
} // namespace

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
    platform::Platform* p = platform::Platform::current();
    if (!p) return;
    const platform::DeviceInfo& device = p->services().device();
    const bool os3 = platform::compareVersions(device.systemVersion, "3") >= 0;
    g_bIsSupportBlueTooth = os3 && MachineHasBluetooth(device.machine);
    g_bIsMusicBoxNeeded = os3;
}

void GetDeviceLanguage(char* dst)
{
    if (!dst) return;
    dst[0] = 0;
    platform::Platform* p = platform::Platform::current();
    if (!p) return;
    const std::string& code = p->services().preferredLanguage();
    const size_t n = code.size() < 31 ? code.size() : 31;
    std::memcpy(dst, code.data(), n);
    dst[n] = 0;
}
