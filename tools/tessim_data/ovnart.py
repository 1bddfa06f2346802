"""The community overlay's pictures: its 14 fonts on one paletted sheet, the "menu" and "flag" sheets, the
advertisement picture, and the string tables.

Pictures are 4-bit paletted ".gtx" with magenta as the transparent key (the palette's alpha is one bit, so
edges are thresholded, not blended) and rows stored bottom row first, as the overlay's drawing reads them.
Glyphs are white so that the drawing code tints them with the font colour; outlined fonts keep a dark rim.
"""

import io
import struct

from PIL import Image, ImageDraw, ImageFilter, ImageFont

from tessim_data import glyphs, gtx, ovnart_profile, ovnpak, ovnsprite

GLYPH_COUNT = 219
UNKNOWN = 160
# The characters that the fonts' code sends to glyphs 161 to 218 (besides ASCII, glyph = code - 32).
EXTRA_GLYPHS = {
    161: "À", 162: "Á", 163: "Â", 164: "Ã", 165: "Ä", 166: "È", 167: "É", 168: "Ê", 169: "Ë", 170: "Ì",
    171: "Í", 172: "Î", 173: "Ï", 174: "Ò", 175: "Ó", 176: "Ô", 177: "Õ", 178: "Ö", 179: "Ù", 180: "Ú",
    181: "Û", 182: "Ü", 183: "Ñ", 184: "à", 185: "á", 186: "â", 187: "ã", 188: "ä", 189: "è", 190: "é",
    191: "ê", 192: "ë", 193: "ì", 194: "í", 195: "î", 196: "ï", 197: "ò", 198: "ó", 199: "ô", 200: "õ",
    201: "ö", 202: "ù", 203: "ú", 204: "û", 205: "ü", 206: "ñ", 207: "ß", 209: "¿", 210: "Ç", 211: "ç",
    212: "¡", 213: "€", 214: "£", 215: "¥", 216: "™", 217: "•", 218: "°",
}
# Font n + 1 of the host: (pixel size, bold, outlined). The host sets the character spacings.
FONT_STYLES = [
    (16, True, True), (12, False, False), (14, True, False), (11, False, False), (12, True, False),
    (10, False, False), (18, True, False), (22, True, True), (13, False, False), (9, False, False),
    (15, False, False), (20, True, True), (14, False, False), (11, True, False),
]
SHEET_WIDTH = 512
WHITE = (255, 255, 255)
OUTLINE = glyphs.OUTLINE
MAGENTA = (255, 0, 255)


def glyph_char(index):
    """The character drawn as glyph index, None for the unknown box."""
    if index == 0:
        return " "
    if 1 <= index <= 95:
        return chr(32 + index)
    return EXTRA_GLYPHS.get(index)


def _threshold(picture):
    """Two or three colours and clear: what a one-bit-alpha palette keeps of an anti-aliased glyph."""
    out = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    src = picture.load()
    dst = out.load()
    for y in range(picture.height):
        for x in range(picture.width):
            r, g, b, a = src[x, y]
            if a >= 110:
                dst[x, y] = (255, 255, 255, 255) if r + g + b > 384 else OUTLINE + (255,)
    return out


def _glyph_picture(face, ch, height, ascent, outlined):
    width = max(1, int(round(face.getlength(ch)))) + (2 if outlined else 0)
    mask = Image.new("L", (width + 2, height), 0)
    ImageDraw.Draw(mask).text((1 if outlined else 0, ascent + (1 if outlined else 0)), ch, font=face,
                              fill=255, anchor="ls")
    mask = mask.crop((0, 0, width, height))
    return _threshold(glyphs.outlined(mask, WHITE, OUTLINE if outlined else None))


