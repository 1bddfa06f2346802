// The sound manager over the real engine on openal-soft's null back-end, with the bundle's file layout
// made in a scratch folder (the manager opens "sound/..." paths from the working directory).
#include "Sounds/SoundEngine.h"
#include "Sounds/SoundEngineEffect.h"
#include "Sounds/SoundTables.h"
#include "Sounds/TessimSoundManager.h"
#include "TestSupport.h"
#include "WavFixtures.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace wav_fixtures;

namespace
{
// Effect id i sounds at 300 + 50 i Hz for 0.4 s; music id m lasts (m + 1) x 1,000 frames, each small
// enough to play from one buffer, so the buffer size of a loaded track tells which track it is.
void writeSoundFolder(const std::string& root)
{
    // Both folders sit under root/sound because the manager opens its files by relative
    // "sound/..." paths from the working directory that SetUp switches to.
    std::string sfx = root + "/sound/SFX", music = root + "/sound/Music/WAV";
    // mkdir -p makes the nested folders in one call; a failed ASSERT here returns only from this
    // helper, so SetUp still goes on to chdir.
    ASSERT_EQ(0, std::system(("mkdir -p " + sfx + " " + music).c_str()));
    for (int i = 0; i < SFX_NUM; ++i)
        ASSERT_TRUE(
            writeFile(root + "/sound" + SFX_NAMES[i], pcmWav(tone(0.4, 22050, 1, 300 + 50 * i), 22050, 1)));
    // Music id m is written under MUSIC_NAMES[m + 17]: the entries from index 17 on are the WAV
    // paths that GetMusicPath hands out, while index 0 is an MPC8 path.
    for (int m = 0; m < MUSIC_NUM; ++m)
        ASSERT_TRUE(
            writeFile(root + "/sound" + MUSIC_NAMES[m + 17],
                      pcmWav(tone(((m + 1) * 1000 + 0.5) / 20000, 20000, 1, 200 + 20 * m), 20000, 1)));
}

uint32_t trackBytes(int music)
{
    // 16-bit mono makes two bytes per frame, so music id 2 is 3 x 1,000 x 2 = 6,000 bytes;
    // trackPlaying compares this with the loaded buffer size to tell which track is loaded.
    return static_cast<uint32_t>((music + 1) * 1000 * 2);
}

// Stands in for the device's media player: the manager's watcher reads the playing flag through
// UpdatePlayState (1 or 0) and IsPlaying, and each test flips that flag by hand.
struct FakePlayer : IMediaPlayState
{
    bool playing = false;
    int UpdatePlayState() override { return playing ? 1 : 0; }
    bool IsPlaying() const override { return playing; }
};

// MusicSource hands back a reference, so the value the manager decides lands in source, where the
// tests read 0 while still undecided, 1 when the game's track plays and 2 when the device's player
// has taken over.
struct FakeHost : ISoundManagerHost
{
    int source = 0;
    bool needed = true;
    FakePlayer player;
    int& MusicSource() override { return source; }
    IMediaPlayState* MediaPlayer() override { return &player; }
    IMusicBoxControl* MusicBox() override { return nullptr; }
    bool IsMusicBoxNeeded() override { return needed; }
};

class AudioSoundManager : public testing::Test
{
protected:
    // The working directory is saved before the fixture folder is made and entered, so that
    // TearDown can go back to it.
    void SetUp() override
    {
        char cwd[PATH_MAX];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
        previous = cwd;
        writeSoundFolder(dir.path());
        ASSERT_EQ(0, chdir(dir.path().c_str()));
    }
    void TearDown() override
    {
        // The manager is destroyed before the engine it plays through is torn down, and maxSfxSize
        // goes back to 2000000 because tests lower that global budget.
        manager.reset();
        SoundEngine_Teardown();
        maxSfxSize = 2000000;
        ASSERT_EQ(0, chdir(previous.c_str()));
    }
    CTessimSoundManager& start(ISoundManagerHost* host = nullptr)
    {
        // reset destroys any manager left by an earlier start before the new one is made, which
        // lets a test start again in a loop.
        manager.reset(new CTessimSoundManager(host));
        manager->SoundInit();
        EXPECT_TRUE(manager->IsSoundInit());
        return *manager;
    }
    static bool trackPlaying(int music)
    {
        // Every link from the global track manager down to its queue is checked before use, and
        // the buffer size then tells which fixture track is loaded.
        return sBackgroundTrackMgr && sBackgroundTrackMgr->m_queue &&
               sBackgroundTrackMgr->m_queue->isRunning() &&
               sBackgroundTrackMgr->m_bufferSize == trackBytes(music);
    }
    static bool noTrack() { return !sBackgroundTrackMgr || !sBackgroundTrackMgr->m_queue; }

