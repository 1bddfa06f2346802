/*
 * Builds WAV files in memory byte by byte: put16 and put32 write little-endian integers, Format
 * holds the fmt chunk's fields, and wavBytes assembles the RIFF, fmt, optional fact and data
 * chunks, patching the RIFF size last. pcmWav and adpcmFormat fill in Format for 16-bit PCM and
 * for IMA ADPCM. randomAdpcmData and referenceAdpcm give the decoder tests matching input and
 * expected output from the same seed.
 */
#pragma once
// Small WAV files made by the tests: 16-bit PCM tones and IMA ADPCM blocks of random nibbles, and a
// reference IMA ADPCM decoder written straight from the standard's tables.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace wav_fixtures
{
// Writes the low two bytes of v, low byte first; higher bits are dropped.
inline void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(v & 255);
    b.push_back((v >> 8) & 255);
}

inline void put32(std::vector<uint8_t>& b, uint32_t v)
{
    // Low half first, so 0x12345678 is written 78 56 34 12.
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

inline void putId(std::vector<uint8_t>& b, const char* id)
{
    // Copies exactly four characters and no terminating null, so id must be a four-character chunk
    // name.
    b.insert(b.end(), id, id + 4);
}

// The defaults describe mono 16-bit PCM at 22050 Hz with 2 bytes per frame; tests change single
// fields to make bad formats.
struct Format
{
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t blockAlign = 2;
    uint16_t bits = 16;
    // Extra bytes of the format chunk (IMA ADPCM: extra size and samples per block).
    std::vector<uint8_t> extra;
};

// Chunks go in the order RIFF, WAVE, fmt, the optional fact, then data, with no padding byte after
// odd-sized data. A claimedDataSize of zero or more is written as the data size while only the
// real bytes follow, which is how tests make a header that overstates its data.
inline std::vector<uint8_t> wavBytes(const Format& f, const std::vector<uint8_t>& data, bool fact,
                                     uint32_t factSamples = 0, int64_t claimedDataSize = -1)
{
    std::vector<uint8_t> b;
    putId(b, "RIFF");
    // Placeholder, patched once the total size is known.
    put32(b, 0);
    putId(b, "WAVE");
    putId(b, "fmt ");
    put32(b, 16 + static_cast<uint32_t>(f.extra.size()));
    put16(b, f.tag);
    put16(b, f.channels);
    put32(b, f.rate);
    // The byte rate is written as rate × blockAlign, e.g. 22050 × 2 = 44100 for mono 16-bit PCM.
    put32(b, f.rate * f.blockAlign);
    put16(b, f.blockAlign);
    put16(b, f.bits);
    b.insert(b.end(), f.extra.begin(), f.extra.end());
    if (fact)
    {
        putId(b, "fact");
        put32(b, 4);
        put32(b, factSamples);
    }
    putId(b, "data");
    put32(b,
          claimedDataSize >= 0 ? static_cast<uint32_t>(claimedDataSize) : static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // Everything after the first 8 bytes: a 16-byte fmt chunk, no fact and 100 data bytes give 12
    // + 24 + 8 + 100 − 8 = 136.
    uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    b[4] = riff & 255;
    b[5] = (riff >> 8) & 255;
    b[6] = (riff >> 16) & 255;
    b[7] = riff >> 24;
    return b;
}

inline bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write; true only if both the write and the close succeed.
    return std::fclose(f) == 0 && ok;
}

inline std::vector<int16_t> tone(double seconds, int rate, int channels, double hz, double amplitude = 12000)
{
    // The frame count is truncated: 0.01 s at 8000 Hz is 80 frames.
    size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] =
                static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * (c + 1) * i / rate)));
    return s;
}

inline std::vector<uint8_t> pcmData(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> d;
    for (int16_t s : samples)
        put16(d, static_cast<uint16_t>(s));
    return d;
}

inline std::vector<uint8_t> pcmWav(const std::vector<int16_t>& samples, int rate, int channels,
                                   bool fact = false)
{
    Format f;
    f.channels = static_cast<uint16_t>(channels);
    f.rate = static_cast<uint32_t>(rate);
    f.blockAlign = static_cast<uint16_t>(2 * channels);
    // The fact count is in frames, samples divided by channels.
    return wavBytes(f, pcmData(samples), fact, static_cast<uint32_t>(samples.size() / channels));
}

