"""Particle records of scene files: emitters (SEmitter), forces (SForce) and the instances that use them.

Record layouts (byte offsets):
  SEmitter (144)  0 id, 8 emitter type (0 box, 1 sphere, 2 cylinder), 12 shape values (floats: box length,
                  width, height; sphere radius; cylinder radius, height), 24 maximum particles, 32 birth rate,
                  40 life, 44 life variation, 48 target size, 52 size variation, 56 size growth time,
                  60 size fade time, 64 speed, 68 speed variation, 72 direction type (0 none, 1 given,
                  2 variation only), 76 direction values (x, y, z, variation), 92 animation offset,
                  96 its variation, 100 key mapping type, 104 animation length, 108 its variation,
                  112 scale multiplier, 116 its variation, 120 spin time, 124 its variation, 128 spin phase,
                  132 its variation, 136 spin axis type, 140 spin axis values (x, y, z, variation)
  SForce (16)     0 id, 8 kind (0 gravity, 1 wind, 2 deflector), 12 parameter block:
                  gravity (12) strength, decay, type (int); wind (24) strength, decay, type (int),
                  turbulence, frequency, scale; deflector (28) bounce, variation, chaos, friction,
                  inheritVelocity, width, length
  SInstanceEmitter (32) the common instance head (24 bytes), then at 24 the force references: a count and
                  a pointer to that many text pointers ("#" and the UID of a node holding force instances)
Emitters are the root's array at 92, forces the one at 100.
"""
import struct

EMITTER_KIND = 9
FORCE_KIND = 10

EMITTER_DEFAULTS = {
    "type": 0, "shape": (1.0, 1.0, 1.0), "max_particles": 16, "birth_rate": 10.0, "life": 1.0,
    "life_variation": 0.0, "target_size": 1.0, "size_variation": 0.0, "growth": 0.0, "fade": 0.0,
    "speed": 0.0, "speed_variation": 0.0, "direction_type": 0, "direction": (0.0, 0.0, 0.0, 0.0),
    "anim_offset": 0.0, "anim_offset_variation": 0.0, "key_mapping": 0, "anim_length": 0.0,
    "anim_length_variation": 0.0, "anim_scale": 1.0, "anim_scale_variation": 0.0, "spin_time": 0.0,
    "spin_variation": 0.0, "spin_phase": 0.0, "spin_phase_variation": 0.0, "spin_axis_type": 1,
    "spin_axis": (0.0, 0.0, 1.0, 0.0),
}

_FLOATS = (("birth_rate", 32), ("life", 40), ("life_variation", 44), ("target_size", 48),
           ("size_variation", 52), ("growth", 56), ("fade", 60), ("speed", 64), ("speed_variation", 68),
           ("anim_offset", 92), ("anim_offset_variation", 96), ("anim_length", 104),
           ("anim_length_variation", 108), ("anim_scale", 112), ("anim_scale_variation", 116),
           ("spin_time", 120), ("spin_variation", 124), ("spin_phase", 128), ("spin_phase_variation", 132))

GRAVITY, WIND, DEFLECTOR = 0, 1, 2


def _records(scene, at, stride, fill):
    """The list of records of one of the root's arrays, registered with the scene file on first use."""
    if at not in scene.extra_arrays:
        scene.extra_arrays[at] = ([], stride, fill)
    return scene.extra_arrays[at][0]


def _floats_block(w, values):
    block = w.block(4 * max(1, len(values)))
    block.floats(0, [float(v) for v in values])
    return block


def _fill_emitter(scene):
    def fill(array, at, e):
        w = scene.w
        array.ptr(at, w.text(e["id"]))
        array.s32(at + 8, e["type"])
        array.ptr(at + 12, _floats_block(w, e["shape"]))
        array.s32(at + 24, e["max_particles"])
        for name, offset in _FLOATS:
            array.f32(at + offset, float(e[name]))
        array.s32(at + 72, e["direction_type"])
        array.ptr(at + 76, _floats_block(w, e["direction"]))
        array.s32(at + 100, e["key_mapping"])
        array.s32(at + 136, e["spin_axis_type"])
        array.ptr(at + 140, _floats_block(w, e["spin_axis"]))
    return fill


def add_emitter(scene, ident, **fields):
    """An emitter record; fields as in EMITTER_DEFAULTS. Returns its index."""
    unknown = set(fields) - set(EMITTER_DEFAULTS)
    if unknown:
        raise ValueError("unknown emitter fields: %s" % sorted(unknown))
    record = dict(EMITTER_DEFAULTS)
    record.update(fields)
    record["id"] = ident
    emitters = _records(scene, 92, 144, _fill_emitter(scene))
    emitters.append(record)
    return len(emitters) - 1


def _force_block(kind, params):
    if kind == GRAVITY:
        return struct.pack("<ffi", params.get("strength", 0.0), params.get("decay", 0.0), params.get("type", 0))
    if kind == WIND:
        return struct.pack("<ffifff", params.get("strength", 0.0), params.get("decay", 0.0),
                           params.get("type", 0), params.get("turbulence", 0.0), params.get("frequency", 0.0),
                           params.get("scale", 0.0))
    if kind == DEFLECTOR:
        return struct.pack("<7f", *[float(params.get(n, 0.0)) for n in
                                    ("bounce", "variation", "chaos", "friction", "inheritVelocity", "width",
                                     "length")])
    return params.get("raw", b"")


def _fill_force(scene):
    def fill(array, at, f):
        ident, kind, block = f
        array.ptr(at, scene.w.text(ident))
        array.u32(at + 8, kind)
        if block:
            array.ptr(at + 12, scene.w.bytes_block(block))
    return fill


def add_force(scene, ident, kind, **params):
    """A force record of kind GRAVITY, WIND or DEFLECTOR with its parameters by name (any other kind takes
    raw=bytes). Returns its index."""
    forces = _records(scene, 100, 16, _fill_force(scene))
    forces.append((ident, kind, _force_block(kind, params)))
    return len(forces) - 1


def emitter_instance(url, layer=0, bindings=(), forces=()):
    """The instance tuple of a node's emitter instance: `forces` are references ("#" and a node UID)."""
    def fill(scene, head):
        if forces:
            names = scene.w.block(4 * len(forces))
            for i, name in enumerate(forces):
                names.ptr(4 * i, scene.w.text(name))
            head.u32(24, len(forces)).ptr(28, names)
    return (EMITTER_KIND, url, layer, list(bindings), (32, fill))


def force_instance(url):
    return (FORCE_KIND, url, 0, [])