    tessim_test::TempDir dir;
    tessim_test::RecordingLogger log;
    std::string previous;
    std::unique_ptr<CTessimSoundManager> manager;
};
} // namespace

TEST(SoundTables, PathsKeepTheDoubleSlash)
{
    EXPECT_EQ("sound//SFX/sfx_IGM_open.wav", GetSfxPath(13));
    EXPECT_EQ("sound//Music/WAV/m_start_BIVO.wav", GetMusicPath(13));
    EXPECT_EQ("/Music/MPC8/m_career_lose.mpc", std::string(MUSIC_NAMES[0]));
    EXPECT_EQ("", GetSfxPath(35));
    EXPECT_EQ("", GetMusicPath(17));
    int total = 0, largest = 0;
    // FileSize holds the sizes the manager charges against its budget, not the sizes of the short
    // fixture files, as the budget tests rely on.
    for (int size : FileSize)
    {
        total += size;
        largest = std::max(largest, size);
    }
    EXPECT_EQ(5970240, total);
    EXPECT_EQ(706980, largest);
}

TEST_F(AudioSoundManager, BudgetReleasesTheLeastRecentlyPlayedEffect)
{
    // The same plays run twice; manager.reset at the end of each pass leaves the loaded list and
    // SfxRamSize empty for the next pass.
    for (bool replayFirst : {false, true})
    {
        SCOPED_TRACE(replayFirst ? "effect 0 played again" : "none played since");
        CTessimSoundManager& m = start();
        for (int id : {0, 6, 11, 1})
            m.PlaySoundEffect(id, 1.0f, false);
        // The four effects fit the default budget of 2000000; the fifth one, effect 4, does not,
        // so the oldest entry in the loaded list has to go.
        EXPECT_EQ(1890480, SfxRamSize);
        // Playing effect 0 again moves it to the back of the loaded list, which leaves effect 6 as
        // the least recently played.
        if (replayFirst) m.PlaySoundEffect(0, 1.0f, false);
        m.PlaySoundEffect(4, 1.0f, false);
        int gone = replayFirst ? 6 : 0;
        EXPECT_EQ(-1, m.GetEngineEffectId(gone));
        EXPECT_EQ(replayFirst ? 1801088 : 1539692, SfxRamSize);
        std::list<int> expected = replayFirst ? std::list<int>{11, 1, 0, 4} : std::list<int>{6, 11, 1, 4};
        EXPECT_EQ(expected, m.GetLoadedSfx());
        EXPECT_TRUE(m.IsPlaying(4));
        manager.reset();
    }
}

TEST_F(AudioSoundManager, EffectThatExactlyFillsTheBudgetLoadsWithoutRelease)
{
    // The budget is set to exactly two table sizes, so the second effect reaches the limit without
    // going over it, and nothing is released.
    maxSfxSize = FileSize[0] + FileSize[5];
    CTessimSoundManager& m = start();
    m.PlaySoundEffect(0, 1.0f, false);
    m.PlaySoundEffect(5, 1.0f, false);
    EXPECT_EQ((std::list<int>{0, 5}), m.GetLoadedSfx());
    EXPECT_EQ(maxSfxSize, SfxRamSize);
    // No room even after releasing everything: the effect is not played and stays unloaded.
    maxSfxSize = FileSize[sfx_block] - 1;
    m.PlaySoundEffect(sfx_block, 1.0f, false);
    EXPECT_EQ(-1, m.GetEngineEffectId(sfx_block));
    EXPECT_TRUE(m.GetLoadedSfx().empty());
    EXPECT_EQ(0, SfxRamSize);
    EXPECT_TRUE(log.contains("failed to release Sfx"));
}

