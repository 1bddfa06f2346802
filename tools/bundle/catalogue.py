"""The promotion catalogue's shipped data: igpdata, the configuration IGPConfig, demodata, strings.bar, the
window file and the pack index "textures" with the packs of our own made-up games (covers, icons, texts,
screenshots), drawn in the house style."""

import io

from PIL import Image, ImageDraw

from tessim_data import draw, igp

GAME_CODE = "TSSM"
DATA_VERSION = "1.4.0"
LANGS = ["EN", "JA", "DE", "FR", "IT", "ES"]
COUNTRIES = ["US", "GB", "DE", "FR", "JP", "IT", "ES", "XX"]

# code, free-version code, priorities (catalogue, what's new, best sellers, for you), colour, emblem, name,
# tagline, description. The prices are per country; the full and free versions.
GAMES = [
    ("ORBG", "ORBF", (1, 2, 1, 3), draw.PIECE[3], "moon", "Orbit Garden", "Grow a garden in orbit",
     "Plant seeds on tiny moons and keep every orbit in bloom. Forty calm puzzles, one gentle sun."),
    ("LNTR", "XXXX", (2, 1, 3, 1), draw.PIECE[5], "bolt", "Lantern Run", "Race the night",
     "Carry your lantern through the market at dusk. Light the stalls before the wind blows them out."),
    ("PBLP", "PBLF", (3, 3, 2, 2), draw.PIECE[0], "heart", "Pebble Post", "Letters by the river",
     "Sort the river's pebbles into postbags and deliver them to every village along the bank."),
    ("CLDH", "XXXX", (4, 4, 0, 4), draw.PIECE[4], "anchor", "Cloud Harbour", "Dock the sky ships",
     "Guide airships into a crowded harbour of clouds. Plan the berths, mind the weather."),
    ("MNTT", "XXXX", (5, 0, 4, 0), draw.PIECE[2], "star", "Mint Tiles", "Fresh tile puzzles",
     "Slide coloured tiles until every row matches. Short rounds for the bus and long ones for Sundays."),
]
# Named in the configuration with a data file of its own that the bundle does not ship: it stays out of every
# list until the updater has fetched its file.
DOWNLOAD_ONLY = ("FRST", "Frost Signal", draw.PIECE[1], "FRST_EN.IGP")

PRICES = {"US": "$0.99", "GB": "£0.79", "DE": "0,89 €", "FR": "0,89 €", "JP": "¥120", "IT": "0,89 €",
          "ES": "0,89 €", "XX": "$0.99"}


def png(img):
    buf = io.BytesIO()
    img.save(buf, "PNG", optimize=True)
    return buf.getvalue()


def jpeg(img):
    buf = io.BytesIO()
    img.convert("RGB").save(buf, "JPEG", quality=80)
    return buf.getvalue()


def emblem(img, kind, box, colour=draw.WHITE):
    w, h = img.size
    L = draw.layer(w, h)
    draw.paint(L, draw.icon_mask(kind, w, h, box), colour)
    img.alpha_composite(draw.shrink(L))


def blocks(img, colour, seed, size=12, alpha=60):
    """Faint translucent polyomino shapes, the menus' texture."""
    w, h = img.size
    over = Image.new("RGBA", img.size, draw.CLEAR)
    d = ImageDraw.Draw(over)
    x, y = (seed * 37) % w, (seed * 53) % h
    for i in range(9):
        x = (x + 47 + seed * 11) % w
        y = (y + 71 + seed * 5) % h
        for dx, dy in [(0, 0), (1, 0), (1, 1), (2, 1)][: 2 + i % 3]:
            px, py = x + dx * size, y + dy * size
            d.rounded_rectangle((px, py, px + size - 2, py + size - 2), radius=2, fill=draw.with_alpha(colour, alpha))
    img.alpha_composite(over)


