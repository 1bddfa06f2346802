// The stored login ("profile.sav") and the trophy record ("trophy.sav"), byte for byte.
#include "NEW_STYLE_Game/COrvane.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using tessim_test::readAll;
using tessim_test::TempDir;
using tessim_test::writeAll;

namespace
{
using Bytes = std::vector<unsigned char>;

// Points COrvane's save folder at a fresh temporary directory while the object lives and clears it
// again on destruction, so each case starts with no profile.sav or trophy.sav.
struct SaveFolder
{
    SaveFolder() { COrvane::SetSaveFolder(dir.path()); }
    ~SaveFolder() { COrvane::SetSaveFolder(std::string()); }
    Bytes profile() const { return readAll(dir.file("profile.sav")); }
    Bytes trophy() const { return readAll(dir.file("trophy.sav")); }
    void write(const char* name, const Bytes& b) const
    {
        // An assertion in a void helper returns only from write, so after a failed write the
        // calling test keeps running.
        ASSERT_TRUE(writeAll(dir.file(name), b.data(), b.size()));
    }
    TempDir dir;
};

// Copies t without its NUL and pads with zeros to padTo bytes; for example, Text("alice", 16) is
// five letters and eleven zeros. A longer t is cut to padTo.
Bytes Text(const char* t, size_t padTo)
{
    Bytes b(t, t + std::char_traits<char>::length(t));
    b.resize(padTo, 0);
    return b;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The expected 1024-byte record: a 15-byte header, the account in bytes 15..18 lowest byte first,
// then one flag byte per trophy from byte 19. Account -1 gives four 0xff bytes, and trophy 1004
// lands in byte 1023, the last.
Bytes Trophy(int account, std::initializer_list<int> earned)
{
    Bytes b = Text("_Trophy_Header_", 15);
    // Shifting the unsigned copy gives the account's bytes even when it is negative.
    const unsigned int a = static_cast<unsigned int>(account);
    for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<unsigned char>(a >> (8 * k)));
    b.resize(1024, 0);
    for (int i : earned)
        b[19 + i] = 1;
    return b;
}
} // namespace

TEST(OrvaneProfile, SavedBytesForEachRememberAndTimeStamp)
{
    // 31 bytes, header text and zero padding; a profile is this header, a remember byte, then a
    // 16-byte name field and a 16-byte password field.
    const Bytes header = Text("_Orvane_Profile_Head_V_0.0.0.1", 31);
    struct Case
    {
        bool remember;
        int loginTime;
        // A login time above zero adds four bytes, lowest first (0x01020304 becomes 4, 3, 2, 1);
        // zero or -5 adds nothing. Without remember, the password field is all zeros.
        Bytes expected;
    } cases[] = {
        {true, 0, Concat({header, {1}, Text("alice", 16), Text("secret", 16)})},
        {false, 0, Concat({header, {0}, Text("alice", 16), Bytes(16, 0)})},
        {true, -5, Concat({header, {1}, Text("alice", 16), Text("secret", 16)})},
        {true, 0x01020304, Concat({header, {1}, Text("alice", 16), Text("secret", 16), {4, 3, 2, 1}})},
    };
    for (const Case& c : cases)
    {
        SaveFolder folder;
        ASSERT_TRUE(COrvane::SaveUserInfo(c.remember, "alice", "secret", c.loginTime));
        EXPECT_EQ(folder.profile(), c.expected) << c.remember << " " << c.loginTime;
        // The stored login is the player's alone.
        struct stat st = {};
        ASSERT_EQ(stat(folder.dir.file("profile.sav").c_str(), &st), 0);
        // Only the owner's read and write bits may be set.
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // The "junk" fill shows that ReadUserInfo overwrites both buffers, writing an empty
        // password when none was saved.
        char name[64] = "junk", password[64] = "junk";
        int time = -1;
        ASSERT_TRUE(COrvane::ReadUserInfo(name, sizeof name, password, sizeof password, &time));
        EXPECT_STREQ(name, "alice");
        EXPECT_STREQ(password, c.remember ? "secret" : "");
        // A file without the time bytes reads back as 0, so -5 returns as 0.
        EXPECT_EQ(time, c.loginTime > 0 ? c.loginTime : 0);
    }
}

