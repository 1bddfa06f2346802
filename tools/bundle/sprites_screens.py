"""Panels, buttons and marks shared by the menu and match screens: "in_game_res" (the screens over a match),
"bg_menu_new" (the menus), "bg_vertical" (the shared background, glows, sliders, ribbons and mosaics) and
"menu_multiplayer" (the large panels of the menus). Frame numbers are those the screens paint; sizes follow
the places they are painted at (a row button at (32, y) every 60 pixels is 256 x 54)."""

import random

from PIL import Image, ImageDraw, ImageFilter

from tessim_data import draw as D
from tessim_data import glyphs
from tessim_data import music_box_art
from tessim_data.atlas import SheetBuilder

LANG_CODES = ["en", "fr", "es", "de", "it", "ja", "zh", "ko"]
MORE_GAMES = ["More games", "Plus de jeux", "Más juegos", "Mehr Spiele", "Altri giochi", "他のゲーム", "更多游戏",
              "더 많은 게임"]


def font0_word(word):
    """A word as the game's font 0 sets it: its glyphs (DejaVu 11, white, outlined) at a spacing of -1."""
    f = glyphs.font(glyphs.DEJAVU, 11)
    height = glyphs.cell_height(f)
    pictures = [glyphs.glyph(f, ch, glyphs.WHITE, height) for ch in word]
    img = D.new(sum(p.width - 1 for p in pictures) + 1, height)
    x = 0
    for p in pictures:
        img.alpha_composite(p, (x, 0))
        x += p.width - 1
    return img


