#pragma once
// One loaded sound effect: a WAV file decoded into memory chunk by chunk, held in OpenAL buffers and
// played on a source borrowed from the pool while it sounds.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CSoundDecoderWAV;

class SoundEngineEffect
{
public:
    enum
    {
        CHUNK_BYTES = 102400,
        // Status of a file that is no WAV the decoder can read.
        ERR_BAD_FILE = 4,
        ERR_OPEN_FILE = 3,
        // Release attempts that always fail after the mark, so the source's stop has taken hold.
        RELEASE_WAIT_TRIES = 3,
    };

    explicit SoundEngineEffect(const char* path);
    ~SoundEngineEffect();

    int AttachFilesToSource();
    int Start();
    void PreRelease();
    // One release attempt: true when the effect may now be deleted.
    bool TryRelease();
    int updateBuffer(float ms);
    int CheckALErr();

    uint32_t GetSource() const { return m_source; }
    bool HasSource() const;
    bool IsReleasing() const { return m_bReleasing; }
    int GetChunkCount() const { return static_cast<int>(m_bufferIds.size()); }
    uint32_t GetBuffersLoaded() const { return m_buffersLoaded; }
    int GetChunkFrames() const { return m_chunkFrames; }
    int GetPcmSize() const { return m_pcmSize; }
    int GetBytesPerFrame() const { return m_bytesPerFrame; }
    const uint8_t* GetPcm() const { return m_pcm; }
    // Length of the whole sound in milliseconds, 0 without a sample rate.
    int GetLengthMs() const;
    int GetLastError() const { return m_lastError; }

private:
    int LoadFileInfo();
    int InitSoundBuffer();
    int LoadSoundBuffer();
    void GiveBackSource();

    uint32_t m_source;
    std::vector<uint32_t> m_bufferIds;
    CSoundDecoderWAV* m_pDecoder = nullptr;
    FILE* m_pFile = nullptr;
    int m_bytesPerFrame = 0;
    std::string m_path;
    uint8_t* m_pcm = nullptr;
    uint8_t* m_pcmWrite = nullptr;
    int m_pcmSize = 0;
    uint32_t m_buffersLoaded = 0;
    float m_chunkTimer = 0;
    float m_playTime = 0;
    bool m_bReleasing = false;
    int m_lastError = 0;
    int m_releaseTries = 0;
    // Frames decoded into one chunk: whole blocks of the file that fill at most CHUNK_BYTES of PCM.
    int m_chunkFrames = 0;
};
