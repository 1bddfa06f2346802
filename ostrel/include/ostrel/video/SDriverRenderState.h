#pragma once
#include "ostrel/ostrelTypes.h"

namespace ostrel
{
namespace video
{
namespace detail
{
namespace driver
{
// The driver's whole clear/mask/scissor state as nine words, exchanged by get/setRenderState.
// Word 0: bits 0-7 stencil mask, 8-15 clear stencil, 16-19 red/green/blue/alpha write mask,
// 20 dither, 21 scissor test; bits 22-31 belong to the caller.
struct SRenderState
{
    u32 Flags;
    u32 ClearColor;
    f32 ClearDepth;
    f32 DepthRangeNear;
    f32 DepthRangeFar;
    s32 Scissor[4];
};
} // namespace driver
} // namespace detail
} // namespace video
} // namespace ostrel
