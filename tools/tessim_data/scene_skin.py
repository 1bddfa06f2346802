"""Scene-file controllers: meshes of geometries, skin controllers and modular-skin instances, written into
a SceneFile (scene_file.py).

Meshes are SceneFile's (unpacked float streams here).
Skin record (108): 0 source url, 4 bind-shape matrix (16 floats, translation at 12 to 14), 68 identity flag,
  72/76 joint scope ids, 80/84 inverse bind matrices (64 each), 88/92 influences (per vertex four joint
  index bytes then one float weight per bone), 96 bones per vertex, 100/104 joint boxes (six floats each).
Modular-skin instance (36): the 24-byte instance head (url unused), 24/28 categories (16 each: 0 name,
  4 default module name, 8/12 modules: instance heads of 24 bytes whose url names a controller), 32 a
  further slot count.
"""
import struct

IDENTITY = (1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0)
FLOAT = 6


def translation(x, y, z):
    m = list(IDENTITY)
    m[12:15] = [x, y, z]
    return tuple(m)


def mesh_record(positions, buffers, normals=None, texcoords=None, box=None):
    """The mesh of SceneFile.add_geometry: positions as (x, y, z) tuples, buffers as index lists
    (triangles), normals and texcoords per vertex or None, all float streams."""
    sources = [(FLOAT, [float(c) for v in positions for c in v])]
    normal = tex = -1
    if normals is not None:
        normal = len(sources)
        sources.append((FLOAT, [float(c) for v in normals for c in v]))
    if texcoords is not None:
        tex = len(sources)
        sources.append((FLOAT, [float(c) for v in texcoords for c in v]))
    if box is None:
        xs, ys, zs = zip(*positions)
        box = (min(xs), min(ys), min(zs), max(xs), max(ys), max(zs))
    return {"box": box, "sources": sources,
            "buffers": [{"position": 0, "normal": normal, "tex": tex, "indices": list(b)} for b in buffers]}


def add_mesh_geometry(sf, ident, positions, buffers, normals=None, texcoords=None, box=None):
    return sf.add_geometry(ident, mesh_record(positions, buffers, normals, texcoords, box))


def skin_record(source, joints, inverse_binds, influences, bones=None, bind_shape=None, boxes=None,
                raw_influences=None):
    """influences: per vertex a list of (joint index, weight); bones: bones per vertex (default the longest
    list); raw_influences: bytes written as they stand instead."""
    def write(sf):
        w = sf.w
        rec = w.block(108)
        if source is not None:
            rec.ptr(0, w.text(source))
        rec.floats(4, bind_shape or IDENTITY)
        rec.u32(68, 1 if bind_shape is None else 0)
        if joints:
            names = w.block(4 * len(joints))
            for i, name in enumerate(joints):
                if name is not None:
                    names.ptr(4 * i, w.text(name))
            rec.u32(72, len(joints)).ptr(76, names)
        if inverse_binds:
            mats = w.block(64 * len(inverse_binds))
            for i, m in enumerate(inverse_binds):
                mats.floats(64 * i, m)
            rec.u32(80, len(inverse_binds)).ptr(84, mats)
        n = bones if bones is not None else max([len(v) for v in influences] or [1])
        rec.u32(96, n)
        if raw_influences is not None:
            rec.u32(88, len(raw_influences) // ((n + 1) * 4)).ptr(92, w.bytes_block(raw_influences))
        elif influences:
            stride = (n + 1) * 4
            block = w.block(stride * len(influences))
            for v, inf in enumerate(influences):
                for k, (joint, weight) in enumerate(inf[:n]):
                    block.u8(stride * v + k, joint)
                    block.f32(stride * v + 4 + 4 * k, float(weight))
            rec.u32(88, len(influences)).ptr(92, block)
        if boxes:
            bb = w.block(24 * len(boxes))
            for i, b in enumerate(boxes):
                bb.floats(24 * i, b)
            rec.u32(100, len(boxes)).ptr(104, bb)
        return rec
    return write


def add_skin(sf, ident, source, joints, inverse_binds, influences, **kw):
    return sf.add_controller(0, ident, skin_record(source, joints, inverse_binds, influences, **kw))


def modular_instance(categories, further=0):
    """The 5th element of a node's instance tuple for a modular skin (kind 11): categories as
    (name, default module name, modules), a module being a controller url or (url, material indices)."""
    def fill(sf, head):
        w = sf.w
        if categories:
            block = w.block(16 * len(categories))
            for i, (name, default, modules) in enumerate(categories):
                if name is not None:
                    block.ptr(16 * i, w.text(name))
                if default is not None:
                    block.ptr(16 * i + 4, w.text(default))
                if modules:
                    heads = w.block(24 * len(modules))
                    for k, module in enumerate(modules):
                        url, bindings = (module, ()) if isinstance(module, str) else module
                        heads.ptr(24 * k + 4, w.text(url))
                        if bindings:
                            mats = w.block(20 * len(bindings))
                            for j, index in enumerate(bindings):
                                mats.u32(20 * j + 8, index)
                            heads.u32(24 * k + 12, len(bindings)).ptr(24 * k + 16, mats)
                    block.u32(16 * i + 8, len(modules)).ptr(16 * i + 12, heads)
            head.u32(24, len(categories)).ptr(28, block)
        head.u32(32, further)
    return (36, fill)
