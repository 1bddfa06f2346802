"""The one set of drawing helpers behind every sprite sheet: palette, tiles, panels, buttons, text and icons.

Shapes are drawn at SS times the size and reduced with a box filter, so edges come out anti-aliased while
straight edges stay on whole pixels. Light comes from the top left. A recipe says what to draw; how it looks
is decided here, so that every sheet shares one style.
"""

import colorsys
import math
from functools import lru_cache
from pathlib import Path
from typing import Iterable, Optional, Sequence, Tuple

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

SS = 4  # supersampling factor

Colour = Tuple[int, int, int, int]


def hexc(s: str, a: int = 255) -> Colour:
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


# Palette -----------------------------------------------------------------------------------------------------
PIECE = [hexc("2F6FDB"), hexc("F2C12E"), hexc("E0413A"), hexc("3DAA4E"), hexc("8E5BD0"), hexc("F08A24")]
PIECE_NAMES = ["blue", "yellow", "red", "green", "purple", "orange"]
CELL = hexc("EDE6D6")
GRID = hexc("C9BFA8")
FRAME = hexc("3A4150")
RIM = hexc("5A6478")
BG_TOP = hexc("1B2A4A")
BG_BOTTOM = hexc("0E1628")
PANEL = hexc("25324F", 235)
PANEL_BORDER = hexc("4A5A80")
BUTTON_TOP = hexc("3C7BE0")
BUTTON_BOTTOM = hexc("2A5CB8")
SECONDARY = hexc("4A5A80")
TEXT = hexc("F5F7FA")
TEXT_DARK = hexc("1B2A4A")
OUTLINE = hexc("0E1628")
GOOD, WARN, BAD = PIECE[3], PIECE[1], PIECE[2]
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


def mix(a: Colour, b: Colour, t: float) -> Colour:
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def lighter(c: Colour, t: float) -> Colour:
    return mix(c, (255, 255, 255, c[3]), t)


def darker(c: Colour, t: float) -> Colour:
    return mix(c, (0, 0, 0, c[3]), t)


def with_alpha(c: Colour, a: int) -> Colour:
    return (c[0], c[1], c[2], a)


def grey(c: Colour, amount: float = 1.0) -> Colour:
    h, l, s = colorsys.rgb_to_hls(c[0] / 255, c[1] / 255, c[2] / 255)
    r, g, b = colorsys.hls_to_rgb(h, l, s * (1 - amount))
    return (int(r * 255), int(g * 255), int(b * 255), c[3])


# Masks and fills (all at SS) ---------------------------------------------------------------------------------
def new(w: int, h: int) -> Image.Image:
    return Image.new("RGBA", (w, h), CLEAR)


def mask(w: int, h: int) -> Tuple[Image.Image, ImageDraw.ImageDraw]:
    m = Image.new("L", (w * SS, h * SS), 0)
    return m, ImageDraw.Draw(m)


def _s(v):
    return [int(round(x * SS)) for x in v]


def rrect_mask(w, h, box, radius) -> Image.Image:
    m, d = mask(w, h)
    x0, y0, x1, y1 = box
    d.rounded_rectangle(_s((x0, y0, x1 - 1 / SS, y1 - 1 / SS)), radius=int(radius * SS), fill=255)
    return m


def ellipse_mask(w, h, box) -> Image.Image:
    m, d = mask(w, h)
    x0, y0, x1, y1 = box
    d.ellipse(_s((x0, y0, x1 - 1 / SS, y1 - 1 / SS)), fill=255)
    return m


def poly_mask(w, h, points) -> Image.Image:
    m, d = mask(w, h)
    d.polygon([(x * SS, y * SS) for x, y in points], fill=255)
    return m


def vgradient(w, h, top: Colour, bottom: Colour, y0=0, y1=None) -> Image.Image:
    """A picture w x h (at SS) going from top to bottom between rows y0 and y1 (1x units)."""
    y1 = h if y1 is None else y1
    col = Image.new("RGBA", (1, h * SS))
    for y in range(h * SS):
        t = min(max((y / SS - y0) / max(y1 - y0, 1e-6), 0.0), 1.0)
        col.putpixel((0, y), mix(top, bottom, t))
    return col.resize((w * SS, h * SS), Image.NEAREST)


