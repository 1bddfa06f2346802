"""Pictures of the community overlay's profile and trophy screens: the page frames, the change buttons in the
five picture sets, the avatar and country grids' cells, arrows and page dots, the trophy cards, and the 83
country flags of the "flag" sheet. Colours are the menu sheet's own few, so its palette stays within 16."""

from PIL import Image, ImageDraw

# The change buttons' word for each picture set (English, German, French, Spanish, Italian).
CHANGE_WORDS = ("Change", "Ändern", "Changer", "Cambiar", "Cambia")


def add_profile_art(add, palette, box, labelled):
    """Adds the frames through add(picture, frame, x, y); box and labelled are the menu sheet's helpers."""
    border, fill, light, top, bottom, orange = palette
    add(box(440, 160, fill), 1, 20, 85)
    add(box(480, 40, fill, radius=0), 2)
    plus = box(56, 56, bottom)
    d = ImageDraw.Draw(plus)
    d.rectangle((25, 14, 30, 41), fill=light + (255,))
    d.rectangle((14, 25, 41, 30), fill=light + (255,))
    add(plus, 3)
    for frame, left, pressed in ((4, True, False), (5, True, True), (6, False, False), (7, False, True)):
        arrow = Image.new("RGBA", (20, 40), (0, 0, 0, 0))
        colour = (orange if pressed else light) + (255,)
        pts = [(19, 0), (0, 20), (19, 39)] if left else [(0, 0), (19, 20), (0, 39)]
        ImageDraw.Draw(arrow).polygon(pts, fill=colour)
        add(arrow, frame, 25 if left else 433, 145)
    for frame, colour in ((12, border), (13, orange)):
        dot = Image.new("RGBA", (10, 10), (0, 0, 0, 0))
        ImageDraw.Draw(dot).ellipse((0, 0, 9, 9), fill=colour + (255,))
        add(dot, frame)
    add(labelled(113, 38, "", top), 99)
    add(labelled(113, 38, "", bottom), 100)
    for k, word in enumerate(CHANGE_WORDS):
        add(labelled(79, 26, word, top, 11), 137 + k)
        pressed = Image.new("RGBA", (93, 40), (0, 0, 0, 0))
        pressed.alpha_composite(labelled(79, 26, word, bottom, 11), (7, 7))
        ImageDraw.Draw(pressed).rounded_rectangle((0, 0, 92, 39), radius=8, outline=orange + (255,), width=2)
        add(pressed, 142 + k)
    # The card stands out from the dark backdrop: lighter, with a bright rim. The overlay reads a module's
    # height as one byte, so the card comes in two halves.
    card = box(326, 262, border, border=top, radius=10)
    add(card.crop((0, 0, 326, 131)), 147)
    add(card.crop((0, 131, 326, 262)), 147, 0, 131)
    selection = Image.new("RGBA", (60, 60), (0, 0, 0, 0))
    ImageDraw.Draw(selection).rounded_rectangle((0, 0, 59, 59), radius=6, outline=orange + (255,), width=3)
    add(selection, 148)
    add(box(8, 148, fill, radius=3), 149)
    badge = Image.new("RGBA", (20, 20), (0, 0, 0, 0))
    d = ImageDraw.Draw(badge)
    d.ellipse((0, 0, 19, 19), fill=orange + (255,))
    d.line([(6, 6), (13, 13)], fill=light + (255,), width=2)
    d.line([(6, 13), (13, 6)], fill=light + (255,), width=2)
    add(badge, 240)
    lock = box(54, 54, fill)
    d = ImageDraw.Draw(lock)
    d.rounded_rectangle((17, 12, 36, 32), radius=8, outline=border + (255,), width=4)
    d.rectangle((13, 24, 40, 42), fill=border + (255,))
    add(lock, 258)
    cup = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(cup)
    d.pieslice((1, -6, 14, 10), 0, 180, fill=orange + (255,))
    d.rectangle((6, 9, 9, 12), fill=orange + (255,))
    d.rectangle((3, 13, 12, 15), fill=orange + (255,))
    add(cup, 268)
    for frame, mark in ((277, "refused"), (278, "waiting")):
        over = Image.new("RGBA", (56, 56), (0, 0, 0, 0))
        d = ImageDraw.Draw(over)
        d.ellipse((36, 36, 55, 55), fill=(orange if mark == "refused" else top) + (255,))
        if mark == "refused":
            d.line([(41, 41), (50, 50)], fill=light + (255,), width=2)
            d.line([(41, 50), (50, 41)], fill=light + (255,), width=2)
        else:
            d.polygon([(41, 40), (50, 40), (41, 51), (50, 51)], fill=light + (255,))
        add(over, frame)
    add(box(440, 210, fill), 279, 20, 40)


