"""Scene files: the root record SCollada and the records it counts, written as a "BRES" image (see bres.py).

Record layouts (byte offsets; counted arrays are a 32-bit count followed by a pointer to the first element):
  SCollada (148)   0 version text, 4 up axis, 8 processed (0 when stored), 12 flag, 16 animations (36 each),
                   24 events, 28 animation clips (12), 36 cameras (28), 44 lights (24), 52 images (20),
                   60 effects (116), 68 materials (64), 76 geometries (16), 84 controllers (12), 92 emitters
                   (144), 100 forces (16), 108 visual scenes (16), 140 scene instances (8)
  SAnimation (36)  0 id, 4/8 sources (16 each: 8 count, 12 data), 12/16 samplers (20 each: 0 interpolation,
                   4 input, 8 output, 12 in-tangent, 16 out-tangent source indices, -1 none), 20/24 channels
                   (16 each: 4 target, 8 type, 12 sub-index byte or parameter name), 28 track (0 when
                   stored), 32 default value
  SImage (20)      0 id, 8 file name, 12 image-list flag, 16 0 or the image-list record (a word, then an
                   SAnimation: source 0 the frames' key times, source 1 a slot per frame, source 2 the
                   names, channel 0 of type 15 on the list's id)
  SEffect (116)    0 id, parameter lists at 16, 40, 68, 96 (24-byte parameters: 0 name, 4 type, 20 a pointer
                   to a cell that points at the value)
  SMaterial (64)   0 id, 4 name, 16 parameters (24 each: 0 name, 8 type, 20 a pointer to a cell that points at
                   the value), 24 effect index, 36 and 40 image indices (-1 none)
  SGeometry (16)   0 id, 8 kind (0 mesh), 12 mesh record SMesh
  SMesh (44)       0 packed flag, 4 vertex count (packed), 8 stream sources, 12/16 mesh buffers (40 each),
                   20 bounding box (minimum x, y, z, maximum x, y, z)
                   unpacked sources (20 each): 0 component type, 8 value count, 12 data
                   packed record (40): 0 vertex stride, 8 per-source byte offsets, 16 per-source component
                   types, 32 per-source quantisation (a pointer to six floats, or null), 36 first vertex
  SMeshBuffer (40) 0 primitive kind, 12 position, 13 normal, 16 first and 17 second texture-coordinate, 20
                   colour source index (signed byte, -1 none), 24 index count, 28 16-bit indices, 32 lowest
                   and 34 highest vertex index (signed 16-bit)
  SCamera (28)     0 id, 4 kind (0 perspective), 8 horizontal field of view or magnification, 12 aspect, 24
                   target url
  SLight (24)      0 id, 8 kind (0 ambient, 1 point, 2 spot, 3 directional), 12 colour bytes r, g, b, a, 16
                   intensity, 20 parameters (attenuation constant, linear, quadratic; cone angle, falloff)
  SController (12) 0 kind (0 skin, 1 morph), 4 id, 8 record; a morph record holds its source url at 0, its
                   method at 4, its weights at 8/12, its target count at 16 and its target geometry indices at 20
  SVisualScene(16) 0 id, 4 name, 8 node count, 12 nodes
  SNode (80)       0 id, 4 name, 8 scope id, 12 position, 24 rotation (x, y, z, w), 40 scale, 56 children, 64
                   instances (8 each: kind, record), 72 user property, 76 billboard (SBillboard: 0 kind, 4 mode,
                   8 axis A, 20 axis B)
  SInstance (24)   0 file name of another scene file or null, 4 url, 12/16 material bindings, 20 layer
  SInstanceMaterial (20) 0 file name of another scene file or null, 4 url, 8 material index
A url "other.bdae#id" names the record `id` of the scene file "other.bdae" (relative to this file's folder).
Parameter type 12 is a texture; its value is an image index.
"""
import io
import struct
import zipfile

from tessim_data.bres import ImageWriter

VERSION = "0,0,0,662"
TEXTURE = 12
NONE = 0xFFFFFFFF


def zipped(image, quantized=False):
    """A scene file as a ZIP archive holding the image under the entry name the loader looks for; the same
    bytes on every run (a fixed entry date)."""
    out = io.BytesIO()
    name = "little_endian_quantized.bdae" if quantized else "little_endian_not_quantized.bdae"
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0)), image)
    return out.getvalue()


