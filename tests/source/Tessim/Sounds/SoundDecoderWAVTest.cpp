/*
 * Checks CSoundDecoderWAV on WAV files held in memory: header fields read from a hand-written byte
 * array, IMA ADPCM output against the fixtures' reference decoder and against sox, PCM requests
 * that run past the end, formats it must refuse, and truncated files or data sizes larger than the
 * file. Each test builds bytes with wav_fixtures, wraps them in a MemFile and hands its FILE* to
 * the decoder, which is then read through IsValid, the getters and Decode. decodeAll drains a
 * decoder in requests of a fixed frame count, and GoTo(0) checks that a second pass from the start
 * gives the same samples.
 */
#include "Sounds/SoundDecoderWAV.h"
#include "TestSupport.h"
#include "WavFixtures.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

using namespace wav_fixtures;

namespace
{
// Keeps the bytes alive for as long as the FILE* opened over them by the POSIX fmemopen is in use;
// the vector is moved into the member before fmemopen runs, so the stream reads the member's
// buffer. A failed open leaves file null, which the destructor skips.
struct MemFile
{
    explicit MemFile(std::vector<uint8_t> b) : bytes(std::move(b))
    {
        file = fmemopen(bytes.data(), bytes.size(), "rb");
    }
    ~MemFile()
    {
        if (file) std::fclose(file);
    }
    std::vector<uint8_t> bytes;
    FILE* file;
};

// Decodes everything in calls of `frames` frames.
std::vector<int16_t> decodeAll(CSoundDecoderWAV& d, int frames)
{
    std::vector<int16_t> out;
    // Room for `frames` interleaved frames, so a request of 1017 stereo frames needs 2034 samples.
    std::vector<int16_t> chunk(static_cast<size_t>(frames) * d.GetChannels());
    for (;;)
    {
        int n = d.Decode(chunk.data(), frames, false);
        // Decode returns the frames it wrote; any count of zero or less ends the loop.
        if (n <= 0) break;
        // Only the n frames this call wrote are copied, so a short last call adds no samples left
        // in the chunk from the previous call.
        out.insert(out.end(), chunk.begin(), chunk.begin() + n * d.GetChannels());
    }
    return out;
}
} // namespace

TEST(SoundDecoderWAV, ReadsHeadersFieldByFieldFromGoldenBytes)
{
    // A PCM header with a format chunk of 18 bytes and a fact chunk, written out byte by byte.
    const uint8_t golden[] = {'R',  'I',  'F', 'F', 46, 0, 0,    0,    'W', 'A', 'V',  'E',  'f', 'm',
                              't',  ' ',  18,  0,   0,  0, 1,    0,    2,   0,   0x44, 0xAC, 0,   0,
                              0x10, 0xB1, 2,   0,   4,  0, 16,   0,    0,   0,   'f',  'a',  'c', 't',
                              4,    0,    0,   0,   2,  0, 0,    0,    'd', 'a', 't',  'a',  8,   0,
                              0,    0,    1,   0,   2,  0, 0xFF, 0x7F, 0,   0x80};
    MemFile f(std::vector<uint8_t>(golden, golden + sizeof(golden)));
    CSoundDecoderWAV d(f.file);
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(2, d.GetChannels());
    EXPECT_EQ(44100, d.GetSampleRate());
    EXPECT_EQ(4, d.GetBlockAlign());
    EXPECT_EQ(2u, d.GetFactSamples());
    EXPECT_EQ(8u, d.GetDataSize());
    // 12 bytes of RIFF header, the 8-byte fmt header and its 18 bytes, the 12-byte fact chunk and
    // the 8-byte data header add up to 58.
    EXPECT_EQ(58, d.GetDataOffset());
    // Two stereo frames of 16-bit samples: 2 × 2 × 2 = 8 bytes.
    EXPECT_EQ(8, d.GetDecodedBytes());
    int16_t out[4];
    // Asking for 10 frames returns only the 2 in the data, and writes just the 4 samples out has
    // room for.
    ASSERT_EQ(2, d.Decode(out, 10, false));
    EXPECT_EQ(1, out[0]);
    EXPECT_EQ(2, out[1]);
    // The bytes FF 7F and 00 80 are the two extremes, showing the samples are read little-endian
    // as signed values.
    EXPECT_EQ(32767, out[2]);
    EXPECT_EQ(-32768, out[3]);
}