# Flag colours on the levels the flag sheet keeps (each channel one of 0x20, 0x60, 0xA0, 0xE0).
R, W, B, N, G, Y, K, O, L, M = ((0xE0, 0x20, 0x20), (0xE0, 0xE0, 0xE0), (0x20, 0x60, 0xE0), (0x20, 0x20, 0x60),
                                (0x20, 0xA0, 0x60), (0xE0, 0xE0, 0x20), (0x20, 0x20, 0x20), (0xE0, 0x60, 0x20),
                                (0x60, 0xA0, 0xE0), (0xA0, 0x20, 0x20))
# Simplified flags: ("h" horizontal or "v" vertical stripes, colours), ("c" a Nordic cross, field, cross,
# inner cross), ("d" a disc on a field, field, disc), ("u" stripes with a canton, stripes..., canton).
FLAGS = {
    "US": ("u", R, W, R, W, R, N), "AR": ("h", L, W, L), "AU": ("u", N, N, N, B), "AT": ("h", R, W, R),
    "BE": ("v", K, Y, R), "BW": ("h", L, K, L), "BR": ("d", G, Y), "BG": ("h", W, G, R), "CF": ("h", B, W, G, Y),
    "CM": ("v", G, R, Y), "CA": ("v", R, W, R), "CL": ("u", W, R, B), "CO": ("h", Y, Y, B, R), "HR": ("h", R, W, B),
    "CZ": ("u", W, R, B), "DK": ("c", R, W, None), "DO": ("c", B, W, None), "FI": ("c", W, B, None),
    "FR": ("v", B, W, R), "EC": ("h", Y, Y, B, R), "EG": ("h", R, W, K), "SV": ("h", B, W, B), "EE": ("h", B, K, W),
    "DE": ("h", K, R, Y), "GR": ("u", B, W, B, W, B, B), "GT": ("v", L, W, L), "GN": ("v", R, Y, G),
    "HN": ("h", B, W, B), "HK": ("d", R, W), "HU": ("h", R, W, G), "IN": ("h", O, W, G), "ID": ("h", R, W),
    "IE": ("v", G, W, O), "IT": ("v", G, W, R), "CI": ("v", O, W, G), "JM": ("h", G, Y, K), "JP": ("d", W, R),
    "JO": ("u", K, W, G, R), "KE": ("h", K, R, G), "LV": ("h", M, W, M), "LI": ("h", B, R), "LT": ("h", Y, G, R),
    "LU": ("h", R, W, L), "MO": ("d", G, W), "MK": ("d", R, Y), "MG": ("u", R, G, W), "MY": ("u", R, W, R, W, N),
    "ML": ("v", G, Y, R), "MT": ("v", W, R), "MU": ("h", R, B, Y, G), "MX": ("v", G, W, R), "MD": ("v", B, Y, R),
    "ME": ("d", R, Y), "NL": ("h", R, W, B), "NZ": ("u", N, N, B), "NI": ("h", B, W, B), "NE": ("h", O, W, G),
    "NO": ("c", R, W, N), "PA": ("u", W, R, B), "PY": ("h", R, W, B), "PE": ("v", R, W, R), "PH": ("h", B, R),
    "PL": ("h", W, R), "PT": ("v", G, R, R), "PR": ("u", R, W, R, B), "RO": ("v", B, Y, R), "RU": ("h", W, B, R),
    "AS": ("h", N, W, N), "SN": ("v", G, Y, R), "SG": ("h", R, W), "ZA": ("u", R, G, B, G), "ES": ("h", R, Y, Y, R),
    "SI": ("h", W, B, R), "SE": ("c", B, Y, None), "CH": ("d", R, W), "TW": ("u", R, R, B), "TH": ("h", R, W, N, W, R),
    "TR": ("d", R, W), "AE": ("u", G, W, K, R), "GB": ("c", N, W, R), "UY": ("u", W, B, W, B, W), "VG": ("u", N, N, N),
    "VE": ("h", Y, B, R),
}


