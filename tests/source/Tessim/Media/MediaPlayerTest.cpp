/*
 * Exercises the media layer over a fake library: the MP_ handle table, cMediaPlayer's grouping and
 * playback, the folder-scanning MediaLibrary and resolveMusicDir. Before each fixture test,
 * library contents are installed, the shared system player is stopped with an empty queue, and
 * cMediaPlayer's static state is reset. After each test, MP_Initialize clears the handle table, so
 * the first handle given out in a test is 1. The MP_ calls take handles from MP_createQuery or
 * MP_CreateMusicPlayerController. The cMediaPlayer tests read names into the fixture's out buffer.
 */
#include "MediaFixtures.h"
#include "TestSupport.h"
#include "platform/Services.h"

#include <gtest/gtest.h>
#include <fstream>

using namespace media_test;
using platform::MusicPlayer;

namespace
{
class MediaPlayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The system player is shared by every test, so its now-playing item and queue are cleared
        // here before cMediaPlayer is reset.
        fakeLibrary();
        MusicPlayer::systemPlayer()->stop();
        MusicPlayer::systemPlayer()->setQueue({});
        cMediaPlayer::Initialize();
    }
    void TearDown() override { MP_Initialize(); }
    // One slot longer than MP_TEXT_MAX, so a name cut to the greatest length still has room for
    // its terminating zero; the title test reads a 255-character name and checks out[255] for that
    // zero.
    wchar_t out[MP_TEXT_MAX + 1];
};
} // namespace

TEST_F(MediaPlayerTest, HandleTableHas31SlotsAndItsSearchWrapsOnce)
{
    // Both create calls draw on the one table, which gives out handles 1 to 31 in order when it
    // starts empty.
    for (int i = 1; i <= 31; ++i)
        EXPECT_EQ(i, MP_createQuery(3));
    // The 32nd request fails with -1, whichever kind of object is asked for.
    EXPECT_EQ(-1, MP_createQuery(3)) << "full";
    EXPECT_EQ(-1, MP_CreateMusicPlayerController(2));
    // Releasing returns 0 and frees the slot for reuse.
    EXPECT_EQ(0, MP_ReleaseMediaObject(5));
    EXPECT_EQ(0, MP_ReleaseMediaObject(9));
    // After the last handle given out (31) the search wraps to 1 and takes the first empty slot.
    EXPECT_EQ(5, MP_CreateMusicPlayerController(2));
    // Slot 5 is taken by the controller above, so the next search finds 9; the index reported
    // afterwards is this newest handle.
    EXPECT_EQ(9, MP_createQuery(1));
    EXPECT_EQ(9, MP_GetCurrentMediaObjectIndex());
    // Out-of-range kinds are refused with -2 before any slot is looked for: 11 goes to the query
    // call, 0 and -4 to the controller call.
    for (int bad : {0, 11, -4})
        EXPECT_EQ(-2, bad == 11 ? MP_createQuery(bad) : MP_CreateMusicPlayerController(bad));
}

TEST_F(MediaPlayerTest, BadHandlesAndIndexesChangeNothing)
{
    int player = MP_CreateMusicPlayerController(2);
    int query = MP_createQuery(3);
    // The query handle is valid but of the wrong sort, so player calls on it fail like
    // out-of-range handles: -1 from the state read and -2 from the actions.
    for (int bad : {0, 32, -1, 77, query})
    {
        EXPECT_EQ(-1, MP_GetPlaybackState(bad)) << bad;
        EXPECT_EQ(-2, MP_Play(bad));
        EXPECT_EQ(-2, MP_Skip(bad, 1));
    }
    EXPECT_EQ(-2, MP_GetCollectionSize(player)) << "a player is no query";
    // The no-query forms have no list to read until one has been built, hence -1.
    EXPECT_EQ(-1, MP_GetCollectionSizeNoQuery()) << "no list yet";
    EXPECT_EQ(6, MP_GetCollectionSize(query));
    // A marker left in out shows that a refused read writes nothing; index 6 is one past the 6
    // songs.
    out[0] = L'x';
    out[1] = 0;
    EXPECT_EQ(-2, MP_GetCollectionItem(query, 6, out));
    EXPECT_EQ(-2, MP_GetCollectionItemNoQuery(-1, out));
    EXPECT_EQ(L"x", text(out));
    EXPECT_EQ(-2, MP_SetPlaylist(player, 0)) << "a list of songs holds no collections";
    // An out-of-range item index leaves the system player with nothing playing.
    MP_SetPlayingItem(player, 99);
    EXPECT_EQ(nullptr, MusicPlayer::systemPlayer()->nowPlayingItem());
}