TEST(SoundDecoderWAV, AdpcmMatchesTheReferenceDecoder)
{
    // Frames per block are 2 × (align − 4) + 1 in mono and align − 8 + 1 in stereo: 1017, 505,
    // 1017, 505, 4089 and 2041 here, so the requests cover exactly one block, several blocks with
    // a part left over, and more than all 3 × 4089 frames of a file.
    struct Case
    {
        int channels, blockAlign, blocks;
        bool fact;
        int request;
    } cases[] = {{1, 512, 7, true, 1017}, {1, 256, 20, false, 3000},   {2, 1024, 5, true, 4000},
                 {2, 512, 9, false, 505}, {1, 2048, 3, false, 100000}, {2, 2048, 4, true, 2041}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, block " << c.blockAlign);
        // Seeding from the block size gives each case different nibbles.
        std::vector<uint8_t> data = randomAdpcmData(c.channels, c.blockAlign, c.blocks, 7 + c.blockAlign);
        // The fact count 1234 matches none of these files, yet every frame of every block is
        // expected, so the fact chunk does not limit decoding.
        MemFile f(wavBytes(adpcmFormat(c.channels, c.blockAlign), data, c.fact, 1234));
        CSoundDecoderWAV d(f.file);
        ASSERT_TRUE(d.IsValid());
        std::vector<int16_t> expected = referenceAdpcm(data, c.channels, c.blockAlign);
        // expected holds samples of two bytes each: 7 mono blocks of 1017 frames give 14238 bytes.
        EXPECT_EQ(static_cast<int>(expected.size() * 2), d.GetDecodedBytes());
        EXPECT_EQ(expected, decodeAll(d, c.request));
        // Back to the start: the first block's headers again, the same sound.
        d.GoTo(0);
        EXPECT_EQ(expected, decodeAll(d, c.request));
    }
}

TEST(SoundDecoderWAV, AdpcmFramesPerBlockAndRequestsOfWholeBlocks)
{
    MemFile mono(wavBytes(adpcmFormat(1, 512), randomAdpcmData(1, 512, 60, 1), true));
    CSoundDecoderWAV m(mono.file);
    EXPECT_EQ(1017, m.GetSamplesPerBlock());
    std::vector<int16_t> out(51200);
    // 60 blocks hold 61020 frames; 51200 frames is 50.3 blocks, and only the 50 whole ones, 50850
    // frames, come back.
    EXPECT_EQ(50850, m.Decode(out.data(), 51200, false));
    // Ten blocks are left: a larger request gives only those.
    EXPECT_EQ(10170, m.Decode(out.data(), 51200, false));
    EXPECT_EQ(0, m.Decode(out.data(), 51200, false));

    std::vector<uint8_t> data = randomAdpcmData(2, 1024, 2, 2);
    MemFile stereo(wavBytes(adpcmFormat(2, 1024), data, false));
    CSoundDecoderWAV s(stereo.file);
    // In stereo each of the 1024 − 8 data bytes gives one frame, plus the header frame, so 1017.
    EXPECT_EQ(1017, s.GetSamplesPerBlock());
    std::vector<int16_t> two(2 * 1017);
    ASSERT_EQ(1017, s.Decode(two.data(), 1017, false));
    // The first pair is the two headers' predicted samples.
    EXPECT_EQ(static_cast<int16_t>(data[0] | (data[1] << 8)), two[0]);
    EXPECT_EQ(static_cast<int16_t>(data[4] | (data[5] << 8)), two[1]);
}

TEST(SoundDecoderWAV, FactChunkChangesNothing)
{
    // 0.1 s at 8000 Hz is 800 mono frames; 77 does not divide 800, so a short last request is
    // exercised as well.
    std::vector<int16_t> pcm = tone(0.1, 8000, 1, 440);
    MemFile with(pcmWav(pcm, 8000, 1, true));
    MemFile without(pcmWav(pcm, 8000, 1, false));
    CSoundDecoderWAV a(with.file), b(without.file);
    EXPECT_EQ(decodeAll(a, 100), decodeAll(b, 77));
    // After rewinding, the file without a fact chunk gives back exactly the tone it was built
    // from.
    b.GoTo(0);
    EXPECT_EQ(pcm, decodeAll(b, 1000));
}

TEST(SoundDecoderWAV, PcmRequestPastTheEndGivesTheFramesLeft)
{
    std::vector<int16_t> pcm = tone(0.01, 8000, 2, 300); // 80 frames
    MemFile f(pcmWav(pcm, 8000, 2));
    CSoundDecoderWAV d(f.file);
    std::vector<int16_t> out(2 * 100);
    EXPECT_EQ(50, d.Decode(out.data(), 50, false));
    // PCM is not cut to blocks: a request for 100 frames with 30 left returns 30.
    EXPECT_EQ(30, d.Decode(out.data(), 100, false));
    EXPECT_EQ(0, d.Decode(out.data(), 100, false));
}