inline Format adpcmFormat(int channels, int blockAlign, int rate = 22050)
{
    Format f;
    f.tag = 0x11;
    f.channels = static_cast<uint16_t>(channels);
    f.rate = static_cast<uint32_t>(rate);
    f.blockAlign = static_cast<uint16_t>(blockAlign);
    f.bits = 4;
    // Mono: one header sample plus two nibbles per byte after the 4-byte header, 2 × (512 − 4) + 1
    // = 1017. Stereo: after 8 header bytes each byte gives two samples of one channel, so one
    // frame per byte, 1024 − 8 + 1 = 1017.
    int perBlock = channels == 1 ? 2 * (blockAlign - 4) + 1 : blockAlign - 8 + 1;
    // The extra bytes are a size of 2 followed by the frames per block.
    put16(f.extra, 2);
    put16(f.extra, static_cast<uint32_t>(perBlock));
    return f;
}

// Blocks of random nibbles behind valid headers (or headers with the given step index).
inline std::vector<uint8_t> randomAdpcmData(int channels, int blockAlign, int blocks, unsigned seed,
                                            int headerIndex = -1)
{
    // The same seed gives the same bytes, so a test can rebuild a file's data for the reference
    // decoder.
    std::mt19937 rng(seed);
    std::vector<uint8_t> d;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < channels; ++c)
        {
            // Per channel: a random 16-bit sample, a step index (random in 0–88 unless headerIndex
            // is given) and a zero byte.
            put16(d, rng() & 0xffff);
            d.push_back(static_cast<uint8_t>(headerIndex >= 0 ? headerIndex : rng() % 89));
            d.push_back(0);
        }
        // The rest of the block after 4 bytes per channel is random nibbles.
        for (int i = 4 * channels; i < blockAlign; ++i)
            d.push_back(static_cast<uint8_t>(rng()));
    }
    return d;
}

// Written from the standard: one channel's nibbles in order, each updating (sample, index).
inline std::vector<int16_t> referenceAdpcm(const std::vector<uint8_t>& data, int channels, int blockAlign)
{
    static const int indexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
    static const int stepTable[89] = {
        7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
    std::vector<int16_t> out;
    int perBlock = channels == 1 ? 2 * (blockAlign - 4) + 1 : blockAlign - 8 + 1;
    // A partial block at the end is dropped.
    size_t blocks = data.size() / blockAlign;
    out.resize(blocks * perBlock * channels);
    for (size_t b = 0; b < blocks; ++b)
    {
        const uint8_t* block = &data[b * blockAlign];
        int16_t* o = &out[b * perBlock * channels];
        for (int c = 0; c < channels; ++c)
        {
            // Frame 0 of each block is the header's sample, and the step index is clamped to 88
            // before its first use.
            int sample = static_cast<int16_t>(block[4 * c] | (block[4 * c + 1] << 8));
            int index = block[4 * c + 2] > 88 ? 88 : block[4 * c + 2];
            o[c] = static_cast<int16_t>(sample);
            // This channel's bytes: all of them in mono, every other run of four in stereo.
            std::vector<uint8_t> bytes;
            for (int i = 4 * channels; i < blockAlign; ++i)
                if (channels == 1 || ((i - 8) / 4) % 2 == c) bytes.push_back(block[i]);
            // Decoded frames start at 1 after the header frame: 252 bytes of a channel give 504
            // nibbles, frames 1 to 504, 505 in all.
            int frame = 1;
            for (uint8_t byte : bytes)
                for (int nibble : {byte & 15, byte >> 4})
                {
                    // Low nibble first. Example: with a step of 16 and nibble 5, diff = 2 + 16 + 4
                    // = 22 is added to the sample, and the index moves by indexTable[5] = 4.
                    int step = stepTable[index];
                    int diff = step >> 3;
                    if (nibble & 4) diff += step;
                    if (nibble & 2) diff += step >> 1;
                    if (nibble & 1) diff += step >> 2;
                    sample += (nibble & 8) ? -diff : diff;
                    sample = sample > 32767 ? 32767 : sample < -32768 ? -32768 : sample;
                    index += indexTable[nibble];
                    index = index < 0 ? 0 : index > 88 ? 88 : index;
                    o[frame++ * channels + c] = static_cast<int16_t>(sample);
                }
        }
    }
    return out;
}
} // namespace wav_fixtures
