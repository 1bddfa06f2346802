/*
 * Tests how a game decides where its data lie. The data can come from the country's pack, the
 * language's pack, an own file checked by MD5 digest, or a pack named by that own file. The tests
 * also cover how packs yield names, icons and screenshots, including pictures stored by reference,
 * how unreadable data keep a game out of the lists, how demo files decide the demo status, and how
 * store and video links are built. Each test writes its files first and then calls ReadPackIndex,
 * because CheckForStatus and FindPack look packs up in that index.
 */
#include "IGPConfig.h"
#include "IGPFixture.h"

#include <cstring>

using igp_test::CatalogueFiles;

namespace
{
// A pack index with packs of the given names, each holding one tiny pack without pictures that decode.
std::string packIndex(const std::vector<std::string>& names)
{
    // Every pack gets the cover bytes 'c', the icon bytes 'i', three texts whose first is "Name "
    // plus the pack name, and three screenshot byte strings. None of these decode as pictures.
    std::string body = "p = igp.PackFile()\n";
    for (const std::string& n : names)
        body += "p.add('" + n + "', b'c', b'i', ['Name " + n + "', 'two', 'three'], [b's1', b's2', b's3'])\n";
    return body + "put(bundle('textures'), p.encode())\n";
}
} // namespace

class IGPGameStatus : public CatalogueFiles
{
};

TEST_F(IGPGameStatus, DecidesWhereTheDataLie)
{
    // The four pack names are chosen so that each lookup rule in the cases below finds a different
    // pack.
    runWriter(packIndex({"PACK_EN_US.IGP", "LANG_EN.IGP", "OWNF_EN.IGP", "ABCDEFGHIJ.IGP"}) +
              "put(docs('GOOD.IGP'), b'good data')\nput(docs('BAD.IGP'), b'bad data')\n"
              "print(igp.md5_caps(b'good data'))\n");
    ASSERT_TRUE(IGPGame::ReadPackIndex());
    ASSERT_EQ(IGPGame::s_packCount, 4);
    // 32 hex digits plus the terminator.
    char good[33];
    IGPMD5Hex("good data", 9, good);
    const struct
    {
        const char* code;
        const char* fileName;
        const char* md5;
        bool available, updated;
        int packIndex;
        const char* nameAfter;
    } cases[] = {
        {"PACK", "", "", true, true, 0, "PACK_EN_US.IGP"}, // the country's pack first
        {"LANG", "", "", true, true, 1, "LANG_EN.IGP"},    // then the language's
        {"NONE", "", "", false, false, -1, "NONE_EN.IGP"},
        {"OWN1", "GOOD.IGP", good, true, true, -1, "GOOD.IGP"},
        {"OWN2", "BAD.IGP", good, true, false, -1, "BAD.IGP"}, // a wrong digest: used, not updated
        {"OWN3", "OWNF_EN.IGP", good, true, false, 2, "OWNF_EN.IGP"},
        {"OWN4", "ABCDEFGHIJ.IGP", good, true, false, 3, "ABCDEFGHIJ.IGP"}, // 14 characters match
        {"OWN5", "ABCDEFGHI.IGP", good, false, false, -1, "ABCDEFGHI.IGP"}, // whole names only
    };
    for (const auto& c : cases)
    {
        IGPGame g;
        g.SetCode(c.code);
        ASSERT_TRUE(g.SetFileName(c.fileName));
        g.SetMD5(c.md5);
        g.CheckForStatus();
        EXPECT_EQ(g.m_available, c.available) << c.code;
        EXPECT_EQ(g.m_updated, c.updated) << c.code;
        EXPECT_EQ(g.m_packIndex, c.packIndex) << c.code;
        EXPECT_STREQ(g.GetFileName(), c.nameAfter) << c.code;
        // GetPriority(1) reads 0 whenever the game is unavailable, and otherwise gives the stored
        // priority.
        EXPECT_EQ(g.GetPriority(1) == 0, !c.available || g.m_priority[1] == 0) << c.code;

        // A downloaded configuration's check looks in the same places by the same rule: a record without an
        // address to fetch from finds exactly the data the game reads.
        const IGPGameDataPlace place =
            IGPFindGameData(c.code, c.fileName, "EN", "US",
                            [](const std::string& n) { return IGPGame::FindPack(n.c_str()); });
        EXPECT_EQ(place.found(), c.available) << c.code;
        EXPECT_EQ(place.packIndex, c.packIndex) << c.code;
        EXPECT_EQ(place.name, c.nameAfter) << c.code;
        IGPConfigRecord record;
        std::memcpy(record.code, c.code, 4);
        record.fileName = c.fileName;
        // The record check takes the pack names listed by hand with EN and US, so it does not
        // depend on the pack index that was read.
        IGPDataPlaces places{{"PACK_EN_US.IGP", "LANG_EN.IGP", "OWNF_EN.IGP", "ABCDEFGHIJ.IGP"}, "EN", "US"};
        EXPECT_EQ(IGPRecordDataFound(record, places), c.available) << c.code;
    }
}

