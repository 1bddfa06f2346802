"""The game's particle effects: "1.beff" (the fireworks at the end of a match), "2.beff" (the glow behind
the result) and "EffectEditor1.beff" (the sparkle over a cup or round in the career menus), and the textures
they draw with. Sizes are in effect units: the game scales the match effects by 7 (the mean of 10, 10, 1) and
the menu effect by 2. Colours are vertex colours over a white texture, so one texture serves every hue."""

import math

from PIL import Image, ImageDraw, ImageFilter

from tessim_data import beff
from tessim_data.beff import ADDITIVE, BILLBOARD, DIRECTIONAL, FREE, GRAVITY, SHAPE_DISC, Affector, Desc, Emitter

SPARK = "eff_spark.tga"
STAR = "eff_star.tga"
GLOW = "eff_glow.tga"


def _soft_dot(size: int, hardness: float) -> Image.Image:
    img = Image.new("RGBA", (size, size))
    px = img.load()
    c = (size - 1) / 2
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2)
            a = 0.0 if d >= 1 else (1 - d) ** hardness
            v = int(round(255 * a))
            px[x, y] = (255, 255, 255, v)
    return img


def _star(size: int) -> Image.Image:
    """Four soft rays and a bright core."""
    glow = Image.new("L", (size, size))
    draw = ImageDraw.Draw(glow)
    c = size // 2
    w = max(1, size // 16)
    draw.rectangle([c - w, 2, c + w, size - 3], fill=170)
    draw.rectangle([2, c - w, size - 3, c + w], fill=170)
    draw.ellipse([c - size // 6, c - size // 6, c + size // 6, c + size // 6], fill=255)
    glow = glow.filter(ImageFilter.GaussianBlur(size / 24))
    img = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    img.putalpha(glow)
    return img


def _burst(frame_delay: int, x: float, y: float, colour, count: int = 36) -> Emitter:
    """One shell opening: a short puff of sparks thrown outward, falling and fading."""
    r, g, b = colour
    return Emitter(
        life=frame_delay + 2, delay=frame_delay, interval=0, speed_random=-30,
        tracks={"offsetX": [(0, x)], "offsetY": [(0, y)], "emitCount": [(0, count // 2)],
                "speed": [(0, 2.2)]},
        desc=Desc(particle=DIRECTIONAL, life=26, life_random=-30, size_random=30, blend=ADDITIVE, texture=SPARK,
                  tracks={"red": [(0, r)], "green": [(0, g)], "blue": [(0, b)],
                          "alpha": [(0, 255), (14, 220), (26, 0)],
                          "width": [(0, 0.16)], "height": [(0, 0.5)],
                          "heightScale": [(0, 1.0), (26, 0.4)]}),
        affectors=[Affector(GRAVITY, strength=[(0, 0.05)], direction=[(0, (0.0, -1.0, 0.0))])])


def _rocket(frame_delay: int, x: float, y: float) -> Emitter:
    """The trail of a shell rising to where it opens."""
    return Emitter(
        life=frame_delay + 8, delay=frame_delay, interval=0,
        tracks={"offsetX": [(0, x), (8, x)], "offsetY": [(0, y - 2.2), (8, y)], "emitCount": [(0, 2)],
                "speed": [(0, 0.2)]},
        desc=Desc(particle=BILLBOARD, life=10, size_random=40, blend=ADDITIVE, texture=SPARK,
                  tracks={"red": [(0, 255)], "green": [(0, 220)], "blue": [(0, 150)],
                          "alpha": [(0, 230), (10, 0)], "width": [(0, 0.12)], "height": [(0, 0.12)]}))


def fireworks():
    shells = [(0, 0.0, 1.6, (255, 90, 70)), (10, 1.6, 2.4, (90, 200, 255)), (18, -1.4, 2.6, (255, 220, 80)),
              (28, 0.6, 3.2, (150, 255, 120)), (36, -0.4, 1.9, (255, 120, 230))]
    nodes = []
    for delay, x, y, colour in shells:
        nodes.append(_rocket(delay, x, y))
        nodes.append(_burst(delay + 8, x, y, colour))
    return nodes


def flash():
    """A warm glow that breathes, with a slowly turning star over it; it lasts until the game removes it."""
    glow = Emitter(
        interval=12, tracks={"emitCount": [(0, 1)], "speed": [(0, 0.0)]},
        desc=Desc(particle=BILLBOARD, life=36, blend=ADDITIVE, texture=GLOW,
                  tracks={"red": [(0, 255)], "green": [(0, 210)], "blue": [(0, 120)],
                          "alpha": [(0, 0), (12, 120), (36, 0)], "width": [(0, 2.6)], "height": [(0, 2.6)],
                          "widthScale": [(0, 0.7), (36, 1.3)], "heightScale": [(0, 0.7), (36, 1.3)]}))
    star = Emitter(
        interval=18, tracks={"emitCount": [(0, 1)], "speed": [(0, 0.0)]},
        desc=Desc(particle=BILLBOARD, life=36, blend=ADDITIVE, texture=STAR,
                  tracks={"red": [(0, 255)], "green": [(0, 240)], "blue": [(0, 200)],
                          "alpha": [(0, 0), (10, 200), (36, 0)], "width": [(0, 1.8)], "height": [(0, 1.8)],
                          "spinZ": [(0, 0.02)]}))
    return [glow, star]


def cup_sparkle():
    """A ring of twinkles around the cup, once."""
    ring = Emitter(
        shape=SHAPE_DISC, face_camera=True, life=30, interval=1, speed_random=50,
        tracks={"radiusX": [(0, 1.6)], "radiusZ": [(0, 1.6)], "radiusRandom": [(0, 25)],
                "emitCount": [(0, 3)], "speed": [(0, 0.4)]},
        desc=Desc(particle=FREE, life=20, life_random=-40, size_random=40, blend=ADDITIVE, texture=STAR,
                  angles=((0.0, 0), (0.0, 0), (0.0, 0)),
                  tracks={"red": [(0, 255)], "green": [(0, 235)], "blue": [(0, 150)],
                          "alpha": [(0, 255), (20, 0)], "width": [(0, 0.5)], "height": [(0, 0.5)],
                          "spinY": [(0, 0.15)]}))
    return [ring]


def build(ctx):
    ctx.write_texture(SPARK, _soft_dot(32, 1.6))
    ctx.write_texture(GLOW, _soft_dot(64, 2.2))
    ctx.write_texture(STAR, _star(64))
    ctx.write("1.beff", beff.encode(fireworks()))
    ctx.write("2.beff", beff.encode(flash()))
    ctx.write("EffectEditor1.beff", beff.encode(cup_sparkle()))