def paint(layer: Image.Image, m: Image.Image, fill) -> None:
    """Composites fill (a colour or an SS-sized picture) through mask m onto layer (SS-sized)."""
    if isinstance(fill, tuple):
        src = Image.new("RGBA", layer.size, fill)
    else:
        src = fill
    a = src.getchannel("A")
    a = ImageChops.multiply(a, m)
    src = src.copy()
    src.putalpha(a)
    layer.alpha_composite(src)


def shrink(layer: Image.Image) -> Image.Image:
    """SS-sized layer to 1x, box-filtered with premultiplied alpha so edges keep their colour."""
    w, h = layer.width // SS, layer.height // SS
    pre = layer.convert("RGBa")
    small = pre.resize((w, h), Image.BOX)
    return small.convert("RGBA")


def layer(w, h) -> Image.Image:
    return Image.new("RGBA", (w * SS, h * SS), CLEAR)


def inset(box, d):
    return (box[0] + d, box[1] + d, box[2] - d, box[3] - d)


def shadow(img: Image.Image, dx=2, dy=2, blur=2.0, alpha=110) -> Image.Image:
    """img with a soft shadow falling down-right; the result is the same size (keep room in img)."""
    a = img.getchannel("A").filter(ImageFilter.GaussianBlur(blur))
    a = a.point(lambda v: v * alpha // 255)
    sh = Image.new("RGBA", img.size, (0, 0, 0, 255))
    sh.putalpha(a)
    out = new(*img.size)
    out.alpha_composite(sh, (dx, dy))
    out.alpha_composite(img)
    return out


# Tiles and shapes (1x results) -------------------------------------------------------------------------------
def bevel_shape(w, h, box, radius, base: Colour, bevel=2.0, flat=False, ring: Optional[Colour] = None,
                band: Optional[float] = None, glow: float = 0.0) -> Image.Image:
    """A rounded shape with a lighter bevel top-left, a darker one bottom-right and a faint inner gradient.
    band: a diagonal light band whose centre lies at this x + y (1x pixels, box-relative); ring: a thin rim."""
    L = layer(w, h)
    outer = rrect_mask(w, h, box, radius)
    if flat:
        paint(L, outer, base)
    else:
        paint(L, outer, darker(base, 0.28))
        # highlight: the shape moved down-right leaves the light edge top-left
        hi = rrect_mask(w, h, (box[0], box[1], box[2] - bevel, box[3] - bevel), radius)
        paint(L, hi, lighter(base, 0.38))
        inner = rrect_mask(w, h, inset(box, bevel), max(radius - 1, 0.5))
        paint(L, inner, vgradient(w, h, lighter(base, 0.10), darker(base, 0.08), box[1], box[3]))
    if band is not None:
        # the band is the strip |x + y - c| <= half, c measured from the box's top-left corner
        bm, bd = mask(w, h)
        c = band + box[0] + box[1]
        for half, a in ((4.5, 60), (2.0, 130)):
            bd.polygon([((c - half + 60) * SS, -60 * SS), ((c + half + 60) * SS, -60 * SS),
                        ((c + half - 120) * SS, 120 * SS), ((c - half - 120) * SS, 120 * SS)], fill=a)
        bm = ImageChops.multiply(bm, outer)
        paint(L, bm, (255, 255, 255, 255))
    if glow > 0:
        paint(L, outer, (255, 255, 255, int(255 * glow)))
    if ring is not None:
        rm = ImageChops.subtract(outer, rrect_mask(w, h, inset(box, 1.2), max(radius - 1, 0.5)))
        paint(L, rm, ring)
    return shrink(L)


@lru_cache(maxsize=None)
def tile(size: int, base: Colour, **kw) -> Image.Image:
    return bevel_shape(size, size, (0, 0, size, size), 3 * size / 21, base, bevel=max(1.5, 2 * size / 21), **kw)


def tile_kw(size: int, base: Colour, band=None, glow=0.0, ring=None, flat=False) -> Image.Image:
    return tile(size, base, band=band, glow=glow, ring=ring, flat=flat)


def halo(size: int, pad: int, colour: Colour, strength: float) -> Image.Image:
    """A soft glow of a size x size square, pad pixels each side."""
    w = size + 2 * pad
    m, d = mask(w, w)
    d.rounded_rectangle(_s((pad - 1, pad - 1, pad + size + 1, pad + size + 1)), radius=4 * SS, fill=255)
    m = m.filter(ImageFilter.GaussianBlur(pad * SS / 2))
    L = layer(w, w)
    paint(L, m.point(lambda v: int(v * strength)), colour)
    return shrink(L)


def panel(w, h, fill: Colour = PANEL, border: Colour = PANEL_BORDER, radius=8, border_w=1.5,
          drop=True) -> Image.Image:
    L = layer(w, h)
    box = (0, 0, w - (2 if drop else 0), h - (2 if drop else 0))
    paint(L, rrect_mask(w, h, box, radius), border)
    paint(L, rrect_mask(w, h, inset(box, border_w), radius - border_w), vgradient(w, h, lighter(fill, 0.06), fill))
    img = shrink(L)
    return shadow(img, 2, 2, 1.5, 90) if drop else img


def button(w, h, top: Colour = BUTTON_TOP, bottom: Colour = BUTTON_BOTTOM, pressed=False, radius=10,
           label: Optional[str] = None, size=16) -> Image.Image:
    """A big rounded button; pressed: one step darker and 1 px lower."""
    if pressed:
        top, bottom = darker(top, 0.18), darker(bottom, 0.18)
    dy = 1 if pressed else 0
    L = layer(w, h)
    box = (0, dy, w - 2, h - 3 + dy)
    paint(L, rrect_mask(w, h, (box[0], box[1] + 2, box[2], box[3] + 2), radius), (0, 0, 0, 90))
    paint(L, rrect_mask(w, h, box, radius), darker(bottom, 0.35))
    paint(L, rrect_mask(w, h, inset(box, 1.5), radius - 1.5), vgradient(w, h, top, bottom, box[1], box[3]))
    # a soft top sheen
    paint(L, rrect_mask(w, h, (box[0] + 3, box[1] + 2.5, box[2] - 3, box[1] + (box[3] - box[1]) * 0.45),
                        radius - 3), vgradient(w, h, (255, 255, 255, 60), (255, 255, 255, 8), box[1],
                                               box[1] + (box[3] - box[1]) * 0.45))
    img = shrink(L)
    if label:
        text(img, (w // 2 - 1, (h - 3) // 2 + dy), label, size, bold=True, anchor="mm", outline=True)
    return img


def glow_bar(w, h, colour: Colour = (255, 255, 255, 255), strength=0.55) -> Image.Image:
    m, d = mask(w, h)
    d.rounded_rectangle(_s((3, 3, w - 3, h - 3)), radius=8 * SS, fill=255)
    m = m.filter(ImageFilter.GaussianBlur(3 * SS))
    L = layer(w, h)
    paint(L, m.point(lambda v: int(v * strength)), colour)
    return shrink(L)


# Text --------------------------------------------------------------------------------------------------------
FONT_DIRS = [Path("/usr/share/fonts/truetype/dejavu"), Path("/usr/share/fonts/opentype/noto"),
             Path("/usr/share/fonts/truetype/droid")]


@lru_cache(maxsize=None)
def font(size: int, bold=False, cjk=False) -> ImageFont.FreeTypeFont:
    # Noto Sans CJK carries Hangul as well as the Chinese and Japanese characters; Droid's fallback does not
    names = ((["NotoSansCJK-Bold.ttc"] if bold else ["NotoSansCJK-Regular.ttc"]) + ["DroidSansFallbackFull.ttf"]
             if cjk else
             ["DejaVuSans-Bold.ttf"] if bold else ["DejaVuSans.ttf"])
    for d in FONT_DIRS:
        for n in names:
            if (d / n).exists():
                return ImageFont.truetype(str(d / n), size)
    raise FileNotFoundError(f"font {names} not found (install fonts-dejavu-core and fonts-droid-fallback)")


def needs_cjk(s: str) -> bool:
    return any(ord(ch) >= 0x2E80 for ch in s)


def text(img: Image.Image, xy, s: str, size: int, bold=False, colour: Colour = TEXT, anchor="la",
         outline: bool = False, outline_colour: Colour = OUTLINE) -> None:
    """Text at 1x (hinted, so small sizes stay crisp) composited onto img."""
    f = font(size, bold, needs_cjk(s))
    L = new(*img.size)
    d = ImageDraw.Draw(L)
    if outline:
        d.text(xy, s, font=f, fill=outline_colour, anchor=anchor, stroke_width=max(1, size // 12),
               stroke_fill=outline_colour)
    d.text(xy, s, font=f, fill=colour, anchor=anchor)
    img.alpha_composite(L)


def text_size(s: str, size: int, bold=False) -> Tuple[int, int]:
    f = font(size, bold, needs_cjk(s))
    l, t, r, b = f.getbbox(s)
    return r - l, b - t


# Icons (drawn into an SS mask over a w x h box) --------------------------------------------------------------
def _star(d, cx, cy, r, points=5, inner=0.45, rot=-90):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = math.radians(rot + i * 180 / points)
        pts.append(((cx + rr * math.cos(a)) * SS, (cy + rr * math.sin(a)) * SS))
    d.polygon(pts, fill=255)


def icon_mask(kind: str, w: int, h: int, box=None) -> Image.Image:
    """Simple emblems, drawn in white into a mask of w x h; box: the area the emblem fills."""
    x0, y0, x1, y1 = box or (0, 0, w, h)
    cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, min(x1 - x0, y1 - y0) / 2
    m, d = mask(w, h)

    def e(x, y, rr, fill=255):
        d.ellipse(_s((x - rr, y - rr, x + rr, y + rr)), fill=fill)

    def poly(pts, fill=255):
        d.polygon([(x * SS, y * SS) for x, y in pts], fill=fill)

    if kind == "star":
        _star(d, cx, cy + r * 0.05, r)
    elif kind == "moon":
        e(cx, cy, r * 0.85)
        e(cx + r * 0.38, cy - r * 0.2, r * 0.7, 0)
    elif kind == "heart":
        e(cx - r * 0.38, cy - r * 0.22, r * 0.45)
        e(cx + r * 0.38, cy - r * 0.22, r * 0.45)
        poly([(cx - r * 0.8, cy - r * 0.05), (cx + r * 0.8, cy - r * 0.05), (cx, cy + r * 0.8)])
    elif kind == "leaf":
        d.chord(_s((cx - r * 0.9, cy - r * 1.3, cx + r * 0.9, cy + r * 0.5)), 20, 160, fill=255)
        d.chord(_s((cx - r * 0.9, cy - r * 0.5, cx + r * 0.9, cy + r * 1.3)), 200, 340, fill=255)
        d.line(_s((cx - r * 0.7, cy + r * 0.7, cx + r * 0.6, cy - r * 0.6)), fill=0, width=max(1, int(r * SS / 9)))
    elif kind == "crown":
        poly([(cx - r * 0.85, cy + r * 0.5), (cx - r * 0.85, cy - r * 0.45), (cx - r * 0.4, cy),
              (cx, cy - r * 0.7), (cx + r * 0.4, cy), (cx + r * 0.85, cy - r * 0.45), (cx + r * 0.85, cy + r * 0.5)])
        d.rectangle(_s((cx - r * 0.85, cy + r * 0.6, cx + r * 0.85, cy + r * 0.8)), fill=255)
    elif kind == "bolt":
        poly([(cx + r * 0.15, cy - r * 0.95), (cx - r * 0.6, cy + r * 0.1), (cx - r * 0.05, cy + r * 0.1),
              (cx - r * 0.2, cy + r * 0.95), (cx + r * 0.6, cy - r * 0.15), (cx + r * 0.05, cy - r * 0.15)])
    elif kind == "note":
        e(cx - r * 0.35, cy + r * 0.5, r * 0.32)
        d.rectangle(_s((cx - r * 0.1, cy - r * 0.85, cx + r * 0.05, cy + r * 0.5)), fill=255)
        poly([(cx - r * 0.1, cy - r * 0.85), (cx + r * 0.6, cy - r * 0.55), (cx + r * 0.6, cy - r * 0.25),
              (cx - r * 0.1, cy - r * 0.5)])
    elif kind == "anchor":
        lw = max(1, int(r * SS / 5))
        d.ellipse(_s((cx - r * 0.2, cy - r * 0.9, cx + r * 0.2, cy - r * 0.5)), outline=255, width=lw)
        d.line(_s((cx, cy - r * 0.5, cx, cy + r * 0.8)), fill=255, width=lw)
        d.line(_s((cx - r * 0.45, cy - r * 0.25, cx + r * 0.45, cy - r * 0.25)), fill=255, width=lw)
        d.arc(_s((cx - r * 0.75, cy - r * 0.2, cx + r * 0.75, cy + r * 0.85)), 20, 160, fill=255, width=lw)
    elif kind == "sun":
        e(cx, cy, r * 0.45)
        for i in range(8):
            a = math.radians(i * 45)
            d.line(_s((cx + math.cos(a) * r * 0.6, cy + math.sin(a) * r * 0.6, cx + math.cos(a) * r * 0.92,
                       cy + math.sin(a) * r * 0.92)), fill=255, width=max(1, int(r * SS / 7)))
    elif kind == "flower":
        for i in range(6):
            a = math.radians(i * 60)
            e(cx + math.cos(a) * r * 0.48, cy + math.sin(a) * r * 0.48, r * 0.36)
        e(cx, cy, r * 0.3, 0)
        e(cx, cy, r * 0.2)
    elif kind == "drop":
        e(cx, cy + r * 0.3, r * 0.55)
        poly([(cx - r * 0.5, cy + r * 0.1), (cx, cy - r * 0.9), (cx + r * 0.5, cy + r * 0.1)])
    elif kind == "shield":
        poly([(cx - r * 0.75, cy - r * 0.7), (cx + r * 0.75, cy - r * 0.7), (cx + r * 0.7, cy + r * 0.1),
              (cx, cy + r * 0.9), (cx - r * 0.7, cy + r * 0.1)])
    elif kind == "diamond":
        poly([(cx - r * 0.85, cy - r * 0.2), (cx - r * 0.45, cy - r * 0.7), (cx + r * 0.45, cy - r * 0.7),
              (cx + r * 0.85, cy - r * 0.2), (cx, cy + r * 0.85)])
    elif kind == "key":
        lw = max(1, int(r * SS / 5))
        d.ellipse(_s((cx - r * 0.85, cy - r * 0.35, cx - r * 0.15, cy + r * 0.35)), outline=255, width=lw)
        d.line(_s((cx - r * 0.15, cy, cx + r * 0.85, cy)), fill=255, width=lw)
        d.line(_s((cx + r * 0.55, cy, cx + r * 0.55, cy + r * 0.35)), fill=255, width=lw)
        d.line(_s((cx + r * 0.8, cy, cx + r * 0.8, cy + r * 0.3)), fill=255, width=lw)
    elif kind == "cloud":
        e(cx - r * 0.4, cy + r * 0.1, r * 0.38)
        e(cx + r * 0.1, cy - r * 0.15, r * 0.5)
        e(cx + r * 0.5, cy + r * 0.15, r * 0.35)
        d.rectangle(_s((cx - r * 0.4, cy + r * 0.1, cx + r * 0.5, cy + r * 0.48)), fill=255)
    elif kind == "fish":
        d.ellipse(_s((cx - r * 0.8, cy - r * 0.45, cx + r * 0.4, cy + r * 0.45)), fill=255)
        poly([(cx + r * 0.25, cy), (cx + r * 0.9, cy - r * 0.5), (cx + r * 0.9, cy + r * 0.5)])
        e(cx - r * 0.45, cy - r * 0.1, r * 0.09, 0)
    elif kind == "rocket":
        d.ellipse(_s((cx - r * 0.3, cy - r * 0.95, cx + r * 0.3, cy + r * 0.5)), fill=255)
        poly([(cx - r * 0.3, cy + r * 0.1), (cx - r * 0.65, cy + r * 0.75), (cx - r * 0.2, cy + r * 0.5)])
        poly([(cx + r * 0.3, cy + r * 0.1), (cx + r * 0.65, cy + r * 0.75), (cx + r * 0.2, cy + r * 0.5)])
        e(cx, cy - r * 0.3, r * 0.13, 0)
    elif kind == "padlock":
        lw = max(1, int(r * SS / 5))
        d.arc(_s((cx - r * 0.45, cy - r * 0.9, cx + r * 0.45, cy + r * 0.0)), 180, 360, fill=255, width=lw)
        d.line(_s((cx - r * 0.45 + lw / SS / 2, cy - r * 0.45, cx - r * 0.45 + lw / SS / 2, cy)), fill=255, width=lw)
        d.line(_s((cx + r * 0.45 - lw / SS / 2, cy - r * 0.45, cx + r * 0.45 - lw / SS / 2, cy)), fill=255, width=lw)
        d.rounded_rectangle(_s((cx - r * 0.7, cy - r * 0.1, cx + r * 0.7, cy + r * 0.85)), radius=r * SS * 0.15,
                            fill=255)
        e(cx, cy + r * 0.3, r * 0.13, 0)
    elif kind == "circle":
        e(cx, cy, r)
    elif kind == "ring":
        e(cx, cy, r)
        e(cx, cy, r * 0.55, 0)
    elif kind == "square":
        d.rectangle(_s((cx - r * 0.75, cy - r * 0.75, cx + r * 0.75, cy + r * 0.75)), fill=255)
    elif kind == "triangle":
        poly([(cx, cy - r * 0.9), (cx + r * 0.9, cy + r * 0.7), (cx - r * 0.9, cy + r * 0.7)])
    elif kind == "rhombus":
        poly([(cx, cy - r), (cx + r, cy), (cx, cy + r), (cx - r, cy)])
    elif kind == "cross":
        lw = r * 0.35
        d.rectangle(_s((cx - lw, cy - r * 0.85, cx + lw, cy + r * 0.85)), fill=255)
        d.rectangle(_s((cx - r * 0.85, cy - lw, cx + r * 0.85, cy + lw)), fill=255)
    elif kind == "hexagon":
        poly([(cx + r * math.cos(math.radians(a)), cy + r * math.sin(math.radians(a))) for a in range(30, 390, 60)])
    elif kind == "check":
        lw = max(1, int(r * SS / 3.2))
        d.line(_s((cx - r * 0.7, cy, cx - r * 0.15, cy + r * 0.55, cx + r * 0.75, cy - r * 0.6)), fill=255,
               width=lw, joint="curve")
    elif kind == "x":
        lw = max(1, int(r * SS / 3.2))
        d.line(_s((cx - r * 0.6, cy - r * 0.6, cx + r * 0.6, cy + r * 0.6)), fill=255, width=lw)
        d.line(_s((cx - r * 0.6, cy + r * 0.6, cx + r * 0.6, cy - r * 0.6)), fill=255, width=lw)
    elif kind == "pause":
        d.rectangle(_s((cx - r * 0.55, cy - r * 0.7, cx - r * 0.15, cy + r * 0.7)), fill=255)
        d.rectangle(_s((cx + r * 0.15, cy - r * 0.7, cx + r * 0.55, cy + r * 0.7)), fill=255)
    elif kind == "arrow_left" or kind == "arrow_right":
        pts = [(cx + r * 0.55, cy - r * 0.8), (cx - r * 0.6, cy), (cx + r * 0.55, cy + r * 0.8)]
        if kind == "arrow_right":
            pts = [(2 * cx - x, y) for x, y in pts]
        poly(pts)
    elif kind == "back":
        lw = max(1, int(r * SS / 4))
        d.arc(_s((cx - r * 0.6, cy - r * 0.55, cx + r * 0.7, cy + r * 0.75)), 270, 100, fill=255, width=lw)
        poly([(cx - r * 0.75, cy - r * 0.55), (cx - r * 0.05, cy - r * 0.95), (cx - r * 0.05, cy - r * 0.15)])
    elif kind == "info":
        e(cx, cy - r * 0.55, r * 0.16)
        d.rounded_rectangle(_s((cx - r * 0.15, cy - r * 0.25, cx + r * 0.15, cy + r * 0.8)), radius=r * SS * 0.1,
                            fill=255)
    elif kind == "gear":
        _star(d, cx, cy, r, points=8, inner=0.75, rot=0)
        e(cx, cy, r * 0.7)
        e(cx, cy, r * 0.3, 0)
    elif kind == "speaker":
        poly([(cx - r * 0.8, cy - r * 0.3), (cx - r * 0.4, cy - r * 0.3), (cx, cy - r * 0.75), (cx, cy + r * 0.75),
              (cx - r * 0.4, cy + r * 0.3), (cx - r * 0.8, cy + r * 0.3)])
        lw = max(1, int(r * SS / 7))
        d.arc(_s((cx - r * 0.3, cy - r * 0.45, cx + r * 0.4, cy + r * 0.45)), -50, 50, fill=255, width=lw)
        d.arc(_s((cx - r * 0.3, cy - r * 0.8, cx + r * 0.75, cy + r * 0.8)), -50, 50, fill=255, width=lw)
    elif kind == "trophy":
        d.chord(_s((cx - r * 0.65, cy - r * 1.25, cx + r * 0.65, cy + r * 0.3)), 0, 180, fill=255)
        d.rectangle(_s((cx - r * 0.12, cy + r * 0.2, cx + r * 0.12, cy + r * 0.6)), fill=255)
        d.rectangle(_s((cx - r * 0.5, cy + r * 0.6, cx + r * 0.5, cy + r * 0.85)), fill=255)
        lw = max(1, int(r * SS / 8))
        d.arc(_s((cx - r * 0.95, cy - r * 0.5, cx - r * 0.35, cy + r * 0.05)), 90, 270, fill=255, width=lw)
        d.arc(_s((cx + r * 0.35, cy - r * 0.5, cx + r * 0.95, cy + r * 0.05)), 270, 90, fill=255, width=lw)
    elif kind == "people":
        e(cx - r * 0.35, cy - r * 0.35, r * 0.25)
        e(cx + r * 0.35, cy - r * 0.35, r * 0.25)
        d.chord(_s((cx - r * 0.8, cy - r * 0.05, cx + r * 0.1, cy + r * 0.95)), 180, 360, fill=255)
        d.chord(_s((cx - r * 0.1, cy - r * 0.05, cx + r * 0.8, cy + r * 0.95)), 180, 360, fill=255)
    elif kind == "globe":
        lw = max(1, int(r * SS / 9))
        d.ellipse(_s((cx - r * 0.85, cy - r * 0.85, cx + r * 0.85, cy + r * 0.85)), outline=255, width=lw)
        d.ellipse(_s((cx - r * 0.35, cy - r * 0.85, cx + r * 0.35, cy + r * 0.85)), outline=255, width=lw)
        d.line(_s((cx - r * 0.85, cy, cx + r * 0.85, cy)), fill=255, width=lw)
    elif kind == "hourglass":
        poly([(cx - r * 0.6, cy - r * 0.85), (cx + r * 0.6, cy - r * 0.85), (cx, cy)])
        poly([(cx - r * 0.6, cy + r * 0.85), (cx + r * 0.6, cy + r * 0.85), (cx, cy)])
    elif kind == "share":
        e(cx - r * 0.5, cy, r * 0.25)
        e(cx + r * 0.5, cy - r * 0.5, r * 0.25)
        e(cx + r * 0.5, cy + r * 0.5, r * 0.25)
        lw = max(1, int(r * SS / 8))
        d.line(_s((cx - r * 0.5, cy, cx + r * 0.5, cy - r * 0.5)), fill=255, width=lw)
        d.line(_s((cx - r * 0.5, cy, cx + r * 0.5, cy + r * 0.5)), fill=255, width=lw)
    else:
        raise ValueError(f"no icon {kind}")
    return m


def icon(kind: str, size: int, colour: Colour = TEXT, box=None, shade=True) -> Image.Image:
    m = icon_mask(kind, size, size, box)
    L = layer(size, size)
    if shade:
        off = Image.new("L", m.size, 0)
        off.paste(m, (SS // 2 + SS // 4, SS))
        paint(L, off, (0, 0, 0, 90))
    paint(L, m, colour)
    return shrink(L)


def badge(size: int, colour: Colour, emblem: Optional[str] = None, locked=False) -> Image.Image:
    """A round badge with a bevel and an emblem; locked: grey with a padlock."""
    if locked:
        colour = grey(colour, 1.0)
        colour = mix(colour, (120, 125, 135, 255), 0.6)
    L = layer(size, size)
    box = (1, 1, size - 2, size - 2)
    paint(L, ellipse_mask(size, size, (box[0] + 1, box[1] + 1.5, box[2] + 1, box[3] + 1.5)), (0, 0, 0, 90))
    paint(L, ellipse_mask(size, size, box), darker(colour, 0.35))
    paint(L, ellipse_mask(size, size, inset(box, 1.5)), vgradient(size, size, lighter(colour, 0.25),
                                                                   darker(colour, 0.1)))
    img = shrink(L)
    if emblem:
        e = icon(emblem, size, (255, 255, 255, 235), box=inset((0, 0, size, size), size * 0.24))
        img.alpha_composite(e)
    if locked:
        p = icon("padlock", size, (250, 250, 250, 255), box=(size * 0.5, size * 0.5, size * 0.98, size * 0.98))
        img.alpha_composite(p)
    return img


def arrow(w, h, direction: str, colour: Colour = TEXT, shade=True) -> Image.Image:
    return icon_rect("arrow_" + direction, w, h, colour)


def icon_rect(kind, w, h, colour: Colour = TEXT, box=None) -> Image.Image:
    m = icon_mask(kind, w, h, box)
    L = layer(w, h)
    off = Image.new("L", m.size, 0)
    off.paste(m, (SS // 2, SS))
    paint(L, off, (0, 0, 0, 100))
    paint(L, m, colour)
    return shrink(L)


def background(w, h, texture=True, seed=1) -> Image.Image:
    """The menu ground: the vertical gradient with faint translucent polyomino shapes."""
    L = layer(w, h)
    paint(L, Image.new("L", L.size, 255), vgradient(w, h, BG_TOP, BG_BOTTOM))
    img = shrink(L)
    if texture:
        import random
        rnd = random.Random(seed)
        shapes = [[(0, 0), (1, 0), (2, 0), (1, 1)], [(0, 0), (0, 1), (1, 1), (2, 1)], [(0, 0), (1, 0), (1, 1), (2, 1)],
                  [(0, 0), (1, 0), (0, 1), (1, 1)], [(0, 0), (1, 0), (2, 0), (3, 0)], [(1, 0), (0, 1), (1, 1), (2, 1),
                                                                                       (1, 2)]]
        cell = 18
        for _ in range(int(w * h / 9000) + 4):
            sh = rnd.choice(shapes)
            x, y = rnd.randrange(-20, w), rnd.randrange(-20, h)
            c = with_alpha(PIECE[rnd.randrange(4)], rnd.randrange(10, 22))
            for (sx, sy) in sh:
                _paste_clipped(img, tile(cell, c, flat=True), (x + sx * cell, y + sy * cell))
    return img


def _paste_clipped(dst: Image.Image, src: Image.Image, at) -> None:
    x, y = at
    l, t = max(0, -x), max(0, -y)
    r, b = min(src.width, dst.width - x), min(src.height, dst.height - y)
    if r > l and b > t:
        dst.alpha_composite(src.crop((l, t, r, b)), (x + l, y + t))


def paste(dst: Image.Image, src: Image.Image, at) -> None:
    _paste_clipped(dst, src, (int(at[0]), int(at[1])))


def fade(img: Image.Image, alpha: float) -> Image.Image:
    out = img.copy()
    out.putalpha(img.getchannel("A").point(lambda v: int(v * alpha)))
    return out


def tint(img: Image.Image, colour: Colour, amount: float) -> Image.Image:
    """Mixes every pixel's colour toward colour, keeping alpha."""
    flat = Image.new("RGBA", img.size, colour)
    out = Image.blend(img, flat, amount)
    out.putalpha(img.getchannel("A"))
    return out


def brighten(img: Image.Image, amount: float) -> Image.Image:
    return tint(img, (255, 255, 255, 255), amount)


def pad(img: Image.Image, n: int) -> Image.Image:
    """img with n transparent pixels round it (room for a shadow or a glow)."""
    out = new(img.width + 2 * n, img.height + 2 * n)
    out.alpha_composite(img, (n, n))
    return out
