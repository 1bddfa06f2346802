"""Pictures of single menus: the settings sheet (about picture, cups and the selection marker), the player icons,
the achievement medals, the loading animation, the title splash (and its Japanese texture), the logo screen,
the language list and the colour roulette of the career ("choose_color_*")."""

import math

from PIL import ImageChops, ImageDraw

from tessim_data import draw as D
from tessim_data.atlas import SharedLayout, SheetBuilder

from bundle.sprites_screens import cup, title_logo

EMBLEMS = ["star", "moon", "heart", "leaf", "crown", "bolt", "note", "anchor", "sun", "flower", "drop", "shield",
           "diamond", "key", "cloud", "fish"]
BADGE_COLOURS = ["2F6FDB", "8E5BD0", "E0413A", "3DAA4E", "F2C12E", "F08A24", "1FA3B8", "5A6478", "F08A24", "D04C8E",
                 "2F6FDB", "3DAA4E", "8E5BD0", "E0413A", "1FA3B8", "F2C12E"]
ICON = 44


def marker_ring(k, size=76):
    """The selection marker round a cup or a round, centred on its point; k 0-5 turns its dashes."""
    L = D.layer(size, size)
    c = size / 2
    r = 33
    for i in range(12):
        a0 = i * 30 + k * 5
        m, d = D.mask(size, size)
        d.arc([(c - r) * D.SS, (c - r) * D.SS, (c + r) * D.SS, (c + r) * D.SS], a0, a0 + 16, fill=255,
              width=3 * D.SS)
        D.paint(L, m, D.WARN)
    return D.shrink(L)


def build_setting(ctx):
    b = SheetBuilder("MenuSetting")
    # the about page's picture at (10, 45): a plain panel round the credits' clip (33, 51)-(286, 413), which
    # the credits scroll through; the credits name the game themselves
    about = D.panel(300, 374, fill=D.hexc("25324F", 200), border=D.hexc("4A5A80"), radius=8, drop=False)
    b.picture(about, index=0)
    for i in range(6):
        b.picture(cup(i), index=1 + 2 * i)
        b.picture(cup(i, lit=True), index=2 + 2 * i)
    for frame, i in ((14, 0), (15, 2), (16, 3), (17, 4), (18, 5)):
        b.picture(cup(i, locked=True), index=frame)
    frames = [b.picture(marker_ring(k), -38, -38, index=20 + k) for k in range(6)]
    b.anim([(f, 2) for f in frames], index=0)
    ctx.write_sheet("MenuSetting", b)


def build_iconlib(ctx):
    b = SheetBuilder("IconLib")
    for i, (emblem, colour) in enumerate(zip(EMBLEMS, BADGE_COLOURS)):
        img = D.badge(ICON, D.hexc(colour), emblem)
        b.picture(img, index=i)
        lit = D.new(ICON, ICON)
        lit.alpha_composite(D.brighten(img, 0.15))
        ring = ImageChops.subtract(D.ellipse_mask(ICON, ICON, (0, 0, ICON - 1, ICON - 1)),
                                   D.ellipse_mask(ICON, ICON, (2.5, 2.5, ICON - 3.5, ICON - 3.5)))
        L = D.layer(ICON, ICON)
        D.paint(L, ring, D.WARN)
        lit.alpha_composite(D.shrink(L))
        b.picture(lit, index=17 + i)
    b.picture(D.badge(ICON, D.hexc("5A6478"), None, locked=True), index=16)
    ctx.write_sheet("IconLib", b)


MEDAL_COLOURS = [D.hexc("C98A4B"), D.hexc("B8C2CC"), D.hexc("F2C12E")]  # bronze, silver, gold


