/*
 * Loads one WAV effect into memory in chunks and plays it on an OpenAL source borrowed from the
 * pool. The constructor borrows a source. AttachFilesToSource then reads the header, sizes the
 * chunks, makes one OpenAL buffer per chunk and decodes and queues the first chunk. updateBuffer
 * runs each frame: it queues one further chunk after each wait of 300 to 599 ms, and once every
 * chunk is loaded it gives the source back after playback stops. Start reuses the held source or
 * borrows one again. PreRelease and TryRelease let the owner wait for the stop before deleting the
 * effect.
 */
#include "Sounds/SoundEngineEffect.h"

#include "Sounds/SoundDecoderWAV.h"
#include "Sounds/SoundLog.h"
#include "Sounds/SourcesPool.h"
#include <AL/al.h>
#include <cstdlib>
#include <random>

namespace
{
// The spread of the chunks' loading has a generator of its own: the C library's is the game's (computer
// players, menus), and what the effects draw depends on the audio device and on the mixer's real-time playback.
int ChunkDelayJitter()
{
    // Seeded with 1, so the sequence of delays is the same on every run; the modulo gives 0 to
    // 299.
    static std::minstd_rand generator(1);
    return static_cast<int>(generator() % 300);
}
} // namespace

// A null path becomes an empty string. The source is borrowed at once and is NO_SOURCE when the
// pool has none free.
SoundEngineEffect::SoundEngineEffect(const char* path) : m_path(path ? path : "")
{
    m_source = g_OpenAlSourcesPool.GetNextAvailableSource(m_path.c_str());
}

SoundEngineEffect::~SoundEngineEffect()
{
    // The source is stopped and emptied first, because OpenAL refuses to delete buffers that are
    // still queued on a source.
    GiveBackSource();
    if (!m_bufferIds.empty())
    {
        // Clears any earlier error so the check below reports only the delete.
        alGetError();
        alDeleteBuffers(static_cast<ALsizei>(m_bufferIds.size()), m_bufferIds.data());
        if (ALenum err = alGetError()) SoundLog("alDeleteBuffers error %d %s \n", err, m_path.c_str());
    }
    // The decoder reads from m_pFile, so it goes before the file is closed.
    delete m_pDecoder;
    if (m_pFile) std::fclose(m_pFile);
    delete[] m_pcm;
}

bool SoundEngineEffect::HasSource() const
{
    return m_source != CSourcesPool::NO_SOURCE;
}

int SoundEngineEffect::CheckALErr()
{
    // alGetError also resets OpenAL's error state, so the value is kept here for GetLastError.
    m_lastError = alGetError();
    if (m_lastError != AL_NO_ERROR) SoundLog("OpenAL error %d, file %s\n", m_lastError, m_path.c_str());
    return m_lastError;
}

void SoundEngineEffect::GiveBackSource()
{
    if (!HasSource()) return;
    alGetError();
    // A playing source cannot give up its buffers.
    alSourceStop(m_source);
    // Setting the buffer to 0 unqueues every buffer, so the next borrower of this source starts
    // with an empty queue.
    alSourcei(m_source, AL_BUFFER, 0);
    if (int err = CheckALErr()) SoundLog("Clear buffer error %d %s \n", err, m_path.c_str());
    g_OpenAlSourcesPool.ReleaseSource(m_source);
    m_source = CSourcesPool::NO_SOURCE;
}

// The order is fixed. InitSoundBuffer needs the sizes LoadFileInfo sets, and LoadSoundBuffer needs
// the buffer ids. The first failure returns its code, and the destructor frees whatever was made.
int SoundEngineEffect::AttachFilesToSource()
{
    int err = LoadFileInfo();
    if (err)
    {
        SoundLog("load info err %s \n", m_path.c_str());
        return err;
    }
    err = InitSoundBuffer();
    if (err)
    {
        SoundLog("InitSoundBuffer error %d\n", err);
        return err;
    }
    err = LoadSoundBuffer();
    if (err)
    {
        SoundLog("load buffer err %d\n\n", err);
        return err;
    }
    return 0;
}

int SoundEngineEffect::LoadFileInfo()
{
    m_pFile = std::fopen(m_path.c_str(), "rb");
    if (!m_pFile)
    {
        SoundLog("error open file %s\n", m_path.c_str());
        return ERR_OPEN_FILE;
    }
    m_pDecoder = new CSoundDecoderWAV(m_pFile);
    if (!m_pDecoder->IsValid() || m_pDecoder->GetDecodedBytes() == 0 || m_pDecoder->GetSampleRate() <= 0)
    {
        SoundLog("not a WAV of 16-bit PCM or IMA ADPCM: %s\n", m_path.c_str());
        return ERR_BAD_FILE;
    }
    // The decoder outputs 16-bit samples, so a frame is 2 bytes per channel. Stereo with 505
    // samples per block gives 102400/4 = 25600 frames, trimmed to 25250 (50 blocks). A block
    // longer than a chunk leaves 0 frames, so the chunk falls back to one block.
    m_bytesPerFrame = 2 * m_pDecoder->GetChannels();
    m_pcmSize = m_pDecoder->GetDecodedBytes();
    // Rewinds to the start of the data after the size was read.
    m_pDecoder->GoTo(0);
    // An IMA ADPCM chunk holds whole blocks only; the chunk count follows from what a chunk really holds,
    // so that the last blocks of a long sound are decoded too.
    int frames = CHUNK_BYTES / m_bytesPerFrame;
    int perBlock = m_pDecoder->GetSamplesPerBlock();
    frames -= frames % perBlock;
    m_chunkFrames = frames > 0 ? frames : perBlock;
    return 0;
}

