"""The TGA writer: what it writes reads back, and ImageMagick (an independent reader) sees the same pixels."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

from PIL import Image

from tessim_data import tga


def picture():
    img = Image.new("RGBA", (131, 5), (0, 0, 0, 0))
    for x in range(131):
        # runs longer than a packet, single pixels and half-transparent ones, different per row
        img.putpixel((x, 0), (255, 0, 0, 255))
        img.putpixel((x, 1), (x, 255 - x, x * 3 % 256, 255))
        img.putpixel((x, 2), (10, 20, 30, 128) if x % 7 else (1, 2, 3, 4))
        img.putpixel((x, 4), (0, 0, 255, 255) if x < 129 else (9, 9, 9, 255))
    return img


class TgaFiles(unittest.TestCase):
    def test_header_and_footer(self):
        data = tga.encode(picture())
        self.assertEqual(data[2], 10)
        self.assertEqual(data[12:18], bytes([131, 0, 5, 0, 32, 0x28]))
        self.assertTrue(data.endswith(b"TRUEVISION-XFILE.\0"))

    def test_round_trip_raw_and_rle(self):
        img = picture()
        for rle in (False, True):
            self.assertEqual(tga.decode(tga.encode(img, rle)).tobytes(), img.tobytes())

    @unittest.skipUnless(shutil.which("convert"), "ImageMagick missing")
    def test_imagemagick_reads_the_same_pixels(self):
        img = picture()
        with tempfile.TemporaryDirectory() as d:
            src, png = Path(d) / "p.tga", Path(d) / "p.png"
            src.write_bytes(tga.encode(img))
            subprocess.run(["convert", str(src), str(png)], check=True)
            back = Image.open(png).convert("RGBA")
            self.assertEqual(back.tobytes(), img.tobytes())


if __name__ == "__main__":
    unittest.main()
