"""The sheet writer: golden bytes of a small sheet, the reading rules of the game's loader, and a round trip."""

import struct
import unittest

from tessim_data import bsprite
from tessim_data.bsprite import AFrame, Anim, FModule, Frame, Module, Sheet


def small_sheet():
    return Sheet(
        modules=[Module(1, 2, 3, 4), Module(-5, 6, 300, 7)],
        frames=[Frame([FModule(1, -2, 3, bsprite.FLIP_X), FModule(0, 10, 0)]), Frame([])],
        anims=[Anim([AFrame(0, 2, 1, -1, 0), AFrame(1, 3)]), Anim([])])


class SheetBytes(unittest.TestCase):
    def test_golden_bytes(self):
        data = bsprite.encode(small_sheet())
        expected = bytes.fromhex(
            "42535052" "02000000" "02000000" "02000000" "02000000" "02000000" "00000000" "00000000"
            "38000000" "00000000" "4c000000" "88000000" "98000000" "b0000000"
            # modules
            "0000" "0100" "0200" "0300" "0400"
            "0000" "fbff" "0600" "2c01" "0700"
            # frames: bounding box of module 1 at (-2, 3) and module 0 at (10, 0)
            "0200" "0000" "feffffff" "00000000" "2a010000" "0a000000" "00000000" "000000000000"
            "0000" "0000" "00000000" "00000000" "00000000" "00000000" "02000000" "000000000000"
            # frame modules
            "0100" "feff" "0300" "00" "01"
            "0000" "0a00" "0000" "00" "00"
            # animations
            "0200" "0000" "0000000000000000"
            "0000" "0200" "0000000000000000"
            # animation frames
            "0000" "0200" "0100" "ffff" "00"
            "0100" "0300" "0000" "0000" "00")
        self.assertEqual(data, expected)

    def test_read_as_the_game_does(self):
        """Records found only through header words 8 and 10 to 13, 16-bit fields low byte first."""
        data = bsprite.encode(small_sheet())
        w = struct.unpack_from("<14i", data)
        self.assertEqual(w[5], 2)
        self.assertEqual(struct.unpack_from("<hhhh", data, w[8] + 10 * 1 + 2), (-5, 6, 300, 7))
        count, _, left, top, right, bottom, first = struct.unpack_from("<hHiiiii", data, w[10])
        self.assertEqual((count, left, top, right, bottom, first), (2, -2, 0, 298, 10, 0))
        self.assertEqual(struct.unpack_from("<HhhBB", data, w[11] + 8 * (first + 1)), (0, 10, 0, 0, 0))
        n, first_af = struct.unpack_from("<hh", data, w[12] + 12 * 0)
        self.assertEqual(struct.unpack_from("<HHhhB", data, w[13] + 9 * (first_af + 1)), (1, 3, 0, 0, 0))

    def test_round_trip(self):
        sheet = small_sheet()
        back = bsprite.decode(bsprite.encode(sheet))
        self.assertEqual([vars(m) for m in back.modules], [vars(m) for m in sheet.modules])
        self.assertEqual(back.frames[0].fmodules, sheet.frames[0].fmodules)
        self.assertEqual(back.frames[0].bbox, sheet.frame_bbox(0))
        self.assertEqual(back.anims, sheet.anims)

    def test_values_the_format_cannot_hold_are_refused(self):
        for bad in (Sheet(modules=[Module(0, 0, 40000, 1)]),
                    Sheet(frames=[Frame([FModule(3)])]),
                    Sheet(frames=[Frame([])], anims=[Anim([AFrame(1)])]),
                    Sheet(frames=[Frame([])], anims=[Anim([AFrame(0, 70000)])])):
            with self.assertRaises(ValueError):
                bsprite.encode(bad)


if __name__ == "__main__":
    unittest.main()
