"""Scene-file controllers: meshes of geometries, skin controllers and modular-skin instances, written into
a SceneFile (scene_file.py).

Mesh record (44): 0 packed (0 here), 4 vertex count, 8 sources (20 each: 0 value type, 8 value count,
  12 values), 12/16 buffers (40 each: 0 primitive kind, 12 position source, 13 normal source, 16 texture
  source, 17 second texture source, 20 colour source (0xFF none), 24/28 16-bit indices, 32 lowest and
  34 highest index), 20 box (six floats).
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
NONE_SOURCE = 0xFF


def translation(x, y, z):
    m = list(IDENTITY)
    m[12:15] = [x, y, z]
    return tuple(m)


def mesh_record(positions, buffers, normals=None, texcoords=None, box=None):
    """A mesh writer for SceneFile.add_geometry: positions as (x, y, z) tuples, buffers as index lists
    (triangles), normals and texcoords per vertex or None."""
    def write(sf):
        w = sf.w
        streams = [(positions, 3)]
        if normals is not None:
            streams.append((normals, 3))
        if texcoords is not None:
            streams.append((texcoords, 2))
        sources = w.block(20 * len(streams))
        for i, (values, width) in enumerate(streams):
            flat = [float(c) for v in values for c in v]
            data = w.block(4 * max(1, len(flat)))
            data.floats(0, flat)
            sources.u32(20 * i, FLOAT).u32(20 * i + 8, len(flat)).ptr(20 * i + 12, data)
        mesh = w.block(44)
        mesh.u32(4, len(positions)).ptr(8, sources)
        b = box
        if b is None:
            xs, ys, zs = zip(*positions)
            b = (min(xs), min(ys), min(zs), max(xs), max(ys), max(zs))
        mesh.floats(20, b)
        recs = w.block(40 * len(buffers))
        for i, indices in enumerate(buffers):
            at = 40 * i
            recs.u8(at + 12, 0)
            recs.u8(at + 13, 1 if normals is not None else NONE_SOURCE)
            recs.u8(at + 16, (2 if normals is not None else 1) if texcoords is not None else NONE_SOURCE)
            recs.u8(at + 17, NONE_SOURCE).u8(at + 20, NONE_SOURCE)
            ib = w.block(2 * max(1, len(indices)))
            for k, x in enumerate(indices):
                ib.u16(2 * k, x)
            recs.u32(at + 24, len(indices)).ptr(at + 28, ib)
            recs.u16(at + 32, min(indices)).u16(at + 34, max(indices))
        mesh.u32(12, len(buffers)).ptr(16, recs)
        return mesh
    return write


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
            block = w.block(max(4, len(raw_influences)))
            block.raw(0, raw_influences)
            rec.u32(88, len(raw_influences) // ((n + 1) * 4)).ptr(92, block)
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
    (name, default module name, [controller urls])."""
    def fill(sf, head):
        w = sf.w
        if categories:
            block = w.block(16 * len(categories))
            for i, (name, default, modules) in enumerate(categories):
                block.ptr(16 * i, w.text(name))
                if default is not None:
                    block.ptr(16 * i + 4, w.text(default))
                if modules:
                    heads = w.block(24 * len(modules))
                    for k, url in enumerate(modules):
                        heads.ptr(24 * k + 4, w.text(url))
                    block.u32(16 * i + 8, len(modules)).ptr(16 * i + 12, heads)
            head.u32(24, len(categories)).ptr(28, block)
        head.u32(32, further)
    return (36, fill)
