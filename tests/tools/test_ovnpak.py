"""The overlay's pack writer: golden bytes of the table, the hash, the three modes and the string records."""

import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

from tessim_data import ovnpak  # noqa: E402


class Hash(unittest.TestCase):
    def test_values(self):
        self.assertEqual(ovnpak.name_hash(""), 0)
        self.assertEqual(ovnpak.name_hash("a"), 97)
        self.assertEqual(ovnpak.name_hash("ab"), 97 * 31 + 98)
        self.assertEqual(ovnpak.name_hash("A/B"), ovnpak.name_hash("a\\b"))
        # bytes above 127 count as negative, and the sum wraps at 32 bits
        self.assertEqual(ovnpak.name_hash(b"\xff"), 0xFFFFFFFF)
        long_name = "x" * 40
        h = 0
        for _ in long_name:
            h = (h * 31 + 120) % (1 << 32)
        self.assertEqual(ovnpak.name_hash(long_name), h)


class Encode(unittest.TestCase):
    def test_golden_bytes_mode0(self):
        data = ovnpak.encode({"b": b"XY", "a": b"Z"})
        # sorted by hash: "a" (97) before "b" (98); table of 3 entries ends at 8 + 24 = 32
        expected = struct.pack("<ii", 2, 0) + struct.pack("<IIIIII", 97, 32, 98, 37, 0, 43)
        expected += struct.pack("<I", 1) + b"Z" + struct.pack("<I", 2) + b"XY"
        self.assertEqual(data, expected)

    def test_empty_pack(self):
        self.assertEqual(ovnpak.encode({}), struct.pack("<iiII", 0, 0, 0, 16))

    def test_mode1_is_zlib_and_repeatable(self):
        payload = b"overlay " * 50
        data = ovnpak.encode({"r": payload}, 1)
        self.assertEqual(data, ovnpak.encode({"r": payload}, 1))
        size, = struct.unpack_from("<I", data, 24)
        self.assertEqual(size, len(payload))
        self.assertEqual(zlib.decompress(data[28:]), payload)

    def test_mode2_keeps_the_bytes(self):
        data = ovnpak.encode({"r": b"abc"}, 2)
        self.assertEqual(struct.unpack_from("<ii", data), (1, 2))
        self.assertEqual(data[-3:], b"abc")

    def test_refusals(self):
        with self.assertRaises(ovnpak.PackError):
            ovnpak.encode({"A/B": b"1", "a\\b": b"2"})
        with self.assertRaises(ovnpak.PackError):
            ovnpak.encode({}, 3)

    def test_command_line(self):
        with tempfile.TemporaryDirectory() as d:
            src = Path(d) / "in.bin"
            src.write_bytes(b"hello")
            out = Path(d) / "out.pak"
            subprocess.run([sys.executable, str(ROOT / "tools/tessim_data/ovnpak.py"), str(out), "--mode", "1",
                            "Hello/World=" + str(src)], check=True)
            self.assertEqual(out.read_bytes(), ovnpak.encode({"Hello/World": b"hello"}, 1))


class Strings(unittest.TestCase):
    def test_records(self):
        off, binary = ovnpak.string_records(["Hi", "a|b", ""])
        self.assertEqual(off, struct.pack("<hHH", 2, 3, 7))
        self.assertEqual(binary, b"Hi\0a|b\0\0")

    def test_texts_are_written_in_utf8(self):
        # The overlay's fonts read UTF-8; a lone Latin-1 byte would draw as the unknown glyph.
        off, binary = ovnpak.string_records(["Zur\u00fcck", "\u623b\u308b"])
        self.assertEqual(binary, b"Zur\xc3\xbcck\0\xe6\x88\xbb\xe3\x82\x8b\0")
        self.assertEqual(off, struct.pack("<hH", 1, 8))

    def test_pack_records_name_both_parts(self):
        names = [n for n, _ in ovnpak.string_pack_records({"EN": ["x"], "DE": ["y"]})]
        self.assertEqual(names, ["DE.off", "DE.bin", "EN.off", "EN.bin"])


if __name__ == "__main__":
    unittest.main()