TEST_F(MediaPlayerTest, EntriesAreNamedByTheQuerysGrouping)
{
    struct Case
    {
        int kind;
        int count;
        const wchar_t* first;
        const wchar_t* last;
    } cases[] = {{3, 6, L"1. Ada - Morning", L"6. Bo - Three"},
                 {1, 3, L"First", L"Third"},
                 {2, 2, L"Ada", L"Bo"},
                 {4, 2, L"Calm", L"Busy"}};
    // The count is asserted first, because indexes 0 and count - 1 depend on it; GetGroupName
    // returns the length written, e.g. 16 for "1. Ada - Morning".
    for (const Case& c : cases)
    {
        cMediaPlayer player(2, c.kind);
        ASSERT_EQ(c.count, player.GetNumberOfGroups()) << c.kind;
        EXPECT_EQ(static_cast<int>(std::wcslen(c.first)), player.GetGroupName(0, out));
        EXPECT_EQ(text(c.first), text(out));
        player.GetGroupName(c.count - 1, out);
        EXPECT_EQ(text(c.last), text(out));
    }
    // Kind 9 can be counted, but its groups have no names to read.
    cMediaPlayer genres(2, 9);
    genres.GetNumberOfGroups();
    EXPECT_EQ(-2, genres.GetGroupName(0, out)) << "groupings without names";
}

TEST_F(MediaPlayerTest, EmptyLibrary)
{
    // With no songs there are 0 groups, index 0 is refused with out untouched, and Prepare then
    // Play leaves the player stopped.
    emptyLibrary();
    cMediaPlayer player(2, 3);
    EXPECT_EQ(0, player.GetNumberOfGroups());
    out[0] = L'q';
    out[1] = 0;
    EXPECT_EQ(-2, player.GetGroupName(0, out));
    EXPECT_EQ(L"q", text(out));
    player.Prepare();
    player.Play();
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MediaPlayerTest, ChoosingAPlaylistListsItsSongs)
{
    // Kind 4 lists two groups, "Calm" and "Busy"; group 1 is chosen through the public
    // m_chosenGroup field before Prepare(1) replaces the list with that group's 4 numbered songs.
    cMediaPlayer player(2, 4);
    player.SetMainQueryType(4);
    ASSERT_EQ(2, player.GetNumberOfGroups());
    player.m_chosenGroup = 1;
    player.Prepare(1);
    ASSERT_EQ(4, player.GetNumberOfGroups());
    player.GetGroupName(0, out);
    EXPECT_EQ(L"1. Bo - One", text(out));
    player.GetGroupName(3, out);
    EXPECT_EQ(L"4. Ada - Noon", text(out));
    // The queue comes from the category's query; the chosen song is taken from the playlist's list.
    player.Prepare();
    // Index 3 is the fourth entry of the playlist's list, "Ada - Noon", although the queue Prepare
    // built came from the main query.
    player.SetNowPlayingItem(3);
    player.Play();
    player.GetCurrentPlayingName(out);
    EXPECT_EQ(L"Ada - Noon", text(out));
}