class SceneFile:
    def __init__(self, version=VERSION, shared=False, shared_name=None, up_axis=1):
        """up_axis: 0 X, 1 Y, 2 Z up."""
        self.w = ImageWriter(shared=shared, shared_name=shared_name)
        self.root = self.w.block(148)
        if version is not None:
            self.root.ptr(0, self.w.text(version))
        self.root.u32(4, up_axis)
        self.w.set_root(self.root)
        self.animations = []
        self.images = []
        self.effects = []
        self.materials = []
        self.geometries = []
        self.cameras = []
        self.lights = []
        self.controllers = []
        self.scenes = []
        # Ids of the visual scenes the file instantiates, in order.
        self.scene_list = []
        # Further counted arrays of the root record, written by the record modules:
        # root offset -> (items, stride, fill(array block, offset, item)).
        self.extra_arrays = {}

    # Small helpers
    def _value_cell(self, value):
        """A cell that points at a 32-bit value."""
        value_block = self.w.u32_array([value])
        cell = self.w.block(4)
        cell.ptr(0, value_block)
        return cell

    def _animation(self, block, at, ident, sources, samplers, channels=(), default=None):
        """An SAnimation at `at` of `block`: sources as (count, data block or None) or (element type,
        components, count, data), samplers as (interpolation, input, output, in_tangent, out_tangent)
        source indices, channels as (target, type, sub-index byte or parameter name or None), default
        as floats or None (see scene_anim.py)."""
        if ident:
            block.ptr(at, self.w.text(ident))
        src = self.w.block(16 * max(1, len(sources)))
        for i, source in enumerate(sources):
            if len(source) == 4:
                src.u32(16 * i, source[0]).u32(16 * i + 4, source[1])
            count, data = source[-2:]
            src.u32(16 * i + 8, count)
            if data is not None:
                src.ptr(16 * i + 12, data)
        block.u32(at + 4, len(sources)).ptr(at + 8, src if sources else None)
        smp = self.w.block(20 * max(1, len(samplers)))
        for i, s in enumerate(samplers):
            for k, v in enumerate(s):
                smp.u32(20 * i + 4 * k, v)
        block.u32(at + 12, len(samplers)).ptr(at + 16, smp if samplers else None)
        if channels:
            chn = self.w.block(16 * len(channels))
            for i, (target, kind, sub) in enumerate(channels):
                if target is not None:
                    chn.ptr(16 * i + 4, self.w.text(target))
                chn.u32(16 * i + 8, kind)
                if isinstance(sub, str):
                    chn.ptr(16 * i + 12, self.w.text(sub))
                elif sub is not None:
                    chn.u8(16 * i + 12, sub)
            block.u32(at + 20, len(channels)).ptr(at + 24, chn)
        if default is not None:
            dflt = self.w.block(4 * max(1, len(default)))
            dflt.floats(0, default)
            block.ptr(at + 32, dflt)

    # Records
    def add_animation(self, ident, times, values, interpolation=1):
        """An animation with key times (ms) and float values, sampler 0 reading sources 0 and 1."""
        times_block = self.w.block(4 * len(times))
        for i, t in enumerate(times):
            times_block.f32(4 * i, float(t))
        values_block = self.w.block(4 * len(values))
        for i, v in enumerate(values):
            values_block.f32(4 * i, float(v))
        self.animations.append((ident, [(len(times), times_block), (len(values), values_block)],
                                [(interpolation, 0, 1, NONE, NONE)]))
        return len(self.animations) - 1

    def add_image(self, ident, file_name):
        self.images.append(("file", ident, file_name))
        return len(self.images) - 1

    def add_image_list(self, ident, frame_names, times=None):
        """Frames shown from their key times (ms; 100 ms apart by default), driving the list's own
        animation (channel type 15 on the list's id)."""
        times = list(times) if times is not None else [100 * i for i in range(len(frame_names))]
        self.images.append(("list", ident, (frame_names, times)))
        return len(self.images) - 1

    def add_effect(self, ident, parameter_lists=((), (), (), ())):
        """parameter_lists: four lists of (name, type, value)."""
        self.effects.append((ident, parameter_lists))
        return len(self.effects) - 1

    def add_effect_record(self, ident, techniques, params=()):
        """A full effect: techniques as (name, [pass dicts]), see _pass; params (new parameters) as dicts:
        name, type (file type), shader_type, count (element count, None: no dimensions), dims (number of
        dimensions, default 1), values (bytes, or for samplers a list of image indices or None)."""
        self.effects.append((ident, ("full", techniques, params)))
        return len(self.effects) - 1

    def _pass(self, array, at, p):
        """A 156-byte pass: vertex (fixed-function vertex word), units (up to four (env mode, combine,
        rgb scale, alpha scale)), word (fragment word), factors (source | destination << 4), stencil_ref,
        stencil_mask, flags_a, flags_b, blend_color, line_width, point_size, offset_factor, offset_units,
        coverage, bindings ((type, steps, parameter index, stage), ...)."""
        array.u32(at + 4, p.get("vertex", 0))
        units = list(p.get("units", ()))
        for u in range(4):
            env, combine, rgb, alpha = units[u] if u < len(units) else (0, 0x5862A000, 1.0, 1.0)
            array.u32(at + 8 + 16 * u, env).u32(at + 12 + 16 * u, combine)
            array.f32(at + 16 + 16 * u, rgb).f32(at + 20 + 16 * u, alpha)
        array.u32(at + 72, p.get("word", 0))
        array.u8(at + 76, p.get("factors", 0x01))
        array.u8(at + 78, p.get("stencil_ref", 0)).u8(at + 79, p.get("stencil_mask", 0xFF))
        array.u32(at + 84, p.get("flags_a", 0)).u32(at + 88, p.get("flags_b", 0))
        array.u32(at + 92, p.get("blend_color", 0))
        array.f32(at + 112, p.get("line_width", 1.0)).f32(at + 116, p.get("point_size", 1.0))
        array.f32(at + 120, p.get("offset_factor", 0.0)).f32(at + 124, p.get("offset_units", 0.0))
        array.f32(at + 128, p.get("coverage", 1.0))
        bindings = p.get("bindings", ())
        if bindings:
            block = self.w.block(8 * len(bindings))
            for i, b in enumerate(bindings):
                for k, v in enumerate(b):
                    block.u16(8 * i + 2 * k, v)
            array.u32(at + 148, len(bindings)).ptr(at + 152, block)

    def _element_cells(self, values):
        """One 32-bit cell per element: a text for a str, an image index for an int, -1 for None."""
        block = self.w.block(4 * max(1, len(values)))
        for k, v in enumerate(values):
            if isinstance(v, str):
                block.ptr(4 * k, self.w.text(v))
            else:
                block.u32(4 * k, NONE if v is None else v)
        return block

    def _new_params(self, owner, at, params, type_at):
        if not params:
            return
        array = self.w.block(24 * len(params))
        for i, prm in enumerate(params):
            base = 24 * i
            if prm.get("name") is not None:
                array.ptr(base, self.w.text(prm["name"]))
            array.u32(base + type_at, prm["type"])
            if type_at == 4:
                array.u32(base + 8, prm.get("shader_type", 0))
                array.u32(base + 12, prm.get("dims", 1))
            if prm.get("count") is not None:
                array.ptr(base + 16, self.w.u32_array([prm["count"]]))
            values = prm.get("values")
            if isinstance(values, (bytes, bytearray)):
                array.ptr(base + 20, self.w.bytes_block(values))
            elif values is not None:
                # Samplers: one record per element whose first field names an image (an index here,
                # a reference once loaded). Lights: one text per element naming a light ("#" and its id).
                array.ptr(base + 20, self._element_cells(values))
        owner.u32(at, len(params)).ptr(at + 4, array)

    def add_material(self, ident, effect, parameters=(), image_a=NONE, image_b=NONE, name=None):
        """parameters: (name, type, value); a texture's value is an image index (one element), or a dict
        with "image" (an index, or None for none) and "count" (the element count as stored; None leaves the
        count out)."""
        self.materials.append((ident, name or ident, effect, parameters, image_a, image_b))
        return len(self.materials) - 1

    def add_geometry(self, ident, mesh=None, kind=0):
        """A geometry; mesh (see _mesh) gives its SMesh record, None leaves the record out."""
        self.geometries.append((ident, kind, mesh))
        return len(self.geometries) - 1

    def add_camera(self, ident, kind=0, angle=60.0, aspect=1.0, target=""):
        """kind 0 perspective (angle: horizontal field of view in degrees), else orthographic (angle: the
        horizontal magnification); target: a url of the node to aim at, or empty."""
        self.cameras.append((ident, kind, angle, aspect, target))
        return len(self.cameras) - 1

    def add_light(self, ident, kind=1, rgba=(255, 255, 255, 255), intensity=1.0, params=(1.0, 0.0, 0.0)):
        self.lights.append((ident, kind, rgba, intensity, params))
        return len(self.lights) - 1

    def _mesh(self, m):
        """An SMesh from a dict:
          box: (min x, y, z, max x, y, z); buffers: dicts (kind, position, normal, tex, tex2, color source
          indices (-1 none), indices, and optionally count, lowest, highest as stored).
          Unpacked: sources: (component type, values: floats for type 6, else ints, or bytes as stored).
          Packed: packed=True, stride, vertex_count, sources: (byte offset, component type, quantisation
          (six floats) or None), vertices: the interleaved bytes."""
        mesh = self.w.block(44)
        mesh.floats(20, m.get("box", (-1.0, -1.0, -1.0, 1.0, 1.0, 1.0)))
        sources = m.get("sources", ())
        if m.get("packed"):
            mesh.u32(0, 1).u32(4, m["vertex_count"])
            rec = self.w.block(40)
            rec.u32(0, m["stride"])
            rec.ptr(8, self.w.u32_array([src[0] for src in sources]))
            rec.ptr(16, self.w.u32_array([src[1] for src in sources]))
            quants = self.w.block(4 * max(1, len(sources)))
            for i, src in enumerate(sources):
                if len(src) > 2 and src[2] is not None:
                    q = self.w.block(24)
                    q.floats(0, src[2])
                    quants.ptr(4 * i, q)
            rec.ptr(32, quants)
            rec.ptr(36, self.w.bytes_block(m["vertices"]))
            mesh.ptr(8, rec)
        elif sources:
            array = self.w.block(20 * len(sources))
            for i, (kind, values) in enumerate(sources):
                array.u32(20 * i, kind)
                if isinstance(values, (bytes, bytearray)):
                    size = {0: 1, 1: 1, 2: 2, 3: 2}.get(kind, 4)
                    data, count = bytes(values), len(values) // size
                else:
                    fmt = {0: "b", 1: "B", 2: "h", 3: "H"}.get(kind, "f")
                    data, count = struct.pack("<%d%s" % (len(values), fmt), *values), len(values)
                array.u32(20 * i + 8, count).ptr(20 * i + 12, self.w.bytes_block(data))
            mesh.ptr(8, array)
        buffers = m.get("buffers", ())
        if buffers:
            recs = self.w.block(40 * len(buffers))
            for i, b in enumerate(buffers):
                at = 40 * i
                recs.u32(at, b.get("kind", 0))
                for field, key, default in ((12, "position", 0), (13, "normal", -1), (16, "tex", -1),
                                            (17, "tex2", -1), (20, "color", -1)):
                    recs.u8(at + field, b.get(key, default) & 0xFF)
                indices = b.get("indices", ())
                recs.u32(at + 24, b.get("count", len(indices)))
                if indices:
                    block = self.w.block(2 * len(indices))
                    for k, x in enumerate(indices):
                        block.u16(2 * k, x)
                    recs.ptr(at + 28, block)
                recs.u16(at + 32, b.get("lowest", min(indices) if indices else 0) & 0xFFFF)
                recs.u16(at + 34, b.get("highest", max(indices) if indices else 0) & 0xFFFF)
            mesh.u32(12, len(buffers)).ptr(16, recs)
        return mesh

    def _url(self, block, at, url):
        """A url at `at` and, for "file#id", the other file's name 4 bytes before it."""
        if url is None:
            return
        if "#" in url and not url.startswith("#"):
            other, rest = url.split("#", 1)
            block.ptr(at - 4, self.w.text(other))
            url = "#" + rest
        block.ptr(at, self.w.text(url))

    def add_morph(self, ident, targets, source=None, method=0, weights=()):
        """A morph record: 0 source url, 4 method (0 normalized), 8/12 weights (floats), 16/20 target
        geometry indices."""
        self.controllers.append((1, ident, targets, source, method, weights))
        return len(self.controllers) - 1

    def add_controller(self, kind, ident, record):
        """A controller whose record record(scene_file) writes (see scene_skin.py)."""
        self.controllers.append((kind, ident, record))
        return len(self.controllers) - 1

    def add_visual_scene(self, ident, nodes):
        """nodes: dicts with id, name, position, rotation, scale, children (nested)."""
        self.scenes.append((ident, nodes))
        return len(self.scenes) - 1

    def _counted(self, at, items, stride, fill):
        if not items:
            return
        array = self.w.block(stride * len(items))
        for i, item in enumerate(items):
            fill(array, i * stride, item)
        self.root.u32(at, len(items)).ptr(at + 4, array)

    def _parameters(self, owner, at, parameters, type_at):
        if not parameters:
            return
        array = self.w.block(24 * len(parameters))
        for i, (name, kind, value) in enumerate(parameters):
            if name:
                array.ptr(24 * i, self.w.text(name))
            array.u32(24 * i + type_at, kind)
            if isinstance(value, dict) and "image" in value:
                # A texture as the post-load pass reads it: a cell pointing at the image index.
                if value.get("count") is not None:
                    array.ptr(24 * i + 16, self.w.u32_array([value["count"]]))
                image = value["image"]
                array.ptr(24 * i + 20, self._value_cell(NONE if image is None else image))
                continue
            if isinstance(value, dict):
                # Values as stored: an element count and the bytes of the elements (or, for lights and
                # samplers, a list as in _new_params).
                if value.get("count") is not None:
                    array.ptr(24 * i + 16, self.w.u32_array([value["count"]]))
                if isinstance(value["values"], (list, tuple)):
                    array.ptr(24 * i + 20, self._element_cells(value["values"]))
                    continue
                array.ptr(24 * i + 20, self.w.bytes_block(value["values"]))
                continue
            if kind == TEXTURE:
                # One element: the post-load pass turns the image index into the image.
                array.ptr(24 * i + 16, self.w.u32_array([1]))
            array.ptr(24 * i + 20, self._value_cell(value))
        owner.u32(at, len(parameters)).ptr(at + 4, array)

    def _node(self, array, at, node):
        array.ptr(at, self.w.text(node["id"]))
        array.ptr(at + 4, self.w.text(node.get("name", node["id"])))
        if node.get("sid") is not None:
            array.ptr(at + 8, self.w.text(node["sid"]))
        array.floats(at + 12, node.get("position", (0.0, 0.0, 0.0)))
        array.floats(at + 24, node.get("rotation", (0.0, 0.0, 0.0, 1.0)))
        array.floats(at + 40, node.get("scale", (1.0, 1.0, 1.0)))
        instances = node.get("instances", [])
        if instances:
            # (kind, url, layer, material indices[, (size, fill)]): an 8-byte entry and an SInstance head
            # of 24 bytes, or of `size` bytes whose fields past the head fill(scene_file, head) writes.
            entries = self.w.block(8 * len(instances))
            for i, instance in enumerate(instances):
                kind, url, layer, bindings = instance[:4]
                extra = instance[4] if len(instance) > 4 else None
                head = self.w.block(extra[0] if extra else 24)
                self._url(head, 4, url)
                head.s32(20, layer)
                if extra:
                    extra[1](self, head)
                if bindings:
                    # A binding is this file's material index, or a url of another file's material.
                    block = self.w.block(20 * len(bindings))
                    for j, binding in enumerate(bindings):
                        if isinstance(binding, str):
                            self._url(block, 20 * j + 4, binding)
                        else:
                            block.u32(20 * j + 8, binding)
                    head.u32(12, len(bindings)).ptr(16, block)
                entries.u32(8 * i, kind).ptr(8 * i + 4, head)
            array.u32(at + 64, len(instances)).ptr(at + 68, entries)
        board = node.get("billboard")
        if board is not None:
            # (kind, mode, facing axis A, up axis B): an SBillboard (32 bytes).
            block = self.w.block(32)
            block.u32(0, board[0]).u32(4, board[1]).floats(8, tuple(board[2]) + tuple(board[3]))
            array.ptr(at + 76, block)
        children = node.get("children", [])
        if children:
            block = self.w.block(80 * len(children))
            for i, child in enumerate(children):
                self._node(block, 80 * i, child)
            array.u32(at + 56, len(children)).ptr(at + 60, block)

    def tobytes(self):
        self._counted(16, self.animations, 36, lambda a, at, x: self._animation(a, at, *x))

        def image(a, at, x):
            kind, ident, value = x
            a.ptr(at, self.w.text(ident))
            if kind == "file":
                a.ptr(at + 8, self.w.text(value))
                return
            a.u32(at + 12, 1)
            record = self.w.block(40)
            value, times = value
            names = self.w.block(4 * len(value))
            for j, n in enumerate(value):
                names.ptr(4 * j, self.w.text(n))
            slots = self.w.block(4 * len(value))
            count = self.w.block(4 * max(1, len(times)))
            for j, t in enumerate(times):
                count.s32(4 * j, t)
            self._animation(record, 4, None, [(len(value), count), (len(value), slots), (len(value), names)],
                            [(0, 0, 1, NONE, NONE)], [(ident, 15, None)])
            a.ptr(at + 16, record)

        self._counted(52, self.images, 20, image)

        def effect(a, at, x):
            ident, lists = x
            a.ptr(at, self.w.text(ident))
            if lists and lists[0] == "full":
                _, techniques, params = lists
                if techniques:
                    block = self.w.block(12 * len(techniques))
                    for t, (name, passes) in enumerate(techniques):
                        block.ptr(12 * t, self.w.text(name))
                        if passes:
                            pblock = self.w.block(156 * len(passes))
                            for j, ps in enumerate(passes):
                                self._pass(pblock, 156 * j, ps)
                            block.u32(12 * t + 4, len(passes)).ptr(12 * t + 8, pblock)
                    a.u32(at + 8, len(techniques)).ptr(at + 12, block)
                self._new_params(a, at + 16, params, 4)
                return
            for list_at, params in zip((16, 40, 68, 96), lists):
                self._parameters(a, at + list_at, params, 4)

        self._counted(60, self.effects, 116, effect)

        def material(a, at, x):
            ident, name, eff, params, image_a, image_b = x
            a.ptr(at, self.w.text(ident)).ptr(at + 4, self.w.text(name))
            self._parameters(a, at + 16, params, 8)
            a.u32(at + 24, eff).u32(at + 36, image_a).u32(at + 40, image_b)

        self._counted(68, self.materials, 64, material)
        def geometry(a, at, x):
            ident, kind, mesh = x
            a.ptr(at, self.w.text(ident)).u32(at + 8, kind)
            if mesh is not None:
                a.ptr(at + 12, self._mesh(mesh))

        self._counted(76, self.geometries, 16, geometry)

        def camera(a, at, x):
            ident, kind, angle, aspect, target = x
            a.ptr(at, self.w.text(ident)).u32(at + 4, kind).f32(at + 8, angle).f32(at + 12, aspect)
            a.ptr(at + 24, self.w.text(target))

        self._counted(36, self.cameras, 28, camera)

        def light(a, at, x):
            ident, kind, rgba, intensity, params = x
            a.ptr(at, self.w.text(ident)).u32(at + 8, kind).raw(at + 12, bytes(rgba)).f32(at + 16, intensity)
            if params:
                block = self.w.block(4 * len(params))
                block.floats(0, params)
                a.ptr(at + 20, block)

        self._counted(44, self.lights, 24, light)

        def controller(a, at, x):
            kind, ident, targets = x[:3]
            a.u32(at, kind).ptr(at + 4, self.w.text(ident))
            if callable(targets):
                a.ptr(at + 8, targets(self))
                return
            record = self.w.block(24)
            if targets:
                record.u32(16, len(targets)).ptr(20, self.w.u32_array(targets))
            if len(x) > 3:
                source, method, weights = x[3:6]
                if source is not None:
                    record.ptr(0, self.w.text(source))
                record.u32(4, method)
                if weights:
                    wb = self.w.block(4 * len(weights))
                    wb.floats(0, [float(v) for v in weights])
                    record.u32(8, len(weights)).ptr(12, wb)
            a.ptr(at + 8, record)

        self._counted(84, self.controllers, 12, controller)

        def scene(a, at, x):
            ident, nodes = x
            a.ptr(at, self.w.text(ident)).ptr(at + 4, self.w.text(ident))
            if nodes:
                block = self.w.block(80 * len(nodes))
                for i, n in enumerate(nodes):
                    self._node(block, 80 * i, n)
                a.u32(at + 8, len(nodes)).ptr(at + 12, block)

        self._counted(108, self.scenes, 16, scene)

        def scene_entry(a, at, x):
            head = self.w.block(24)
            head.ptr(4, self.w.text("#" + x))
            a.u32(at, 6).ptr(at + 4, head)

        self._counted(140, self.scene_list, 8, scene_entry)
        for at, (items, stride, fill) in sorted(self.extra_arrays.items()):
            self._counted(at, items, stride, fill)
        return self.w.tobytes()
