"""The pictures of the overlay's friends screen, its game comparison and the mailbox, added to the "menu" sheet.

Frames that a screen draws at (0, 0) carry their place on the 480 x 320 layout; the others (row pictures,
marks, buttons placed by their menus) start at their own corner."""

from PIL import Image, ImageDraw

# The detail page's four buttons in the five picture sets (English, German, French, Spanish, Italian).
DETAIL_WORDS = (
    ("Play", "Chat", "Message", "Compare"),
    ("Spielen", "Chat", "Nachricht", "Vergleich"),
    ("Jouer", "Chat", "Message", "Comparer"),
    ("Jugar", "Chat", "Mensaje", "Comparar"),
    ("Gioca", "Chat", "Messaggio", "Confronta"),
)


def friends_art(add):
    from tessim_data import draw
    from tessim_data.ovnart import (BUTTON_BOTTOM, BUTTON_TOP, ORANGE, PANEL_BORDER, PANEL_FILL, TEXT_LIGHT,
                                    _button, _nearest_colours, _panel)

    palette = [PANEL_BORDER, PANEL_FILL, TEXT_LIGHT, BUTTON_TOP, BUTTON_BOTTOM, ORANGE]
    GREEN = (0x3D, 0xAA, 0x4E)
    GREY = (0x8A, 0x93, 0xA6)
    RED = (0xE0, 0x41, 0x3A)

    def box(w, h, fill, border=PANEL_BORDER, radius=6):
        picture = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(picture)
        d.rounded_rectangle((0, 0, w - 1, h - 1), radius=radius, fill=border + (255,))
        if w > 4 and h > 4:
            d.rounded_rectangle((2, 2, w - 3, h - 3), radius=max(radius - 1, 0), fill=fill + (255,))
        return picture

    def labelled(w, h, text, fill, size=14):
        picture = box(w, h, fill)
        d = ImageDraw.Draw(picture)
        f = draw.font(size, bold=True)
        l, t, r, b = d.textbbox((0, 0), text, font=f)
        d.text(((w - (r - l)) // 2 - l, (h - (b - t)) // 2 - t), text, font=f, fill=TEXT_LIGHT + (255,))
        return _nearest_colours(picture, palette + [GREEN, GREY, RED])

    def shape(w, h, paint):
        s = 4
        big = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
        paint(ImageDraw.Draw(big), s)
        return _nearest_colours(big.resize((w, h), Image.BOX), palette + [GREEN, GREY, RED])

    def star(size, filled):
        import math

        def paint(d, s):
            c, r1, r2 = size * s / 2, size * s / 2 - s, size * s / 5
            points = []
            for k in range(10):
                a = math.pi / 2 + k * math.pi / 5
                r = r1 if k % 2 == 0 else r2
                points.append((c + r * math.cos(a), c - r * math.sin(a)))
            d.polygon(points, fill=(ORANGE if filled else PANEL_BORDER) + (255,))
        return shape(size, size, paint)

    def trophy(size):
        def paint(d, s):
            w = size * s
            d.rectangle((w * 0.25, w * 0.1, w * 0.75, w * 0.5), fill=ORANGE + (255,))
            d.rectangle((w * 0.45, w * 0.5, w * 0.55, w * 0.75), fill=ORANGE + (255,))
            d.rectangle((w * 0.3, w * 0.75, w * 0.7, w * 0.9), fill=ORANGE + (255,))
        return shape(size, size, paint)

    def dot(size, colour):
        return shape(size, size, lambda d, s: d.ellipse((s, s, size * s - s, size * s - s), fill=colour + (255,)))

    def mark(size, earned):
        def paint(d, s):
            d.ellipse((0, 0, size * s - 1, size * s - 1), fill=(GREEN if earned else GREY) + (255,))
            c, r = size * s // 2, size * s // 4
            if earned:
                d.line([(c - r, c), (c - r // 3, c + r * 2 // 3), (c + r, c - r * 2 // 3)],
                       fill=TEXT_LIGHT + (255,), width=2 * s)
            else:
                d.line([(c - r, c), (c + r, c)], fill=TEXT_LIGHT + (255,), width=2 * s)
        return shape(size, size, paint)

    def arrow(up):
        def paint(d, s):
            w, h = 16 * s, 8 * s
            d.polygon([(0, h), (w, h), (w // 2, 0)] if up else [(0, 0), (w, 0), (w // 2, h)],
                      fill=ORANGE + (255,))
        return shape(16, 8, paint)

    def line(w, colour=PANEL_BORDER):
        return Image.new("RGBA", (w, 2), colour + (255,))

    # Friend list: title bar (93), row separator (94), add button (128, 129: the mailbox draws them at the
    # addressee button, the friend list 2 px left and 35 px up), arrows (152, 154), small stars (269, 270),
    # trophy (268), state dots (90 offline, 91 online).
    add(box(478, 52, PANEL_FILL, radius=0), 93)
    add(line(480), 94)
    for frame, pressed in ((128, False), (129, True)):
        add(_button(60, 60, "go", pressed), frame, 408, 35)
    add(arrow(True), 152, 232, 52)
    add(arrow(False), 154, 232, 224)
    add(star(14, True), 269)
    add(star(14, False), 270)
    add(trophy(18), 268)
    add(dot(14, GREY), 90)
    add(dot(14, GREEN), 91)
    # Detail page: background (80), big stars (81, 82), trophy (79), no picture (293), delete (77, 78: the
    # mailbox draws them at its read page's delete button), the four buttons in five languages (37 + 8 L on,
    # 41 + 8 L pressed).
    add(box(460, 150, PANEL_FILL), 80, 10, 8)
    add(star(20, True), 81)
    add(star(20, False), 82)
    add(trophy(22), 79)
    add(box(97, 97, PANEL_BORDER), 293)
    for frame, pressed in ((77, False), (78, True)):
        add(_button(45, 60, "no", pressed), frame, 408, 35)
    for lang, words in enumerate(DETAIL_WORDS):
        for k, word in enumerate(words):
            add(labelled(165, 64, word, BUTTON_TOP), 37 + k + 8 * lang)
            add(labelled(165, 64, word, BUTTON_BOTTOM), 41 + k + 8 * lang)
    # Reputation box (32) with its good (33) and bad (34) vote buttons.
    add(_panel(280, 163), 32, 99, 75)
    add(labelled(57, 57, "+", GREEN, 28), 33, 152, 136)
    add(labelled(57, 57, "-", RED, 28), 34, 268, 136)
    # Game-mode box (272) and its two buttons (273 to 276).
    add(_panel(344, 194), 272, 69, 59)
    for frame, fill in ((273, BUTTON_TOP), (274, BUTTON_BOTTOM), (275, BUTTON_TOP), (276, BUTTON_BOTTOM)):
        add(box(158, 37, fill), frame)
    # Comparison: header panel (2), column band (281), detail band (280), row shades (191, 192), marks
    # (193 earned, 194 not), scroll tracks (282, 283).
    add(box(470, 150, PANEL_FILL), 2, 5, 48)
    add(line(416, BUTTON_TOP), 281, 32, 164)
    add(line(416, BUTTON_TOP), 280, 32, 134)
    add(box(416, 30, PANEL_BORDER, PANEL_BORDER, 4), 191)
    add(box(416, 48, PANEL_BORDER, PANEL_BORDER, 4), 192)
    add(mark(22, True), 193)
    add(mark(22, False), 194)
    add(box(8, 124, PANEL_BORDER, radius=3), 282, 434, 164)
    add(box(8, 148, PANEL_BORDER, radius=3), 283, 434, 138)
    # Mailbox: title bar (127), toolbar (156 to 161 write, delete, sent; 162, 163 refresh), reply (86, 87),
    # add the sender (88, 89), addressee field (130), text box (131), text scroll track (182), envelopes
    # (150 read, 151 unread), selected row (271).
    add(box(480, 48, PANEL_FILL, radius=0), 127)
    for frame, x, word in ((156, 255, "+"), (158, 332, "x"), (160, 408, ">")):
        add(labelled(60, 60, word, BUTTON_TOP, 24), frame, x, 250)
        add(labelled(60, 60, word, BUTTON_BOTTOM, 24), frame + 1, x, 250)
    add(labelled(60, 35, "@", BUTTON_TOP, 16), 162, 408, 20)
    add(labelled(60, 35, "@", BUTTON_BOTTOM, 16), 163, 408, 20)
    add(_button(60, 60, "back", False), 86, 408, 250)
    add(_button(60, 60, "back", True), 87, 408, 250)
    add(_button(60, 60, "yes", False), 88, 408, 180)
    add(_button(60, 60, "yes", True), 89, 408, 180)
    add(box(280, 28, PANEL_FILL), 130, 100, 66)
    add(box(290, 170, PANEL_FILL), 131, 100, 110)
    add(box(8, 160, PANEL_BORDER, radius=3), 182)
    add(box(34, 22, GREY, radius=3), 150)
    add(box(34, 22, ORANGE, radius=3), 151)
    add(box(480, 46, BUTTON_BOTTOM, BUTTON_BOTTOM, 0), 271)
