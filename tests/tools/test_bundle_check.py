"""The bundle holds everything the game refers to: every sheet with the frames and animations that the screens
paint, every file name the sources name, every touch group, list and area the menus and the in-game input read,
and every touch area lies on screen over the picture drawn for it. Reads the generated bundle (TESSIM_BUNDLE)."""

import os
import re
import unittest
from pathlib import Path

from tessim_data import bsprite, tga, touch
from tessim_data.codetables import piece_variants

# ctest names the built bundle; run by hand, the dev build's.
BUNDLE = Path(os.environ.get("TESSIM_BUNDLE") or Path(__file__).resolve().parents[2] / "build/dev/bundle")
SOURCE = Path(os.environ.get("TESSIM_SOURCE_DIR", Path(__file__).resolve().parents[2]))

SHAPES = 91
R = range

# sheet: (textures, frames, animations) the screens paint; ranges are inclusive of their ends as written here
EXPECTED = {
    "block_big": ([f"block_big_{c}.tga" for c in ("blue", "yellow", "red", "green", "purple", "orange")],
                  [*R(0, 91), *R(910, 1001), *R(1456, 1547), 1547, *R(1548, 1639)], [*R(0, 182)]),
    "joint": (["joint.tga"], [78, 79, 80, 81, *R(82, 82 + SHAPES)], [*R(0, 26)]),
    # the upright boards also carry the network match's corner buttons (21 the music box's, 23 pause)
    "tessimboard_vertical": (["tessimboard_vertical.tga"], [0, 21, 23], []),
    "tessimboard_vertical_14": (["tessimboard_vertical_14.tga"], [0, 21, 23], []),
    "tessimboard_big": (["tessimboard_big.tga"], [0], []),
    "tessimboard_big_14": (["tessimboard_big_14.tga"], [0], []),
    "plate_vertical_new": (["plate_vertical_new.tga"], [*R(0, 24), *R(72, 79), *R(121, 126)], [*R(0, 36)]),
    "button_control_new": (["button_control_new.tga"], [2, 3, 4, 5, 6, 7, 8, 14, 19, 21, 23, 24, 27, 30, 31], []),
    "flash": (["flash.tga"], [], [0, 1, 2, 3]),
    "effect_qizi": (["effect_qizi.tga"], [], [0, 1]),
    "hint": (["hint.tga"], [5, 12, *R(75, 127), 159, 160], [0, 1, 3, 4, 5, 6, 7, 8, 9, 10]),
    "in_game_res": (["in_game_res.tga"], [*R(0, 34), 35, 36, 43, 45, 46, 52, 67, 68], [0]),
    "bg_vertical": (["bg_vertical.tga"], [0, 1, 2, 3, 4, 5, 7, 8, 9, 10, *R(11, 32)], []),
    "bg_menu_new": (["bg_menu_new.tga"], [0, 1, 2, *R(4, 14), 15, 16, 17, 19, *R(20, 31), 32, *R(34, 41), 43, 44, 45, 46, 47, 48, 49, 50,
                                          51, 52, 53, 54, 55, *R(56, 72)], []),
    "MenuSetting": (["MenuSetting.tga"], [*R(0, 13), *R(14, 19)], [0]),
    "menu_multiplayer": (["menu_multiplayer.tga"], [0, 1, 4, 5, *R(13, 17), *R(17, 23), 23, 24, 27, 28, 29, 33, 35,
                                                    36, 40, *R(41, 46), 51, 59, *R(63, 67)], []),
    "IconLib": (["IconLib.tga"], [*R(0, 33)], []),
    "achievement": (["achievement.tga"], [19, *R(32, 41)], [0, 1, 2]),
    "loading": (["loading.tga"], [], [0, 1]),
    "splash_tessim": (["splash_tessim.tga", "splash_tessim_JP.tga"], [0], []),
    "Language": (["Language.tga"], [*R(0, 9)], []),
    **{f"choose_color_{c}": ([f"choose_color_{c}.tga"], [*R(0, 14)], [0, 1]) for c in "byrgpo"},
}
OTHER_FILES = ["touch.txt", "config.txt", "logo.tga"]