// The release stops as soon as the loaded effects fit the room left for the new one, exactly at the limit
// included: the next least recently played effect stays.
TEST_F(AudioSoundManager, ReleaseThatLandsExactlyOnTheLimitKeepsTheRest)
{
    CTessimSoundManager& m = start();
    m.PlaySoundEffect(0, 1.0f, false);
    m.PlaySoundEffect(5, 1.0f, false);
    // The budget is lowered after two effects are loaded; releasing effect 0 alone brings 5 plus 6
    // exactly to the limit, so effect 5 is kept.
    maxSfxSize = FileSize[5] + FileSize[6];
    m.PlaySoundEffect(6, 1.0f, false);
    EXPECT_EQ((std::list<int>{5, 6}), m.GetLoadedSfx());
    EXPECT_EQ(-1, m.GetEngineEffectId(0));
    EXPECT_NE(-1, m.GetEngineEffectId(5));
    EXPECT_EQ(maxSfxSize, SfxRamSize);
    EXPECT_FALSE(log.contains("failed to release Sfx"));
}

TEST_F(AudioSoundManager, IdsOutsideTheTablesAreIgnored)
{
    CTessimSoundManager& m = start();
    // One id below the table, the first id past its end, and one far beyond it.
    for (int id : {-1, 35, 1000})
    {
        m.PlaySoundEffect(id, 1.0f, false);
        EXPECT_FALSE(m.IsPlaying(id));
        EXPECT_FALSE(m.StopEffect(id));
    }
    // 17 is the first music id past the music table.
    for (int id : {-1, 17})
        m.PlayBackgroundMusic(id, true);
    EXPECT_TRUE(m.GetLoadedSfx().empty());
    EXPECT_EQ(-1, m.GetCurMusic());
    EXPECT_TRUE(noTrack());
}

