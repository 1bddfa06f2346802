#!/usr/bin/env python3
"""The loopback service's friend world: requests, confirmations, removals and votes change what the lists
report, for both users."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tolvex_web_service as svc  # noqa: E402

svc.load_function_modules()
import tolvex_fn_account as account  # noqa: E402
import tolvex_fn_friends as friends  # noqa: E402


def call(service, number, uid, **fields):
    text = "f|%d|i|1|u|%s|" % (number, uid) + "".join("%s|%s|" % kv for kv in fields.items())
    request = svc.Request("GET", friends.overlay_fns.OVERLAY_PATH, "2.1", text)
    handler = svc.FUNCTIONS[("f", number, friends.overlay_fns.OVERLAY_PATH)]
    try:
        return handler(service, request)
    except svc.ServiceError as e:
        return "error %d" % e.code


def names(reply):
    rows = reply.split("|")[3:-1]
    return {r.split("^")[1]: int(r.split("^")[5]) for r in rows}


class FriendWorldTest(unittest.TestCase):
    def setUp(self):
        self.service = svc.WebService(0)

    def tearDown(self):
        self.service.server.server_close()

    def test_request_confirm_and_remove(self):
        s = self.service
        self.assertEqual(names(call(s, 61, "77")), {"bob": 1, "carol": 0})
        self.assertEqual(call(s, 59, "77", n="bob"), "error 1005")
        self.assertEqual(call(s, 59, "77", n="erin", m="hi"), "")
        self.assertEqual(names(call(s, 61, "77"))["erin"], 4)
        # erin finds the request in her mailbox and accepts it.
        mail = [m for m in friends.overlay_fns._mail(s) if m["to"] == "erin"]
        self.assertEqual((mail[0]["type"], mail[0]["from"], mail[0]["body"]), ("4", "alice", "hi"))
        self.assertEqual(call(s, 62, "erin", n="alice", c="1"), "")
        self.assertIsNone(s.state["friend_lists"]["alice"]["erin"])
        self.assertIn("alice", names(call(s, 61, "erin")))
        self.assertEqual(call(s, 62, "erin", n="alice", c="1"), "error 12")
        self.assertEqual(call(s, 60, "77", n="erin"), "")
        self.assertNotIn("erin", names(call(s, 61, "77")))
        self.assertNotIn("alice", names(call(s, 61, "erin")))

    def test_registered_users_befriend_each_other_and_see_who_is_online(self):
        # Accounts made in the community are known by their numbers, as the overlay sends them.
        s = self.service
        saved = dict(account.ACCOUNTS)
        self.addCleanup(lambda: (account.ACCOUNTS.clear(), account.ACCOUNTS.update(saved)))
        account.ACCOUNTS.update({"dana": ("pwdana", "102"), "eric": ("pweric", "103")})
        self.assertEqual(call(s, 59, "102", n="eric", m="hi"), "")
        mail = [m for m in friends.overlay_fns._mail(s) if m["to"] == "eric"]
        self.assertEqual(mail[0]["from"], "dana")
        self.assertEqual(call(s, 62, "103", n="dana", c="1"), "")
        # eric is offline until he logs in; a friend who is logged in is online (state 2).
        self.assertEqual(names(call(s, 61, "102"))["eric"], 1)
        s.state.setdefault("sessions", {})["103"] = 1
        self.assertEqual(names(call(s, 61, "102"))["eric"], 2)
        self.assertIn("dana", names(call(s, 61, "103")))
        self.assertNotIn("102", s.state["friend_lists"])

    def test_refused_request_and_votes(self):
        s = self.service
        call(s, 59, "77", n="dave")
        self.assertEqual(call(s, 62, "dave", n="alice", c="0"), "")
        self.assertNotIn("dave", names(call(s, 61, "77")))
        self.assertEqual(call(s, 67, "77", n="bob"), "n|bob|4.5,2,10|")
        self.assertEqual(call(s, 68, "77", n="bob", r="5"), "")
        self.assertEqual(call(s, 68, "77", n="bob", r="3"), "error 12")
        self.assertEqual(call(s, 67, "77", n="bob"), "n|bob|4.5,2,11|")

    def test_the_profile_and_the_reputation_show_the_same_stars(self):
        # The hub draws five stars, star i filled while i is below the reputation: the login's profile (81,
        # a whole number) and the hub's refresh (67) must fill the same ones, for the player and for others.
        s = self.service
        saved = dict(account.ACCOUNTS)
        self.addCleanup(lambda: (account.ACCOUNTS.clear(), account.ACCOUNTS.update(saved)))
        dana = ask(s, OVERLAY_PATH, "f|11|i|1|u|dana|p|pw|e|d@mail.test|c|FR|ef|0|o|1|l|FR|").split("|")[5]

        def stars(value):
            return sum(1 for i in range(5) if i < float(value))

        for uid, other in [("77", None), (dana, None), ("77", "bob"), ("77", "carol"), ("77", "dana")]:
            with self.subTest(uid=uid, other=other):
                asked = {"n": other} if other else {}
                profile = call(s, 81, uid, **asked).split("|")
                reputation = call(s, 67, uid, **asked).split("|")
                at = 2 if other else 0
                self.assertEqual(int(profile[at + 15]), stars(profile[at + 15]))
                self.assertEqual(stars(profile[at + 15]), stars(reputation[at].split(",")[0]), (profile, reputation))


GAME_PATH = "/ope/Pyrell.php"
OVERLAY_PATH = friends.overlay_fns.OVERLAY_PATH


def ask(service, path, text):
    """A request through one client's endpoint: the game's or the community's."""
    return service.answer("POST", path, ("b=" + svc.pack(text.encode())).encode())


