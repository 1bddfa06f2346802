"""Animations with channels as the writer lays them out: SAnimation, its sources, samplers and channels and the
default value, field by field."""

import struct
import unittest

from tessim_data.scene_anim import MATERIAL_PARAMETER, MORPH_WEIGHT, SCALE_V_C, UBYTE, add_texture_transform, add_track
from tessim_data.scene_file import NONE, SceneFile
from test_scene_file import read


class SceneAnimRecords(unittest.TestCase):
    def test_track_with_sub_index_and_default(self):
        s = SceneFile()
        add_track(s, "w", "blob", MORPH_WEIGHT, [0, -5], [0.5, 1.0], sub=3, default=(1, 2, 3), interpolation=0)
        img, root = read(s)
        (anim,) = img.array(root, 16, 36)
        self.assertEqual(img.text(anim), "w")
        sources = img.array(anim, 4, 16)
        self.assertEqual(len(sources), 2)
        # Times: element type 5 (int), one component, two keys of signed 32-bit milliseconds.
        self.assertEqual(struct.unpack_from("<3I", img.data, sources[0]), (5, 1, 2))
        self.assertEqual(struct.unpack_from("<2i", img.data, img.ptr(sources[0], 12)), (0, -5))
        self.assertEqual(struct.unpack_from("<3I", img.data, sources[1]), (6, 1, 2))
        self.assertEqual(struct.unpack_from("<2f", img.data, img.ptr(sources[1], 12)), (0.5, 1.0))
        (sampler,) = img.array(anim, 12, 20)
        self.assertEqual(struct.unpack_from("<5I", img.data, sampler), (0, 0, 1, NONE, NONE))
        (channel,) = img.array(anim, 20, 16)
        self.assertEqual(img.text(channel, 4), "blob")
        self.assertEqual(img.u32(channel, 8), MORPH_WEIGHT)
        self.assertEqual(img.raw(channel + 12, 4), b"\x03\0\0\0")
        self.assertEqual(img.u32(anim, 28), 0)
        self.assertEqual(struct.unpack_from("<3f", img.data, img.ptr(anim, 32)), (1.0, 2.0, 3.0))

    def test_material_parameter_and_texture_transform(self):
        s = SceneFile()
        add_track(s, "c", "mat", MATERIAL_PARAMETER, [0], [(1, 2, 3)], element=UBYTE, sub="tint")
        add_texture_transform(s, "t", "mat", "texmat", [(SCALE_V_C, [0, 10], [1.0, 2.0], 0)])
        img, root = read(s)
        colour, transform = img.array(root, 16, 36)
        values = img.array(colour, 4, 16)[1]
        self.assertEqual(struct.unpack_from("<3I", img.data, values), (UBYTE, 3, 1))
        self.assertEqual(img.raw(img.ptr(values, 12), 3), b"\x01\x02\x03")
        (channel,) = img.array(colour, 20, 16)
        self.assertEqual(img.text(channel, 12), "tint")
        self.assertIsNone(img.ptr(colour, 32))
        (channel,) = img.array(transform, 20, 16)
        self.assertEqual(img.u32(channel, 8), 256 + SCALE_V_C)
        self.assertEqual(img.text(channel, 12), "texmat")
        (sampler,) = img.array(transform, 12, 20)
        self.assertEqual(struct.unpack_from("<3I", img.data, sampler), (0, 0, 1))
        self.assertEqual(struct.unpack_from("<5f", img.data, img.ptr(transform, 32)), (0.0, 0.0, 0.0, 1.0, 1.0))

    def test_image_list_animation(self):
        s = SceneFile()
        s.add_image_list("flip", ["a.png", "b.png"], times=[0, 250])
        img, root = read(s)
        (image,) = img.array(root, 52, 20)
        anim = img.ptr(image, 16) + 4
        times = img.array(anim, 4, 16)[0]
        self.assertEqual(struct.unpack_from("<2i", img.data, img.ptr(times, 12)), (0, 250))
        (channel,) = img.array(anim, 20, 16)
        self.assertEqual((img.text(channel, 4), img.u32(channel, 8)), ("flip", 15))


if __name__ == "__main__":
    unittest.main()