def _unknown_picture(height, outlined):
    w = max(5, height // 2)
    m = Image.new("L", (w + 1, height), 0)
    ImageDraw.Draw(m).rectangle((1, height // 4, w - 1, height - 3), outline=255)
    return _threshold(glyphs.outlined(m, WHITE, OUTLINE if outlined else None))


def font_glyphs(size, bold, outlined):
    """[picture] of the glyphs 0 .. 218 of one style (None where the glyph is the unknown box), the unknown
    box, and the line height."""
    face = ImageFont.truetype(glyphs.DEJAVU_BOLD if bold else glyphs.DEJAVU, size)
    ascent, descent = face.getmetrics()
    height = ascent + descent + (2 if outlined else 0)
    pictures = []
    for i in range(GLYPH_COUNT):
        ch = glyph_char(i)
        if ch is None:
            pictures.append(None)
        elif ch == " ":
            pictures.append(Image.new("RGBA", (max(2, size // 3), height), (0, 0, 0, 0)))
        else:
            pictures.append(_glyph_picture(face, ch, height, ascent, outlined))
    return pictures, _unknown_picture(height, outlined), height


class Shelf:
    """Places pictures left to right in rows of a sheet SHEET_WIDTH wide."""

    def __init__(self, width=SHEET_WIDTH):
        self.width = width
        self.x = self.y = self.row = 0
        self.placed = []

    def add(self, picture):
        w, h = picture.size
        if self.x + w > self.width:
            self.x, self.y, self.row = 0, self.y + self.row, 0
        at = (self.x, self.y)
        self.placed.append((picture, at))
        self.x += w + 1
        self.row = max(self.row, h + 1)
        return at

    def image(self):
        height = 64
        while height < self.y + self.row:
            height *= 2
        sheet = Image.new("RGBA", (self.width, height), (0, 0, 0, 0))
        for picture, at in self.placed:
            sheet.alpha_composite(picture, at)
        return sheet


def paletted_gtx(sheet):
    """The sheet as a 4-bit paletted ".gtx", rows bottom first; clear pixels become the magenta key."""
    colours = [gtx.TRANSPARENT]
    index_of = {}
    indices = []
    for y in range(sheet.height - 1, -1, -1):
        for x in range(sheet.width):
            r, g, b, a = sheet.getpixel((x, y))
            if a < 128:
                indices.append(0)
                continue
            key = gtx.rgb565(r, g, b)
            if key == gtx.TRANSPARENT:
                key ^= 0x20  # a real magenta stays visible
            if key not in index_of:
                index_of[key] = len(colours)
                colours.append(key)
            indices.append(index_of[key])
    if len(colours) > 16:
        raise ValueError("%d colours do not fit a 4-bit palette" % len(colours))
    return gtx.encode_paletted(sheet.width, sheet.height, colours, indices)


def build_fonts():
    """{record name: bytes} of "ovn_font.pak": font.gtx and font1.bsprite .. font14.bsprite."""
    shelf = Shelf()
    descriptions = {}
    done = {}
    for n, style in enumerate(FONT_STYLES, start=1):
        if style not in done:
            pictures, unknown, height = font_glyphs(*style)
            # Glyph i is frame module i; glyph 0 (the space) is module 0, whose width and height the
            # measuring reads; every glyph without art shares the one unknown box.
            modules, index, unknown_module = [], [], None
            for picture in pictures:
                if picture is None:
                    if unknown_module is None:
                        unknown_module = len(modules)
                        modules.append(shelf.add(unknown) + unknown.size)
                    index.append(unknown_module)
                else:
                    index.append(len(modules))
                    modules.append(shelf.add(picture) + picture.size)
            done[style] = (modules, index)
        module_list, index = done[style]
        descriptions["font%d.bsprite" % n] = (module_list, index)
    sheet = shelf.image()
    records = {"font.gtx": paletted_gtx(sheet)}
    for name, (module_list, index) in descriptions.items():
        frame = [(m, 0, 0, 0) for m in index]
        records[name] = ovnsprite.encode(module_list, [frame])
    return records, sheet


# ---- the "menu" and "flag" sheets ----
ORANGE = (0xF0, 0x8A, 0x24)
PANEL_BORDER = (0x4A, 0x5A, 0x80)
MENU_FRAMES = 280
WHEEL_CENTRE = (240, 160)


def _wheel_segment(k, size=48):
    """Segment k of the 12 of the loading wheel, white (the drawing code tints it), drawn 4x and reduced."""
    import math

    big = size * 4
    m = Image.new("L", (big, big), 0)
    d = ImageDraw.Draw(m)
    angle = math.radians(k * 30 - 90)
    c = big / 2
    inner, outer, half = big * 0.22, big * 0.46, big * 0.055
    ux, uy = math.cos(angle), math.sin(angle)
    px, py = -uy * half, ux * half
    points = [(c + ux * inner + px, c + uy * inner + py), (c + ux * outer + px, c + uy * outer + py),
              (c + ux * outer - px, c + uy * outer - py), (c + ux * inner - px, c + uy * inner - py)]
    d.polygon(points, fill=255)
    d.ellipse((c + ux * outer - half, c + uy * outer - half, c + ux * outer + half, c + uy * outer + half), fill=255)
    d.ellipse((c + ux * inner - half, c + uy * inner - half, c + ux * inner + half, c + uy * inner + half), fill=255)
    m = m.resize((size, size), Image.BOX)
    out = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    out.putalpha(m)
    return _threshold(out)


def build_menu():
    """{record: bytes} of the "menu" sheet: frame 0 shades the whole 480 x 320 screen (one white block
    repeated, tinted by the caller), frame 195 is the whole loading wheel and frames 196 to 207 its twelve
    segments. Frames the screens still to come will draw are empty until their art is drawn."""
    shelf = Shelf(512)
    block = Image.new("RGBA", (32, 32), (255, 255, 255, 255))
    modules = [shelf.add(block) + block.size]
    segments = []
    for k in range(12):
        picture = _wheel_segment(k)
        segments.append(len(modules))
        modules.append(shelf.add(picture) + picture.size)
    frames = [[] for _ in range(MENU_FRAMES)]
    frames[0] = [(0, x, y, 0) for y in range(0, 320, 32) for x in range(0, 480, 32)]

    def add(picture, frame, x=0, y=0):
        modules.append(shelf.add(picture) + picture.size)
        frames[frame].append((len(modules) - 1, x, y, 0))

    # Back (8, 9) and go (10, 11): a round-cornered button with an arrow, pressed one step darker.
    for frame, arrow, pressed in ((8, "back", False), (9, "back", True), (10, "go", False), (11, "go", True)):
        add(_button(56, 56, arrow, pressed), frame)
    # The message panels, placed where the boxes sit: kind 0 (20) and kind 1 with its buttons (132).
    add(_panel(280, 150), 20, 99, 85)
    add(_panel(280, 165), 132, 99, 75)
    # The confirm box's yes (133, 134) and no (135, 136).
    for frame, mark, pressed in ((133, "yes", False), (134, "yes", True), (135, "no", False), (136, "no", True)):
        add(_button(63, 45, mark, pressed), frame)
    # The avatar of a player without a picture (224) and the small wheel of one still loading (232-239).
    add(_avatar(), 224)
    for k in range(8):
        add(_small_wheel(k), 232 + k, 16, 16)
    _login_art(add)
    left, top = WHEEL_CENTRE[0] - 24, WHEEL_CENTRE[1] - 24
    frames[195] = [(m, left, top, 0) for m in segments]
    for k, m in enumerate(segments):
        frames[196 + k] = [(m, left, top, 0)]
    sheet = shelf.image()
    return {"menu.gtx": paletted_gtx(sheet), "menu.bsprite": ovnsprite.encode(modules, frames)}, sheet


# The accept button's word for each picture set (English, German, French, Spanish, Italian).
ACCEPT_WORDS = ("Accept", "Annehmen", "Accepter", "Aceptar", "Accetta")


def _login_art(add):
    """The login screen's pictures: the title bar (14), the community mark (31), the login (108) and
    registration (15) forms' fields, the tick box (16 ticked, 17 clear, 18 pressed), the log-in (25, 26),
    register (27, 28) and forgotten-password (29, 30) buttons, the reminder field (83), its send button
    (84, 85), the terms panel (96) with its scroll track (95) and thumb (98), and the accept button in five
    languages (209 + 3 L enabled, + 1 pressed, + 2 disabled)."""
    from tessim_data import draw

    palette = [PANEL_BORDER, PANEL_FILL, TEXT_LIGHT, BUTTON_TOP, BUTTON_BOTTOM, ORANGE]

    def box(w, h, fill, border=PANEL_BORDER, radius=6):
        picture = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(picture)
        d.rounded_rectangle((0, 0, w - 1, h - 1), radius=radius, fill=border + (255,))
        d.rounded_rectangle((2, 2, w - 3, h - 3), radius=max(radius - 1, 0), fill=fill + (255,))
        return picture

    def labelled(w, h, text, fill, size=14):
        picture = box(w, h, fill)
        d = ImageDraw.Draw(picture)
        f = draw.font(size, bold=True)
        l, t, r, b = d.textbbox((0, 0), text, font=f)
        d.text(((w - (r - l)) // 2 - l, (h - (b - t)) // 2 - t), text, font=f, fill=TEXT_LIGHT + (255,))
        return _nearest_colours(picture, palette)

    add(box(480, 40, PANEL_FILL, radius=0), 14)
    mark = Image.new("RGBA", (36, 36), (0, 0, 0, 0))
    d = ImageDraw.Draw(mark)
    d.ellipse((0, 0, 35, 35), fill=ORANGE + (255,))
    d.ellipse((9, 9, 26, 26), fill=PANEL_FILL + (255,))
    add(mark, 31, 222, 2)
    for frame, fields in ((108, ((58, 92, 366, 53), (58, 149, 366, 53))),
                          (15, ((36, 98, 200, 48), (243, 98, 200, 48), (35, 155, 200, 48), (243, 155, 200, 48)))):
        for x, y, w, h in fields:
            add(box(w, h, PANEL_FILL), frame, x, y)
    for frame, ticked in ((16, True), (17, False)):
        picture = box(25, 25, PANEL_FILL, radius=4)
        if ticked:
            ImageDraw.Draw(picture).line([(6, 12), (11, 18), (19, 6)], fill=ORANGE + (255,), width=3)
        add(picture, frame)
    pressed = Image.new("RGBA", (35, 35), (0, 0, 0, 0))
    ImageDraw.Draw(pressed).rounded_rectangle((0, 0, 34, 34), radius=6, outline=ORANGE + (255,), width=2)
    add(pressed, 18)
    add(labelled(163, 63, "", BUTTON_TOP), 25)
    add(labelled(163, 63, "", BUTTON_BOTTOM), 26)
    for frame, mark_kind, down in ((27, "yes", False), (28, "yes", True), (29, "no", False), (30, "no", True),
                                   (84, "go", False), (85, "go", True)):
        add(_button(62 if frame < 84 else 56, 65 if frame < 84 else 56, mark_kind, down), frame)
    add(box(366, 28, PANEL_FILL), 83)
    add(box(440, 190, PANEL_FILL), 96, 20, 50)
    add(box(8, 160, PANEL_BORDER, radius=3), 95)
    add(box(20, 30, ORANGE, radius=5), 98)
    for k, word in enumerate(ACCEPT_WORDS):
        add(labelled(113, 28, word, BUTTON_TOP, 13), 209 + 3 * k)
        add(labelled(113, 28, word, BUTTON_BOTTOM, 13), 210 + 3 * k)
        add(labelled(113, 28, word, PANEL_BORDER, 13), 211 + 3 * k)
    ovnart_profile.add_profile_art(add, palette, box, labelled)


BUTTON_TOP = (0x3C, 0x7B, 0xE0)
BUTTON_BOTTOM = (0x2A, 0x5C, 0xB8)
PANEL_FILL = (0x25, 0x32, 0x4F)
TEXT_LIGHT = (0xF5, 0xF7, 0xFA)


def _button(w, h, mark, pressed):
    """A primary button (pressed: one step darker and 1 px lower) with a white mark: an arrow back or
    forward, a tick or a cross. Drawn 4x and reduced, then brought to the sheet's few colours."""
    s = 4
    big = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    fill = BUTTON_BOTTOM if pressed else BUTTON_TOP
    top = s if pressed else 0
    d.rounded_rectangle((0, top, w * s - 1, h * s - 1), radius=8 * s, fill=PANEL_BORDER + (255,))
    d.rounded_rectangle((2 * s, top + 2 * s, w * s - 2 * s - 1, h * s - 2 * s - 1), radius=6 * s, fill=fill + (255,))
    cx, cy, r = w * s // 2, (h * s + top) // 2, min(w, h) * s // 4
    white = TEXT_LIGHT + (255,)
    if mark == "back":
        d.polygon([(cx - r, cy), (cx + r // 2, cy - r), (cx + r // 2, cy + r)], fill=white)
    elif mark == "go":
        d.polygon([(cx + r, cy), (cx - r // 2, cy - r), (cx - r // 2, cy + r)], fill=white)
    elif mark == "yes":
        d.line([(cx - r, cy), (cx - r // 3, cy + r * 2 // 3), (cx + r, cy - r * 2 // 3)], fill=white, width=3 * s)
    else:
        d.line([(cx - r * 2 // 3, cy - r * 2 // 3), (cx + r * 2 // 3, cy + r * 2 // 3)], fill=white, width=3 * s)
        d.line([(cx - r * 2 // 3, cy + r * 2 // 3), (cx + r * 2 // 3, cy - r * 2 // 3)], fill=white, width=3 * s)
    return _nearest_colours(big.resize((w, h), Image.BOX), [PANEL_BORDER, fill, TEXT_LIGHT])


def _panel(w, h):
    """A message panel: the house panel colour with its border, round corners."""
    picture = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(picture)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=8, fill=PANEL_BORDER + (255,))
    d.rounded_rectangle((2, 2, w - 3, h - 3), radius=7, fill=PANEL_FILL + (255,))
    return picture


def _avatar():
    """A 64 x 64 grey-blue silhouette on the panel colour."""
    s = 4
    big = Image.new("RGBA", (64 * s, 64 * s), PANEL_BORDER + (255,))
    d = ImageDraw.Draw(big)
    d.ellipse((20 * s, 10 * s, 44 * s, 34 * s), fill=TEXT_LIGHT + (255,))
    d.ellipse((8 * s, 36 * s, 56 * s, 80 * s), fill=TEXT_LIGHT + (255,))
    return _nearest_colours(big.resize((64, 64), Image.BOX), [PANEL_BORDER, TEXT_LIGHT])


def _small_wheel(k):
    """A 32 x 32 wheel of eight dots, dot k bright and the others dim."""
    import math

    s = 4
    big = Image.new("RGBA", (32 * s, 32 * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    for i in range(8):
        a = 2 * math.pi * i / 8
        x, y = 16 * s + 11 * s * math.sin(a), 16 * s - 11 * s * math.cos(a)
        colour = TEXT_LIGHT if i == k else PANEL_BORDER
        d.ellipse((x - 3 * s, y - 3 * s, x + 3 * s, y + 3 * s), fill=colour + (255,))
    return _nearest_colours(big.resize((32, 32), Image.BOX), [PANEL_BORDER, TEXT_LIGHT])


def _nearest_colours(picture, colours):
    """Opaque pixels (alpha at least half) take the nearest of the given colours; the rest is clear."""
    out = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    for y in range(picture.height):
        for x in range(picture.width):
            r, g, b, a = picture.getpixel((x, y))
            if a >= 128:
                best = min(colours, key=lambda c: (c[0] - r) ** 2 + (c[1] - g) ** 2 + (c[2] - b) ** 2)
                out.putpixel((x, y), best + (255,))
    return out


def build_flags():
    """{record: bytes} of the "flag" sheet: frame 0 is the flag shown for a player without a country (a
    plain bordered pennant); the countries' flags come with the country selection."""
    shelf = Shelf(512)
    big = Image.new("RGBA", (96, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    d.rectangle((0, 0, 95, 63), fill=PANEL_BORDER + (255,))
    d.rectangle((6, 6, 89, 57), fill=(0xED, 0xE6, 0xD6, 255))
    d.polygon([(6, 6), (89, 32), (6, 57)], fill=(0x3C, 0x7B, 0xE0, 255))
    picture = _threshold_colours(big.resize((24, 16), Image.BOX))
    modules = [shelf.add(picture) + picture.size]
    frames = [[(0, 0, 0, 0)]]
    for flag in ovnart_profile.country_flags():
        flag = _threshold_colours(flag)
        modules.append(shelf.add(flag) + flag.size)
        frames.append([(len(modules) - 1, 0, 0, 0)])
    sheet = shelf.image()
    return {"flag.gtx": paletted_gtx(sheet), "flag.bsprite": ovnsprite.encode(modules, frames)}, sheet


def _threshold_colours(picture):
    """Opaque pixels keep their colour reduced to a few steps, so the sheet fits a 16-entry palette."""
    out = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    for y in range(picture.height):
        for x in range(picture.width):
            r, g, b, a = picture.getpixel((x, y))
            if a >= 128:
                out.putpixel((x, y), (r & 0xC0 | 0x20, g & 0xC0 | 0x20, b & 0xC0 | 0x20, 255))
    return out


# ---- the advertisement picture ----
AD_MAGIC = b"OVAD"


def ad_pack(picture):
    """"ovn_ad.pak": a 17-byte header (magic, version 1, width, height, PNG length, 4 reserved bytes) and the
    PNG; the overlay reads everything after the header as one picture."""
    buffer = io.BytesIO()
    picture.save(buffer, "PNG", optimize=True)
    png = buffer.getvalue()
    header = AD_MAGIC + struct.pack("<BHHI4x", 1, picture.width, picture.height, len(png))
    assert len(header) == 17
    return header + png


def ad_picture():
    """A 128 x 64 banner of the game: the menu gradient, four piece tiles and the game's name."""
    from tessim_data import draw

    w, h = 128, 64
    picture = draw.shrink(draw.vgradient(w, h, draw.hexc("1B2A4A"), draw.hexc("0E1628")))
    for i, colour in enumerate(("2F6FDB", "F2C12E", "E0413A", "3DAA4E")):
        tile = draw.tile(14, draw.hexc(colour))
        picture.alpha_composite(tile, (8 + (i % 2) * 15, 10 + (i // 2) * 15 + 8))
    face = ImageFont.truetype(glyphs.DEJAVU_BOLD, 18)
    text = glyphs.text_picture(face, "Tessim", glyphs.WHITE)
    picture.alpha_composite(text, (44, (h - text.height) // 2))
    return picture


# ---- texts ----
# Record prefixes of the string tables by source file. The overlay's own six languages read EN, DE, FR, IT
# and SP; the game's Asian languages show the overlay in English, and their tables travel along for them.
TEXT_PREFIXES = {"en": "EN", "de": "DE", "fr": "FR", "it": "IT", "es": "SP", "jp": "JP", "ko": "KO",
                 "sc": "SC"}
MAX_TEXT_ID = 244


def load_texts(path):
    """{id: text} of one language's source: "id<TAB>text" lines, '#' comments; '|' stays a line break mark."""
    texts = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        if not line.strip() or line.startswith("#"):
            continue
        ident, sep, text = line.partition("\t")
        if not sep or not ident.strip().isdigit():
            raise ValueError("%s:%d: expected 'id<TAB>text'" % (path, number))
        i = int(ident)
        if not 0 <= i <= MAX_TEXT_ID:
            raise ValueError("%s:%d: text id %d outside 0..%d" % (path, number, i, MAX_TEXT_ID))
        if i in texts:
            raise ValueError("%s:%d: text id %d given twice" % (path, number, i))
        texts[i] = text
    return texts


def string_tables(folder):
    """{prefix: [text 0 .. highest id]} of every language in folder; ids not written are empty texts."""
    tables = {}
    for lang, prefix in TEXT_PREFIXES.items():
        texts = load_texts(folder / ("%s.txt" % lang))
        top = max(texts) if texts else 0
        tables[prefix] = [texts.get(i, "") for i in range(top + 1)]
    return tables
