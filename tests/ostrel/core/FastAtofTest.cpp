/*
 * Checks the float parser and the heap sort. The case table pins down what fast_atof_move accepts
 * and how far it reads: an optional leading minus, digits, an optional fraction, and an exponent
 * only with a lowercase e after a decimal point. A leading space or plus sign reads nothing.
 * fast_atof must give the same value as the move form. A second test chains the returned pointer
 * to read a space-separated list. The heapsort test covers empty, single and duplicate-holding
 * inputs and a custom ordering.
 */
#include "ostrel/core/fast_atof.h"
#include "ostrel/core/heapsort.h"
#include <gtest/gtest.h>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

using namespace ostrel;

TEST(FastAtof, TableOfCases)
{
    const struct
    {
        const char* text;
        f32 value;
        int used; // characters consumed
    } cases[] = {
        {"1.25", 1.25f, 4},
        {"-0.5e2", -50.f, 6},
        {"1.5e3", 1500.f, 5},
        {"2.5e-2", 0.025f, 6},
        {"1e3", 1.f, 1}, // no exponent without a decimal point
        {"1.5E3", 1.5f, 3},
        {" 2", 0.f, 0},
        {"+2", 0.f, 0},
        {"", 0.f, 0},
        {"42,7", 42.f, 2},
        {"3.", 3.f, 2},
        {".5", 0.5f, 2},
        {"0.000000000000001", 1e-15f, 17},
        {"0.1234567890123456789", 0.12345679f, 21}, // more digits than the table scales
        {"4294967295", 4294967295.f, 10},
        {"98765432109876", 98765432109876.f, 14}, // too long for 32 bits: kept, not wrapped
        {"1.0e", 1.f, 4},
    };
    for (const auto& c : cases)
    {
        // v starts at -99, so the rows that expect 0 prove the parser actually wrote v.
        f32 v = -99.f;
        const c8* end = core::fast_atof_move(c.text, v);
        EXPECT_FLOAT_EQ(v, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
        // The non-moving form must agree with the move form on every row.
        EXPECT_FLOAT_EQ(core::fast_atof(c.text), c.value) << c.text;
    }
    // A lone minus gives negative zero.
    const f32 z = core::fast_atof("-");
    EXPECT_EQ(z, 0.f);
    EXPECT_TRUE(std::signbit(z));
    EXPECT_EQ(core::fast_atof(nullptr), 0.f);
    EXPECT_EQ(core::fast_atof_table[0], 0.f);
    EXPECT_FLOAT_EQ(core::fast_atof_table[15], 1e-15f);
    // A huge exponent must give infinity, not a wrapped or finite value.
    EXPECT_TRUE(std::isinf(core::fast_atof("1.0e99999999999")));
}

TEST(FastAtof, ReadsSeveralNumbersFromOneText)
{
    const c8* p = "1.5 -2 3.25e1";
    std::vector<f32> got;
    while (*p)
    {
        f32 v;
        // The returned pointer is where reading stopped, so skipping the spaces after it puts p on
        // the next number; "3.25e1" reads as 32.5.
        p = core::fast_atof_move(p, v);
        got.push_back(v);
        while (*p == ' ')
            ++p;
    }
    EXPECT_EQ(got, (std::vector<f32>{1.5f, -2.f, 32.5f}));
}

TEST(HeapSort, SortsAscending)
{
    // The empty and one-element inputs check the sizes where the heap has no work to do.
    const std::vector<std::vector<int>> inputs = {{}, {1}, {2, 1}, {5, 3, 9, 1, 1, 7, 0, -4, 12, 3}};
    for (std::vector<int> v : inputs)
    {
        std::vector<int> expected = v;
        std::sort(expected.begin(), expected.end());
        core::heapsort(v.data(), static_cast<s32>(v.size()));
        EXPECT_EQ(v, expected);
    }
    std::vector<int> d = {1, 5, 2, 4};
    // The predicate takes the place of less-than, so a > b sorts descending.
    core::heapsort(d.data(), 4, [](int a, int b) { return a > b; });
    EXPECT_EQ(d, (std::vector<int>{5, 4, 2, 1}));
}
