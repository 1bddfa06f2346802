/*
 * Game-facing sound manager over the SoundEngine functions. It loads an effect the first time it
 * plays, keeps loaded effects within a byte budget by evicting the least recently played, and
 * plays one music track by id. The current track is remembered so Pause/Resume and the switch to
 * another player's audio can restore it. The MusicSource flag, held by the host when there is one,
 * lets this manager's music play only while it is 1. It becomes 2 while the host's media player is
 * seen playing.
 */
#include "Sounds/TessimSoundManager.h"

#include "Sounds/SoundEngine.h"
#include "Sounds/SoundLog.h"
#include "Sounds/SoundTables.h"
#include <AL/al.h>
#include <chrono>
#include <thread>

// Budget in the FileSize units. SfxRamSize is the running total of loaded effects.
int maxSfxSize = 2000000;
int SfxRamSize = 0;

namespace
{
// Interruptions need nothing of their own: the application pauses and resumes all sound.
void interruptionListener(void*, uint32_t) {}
} // namespace

CTessimSoundManager::CTessimSoundManager(ISoundManagerHost* host) : m_pHost(host)
{
    // -1 marks an effect with no engine id, meaning not loaded.
    for (int& id : m_sfxId)
        id = -1;
    SoundEngine_InitAudioSession(interruptionListener, this);
    if (!m_pHost || !m_pHost->IsMusicBoxNeeded()) MusicSource() = 1;
}

CTessimSoundManager::~CTessimSoundManager()
{
    if (m_bSoundInit)
    {
        StopAllSounds();
        SoundEngine_Teardown();
        m_bSoundInit = false;
    }
    m_loadedSfx.clear();
}

void CTessimSoundManager::SetHost(ISoundManagerHost* host)
{
    m_pHost = host;
    if (!m_pHost || !m_pHost->IsMusicBoxNeeded()) MusicSource() = 1;
}

int& CTessimSoundManager::MusicSource()
{
    return m_pHost ? m_pHost->MusicSource() : m_ownMusicSource;
}

void CTessimSoundManager::SoundInit()
{
    if (m_bSoundInit) return;
    // A machine without an audio device must not hold the game at start: a few tries, then silence.
    int err = -1;
    // Stops at the first success, or after MAX_INIT_ATTEMPTS failures.
    for (int attempt = 0; attempt < MAX_INIT_ATTEMPTS && err != 0; ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::seconds(0));
        err = SoundEngine_Initialize(0);
    }
    if (err != 0)
    {
        SoundLog("no audio device (error %d): the game runs without sound", err);
        return;
    }
    SoundEngine_SetListenerPosition(0, 0, 1.0f);
    // The engine was just started, so earlier engine ids mean nothing. The map, the eviction list
    // and the byte total are all cleared.
    for (int& id : m_sfxId)
        id = -1;
    m_loadedSfx.clear();
    m_bSoundInit = true;
    SfxRamSize = 0;
    SoundEngine_SetMasterVolume(1.0f);
    if (!m_pHost || !m_pHost->IsMusicBoxNeeded()) MusicSource() = 1;
}

void CTessimSoundManager::PlaySoundEffect(int id, float volume, bool)
{
    if (!m_bSoundInit || id < 0 || id >= SFX_NUM) return;
    // m_loadedSfx runs from least to most recently played, and a replayed effect moves to the
    // back.
    if (m_sfxId[id] == -1)
    {
        if (!LoadEffects(id)) return;
    }
    else
    {
        m_loadedSfx.remove(id);
        m_loadedSfx.push_back(id);
    }
    uint32_t engineId = static_cast<uint32_t>(m_sfxId[id]);
    if (SoundEngine_StartEffect(engineId) != 0)
    {
        SoundLog("err while SoundEngine_StartEffect");
        return;
    }
    // Effect volume times the manager's volume, for example 0.5 × 0.8 = 0.4.
    SoundEngine_SetEffectLevel(engineId, volume * m_fSfxVolume);
}

bool CTessimSoundManager::LoadEffects(int id)
{
    if (id < 0 || id >= SFX_NUM) return false;
    int size = FileSize[id];
    // Evicts down to the room the new effect needs. For example, at 1900000 loaded, an effect of
    // 231000 forces eviction until at most 1769000 remain.
    if (SfxRamSize + size > maxSfxSize && !ReleaseSfx(maxSfxSize - size))
    {
        SoundLog("failed to release Sfx");
        return false;
    }
    std::string path = GetSfxPath(id);
    if (path.size() > 255) path.resize(255);
    uint32_t engineId = 0;
    if (SoundEngine_LoadEffect(path.c_str(), &engineId) != 0)
    {
        m_sfxId[id] = -1;
        return false;
    }
    m_sfxId[id] = static_cast<int>(engineId);
    SfxRamSize += size;
    m_loadedSfx.push_back(id);
    return true;
}

bool CTessimSoundManager::ReleaseSfx(int limit)
{
    // Evicts from the front, the least recently played. A StopEffect failure, as before SoundInit,
    // ends the loop with false.
    while (SfxRamSize > limit)
    {
        if (m_loadedSfx.empty()) return false;
        int id = m_loadedSfx.front();
        if (!StopEffect(id)) return false;
        SoundEngine_UnloadEffect(static_cast<uint32_t>(m_sfxId[id]));
        m_sfxId[id] = -1;
        SfxRamSize -= FileSize[id];
        m_loadedSfx.pop_front();
    }
    return true;
}

