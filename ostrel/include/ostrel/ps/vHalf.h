#pragma once
#include "ostrel/core/vector3d.h"

namespace ostrel
{
namespace ps
{
// Each file that includes this holds its own copy, set by that file's static initialiser.
const core::vector3df vHalf(0.5f, 0.5f, 0.5f);
} // namespace ps
} // namespace ostrel