TEST_F(IGPGameStatus, ABrokenPackIndexReadsAsEmpty)
{
    // The count field claims a million entries but only four bytes follow. The read fails and
    // leaves the count at 0, so even "NAME" is not found.
    runWriter("put(bundle('textures'), igp.u32(1000000) + b'NAME')\n");
    EXPECT_FALSE(IGPGame::ReadPackIndex());
    EXPECT_EQ(IGPGame::s_packCount, 0);
    EXPECT_EQ(IGPGame::FindPack("NAME"), -1);
}

TEST_F(IGPGameStatus, PacksWithoutCoversLoadTheirTextsAndScreenshotsThroughReferences)
{
    // Real pictures made by ImageMagick: the first pack holds them, the second refers to them by offset.
    const std::string png = scripts.file("p.png");
    const std::string wide = scripts.file("w.png");
    // One picture is portrait (20×30) and one is landscape (30×20), so IsLandscape can be told
    // apart per screenshot.
    ASSERT_EQ(std::system(("convert -size 20x30 xc:'#3DAA4E' " + png).c_str()), 0);
    ASSERT_EQ(std::system(("convert -size 30x20 xc:'#F08A24' " + wide).c_str()), 0);
    // Going by the expected results, ('ref', n) counts the first pack's pictures in the order
    // written: 0 cover, 1 icon, 2 to 4 screenshots. SECO's first screenshot, ref 3, is therefore
    // the wide one.
    runWriter("pic = open('" + png + "', 'rb').read()\nwide = open('" + wide +
              "', 'rb').read()\n"
              "p = igp.PackFile()\n"
              "p.add('FIRS_EN.IGP', pic, pic, ['First', 'Two', 'Three'], [pic, wide, pic], {i: i for i in "
              "range(5)})\n"
              "p.add('SECO_EN.IGP', ('ref', 0), ('ref', 1), ['Second', 'Zwei', 'Drei'], "
              "[('ref', 3), ('ref', 2), ('ref', 4)])\n"
              "put(bundle('textures'), p.encode())\n");
    ASSERT_TRUE(IGPGame::ReadPackIndex());
    for (const char* code : {"FIRS", "SECO"})
    {
        IGPGame g;
        g.SetCode(code);
        g.SetDemoCode("XXXX");
        for (int slot = 1; slot < 4; ++slot)
            g.SetPriority(0, slot); // in no cover list: the cover is skipped, no GL is needed
        g.CheckForStatus();
        g.LoadRes();
        ASSERT_TRUE(g.m_resLoaded) << code;
        EXPECT_EQ(g.GetSplash(), nullptr);
        ASSERT_TRUE(g.GetIcon());
        // Both packs report a width of 20, so SECO's icon reference resolved to FIRS's portrait
        // picture.
        EXPECT_EQ(g.GetIcon()->width, 20);
        EXPECT_EQ(g.GetName(), code == std::string("FIRS") ? "First" : "Second");
        EXPECT_EQ(g.m_demoStatus, 2); // no free version: never fetched
        g.LoadScreenshots();
        ASSERT_TRUE(g.m_screenshotsLoaded);
        const bool second = code == std::string("SECO");
        EXPECT_EQ(g.IsLandscape(0), second);
        EXPECT_EQ(g.IsLandscape(1), !second);
        // Released screenshots are gone until LoadScreenshots runs again.
        g.ReleaseScreenshots();
        EXPECT_FALSE(g.GetScreenshot(0));
    }
}

