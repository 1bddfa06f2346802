// The save record's blocks: golden bytes of the settings, career and achievements blocks, refusal of
// damaged blocks, and the whole-file write that never leaves a half-written record.
#include "CareerMode.h"
#include "GameSetting.h"
#include "SaveLoad.h"
#include "TestSupport.h"
#include "platform/Services.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Writes v as four bytes, lowest first, at b[at..at+3]; for example 350 (0x15E) becomes 5E 01 00
// 00 and -1 becomes FF FF FF FF.
void Put32(std::vector<unsigned char>& b, size_t at, int v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * i));
}

// The settings block of a first start as the file holds it (offsets from the block's start = file - 4).
std::vector<unsigned char> GoldenSettings()
{
    // The block is 172 bytes and every field not set below stays zero. The four mode records are
    // 16 bytes apart from offset 36, so t = 1, k = 3 lands at 36 + 16 + 12 = 64 and holds -1.
    std::vector<unsigned char> b(172, 0);
    const int modes[4][4] = {{0, 1, 0, 0}, {0, 1, 3, -1}, {0, 1, 0, 0}, {0, 1, 0, 0}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 4; ++k)
            Put32(b, 36 + 16 * t + 4 * k, modes[t][k]);
    Put32(b, 132, -1);  // icon
    Put32(b, 144, 100); // effects volume
    Put32(b, 148, 100); // music volume
    b[152] = 1;         // offer the tutorial
    Put32(b, 156, -1);  // language
    // The version text is copied without its terminator; bytes 169 to 171 stay zero and end it.
    std::memcpy(&b[164], "1.0.0", 5);
    return b;
}

// The career block of a new career.
std::vector<unsigned char> GoldenCareer()
{
    // Six cups of 112 bytes fill offsets 0 to 671, and the career's own fields follow from 672.
    // Each cup is its index, its level and 350 + its index, then five rounds of 20 bytes from
    // offset 12 (12 + 5 * 20 = 112).
    std::vector<unsigned char> b(792, 0);
    const int levels[6] = {0, 0, 1, 1, 1, 2};
    const int modes[6][5] = {{0, 2, 1, 3, 2}, {0, 3, 1, 2, 0}, {2, 0, 1, 3, 2},
                             {0, 3, 1, 2, 0}, {3, 0, 1, 3, 2}, {1, 3, 1, 2, 0}};
    for (int c = 0; c < 6; ++c)
    {
        Put32(b, 112 * c, c);
        Put32(b, 112 * c + 4, levels[c]);
        Put32(b, 112 * c + 8, 350 + c);
        for (int r = 0; r < 5; ++r)
        {
            const size_t at = 112 * c + 12 + 20 * r;
            Put32(b, at, modes[c][r]);
            // Only cup 3's round 4 and cup 4's round 2 have 2 in their second word; the read-back
            // below checks the latter.
            Put32(b, at + 4, (c == 3 && r == 4) || (c == 4 && r == 2) ? 2 : 0);
            // The third word of each round is 5 * cup + round; for cup 2, round 3 that is 13.
            Put32(b, at + 8, 5 * c + r);
        }
    }
    // Byte 752 stays 0; it is the pending flag that the damage cases set to 2.
    b[753] = 1; // cup 0 presented
    b[759] = 1; // round 0 presented
    return b;
}
} // namespace

