#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"

namespace ostrel
{
// What the engine asks of the operating system: its version text, the clipboard, the
// processor speed and the memory.
class IOSOperator : public IReferenceCounted
{
public:
    virtual const core::stringw& getOperationSystemVersion() const = 0;
    virtual void copyToClipboard(const c8* text) const = 0;
    // Null when the clipboard holds no text.
    virtual const c8* getTextFromClipboard() const = 0;
    // True and the speed in MHz (when `mhz` is not null) when the system tells it.
    virtual bool getProcessorSpeedMHz(u32* mhz) const = 0;
    virtual bool getSystemMemory(u32* total, u32* available) const = 0;
};
} // namespace ostrel
