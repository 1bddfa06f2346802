"""The synthesised sounds: every name of the game's tables, readable WAV, distinct, same bytes on every run."""

import struct
import tempfile
import unittest
from pathlib import Path

from bundle import sounds
from tessim_data.context import Context


def fmt_of(data: bytes):
    assert data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt "
    return struct.unpack("<HHIIHH", data[20:36])


class Sounds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = {}
        for run in range(2):
            with tempfile.TemporaryDirectory() as d:
                sounds.build(Context(Path("."), Path(d)))
                cls.files[run] = {p.relative_to(d).as_posix(): p.read_bytes() for p in Path(d).rglob("*.wav")}

    def test_names_and_formats(self):
        files = self.files[0]
        self.assertEqual(len(sounds.EFFECTS), 35)
        self.assertEqual(len(sounds.MUSIC), 17)
        kinds = set()
        for name in sounds.EFFECTS:
            tag, channels, rate, _, _, _ = fmt_of(files[f"sound/SFX/{name}.wav"])
            self.assertEqual(rate, 22050)
            kinds.add((tag, channels))
        # both decoder paths, mono and stereo
        self.assertEqual(kinds, {(1, 1), (1, 2), (0x11, 1), (0x11, 2)})
        for name in sounds.MUSIC:
            data = files[f"sound/Music/WAV/{name}.wav"]
            # the music queue plays linear PCM only
            self.assertEqual(fmt_of(data)[:2], (1, 1))
        self.assertEqual(len(files), 52)

    def test_distinct_and_small(self):
        files = self.files[0]
        self.assertEqual(len(set(files.values())), len(files))
        self.assertLess(sum(len(v) for v in files.values()), 4 * 1024 * 1024)

    def test_same_bytes_every_run(self):
        self.assertEqual(self.files[0], self.files[1])


if __name__ == "__main__":
    unittest.main()
