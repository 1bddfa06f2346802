"""The scene-file image writer: golden bytes of a small image, shared-file references and the checks it makes."""

import struct
import unittest

from tessim_data.bres import ImageWriter, SHARED_TAG
from tessim_data.scene_file import SceneFile


class BresImages(unittest.TestCase):
    def test_golden_bytes_of_a_small_main_file(self):
        w = ImageWriter()
        root = w.block(8)
        root.ptr(0, w.text("ab"))
        root.u32(4, 0x01020304)
        w.set_root(root)
        data = w.tobytes()
        header = b"BRES" + struct.pack("<HHIIIIIII", 0, 0, 40, 68, 3, 0, 40, 0, 56) + struct.pack("<I", 52)
        table = struct.pack("<3I", 24, 32, 56)
        body = struct.pack("<I", 0) + struct.pack("<II", 64, 0x01020304) + b"ab\0\0"
        self.assertEqual(data, header + table + body)

    def test_shared_file_offsets_carry_the_tag(self):
        shared = ImageWriter(shared=True)
        text = shared.text("common")
        holder = shared.block(4)
        holder.ptr(0, text)
        shared.set_root(holder)
        data = shared.tobytes()
        n = struct.unpack_from("<I", data, 16)[0]
        self.assertEqual(struct.unpack_from("<I", data, 20)[0], SHARED_TAG)
        entries = struct.unpack_from("<%dI" % n, data, 40)
        self.assertTrue(all(e & SHARED_TAG for e in entries))
        ref = shared.ref(text)
        self.assertEqual(ref.stored, SHARED_TAG | (40 + 4 * n + 0))
        main = ImageWriter(shared_name="common.bdae")
        root = main.block(4)
        root.ptr(0, ref)
        main.set_root(root)
        out = main.tobytes()
        name_at = struct.unpack_from("<I", out, 36)[0]
        self.assertEqual(struct.unpack_from("<I", out, name_at)[0], len("common.bdae") + 1)
        self.assertEqual(out[name_at + 4:name_at + 16], b"common.bdae\0")
        root_at = struct.unpack_from("<I", out, 32)[0]
        self.assertEqual(struct.unpack_from("<I", out, root_at)[0], ref.stored)

    def test_refusals(self):
        with self.assertRaises(ValueError):
            ImageWriter(shared_name="x" * 256)
        w = ImageWriter()
        with self.assertRaises(ValueError):
            w.block(8).ptr(2, w.text("x"))

    def test_scene_file_root_counts(self):
        s = SceneFile()
        s.add_image("i", "i.png")
        s.add_effect("e")
        s.add_material("m", 0)
        data = s.tobytes()
        n = struct.unpack_from("<I", data, 16)[0]
        root_at = struct.unpack_from("<I", data, 32)[0] - 4 * n
        body = data[:40] + data[40 + 4 * n:]
        self.assertEqual(struct.unpack_from("<I", body, root_at + 52)[0], 1)
        self.assertEqual(struct.unpack_from("<I", body, root_at + 60)[0], 1)
        self.assertEqual(struct.unpack_from("<I", body, root_at + 68)[0], 1)
        self.assertEqual(struct.unpack_from("<I", body, root_at + 8)[0], 0, "not processed when stored")
        # Written twice, the same bytes.
        t = SceneFile()
        t.add_image("i", "i.png")
        t.add_effect("e")
        t.add_material("m", 0)
        self.assertEqual(t.tobytes(), data)


if __name__ == "__main__":
    unittest.main()
