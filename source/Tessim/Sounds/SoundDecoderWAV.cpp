/*
 * Parses the RIFF, fmt, optional fact and data headers in the constructor, checks them, and works
 * out the block layout and the size the whole sound decodes to. Decode then streams from the file
 * position the headers left. PCM is read straight into the caller's array and put in native byte
 * order. ADPCM is read in whole blocks into an owned buffer, and each block goes through
 * DecodeBlock, which resets the channel states from the block header and feeds every nibble to
 * DecodeNibble. GoTo rewinds to the first data byte so a sound can be decoded again.
 */
#include "Sounds/SoundDecoderWAV.h"

#include <cstring>

const int8_t AdpcmDecoder::cAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

const int16_t AdpcmDecoder::cAdpcmStepSizeTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The step comes from the channel's current index. The three magnitude bits add a whole, a half
// and a quarter step on top of an eighth, and bit 3 makes the difference negative. Example: step 7
// and nibble 5 give 0 + 7 + 1 = 8 added to the prediction.
int16_t AdpcmDecoder::DecodeNibble(AdpcmState& state, int nibble)
{
    int step = cAdpcmStepSizeTable[state.index];
    int diff = step >> 3;
    if (nibble & 4) diff += step;
    if (nibble & 2) diff += step >> 1;
    if (nibble & 1) diff += step >> 2;
    int sample = state.predicted;
    sample = (nibble & 8) ? sample - diff : sample + diff;
    if (sample > 32767) sample = 32767;
    if (sample < -32768) sample = -32768;
    state.predicted = static_cast<int16_t>(sample);
    int index = state.index + cAdpcmIndexTable[nibble & 15];
    // The index stays within 0-88, the bounds of the 89-entry step table, for the next nibble.
    if (index < 0) index = 0;
    if (index > 88) index = 88;
    state.index = static_cast<uint8_t>(index);
    return state.predicted;
}

