"""The community overlay's functions on the loopback web service. The overlay calls its own script,
OVERLAY_PATH, whose replies follow the overlay's reading of the service (login, keep-alive, logout, password
retrieval and the feed are the shared ones).

Accounts are those of tolvex_fn_account (alice 77, bob 78) and those registered with function 11, which the
service's chat learns of through service.on_register(name, password) when that is set (the real service has
one account for both); a password changed with function 50 goes to the chat through service.on_password(name,
password) the same way. A name is taken when an account has it in any spelling (the chat's account is the name
in lower case), or a fixed person (tolvex_fn_account.PEOPLE) has it in another spelling: error 48 with a free
name offered. A fixed person's own name makes the player that person. What the registration says (e-mail,
news choice, country, language) is the account's, in state "registered", and the profile reports it.
Requests that carry a password are accepted only in the body of a POST request (error 9 otherwise). Messages
sent with function 77 are kept per recipient and listed by 75 (received) and 92 (sent), dated when they were
sent."""
import math
import sys
import threading
import time

import tolvex_web_service as svc
from tolvex_fn_account import ACCOUNTS, MAX_UID, PEOPLE, checked_account, hashed
from tolvex_web_service import ServiceError, function

OVERLAY_PATH = "/ope/Orvane.php"
NAMES = {"77": "alice", "78": "bob"}
# One registration at a time: the chat's account is made while the name and its number are taken, so two
# games registering together never get the same number.
_REGISTERING = threading.Lock()
# A message: "sent" is its time as the clients read it (mail kept from before the service noted it has none).
MAIL = svc.record({"id": svc.count, "from": svc.text, "to": svc.text, "type": svc.text, "title": svc.text,
                   "body": svc.text, "read": svc.one_of(0, 1)}, optional={"sent": svc.text})
# Mail kept from before the service dated its mail lists with the date all mail had then.
UNDATED = "2026-12-14 09:30:00"
svc.WORLD_STATE.update({
    "registered": svc.table_of(svc.record({"e": svc.text, "ef": svc.text, "c": svc.text, "l": svc.text})),
    "overlay_mail": svc.list_of(MAIL),
    "friend_requests": svc.list_of(svc.row(svc.text, svc.text)),
    "points": svc.list_of(svc.row(svc.text, svc.text)),
    "avatar": svc.text,
    "profile": svc.table_of(svc.text),
    "awarded": svc.list_of(svc.text),
})


def overlay(number):
    return function(number, path=OVERLAY_PATH)


def _name(uid):
    """The user name of a user id, registered accounts included; None for an unknown id."""
    if uid in NAMES:
        return NAMES[uid]
    for name, account in ACCOUNTS.items():
        if account[1] == uid:
            return name
    return None


def _uid(request):
    uid = request.get("u")
    if not uid or not request.get("i"):
        raise ServiceError(50)
    return uid


def _with_password(request):
    if request.method != "POST":
        raise ServiceError(9)
    return checked_account(request)


def _other(request, payload):
    """Replies about another user begin 'n|<name>|'."""
    name = request.get("n")
    return ("n|%s|" % name if name else "") + payload


def _taken(name):
    lower = name.lower()
    return any(n.lower() == lower for n in ACCOUNTS) or any(p.lower() == lower and p != name for p in PEOPLE)


def reputation_of(service, name):
    """A player's reputation as 67 reports it (a float); the friend world (tolvex_fn_friends) gives it."""
    return 0.0


def registration(service, name):
    """What a player said at registration ({"e", "ef", "c", "l"}); None for an account not registered so."""
    return service.state.get("registered", {}).get(name)


@overlay(11)
def register(service, request):
    if request.method != "POST":
        raise ServiceError(9)
    name = request.get("u")
    if not name or not request.get("e") or not request.get("c"):
        raise ServiceError(12)
    with _REGISTERING:
        if _taken(name):
            number = 1
            while _taken("%s%d" % (name, number)):
                number += 1
            raise ServiceError(48, "u|%s%d|" % (name, number))
        uid = max([100 + len(ACCOUNTS)] + [int(a[1]) + 1 for a in ACCOUNTS.values()])
        if uid > MAX_UID:
            raise ServiceError(12)
        uid = str(uid)
        hook = getattr(service, "on_register", None)
        if hook is not None:
            try:
                hook(name, request.get("p"))
            except Exception as e:  # the chat refused the account: so does the service
                print("register %s: the chat refused the account: %s" % (name, e), file=sys.stderr, flush=True)
                raise ServiceError(12)
        ACCOUNTS[name] = (hashed(request.get("p")), uid)
        service.state.setdefault("registered", {})[name] = {
            "e": request.get("e"), "ef": "1" if request.get("ef") == "1" else "0", "c": request.get("c"),
            "l": request.get("l")}
    return "u|%s|" % uid


