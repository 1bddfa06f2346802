#include "Common/GameMath.h"
#include <cstdlib>
#include <ctime>
#include <random>

bool Math::sbInit = false;

namespace
{
// The game's picks have a generator of their own: the C library's is shared by the whole process (the
// effects, the music, the online libraries and the sockets call rand() and srand(), some of them on other
// threads), so a match drawn from it would depend on whatever ran before and alongside it. The standard's
// minimal generator gives the same sequence from the same seed everywhere.
std::minstd_rand& Generator()
{
    static std::minstd_rand generator;
    return generator;
}
} // namespace

void Math::InitRand()
{
    // The C library's generator is seeded as well: the effects and particles draw from it, and without a seed
    // every start of the game would play the same ones.
    const unsigned int now = static_cast<unsigned int>(std::time(nullptr));
    std::srand(now);
    Generator().seed(now);
}

void Math::Seed(unsigned int seed)
{
    Generator().seed(seed);
    sbInit = true;
}

int Math::Rand(int a, int b, int)
{
    if (!sbInit)
    {
        InitRand();
        sbInit = true;
    }
    if (a == b) return a;
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    // The span is taken unsigned so that the widest range does not overflow.
    const unsigned int span = static_cast<unsigned int>(hi) - static_cast<unsigned int>(lo) + 1u;
    const unsigned int r = static_cast<unsigned int>(Generator()());
    return static_cast<int>(static_cast<unsigned int>(lo) + (span ? r % span : r));
}
