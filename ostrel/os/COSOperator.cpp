/*
 * Gives the engine access to the host system: the OS version string widened to wide characters,
 * the processor clock rate read from text files, and a clipboard. The speed comes from the first
 * usable "cpu MHz" line of the cpuinfo file, or failing that from a kHz value in the cpufreq file.
 * Clipboard calls go to the current platform's clipboard, or to one in-memory clipboard kept for
 * the process when no platform is current.
 */
#include "ostrel/COSOperator.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/Platform.h"

namespace ostrel
{
COSOperator::COSOperator(const c8* version)
{
    // A null version leaves the string empty; each byte is sign-extended through signed char
    // before widening, so ASCII maps unchanged.
    if (!version) return;
    for (const c8* p = version; *p; ++p)
        OperatingSystem.push_back(static_cast<wchar_t>(static_cast<signed char>(*p)));
}

namespace
{
bool readCpuInfo(const c8* path, u32* mhz)
{
    std::FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof(line), f))
    {
        if (std::strncmp(line, "cpu MHz", 7) != 0) continue;
        const char* colon = std::strchr(line, ':');
        if (!colon) continue;
        char* end = nullptr;
        const double value = std::strtod(colon + 1, &end);
        // The value must parse, be positive and fit in a u32; otherwise the next line is tried.
        if (end != colon + 1 && value > 0.0 && value < 4294967295.0)
        {
            // Rounded to the nearest MHz: 2399.6 becomes 2400.
            if (mhz) *mhz = static_cast<u32>(value + 0.5);
            found = true;
        }
    }
    std::fclose(f);
    return found;
}

bool readCpuFreq(const c8* path, u32* mhz)
{
    std::FILE* f = path ? std::fopen(path, "r") : nullptr;
    if (!f) return false;
    unsigned long khz = 0;
    const bool ok = std::fscanf(f, "%lu", &khz) == 1 && khz >= 1000;
    std::fclose(f);
    // Example: 1800000 kHz gives (1800000 + 500) / 1000 = 1800 MHz; values under 1000 kHz are
    // refused.
    if (ok && mhz) *mhz = static_cast<u32>((khz + 500) / 1000);
    return ok;
}
} // namespace

bool COSOperator::readProcessorSpeedMHz(const c8* cpuinfoPath, const c8* cpufreqPath, u32* mhz)
{
    return readCpuInfo(cpuinfoPath, mhz) || readCpuFreq(cpufreqPath, mhz);
}

// The clock rate of the processor, not the kernel's tick rate; unknown when the system does
// not say.
bool COSOperator::getProcessorSpeedMHz(u32* mhz) const
{
    return readProcessorSpeedMHz("/proc/cpuinfo", "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq",
                                 mhz);
}
namespace
{
platform::Clipboard& clipboard()
{
    static platform::MemoryClipboard own;
    platform::Platform* screen = platform::Platform::current();
    return screen ? screen->clipboard() : own;
}
} // namespace

void COSOperator::copyToClipboard(const c8* text) const
{
    if (text) clipboard().setText(text);
}

const c8* COSOperator::getTextFromClipboard() const
{
    ClipboardText = clipboard().text();
    // The text is kept in a member, so the pointer stays valid until the next fetch; an empty
    // clipboard gives null.
    return ClipboardText.empty() ? nullptr : ClipboardText.c_str();
}
} // namespace ostrel
