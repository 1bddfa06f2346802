"""The GUI font generator: the same bytes every run, and marker images laid out as the engine scans them."""

import io
import unittest

from PIL import Image

from tessim_data import guifont


class GuiFont(unittest.TestCase):
    def test_same_bytes_every_run(self):
        self.assertEqual(guifont.marker_image(), guifont.marker_image())
        self.assertEqual(guifont.xml_font("t.png"), guifont.xml_font("t.png"))

    def test_markers_come_in_scan_order_one_pair_a_glyph(self):
        image = Image.open(io.BytesIO(guifont.marker_image())).convert("RGBA")
        px = image.load()
        upper, lower = [], []
        for y in range(image.height):
            for x in range(image.width):
                if (x, y) == (1, 0):
                    continue  # the lower marker's sample
                if px[x, y] == guifont.UPPER_LEFT:
                    upper.append((x, y))
                elif px[x, y] == guifont.LOWER_RIGHT:
                    # Every lower corner closes the oldest open upper corner.
                    self.assertGreater(len(upper), len(lower))
                    lower.append((x, y))
        self.assertEqual(len(upper), len(guifont.MARKER_CHARS))
        self.assertEqual(len(lower), len(upper))
        height = guifont.line_height(guifont.load_font())
        for (ux, uy), (lx, ly) in zip(upper, lower):
            self.assertEqual(ly - uy, height)
            self.assertGreater(lx, ux)
        # The space carries the three samples on its top row.
        self.assertGreaterEqual(lower[0][0], 3)
        self.assertEqual(px[2, 0], guifont.BACKGROUND)

    def test_description_is_utf16_with_every_character_once(self):
        xml, texture = guifont.xml_font("guifont_xml.png")
        self.assertEqual(xml[:2], b"\xff\xfe")
        text = xml.decode("utf-16")
        self.assertIn('<font type="bitmap">', text)
        self.assertEqual(text.count("<c "), len(guifont.XML_CHARS))
        self.assertIn('c="&amp;"', text)
        self.assertIn('c="\u00e9"', text)
        self.assertEqual(Image.open(io.BytesIO(texture)).mode, "RGBA")

    def test_wide_description_draws_each_script_on_one_line(self):
        chars = guifont.wide_chars("\u00e9\u65e5\u30a2\ud55c\u2019")
        # The blocks whole, the texts' own characters and no control codes.
        for ch in "A\u00e9\u0141\u65e5\u674e\u30a2\ud55c\u2019\uff01":
            self.assertIn(ch, chars)
        self.assertNotIn("\x7f", chars)
        self.assertEqual(chars, sorted(set(chars)))
        sample = ["A", "g", "\u00e9", "\u65e5", "\u30a2", "\ud55c", "\u2019", " "]
        xml, png = guifont.wide_xml_font("wide.png", sample)
        text = xml.decode("utf-16")
        texture = Image.open(io.BytesIO(png))
        self.assertEqual(texture.mode, "RGBA")
        px = texture.load()
        heights = set()
        for ch in sample:
            line = next(l for l in text.splitlines() if f'c="{ch}"' in l)
            x0, y0, x1, y1 = (int(v) for v in line.split('r="')[1].split('"')[0].split(", "))
            heights.add(y1 - y0)
            self.assertLessEqual(x1, texture.width)
            self.assertLessEqual(y1, texture.height)
            ink = sum(px[x, y][3] > 0 for x in range(x0, x1) for y in range(y0, y1))
            if ch == " ":
                self.assertEqual(ink, 0)
            else:
                self.assertGreater(ink, 3, ch)
        self.assertEqual(len(heights), 1)
        # Uncovered pixels are transparent black, as the engine's colour key expects.
        self.assertEqual(px[texture.width - 1, texture.height - 1], (0, 0, 0, 0))


if __name__ == "__main__":
    unittest.main()
