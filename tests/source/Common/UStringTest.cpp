// The 16-bit text helpers and the formatter, as a table of cases; the random numbers' range, and their
// sequence, which is the game's own.
#include "Common/GameMath.h"
#include "Common/UString.h"
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
typedef std::basic_string<unsigned short> u16;
u16 U(const char* s)
{
    u16 r;
    while (*s)
        r.push_back(static_cast<unsigned char>(*s++));
    return r;
}
} // namespace

TEST(UString, LengthCopyAndConcatenation)
{
    EXPECT_EQ(_strlen(nullptr), 0);
    unsigned short empty[1] = {0};
    EXPECT_EQ(_strlen(empty), 0);
    u16 abc = U("abc");
    EXPECT_EQ(_strlen(abc.c_str()), 3);

    unsigned short dst[16];
    for (unsigned short& c : dst)
        c = 'z';
    EXPECT_EQ(_strcpy(dst, abc.c_str()), dst);
    EXPECT_EQ(u16(dst), abc);
    EXPECT_EQ(_strcpy(dst, nullptr), dst);
    EXPECT_EQ(u16(dst), abc);
    EXPECT_EQ(_strcpy(nullptr, abc.c_str()), nullptr);

    // From index 3 on, whatever dst holds before.
    u16 xy = U("xy");
    _strcpy(dst, U("12345").c_str());
    _strncat(dst, xy.c_str(), 3);
    EXPECT_EQ(u16(dst), U("123xy"));
    _strncat(dst, empty, 1);
    EXPECT_EQ(u16(dst), U("1"));
    EXPECT_EQ(dst[2], '3');

    wchar_t w[8];
    u16 five = U("hello");
    EXPECT_EQ(_wcsncpy(w, five.c_str(), 3), 3);
    EXPECT_EQ(std::wstring(w), L"hel");
    EXPECT_EQ(_wcsncpy(w, nullptr, 3), 3);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(_wcsncpy(w, empty, 5), 5);
    EXPECT_EQ(w[0], 0);
}

TEST(UString, SprintfConversions)
{
    struct Case
    {
        const char* format;
        int value;
        const char* expected;
    };
    const Case cases[] = {
        {"%3d", 7, "  7"},
        {"%X", 255, "FF"},
        {"%x", 0xabc, "ABC"},
        {"%d", -42, "-42"},
        {"%05d", -42, "00-42"},
        {"%5d", -42, "  -42"},
        {"%04d", 12, "0012"},
        {"%u", -1, "4294967295"},
        {"%D", 9, "9"},
        {"%U", 10, "10"},
        {"%ld", 123, "123"},
        {"%c", 'A', "A"},
        {"%C", 0x10041, "A"},
        {"a%%b%d", 1, "a%b1"},
        {"x%qy", 5, "x"},
        {"end%", 5, "end"},
        {"%d", -2147483647 - 1, "-2147483648"},
        {"%20d", 5, "              5"}, // field of 15
        {"%0d", 3, "3"},
        {"%1d", 123, "123"},
    };
    for (const Case& c : cases)
    {
        unsigned short out[64];
        const int n = _sprintf(out, U(c.format).c_str(), c.value);
        EXPECT_EQ(u16(out), U(c.expected)) << c.format;
        EXPECT_EQ(n, _strlen(out)) << c.format;
    }
}

TEST(UString, SprintfStringsAndSeveralArguments)
{
    unsigned short out[64];
    u16 name = U("Ann");
    EXPECT_EQ(_sprintf(out, U("%s: %d/%d").c_str(), name.c_str(), 3, 4), 8);
    EXPECT_EQ(u16(out), U("Ann: 3/4"));
    // A null or empty string writes nothing and formatting goes on; the width is ignored.
    _sprintf(out, U("[%5s]%d").c_str(), static_cast<unsigned short*>(nullptr), 7);
    EXPECT_EQ(u16(out), U("[]7"));
    EXPECT_EQ(_sprintf(out, U("").c_str()), 0);
    EXPECT_EQ(out[0], 0);
}

