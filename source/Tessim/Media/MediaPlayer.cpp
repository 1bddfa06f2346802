/*
 * Keeps platform music players and media queries in a fixed table addressed by small integer
 * handles, where slot 0 is never given out, plus one module-wide list of songs or collections that
 * size queries and collection choices replace. Each MP_ function looks its handle up for the kind
 * it needs, so a wrong or released handle gives an error code instead of a call. Texts leave as
 * 32-bit characters decoded from UTF-8. cMediaPlayer owns one player handle and one query handle,
 * and moves between listing a query's groups and listing the songs of a chosen group.
 */
#include "Media/MediaPlayer.h"

#include "Sounds/MusicHost.h"
#include "platform/MediaLibrary.h"
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using platform::MediaGrouping;
using platform::MediaItem;
using platform::MediaItemCollection;
using platform::MediaQuery;
using platform::MusicPlayer;

namespace
{
// A slot counts as used while it holds either object; the create functions fill only one of the
// two.
struct MediaObject
{
    std::shared_ptr<MusicPlayer> player;
    std::shared_ptr<MediaQuery> query;
    bool used() const { return player || query; }
};

// The list that the last size query or collection choice produced: songs, or collections of songs.
struct CollectionList
{
    bool songs = true;
    std::vector<MediaItem> items;
    std::vector<MediaItemCollection> collections;
    int size() const { return static_cast<int>(songs ? items.size() : collections.size()); }
};

MediaObject g_MediaObjects[MP_HANDLE_NUM];
// The last handle given out; the next search starts just after it.
int g_CurrentMediaObjectIndex = 0;
std::unique_ptr<CollectionList> g_pCollections;

int takeHandle()
{
    // Tries at most 31 slots, starting after the last handle and wrapping from 32 back to 1, so
    // after handle 31 the search looks at 1 first; -1 when all 31 are used.
    for (int pass = 0, h = g_CurrentMediaObjectIndex + 1; pass < MP_HANDLE_NUM - 1; ++pass, ++h)
    {
        if (h >= MP_HANDLE_NUM) h = 1;
        if (!g_MediaObjects[h].used())
        {
            g_CurrentMediaObjectIndex = h;
            return h;
        }
    }
    return -1;
}

MusicPlayer* playerOf(int handle)
{
    // Handle 0, out-of-range values and a handle holding the other kind of object all give null,
    // which callers report as -2.
    if (handle < 1 || handle >= MP_HANDLE_NUM) return nullptr;
    return g_MediaObjects[handle].player.get();
}

MediaQuery* queryOf(int handle)
{
    if (handle < 1 || handle >= MP_HANDLE_NUM) return nullptr;
    return g_MediaObjects[handle].query.get();
}

// UTF-8 into at most MP_TEXT_MAX 32-bit characters and a 0; returns the length.
int putText(const std::string& text, wchar_t* out)
{
    int n = 0;
    size_t i = 0;
    while (i < text.size() && n < MP_TEXT_MAX)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned int cp = c;
        // The lead byte gives the number of continuation bytes, and a lone continuation byte is
        // marked invalid.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) extra = -1;
        if (extra > 0)
        {
            // The mask keeps the lead byte's payload bits: 0xC3 0xA9 gives 0xC3 & 0x1F = 0x03,
            // then (0x03 << 6) | 0x29 = 0xE9.
            cp = c & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k)
            {
                // Bytes past the end read as 0, so a cut-off sequence fails the continuation test.
                unsigned char d = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
                if ((d & 0xC0) != 0x80)
                {
                    extra = -1;
                    break;
                }
                cp = (cp << 6) | (d & 0x3F);
            }
        }
        // An invalid sequence gives one U+FFFD and skips only its first byte, so the bytes after
        // it are read again as characters of their own.
        if (extra < 0)
        {
            out[n++] = 0xFFFD;
            ++i;
            continue;
        }
        out[n++] = static_cast<wchar_t>(cp);
        i += 1 + extra;
    }
    // out needs room for MP_TEXT_MAX + 1 characters, the last being the 0.
    out[n] = 0;
    return n;
}

int putSongName(int number, const MediaItem* song, wchar_t* out)
{
    if (!song) return putText("", out);
    // A number above 0 puts a prefix such as "3. " before "artist - title".
    std::string text = number > 0 ? std::to_string(number) + ". " : std::string();
    return putText(text + song->artist + " - " + song->title, out);
}
} // namespace

void MP_Initialize()
{
    for (MediaObject& o : g_MediaObjects)
        o = MediaObject();
    g_CurrentMediaObjectIndex = 0;
    // Drops the collection list, so the NoQuery calls return -1 until a size query runs.
    g_pCollections.reset();
}

int MP_GetCurrentMediaObjectIndex()
{
    return g_CurrentMediaObjectIndex;
}

