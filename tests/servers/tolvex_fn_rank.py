"""The game's own ranking functions of the loopback web service ("g" requests): score upload (101), the top of
the ranking (112) and the ranking around the player (113).

Rows are 'rank|name|text|v0|v1|v2|v3|'. The top ranking begins with an empty field, then the player's own
row or "n" when the player has no score; the ranking around the player is "n|" without a score. A negative
score is refused with error 12. Names of the accounts: uid 77 alice, 78 bob."""
from tolvex_web_service import ServiceError, function

NAMES = {"77": "alice", "78": "bob"}
BOARD = [("ann", 300), ("bob", 200)]


def _uid(request):
    uid = request.get("u")
    if not uid or not request.get("i"):
        raise ServiceError(50)
    return uid


def _table(service):
    scores = service.state.get("scores", {})
    rows = list(BOARD) + [(NAMES.get(u, u), s) for u, s in scores.items()]
    rows.sort(key=lambda r: -r[1])
    return rows


def _row(rank, name, score):
    return "%d|%s|t%d|%d|0|%d|%d|" % (rank, name, rank, score, score // 10, 1 - rank)


@function(101, "g")
def upload_score(service, request):
    uid = _uid(request)
    score = int(request.get("s", "0") or 0)
    if score < 0:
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
    me = NAMES.get(uid, uid)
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
    me = NAMES.get(uid, uid)
    at = next(i for i, r in enumerate(table) if r[0] == me)
    first = max(0, at - count // 2)
    return "".join(_row(i + 1, n, s) for i, (n, s) in enumerate(table) if first <= i < first + count)
