"""The overlay's compact sprite writer: golden bytes of a small sheet, high module bits and refusals."""

import struct
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

from tessim_data import ovnsprite as s  # noqa: E402


class Sprite(unittest.TestCase):
    def test_golden_bytes(self):
        data = s.encode([(1, 2, 3, 4)], [[(0, -1, 5, s.MIRROR_Y)]], [[(0, 7, 1, 2, 0)]])
        expected = struct.pack("<HIH", 991, 0x430, 1) + struct.pack("<HhHh", 1, 2, 3, 4)
        expected += struct.pack("<H", 1) + struct.pack("<BhhB", 0, -1, 5, 2)
        expected += struct.pack("<HBBh", 1, 1, 0, 0) + bytes([0xFF, 5, 3, 4])
        expected += struct.pack("<H", 1) + struct.pack("<BBhhB", 0, 7, 1, 2, 0)
        expected += struct.pack("<HBBh", 1, 1, 0, 0)
        self.assertEqual(data, expected)

    def test_high_module_bits(self):
        data = s.encode([(0, 0, 1, 1)] * 770, [[(769, 0, 0, s.MIRROR_X)]])
        at = 8 + 770 * 8 + 2
        self.assertEqual(data[at], 769 & 0xFF)
        self.assertEqual(data[at + 5], 0xC1)

    def test_refusals(self):
        with self.assertRaises(s.SpriteError):
            s.encode([(0, 0, 1, 1)], [[(1, 0, 0, 0)]])
        with self.assertRaises(s.SpriteError):
            s.encode([(0, 0, 1, 1)], [[]], [[(1, 0, 0, 0, 0)]])


if __name__ == "__main__":
    unittest.main()
