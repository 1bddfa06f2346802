// The sound engine on openal-soft's null back-end (real mixing, no speaker).
#include "Common/GameMath.h"
#include "Sounds/SoundEngine.h"
#include "Sounds/SoundEngineEffect.h"
#include "Sounds/SourcesPool.h"
#include "TestSupport.h"
#include "WavFixtures.h"

#include <AL/al.h>
#include <AL/alc.h>
// The device pause functions are declared only with the extension prototypes.
#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <gtest/gtest.h>
#include <chrono>
#include <cstring>
#include <thread>

using namespace wav_fixtures;

namespace
{
class AudioSoundEngine : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(0, SoundEngine_Initialize(0)); }
    void TearDown() override { SoundEngine_Teardown(); }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = dir.file(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }
    uint32_t load(const std::string& path)
    {
        uint32_t id = 0;
        EXPECT_EQ(0, SoundEngine_LoadEffect(path.c_str(), &id)) << path;
        return id;
    }
    // Polls the music queue in real time for the given time.
    static void playFor(int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            platform::AudioQueue::pollAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    tessim_test::TempDir dir;
    tessim_test::RecordingLogger log;
};

// Holds openal-soft's mixer still while it lives: positions and states read meanwhile cannot move on, however
// long the machine keeps the test waiting.
class MixerHeld
{
public:
    MixerHeld() : Device(alcGetContextsDevice(alcGetCurrentContext()))
    {
        if (Device) alcDevicePauseSOFT(Device);
    }
    ~MixerHeld()
    {
        if (Device) alcDeviceResumeSOFT(Device);
    }
    bool held() const { return Device != nullptr; }

private:
    ALCdevice* Device;
};
} // namespace

TEST_F(AudioSoundEngine, PoolLendsThirtySourcesAndAFurtherEffectDoesNotLoad)
{
    EXPECT_EQ(30, g_OpenAlSourcesPool.GetCount());
    std::string path = write("short.wav", pcmWav(tone(0.05, 22050, 1, 880), 22050, 1));
    for (int i = 0; i < 30; ++i)
        load(path);
    EXPECT_EQ(0, g_OpenAlSourcesPool.GetFreeCount());
    uint32_t id = 12345;
    EXPECT_NE(0, SoundEngine_LoadEffect(path.c_str(), &id));
    EXPECT_EQ(12345u, id);
    EXPECT_TRUE(log.contains("not enough source ID !!"));
    EXPECT_EQ(30u, sOpenALObject->m_effects.size());
    // The refused effect gave nothing back twice: still none free, and teardown frees all.
    EXPECT_EQ(0, g_OpenAlSourcesPool.GetFreeCount());
}

