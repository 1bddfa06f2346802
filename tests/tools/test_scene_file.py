"""Scene-file records of geometry, cameras, lights and instances as the writer lays them out: the bytes of each
record field by field, pointer fields by what they point at."""

import io
import struct
import unittest
import zipfile

from tessim_data.scene_file import SceneFile, zipped


class Image:
    """A written image read back: records by the file offsets its pointer fields hold."""

    def __init__(self, data):
        self.data = data
        self.n = struct.unpack_from("<I", data, 16)[0]
        self.table = set(struct.unpack_from("<%dI" % self.n, data, 40))

    def u32(self, at, delta=0):
        return struct.unpack_from("<I", self.data, at + delta)[0]

    def ptr(self, at, delta=0):
        """The file offset a pointer field holds, None for a null field; the field must be in the table."""
        value = self.u32(at, delta)
        if value == 0:
            return None
        assert at + delta in self.table, "pointer field %d not relocated" % (at + delta)
        return value

    def text(self, at, delta=0):
        target = self.ptr(at, delta)
        if target is None:
            return None
        return self.data[target:self.data.index(b"\0", target)].decode()

    def raw(self, at, size):
        return self.data[at:at + size]

    def array(self, root, at, stride):
        count = self.u32(root, at)
        first = self.ptr(root, at + 4)
        return [first + stride * i for i in range(count)]


def read(s):
    img = Image(s.tobytes())
    return img, img.ptr(32)


