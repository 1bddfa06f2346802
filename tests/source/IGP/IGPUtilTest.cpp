/*
 * Tests the catalogue helpers: the MD5 digest in capital hex, checking a data file against its
 * digest within the fixed scratch buffer, looking up plain file names in the bundle and then the
 * documents folder, the numbering of trace channels, and the country taken from the locale. File
 * tests use the temporary bundle and documents folders of the CatalogueFiles fixture.
 */
#include "IGPFixture.h"

#include <cstring>

using igp_test::CatalogueFiles;

// The digests are those of the well-known MD5 test inputs, written in capital hex.
TEST(IGPDigest, MatchesTheReferenceVectorsInCapitals)
{
    const struct
    {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases)
    {
        // Holds 32 hex digits and the terminating zero.
        char hex[33];
        IGPMD5Hex(c.text, std::strlen(c.text), hex);
        EXPECT_STREQ(hex, c.digest) << c.text;
    }
}

TEST_F(CatalogueFiles, DataFileDigestsCompareInCapitalsAndWholeFilesOnly)
{
    write(docs.file("ABCD.IGP"), "abc");
    std::vector<char> scratch(IGP_SCRATCH_SIZE);
    EXPECT_TRUE(MD5Matches("ABCD.IGP", "900150983CD24FB0D6963F7D28E17F72", scratch.data()));
    // Text after the 32 digits is ignored, while lower-case digits do not match.
    EXPECT_TRUE(MD5Matches("ABCD.IGP", "900150983CD24FB0D6963F7D28E17F72 and more", scratch.data()));
    EXPECT_FALSE(MD5Matches("ABCD.IGP", "900150983cd24fb0d6963f7d28e17f72", scratch.data()));
    // A missing file gives false.
    EXPECT_FALSE(MD5Matches("none.IGP", "900150983CD24FB0D6963F7D28E17F72", scratch.data()));

    // One byte more than the scratch buffer: refused without reading past the buffer.
    std::string big(IGP_SCRATCH_SIZE + 1, 'x');
    // The file is read whole into the scratch buffer. A file of IGP_SCRATCH_SIZE + 1 bytes
    // therefore fails even with its true digest, while one byte fewer matches.
    write(docs.file("BIG.IGP"), big);
    char hex[33];
    IGPMD5Hex(big.data(), big.size(), hex);
    EXPECT_FALSE(MD5Matches("BIG.IGP", hex, scratch.data()));
    big.pop_back();
    write(docs.file("FIT.IGP"), big);
    IGPMD5Hex(big.data(), big.size(), hex);
    EXPECT_TRUE(MD5Matches("FIT.IGP", hex, scratch.data()));
}

TEST_F(CatalogueFiles, FilesAreLookedUpInTheBundleFirstAndOnlyByPlainNames)
{
    write(bundle.file("both"), "bundle");
    write(docs.file("both"), "documents");
    write(docs.file("mine"), "documents");
    char buf[16] = {};
    // The bundle comes first: reading gives the 6 bytes of "bundle", not "documents".
    FILE* f = openFile("both");
    ASSERT_TRUE(f);
    EXPECT_EQ(std::fread(buf, 1, sizeof(buf), f), 6u);
    std::fclose(f);
    EXPECT_TRUE(fileExists("mine"));
    EXPECT_FALSE(fileExists("missing"));
    write(bundle.path() + "/../outside-" + std::to_string(::getpid()), "x");
    // Names holding a separator, a parent or current folder, an empty name or a control character
    // are refused by the check, by open and by write alike.
    for (const char* name : {"../outside", "/etc/passwd", "a/b", "..", ".", "", "bad\nname"})
    {
        EXPECT_FALSE(IGPIsPlainFileName(name)) << name;
        EXPECT_FALSE(openFile(name)) << name;
        EXPECT_FALSE(writeDocumentsFile(name, "x", 1)) << name;
    }
    std::remove((bundle.path() + "/../outside-" + std::to_string(::getpid())).c_str());

    char path[256];
    // An absolute path passes through, and a name found in the bundle gets the bundle path. A name
    // not in the bundle stays unchanged, and with true the documents path is used.
    GetFileName("/abs/name", false, path);
    EXPECT_STREQ(path, "/abs/name");
    GetFileName("both", false, path);
    EXPECT_EQ(std::string(path), bundle.file("both"));
    GetFileName("only-documents", false, path);
    EXPECT_STREQ(path, "only-documents");
    GetFileName("x", true, path);
    EXPECT_EQ(std::string(path), docs.file("x"));
}

TEST(IGPTrace, PrintsTheEnabledChannelsWithTheirHighestBit)
{
    const struct
    {
        int channel;
        const char* line;
    } cases[] = {{1, "[Debug 1]m"},
                 {2, ""},
                 {4, ""},
                 {8, ""},
                 {16, "[Debug 5]m"},
                 {32, "[Debug 6]m"},
                 {64, "[Debug 7]m"},
                 {128, "[Debug 8]m"},
                 {256, "[Debug 9]m"},
                 {512, ""}};
    // Each channel is one bit, and bit n counted from 1 prints as [Debug n]; for example 16 is bit
    // 5. The values 2, 4, 8 and 512 are not enabled and give an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(IGPTraceLine(c.channel, "m"), c.line) << c.channel;

    std::string caught;
    // The sink receives each enabled line, and the disabled channel 2 adds nothing.
    IGPSetTraceSink([](const char* line, void* user) { *static_cast<std::string*>(user) += line; }, &caught);
    trace(16, "Game %s\n", "ORBG");
    trace(2, "hidden\n");
    // Cleared so that later traces do not write into this local string.
    IGPSetTraceSink(nullptr, nullptr);
    EXPECT_EQ(caught, "[Debug 5]Game ORBG\n");
}

TEST(IGPLocale, CountryComesFromTheLocaleOrIsXX)
{
    const struct
    {
        const char* lang;
        const char* country;
    } cases[] = {{"en_US.UTF-8", "US"}, {"de_DE", "DE"}, {"fr_FR@euro", "FR"}, {"C", "XX"}, {"", "XX"},
                 {"en", "XX"},          {"pt_br", "XX"}};
    // Only LANG is answered. The country is the two capitals after the underscore, so a lower-case
    // region as in pt_br, no region, C or an empty value each give XX.
    for (const auto& c : cases)
    {
        const std::string value = c.lang;
        platform::EnvLookup env = [&](const char* name) -> const char*
        { return std::strcmp(name, "LANG") == 0 ? value.c_str() : nullptr; };
        EXPECT_EQ(IGPCountryFromLocale(env), c.country) << c.lang;
    }
}
