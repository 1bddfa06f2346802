"""Account functions of the loopback web service: login, keep-alive, logout, the lobby server's address, the
user's state and password retrieval, and the advertisement feed.

Accounts are 'alice' (password 'secret', uid 77) and 'bob' ('hunter2', uid 78). A password is only accepted
from the body of a POST request: one that arrives in a URL is refused with error 9, as the real service must
never see it there. A login with a name the service does not know is refused with error 67, one with a wrong
password with error 49 (the codes both clients have their texts for); a password reminder for an unknown name
is error 67 as well.

Accounts made or changed while the service runs keep a salted hash of their password (PBKDF2), never the
password itself; the world file keeps them so. When the service has an on_login(name, password) hook (the
chat, which makes the account there when it does not have it yet) a login that passes calls it."""
import hashlib
import hmac
import os
import re
import sys

import tolvex_web_service as svc
from tolvex_web_service import ServiceError, function

WRONG_PASSWORD = 49
NO_SUCH_USER = 67
ACCOUNTS = {"alice": ("secret", "77"), "bob": ("hunter2", "78")}
BUILT_IN = dict(ACCOUNTS)
# People of the service's fixed tables who have no account (friend lists, rankings; the function modules
# add theirs): a player may register such a name and is then that person.
PEOPLE = set()
_HASH = "pbkdf2_sha256"
_ROUNDS = 100000
# A stored hash of more rounds is not taken: each login with it would hold the service that much longer.
MAX_ROUNDS = 10 * _ROUNDS
# The highest user number: the clients read one as a signed 32-bit number.
MAX_UID = (1 << 31) - 1


def hashed(password):
    """The stored form of a password: 'pbkdf2_sha256$rounds$salt$hash' (hex)."""
    salt = os.urandom(16)
    digest = hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, _ROUNDS)
    return "%s$%d$%s$%s" % (_HASH, _ROUNDS, salt.hex(), digest.hex())


def _hash_of(stored):
    """(rounds, salt, digest in hex) of a stored hash; None for a text that is no hash (the built-in accounts'
    own). Raises ValueError for a hash not as hashed() writes it or of more rounds than MAX_ROUNDS."""
    if not stored.startswith(_HASH + "$"):
        return None
    found = re.fullmatch(r"%s\$([0-9]{1,7})\$((?:[0-9a-f]{2}){8,64})\$([0-9a-f]{64})" % _HASH, stored)
    if not found or not 1 <= int(found.group(1)) <= MAX_ROUNDS:
        raise ValueError("not a password hash of up to %d rounds" % MAX_ROUNDS)
    return int(found.group(1)), bytes.fromhex(found.group(2)), found.group(3)


def matches(stored, password):
    """Whether a password is the one of a stored form (a hash, or the built-in accounts' own text)."""
    try:
        form = _hash_of(stored)
    except ValueError:
        return False
    if form is None:
        return hmac.compare_digest(stored.encode("utf-8"), password.encode("utf-8"))
    rounds, salt, digest = form
    return hmac.compare_digest(hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), salt, rounds).hex(), digest)


def _save_accounts(service):
    return {name: list(account) for name, account in ACCOUNTS.items() if BUILT_IN.get(name) != account}


def _number(value, where):
    """A user id: decimal digits up to MAX_UID (a new account's number is one more than the highest)."""
    if not isinstance(value, str) or not re.fullmatch("[0-9]{1,10}", value) or int(value) > MAX_UID:
        raise ValueError("%s is not a user number up to %d" % (where, MAX_UID))


def _stored_password(value, where):
    svc.text(value, where)
    try:
        _hash_of(value)
    except ValueError as e:
        raise ValueError("%s is %s" % (where, e))


def _load_accounts(service, value):
    svc.table_of(svc.row(_stored_password, _number))(value, "accounts")
    ACCOUNTS.update({name: tuple(account) for name, account in value.items()})


svc.WORLD_PARTS["accounts"] = (_save_accounts, _load_accounts)
# The community's hub shows the first item's title in its news box (two lines of about 35 characters).
FEED = ('<?xml version="1.0"?><rss version="2.0"><channel><title>News</title><link>L0</link>'
        '<description>D0</description><item><title>The online cup starts this weekend! Three wins in a row '
        'earn a trophy.</title><link>L1</link><width>320</width></item>'
        '<item><title>New avatars to pick in your profile</title></item></channel></rss>')


def _sessions(service):
    return service.state.setdefault("sessions", {})


def _logged_in(service, request):
    uid = request.get("u")
    if request.get("i") == "" or uid not in _sessions(service):
        raise ServiceError(50)
    return uid


def checked_account(request):
    """The account of the request's user name and password; refuses an unknown name or a wrong password."""
    account = ACCOUNTS.get(request.get("u"))
    if account is None:
        raise ServiceError(NO_SUCH_USER)
    if not matches(account[0], request.get("p")):
        raise ServiceError(WRONG_PASSWORD)
    return account


@function(15)
def login(service, request):
    if request.method != "POST":
        raise ServiceError(9)
    if not request.get("i"):
        raise ServiceError(12)
    account = checked_account(request)
    uid = account[1]
    hook = getattr(service, "on_login", None)
    if hook is not None:
        try:
            hook(request.get("u"), request.get("p"))
        except Exception as e:  # the login stands; the chat will refuse this player
            print("login %s: the chat has no account for it: %s" % (request.get("u"), e), file=sys.stderr,
                  flush=True)
    with service.lock:
        sessions = _sessions(service)
        t = int(request.get("t", "0") or 0) + 1
        sessions[uid] = t
    return "u|%s|t|%d|un|%s|n|%s|gct|%s|" % (uid, t, request.get("u"), request.get("u").title(), "g1")


@function(16)
def keep_alive(service, request):
    uid = _logged_in(service, request)
    with service.lock:
        _sessions(service)[uid] += 1
        t = _sessions(service)[uid]
    return "t|%d|" % t


@function(17)
def logout(service, request):
    uid = _logged_in(service, request)
    with service.lock:
        _sessions(service).pop(uid, None)
    return ""


@function(107)
def lobby_server(service, request):
    _logged_in(service, request)
    return "127.0.0.1|%s|" % service.state.get("lobby_port", "31100")


@function(97)
def set_user_state(service, request):
    _logged_in(service, request)
    if request.get("a") not in ("2", "3"):
        raise ServiceError(12)
    service.state.setdefault("user_state", {})[request.get("u")] = request.get("a")
    return ""


@function(64)
def user_state(service, request):
    uid = _logged_in(service, request)
    state = service.state.get("user_state", {}).get(uid, "1")
    return "t|%s|x|online|a|5|" % state


@function(52)
def retrieve_password(service, request):
    if request.get("u") not in ACCOUNTS:
        raise ServiceError(NO_SUCH_USER)
    return "mail|sent|"


@function(88)
def feed(service, request):
    return FEED
