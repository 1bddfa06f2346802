// The device's music player over the audio queue on openal-soft's null back-end: songs of a library folder
// play in turn, the next one follows when one ends, and the player stops after the last.
#include "TestSupport.h"
#include "platform/Audio.h"
#include "platform/MediaLibrary.h"

#include <AL/alc.h>
#include <gtest/gtest.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
// A mono 16-bit PCM WAV of a tone.
void writeTone(const std::string& path, double seconds, int rate = 22050)
{
    // The sample count is seconds times rate, truncated: 0.4 s at 22050 Hz gives 8820 frames,
    // which is 17640 data bytes at two bytes each.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::vector<int16_t> s(frames);
    for (uint32_t i = 0; i < frames; ++i)
        s[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
    // Both helpers write the value's bytes as they lie in memory, so the header comes out in WAV's
    // little-endian order only on a little-endian host.
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 bytes of "WAVE", the fmt chunk and
    // the data chunk header, plus the samples.
    u32(o, 36 + frames * 2);
    o.write("WAVEfmt ", 8);
    // In the standard PCM fmt chunk, the chunk's size of 16 is followed by format tag 1 (integer
    // PCM) and then one channel.
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    // The byte rate is rate times two bytes per mono 16-bit frame, and the block alignment below
    // is that same two bytes.
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, frames * 2);
    o.write(reinterpret_cast<const char*>(s.data()), frames * 2);
}

