#pragma once
#include "ostrel/IOSOperator.h"
#include <string>

namespace ostrel
{
class COSOperator : public IOSOperator
{
public:
    // `version` is kept widened, each byte taken as a signed value.
    explicit COSOperator(const c8* version);

    const core::stringw& getOperationSystemVersion() const override { return OperatingSystem; }
    // The running platform's clipboard (the desktop's in a window), else one of this process; UTF-8.
    void copyToClipboard(const c8* text) const override;
    // Valid until the next call.
    const c8* getTextFromClipboard() const override;
    bool getProcessorSpeedMHz(u32* mhz) const override;
    bool getSystemMemory(u32*, u32*) const override { return false; }

    // The processor's clock rate from the "cpu MHz" line of a cpuinfo text, else from a
    // cpufreq file in kHz; false when neither gives a figure.
    static bool readProcessorSpeedMHz(const c8* cpuinfoPath, const c8* cpufreqPath, u32* mhz);

private:
    core::stringw OperatingSystem;
    mutable std::string ClipboardText;
};
} // namespace ostrel
