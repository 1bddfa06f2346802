#pragma once

// The sound interface that every subsystem calls through the application object.
class ITessimSoundManagerInterface
{
public:
    // Effect ids of the game's table that the board game plays.
    enum
    {
        SFX_IGM_OPEN = 13,
    };

    virtual ~ITessimSoundManagerInterface() {}
    // Effect id (0-34) at volume x the effects volume; ids above 34 play nothing. The flag has no effect.
    virtual void PlaySoundEffect(int id, float volume, bool flag) = 0;
    virtual void PlayBackgroundMusic(int track, bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual bool IsPlaying(int id) = 0;
    virtual void StopEffect(int id) = 0;
    virtual void StopAllSounds() = 0;
    virtual void Update(int ms) = 0;
    virtual void SetMusicVolume(float volume, bool flag) = 0;
    virtual void SetSfxVolume(float volume) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsOtherAudioPlaying(int arg) = 0;
};
