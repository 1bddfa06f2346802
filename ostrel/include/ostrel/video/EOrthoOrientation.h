#pragma once

namespace ostrel
{
namespace video
{
// Screen orientation in quarter turns.
enum E_ORTHO_ORIENTATION
{
    EOO_0 = 0,
    EOO_90 = 1,
    EOO_180 = 2,
    EOO_270 = 3,
    EOO_COUNT
};
} // namespace video
} // namespace ostrel
