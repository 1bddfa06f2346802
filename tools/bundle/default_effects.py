"""DefaultEffects.bdae: the driver's built-in material types as effect records of a scene file, from
assets/default_effects.txt."""
import struct

from tessim_data.scene_file import SceneFile

# Blend factor pairs (source | destination << 4) in the driver's enumeration.
BLENDS = {"opaque": 0x01 | (0x00 << 4), "alpha": 0x06 | (0x07 << 4), "additive": 0x06 | (0x01 << 4),
          "filter": 0x02 | (0x00 << 4)}
SMOOTH = 1 << 2                 # vertex word: smooth shading
LEQUAL = 3 << 3                 # flags B: depth function less or equal
CULL, DEPTH_TEST, DEPTH_WRITE = 1 << 12, 1 << 14, 1 << 15
BLEND_ENABLE = 1 << 31          # flags A
DIFFUSE_COLOR, COLOR = 6, 15    # shader parameter type, file parameter type
UNIT = (0, 0x5862A000, 1.0, 1.0)


def parse(text):
    effects = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        fields = [f.strip() for f in line.split("|")]
        if len(fields) != 6 or fields[2] not in BLENDS or not fields[1].isdigit():
            raise ValueError("assets/default_effects.txt:%d: name | units | blend | depth test | depth write "
                             "| culling" % number)
        flags = [f == "on" for f in fields[3:]]
        effects.append((fields[0], int(fields[1]), fields[2], flags[0], flags[1], flags[2]))
    return effects


def write(effects):
    s = SceneFile()
    for name, units, blend, test, depth_write, cull in effects:
        flags_b = LEQUAL | (DEPTH_TEST if test else 0) | (DEPTH_WRITE if depth_write else 0) | (CULL if cull else 0)
        pass_ = dict(vertex=SMOOTH, units=[UNIT] * units, word=units << 4, factors=BLENDS[blend],
                     flags_a=BLEND_ENABLE if blend != "opaque" else 0, flags_b=flags_b)
        params = []
        if units == 0:
            # Without parameters the driver binds its own; the colour is declared for its white default.
            pass_["bindings"] = [(DIFFUSE_COLOR, 0, 0, 0)]
            params = [dict(name="DiffuseColor", type=COLOR, shader_type=DIFFUSE_COLOR, count=1,
                           values=bytes((255, 255, 255, 255)))]
        s.add_effect_record(name, [("Technique", [pass_])], params)
    return s.tobytes()


def build(ctx):
    ctx.write("DefaultEffects.bdae", write(parse(ctx.asset("default_effects.txt").read_text(encoding="utf-8"))))
