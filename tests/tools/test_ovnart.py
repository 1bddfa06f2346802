"""The overlay's pictures and texts: font sheets the drawing code can read, textures stored bottom row first,
string tables by language, and the advertisement pack."""

import struct
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))

from PIL import Image  # noqa: E402

from tessim_data import gtx, ovnart  # noqa: E402


def modules_of(description):
    """(version, [(x, y, w, h)]) of a version-991 description with module positions and sizes."""
    version, _flags, count = struct.unpack_from("<HIH", description, 0)
    return version, [struct.unpack_from("<HhHh", description, 8 + 8 * i) for i in range(count)]


class Textures(unittest.TestCase):
    def test_rows_are_stored_bottom_first_with_the_magenta_key(self):
        im = Image.new("RGBA", (2, 2), (0, 0, 0, 0))
        im.putpixel((0, 0), (255, 255, 255, 255))  # top-left white, the rest clear
        data = ovnart.paletted_gtx(im)
        fmt, _, w, h, _ = struct.unpack_from("<HHHHI", data, 0)
        self.assertEqual((fmt, w, h), (gtx.PALETTE4, 2, 2))
        palette = struct.unpack_from("<16H", data, 12)
        self.assertEqual(palette[0], gtx.TRANSPARENT)
        self.assertEqual(palette[1], 0xFFFF)
        # bottom row (clear, clear) first, then the top row (white, clear)
        self.assertEqual(data[12 + 32:], bytes([0x00, 0x10]))

    def test_a_real_magenta_stays_visible(self):
        im = Image.new("RGBA", (2, 1), (255, 0, 255, 255))
        palette = struct.unpack_from("<16H", ovnart.paletted_gtx(im), 12)
        self.assertNotEqual(palette[1], gtx.TRANSPARENT)


    def test_more_than_sixteen_colours_take_an_eight_bit_palette(self):
        im = Image.new("RGBA", (20, 1))
        for x in range(20):
            im.putpixel((x, 0), (x * 12, 0, 0, 255))
        data = ovnart.paletted_gtx(im)
        fmt, _, w, h, _ = struct.unpack_from("<HHHHI", data, 0)
        self.assertEqual((fmt, w, h), (gtx.PALETTE8, 20, 1))
        self.assertEqual(data[12 + 512:], bytes(range(1, 21)))


class Fonts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.records, cls.sheet = ovnart.build_fonts()

    def test_fourteen_fonts_on_one_sheet(self):
        names = sorted(n for n in self.records if n.endswith(".bsprite"))
        self.assertEqual(len(names), 14)
        _, _, w, h, _ = struct.unpack_from("<HHHHI", self.records["font.gtx"], 0)
        self.assertEqual((w, h), self.sheet.size)
        for n in (w, h):
            self.assertEqual(n & (n - 1), 0, "GL ES 1.1 textures are powers of two")

    def test_every_glyph_has_a_module_inside_the_sheet(self):
        for n in range(1, 15):
            version, modules = modules_of(self.records["font%d.bsprite" % n])
            self.assertEqual(version, 991)
            x, y, w, h = modules[0]
            self.assertGreater(w, 0)  # the space: its width and the line height
            for x, y, w, h in modules:
                self.assertLessEqual(x + w, self.sheet.width)
                self.assertLessEqual(y + h, self.sheet.height)
                self.assertLess(h, 256, "the drawing code reads the low 8 bits of a height")

    def test_glyph_characters(self):
        self.assertEqual(ovnart.glyph_char(0), " ")
        self.assertEqual(ovnart.glyph_char(33), "A")
        self.assertEqual(ovnart.glyph_char(192), "\u00eb")
        self.assertEqual(ovnart.glyph_char(213), "\u20ac")
        self.assertIsNone(ovnart.glyph_char(ovnart.UNKNOWN))
        self.assertIsNone(ovnart.glyph_char(120))


class Texts(unittest.TestCase):
    def test_tables_of_every_language(self):
        tables = ovnart.string_tables(ROOT / "assets" / "overlay" / "texts")
        self.assertEqual(sorted(tables), ["DE", "EN", "FR", "IT", "JP", "KO", "SC", "SP"])
        self.assertEqual(tables["DE"][0], "Zur\u00fcck")
        self.assertEqual(tables["EN"][1], "")  # ids not written yet are empty

    def test_source_errors_name_the_line(self):
        with tempfile.TemporaryDirectory() as d:
            path = Path(d) / "en.txt"
            for body, fragment in (("x\tBack\n", "expected"), ("245\tToo far\n", "outside"),
                                   ("1\tA\n1\tB\n", "twice")):
                path.write_text(body, encoding="utf-8")
                with self.assertRaises(ValueError) as caught:
                    ovnart.load_texts(path)
                self.assertIn(fragment, str(caught.exception))
                self.assertIn("en.txt:", str(caught.exception))


class Advertisement(unittest.TestCase):
    def test_header_then_png(self):
        data = ovnart.ad_pack(ovnart.ad_picture())
        magic, version, w, h, length = struct.unpack_from("<4sBHHI", data, 0)
        self.assertEqual((magic, version, w, h), (b"OVAD", 1, 200, 146))
        self.assertEqual(data[17:21], b"\x89PNG")
        self.assertEqual(len(data), 17 + length)


if __name__ == "__main__":
    unittest.main()