int MP_CreateMusicPlayerController(int kind)
{
    // The kind is checked before a handle is taken, so a bad kind uses no slot.
    if (kind != 1 && kind != 2) return -2;
    int h = takeHandle();
    if (h < 0) return -1;
    g_MediaObjects[h].player = kind == 1 ? MusicPlayer::applicationPlayer() : MusicPlayer::systemPlayer();
    return h;
}

int MP_createQuery(int kind)
{
    if (kind < 1 || kind > 10) return -2;
    int h = takeHandle();
    if (h < 0) return -1;
    g_MediaObjects[h].query =
        std::make_shared<MediaQuery>(static_cast<MediaQuery::Kind>(kind), platform::MediaLibrary::shared());
    return h;
}

int MP_ReleaseMediaObject(int handle)
{
    // Returns 0 for any handle; emptying a slot drops only this table's references and frees the
    // slot for takeHandle.
    if (handle >= 1 && handle < MP_HANDLE_NUM) g_MediaObjects[handle] = MediaObject();
    return 0;
}

int MP_GetPlaybackState(int player)
{
    MusicPlayer* p = playerOf(player);
    return p ? static_cast<int>(p->playbackState()) : -1;
}

int MP_Play(int player)
{
    MusicPlayer* p = playerOf(player);
    if (!p) return -2;
    p->play();
    return 0;
}

int MP_Pause(int player)
{
    MusicPlayer* p = playerOf(player);
    if (!p) return -2;
    p->pause();
    return 0;
}

int MP_Skip(int player, int direction)
{
    MusicPlayer* p = playerOf(player);
    if (!p || direction < 1 || direction > 3) return -2;
    if (direction == 1) p->skipToNextItem();
    if (direction == 2) p->skipToPreviousItem();
    if (direction == 3) p->skipToBeginning();
    // -3 when the skip left the player stopped, 0 otherwise.
    return p->playbackState() == MusicPlayer::Stopped ? -3 : 0;
}

int MP_SetQueueWithQuery(int player, int query)
{
    MusicPlayer* p = playerOf(player);
    MediaQuery* q = queryOf(query);
    if (!p || !q) return -2;
    p->setQueue(q->items());
    return 0;
}

int MP_GetCollectionSize(int query)
{
    MediaQuery* q = queryOf(query);
    if (!q) return -2;
    // Each call replaces the list, whichever query built the previous one: title grouping lists
    // songs, and any other grouping lists collections.
    g_pCollections.reset(new CollectionList);
    if (q->groupingType() == MediaGrouping::Title)
        g_pCollections->items = q->items();
    else
    {
        g_pCollections->songs = false;
        g_pCollections->collections = q->collections();
    }
    return g_pCollections->size();
}

int MP_GetCollectionSizeNoQuery()
{
    return g_pCollections ? g_pCollections->size() : -1;
}

int MP_GetCollectionItem(int query, int index, wchar_t* out)
{
    MediaQuery* q = queryOf(query);
    if (!q) return -2;
    if (!g_pCollections) return -1;
    if (index < 0 || index >= g_pCollections->size()) return -2;
    // In a collection list the song shown is the collection's representative item, which may be
    // null; the texts below then read empty.
    const MediaItem* song = g_pCollections->songs ? &g_pCollections->items[index]
                                                  : g_pCollections->collections[index].representativeItem();
    // The query only chooses the format, and the entry comes from the module list. After
    // MP_SetPlaylist that list holds songs even for a playlist query, so a playlist name then
    // reads empty.
    switch (q->groupingType())
    {
    case MediaGrouping::Title:
        return putSongName(index + 1, song, out);
    case MediaGrouping::Album:
        return putText(song ? song->album : "", out);
    case MediaGrouping::Artist:
        return putText(song ? song->artist : "", out);
    case MediaGrouping::Playlist:
        return putText(g_pCollections->songs ? "" : g_pCollections->collections[index].name, out);
    default:
        return -2;
    }
}

int MP_GetCollectionItemNoQuery(int index, wchar_t* out)
{
    if (!g_pCollections) return -1;
    if (index < 0 || index >= g_pCollections->size()) return -2;
    const MediaItem* song = g_pCollections->songs ? &g_pCollections->items[index]
                                                  : g_pCollections->collections[index].representativeItem();
    return putSongName(index + 1, song, out);
}

int MP_GetPlayingItemName(int player, wchar_t* out)
{
    MusicPlayer* p = playerOf(player);
    if (!p) return -2;
    const MediaItem* song = p->nowPlayingItem();
    return song ? putText(song->artist + " - " + song->title, out) : putText("", out);
}

void MP_SetPlayingItem(int player, int index)
{
    MusicPlayer* p = playerOf(player);
    // Bad handles or indexes are ignored without a result.
    if (!p || !g_pCollections || index < 0 || index >= g_pCollections->size()) return;
    const MediaItem* song = g_pCollections->songs ? &g_pCollections->items[index]
                                                  : g_pCollections->collections[index].representativeItem();
    if (song) p->setNowPlayingItem(*song);
}

