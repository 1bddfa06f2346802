"""touch.txt, compiled from assets/touch_layout.txt (see there and tessim_data/touch.py)."""

from tessim_data import touch


def build(ctx):
    groups, _ = touch.parse_source(ctx.asset("touch_layout.txt").read_text(encoding="utf-8"))
    data = touch.encode(groups)
    if touch.read(data) != {g: groups.get(g, [[], [], []]) for g in range(touch.GROUPS)}:
        raise ValueError("touch.txt does not read back as written")
    ctx.write("touch.txt", data)