@overlay(14)
def change_name(service, request):
    _with_password(request)
    if not request.get("nu"):
        raise ServiceError(12)
    return ""


@overlay(50)
def change_password(service, request):
    account = _with_password(request)
    if request.get("np") != request.get("vp"):
        raise ServiceError(12)
    name = request.get("u")
    # The chat's account is the same account: its password changes first, and when the chat refuses the new
    # one neither changes, so the community's next chat login still works.
    hook = getattr(service, "on_password", None)
    if hook is not None:
        try:
            hook(name, request.get("np"))
        except Exception as e:
            print("password of %s: the chat refused the new one: %s" % (name, e), file=sys.stderr, flush=True)
            raise ServiceError(12)
    ACCOUNTS[name] = (hashed(request.get("np")), account[1])
    return ""


@overlay(63)
def game_list(service, request):
    _uid(request)
    if request.get("n"):
        return _other(request, "p1^Tessim^3|p2^Other^0|")
    return "p1^Tessim^5|p2^Other^1|"


@overlay(67)
def reputation(service, request):
    _uid(request)
    return _other(request, "4.5,2,10|" if request.get("n") else "3.5,1,7|")


@overlay(68)
def point_reputation(service, request):
    _uid(request)
    if request.get("r") not in ("1", "5"):
        raise ServiceError(12)
    service.state.setdefault("points", []).append((request.get("n"), request.get("r")))
    return ""


@overlay(70)
def photo(service, request):
    _uid(request)
    if request.get("n"):
        return _other(request, "a|s1:2|x|suf|")
    return "a|%s|x|me|" % service.state.get("avatar", "s7:9")


@overlay(71)
def upload_photo(service, request):
    _uid(request)
    service.state["avatar"] = request.get("d")
    return ""


def _whole_stars(reputation):
    """The profile's reputation is a whole number: the stars a client fills for the reputation itself, a
    started one counting."""
    return str(max(0, math.ceil(reputation)))


@overlay(81)
def profile(service, request):
    uid = _uid(request)
    # Accounts registered while the service runs are known by their number too.
    registered = [n for n, account in ACCOUNTS.items() if account[1] == uid]
    name = request.get("n") or NAMES.get(uid) or (registered[0] if registered else uid)
    number = ACCOUNTS.get(name, ("", "0"))[1]
    own = registration(service, name) or {"e": name + "@mail.loopback", "ef": "1", "c": "DE"}
    values = [("un", number), ("name", name), ("e", own["e"]), ("ef", own["ef"]), ("c", own["c"]),
              ("a", "s1:2"), ("x", "suf"), ("r", _whole_stars(reputation_of(service, name))), ("f1", ""),
              ("f2", ""), ("f3", ""), ("f4", ""),
              ("f5", ""), ("tt", "120")]
    return _other(request, "".join("%s|%s|" % kv for kv in values))


@overlay(82)
def update_profile(service, request):
    _uid(request)
    service.state["profile"] = dict(request.fields)
    return ""


@overlay(84)
def trophy_icon(service, request):
    _uid(request)
    return "t|%s|icon|aWNvbg==|" % request.get("t")


@overlay(85)
def award(service, request):
    _uid(request)
    service.state.setdefault("awarded", []).extend(request.get("t").split(","))
    return ""


@overlay(86)
def game_trophies(service, request):
    _uid(request)
    return "1^10^First^Win once|2^20^Second^Win twice|"


@overlay(87)
def user_game_trophies(service, request):
    _uid(request)
    return _other(request, "1^10^First^Win once|")


@overlay(90)
def game_icon(service, request):
    _uid(request)
    return "i|aWNvbg==|t|png|v|3|"