TEST_F(AudioSoundManager, PlayingAnEffectUsesBothVolumesAndRestartsIt)
{
    CTessimSoundManager& m = start();
    // The gain set on the source is the effect volume times the per-call volume: 0.5 x 0.8 = 0.4.
    m.SetSfxVolume(0.5f);
    m.PlaySoundEffect(sfx_menu_confirm, 0.8f, false);
    ASSERT_TRUE(m.IsPlaying(sfx_menu_confirm));
    SoundEngineEffect* e =
        SoundEngine_GetEffect(static_cast<uint32_t>(m.GetEngineEffectId(sfx_menu_confirm)));
    float gain = 0;
    alGetSourcef(e->GetSource(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(0.4f, gain);
    m.PlaySoundEffect(sfx_menu_back, 1.0f, false);
    // Playing a loaded effect again restarts it and moves it behind effect back in the list,
    // without loading a second copy.
    m.PlaySoundEffect(sfx_menu_confirm, 1.0f, false);
    EXPECT_EQ((std::list<int>{sfx_menu_back, sfx_menu_confirm}), m.GetLoadedSfx());
    EXPECT_TRUE(m.StopEffect(sfx_menu_confirm));
    EXPECT_FALSE(m.IsPlaying(sfx_menu_confirm));
    EXPECT_FALSE(m.StopAllSounds()) << "effects that are not loaded do not stop";
}

TEST_F(AudioSoundManager, OneTrackAtATime)
{
    CTessimSoundManager& m = start();
    // A music volume set before any track is loaded still carries over to the track started next.
    m.SetMusicVolume(0.3f, true);
    m.PlayBackgroundMusic(m_title, true);
    EXPECT_TRUE(trackPlaying(m_title));
    EXPECT_FLOAT_EQ(0.3f, sBackgroundTrackMgr->m_fVolume);
    // The pointer is kept so the next request can be checked to create no new track manager.
    BackgroundTrackMgr* first = sBackgroundTrackMgr;
    m.PlayBackgroundMusic(m_title, true);
    EXPECT_EQ(first, sBackgroundTrackMgr) << "the current id again does nothing";
    m.PlayBackgroundMusic(m_win, false);
    EXPECT_TRUE(trackPlaying(m_win));
    // A track played once ends; asking for it again does nothing, even though it has ended.
    for (int t = 0; t < 2500 && sBackgroundTrackMgr->m_queue->isRunning(); t += 10)
    {
        platform::AudioQueue::pollAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(sBackgroundTrackMgr->m_queue->isRunning());
    m.PlayBackgroundMusic(m_win, false);
    EXPECT_FALSE(sBackgroundTrackMgr->m_queue->isRunning());
    // StopMusic deletes the track manager and clears the current id, so a second call has nothing
    // to stop and gives false.
    EXPECT_TRUE(m.StopMusic());
    EXPECT_EQ(-1, m.GetCurMusic());
    EXPECT_EQ(nullptr, sBackgroundTrackMgr);
    EXPECT_FALSE(m.StopMusic());
}

TEST_F(AudioSoundManager, PauseAndResumeRestartTheSavedTrackWithNoEffectLoaded)
{
    CTessimSoundManager& m = start();
    m.PlayBackgroundMusic(m_CUP2, true);
    m.PlaySoundEffect(sfx_block, 1.0f, false);
    // Pause shuts the engine down entirely, so Update then reports false.
    m.Pause();
    EXPECT_FALSE(m.IsSoundInit());
    EXPECT_EQ(nullptr, sOpenALObject);
    EXPECT_FALSE(m.Update(16));
    // A request while the engine is down is not recorded.
    m.PlayBackgroundMusic(m_win, true);
    // Resume restarts the track saved at Pause; the m_win request made while paused is gone.
    m.Resume();
    EXPECT_TRUE(m.IsSoundInit());
    EXPECT_TRUE(trackPlaying(m_CUP2));
    // m_nextPacket equals the track's frame count (its bytes / 2), so the whole track was read
    // into the queue at once.
    EXPECT_EQ(static_cast<int64_t>(trackBytes(m_CUP2) / 2), sBackgroundTrackMgr->m_nextPacket);
    EXPECT_TRUE(m.GetLoadedSfx().empty());
    EXPECT_EQ(0, SfxRamSize);
    EXPECT_TRUE(m.Update(16));
}

// A second Pause before the Resume changes nothing: the track saved by the first is the one that starts
// again.
TEST_F(AudioSoundManager, TwoPausesKeepTheSavedTrack)
{
    CTessimSoundManager& m = start();
    m.PlayBackgroundMusic(m_CUP2, true);
    m.Pause();
    m.Pause();
    EXPECT_FALSE(m.IsSoundInit());
    m.Resume();
    EXPECT_TRUE(m.IsSoundInit());
    EXPECT_EQ(m_CUP2, m.GetCurMusic());
    EXPECT_TRUE(trackPlaying(m_CUP2));
}

TEST_F(AudioSoundManager, DeviceMusicTakesOverOnlyAfterFourFramesInARow)
{
    FakeHost host;
    // With a host, the music source starts undecided, and a track request is only recorded until
    // the watcher settles it.
    CTessimSoundManager& m = start(&host);
    EXPECT_EQ(0, host.source) << "undecided until the watcher has looked";
    m.PlayBackgroundMusic(m_CUP1, true);
    EXPECT_TRUE(noTrack()) << "recorded, not played, while the source is undecided";
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.Update(33));
    EXPECT_EQ(0, host.source);
    // The fourth frame in a row with the device's player silent gives the game the music and
    // starts the recorded track.
    EXPECT_TRUE(m.Update(33));
    EXPECT_EQ(1, host.source);
    EXPECT_TRUE(trackPlaying(m_CUP1));

    // Three frames of the device's player are a flicker.
    host.player.playing = true;
    for (int i = 0; i < 3; ++i)
        m.Update(33);
    host.player.playing = false;
    // One silent frame breaks the run of three, so the count starts over and the game keeps the
    // music.
    m.Update(33);
    EXPECT_EQ(1, host.source);
    EXPECT_TRUE(trackPlaying(m_CUP1));

    host.player.playing = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m.Update(33));
    // On the fourth playing frame in a row the device takes over: the game's track is unloaded and
    // Update reports false.
    EXPECT_FALSE(m.Update(33));
    EXPECT_EQ(2, host.source);
    EXPECT_TRUE(noTrack());
    EXPECT_EQ(m_CUP1, m.GetCurMusic()) << "the game's track stays recorded";
    EXPECT_TRUE(m.IsOtherAudioPlaying(0));

    // A request while the device plays is recorded; the switch back starts exactly that track.
    m.PlayBackgroundMusic(m_CUP5, false);
    EXPECT_TRUE(noTrack());
    host.player.playing = false;
    // Four silent frames in a row hand the music back to the game, which starts the last recorded
    // request with its loop flag.
    for (int i = 0; i < 4; ++i)
        m.Update(33);
    EXPECT_EQ(1, host.source);
    EXPECT_TRUE(trackPlaying(m_CUP5));
    EXPECT_FALSE(sBackgroundTrackMgr->m_bLoop);
}

TEST_F(AudioSoundManager, WithoutTheMusicBoxTheGameOwnsTheMusic)
{
    FakeHost host;
    // With the music box not needed, the source is set to 1 at start, even though the device's
    // player is playing, and no amount of frames changes it.
    host.needed = false;
    host.player.playing = true;
    CTessimSoundManager& m = start(&host);
    EXPECT_EQ(1, host.source);
    m.PlayBackgroundMusic(m_chart, true);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(m.Update(33));
    EXPECT_TRUE(trackPlaying(m_chart));
}

// --------------------------------------------------------------------- runs that need a fresh process
// openal-soft reads its configuration once per process, so the runs on another back-end start this test
// program again with the back-end in its environment and one test selected.

namespace
{
int runChild(const std::string& test, const std::string& env, std::string* output)
{
    char self[PATH_MAX];
    // readlink writes no terminating zero, so one byte is kept free and the zero is added by hand.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    std::string command =
        "env " + env + " '" + self + "' --gtest_also_run_disabled_tests --gtest_filter=" + test + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof(buf), p)) > 0)
        output->append(buf, got);
    // The result is pclose's wait status, which is 0 when the child exits with 0; -1 means the
    // child could not be started.
    return pclose(p);
}

