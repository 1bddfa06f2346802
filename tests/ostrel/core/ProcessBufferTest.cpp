#include "ostrel/OstrelInit.h"
#include "ostrel/core/ProcessBuffer.h"
#include "TestSupport.h"
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

using namespace ostrel::core;
using ostrel::core::detail::getProcessBufferHeapUsedBytes;
using ostrel::core::detail::isInProcessBufferHeap;

namespace
{
struct ScratchHeap : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(ostrel::init());
        savedExcess = isProcessBufferHeapExcessEnabled();
    }
    void TearDown() override
    {
        setProcessBufferHeapExcessEnabled(savedExcess);
        ostrel::exit();
    }
    bool savedExcess = true;
};
} // namespace

TEST_F(ScratchHeap, SizesRoundToWordsWithTwoTags)
{
    struct Case
    {
        int size;
        ostrel::u32 usedBytes;
    };
    const Case cases[] = {{0, 8}, {1, 16}, {4, 16}, {8, 16}, {9, 24}, {503, 512}};
    for (const Case& c : cases)
    {
        void* p = allocProcessBuffer(c.size);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_TRUE(isInProcessBufferHeap(p));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        EXPECT_EQ(getProcessBufferHeapUsedBytes(), c.usedBytes) << c.size;
        std::memset(p, 0xab, c.size);
        releaseProcessBuffer(p);
        EXPECT_EQ(getProcessBufferHeapUsedBytes(), 0u);
    }
}

TEST_F(ScratchHeap, LargestRequestFitsExactlyAndOneMoreByteDoesNot)
{
    setProcessBufferHeapExcessEnabled(false);
    void* full = allocProcessBuffer(65528);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(getProcessBufferHeapUsedBytes(), 65536u);
    EXPECT_EQ(allocProcessBuffer(0), nullptr); // not even the two tags fit now
    releaseProcessBuffer(full);
    EXPECT_EQ(allocProcessBuffer(65529), nullptr);
    EXPECT_EQ(getProcessBufferHeapUsedBytes(), 0u);
    EXPECT_EQ(allocProcessBuffer(-1), nullptr);
}

TEST_F(ScratchHeap, OverflowGoesToTheGeneralHeapOnlyWhenEnabled)
{
    setProcessBufferHeapExcessEnabled(true);
    void* big = allocProcessBuffer(100000);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(isInProcessBufferHeap(big));
    std::memset(big, 1, 100000);
    EXPECT_EQ(getProcessBufferHeapUsedBytes(), 0u);
    releaseProcessBuffer(big); // freed with delete[]
    releaseProcessBuffer(nullptr);

    setProcessBufferHeapExcessEnabled(false);
    EXPECT_FALSE(isProcessBufferHeapExcessEnabled());
    EXPECT_EQ(allocProcessBuffer(100000), nullptr);
}

TEST_F(ScratchHeap, ReleaseOrdersMergeAndLowerTheTop)
{
    // Each case releases buffers A, B, C (100 bytes each, 112 with tags and padding) in a given
    // order and checks the top after every release.
    struct Case
    {
        int order[3];
        ostrel::u32 usedAfter[3];
    };
    const Case cases[] = {
        {{1, 2, 0}, {336, 112, 0}}, // B leaves the top; C pulls it over C and B; A empties the heap
        {{0, 1, 2}, {336, 336, 0}}, // A, then B merged with A; only C brings the top down, over all
        {{2, 1, 0}, {224, 112, 0}}, // stack order
        {{1, 0, 2}, {336, 336, 0}}, // B, then A merged with B above it
        {{0, 2, 1}, {336, 224, 0}}, // C drops the top to B; B then takes it over B and A
    };
    for (const Case& c : cases)
    {
        void* buffers[3];
        for (void*& b : buffers)
            b = allocProcessBuffer(100);
        ASSERT_EQ(getProcessBufferHeapUsedBytes(), 336u);
        for (int i = 0; i < 3; ++i)
        {
            releaseProcessBuffer(buffers[c.order[i]]);
            EXPECT_EQ(getProcessBufferHeapUsedBytes(), c.usedAfter[i])
                << "order " << c.order[0] << c.order[1] << c.order[2] << " step " << i;
        }
    }
}

TEST_F(ScratchHeap, FreedHolesAreReusedOnlyOnceTheTopComesDown)
{
    void* a = allocProcessBuffer(16);
    void* b = allocProcessBuffer(16);
    releaseProcessBuffer(a);
    void* c = allocProcessBuffer(16);
    EXPECT_GT(c, b); // taken above B, not in A's hole
    releaseProcessBuffer(c);
    releaseProcessBuffer(b);
    EXPECT_EQ(getProcessBufferHeapUsedBytes(), 0u);
    EXPECT_EQ(allocProcessBuffer(16), a);
    releaseProcessBuffer(a);
}

TEST(ScratchHeapLifecycle, StopListsBlocksStillAllocated)
{
    tessim_test::RecordingLogger logger;
    ASSERT_TRUE(ostrel::init());
    void* leaked = allocProcessBuffer(503);
    ASSERT_NE(leaked, nullptr);
    void* freed = allocProcessBuffer(40);
    void* top = allocProcessBuffer(8);
    releaseProcessBuffer(freed); // a free block between two allocated ones is skipped in the listing
    ASSERT_TRUE(ostrel::exit());
    (void)top;

    ASSERT_EQ(logger.messages.size(), 4u);
    EXPECT_EQ(logger.messages[0].text,
              "Freeing process buffer heap would fail due to the following allocated blocks:");
    char expected[64];
    std::snprintf(expected, sizeof(expected), "0x%0*llx: %8d", static_cast<int>(sizeof(void*) * 2),
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(leaked)), 504);
    EXPECT_EQ(logger.messages[1].text, expected);
    EXPECT_NE(logger.messages[2].text.find(":        8"), std::string::npos);
    EXPECT_EQ(logger.messages[3].text, "Freeing anyways (at Ostrel exit)");
    for (const auto& m : logger.messages)
        EXPECT_EQ(m.level, ostrel::ELL_ERROR);
    EXPECT_FALSE(ostrel::core::detail::hasProcessBufferHeap());

    // Without a heap every request takes the overflow path.
    const bool saved = isProcessBufferHeapExcessEnabled();
    setProcessBufferHeapExcessEnabled(true);
    void* p = allocProcessBuffer(8);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(isInProcessBufferHeap(p));
    releaseProcessBuffer(p);
    setProcessBufferHeapExcessEnabled(false);
    EXPECT_EQ(allocProcessBuffer(8), nullptr);
    setProcessBufferHeapExcessEnabled(saved);
}

TEST(ScratchHeapLifecycle, CleanStopLogsNothing)
{
    tessim_test::RecordingLogger logger;
    ASSERT_TRUE(ostrel::init());
    releaseProcessBuffer(allocProcessBuffer(10));
    ASSERT_TRUE(ostrel::exit());
    EXPECT_TRUE(logger.messages.empty());
}
