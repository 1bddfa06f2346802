"""Glyph pictures for the game's fonts, rendered from Debian's free fonts.

The Latin sprite fonts are sheets whose frame n is the glyph of the characters that CA_MAP_CHAR sends to
frame n; the glyph fonts of Japanese, Chinese and Korean are a texture grid of equal cells, a metrics file
and a sorted code map (see glyphfont.py).
"""

import math
from functools import lru_cache

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
DEJAVU_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
NOTO_CJK_BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
# Faces of the collections by language, so that each script gets its own regional glyph forms.
CJK_FACE = {"jp": 0, "ko": 1, "sc": 2}

WHITE = (0xF5, 0xF7, 0xFA)
OUTLINE = (0x0E, 0x16, 0x28)
ORANGE = (0xF0, 0x8A, 0x24)

# The glyph-sheet frame of every character code 0 to 351 (U+0000 to U+015F); 77 is the unknown glyph.
UNKNOWN_FRAME = 77
_RANGES = [
    (33, 66), (34, 145), (35, 75), (36, 131), (37, 74), (38, 146), (39, 72), (40, 141), (41, 142),
    (42, 76), (43, 144), (44, 62), (45, 69), (46, 63), (47, 70), (58, 143), (59, 64), (60, 68), (62, 73),
    (63, 67), (64, 79), (91, 152), (92, 149), (93, 153), (95, 163), (96, 164), (123, 150), (125, 151),
    (126, 156), (161, 160), (169, 78), (174, 147), (191, 132), (197, 155), (208, 154), (209, 97), (210, 96),
    (215, 162), (216, 157), (223, 133), (248, 158), (251, 159), (252, 130), (351, 165),
]
_SPANS = [(48, 57, 52), (65, 90, 0), (97, 122, 26), (192, 196, 80), (198, 207, 86), (211, 214, 98),
          (217, 220, 102), (224, 228, 106), (230, 246, 111), (249, 250, 128)]


def _build_map():
    table = [UNKNOWN_FRAME] * 352
    for code, frame in _RANGES:
        table[code] = frame
    for first, last, frame in _SPANS:
        for code in range(first, last + 1):
            table[code] = frame + code - first
    return table


CA_MAP_CHAR = _build_map()
LATIN_FRAMES = 166

# The character each frame shows. Frame 165 is reached by U+015F, which French texts hold in place of the
# typographic apostrophe U+2019: it draws that apostrophe.
FRAME_CHAR = {}
for _code, _frame in enumerate(CA_MAP_CHAR):
    if _frame != UNKNOWN_FRAME:
        FRAME_CHAR[_frame] = chr(_code)
FRAME_CHAR[165] = "\u2019"


def latin_has_glyph(ch):
    code = ord(ch)
    return code < len(CA_MAP_CHAR) and CA_MAP_CHAR[code] != UNKNOWN_FRAME


@lru_cache(maxsize=None)
def font(path, size, index=0):
    return ImageFont.truetype(path, size, index=index)


def cjk_font(lang, size, bold=False):
    return font(NOTO_CJK_BOLD if bold else NOTO_CJK, size, CJK_FACE[lang])


def cjk_cell(size):
    """(cell height, baseline) of a CJK glyph cell: the font's own line is half an em taller than the
    glyphs, which would space the game's lines too far apart."""
    return round(size * 1.2) + 4, round(size * 0.88) + 2


def cell_height(f):
    ascent, descent = f.getmetrics()
    return ascent + descent + 2


def _mask(f, text, width, height, baseline=None):
    m = Image.new("L", (width, height), 0)
    if baseline is None:
        ImageDraw.Draw(m).text((1, 1), text, font=f, fill=255, anchor="la")
    else:
        ImageDraw.Draw(m).text((1, baseline), text, font=f, fill=255, anchor="ls")
    return m