TEST_F(MediaPlayerTest, SkippingPastTheEndStopsThePlayer)
{
    cMediaPlayer player(2, 3);
    // The groups are counted before Prepare, the order every play test in this document keeps.
    player.GetNumberOfGroups();
    player.Prepare();
    // Item 4 of 0..5 is the fifth song, so one skip reaches the sixth, "Bo - Three", and a second
    // skip runs past the end and returns -3.
    player.SetNowPlayingItem(4);
    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    int handle = MP_GetCurrentMediaObjectIndex() - 1; // the player's handle came first
    EXPECT_EQ(0, MP_Skip(handle, 1));
    player.GetCurrentPlayingName(out);
    EXPECT_EQ(L"Bo - Three", text(out));
    EXPECT_EQ(-3, MP_Skip(handle, 1));
    // After running past the end, either PlayBackEnd reports it or the play state reads 0; the
    // current name is then empty, with length 0.
    EXPECT_TRUE(player.PlayBackEnd() || player.UpdatePlayState() == 0);
    EXPECT_EQ(0, player.GetCurrentPlayingName(out));
    EXPECT_EQ(L"", text(out));
}

TEST_F(MediaPlayerTest, PlayingTakesTheMusicOverFromTheGame)
{
    // FakeMusicHost records what Play asks of the game: its sound gets a push then a stop, and the
    // music source becomes 2.
    FakeMusicHost host;
    cMediaPlayer player(2, 3);
    player.GetNumberOfGroups();
    player.Prepare();
    player.Play();
    // The play state reads 1 while playing and 2 after Pause.
    EXPECT_EQ(2, host.source);
    EXPECT_EQ((std::vector<std::string>{"push", "stop"}), host.sound.calls);
    EXPECT_EQ(1, player.GetPlayState());
    player.Pause();
    EXPECT_EQ(2, player.GetPlayState());
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MediaPlayerTest, TitlesAreCutAndAlwaysTerminated)
{
    cMediaPlayer player(2, 3);
    // 300 characters are cut to 255.
    std::wstring longTitle(300, L'a');
    player.SetTitleName(longTitle.c_str());
    EXPECT_EQ(255u, std::wcslen(player.GetTitleName()));
    // A line feed becomes a space, both in wide text and in the 16-bit overload below.
    player.SetTitleName(L"two\nwords");
    EXPECT_EQ(L"two words", text(player.GetTitleName()));
    const unsigned short sixteen[] = {'a', '\n', 'b', 0};
    player.SetTitleName(sixteen);
    EXPECT_EQ(L"a b", text(player.GetTitleName()));

    // Library texts are cut to 255 characters too.
    platform::MediaLibrary::shared().setContents({song("A", "B", std::string(400, 'z'))}, {});
    cMediaPlayer songs(2, 3);
    songs.GetNumberOfGroups();
    // A 400-character title gives a name cut to 255 characters, with the zero at out[255].
    EXPECT_EQ(255, songs.GetGroupName(0, out));
    EXPECT_EQ(0, out[255]);
}

TEST(MediaLibrary, AFolderOfWavFilesAndPlaylists)
{
    tessim_test::TempDir dir;
    std::string root = dir.path();
    // The shell's mkdir -p makes the nested artist and album folders in one call; quoting keeps
    // the command working when the temporary path has spaces.
    ASSERT_EQ(0, std::system(("mkdir -p '" + root + "/Ada/First' '" + root + "/Bo/Live'").c_str()));
    // Both .wav and .WAV count as songs while notes.txt does not, giving 4 items; Loose.wav, at
    // the root, gets an empty artist.
    for (const char* f : {"/Ada/First/Morning.wav", "/Ada/First/Noon.WAV", "/Bo/Live/One.wav", "/Loose.wav",
                          "/Ada/First/notes.txt"})
        std::ofstream(root + f) << "x";
    // Items are Morning 0, Noon 1, One 2, Loose 3. The header line is skipped, missing.wav matches
    // no item, and the CR LF ending still reads as a line, so the playlist holds {2, 3}.
    std::ofstream(root + "/Mix.m3u") << "#EXTM3U\nBo/Live/One.wav\nmissing.wav\r\nLoose.wav\n";
    platform::MediaLibrary library;
    library.setFolder(root);
    const auto& items = library.items();
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ("Morning", items[0].title);
    EXPECT_EQ("Ada", items[0].artist);
    EXPECT_EQ("First", items[0].album);
    EXPECT_EQ("Noon", items[1].title);
    EXPECT_EQ("Loose", items[3].title);
    EXPECT_EQ("", items[3].artist);
    ASSERT_EQ(1u, library.playlists().size());
    EXPECT_EQ("Mix", library.playlists()[0].name);
    EXPECT_EQ((std::vector<size_t>{2, 3}), library.playlists()[0].songs);
    // Grouping these 4 items by album gives 3 collections.
    platform::MediaQuery albums(platform::MediaQuery::Albums, library);
    EXPECT_EQ(3u, albums.collections().size());

    platform::MediaLibrary none;
    // A folder that does not exist leaves the library empty instead of failing.
    none.setFolder(root + "/nowhere");
    EXPECT_TRUE(none.items().empty());
}

