/*
 * Checks the bundle's resource readers: the shipped text table in six languages, what a table
 * outside its layout or a missing table does, the forward-only indexed resource library, the
 * picture-record reader's limits, and a whole read of the shipped catalogue data. Tests either
 * write their own bundle files with the catalogue writer script through runWriter, or read the
 * real bundle from TESSIM_BUNDLE_DIR after IGPSetFolders.
 */
#include "IGPFixture.h"

using igp_test::CatalogueFiles;

namespace
{
std::string bundleFile(const char* name)
{
    // Builds a path into the shipped bundle, for the reads that do not use the fixture's own
    // bundle folder.
    return std::string(TESSIM_BUNDLE_DIR) + "/" + name;
}
} // namespace

TEST_F(CatalogueFiles, TheShippedTextTableHasEveryLanguageWithinItsTable)
{
    IGPSetFolders(TESSIM_BUNDLE_DIR, docs.path());
    const struct
    {
        int language;
        const char* first;
        const char* ok;
        const char* last;
    } cases[] = {{0, "Top sellers", "OK", "Tell us what you think"},
                 {1, "人気", "OK", "ご意見をどうぞ"},
                 {2, "Bestseller", "OK", "Sag uns deine Meinung"},
                 {3, "Top ventes", "OK", "Donnez-nous votre avis"},
                 {4, "Più venduti", "OK", "Dicci cosa ne pensi"},
                 {5, "Top ventas", "Aceptar", "Danos tu opinión"}};
    for (const auto& c : cases)
    {
        // Each language is loaded in turn, and its indices run from 0 to 53. Both 54 and -1 give
        // the empty string rather than failing.
        ASSERT_EQ(IGPcStr::LoadTexts(c.language), 1) << c.language;
        EXPECT_EQ(IGPcStr::GetNSString(0), c.first);
        EXPECT_EQ(IGPcStr::GetNSString(19), c.ok);
        EXPECT_EQ(IGPcStr::GetNSString(53), c.last);
        EXPECT_EQ(IGPcStr::GetNSString(54), "");
        EXPECT_EQ(IGPcStr::GetNSString(-1), "");
    }
}

TEST_F(CatalogueFiles, TextTablesBeyondTheirLayoutOrMissingLeaveEveryTextEmpty)
{
    // English's block may take 1656 bytes: one more is not read into the buffers.
    runWriter("strings = [['t%d' % i for i in range(54)] for _ in range(6)]\n"
              "blocks = []\n"
              "for lang, s in enumerate(strings):\n"
              "    b, i = igp.string_block(s, igp.LANG_TEXT_BYTES[lang])\n"
              "    blocks += [b + (b'\\0\\0' if lang == 0 else b''), i]\n"
              "put(bundle('strings.bar'), igp.resfile(blocks))\n");
    // A failed load returns 0 and leaves every text empty, while language 1's block, which keeps
    // within its size, still loads.
    EXPECT_EQ(IGPcStr::LoadTexts(0), 0);
    EXPECT_EQ(IGPcStr::GetNSString(0), "");
    EXPECT_EQ(IGPcStr::LoadTexts(1), 1);
    EXPECT_EQ(IGPcStr::GetNSString(7), "t7");
    std::remove(bundle.file("strings.bar").c_str());
    // Once the file is gone the load fails, and the texts loaded before it are emptied too.
    EXPECT_EQ(IGPcStr::LoadTexts(1), 0);
    EXPECT_EQ(IGPcStr::GetNSString(7), "");
}

TEST_F(CatalogueFiles, IndexedEntriesReadForwardOnly)
{
    runWriter("put(bundle('e.bar'), igp.resfile([b'zero', b'one', b'', b'three']))\n");
    // The four entries written give a Count of 5. After a successful ReadFile the caller frees the
    // buffer with delete[].
    IGPResLib* lib = IGPResLib::Open(bundle.file("e.bar").c_str(), 0, 0, false);
    ASSERT_TRUE(lib);
    EXPECT_EQ(lib->Count(), 5);
    char* buffer = nullptr;
    ASSERT_EQ(lib->ReadFile(buffer, 1), 1);
    EXPECT_EQ(std::string(buffer, 3), "one");
    delete[] buffer;
    buffer = nullptr;
    ASSERT_EQ(lib->ReadFile(buffer, 3), 1); // skips forward over entry 2
    EXPECT_EQ(std::string(buffer, 5), "three");
    delete[] buffer;
    buffer = nullptr;
    EXPECT_EQ(lib->ReadFile(buffer, 0), 0); // behind the reader
    delete[] buffer;
    buffer = nullptr;
    EXPECT_EQ(lib->ReadFile(buffer, 4), 0); // outside the table
    delete[] buffer;
    // Close takes the pointer by reference and sets it to null.
    IGPResLib::Close(lib);
    EXPECT_EQ(lib, nullptr);

    // A two-byte file of 0xFF bytes and a missing file both make Open return null.
    write(bundle.file("neg.bar"), std::string("\xff\xff", 2));
    EXPECT_EQ(IGPResLib::Open(bundle.file("neg.bar").c_str(), 0, 0, false), nullptr);
    EXPECT_EQ(IGPResLib::Open(bundle.file("none.bar").c_str(), 0, 0, false), nullptr);
}

