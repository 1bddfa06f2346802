"""Glyph fonts of Japanese, Chinese and Korean: three files of one base name.

  name.tga  the glyph texture: a grid of equal cells, glyph i in column i mod P and row i div P,
            P = (texture width - 1) div cell width.
  name.bin  little-endian: u16 glyph count G, u8 cell width, u8 cell height, then per glyph in map order
            a signed byte x offset inside its cell and a signed byte width.
  name.map  little-endian: s32 count M, then M u16 character codes in ascending order; a code's position
            is its glyph index. The game's search answers index 0 for a code it does not find, so entry 0
            holds U+0000 (never in a text) with the unknown-character glyph.
"""

import struct

from PIL import Image

from . import glyphs

TEXTURE_WIDTH = 512


def find_index(codes, c):
    """The game's lookup of a code in the map, step for step (index 0 when not found)."""
    m = len(codes)
    if m - 1 <= 0:
        return 0
    lo, hi, limit, mid = 0, m, m - 1, m // 2
    while True:
        if codes[mid] < c:
            lo = mid
        if codes[mid] == c:
            return mid
        if codes[mid] > c:
            hi, limit = mid, mid - 1
        if lo >= limit:
            return 0
        mid = (hi + lo) // 2


def encode_bin(cell_w, cell_h, metrics):
    """metrics: (x offset, width) per glyph."""
    if not (0 < cell_w < 256 and 0 < cell_h < 256) or len(metrics) > 0xFFFF:
        raise ValueError("glyph font out of range")
    out = bytearray(struct.pack("<HBB", len(metrics), cell_w, cell_h))
    for xoff, width in metrics:
        out += struct.pack("<bb", xoff, width)
    return bytes(out)


def encode_map(codes):
    if list(codes) != sorted(set(codes)) or any(not 0 <= c <= 0xFFFF for c in codes):
        raise ValueError("codes must be distinct 16-bit values in ascending order")
    return struct.pack(f"<i{len(codes)}H", len(codes), *codes)


def decode_bin(data):
    g, cw, ch = struct.unpack_from("<HBB", data, 0)
    return cw, ch, [struct.unpack_from("<bb", data, 4 + 2 * i) for i in range(g)]


def decode_map(data):
    (m,) = struct.unpack_from("<i", data, 0)
    return list(struct.unpack_from(f"<{m}H", data, 4))


class GlyphFont:
    """A rendered glyph font: its texture, metrics and codes."""

    def __init__(self, texture, cell_w, cell_h, metrics, codes):
        self.texture, self.cell_w, self.cell_h = texture, cell_w, cell_h
        self.metrics, self.codes = metrics, codes

    def files(self):
        return encode_bin(self.cell_w, self.cell_h, self.metrics), encode_map(self.codes)


def render(chars, lang, size, colour, outline=None):
    """The glyph font of the given characters (UTF-16 code units of the BMP) in the language's face.
    The glyphs are plain by default: the game draws an outline of its own where it wants one."""
    f = glyphs.cjk_font(lang, size)
    cell_h, baseline = glyphs.cjk_cell(size)
    codes = [0] + sorted({ord(c) for c in chars if 0 < ord(c) <= 0xFFFF})
    pictures = [glyphs.unknown_glyph(cell_h, colour, outline)]
    problems = []
    for code in codes[1:]:
        # Japanese sets its glyphs one pixel closer (character spacing -1) than Chinese and Korean (0).
        picture = glyphs.glyph(f, chr(code), colour, cell_h, outline, baseline, 1 if lang == "jp" else 0)
        problems += [f"{lang} {size} U+{code:04X} {chr(code)}: {p}"
                     for p in glyphs.check_cjk_glyph(f, chr(code), picture, cell_h, baseline)]
        pictures.append(picture)
    if problems:
        raise ValueError("glyph font:\n  " + "\n  ".join(problems))
    cell_w = max(p.width for p in pictures)
    if cell_w > 127:
        raise ValueError("glyph wider than a metrics byte holds")
    per_row = (TEXTURE_WIDTH - 1) // cell_w
    rows = (len(pictures) + per_row - 1) // per_row
    height = 8
    while height < rows * cell_h:
        height *= 2
    texture = Image.new("RGBA", (TEXTURE_WIDTH, height), (0, 0, 0, 0))
    metrics = []
    for i, p in enumerate(pictures):
        texture.paste(p, ((i % per_row) * cell_w, (i // per_row) * cell_h))
        metrics.append((0, p.width))
    for code in codes[1:]:
        assert codes[find_index(codes, code)] == code
    return GlyphFont(texture, cell_w, cell_h, metrics, codes)
