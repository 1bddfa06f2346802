"""The overlay's friend world on the loopback web service: friend lists per user that requests change.

It builds on tolvex_fn_overlay (its accounts, names, mail and endpoint) and takes over its friend functions
with ones that keep state: a friend request (59) puts the asker's entry on the list in state 4 and a type 4
message in the other user's mailbox; a confirmation (62) with c=1 makes both friends, c=0 drops the request;
a removal (60) ends the friendship on both sides; a vote (68) changes the user's reputation counts, which 67
and 61 report. alice starts as tolvex_fn_overlay's fixed list shows her: with bob and carol; everyone else
starts with no friends. The game's own friend list and friend requests (tolvex_fn_social) are these, so both
clients see one list per player. Users other than the fixed people are online (state 2) while they have a login
session, else offline. A player who registered a fixed person's name is that person, with the country and
language of the registration, online while logged in."""
import tolvex_fn_account
import tolvex_fn_overlay as overlay_fns
import tolvex_web_service as svc
from tolvex_fn_account import ACCOUNTS
from tolvex_web_service import ServiceError

overlay = overlay_fns.overlay
NAMES = overlay_fns.NAMES

# name: (country, reputation, bad votes, good votes, trophy score, state, game, language, avatar, suffix)
PEOPLE = {
    "bob": ["DE", 4.5, 2, 10, 120, 1, "Tessim", "DE", "s1:2", "x"],
    "carol": ["FR", 3.0, 1, 8, 80, 0, "", "FR", "c5", ""],
    "alice": ["US", 3.5, 1, 7, 100, 1, "", "EN", "", ""],
}
STARTING_FRIENDS = {"alice": ("bob", "carol")}
tolvex_fn_account.PEOPLE.update(n for n in PEOPLE if n not in ACCOUNTS)
# The service's state codes the client shows: 1 offline, 2 online, 3 playing, 4 request not confirmed. The
# fixed list above reports the service's own values for bob and carol, which the services test reads.
PENDING = 4
svc.WORLD_STATE.update({
    # name: {friend's name: None, or PENDING while the request waits}
    "friend_lists": svc.table_of(svc.table_of(svc.one_of(None, PENDING))),
    # name: [bad votes, good votes] beyond the fixed ones
    "votes": svc.table_of(svc.row(svc.count, svc.count)),
})


def _me(request):
    uid = overlay_fns._uid(request)
    return overlay_fns._name(uid) or uid


def _online(service, name):
    """A user with a live login session is online."""
    account = ACCOUNTS.get(name)
    return account is not None and account[1] in service.state.get("sessions", {})


def _lists(service):
    return service.state.setdefault("friend_lists", {})


def _list(service, name):
    lists = _lists(service)
    if name not in lists:
        lists[name] = {n: None for n in STARTING_FRIENDS.get(name, ())}
    return lists[name]


def _fixed(service, name):
    return name in PEOPLE and not overlay_fns.registration(service, name)


def _person(service, name):
    if _fixed(service, name):
        return list(PEOPLE[name])
    own = overlay_fns.registration(service, name) or {}
    return [own.get("c") or "US", 0.0, 0, 0, 0, 1, "", own.get("l") or "EN", "", ""]


def _row(service, name, state):
    p = _person(service, name)
    if not _fixed(service, name):
        p[5] = 2 if _online(service, name) else 1
    votes = service.state.get("votes", {}).get(name, (0, 0))
    bad, good = p[2] + votes[0], p[3] + votes[1]
    reputation = p[1] if not any(votes) else round((5.0 * good + 1.0 * bad) / max(good + bad, 1), 1)
    return "%s^%s^%s^%s,%d,%d^%d^%d^%s^0^%s^%s^%s" % (name[0], name, p[0], reputation, bad, good, p[4],
                                                     state if state is not None else p[5], p[6], p[7],
                                                     p[8], p[9])


@overlay(61)
def friends(service, request):
    """The user's list, from record a on; c records (0: all). The game's own client asks the same."""
    me = _me(request)
    rows = [_row(service, n, s) for n, s in _list(service, me).items()]
    first = int(request.get("a", "0") or 0)
    count = int(request.get("c", "0") or 0)
    rows = rows[first:first + count] if count > 0 else rows[first:]
    return "x|%d|y|%s" % (len(rows), "".join(r + "|" for r in rows))


@overlay(73)
def friend_count(service, request):
    """The player's friends, not counting requests that wait for an answer."""
    me = _me(request)
    return "%d|" % sum(1 for state in _list(service, me).values() if state != PENDING)


@overlay(59)
def add_friend(service, request):
    """A friend request to the user named by n (the game may name the user with un instead)."""
    me = _me(request)
    other = request.get("n") or request.get("un")
    if not other:
        raise ServiceError(12)
    if other == me or other in _list(service, me):
        raise ServiceError(1005)
    service.state.setdefault("friend_requests", []).append((other, request.get("m")))
    _list(service, me)[other] = PENDING
    mail = overlay_fns._mail(service)
    mail.append({"id": len(mail) + 1, "from": me, "to": other, "type": "4", "title": "Friend request",
                 "body": request.get("m") or "%s wants to be your friend" % me, "read": 0,
                 "sent": overlay_fns.now()})
    return ""


@overlay(62)
def confirm_friend(service, request):
    me = _me(request)
    other = request.get("n")
    theirs = _list(service, other)
    if theirs.get(me) != PENDING:
        raise ServiceError(12)
    if request.get("c") == "1":
        theirs[me] = None
        _list(service, me)[other] = None
    else:
        del theirs[me]
    return ""


@overlay(60)
def remove_friend(service, request):
    me = _me(request)
    other = request.get("n")
    if other not in _list(service, me):
        raise ServiceError(12)
    del _list(service, me)[other]
    _list(service, other).pop(me, None)
    return ""


# The profile (81) reports the same reputation as 67.
overlay_fns.reputation_of = lambda service, name: _person(service, name)[1]


@overlay(67)
def reputation(service, request):
    me = _me(request)
    name = request.get("n") or me
    p = _person(service, name)
    votes = service.state.get("votes", {}).get(name, (0, 0))
    bad, good = p[2] + votes[0], p[3] + votes[1]
    value = "%s,%d,%d|" % (p[1], bad, good)
    return ("n|%s|" % name if request.get("n") else "") + value


@overlay(68)
def point_reputation(service, request):
    overlay_fns._uid(request)
    vote = request.get("r")
    if vote not in ("1", "5"):
        raise ServiceError(12)
    name = request.get("n")
    service.state.setdefault("points", []).append((name, vote))
    bad, good = service.state.setdefault("votes", {}).get(name, (0, 0))
    service.state["votes"][name] = (bad + (vote == "1"), good + (vote == "5"))
    return ""
