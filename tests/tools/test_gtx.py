"""The overlay's ".gtx" writer: golden bytes of the header and of both paletted forms."""

import struct
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

from tessim_data import gtx  # noqa: E402


class Gtx(unittest.TestCase):
    def test_four_bit(self):
        data = gtx.encode_paletted(2, 2, [gtx.TRANSPARENT, 0xFFFF], [0, 1, 1, 0])
        self.assertEqual(data[:12], struct.pack("<HHHHI", 0x8B92, 0, 2, 2, 0))
        self.assertEqual(struct.unpack_from("<2H", data, 12), (0xF81F, 0xFFFF))
        self.assertEqual(len(data), 12 + 32 + 2)
        self.assertEqual(data[-2:], bytes([0x01, 0x10]))

    def test_eight_bit_and_plain(self):
        data = gtx.encode_paletted(1, 2, list(range(20)), [19, 3])
        self.assertEqual(struct.unpack_from("<H", data), (0x8B97,))
        self.assertEqual(len(data), 12 + 512 + 2)
        self.assertEqual(data[-2:], bytes([19, 3]))
        plain = gtx.encode_rgba(1, 1, [(1, 2, 3, 4)])
        self.assertEqual(plain, struct.pack("<HHHHI", 0x1908, 0x1401, 1, 1, 0) + bytes([1, 2, 3, 4]))
        self.assertEqual(gtx.rgb565(255, 0, 255), gtx.TRANSPARENT)

    def test_refusals(self):
        with self.assertRaises(gtx.GtxError):
            gtx.encode_paletted(3, 1, [0], [0, 0, 0])
        with self.assertRaises(gtx.GtxError):
            gtx.encode_paletted(2, 1, [0], [0])
        with self.assertRaises(gtx.GtxError):
            gtx.encode_paletted(1, 1, list(range(257)), [0])


if __name__ == "__main__":
    unittest.main()
