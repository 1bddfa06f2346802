// The game's forwarding to the overlay's stored login and trophy record, with no overlay open.
#include "NEW_STYLE_Game/COrvane.h"
#include "PackLive/CPackLive.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct Folder
{
    Folder() { COrvane::SetSaveFolder(dir.path()); }
    ~Folder() { COrvane::SetSaveFolder(std::string()); }
    tessim_test::TempDir dir;
};

TEST(CPackLive, SavesWithTimeStampZeroAndReadsTheOverlaysLogin)
{
    Folder f;
    ASSERT_TRUE(CPackLive::SaveVnUserInfo(true, "alice", "secret"));
    EXPECT_EQ(tessim_test::readAll(f.dir.file("profile.sav")).size(), 64u) << "no time stamp stored";
    // A login the overlay saved with its time stamp reads the same without asking for the time.
    ASSERT_TRUE(COrvane::SaveUserInfo(true, "bob", "hunter2", 987654));
    char name[64], password[64];
    ASSERT_TRUE(CPackLive::ReadVnUserInfo(name, sizeof name, password, sizeof password, nullptr));
    EXPECT_STREQ(name, "bob");
    EXPECT_STREQ(password, "hunter2");
    int time = 0;
    ASSERT_TRUE(CPackLive::ReadVnUserInfo(name, sizeof name, password, sizeof password, &time));
    EXPECT_EQ(time, 987654);
}

TEST(CPackLive, TrophiesAreRecordedWithoutAnOverlayOrAnAccount)
{
    Folder f;
    EXPECT_TRUE(CPackLive::NotifyTrophy(0));
    EXPECT_TRUE(CPackLive::NotifyTrophy(1004));
    EXPECT_FALSE(CPackLive::NotifyTrophy(1005));
    EXPECT_FALSE(CPackLive::NotifyTrophy(-1));
    EXPECT_EQ(COrvane::ReadTrophyAccount(), -1);
    const std::vector<unsigned char> bytes = tessim_test::readAll(f.dir.file("trophy.sav"));
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(bytes[19], 1);
    EXPECT_EQ(bytes[1023], 1);
}
} // namespace
