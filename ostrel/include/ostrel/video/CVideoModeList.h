#pragma once
#include "ostrel/IReferenceCounted.h"
#include "ostrel/core/SAllocator.h"
#include "ostrel/core/dimension2d.h"

namespace ostrel
{
namespace video
{
// The display modes a device offers, and the desktop mode.
class CVideoModeList : public IReferenceCounted
{
public:
    CVideoModeList();

    virtual s32 getVideoModeCount() const;
    // 0 x 0 for an index outside the list.
    virtual core::dimension2d<s32> getVideoModeResolution(s32 index) const;
    // 0 for an index outside the list.
    virtual s32 getVideoModeDepth(s32 index) const;
    virtual const core::dimension2d<s32>& getDesktopResolution() const;
    virtual s32 getDesktopDepth() const;

    void addMode(const core::dimension2d<s32>& size, s32 depth);
    void setDesktop(s32 depth, const core::dimension2d<s32>& size);

private:
    struct SVideoMode
    {
        s32 Width;
        s32 Height;
        s32 Depth;
    };
    bool isValid(s32 index) const { return index >= 0 && index < static_cast<s32>(VideoModes.size()); }

    core::vector<SVideoMode> VideoModes;
    core::dimension2d<s32> DesktopResolution;
    s32 DesktopDepth;
};
} // namespace video
} // namespace ostrel