def cover(game):
    code, _, _, colour, kind, name, tagline, _ = game
    w, h = 161, 255
    img = draw.vgradient(w, h, draw.lighter(colour, 0.25), draw.darker(colour, 0.45)).resize((w, h)).convert("RGBA")
    blocks(img, draw.WHITE, sum(map(ord, code)))
    emblem(img, kind, (40, 50, 121, 131))
    draw.text(img, (w // 2, 175), name, 16, bold=True, anchor="mm", outline=True)
    draw.text(img, (w // 2, 200), tagline, 10, anchor="mm")
    ImageDraw.Draw(img).rectangle((0, 0, w - 1, h - 1), outline=draw.OUTLINE)
    return img


def icon(colour, kind, size=57):
    img = draw.bevel_shape(size, size, (1, 1, size - 1, size - 1), 10, colour)
    emblem(img, kind, (12, 12, size - 12, size - 12))
    return img


def screenshot(game, n, landscape=False):
    code, _, _, colour, kind, name, _, _ = game
    w, h = (240, 160) if landscape else (160, 240)
    img = draw.vgradient(w, h, draw.BG_TOP, draw.BG_BOTTOM).resize((w, h)).convert("RGBA")
    blocks(img, colour, n + sum(map(ord, code)), size=14, alpha=200)
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, 18), fill=draw.darker(colour, 0.3))
    draw.text(img, (6, 9), f"{name}  {n + 1}/3", 10, bold=True, anchor="lm")
    emblem(img, kind, (w - 40, h - 40, w - 8, h - 8), draw.lighter(colour, 0.4))
    return img


def read_strings(ctx):
    rows = {}
    for line in ctx.asset("catalogue", "strings.txt").read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        cells = [c.strip() for c in line.split(" | ")]
        rows[int(cells[0])] = cells[1:]
    if sorted(rows) != list(range(igp.STRING_COUNT)) or any(len(r) != len(LANGS) for r in rows.values()):
        raise ValueError("assets/catalogue/strings.txt: ids 0 to 53, one text per catalogue language")
    return [[rows[i][lang] for i in range(igp.STRING_COUNT)] for lang in range(len(LANGS))]


def window_pictures(strings):
    def tab(kind):
        img = draw.new(30, 30)
        emblem(img, kind, (3, 3, 27, 27))
        return png(img)

    def star(fill):
        img = draw.new(14, 14)
        L = draw.layer(14, 14)
        draw.paint(L, draw.icon_mask("star", 14, 14, (0, 0, 14, 14)), draw.darker(draw.PIECE[1], 0.5))
        if fill:
            w = 14 if fill == 2 else 7
            m = draw.icon_mask("star", 14, 14, (1, 1, 13, 13))
            m.paste(0, (w * draw.SS, 0, 14 * draw.SS, 14 * draw.SS))
            draw.paint(L, m, draw.PIECE[1])
        img.alpha_composite(draw.shrink(L))
        return png(img)

    def rank_star():
        # The best-seller rank's star, at the size it is shown (116 x 111): its number sits on its middle.
        w, h = 116, 111
        img = draw.new(w, h)
        L = draw.layer(w, h)
        draw.paint(L, draw.icon_mask("star", w, h, (2, 2, w - 2, h - 2)), draw.darker(draw.PIECE[1], 0.45))
        draw.paint(L, draw.icon_mask("star", w, h, (6, 6, w - 6, h - 6)), draw.PIECE[1])
        img.alpha_composite(draw.shrink(L))
        return png(img)

    bg = draw.vgradient(320, 480, draw.BG_TOP, draw.BG_BOTTOM).resize((320, 480)).convert("RGBA")
    blocks(bg, draw.WHITE, 7, size=16, alpha=14)
    # The cover flow's background: the menus' gradient with a darker floor under the covers.
    flow = draw.vgradient(320, 480, draw.BG_TOP, draw.BG_BOTTOM).resize((320, 480)).convert("RGBA")
    floor = draw.vgradient(320, 160, draw.with_alpha(draw.OUTLINE, 0), draw.with_alpha(draw.OUTLINE, 230))
    flow.alpha_composite(floor.resize((320, 160)), (0, 320))
    blocks(flow, draw.WHITE, 3, size=14, alpha=10)
    header = draw.vgradient(320, 45, draw.lighter(draw.PANEL, 0.1), draw.PANEL).resize((320, 45)).convert("RGBA")
    line = Image.new("RGBA", (300, 2), draw.PANEL_BORDER)
    holder = draw.panel(64, 64, radius=12, drop=False)
    selection = Image.new("RGBA", (64, 64), draw.with_alpha(draw.BUTTON_TOP, 90))
    new_icon = draw.new(36, 18)
    ImageDraw.Draw(new_icon).rounded_rectangle((0, 0, 35, 17), radius=6, fill=draw.PIECE[2])
    draw.text(new_icon, (18, 9), "NEW", 10, bold=True, anchor="mm")
    shot_bg = draw.panel(170, 250, drop=False)
    shot_bg_land = draw.panel(250, 170, drop=False)
    arrow = draw.new(20, 20)
    ImageDraw.Draw(arrow).polygon([(10, 3), (18, 15), (2, 15)], fill=draw.TEXT)
    pics = [
        png(arrow),
        # The buy button carries the price over it: a light face without words of its own, drawn centred in
        # its 103-point button and wide enough for the price written on its right-hand part (x 44 to 95).
        png(draw.button(98, 34, top=(0xFF, 0xF6, 0xD8, 255), bottom=(0xE8, 0xD6, 0x9A, 255))),
        png(draw.button(56, 32, top=draw.SECONDARY, bottom=draw.darker(draw.SECONDARY, 0.2), label="◀", size=14)),
        png(draw.button(80, 32, top=draw.PIECE[2], bottom=draw.darker(draw.PIECE[2], 0.2), label="▶", size=14)),
        jpeg(bg),
        tab("crown"), tab("star"), tab("note"), tab("heart"),
        png(shot_bg),
        png(flow),
        png(line),
        rank_star(),
        png(header),
        png(draw.button(80, 32, label="OK", size=14)),
        tab("moon"),
        star(2), star(1), star(0),
        png(holder),
        png(selection),
        png(shot_bg_land),
        png(new_icon),
    ]
    # Two pictures per language: the title banner and the footer hint of the cover flow.
    for lang in range(len(LANGS)):
        for text_id in (4, 8):
            banner = draw.panel(256, 40, radius=10, drop=False)
            draw.text(banner, (128, 20), strings[lang][text_id], 18, bold=True, anchor="mm", outline=True)
            pics.append(png(banner))
    return pics


def config_record(game, pack=True):
    code, demo, prio = game[0], game[1], game[2]
    prices = igp.country_list(list(PRICES.items()))
    free = igp.country_list([(c, "0") for c in COUNTRIES]) if demo != "XXXX" else b""
    reviews = igp.country_list([(c, 20 + 13 * i + len(code)) for i, c in enumerate(COUNTRIES)])
    ratings = igp.country_list([(c, 6 + (i + prio[0]) % 5) for i, c in enumerate(COUNTRIES)])
    return igp.config_record(code, demo, prio, reviews, ratings, b"", b"", free, prices)


def build(ctx):
    strings = read_strings(ctx)
    ctx.write("igpdata", igp.igpdata(GAME_CODE, DATA_VERSION, LANGS))
    ctx.write("strings.bar", igp.strings_bar(strings))
    ctx.write("window", igp.window(window_pictures(strings)))

    records = [config_record(g) for g in GAMES]
    code, name, colour, data_file = DOWNLOAD_ONLY
    records.append(igp.config_record(code, "XXXX", (6, 5, 5, 5), prices=igp.country_list(list(PRICES.items())),
                                     md5="0" * 32, url=f"http://127.0.0.1/igp/{data_file}", file_name=data_file))
    ctx.write("IGPConfig", igp.config(records))

    packs = igp.PackFile()
    entries = []
    for game in GAMES:
        code, demo, _, colour, kind, gname, tagline, description = game
        pictures = [png(cover(game)), png(icon(colour, kind))] + [
            png(screenshot(game, i, landscape=(i == 2))) for i in range(3)]
        for li, lang in enumerate(LANGS):
            items = pictures if li == 0 else [("ref", (code, i)) for i in range(5)]
            keys = {i: (code, i) for i in range(5)} if li == 0 else {}
            packs.add(f"{code}_{lang}.IGP", items[0], items[1], [gname, tagline, description], items[2:], keys)
        if demo != "XXXX":
            files = [(f"{demo}_icon.png", png(icon(draw.lighter(colour, 0.3), kind)))]
            for li, lang in enumerate(LANGS):
                files.append((f"{demo}_gametitle_{lang}.txt", f"{gname} {strings[li][50]}".encode("utf-8")))
                files.append((f"{demo}_gamedescription_{lang}.txt", description.encode("utf-8")))
            entries.append(files)
    ctx.write("textures", packs.encode())
    ctx.write("demodata", igp.demodata(entries))