def outlined(mask, colour, outline=OUTLINE):
    if outline is None:
        out = Image.new("RGBA", mask.size, colour + (0,))
        out.putalpha(mask)
        return Image.composite(out, Image.new("RGBA", mask.size, (0, 0, 0, 0)), mask.point(lambda a: 255 if a else 0))
    """A picture of the mask in colour with a one-pixel outline around it; fully clear pixels are (0, 0, 0, 0),
    so the run-length coding of the textures packs them."""
    ring = mask.filter(ImageFilter.MaxFilter(3))
    out = Image.new("RGBA", mask.size, outline + (0,))
    out.putalpha(ring)
    top = Image.new("RGBA", mask.size, colour + (0,))
    top.putalpha(mask)
    out = Image.alpha_composite(out, top)
    clear = Image.new("RGBA", mask.size, (0, 0, 0, 0))
    return Image.composite(out, clear, ring.point(lambda a: 255 if a else 0))


def glyph(f, ch, colour, height, outline=OUTLINE, baseline=None, extra=1):
    """The glyph of ch, drawn one pixel in from the left for its outline, as wide as its advance plus extra:
    the fonts' character spacing of -1 then sets letters at their natural distance. A glyph whose ink reaches
    past that (the right-hand stroke of a full-width syllable) is widened to hold all of it."""
    width = max(1, int(round(f.getlength(ch)))) + extra
    if baseline is not None:
        width = max(width, 1 + f.getbbox(ch, anchor="ls")[2] + (1 if outline is not None else 0))
    return outlined(_mask(f, ch, width, height, baseline), colour, outline)


# A glyph drawn this faint at its strongest pixel reads as missing on the screen.
MIN_GLYPH_WEIGHT = 128


def check_cjk_glyph(f, ch, picture, height, baseline):
    """Problems of one rendered glyph: a character the face does not hold (it draws the face's blank box),
    ink cut off by the picture's edges, or strokes too faint to read."""
    if ch.isspace() or ord(ch) < 0x21:
        return []
    problems = []
    mask = _mask(f, ch, picture.width, height, baseline)
    if mask.tobytes() == _mask(f, "\uffff", picture.width, height, baseline).tobytes():
        problems.append("not in the face")
    l, t, r, b = f.getbbox(ch, anchor="ls")
    if 1 + l < 0 or 1 + r > picture.width or baseline + t < 0 or baseline + b > height:
        problems.append(f"ink {l}..{r} x {t}..{b} cut by the {picture.width} x {height} cell")
    alpha = picture.getchannel("A")
    if alpha.getbbox() and max(alpha.getdata()) < MIN_GLYPH_WEIGHT:
        problems.append(f"faint (strongest pixel {max(alpha.getdata())})")
    return problems


def unknown_glyph(height, colour, outline=OUTLINE):
    """A hollow box: the glyph of characters a font does not hold."""
    w = max(5, height // 2)
    m = Image.new("L", (w + 2, height), 0)
    d = ImageDraw.Draw(m)
    top = height // 4
    d.rectangle((2, top, w - 1, height - 4), outline=255)
    return outlined(m, colour, outline)


def text_picture(f, text, colour, outline=OUTLINE, thickness=1, pad=2):
    """A whole word or line as one picture, with an outline thickness pixels wide."""
    l, t, r, b = f.getbbox(text, anchor="ls")
    width, height = r - l + 2 * (pad + thickness), b - t + 2 * (pad + thickness)
    m = Image.new("L", (width, height), 0)
    ImageDraw.Draw(m).text((pad + thickness - l, pad + thickness - t), text, font=f, fill=255, anchor="ls")
    ring = m
    for _ in range(thickness):
        ring = ring.filter(ImageFilter.MaxFilter(3))
    out = Image.new("RGBA", m.size, outline + (0,))
    out.putalpha(ring)
    top = Image.new("RGBA", m.size, colour + (0,))
    top.putalpha(m)
    out = Image.alpha_composite(out, top)
    clear = Image.new("RGBA", m.size, (0, 0, 0, 0))
    return Image.composite(out, clear, ring.point(lambda a: 255 if a else 0))


def shade(picture, top, bottom):
    """Recolours the bright part of a word picture with a vertical gradient from top to bottom, keeping the
    outline: light from above."""
    w, h = picture.size
    grad = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        grad.putpixel((0, y), tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(3)) + (255,))
    grad = grad.resize((w, h))
    r, g, b, a = picture.split()
    bright = ImageChops.lighter(ImageChops.lighter(r, g), b).point(lambda v: 255 if v > 128 else v * 2)
    coloured = Image.composite(grad, picture, bright)
    coloured.putalpha(a)
    return coloured
