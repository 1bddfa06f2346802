#pragma once
#include "ostrel/IReferenceCounted.h"

namespace ostrel
{
namespace io
{
class IAttributes;
struct SAttributeReadWriteOptions;

// An object that writes itself into an attribute set and reads itself back. The count is a
// virtual base so that classes with several interface bases keep one count per object.
class IAttributeExchangingObject : public virtual IReferenceCounted
{
public:
    virtual void serializeAttributes(IAttributes* /*out*/, SAttributeReadWriteOptions* /*options*/) const {}
    virtual void deserializeAttributes(IAttributes* /*in*/, SAttributeReadWriteOptions* /*options*/) {}
    virtual ~IAttributeExchangingObject() {}
};
} // namespace io
} // namespace ostrel
