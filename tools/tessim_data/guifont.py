"""The engine GUI's bitmap font, rendered from a free Debian font in the two forms the GUI reads.

Marker image: one RGBA picture whose pixel (0, 0) is the upper-left marker colour, (1, 0) the lower-right marker
colour and (2, 0) the background. Each glyph is a cell framed by an upper-left marker on its first pixel and a
lower-right marker on the pixel just below and right of it; glyph n is the character n + 32, in reading order of
the upper-left markers. All cells of a row share their top and bottom, so the lower-right markers come in the
same order as the upper-left ones.

XML description: a "font" element of type "bitmap" naming one texture and, for each character, its rectangle on
that texture with the pixels drawn before (underhang) and after (overhang) it. Written as UTF-16 with a
byte-order mark, the form the engine's wide XML reader decodes.
"""

import io

from PIL import Image, ImageDraw, ImageFont

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SIZE = 12

UPPER_LEFT = (255, 255, 0, 255)
LOWER_RIGHT = (255, 0, 0, 255)
BACKGROUND = (0, 0, 0, 0)
INK = (255, 255, 255)

MARKER_CHARS = [chr(c) for c in range(32, 127)]
XML_CHARS = MARKER_CHARS + [chr(c) for c in range(160, 256)]
IMAGE_WIDTH = 256


def load_font(path=DEJAVU, size=SIZE):
    return ImageFont.truetype(path, size)


def line_height(f):
    # One blank row on top: the upper-left marker sits on a cell's first pixel and must not hide ink.
    ascent, descent = f.getmetrics()
    return ascent + descent + 1


def advance(f, ch):
    return int(round(f.getlength(ch)))


def ink_columns(f, ch, height):
    """The first and the past-the-end column of the glyph's ink relative to its pen position; (0, 0) for a
    glyph without ink."""
    pad = SIZE
    mask = Image.new("L", (advance(f, ch) + 2 * pad, height), 0)
    ImageDraw.Draw(mask).text((pad, 1), ch, font=f, fill=255, anchor="la")
    box = mask.getbbox()
    if not box:
        return 0, 0
    return box[0] - pad, box[2] - pad


def _ink(f, ch, width, height, dx=0):
    """The glyph as white with its coverage as alpha, background pixels left fully transparent black."""
    mask = Image.new("L", (width, height), 0)
    ImageDraw.Draw(mask).text((dx, 1), ch, font=f, fill=255, anchor="la")
    cell = Image.new("RGBA", (width, height), BACKGROUND)
    ink = Image.new("RGBA", (width, height), INK + (255,))
    cell.paste(ink, (0, 0), mask)
    # Pixels without coverage must equal the background exactly, or the scan keeps them.
    px = cell.load()
    for y in range(height):
        for x in range(width):
            if px[x, y][3] == 0:
                px[x, y] = BACKGROUND
    return cell


def _png(image):
    out = io.BytesIO()
    image.save(out, format="PNG", optimize=False)
    return out.getvalue()


def _layout(widths, height, image_width):
    """Upper-left corners of cells of the given widths, with one free pixel right of and below each cell for
    its lower-right marker; returns the corners and the image height."""
    corners = []
    x = y = 0
    for w in widths:
        if x and x + w + 1 > image_width:
            x = 0
            y += height + 1
        corners.append((x, y))
        x += w + 1
    return corners, y + height + 1


def marker_image(f=None):
    """PNG bytes of the marker font image for the characters 32 to 126."""
    f = f or load_font()
    height = line_height(f)
    # The first cell (the space) carries the three sample pixels on its top row.
    widths = [max(advance(f, ch), 3 if i == 0 else 1) for i, ch in enumerate(MARKER_CHARS)]
    corners, image_height = _layout(widths, height, IMAGE_WIDTH)
    image = Image.new("RGBA", (IMAGE_WIDTH, image_height), BACKGROUND)
    px = image.load()
    for ch, w, (x, y) in zip(MARKER_CHARS, widths, corners):
        image.paste(_ink(f, ch, w, height), (x, y))
        px[x, y] = UPPER_LEFT
        px[x + w, y + height] = LOWER_RIGHT
    px[1, 0] = LOWER_RIGHT
    px[2, 0] = BACKGROUND
    return _png(image)


def _xml_escape(ch):
    return {"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&apos;"}.get(ch, ch)


