#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace scene
{
// Holds the clips of an animation and the current time within them.
class ITimelineController : public virtual IReferenceCounted
{
public:
    ~ITimelineController() override {}
    virtual bool setClip(s32 index) = 0;
    virtual bool setClip(const char* name) = 0;
    virtual s32 getClipIndex(const char* name) const = 0;
};
} // namespace scene
} // namespace ostrel
