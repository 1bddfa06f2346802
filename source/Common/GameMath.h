#pragma once

// Random numbers of the network seats, the online menus and the loading screen, from the C library's
// generator.
class Math
{
public:
    // Seeds the generator with the current time in seconds (and leaves sbInit alone, so the next Rand
    // seeds again).
    static void InitRand();
    // A random int between a and b inclusive, in either order; the third argument is not read.
    static int Rand(int a, int b, int third);

    static bool sbInit;
};