# touch group: {list: [(id, value), ...]} that the menus and the in-game input read
TOUCH = {
    0: {0: [(0, v) for v in R(0, 7)], 2: [(0, v) for v in R(0, 4)]},
    11: {0: [(0, v) for v in R(0, 5)]},
    13: {0: [(0, 0), (9, 1), (9, 2), (9, 3), (9, 4), (6, 0), (5, 0)]},
    19: {0: [(5, 0), (6, 0)], 1: [(0, 0)]},
    20: {0: [(9, v) for v in R(0, 6)] + [(0, 6), (6, 0)]},
    21: {0: [(9, v) for v in R(0, 5)] + [(0, 5), (6, 0)]},
    22: {0: [(5, 0), (6, 0)]},
    33: {0: [(6, 0)]},
    34: {0: [(0, v) for v in R(0, 16)] + [(6, 0)], 1: [(0, v) for v in R(0, 16)] + [(6, 0)]},
    37: {0: [(0, 0), (0, 1)]},
    39: {0: [(0, 0), (0, 1)]},
    40: {0: [(0, 0), (0, 1), (6, 0)], 1: [(0, 0), (0, 1)]},
    41: {0: [(0, 0), (0, 1), (6, 0)]},
    42: {0: [(0, 0), (0, 1)]},
    43: {0: [(6, 0)]},
    44: {0: [(5, 0)]},
    45: {0: [(0, v) for v in R(0, 8)] + [(6, 0)]},
    49: {0: [(0, v) for v in R(0, 4)] + [(6, 0)]},
    54: {0: [(9, 0), (9, 1), (6, 0)]},
    64: {0: [(0, 0), (0, 1), (6, 0)]},
    **{g: {0: [(0, 0), (0, 1), (6, 0)]} for g in (14, 50, 55)},
    12: {0: [(0, 0), (6, 0)]},
    24: {0: [(0, v) for v in R(0, 5)] + [(6, 0)]},
    26: {0: [(9, 0), (9, 1), (0, 2), (6, 0)]},
}
# pictures a touch area must cover: (group, list, id, value, sheet, texture, frame, x, y)
COVERS = [
    (0, 0, 0, 0, "bg_menu_new", None, 4, 40, 113), (0, 0, 0, 1, "bg_menu_new", None, 5, 40, 190),
    (0, 0, 0, 2, "bg_menu_new", None, 7, 40, 267), (0, 0, 0, 3, "bg_menu_new", None, 6, 40, 344),
    (0, 0, 0, 4, "bg_menu_new", None, 43, 10, 437), (0, 0, 0, 5, "bg_menu_new", None, 56, 211, 425),
    (0, 0, 0, 6, "bg_menu_new", None, 54, 67, 437),
    (11, 0, 0, 0, "button_control_new", None, 4, 103, 345), (11, 0, 0, 1, "button_control_new", None, 7, 103, 345),
    (13, 0, 0, 0, "bg_menu_new", None, 13, 31, 106), (13, 0, 9, 1, "bg_menu_new", None, 15, 31, 170),
    (13, 0, 9, 4, "bg_menu_new", None, 15, 31, 234), (13, 0, 9, 2, "bg_menu_new", None, 15, 31, 300),
    (13, 0, 9, 3, "bg_menu_new", None, 15, 31, 362), (13, 0, 6, 0, "bg_menu_new", None, 44, 10, 437),
    (13, 0, 5, 0, "bg_menu_new", None, 45, 270, 437), (19, 1, 0, 0, "bg_menu_new", None, 36, 25, 254),
    *[(20, 0, 9, i, "MenuSetting", None, 1 + 2 * i, x, y) for i, (x, y) in
      enumerate([(26, 120), (127, 121), (225, 121), (26, 223), (127, 223), (225, 223)])],
    (20, 0, 0, 6, "bg_menu_new", None, 48, 260, 433),
    *[(21, 0, 9, i, "bg_menu_new", None, 20, x, y) for i, (x, y) in
      enumerate([(26, 135), (125, 135), (225, 135), (176, 234), (77, 234)])],
    *[(34, 0, 0, i, "IconLib", None, i, 48 + (i % 4) * 61, 154 + (i // 4) * 60) for i in range(16)],
    *[(34, 1, 0, i, "IconLib", None, i, 48 + (i % 4) * 61, 114 + (i // 4) * 60) for i in range(16)],
    (37, 0, 0, 0, "in_game_res", None, 6, 270, 437), (37, 0, 0, 1, "in_game_res", None, 5, 10, 437),
    (39, 0, 0, 0, "in_game_res", None, 32, 58, 196), (39, 0, 0, 1, "in_game_res", None, 32, 198, 196),
    (40, 0, 0, 0, "bg_menu_new", None, 36, 32, 194), (40, 0, 0, 1, "bg_menu_new", None, 36, 32, 270),
    (40, 1, 0, 0, "bg_menu_new", None, 36, 32, 254), (40, 1, 0, 1, "bg_menu_new", None, 36, 32, 314),
    (41, 0, 0, 0, "bg_menu_new", None, 36, 32, 240), (41, 0, 0, 1, "bg_menu_new", None, 36, 32, 316),
    (42, 0, 0, 0, "in_game_res", None, 10, 32, 270), (42, 0, 0, 1, "in_game_res", None, 10, 32, 340),
    *[(49, 0, 0, a, "bg_menu_new", None, 36, 32, 114 + 77 * a) for a in range(4)],
    (64, 0, 0, 0, "bg_menu_new", None, 36, 32, 195), (64, 0, 0, 1, "bg_menu_new", None, 36, 32, 279),
    (7, 1, 0, 0, "in_game_res", None, 10, 32, 254), (7, 1, 0, 1, "in_game_res", None, 10, 32, 314),
    *[(g, 0, 0, i, "menu_multiplayer", None, f + 2 * i if g != 14 else (15, 28)[i], 60, (155, 290)[i])
      for g, f in ((14, 15), (50, 13), (55, 41)) for i in range(2)],
    (12, 0, 0, 0, "menu_multiplayer", None, 33, 68, 356),
    *[(24, 0, 0, k, "menu_multiplayer", None, 4, 34, 119 + 55 * k) for k in range(4)],
    (24, 0, 0, 4, "menu_multiplayer", None, 1, 107, 356),
    (26, 0, 9, 0, "bg_menu_new", None, 15, 31, 155), (26, 0, 9, 1, "bg_menu_new", None, 15, 31, 235),
    (26, 0, 0, 2, "menu_multiplayer", None, 1, 107, 320),
]
SLACK = 3  # pixels of a picture's soft shadow that may lie outside its area


def load_sheet(name):
    return bsprite.decode((BUNDLE / f"{name}.bsprite").read_bytes())


def painted_rect(sheet, frame, x, y):
    l, t, r, b = sheet.frame_bbox(frame)
    return x + l, y + t, x + r, y + b


class Sheets(unittest.TestCase):
    def test_every_sheet_frame_and_animation_the_screens_paint_exists(self):
        for name, (textures, frames, anims) in EXPECTED.items():
            with self.subTest(sheet=name):
                sheet = load_sheet(name)
                sizes = []
                for tex in textures:
                    self.assertTrue((BUNDLE / tex).exists(), tex)
                    sizes.append(tga.decode((BUNDLE / tex).read_bytes()).size)
                self.assertEqual(len(set(sizes)), 1, "textures of one sheet share its layout")
                w, h = sizes[0]
                for m in sheet.modules:
                    self.assertTrue(0 <= m.x and 0 <= m.y and m.x + m.w <= w and m.y + m.h <= h, vars(m))
                for f in frames:
                    self.assertLess(f, len(sheet.frames), f"frame {f}")
                    self.assertGreater(len(sheet.frames[f].fmodules), 0, f"frame {f} is empty")
                # the animations the screens play have a duration (one of none stays on its first frame)
                for a in anims:
                    self.assertLess(a, len(sheet.anims), f"animation {a}")
                    self.assertGreater(sum(af.ticks for af in sheet.anims[a].aframes), 0, f"animation {a}")

    def test_piece_sheets_follow_the_codes_shape_table(self):
        shapes = piece_variants(SOURCE / "source")
        block, joint = load_sheet("block_big"), load_sheet("joint")
        for f, squares in enumerate(shapes):
            for base in (0, 910, 1456, 1548):
                self.assertEqual(len(block.frames[base + f].fmodules), len(squares), f"block frame {base + f}")
            self.assertEqual(len(joint.frames[82 + f].fmodules), len(squares))
            cols = 1 + max(x for x, _ in squares)
            rows = 1 + max(y for _, y in squares)
            self.assertEqual(block.frame_bbox(f), (0, 0, 21 * cols, 21 * rows), f"frame {f} at 21 px a square")
            self.assertEqual(block.anims[91 + f].aframes[-1].frame, 1001 + 5 * f + 4)

    def test_board_images_put_cell_zero_where_the_layout_says(self):
        # (sheet, image width, height) at least as large as the layout globals of the board view
        for name, w, h in (("tessimboard_vertical", 295, 287), ("tessimboard_vertical_14", 308, 305),
                           ("tessimboard_big", 446, 443), ("tessimboard_big_14", 377, 374)):
            l, t, r, b = load_sheet(name).frame_bbox(0)
            self.assertEqual((l, t), (0, 0))
            self.assertGreaterEqual((r, b), (w, h))

    def test_every_file_the_sources_name_exists(self):
        names = set()
        for path in (SOURCE / "source").rglob("*"):
            if path.suffix in (".cpp", ".h"):
                names.update(re.findall(r'"([A-Za-z0-9_./]+\.(?:bsprite|tga))"', path.read_text(errors="ignore")))
        missing = sorted(n for n in names if not (BUNDLE / n.lstrip("./")).exists())
        self.assertEqual(missing, [])
        for n in OTHER_FILES:
            self.assertTrue((BUNDLE / n).exists(), n)


class Touch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table = touch.read((BUNDLE / "touch.txt").read_bytes())

    def find(self, group, lst, ident, value):
        return [a for a in self.table[group][lst] if a[4] == ident and a[5] == value]

    def test_every_group_list_and_area_the_menus_read_exists(self):
        for group, lists in TOUCH.items():
            for lst, wanted in lists.items():
                for ident, value in wanted:
                    with self.subTest(group=group, list=lst, id=ident, value=value):
                        self.assertTrue(self.find(group, lst, ident, value))

    def test_areas_lie_on_screen(self):
        for g, lists in self.table.items():
            for i, areas in enumerate(lists):
                for x, y, w, h, _, _ in areas:
                    self.assertTrue(0 <= x and 0 <= y and w > 0 and h > 0 and x + w <= 320 and y + h <= 480,
                                    f"group {g} list {i}: {(x, y, w, h)}")

    def test_areas_cover_the_pictures_drawn_for_them(self):
        sheets = {}
        for group, lst, ident, value, name, _, frame, px, py in COVERS:
            with self.subTest(group=group, list=lst, value=value, frame=frame):
                sheet = sheets.setdefault(name, load_sheet(name))
                l, t, r, b = painted_rect(sheet, frame, px, py)
                areas = self.find(group, lst, ident, value)
                self.assertTrue(areas)
                x, y, w, h = areas[0][:4]
                self.assertTrue(x <= l + SLACK and y <= t + SLACK and r - SLACK <= x + w and b - SLACK <= y + h,
                                f"area {(x, y, x + w, y + h)} does not cover the picture {(l, t, r, b)}")

    def test_the_reader_takes_crlf_and_lf_alike(self):
        data = (BUNDLE / "touch.txt").read_bytes()
        self.assertEqual(touch.read(data.replace(b"\n", b"\r\n")), self.table)


if __name__ == "__main__":
    unittest.main()
