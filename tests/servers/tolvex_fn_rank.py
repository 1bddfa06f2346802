"""The game's own ranking functions of the loopback web service ("g" requests): score upload (101), the top of
the ranking (112) and the ranking around the player (113).

Rows are 'rank|name|text|v0|v1|v2|v3|'. The top ranking begins with an empty field, then the player's own
row or "n" when the player has no score; the ranking around the player is "n|" without a score. A negative
score, or one over the world's MAX_COUNT, is refused with error 12. Players are named by their accounts (uid
77 alice, 78 bob, and the registered ones). The table has one row a player: the fixed scores below, each
replaced by the player's own upload when that is higher, and every other player's best upload."""
import tolvex_fn_account
import tolvex_web_service as svc
from tolvex_fn_account import ACCOUNTS
from tolvex_web_service import ServiceError, function

BOARD = [("ann", 300), ("bob", 200)]
# uid: the player's best score
svc.WORLD_STATE["scores"] = svc.table_of(svc.count)
tolvex_fn_account.PEOPLE.update(n for n, _ in BOARD if n not in ACCOUNTS)


def _name(uid):
    return next((name for name, account in ACCOUNTS.items() if account[1] == uid), uid)


def _uid(request):
    uid = request.get("u")
    if not uid or not request.get("i"):
        raise ServiceError(50)
    return uid


def _table(service):
    best = dict(BOARD)
    for uid, score in service.state.get("scores", {}).items():
        name = _name(uid)
        best[name] = max(score, best.get(name, score))
    return sorted(best.items(), key=lambda r: -r[1])


def _row(rank, name, score):
    return "%d|%s|t%d|%d|0|%d|%d|" % (rank, name, rank, score, score // 10, 1 - rank)


@function(101, "g")
def upload_score(service, request):
    uid = _uid(request)
    try:
        score = int(request.get("s", "0") or 0)
    except ValueError:  # no number, or one of thousands of digits
        raise ServiceError(12)
    # The world keeps a score up to MAX_COUNT.
    if not 0 <= score <= svc.MAX_COUNT:
        raise ServiceError(12)
    scores = service.state.setdefault("scores", {})
    scores[uid] = max(score, scores.get(uid, 0))
    return ""


@function(112, "g")
def ranking(service, request):
    uid = _uid(request)
    count = int(request.get("p", "0") or 0)
    start = int(request.get("x", "0") or 0)
    table = _table(service)
    me = _name(uid)
    own = next((i for i, r in enumerate(table) if r[0] == me and uid in service.state.get("scores", {})), None)
    head = "|" + (_row(own + 1, me, table[own][1]) if own is not None else "n|")
    return head + "".join(_row(i + 1, n, s) for i, (n, s) in enumerate(table) if start <= i < start + count)


@function(113, "g")
def ranking_around(service, request):
    uid = _uid(request)
    count = int(request.get("p", "0") or 0)
    if uid not in service.state.get("scores", {}):
        return "n|"
    table = _table(service)
    me = _name(uid)
    at = next(i for i, r in enumerate(table) if r[0] == me)
    first = max(0, at - count // 2)
    return "".join(_row(i + 1, n, s) for i, (n, s) in enumerate(table) if first <= i < first + count)
