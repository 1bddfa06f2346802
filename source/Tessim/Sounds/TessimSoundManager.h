#pragma once
// The game's sound manager: effects by number within a memory budget, one music track at a time, the
// volumes, pause and resume with the application, and the hand-over of the music to the device's player.
#include "Sounds/ITessimSoundManagerInterface.h"
#include <list>

// The device music player as the manager watches it.
class IMediaPlayState
{
public:
    virtual ~IMediaPlayState() {}
    // Refreshes the playback state from the device; returns it.
    virtual int UpdatePlayState() = 0;
    virtual bool IsPlaying() const = 0;
};

// The music box's pause and resume of the device's music.
class IMusicBoxControl
{
public:
    virtual ~IMusicBoxControl() {}
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

// What the manager reads and writes of the application object.
class ISoundManagerHost
{
public:
    virtual ~ISoundManagerHost() {}
    // Who owns the music: 0 undecided, 1 the game's tracks, 2 the device's music player.
    virtual int& MusicSource() = 0;
    virtual IMediaPlayState* MediaPlayer() = 0;
    virtual IMusicBoxControl* MusicBox() = 0;
    virtual bool IsMusicBoxNeeded() = 0;
};

extern int maxSfxSize;
extern int SfxRamSize;

class CTessimSoundManager : public ITessimSoundManagerInterface
{
public:
    enum
    {
        // Engine starts tried before the game goes on without sound.
        MAX_INIT_ATTEMPTS = 3,
    };

    // Without a host the manager keeps its own music source and sees no device player or music box.
    explicit CTessimSoundManager(ISoundManagerHost* host = nullptr);
    ~CTessimSoundManager() override;

    void PlayBackgroundMusic(int id, bool loop) override;
    void PlaySoundEffect(int id, float volume, bool flag) override;
    void SoundInit() override;
    void MenuSoundLoad() override {}
    void GameSoundLoad() override {}
    void ReleaseMenuSound() override {}
    void ReleaseGameSound() override {}
    bool StopMusic() override;
    bool Update(int ms) override;
    void SetSfxVolume(float volume) override { m_fSfxVolume = volume; }
    void SetMusicVolume(float volume, bool flag) override;
    float GetMusicVolume() override { return m_fMusicVolume; }
    float GetSfxVolume() override { return m_fSfxVolume; }
    void Pause() override;
    void Resume() override;
    void PushMusic() override;
    void PopMusic() override;
    void InterruptPause() override;
    void InterruptResume() override;
    bool StopAllSounds() override;
    bool IsPlaying(int id) override;
    bool StopEffect(int id) override;
    bool IsOtherAudioPlaying(int arg) override;
    bool LowerMemoryCost();

    bool IsSoundInit() const { return m_bSoundInit; }
    bool IsPaused() const { return m_bPaused; }
    int GetCurMusic() const { return m_curMusic; }
    bool GetCurMusicLoop() const { return m_bCurMusicLoop; }
    int GetEngineEffectId(int id) const { return id >= 0 && id < SFX_NUM ? m_sfxId[id] : -1; }
    const std::list<int>& GetLoadedSfx() const { return m_loadedSfx; }
    ISoundManagerHost* GetHost() const { return m_pHost; }
    void SetHost(ISoundManagerHost* host);

private:
    bool LoadEffects(int id);
    bool ReleaseSfx(int limit);
    int& MusicSource();

    bool m_bSoundInit = false;
    int m_sfxId[SFX_NUM];
    std::list<int> m_loadedSfx;
    int m_curMusic = -1;
    bool m_bCurMusicLoop = false;
    int m_pushedMusic = -1;
    bool m_bPushedMusicLoop = false;
    float m_fMusicVolume = 1.0f;
    float m_fSfxVolume = 1.0f;
    bool m_bPaused = false;
    bool m_bForceMusic = false;
    int m_otherAudioSeen = 0;
    int m_otherAudioApplied = 0;
    int m_otherAudioCount = 0;

    ISoundManagerHost* m_pHost;
    int m_ownMusicSource = 0;
};
