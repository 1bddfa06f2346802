"""Account functions of the loopback web service: login, keep-alive, logout, the lobby server's address, the
user's state and password retrieval, and the advertisement feed.

Accounts are 'alice' (password 'secret', uid 77) and 'bob' ('hunter2', uid 78). A password is only accepted
from the body of a POST request: one that arrives in a URL is refused with error 9, as the real service must
never see it there. A login with a name the service does not know is refused with error 67, one with a wrong
password with error 49 (the codes both clients have their texts for); a password reminder for an unknown name
is error 67 as well."""

WRONG_PASSWORD = 49
NO_SUCH_USER = 67
from tolvex_web_service import ServiceError, function

ACCOUNTS = {"alice": ("secret", "77"), "bob": ("hunter2", "78")}
FEED = ('<?xml version="1.0"?><rss version="2.0"><channel><title>News</title><link>L0</link>'
        '<description>D0</description><item><title>A</title><link>L1</link><width>320</width></item>'
        '<item><title>B</title></item></channel></rss>')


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
    if account[0] != request.get("p"):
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