void CTessimSoundManager::PlayBackgroundMusic(int id, bool loop)
{
    // The same track is ignored unless m_bForceMusic is set, as Resume and IsOtherAudioPlaying do
    // to restart it. The id is recorded even when MusicSource is not 1, so it can start later.
    if (!m_bSoundInit || id < 0 || id >= MUSIC_NUM || (id == m_curMusic && !m_bForceMusic)) return;
    m_curMusic = id;
    m_bCurMusicLoop = loop;
    if (MusicSource() != 1) return;
    SoundEngine_StopBackgroundMusic();
    SoundEngine_UnloadBackgroundMusicTrack();
    std::string path = GetMusicPath(id);
    if (SoundEngine_LoadBackgroundMusicTrack(path.c_str()) != 0) return;
    if (SoundEngine_SetBackgroundMusicVolume(m_fMusicVolume) != 0)
    {
        SoundLog("err while SoundEngine_StartMusicVolume");
        return;
    }
    if (SoundEngine_StartBackgroundMusic(loop) != 0) SoundLog("err while SoundEngine_StartMusic");
}

bool CTessimSoundManager::StopMusic()
{
    if (!m_bSoundInit || m_curMusic == -1) return false;
    SoundEngine_StopBackgroundMusic();
    SoundEngine_UnloadBackgroundMusicTrack();
    m_curMusic = -1;
    m_bCurMusicLoop = false;
    return true;
}

bool CTessimSoundManager::Update(int ms)
{
    if (!m_bSoundInit || m_bPaused) return false;
    SoundEngine_UpdateSfx(static_cast<float>(ms));
    // Effects keep updating while other audio plays; only the music stream pauses.
    if (m_pHost && m_pHost->IsMusicBoxNeeded() && IsOtherAudioPlaying(0)) return false;
    SoundEngine_UpdateStream(static_cast<float>(ms));
    return true;
}

void CTessimSoundManager::SetMusicVolume(float volume, bool)
{
    m_fMusicVolume = volume;
    if (m_bSoundInit) SoundEngine_SetBackgroundMusicVolume(volume);
}

void CTessimSoundManager::Pause()
{
    // Pausing twice would save the stopped state over the track the first pause saved.
    if (m_bPaused) return;
    // Saved before StopAllSounds, whose StopMusic clears m_curMusic.
    PushMusic();
    m_bPaused = true;
    if (m_bSoundInit)
    {
        StopAllSounds();
        SoundEngine_Teardown();
        m_bSoundInit = false;
    }
}

void CTessimSoundManager::Resume()
{
    m_bPaused = false;
    SoundInit();
    // The track saved by Pause comes back only after SoundInit, and is then forced to restart.
    PopMusic();
    if (MusicSource() == 1)
    {
        m_bForceMusic = true;
        PlayBackgroundMusic(m_curMusic, m_bCurMusicLoop);
        m_bForceMusic = false;
    }
}

void CTessimSoundManager::PushMusic()
{
    m_pushedMusic = m_curMusic;
    m_bPushedMusicLoop = m_bCurMusicLoop;
}

void CTessimSoundManager::PopMusic()
{
    m_curMusic = m_pushedMusic;
    m_bCurMusicLoop = m_bPushedMusicLoop;
}

void CTessimSoundManager::InterruptPause()
{
    if (m_pHost && m_pHost->MusicBox()) m_pHost->MusicBox()->Pause();
}

void CTessimSoundManager::InterruptResume()
{
    if (m_pHost && m_pHost->MusicBox()) m_pHost->MusicBox()->Resume();
}

bool CTessimSoundManager::StopAllSounds()
{
    bool all = true;
    if (m_curMusic != -1) all = StopMusic() && all;
    for (int id = 0; id < SFX_NUM; ++id)
        all = StopEffect(id) && all;
    return all;
}

bool CTessimSoundManager::IsPlaying(int id)
{
    if (id < 0 || id >= SFX_NUM || m_sfxId[id] == -1) return false;
    return SoundEngine_GetEffectState(static_cast<uint32_t>(m_sfxId[id])) == AL_PLAYING;
}

bool CTessimSoundManager::StopEffect(int id)
{
    if (!m_bSoundInit || id < 0 || id >= SFX_NUM || m_sfxId[id] == -1) return false;
    SoundEngine_StopEffect(static_cast<uint32_t>(m_sfxId[id]));
    return true;
}

// Reacts to the host's media player only after the same state has been seen on four calls in a
// row: the call that sees a change resets the count, the next two return the old decision, and the
// fourth applies it.
bool CTessimSoundManager::IsOtherAudioPlaying(int)
{
    IMediaPlayState* player = m_pHost ? m_pHost->MediaPlayer() : nullptr;
    int observed = 1;
    if (player)
    {
        player->UpdatePlayState();
        observed = player->IsPlaying() ? 2 : 1;
    }
    if (observed != m_otherAudioSeen)
    {
        m_otherAudioSeen = observed;
        m_otherAudioCount = 0;
        return m_otherAudioApplied == 2;
    }
    if (++m_otherAudioCount <= 2) return m_otherAudioApplied == 2;
    m_otherAudioCount = 0;
    if (observed == 2 && m_otherAudioApplied != 2)
    {
        // StopMusic clears the current track, so the push and pop keep it for the restart once
        // other audio ends.
        PushMusic();
        StopMusic();
        PopMusic();
        MusicSource() = 2;
        m_otherAudioApplied = 2;
    }
    else if (observed == 1 && m_otherAudioApplied != 1)
    {
        MusicSource() = 1;
        m_bForceMusic = true;
        PlayBackgroundMusic(m_curMusic, m_bCurMusicLoop);
        m_bForceMusic = false;
        m_otherAudioApplied = 1;
    }
    return m_otherAudioApplied == 2;
}

bool CTessimSoundManager::LowerMemoryCost()
{
    // True only after SoundInit and with the budget raised to at least 3145728; the default of
    // 2000000 gives false.
    return m_bSoundInit && maxSfxSize >= 3145728;
}
