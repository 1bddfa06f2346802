/*
 * Holds the video modes in the order they were added, with no sorting or removal of duplicates. It
 * also holds the desktop resolution and depth, which stay zero until setDesktop is called. Queries
 * for an index that isValid rejects return a 0x0 size or a depth of 0.
 */
#include "ostrel/video/CVideoModeList.h"

namespace ostrel
{
namespace video
{
CVideoModeList::CVideoModeList() : DesktopResolution(0, 0), DesktopDepth(0) {}

s32 CVideoModeList::getVideoModeCount() const
{
    return static_cast<s32>(VideoModes.size());
}

core::dimension2d<s32> CVideoModeList::getVideoModeResolution(s32 index) const
{
    if (!isValid(index)) return core::dimension2d<s32>(0, 0);
    return core::dimension2d<s32>(VideoModes[index].Width, VideoModes[index].Height);
}

s32 CVideoModeList::getVideoModeDepth(s32 index) const
{
    return isValid(index) ? VideoModes[index].Depth : 0;
}

const core::dimension2d<s32>& CVideoModeList::getDesktopResolution() const
{
    return DesktopResolution;
}

s32 CVideoModeList::getDesktopDepth() const
{
    return DesktopDepth;
}

void CVideoModeList::addMode(const core::dimension2d<s32>& size, s32 depth)
{
    // Width, height and depth are stored as given, with no check of their ranges.
    SVideoMode m = {size.Width, size.Height, depth};
    VideoModes.push_back(m);
}

// Takes depth before size, the reverse of addMode.
void CVideoModeList::setDesktop(s32 depth, const core::dimension2d<s32>& size)
{
    DesktopDepth = depth;
    DesktopResolution = size;
}
} // namespace video
} // namespace ostrel
