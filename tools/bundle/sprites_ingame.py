"""The play screen's sheets: the tray plate "plate_vertical_new" (seat corners, score strip, turn banners,
tray, time bar), the control plate "button_control_new", the hint sheet (arrows, pointers, the hint ring, the
panel of the network's notices, the song list's back control, the ranking's trend arrows) and "in_game_res"
(panels, buttons and marks of the screens over a match).

Frames that the game paints at a fixed point carry their picture at the screen place it belongs to, offset from
that point: plate frames 0-23 and 78 are painted at (160, 157), the banners at (0, 314), every control-plate
frame at (103, 345)."""

import math

from PIL import ImageDraw

from tessim_data import draw as D
from tessim_data.atlas import SheetBuilder

from .sprites_screens import icon_button

W, H = 320, 480

# Score strip of the play screen: the band under the board, above the tray.
STRIP_TOP, STRIP_BOTTOM = 306, 342
BANNER_Y = 314


def chip(w, h, colour, radius=7, left_open=False):
    """A coloured strip cell: flat colour, a light top edge, a darker border."""
    img = D.bevel_shape(w, h, (-12 if left_open else 0, 0, w, h), radius, colour, bevel=1.5)
    return img


def strip_picture(cells):
    """cells: (left, right, colour) in screen x; returns a 320 x strip picture."""
    img = D.new(W, STRIP_BOTTOM - STRIP_TOP)
    for left, right, colour in cells:
        left, right = int(round(left)), int(round(right))
        if right - left < 4:
            continue
        c = chip(right - left + (12 if left <= 0 else 0), img.height, colour, left_open=left <= 0)
        D.paste(img, c, (left - (12 if left <= 0 else 0), 0))
    return img


def banner_cells_four(c, v, resting):
    """Strip cells of colour c's turn banner in the four-colour modes; v: the slide (0-50)."""
    prev = [(c - j) % 4 for j in (1, 2, 3)]
    if resting:
        tab = 166
    else:
        tab = max(3 * v + 11 + 5, 14)
    cells = [(0, tab, D.PIECE[c])]
    right_prev = tab
    for j, col in enumerate(prev, 1):
        r = (163 + 52 * (j - 1) + (0 if resting else v) + 4) if not resting else 161 + 52 * j + 4
        if resting:
            left = r - 48
        else:
            left = right_prev + 4 if j == 1 else r - 48
        cells.append((max(left, right_prev + 4), r, D.PIECE[col]))
        right_prev = r
    return cells


def banner_cells_two(c, r):
    o = 5 if c == 4 else 4
    cells = []
    for left, col in ((r - 160, c), (r, o), (r + 160, c)):
        lo, hi = max(left, 0), min(left + 160, W)
        if hi - lo > 4:
            cells.append((lo + (2 if lo > 0 else 0), hi - 2, D.PIECE[col]))
    return cells


R_BY_FRAME = [0, 20, 40, 60, 108, 160]


def seat_corner(seat, colour, glow=0.0):
    """A coloured bracket round the board window's corner of the seat (0 top-left, 1 top-right, 2 bottom-right,
    3 bottom-left); returns the picture and its screen top-left."""
    size, thick = 30, 5
    img = D.new(size + 8, size + 8)
    L = D.layer(size + 8, size + 8)
    o = 4
    pts = [(o, o), (o + size, o), (o + size, o + thick), (o + thick, o + thick), (o + thick, o + size), (o, o + size)]
    if glow:
        from PIL import ImageFilter
        m = D.poly_mask(size + 8, size + 8, pts).filter(ImageFilter.GaussianBlur(3 * D.SS))
        D.paint(L, m.point(lambda v: int(v * glow)), D.lighter(colour, 0.5))
    D.paint(L, D.poly_mask(size + 8, size + 8, [(x + 0.7, y + 0.9) for x, y in pts]), (0, 0, 0, 90))
    D.paint(L, D.poly_mask(size + 8, size + 8, pts), D.darker(colour, 0.25))
    inner = [(x + (0.9 if x < o + size / 2 else -0.9), y + (0.9 if y < o + size / 2 else -0.9)) for x, y in pts]
    D.paint(L, D.poly_mask(size + 8, size + 8, inner), D.lighter(colour, 0.1 + 0.25 * glow))
    img = D.shrink(L)
    # the bracket hugs the corner of the board window (13, 16)-(308, 303)
    if seat in (1, 2):
        img = img.transpose(0)  # mirror left-right
    if seat in (2, 3):
        img = img.transpose(1)  # mirror top-bottom
    x = 13 - 4 - 2 if seat in (0, 3) else 308 - size - 4 + 2
    y = 16 - 4 - 2 if seat in (0, 1) else 303 - size - 4 + 2
    return img, (x, y)


