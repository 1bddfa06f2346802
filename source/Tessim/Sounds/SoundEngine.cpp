/*
 * Drives the game's audio: effects play on an OpenAL device and context, and one background track
 * streams through an audio queue. Effect state (device, context, effects by id) lives in
 * sOpenALObject and music in sBackgroundTrackMgr, and gMasterVolumeGain scales both. The audio
 * session is set up first; SoundEngine_Initialize drops the music and any previous effect side
 * before building a new one, while SoundEngine_LoadEffect builds one on demand. Effects are freed
 * in two steps: UnloadEffect only marks an effect, and UpdateSfx or teardown deletes it once
 * TryRelease succeeds. Effect calls return 1 when there is no effect side.
 */
#include "Sounds/SoundEngine.h"

#include "Sounds/SoundEngineEffect.h"
#include "Sounds/SoundLog.h"
#include "Sounds/SourcesPool.h"
#include <AL/al.h>
#include <AL/alc.h>
#include <cstdlib>
#include <dlfcn.h>
#include <sched.h>
#include <thread>

using namespace platform;

SfxEngineState* sOpenALObject = nullptr;
BackgroundTrackMgr* sBackgroundTrackMgr = nullptr;
float gMasterVolumeGain = 1.0f;

namespace
{
// openal-soft and the ALSA library it loads print their own errors while they look for a device; without
// one the game runs silent, and the one line that says so is ours. The ALSA library's handler is global,
// so the copy loaded here is the one openal-soft uses.
void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}
void QuietAudioLibraries()
{
    // Runs once per process; the 0 passed to setenv keeps a log level already set in the
    // environment.
    static bool done = false;
    if (done) return;
    done = true;
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL))
    {
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(SilentAlsaErrors);
        // Kept loaded: the handler must outlive every use of the library.
    }
}

uint32_t NextEffectId = 1;
// Teardown gives every effect this many release attempts; the source was stopped at the mark, so a
// healthy device needs four. A device that stops answering must not hang the game.
const int MaxReleaseAttempts = 200;

void yieldProcessor()
{
    sched_yield();
}

void deleteEffects(SfxEngineState* state)
{
    // Every effect is asked to stop before any of them is waited on, so their stops overlap; each
    // is then polled in turn.
    for (auto& e : state->m_effects)
        if (e.second) e.second->PreRelease();
    for (int i = 0; i < 10; ++i)
        yieldProcessor();
    std::this_thread::sleep_for(std::chrono::seconds(0));
    for (auto& e : state->m_effects)
    {
        SoundEngineEffect* effect = e.second;
        if (!effect) continue;
        int tries = 0;
        // TryRelease is called at most 200 times. The log line appears only when the 200th call
        // also fails, because a success on that call leaves tries at 199.
        while (!effect->TryRelease() && ++tries < MaxReleaseAttempts)
            yieldProcessor();
        if (tries >= MaxReleaseAttempts) SoundLog("an effect did not stop in time: freed anyway");
        delete effect;
    }
    state->m_effects.clear();
}

