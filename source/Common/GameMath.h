#pragma once

// Random numbers of the network seats, the online menus, the loading screen and the match (the computers'
// icons and openings), from the game's own generator: nothing else in the process draws from it.
class Math
{
public:
    // Seeds the generator, and the C library's one (srand) that the effects draw from, with the current time
    // in seconds (and leaves sbInit alone, so the next Rand seeds again).
    static void InitRand();
    // A random int between a and b inclusive, in either order; the third argument is not read.
    static int Rand(int a, int b, int third);
    // Seeds the generator with a chosen number and marks it seeded, so that the same seed plays the same
    // match (tests, replays).
    static void Seed(unsigned int seed);

    static bool sbInit;
};
