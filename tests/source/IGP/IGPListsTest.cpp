/*
 * Checks how the catalogue turns games into its display lists. MakeListOfGamesAccordingToPrio
 * orders one priority slot either plainly or centred, BuildLists sorts m_games by name and builds
 * the five lists and their selections, and the price-state functions record per-game flags in a
 * file and compute the badge. The ListGames fixture makes lettered games with a given slot-1
 * priority, holding owning pointers in games and borrowed ones in raw for the calls. As the cases
 * show, priority 1 sorts first and 0 keeps a game out.
 */
#include "IGPFixture.h"

using igp_test::CatalogueFiles;

namespace
{
class ListGames : public CatalogueFiles
{
protected:
    // Games named A, B, ... with the given priorities of slot 1; all available.
    void make(const std::vector<int>& priorities)
    {
        // games is cleared first, so only the first priorities.size() entries of raw point at live
        // games for the next call.
        games.clear();
        for (size_t i = 0; i < priorities.size(); ++i)
        {
            games.push_back(std::make_unique<IGPGame>());
            IGPGame& g = *games.back();
            g.m_name = std::string(1, static_cast<char>('A' + i));
            g.SetCode((std::string("G00") + static_cast<char>('0' + i)).c_str());
            g.m_available = true;
            g.SetPriority(priorities[i], 1);
            raw[i] = &g;
        }
    }
    std::string order(IGPGame** list, int count)
    {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += list[i] ? list[i]->m_name : "-";
        return s;
    }
    std::vector<std::unique_ptr<IGPGame>> games;
    IGPGame* raw[IGP::MaxGames] = {};
};
} // namespace

TEST_F(ListGames, CentredListsPutTheBestInTheMiddle)
{
    auto igp = idleCatalogue();
    const struct
    {
        std::vector<int> priorities;
        bool centred;
        const char* order;
        int selected;
    } cases[] = {
        {{1}, true, "A", 0},
        {{4, 3, 2, 1}, true, "ACDB", 2},     // best D at 2, C at 1, B at 3, A at 0
        {{1, 2, 3, 4, 5}, true, "DBACE", 2}, // positions 2, 1, 3, 0, 4
        {{5, 0, 5, 1}, true, "ADC", 1},      // 0 keeps a game out; ties keep source order
        {{3, 1, 2}, false, "BCA", 0},
        {{2, 2, 2}, false, "ABC", 0},
    };
    for (const auto& c : cases)
    {
        make(c.priorities);
        IGPGame* list[IGP::MaxGames];
        // count starts at -1 so that the expectation proves the call writes it.
        int count = -1;
        // Worked: centring puts the best game at index count/2 and then alternates left and right.
        // For priorities 5,0,5,1 the list holds D(1), A(5) and C(5); with three places D goes to
        // 1, A to 0 and C to 2, giving ADC and selection 1. Plain lists run best first, with ties
        // in source order. The last argument chooses which m_selected entry receives the
        // selection.
        igp->MakeListOfGamesAccordingToPrio(raw, static_cast<int>(games.size()), list, count, 1, c.centred,
                                            c.centred ? 0 : 1);
        EXPECT_EQ(order(list, count), c.order);
        EXPECT_EQ(igp->m_selected[c.centred ? 0 : 1], c.selected);
    }
}

TEST_F(ListGames, UnavailableGamesAreInNoList)
{
    auto igp = idleCatalogue();
    make({1, 2, 3});
    games[1]->m_available = false;
    IGPGame* list[IGP::MaxGames];
    int count = 0;
    // -1 is passed as the selection index, and only the list is checked.
    igp->MakeListOfGamesAccordingToPrio(raw, 3, list, count, 1, false, -1);
    EXPECT_EQ(order(list, count), "AC");
}

