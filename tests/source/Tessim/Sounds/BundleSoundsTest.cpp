// The bundle's generated sounds, read by the game's own readers, and played through the sound manager.
#include "Sounds/SoundDecoderWAV.h"
#include "Sounds/SoundEngine.h"
#include "Sounds/SoundTables.h"
#include "Sounds/TessimSoundManager.h"
#include "platform/Audio.h"

#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <set>
#include <unistd.h>
#include <vector>

namespace
{
// TESSIM_BUNDLE_DIR is supplied at build time; the table paths are relative, so they are joined to
// it here.
std::string bundleFile(const std::string& relative)
{
    return std::string(TESSIM_BUNDLE_DIR) + "/" + relative;
}
} // namespace

TEST(BundleSounds, EveryEffectIsAWavTheDecoderReads)
{
    // Each effect adds its (ADPCM, channels) pair, and four distinct pairs means every mix of the
    // two encodings and the two channel counts is present.
    std::set<std::pair<bool, int>> kinds;
    for (int id = 0; id < SFX_NUM; ++id)
    {
        std::string path = bundleFile(GetSfxPath(id));
        SCOPED_TRACE(path);
        FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(nullptr, f);
        CSoundDecoderWAV d(f);
        ASSERT_TRUE(d.IsValid());
        kinds.insert({d.IsADPCM(), d.GetChannels()});
        // The buffer holds GetDecodedBytes / 2 samples of 16 bits, and Decode is asked for that
        // many frames divided by the channel count.
        std::vector<int16_t> pcm(d.GetDecodedBytes() / 2);
        int frames = d.Decode(pcm.data(), static_cast<int>(pcm.size()) / d.GetChannels(), false);
        std::fclose(f);
        EXPECT_EQ(d.GetDecodedBytes(), frames * d.GetChannels() * 2);
        int peak = 0;
        for (int16_t s : pcm)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        // A peak above 3000 out of 32767 rules out a silent or near-silent file.
        EXPECT_GT(peak, 3000) << "an audible cue";
    }
    EXPECT_EQ(4u, kinds.size()) << "PCM and IMA ADPCM, mono and stereo";
}

TEST(BundleSounds, EveryTrackIsLinearPcmForTheMusicQueue)
{
    for (int id = 0; id < MUSIC_NUM; ++id)
    {
        std::string path = bundleFile(GetMusicPath(id));
        std::unique_ptr<platform::AudioFile> file;
        ASSERT_EQ(platform::kAudioNoErr, platform::AudioFile::open(path, file)) << path;
        EXPECT_EQ(platform::kAudioFormatLinearPCM, file->format().mFormatID);
        // Linear PCM holds one frame per packet, so more packets than the sample rate means more
        // than one second.
        EXPECT_GT(file->packetCount(), file->format().mSampleRate) << path << " lasts at least a second";
    }
}

TEST(AudioBundleSounds, TheManagerPlaysEveryEffectAndTrack)
{
    char cwd[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    // The manager opens its files by relative paths, so the bundle folder has to be the working
    // directory; the inner block destroys the manager before the chdir back.
    ASSERT_EQ(0, chdir(TESSIM_BUNDLE_DIR));
    {
        CTessimSoundManager manager;
        manager.SoundInit();
        ASSERT_TRUE(manager.IsSoundInit());
        for (int id = 0; id < SFX_NUM; ++id)
        {
            manager.PlaySoundEffect(id, 1.0f, false);
            EXPECT_NE(-1, manager.GetEngineEffectId(id)) << id;
            EXPECT_TRUE(manager.IsPlaying(id)) << id;
            manager.Update(16);
        }
        for (int id = 0; id < MUSIC_NUM; ++id)
        {
            manager.PlayBackgroundMusic(id, true);
            ASSERT_NE(nullptr, sBackgroundTrackMgr);
            ASSERT_NE(nullptr, sBackgroundTrackMgr->m_queue) << id;
            EXPECT_TRUE(sBackgroundTrackMgr->m_queue->isRunning()) << id;
        }
        // Loading every effect in turn has to keep the charged total within the budget by
        // releasing older effects.
        EXPECT_LE(SfxRamSize, maxSfxSize);
    }
    ASSERT_EQ(0, chdir(cwd));
}
