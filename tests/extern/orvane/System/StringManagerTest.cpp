/*
 * These tests cover StringManager loading per-language text tables from a pack, from plain
 * .off/.bin files and from memory, and the global GetString lookup through the table installed by
 * SetStringSource. The fixture writes "ovn_str.pak" with the Python writer, opens it, adds it to
 * its manager and makes that manager the global one. In a table, each text after the first starts
 * at an offset from a 16-bit little-endian list, and a '|' in a text reads back as a line break. A
 * missing language, a missing text or a malformed table always yields "?".
 */
#include "PackFixture.h"
#include "System/StringManager.h"

#include <cstring>

using namespace orvane;
using orvane_test::ResourceFolder;

class OrvaneStrings : public ResourceFolder
{
protected:
    void TearDown() override
    {
        // Each test's StringManager is a local that is already destroyed here, so the global
        // source is cleared before the base teardown.
        SetStringSource(nullptr, 0);
        ResourceFolder::TearDown();
    }
    // A pack of "ovn_str.pak" with the given languages' texts, opened into the manager.
    void makeStringPack(int mode, const std::string& tablesPython)
    {
        runWriter("open(out('ovn_str.pak'), 'wb').write(ovnpak.encode(ovnpak.string_pack_records(" +
                  tablesPython + "), " + std::to_string(mode) + "))\n");
        ASSERT_TRUE(pack.Open("ovn_str.pak"));
        manager.AddResFile(&pack);
        SetResourceManager(&manager);
    }
    COrvaneResFile pack;
    COrvaneResourceManager manager;
};

TEST_F(OrvaneStrings, LooksTextsUpByLanguage)
{
    // Both pack modes are checked. The pack is closed and taken out of the manager first, so each
    // pass opens the file just written.
    for (int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        pack.Close();
        manager.RemoveResFile(&pack);
        makeStringPack(
            mode, "{'EN': ['Log in', 'Friends', 'Two|lines'], 'DE': ['Anmelden'],"
                  " 'FR': ['Connexion', 'Amis'], 'IT': ['Accedi', 'Amici'], 'SP': ['Entrar', 'Amigos']}");
        StringManager strings;
        EXPECT_EQ(strings.load(), 0);
        // With 3 as the second argument, language -1 reads the French texts: GetString(1, -1)
        // gives "Amis". Language 0 reads English, as language 1 does.
        SetStringSource(&strings, 3);
        EXPECT_STREQ(GetString(0, 1), "Log in");
        EXPECT_STREQ(GetString(0, 0), "Log in");
        EXPECT_STREQ(GetString(1, 1), "Friends");
        EXPECT_STREQ(GetString(2, 1), "Two\nlines");
        EXPECT_STREQ(GetString(0, 2), "Anmelden");
        EXPECT_STREQ(GetString(1, -1), "Amis");
        EXPECT_STREQ(GetString(1, 5), "Amigos");
        // beyond the table of its language, out of the overlay's range, or no language at all
        EXPECT_STREQ(GetString(1, 2), "?");
        EXPECT_STREQ(GetString(3, 1), "?");
        EXPECT_STREQ(GetString(245, -1), "?");
        EXPECT_STREQ(GetString(-1, -1), "?");
        EXPECT_STREQ(GetString(0, 6), "?");
        EXPECT_STREQ(GetString(0, -2), "?");
    }
}

TEST_F(OrvaneStrings, AMissingLanguageReadsAsQuestionMarks)
{
    makeStringPack(0, "{'EN': ['Hello']}");
    StringManager strings;
    EXPECT_EQ(strings.load(0), 0);
    // Language 2 is in range but absent from the pack, so loading returns -2. Language 9 is out of
    // range, so it returns -1.
    EXPECT_EQ(strings.load(2), -2);
    EXPECT_EQ(strings.load(9), -1);
    EXPECT_STREQ(strings.get(0, 0), "Hello");
    EXPECT_STREQ(strings.get(0, 2), "?");
    EXPECT_STREQ(GetString(0, 0), "?"); // no host table set
}

TEST_F(OrvaneStrings, PlainFilesServeWithoutAPack)
{
    // The count is 1 and the offset list is {3}. Text 0 starts at byte 0 ("Un"), and text 1 starts
    // at byte 3 ("D|e", which reads as "D\ne").
    writeFile("IT.off", {1, 0, 3, 0});
    writeFile("IT.bin", {'U', 'n', 0, 'D', '|', 'e'}); // the last text lacks its NUL
    StringManager strings;
    ASSERT_EQ(strings.load(4), 0);
    EXPECT_STREQ(strings.get(0, 4), "Un");
    EXPECT_STREQ(strings.get(1, 4), "D\ne");
}

TEST(OrvaneStringTable, MalformedRecordsAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> off;
        std::vector<unsigned char> bin;
    };
    const std::vector<unsigned char> bin = {'a', 0, 'b', 0};
    // Every refused table returns -2 and leaves the language unloaded. An offset equal to the text
    // size (4 here) is already refused.
    const Case cases[] = {{"no count", {1}, bin},
                          {"negative count", {0xff, 0xff}, bin},
                          {"count beyond the offsets", {2, 0, 2, 0}, bin},
                          {"offset at the end of the texts", {1, 0, 4, 0}, bin},
                          {"offset past the texts", {1, 0, 0xff, 0xff}, bin},
                          {"no texts", {0, 0}, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StringManager strings;
        EXPECT_EQ(strings.loadFromMemory(0, c.off.data(), static_cast<int>(c.off.size()), c.bin.data(),
                                         static_cast<int>(c.bin.size())),
                  -2);
        EXPECT_STREQ(strings.get(0, 0), "?");
    }
    StringManager strings;
    const std::vector<unsigned char> off = {1, 0, 2, 0};
    // The count is 1 and the offset is 2, so text 1 starts at 'b' of "a\0b\0".
    ASSERT_EQ(strings.loadFromMemory(0, off.data(), 4, bin.data(), 4), 0);
    EXPECT_STREQ(strings.get(1, 0), "b");
    EXPECT_EQ(strings.count, 1);
}