def game_names(reply):
    """The game reads a friend's user name from field 1 of its row and sends invitations there."""
    return names(reply.split("|r|s|", 1)[1])


class GameSharesTheFriendWorldTest(unittest.TestCase):
    """The game's own friend list and friend requests are the community's, one list per player."""

    def setUp(self):
        self.service = svc.WebService(0)
        saved = dict(account.ACCOUNTS)
        self.addCleanup(lambda: (account.ACCOUNTS.clear(), account.ACCOUNTS.update(saved)))
        self.addCleanup(self.service.server.server_close)

    def login(self, name, password):
        reply = ask(self.service, GAME_PATH, "f|15|i|1|u|%s|p|%s|" % (name, password))
        self.assertTrue(reply.startswith("f|15|r|s|u|"), reply)
        return reply.split("|")[5]

    def test_both_clients_read_and_change_one_list(self):
        s = self.service
        reply = ask(s, OVERLAY_PATH, "f|11|i|1|u|dana|p|pw|e|d@mail.test|c|FR|ef|0|o|1|l|FR|")
        dana = reply.split("|")[5]
        # Who starts with which friends, in the game as in the community.
        for uid, want in [("77", {"bob": 1, "carol": 0}), ("78", {}), (dana, {})]:
            with self.subTest(uid=uid):
                self.assertEqual(game_names(ask(s, GAME_PATH, "f|61|i|1|u|%s|a|0|c|0|" % uid)), want)
                self.assertEqual(game_names(ask(s, OVERLAY_PATH, "f|61|i|1|u|%s|" % uid)), want)
        # A request from the game's room waits in the community; dana confirms it there.
        self.assertEqual(ask(s, GAME_PATH, "f|59|i|1|u|77|n|dana|"), "f|59|r|s|")
        self.assertEqual(ask(s, GAME_PATH, "f|59|i|1|u|77|un|bob|"), "f|59|r|e|1005|")
        self.assertEqual(game_names(ask(s, GAME_PATH, "f|61|i|1|u|77|"))["dana"], friends.PENDING)
        self.assertEqual(ask(s, OVERLAY_PATH, "f|62|i|1|u|%s|n|alice|c|1|" % dana), "f|62|r|s|")
        # dana is online in the game's list while her login session lasts.
        self.assertEqual(game_names(ask(s, GAME_PATH, "f|61|i|1|u|77|"))["dana"], 1)
        self.login("dana", "pw")
        self.assertEqual(game_names(ask(s, GAME_PATH, "f|61|i|1|u|77|"))["dana"], 2)
        self.assertEqual(game_names(ask(s, GAME_PATH, "f|61|i|1|u|%s|" % dana)), {"alice": 1})
        # The game asks for a slice of the list as the community does.
        piece = ask(s, GAME_PATH, "f|61|i|1|u|77|a|1|c|1|")
        self.assertEqual(game_names(piece), {"carol": 0})
        self.assertEqual(piece, ask(s, OVERLAY_PATH, "f|61|i|1|u|77|a|1|c|1|"))
        # Without a session key the game is refused, as before.
        self.assertEqual(ask(s, GAME_PATH, "f|61|i||u|77|"), "f|61|r|e|50|")

    def test_the_friend_count_and_the_friends_ranking_follow_the_list(self):
        s = self.service
        reply = ask(s, OVERLAY_PATH, "f|11|i|1|u|dana|p|pw|e|d@mail.test|c|FR|ef|0|o|1|l|FR|")
        dana = reply.split("|")[5]
        # alice has bob and carol (only bob has a score); a new player has nobody.
        for uid, count, ranking in [("77", 2, "n|1|bob|200|"), (dana, 0, "n|0|")]:
            with self.subTest(uid=uid):
                self.assertEqual(ask(s, OVERLAY_PATH, "f|73|i|1|u|%s|" % uid), "f|73|r|s|%d|" % count)
                self.assertEqual(ask(s, GAME_PATH, "f|8888|i|1|u|%s|" % uid), "f|8888|r|s|" + ranking)
        # A request waiting for its answer counts for nobody; once confirmed, both count it, and dana's upload
        # puts her in alice's friends ranking.
        ask(s, GAME_PATH, "f|59|i|1|u|77|n|dana|")
        self.assertEqual(ask(s, OVERLAY_PATH, "f|73|i|1|u|77|"), "f|73|r|s|2|")
        ask(s, OVERLAY_PATH, "f|62|i|1|u|%s|n|alice|c|1|" % dana)
        self.assertEqual(ask(s, OVERLAY_PATH, "f|73|i|1|u|77|"), "f|73|r|s|3|")
        self.assertEqual(ask(s, OVERLAY_PATH, "f|73|i|1|u|%s|" % dana), "f|73|r|s|1|")
        ask(s, GAME_PATH, "g|101|i|1|u|%s|s|250|" % dana)
        self.assertEqual(ask(s, GAME_PATH, "f|8888|i|1|u|77|"), "f|8888|r|s|n|2|dana|250|bob|200|")
        # A game invitation sent to a registered player by name reaches her inbox.
        ask(s, GAME_PATH, "f|77|i|1|u|77|n|dana|l|EN|o|room|t|3|")
        self.assertIn("^77^", ask(s, GAME_PATH, "f|75|i|1|u|%s|" % dana))


if __name__ == "__main__":
    unittest.main()