def xml_font(texture_name, f=None):
    """(XML bytes, texture PNG bytes) of the description font for printable ASCII and Latin-1."""
    f = f or load_font()
    height = line_height(f)
    glyphs = []
    for ch in XML_CHARS:
        left, right = ink_columns(f, ch, height)
        glyphs.append((ch, left, right - left, advance(f, ch) - right))
    corners, image_height = _layout([max(w, 1) for _, _, w, _ in glyphs], height, IMAGE_WIDTH)
    texture = Image.new("RGBA", (IMAGE_WIDTH, image_height), BACKGROUND)
    lines = ['<?xml version="1.0"?>', '<font type="bitmap">',
             f'\t<Texture index="0" filename="{texture_name}" hasAlpha="true" />']
    for (ch, left, width, overhang), (x, y) in zip(glyphs, corners):
        if width:
            texture.paste(_ink(f, ch, width, height, dx=-left), (x, y))
        lines.append(f'\t<c c="{_xml_escape(ch)}" r="{x}, {y}, {x + width}, {y + height}" '
                     f'u="{left}" o="{overhang}" i="0" />')
    lines.append("</font>")
    text = "\r\n".join(lines) + "\r\n"
    return text.encode("utf-16"), _png(texture)



NOTO_CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# The Japanese face of the collection: it holds kana, the ideographs and Hangul alike.
NOTO_CJK_FACE = 0
WIDE_IMAGE_WIDTH = 2048
# The blocks of the game's texts in all their languages, whole, so that any name or text typed in those
# scripts is drawn: Latin-1 and Latin Extended-A, general punctuation, CJK symbols and punctuation, kana,
# Hangul compatibility jamo, the unified ideographs, Hangul syllables and the half- and full-width forms.
WIDE_RANGES = ((0xA0, 0x17F), (0x2010, 0x205E), (0x3000, 0x30FF), (0x3131, 0x318E), (0x4E00, 0x9FFF),
               (0xAC00, 0xD7A3), (0xFF01, 0xFFEE))


def wide_chars(text_chars=()):
    """The characters of the wide description font: printable ASCII, the blocks above and the given ones
    (the game's texts), in code order."""
    chars = set(MARKER_CHARS)
    for first, last in WIDE_RANGES:
        chars.update(chr(c) for c in range(first, last + 1))
    chars.update(ch for ch in text_chars if 32 <= ord(ch) != 0x7F)
    return sorted(chars)


def wide_xml_font(texture_name, chars, size=SIZE):
    """(XML bytes, texture PNG bytes) of a description font for the given characters: DejaVu Sans for the
    Latin and punctuation ones, Noto Sans CJK from the CJK Radicals block on, all on one baseline."""
    latin = load_font(DEJAVU, size)
    cjk = ImageFont.truetype(NOTO_CJK, size, index=NOTO_CJK_FACE)
    ascent = max(f.getmetrics()[0] for f in (latin, cjk))
    descent = max(f.getmetrics()[1] for f in (latin, cjk))
    height = ascent + descent + 1
    pad = size

    glyphs = []
    for ch in chars:
        f = cjk if ord(ch) >= 0x2E80 else latin
        width = advance(f, ch)
        mask = Image.new("L", (width + 2 * pad, height), 0)
        ImageDraw.Draw(mask).text((pad, 1 + ascent), ch, font=f, fill=255, anchor="ls")
        box = mask.getbbox()
        left, right = (box[0] - pad, box[2] - pad) if box else (0, 0)
        glyphs.append((ch, mask.crop((box[0], 0, box[2], height)) if box else None, left, right - left,
                       width - right))
    corners, image_height = _layout([max(w, 1) for _, _, _, w, _ in glyphs], height, WIDE_IMAGE_WIDTH)
    coverage = Image.new("L", (WIDE_IMAGE_WIDTH, image_height), 0)
    lines = ['<?xml version="1.0"?>', '<font type="bitmap">',
             f'\t<Texture index="0" filename="{texture_name}" hasAlpha="true" />']
    for (ch, ink, left, width, overhang), (x, y) in zip(glyphs, corners):
        if ink:
            coverage.paste(ink, (x, y))
        lines.append(f'\t<c c="{_xml_escape(ch)}" r="{x}, {y}, {x + width}, {y + height}" '
                     f'u="{left}" o="{overhang}" i="0" />')
    lines.append("</font>")
    # White ink with its coverage as alpha; uncovered pixels fully transparent black.
    white = coverage.point(lambda v: 255 if v else 0)
    texture = Image.merge("RGBA", (white, white, white, coverage))
    text = "\r\n".join(lines) + "\r\n"
    return text.encode("utf-16"), _png(texture)