// Strength of one frequency in a run of samples (Goertzel).
double power(const std::vector<float>& s, size_t from, size_t count, double hz, double rate)
{
    // Goertzel recurrence: k = 2cos(2πf/rate), while a and b hold the last two filter states; the
    // end value a² + b² − k·a·b is the squared magnitude at f, divided by count² so that windows
    // of the same length compare.
    double k = 2 * std::cos(2 * M_PI * hz / rate), a = 0, b = 0;
    // A window that runs past the end of the samples stops early but is still divided by the full
    // count.
    for (size_t i = from; i < from + count && i < s.size(); ++i)
    {
        double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return (a * a + b * b - k * a * b) / (count * count);
}
} // namespace

// Run by RunsSilentWithoutAnAudioDevice in its own process.
TEST_F(AudioSoundManager, DISABLED_ChildWithoutDevice)
{
    // The manager is built directly rather than through start, because start expects the init to
    // succeed.
    manager.reset(new CTessimSoundManager);
    auto begin = std::chrono::steady_clock::now();
    manager->SoundInit();
    // With no device, the init has to give up within five seconds instead of hanging.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    EXPECT_FALSE(manager->IsSoundInit());
    EXPECT_TRUE(log.contains("no audio device"));
    manager->PlaySoundEffect(sfx_menu_confirm, 1.0f, false);
    manager->PlayBackgroundMusic(m_title, true);
    EXPECT_FALSE(manager->Update(16));
    EXPECT_FALSE(manager->IsPlaying(sfx_menu_confirm));
    manager->Pause();
    manager->Resume();
    EXPECT_FALSE(manager->IsSoundInit());
}

