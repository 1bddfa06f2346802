"""The one-pass textured effect most hand-made scene files draw with: a single texture unit modulating the
texture by the colour, Gouraud shading, depth test and write, the texture taken from the sampler parameter
`tex` and the colour from `DiffuseColor` (opaque white by default)."""

# A texture unit modulating the texture by the colour.
TEX = (0, 0x5862A000, 1.0, 1.0)


def add_textured_effect(s, ident='Textured'):
    """Adds the textured effect record to the SceneFile `s`; returns its index."""
    return s.add_effect_record(ident, [('T', [dict(vertex=1 << 2, units=[TEX], word=1 << 4, factors=0x01,
                                                   flags_b=(3 << 3) | (1 << 14) | (1 << 15),
                                                   bindings=[(2, 0, 0, 0), (6, 0, 1, 0)])])],
                               [dict(name='tex', type=12, shader_type=2, count=1, values=[None]),
                                dict(name='DiffuseColor', type=15, shader_type=6, count=1,
                                     values=bytes((255, 255, 255, 255)))])