TEST(SoundDecoderWAV, RefusesLayoutsItCannotDecodeSafely)
{
    struct Case
    {
        const char* what;
        Format format;
    };
    // Each format breaks one rule the decoder checks; the defaults of Format are mono 16-bit PCM
    // with a block alignment of 2.
    Format zeroAlign = adpcmFormat(1, 256);
    zeroAlign.blockAlign = 0;
    Format pcmZeroAlign;
    pcmZeroAlign.blockAlign = 0;
    Format wideFrames; // a block alignment larger than 16-bit frames would overrun the caller's array
    wideFrames.blockAlign = 8;
    Format eightBit;
    eightBit.bits = 8;
    eightBit.blockAlign = 1;
    Format threeChannels;
    threeChannels.channels = 3;
    threeChannels.blockAlign = 6;
    // With alignment 8 a stereo block holds only the two 4-byte headers, one frame; with 260 the
    // 252 bytes after the headers are 31.5 groups of eight.
    Format tinyBlock = adpcmFormat(2, 8);
    Format oddStereo = adpcmFormat(2, 260);
    Case cases[] = {{"ADPCM block alignment 0", zeroAlign},
                    {"PCM block alignment 0", pcmZeroAlign},
                    {"PCM frames wider than 16-bit samples", wideFrames},
                    {"8-bit PCM", eightBit},
                    {"three channels", threeChannels},
                    {"stereo block of headers only", tinyBlock},
                    {"stereo block not made of 8-byte groups", oddStereo}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same 4096 data bytes for every case, so only the format differs.
        MemFile f(wavBytes(c.format, std::vector<uint8_t>(4096, 0x55), false));
        CSoundDecoderWAV d(f.file);
        EXPECT_FALSE(d.IsValid());
        std::vector<int16_t> out(4096 * 4);
        EXPECT_EQ(0, d.Decode(out.data(), 1000, false));
    }
}

TEST(SoundDecoderWAV, TruncatedFilesAndLyingSizes)
{
    std::vector<uint8_t> full = pcmWav(tone(0.05, 8000, 1, 440), 8000, 1);
    // The cuts fall at the empty file, inside the RIFF header, inside the fmt chunk, and one byte
    // short of the 44-byte header (12 + 8 + 16 + 8) before the samples.
    for (size_t cut : {size_t(0), size_t(10), size_t(30), size_t(43)})
    {
        MemFile f(std::vector<uint8_t>(full.begin(), full.begin() + cut));
        CSoundDecoderWAV d(f.file);
        EXPECT_FALSE(d.IsValid()) << cut;
    }
    // A data size that claims 3 GB is cut to the bytes in the file.
    Format fmt = adpcmFormat(1, 256);
    // Three 256-byte blocks, 768 bytes, behind a data size of 0xC0000000.
    MemFile big(wavBytes(fmt, randomAdpcmData(1, 256, 3, 5), false, 0, 0xC0000000ll));
    CSoundDecoderWAV d(big.file);
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(768u, d.GetDataSize());
    // 3 blocks × 505 mono frames × 2 bytes.
    EXPECT_EQ(3 * 505 * 2, d.GetDecodedBytes());
}

TEST(SoundDecoderWAV, StepIndexAbove88IsClamped)
{
    // Every header's step index is 200, beyond the last index 88; the reference clamps it to 88,
    // and equal output shows the decoder clamps the same way.
    std::vector<uint8_t> data = randomAdpcmData(1, 256, 2, 9, 200);
    MemFile f(wavBytes(adpcmFormat(1, 256), data, false));
    CSoundDecoderWAV d(f.file);
    ASSERT_TRUE(d.IsValid());
    EXPECT_EQ(referenceAdpcm(data, 1, 256), decodeAll(d, 505));
}

// Needs the sox command on the PATH; the test fails at the assertion if the files can't be made.
TEST(SoundDecoderWAV, MatchesSoxOnFilesSoxEncoded)
{
    tessim_test::TempDir dir;
    for (int channels : {1, 2})
    {
        std::string wav = dir.file("ima" + std::to_string(channels) + ".wav");
        std::string raw = dir.file("ima" + std::to_string(channels) + ".raw");
        // 0.7 s of two mixed sines at 22050 Hz is encoded to IMA ADPCM, then decoded by sox to raw
        // signed 16-bit samples.
        std::string make = "sox -n -r 22050 -c " + std::to_string(channels) + " -e ima-adpcm " + wav +
                           " synth 0.7 sine 440 sine 660 vol 0.6 && sox " + wav + " -t raw -e signed -b 16 " +
                           raw;
        ASSERT_EQ(0, std::system(make.c_str())) << make;
        std::vector<unsigned char> expectedBytes = tessim_test::readAll(raw);
        FILE* file = std::fopen(wav.c_str(), "rb");
        ASSERT_NE(nullptr, file);
        CSoundDecoderWAV d(file);
        ASSERT_TRUE(d.IsValid());
        std::vector<int16_t> ours = decodeAll(d, 4000);
        std::fclose(file);
        // sox stops at the sample count of the fact chunk; the rest of the last block is padding.
        ASSERT_LE(expectedBytes.size() / 2, ours.size());
        std::vector<int16_t> expected(expectedBytes.size() / 2);
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = static_cast<int16_t>(expectedBytes[2 * i] | (expectedBytes[2 * i + 1] << 8));
        // Trimming drops the padding frames of the last block that sox leaves out.
        ours.resize(expected.size());
        EXPECT_EQ(expected, ours) << channels << " channels";
    }
}
