"""The effect-file writer: golden bytes of a small effect, and the game's effects as the bundle holds them."""

import os
import struct
import unittest
from pathlib import Path

from tessim_data import beff
from tessim_data.beff import ADDITIVE, FREE, GRAVITY, Affector, Desc, Emitter, SceneFile


def i32(*values):
    return b"".join(struct.pack("<i", v) for v in values)


def f32(*values):
    return b"".join(struct.pack("<f", v) for v in values)


class BeffFiles(unittest.TestCase):
    def test_golden_bytes_of_a_scene_file_and_an_emitter(self):
        effect = [SceneFile("a.bdae"),
                  Emitter(uid="n", life=30, interval=2, tracks={"speed": [(0, 1.5), (10, 0.5)]},
                          desc=Desc(particle=FREE, blend=ADDITIVE, texture="t.tga", tracks={"alpha": [(5, 7)]}),
                          affectors=[Affector(GRAVITY, strength=[(0, 0.25)], direction=[(0, (0.0, -1.0, 0.0))],
                                              param=3)])]
        expected = bytearray(b"beff" + i32(2, 2))
        expected += i32(1, 7) + b"a.bdae\0"
        expected += i32(0) + i32(2) + b"n\0" + i32(0)
        expected += i32(0, 0, 2, 0, 30, 0, 2, 0, 0, 0, 0)
        for name, _ in beff.EMITTER_TRACKS:
            expected += i32(2, 0) + f32(1.5) + i32(10) + f32(0.5) if name == "speed" else i32(0)
        expected += i32(FREE, 100, 0, 0, 0) + f32(0) + i32(0) + f32(0) + i32(0) + f32(0) + i32(0)
        expected += i32(0, 0, 0, 0, ADDITIVE) + i32(6) + b"t.tga\0"
        for name, _ in beff.DESC_TRACKS:
            expected += i32(1, 5, 7) if name == "alpha" else i32(0)
        expected += i32(1) + i32(3, GRAVITY) + i32(1, 0) + f32(0.25) + i32(1, 0) + f32(0.0, -1.0, 0.0)
        self.assertEqual(beff.encode(effect), bytes(expected))

    def test_unknown_track_names_are_refused(self):
        with self.assertRaises(ValueError):
            beff.encode([Emitter(tracks={"sped": [(0, 1.0)]})])

    def test_the_bundle_holds_the_games_effects(self):
        bundle = Path(os.environ.get("TESSIM_BUNDLE", ""))
        if not (bundle / "1.beff").exists():
            self.skipTest("no bundle built")
        for name in ("1.beff", "2.beff", "EffectEditor1.beff", "eff_spark.tga", "eff_star.tga", "eff_glow.tga"):
            self.assertTrue((bundle / name).exists(), name)
        data = (bundle / "1.beff").read_bytes()
        self.assertEqual(data[:12], b"beff" + i32(2, 10))


if __name__ == "__main__":
    unittest.main()