namespace
{
// Bytes are assembled low byte first, so the little-endian WAV fields read the same on any host
// byte order.
bool read16(FILE* f, uint16_t& v)
{
    uint8_t b[2];
    if (std::fread(b, 1, 2, f) != 2) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool read32(FILE* f, uint32_t& v)
{
    uint8_t b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

const uint32_t FOURCC_fact = 0x74636166; // "fact" read little-endian
} // namespace

CSoundDecoderWAV::CSoundDecoderWAV(FILE* file) : m_file(file)
{
    ReadHeaders();
    // A block must fit the read buffer whole, so that every piece read holds whole blocks.
    if (m_bValid && IsADPCM() && m_fmt.blockAlign > m_readBufferSize) m_readBufferSize = m_fmt.blockAlign;
    m_readBuffer = new uint8_t[m_readBufferSize];
}

CSoundDecoderWAV::~CSoundDecoderWAV()
{
    delete[] m_readBuffer;
}

void CSoundDecoderWAV::ReadHeaders()
{
    if (!m_file) return;
    bool ok = read32(m_file, m_riff.id) && read32(m_file, m_riff.size) && read32(m_file, m_riff.wave) &&
              read32(m_file, m_fmt.id) && read32(m_file, m_fmt.size) && read16(m_file, m_fmt.formatTag) &&
              read16(m_file, m_fmt.channels) && read32(m_file, m_fmt.sampleRate) &&
              read32(m_file, m_fmt.bytesPerSecond) && read16(m_file, m_fmt.blockAlign) &&
              read16(m_file, m_fmt.bitsPerSample);
    // The fmt chunk is taken to follow the RIFF header directly. Fewer than 16 bytes cannot hold
    // the fields read, and any extra bytes are skipped to reach the next chunk.
    if (!ok || m_fmt.size < 16) return;
    if (m_fmt.size > 16 && std::fseek(m_file, static_cast<long>(m_fmt.size - 16), SEEK_CUR) != 0) return;

    long beforeFact = std::ftell(m_file);
    if (!read32(m_file, m_fact.id) || !read32(m_file, m_fact.size) || !read32(m_file, m_fact.samples)) return;
    // Any other chunk here means there is no fact chunk: the position goes back so that this chunk
    // is read as the data header, and the fact fields are zeroed.
    if (m_fact.id != FOURCC_fact)
    {
        std::fseek(m_file, beforeFact, SEEK_SET);
        m_fact = WavFactHeader();
    }
    if (!read32(m_file, m_dataHeader.id) || !read32(m_file, m_dataHeader.size)) return;
    long dataStart = std::ftell(m_file);
    if (dataStart < 0) return;
    m_dataOffset = static_cast<int>(dataStart);

    // A data size beyond the end of the file is cut to the bytes really there, so that memory is sized
    // by what can be read, not by what a header claims.
    if (std::fseek(m_file, 0, SEEK_END) != 0) return;
    long end = std::ftell(m_file);
    // The file goes back to the first data byte before the checks below, because Decode reads from
    // the current position.
    std::fseek(m_file, dataStart, SEEK_SET);
    if (end < dataStart) return;
    if (m_dataHeader.size > static_cast<uint32_t>(end - dataStart))
        m_dataHeader.size = static_cast<uint32_t>(end - dataStart);

    int channels = m_fmt.channels;
    int align = m_fmt.blockAlign;
    if (channels < 1 || channels > 2 || align == 0) return;
    int64_t decoded;
    if (!IsADPCM())
    {
        // The PCM path reads straight into 16-bit frames: anything else would overrun the caller's array.
        if (m_fmt.bitsPerSample != 16 || align != 2 * channels) return;
        m_samplesPerBlock = 1;
        m_blockHeaderSize = 0;
        decoded = m_dataHeader.size - m_dataHeader.size % align;
    }
    else
    {
        m_blockHeaderSize = static_cast<uint8_t>(4 * channels);
        if (align <= m_blockHeaderSize) return;
        // Stereo data after the headers comes in 8-byte groups (4 bytes per channel).
        if (channels == 2 && (align - 8) % 8 != 0) return;
        // A block's header gives one sample per channel, and each data byte gives two more. Mono
        // with align 256 gives 2 x 252 + 1 = 505 frames. Stereo with align 512 splits its 504 data
        // bytes 252 per channel, which also gives 505 frames.
        m_samplesPerBlock = channels == 1 ? 2 * (align - 4) + 1 : align - 8 + 1;
        // Only whole blocks count. Example: 2560 bytes of mono at align 256 give 10 x 1 x 505 x 2
        // = 10100 bytes. The 64-bit product lets an oversized claim meet the limit below instead
        // of overflowing.
        decoded = static_cast<int64_t>(m_dataHeader.size / align) * channels * m_samplesPerBlock * 2;
    }
    if (decoded > MAX_DECODED_BYTES) return;
    m_decodedBytes = static_cast<int>(decoded);
    m_bValid = true;
}

void CSoundDecoderWAV::GoTo(int)
{
    if (m_file) std::fseek(m_file, m_dataOffset, SEEK_SET);
    m_flags |= 1;
    m_dataPos = 0;
    m_blockPos = 0;
    m_nibbleGroup = 0;
}

int CSoundDecoderWAV::Decode(int16_t* out, int frames, bool loop)
{
    if (!m_bValid || frames <= 0) return 0;
    if (IsADPCM()) return DecodeADPCM(out, frames, loop);
    int align = m_fmt.blockAlign;
    // Limited to the bytes left in the data chunk and rounded down to whole frames; at the end of
    // the data it returns 0.
    int64_t left = static_cast<int64_t>(m_dataHeader.size) - m_dataPos;
    int64_t bytes = static_cast<int64_t>(frames) * align;
    if (bytes > left) bytes = left;
    bytes -= bytes % align;
    if (bytes <= 0) return 0;
    // 16-bit little-endian samples, read byte by byte into native order.
    uint8_t* dst = reinterpret_cast<uint8_t*>(out);
    size_t n = std::fread(dst, 1, static_cast<size_t>(bytes), m_file);
    m_dataPos += static_cast<int>(n);
    int samples = static_cast<int>(n / 2);
    // Converting in place works because out[i] occupies exactly bytes 2i and 2i+1, and both are
    // read before it is written.
    for (int i = 0; i < samples; ++i)
    {
        uint8_t lo = dst[2 * i], hi = dst[2 * i + 1];
        out[i] = static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
    }
    return static_cast<int>(n / align);
}

void CSoundDecoderWAV::DecodeBlock(const uint8_t* block, int16_t* out)
{
    int channels = m_fmt.channels;
    int align = m_fmt.blockAlign;
    for (int c = 0; c < channels; ++c)
    {
        const uint8_t* h = block + 4 * c;
        // Each channel's 4-byte header gives its starting sample (little-endian) and step index;
        // that sample becomes the block's first frame.
        m_state[c].predicted = static_cast<int16_t>(static_cast<uint16_t>(h[0] | (h[1] << 8)));
        // The standard range of the step index is 0-88; a larger one would read past the step table.
        m_state[c].index = h[2] > 88 ? 88 : h[2];
        m_state[c].reserved = h[3];
        out[c] = m_state[c].predicted;
    }
    m_blockPos = m_blockHeaderSize;
    m_flags &= ~1;
    if (channels == 1)
    {
        int16_t* o = out + 1;
        for (int i = m_blockHeaderSize; i < align; ++i)
        {
            uint8_t b = block[i];
            *o++ = AdpcmDecoder::DecodeNibble(m_state[0], b & 15);
            *o++ = AdpcmDecoder::DecodeNibble(m_state[0], b >> 4);
        }
    }
    else
    {
        // Groups of 4 left bytes then 4 right bytes; left samples at even positions, right at odd.
        int frame = 1;
        // Each 8-byte group yields 8 frames: the left channel's 4 bytes fill frames f to f+7, then
        // the right channel's bytes fill the same frames. Example: the first group fills frames
        // 1-8, out[2] to out[17].
        for (int g = m_blockHeaderSize; g + 8 <= align; g += 8)
        {
            for (int c = 0; c < 2; ++c)
            {
                int f = frame;
                for (int i = 0; i < 4; ++i)
                {
                    uint8_t b = block[g + 4 * c + i];
                    out[2 * f++ + c] = AdpcmDecoder::DecodeNibble(m_state[c], b & 15);
                    out[2 * f++ + c] = AdpcmDecoder::DecodeNibble(m_state[c], b >> 4);
                }
            }
            frame += 8;
            m_nibbleGroup = 0;
        }
    }
    m_blockPos = align;
    m_flags |= 1;
}

int CSoundDecoderWAV::DecodeADPCM(int16_t* out, int frames, bool)
{
    if (!m_bValid || frames <= 0) return 0;
    int align = m_fmt.blockAlign;
    int channels = m_fmt.channels;
    // Only whole blocks are decoded, so a request for fewer frames than one block holds decodes
    // nothing. Example: 1000 frames at 505 per block gives 1 block and 505 frames written.
    int64_t blocks = frames / m_samplesPerBlock;
    int64_t left = static_cast<int64_t>(m_dataHeader.size) - m_dataPos;
    int64_t bytes = blocks * align;
    if (bytes > left) bytes = left - left % align;
    // Each read covers a whole number of blocks within the buffer, which the constructor sized to
    // hold at least one block.
    int pieceMax = (m_readBufferSize / align) * align;
    int written = 0;
    while (bytes > 0)
    {
        int piece = bytes > pieceMax ? pieceMax : static_cast<int>(bytes);
        size_t n = std::fread(m_readBuffer, 1, static_cast<size_t>(piece), m_file);
        m_dataPos += static_cast<int>(n);
        int whole = static_cast<int>(n) / align;
        for (int b = 0; b < whole; ++b)
        {
            DecodeBlock(m_readBuffer + b * align, out + static_cast<int64_t>(written) * channels);
            written += m_samplesPerBlock;
        }
        // A short read ends the loop; the bytes of a partial block at its end count as read but
        // are not decoded.
        if (static_cast<int>(n) < piece) break;
        bytes -= piece;
    }
    return written;
}