class SceneFileRecords(unittest.TestCase):
    def test_unpacked_mesh(self):
        s = SceneFile()
        s.add_geometry("quad", dict(box=(-1, -2, 0, 1, 2, 0.5),
                                    sources=[(6, [0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0]),
                                             (2, [1, -1, 300, 4])],
                                    buffers=[dict(kind=1, position=0, tex=1, indices=[0, 2, 1]),
                                             dict(position=0, indices=[], count=0, lowest=-1, highest=7)]))
        img, root = read(s)
        (geometry,) = img.array(root, 76, 16)
        self.assertEqual(img.text(geometry), "quad")
        self.assertEqual(img.raw(geometry + 4, 8), struct.pack("<II", 0, 0))
        mesh = img.ptr(geometry, 12)
        self.assertEqual(img.raw(mesh, 8), struct.pack("<II", 0, 0), "unpacked, no packed vertex count")
        self.assertEqual(img.raw(mesh + 12, 4), struct.pack("<I", 2))
        self.assertEqual(img.raw(mesh + 20, 24), struct.pack("<6f", -1, -2, 0, 1, 2, 0.5))
        sources = img.ptr(mesh, 8)
        self.assertEqual(img.raw(sources, 12), struct.pack("<III", 6, 0, 9))
        self.assertEqual(img.raw(img.ptr(sources, 12), 36), struct.pack("<9f", 0, 0, 0, 1, 0, 0, 1, 1, 0))
        self.assertEqual(img.raw(sources + 20, 12), struct.pack("<III", 2, 0, 4))
        self.assertEqual(img.raw(img.ptr(sources, 32), 8), struct.pack("<4h", 1, -1, 300, 4))
        first, second = [img.ptr(mesh, 16) + 40 * i for i in range(2)]
        self.assertEqual(img.raw(first, 28),
                         struct.pack("<I8x4B4B4BI", 1, 0, 0xFF, 0, 0, 1, 0xFF, 0, 0, 0xFF, 0, 0, 0, 3))
        self.assertEqual(img.raw(img.ptr(first, 28), 6), struct.pack("<3H", 0, 2, 1))
        self.assertEqual(img.raw(first + 32, 8), struct.pack("<hhI", 0, 2, 0))
        self.assertIsNone(img.ptr(second, 28), "no indices: a null field")
        self.assertEqual(img.raw(second + 32, 4), struct.pack("<hh", -1, 7))

    def test_packed_mesh(self):
        s = SceneFile()
        vertices = struct.pack("<3hxx2f", 1, 2, 3, 0.5, 0.25) * 2
        s.add_geometry("packed", dict(packed=True, stride=16, vertex_count=2,
                                      sources=[(0, 2, (0.5, 0.5, 0.5, 1, 2, 3)), (8, 6, None)],
                                      vertices=vertices, buffers=[dict(position=0, tex=1, indices=[0, 1, 1])]))
        img, root = read(s)
        mesh = img.ptr(img.array(root, 76, 16)[0], 12)
        self.assertEqual(img.raw(mesh, 8), struct.pack("<II", 1, 2))
        rec = img.ptr(mesh, 8)
        self.assertEqual(img.raw(rec, 4), struct.pack("<I", 16))
        self.assertEqual(img.raw(img.ptr(rec, 8), 8), struct.pack("<2I", 0, 8))
        self.assertEqual(img.raw(img.ptr(rec, 16), 8), struct.pack("<2I", 2, 6))
        quants = img.ptr(rec, 32)
        self.assertEqual(img.raw(img.ptr(quants), 24), struct.pack("<6f", 0.5, 0.5, 0.5, 1, 2, 3))
        self.assertIsNone(img.ptr(quants, 4))
        self.assertEqual(img.raw(img.ptr(rec, 36), 32), vertices)

    def test_cameras_and_lights(self):
        s = SceneFile()
        s.add_camera("eye", 0, 90.0, 1.5, "#target")
        s.add_camera("flat", 1, 8.0, 2.0)
        s.add_light("lamp", 2, (255, 128, 0, 64), 2.0, (1.0, 0.5, 0.25, 30.0, 4.0))
        s.add_light("sky", 0, params=())
        img, root = read(s)
        eye, flat = img.array(root, 36, 28)
        self.assertEqual(img.text(eye), "eye")
        self.assertEqual(img.raw(eye + 4, 20), struct.pack("<Iff8x", 0, 90.0, 1.5))
        self.assertEqual(img.text(eye, 24), "#target")
        self.assertEqual(img.raw(flat + 4, 12), struct.pack("<Iff", 1, 8.0, 2.0))
        self.assertEqual(img.text(flat, 24), "")
        lamp, sky = img.array(root, 44, 24)
        self.assertEqual(img.text(lamp), "lamp")
        self.assertEqual(img.raw(lamp + 4, 16), struct.pack("<II4Bf", 0, 2, 255, 128, 0, 64, 2.0))
        self.assertEqual(img.raw(img.ptr(lamp, 20), 20), struct.pack("<5f", 1, 0.5, 0.25, 30, 4))
        self.assertIsNone(img.ptr(sky, 20))

    def test_instances_of_other_files(self):
        s = SceneFile()
        s.add_visual_scene("v", [{"id": "n", "instances": [
            (3, "parts.bdae#wheel", 2, [1, "paint.bdae#red", "#local"]),
            (3, "#here", 0, [])]}])
        img, root = read(s)
        (scene,) = img.array(root, 108, 16)
        node = img.ptr(scene, 12)
        entries = img.array(node, 64, 8)
        self.assertEqual(img.u32(entries[0]), 3)
        other = img.ptr(entries[0], 4)
        self.assertEqual(img.text(other), "parts.bdae")
        self.assertEqual(img.text(other, 4), "#wheel")
        self.assertEqual(img.raw(other + 8, 4) + img.raw(other + 20, 4), struct.pack("<Ii", 0, 2))
        bindings = img.array(other, 12, 20)
        self.assertEqual([img.text(b) for b in bindings], [None, "paint.bdae", None])
        self.assertEqual([img.text(b, 4) for b in bindings], [None, "#red", "#local"])
        self.assertEqual(img.u32(bindings[0], 8), 1)
        here = img.ptr(entries[1], 4)
        self.assertIsNone(img.ptr(here), "this file's geometry names no file")
        self.assertEqual(img.text(here, 4), "#here")

    def test_material_texture_parameters(self):
        s = SceneFile()
        s.add_material("m", 2, [("plain", 12, 1), ("counted", 12, {"count": 3, "image": 0}),
                                ("none", 12, {"count": 1, "image": None}), ("uncounted", 12, {"image": 4})],
                       image_a=1)
        img, root = read(s)
        (material,) = img.array(root, 68, 64)
        self.assertEqual(img.text(material), "m")
        self.assertEqual(img.raw(material + 24, 4) + img.raw(material + 36, 8),
                         struct.pack("<IIi", 2, 1, -1))
        params = img.array(material, 16, 24)
        self.assertEqual([img.text(p) for p in params], ["plain", "counted", "none", "uncounted"])
        self.assertEqual([img.u32(p, 8) for p in params], [12] * 4)
        # Each value field points at a cell, the cell at the image index.
        self.assertEqual([img.raw(img.ptr(img.ptr(p, 20)), 4) for p in params],
                         [struct.pack("<i", v) for v in (1, 0, -1, 4)])
        self.assertEqual([img.raw(img.ptr(p, 16), 4) for p in params[:3]],
                         [struct.pack("<I", c) for c in (1, 3, 1)])
        self.assertIsNone(img.ptr(params[3], 16), "no count written")

    def test_billboard_and_up_axis(self):
        s = SceneFile(up_axis=2)
        s.add_visual_scene("v", [{"id": "b", "billboard": (2, 1, (0, 0, 1), (0, 1, 0))}, {"id": "plain"}])
        img, root = read(s)
        self.assertEqual(img.u32(root, 4), 2)
        nodes = img.ptr(img.array(root, 108, 16)[0], 12)
        self.assertEqual(img.raw(img.ptr(nodes, 76), 32), struct.pack("<II6f", 2, 1, 0, 0, 1, 0, 1, 0))
        self.assertIsNone(img.ptr(nodes + 80, 76))

    def test_zip_wrapped_images(self):
        image = SceneFile().tobytes()
        data = zipped(image, quantized=True)
        self.assertEqual(data, zipped(image, quantized=True), "the same bytes every time")
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            self.assertEqual(archive.namelist(), ["little_endian_quantized.bdae"])
            self.assertEqual(archive.read("little_endian_quantized.bdae"), image)
        with zipfile.ZipFile(io.BytesIO(zipped(image))) as archive:
            self.assertEqual(archive.namelist(), ["little_endian_not_quantized.bdae"])


if __name__ == "__main__":
    unittest.main()