TEST_F(ListGames, TheCatalogueSortsByNameAndBuildsItsFiveLists)
{
    auto igp = idleCatalogue();
    const char* names[] = {"Pebble", "Cloud", "Orbit", "Mint"};
    // Rows are the games in source order and columns are priority slots 0 to 3.
    const int prio[][4] = {{1, 1, 1, 1}, {2, 0, 2, 2}, {3, 2, 0, 3}, {4, 3, 3, 0}};
    for (int i = 0; i < 4; ++i)
    {
        igp->m_games[i] = new IGPGame;
        igp->m_games[i]->m_name = names[i];
        igp->m_games[i]->m_available = true;
        for (int s = 0; s < 4; ++s)
            igp->m_games[i]->SetPriority(prio[i][s], s);
    }
    igp->m_gameCount = 4;
    // Traced with 1 as best: slot 1 drops Cloud, and centring P, O, M over three places gives OPM.
    // Slot 2 drops Orbit and gives PCM in plain order. Slot 3 drops Mint and centred gives CPO.
    // Slot 0, in plain order, gives PCOM.
    igp->BuildLists(true);
    auto names_of = [](IGPGame** l, int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += l[i]->m_name.substr(0, 1);
        return s;
    };
    EXPECT_EQ(names_of(igp->m_games, 4), "CMOP");
    EXPECT_EQ(names_of(igp->m_whatsNewGames, igp->m_whatsNewCount), "OPM");
    EXPECT_EQ(names_of(igp->m_bestSellerGames, igp->m_bestSellerCount), "PCM");
    EXPECT_EQ(names_of(igp->m_forYouGames, igp->m_forYouCount), "CPO");
    EXPECT_EQ(names_of(igp->m_catalogGames, igp->m_catalogCount), "PCOM");
    EXPECT_EQ(names_of(igp->m_sortedGames, igp->m_sortedCount), "CMOP");
    // Each selection follows its list: 1 is the centre of the three-game whatsNew list, 0 is the
    // head of the plain bestSeller list, and 1 is the centre of forYou.
    EXPECT_EQ(igp->m_selected[0], 1);
    EXPECT_EQ(igp->m_selected[1], 0);
    EXPECT_EQ(igp->m_selected[2], 1);
    // View 2 shows the catalogue list, whose game index reads back as 0, and view 3 shows the
    // name-sorted list.
    igp->m_currentViewId = 2;
    EXPECT_EQ(igp->GetGameList(), igp->m_catalogGames);
    EXPECT_EQ(igp->GetGameIndex(), 0);
    igp->m_currentViewId = 3;
    EXPECT_EQ(igp->GetGameList(), igp->m_sortedGames);
}

TEST_F(CatalogueFiles, PriceStatesAndNewDataMakeTheBadge)
{
    auto igp = idleCatalogue();
    for (int i = 0; i < 3; ++i)
    {
        igp->m_games[i] = new IGPGame;
        igp->m_games[i]->SetCode((std::string("GAM") + char('A' + i)).c_str());
        igp->m_games[i]->m_available = true;
        igp->m_games[i]->SetPriority(i + 1, 0);
    }
    igp->m_gameCount = 3;
    // The file holds each code followed by 0 or 1 from its m_newPrice, in m_games order.
    igp->savePricesStates();
    EXPECT_EQ(read(docs.file("priceUpdate_EN_US")), "GAMA0GAMB0GAMC0");
    EXPECT_EQ(igp->m_badgeCount, 0);

    // Only GAMB gets the _EN_save marker file. It turns GAMB's m_isNew on, while GAMA, with
    // neither a new price nor a marker, stays not new.
    write(docs.file("GAMB_EN_save"), "GAMB_EN_save");
    igp->m_games[1]->m_newPrice = true;
    igp->m_games[2]->m_newPrice = true;
    igp->savePricesStates();
    EXPECT_EQ(read(docs.file("priceUpdate_EN_US")), "GAMA0GAMB1GAMC1");
    EXPECT_EQ(igp->m_badgeCount, 3); // GAMB counts twice
    EXPECT_TRUE(igp->m_games[1]->m_isNew);
    EXPECT_FALSE(igp->m_games[0]->m_isNew);
}

TEST_F(CatalogueFiles, PricesOfThePreviousConfigurationClearTheNewPriceMark)
{
    // The previous configuration, written by the catalogue writer script, gives GAMA a GB price
    // pair, GAMB no pairs, and GAMC a pair written with the flag False.
    runWriter("put(docs('IGPCFG_EN_US_old'), igp.config([igp.config_record('GAMA', "
              "prices=igp.country_list([('GB', '1')])), "
              "igp.config_record('GAMB'), igp.config_record('GAMC', prices=igp.country_list([('GB', '1')], "
              "False))]))\n");
    auto igp = idleCatalogue();
    for (int i = 0; i < 3; ++i)
    {
        igp->m_games[i] = new IGPGame;
        igp->m_games[i]->SetCode((std::string("GAM") + char('A' + i)).c_str());
        igp->m_games[i]->m_newPrice = true;
    }
    igp->m_gameCount = 3;
    // Every game starts with m_newPrice set, so each clearing by the old configuration's prices
    // can be seen.
    igp->setPriceUpdatedValues();
    EXPECT_FALSE(igp->m_games[0]->m_newPrice);
    EXPECT_TRUE(igp->m_games[1]->m_newPrice); // no price pair
    EXPECT_TRUE(igp->m_games[2]->m_newPrice); // its one pair lacks the ';'
}
