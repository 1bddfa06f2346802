/*
 * Tests the interned string table behind SSharedString. SData::get looks a text up and, when asked
 * to create, makes one entry per distinct text. Handles count the references, and the entry goes
 * away when the last handle does. Each fixture test starts and stops the engine, which owns the
 * table. The last test checks what stopping does to a leftover entry and that a restart begins
 * empty.
 */
#include "ostrel/OstrelInit.h"
#include "ostrel/core/SSharedString.h"
#include "TestSupport.h"
#include <gtest/gtest.h>

using ostrel::core::SSharedString;
using SData = ostrel::core::detail::SSharedStringHeapEntry::SData;

namespace
{
struct SharedStrings : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(ostrel::init()); }
    void TearDown() override { ostrel::exit(); }
};
} // namespace

TEST_F(SharedStrings, InterningGivesOneEntryPerTextAndHandlesCountIt)
{
    // A lookup with create false must not add the entry; only the following call with true creates
    // it.
    EXPECT_EQ(SData::get("diffuse", false), nullptr);
    SData* a = SData::get("diffuse", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SData::get("diffuse", true), a);
    EXPECT_EQ(SData::get("diffuse", false), a);
    // Interning alone takes no reference: only handles count, so the count is 0 here and 2 once
    // two handles exist.
    EXPECT_EQ(a->ReferenceCount, 0);
    EXPECT_STREQ(a->getText(), "diffuse");
    EXPECT_EQ(SData::get("Diffuse", false), nullptr);

    {
        SSharedString h1("diffuse");
        EXPECT_EQ(h1.getData(), a);
        SSharedString h2 = h1;
        EXPECT_EQ(a->ReferenceCount, 2);
        EXPECT_TRUE(h1 == h2);
        // Assigning an empty handle gives up h1's reference and leaves the count at 1.
        h1 = SSharedString();
        EXPECT_EQ(SData::get("diffuse", false), a); // the second handle still holds it
    }
    // The last handle leaving scope removes the entry, so the lookup fails and the table is empty
    // again.
    EXPECT_EQ(SData::get("diffuse", false), nullptr);
    EXPECT_EQ(ostrel::core::detail::getSharedStringCount(), 0u);
}

TEST_F(SharedStrings, NullAndEmptyTextsAreNeverInterned)
{
    EXPECT_EQ(SData::get(nullptr, true), nullptr);
    EXPECT_EQ(SData::get("", true), nullptr);
    SSharedString empty("");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty, SSharedString());
}

TEST_F(SharedStrings, HashTakesHighBytesAsNegative)
{
    struct Case
    {
        const char* text;
        ostrel::u32 hash;
    };
    // Reference values computed independently with signed bytes (0xE9 counts as -23).
    const Case cases[] = {
        {"ab", 3449070907u},
        {"\xe9"
         "A",
         3449076032u},                      // as unsigned bytes this would be 3448994688
        {"\xc3\xa9t\xc3\xa9", 1552676690u}, // UTF-8 "été"
    };
    // Each hash must equal its signed-byte reference value, which differs from the unsigned
    // reading for bytes above 0x7F.
    for (const Case& c : cases)
        EXPECT_EQ(ostrel::core::detail::hashSharedStringText(c.text), c.hash) << c.text;

    // Texts with such high bytes still intern to one entry, so two handles built from the same
    // bytes compare equal.
    SSharedString high("\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(SSharedString("\xc3\xa9t\xc3\xa9"), high);
}

TEST_F(SharedStrings, ManyTextsSurviveRehashing)
{
    std::vector<SSharedString> handles;
    // 500 distinct texts force the table to grow; afterwards every text must still be found and
    // map to its handle's entry.
    for (int i = 0; i < 500; ++i)
        handles.emplace_back(("name" + std::to_string(i)).c_str());
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(SData::get(("name" + std::to_string(i)).c_str(), false), handles[i].getData());
    EXPECT_EQ(ostrel::core::detail::getSharedStringCount(), 500u);
}

TEST(SharedStringHeap, StopWithLeftoverEntryLogsAndRestartIsEmpty)
{
    tessim_test::RecordingLogger logger;
    ASSERT_TRUE(ostrel::init());
    // Taken without a handle, so nothing releases it before exit and the stop has to report it.
    SData* leftover = SData::get("leftover", true);
    ASSERT_NE(leftover, nullptr);
    ASSERT_TRUE(ostrel::exit());
    EXPECT_TRUE(logger.contains("Shared string objects not properly cleaned up"));
    EXPECT_TRUE(logger.hasLevel(ostrel::ELL_ERROR));
    EXPECT_EQ(ostrel::core::detail::getSharedStringCount(), 0u);

    // Without a heap nothing can be interned, and the engine does not crash on it.
    EXPECT_EQ(SData::get("late", true), nullptr);

    ASSERT_TRUE(ostrel::init());
    EXPECT_EQ(SData::get("leftover", false), nullptr);
    EXPECT_EQ(ostrel::core::detail::getSharedStringCount(), 0u);
    // The block outlived its heap; releasing it now only frees it.
    SData::release(leftover);
    EXPECT_EQ(ostrel::core::detail::getSharedStringCount(), 0u);
    ostrel::exit();
}