int SoundEngineEffect::InitSoundBuffer()
{
    m_pcm = new uint8_t[m_pcmSize];
    m_pcmWrite = m_pcm;
    m_chunkTimer = 0;
    int chunkBytes = m_chunkFrames * m_bytesPerFrame;
    // Rounds up. For example, 250000 bytes of PCM with chunks of 101000 bytes gives 3 chunks, the
    // last one partly filled.
    int chunks = (m_pcmSize + chunkBytes - 1) / chunkBytes;
    m_bufferIds.assign(chunks, 0);
    alGetError();
    alGenBuffers(chunks, m_bufferIds.data());
    if (int err = CheckALErr())
    {
        m_bufferIds.clear();
        return err;
    }
    return 0;
}

int SoundEngineEffect::LoadSoundBuffer()
{
    // Once every chunk is loaded this does nothing. room keeps the last chunk inside m_pcm.
    if (m_buffersLoaded >= m_bufferIds.size()) return 0;
    int room = static_cast<int>(m_pcm + m_pcmSize - m_pcmWrite) / m_bytesPerFrame;
    int want = m_chunkFrames < room ? m_chunkFrames : room;
    int frames = m_pDecoder->Decode(reinterpret_cast<int16_t*>(m_pcmWrite), want, false);
    int bytes = frames * m_bytesPerFrame;
    ALuint buffer = m_bufferIds[m_buffersLoaded];
    alGetError();
    alBufferData(buffer, m_pDecoder->GetChannels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, m_pcmWrite,
                 bytes, m_pDecoder->GetSampleRate());
    if (int err = CheckALErr()) return err;
    // The write pointer and the loaded count only move after OpenAL accepted the data.
    m_pcmWrite += bytes;
    alSourceQueueBuffers(m_source, 1, &buffer);
    if (int err = CheckALErr()) return err;
    ++m_buffersLoaded;
    return 0;
}

// With a source already held, the effect is stopped and played again from the start. Without one,
// a source is borrowed and only the chunks loaded so far are queued; updateBuffer appends the
// rest.
int SoundEngineEffect::Start()
{
    alGetError();
    if (HasSource())
    {
        alSourceStop(m_source);
        if (int err = CheckALErr())
        {
            SoundLog("error Start::alSourceStop");
            return err;
        }
    }
    else
    {
        m_source = g_OpenAlSourcesPool.GetNextAvailableSource(m_path.c_str());
        alSourceQueueBuffers(m_source, static_cast<ALsizei>(m_buffersLoaded), m_bufferIds.data());
        if (int err = CheckALErr())
        {
            SoundLog("error Start::alSourceQueueBuffers");
            // Without a source nothing is queued: the next start borrows again.
            if (HasSource())
            {
                alSourcei(m_source, AL_BUFFER, 0);
                alGetError();
                g_OpenAlSourcesPool.ReleaseSource(m_source);
                m_source = CSourcesPool::NO_SOURCE;
            }
            return err;
        }
    }
    alSourcePlay(m_source);
    // Reset so that the quarter-length check in updateBuffer counts from this start.
    m_playTime = 0;
    return CheckALErr();
}

void SoundEngineEffect::PreRelease()
{
    // Stopping now lets TryRelease find the source stopped once the wait is over.
    m_bReleasing = true;
    m_releaseTries = 0;
    if (HasSource())
    {
        alGetError();
        alSourceStop(m_source);
        CheckALErr();
    }
}

bool SoundEngineEffect::TryRelease()
{
    ++m_releaseTries;
    // Calls 1 to 3 always return false. From the 4th call on, the source state decides.
    if (m_releaseTries <= RELEASE_WAIT_TRIES) return false;
    if (HasSource())
    {
        ALint state = 0;
        alGetSourcei(m_source, AL_SOURCE_STATE, &state);
        alGetError();
        // A playing or paused source keeps the effect alive.
        if (state != AL_STOPPED && state != AL_INITIAL) return false;
    }
    return true;
}

int SoundEngineEffect::GetLengthMs() const
{
    if (!m_pDecoder || m_pDecoder->GetSampleRate() <= 0) return 0;
    // The length comes from whole blocks. In 64 bits, 100 blocks × 505 samples × 1000 / 22050 Hz =
    // 2290 ms.
    int64_t blocks = m_pDecoder->GetDataSize() / m_pDecoder->GetBlockAlign();
    return static_cast<int>(blocks * m_pDecoder->GetSamplesPerBlock() * 1000 / m_pDecoder->GetSampleRate());
}

int SoundEngineEffect::updateBuffer(float ms)
{
    if (!HasSource()) return 0;
    m_playTime += ms;
    if (m_buffersLoaded < m_bufferIds.size())
    {
        // Drawn afresh every frame, so that the chunks of several effects load in different frames.
        float threshold = static_cast<float>(300 + ChunkDelayJitter());
        // Time builds up across calls. With 16 ms frames and a threshold of 450, about 29 frames
        // pass before the next chunk loads. At most one chunk loads per call.
        if (m_chunkTimer < threshold)
        {
            m_chunkTimer += ms;
            return 0;
        }
        m_chunkTimer = 0;
        if (int err = LoadSoundBuffer())
        {
            SoundLog("load buffer err %d\n\n", err);
            return err;
        }
        return 0;
    }
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    alGetError();
    if (state != AL_STOPPED) return 0;
    // A stopped source is kept until a quarter of the length has played. For 2000 ms, that means
    // 500 ms of m_playTime.
    if (m_pDecoder->GetSampleRate() > 0 && m_playTime < GetLengthMs() / 4) return 0;
    GiveBackSource();
    return 0;
}