class AudioMusicPlayer : public testing::Test
{
protected:
    void SetUp() override
    {
        // A null name opens the default device, and SetUp asserts it opened before making a
        // context on it.
        device = alcOpenDevice(nullptr);
        ASSERT_NE(nullptr, device);
        context = alcCreateContext(device, nullptr);
        ASSERT_TRUE(alcMakeContextCurrent(context));
    }
    void TearDown() override
    {
        // The context is released before it is destroyed, and the device is closed only after its
        // context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    // The queue is polled once every 10 ms, so playFor(20) makes two polls; without polls no
    // buffer completes and no song advances.
    static void playFor(int ms)
    {
        for (int t = 0; t < ms; t += 10)
        {
            platform::AudioQueue::pollAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    tessim_test::TempDir dir;
};
} // namespace

TEST_F(AudioMusicPlayer, SongsPlayInTurnAndThePlayerStopsAfterTheLast)
{
    // The songs sit two folders below the library folder, so the query must search below the top
    // level to find both.
    ASSERT_EQ(0, std::system(("mkdir -p '" + dir.path() + "/Ada/First'").c_str()));
    writeTone(dir.file("Ada/First/1 Short.wav"), 0.4);
    writeTone(dir.file("Ada/First/2 Shorter.wav"), 0.3);
    platform::MediaLibrary library;
    library.setFolder(dir.path());
    platform::MediaQuery songs(platform::MediaQuery::Songs, library);
    ASSERT_EQ(2u, songs.items().size());

    platform::MusicPlayer player;
    player.setQueue(songs.items());
    player.play();
    EXPECT_EQ(platform::MusicPlayer::Playing, player.playbackState());
    EXPECT_EQ("1 Short", player.nowPlayingItem()->title);
    int waited = 0;
    // The loop waits at most 5000 ms for the 0.4 s song to hand over, so a player that never
    // advances fails the test instead of hanging.
    while (player.nowPlayingItem() && player.nowPlayingItem()->title == "1 Short" && waited < 5000)
    {
        playFor(20);
        waited += 20;
    }
    ASSERT_NE(nullptr, player.nowPlayingItem());
    EXPECT_EQ("2 Shorter", player.nowPlayingItem()->title);
    EXPECT_EQ(platform::MusicPlayer::Playing, player.playbackState());
    // The second song lasts 0.3 s; the player must leave Playing on its own within the 5000 ms
    // bound.
    for (waited = 0; player.playbackState() == platform::MusicPlayer::Playing && waited < 5000; waited += 20)
        playFor(20);
    EXPECT_EQ(platform::MusicPlayer::Stopped, player.playbackState());
    EXPECT_EQ(nullptr, player.nowPlayingItem());
}

TEST_F(AudioMusicPlayer, QueueStopsAtOnceOrAfterItsBuffers)
{
    std::string path = dir.file("tone.wav");
    writeTone(path, 2.0);
    std::unique_ptr<platform::AudioFile> file;
    ASSERT_EQ(platform::kAudioNoErr, platform::AudioFile::open(path, file));
    std::unique_ptr<platform::AudioQueue> queue;
    ASSERT_EQ(platform::kAudioNoErr,
              platform::AudioQueue::newOutput(file->format(), nullptr, nullptr, queue));
    // Two buffers are filled with the same first 2205 packets (0.1 s of mono 16-bit audio, 4410
    // bytes) from packet 0.
    platform::AudioQueueBuffer* buffers[2];
    for (auto*& b : buffers)
    {
        ASSERT_EQ(platform::kAudioNoErr, queue->allocateBuffer(4410, &b));
        uint32_t packets = 2205, bytes = 0;
        ASSERT_EQ(platform::kAudioNoErr, file->readPackets(0, &packets, b->mAudioData, &bytes));
        b->mAudioDataByteSize = bytes;
        ASSERT_EQ(platform::kAudioNoErr, queue->enqueueBuffer(b));
    }
    // A buffer that is already queued cannot be enqueued a second time.
    EXPECT_EQ(platform::kAudioQueueInvalidBuffer, queue->enqueueBuffer(buffers[0])) << "queued already";
    ASSERT_EQ(platform::kAudioNoErr, queue->start());
    // stop(false) asks for a stop once the queued buffers have played, so the queue keeps running
    // for now.
    ASSERT_EQ(platform::kAudioNoErr, queue->stop(false));
    EXPECT_TRUE(queue->isRunning()) << "its buffers play out first";
    platform::AudioQueueBuffer* late = nullptr;
    ASSERT_EQ(platform::kAudioNoErr, queue->allocateBuffer(4410, &late));
    late->mAudioDataByteSize = 4410;
    // While such a stop is pending, new buffers are refused even though the queue is still
    // running.
    EXPECT_EQ(platform::kAudioQueueEnqueueDuringStop, queue->enqueueBuffer(late));
    for (int t = 0; t < 5000 && queue->isRunning(); t += 20)
        playFor(20);
    EXPECT_FALSE(queue->isRunning());
    // Once the deferred stop completes, no buffers remain queued, and buffers[0] is free to
    // enqueue again below.
    EXPECT_EQ(0u, queue->queuedBuffers());

    ASSERT_EQ(platform::kAudioNoErr, queue->enqueueBuffer(buffers[0]));
    ASSERT_EQ(platform::kAudioNoErr, queue->start());
    // stop(true) stops at once: the queue is no longer running and its pending buffers are
    // dropped.
    ASSERT_EQ(platform::kAudioNoErr, queue->stop(true));
    EXPECT_FALSE(queue->isRunning());
    EXPECT_EQ(0u, queue->queuedBuffers());
}

// Songs the audio queue cannot sound (a float WAV, an ADPCM one, a text file named .wav) are skipped; with
// nothing playable left the player stops instead of "playing" in silence for ever.
TEST_F(AudioMusicPlayer, SongsThatCannotBePlayedAreSkipped)
{
    writeTone(dir.file("2 Good.wav"), 2.0);
    std::ofstream(dir.file("1 Text.wav")) << "not a sound at all";
    for (const char* name : {"3 Float.wav", "4 Adpcm.wav"})
    {
        // A WAV whose format tag is IEEE float (3) or IMA ADPCM (0x11): a real header, an unplayable kind.
        writeTone(dir.file(name), 0.2);
        std::fstream f(dir.file(name), std::ios::in | std::ios::out | std::ios::binary);
        // The format tag sits at byte 20: the 12-byte RIFF header plus the 8-byte fmt chunk
        // header; only its two little-endian bytes are overwritten.
        f.seekp(20);
        const char tag[2] = {static_cast<char>(std::string(name) == "3 Float.wav" ? 3 : 0x11), 0};
        f.write(tag, 2);
    }
    platform::MediaLibrary library;
    library.setFolder(dir.path());
    platform::MediaQuery songs(platform::MediaQuery::Songs, library);
    // The library lists all four files, playable or not; the skipping is left to the player.
    ASSERT_EQ(4u, songs.items().size());

    platform::MusicPlayer player;
    player.setQueue(songs.items());
    // "1 Text" comes before "2 Good" yet is not played, so play() must pass over it and still
    // report Playing.
    player.play();
    EXPECT_EQ(platform::MusicPlayer::Playing, player.playbackState());
    ASSERT_NE(nullptr, player.nowPlayingItem());
    EXPECT_EQ("2 Good", player.nowPlayingItem()->title);
    // Past the good song only unplayable ones follow: the player stops.
    player.skipToNextItem();
    EXPECT_EQ(platform::MusicPlayer::Stopped, player.playbackState());
    EXPECT_EQ(nullptr, player.nowPlayingItem());

    std::vector<platform::MediaItem> bad;
    for (const platform::MediaItem& item : songs.items())
        if (item.title != "2 Good") bad.push_back(item);
    // With a queue of only unplayable songs, play() must reach Stopped at once rather than
    // Playing.
    player.setQueue(bad);
    player.play();
    EXPECT_EQ(platform::MusicPlayer::Stopped, player.playbackState());
    EXPECT_EQ(nullptr, player.nowPlayingItem());
}

// Pausing holds the song where it is; playing again goes on from there instead of starting it anew.
TEST_F(AudioMusicPlayer, PlayAfterPauseResumesWhereTheSongWas)
{
    writeTone(dir.file("Long.wav"), 2.0);
    platform::MediaLibrary library;
    library.setFolder(dir.path());
    platform::MediaQuery songs(platform::MediaQuery::Songs, library);
    platform::MusicPlayer player;
    player.setQueue(songs.items());
    player.play();
    EXPECT_EQ(0.0, player.currentPlaybackTime());
    // The song is 2.0 s long, so 0.9 s is reached well before it ends; the 5000 ms bound keeps a
    // stalled clock from hanging the test.
    for (int waited = 0; player.currentPlaybackTime() < 0.9 && waited < 5000; waited += 20)
        playFor(20);
    const double before = player.currentPlaybackTime();
    ASSERT_GE(before, 0.9);
    player.pause();
    EXPECT_EQ(platform::MusicPlayer::Paused, player.playbackState());
    playFor(300);
    // Equality is exact: 300 ms of polling while paused must not move the clock at all.
    EXPECT_EQ(before, player.currentPlaybackTime()) << "a paused song does not move on";
    player.play();
    EXPECT_EQ(platform::MusicPlayer::Playing, player.playbackState());
    // Resuming must not reset the time to 0, so the clock is at least where the pause left it.
    EXPECT_GE(player.currentPlaybackTime(), before) << "the song started again from its beginning";
    EXPECT_EQ("Long", player.nowPlayingItem()->title);
    // And it plays on to its end from there.
    for (int waited = 0; player.playbackState() == platform::MusicPlayer::Playing && waited < 8000;
         waited += 20)
        playFor(20);
    EXPECT_EQ(platform::MusicPlayer::Stopped, player.playbackState());
}
