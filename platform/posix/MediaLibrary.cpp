// The device's music library as a folder of WAV files, its queries and its players.
#include "platform/MediaLibrary.h"
#include "platform/Audio.h"

#include <AL/alc.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace platform
{
namespace fs = std::filesystem;

// Every caller gets one process-wide library, made on the first call, so a folder or contents set
// through one caller are seen by all others.
MediaLibrary& MediaLibrary::shared()
{
    static MediaLibrary library;
    return library;
}

// Only records the folder and drops what was found before; the walk itself is deferred to the next
// items() or playlists() call.
void MediaLibrary::setFolder(const std::string& folder)
{
    Folder = folder;
    Scanned = false;
    Items.clear();
    Playlists.clear();
}

// Installs contents without walking any folder. Setting Scanned keeps a later items() from
// replacing them with a scan. Playlist entries are indices into items, and any index at or past
// items.size() is removed: with 3 items, a playlist {0, 5, 2} becomes {0, 2}. This is what lets
// collections() index all[i] without a bounds check.
void MediaLibrary::setContents(std::vector<MediaItem> items, std::vector<MediaPlaylist> playlists)
{
    Items = std::move(items);
    Playlists = std::move(playlists);
    for (MediaPlaylist& p : Playlists)
        p.songs.erase(
            std::remove_if(p.songs.begin(), p.songs.end(), [&](size_t i) { return i >= Items.size(); }),
            p.songs.end());
    Scanned = true;
}

// Scans on first use after construction or setFolder, then returns the cached vector. The
// reference changes content on the next setFolder, setContents or scan.
const std::vector<MediaItem>& MediaLibrary::items()
{
    if (!Scanned) scan();
    return Items;
}

const std::vector<MediaPlaylist>& MediaLibrary::playlists()
{
    if (!Scanned) scan();
    return Playlists;
}

namespace
{
// The extension is lowered before comparing, so "Song.WAV" matches ".wav"; ext itself must be
// given in lower case with its dot, or nothing ever matches.
bool hasExtension(const fs::path& p, const char* ext)
{
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return e == ext;
}
} // namespace

// Songs are the .wav files found up to three folders below the folder, sorted by path; playlists
// are the .m3u files in the folder itself. Each playlist is read into indices of Items through the
// songs' root-relative paths.
void MediaLibrary::scan()
{
    // Set before any early return: a missing or unreadable folder leaves an empty library that is
    // not walked again until setFolder.
    Scanned = true;
    Items.clear();
    Playlists.clear();
    std::error_code ec;
    if (Folder.empty() || !fs::is_directory(Folder, ec)) return;
    // Absolute and without "." or "..", so that absolute playlist entries compare with the songs' paths.
    fs::path root = fs::absolute(Folder, ec).lexically_normal();
    // If the absolute path cannot be formed, the folder is used as given, and absolute playlist
    // entries may then match nothing.
    if (ec) root = fs::path(Folder);
    // A folder given with a trailing separator keeps an empty filename after normalising; taking
    // the parent drops it, e.g. "/music/" becomes "/music". The file-system root itself is left
    // alone.
    if (!root.has_filename() && root.has_parent_path() && root != root.root_path()) root = root.parent_path();
    std::vector<fs::path> songs, lists;
    // A library folder can be large or hold links in circles: the walk is bounded.
    const size_t maxEntries = 20000;
    // seen counts every entry visited, folders and skipped entries included. An error from
    // increment() ends the walk with what was found so far.
    size_t seen = 0;
    // skip_permission_denied skips unreadable folders instead of ending the walk; if root itself
    // cannot be opened, ec is set and the loop never runs.
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end && seen < maxEntries; it.increment(ec), ++seen)
    {
        // Depth 0 is directly in root. Entries at depth 4 and deeper are neither listed nor
        // descended into.
        if (it.depth() > 3)
        {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        if (hasExtension(it->path(), ".wav")) songs.push_back(it->path());
        // Only playlists directly in root are taken; a .m3u in a subfolder is ignored.
        if (it.depth() == 0 && hasExtension(it->path(), ".m3u")) lists.push_back(it->path());
    }
    // Sorting makes the order of Items, and so the indices that playlists hold, independent of the
    // order the file system returns entries in.
    std::sort(songs.begin(), songs.end());
    std::sort(lists.begin(), lists.end());
    std::vector<std::string> relative;
    for (const fs::path& p : songs)
    {
        // The folders between root and the file give artist and album. For
        // root/Band/Live/Intro.wav, rel is Band/Live/Intro.wav: artist "Band", album "Live", title
        // "Intro". A file directly in root gets neither, and deeper folders are not used.
        fs::path rel = p.lexically_relative(root);
        std::vector<std::string> parts;
        for (const auto& part : rel.parent_path())
            parts.push_back(part.string());
        MediaItem item;
        item.title = p.stem().string();
        item.artist = parts.size() > 0 ? parts[0] : "";
        item.album = parts.size() > 1 ? parts[1] : "";
        item.path = p.string();
        // relative[i] is item i's root-relative path with forward slashes, so the indices
        // readPlaylist returns are indices into Items.
        relative.push_back(rel.generic_string());
        Items.push_back(item);
    }
    for (const fs::path& l : lists)
    {
        MediaPlaylist list;
        list.name = l.stem().string();
        // A playlist is a list of names: a few kilobytes. Only the first megabyte of a larger file is read.
        std::ifstream in(l, std::ios::binary);
        // gcount gives the bytes actually read, so a short file, or one that failed to open,
        // yields a shorter or empty text and so a shorter or empty playlist.
        std::string text(1 << 20, '\0');
        in.read(&text[0], static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        list.songs = readPlaylist(text, root.string(), relative);
        Playlists.push_back(list);
    }
}

// Each line has its carriage return stripped and its backslashes turned into slashes. It is
// normalised and, if absolute, made relative to root, then looked up among songs. A line
// "Band\Live\Intro.wav\r" becomes "Band/Live/Intro.wav" and yields that song's index. Lines that
// match nothing are dropped. Repeated lines are kept in order, so a song can appear twice.
std::vector<size_t> readPlaylist(const std::string& text, const std::string& root,
                                 const std::vector<std::string>& songs)
{
    std::map<std::string, size_t> byPath;
    for (size_t i = 0; i < songs.size(); ++i)
        byPath.emplace(songs[i], i);
    const fs::path rootPath(root);
    std::vector<size_t> out;
    size_t at = 0;
    // Playlists written elsewhere start with a UTF-8 byte-order mark, end lines with CR LF and separate
    // folders with backslashes.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
    // After the last line, at is set one past its end (text.size() + 1 when there is no final
    // newline), which ends the loop.
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and lines starting with '#', such as extended M3U directives, are skipped. A
        // line holding a NUL byte cannot be a path key and is dropped.
        if (line.empty() || line[0] == '#' || line.find('\0') != std::string::npos) continue;
        std::replace(line.begin(), line.end(), '\\', '/');
        // An absolute entry counts when it leads into the library; the lookup holds only the library's own
        // songs, so nothing outside it is ever listed.
        fs::path entry = fs::path(line).lexically_normal();
        // An absolute entry outside root becomes something like "../other/x.wav", which no key
        // holds. A relative entry is taken against root; because playlists are only read from
        // root, this is the playlist's own folder.
        if (entry.is_absolute()) entry = entry.lexically_relative(rootPath);
        auto found = byPath.find(entry.generic_string());
        if (found != byPath.end()) out.push_back(found->second);
    }
    return out;
}

// Albums and Compilations both group by album. Any kind not named here groups by title, which
// collections() turns into one collection per song.
MediaQuery::MediaQuery(Kind kind, MediaLibrary& library) : QueryKind(kind), Library(&library)
{
    switch (kind)
    {
    case Albums:
    case Compilations:
        Grouping = MediaGrouping::Album;
        break;
    case Artists:
        Grouping = MediaGrouping::Artist;
        break;
    case Playlists:
        Grouping = MediaGrouping::Playlist;
        break;
    case Podcasts:
        Grouping = MediaGrouping::PodcastTitle;
        break;
    case Composers:
        Grouping = MediaGrouping::Composer;
        break;
    case Genres:
        Grouping = MediaGrouping::Genre;
        break;
    default:
        Grouping = MediaGrouping::Title;
        break;
    }
}

// Returns a copy of the library's items. The four kinds listed return nothing at all.
std::vector<MediaItem> MediaQuery::items() const
{
    switch (QueryKind)
    {
    case Podcasts:
    case Audiobooks:
    case Compilations:
    case Empty:
        return {};
    default:
        return Library->items();
    }
}

// Playlist grouping turns each playlist's indices into items, bypassing items(). Title grouping
// gives one collection per song, named by its title. All other groupings merge songs by key, in
// the order each key is first seen.
std::vector<MediaItemCollection> MediaQuery::collections() const
{
    std::vector<MediaItemCollection> out;
    if (Grouping == MediaGrouping::Playlist)
    {
        // Calling items() before playlists() means any scan happens here, and the indices were
        // bounded by scan or setContents, so all[i] stays in range.
        const std::vector<MediaItem>& all = Library->items();
        for (const MediaPlaylist& p : Library->playlists())
        {
            MediaItemCollection c;
            c.name = p.name;
            for (size_t i : p.songs)
                c.items.push_back(all[i]);
            out.push_back(c);
        }
        return out;
    }
    std::vector<MediaItem> songs = items();
    if (Grouping == MediaGrouping::Title)
    {
        for (const MediaItem& s : songs)
            out.push_back(MediaItemCollection{s.title, {s}});
        return out;
    }
    std::map<std::string, size_t> index;
    // The album key joins artist and album with a newline, so "Live" by two artists stays two
    // collections ("Band\nLive" and "Other\nLive"). Any grouping other than album or artist uses
    // one empty key, so all songs fall into a single collection.
    for (const MediaItem& s : songs)
    {
        // Genres and composers are not known from file names: everything is one unnamed group.
        std::string key = Grouping == MediaGrouping::Album    ? s.artist + "\n" + s.album
                          : Grouping == MediaGrouping::Artist ? s.artist
                                                              : std::string();
        auto found = index.find(key);
        if (found == index.end())
        {
            // index maps each key to its place in out; since songs come sorted by path, groups
            // follow artist-folder order.
            index[key] = out.size();
            out.push_back(MediaItemCollection{Grouping == MediaGrouping::Album ? s.album : s.artist, {s}});
        }
        else
            out[found->second].items.push_back(s);
    }
    return out;
}

// Two separate players, each made on first call; they share no queue, position or state.
std::shared_ptr<MusicPlayer> MusicPlayer::systemPlayer()
{
    static std::shared_ptr<MusicPlayer> player = std::make_shared<MusicPlayer>();
    return player;
}

// Made once and handed out afterwards, like systemPlayer(), but a distinct object.
std::shared_ptr<MusicPlayer> MusicPlayer::applicationPlayer()
{
    static std::shared_ptr<MusicPlayer> player = std::make_shared<MusicPlayer>();
    return player;
}

MusicPlayer::MusicPlayer() = default;

// Releasing the sound and file on destruction ends output before the player's memory, which the
// queue callbacks point at, goes away.
MusicPlayer::~MusicPlayer()
{
    stopSound();
}

// Current is -1 when nothing is selected. The pointer is into Queue and is invalidated when Queue
// is replaced.
const MediaItem* MusicPlayer::nowPlayingItem() const
{
    return Current >= 0 && Current < static_cast<int>(Queue.size()) ? &Queue[Current] : nullptr;
}

// The current sound is dropped before the queue is replaced. When playing, the first playable item
// starts; otherwise the queue waits for play().
void MusicPlayer::setQueue(std::vector<MediaItem> items)
{
    stopSound();
    Queue = std::move(items);
    Current = Queue.empty() ? -1 : 0;
    if (State == Playing) startPlayable();
}

// The first queue entry equal in path, title, artist and album becomes current. With no match, the
// queue is replaced by that one item.
void MusicPlayer::setNowPlayingItem(const MediaItem& item)
{
    int found = -1;
    for (size_t i = 0; i < Queue.size() && found < 0; ++i)
        if (Queue[i].path == item.path && Queue[i].title == item.title && Queue[i].artist == item.artist &&
            Queue[i].album == item.album)
            found = static_cast<int>(i);
    stopSound();
    if (found < 0)
    {
        Queue.assign(1, item);
        found = 0;
    }
    Current = found;
    if (State == Playing) startPlayable();
}

void MusicPlayer::play()
{
    // With nothing selected, play starts from the first queued item; an empty queue leaves the
    // player Stopped.
    if (Current < 0) Current = Queue.empty() ? -1 : 0;
    if (Current < 0)
    {
        State = Stopped;
        return;
    }
    if (State != Playing)
    {
        State = Playing;
        // A sound survives only a pause, so start() resumes from the same buffers. After stop, a
        // skip or a new queue there is none, and the current item is opened from its beginning.
        if (Sound)
            Sound->start();
        else
            startPlayable();
    }
}

void MusicPlayer::pause()
{
    if (State != Playing) return;
    State = Paused;
    // The queue holds its buffers and its place: play() goes on from here.
    if (Sound) Sound->pause();
}

// Position in seconds is the bytes handed to the queue minus the bytes still queued, over the byte
// rate. At 44100 Hz with 4 bytes per frame and per packet, the rate is 176400 B/s. After 88200
// packets (352800 bytes) with 176400 still queued, this gives 1.0 s. A zero rate returns 0 instead
// of dividing.
double MusicPlayer::currentPlaybackTime() const
{
    if (!File || !Sound) return 0;
    const AudioStreamBasicDescription& f = File->format();
    const double bytesPerSecond = f.mSampleRate * f.mBytesPerFrame;
    if (bytesPerSecond <= 0) return 0;
    const double handed = static_cast<double>(NextPacket) * f.mBytesPerPacket;
    return std::max(0.0, handed - static_cast<double>(Sound->queuedBytes())) / bytesPerSecond;
}

void MusicPlayer::stop()
{
    State = Stopped;
    stopSound();
}

// Skipping past the last item stops the player with nothing selected; a later play() starts again
// from the first item. Otherwise startPlayable may pass over further items that cannot be played.
void MusicPlayer::skipToNextItem()
{
    stopSound();
    if (Current + 1 >= static_cast<int>(Queue.size()))
    {
        Current = -1;
        State = Stopped;
        return;
    }
    ++Current;
    if (State == Playing) startPlayable();
}

// Stepping back from the first item also stops the player, rather than staying on it.
void MusicPlayer::skipToPreviousItem()
{
    stopSound();
    if (Current <= 0)
    {
        Current = -1;
        State = Stopped;
        return;
    }
    --Current;
    if (State == Playing) startPlayable();
}

// When paused, the sound is only dropped, so the next play() reopens the item from its start.
void MusicPlayer::skipToBeginning()
{
    stopSound();
    if (State == Playing) startPlayable();
}

// NextPacket returns to 0 so the next sound reads its file from the first packet.
void MusicPlayer::stopSound()
{
    Sound.reset();
    File.reset();
    NextPacket = 0;
}

// Tries the current item, then each later one, until one starts. If none can, the player stops
// with nothing selected.
void MusicPlayer::startPlayable()
{
    while (State == Playing && !startSound())
    {
        if (Current + 1 >= static_cast<int>(Queue.size()))
        {
            Current = -1;
            State = Stopped;
            return;
        }
        ++Current;
    }
}

// Returns false only when the file cannot be opened, holds no packets, or no output queue can be
// made; startPlayable then moves on. With no item, an empty path or no current OpenAL context, it
// returns true with nothing playing, so no item is skipped.
bool MusicPlayer::startSound()
{
    stopSound();
    const MediaItem* item = nowPlayingItem();
    if (!item || item->path.empty() || !alcGetCurrentContext()) return true;
    if (AudioFile::open(item->path, File) != kAudioNoErr || File->packetCount() == 0 ||
        AudioQueue::newOutput(File->format(), bufferDone, this, Sound) != kAudioNoErr)
    {
        std::fprintf(stderr, "platform: cannot play the song %s; skipped\n", item->path.c_str());
        File.reset();
        Sound.reset();
        return false;
    }
    Sound->addIsRunningListener(runningChanged, this);
    uint32_t packet = File->maximumPacketSize();
    // Buffers aim at half a second of packets, clamped to 16384..65536 bytes. At 44100 Hz and
    // 4-byte packets: 22050 × 4 = 88200, clamped to 65536, so 16384 packets per buffer. At 8000 Hz
    // and 2-byte packets: 8000 is raised to 16384, so 8192 packets. A packet larger than the
    // buffer still gets one packet per buffer.
    uint32_t size = static_cast<uint32_t>(File->format().mSampleRate / 2) * packet;
    size = std::max<uint32_t>(16384, std::min<uint32_t>(65536, size));
    PacketsPerBuffer = std::max<uint32_t>(1, size / packet);
    // Up to three buffers are primed. A file shorter than that, or a failed allocation, ends
    // priming early, and the queue starts with what was enqueued.
    for (int i = 0; i < 3; ++i)
    {
        AudioQueueBuffer* buffer = nullptr;
        if (Sound->allocateBuffer(PacketsPerBuffer * packet, &buffer) != kAudioNoErr || !fill(buffer)) break;
    }
    Sound->start();
    return true;
}

// Reads up to PacketsPerBuffer packets from NextPacket and enqueues them. End of file (zero
// packets read) or any error returns false. NextPacket advances by the packets actually read,
// which currentPlaybackTime relies on.
bool MusicPlayer::fill(AudioQueueBuffer* buffer)
{
    uint32_t packets = PacketsPerBuffer, bytes = 0;
    if (File->readPackets(NextPacket, &packets, buffer->mAudioData, &bytes) != kAudioNoErr || packets == 0)
        return false;
    buffer->mAudioDataByteSize = bytes;
    NextPacket += packets;
    return Sound->enqueueBuffer(buffer) == kAudioNoErr;
}

// Each played buffer is refilled and queued again. When the file is used up, the queue is stopped,
// and the running listener registered in startSound then sees it stop.
void MusicPlayer::bufferDone(void* user, AudioQueue* queue, AudioQueueBuffer* buffer)
{
    MusicPlayer* p = static_cast<MusicPlayer*>(user);
    if (!p->fill(buffer)) queue->stop(false);
}

// Acts only when the queue has stopped, the player is still Playing and the queue is still its
// current sound. A stop after pause() or stop(), or from a queue already replaced, does nothing.
void MusicPlayer::runningChanged(void* user, AudioQueue* queue, uint32_t)
{
    MusicPlayer* p = static_cast<MusicPlayer*>(user);
    // The song played to its end: the next one follows. The finished queue is the last thing its poll
    // touches, so it may go here.
    if (queue->isRunning() || p->State != Playing || p->Sound.get() != queue) return;
    p->skipToNextItem();
}
} // namespace platform
