"""config.txt: two lines; the game keeps the text between the parentheses of the second line in its settings."""


def build(ctx):
    lines = ctx.asset("config.txt").read_bytes().split(b"\n")
    if len(lines) < 2 or b"(" not in lines[1] or b")" not in lines[1]:
        raise ValueError("assets/config.txt: the second line must hold a text in parentheses")
    inner = lines[1][lines[1].index(b"(") + 1:lines[1].index(b")")]
    if len(inner) > 32:
        raise ValueError("assets/config.txt: the settings keep at most 32 characters")
    ctx.write("config.txt", ctx.asset("config.txt").read_bytes())