// Teardown steps 2 and 3: effects, sources, context, device.
void teardownEffectSide()
{
    // The order matters: effects go before the source pool, the context is made non-current before
    // it is destroyed, and the device is closed last. Afterwards sOpenALObject is null, so effect
    // calls return 1.
    SfxEngineState* state = sOpenALObject;
    if (!state) return;
    deleteEffects(state);
    g_OpenAlSourcesPool.DestroySources();
    ALCcontext* context = static_cast<ALCcontext*>(state->m_context);
    ALCdevice* device = static_cast<ALCdevice*>(state->m_device);
    if (context)
    {
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
    delete state;
    sOpenALObject = nullptr;
}

// Starting steps 3 to 6: a fresh effect side on the default device.
int createEffectSide(float rate)
{
    SfxEngineState* state = new SfxEngineState;
    state->m_fMixerRate = rate;
    state->m_fGain = 1.0f;
    // The music manager is created here if missing, so that music volume calls have a target even
    // before any track is loaded.
    if (!sBackgroundTrackMgr) sBackgroundTrackMgr = new BackgroundTrackMgr;

    QuietAudioLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    // Returns 5 when there is no device. Later failures return the ALC error, or 5 when that error
    // is zero, and each failure undoes what was already made.
    if (!device)
    {
        // The caller says once that the game runs silent; each attempt is not worth a line.
        delete state;
        return 5;
    }
    state->m_device = device;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context)
    {
        ALCenum err = alcGetError(device);
        SoundLog("%s: %x\n", "Error creating OpenAL context", err);
        alcCloseDevice(device);
        delete state;
        return err ? err : 5;
    }
    state->m_context = context;
    if (!alcMakeContextCurrent(context))
    {
        ALCenum err = alcGetError(device);
        SoundLog("%s: %x\n", "Error setting current OpenAL context", err);
        alcDestroyContext(context);
        alcCloseDevice(device);
        delete state;
        return err ? err : 5;
    }
    // Set only once the context is current, so a failed start leaves sOpenALObject null and the
    // next LoadEffect tries again.
    sOpenALObject = state;
    g_OpenAlSourcesPool.GenerateSources();
    return 0;
}

SoundEngineEffect* findEffect(uint32_t id)
{
    if (!sOpenALObject) return nullptr;
    auto it = sOpenALObject->m_effects.find(id);
    return it == sOpenALObject->m_effects.end() ? nullptr : it->second;
}
} // namespace

int SoundEngine_InitAudioSession(AudioSessionInterruptionListener listener, void* userData)
{
    // The first step that fails ends the setup, its status is returned, and the later steps are
    // not tried.
    if (OSStatus err = AudioSessionInitialize(listener, userData))
    {
        SoundLog("Error initializing audio session! %d\n", static_cast<int>(err));
        return err;
    }
    if (OSStatus err = AudioSessionSetCategoryAmbient())
    {
        SoundLog("Error setting audio session category! %d\n", static_cast<int>(err));
        return err;
    }
    if (OSStatus err = AudioSessionSetActive(true))
    {
        SoundLog("Error setting audio session active! %d\n", static_cast<int>(err));
        return err;
    }
    return 0;
}

int SoundEngine_Initialize(float mixerOutputRate)
{
    // Here session errors are only logged; the effect side is rebuilt either way, and any existing
    // one is torn down first.
    if (OSStatus err = AudioSessionSetCategoryAmbient())
        SoundLog("Error setting audio session category! %d\n", static_cast<int>(err));
    if (OSStatus err = AudioSessionSetActive(true))
        SoundLog("Error setting audio session active! %d\n", static_cast<int>(err));
    // The music queue plays on the old context: it goes first.
    SoundEngine_UnloadBackgroundMusicTrack();
    teardownEffectSide();
    return createEffectSide(mixerOutputRate);
}

int SoundEngine_Teardown()
{
    SoundEngine_UnloadBackgroundMusicTrack();
    teardownEffectSide();
    return 0;
}

int SoundEngine_SetListenerPosition(float x, float y, float z)
{
    if (!sOpenALObject) return 1;
    // Clears any stale error so that the value returned belongs to this call alone.
    alGetError();
    alListener3f(AL_POSITION, x, y, z);
    return alGetError();
}

int SoundEngine_SetMasterVolume(float volume)
{
    // The gain is stored before anything can fail, so later track loads and effect levels use it.
    // Music plays at track volume x master and each effect with a source at state gain x master. A
    // music error is returned at once. Otherwise the first effect error is returned, and every
    // other effect is still updated.
    gMasterVolumeGain = volume;
    if (sBackgroundTrackMgr && sBackgroundTrackMgr->m_queue)
        if (OSStatus err = sBackgroundTrackMgr->m_queue->setVolume(sBackgroundTrackMgr->m_fVolume * volume))
            return err;
    if (!sOpenALObject) return 1;
    int first = 0;
    for (auto& e : sOpenALObject->m_effects)
    {
        SoundEngineEffect* effect = e.second;
        if (!effect || !effect->HasSource()) continue;
        alGetError();
        alSourcef(effect->GetSource(), AL_GAIN, sOpenALObject->m_fGain * volume);
        int err = effect->CheckALErr();
        if (err && !first) first = err;
    }
    return first;
}