TEST(SaveRecord, SettingsAndCareerBlocksMatchTheirGoldenBytes)
{
    GameSetting s;
    // The 0xEE fill exposes any byte WriteBytes skips, since the golden block has zeros there.
    std::vector<unsigned char> out(GameSetting::kSize, 0xEE);
    s.WriteBytes(out.data());
    EXPECT_EQ(out, GoldenSettings());

    CCareerMode career;
    career.StartNewCareer();
    std::vector<unsigned char> c(CCareerMode::kSize, 0xEE);
    career.WriteBytes(c.data());
    EXPECT_EQ(c, GoldenCareer());

    // Read back, the blocks are the same objects.
    GameSetting s2;
    // Preset to 5 so that reading back 100 proves ReadBytes replaced the field.
    s2.m_nSfxVolume = 5;
    ASSERT_TRUE(s2.ReadBytes(out.data(), out.size()));
    EXPECT_EQ(s2.m_nSfxVolume, 100);
    EXPECT_EQ(s2.m_ModeSetting[1].m_ePieceTimer, 3);
    CCareerMode career2;
    ASSERT_TRUE(career2.ReadBytes(c.data(), c.size()));
    EXPECT_EQ(career2.m_cups[4].m_rounds[2].m_ePieceTimer, 2);
}

TEST(SaveRecord, DamagedBlocksAreRefusedAndLeaveTheObjectAlone)
{
    struct Case
    {
        const char* what;
        size_t offset;
        int value;
        bool byte;
    };
    // Each case spoils one field of an otherwise golden block. The unterminated case overwrites
    // kConfigTextLen bytes from offset 3 with 'a', so no zero ends that text.
    const Case settings[] = {
        {"game mode", 36, 7, false}, {"level", 40, -1, false},
        {"colour", 48, 6, false},    {"icon", 132, 9999, false},
        {"language", 156, 8, false}, {"volume", 144, 101, false},
        {"flag", 152, 2, true},      {"config text unterminated", 3, 0, false},
    };
    for (const Case& k : settings)
    {
        std::vector<unsigned char> b = GoldenSettings();
        if (std::strcmp(k.what, "config text unterminated") == 0)
            std::memset(&b[3], 'a', GameSetting::kConfigTextLen);
        else if (k.byte)
            b[k.offset] = static_cast<unsigned char>(k.value);
        else
            Put32(b, k.offset, k.value);
        GameSetting s;
        // The sentinel 42 must survive every refusal: a refused block changes no field, not even
        // the ones before the bad one.
        s.m_nMusicVolume = 42;
        EXPECT_FALSE(s.ReadBytes(b.data(), b.size())) << k.what;
        EXPECT_EQ(s.m_nMusicVolume, 42) << k.what;
    }
    // Cup type at 112 is cup 1's index word, round mode at 12 is cup 0's first round, and score,
    // remaining and pending sit after the six cups.
    const Case career[] = {
        {"cup type", 112, 0, false}, {"round mode", 12, 3, false},    {"pending flag", 752, 2, true},
        {"score", 684, -5, false},   {"remaining", 700, 99, false},
    };
    for (const Case& k : career)
    {
        std::vector<unsigned char> b = GoldenCareer();
        if (k.byte)
            b[k.offset] = static_cast<unsigned char>(k.value);
        else
            Put32(b, k.offset, k.value);
        CCareerMode c;
        c.m_nCurCup = 3;
        EXPECT_FALSE(c.ReadBytes(b.data(), b.size())) << k.what;
        EXPECT_EQ(c.m_nCurCup, 3) << k.what;
    }
    // A current cup or round outside the ladder, and any result mode, are kept: judging such a result meets no
    // goal and changes nothing but the pending flag.
    const Case kept[] = {{"current cup", 672, 6, false}, {"current round", 676, -1, false},
                         {"result mode", 680, 4, false}};
    for (const Case& k : kept)
    {
        std::vector<unsigned char> b = GoldenCareer();
        Put32(b, k.offset, k.value);
        CCareerMode c;
        // These blocks are accepted, and writing them again reproduces the spoiled bytes exactly.
        ASSERT_TRUE(c.ReadBytes(b.data(), b.size())) << k.what;
        std::vector<unsigned char> back(CCareerMode::kSize);
        c.WriteBytes(back.data());
        EXPECT_EQ(back, b) << k.what;
    }
    GameSetting s;
    // Only 100 of the 172 bytes are offered, so the block is refused.
    EXPECT_FALSE(s.ReadBytes(GoldenSettings().data(), 100)) << "a short block";
    AchievementSave a;
    std::vector<unsigned char> ach(AchievementSave::kSize, 0);
    // Achievement flag 5 holds 3 here and the block is refused; with 1 it is accepted. The icon
    // count sits at offset 64.
    ach[5] = 3;
    EXPECT_FALSE(a.ReadBytes(ach.data(), ach.size()));
    ach[5] = 1;
    Put32(ach, 64, 4);
    ASSERT_TRUE(a.ReadBytes(ach.data(), ach.size()));
    EXPECT_EQ(a.m_bAchievement[5], 1);
    EXPECT_EQ(a.m_nIcons, 4);
    // An icon count past the career's nine costs nothing else of the block.
    Put32(ach, 64, 11);
    ASSERT_TRUE(a.ReadBytes(ach.data(), ach.size()));
    EXPECT_EQ(a.m_bAchievement[5], 1);
    EXPECT_EQ(a.m_nIcons, 9);
}

