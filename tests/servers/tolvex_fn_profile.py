"""Avatars, game icons and trophies of the overlay on the loopback web service, with state: the avatar list
changes with uploads and deletions, and every game has its own trophy list and icons. These take the place
of the fixed replies of tolvex_fn_overlay for the same functions (this module is loaded after it).

Pictures are real PNG files made here. Settings (the service's "set" command):
  avatar_list  the starting avatar list, entries "id^suffix^state" separated by ','
  trophies_P   how many trophies game P has (3 when unset); the user has earned the first half of them."""
import base64
import struct
import zlib

import tolvex_web_service as svc
from tolvex_fn_overlay import OVERLAY_PATH, _uid
from tolvex_web_service import ServiceError, function

DEFAULT_AVATARS = ["s1:2^a^1", "s3^b^0", "c9^^2"]
svc.WORLD_STATE.update({"avatars": svc.list_of(svc.text), "deleted": svc.list_of(svc.text),
                        "next_custom": svc.count})


def overlay(number):
    return function(number, path=OVERLAY_PATH)


def png(seed, size=64):
    """A size x size RGB picture: a field and a diagonal band whose colours come from the seed."""
    h = zlib.crc32(str(seed).encode())
    field = ((h >> 16) & 0xFF, (h >> 8) & 0xFF, h & 0xFF)
    band = tuple(255 - c for c in field)
    rows = b"".join(b"\0" + b"".join(bytes(band if abs(x - y) < size // 6 else field) for x in range(size))
                    for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def b64png(seed):
    return base64.b64encode(png(seed)).decode()


def _avatars(service):
    if "avatars" not in service.state:
        start = service.config.get("avatar_list")
        service.state["avatars"] = start.split(",") if start else list(DEFAULT_AVATARS)
    return service.state["avatars"]


def _sent_id(entry):
    """The id as the client sends it back: a system id ends before its suffix, ':' read as '@'."""
    return entry.split("^")[0].replace(":", "@")


@overlay(103)
def avatar_list(service, request):
    _uid(request)
    return "".join(a + "|" for a in _avatars(service))


@overlay(101)
def download_avatar(service, request):
    _uid(request)
    return "d" + b64png(request.get("d"))


@overlay(102)
def delete_avatar(service, request):
    _uid(request)
    wanted = request.get("d") or ""
    avatars = _avatars(service)
    for entry in avatars:
        if not entry.startswith("s") and _sent_id(entry) == wanted:
            avatars.remove(entry)
            service.state.setdefault("deleted", []).append(wanted)
            return ""
    raise ServiceError(12)


@overlay(71)
def upload_photo(service, request):
    _uid(request)
    data = request.get("d") or ""
    if data.startswith('"'):
        picture = base64.b64decode(data[1:], validate=True)
        if not picture.startswith(b"\x89PNG"):
            raise ServiceError(12)
        avatars = _avatars(service)
        if sum(1 for a in avatars if not a.startswith("s")) >= 10:
            raise ServiceError(93)
        number = service.state.get("next_custom", 100)
        service.state["next_custom"] = number + 1
        avatars.append("c%d^^0" % number)
        return ""
    service.state["avatar"] = data
    return ""


def _trophies(service, game):
    count = int(service.config.get("trophies_%s" % game, "3"))
    return [(game * 100 + k + 1, "Trophy %d" % (k + 1), "Earned in game %d, step %d" % (game, k + 1), 10 * (k + 1))
            for k in range(count)]


def _list(rows):
    return "".join("%d^%s^%s^%d^x|" % row for row in rows)


@overlay(86)
def game_trophies(service, request):
    _uid(request)
    return _list(_trophies(service, int(request.get("p", "0") or 0)))


@overlay(87)
def user_game_trophies(service, request):
    _uid(request)
    rows = _trophies(service, int(request.get("p", "0") or 0))
    return _list(rows[:(len(rows) + 1) // 2])


@overlay(84)
def trophy_icon(service, request):
    _uid(request)
    return b64png("t" + (request.get("t") or ""))


@overlay(90)
def game_icon(service, request):
    _uid(request)
    if not request.get("p"):
        return "i|aWNvbg==|t|png|v|3|"
    return "i|%s|t|png|v|3|" % b64png("g" + request.get("p"))
