"""The generator: the sheet builder keeps frame numbers and packs without overlap; two runs of the whole
generator write the same bytes."""

import hashlib
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image

from tessim_data import bsprite
from tessim_data.atlas import GUTTER, SheetBuilder
from tessim_data.contact import contact_sheet, render_frame

TOOLS = Path(__file__).resolve().parents[2] / "tools"
ASSETS = Path(__file__).resolve().parents[2] / "assets"


class Builder(unittest.TestCase):
    def test_frames_keep_their_numbers_and_modules_do_not_overlap(self):
        b = SheetBuilder("t")
        red = Image.new("RGBA", (30, 10), (255, 0, 0, 255))
        blue = Image.new("RGBA", (7, 40), (0, 0, 255, 255))
        b.picture(red, 2, 3, index=4)
        b.picture(blue, index=1)
        b.picture(red.copy(), index=2)  # the same picture again shares a module
        b.anim([4, (1, 3, 5, 6)], index=1)
        sheet, atlas = b.build()
        self.assertEqual(len(sheet.frames), 5)
        self.assertEqual(sheet.frames[0].fmodules, [])
        self.assertEqual(len(sheet.modules), 2)
        self.assertEqual(sheet.frame_bbox(4), (2, 3, 32, 13))
        # an animation nobody gave shows an empty frame for one tick, so that it can be advanced
        self.assertEqual([len(a.aframes) for a in sheet.anims], [1, 2])
        self.assertEqual(sheet.frames[sheet.anims[0].aframes[0].frame].fmodules, [])
        self.assertEqual(sheet.anims[1].aframes[1], bsprite.AFrame(1, 3, 5, 6))
        w, h = atlas.size
        self.assertEqual((w & (w - 1), h & (h - 1)), (0, 0))
        boxes = [(m.x - GUTTER, m.y - GUTTER, m.x + m.w + GUTTER, m.y + m.h + GUTTER) for m in sheet.modules]
        for i, a in enumerate(boxes):
            self.assertTrue(a[0] >= 0 and a[1] >= 0 and a[2] <= w and a[3] <= h)
            for c in boxes[i + 1:]:
                self.assertTrue(a[2] <= c[0] or c[2] <= a[0] or a[3] <= c[1] or c[3] <= a[1])
        img, origin = render_frame(sheet, atlas, 4)
        self.assertEqual((img.size, origin), ((30, 10), (-2, -3)))
        self.assertEqual(img.getpixel((0, 0)), (255, 0, 0, 255))
        contact_sheet(sheet, atlas, "t")  # draws every frame and animation without failing

    def test_a_frame_number_given_twice_is_refused(self):
        b = SheetBuilder("t")
        b.empty_frame(0)
        with self.assertRaises(ValueError):
            b.empty_frame(0)


def digest(folder: Path):
    out = {}
    for p in sorted(folder.rglob("*")):
        if p.is_file():
            out[p.relative_to(folder).as_posix()] = hashlib.sha256(p.read_bytes()).hexdigest()
    return out


BUNDLE = os.environ.get("TESSIM_BUNDLE")


class Generator(unittest.TestCase):
    @unittest.skipUnless(BUNDLE, "no built bundle named to compare with")
    def test_a_second_run_writes_the_same_bytes_and_drops_stale_files(self):
        with tempfile.TemporaryDirectory() as d:
            out = Path(d) / "out"
            (out / "old").mkdir(parents=True)
            (out / "old" / "gone.bsprite").write_bytes(b"x")
            subprocess.run([sys.executable, str(TOOLS / "make_bundle.py"), "-q", "-j", "4", str(ASSETS), str(out)],
                           check=True)
            self.assertFalse((out / "old" / "gone.bsprite").exists())
            self.assertEqual(digest(out), digest(Path(BUNDLE)))

    def test_a_partial_run_keeps_other_files(self):
        with tempfile.TemporaryDirectory() as d:
            out = Path(d) / "out"
            out.mkdir()
            (out / "kept.tga").write_bytes(b"x")
            subprocess.run([sys.executable, str(TOOLS / "make_bundle.py"), "-q", "--only", "config", str(ASSETS),
                            str(out)], check=True)
            self.assertTrue((out / "kept.tga").exists())
            self.assertTrue((out / "config.txt").exists())


if __name__ == "__main__":
    unittest.main()
