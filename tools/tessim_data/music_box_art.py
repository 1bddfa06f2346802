"""Pictures of the music box in "in_game_res": the bar over a match (animations 1 and 5-15, frame 49) and
its song list (animations 2-4, frame 50). Sizes follow the places the music box paints and touches: the bar
rests at (42, 45) to (361, 116), its buttons are 37 x 35 from (154, 70), the list button 137 x 35 at (17, 70),
the category buttons 135 x 30 at (25, 60) and the list's frame around (30, 200)-(290, 415)."""

from PIL import ImageDraw

from . import draw as D

# Frame numbers of the pictures behind the animations (free places of the sheet).
FIRST_FRAME = 73


def _glyph(kind, w, h, colour=D.TEXT):
    """Play, pause, previous and next marks, drawn as polygons centred in w x h."""
    img = D.new(w, h)
    d = ImageDraw.Draw(img)
    cx, cy = w // 2, h // 2
    s = min(w, h) // 4
    if kind == "play":
        d.polygon([(cx - s + 2, cy - s), (cx - s + 2, cy + s), (cx + s + 2, cy)], fill=colour)
    elif kind == "pause":
        d.rectangle((cx - s, cy - s, cx - 2, cy + s), fill=colour)
        d.rectangle((cx + 2, cy - s, cx + s, cy + s), fill=colour)
    elif kind == "prev":
        d.rectangle((cx - s - 2, cy - s, cx - s, cy + s), fill=colour)
        d.polygon([(cx + s, cy - s), (cx + s, cy + s), (cx - s, cy)], fill=colour)
    elif kind == "next":
        d.rectangle((cx + s, cy - s, cx + s + 2, cy + s), fill=colour)
        d.polygon([(cx - s, cy - s), (cx - s, cy + s), (cx + s, cy)], fill=colour)
    elif kind == "list":
        for i in range(3):
            y = cy - s + i * s
            d.rectangle((cx - s, y - 1, cx + s, y + 1), fill=colour)
    return img


def _key(w, h, kind, pressed):
    img = D.button(w, h, pressed=pressed, radius=8)
    img.alpha_composite(_glyph(kind, w - 2, h - 3), (0, 1 if pressed else 0))
    return img


def add_music_box(b):
    """Adds the music box's frames and animations to the in_game_res SheetBuilder."""
    f = FIRST_FRAME

    def pic(image, index_anim=None):
        nonlocal f
        frame = b.picture(image, index=f)
        f += 1
        if index_anim is not None:
            b.anim([(frame, 0)], index=index_anim)
        return frame

    pic(D.panel(319, 71, fill=D.hexc("25324F", 235), border=D.hexc("6A86C0"), radius=10), 1)
    pic(D.panel(270, 265, fill=D.hexc("1E2842", 235), border=D.hexc("6A86C0"), radius=10), 2)
    pic(D.button(135, 30, pressed=False, radius=8), 3)
    pic(D.button(135, 30, D.lighter(D.SECONDARY, 0.3), D.SECONDARY, pressed=True, radius=8), 4)
    for anim, kind in ((5, "play"), (7, "pause"), (9, "prev"), (11, "next")):
        pic(_key(37, 35, kind, False), anim)
        pic(_key(37, 35, kind, True), anim + 1)
    pic(D.button(137, 35, pressed=False, radius=8), 13)
    pic(D.button(137, 35, pressed=True, radius=8), 14)
    cap = D.new(37, 35)
    cap.alpha_composite(_glyph("list", 37, 35, D.hexc("9FB4E0")))
    pic(cap, 15)
    # Frame 49: previous and next dimmed while the device's player is silent (painted at the previous
    # button's place, 111 pixels wide, the play button left clear).
    dim = D.new(111, 35)
    d = ImageDraw.Draw(dim)
    for x in (0, 74):
        d.rounded_rectangle((x + 1, 1, x + 35, 33), radius=7, fill=(10, 14, 24, 150))
    b.picture(dim, index=49)
    # Frame 50: the line under a row of the song list.
    line = D.new(255, 2)
    ImageDraw.Draw(line).line((0, 0, 254, 0), fill=(255, 255, 255, 70))
    b.picture(line, index=50)