// Playlists written on other systems: a byte-order mark before the first entry, CR LF line ends, backslash
// folders and absolute paths all name the library's songs; nothing outside the library is ever listed,
// however the path gets there.
TEST(MediaLibrary, PlaylistEntriesFromOtherSystemsNameTheLibrarysSongs)
{
    tessim_test::TempDir dir;
    // The library root is a Music subfolder, so Elsewhere and Outside.wav lie beyond it.
    const std::string root = dir.file("Music");
    ASSERT_EQ(0, std::system(("mkdir -p '" + root + "/Ada/First' '" + dir.path() + "/Elsewhere'").c_str()));
    for (const std::string& f :
         {root + "/Ada/First/Morning.wav", root + "/Ada/First/Noon.wav", root + "/Loose.wav",
          dir.path() + "/Elsewhere/Secret.wav", dir.path() + "/Outside.wav"})
        std::ofstream(f) << "x";
    // Traced in order: Loose 2, backslashed Noon 1, absolute Morning 0, Ada/../Loose 2; Secret,
    // ../Outside and root/../Outside are dropped; the relative Morning gives 0. The result is {2,
    // 1, 0, 2, 0}.
    std::ofstream(root + "/Mix.m3u") << "\xEF\xBB\xBF"
                                     << "Loose.wav\r\n"
                                     << "Ada\\First\\Noon.wav\r\n"
                                     << root << "/Ada/First/Morning.wav\r\n"
                                     << root << "/Ada/../Loose.wav\n"
                                     << dir.path() << "/Elsewhere/Secret.wav\n"
                                     << "../Outside.wav\n"
                                     << root << "/../Outside.wav\n"
                                     << "Ada/First/Morning.wav\r\n";
    platform::MediaLibrary library;
    // A trailing slash on the folder still yields the same three items; only files under root are
    // items.
    library.setFolder(root + "/");
    const auto& items = library.items();
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ("Morning", items[0].title);
    EXPECT_EQ("Noon", items[1].title);
    EXPECT_EQ("Loose", items[2].title);
    ASSERT_EQ(1u, library.playlists().size());
    EXPECT_EQ((std::vector<size_t>{2, 1, 0, 2, 0}), library.playlists()[0].songs);
}

TEST(MusicFolder, OptionThenXdgThenHome)
{
    // env builds a lookup over fixed pairs that returns nullptr for unset names, so
    // resolveMusicDir never reads the real environment.
    auto env = [](std::vector<std::pair<std::string, std::string>> vars)
    {
        return [vars](const char* name) -> const char*
        {
            for (const auto& v : vars)
                if (v.first == name) return v.second.c_str();
            return nullptr;
        };
    };
    // A non-empty option wins. Otherwise an absolute XDG_MUSIC_DIR is used, and a relative one is
    // passed over for HOME plus "/Music". With nothing set, the result is empty.
    EXPECT_EQ("/m", platform::resolveMusicDir("/m", env({{"XDG_MUSIC_DIR", "/x"}})));
    EXPECT_EQ("/x", platform::resolveMusicDir("", env({{"XDG_MUSIC_DIR", "/x"}, {"HOME", "/h"}})));
    EXPECT_EQ("/h/Music", platform::resolveMusicDir("", env({{"XDG_MUSIC_DIR", "rel"}, {"HOME", "/h"}})));
    EXPECT_EQ("", platform::resolveMusicDir("", env({})));
}