TEST_F(IGPGameStatus, DataThatDoNotReadAsAPackKeepTheGameOutOfEveryList)
{
    // The own file matches its digest but is no pack; the bundle's pack reads.
    runWriter(packIndex({"PACK_EN.IGP"}) + "put(docs('JUNK.IGP'), b'junk data')\n");
    ASSERT_TRUE(IGPGame::ReadPackIndex());
    char digest[33];
    IGPMD5Hex("junk data", 9, digest);
    auto igp = idleCatalogue();
    const char* codes[] = {"PACK", "JUNK"};
    for (int i = 0; i < 2; ++i)
    {
        IGPGame* g = igp->m_games[i] = new IGPGame;
        g->SetCode(codes[i]);
        g->SetDemoCode("XXXX");
        ASSERT_TRUE(g->SetFileName(i == 1 ? "JUNK.IGP" : ""));
        g->SetMD5(digest);
        g->SetPriority(1, 0);
        for (int slot = 1; slot < 4; ++slot)
            g->SetPriority(0, slot); // no cover, no GL
        g->CheckForStatus();
        EXPECT_TRUE(g->m_available) << codes[i];
        g->LoadRes();
    }
    // The count is set only after both slots are filled and before BuildLists reads them.
    igp->m_gameCount = 2;
    EXPECT_TRUE(igp->m_games[1]->m_updated);
    EXPECT_FALSE(igp->m_games[1]->m_resLoaded);
    // A game whose resources failed to load reads priority 0 in list 0, and BuildLists leaves it
    // out of both the catalogue and the sorted list.
    EXPECT_EQ(igp->m_games[1]->GetPriority(0), 0);
    igp->BuildLists(false);
    ASSERT_EQ(igp->m_catalogCount, 1);
    EXPECT_STREQ(igp->m_catalogGames[0]->m_code, "PACK");
    // The name comes from the first text stored in the bundle's pack.
    EXPECT_EQ(igp->m_catalogGames[0]->GetName(), "Name PACK_EN.IGP");
    ASSERT_EQ(igp->m_sortedCount, 1);
    EXPECT_STREQ(igp->m_sortedGames[0]->m_code, "PACK");
}

TEST_F(IGPGameStatus, DemoFilesDecideTheDemoStatus)
{
    IGPGame none;
    none.SetDemoCode("XXXX");
    // The demo code "XXXX" means no free version.
    EXPECT_FALSE(none.hasDemo());
    IGPGame demo;
    demo.SetDemoCode("ORBF");
    EXPECT_TRUE(demo.hasDemo());
    EXPECT_FALSE(demo.hasDemoAndFilesSlow());
    // The slow check needs the icon, the title and the description for the current language all in
    // Documents. Two of the three still give false.
    write(docs.file("ORBF_icon.png"), "x");
    write(docs.file("ORBF_gametitle_EN.txt"), "Orbit Free");
    EXPECT_FALSE(demo.hasDemoAndFilesSlow());
    write(docs.file("ORBF_gamedescription_EN.txt"), "Try");
    EXPECT_TRUE(demo.hasDemoAndFilesSlow());
    EXPECT_FALSE(demo.hasDemoAndFiles());
}

TEST_F(CatalogueFiles, StoreAndVideoLinksNameTheSideShown)
{
    auto igp = idleCatalogue();
    // The redirect base is a static that the fixture's reset does not restore, so this test sets
    // it itself and puts it back at the end.
    IGP::s_redirectBase = "http://127.0.0.1:9";
    IGPGame g;
    g.SetCode("ORBG");
    g.SetDemoCode("ORBF");
    const std::string buy = g.BuildLink(false, "");
    // The game code, version, language and country come from the reset statics, and d and f come
    // from the environment's device. The udid stays empty.
    EXPECT_EQ(buy,
              "http://127.0.0.1:9/redir/?from=TSSM&op=IPHO&pp=1&game=ORBG&ver=1.4.0&lg=EN&country=US&d=" +
                  igp->Environment().device.machine + "&f=" + igp->Environment().device.systemVersion +
                  "&udid=");
    // With the free side shown, the video link names the demo code ORBF and ends with the spec_cat
    // value.
    igp->m_catalogPaidSide = false;
    const std::string video = g.BuildLink(true, "BS");
    EXPECT_NE(video.find("pp=1&t=video&game=ORBF&"), std::string::npos) << video;
    EXPECT_EQ(video.substr(video.size() - 12), "&spec_cat=BS");
    IGP::s_redirectBase = "http://catalogue.tessim.invalid";
}
