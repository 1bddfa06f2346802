#pragma once

namespace ostrel
{
namespace video
{
// Software texture-coordinate generation of the fixed-function driver.
enum E_TEX_GEN_TYPE
{
    ETGT_NONE = 0,
    ETGT_SPHERE_MAP,
    ETGT_SIMPLE_SPHERE_MAP,
    ETGT_COUNT
};

// Null-terminated names indexed by value: "None", "Sphere Map", "Simple Sphere Map".
const char* const* getStringsInternal(E_TEX_GEN_TYPE*);
} // namespace video
} // namespace ostrel
