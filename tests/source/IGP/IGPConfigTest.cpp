/*
 * Checks how the catalogue reads its country lists, its configuration file, its identity file and
 * its packed demo data. The list tests call IGPCountryValue directly; the others write input files
 * through the fixture's runWriter script, start an idle catalogue, call one reader and then look
 * at the parsed games or at what landed in the Documents folder.
 */
#include "IGPConfig.h"
#include "IGPFixture.h"

#include <cstring>

using igp_test::CatalogueFiles;

TEST(IGPCountryLists, TakeTheWholePairOfTheCountry)
{
    // A pair counts only with its closing ';', the code must match whole, so 'USA' does not answer
    // 'US', and an empty value is still a find.
    const struct
    {
        const char* list;
        const char* country;
        bool found;
        const char* value;
    } cases[] = {
        {"US:12;GB:7;", "GB", true, "7"},
        {"US:12;GB:7;", "FR", false, ""},
        {"US:12;GB:7", "GB", false, ""}, // the last pair without its ';' is ignored
        {"US:$0.99;", "US", true, "$0.99"},
        {"US12;GB:7;", "GB", false, ""}, // reading ends at the first pair that does not parse
        {"", "US", false, ""},
        {"USA:1;US:2;", "US", true, "2"},
        {"US:;", "US", true, ""},
    };
    for (const auto& c : cases)
    {
        // Seeded with a non-empty value so the cases show it is cleared to empty when the country
        // is not found.
        std::string value = "old";
        EXPECT_EQ(IGPCountryValue(c.list, static_cast<int>(std::strlen(c.list)), c.country, value), c.found)
            << c.list;
        EXPECT_EQ(value, c.value) << c.list;
    }
}

TEST(IGPCountryLists, StopAfterTwoHundredPairs)
{
    std::string list;
    // Four bytes a pair make 800 bytes; the ZZ pair comes 201st and lies inside the given length,
    // yet is not found.
    for (int i = 0; i < 200; ++i)
        list += "A:1;";
    EXPECT_EQ(list.size(), 800u);
    std::string value;
    EXPECT_FALSE(IGPCountryValue((list + "ZZ:9;").c_str(), static_cast<int>(list.size() + 5), "ZZ", value));
}

class IGPConfigFiles : public CatalogueFiles
{
protected:
    // Writes one configuration file from the expression, to the Documents folder or the bundle as
    // the first argument says, then starts an idle catalogue and parses it.
    std::unique_ptr<IGP> readConfig(const char* file, const std::string& configExpression)
    {
        runWriter(std::string("put(") + file + ", " + configExpression + ")\n");
        auto igp = idleCatalogue();
        igp->ReadConfig();
        return igp;
    }
};

TEST_F(IGPConfigFiles, ReadsRecordsForTheDeviceCountry)
{
    // The Documents copy named for language and country is read, so each list gives its US value
    // and GB entries are passed over.
    auto igp = readConfig(
        "docs('IGPCFG_EN_US')",
        "igp.config([igp.config_record('ORBG', 'ORBF', (1, 2, 3, 4), "
        "reviews=igp.country_list([('GB', 5), ('US', 12)]), "
        "ratings=igp.country_list([('US', 7)]), free_reviews=igp.country_list([('US', 3)]), "
        "free_ratings=igp.country_list([('US', 9)]), free_prices=igp.country_list([('US', 'Free')]), "
        "prices=igp.country_list([('US', '$0.99')]), md5='A' * 32, url='http://127.0.0.1/x', "
        "file_name='ORBG_EN.IGP'), "
        "igp.config_record('LNTR', prices=igp.country_list([('GB', '£1')]))])");
    ASSERT_EQ(igp->m_gameCount, 2);
    const IGPGame& a = *igp->m_games[0];
    EXPECT_STREQ(a.m_code, "ORBG");
    EXPECT_STREQ(a.m_demoCode, "ORBF");
    EXPECT_EQ(a.m_priority[3], 4);
    EXPECT_EQ(a.m_reviewCount, 12);
    EXPECT_EQ(a.m_rating, 7);
    EXPECT_EQ(a.m_freeReviewCount, 3);
    EXPECT_EQ(a.m_freeRating, 9);
    EXPECT_EQ(a.m_freePrice, "Free");
    EXPECT_EQ(a.m_price, "$0.99");
    EXPECT_EQ(std::string(a.m_md5), std::string(32, 'A'));
    EXPECT_STREQ(a.m_url, "http://127.0.0.1/x");
    EXPECT_STREQ(a.m_fileName, "ORBG_EN.IGP");
    EXPECT_FALSE(a.m_hideRating);
    // A country in no list: 0 and empty; all four rating lists empty: the rating is hidden.
    const IGPGame& b = *igp->m_games[1];
    EXPECT_EQ(b.m_reviewCount, 0);
    EXPECT_EQ(b.m_price, "");
    EXPECT_TRUE(b.m_hideRating);
}