TEST(OrvaneProfile, ReadingChecksSizeAndHeaderAndCutsToTheBuffers)
{
    const Bytes header = Text("_Orvane_Profile_Head_V_0.0.0.1", 31);
    const Bytes good = Concat({header, {1}, Text("carol", 16), Text("pw", 16)});
    struct Case
    {
        const char* what;
        Bytes file;
        bool ok;
    } cases[] = {
        {"header only (31 bytes)", header, false},
        {"64 bytes", good, true},
        {"header and a flag (32 bytes)", Concat({header, {1}}), true},
        {"wrong header", Concat({Text("_Orvane_Profile_Head_V_0.0.0.2", 31), {1}, Text("carol", 16)}), false},
        {"empty", Bytes(), false},
    };
    for (const Case& c : cases)
    {
        SaveFolder folder;
        folder.write("profile.sav", c.file);
        char name[64] = "junk", password[64] = "junk";
        EXPECT_EQ(COrvane::ReadUserInfo(name, sizeof name, password, sizeof password, nullptr), c.ok)
            << c.what;
    }
    {
        // Fields without a NUL are read as 15 characters; small buffers cut further.
        SaveFolder folder;
        folder.write("profile.sav", Concat({header, {1}, Bytes(16, 'n'), Bytes(16, 'p')}));
        // A 4-byte buffer keeps three characters and the NUL.
        char name[64], password[4];
        ASSERT_TRUE(COrvane::ReadUserInfo(name, sizeof name, password, sizeof password, nullptr));
        EXPECT_EQ(std::string(name), std::string(15, 'n'));
        EXPECT_STREQ(password, "ppp");
    }
    // The fresh folder has no profile.sav, so the first read fails; a null name buffer or a zero
    // size fails as well.
    SaveFolder empty;
    char name[16], password[16];
    EXPECT_FALSE(COrvane::ReadUserInfo(name, sizeof name, password, sizeof password, nullptr)) << "missing";
    EXPECT_FALSE(COrvane::ReadUserInfo(nullptr, 16, password, sizeof password, nullptr));
    EXPECT_FALSE(COrvane::ReadUserInfo(name, 0, password, sizeof password, nullptr));
}

TEST(OrvaneProfile, TooLongNameOrPasswordIsRefusedAndTheOldLoginKept)
{
    SaveFolder folder;
    ASSERT_TRUE(COrvane::SaveUserInfo(true, "alice", "secret", 0));
    const Bytes before = folder.profile();
    // 15 bytes fit; 16 do not. "é" is two bytes, so a cut at 16 would split it.
    EXPECT_TRUE(COrvane::SaveUserInfo(true, "fifteen-chars-x", "p", 0));
    // Restores alice, so the refused saves below are checked against the same bytes as before.
    ASSERT_TRUE(COrvane::SaveUserInfo(true, "alice", "secret", 0));
    // Fourteen ASCII bytes plus the two-byte é make 16, one more than fits.
    EXPECT_FALSE(COrvane::SaveUserInfo(true, "fourteen-chars\xc3\xa9", "p", 0));
    EXPECT_FALSE(COrvane::SaveUserInfo(true, "alice", "sixteen-chars-xx", 0));
    EXPECT_EQ(folder.profile(), before);
    // Without remembering, the password is not looked at at all.
    EXPECT_TRUE(COrvane::SaveUserInfo(false, "alice", "sixteen-chars-xx", 0));
}

