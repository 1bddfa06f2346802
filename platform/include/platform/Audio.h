#pragma once
// The phone's audio services as the sound engine sees them: an audio session, a reader of audio files by
// packets, and an output queue that plays buffers the caller fills from a callback. The queue plays
// through an OpenAL source of the current OpenAL context; its buffer callbacks run on the main thread
// when AudioQueue::pollAll is called (the platform does so once a frame, between frames).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
using OSStatus = int32_t;

enum : OSStatus
{
    kAudioNoErr = 0,
    kAudioFileNotFound = -43,
    kAudioParamErr = -50,
    kAudioFileUnsupportedFile = 0x7479703f,       // 'typ?'
    kAudioFileUnsupportedDataFormat = 0x666d743f, // 'fmt?'
    kAudioFileEndOfFile = -39,
    kAudioQueueInvalidBuffer = -66687,
    kAudioQueueBufferEmpty = -66686,
    kAudioQueueDisposed = -66684,
    kAudioQueueInvalidRunState = -66683,
    kAudioQueueCannotStart = -66681,
    kAudioQueueEnqueueDuringStop = -66632,
    kAudioQueueNoDevice = -66680,
};

const uint32_t kAudioFormatLinearPCM = 0x6c70636d; // 'lpcm'
const uint32_t kAudioFormatFlagIsSignedInteger = 1u << 2;
const uint32_t kAudioFormatFlagIsPacked = 1u << 3;

// 40 bytes on the phone; here only its fields matter.
struct AudioStreamBasicDescription
{
    double mSampleRate = 0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
    uint32_t mReserved = 0;
};

struct AudioStreamPacketDescription
{
    int64_t mStartOffset = 0;
    uint32_t mVariableFramesInPacket = 0;
    uint32_t mDataByteSize = 0;
};

// Audio session: ambient sound mixes with the device's other audio. Nothing here can interrupt the game.
using AudioSessionInterruptionListener = void (*)(void* userData, uint32_t interruptionState);
OSStatus AudioSessionInitialize(AudioSessionInterruptionListener listener, void* userData);
OSStatus AudioSessionSetCategoryAmbient();
OSStatus AudioSessionSetActive(bool active);

// A WAV file of linear PCM (8 or 16 bits, 1 or 2 channels), read by packets (one frame each).
class AudioFile
{
public:
    // kAudioFileNotFound when it cannot be opened; the unsupported codes when it is no such WAV.
    static OSStatus open(const std::string& path, std::unique_ptr<AudioFile>& out);
    ~AudioFile();

    const AudioStreamBasicDescription& format() const { return Format; }
    uint64_t dataByteCount() const { return DataBytes; }
    uint64_t packetCount() const { return DataBytes / Format.mBytesPerPacket; }
    uint32_t maximumPacketSize() const { return Format.mBytesPerPacket; }
    // WAV linear PCM carries no codec set-up data.
    bool hasMagicCookie() const { return false; }
    // Reads up to *ioPackets packets from `start` into out; *ioPackets and *outBytes tell what was read
    // (0 packets at the end of the data).
    OSStatus readPackets(int64_t start, uint32_t* ioPackets, void* out, uint32_t* outBytes);

private:
    AudioFile() = default;
    void* File = nullptr;
    AudioStreamBasicDescription Format;
    uint64_t DataOffset = 0;
    uint64_t DataBytes = 0;
};

struct AudioQueueBuffer
{
    uint32_t mAudioDataBytesCapacity = 0;
    void* mAudioData = nullptr;
    uint32_t mAudioDataByteSize = 0;
    // The OpenAL buffer that carries this buffer's sound while it is queued.
    uint32_t alBuffer = 0;
};

class AudioQueue
{
public:
    using OutputCallback = void (*)(void* userData, AudioQueue* queue, AudioQueueBuffer* buffer);
    using PropertyListener = void (*)(void* userData, AudioQueue* queue, uint32_t property);
    enum : uint32_t
    {
        kAudioQueueProperty_IsRunning = 0x6171726e // 'aqrn'
    };

    // Needs a current OpenAL context; linear PCM of 8 or 16 bits in 1 or 2 channels.
    static OSStatus newOutput(const AudioStreamBasicDescription& format, OutputCallback callback,
                              void* userData, std::unique_ptr<AudioQueue>& out);
    // Disposing stops at once and frees the buffers.
    ~AudioQueue();

    OSStatus allocateBuffer(uint32_t capacity, AudioQueueBuffer** out);
    // Queues the buffer's first mAudioDataByteSize bytes behind those already queued.
    OSStatus enqueueBuffer(AudioQueueBuffer* buffer);
    // Readies the queued buffers for playing; `frames` (how many to prepare) is accepted and ignored.
    OSStatus prime(uint32_t frames);
    // Starts playing, or goes on from where pause() held the queue.
    OSStatus start();
    // Holds the sound where it is, buffers and all; the queue keeps running and start() resumes it.
    OSStatus pause();
    // Immediate (and always while paused): silence now, every buffer back to the caller's hands. Otherwise
    // the buffers queued already play out first; finished buffers are no longer handed to the callback.
    OSStatus stop(bool immediate);
    OSStatus setVolume(float volume);
    OSStatus addIsRunningListener(PropertyListener listener, void* userData);
    bool isRunning() const { return Running; }
    size_t queuedBuffers() const { return Queued.size(); }
    // The bytes of the queued buffers, the one playing included.
    uint64_t queuedBytes() const;

    // Hands every buffer that finished playing back to its queue's callback, keeps the sources playing
    // across underruns and finishes pending stops. Main thread only.
    static void pollAll();

private:
    AudioQueue() = default;
    void poll();
    void setRunning(bool running);

    AudioStreamBasicDescription Format;
    int AlFormat = 0;
    uint32_t Source = 0;
    OutputCallback Callback = nullptr;
    void* UserData = nullptr;
    PropertyListener Listener = nullptr;
    void* ListenerData = nullptr;
    std::vector<std::unique_ptr<AudioQueueBuffer>> Buffers;
    std::vector<AudioQueueBuffer*> Queued;
    bool Running = false;
    bool Stopping = false;
    bool Paused = false;
};
} // namespace platform