class SaveFile : public ::testing::Test
{
protected:
    // Each test writes to its own scratch folder. The destructor turns fault injection off and
    // clears DOCUMENT_PATH so the next test starts with no folder.
    SaveFile() { GameApp_SetSavePath(docs.path().c_str()); }
    ~SaveFile() override
    {
        platform::setReplaceFileFault(platform::ReplaceFault::None);
        DOCUMENT_PATH = nullptr;
    }
    tessim_test::TempDir docs;
};

TEST_F(SaveFile, WholeRecordRoundTripsAndWrongSizesKeepWhatTheyHold)
{
    CSaveLoad save;
    EXPECT_FALSE(save.IsFileExist(CSaveLoad::kFileName));
    EXPECT_FALSE(save.SaveLoadRecord(false));
    save.ResetRecord();
    // Slot 1's first byte is set so its place in the file shows: it lands at file offset 21696 of
    // a 42352-byte file.
    save.GetRecord()[CSaveLoad::kGameSlotOffset[1]] = 1;
    ASSERT_TRUE(save.SaveLoadRecord(true));
    EXPECT_TRUE(save.IsFileExist(CSaveLoad::kFileName));
    std::vector<unsigned char> file = tessim_test::readAll(docs.file("Tessimsav"));
    ASSERT_EQ(file.size(), 42352u);
    EXPECT_EQ(file[0], 9);
    EXPECT_EQ(file[21696], 1);

    CSaveLoad other;
    ASSERT_TRUE(other.SaveLoadRecord(false));
    EXPECT_EQ(other.GetVersion(), 9);
    EXPECT_EQ(other.GetGameSlot(1)[0], 1);
    EXPECT_EQ(other.GetGameSlot(0)[0], 0);
    // Slots 3 and 0 give the same pointer.
    EXPECT_EQ(other.GetGameSlot(3), other.GetGameSlot(0)) << "the tutorial shares the quick-game slot";

    // A file of another size gives what it holds, the rest of the record as it was; before the next write
    // replaces it, it is kept whole as "Tessimsav.bad".
    for (size_t size : {size_t(42000), size_t(1000), size_t(42352 + 50)})
    {
        std::vector<unsigned char> cut = file;
        cut.resize(size, 0x77);
        // Byte 100 is changed so the read can be shown to take what the file holds. For 42000 and
        // 42402 bytes slot 1 survives; for 1000 bytes it is cut off and reads 0.
        cut[100] = 0x5A;
        ASSERT_TRUE(tessim_test::writeAll(docs.file("Tessimsav"), cut.data(), cut.size()));
        // Any kept copy from the previous size is removed, so each size starts without one.
        std::remove(docs.file("Tessimsav.bad").c_str());
        CSaveLoad partRead;
        ASSERT_TRUE(partRead.SaveLoadRecord(false)) << size;
        EXPECT_TRUE(partRead.WasReadPartly()) << size;
        EXPECT_EQ(partRead.GetVersion(), 9) << size;
        EXPECT_EQ(partRead.GetRecord()[100], 0x5A) << size;
        EXPECT_EQ(partRead.GetGameSlot(1)[0], size > 21696 ? 1 : 0) << size;
        // The last record byte stays 0, from the fresh record when the file is short and from the
        // original file when it is long.
        EXPECT_EQ(partRead.GetRecord()[42351], 0) << size;
        ASSERT_TRUE(partRead.SaveLoadRecord(true));
        // The first write after a partial read keeps the file exactly as it was read, then writes
        // a full-size record.
        EXPECT_EQ(tessim_test::readAll(docs.file("Tessimsav.bad")), cut) << size;
        EXPECT_EQ(tessim_test::readAll(docs.file("Tessimsav")).size(), 42352u) << size;
        // Kept once: a later write leaves the kept file alone.
        partRead.GetRecord()[100] = 0x11;
        ASSERT_TRUE(partRead.SaveLoadRecord(true));
        EXPECT_EQ(tessim_test::readAll(docs.file("Tessimsav.bad")), cut) << size;
    }
    // An empty file reads nothing.
    ASSERT_TRUE(tessim_test::writeAll(docs.file("Tessimsav"), file.data(), 0));
    CSaveLoad empty;
    EXPECT_FALSE(empty.SaveLoadRecord(false));
    EXPECT_EQ(empty.GetVersion(), 0);
}

