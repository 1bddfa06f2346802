"""The pieces: the block sheet shared by the six colours (one texture each), the corner-mark and shadow sheet
"joint", the turn-start flash and the burst of a laid piece.

block_big (21 pixels a square), f = the shape frame 0-90 of a piece variant:
  frames f: the piece; 91 + 9f + k (k 0-8): the shimmer band crossing it; 910 + f: laid; 1001 + 5f + k (k 0-4):
  laying; 1456 + f: lit (active, fits); 1547: the colour's square marker; 1548 + f: refused.
  animations f: the shimmer (rest, then the band crosses), looping; 91 + f: laying, played once, ending laid.
joint: animations 4c + d: corner-candidate wedge of colour c in the corner that touches the colour (d 0-3 for
  the directions 1, 2, 4, 8), frames 3(4c + d) + k; animations 24, 25: start-cell marker of colours 4 and 5
  (frames 72-77); frames 78/79 a tray square (14 px) that fits nowhere / is placed, 80/81 the same at 10 px;
  frames 82 + f: the piece's shadow.
"""

from tessim_data import draw as D
from tessim_data.atlas import SharedLayout, SheetBuilder
from tessim_data.codetables import piece_variants, variant_size

SQ = 21
SHIMMER_STEPS = 9
LAYING_STEPS = 5
MARKERS = ["circle", "triangle", "square", "rhombus", "cross", "hexagon"]
TEXTURES = [f"block_big_{n}.tga" for n in D.PIECE_NAMES]
BAND_STEP = 3
BAND_MIN, BAND_MAX = -9, 51  # local band positions that touch a 21 px tile


def band_key(local: float):
    q = int(round(local / BAND_STEP)) * BAND_STEP
    return None if q < BAND_MIN or q > BAND_MAX else f"band{q}"


def block_pictures(colour_index: int, band_keys):
    base = D.PIECE[colour_index]
    pics = {
        "tile": D.tile_kw(SQ, base),
        "lit": D.tile_kw(SQ, D.lighter(base, 0.22), ring=(255, 255, 255, 230)),
        "refused": D.tile_kw(SQ, D.mix(D.grey(base, 0.85), D.BAD, 0.35)),
        "bright": D.tile_kw(SQ, base, glow=0.22),
        "pop": D.bevel_shape(SQ + 2, SQ + 2, (0, 0, SQ + 2, SQ + 2), 3.5, D.lighter(base, 0.1), glow=0.35),
    }
    for strength, key in ((0.9, "glow0"), (0.5, "glow1")):
        g = D.halo(SQ, 4, (255, 255, 255, 255), strength)
        g.alpha_composite(D.tile_kw(SQ, base, glow=0.5 * strength), (4, 4))
        pics[key] = g
    for key in band_keys:
        pics[key] = D.tile_kw(SQ, base, band=float(key[4:]))
    m = D.new(SQ, SQ)
    sym = D.icon(MARKERS[colour_index], SQ, (255, 255, 255, 235), box=(5.5, 5.5, 15.5, 15.5))
    m.alpha_composite(D.icon(MARKERS[colour_index], SQ, (20, 24, 36, 150), box=(5, 5.5, 16, 16.5), shade=False))
    m.alpha_composite(sym)
    pics["marker"] = m
    return pics