TEST_F(IGPConfigFiles, TheShippedConfigurationHidesRatingsAndOtherVersionsGiveNoGames)
{
    // The bundle copy still hides the rating although US reviews are given, and a file marked
    // v1.3.0 yields no games at all.
    auto igp = readConfig("bundle('IGPConfig')", "igp.config([igp.config_record('ORBG', "
                                                 "reviews=igp.country_list([('US', 12)]))])");
    ASSERT_EQ(igp->m_gameCount, 1);
    EXPECT_TRUE(igp->m_games[0]->m_hideRating);

    auto old =
        readConfig("docs('IGPCFG_EN_US')", "igp.config([igp.config_record('ORBG')], version=b'v1.3.0')");
    EXPECT_EQ(old->m_gameCount, 0);
}

TEST_F(IGPConfigFiles, CountsListsAndNamesAreKeptWithinTheirFields)
{
    // A count beyond the 100 records reads 100; a list longer than its buffer is read up to it and skipped
    // past; a file name longer than 14 characters or outside the Documents folder is refused.
    auto many = readConfig("bundle('IGPConfig')",
                           "igp.config([igp.config_record('G%03d' % i) for i in range(101)], count=5000)");
    EXPECT_EQ(many->m_gameCount, 100);

    auto big = readConfig("bundle('IGPConfig')",
                          "igp.config([igp.config_record('BIGL', ratings=b'US:7;' + b'X' * 2000, "
                          "prices=igp.country_list([('US', '$2')])), igp.config_record('NEXT')])");
    ASSERT_EQ(big->m_gameCount, 2);
    // The 2000 filler bytes after 'US:7;' do not derail the record: its price and the next record
    // are still read.
    EXPECT_EQ(big->m_games[0]->m_rating, 7);
    EXPECT_EQ(big->m_games[0]->m_price, "$2");
    EXPECT_STREQ(big->m_games[1]->m_code, "NEXT");

    auto names =
        readConfig("bundle('IGPConfig')", "igp.config([igp.config_record('LONG', file_name='A' * 15), "
                                          "igp.config_record('TRAV', file_name='../../x.IGP'), "
                                          "igp.config_record('FITS', file_name='B' * 14)])");
    ASSERT_EQ(names->m_gameCount, 3);
    EXPECT_TRUE(names->m_games[0]->m_refusedName);
    EXPECT_TRUE(names->m_games[1]->m_refusedName);
    EXPECT_FALSE(names->m_games[2]->m_refusedName);
    EXPECT_EQ(std::string(names->m_games[2]->m_fileName), std::string(14, 'B'));
    // A refused name leaves the game unavailable after its status check.
    names->m_games[0]->CheckForStatus();
    EXPECT_FALSE(names->m_games[0]->m_available);
}

