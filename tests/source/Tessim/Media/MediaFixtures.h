/*
 * Test helpers for the music code. fakeLibrary and emptyLibrary replace the contents of the shared
 * platform media library, so a test sets the library before building anything that reads it.
 * FakeMusicHost registers itself as the music host when constructed, and destroying any instance
 * clears that registration, so the host must outlive the code under test. Its sound manager
 * appends "stop", "push" and "pop" to calls and effect ids to effects in call order. Every other
 * sound request does nothing or returns a fixed value. Player and box stay null until a test
 * assigns them.
 */
#pragma once
// A fake device library (songs without sound) and a music host that records what the music code asks
// of the application and its sound manager.
#include "Media/MediaPlayer.h"
#include "Media/MusicBox.h"
#include "Sounds/MusicHost.h"
#include "platform/MediaLibrary.h"

#include <string>
#include <vector>

namespace media_test
{
inline platform::MediaItem song(const std::string& artist, const std::string& album, const std::string& title)
{
    // Braced initialisation fills the item's fields in declaration order: title first, then
    // artist, then album, then an empty string.
    return platform::MediaItem{title, artist, album, ""};
}

// Two artists, three albums, six songs; two playlists.
inline void fakeLibrary()
{
    using platform::MediaPlaylist;
    // Playlist entries are indices into the song list above, in list order. For example, "Calm"
    // holds index 2 (Evening) and then index 0 (Morning).
    platform::MediaLibrary::shared().setContents(
        {song("Ada", "First", "Morning"), song("Ada", "First", "Noon"), song("Ada", "Second", "Evening"),
         song("Bo", "Third", "One"), song("Bo", "Third", "Two"), song("Bo", "Third", "Three")},
        {MediaPlaylist{"Calm", {2, 0}}, MediaPlaylist{"Busy", {3, 4, 5, 1}}});
}

inline void emptyLibrary()
{
    platform::MediaLibrary::shared().setContents({}, {});
}

class RecordingSoundManager : public ITessimSoundManagerInterface
{
public:
    void PlayBackgroundMusic(int, bool) override {}
    void PlaySoundEffect(int id, float, bool) override { effects.push_back(id); }
    void SoundInit() override {}
    void MenuSoundLoad() override {}
    void GameSoundLoad() override {}
    void ReleaseMenuSound() override {}
    void ReleaseGameSound() override {}
    bool StopMusic() override
    {
        calls.push_back("stop");
        return true;
    }
    bool Update(int) override { return true; }
    void SetSfxVolume(float) override {}
    void SetMusicVolume(float, bool) override {}
    float GetMusicVolume() override { return 1; }
    float GetSfxVolume() override { return 1; }
    void Pause() override {}
    void Resume() override {}
    void PushMusic() override { calls.push_back("push"); }
    void PopMusic() override { calls.push_back("pop"); }
    void InterruptPause() override {}
    void InterruptResume() override {}
    bool StopAllSounds() override { return true; }
    bool IsPlaying(int) override { return false; }
    bool StopEffect(int) override { return false; }
    bool IsOtherAudioPlaying(int) override { return false; }
    std::vector<int> effects;
    std::vector<std::string> calls;
};

class FakeMusicHost : public IMusicHost
{
public:
    FakeMusicHost() { SetMusicHost(this); }
    ~FakeMusicHost() override { SetMusicHost(nullptr); }
    int& MusicSource() override { return source; }
    IMediaPlayState* MediaPlayer() override { return player; }
    IMusicBoxControl* MusicBox() override { return box; }
    // The host always reports the music box as needed.
    bool IsMusicBoxNeeded() override { return true; }
    ITessimSoundManagerInterface* GetSoundManager() override { return &sound; }
    cMediaPlayer* GetMediaPlayer() override { return player; }
    CMusicBox* GetMusicBoxObject() override { return box; }
    void PauseGame() override { ++pauses; }
    void ResumeGame() override { ++resumes; }

    // MusicSource returns a reference to this field, so the code under test can change it and the
    // test can read the new value back.
    int source = 1;
    cMediaPlayer* player = nullptr;
    CMusicBox* box = nullptr;
    RecordingSoundManager sound;
    int pauses = 0, resumes = 0;
};

inline std::wstring text(const wchar_t* t)
{
    return std::wstring(t);
}
} // namespace media_test
