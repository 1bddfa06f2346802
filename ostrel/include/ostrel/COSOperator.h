#pragma once
#include "ostrel/IOSOperator.h"

namespace ostrel
{
class COSOperator : public IOSOperator
{
public:
    // `version` is kept widened, each byte taken as a signed value.
    explicit COSOperator(const c8* version);

    const core::stringw& getOperationSystemVersion() const override { return OperatingSystem; }
    // This platform offers the engine no clipboard.
    void copyToClipboard(const c8*) const override {}
    const c8* getTextFromClipboard() const override { return nullptr; }
    bool getProcessorSpeedMHz(u32* mhz) const override;
    bool getSystemMemory(u32*, u32*) const override { return false; }

    // The processor's clock rate from the "cpu MHz" line of a cpuinfo text, else from a
    // cpufreq file in kHz; false when neither gives a figure.
    static bool readProcessorSpeedMHz(const c8* cpuinfoPath, const c8* cpufreqPath, u32* mhz);

private:
    core::stringw OperatingSystem;
};
} // namespace ostrel
