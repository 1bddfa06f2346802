#include "EfflibHooks.h"
#include <cmath>
#include <cstdlib>

namespace efflib
{
int eff_rand(int a, int b)
{
    // In 64 bits: file values at the ends of the int range must not overflow the width either.
    const long long width = static_cast<long long>(b) - a + 1;
    if (width == 0) return a;
    return static_cast<int>(a + static_cast<long long>(std::rand()) % width);
}

ostrel::core::vector3df randomVector()
{
    const float x = static_cast<float>((std::rand() & 0x3FF) - 512);
    const float y = static_cast<float>((std::rand() & 0x3FF) - 512);
    const float z = static_cast<float>((std::rand() & 0x3FF) - 512);
    return ostrel::core::vector3df(x, y, z);
}

float upwardFactor(int percentage)
{
    return 1.f + 0.01f * static_cast<float>(eff_rand(percentage, 0));
}

ostrel::core::vector3df normalized(ostrel::core::vector3df v)
{
    v.normalize();
    return v;
}
} // namespace efflib
