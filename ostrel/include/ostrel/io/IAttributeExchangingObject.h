#pragma once
#include "ostrel/IReferenceCounted.h"

namespace ostrel
{
namespace io
{
class IAttributes;

// Options of an attribute exchange; no object of the engine consults them.
struct SAttributeReadWriteOptions
{
    SAttributeReadWriteOptions() : Flags(0), Filename(nullptr) {}
    s32 Flags;
    const char* Filename;
};

// An object that writes its properties into an attribute set and reads them back.
class IAttributeExchangingObject : public virtual IReferenceCounted
{
public:
    virtual void serializeAttributes(IAttributes* out, SAttributeReadWriteOptions* options = nullptr) const
    {
        (void)out;
        (void)options;
    }
    virtual void deserializeAttributes(IAttributes* in, SAttributeReadWriteOptions* options = nullptr)
    {
        (void)in;
        (void)options;
    }
};
} // namespace io
} // namespace ostrel