def build_block(ctx):
    shapes = piece_variants()
    lay = SharedLayout("block_big")
    b = lay.builder
    mod = lambda key, size=(SQ, SQ): lay.module(key, size)  # noqa: E731
    band_keys = set()

    def squares_of(f, key_of):
        parts = []
        for (cx, cy) in shapes[f]:
            key, dx, dy, size = key_of(cx, cy)
            parts.append((mod(key, size), SQ * cx + dx, SQ * cy + dy))
        return parts

    for f, sq in enumerate(shapes):
        w, h = variant_size(sq)
        plain = lambda cx, cy: ("tile", 0, 0, (SQ, SQ))  # noqa: E731
        b.frame(squares_of(f, plain), index=f)
        b.frame(squares_of(f, plain), index=910 + f)
        b.frame(squares_of(f, lambda cx, cy: ("lit", 0, 0, (SQ, SQ))), index=1456 + f)
        b.frame(squares_of(f, lambda cx, cy: ("refused", 0, 0, (SQ, SQ))), index=1548 + f)
        span = SQ * (w + h)
        for k in range(SHIMMER_STEPS):
            centre = -6 + k * (span + 12) / (SHIMMER_STEPS - 1)

            def banded(cx, cy, centre=centre):
                key = band_key(centre - SQ * (cx + cy))
                if key is None:
                    return ("tile", 0, 0, (SQ, SQ))
                band_keys.add(key)
                return (key, 0, 0, (SQ, SQ))
            b.frame(squares_of(f, banded), index=91 + SHIMMER_STEPS * f + k)
        laying = [("glow0", -4, -4, (SQ + 8, SQ + 8)), ("glow1", -4, -4, (SQ + 8, SQ + 8)),
                  ("pop", -1, -1, (SQ + 2, SQ + 2)), ("bright", 0, 0, (SQ, SQ)), ("tile", 0, 0, (SQ, SQ))]
        for k, look in enumerate(laying):
            b.frame(squares_of(f, lambda cx, cy, look=look: look), index=1001 + LAYING_STEPS * f + k)
        b.anim([(f, 14)] + [(91 + SHIMMER_STEPS * f + k, 1) for k in range(SHIMMER_STEPS)], index=f)
        b.anim([(1001 + LAYING_STEPS * f + k, 1) for k in range(LAYING_STEPS)], index=91 + f)
    b.frame([(mod("marker"), 0, 0)], index=1547)
    pictures = {tex: block_pictures(c, sorted(band_keys)) for c, tex in enumerate(TEXTURES)}
    sheet, atlases = lay.build(pictures)
    ctx.write_shared_sheet("block_big", sheet, atlases)


CORNERS = {0: "tl", 1: "tr", 2: "bl", 3: "br"}  # d 0-3: directions 1, 2, 4, 8 touch these cell corners


def wedge(colour, corner: str, step: int):
    """A small diagonal wedge in one corner of a 21 px cell; step 0-2 pulses it."""
    leg = (7.5, 8.5, 9.5)[step]
    alpha = (170, 215, 255)[step]
    pts = [(1, 1), (1 + leg, 1), (1, 1 + leg)]
    if corner in ("tr", "br"):
        pts = [(SQ - x, y) for x, y in pts]
    if corner in ("bl", "br"):
        pts = [(x, SQ - y) for x, y in pts]
    L = D.layer(SQ, SQ)
    sh = D.poly_mask(SQ, SQ, [(x + 0.6, y + 0.8) for x, y in pts])
    D.paint(L, sh, (0, 0, 0, 70))
    D.paint(L, D.poly_mask(SQ, SQ, pts), D.with_alpha(D.darker(colour, 0.25), alpha))
    inner = [(x + (0.9 if x < SQ / 2 else -0.9), y + (0.9 if y < SQ / 2 else -0.9)) for x, y in pts]
    D.paint(L, D.poly_mask(SQ, SQ, inner), D.with_alpha(D.lighter(colour, 0.15), alpha))
    return D.shrink(L)


def start_marker(colour, step: int):
    r = (4.0, 5.0, 6.0)[step]
    L = D.layer(SQ, SQ)
    c = SQ / 2
    D.paint(L, D.ellipse_mask(SQ, SQ, (c - r - 2, c - r - 2, c + r + 2, c + r + 2)),
            D.with_alpha(colour, (60, 90, 120)[step]))
    D.paint(L, D.ellipse_mask(SQ, SQ, (c - r, c - r, c + r, c + r)), D.darker(colour, 0.2))
    D.paint(L, D.ellipse_mask(SQ, SQ, (c - r + 1.2, c - r + 1.2, c + r - 1.2, c + r - 1.2)), D.lighter(colour, 0.15))
    return D.shrink(L)


