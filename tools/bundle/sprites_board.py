"""The board images, frame 0 of each sheet: the normal view (14 or 20 px a cell) and the zoomed view (21 or 25 px)
of the 20 x 20 and the 14 x 14 board. The cell grid starts where the board view's layout puts cell (0, 0).
The normal-view sheets also carry the network match's corner buttons, painted at the control plate's point
(103, 345) as the match screen's own are: frame 23 the pause button, frame 21 the music box's."""

from PIL import ImageDraw

from tessim_data import draw as D
from tessim_data.atlas import SheetBuilder

from .sprites_ingame import CP, MUSIC, PAUSE, corner_button

# name: (image width, height, cell (0, 0) x, y, pitch, cells, start cells)
CORNERS_20 = [(0, 0), (19, 0), (19, 19), (0, 19)]
STARTS_14 = [(9, 4), (4, 9)]
BOARDS = {
    "tessimboard_vertical": (295, 302, 11, 11, 14, 20, CORNERS_20),
    "tessimboard_vertical_14": (308, 305, 16, 12, 20, 14, STARTS_14),
    "tessimboard_big": (446, 443, 13, 11, 21, 20, CORNERS_20),
    "tessimboard_big_14": (377, 374, 14, 12, 25, 14, STARTS_14),
}


def board_image(w, h, ox, oy, p, n, starts):
    L = D.layer(w, h)
    D.paint(L, D.rrect_mask(w, h, (0, 0, w, h), 9), D.RIM)
    D.paint(L, D.rrect_mask(w, h, (1.5, 1.5, w - 1.5, h - 1.5), 8), D.vgradient(w, h, D.lighter(D.FRAME, 0.08),
                                                                                 D.darker(D.FRAME, 0.12)))
    img = D.shrink(L)
    d = ImageDraw.Draw(img)
    x1, y1 = ox + p * n, oy + p * n
    # a thin lighter rim around the play area, then the cells
    d.rectangle((ox - 2, oy - 2, x1 + 1, y1 + 1), fill=D.darker(D.FRAME, 0.35))
    d.rectangle((ox - 1, oy - 1, x1, y1), fill=D.GRID)
    for r in range(n):
        for c in range(n):
            x, y = ox + p * c, oy + p * r
            shade = D.CELL if (r + c) % 2 == 0 else D.mix(D.CELL, D.GRID, 0.12)
            d.rectangle((x + 1, y + 1, x + p - 1, y + p - 1), fill=shade)
    for (c, r) in starts:
        cx, cy = ox + p * c + p / 2, oy + p * r + p / 2
        dot = D.new(p, p)
        rad = max(2.0, p * 0.16)
        L2 = D.layer(p, p)
        D.paint(L2, D.ellipse_mask(p, p, (p / 2 - rad - 1, p / 2 - rad - 1, p / 2 + rad + 1, p / 2 + rad + 1)),
                D.with_alpha(D.GRID, 255))
        D.paint(L2, D.ellipse_mask(p, p, (p / 2 - rad, p / 2 - rad, p / 2 + rad, p / 2 + rad)),
                D.darker(D.GRID, 0.25))
        dot.alpha_composite(D.shrink(L2))
        img.alpha_composite(dot, (int(cx - p / 2), int(cy - p / 2)))
    return img


def build(ctx):
    for name, (w, h, ox, oy, p, n, starts) in BOARDS.items():
        b = SheetBuilder(name)
        b.picture(board_image(w, h, ox, oy, p, n, starts), index=0)
        if name.startswith("tessimboard_vertical"):
            b.picture(corner_button(PAUSE, "pause"), PAUSE[0] - CP[0], PAUSE[1] - CP[1], index=23)
            b.picture(corner_button(MUSIC, "note"), MUSIC[0] - CP[0], MUSIC[1] - CP[1], index=21)
        ctx.write_sheet(name, b)
