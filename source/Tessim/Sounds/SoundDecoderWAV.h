#pragma once
// Reads a WAV file holding 16-bit PCM or 4-bit IMA ADPCM and turns its data, some frames at a time, into
// 16-bit signed PCM (interleaved for stereo). The file stays open and owned by the caller.
#include <cstdint>
#include <cstdio>

struct AdpcmState
{
    int16_t predicted;
    uint8_t index;
    uint8_t reserved;
};

struct AdpcmDecoder
{
    static const int8_t cAdpcmIndexTable[16];
    static const int16_t cAdpcmStepSizeTable[89];
    // Decodes one nibble with a channel's state, updating it; returns the sample.
    static int16_t DecodeNibble(AdpcmState& state, int nibble);
};

struct WavRiffHeader
{
    uint32_t id;
    uint32_t size;
    uint32_t wave;
};

struct WavFmtHeader
{
    uint32_t id;
    uint32_t size;
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};

struct WavFactHeader
{
    uint32_t id;
    uint32_t size;
    uint32_t samples;
};

struct WavDataHeader
{
    uint32_t id;
    uint32_t size;
};

class CSoundDecoderWAV
{
public:
    enum
    {
        WAVE_FORMAT_PCM = 1,
        // A whole sound may decode to no more than this; larger claims are refused before allocating.
        MAX_DECODED_BYTES = 32 * 1024 * 1024,
    };

    explicit CSoundDecoderWAV(FILE* file);
    virtual ~CSoundDecoderWAV();

    // False when the headers are missing or describe data this decoder cannot turn into 16-bit PCM
    // (no channels or more than two, a block alignment that cannot hold a block, PCM that is not 16-bit);
    // such a decoder decodes nothing.
    bool IsValid() const { return m_bValid; }

    // Back to the first data byte and the first block's header.
    void GoTo(int);
    // Writes at most frames x channels samples into out; returns the frames written.
    int Decode(int16_t* out, int frames, bool loop);
    int DecodeADPCM(int16_t* out, int frames, bool loop);

    int GetChannels() const { return m_fmt.channels; }
    int GetSampleRate() const { return static_cast<int>(m_fmt.sampleRate); }
    int GetBlockAlign() const { return m_fmt.blockAlign; }
    bool IsADPCM() const { return m_fmt.formatTag != WAVE_FORMAT_PCM; }
    uint32_t GetDataSize() const { return m_dataHeader.size; }
    uint32_t GetFactSamples() const { return m_fact.samples; }
    int GetDecodedBytes() const { return m_decodedBytes; }
    int GetSamplesPerBlock() const { return m_samplesPerBlock; }
    int GetDataOffset() const { return m_dataOffset; }

private:
    void ReadHeaders();
    void DecodeBlock(const uint8_t* block, int16_t* out);

    AdpcmState m_state[2] = {};
    FILE* m_file;
    uint8_t* m_readBuffer = nullptr;
    int m_readBufferSize = 4096;
    int m_nibbleGroup = 0;
    int m_blockPos = 0;
    WavRiffHeader m_riff = {};
    WavFmtHeader m_fmt = {};
    WavFactHeader m_fact = {};
    WavDataHeader m_dataHeader = {};
    int m_decodedBytes = 0;
    int m_samplesPerBlock = 1;
    uint8_t m_blockHeaderSize = 0;
    int m_dataPos = 0;
    int m_dataOffset = 0;
    int m_flags = 1;
    bool m_bValid = false;
};