int SoundEngine_LoadEffect(const char* path, uint32_t* outId)
{
    if (!sOpenALObject)
        if (int err = createEffectSide(0)) return err;
    SoundEngineEffect* effect = new SoundEngineEffect(path);
    int err = effect->AttachFilesToSource();
    if (err)
    {
        delete effect;
        return err;
    }
    // Ids start at 1 and the counter skips 0 when it wraps, so 0 is never handed out. A load that
    // fails uses up no id.
    uint32_t id = NextEffectId++;
    if (NextEffectId == 0) NextEffectId = 1;
    sOpenALObject->m_effects[id] = effect;
    if (outId) *outId = id;
    return 0;
}

int SoundEngine_UnloadEffect(uint32_t id)
{
    if (!sOpenALObject) return 1;
    // Only marks the effect; UpdateSfx or teardown deletes it later. An unknown id still returns
    // 0.
    if (SoundEngineEffect* effect = findEffect(id))
        if (!effect->IsReleasing()) effect->PreRelease();
    return 0;
}

int SoundEngine_StartEffect(uint32_t id)
{
    if (!sOpenALObject) return 1;
    SoundEngineEffect* effect = findEffect(id);
    if (!effect || effect->IsReleasing()) return 2;
    return effect->Start();
}

int SoundEngine_StopEffect(uint32_t id)
{
    if (!sOpenALObject) return 1;
    SoundEngineEffect* effect = findEffect(id);
    if (!effect) return 2;
    if (!effect->HasSource()) return 0;
    alGetError();
    alSourceStop(effect->GetSource());
    return effect->CheckALErr();
}

int SoundEngine_GetEffectState(uint32_t id)
{
    // Needs no effect side, because findEffect then returns null and this reports 0. An effect
    // without a source reads as stopped, and the final alGetError clears any error left by the
    // query.
    SoundEngineEffect* effect = findEffect(id);
    if (!effect) return 0;
    if (!effect->HasSource()) return AL_STOPPED;
    ALint state = 0;
    alGetSourcei(effect->GetSource(), AL_SOURCE_STATE, &state);
    alGetError();
    return state;
}

int SoundEngine_SetEffectLevel(uint32_t id, float level)
{
    if (!sOpenALObject) return 1;
    SoundEngineEffect* effect = findEffect(id);
    if (!effect) return 2;
    if (!effect->HasSource()) return 0;
    alGetError();
    alSourcef(effect->GetSource(), AL_GAIN, level * gMasterVolumeGain);
    return effect->CheckALErr();
}

int SoundEngine_UpdateSfx(float ms)
{
    if (!sOpenALObject) return 1;
    auto& effects = sOpenALObject->m_effects;
    // Releasing effects are retried on every update until TryRelease succeeds, and erase returns
    // the next iterator. A buffer error returns at once, so later effects are not updated in that
    // call.
    for (auto it = effects.begin(); it != effects.end();)
    {
        SoundEngineEffect* effect = it->second;
        if (!effect)
        {
            SoundLog("can't get effect");
            ++it;
            continue;
        }
        if (effect->IsReleasing())
        {
            if (effect->TryRelease())
            {
                delete effect;
                it = effects.erase(it);
                continue;
            }
        }
        else if (int err = effect->updateBuffer(ms))
            return err;
        ++it;
    }
    return 0;
}

int SoundEngine_UpdateStream(float)
{
    return 0;
}

SoundEngineEffect* SoundEngine_GetEffect(uint32_t id)
{
    return findEffect(id);
}

// ---------------------------------------------------------------------------------------------- music