def flag_picture(design, w=52, h=53):
    picture = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(picture)
    top, bottom = 9, h - 10
    kind, colours = design[0], design[1:]
    d.rectangle((0, top - 1, w - 1, bottom + 1), fill=K + (255,))
    x0, y0, x1, y1 = 1, top, w - 2, bottom
    if kind in "hu":
        stripes = colours[:-1] if kind == "u" else colours
        n = len(stripes)
        for i, c in enumerate(stripes):
            d.rectangle((x0, y0 + (y1 - y0 + 1) * i // n, x1, y0 + (y1 - y0 + 1) * (i + 1) // n - 1), fill=c + (255,))
        if kind == "u":
            d.rectangle((x0, y0, x0 + 21, y0 + (y1 - y0) // 2), fill=colours[-1] + (255,))
    elif kind == "v":
        n = len(colours)
        for i, c in enumerate(colours):
            d.rectangle((x0 + (x1 - x0 + 1) * i // n, y0, x0 + (x1 - x0 + 1) * (i + 1) // n - 1, y1), fill=c + (255,))
    elif kind == "c":
        field, cross, inner = colours
        d.rectangle((x0, y0, x1, y1), fill=field + (255,))
        cy = (y0 + y1) // 2
        d.rectangle((x0, cy - 4, x1, cy + 4), fill=cross + (255,))
        d.rectangle((16, y0, 24, y1), fill=cross + (255,))
        if inner:
            d.rectangle((x0, cy - 2, x1, cy + 2), fill=inner + (255,))
            d.rectangle((18, y0, 22, y1), fill=inner + (255,))
    else:
        field, disc = colours
        d.rectangle((x0, y0, x1, y1), fill=field + (255,))
        cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
        d.ellipse((cx - 9, cy - 9, cx + 9, cy + 9), fill=disc + (255,))
    return picture


# The overlay's countries in the order of their flag frames 1 to 83.
COUNTRY_CODES = (
    "US", "AR", "AU", "AT", "BE", "BW", "BR", "BG", "CF", "CM", "CA", "CL", "CO", "HR", "CZ", "DK", "DO",
    "FI", "FR", "EC", "EG", "SV", "EE", "DE", "GR", "GT", "GN", "HN", "HK", "HU", "IN", "ID", "IE", "IT",
    "CI", "JM", "JP", "JO", "KE", "LV", "LI", "LT", "LU", "MO", "MK", "MG", "MY", "ML", "MT", "MU", "MX",
    "MD", "ME", "NL", "NZ", "NI", "NE", "NO", "PA", "PY", "PE", "PH", "PL", "PT", "PR", "RO", "RU", "AS",
    "SN", "SG", "ZA", "ES", "SI", "SE", "CH", "TW", "TH", "TR", "AE", "GB", "UY", "VG", "VE")


def country_flags():
    """The flag pictures of the countries in order (frames 1 to 83 of the flag sheet)."""
    return [flag_picture(FLAGS[c]) for c in COUNTRY_CODES]
