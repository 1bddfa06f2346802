#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
// Driver-side state of one vertex stream (buffer objects, process buffers), owned by the
// stream's mesh buffer.
class IDriverBinding
{
public:
    virtual ~IDriverBinding() {}
    // The driver-type bit set of the driver that made the binding.
    virtual u32 getDriverType() const = 0;
    // Called when the owning stream is about to be destroyed.
    virtual void onDelete() {}
};
} // namespace video
} // namespace ostrel