TEST_F(SaveFile, AnInterruptedWriteLeavesTheOldRecordWhole)
{
    CSaveLoad save;
    save.ResetRecord();
    save.GetRecord()[100] = 0x5A;
    ASSERT_TRUE(save.SaveLoadRecord(true));
    const std::vector<unsigned char> before = tessim_test::readAll(docs.file("Tessimsav"));

    save.GetRecord()[100] = 0x11;
    // The two faults interrupt the replacement at different points; each must report failure and
    // leave the old file readable, still holding 0x5A.
    for (platform::ReplaceFault fault :
         {platform::ReplaceFault::ShortWrite, platform::ReplaceFault::BeforeRename})
    {
        platform::setReplaceFileFault(fault);
        EXPECT_FALSE(save.SaveLoadRecord(true)) << "a failed write is reported";
        EXPECT_EQ(tessim_test::readAll(docs.file("Tessimsav")), before);
        CSaveLoad reread;
        ASSERT_TRUE(reread.SaveLoadRecord(false));
        EXPECT_EQ(reread.GetRecord()[100], 0x5A);
    }
    platform::setReplaceFileFault(platform::ReplaceFault::None);
    // With faults off, the pending 0x11 finally reaches the file.
    ASSERT_TRUE(save.SaveLoadRecord(true));
    EXPECT_EQ(tessim_test::readAll(docs.file("Tessimsav"))[100], 0x11);
}

TEST(SaveFilePath, NoFolderOrAnOverlongPathIsRefused)
{
    // With no folder, both writing and the existence check fail.
    DOCUMENT_PATH = nullptr;
    CSaveLoad save;
    EXPECT_FALSE(save.SaveLoadRecord(true));
    EXPECT_FALSE(save.IsFileExist("Tessimsav"));
    // A 190-character folder is refused and leaves DOCUMENT_PATH null; an empty path is refused
    // too, and "/tmp" is stored with a trailing slash.
    const std::string longPath(190, 'd');
    EXPECT_FALSE(GameApp_SetSavePath(longPath.c_str()));
    EXPECT_EQ(DOCUMENT_PATH, nullptr);
    EXPECT_FALSE(GameApp_SetSavePath(""));
    EXPECT_TRUE(GameApp_SetSavePath("/tmp"));
    EXPECT_STREQ(DOCUMENT_PATH, "/tmp/");
    DOCUMENT_PATH = nullptr;
}
