"""Controller records as the writer lays them out: a skin record field by field, a morph record, and a
modular-skin instance with its categories and module instances after the common head."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_scene_file import read  # noqa: E402
from tessim_data import scene_skin as sk  # noqa: E402
from tessim_data.scene_file import SceneFile  # noqa: E402


class ControllerRecords(unittest.TestCase):
    def test_skin_record(self):
        s = SceneFile()
        sk.add_skin(s, "skin", "#geo", ["A", "B"], [sk.IDENTITY, sk.translation(-1, 2, 3)],
                    [[(0, 1)], [(0, 0.25), (1, 0.75)]], bind_shape=sk.translation(0, 0, 5),
                    boxes=[(0, 0, 0, 1, 1, 1), (-1, -2, -3, 1, 2, 3)])
        img, root = read(s)
        (c,) = img.array(root, 84, 12)
        self.assertEqual(img.u32(c), 0)
        self.assertEqual(img.text(c, 4), "skin")
        rec = img.ptr(c, 8)
        self.assertEqual(img.text(rec), "#geo")
        self.assertEqual(img.raw(rec + 4, 64), struct.pack("<16f", *sk.translation(0, 0, 5)))
        self.assertEqual(img.u32(rec, 68), 0)
        joints = img.array(rec, 72, 4)
        self.assertEqual([img.text(j) for j in joints], ["A", "B"])
        self.assertEqual(img.u32(rec, 80), 2)
        self.assertEqual(img.raw(img.ptr(rec, 84) + 64, 64), struct.pack("<16f", *sk.translation(-1, 2, 3)))
        self.assertEqual(img.u32(rec, 88), 2)
        self.assertEqual(img.u32(rec, 96), 2)
        self.assertEqual(img.raw(img.ptr(rec, 92), 24),
                         struct.pack("<4Bff", 0, 0, 0, 0, 1, 0) + struct.pack("<4Bff", 0, 1, 0, 0, 0.25, 0.75))
        self.assertEqual(img.u32(rec, 100), 2)
        self.assertEqual(img.raw(img.ptr(rec, 104) + 24, 24), struct.pack("<6f", -1, -2, -3, 1, 2, 3))

    def test_identity_bind_shape_and_morph_record(self):
        s = SceneFile()
        sk.add_skin(s, "plain", "#geo", ["A"], [sk.IDENTITY], [[(0, 1)]])
        s.add_geometry("t")
        s.add_morph("morph", [0], "#geo", 1, (0.5,))
        img, root = read(s)
        skin, morph = img.array(root, 84, 12)
        self.assertEqual(img.u32(img.ptr(skin, 8), 68), 1)
        self.assertEqual(img.u32(morph), 1)
        rec = img.ptr(morph, 8)
        self.assertEqual(img.text(rec), "#geo")
        self.assertEqual(img.u32(rec, 4), 1)
        self.assertEqual(img.u32(rec, 8), 1)
        self.assertEqual(img.raw(img.ptr(rec, 12), 4), struct.pack("<f", 0.5))
        self.assertEqual(img.u32(rec, 16), 1)

    def test_modular_instance(self):
        s = SceneFile()
        s.add_visual_scene("v", [{"id": "n", "sid": "joint", "instances": [
            (11, None, 2, [], sk.modular_instance([("head", "#h1", ["#h1", ("#h2", [4])])], further=3))]}])
        img, root = read(s)
        (scene,) = img.array(root, 108, 16)
        node = img.ptr(scene, 12)
        self.assertEqual(img.text(node, 8), "joint")
        (entry,) = img.array(node, 64, 8)
        self.assertEqual(img.u32(entry), 11)
        head = img.ptr(entry, 4)
        self.assertEqual(img.u32(head, 20), 2)
        self.assertEqual(img.u32(head, 32), 3)
        (category,) = img.array(head, 24, 16)
        self.assertEqual(img.text(category), "head")
        self.assertEqual(img.text(category, 4), "#h1")
        first, second = img.array(category, 8, 24)
        self.assertEqual(img.text(first, 4), "#h1")
        self.assertEqual(img.text(second, 4), "#h2")
        self.assertEqual(img.u32(second, 12), 1)
        self.assertEqual(img.u32(img.ptr(second, 16), 8), 4)


if __name__ == "__main__":
    unittest.main()