// A translated format longer than the caller planned for (the achievement counter's "%15d%15d" behind a
// short text, a long career-completion label) is cut at the destination's size: nothing lands past it.
TEST(UString, SprintfNeverWritesPastTheDestination)
{
    struct Case
    {
        const char* format;
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"Page %15d%15d of the medals", 64, nullptr}, // 5 + 30 + 14 units: fits
        // 26 units of text, then 13 of the first 15-unit field.
        {"Achievement page counter: %15d%15d", 40, "Achievement page counter:             -"},
        {"%d", 3, "-1"}, // the number loses its last digits
        {"%%%%%%", 2, "%"},
        {"xyz", 1, ""},
    };
    for (const Case& c : cases)
    {
        unsigned short buffer[80];
        for (unsigned short& u : buffer)
            u = 0xBEEF;
        const int n = _sprintf(buffer, c.size, U(c.format).c_str(), -12, 34);
        ASSERT_LT(n, c.size) << c.format;
        EXPECT_EQ(buffer[n], 0) << c.format;
        EXPECT_EQ(n, _strlen(buffer)) << c.format;
        for (int i = c.size; i < 80; ++i)
            ASSERT_EQ(buffer[i], 0xBEEF) << c.format << ": unit " << i << " written";
        if (c.expected)
        {
            EXPECT_EQ(u16(buffer), U(c.expected)) << c.format;
        }
    }
    // A string argument is cut the same way: size 5 holds four units and the terminator.
    unsigned short five[8] = {0, 0, 0, 0, 0, 0xBEEF, 0xBEEF, 0xBEEF};
    const u16 arg = U("xyzzy");
    EXPECT_EQ(_sprintf(five, 5, U("ab%s").c_str(), arg.c_str()), 4);
    EXPECT_EQ(u16(five), U("abxy"));
    EXPECT_EQ(five[5], 0xBEEF);
    // The array form takes its bound from the array.
    unsigned short small[6];
    EXPECT_EQ(_sprintf(small, U("%d%d").c_str(), 12345, 678), 5);
    EXPECT_EQ(u16(small), U("12345"));
    // No room at all: nothing is written.
    unsigned short none = 0xBEEF;
    EXPECT_EQ(_sprintf(&none, 0, U("abc").c_str()), 0);
    EXPECT_EQ(none, 0xBEEF);
}

TEST(GameMath, RandStaysInRangeInEitherOrder)
{
    EXPECT_EQ(Math::Rand(4, 4, 0), 4);
    bool seen[4] = {};
    for (int i = 0; i < 400; ++i)
    {
        const int r = Math::Rand(5, 2, 0);
        ASSERT_GE(r, 2);
        ASSERT_LE(r, 5);
        seen[r - 2] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    EXPECT_TRUE(Math::sbInit);
    const int wide = Math::Rand(-2147483647 - 1, 2147483647, 0);
    (void)wide; // the widest range does not overflow
}

// The effects, the music, the online libraries and the sockets call the C library's rand() and srand(), some
// of them on other threads and at times the machine's load decides; none of that may change the game's picks.
TEST(GameMath, TheSameSeedGivesTheSameDrawsWhateverElseUsesTheCLibrarysGenerator)
{
    auto draws = [](bool others)
    {
        Math::Seed(42);
        std::vector<int> v;
        for (int i = 0; i < 12; ++i)
        {
            if (others)
            {
                std::srand(static_cast<unsigned int>(1000 + i)); // an online library seeding with the clock
                for (int k = 0; k <= i % 3; ++k)
                    (void)std::rand(); // a particle effect
            }
            v.push_back(Math::Rand(0, 15, 0));
        }
        return v;
    };
    const std::vector<int> alone = draws(false);
    EXPECT_EQ(draws(true), alone);
    // A different seed plays a different sequence.
    Math::Seed(43);
    std::vector<int> other;
    for (int i = 0; i < 12; ++i)
        other.push_back(Math::Rand(0, 15, 0));
    EXPECT_NE(other, alone);
}

// Seeding with the clock seeds the C library's generator too, which the effects and particles draw from: a
// start of the game must not play the same effects as the last one. The first pick of an unseeded game seeds
// both the same way.
TEST(GameMath, SeedingWithTheClockSeedsTheCLibrarysGeneratorToo)
{
    auto drawsAfter = [](unsigned int seed)
    {
        std::srand(seed);
        std::vector<int> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(std::rand());
        return v;
    };
    for (const bool firstPick : {false, true})
    {
        SCOPED_TRACE(firstPick ? "the first Rand of an unseeded game" : "InitRand");
        std::srand(1);
        const std::time_t before = std::time(nullptr);
        if (firstPick)
        {
            Math::sbInit = false;
            (void)Math::Rand(0, 15, 0);
            EXPECT_TRUE(Math::sbInit);
        }
        else
            Math::InitRand();
        std::vector<int> seen;
        for (int i = 0; i < 8; ++i)
            seen.push_back(std::rand());
        const std::time_t after = std::time(nullptr);
        bool clockSeed = false;
        for (std::time_t t = before; t <= after && !clockSeed; ++t)
            clockSeed = seen == drawsAfter(static_cast<unsigned int>(t));
        EXPECT_TRUE(clockSeed) << "rand() does not draw from a seed of the clock";
        EXPECT_NE(seen, drawsAfter(1));
    }
}
