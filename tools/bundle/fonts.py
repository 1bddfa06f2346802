"""The game's five fonts: Latin glyph sheets for English, French, Spanish, German and Italian, and glyph fonts
for Japanese, Chinese and Korean holding the characters of those languages' texts."""

import string

from PIL import Image

from tessim_data import bsprite, glyphfont, glyphs, texttable
from tessim_data.atlas import SheetBuilder

from . import texts

NEEDS = ()

LATIN = ("en", "fr", "es", "de", "it")

# Registry slot order: 0 small (body text), 1 middle, 2 large (titles), 3 orange (points), 4 mini (counts).
LATIN_FONTS = (
    ("font08", glyphs.DEJAVU, 11, glyphs.WHITE),
    ("font07", glyphs.DEJAVU, 10, glyphs.WHITE),
    ("font09", glyphs.DEJAVU_BOLD, 15, glyphs.WHITE),
    ("font08_small", glyphs.DEJAVU_BOLD, 11, glyphs.ORANGE),
    ("font08_small_02", glyphs.DEJAVU, 9, glyphs.WHITE),
)
GLYPH_SIZES = (
    ("small", 13, glyphs.WHITE),
    ("middle", 12, glyphs.WHITE),
    ("large", 16, glyphs.WHITE),
    ("orange", 12, glyphs.ORANGE),
    ("mini", 11, glyphs.WHITE),
)

# Characters the game draws besides its texts: player and online names (printable ASCII), numbers, the
# ellipsis of shortened names and the multiplication sign of the score screen.
DRAWN_BY_CODE = set(string.printable[:94]) | {"\u2026", "\u00d7"}


def language_chars(strings, lang):
    chars = set()
    for s in strings:
        chars.update(texttable.displayed_characters(texttable.remap(lang, s)))
    return chars


def check_latin(tables):
    """Problems: characters of a Latin-script language's texts that its glyph sheets cannot show."""
    problems = []
    for lang in LATIN:
        for tid, s in enumerate(tables[lang]):
            for ch in texttable.displayed_characters(texttable.remap(lang, s)):
                if not glyphs.latin_has_glyph(ch):
                    problems.append(f"{lang} {tid}: no glyph for U+{ord(ch):04X} {ch!r}")
    return problems


def latin_sheet(path, size, colour):
    f = glyphs.font(path, size)
    height = glyphs.cell_height(f)
    b = SheetBuilder()
    # Module 0 carries the font height: the game measures a line by the height of module 0.
    unknown = b.module(glyphs.unknown_glyph(height, colour))
    for frame in range(glyphs.LATIN_FRAMES):
        ch = glyphs.FRAME_CHAR.get(frame)
        if ch is None:
            b.frame([(unknown, 0, 0)], frame)
        else:
            b.picture(glyphs.glyph(f, ch, colour, height), index=frame)
    return b


def glyph_font_sets(tables):
    """{file base name: (characters, size, colour)} of the fifteen glyph fonts the three languages load."""
    chars = {lang: language_chars(tables[lang], lang) | DRAWN_BY_CODE for lang in texttable.CJK_LANGUAGES}
    sets = {}
    for slot, size, colour in GLYPH_SIZES:
        sets[f"font_jp_{slot}"] = (chars["jp"], "jp", size, colour)
        if slot in ("orange", "mini"):
            # Chinese loads the Korean files for these two slots, so they hold both scripts.
            sets[f"font_kr_{slot}"] = (chars["ko"] | chars["sc"], "ko", size, colour)
        else:
            sets[f"font_cn_{slot}"] = (chars["sc"], "sc", size, colour)
            sets[f"font_kr_{slot}"] = (chars["ko"], "ko", size, colour)
    return sets


def build(ctx):
    tables = texts.load_all(ctx.assets)
    problems = check_latin(tables)
    if problems:
        raise texttable.TextError("Latin fonts:\n  " + "\n  ".join(problems))
    for name, path, size, colour in LATIN_FONTS:
        ctx.write_sheet(name, latin_sheet(path, size, colour))
    for name, (chars, lang, size, colour) in sorted(glyph_font_sets(tables).items()):
        gf = glyphfont.render(chars, lang, size, colour)
        binary, codes = gf.files()
        ctx.write_texture(f"{name}.tga", gf.texture)
        ctx.write(f"{name}.bin", binary)
        ctx.write(f"{name}.map", codes)
