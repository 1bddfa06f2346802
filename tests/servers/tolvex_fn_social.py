"""Friends, messages and rankings of the loopback web service. The friend list and friend requests are the
community's friend world (tolvex_fn_friends): one list per player, whichever client asks, and the friends
ranking lists those friends' best scores (tolvex_fn_rank). The other rankings are fixed tables; messages sent with
function 77 are kept per recipient and listed by function 75."""
import tolvex_fn_friends
import tolvex_fn_overlay
import tolvex_fn_rank
import tolvex_web_service as svc
from tolvex_web_service import ServiceError, function

# recipient's name: [sender's uid, title, body, type] a message
svc.WORLD_STATE["inbox"] = svc.table_of(svc.list_of(svc.row(svc.text, svc.text, svc.text, svc.text)))


def _uid(request):
    uid = request.get("u")
    if not uid or not request.get("i"):
        raise ServiceError(50)
    return uid


# The game's friend list (a count of 0 asks for every friend from the first) and its friend requests.
function(61)(tolvex_fn_friends.friends)
function(59)(tolvex_fn_friends.add_friend)


@function(77)
def send_message(service, request):
    sender = _uid(request)
    to = request.get("un") or request.get("n")
    if not to:
        raise ServiceError(12)
    inbox = service.state.setdefault("inbox", {}).setdefault(to, [])
    inbox.append((sender, request.get("l"), request.get("o"), request.get("t")))
    return str(len(inbox)) + "|"


@function(75)
def received(service, request):
    uid = _uid(request)
    # Sent to a name: the account's, registered ones included.
    inbox = service.state.get("inbox", {}).get(tolvex_fn_overlay._name(uid) or uid, [])
    rows = ["%d^%s^%s^%s^%s^t%s^0" % (i + 1, s, s, l, o, t) for i, (s, l, o, t) in enumerate(inbox)]
    return "x|%d|y|%s" % (len(rows), "".join(r + "|" for r in rows))


@function(12)
def ranking(service, request):
    _uid(request)
    return "y|5|me|100|1|ann|300|2|bob|200|"


@function(8888)
def friends_ranking(service, request):
    """The player's friends that have a score, best first."""
    _uid(request)
    mine = tolvex_fn_friends._list(service, tolvex_fn_friends._me(request))
    rows = [(n, score) for n, score in tolvex_fn_rank._table(service)
            if n in mine and mine[n] != tolvex_fn_friends.PENDING]
    return "n|%d|%s" % (len(rows), "".join("%s|%d|" % row for row in rows))


@function(13)
def ranking_around(service, request):
    _uid(request)
    return "4|x|120|5|me|100|6|y|90|"