uint32_t SoundEngine_CalculateBytesForTime(const AudioStreamBasicDescription& format, uint32_t maxPacketSize,
                                           double seconds)
{
    // Sizes a buffer for the given length of audio within 16-64 KiB, unless a single packet is
    // larger. Example: 44100 Hz, 1 frame per packet, 4-byte packets and 0.5 s give 22050 x 4 =
    // 88200, which is cut to 65536.
    const uint32_t maxBufferSize = 0x10000;
    const uint32_t minBufferSize = 0x4000;
    uint32_t size;
    if (format.mFramesPerPacket)
    {
        double packets = format.mSampleRate / format.mFramesPerPacket * seconds;
        size = static_cast<uint32_t>(packets * maxPacketSize);
    }
    else
        size = maxBufferSize > maxPacketSize ? maxBufferSize : maxPacketSize;
    if (size > maxBufferSize && size > maxPacketSize)
        size = maxBufferSize;
    else if (size < minBufferSize)
        size = minBufferSize;
    return size;
}

void BackgroundTrackMgr::QueueStoppedProc(void*, AudioQueue*, uint32_t) {}

void BackgroundTrackMgr::QueueCallback(void* user, AudioQueue* queue, AudioQueueBuffer* buffer)
{
    BackgroundTrackMgr* mgr = static_cast<BackgroundTrackMgr*>(user);
    if (!mgr || mgr->m_files.empty()) return;
    BG_FileInfo& file = mgr->m_files[0];
    // Once a looping short track sits whole in its single buffer, that buffer is queued again
    // unchanged instead of being reread. A stop request skips this branch and falls through to a
    // read at m_nextPacket.
    if (file.m_bWholeFileQueued && mgr->m_bLoop && !mgr->m_bStopAtEnd)
    {
        if (OSStatus err = queue->enqueueBuffer(buffer)) SoundLog("Error enqueuing new buffer %d", err);
        return;
    }
    uint32_t packets = mgr->m_packetsPerBuffer;
    uint32_t bytes = 0;
    if (OSStatus err = file.m_file->readPackets(mgr->m_nextPacket, &packets, buffer->mAudioData, &bytes))
    {
        SoundLog("Error reading file data %d", err);
        return;
    }
    // No packets means the end of the file. Reading restarts at packet 0, and when stopping or not
    // looping the queue is stopped instead of refilled.
    if (packets == 0)
    {
        if (file.m_bWholeFile) file.m_bWholeFileQueued = true;
        mgr->m_nextPacket = 0;
        if (mgr->m_bStopAtEnd || !mgr->m_bLoop)
        {
            if (OSStatus err = queue->stop(false)) SoundLog("Error stopping queue %d", err);
            return;
        }
        packets = mgr->m_packetsPerBuffer;
        if (OSStatus err = file.m_file->readPackets(0, &packets, buffer->mAudioData, &bytes))
        {
            SoundLog("Error reading file data %d", err);
            return;
        }
        if (packets == 0) return;
    }
    buffer->mAudioDataByteSize = bytes;
    if (OSStatus err = queue->enqueueBuffer(buffer))
    {
        SoundLog("Error enqueuing new buffer %d", err);
        return;
    }
    if (file.m_bWholeFile) file.m_bWholeFileQueued = true;
    mgr->m_nextPacket += packets;
}

