#pragma once
// The device's music player as the game sees it: plain MP_ functions that keep the platform's media
// objects in a table of small integer handles and hand out texts as 32-bit characters, and cMediaPlayer,
// the application's one player over them, which takes the music over from the game's own tracks.
#include "Sounds/TessimSoundManager.h"

enum
{
    MP_HANDLE_NUM = 32,
    // Texts hold at most this many characters, then a 0.
    MP_TEXT_MAX = 255,
};

void MP_Initialize();
// Player kinds: 1 the application's own player, 2 the system player. A handle 1-31, -1 when the table is
// full, -2 for another kind.
int MP_CreateMusicPlayerController(int kind);
// Query kinds 1 albums, 2 artists, 3 songs, 4 playlists, 5 podcasts, 6 audiobooks, 7 compilations,
// 8 composers, 9 genres, 10 an empty query.
int MP_createQuery(int kind);
int MP_ReleaseMediaObject(int handle);
int MP_GetPlaybackState(int player);
int MP_Play(int player);
int MP_Pause(int player);
// 1 next, 2 previous, 3 back to the beginning; -3 when the player is stopped afterwards.
int MP_Skip(int player, int direction);
int MP_SetQueueWithQuery(int player, int query);
int MP_GetCollectionSize(int query);
int MP_GetCollectionSizeNoQuery();
int MP_GetCollectionItem(int query, int index, wchar_t* out);
int MP_GetCollectionItemNoQuery(int index, wchar_t* out);
int MP_GetPlayingItemName(int player, wchar_t* out);
void MP_SetPlayingItem(int player, int index);
int MP_SetPlaylist(int player, int index);
int MP_SetArtist(int player, int index);
// The handle given out last (0 at start), for tests.
int MP_GetCurrentMediaObjectIndex();

class cMediaPlayer : public IMediaPlayState
{
public:
    enum
    {
        TITLE_LEN = 256
    };

    static void Initialize();
    cMediaPlayer(int playerKind, int queryKind);
    ~cMediaPlayer() override;

    void SetMainQueryType(int kind) { m_mainQueryType = kind; }
    int GetMainQueryType() const { return m_mainQueryType; }
    int UpdatePlayState() override;
    bool IsPlaying() const override { return m_bPlaying; }
    int GetPlayState() const { return m_playState; }
    bool PlayBackEnd() const { return m_playState == 0 || m_playState == -1; }
    void Play();
    void Pause();
    void Skip(int direction);
    void SetNowPlayingItem(int index);
    int GetCurrentPlayingName(wchar_t* out);
    int GetNumberOfGroups();
    int GetGroupName(int index, wchar_t* out);
    void Reset(int queryKind);
    void Prepare(int index);
    void Prepare();
    void SetTitleName(const wchar_t* text);
    void SetTitleName(const unsigned short* text);
    const wchar_t* GetTitleName() const { return m_szTitle; }

    int m_chosenGroup;

private:
    wchar_t m_szTitle[TITLE_LEN];
    int m_hPlayer;
    int m_hQuery;
    bool m_bPlaying = false;
    int m_mainQueryType = 3;
    int m_playState = 0;
};
