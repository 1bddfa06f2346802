"""The WAV writer: golden header bytes, and sox (an independent reader) decodes what it writes."""

import math
import shutil
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

from tessim_data import wav


def tone(frames, hz, amplitude=12000, rate=22050):
    return [int(round(amplitude * math.sin(2 * math.pi * hz * i / rate))) for i in range(frames)]


def sox_decode(data: bytes):
    with tempfile.TemporaryDirectory() as d:
        src, raw = Path(d) / "in.wav", Path(d) / "out.raw"
        src.write_bytes(data)
        subprocess.run(["sox", str(src), "-t", "raw", "-e", "signed", "-b", "16", "-L", str(raw)], check=True)
        out = raw.read_bytes()
    return list(struct.unpack(f"<{len(out) // 2}h", out))


class WavFiles(unittest.TestCase):
    def test_pcm_golden_bytes(self):
        data = wav.pcm16([1, -2, 32767, -32768, 40000], 8000, 1)
        self.assertEqual(data[:44], b"RIFF" + struct.pack("<I", 46) + b"WAVEfmt " +
                         bytes([16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0]) +
                         b"data" + struct.pack("<I", 10))
        # out-of-range samples are clamped, the odd-sized chunk is padded
        self.assertEqual(data[44:], struct.pack("<5h", 1, -2, 32767, -32768, 32767))

    def test_ima_header_fields(self):
        data = wav.ima_adpcm(tone(3000, 440), 22050, 2, 1024)
        tag, channels, rate, _, align, bits, extra, per_block = struct.unpack("<HHIIHHHH", data[20:40])
        self.assertEqual((tag, channels, rate, align, bits, extra, per_block), (0x11, 2, 22050, 1024, 4, 2, 1017))
        self.assertEqual(data[40:44], b"fact")
        self.assertEqual(struct.unpack("<I", data[48:52])[0], 1500)
        self.assertEqual(data[52:56], b"data")
        self.assertEqual(struct.unpack("<I", data[56:60])[0], 2 * 1024)

    def test_bad_layouts_are_refused(self):
        with self.assertRaises(ValueError):
            wav.ima_adpcm([0] * 10, 8000, 2, 516)
        with self.assertRaises(ValueError):
            wav.pcm16([0] * 3, 8000, 2)

    @unittest.skipUnless(shutil.which("sox"), "sox missing")
    def test_sox_reads_pcm_exactly(self):
        samples = tone(2000, 300)
        self.assertEqual(sox_decode(wav.pcm16(samples, 22050, 1)), samples)

    @unittest.skipUnless(shutil.which("sox"), "sox missing")
    def test_sox_decodes_ima_close_to_the_source(self):
        for channels, align in ((1, 512), (1, 256), (2, 1024), (2, 512)):
            left, right = tone(6000, 440), tone(6000, 650, 9000)
            samples = left if channels == 1 else [s for pair in zip(left, right) for s in pair]
            decoded = sox_decode(wav.ima_adpcm(samples, 22050, channels, align))
            self.assertGreaterEqual(len(decoded), len(samples))
            # after the first block's step size has grown, the error stays small
            skip = 64 * channels
            worst = max(abs(a - b) for a, b in zip(decoded[skip:len(samples)], samples[skip:]))
            self.assertLess(worst, 400, f"{channels} channels, block {align}")


if __name__ == "__main__":
    unittest.main()