int SoundEngine_LoadBackgroundMusicTrack(const char* path)
{
    SoundEngine_UnloadBackgroundMusicTrack();
    BackgroundTrackMgr* mgr = new BackgroundTrackMgr;
    // The manager is installed before anything can fail, so after an error it stays in place with
    // no queue, and StartBackgroundMusic reports kAudioQueueInvalidRunState.
    sBackgroundTrackMgr = mgr;

    BG_FileInfo info;
    if (OSStatus err = AudioFile::open(path ? path : "", info.m_file))
    {
        SoundLog("Error opening file %d", err);
        SoundLog("Error getting file data info %s", path ? path : "");
        return err;
    }
    info.m_fileFormat = info.m_file->format();
    info.m_fileDataSize = info.m_file->dataByteCount();
    mgr->m_files.push_back(std::move(info));
    BG_FileInfo& file = mgr->m_files[0];

    const char* what = "Error creating queue";
    // Each step runs only if the previous one succeeded, and what names the failing step for the
    // log.
    OSStatus err =
        AudioQueue::newOutput(file.m_fileFormat, BackgroundTrackMgr::QueueCallback, mgr, mgr->m_queue);
    if (!err)
    {
        what = "Error adding isRunning property listener to queue";
        err = mgr->m_queue->addIsRunningListener(BackgroundTrackMgr::QueueStoppedProc, mgr);
    }
    if (!err)
    {
        what = "Error setting queue volume";
        err = mgr->m_queue->setVolume(mgr->m_fVolume * gMasterVolumeGain);
    }
    if (err)
    {
        SoundLog("%s: %d\n", what, err);
        SoundLog("Error setting up queue");
        mgr->m_queue.reset();
        return err;
    }

    uint32_t maxPacket = file.m_file->maximumPacketSize();
    uint64_t packetCount = file.m_file->packetCount();
    if (maxPacket == 0 || packetCount == 0)
    {
        SoundLog("%s: %d\n", "Error getting packet count for file", kAudioFileUnsupportedFile);
        SoundLog("Error setting up queue buffers");
        mgr->m_queue.reset();
        return kAudioFileUnsupportedFile;
    }
    // Each buffer holds about half a second; in the example above, 65536 bytes of 4-byte packets
    // gives 16384 packets per buffer.
    mgr->m_bufferSize = SoundEngine_CalculateBytesForTime(file.m_fileFormat, maxPacket, 0.5);
    mgr->m_packetsPerBuffer = mgr->m_bufferSize / maxPacket;
    int buffers = BackgroundTrackMgr::kNumberBuffers;
    // A file smaller than all the buffers together goes into one buffer sized to its whole data,
    // holding every packet.
    if (file.m_fileDataSize < static_cast<uint64_t>(BackgroundTrackMgr::kNumberBuffers) * mgr->m_bufferSize)
    {
        file.m_bWholeFile = true;
        mgr->m_packetsPerBuffer = static_cast<uint32_t>(packetCount);
        mgr->m_bufferSize = static_cast<uint32_t>(file.m_fileDataSize);
        buffers = 1;
    }
    for (int i = 0; i < buffers; ++i)
    {
        if (OSStatus e = mgr->m_queue->allocateBuffer(mgr->m_bufferSize, &mgr->m_buffers[i]))
        {
            SoundLog("%s: %d\n", "Error allocating buffer for queue", e);
            SoundLog("Error setting up queue buffers");
            mgr->m_queue.reset();
            return e;
        }
        // Each buffer is filled and queued by calling the callback directly, so the queue holds
        // data before it is started.
        BackgroundTrackMgr::QueueCallback(mgr, mgr->m_queue.get(), mgr->m_buffers[i]);
        if (file.m_bWholeFile) file.m_bWholeFileQueued = true;
    }
    return 0;
}

int SoundEngine_UnloadBackgroundMusicTrack()
{
    delete sBackgroundTrackMgr;
    sBackgroundTrackMgr = nullptr;
    return 0;
}

int SoundEngine_StartBackgroundMusic(bool loop)
{
    if (!sBackgroundTrackMgr) return 1;
    if (!sBackgroundTrackMgr->m_queue)
    {
        SoundLog("Error priming queue %d", kAudioQueueInvalidRunState);
        return kAudioQueueInvalidRunState;
    }
    if (OSStatus err = sBackgroundTrackMgr->m_queue->prime(1))
    {
        SoundLog("Error priming queue %d", err);
        return err;
    }
    sBackgroundTrackMgr->m_bLoop = loop;
    return sBackgroundTrackMgr->m_queue->start();
}

int SoundEngine_StopBackgroundMusic()
{
    if (!sBackgroundTrackMgr) return 1;
    // Only sets the flag; the callback stops the queue when it next reaches the end of the file.
    sBackgroundTrackMgr->m_bStopAtEnd = true;
    return 0;
}

int SoundEngine_SetBackgroundMusicVolume(float volume)
{
    if (!sBackgroundTrackMgr) return 1;
    // The volume is kept on this manager and applied as volume x master once a queue exists.
    sBackgroundTrackMgr->m_fVolume = volume;
    if (!sBackgroundTrackMgr->m_queue) return 0;
    return sBackgroundTrackMgr->m_queue->setVolume(volume * gMasterVolumeGain);
}