TEST_F(CatalogueFiles, PictureRecordsRefuseLengthsBeyondTheScratchBuffer)
{
    // Each record is a tag byte and a u32. The first declares a length that readPictureRecord
    // refuses, and 10 bytes follow, so the next record, tag 1 with 0, starts at byte 1+4+10 = 15.
    // The third record, tag 1 with 15, points back at that one.
    runWriter("put(bundle('r'), b'\\0' + igp.u32(524289) + b'x' * 10 + b'\\1' + igp.u32(0) + b'\\1' + "
              "igp.u32(15))\n");
    FILE* f = std::fopen(bundle.file("r").c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<char> scratch(IGP_SCRATCH_SIZE);
    int length = 0;
    EXPECT_FALSE(readPictureRecord(f, scratch.data(), &length));
    std::fseek(f, 15, SEEK_SET);
    EXPECT_FALSE(readPictureRecord(f, scratch.data(), &length)); // refers to the oversized record
    EXPECT_FALSE(readPictureRecord(f, scratch.data(), &length)); // refers to a reference
    std::fclose(f);
}

TEST_F(CatalogueFiles, TheShippedDataReadWhole)
{
    // The bundle's catalogue: every game of the configuration is in the packs or downloadable, the window
    // file holds its 23 pictures and two per language, the demo data unpack.
    IGPSetFolders(TESSIM_BUNDLE_DIR, docs.path());
    auto igp = idleCatalogue();
    // Folders are set again after idleCatalogue, so InitIGPData reads the shipped bundle together
    // with the test's docs folder.
    IGPSetFolders(TESSIM_BUNDLE_DIR, docs.path());
    igp->InitIGPData();
    EXPECT_STREQ(IGP::s_igpDataGame, "TSSM");
    EXPECT_EQ(IGP::s_igpDataLangs, 6);
    igp->ReadConfig();
    ASSERT_EQ(igp->m_gameCount, 6);
    ASSERT_TRUE(IGPGame::ReadPackIndex());
    EXPECT_EQ(IGPGame::s_packCount, 30);
    int available = 0;
    for (int i = 0; i < igp->m_gameCount; ++i)
    {
        // CheckForStatus settles availability, and five of the six configured games must end up
        // available.
        igp->m_games[i]->CheckForStatus();
        available += igp->m_games[i]->m_available;
        EXPECT_TRUE(igp->m_games[i]->m_hideRating);
        EXPECT_EQ(igp->m_games[i]->m_price, "$0.99");
    }
    EXPECT_EQ(available, 5);
    // Unpacking writes the demo files into docs, including first_run, and they are read back below
    // along with a demo title and icon.
    igp->UnpackDemoFiles();
    EXPECT_EQ(read(docs.file("first_run")), "peace");
    EXPECT_EQ(loadDemoTitle("ORBF", "EN"), "Orbit Garden Free");
    ASSERT_TRUE(loadDemoIcon("PBLF"));

    FILE* f = std::fopen(bundleFile("window").c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<char> scratch(IGP_SCRATCH_SIZE);
    int blobs = 0, length = 0;
    // Blobs are read into the scratch buffer until bufferFromFile reports none left, and each must
    // decode as an image. Worked: 23 + 2 × 6 = 35 in all.
    while (bufferFromFile(f, scratch.data(), &length))
    {
        EXPECT_TRUE(imageFromBuffer(scratch.data(), length)) << blobs;
        ++blobs;
    }
    std::fclose(f);
    EXPECT_EQ(blobs, 23 + 2 * 6);
}