TEST_F(IGPConfigFiles, ABrokenOffConfigurationKeepsItsWholeRecords)
{
    // Cutting the last 10 bytes leaves the second record incomplete, so only the first is kept.
    runWriter("data = igp.config([igp.config_record('ONE1'), igp.config_record('TWO2')])\n"
              "put(bundle('IGPConfig'), data[:-10])\n");
    auto igp = idleCatalogue();
    igp->ReadConfig();
    EXPECT_EQ(igp->m_gameCount, 1);
    EXPECT_STREQ(igp->m_games[0]->m_code, "ONE1");
}

TEST_F(CatalogueFiles, IdentityFileGivesTheCodesOfTheCatalogueLanguage)
{
    runWriter("put(bundle('igpdata'), igp.igpdata('TSSM', '1.4.0', ['EN', 'JA', 'DE']))\n");
    // Language index 2 picks DE, the third of the three listed codes, and the count of languages
    // is 3.
    auto igp = idleCatalogue(2);
    igp->InitIGPData();
    EXPECT_STREQ(IGP::s_igpDataGame, "TSSM");
    EXPECT_STREQ(IGP::s_igpDataVersion, "1.4.0");
    EXPECT_STREQ(IGP::s_igpDataLang, "DE");
    EXPECT_STREQ(IGP::s_igpDataLocale, "US");
    EXPECT_EQ(IGP::s_igpDataLangs, 3);
}

TEST_F(CatalogueFiles, DemoDataIsUnpackedOnceIntoTheDocumentsFolder)
{
    // The second group holds a name that climbs out of Documents; it must not be written, while
    // its siblings are.
    runWriter(
        "put(bundle('demodata'), igp.demodata([[('ORBF_icon.png', b'png'), ('ORBF_gametitle_EN.txt', "
        "b'Orbit'), "
        "('ORBF_gamedescription_EN.txt', b'Calm')], [('../escape.txt', b'no'), ('X_gametitle_EN.txt', b't'), "
        "('X_gamedescription_EN.txt', b'd')]]))\n");
    // Set before and again after the catalogue starts, so one language is counted when unpacking
    // runs.
    IGP::s_igpDataLangs = 1;
    auto igp = idleCatalogue();
    IGP::s_igpDataLangs = 1;
    igp->UnpackDemoFiles();
    EXPECT_EQ(read(docs.file("ORBF_gametitle_EN.txt")), "Orbit");
    EXPECT_EQ(read(docs.file("X_gamedescription_EN.txt")), "d");
    EXPECT_FALSE(exists(docs.path() + "/../escape.txt"));
    // The first_run marker is written once unpacking has gone through.
    EXPECT_EQ(read(docs.file("first_run")), "peace");
    EXPECT_EQ(loadDemoTitle("ORBF", "EN"), "Orbit");

    // A second start unpacks nothing, even what was removed since.
    std::remove(docs.file("ORBF_gametitle_EN.txt").c_str());
    igp->UnpackDemoFiles();
    EXPECT_FALSE(exists(docs.file("ORBF_gametitle_EN.txt")));
}

TEST_F(CatalogueFiles, BrokenDemoDataIsRefusedAndTriedAgainLater)
{
    // A name over 48 bytes, then a length beyond the scratch buffer: unpacking stops without first_run.
    const char* broken[] = {"igp.u32(1) + igp.u32(49) + b'n' * 49 + igp.u32(1) + b'x'",
                            "igp.u32(1) + igp.u32(1) + b'n' + igp.u32(524289) + b'x' * 16",
                            "igp.u32(1) + igp.u32(5) + b'short'"};
    for (const char* data : broken)
    {
        runWriter(std::string("put(bundle('demodata'), ") + data + ")\n");
        auto igp = idleCatalogue();
        IGP::s_igpDataLangs = 0;
        igp->UnpackDemoFiles();
        // With no marker left behind, a later start tries the data again.
        EXPECT_FALSE(exists(docs.file("first_run"))) << data;
    }
}
