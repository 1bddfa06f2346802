#pragma once
// The sound engine: plain functions over the platform's audio. Effects are decoded into OpenAL buffers
// and kept in a table by id; one music track streams from its WAV file through the platform's audio queue.
// All functions give 0 for success, 1 when the needed side is down (effects: no OpenAL device; music: no
// track manager), 2 for an effect id that names no effect, other values the platform's error codes.
#include "platform/Audio.h"
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SoundEngineEffect;

struct SfxEngineState
{
    float m_fMixerRate = 0;
    float m_fGain = 1.0f;
    void* m_context = nullptr;
    void* m_device = nullptr;
    std::map<uint32_t, SoundEngineEffect*> m_effects;
};

struct BG_FileInfo
{
    std::unique_ptr<platform::AudioFile> m_file;
    platform::AudioStreamBasicDescription m_fileFormat;
    uint64_t m_fileDataSize = 0;
    bool m_bWholeFile = false;
    bool m_bWholeFileQueued = false;
};

class BackgroundTrackMgr
{
public:
    enum
    {
        kNumberBuffers = 3
    };
    static void QueueCallback(void* trackMgr, platform::AudioQueue* queue,
                              platform::AudioQueueBuffer* buffer);
    static void QueueStoppedProc(void* trackMgr, platform::AudioQueue* queue, uint32_t property);

    std::unique_ptr<platform::AudioQueue> m_queue;
    platform::AudioQueueBuffer* m_buffers[kNumberBuffers] = {};
    uint32_t m_bufferSize = 0;
    int64_t m_nextPacket = 0;
    uint32_t m_packetsPerBuffer = 0;
    float m_fVolume = 1.0f;
    std::vector<BG_FileInfo> m_files;
    bool m_bStopAtEnd = false;
    bool m_bLoop = false;
};

extern SfxEngineState* sOpenALObject;
extern BackgroundTrackMgr* sBackgroundTrackMgr;
extern float gMasterVolumeGain;

int SoundEngine_InitAudioSession(platform::AudioSessionInterruptionListener listener, void* userData);
int SoundEngine_Initialize(float mixerOutputRate);
int SoundEngine_Teardown();
int SoundEngine_SetListenerPosition(float x, float y, float z);
int SoundEngine_SetMasterVolume(float volume);
int SoundEngine_LoadEffect(const char* path, uint32_t* outId);
int SoundEngine_UnloadEffect(uint32_t id);
int SoundEngine_StartEffect(uint32_t id);
int SoundEngine_StopEffect(uint32_t id);
int SoundEngine_GetEffectState(uint32_t id);
int SoundEngine_SetEffectLevel(uint32_t id, float level);
int SoundEngine_UpdateSfx(float ms);
int SoundEngine_UpdateStream(float ms);
int SoundEngine_LoadBackgroundMusicTrack(const char* path);
int SoundEngine_UnloadBackgroundMusicTrack();
int SoundEngine_StartBackgroundMusic(bool loop);
int SoundEngine_StopBackgroundMusic();
int SoundEngine_SetBackgroundMusicVolume(float volume);

// The loaded effect of an id, or null (for tests and benchmarks).
SoundEngineEffect* SoundEngine_GetEffect(uint32_t id);

// Buffer size of the music queue for a file format: half a second of packets where the format has a
// fixed frame count per packet, between 16,384 and 65,536 bytes (or the largest packet when larger).
uint32_t SoundEngine_CalculateBytesForTime(const platform::AudioStreamBasicDescription& format,
                                           uint32_t maxPacketSize, double seconds);