TEST(OrvaneTrophy, NotifyBindAndLoadByteForByte)
{
    SaveFolder folder;
    // With no record on disk, the account reads as -1.
    EXPECT_EQ(COrvane::ReadTrophyAccount(), -1);
    // A first trophy creates the record bound to no account.
    ASSERT_TRUE(COrvane::NotifyTrophy(3));
    EXPECT_EQ(folder.trophy(), Trophy(-1, {3}));
    ASSERT_TRUE(COrvane::NotifyTrophy(1004));
    ASSERT_TRUE(COrvane::NotifyTrophy(0));
    EXPECT_EQ(folder.trophy(), Trophy(-1, {0, 3, 1004}));
    // Valid indexes run from 0 to 1004, one per flag byte; 1005 and -1 fail and leave the file as
    // it was.
    EXPECT_FALSE(COrvane::NotifyTrophy(1005));
    EXPECT_FALSE(COrvane::NotifyTrophy(-1));
    EXPECT_EQ(folder.trophy(), Trophy(-1, {0, 3, 1004}));
    EXPECT_EQ(COrvane::ReadTrophyAccount(), -1);

    // Binding a record of no account keeps what was earned before the first login.
    ASSERT_TRUE(COrvane::BindTrophyAccount(77));
    EXPECT_EQ(folder.trophy(), Trophy(77, {0, 3, 1004}));
    EXPECT_EQ(COrvane::ReadTrophyAccount(), 77);
    // The array is allocated with new[] and belongs to the caller, hence the delete[] below.
    unsigned char* flags = COrvane::LoadTrophyData(77);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags[0] + flags[3] + flags[1004], 3);
    EXPECT_EQ(flags[1], 0);
    delete[] flags;
    // A record bound to 77 loads for no other account.
    EXPECT_EQ(COrvane::LoadTrophyData(78), nullptr);

    // Binding a bound record, even to the same account, drops the earned flags.
    ASSERT_TRUE(COrvane::BindTrophyAccount(77));
    EXPECT_EQ(folder.trophy(), Trophy(77, {}));
    ASSERT_TRUE(COrvane::NotifyTrophy(9));
    ASSERT_TRUE(COrvane::BindTrophyAccount(78));
    EXPECT_EQ(folder.trophy(), Trophy(78, {}));
}

TEST(OrvaneTrophy, DamagedOrShortRecords)
{
    {
        // A wrong header resets the whole record on the next trophy.
        SaveFolder folder;
        Bytes bad = Trophy(77, {1, 2});
        // Breaks the header's first byte while leaving the account and flags in place.
        bad[0] = 'X';
        folder.write("trophy.sav", bad);
        EXPECT_EQ(COrvane::LoadTrophyData(77), nullptr);
        ASSERT_TRUE(COrvane::NotifyTrophy(5));
        EXPECT_EQ(folder.trophy(), Trophy(-1, {5}));
    }
    {
        // A record cut after its header reads account 0 and grows back to its full size.
        SaveFolder folder;
        folder.write("trophy.sav", Text("_Trophy_Header_", 15));
        // Only the header is there, so the missing account bytes read as 0.
        EXPECT_EQ(COrvane::ReadTrophyAccount(), 0);
        ASSERT_TRUE(COrvane::NotifyTrophy(1));
        EXPECT_EQ(folder.trophy(), Trophy(0, {1}));
    }
    {
        // Binding a record with a damaged header rewrites the header and account and leaves the rest.
        SaveFolder folder;
        // 40 bytes of 0xff: a damaged header, an account and 21 flag bytes. After binding, bytes
        // 19..39 keep 0xff and the file is padded with zeros to 1024.
        folder.write("trophy.sav", Bytes(40, 0xff));
        ASSERT_TRUE(COrvane::BindTrophyAccount(12));
        Bytes expected = Trophy(12, {});
        for (size_t i = 19; i < 40; ++i)
            expected[i] = 0xff;
        EXPECT_EQ(folder.trophy(), expected);
    }
}
