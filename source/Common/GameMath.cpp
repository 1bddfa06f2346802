#include "Common/GameMath.h"
#include <cstdlib>
#include <ctime>

bool Math::sbInit = false;

void Math::InitRand()
{
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
}

int Math::Rand(int a, int b, int)
{
    if (!sbInit)
    {
        std::srand(static_cast<unsigned int>(std::time(nullptr)));
        sbInit = true;
    }
    if (a == b) return a;
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    // The span is taken unsigned so that the widest range does not overflow.
    const unsigned int span = static_cast<unsigned int>(hi) - static_cast<unsigned int>(lo) + 1u;
    const unsigned int r = static_cast<unsigned int>(std::rand());
    return static_cast<int>(static_cast<unsigned int>(lo) + (span ? r % span : r));
}
