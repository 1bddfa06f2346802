#pragma once

namespace ostrel
{
namespace video
{
enum E_LIGHT_TYPE
{
    ELT_POINT = 0,
    ELT_SPOT,
    ELT_DIRECTIONAL,
    ELT_AMBIENT,
    ELT_COUNT
};
} // namespace video
} // namespace ostrel