TEST_F(AudioSoundEngine, LongPcmEffectLoadsItsChunksSpreadOverFrames)
{
    // 300,000 bytes of mono PCM: chunks of 102,400, 102,400 and 95,200 bytes.
    std::vector<int16_t> pcm = tone(150000.0 / 22050, 22050, 1, 440);
    ASSERT_EQ(150000u, pcm.size());
    uint32_t id = load(write("long.wav", pcmWav(pcm, 22050, 1)));
    SoundEngineEffect* e = SoundEngine_GetEffect(id);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(3, e->GetChunkCount());
    EXPECT_EQ(51200, e->GetChunkFrames());
    EXPECT_EQ(1u, e->GetBuffersLoaded());
    ALint queued = 0;
    alGetSourcei(e->GetSource(), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(1, queued);

    ASSERT_EQ(0, SoundEngine_StartEffect(id));
    int elapsed = 0, lastLoad = 0;
    std::vector<int> intervals;
    while (e->GetBuffersLoaded() < 3 && elapsed < 5000)
    {
        uint32_t before = e->GetBuffersLoaded();
        ASSERT_EQ(0, SoundEngine_UpdateSfx(100));
        elapsed += 100;
        if (e->GetBuffersLoaded() != before)
        {
            intervals.push_back(elapsed - lastLoad);
            lastLoad = elapsed;
        }
    }
    ASSERT_EQ(2u, intervals.size());
    for (int i : intervals)
    {
        EXPECT_GE(i, 400);
        EXPECT_LE(i, 700);
    }
    alGetSourcei(e->GetSource(), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(3, queued);
    ASSERT_EQ(300000, e->GetPcmSize());
    EXPECT_EQ(0, std::memcmp(e->GetPcm(), pcm.data(), 300000));
}

// The game's own random numbers (the computers' icons, the menus' mosaic) come from the game's generator;
// whether and when the effects load their chunks depends on the audio device and on the mixer's real-time
// playback, so the chunks' spread must not draw from that generator.
TEST_F(AudioSoundEngine, LoadingChunksLeavesTheGamesRandomSequenceAlone)
{
    const int kMax = 2147483647;
    Math::Seed(7);
    const int expected[2] = {Math::Rand(0, kMax, 0), Math::Rand(0, kMax, 0)};
    Math::Seed(7);
    uint32_t id = load(write("long.wav", pcmWav(tone(150000.0 / 22050, 22050, 1, 440), 22050, 1)));
    SoundEngineEffect* e = SoundEngine_GetEffect(id);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(expected[0], Math::Rand(0, kMax, 0));
    for (int frame = 0; frame < 100 && e->GetBuffersLoaded() < 3; ++frame)
        ASSERT_EQ(0, SoundEngine_UpdateSfx(40));
    EXPECT_EQ(3u, e->GetBuffersLoaded());
    EXPECT_EQ(expected[1], Math::Rand(0, kMax, 0));
}

TEST_F(AudioSoundEngine, LongAdpcmEffectDecodesItsLastBlocksToo)
{
    // 2,048-byte blocks hold 4,089 frames: a chunk takes 12 blocks (98,136 bytes), so 25 blocks need
    // three chunks, where counting 102,400-byte chunks would give two and drop the last block.
    std::vector<uint8_t> data = randomAdpcmData(1, 2048, 25, 11);
    uint32_t id = load(write("long_ima.wav", wavBytes(adpcmFormat(1, 2048), data, true)));
    SoundEngineEffect* e = SoundEngine_GetEffect(id);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(3, e->GetChunkCount());
    ASSERT_EQ(0, SoundEngine_StartEffect(id));
    for (int t = 0; t < 3000 && e->GetBuffersLoaded() < 3; t += 50)
        SoundEngine_UpdateSfx(50);
    ASSERT_EQ(3u, e->GetBuffersLoaded());
    std::vector<int16_t> expected = referenceAdpcm(data, 1, 2048);
    ASSERT_EQ(static_cast<int>(expected.size() * 2), e->GetPcmSize());
    EXPECT_EQ(0, std::memcmp(e->GetPcm(), expected.data(), expected.size() * 2));
}

TEST_F(AudioSoundEngine, PlayedOutEffectGivesBackItsSourceAfterAQuarterOfItsLength)
{
    uint32_t id = load(write("two_seconds.wav", pcmWav(tone(2.0, 8000, 1, 500), 8000, 1)));
    SoundEngineEffect* e = SoundEngine_GetEffect(id);
    // The quarter is counted in the frames' time, never the mixer's: the 2 s tone must not end by itself.
    MixerHeld mixer;
    ASSERT_TRUE(mixer.held());
    ASSERT_EQ(0, SoundEngine_StartEffect(id));
    EXPECT_EQ(AL_PLAYING, SoundEngine_GetEffectState(id));
    ASSERT_EQ(0, SoundEngine_StopEffect(id));
    SoundEngine_UpdateSfx(100);
    EXPECT_TRUE(e->HasSource()) << "stopped before a quarter of its 2 s had passed";
    SoundEngine_UpdateSfx(450);
    EXPECT_FALSE(e->HasSource());
    EXPECT_EQ(AL_STOPPED, SoundEngine_GetEffectState(id));
    EXPECT_EQ(30, g_OpenAlSourcesPool.GetFreeCount());
    // It keeps its sound and plays again on a borrowed source.
    ASSERT_EQ(0, SoundEngine_StartEffect(id));
    EXPECT_TRUE(e->HasSource());
    EXPECT_EQ(AL_PLAYING, SoundEngine_GetEffectState(id));
}

TEST_F(AudioSoundEngine, StartingAPlayingEffectRestartsItFromTheBeginning)
{
    // 6 s at 8,000 Hz: one buffer, and time to spare for a machine that keeps the test waiting.
    uint32_t id = load(write("tone.wav", pcmWav(tone(6.0, 8000, 1, 300), 8000, 1)));
    SoundEngineEffect* e = SoundEngine_GetEffect(id);
    ASSERT_EQ(1u, e->GetBuffersLoaded());
    ASSERT_EQ(0, SoundEngine_StartEffect(id));
    // Until the mixer has played a tenth of a second of it (30 s at most).
    ALint offset = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (offset <= 800 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        alGetSourcei(e->GetSource(), AL_SAMPLE_OFFSET, &offset);
    }
    // Held from here, the restarted effect is read before the mixer can take it anywhere.
    MixerHeld mixer;
    ASSERT_TRUE(mixer.held());
    alGetSourcei(e->GetSource(), AL_SAMPLE_OFFSET, &offset);
    ASSERT_GT(offset, 800);
    ASSERT_EQ(AL_PLAYING, SoundEngine_GetEffectState(id));
    ASSERT_EQ(0, SoundEngine_StartEffect(id));
    alGetSourcei(e->GetSource(), AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(0, offset);
    EXPECT_EQ(AL_PLAYING, SoundEngine_GetEffectState(id));
}

TEST_F(AudioSoundEngine, MarkedEffectIsFreedOnTheFourthAttemptAtTheEarliest)
{
    uint32_t id = load(write("a.wav", pcmWav(tone(0.1, 8000, 1, 500), 8000, 1)));
    ASSERT_EQ(0, SoundEngine_UnloadEffect(id));
    for (int i = 0; i < 3; ++i)
    {
        SoundEngine_UpdateSfx(16);
        EXPECT_NE(nullptr, SoundEngine_GetEffect(id)) << "attempt " << i + 1;
    }
    SoundEngine_UpdateSfx(16);
    EXPECT_EQ(nullptr, SoundEngine_GetEffect(id));
    EXPECT_EQ(30, g_OpenAlSourcesPool.GetFreeCount());
    EXPECT_EQ(2, SoundEngine_StartEffect(id));
    EXPECT_EQ(0, SoundEngine_GetEffectState(id));
    EXPECT_EQ(0, SoundEngine_UnloadEffect(id));
}

TEST_F(AudioSoundEngine, BadFilesAreRefusedWithAMessage)
{
    uint32_t id = 77;
    EXPECT_EQ(SoundEngineEffect::ERR_OPEN_FILE, SoundEngine_LoadEffect(dir.file("missing.wav").c_str(), &id));
    EXPECT_TRUE(log.contains("error open file"));
    Format f = adpcmFormat(1, 256);
    f.blockAlign = 0;
    std::string bad = write("zero_align.wav", wavBytes(f, std::vector<uint8_t>(1000, 1), false));
    EXPECT_EQ(SoundEngineEffect::ERR_BAD_FILE, SoundEngine_LoadEffect(bad.c_str(), &id));
    EXPECT_EQ(77u, id);
    EXPECT_TRUE(sOpenALObject->m_effects.empty());
    EXPECT_EQ(30, g_OpenAlSourcesPool.GetFreeCount());
}

TEST_F(AudioSoundEngine, LoadingAnEffectStartsTheEffectSideWhenItIsDown)
{
    SoundEngine_Teardown();
    ASSERT_EQ(nullptr, sOpenALObject);
    EXPECT_EQ(1, SoundEngine_StartEffect(1));
    EXPECT_EQ(1, SoundEngine_SetListenerPosition(0, 0, 1));
    uint32_t id = load(write("a.wav", pcmWav(tone(0.1, 8000, 1, 500), 8000, 1)));
    ASSERT_NE(nullptr, sOpenALObject);
    EXPECT_EQ(30, g_OpenAlSourcesPool.GetCount());
    EXPECT_EQ(0, SoundEngine_StartEffect(id));
}

TEST(SoundEngineMusic, BufferSizeIsHalfASecondBetween16And64KB)
{
    struct Case
    {
        double rate;
        uint32_t channels, bits, expected;
    } cases[] = {{22050, 2, 16, 44100}, {44100, 2, 16, 65536}, {22050, 1, 16, 22050},
                 {8000, 1, 16, 16384},  {11025, 1, 8, 16384},  {44100, 1, 16, 44100}};
    for (const Case& c : cases)
    {
        platform::AudioStreamBasicDescription f;
        f.mSampleRate = c.rate;
        f.mFormatID = platform::kAudioFormatLinearPCM;
        f.mFramesPerPacket = 1;
        f.mBytesPerPacket = f.mBytesPerFrame = c.channels * c.bits / 8;
        f.mChannelsPerFrame = c.channels;
        f.mBitsPerChannel = c.bits;
        EXPECT_EQ(c.expected, SoundEngine_CalculateBytesForTime(f, f.mBytesPerPacket, 0.5)) << c.rate;
    }
    // Variable packets: the larger of 64 KB and the largest packet.
    platform::AudioStreamBasicDescription v;
    v.mSampleRate = 44100;
    EXPECT_EQ(65536u, SoundEngine_CalculateBytesForTime(v, 1000, 0.5));
    EXPECT_EQ(70000u, SoundEngine_CalculateBytesForTime(v, 70000, 0.5));
}

TEST_F(AudioSoundEngine, StreamedTrackUsesThreeBuffersAndLoopsTheWholeFile)
{
    // 1.3 s at 44,100 Hz stereo: 229,320 bytes, more than three 65,536-byte buffers.
    std::string path = write("stream.wav", pcmWav(tone(1.3, 44100, 2, 220), 44100, 2));
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(path.c_str()));
    BackgroundTrackMgr* mgr = sBackgroundTrackMgr;
    ASSERT_NE(nullptr, mgr);
    EXPECT_EQ(65536u, mgr->m_bufferSize);
    EXPECT_EQ(16384u, mgr->m_packetsPerBuffer);
    EXPECT_FALSE(mgr->m_files[0].m_bWholeFile);
    EXPECT_EQ(3u, mgr->m_queue->queuedBuffers());
    EXPECT_EQ(3 * 16384, mgr->m_nextPacket);
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic(true));
    bool wrapped = false;
    int64_t last = mgr->m_nextPacket;
    for (int t = 0; t < 10000 && !wrapped; t += 10)
    {
        playFor(10);
        if (mgr->m_nextPacket < last) wrapped = true;
        last = mgr->m_nextPacket;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(mgr->m_queue->isRunning());
    EXPECT_EQ(3u, mgr->m_queue->queuedBuffers());
}

TEST_F(AudioSoundEngine, StreamedTrackWithoutLoopStopsAfterItsLastBuffer)
{
    std::string path = write("once.wav", pcmWav(tone(3.0, 44100, 2, 220), 44100, 2));
    ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(path.c_str()));
    ASSERT_EQ(0, SoundEngine_StartBackgroundMusic(false));
    // The first poll that fills played buffers again has read six of the track's nine buffers at most, and
    // the track cannot end before a later poll: the queue must still run, however late this poll came.
    const int64_t queued = sBackgroundTrackMgr->m_nextPacket;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (sBackgroundTrackMgr->m_nextPacket == queued && std::chrono::steady_clock::now() < deadline)
        playFor(10);
    ASSERT_GT(sBackgroundTrackMgr->m_nextPacket, queued);
    EXPECT_TRUE(sBackgroundTrackMgr->m_queue->isRunning()) << "still playing";
    for (int t = 0; t < 8000 && sBackgroundTrackMgr->m_queue->isRunning(); t += 20)
        playFor(20);
    EXPECT_FALSE(sBackgroundTrackMgr->m_queue->isRunning());
    EXPECT_EQ(0, sBackgroundTrackMgr->m_nextPacket);
    EXPECT_EQ(0u, sBackgroundTrackMgr->m_queue->queuedBuffers());
}

TEST_F(AudioSoundEngine, SmallTrackPlaysFromOneBufferHoldingTheWholeFile)
{
    std::vector<int16_t> pcm = tone(0.3, 22050, 1, 330);
    std::string path = write("small.wav", pcmWav(pcm, 22050, 1));
    for (bool loop : {true, false})
    {
        ASSERT_EQ(0, SoundEngine_LoadBackgroundMusicTrack(path.c_str()));
        BackgroundTrackMgr* mgr = sBackgroundTrackMgr;
        EXPECT_TRUE(mgr->m_files[0].m_bWholeFile);
        EXPECT_TRUE(mgr->m_files[0].m_bWholeFileQueued);
        EXPECT_EQ(pcm.size() * 2, mgr->m_bufferSize);
        EXPECT_EQ(nullptr, mgr->m_buffers[1]);
        ASSERT_EQ(0, SoundEngine_StartBackgroundMusic(loop));
        // Played once, the track ends after 0.3 s; looping, it still plays after three times that.
        playFor(1000);
        for (int t = 0; !loop && t < 5000 && mgr->m_queue->isRunning(); t += 20)
            playFor(20);
        EXPECT_EQ(loop, mgr->m_queue->isRunning()) << "loop " << loop;
        // Looping repeats the buffer without reading the file again.
        if (loop)
        {
            EXPECT_EQ(static_cast<int64_t>(pcm.size()), mgr->m_nextPacket);
        }
        SoundEngine_StopBackgroundMusic();
        SoundEngine_UnloadBackgroundMusicTrack();
    }
}

TEST_F(AudioSoundEngine, TrackThatCannotLoadLeavesAnEmptyManagerThatFailsToStart)
{
    EXPECT_NE(0, SoundEngine_LoadBackgroundMusicTrack(dir.file("none.wav").c_str()));
    ASSERT_NE(nullptr, sBackgroundTrackMgr);
    EXPECT_EQ(nullptr, sBackgroundTrackMgr->m_queue);
    EXPECT_NE(0, SoundEngine_StartBackgroundMusic(true));
    EXPECT_TRUE(log.contains("Error priming queue"));
    // An IMA ADPCM track is no linear PCM for the queue.
    std::string ima = write("ima.wav", wavBytes(adpcmFormat(1, 256), randomAdpcmData(1, 256, 40, 3), false));
    EXPECT_NE(0, SoundEngine_LoadBackgroundMusicTrack(ima.c_str()));
    SoundEngine_UnloadBackgroundMusicTrack();
    EXPECT_EQ(1, SoundEngine_StopBackgroundMusic());
}

TEST_F(AudioSoundEngine, MasterVolumeScalesTheStreamAndEveryEffect)
{
    uint32_t id = load(write("a.wav", pcmWav(tone(1.0, 8000, 1, 500), 8000, 1)));
    ASSERT_EQ(0, SoundEngine_StartEffect(id));
    ASSERT_EQ(0, SoundEngine_SetEffectLevel(id, 0.5f));
    float gain = 0;
    alGetSourcef(SoundEngine_GetEffect(id)->GetSource(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(0.5f, gain);
    ASSERT_EQ(0, SoundEngine_SetMasterVolume(0.25f));
    alGetSourcef(SoundEngine_GetEffect(id)->GetSource(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(0.25f, gain);
    ASSERT_EQ(0, SoundEngine_SetEffectLevel(id, 0.5f));
    alGetSourcef(SoundEngine_GetEffect(id)->GetSource(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(0.125f, gain);
    SoundEngine_SetMasterVolume(1.0f);
}
