"""Animations with channels for scene files (see scene_file.py for the SAnimation layout).

A track animation has two sources (key times as int32 ms, then the key values), sampler 0 reading them and
one channel naming the target, the channel type and a sub-index byte (morph weights) or a parameter name
(material parameters). A texture transform has one time source, one value source, one sampler and one
channel per animated component, and the five-float record (U offset, V offset, rotation in degrees, U scale,
V scale) as its default value.

    s = SceneFile()
    add_track(s, 'move', 'box', POSITION, [0, 1000], [(0, 0, 0), (10, 20, 30)])
    add_texture_transform(s, 'spin', 'mat', 'texmat', [(ROTATION_C, [0, 100], [0.0, 90.0])])
"""

POSITION, POSITION_X, POSITION_Y, POSITION_Z, ROTATION = 1, 2, 3, 4, 5
ROTATION_ANGLE, SCALE, SCALE_X, SCALE_Y, SCALE_Z = 9, 10, 11, 12, 13
MORPH_WEIGHT, IMAGE_FILE_LIST, LIGHT_COLOR, VISIBILITY, MATERIAL = 14, 15, 16, 20, 26
MATERIAL_PARAMETER = 62
TEXTURE_TRANSFORM = 256
# Texture-transform components (the low byte of the channel type).
OFFSET_U_C, OFFSET_V_C, ROTATION_C, SCALE_U_C, SCALE_V_C = 1, 2, 3, 4, 5

UBYTE, INT, FLOAT = 1, 5, 6
NONE = 0xFFFFFFFF


def _flat(values):
    out = []
    for v in values:
        if isinstance(v, (tuple, list)):
            out.extend(v)
        else:
            out.append(v)
    return out


def _times(scene, times):
    block = scene.w.block(4 * max(1, len(times)))
    for i, t in enumerate(times):
        block.s32(4 * i, t)
    return block


def _values(scene, values, element):
    flat = _flat(values)
    if element == UBYTE:
        block = scene.w.bytes_block(flat)
    else:
        block = scene.w.block(4 * max(1, len(flat)))
        block.floats(0, [float(v) for v in flat])
    return block


def add_track(scene, ident, target, kind, times, values, element=FLOAT, interpolation=1, sub=None,
              default=None, components=None):
    """An animation of one channel: values one per key (a number or a tuple of components). `sub` is the
    sub-index byte or the parameter name; `default` the default floats. Returns the animation's index."""
    if components is None:
        first = values[0] if values else 0
        components = len(first) if isinstance(first, (tuple, list)) else 1
    sources = [(INT, 1, len(times), _times(scene, times)),
               (element, components, len(values), _values(scene, values, element))]
    scene.animations.append((ident, sources, [(interpolation, 0, 1, NONE, NONE)], [(target, kind, sub)],
                             None if default is None else list(default)))
    return len(scene.animations) - 1


def add_texture_transform(scene, ident, target, parameter, channels, default=(0.0, 0.0, 0.0, 1.0, 1.0)):
    """channels: (component 1..5, times, values[, interpolation]); channel i reads sampler i."""
    sources, samplers, chans = [], [], []
    for i, channel in enumerate(channels):
        component, times, values = channel[:3]
        interpolation = channel[3] if len(channel) > 3 else 1
        sources.append((INT, 1, len(times), _times(scene, times)))
        sources.append((FLOAT, 1, len(values), _values(scene, values, FLOAT)))
        samplers.append((interpolation, 2 * i, 2 * i + 1, NONE, NONE))
        chans.append((target, TEXTURE_TRANSFORM + component, parameter))
    scene.animations.append((ident, sources, samplers, chans, None if default is None else list(default)))
    return len(scene.animations) - 1


def add_animation_record(scene, ident, sources, samplers, channels, default=None):
    """An animation as given: sources (element type, components, count, data block or None), samplers
    (interpolation, input, output, in_tangent, out_tangent), channels (target, type, sub)."""
    scene.animations.append((ident, list(sources), list(samplers), list(channels), default))
    return len(scene.animations) - 1