def build_joint(ctx):
    shapes = piece_variants()
    b = SheetBuilder("joint")
    for c in range(6):
        for d in range(4):
            a = 4 * c + d
            for k in range(3):
                b.picture(wedge(D.PIECE[c], CORNERS[d], k), index=3 * a + k)
            b.anim([(3 * a, 2), (3 * a + 1, 2), (3 * a + 2, 4), (3 * a + 1, 2)], index=a)
    for i, c in enumerate((4, 5)):
        for k in range(3):
            b.picture(start_marker(D.PIECE[c], k), index=72 + 3 * i + k)
        b.anim([(72 + 3 * i, 2), (72 + 3 * i + 1, 2), (72 + 3 * i + 2, 4), (72 + 3 * i + 1, 2)], index=24 + i)
    for size, base in ((14, 78), (10, 80)):
        b.picture(D.tile_kw(size, (128, 132, 142, 235)), index=base)  # fits nowhere: a grey square
        ghost = D.new(size, size)
        ghost.alpha_composite(D.bevel_shape(size, size, (0, 0, size, size), 2, (255, 255, 255, 50), flat=True,
                                            ring=(255, 255, 255, 110)))
        b.picture(ghost, index=base + 1)  # already placed: a faint outline
    shade = D.new(SQ, SQ)
    shade.paste((0, 0, 0, 115), (0, 0, SQ, SQ))
    m = b.module(shade)
    for f, sq in enumerate(shapes):
        b.frame([(m, SQ * cx, SQ * cy) for cx, cy in sq], index=82 + f)
    ctx.write_sheet("joint", b)


def flash_cell(size: int, step: int, mirrored: bool):
    """A light crossing one cell diagonally: step 1-4 of the wave (0 and 5 are empty)."""
    L = D.layer(size, size)
    c = (step - 0.5) / 4 * 2 * size
    glow = [(1.0, 0.22), (0.55, 0.45), (0.25, 0.8)]
    for width_frac, a in glow:
        half = size * width_frac / 2
        pts = [(c - half, -size), (c + half, -size), (c + half - 3 * size, 2 * size), (c - half - 3 * size, 2 * size)]
        pts = [(x + size, y) for x, y in pts]
        pts = [(x - size, y) for x, y in pts]
        pts = [(x + (y), y) for x, y in pts]  # turn the band so that it runs along x + y = c
        if mirrored:
            pts = [(size - x, y) for x, y in pts]
        m = D.poly_mask(size, size, pts)
        D.paint(L, m, (255, 255, 240, int(255 * a)))
    img = D.shrink(L)
    return img


def build_flash(ctx):
    b = SheetBuilder("flash")
    b.empty_frame(0)
    nxt = 1
    for a, (size, mirrored) in enumerate(((21, False), (21, True), (14, False), (14, True))):
        frames = []
        for step in range(1, 5):
            frames.append(b.picture(flash_cell(size, step, mirrored), index=nxt))
            nxt += 1
        b.anim([(0, 1)] + [(f, 1) for f in frames] + [(0, 1)], index=a)
    ctx.write_sheet("flash", b)


def sparkle_ring(radius: float, alpha: float, n=8, size=72):
    L = D.layer(size, size)
    c = size / 2
    import math
    for i in range(n):
        ang = math.radians(i * 360 / n + 22.5)
        x, y = c + radius * math.cos(ang), c + radius * math.sin(ang)
        r = 2.6 * (0.6 + 0.4 * alpha)
        D.paint(L, D.ellipse_mask(size, size, (x - r - 1.5, y - r - 1.5, x + r + 1.5, y + r + 1.5)),
                (255, 240, 190, int(90 * alpha)))
        D.paint(L, D.ellipse_mask(size, size, (x - r, y - r, x + r, y + r)), (255, 255, 235, int(255 * alpha)))
    ring = D.ellipse_mask(size, size, (c - radius, c - radius, c + radius, c + radius))
    hole = D.ellipse_mask(size, size, (c - radius + 2, c - radius + 2, c + radius - 2, c + radius - 2))
    from PIL import ImageChops
    D.paint(L, ImageChops.subtract(ring, hole), (255, 255, 255, int(120 * alpha)))
    return D.shrink(L)


def build_effect(ctx):
    b = SheetBuilder("effect_qizi")
    size = 72
    frames = []
    for k, (r, a) in enumerate(((8, 1.0), (14, 0.95), (20, 0.8), (25, 0.6), (29, 0.38), (32, 0.18))):
        frames.append(b.picture(sparkle_ring(r, a, size=size), -size // 2, -size // 2, index=k))
    b.empty_frame(6)
    b.anim([(f, 1) for f in frames[:3]] + [(6, 1)], index=0)  # a small twinkle
    b.anim([(f, 1) for f in frames] + [(6, 1)], index=1)  # the burst of a laid piece, centred on it
    ctx.write_sheet("effect_qizi", b)


def build(ctx):
    build_block(ctx)
    build_joint(ctx)
    build_flash(ctx)
    build_effect(ctx)
