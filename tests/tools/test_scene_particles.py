"""Particle records as the writer lays them out: an emitter record field by field, the three force parameter
blocks, and an emitter instance with its force references after the common head."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_scene_file import read  # noqa: E402
from tessim_data import scene_particles as sp  # noqa: E402
from tessim_data.scene_file import SceneFile  # noqa: E402


class ParticleRecords(unittest.TestCase):
    def test_emitter_record(self):
        s = SceneFile()
        sp.add_emitter(s, "fire", type=2, shape=(1.5, 3), max_particles=40, birth_rate=12, life=2,
                       life_variation=0.5, target_size=0.25, size_variation=0.1, growth=0.2, fade=0.3, speed=4,
                       speed_variation=0.2, direction_type=1, direction=(0, 1, 0, 0.1), anim_offset=1,
                       anim_offset_variation=0.5, key_mapping=1, anim_length=2, anim_length_variation=0.25,
                       anim_scale=1.5, anim_scale_variation=0.75, spin_time=3, spin_variation=0.125,
                       spin_phase=0.5, spin_phase_variation=0.0625, spin_axis_type=1, spin_axis=(1, 0, 0, 0.5))
        img, root = read(s)
        (e,) = img.array(root, 92, 144)
        self.assertEqual(img.text(e), "fire")
        self.assertEqual(img.raw(e + 4, 8), struct.pack("<Ii", 0, 2))
        self.assertEqual(img.raw(img.ptr(e, 12), 8), struct.pack("<2f", 1.5, 3))
        self.assertEqual(img.raw(e + 16, 60),
                         struct.pack("<IIiIfIffffffffi", 0, 0, 40, 0, 12, 0, 2, 0.5, 0.25, 0.1, 0.2, 0.3, 4, 0.2, 1))
        self.assertEqual(img.raw(img.ptr(e, 76), 16), struct.pack("<4f", 0, 1, 0, 0.1))
        self.assertEqual(img.raw(e + 80, 60),
                         struct.pack("<12xffiffffffffi", 1, 0.5, 1, 2, 0.25, 1.5, 0.75, 3, 0.125, 0.5, 0.0625, 1))
        self.assertEqual(img.raw(img.ptr(e, 140), 16), struct.pack("<4f", 1, 0, 0, 0.5))

    def test_force_blocks(self):
        s = SceneFile()
        sp.add_force(s, "g", sp.GRAVITY, strength=0.01, decay=0.5, type=1)
        sp.add_force(s, "w", sp.WIND, strength=1, decay=2, type=3, turbulence=4, frequency=5, scale=6)
        sp.add_force(s, "d", sp.DEFLECTOR, bounce=1, variation=2, chaos=3, friction=4, inheritVelocity=5,
                     width=6, length=7)
        img, root = read(s)
        g, w, d = img.array(root, 100, 16)
        self.assertEqual([img.text(f) for f in (g, w, d)], ["g", "w", "d"])
        self.assertEqual([img.u32(f, 8) for f in (g, w, d)], [0, 1, 2])
        self.assertEqual(img.raw(img.ptr(g, 12), 12), struct.pack("<ffi", 0.01, 0.5, 1))
        self.assertEqual(img.raw(img.ptr(w, 12), 24), struct.pack("<ffifff", 1, 2, 3, 4, 5, 6))
        self.assertEqual(img.raw(img.ptr(d, 12), 28), struct.pack("<7f", 1, 2, 3, 4, 5, 6, 7))

    def test_emitter_instance_with_force_references(self):
        s = SceneFile()
        s.add_visual_scene("v", [{"id": "n", "instances": [
            sp.emitter_instance("#fire", 3, [1], ["#holder", "#other"]), sp.force_instance("#g")]}])
        img, root = read(s)
        (scene,) = img.array(root, 108, 16)
        node = img.ptr(scene, 12)
        emitter, force = img.array(node, 64, 8)
        self.assertEqual(img.u32(emitter), 9)
        head = img.ptr(emitter, 4)
        self.assertEqual(img.text(head, 4), "#fire")
        self.assertEqual(img.raw(head + 12, 4), struct.pack("<I", 1))
        self.assertEqual(img.raw(head + 20, 8), struct.pack("<iI", 3, 2))
        names = img.ptr(head, 28)
        self.assertEqual([img.text(names, 4 * i) for i in range(2)], ["#holder", "#other"])
        self.assertEqual(img.u32(force), 10)
        self.assertEqual(img.text(img.ptr(force, 4), 4), "#g")


if __name__ == "__main__":
    unittest.main()