TEST(AudioSoundManagerProcess, RunsSilentWithoutAnAudioDevice)
{
    std::string output;
    // ALSOFT_DRIVERS names a driver that does not exist, so openal-soft finds no device in the
    // child.
    int status =
        runChild("AudioSoundManager.DISABLED_ChildWithoutDevice", "ALSOFT_DRIVERS=no_such_driver", &output);
    EXPECT_EQ(0, status) << output;
    // The PASSED line is checked as well as the exit status, since a filter that matched nothing
    // would also exit with 0.
    EXPECT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;
}

// Run by PlayedEffectIsInTheRecordedOutput in its own process.
TEST_F(AudioSoundManager, DISABLED_ChildRecording)
{
    CTessimSoundManager& m = start();
    // 400 ms of silence is recorded first, for the check on the first window.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    m.PlaySoundEffect(sfx_menu_confirm, 1.0f, false);
    // Until the effect has played out, and a little silence after it.
    for (int i = 0; i < 250 && m.IsPlaying(sfx_menu_confirm); ++i)
    {
        m.Update(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(m.IsPlaying(sfx_menu_confirm));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    manager.reset();
}

TEST(AudioSoundManagerProcess, PlayedEffectIsInTheRecordedOutput)
{
    tessim_test::TempDir out;
    std::string wave = out.file("out.wav"), conf = out.file("alsoft.conf");
    {
        std::ofstream c(conf);
        // Mono int16 at 22050 Hz matches the rate the fixture effects were written at, and the
        // wave back-end writes the mix to the given file.
        c << "[general]\nchannels = mono\nsample-type = int16\nfrequency = 22050\n[wave]\nfile = " << wave
          << "\n";
    }
    std::string output;
    int status = runChild("AudioSoundManager.DISABLED_ChildRecording",
                          "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + conf, &output);
    ASSERT_EQ(0, status) << output;
    ASSERT_NE(std::string::npos, output.find("[  PASSED  ] 1 test")) << output;

    // The device's own WAV: find "data", read 16-bit mono samples.
    std::vector<unsigned char> bytes = tessim_test::readAll(wave);
    ASSERT_GT(bytes.size(), 44u);
    // Chunks start at offset 12, after the RIFF header; each size is little-endian, and a chunk's
    // channel count is the byte at offset 10 in "fmt " (8 header bytes plus the 2-byte format
    // tag).
    size_t at = 12, dataAt = 0, dataSize = 0;
    int channels = 0;
    while (at + 8 <= bytes.size())
    {
        uint32_t size = bytes[at + 4] | (bytes[at + 5] << 8) | (bytes[at + 6] << 16) | (bytes[at + 7] << 24);
        if (!std::memcmp(&bytes[at], "fmt ", 4)) channels = bytes[at + 10];
        if (!std::memcmp(&bytes[at], "data", 4))
        {
            dataAt = at + 8;
            // The data size is clipped to what the file holds.
            dataSize = std::min<size_t>(size, bytes.size() - dataAt);
            break;
        }
        // Chunks are padded to an even length, so an odd size skips one more byte.
        at += 8 + size + (size & 1);
    }
    ASSERT_GT(dataAt, 0u);
    ASSERT_GE(channels, 1);
    std::vector<float> s;
    // Only the first channel of each frame is kept.
    for (size_t i = dataAt; i + 2 * channels <= dataAt + dataSize; i += 2 * channels)
        s.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)) / 32768.0f);
    // The same tone formula as writeSoundFolder, so this is the one frequency the effect was
    // written with.
    const double rate = 22050, hz = 300 + 50 * sfx_menu_confirm;
    // The device mixes at its own pace: at least the 0.4 s of the effect are in the file.
    ASSERT_GT(s.size(), static_cast<size_t>(rate * 0.4)) << "the recording is too short";
    // Silence before the effect, its tone while it plays (well above any other frequency).
    size_t window = 1000;
    EXPECT_LT(power(s, 0, window, hz, rate), 1e-6);
    double best = 0, other = 0;
    for (size_t from = 0; from + window <= s.size(); from += window / 2)
    {
        double p = power(s, from, window, hz, rate);
        if (p > best)
        {
            best = p;
            other = power(s, from, window, hz * 1.5, rate);
        }
    }
    EXPECT_GT(best, 0.001);
    EXPECT_GT(best, 100 * other);
}