def build_plate(ctx):
    b = SheetBuilder("plate_vertical_new")
    px, py = 160, 157
    for c in range(6):
        for s in range(4):
            i = s + 4 * c
            img, (x, y) = seat_corner(s, D.PIECE[c])
            b.picture(img, x - px, y - py, index=i)
            for k, g in enumerate((0.55, 1.0)):
                gi, (gx, gy) = seat_corner(s, D.PIECE[c], glow=g)
                b.picture(gi, gx - px, gy - py, index=24 + 2 * i + k)
            b.anim([(i, 6), (24 + 2 * i, 2), (25 + 2 * i, 3), (24 + 2 * i, 2)], index=i)
    # score strip ground (four-colour modes), painted at (160, 157)
    ground = D.panel(W, STRIP_BOTTOM - STRIP_TOP + 6, fill=D.hexc("1E2A44"), border=D.hexc("3A4868"), radius=6,
                     drop=False)
    b.picture(ground, 0 - px, STRIP_TOP - 3 - py, index=78)
    # turn banners, painted at (0, 314): at rest 72 + c, sliding in (animation 24 + c, frames 79 + 6c + k),
    # while another player's pieces are viewed (animation 30 + c, frames 72 + c and 115 + c)
    dy = STRIP_TOP - BANNER_Y
    for c in range(6):
        if c < 4:
            rest = strip_picture(banner_cells_four(c, 50, True))
            slides = [strip_picture(banner_cells_four(c, 10 * k, False)) for k in range(6)]
        else:
            rest = strip_picture(banner_cells_two(c, 160))
            slides = [strip_picture(banner_cells_two(c, R_BY_FRAME[k])) for k in range(6)]
        b.picture(rest, 0, dy, index=72 + c)
        for k, img in enumerate(slides):
            b.picture(img, 0, dy, index=79 + 6 * c + k)
        b.anim([(79 + 6 * c + k, 1) for k in range(6)], index=24 + c)
        viewing = rest.copy()
        eye = D.icon("people", 22, (255, 255, 255, 230), box=(1, 1, 21, 21))
        viewing.alpha_composite(D.fade(rest, 0.0))
        viewing = D.tint(viewing, D.hexc("FFFFFF"), 0.18)
        D.paste(viewing, eye, (138, (viewing.height - 22) // 2))
        b.picture(viewing, 0, dy, index=115 + c)
        b.anim([(72 + c, 6), (115 + c, 6)], index=30 + c)
    # the tray plate at (5, 344)
    tray = D.panel(310, 134, fill=D.hexc("1E2A44", 240), border=D.hexc("3A4868"), radius=10)
    b.picture(tray, index=121)
    # time bar: frame 122 at (65, 464), trough 123 at (67, 466), fill 124 at (69, 467). It ends at x 281,
    # clear of the music box's tab in the bottom-right corner (from x 286); the fill shows from x 255 at a
    # turn's start and grows leftwards to x 75 at its limit.
    bw = 216
    L = D.layer(bw, 12)
    from PIL import ImageChops
    outer = D.rrect_mask(bw, 12, (0, 0, bw, 12), 6)
    hole = D.rrect_mask(bw, 12, (2, 2, bw - 2, 10), 4)
    D.paint(L, ImageChops.subtract(outer, hole), D.hexc("8893AD"))
    b.picture(D.shrink(L), index=122)
    b.picture(D.bevel_shape(bw - 4, 8, (0, 0, bw - 4, 8), 4, D.hexc("0E1628"), flat=True), index=123)
    fill = D.new(bw - 8, 6)
    grad = D.vgradient(bw - 8, 6, D.lighter(D.WARN, 0.3), D.darker(D.WARN, 0.15))
    Lf = D.layer(bw - 8, 6)
    D.paint(Lf, D.rrect_mask(bw - 8, 6, (0, 0, bw - 8, 6), 3), grad)
    fill.alpha_composite(D.shrink(Lf))
    b.picture(fill, index=124)
    # the tray's scroll indicator at (24..153, 460)
    b.picture(D.bevel_shape(143, 4, (0, 0, 143, 4), 2, (255, 255, 255, 150), flat=True), index=125)
    ctx.write_sheet("plate_vertical_new", b)


# Control plate ------------------------------------------------------------------------------------------------
CP = (103, 345)  # every control-plate frame is painted here
WELL = (160, 408, 46)
CANCEL = (34, 366, 96, 428)
CONFIRM = (224, 366, 286, 428)
SMALL = {2: (160, 466, "rotate"), 3: (114, 456, "flip_x"), 4: (206, 456, "flip_y")}
PAUSE = (4, 451, 32, 479)
MUSIC = (290, 451, 318, 479)


def control_icon(kind, size, colour=D.TEXT):
    if kind == "rotate":
        img = D.new(size, size)
        L = D.layer(size, size)
        m, d = D.mask(size, size)
        c, r = size / 2, size * 0.32
        d.arc([(c - r) * D.SS, (c - r) * D.SS, (c + r) * D.SS, (c + r) * D.SS], 200, 500 - 40, fill=255,
              width=int(size * D.SS / 9))
        ang = math.radians(120)
        tip = (c + r * math.cos(ang), c + r * math.sin(ang))
        d.polygon([((tip[0] - 3.5) * D.SS, (tip[1] - 1) * D.SS), ((tip[0] + 3) * D.SS, (tip[1] - 3) * D.SS),
                   ((tip[0] + 0.5) * D.SS, (tip[1] + 4) * D.SS)], fill=255)
        D.paint(L, m, colour)
        img.alpha_composite(D.shrink(L))
        return img
    if kind in ("flip_x", "flip_y"):
        img = D.new(size, size)
        a = D.icon_rect("arrow_left", size, size, colour, box=(size * 0.08, size * 0.28, size * 0.48, size * 0.72))
        b_ = D.icon_rect("arrow_right", size, size, colour, box=(size * 0.52, size * 0.28, size * 0.92, size * 0.72))
        img.alpha_composite(a)
        img.alpha_composite(b_)
        d = ImageDraw.Draw(img)
        d.line((size // 2, 3, size // 2, size - 4), fill=D.with_alpha(colour, 180), width=1)
        if kind == "flip_y":
            img = img.rotate(90)
        return img
    return D.icon(kind, size, colour, box=(size * 0.2, size * 0.2, size * 0.8, size * 0.8))


def round_button(size, colour, kind, state="normal"):
    """A round button with an icon; state normal, pressed, lit or off."""
    if state == "pressed":
        colour = D.darker(colour, 0.2)
    elif state == "lit":
        colour = D.lighter(colour, 0.25)
    elif state == "off":
        colour = D.mix(D.grey(colour, 1.0), D.hexc("3A4150"), 0.5)
    img = D.badge(size, colour)
    ic = control_icon(kind, size, D.TEXT if state != "off" else D.hexc("9AA3B5"))
    img.alpha_composite(ic, (0, 1 if state == "pressed" else 0))
    if state == "lit":
        ring = D.new(size + 8, size + 8)
        ring.alpha_composite(D.halo(size - 4, 6, (255, 255, 255, 255), 0.8))
        ring.alpha_composite(img, (4, 4))
        return ring, -4
    return img, 0


def square_button(box, colour, kind, state="normal"):
    w, h = box[2] - box[0], box[3] - box[1]
    pressed = state == "pressed"
    if state == "lit":
        colour = D.lighter(colour, 0.2)
    if state == "off":
        colour = D.mix(D.grey(colour, 1.0), D.hexc("3A4150"), 0.55)
    img = D.button(w + 2, h + 3, D.lighter(colour, 0.12), D.darker(colour, 0.12), pressed=pressed, radius=12)
    ic = D.icon(kind, 40, D.TEXT if state != "off" else D.hexc("9AA3B5"), box=(6, 6, 34, 34))
    img.alpha_composite(ic, ((w - 40) // 2, (h - 40) // 2 + (1 if pressed else 0)))
    if state == "lit":
        out = D.new(w + 18, h + 19)
        out.alpha_composite(D.glow_bar(w + 18, h + 19, (255, 255, 255, 255), 0.9))
        out.alpha_composite(img, (8, 8))
        return out, -8
    return img, 0


def corner_button(box, kind, state="normal", tutorial=False):
    w, h = box[2] - box[0], box[3] - box[1]
    colour = D.SECONDARY if not tutorial else D.mix(D.SECONDARY, D.hexc("808080"), 0.5)
    img = D.button(w + 2, h + 3, D.lighter(colour, 0.1), D.darker(colour, 0.1), pressed=state == "pressed", radius=7)
    ic = D.icon(kind, 20, D.TEXT if not tutorial else D.hexc("C0C6D2"), box=(3, 3, 17, 17))
    img.alpha_composite(ic, ((w - 20) // 2, (h - 20) // 2 + (1 if state == "pressed" else 0)))
    return img


def control_plate(lit=None):
    img = D.new(W, 136)
    img.alpha_composite(D.panel(W, 136, fill=D.hexc("1E2A44", 245), border=D.hexc("3A4868"), radius=10, drop=False))
    ox, oy = 0, 344
    cx, cy, r = WELL
    L = D.layer(W, 136)
    D.paint(L, D.ellipse_mask(W, 136, (cx - r - 3 - ox, cy - r - 3 - oy, cx + r + 3 - ox, cy + r + 3 - oy)),
            D.hexc("3A4868"))
    D.paint(L, D.ellipse_mask(W, 136, (cx - r - ox, cy - r - oy, cx + r - ox, cy + r - oy)),
            D.vgradient(W, 136, D.hexc("101A30"), D.hexc("1B2A4A"), cy - r - oy, cy + r - oy))
    img.alpha_composite(D.shrink(L))
    for kind, box, colour in (("x", CANCEL, D.BAD), ("check", CONFIRM, D.GOOD)):
        b, o = square_button(box, colour, kind)
        img.alpha_composite(b, (box[0] - ox, box[1] - oy))
    for v, (x, y, kind) in SMALL.items():
        b, o = round_button(26, D.SECONDARY, kind)
        img.alpha_composite(b, (x - 13 - ox, y - 13 - oy))
    return img


def build_control(ctx):
    b = SheetBuilder("button_control_new")
    dx, dy = -CP[0], -CP[1]
    plate = control_plate()
    b.picture(plate, 0 + dx, 344 + dy, index=14)
    b.picture(plate, 0 + dx, 344 + dy, index=27)
    for frame, box, colour, kind, state in ((4, CANCEL, D.BAD, "x", "pressed"), (3, CANCEL, D.BAD, "x", "lit"),
                                            (5, CANCEL, D.BAD, "x", "off"), (7, CONFIRM, D.GOOD, "check", "pressed"),
                                            (6, CONFIRM, D.GOOD, "check", "lit"), (8, CONFIRM, D.GOOD, "check", "off")):
        img, o = square_button(box, colour, kind, state)
        b.picture(img, box[0] + o + dx, box[1] + o + dy, index=frame)
    # frame 19: the rim of the preview well with its turn marks, over the plate and under the preview
    cx, cy, r = WELL
    size = 2 * r + 16
    L = D.layer(size, size)
    from PIL import ImageChops
    c = size / 2
    ring = ImageChops.subtract(D.ellipse_mask(size, size, (c - r - 1, c - r - 1, c + r + 1, c + r + 1)),
                               D.ellipse_mask(size, size, (c - r + 1.5, c - r + 1.5, c + r - 1.5, c + r - 1.5)))
    D.paint(L, ring, (255, 255, 255, 70))
    for a in range(0, 360, 30):
        t = math.radians(a)
        x0, y0 = c + (r - 5) * math.cos(t), c + (r - 5) * math.sin(t)
        D.paint(L, D.ellipse_mask(size, size, (x0 - 1.2, y0 - 1.2, x0 + 1.2, y0 + 1.2)), (255, 255, 255, 90))
    b.picture(D.shrink(L), cx - c + dx, cy - c + dy, index=19)
    # frame 2: one tick of the turn-time dial, painted at (153, 338) and turned about (160, 408)
    tick = D.bevel_shape(14, 9, (5, 0, 9, 9), 2, D.WARN, flat=True)
    b.picture(tick, index=2)
    # the corner buttons of the match screen: pause (23, pressed 24; tutorial 30, 31) and the music box (21)
    for frame, state, tut in ((23, "normal", False), (24, "pressed", False), (30, "normal", True),
                              (31, "pressed", True)):
        b.picture(corner_button(PAUSE, "pause", state, tut), PAUSE[0] + dx, PAUSE[1] + dy, index=frame)
    b.picture(corner_button(MUSIC, "note"), MUSIC[0] + dx, MUSIC[1] + dy, index=21)
    ctx.write_sheet("button_control_new", b)


# Hint sheet ---------------------------------------------------------------------------------------------------
RING_C = (97, 100)
RING_R = 66
TRACK = 48


def ring_base():
    size_w, size_h = 194, 200
    L = D.layer(size_w, size_h)
    from PIL import ImageChops
    cx, cy = RING_C
    r = RING_R
    ring = ImageChops.subtract(D.ellipse_mask(size_w, size_h, (cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2)),
                               D.ellipse_mask(size_w, size_h, (cx - r + 2, cy - r + 2, cx + r - 2, cy + r - 2)))
    D.paint(L, ring, (255, 255, 255, 110))
    img = D.shrink(L)
    return img


def ring_frame(run, k):
    """Ring with the swipe guides; run A/D: left-right track above/below, B/C: top-bottom track left/right;
    k 0-12: how far the swipe has come."""
    img = ring_base()
    cx, cy = RING_C
    tracks = {"A": ((cx - TRACK, cy - RING_R - 2), (cx + TRACK, cy - RING_R - 2)),
              "D": ((cx - TRACK, cy + RING_R + 2), (cx + TRACK, cy + RING_R + 2)),
              "B": ((cx - RING_R - 2, cy - TRACK), (cx - RING_R - 2, cy + TRACK)),
              "C": ((cx + RING_R + 2, cy - TRACK), (cx + RING_R + 2, cy + TRACK))}
    (x0, y0), (x1, y1) = tracks[run]
    L = D.layer(img.width, img.height)
    m, d = D.mask(img.width, img.height)
    d.line([x0 * D.SS, y0 * D.SS, x1 * D.SS, y1 * D.SS], fill=255, width=6 * D.SS)
    D.paint(L, m, (20, 30, 50, 150))
    m2, d2 = D.mask(img.width, img.height)
    d2.line([x0 * D.SS, y0 * D.SS, x1 * D.SS, y1 * D.SS], fill=255, width=2 * D.SS)
    D.paint(L, m2, (255, 255, 255, 170))
    horizontal = run in "AD"
    for end, kind in (((x0, y0), "arrow_left" if horizontal else "arrow_up"),
                      ((x1, y1), "arrow_right" if horizontal else "arrow_down")):
        ex, ey = end
        if horizontal:
            sign = -1 if kind == "arrow_left" else 1
            pts = [(ex + sign * 8, ey), (ex - sign * 1, ey - 6), (ex - sign * 1, ey + 6)]
        else:
            sign = -1 if kind == "arrow_up" else 1
            pts = [(ex, ey + sign * 8), (ex - 6, ey - sign * 1), (ex + 6, ey - sign * 1)]
        D.paint(L, D.poly_mask(img.width, img.height, pts), (255, 255, 255, 220))
    t = k / 12
    px, py = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
    D.paint(L, D.ellipse_mask(img.width, img.height, (px - 7, py - 7, px + 7, py + 7)), (255, 230, 120, 90))
    D.paint(L, D.ellipse_mask(img.width, img.height, (px - 4.5, py - 4.5, px + 4.5, py + 4.5)), D.WARN)
    img.alpha_composite(D.shrink(L))
    return img


def pointer(direction, bob):
    """A pointing arrow for the tutorial; its tip lies on the animation's point."""
    size = 40
    img = D.new(size, size)
    m = D.poly_mask(size, size, [(20, 38), (6, 22), (14, 22), (14, 4), (26, 4), (26, 22), (34, 22)])
    L = D.layer(size, size)
    off = D.poly_mask(size, size, [(21, 39.5), (7, 23.5), (15, 23.5), (15, 5.5), (27, 5.5), (27, 23.5), (35, 23.5)])
    D.paint(L, off, (0, 0, 0, 110))
    D.paint(L, m, D.darker(D.WARN, 0.35))
    inner = D.poly_mask(size, size, [(20, 35.5), (9.5, 23.5), (15.5, 23.5), (15.5, 5.5), (24.5, 5.5), (24.5, 23.5),
                                     (30.5, 23.5)])
    D.paint(L, inner, D.WARN)
    img = D.shrink(L)
    rot = {"down": 0, "up": 180, "left": -90, "right": 90}[direction]
    img = img.rotate(rot)
    tip = {"down": (20, 38), "up": (20, 2), "left": (2, 20), "right": (38, 20)}[direction]
    shift = {"down": (0, -bob), "up": (0, bob), "left": (bob, 0), "right": (-bob, 0)}[direction]
    return img, (-tip[0] + shift[0], -tip[1] + shift[1])


def trend_arrow(direction):
    """The online ranking's trend mark: a block arrow, green up (the player climbed), red down (fell),
    outlined in the text's outline so that it reads on the list's dark rows. 12 x 16, centred on the row's
    text when painted 10 pixels above it."""
    w, h = 12, 16
    colour = D.GOOD if direction == "up" else D.BAD
    outer = [(6, 0), (12, 7), (8.5, 7), (8.5, 16), (3.5, 16), (3.5, 7), (0, 7)]
    inner = [(6, 1.6), (10.2, 6.2), (7.5, 6.2), (7.5, 15), (4.5, 15), (4.5, 6.2), (1.8, 6.2)]
    if direction == "down":
        outer, inner = ([(x, h - y) for x, y in pts] for pts in (outer, inner))
    L = D.layer(w, h)
    D.paint(L, D.poly_mask(w, h, outer), D.OUTLINE)
    D.paint(L, D.poly_mask(w, h, inner), D.vgradient(w, h, D.lighter(colour, 0.25), colour))
    return D.shrink(L)


# Frames of the hint sheet that screens paint by number, at fixed places; the animations' frames leave them
# free. 12: the panel under the notice that ends a match over the network and under the network's pause,
# painted at (17, 120): it ends above the score strip (y 306), which stays in view under the notice. 5: the song
# list's back control, painted at (280, 444) over a network match while the list is open (its face in the
# screen's corner, its shadow off the screen); the same button as "in_game_res" frame 5 paints there over a
# single-player match. 159 and 160: the online ranking's trend
# arrows (down, up), painted at (x + 144, row's text y - 10).
HINT_PANEL = 12
HINT_PANEL_H = 184
HINT_BACK = 5
HINT_TREND_DOWN, HINT_TREND_UP = 159, 160


def build_hint(ctx):
    b = SheetBuilder("hint")
    b.picture(D.panel(286, HINT_PANEL_H), index=HINT_PANEL)
    b.picture(icon_button(42, 40, "back"), index=HINT_BACK)
    b.picture(trend_arrow("down"), 0, 2, index=HINT_TREND_DOWN)
    b.picture(trend_arrow("up"), 0, 2, index=HINT_TREND_UP)
    nxt = 0

    def add(img, ox=0, oy=0):
        nonlocal nxt
        while nxt in (HINT_BACK, HINT_PANEL):
            nxt += 1
        f = b.picture(img, ox, oy, index=nxt)
        nxt += 1
        return f

    # animations 0 and 1: the small left and right arrows beside their point (the left one ends two pixels
    # before it, the right one starts two pixels after it), nudging outwards: pages and panels drawn over
    # them from the point inwards leave them whole, and at x 10 and 305 they stay on the screen
    for a, kind in ((0, "left"), (1, "right")):
        frames = []
        for k, shift in enumerate((0, 1, 1, 0)):
            img = D.icon_rect("arrow_" + kind, 14, 18, D.TEXT, box=(1, 1, 13, 17)).crop((3, 4, 11, 15))
            frames.append(add(img, -9 - shift if kind == "left" else 2 + shift, -5))
        b.anim([(f, 2) for f in frames], index=a)
    # animations 2-8: tutorial pointers (tip on the point), 9 and 10 the tray arrows of the tutorial (right, left)
    # 5 shows where a turn starts: its point lies just above the right end of the ring's upper swipe guide,
    # so it points up at that end from below, clear of the text pane above the board
    for a, direction in ((2, "right"), (3, "right"), (4, "left"), (5, "up"), (6, "up"), (7, "left"), (8, "down")):
        frames = []
        for bob in (0, 3, 6, 3):
            img, (ox, oy) = pointer(direction, bob)
            frames.append(add(img, ox, oy + (8 if a == 5 else 0)))
        b.anim([(f, 3) for f in frames], index=a)
    for a, kind in ((9, "right"), (10, "left")):
        frames = []
        for k, (shift, alpha) in enumerate(((0, 1.0), (2, 0.85), (4, 0.6), (2, 0.85))):
            img = D.icon_rect("arrow_" + kind, 16, 22, D.WARN, box=(1, 1, 15, 21))
            s = -shift if kind == "left" else shift
            frames.append(add(D.fade(img, alpha), -8 + s, -11))
        b.anim([(f, 3) for f in frames], index=a)
    if nxt > 75:
        raise ValueError("hint: too many frames before the ring")
    for i, run in enumerate("ABCD"):
        for k in range(13):
            b.picture(ring_frame(run, k), index=75 + 13 * i + k)
    ctx.write_sheet("hint", b)


def build(ctx):
    build_plate(ctx)
    build_control(ctx)
    build_hint(ctx)
