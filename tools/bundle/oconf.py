"""oconf.bar: the online services' local configuration, from assets/online_services.txt without its comments.

Both online clients read it from the bundle: the game's own client its game identifier, the community overlay
its web script, script version, game version and chat domains. The file is "key:value" lines up to the first
empty one; its readers take a key of at most 31 characters and a value of at most 255."""

REQUIRED = ("QVD", "GameVer", "PyrellURI", "ZPPHPVerNo", "ChatDomian", "ChatRoomDomian")


def parse(text):
    pairs = []
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        key, colon, value = line.partition(":")
        key, value = key.strip(), value.strip()
        if not colon or not key or not value or len(key) > 31 or len(value) > 255 or not value.isprintable():
            raise ValueError("assets/online_services.txt:%d: not a 'key: value' line the clients read" % number)
        pairs.append((key, value))
    missing = [k for k in REQUIRED if k not in dict(pairs)]
    if missing:
        raise ValueError("assets/online_services.txt: missing " + ", ".join(missing))
    if not dict(pairs)["PyrellURI"].startswith("http://"):
        raise ValueError("assets/online_services.txt: PyrellURI must be an http:// address")
    return pairs


def build(ctx):
    pairs = parse(ctx.asset("online_services.txt").read_text(encoding="utf-8"))
    ctx.write("oconf.bar", "".join("%s:%s\n" % kv for kv in pairs).encode("ascii"))