int MP_SetPlaylist(int player, int index)
{
    if (!playerOf(player) || !g_pCollections || g_pCollections->songs || index < 0 ||
        index >= g_pCollections->size())
        return -2;
    // The songs are copied out before the reset, because resetting the list destroys the
    // collection that holds them; the player handle is only checked.
    std::vector<MediaItem> songs = g_pCollections->collections[index].items;
    g_pCollections.reset(new CollectionList);
    g_pCollections->items = std::move(songs);
    return 0;
}

int MP_SetArtist(int player, int index)
{
    return MP_SetPlaylist(player, index);
}

// ---------------------------------------------------------------------------------------------- cMediaPlayer

void cMediaPlayer::Initialize()
{
    MP_Initialize();
}

// m_chosenGroup -1 means groups are listed from the query. A failed creation leaves a negative
// handle, and MP_ calls on it return an error or do nothing.
cMediaPlayer::cMediaPlayer(int playerKind, int queryKind) : m_chosenGroup(-1)
{
    m_szTitle[0] = 0;
    m_hPlayer = MP_CreateMusicPlayerController(playerKind);
    m_hQuery = MP_createQuery(queryKind);
}

cMediaPlayer::~cMediaPlayer()
{
    MP_ReleaseMediaObject(m_hQuery);
    MP_ReleaseMediaObject(m_hPlayer);
}

int cMediaPlayer::UpdatePlayState()
{
    m_playState = MP_GetPlaybackState(m_hPlayer);
    // Only state 1 counts as playing.
    m_bPlaying = m_playState == 1;
    return m_playState;
}

void cMediaPlayer::Play()
{
    // The device's music takes the speaker: the game's track is kept to come back later.
    IMusicHost& host = GetMusicHost();
    ITessimSoundManagerInterface* sound = host.GetSoundManager();
    if (sound) sound->PushMusic();
    host.MusicSource() = 2;
    if (sound) sound->StopMusic();
    MP_Play(m_hPlayer);
    UpdatePlayState();
}

void cMediaPlayer::Pause()
{
    MP_Pause(m_hPlayer);
    UpdatePlayState();
}

void cMediaPlayer::Skip(int direction)
{
    MP_Skip(m_hPlayer, direction);
    UpdatePlayState();
}

void cMediaPlayer::SetNowPlayingItem(int index)
{
    MP_SetPlayingItem(m_hPlayer, index);
}

int cMediaPlayer::GetCurrentPlayingName(wchar_t* out)
{
    return MP_GetPlayingItemName(m_hPlayer, out);
}

int cMediaPlayer::GetNumberOfGroups()
{
    // With no group chosen, each call rebuilds the list from the query; after a choice it counts
    // the list that choice left, such as a playlist's songs.
    return m_chosenGroup == -1 ? MP_GetCollectionSize(m_hQuery) : MP_GetCollectionSizeNoQuery();
}

int cMediaPlayer::GetGroupName(int index, wchar_t* out)
{
    return m_chosenGroup == -1 ? MP_GetCollectionItem(m_hQuery, index, out)
                               : MP_GetCollectionItemNoQuery(index, out);
}

void cMediaPlayer::Reset(int queryKind)
{
    // Only the query handle changes; the module list stays as the last call left it.
    MP_ReleaseMediaObject(m_hQuery);
    m_hQuery = MP_createQuery(queryKind);
}

void cMediaPlayer::Prepare(int index)
{
    // Playlists (4) and albums or artists (1, 2) all replace the list with the songs of collection
    // index; other types, including the default 3, leave it unchanged.
    if (m_mainQueryType == 4)
        MP_SetPlaylist(m_hPlayer, index);
    else if (m_mainQueryType == 1 || m_mainQueryType == 2)
        MP_SetArtist(m_hPlayer, index);
}

void cMediaPlayer::Prepare()
{
    // Queues the query's items on the player.
    MP_SetQueueWithQuery(m_hPlayer, m_hQuery);
}

void cMediaPlayer::SetTitleName(const wchar_t* text)
{
    // At most TITLE_LEN - 1 characters, so the title always ends in a 0.
    int n = 0;
    for (; text && text[n] && n < TITLE_LEN - 1; ++n)
        m_szTitle[n] = text[n] == L'\n' ? L' ' : text[n];
    m_szTitle[n] = 0;
}

void cMediaPlayer::SetTitleName(const unsigned short* text)
{
    int n = 0;
    // Each 16-bit unit is widened on its own, so a surrogate pair stays two characters.
    for (; text && text[n] && n < TITLE_LEN - 1; ++n)
        m_szTitle[n] = text[n] == '\n' ? L' ' : static_cast<wchar_t>(text[n]);
    m_szTitle[n] = 0;
}
