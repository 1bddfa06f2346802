"""The community overlay's pictures: its 14 fonts on one paletted sheet, the "menu" and "flag" sheets, the
advertisement picture, and the string tables.

Pictures are 4-bit paletted ".gtx" with magenta as the transparent key (the palette's alpha is one bit, so
edges are thresholded, not blended) and rows stored bottom row first, as the overlay's drawing reads them.
Glyphs are white so that the drawing code tints them with the font colour; outlined fonts keep a dark rim.
"""

import io
import math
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
            # The face's own word space, rounded up: the letters' widths are rounded to whole pixels and
            # some ('t', 'f') fill theirs to the edge, so a narrower space would read as no space at all.
            space = max(2, size // 3, int(math.ceil(face.getlength(" "))))
            pictures.append(Image.new("RGBA", (space, height), (0, 0, 0, 0)))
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
    """The sheet as a paletted ".gtx" (4-bit up to 16 colours, else 8-bit), rows bottom first; clear pixels
    become the magenta key."""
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
    if len(colours) > 256:
        raise ValueError("%d colours do not fit an 8-bit palette" % len(colours))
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
MENU_FRAMES = 300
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

    # Back (8, 9) and go (10, 11): a round-cornered button with an arrow, pressed one step darker. The
    # screens take a button's size from its frame and write its caption at the frame's top (the back
    # button's right-aligned in its top-right corner): the frame is 50 x 68, the button its lower 50 x 50
    # (one clear pixel marks the top), so that the caption stands above the button, not on it.
    clear = Image.new("RGBA", (1, 1), (0, 0, 0, 0))
    for frame, arrow, pressed in ((8, "back", False), (9, "back", True), (10, "go", False), (11, "go", True)):
        add(clear, frame)
        add(_button(50, 50, arrow, pressed), frame, 0, BUTTON_CAPTION_ROOM)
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
    from tessim_data.ovnart_friends import friends_art

    # Screens share frames (the reputation panel and its marks, the stars, the list arrows): a frame is
    # drawn by the first screen that has it.
    def add_once():
        drawn = {i for i, f in enumerate(frames) if f}

        def add_new(picture, frame, x=0, y=0):
            if frame not in drawn:
                add(picture, frame, x, y)

        return add_new

    friends_art(add_once())
    _hub_art(add_once(), shelf, modules, frames)
    _chat_art(add, frames)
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
    # Register (27, 28: a figure with a plus) and forgotten password (29, 30: a key) have their captions
    # written just above their touch areas: the buttons sit 8 points down inside them.
    for frame, mark_kind, down in ((27, "register", False), (28, "register", True), (29, "key", False),
                                   (30, "key", True)):
        add(_button(62, 57, mark_kind, down), frame, 0, 8)
    for frame, down in ((84, False), (85, True)):
        add(_button(56, 56, "go", down), frame)
    add(box(366, 28, PANEL_FILL), 83)
    add(box(440, 190, PANEL_FILL), 96, 20, 50)
    add(box(8, 160, PANEL_BORDER, radius=3), 95)
    add(box(20, 30, ORANGE, radius=5), 98)
    for k, word in enumerate(ACCEPT_WORDS):
        add(labelled(113, 28, word, BUTTON_TOP, 13), 209 + 3 * k)
        add(labelled(113, 28, word, BUTTON_BOTTOM, 13), 210 + 3 * k)
        add(labelled(113, 28, word, PANEL_BORDER, 13), 211 + 3 * k)
    ovnart_profile.add_profile_art(add, palette, box, labelled)


# The hub's buttons: (left, top) of each, and the icon drawn on it.
HUB_BUTTONS = (((252, 10), "profile", 115), ((326, 10), "trophy", 116), ((400, 10), "logout", 117),
               ((252, 96), "chat", 118), ((326, 96), "friends", 119), ((400, 96), "messages", 120))
# "No photo" on the empty avatar, by picture set (English, German, French, Spanish, Italian).
NO_PHOTO_WORDS = ("No photo", "Kein Foto", "Pas de photo", "Sin foto", "Nessuna foto")


def _icon(kind, size, colour):
    """A white-ish pictogram of the hub: a person, a cup, a door with an arrow, a speech bubble, two people,
    an envelope, a star (filled), a plus or a minus. Drawn 4x and reduced to one colour."""
    s = 4
    n = size * s
    m = Image.new("L", (n, n), 0)
    d = ImageDraw.Draw(m)
    u = n / 32.0

    def r(x0, y0, x1, y1):
        return (x0 * u, y0 * u, x1 * u, y1 * u)

    if kind == "profile":
        d.ellipse(r(10, 3, 22, 15), fill=255)
        d.pieslice(r(4, 17, 28, 41), 180, 360, fill=255)
    elif kind == "friends":
        d.ellipse(r(4, 5, 14, 15), fill=255)
        d.pieslice(r(0, 17, 18, 35), 180, 360, fill=255)
        d.ellipse(r(17, 3, 28, 14), fill=255)
        d.pieslice(r(13, 16, 32, 36), 180, 360, fill=255)
    elif kind == "trophy":
        d.pieslice(r(6, -6, 26, 18), 0, 180, fill=255)
        d.rectangle(r(6, 2, 26, 6), fill=255)
        d.ellipse(r(1, 3, 10, 12), outline=255, width=int(2 * u))
        d.ellipse(r(22, 3, 31, 12), outline=255, width=int(2 * u))
        d.rectangle(r(14, 17, 18, 24), fill=255)
        d.rectangle(r(9, 24, 23, 29), fill=255)
    elif kind == "logout":
        d.rectangle(r(4, 3, 17, 29), outline=255, width=int(3 * u))
        d.rectangle(r(13, 14, 25, 18), fill=255)
        d.polygon([r(23, 9, 0, 0)[:2], r(31, 16, 0, 0)[:2], r(23, 23, 0, 0)[:2]], fill=255)
    elif kind == "chat":
        d.rounded_rectangle(r(2, 4, 30, 22), radius=5 * u, fill=255)
        d.polygon([r(8, 20, 0, 0)[:2], r(8, 29, 0, 0)[:2], r(16, 20, 0, 0)[:2]], fill=255)
    elif kind == "messages":
        d.rectangle(r(2, 7, 30, 26), fill=255)
        d.line([r(2, 7, 0, 0)[:2], r(16, 18, 0, 0)[:2], r(30, 7, 0, 0)[:2]], fill=0, width=int(2.5 * u))
    elif kind == "star":
        import math

        points = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            radius = 15 if i % 2 == 0 else 6.5
            points.append((16 * u + radius * u * math.cos(a), 17 * u + radius * u * math.sin(a)))
        d.polygon(points, fill=255)
    elif kind == "plus":
        d.rectangle(r(13, 4, 19, 28), fill=255)
        d.rectangle(r(4, 13, 28, 19), fill=255)
    elif kind == "minus":
        d.rectangle(r(4, 13, 28, 19), fill=255)
    m = m.resize((size, size), Image.BOX)
    out = Image.new("RGBA", (size, size), colour + (255,))
    out.putalpha(m.point(lambda v: 255 if v >= 128 else 0))
    return out


def _hub_art(add, shelf, modules, frames):
    """The hub: its backdrop with the profile and news panels and the six buttons (114), their pressed looks
    (115-120), the news heading rule (111), the advertisement's frame (292), stars (113 full, 82 empty), the
    trophy mark (112), the unread-messages notice (122 panel, 121 envelope), the reputation detail (32 panel,
    33 and 34 the good and bad marks), the empty avatar with "no photo" in five sets (225-229) and the
    leaderboards button (230, 231 pressed)."""
    from tessim_data import draw

    def box(w, h, fill, border=PANEL_BORDER, radius=6):
        picture = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(picture)
        d.rounded_rectangle((0, 0, w - 1, h - 1), radius=radius, fill=border + (255,))
        d.rounded_rectangle((2, 2, w - 3, h - 3), radius=max(radius - 1, 0), fill=fill + (255,))
        return picture

    def once(picture):
        modules.append(shelf.add(picture) + picture.size)
        return len(modules) - 1

    def square(kind, fill):
        picture = box(69, 71, fill, radius=8)
        picture.alpha_composite(_icon(kind, 36, TEXT_LIGHT), (16, 12))
        return picture

    add(box(232, 120, PANEL_FILL), 114, 10, 20)
    # The news panel starts where the advertisement's 200 points end.
    add(box(280, 94, PANEL_FILL), 114, 200, 182)
    badge = Image.new("RGBA", (22, 22), (0, 0, 0, 0))
    ImageDraw.Draw(badge).ellipse((0, 0, 21, 21), fill=ORANGE + (255,))
    badge_module = once(badge)
    for (x, y), kind, pressed in HUB_BUTTONS:
        add(square(kind, BUTTON_TOP), 114, x, y)
        add(square(kind, BUTTON_BOTTOM), pressed)
    for x in (372, 446):
        frames[114].append((badge_module, x, 144, 0))
    rule = Image.new("RGBA", (270, 2), ORANGE + (255,))
    add(rule, 111, 204, 208)
    ring = Image.new("RGBA", (200, 146), (0, 0, 0, 0))
    ImageDraw.Draw(ring).rectangle((0, 0, 199, 145), outline=PANEL_BORDER + (255,), width=3)
    add(ring, 292)
    add(_icon("star", 18, ORANGE), 113)
    add(_icon("star", 18, PANEL_BORDER), 82)
    add(_icon("trophy", 16, ORANGE), 112)
    add(box(282, 200, PANEL_FILL), 122, 99, 64)
    add(_icon("messages", 56, ORANGE), 121, 212, 118)
    add(box(280, 180, PANEL_FILL), 32, 100, 70)
    add(_icon("plus", 40, ORANGE), 33, 162, 148)
    add(_icon("minus", 40, PANEL_BORDER), 34, 278, 148)
    for k, word in enumerate(NO_PHOTO_WORDS):
        picture = box(97, 97, PANEL_BORDER, radius=4)
        picture.alpha_composite(_icon("profile", 48, TEXT_LIGHT), (24, 8))
        d = ImageDraw.Draw(picture)
        f = draw.font(11, bold=True)
        l, t, rr, b = d.textbbox((0, 0), word, font=f)
        d.text(((97 - (rr - l)) // 2 - l, 72 - t), word, font=f, fill=TEXT_LIGHT + (255,))
        add(_nearest_colours(picture, [PANEL_BORDER, PANEL_FILL, TEXT_LIGHT]), 225 + k)
    add(box(185, 28, BUTTON_TOP), 230)
    add(box(185, 28, BUTTON_BOTTOM), 231)


BUTTON_TOP = (0x3C, 0x7B, 0xE0)
BUTTON_BOTTOM = (0x2A, 0x5C, 0xB8)
PANEL_FILL = (0x25, 0x32, 0x4F)
TEXT_LIGHT = (0xF5, 0xF7, 0xFA)


# Points above the back and go buttons inside their frames, where their captions are written.
BUTTON_CAPTION_ROOM = 18


def _button(w, h, mark, pressed):
    """A primary button (pressed: one step darker and 1 px lower) with a white mark: an arrow back or
    forward, a tick or a cross (yes and no), a figure with a plus (register) or a key (forgotten password).
    Drawn 4x and reduced, then brought to the sheet's few colours."""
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
    elif mark == "register":
        # A head and shoulders on the left, a plus on the right.
        hx = cx - r // 3
        d.ellipse((hx - r * 2 // 5, cy - r, hx + r * 2 // 5, cy - r // 5), fill=white)
        d.pieslice((hx - r * 3 // 4, cy, hx + r * 3 // 4, cy + r * 3 // 2), 180, 360, fill=white)
        px, py, arm = cx + r * 3 // 4, cy - r // 3, r * 2 // 5
        d.rectangle((px - arm, py - s * 3 // 2, px + arm, py + s * 3 // 2), fill=white)
        d.rectangle((px - s * 3 // 2, py - arm, px + s * 3 // 2, py + arm), fill=white)
    elif mark == "key":
        # A ring on the left, a shaft with two teeth to the right.
        d.ellipse((cx - r, cy - r // 2, cx - r // 5, cy + r * 3 // 10), outline=white, width=3 * s)
        d.rectangle((cx - r // 5, cy - s * 3 // 2 - r // 10, cx + r, cy + s * 3 // 2 - r // 10), fill=white)
        for tx in (cx + r // 2, cx + r * 5 // 6):
            d.rectangle((tx - s * 3 // 2, cy - r // 10, tx + s * 3 // 2, cy + r // 3), fill=white)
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
    """A 200 x 146 banner of the game, the size of the hub's advertisement area: the menu gradient, four
    piece tiles and the game's name. The hub's back button and its caption cover the banner's lower left
    (up to 70 points in, from 75 points down), so the name is set to the right of them."""
    from tessim_data import draw

    w, h = 200, 146
    picture = draw.shrink(draw.vgradient(w, h, draw.hexc("1B2A4A"), draw.hexc("0E1628")))
    for i, colour in enumerate(("2F6FDB", "F2C12E", "E0413A", "3DAA4E")):
        tile = draw.tile(24, draw.hexc(colour))
        picture.alpha_composite(tile, (110 + (i % 2) * 26, 16 + (i // 2) * 26))
    face = ImageFont.truetype(glyphs.DEJAVU_BOLD, 26)
    text = glyphs.text_picture(face, "Tessim", glyphs.WHITE)
    free = 72
    picture.alpha_composite(text, (free + (w - free - text.width) // 2, 84))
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


# ---- the chat screen and the chat invitations ----
# The message colours of the chat, as the chat screen draws its texts (0xAARRGGBB).
CHAT_COLOURS = (0xFF692500, 0xFF00167E, 0xFF005483, 0xFF006A0E, 0xFF928000, 0xFF810259, 0xFF000000, 0xFFA30001)
LIST_FILL = (0xE9, 0xEE, 0xF5)
OWN_BUBBLE = (0xCF, 0xE2, 0xFA)
OTHER_BUBBLE = (0xFF, 0xFF, 0xFF)
BUBBLE_BORDER = (0x9A, 0xAC, 0xC8)
BACKGROUND = (0x14, 0x1E, 0x36)


def _box(w, h, fill, border=PANEL_BORDER, radius=6, width=2):
    picture = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(picture)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=radius, fill=border + (255,))
    d.rounded_rectangle((width, width, w - 1 - width, h - 1 - width), radius=max(radius - 1, 0), fill=fill + (255,))
    return picture


class _Tiles:
    """Large plain boxes drawn from a few small repeated modules (a fill block and border strips), so that
    they cost the sheet almost nothing."""

    def __init__(self, add, frames):
        self.add, self.frames, self.cache = add, frames, {}

    def module(self, size, colour):
        key = (size, colour)
        if key not in self.cache:
            self.add(Image.new("RGBA", size, colour + (255,)), 1)  # frame 1 only parks the module
            self.cache[key] = self.frames[1].pop()[0]
        return self.cache[key]

    @staticmethod
    def steps(start, length, step):
        out = list(range(start, start + length - step + 1, step))
        if not out or out[-1] != start + length - step:
            out.append(start + length - step)
        return out

    def box(self, frame, x, y, w, h, fill, border, bw=2):
        tw, th = min(64, w - 2 * bw), min(64, h - 2 * bw)
        block = self.module((tw, th), fill)
        for yy in self.steps(y + bw, h - 2 * bw, th):
            for xx in self.steps(x + bw, w - 2 * bw, tw):
                self.frames[frame].append((block, xx, yy, 0))
        across = self.module((min(64, w), bw), border)
        down = self.module((bw, min(64, h)), border)
        for xx in self.steps(x, w, min(64, w)):
            self.frames[frame].append((across, xx, y, 0))
            self.frames[frame].append((across, xx, y + h - bw, 0))
        for yy in self.steps(y, h, min(64, h)):
            self.frames[frame].append((down, x, yy, 0))
            self.frames[frame].append((down, x + w - bw, yy, 0))


def _tool_button(w, h, mark, pressed):
    """A tool button of the chat: the primary button with a white mark drawn 4x and reduced."""
    s = 4
    big = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    fill = BUTTON_BOTTOM if pressed else BUTTON_TOP
    top = s if pressed else 0
    d.rounded_rectangle((0, top, w * s - 1, h * s - 1), radius=8 * s, fill=PANEL_BORDER + (255,))
    d.rounded_rectangle((2 * s, top + 2 * s, w * s - 2 * s - 1, h * s - 2 * s - 1), radius=6 * s, fill=fill + (255,))
    cx, cy, r = w * s // 2, (h * s + top) // 2, min(w, h) * s // 4
    white = TEXT_LIGHT + (255,)
    if mark == "invite":  # a person with a plus
        d.ellipse((cx - r, cy - r, cx - r // 4, cy - r // 4), fill=white)
        d.pieslice((cx - r * 3 // 2, cy - r // 8, cx + r // 4, cy + r * 3 // 2), 180, 360, fill=white)
        d.rectangle((cx + r // 3, cy - s, cx + r + r // 3, cy + s), fill=white)
        d.rectangle((cx + r * 5 // 6 - s, cy - r // 2, cx + r * 5 // 6 + s, cy + r // 2), fill=white)
    elif mark == "room":  # a tab with a plus
        d.rectangle((cx - r, cy - r // 2, cx + r, cy + r), outline=white, width=2 * s)
        d.rectangle((cx - r, cy - r, cx, cy - r // 2), fill=white)
        d.rectangle((cx - r // 2, cy + r // 4 - s, cx + r // 2, cy + r // 4 + s), fill=white)
        d.rectangle((cx - s, cy - r // 4, cx + s, cy + r * 3 // 4), fill=white)
    elif mark == "leave":  # an arrow out of a door
        d.rectangle((cx - r, cy - r, cx - r // 3, cy + r), outline=white, width=2 * s)
        d.rectangle((cx - r // 3, cy - s, cx + r * 2 // 3, cy + s), fill=white)
        d.polygon([(cx + r, cy), (cx + r // 3, cy - r // 2), (cx + r // 3, cy + r // 2)], fill=white)
    else:  # a cross: leave the chat
        d.line([(cx - r * 2 // 3, cy - r * 2 // 3), (cx + r * 2 // 3, cy + r * 2 // 3)], fill=white, width=3 * s)
        d.line([(cx - r * 2 // 3, cy + r * 2 // 3), (cx + r * 2 // 3, cy - r * 2 // 3)], fill=white, width=3 * s)
    return _nearest_colours(big.resize((w, h), Image.BOX), [PANEL_BORDER, fill, TEXT_LIGHT])


def _argb(value):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


def _bubble_parts(fill):
    """A message bubble 300 wide in three parts: the top (9 rows, round corners), the middle (9 rows of the
    sides, placed 9 rows down so that the top keeps its corners) and the bottom (27 rows: 9 clear, so that
    whatever was drawn above shows, 9 of the sides and 9 with the round corners; on its own with the top it
    is the whole bubble of a one-line message)."""
    w = 300
    top = Image.new("RGBA", (w, 9), (0, 0, 0, 0))
    d = ImageDraw.Draw(top)
    d.rounded_rectangle((0, 0, w - 1, 20), radius=6, fill=BUBBLE_BORDER + (255,))
    d.rounded_rectangle((1, 1, w - 2, 20), radius=5, fill=fill + (255,))
    middle = Image.new("RGBA", (w, 9), BUBBLE_BORDER + (255,))
    ImageDraw.Draw(middle).rectangle((1, 0, w - 2, 8), fill=fill + (255,))
    bottom = Image.new("RGBA", (w, 18), (0, 0, 0, 0))
    d = ImageDraw.Draw(bottom)
    d.rounded_rectangle((0, -12, w - 1, 17), radius=6, fill=BUBBLE_BORDER + (255,))
    d.rounded_rectangle((1, -12, w - 2, 16), radius=5, fill=fill + (255,))
    return top, middle, bottom


def _chat_art(add, frames):
    """The chat screen's pictures: the background (2) and its panels (181), the tool buttons (169 to 176 and
    the colour button 166, 167), the tab separator (168), the cursor (177), the text field (178), the scroll
    track (182), the mark of someone who is not a friend (241), the colour picker (284, the ring 259 and the
    swatches 260 to 267) and the message bubbles (285 to 290); and the invitation card (102, 103) with its
    refuse (104, 105) and accept (106, 107) buttons. A frame another screen has already drawn is kept."""

    def put(picture, frame, x=0, y=0):
        if not frames[frame]:
            add(picture, frame, x, y)

    # Frame 2 is the background of several screens: the whole screen in the background colour, under
    # whatever another screen already put there (the profile's title bar).
    block = Image.new("RGBA", (32, 32), BACKGROUND + (255,))
    add(block, 2)
    module = frames[2].pop()[0]
    frames[2] = [(module, x, y, 0) for y in range(0, 320, 32) for x in range(0, 480, 32)] + frames[2]
    tiles = _Tiles(add, frames)
    for x, y, w, h, fill, border in ((0, 78, 60, 240, PANEL_FILL, PANEL_BORDER),
                                     (136, 18, 344, 34, PANEL_BORDER, PANEL_FILL),
                                     (64, 60, 318, 212, LIST_FILL, BUBBLE_BORDER),
                                     (394, 60, 86, 212, PANEL_FILL, PANEL_BORDER),
                                     (58, 272, 344, 40, PANEL_FILL, PANEL_BORDER)):
        tiles.box(181, x, y, w, h, fill, border)
    for frame, mark in ((169, "invite"), (171, "room"), (173, "leave"), (175, "close")):
        put(_tool_button(42, 44, mark, False), frame)
        put(_tool_button(42, 44, mark, True), frame + 1)
    for frame, pressed in ((166, False), (167, True)):
        picture = _box(46, 34, BUTTON_BOTTOM if pressed else BUTTON_TOP)
        d = ImageDraw.Draw(picture)
        for k, value in enumerate(CHAT_COLOURS[:4]):
            x0 = 7 + k * 8
            d.rectangle((x0, 11 + (1 if pressed else 0), x0 + 6, 21 + (1 if pressed else 0)), fill=_argb(value) + (255,))
        put(picture, frame)
    put(Image.new("RGBA", (2, 33), PANEL_FILL + (255,)), 168)
    put(Image.new("RGBA", (2, 22), (0x30, 0x40, 0x60, 255)), 177)
    put(_box(336, 30, (0xFA, 0xFB, 0xFD), BUBBLE_BORDER, 5), 178)
    put(_box(8, 190, PANEL_BORDER, PANEL_FILL, 3, 1), 182)
    mark = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(mark)
    d.ellipse((0, 0, 15, 15), fill=ORANGE + (255,))
    d.rectangle((7, 3, 8, 12), fill=TEXT_LIGHT + (255,))
    d.rectangle((3, 7, 12, 8), fill=TEXT_LIGHT + (255,))
    put(mark, 241)
    if not frames[284]:
        tiles.box(284, 100, 59, 282, 198, PANEL_FILL, PANEL_BORDER)
    ring = Image.new("RGBA", (47, 45), (0, 0, 0, 0))
    ImageDraw.Draw(ring).rounded_rectangle((0, 0, 46, 44), radius=6, outline=ORANGE + (255,), width=3)
    put(ring, 259)
    for i, value in enumerate(CHAT_COLOURS):
        put(_box(35, 35, _argb(value), TEXT_LIGHT, 4, 2), 260 + i)
    for base, fill in ((285, OWN_BUBBLE), (286, OTHER_BUBBLE)):
        top, middle, bottom = _bubble_parts(fill)
        put(top, base, 76, 0)
        put(middle, base + 4, 76, 9)
        put(bottom, base + 2, 76, 9)
    if not frames[102]:
        tiles.box(102, 90, 75, 300, 200, PANEL_FILL, PANEL_BORDER)
    put(_box(51, 51, PANEL_BORDER, ORANGE, 4), 103, 115, 90)
    for frame, mark_kind, down in ((104, "no", False), (105, "no", True), (106, "yes", False), (107, "yes", True)):
        put(_button(63, 45, mark_kind, down), frame)