def medal(size, kind, won=True, shine=None):
    colour = MEDAL_COLOURS[kind] if won else D.hexc("4A5268")
    img = D.new(size, size)
    # ribbon
    L = D.layer(size, size)
    rw = size * 0.22
    for sx, col in ((-1, D.PIECE[0]), (1, D.PIECE[2])):
        pts = [(size / 2 + sx * rw * 0.2, 0), (size / 2 + sx * (rw * 1.4), 0), (size / 2 + sx * rw * 0.9, size * 0.45),
               (size / 2 - sx * rw * 0.3, size * 0.45)]
        D.paint(L, D.poly_mask(size, size, pts), col if won else D.hexc("3A4150"))
    img.alpha_composite(D.shrink(L))
    disc = D.badge(int(size * 0.72), colour, ["star", "crown", "trophy"][kind] if won else None)
    if not won:
        q = int(size * 0.72)
        D.text(disc, (q // 2 - 1, q // 2 - 1), "?", max(8, q // 2), bold=True, colour=D.hexc("9AA3B5"), anchor="mm")
    img.alpha_composite(disc, ((size - disc.width) // 2, size - disc.height))
    if shine is not None:
        band = D.new(size, size)
        m, d = D.mask(size, size)
        c = shine * size * 2 - size * 0.5
        d.polygon([((c) * D.SS, 0), ((c + size * 0.18) * D.SS, 0), ((c + size * 0.18 - size) * D.SS, size * D.SS),
                   ((c - size) * D.SS, size * D.SS)], fill=255)
        m = ImageChops.multiply(m, img.getchannel("A").resize(m.size))
        L2 = D.layer(size, size)
        D.paint(L2, m, (255, 255, 255, 120))
        img.alpha_composite(D.shrink(L2))
    return img


def build_achievement(ctx):
    b = SheetBuilder("achievement")
    big = 120
    b.picture(medal(big, 2, won=False), index=19)
    # Painted at (0, 380): it holds the medals (down to y 434) and ends above the Back button at y 437.
    strip = D.panel(320, 56, fill=D.hexc("1E2A44", 230), border=D.hexc("3A4868"), radius=12, drop=False)
    b.picture(strip, index=32)
    for k in range(3):
        b.picture(medal(48, k), index=33 + k)
        b.picture(medal(38, k), index=37 + k)
    b.picture(medal(48, 0, won=False), index=36)
    b.picture(medal(38, 0, won=False), index=40)
    nxt = 41
    for k in range(3):
        frames = []
        for step in range(8):
            frames.append(b.picture(medal(big, k, shine=step / 7 if step < 7 else None), index=nxt))
            nxt += 1
        b.anim([(frames[0], 8)] + [(f, 1) for f in frames[1:]], index=k)
    ctx.write_sheet("achievement", b)


def build_loading(ctx):
    b = SheetBuilder("loading")
    size = 70
    nxt = 0
    for a in range(2):
        frames = []
        for k in range(8):
            img = D.new(size, size)
            for i in range(4):
                ang = math.radians(k * 45 + i * 90 + (45 if a else 0))
                x = size / 2 + 20 * math.cos(ang) - 8
                y = size / 2 + 20 * math.sin(ang) - 8
                t = D.tile(16, D.PIECE[(i + a) % 4])
                D.paste(img, D.shadow(D.pad(t, 3), 1, 1, 1.0, 90), (int(x) - 3, int(y) - 3))
            frames.append(b.picture(img, index=nxt))
            nxt += 1
        b.anim([(f, 1) for f in frames], index=a)
    ctx.write_sheet("loading", b)


def splash(word, cjk=False):
    img = D.background(320, 480, seed=11)
    # a scatter of pieces falling into place round the title
    shapes = [((0, 0), (1, 0), (2, 0), (1, 1)), ((0, 0), (0, 1), (1, 1)), ((0, 0), (1, 0), (0, 1), (1, 1)),
              ((0, 0), (1, 0), (2, 0), (3, 0)), ((1, 0), (0, 1), (1, 1), (2, 1), (1, 2))]
    # the last piece keeps clear of the prompt centred on y 428
    places = [(30, 70, 0, 0), (230, 60, 1, 1), (40, 300, 2, 3), (210, 320, 3, 4), (130, 352, 4, 2)]
    for x, y, c, s in places:
        for cx, cy in shapes[s]:
            D.paste(img, D.shadow(D.pad(D.tile(22, D.PIECE[c]), 4), 2, 2, 2.0, 110), (x + 23 * cx - 4, y + 23 * cy - 4))
    logo = title_logo(260, 110, word, cjk)
    big = logo.resize((260, 110))
    img.alpha_composite(big, (30, 170))
    return img


def build_splash(ctx):
    b = SheetBuilder("splash_tessim")
    b.picture(splash("Tessim"), index=0)
    sheet, atlas = b.build()
    ctx.write_sheet("splash_tessim", sheet, atlas)
    jp = SheetBuilder("splash_tessim_jp")
    jp.picture(splash("テッシム", cjk=True), index=0)
    sheet_jp, atlas_jp = jp.build()
    if [vars(m) for m in sheet_jp.modules] != [vars(m) for m in sheet.modules]:
        raise ValueError("the Japanese splash must keep the sheet's layout")
    ctx.write_texture("splash_tessim_JP.tga", atlas_jp)
    # the logo screen's picture, drawn whole at (0, 0)
    logo = D.new(320, 480)
    logo.paste((8, 12, 24, 255), (0, 0, 320, 480))
    mark = D.new(120, 120)
    for i, c in enumerate((0, 1, 3, 2)):
        D.paste(mark, D.shadow(D.pad(D.tile(40, D.PIECE[c]), 4), 2, 2, 2, 110), (16 + 44 * (i % 2), 16 + 44 * (i // 2)))
    logo.alpha_composite(mark, (100, 150))
    D.text(logo, (160, 300), "Tessim Games", 22, bold=True, anchor="mm")
    ctx.write_texture("logo.tga", logo)


LANGUAGE_ROWS = [3, 4, 6, 1, 2, 0, 5, 7]  # the language of each row of the list picture, top to bottom
LANGUAGE_NAMES = ["English", "Français", "Español", "Deutsch", "Italiano", "日本語", "简体中文", "한국어"]
LANG_W, LANG_ROW, LANG_TOP = 292, 39, 42  # the list at (14, 58): rows from screen y 100, 39 pixels each


def language_list(highlight=None):
    img = D.panel(LANG_W, LANG_TOP + 8 * LANG_ROW + 14)
    D.text(img, (LANG_W // 2 - 1, 20), "Language · Langue · Idioma · Sprache", 12, colour=D.hexc("C8D0E0"),
           anchor="mm")
    for row, lang in enumerate(LANGUAGE_ROWS):
        y = LANG_TOP + row * LANG_ROW
        btn = D.button(LANG_W - 30, LANG_ROW - 3, pressed=row == highlight, radius=10,
                       top=D.BUTTON_TOP if row == highlight else D.lighter(D.SECONDARY, 0.05),
                       bottom=D.BUTTON_BOTTOM if row == highlight else D.darker(D.SECONDARY, 0.1))
        D.text(btn, ((LANG_W - 30) // 2 - 1, (LANG_ROW - 3) // 2 - 1 + (1 if row == highlight else 0)),
               LANGUAGE_NAMES[lang], 17, bold=True, anchor="mm", outline=True)
        img.alpha_composite(btn, (14, y))
    return img


def build_language(ctx):
    b = SheetBuilder("Language")
    b.picture(language_list(), index=0)
    for row in range(8):
        # frame k highlights row k - 1: only the row's own button, painted over the list
        full = language_list(row)
        y = LANG_TOP + row * LANG_ROW
        part = full.crop((10, y - 3, LANG_W - 10, y + LANG_ROW + 2))
        b.picture(part, 10, y - 3, index=row + 1)
    ctx.write_sheet("Language", b)


# The career's colour roulette: a 2 x 2 board of the four seats' colours (parts: 0 top-left, 1 top-right,
# 2 bottom-right, 3 bottom-left), painted at (88, 230): frame 12 its base, frames 2-11 the parts unlit and lit,
# frame 0 the pairing mark of the two-colour modes, frame 13 the chosen colour; animation 0 shows the chosen
# colour's pieces falling in, animation 1 (two colours each) its half of the board.
ROU = 144
PART_BOX = {0: (8, 8, 70, 70), 1: (74, 8, 136, 70), 2: (74, 74, 136, 136), 3: (8, 74, 70, 136)}
C4_FRAMES = {0: (6, 7), 1: (10, 11), 2: (8, 9), 3: (4, 5)}  # colour -> (unlit, lit) on "choose_color_b"
SHEETS = ["choose_color_b", "choose_color_y", "choose_color_r", "choose_color_g", "choose_color_p",
          "choose_color_o"]


def roulette_part(box, colour, lit):
    img = D.new(ROU, ROU)
    x0, y0, x1, y1 = box
    col = colour if lit else D.mix(colour, D.hexc("25324F"), 0.65)
    s = (x1 - x0 - 6) // 3
    for i in range(3):
        for j in range(3):
            if (i + j) % 2 == 0 or lit:
                D.paste(img, D.tile(s, col), (x0 + 3 + i * (s + 1), y0 + 3 + j * (s + 1)))
    if lit:
        glow = D.new(ROU, ROU)
        glow.alpha_composite(D.glow_bar(x1 - x0 + 12, y1 - y0 + 12, D.lighter(colour, 0.5), 0.8), (x0 - 6, y0 - 6))
        glow.alpha_composite(img)
        img = glow
    return img


def roulette_base():
    img = D.panel(ROU, ROU, fill=D.hexc("1E2A44", 240), border=D.hexc("4A5A80"), radius=14, drop=False)
    return img


def chosen_picture(colour, parts):
    img = roulette_base()
    for p in parts:
        img.alpha_composite(roulette_part(PART_BOX[p], colour, True))
    return img


def choose_pictures(c):
    """The module pictures of sheet c (same keys and sizes for every colour)."""
    blank = D.new(ROU, ROU)
    pics = {"base": roulette_base()}
    keys = ["f0", "f1"] + [f"part{k}" for k in range(2, 12)]
    for k in keys:
        pics[k] = blank
    if c < 4:
        pair = D.new(ROU, ROU)
        d = ImageDraw.Draw(pair)
        for (x0, y0), (x1, y1) in (((40, 40), (104, 104)), ((104, 40), (40, 104))):
            d.line((x0, y0, x1, y1), fill=(255, 255, 255, 110), width=3)
        pics["f0"] = pair
        for colour, (unlit, lit) in C4_FRAMES.items():
            pics[f"part{unlit}"] = roulette_part(PART_BOX[colour], D.PIECE[colour], False)
            pics[f"part{lit}"] = roulette_part(PART_BOX[colour], D.PIECE[colour], True)
    else:
        # the 14 x 14 edition: frames 0, 1 purple on parts 0 and 2; frames 2, 3 orange on parts 1 and 3
        for (unlit, lit), colour, parts in ((("f0", "f1"), 4, (0, 2)), (("part2", "part3"), 5, (1, 3))):
            for key, on in ((unlit, False), (lit, True)):
                img = D.new(ROU, ROU)
                for p in parts:
                    img.alpha_composite(roulette_part(PART_BOX[p], D.PIECE[colour], on))
                pics[key] = img
    parts = [c] if c < 4 else ([0, 2] if c == 4 else [1, 3])
    colour = D.PIECE[c]
    pics["chosen"] = chosen_picture(colour, parts)
    for k in range(6):
        t = (k + 1) / 6
        img = D.new(ROU, ROU)
        for p in parts:
            img.alpha_composite(D.fade(roulette_part(PART_BOX[p], colour, True), t))
        pics[f"anim0_{k}"] = img
        pics[f"anim1_{k}"] = img
    return pics


def build_choose(ctx):
    from tessim_data import bsprite
    lay = SharedLayout("choose_color")
    b = lay.builder
    full = (ROU, ROU)
    keys = ["f0", "f1"] + [f"part{k}" for k in range(2, 12)] + ["base", "chosen"]
    mods = {k: lay.module(k, full) for k in keys}
    for f, key in enumerate(keys):
        b.frame([(mods[key], 0, 0)], index=f)
    for a in range(2):
        frames = []
        for k in range(6):
            m = lay.module(f"anim{a}_{k}", full)
            frames.append(b.frame([(m, 0, 1)], index=14 + 6 * a + k))
        b.anim([(f, 1) for f in frames[:-1]] + [(frames[-1], 4)], index=a)
    sheet, atlases = lay.build({f"{n}.tga": choose_pictures(c) for c, n in enumerate(SHEETS)})
    data = bsprite.encode(sheet)
    for name in SHEETS:
        ctx.write(f"{name}.bsprite", data)
        ctx.write_texture(f"{name}.tga", atlases[f"{name}.tga"])
    if ctx.contact is not None:
        from tessim_data.contact import contact_sheet
        for name in ("choose_color_b", "choose_color_p"):
            contact_sheet(sheet, atlases[f"{name}.tga"], title=name).save(ctx.contact / f"{name}.png")


def build(ctx):
    build_setting(ctx)
    build_iconlib(ctx)
    build_achievement(ctx)
    build_loading(ctx)
    build_splash(ctx)
    build_language(ctx)
    build_choose(ctx)
