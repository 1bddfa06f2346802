"""WAV files as the game reads them: 16-bit PCM, and 4-bit IMA ADPCM in blocks (the effects' compact form).

Samples are ints in -32768..32767; stereo samples are interleaved (left, right, left, ...). Every number is
written little-endian, field by field.
"""

import struct

WAVE_FORMAT_PCM = 1
WAVE_FORMAT_IMA_ADPCM = 0x11

INDEX_TABLE = (-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8)
STEP_TABLE = (
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97,
    107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796,
    876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871,
    5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385,
    24623, 27086, 29794, 32767)


def _clamp16(v):
    return -32768 if v < -32768 else 32767 if v > 32767 else v


def _riff(fmt_body: bytes, data: bytes, fact_samples=None) -> bytes:
    chunks = b"fmt " + struct.pack("<I", len(fmt_body)) + fmt_body
    if fact_samples is not None:
        chunks += b"fact" + struct.pack("<II", 4, fact_samples)
    chunks += b"data" + struct.pack("<I", len(data)) + data
    if len(data) & 1:
        chunks += b"\0"
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


def pcm16(samples, rate: int, channels: int = 1) -> bytes:
    """A 16-bit PCM WAV file."""
    if len(samples) % channels:
        raise ValueError("sample count is not a whole number of frames")
    align = 2 * channels
    fmt = struct.pack("<HHIIHH", WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16)
    data = struct.pack(f"<{len(samples)}h", *(_clamp16(int(s)) for s in samples))
    return _riff(fmt, data)


def samples_per_block(block_align: int, channels: int) -> int:
    return 2 * (block_align - 4) + 1 if channels == 1 else block_align - 8 + 1


class _Channel:
    def __init__(self):
        self.predicted = 0
        self.index = 0

    def encode(self, sample: int) -> int:
        step = STEP_TABLE[self.index]
        diff = sample - self.predicted
        nibble = 0
        if diff < 0:
            nibble = 8
            diff = -diff
        change = step >> 3
        if diff >= step:
            nibble |= 4
            diff -= step
            change += step
        step >>= 1
        if diff >= step:
            nibble |= 2
            diff -= step
            change += step
        step >>= 1
        if diff >= step:
            nibble |= 1
            change += step
        self.predicted = _clamp16(self.predicted - change if nibble & 8 else self.predicted + change)
        self.index = min(88, max(0, self.index + INDEX_TABLE[nibble]))
        return nibble


def ima_adpcm(samples, rate: int, channels: int = 1, block_align: int = 512) -> bytes:
    """An IMA ADPCM WAV file; the last block is filled up with silence. Stereo blocks need a block alignment
    of 8 + a multiple of 8."""
    if channels not in (1, 2):
        raise ValueError("IMA ADPCM here is mono or stereo")
    if channels == 2 and (block_align - 8) % 8:
        raise ValueError("a stereo block is 8 header bytes and groups of 8 bytes")
    per_block = samples_per_block(block_align, channels)
    frames = len(samples) // channels
    blocks = (frames + per_block - 1) // per_block
    padded = list(samples) + [0] * (blocks * per_block * channels - len(samples))
    state = [_Channel() for _ in range(channels)]
    data = bytearray()
    for b in range(blocks):
        base = b * per_block * channels
        for c in range(channels):
            first = _clamp16(int(padded[base + c]))
            state[c].predicted = first
            data += struct.pack("<hBB", first, state[c].index, 0)
        if channels == 1:
            body = padded[base + 1:base + per_block]
            for i in range(0, len(body), 2):
                low = state[0].encode(_clamp16(int(body[i])))
                high = state[0].encode(_clamp16(int(body[i + 1])))
                data.append(low | (high << 4))
        else:
            for group in range((per_block - 1) // 8):
                for c in range(2):
                    for pair in range(4):
                        f = 1 + group * 8 + pair * 2
                        low = state[c].encode(_clamp16(int(padded[base + f * 2 + c])))
                        high = state[c].encode(_clamp16(int(padded[base + (f + 1) * 2 + c])))
                        data.append(low | (high << 4))
    fmt = struct.pack("<HHIIHHHH", WAVE_FORMAT_IMA_ADPCM, channels, rate,
                      rate * block_align // per_block, block_align, 4, 2, per_block)
    return _riff(fmt, bytes(data), fact_samples=frames)
