#pragma once
// The device's music library and its music players. The library is a folder of WAV files: a song's
// artist is its first folder below the library folder, its album the second, its title the file name
// without ".wav" ("Artist/Album/Title.wav"; songs higher up have no artist or album). Each ".m3u" file in
// the library folder is a playlist named after the file, listing song files relative to the folder.
// Queries group the songs as the phone's media queries do; a player plays a queue of songs through the
// audio queue (in the current OpenAL context; without one it keeps its state and plays silently).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
class AudioQueue;
class AudioFile;
struct AudioQueueBuffer;

struct MediaItem
{
    std::string title;
    std::string artist;
    std::string album;
    // The WAV file; empty for a song without sound (a fake library's).
    std::string path;
};

struct MediaPlaylist
{
    std::string name;
    std::vector<size_t> songs; // indexes into the library's items
};

class MediaLibrary
{
public:
    // The device's library: the folder set by the platform (scanned on first use).
    static MediaLibrary& shared();

    void setFolder(const std::string& folder);
    const std::string& folder() const { return Folder; }
    // Replaces the library by these songs and playlists (tests, and a library built elsewhere).
    void setContents(std::vector<MediaItem> items, std::vector<MediaPlaylist> playlists);
    const std::vector<MediaItem>& items();
    const std::vector<MediaPlaylist>& playlists();

private:
    void scan();
    std::string Folder;
    bool Scanned = false;
    std::vector<MediaItem> Items;
    std::vector<MediaPlaylist> Playlists;
};

// The songs a playlist's text lists, as indexes into `songs` (their paths relative to the library folder
// `root`, "/"-separated). Entries name songs relative to the folder or absolutely inside it; comments ("#"),
// blank lines and entries that lead to no song of the library are left out.
std::vector<size_t> readPlaylist(const std::string& text, const std::string& root,
                                 const std::vector<std::string>& songs);

enum class MediaGrouping
{
    Title,
    Album,
    Artist,
    AlbumArtist,
    Composer,
    Genre,
    Playlist,
    PodcastTitle
};

// A group of songs: an album, an artist's songs, a playlist.
struct MediaItemCollection
{
    std::string name; // a playlist's name
    std::vector<MediaItem> items;
    const MediaItem* representativeItem() const { return items.empty() ? nullptr : &items.front(); }
};

class MediaQuery
{
public:
    // The phone's ready-made queries. Podcasts, audiobooks and compilations are kinds of media this
    // library does not hold: their queries are empty.
    enum Kind
    {
        Albums = 1,
        Artists,
        Songs,
        Playlists,
        Podcasts,
        Audiobooks,
        Compilations,
        Composers,
        Genres,
        Empty
    };
    MediaQuery(Kind kind, MediaLibrary& library);

    MediaGrouping groupingType() const { return Grouping; }
    // The songs of the query, in library order.
    std::vector<MediaItem> items() const;
    // The songs grouped by the query's grouping, in order of first appearance (playlists in file order).
    std::vector<MediaItemCollection> collections() const;

private:
    Kind QueryKind;
    MediaGrouping Grouping;
    MediaLibrary* Library;
};

class MusicPlayer
{
public:
    enum PlaybackState
    {
        Stopped = 0,
        Playing = 1,
        Paused = 2,
        Interrupted = 3,
        SeekingForward = 4,
        SeekingBackward = 5
    };

    // The device's own player (its music goes on when the game is left) and the application's player.
    static std::shared_ptr<MusicPlayer> systemPlayer();
    static std::shared_ptr<MusicPlayer> applicationPlayer();
    MusicPlayer();
    ~MusicPlayer();

    PlaybackState playbackState() const { return State; }
    void setQueue(std::vector<MediaItem> items);
    const std::vector<MediaItem>& queue() const { return Queue; }
    // The song that plays or would play; null when none.
    const MediaItem* nowPlayingItem() const;
    // Makes the song current: its place in the queue when it is there, else it replaces the queue.
    void setNowPlayingItem(const MediaItem& item);
    // Plays the current song, or goes on from where pause() held it. A song whose file cannot be played
    // (not a WAV, or a kind of WAV the audio queue cannot sound) is skipped; past the last one the player
    // stops, so that nothing stays "playing" in silence.
    void play();
    void pause();
    void stop();
    // Seconds into the current song that have been played, to the last whole buffer; 0 when nothing sounds.
    double currentPlaybackTime() const;
    // Past the last song the player stops with no current song.
    void skipToNextItem();
    // Before the first song the player stops with no current song.
    void skipToPreviousItem();
    void skipToBeginning();

private:
    static void bufferDone(void* player, AudioQueue* queue, AudioQueueBuffer* buffer);
    static void runningChanged(void* player, AudioQueue* queue, uint32_t property);
    // False when the current song's file cannot be played; a song without a file, or no sound device,
    // plays silently and counts as started.
    bool startSound();
    // Starts the current song or the first playable one after it; stops past the end of the queue.
    void startPlayable();
    void stopSound();
    bool fill(AudioQueueBuffer* buffer);

    PlaybackState State = Stopped;
    std::vector<MediaItem> Queue;
    int Current = -1;
    std::unique_ptr<AudioFile> File;
    std::unique_ptr<AudioQueue> Sound;
    int64_t NextPacket = 0;
    uint32_t PacketsPerBuffer = 0;
    bool Advancing = false;
};
} // namespace platform