def share_picture():
    """The information menu's fourth button carries a picture, not a text: the share mark and the word in the
    look of the other buttons' words. Painted at (95, 359), it centres on (160, 373) as their texts do."""
    img = D.new(130, 28)
    word = font0_word("Share")
    mark = D.icon("share", 16, D.TEXT, box=(1, 1, 15, 15))
    width = mark.width + 6 + word.width
    x = 65 - width // 2
    img.alpha_composite(mark, (x, 14 - mark.height // 2))
    img.alpha_composite(word, (x + mark.width + 6, 14 - word.height // 2))
    return img


# Shared pieces of the look -----------------------------------------------------------------------------------
def row_button(w=256, h=54, pressed=False, colour=None):
    top, bottom = (D.BUTTON_TOP, D.BUTTON_BOTTOM) if colour is None else (D.lighter(colour, 0.1), D.darker(colour, 0.1))
    return D.button(w, h, top, bottom, pressed=pressed, radius=12)


def plate_button(pressed=False, up=6, down=19):
    """A row button on a plate of panel, 286 wide from 14 pixels left of the button, 6 pixels above it and 19
    below. Painted at (31, y) it reaches from x 17 to 303 like the panels, and buttons 79 pixels apart (the
    score screen's) stand on one unbroken plate: nothing painted before them shows beside or between them.
    The plate is a slice of panel (its fill and side edges) made opaque, so over the panels of the other screens
    that use these buttons it reads as part of the panel, a shade off its gradient. Closer buttons simply cover
    the plate of the one above."""
    button = row_button(pressed=pressed)
    w = 286
    # one row across the middle of a panel, laid on the menu ground and repeated down the plate
    row = D.new(w, 1)
    row.paste(Image.new("RGBA", (w, 1), D.mix(D.BG_TOP, D.BG_BOTTOM, 0.5)))
    row.alpha_composite(big_panel(w, 200).crop((0, 100, w, 101)))
    plate = row.resize((w, button.height + up + down), Image.NEAREST)
    plate.alpha_composite(button, (14, up))
    return plate, -14, -up


def icon_button(w, h, kind, pressed=False, colour=D.SECONDARY, icon_size=None):
    img = D.button(w, h, D.lighter(colour, 0.12), D.darker(colour, 0.12), pressed=pressed, radius=9)
    s = icon_size or min(w, h) - 14
    ic = D.icon(kind, s, D.TEXT, box=(2, 2, s - 2, s - 2))
    img.alpha_composite(ic, ((w - 2 - s) // 2, (h - 3 - s) // 2 + (1 if pressed else 0)))
    return img


def heading(w=300, h=40, tiles=True):
    img = D.panel(w, h, fill=D.hexc("2C3C60", 235), border=D.hexc("5A6C98"), radius=10)
    d = ImageDraw.Draw(img)
    for i, c in enumerate((0, 1, 2, 3) if tiles else ()):
        x = 10 + 9 * i
        t = D.tile(7, D.PIECE[c])
        img.alpha_composite(t, (x, (h - 2) // 2 - 4))
        img.alpha_composite(t, (w - 2 - 10 - 7 - 9 * i, (h - 2) // 2 - 4))
    return img


def ornament(w=88, h=40):
    """The top-right corner decoration of the menus: four tiles in the piece colours."""
    img = D.new(w, h)
    cells = [(0, 0, 0), (1, 0, 1), (1, 1, 2), (2, 1, 3)]
    s = 14
    for cx, cy, c in cells:
        t = D.shadow(D.pad(D.tile(s, D.PIECE[c]), 3), 1, 1, 1.0, 90)
        D.paste(img, t, (w - 3 * s - 14 + cx * (s + 1), 5 + cy * (s + 1)))
    return img


def title_logo(w=180, h=70, word="Tessim", cjk=False):
    img = D.new(w, h)
    tiles = [0, 1, 2, 3]
    s = 16
    top = 7
    for i, c in enumerate(tiles):
        t = D.tile(s, D.PIECE[c])
        # the row of tiles leaves the top rows clear: the menus' titles at the top left end beside them
        D.paste(img, D.shadow(D.pad(t, 3), 1, 1, 1.0, 100), ((w - 4 * (s + 2)) // 2 + i * (s + 2) - 3, top))
    size = 34 if not cjk else 30
    D.text(img, (w // 2, 44), word, size, bold=True, anchor="mm", outline=True)
    return img


def big_panel(w, h):
    return D.panel(w, h)


def glow(w, h, strength=0.6):
    return D.glow_bar(w, h, (255, 255, 255, 255), strength)


def colour_mark(c, size=20):
    return D.shadow(D.pad(D.tile(size - 4, D.PIECE[c]), 2), 1, 1, 1.0, 90)


# in_game_res ------------------------------------------------------------------------------------------------
def tap_mark(k):
    size = 40
    L = D.layer(size, size)
    c = size / 2
    r = 6 + 2 * k
    from PIL import ImageChops
    ring = ImageChops.subtract(D.ellipse_mask(size, size, (c - r, c - r, c + r, c + r)),
                               D.ellipse_mask(size, size, (c - r + 2, c - r + 2, c + r - 2, c + r - 2)))
    D.paint(L, ring, (255, 255, 255, 230 - 40 * k))
    D.paint(L, D.ellipse_mask(size, size, (c - 4, c - 4, c + 4, c + 4)), (255, 255, 255, 220))
    return D.shrink(L)


def shine(w=150, h=290):
    img = D.new(w, h)
    m, d = D.mask(w, h)
    d.polygon([(60 * D.SS, 0), (110 * D.SS, 0), (50 * D.SS, h * D.SS), (0, h * D.SS)], fill=255)
    m = m.filter(ImageFilter.GaussianBlur(10 * D.SS))
    L = D.layer(w, h)
    D.paint(L, m.point(lambda v: int(v * 0.35)), (255, 255, 255, 255))
    return D.shrink(L)


def build_ingame_res(ctx):
    b = SheetBuilder("in_game_res")
    # the panels under row buttons leave room for the last button's plate (19 pixels below it) above their
    # rounded bottom: the confirmation's second button at (32, 340), the in-game list's fifth at (32, 350).
    # Frame 0 is then as tall as the menus' large panel that stands in its place outside a match
    b.picture(big_panel(286, 330), index=0)  # panel at (17, 94) / (17, 16)
    b.picture(big_panel(286, 230), index=1)  # prompt panel at (17, 30)
    b.picture(icon_button(60, 30, "info"), index=2)  # help corner at (250, 10)
    b.picture(title_logo(), index=3)  # title at (70, 14)
    b.picture(ornament(), index=4)  # corner at (230, 2)
    b.picture(icon_button(42, 40, "back"), index=5)  # Back at (10, 437), held 7
    b.picture(icon_button(42, 40, "arrow_right"), index=6)  # Next at (270, 437), held 8
    b.picture(icon_button(42, 40, "back", pressed=True), index=7)
    b.picture(icon_button(42, 40, "arrow_right", pressed=True), index=8)
    # row buttons (9 held, 10 plain): the button's own area is its frame's box, the plate lies around it
    for index, pressed in ((9, True), (10, False)):
        plate, ox, oy = plate_button(pressed)
        b.frame([(b.module(plate), ox, oy)], index=index, bbox=(0, 0, 256, 54))
    b.picture(heading(), index=11)
    b.picture(big_panel(286, 200), index=12)  # notice panel at (17, 120) / (20, 100)
    b.picture(big_panel(286, 210), index=13)  # message panel at (17, 120)
    b.picture(big_panel(286, 340), index=14)  # list of five rows at (17, 94)
    b.picture(big_panel(286, 380), index=15)  # six rows
    b.picture(big_panel(286, 296), index=16)  # score detail panel at (17, 122)
    b.picture(big_panel(296, 170), index=17)  # result panel at (12, 70)
    b.picture(big_panel(300, 420), index=18)  # rule page at (10, 16)
    # tutorial pane at x 10 from y 16: title bar 19, top 20, body row 21, bottom 22. The pane grows by body
    # rows with the text and puts the text's first line about halfway down: short rows and a deep bottom keep
    # a text of one line clear of the title bar and one of four inside the pane
    pane = D.panel(300, 34, fill=D.hexc("2C3C60", 245), border=D.hexc("5A6C98"), radius=10, drop=False)
    b.picture(pane, index=19)
    body = D.new(300, 4)
    d = ImageDraw.Draw(body)
    d.rectangle((0, 0, 299, 3), fill=D.hexc("5A6C98"))
    d.rectangle((1, 0, 298, 3), fill=D.hexc("25324F", 240))
    b.picture(body.crop((0, 0, 300, 4)), index=20)
    b.picture(body.crop((0, 0, 300, 4)), index=21)
    bottom = D.panel(300, 32, fill=D.hexc("25324F", 240), border=D.hexc("5A6C98"), radius=8, drop=False).crop(
        (0, 16, 300, 32))
    b.picture(bottom, index=22)
    b.picture(D.panel(286, 40, fill=D.hexc("2F4A7A", 235), border=D.hexc("6A86C0"), radius=8), index=23)  # human row
    b.picture(D.panel(286, 40, fill=D.hexc("25324F", 235), border=D.hexc("4A5A80"), radius=8), index=24)  # computer
    sep = D.new(260, 2)
    ImageDraw.Draw(sep).line((0, 0, 259, 0), fill=(255, 255, 255, 90))
    b.picture(sep, index=25)
    for c in range(6):
        b.picture(colour_mark(c), index=26 + c)
    b.picture(D.button(66, 38, pressed=False, radius=10), index=32)  # yes/no button at (58, 196)
    b.picture(D.button(66, 38, pressed=True, radius=10), index=33)
    # the rule page's verdicts under its two examples at (90, y) and (213, y): a move that touches its own
    # colour along a side is refused (36), one that meets it only at a corner is allowed (35)
    b.picture(D.badge(32, D.GOOD, "check"), index=35)
    b.picture(D.badge(32, D.BAD, "x"), index=36)
    b.picture(D.panel(300, 90, fill=D.hexc("25324F", 230), border=D.hexc("4A5A80"), radius=8), index=43)
    edge = D.new(32, 10)
    edge.alpha_composite(D.glow_bar(32, 10, (255, 255, 230, 255), 0.9))
    b.picture(edge, index=45)  # edge glide
    b.picture(shine(), index=46)  # board shine
    b.picture(D.tile(16, D.PIECE[0]), index=52)  # the small piece inside a loading hint
    b.picture(big_panel(296, 200), index=67)  # result panel for three names at (12, 60)
    b.picture(big_panel(296, 240), index=68)  # four names
    frames = [b.picture(tap_mark(k), -20, -20, index=69 + k) for k in range(4)]
    b.anim([(f, 2) for f in frames], index=0)
    music_box_art.add_music_box(b)
    ctx.write_sheet("in_game_res", b)


# bg_menu_new ------------------------------------------------------------------------------------------------
MAIN_ICONS = {4: ("trophy", 0), 5: ("bolt", 3), 7: ("people", 4), 6: ("globe", 2)}


def main_button(kind, colour, pressed):
    w, h = 246, 64
    img = D.button(w, h, D.lighter(colour, 0.08), D.darker(colour, 0.14), pressed=pressed, radius=14)
    ic = D.icon(kind, 34, D.TEXT, box=(3, 3, 31, 31))
    img.alpha_composite(ic, (14, (h - 3 - 34) // 2 + (1 if pressed else 0)))
    return img


def cup(index, size=64, lit=False, locked=False):
    colours = [D.PIECE[0], D.PIECE[3], D.PIECE[1], D.PIECE[5], D.PIECE[2], D.PIECE[4]]
    c = colours[index]
    img = D.badge(size, c, "trophy", locked=locked)
    if lit:
        out = D.new(size, size)
        out.alpha_composite(D.halo(size - 16, 8, (255, 255, 255, 255), 0.9))
        out.alpha_composite(D.brighten(img, 0.12))
        return out
    return img


MODE_ICON = {0: "cross", 1: "people", 2: "rhombus", 3: "shield"}


def round_logo(mode, lit=False, locked=False, size=(70, 56)):
    w, h = size
    colour = [D.PIECE[0], D.PIECE[3], D.PIECE[4], D.PIECE[2]][mode]
    if locked:
        colour = D.mix(D.grey(colour, 1.0), D.hexc("5A6478"), 0.5)
    img = D.button(w, h, D.lighter(colour, 0.15 if lit else 0.05), D.darker(colour, 0.1), radius=12)
    # the mode as a little board of its colours
    cols = {0: [0, 1, 2, 3], 1: [0, 1, 0, 1], 2: [4, 5, 4, 5], 3: [0, 1, 2, 3]}[mode]
    s = 12
    for i, c in enumerate(cols):
        cc = D.PIECE[c] if not locked else D.grey(D.PIECE[c], 1.0)
        D.paste(img, D.tile(s, cc), ((w - 2) // 2 - s - 1 + (i % 2) * (s + 2), (h - 3) // 2 - s - 1 + (i // 2) * (s + 2)))
    if locked:
        img.alpha_composite(D.icon("padlock", 24, D.TEXT, box=(2, 2, 22, 22)), (w - 28, h - 28))
    if lit:
        out = D.new(w + 8, h + 8)
        out.alpha_composite(D.glow_bar(w + 8, h + 8, (255, 255, 255, 255), 0.8))
        out.alpha_composite(img, (4, 4))
        return out, -4
    return img, 0


def build_menu_new(ctx):
    b = SheetBuilder("bg_menu_new")
    b.picture(icon_button(60, 30, "info"), index=0)
    b.picture(title_logo(), index=1)
    b.picture(ornament(150, 40), index=2)  # at (165, 2)
    for frame, (kind, c) in MAIN_ICONS.items():
        colour = D.mix(D.PIECE[c], D.BUTTON_BOTTOM, 0.2)
        b.picture(main_button(kind, colour, False), index=frame)
        b.picture(main_button(kind, colour, True), index=frame + 4)
    field = D.panel(222, 44, fill=D.hexc("EDE6D6"), border=D.hexc("4A5A80"), radius=8)
    b.picture(field, index=12)  # around the name field at (50, 98)
    # The start button at (31, 106) and the switch rows at (31, y), centred on x 160 in the panel at (17, 94):
    # a row reaches 10 pixels left of its point so that its right-hand arrow (drawn just after x + 253) lies
    # within it.
    b.picture(row_button(278, 54), -10, 0, index=13)
    b.picture(row_button(278, 54, pressed=True), -10, 0, index=16)
    b.picture(row_button(278, 54, colour=D.SECONDARY), -10, 0, index=15)
    b.picture(row_button(278, 54, pressed=True, colour=D.SECONDARY), -10, 0, index=17)
    b.picture(heading(), index=19)
    for mode in range(4):
        img, o = round_logo(mode)
        b.picture(img, o, o, index=[20, 24, 22, 26][mode])
        img, o = round_logo(mode, lit=True)
        b.picture(img, o, o, index=[21, 25, 23, 27][mode])
        img, o = round_logo(mode, locked=True)
        b.picture(img, o, o, index=[37, 39, 38, 40][mode])
    b.picture(ornament(), index=28)
    b.picture(big_panel(286, 210), index=29)
    b.picture(big_panel(280, 140), index=30)
    # the waiting room's invite button at (230, 435), its word centred 42 points in
    b.picture(row_button(84, 44, colour=D.SECONDARY), index=3)
    # the round's goal mark at (98, 165), between the upper and the lower rounds
    goal = D.new(124, 62)
    goal.alpha_composite(D.icon("star", 44, D.WARN, box=(4, 4, 40, 40)), (40, 9))
    b.picture(goal, index=32)
    b.picture(big_panel(286, 330), index=34)
    b.picture(row_button(pressed=True), index=35)
    b.picture(row_button(), index=36)
    b.picture(icon_button(50, 40, "info"), index=43)
    b.picture(icon_button(50, 40, "info", pressed=True), index=49)
    b.picture(icon_button(42, 40, "back"), index=44)
    b.picture(icon_button(42, 40, "back", pressed=True), index=50)
    b.picture(icon_button(42, 40, "arrow_right"), index=45)
    b.picture(icon_button(42, 40, "arrow_right", pressed=True), index=51)
    b.picture(share_picture(), index=46)
    b.picture(icon_button(50, 44, "trophy", pressed=True), index=47)
    b.picture(icon_button(50, 44, "trophy"), index=48)
    b.picture(D.badge(80, D.GOOD, "check"), index=52)
    b.picture(D.badge(80, D.BAD, "x"), index=53)
    b.picture(icon_button(50, 40, "gear"), index=54)
    b.picture(icon_button(50, 40, "gear", pressed=True), index=55)
    # the catalogue button carries its words in each language: English 56, French 58, Spanish 62, German 60,
    # Italian 64, Japanese 66, Chinese 68, Korean 70 (pressed: + 1)
    firsts = [56, 58, 62, 60, 64, 66, 68, 70]
    for lang, first in enumerate(firsts):
        for pressed in (False, True):
            img = D.button(104, 52, D.lighter(D.PIECE[5], 0.05), D.darker(D.PIECE[5], 0.15), pressed=pressed,
                           radius=12)
            D.text(img, (51, 24 + (1 if pressed else 0)), MORE_GAMES[lang], 13 if lang != 7 else 12, bold=True,
                   anchor="mm", outline=True)
            b.picture(img, index=first + (1 if pressed else 0))
    ctx.write_sheet("bg_menu_new", b)


# bg_vertical ------------------------------------------------------------------------------------------------
def ribbon(w, h, colour, seed):
    img = D.new(w, h)
    m, d = D.mask(w, h)
    import math
    pts_top, pts_bottom = [], []
    rnd = random.Random(seed)
    phase, amp, thick = rnd.uniform(0, 6.28), rnd.uniform(5, 10), rnd.uniform(8, 14)
    for x in range(0, w + 1, 4):
        # periodic over the ribbon's width, so that two copies side by side join without a seam
        y = h / 2 + amp * math.sin(2 * math.pi * x / w * (2 if w > 320 else 1) + phase)
        pts_top.append((x * D.SS, (y - thick / 2) * D.SS))
        pts_bottom.append((x * D.SS, (y + thick / 2) * D.SS))
    d.polygon(pts_top + pts_bottom[::-1], fill=255)
    L = D.layer(w, h)
    D.paint(L, m, colour)
    return D.shrink(L)


def mosaic(w, h, seed, n):
    rnd = random.Random(seed)
    img = D.new(w, h)
    for _ in range(n):
        s = rnd.choice((6, 8, 10))
        x, y = rnd.randrange(0, w - s), rnd.randrange(0, h - s)
        D.paste(img, D.tile(s, (255, 255, 255, rnd.randrange(30, 70)), flat=True), (x, y))
    return img


def build_vertical(ctx):
    b = SheetBuilder("bg_vertical")
    ground = D.background(320, 480, seed=3)
    alt = D.background(320, 480, seed=7)
    alt.alpha_composite(D.new(320, 480))
    b.picture(alt, index=0)
    b.picture(ground, index=1)
    knob = D.badge(24, D.lighter(D.BUTTON_TOP, 0.1))
    b.picture(knob, index=2)
    b.picture(D.badge(24, D.lighter(D.PIECE[3], 0.05)), index=3)
    track = D.bevel_shape(256, 24, (0, 7, 256, 17), 5, D.hexc("0E1628"), flat=True)
    b.picture(track, index=4)
    b.picture(glow(246, 64, 0.32), index=5)
    b.picture(glow(256, 54, 0.3), index=7)
    b.picture(glow(70, 70, 0.7), index=8)
    b.picture(ribbon(640, 40, (255, 255, 255, 14), 1), index=9)
    b.picture(ribbon(320, 40, (255, 255, 255, 10), 2), index=10)
    for k in range(11, 22):
        b.picture(mosaic(320, 60, k, 14), index=k)
    for k in range(22, 32):
        b.picture(mosaic(308, 60, k, 14), index=k)
    # the add-friend mark of a waiting room's player row at (34, y), then its held look
    b.picture(D.badge(28, D.SECONDARY, "people"), index=32)
    b.picture(D.badge(28, D.lighter(D.SECONDARY, 0.25), "people"), index=33)
    ctx.write_sheet("bg_vertical", b)


def big_choice(kind, colour, pressed):
    """A large choice button of the multiplayer menus: an emblem over room for its label (centred 75 below)."""
    img = D.button(202, 112, D.lighter(colour, 0.08), D.darker(colour, 0.15), pressed=pressed, radius=16)
    img.alpha_composite(D.icon(kind, 56, D.TEXT, box=(4, 4, 52, 52)), (72, 10 + (1 if pressed else 0)))
    return img


def build_multiplayer(ctx):
    b = SheetBuilder("menu_multiplayer")
    b.picture(big_panel(286, 330), index=45)  # the large panel at (17, 94)
    b.picture(big_panel(286, 300), index=35)  # at (17, 99)
    b.picture(big_panel(286, 230), index=40)  # at (17, 160)
    b.picture(big_panel(300, 300), index=51)  # the cups' panel at (10, 120)
    # the two large choices at (60, 155) and (60, 290): normal, then held
    for first, kind, colour in ((13, "crown", D.PIECE[0]), (15, "people", D.PIECE[3]), (28, "globe", D.PIECE[4]),
                                (41, "cloud", D.PIECE[0]), (43, "bolt", D.PIECE[5])):
        b.picture(big_choice(kind, colour, False), index=first)
        b.picture(big_choice(kind, colour, True), index=first + 1)
    b.picture(row_button(106, 50, pressed=True), index=0)  # create or join at (107, 320) / (107, 356)
    b.picture(row_button(106, 50), index=1)
    b.picture(D.panel(252, 50, fill=D.hexc("25324F", 230), border=D.hexc("4A5A80"), radius=8), index=4)  # room
    b.picture(D.panel(252, 50, fill=D.hexc("2F4A7A", 240), border=D.hexc("6A86C0"), radius=8), index=5)
    b.picture(D.panel(302, 50, fill=D.hexc("25324F", 230), border=D.hexc("4A5A80"), radius=8), index=27)  # seat
    b.picture(D.badge(28, D.GOOD, "check"), index=23)  # ready
    b.picture(D.badge(28, D.hexc("5A6478"), "hourglass"), index=24)  # not yet
    b.picture(row_button(184, 56, colour=D.GOOD), index=33)  # start, ready
    b.picture(row_button(184, 56, colour=D.hexc("5A6478")), index=36)  # start, waiting
    b.picture(big_panel(278, 236), index=59)  # the room list at (21, 112)
    for colour in range(6):  # a seat's colour at (244, y - 19)
        b.picture(D.badge(30, D.PIECE[colour]), index=17 + colour)
    # a room's game mode at (240, y): four colours, two players of two colours, Bivo, two teams
    for index, colours in ((65, (0, 1, 2, 3)), (64, (0, 1, 0, 1)), (63, (4, 5, 5, 4)), (66, (0, 1, 0, 1))):
        b.picture(mode_mark(colours, index == 66), index=index)
    # the online login: its form at (22, 72) with the two fields' wells, the password request's smaller form,
    # the wide buttons at (54, y), and the remember box at (25, 230), off and on: the box lies inside the form,
    # clear of its left and bottom edges, centred on the line of its word at y 247
    b.picture(login_form(276, 196, (45, 111)), index=60)
    b.picture(login_form(276, 110, (45,)), index=62)
    b.picture(row_button(212, 56), index=46)
    b.picture(row_button(212, 56, pressed=True), index=47)
    b.picture(check_box(False), 10, 4, index=31)
    b.picture(check_box(True), 10, 4, index=32)
    # the online hub: the ranking's header at (x + 10, 55), its list at (x + 10, 101), the own row's mark, the
    # two ranking buttons at (36, 370) and (162, 370), the page arrows at (8, 375) and (287, 375), and the
    # held look of the play button (33)
    # (no piece tiles at its ends: the column heads, centred at 45, 136 and 242 in it, run there in the
    # longer languages)
    b.picture(heading(300, 40, tiles=False), index=49)
    b.picture(D.panel(300, 246, fill=D.hexc("1B2A4A", 225), border=D.hexc("4A5A80"), radius=10), index=61)
    b.picture(D.panel(290, 26, fill=D.hexc("3C6AB0", 170), border=D.hexc("8FB4F0"), radius=6), index=50)
    b.picture(row_button(120, 50), index=56)
    b.picture(row_button(120, 50, pressed=True), index=57)
    b.picture(icon_button(26, 44, "arrow_left"), index=52)
    b.picture(icon_button(26, 44, "arrow_left", pressed=True), index=53)
    b.picture(icon_button(26, 44, "arrow_right"), index=54)
    b.picture(icon_button(26, 44, "arrow_right", pressed=True), index=55)
    b.picture(row_button(184, 56, pressed=True, colour=D.GOOD), index=34)
    # the wide buttons of the room list and the waiting rooms (join, refresh, launch): normal, held or lit,
    # and not available; the small button's spent look (ready sent, no page that way)
    b.picture(row_button(134, 56), index=37)
    b.picture(row_button(134, 56, pressed=True, colour=D.GOOD), index=38)
    b.picture(row_button(134, 56, colour=D.hexc("5A6478")), index=39)
    b.picture(row_button(106, 50, colour=D.hexc("5A6478")), index=25)
    ctx.write_sheet("menu_multiplayer", b)


def login_form(w, h, wells):
    """A panel with a dark well under each text field (the fields sit 45 and 111 points below its top)."""
    img = D.panel(w, h, fill=D.hexc("25324F", 235), border=D.hexc("5A6C98"), radius=10)
    for y in wells:
        img.alpha_composite(D.panel(w - 30, 28, fill=D.hexc("0E1626", 240), border=D.hexc("4A5A80"), radius=5),
                            (15, y - 2))
    return img


def check_box(on):
    img = D.panel(26, 26, fill=D.hexc("0E1626", 240), border=D.hexc("6A86C0"), radius=5)
    if on:
        ic = D.icon("check", 20, D.GOOD)
        img.alpha_composite(ic, (3, 3))
    return img


def mode_mark(colours, teams):
    """Four small tiles in a square; the teams' mark splits them with a bar."""
    img = D.panel(40, 40, fill=D.hexc("1B2A4A", 220), border=D.hexc("4A5A80"), radius=6)
    s = 13
    for k, c in enumerate(colours):
        x, y = 6 + (k % 2) * (s + 2), 6 + (k // 2) * (s + 2)
        img.alpha_composite(D.tile(s, D.PIECE[c]), (x, y))
    if teams:
        ImageDraw.Draw(img).rectangle((6, 19, 34, 20), fill=D.TEXT)
    return img


def build(ctx):
    build_ingame_res(ctx)
    build_menu_new(ctx)
    build_vertical(ctx)
    build_multiplayer(ctx)
