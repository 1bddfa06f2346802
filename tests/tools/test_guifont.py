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


if __name__ == "__main__":
    unittest.main()
