// The phone's audio session, audio files and output queue over stdio and OpenAL.
#include "platform/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform
{
namespace
{
// Every queue made by newOutput and not yet destroyed. pollAll walks it, and poll checks it after
// a callback to learn whether that callback destroyed the queue.
std::vector<AudioQueue*>& liveQueues()
{
    static std::vector<AudioQueue*> queues;
    return queues;
}

// Reads four bytes as a little-endian value. It is false on a short read, so a truncated header
// ends parsing.
bool read32(FILE* f, uint32_t& v)
{
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// read32 reads the chunk id little-endian, and the text's first four characters are read the same
// way, so the tag matches as its characters appear in the file.
bool sameId(uint32_t id, const char* text)
{
    return id == le32(reinterpret_cast<const uint8_t*>(text));
}
} // namespace

// There is no session to configure: these calls accept their arguments and report success.
OSStatus AudioSessionInitialize(AudioSessionInterruptionListener, void*)
{
    return kAudioNoErr;
}

OSStatus AudioSessionSetCategoryAmbient()
{
    return kAudioNoErr;
}

OSStatus AudioSessionSetActive(bool)
{
    return kAudioNoErr;
}

OSStatus AudioFile::open(const std::string& path, std::unique_ptr<AudioFile>& out)
{
    // out is emptied first, so every failure leaves it empty. The FILE belongs to the AudioFile,
    // whose destructor closes it on each early return.
    out.reset();
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return kAudioFileNotFound;
    std::unique_ptr<AudioFile> file(new AudioFile);
    file->File = f;

    uint32_t riff, size, wave;
    if (!read32(f, riff) || !read32(f, size) || !read32(f, wave) || !sameId(riff, "RIFF") ||
        !sameId(wave, "WAVE"))
        return kAudioFileUnsupportedFile;
    bool haveFormat = false;
    for (;;)
    {
        uint32_t id, chunk;
        if (!read32(f, id) || !read32(f, chunk)) return kAudioFileUnsupportedFile;
        // body is the offset just past the chunk's 8-byte header. The skip to the next chunk and
        // the data offset both count from here, so any bytes of a longer fmt chunk past its first
        // 16 are skipped.
        long body = std::ftell(f);
        if (sameId(id, "fmt "))
        {
            uint8_t fmt[16];
            if (chunk < 16 || std::fread(fmt, 1, 16, f) != 16) return kAudioFileUnsupportedFile;
            uint16_t tag = le16(fmt), channels = le16(fmt + 2), align = le16(fmt + 12), bits = le16(fmt + 14);
            uint32_t rate = le32(fmt + 4);
            // Only uncompressed PCM is taken: mono or stereo, 8 or 16 bits, with the block align
            // equal to one frame (16-bit stereo must give 2 * 16 / 8 = 4).
            if (tag != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate == 0 ||
                align != channels * bits / 8)
                return kAudioFileUnsupportedDataFormat;
            AudioStreamBasicDescription& d = file->Format;
            d.mSampleRate = rate;
            d.mFormatID = kAudioFormatLinearPCM;
            // 8-bit WAVE samples are unsigned, so only 16-bit samples get the signed flag.
            d.mFormatFlags = (bits == 16 ? kAudioFormatFlagIsSignedInteger : 0) | kAudioFormatFlagIsPacked;
            d.mBytesPerPacket = align;
            d.mFramesPerPacket = 1;
            d.mBytesPerFrame = align;
            d.mChannelsPerFrame = channels;
            d.mBitsPerChannel = bits;
            haveFormat = true;
        }
        else if (sameId(id, "data"))
        {
            // A data chunk that comes before any fmt chunk has no format to read it with.
            if (!haveFormat) return kAudioFileUnsupportedFile;
            std::fseek(f, 0, SEEK_END);
            long end = std::ftell(f);
            // The declared length is clamped to the bytes actually left in the file and cut to
            // whole packets. A chunk claiming 1000 bytes, with 998 left and 4-byte packets, keeps
            // 996.
            uint64_t there = end > body ? static_cast<uint64_t>(end - body) : 0;
            file->DataOffset = static_cast<uint64_t>(body);
            file->DataBytes = std::min<uint64_t>(chunk, there);
            file->DataBytes -= file->DataBytes % file->Format.mBytesPerPacket;
            out = std::move(file);
            return kAudioNoErr;
        }
        // Chunks are padded to an even size.
        if (std::fseek(f, body + static_cast<long>(chunk) + (chunk & 1), SEEK_SET) != 0)
            return kAudioFileUnsupportedFile;
    }
}

AudioFile::~AudioFile()
{
    if (File) std::fclose(static_cast<FILE*>(File));
}

// *ioPackets is in-out: it is zeroed before the checks, so each return reports what was read. A
// start at or past the end gives zero packets and no error, which marks the end. For example, 10
// packets, start 8 and want 5 give n = 2.
OSStatus AudioFile::readPackets(int64_t start, uint32_t* ioPackets, void* out, uint32_t* outBytes)
{
    uint64_t packets = packetCount();
    uint32_t want = *ioPackets;
    *ioPackets = 0;
    *outBytes = 0;
    if (start < 0) return kAudioParamErr;
    if (static_cast<uint64_t>(start) >= packets) return kAudioNoErr;
    uint64_t n = std::min<uint64_t>(want, packets - static_cast<uint64_t>(start));
    FILE* f = static_cast<FILE*>(File);
    if (std::fseek(f, static_cast<long>(DataOffset + static_cast<uint64_t>(start) * Format.mBytesPerPacket),
                   SEEK_SET) != 0)
        return kAudioFileEndOfFile;
    // A short read counts only the whole packets it got, and *outBytes matches that count.
    size_t bytes = std::fread(out, 1, static_cast<size_t>(n * Format.mBytesPerPacket), f);
    *ioPackets = static_cast<uint32_t>(bytes / Format.mBytesPerPacket);
    *outBytes = *ioPackets * Format.mBytesPerPacket;
    return kAudioNoErr;
}

OSStatus AudioQueue::newOutput(const AudioStreamBasicDescription& format, OutputCallback callback,
                               void* userData, std::unique_ptr<AudioQueue>& out)
{
    out.reset();
    // The format must map onto one of OpenAL's four mono or stereo, 8- or 16-bit formats, and a
    // current OpenAL context must exist.
    if (format.mFormatID != kAudioFormatLinearPCM || format.mSampleRate <= 0)
        return kAudioFileUnsupportedDataFormat;
    int alFormat = 0;
    if (format.mChannelsPerFrame == 1 && format.mBitsPerChannel == 8) alFormat = AL_FORMAT_MONO8;
    if (format.mChannelsPerFrame == 1 && format.mBitsPerChannel == 16) alFormat = AL_FORMAT_MONO16;
    if (format.mChannelsPerFrame == 2 && format.mBitsPerChannel == 8) alFormat = AL_FORMAT_STEREO8;
    if (format.mChannelsPerFrame == 2 && format.mBitsPerChannel == 16) alFormat = AL_FORMAT_STEREO16;
    if (!alFormat) return kAudioFileUnsupportedDataFormat;
    if (!alcGetCurrentContext()) return kAudioQueueNoDevice;

    std::unique_ptr<AudioQueue> queue(new AudioQueue);
    queue->Format = format;
    queue->AlFormat = alFormat;
    queue->Callback = callback;
    queue->UserData = userData;
    // Clearing any earlier OpenAL error lets the check below see only alGenSources. An OpenAL
    // error code is returned as the status.
    alGetError();
    alGenSources(1, &queue->Source);
    if (ALenum err = alGetError()) return err;
    // The music plays as it is, unplaced, whatever the listener does.
    alSourcei(queue->Source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(queue->Source, AL_POSITION, 0, 0, 0);
    // Registering here lets pollAll drive the queue without the caller polling it.
    liveQueues().push_back(queue.get());
    out = std::move(queue);
    return kAudioNoErr;
}

AudioQueue::~AudioQueue()
{
    auto& live = liveQueues();
    // The queue leaves the registry first, so a poll whose callback destroyed it stops touching
    // it.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    alSourceStop(Source);
    // Every queued buffer is detached before the source and buffers are deleted, since OpenAL
    // refuses to delete a buffer still queued. The last alGetError drops any error so later checks
    // start clean.
    alSourcei(Source, AL_BUFFER, 0);
    alDeleteSources(1, &Source);
    for (auto& b : Buffers)
    {
        alDeleteBuffers(1, &b->alBuffer);
        delete[] static_cast<uint8_t*>(b->mAudioData);
    }
    alGetError();
}

// The queue owns each buffer it allocates: the pointer handed out stays valid until the queue is
// destroyed. A capacity of zero is refused.
OSStatus AudioQueue::allocateBuffer(uint32_t capacity, AudioQueueBuffer** out)
{
    *out = nullptr;
    if (capacity == 0) return kAudioParamErr;
    std::unique_ptr<AudioQueueBuffer> b(new AudioQueueBuffer);
    alGetError();
    alGenBuffers(1, &b->alBuffer);
    if (ALenum err = alGetError()) return err;
    b->mAudioData = new uint8_t[capacity];
    b->mAudioDataBytesCapacity = capacity;
    *out = b.get();
    Buffers.push_back(std::move(b));
    return kAudioNoErr;
}

OSStatus AudioQueue::enqueueBuffer(AudioQueueBuffer* buffer)
{
    bool ours = false;
    for (auto& b : Buffers)
        ours = ours || b.get() == buffer;
    // A buffer is refused unless it belongs to this queue and is not already waiting to play.
    if (!ours || std::find(Queued.begin(), Queued.end(), buffer) != Queued.end())
        return kAudioQueueInvalidBuffer;
    if (Stopping) return kAudioQueueEnqueueDuringStop;
    uint32_t bytes = buffer->mAudioDataByteSize;
    // Trimmed to whole frames: 10 bytes of 16-bit stereo (4-byte frames) play as 8. Zero bytes, or
    // more than the capacity, is refused.
    bytes -= bytes % Format.mBytesPerFrame;
    if (bytes == 0 || bytes > buffer->mAudioDataBytesCapacity) return kAudioQueueBufferEmpty;
    alGetError();
    alBufferData(buffer->alBuffer, AlFormat, buffer->mAudioData, static_cast<ALsizei>(bytes),
                 static_cast<ALsizei>(Format.mSampleRate));
    alSourceQueueBuffers(Source, 1, &buffer->alBuffer);
    if (ALenum err = alGetError()) return err;
    // Queued keeps the source's order, oldest first. poll pairs each processed OpenAL buffer with
    // Queued.front().
    Queued.push_back(buffer);
    return kAudioNoErr;
}

OSStatus AudioQueue::prime(uint32_t)
{
    // Enqueued buffers are in OpenAL already: nothing more to prepare.
    return kAudioNoErr;
}

// Clears a pending stop and a pause. With nothing queued the source stays idle; poll starts it
// once buffers arrive, because a running queue whose source is not playing gets restarted there.
OSStatus AudioQueue::start()
{
    Stopping = false;
    Paused = false;
    alGetError();
    if (!Queued.empty()) alSourcePlay(Source);
    if (ALenum err = alGetError()) return err;
    setRunning(true);
    return kAudioNoErr;
}

OSStatus AudioQueue::pause()
{
    // Nothing happens when the queue is not running or is already paused. poll leaves a paused
    // queue alone until start.
    if (!Running || Paused) return kAudioNoErr;
    alGetError();
    alSourcePause(Source);
    Paused = true;
    return alGetError();
}

uint64_t AudioQueue::queuedBytes() const
{
    // Sums the byte sizes as the caller set them, before enqueueBuffer trims them to whole frames.
    uint64_t total = 0;
    for (const AudioQueueBuffer* b : Queued)
        total += b->mAudioDataByteSize;
    return total;
}

OSStatus AudioQueue::stop(bool immediate)
{
    if (!Running) return kAudioNoErr;
    // A paused queue would never play its buffers out.
    if (Paused) immediate = true;
    Paused = false;
    // A stop that is not immediate only marks Stopping. enqueueBuffer then refuses buffers, poll
    // skips callbacks, and the stop completes once the last buffer has played.
    if (!immediate)
    {
        Stopping = true;
        return kAudioNoErr;
    }
    alGetError();
    alSourceStop(Source);
    // Detaching the source's buffer unqueues everything at once, so Queued is emptied with it.
    alSourcei(Source, AL_BUFFER, 0);
    Queued.clear();
    Stopping = false;
    setRunning(false);
    return alGetError();
}

OSStatus AudioQueue::setVolume(float volume)
{
    alGetError();
    // A negative volume becomes silence; no upper bound is applied here.
    alSourcef(Source, AL_GAIN, volume < 0 ? 0 : volume);
    return alGetError();
}

OSStatus AudioQueue::addIsRunningListener(PropertyListener listener, void* userData)
{
    // A queue keeps one listener: a later call replaces the earlier one.
    Listener = listener;
    ListenerData = userData;
    return kAudioNoErr;
}

void AudioQueue::setRunning(bool running)
{
    // The listener hears only real changes, so a repeated start or stop does not call it twice.
    if (Running == running) return;
    Running = running;
    if (Listener) Listener(ListenerData, this, kAudioQueueProperty_IsRunning);
}

void AudioQueue::poll()
{
    // Paused, the source holds still: it must not be restarted as an underrun would be.
    if (!Running || Paused) return;
    ALint processed = 0;
    alGetSourcei(Source, AL_BUFFERS_PROCESSED, &processed);
    // Each processed buffer leaves Queued before its callback runs, so the callback can enqueue it
    // again without being refused as already waiting.
    for (ALint i = 0; i < processed && !Queued.empty(); ++i)
    {
        ALuint name = 0;
        alSourceUnqueueBuffers(Source, 1, &name);
        AudioQueueBuffer* done = Queued.front();
        Queued.erase(Queued.begin());
        if (!Stopping && Callback)
        {
            Callback(UserData, this, done);
            auto& live = liveQueues();
            // The callback may have destroyed this queue; return before touching any member.
            if (std::find(live.begin(), live.end(), this) == live.end()) return;
        }
        // The callback may have stopped the queue immediately, which emptied Queued.
        if (!Running) return;
    }
    if (Queued.empty())
    {
        // A pending stop completes once every buffer has played. Without one, the running queue
        // just waits for more buffers.
        if (Stopping)
        {
            Stopping = false;
            alSourceStop(Source);
            setRunning(false);
        }
        return;
    }
    // An underrun stops an OpenAL source; the queue plays on as soon as it has sound again.
    ALint state = 0;
    alGetSourcei(Source, AL_SOURCE_STATE, &state);
    // Restarts after an underrun. A paused queue never reaches here, so it is not restarted.
    if (state != AL_PLAYING) alSourcePlay(Source);
    alGetError();
}

void AudioQueue::pollAll()
{
    // A callback may dispose a queue: walk a copy and skip the queues gone meanwhile.
    std::vector<AudioQueue*> queues = liveQueues();
    for (AudioQueue* q : queues)
    {
        auto& live = liveQueues();
        if (std::find(live.begin(), live.end(), q) != live.end()) q->poll();
    }
}
} // namespace platform