@overlay(98)
def conditions(service, request):
    if request.get("u") != "12345":
        raise ServiceError(12)
    return "c|Terms of use (%s)|gct|g1|" % request.get("l")


@overlay(99)
def notice(service, request):
    _uid(request)
    # The whole payload is the notice's text, shown as it stands under every player message: no fields.
    return "Maintenance tonight at ten."


@overlay(101)
def download_avatar(service, request):
    _uid(request)
    return "d|%s|data|YXZhdGFy|" % request.get("d")


@overlay(102)
def delete_avatar(service, request):
    _uid(request)
    return ""


@overlay(103)
def avatar_list(service, request):
    _uid(request)
    return "s1:2^a^1|s3^b^0|c9^^2|"


@overlay(61)
def friends(service, request):
    _uid(request)
    rows = ["x^bob^DE^4.5,2,10^120^1^Tessim^3^DE^s1:2^x", "y^carol^FR^3.0,1,8^80^0^^0^FR^c5^"]
    first = int(request.get("a", "0") or 0)
    count = int(request.get("c", "0") or 0)
    # A count of 0 asks for the whole list from the first record on.
    rows = rows[first:first + count] if count else rows[first:]
    return "x|%d|y|%s" % (len(rows), "".join(r + "|" for r in rows))


@overlay(73)
def friend_count(service, request):
    _uid(request)
    return "2|"


@overlay(59)
def add_friend(service, request):
    _uid(request)
    if not request.get("n"):
        raise ServiceError(12)
    service.state.setdefault("friend_requests", []).append((request.get("n"), request.get("m")))
    return ""


@overlay(60)
def remove_friend(service, request):
    _uid(request)
    return ""


@overlay(62)
def confirm_friend(service, request):
    _uid(request)
    return ""


def _mail(service):
    return service.state.setdefault("overlay_mail", [])


def now():
    """The time of a message as the clients read it: UTC, year-month-day hour:minute:second."""
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime())


@overlay(77)
def send_message(service, request):
    sender = _name(_uid(request)) or request.get("u")
    if not request.get("n"):
        raise ServiceError(12)
    mail = _mail(service)
    mail.append({"id": len(mail) + 1, "from": sender, "to": request.get("n"), "type": request.get("t"),
                 "title": request.get("l"), "body": request.get("o"), "read": 0, "sent": now()})
    return "%d|" % len(mail)


@overlay(74)
def message_counts(service, request):
    me = _name(_uid(request))
    groups = []
    for bit in (1, 2, 4, 8, 16, 32):
        mine = [m for m in _mail(service) if m["to"] == me and m["type"] == str(bit)]
        groups.append("%d^%d^%d^%d" % (bit, len(mine), sum(1 for m in mine if not m["read"]), 0))
    return "|".join(groups) + "|"


@overlay(75)
def inbox(service, request):
    me = _name(_uid(request))
    rows = ["%d^%s^%s^%s^%s^%s^%d" % (m["id"], m["type"], m["title"], m["from"], "x", m.get("sent", UNDATED),
                                      m["read"])
            for m in _mail(service) if m["to"] == me]
    return "x|%d|y|%s" % (len(rows), "".join(r + "|" for r in rows))


@overlay(92)
def sent(service, request):
    me = _name(_uid(request))
    rows = ["%d^%s^%s^%s^%s^%d" % (m["id"], m["title"], "x", m["to"], m.get("sent", UNDATED), m["read"])
            for m in _mail(service) if m["from"] == me]
    return "x|%d|y|%s" % (len(rows), "".join(r + "|" for r in rows))


def _read(service, request):
    _uid(request)
    for m in _mail(service):
        if str(m["id"]) == request.get("m"):
            m["read"] = 1
            return m["body"]
    raise ServiceError(14)


@overlay(76)
def read_message(service, request):
    return _read(service, request)


@overlay(93)
def read_sent(service, request):
    return _read(service, request)


def _delete(service, request):
    _uid(request)
    mail = _mail(service)
    mail[:] = [m for m in mail if str(m["id"]) != request.get("m")]
    return ""


@overlay(78)
def delete_message(service, request):
    return _delete(service, request)


@overlay(94)
def delete_sent(service, request):
    return _delete(service, request)
