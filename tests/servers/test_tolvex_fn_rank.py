#!/usr/bin/env python3
"""The loopback service's ranking: one row a player, whoever seeded or uploaded the score, and registered
players by their names."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tolvex_web_service as svc  # noqa: E402

svc.load_function_modules()
import tolvex_fn_account as account  # noqa: E402


def call(service, number, uid, **fields):
    text = "g|%d|i|1|u|%s|" % (number, uid) + "".join("%s|%s|" % kv for kv in fields.items())
    return svc.FUNCTIONS[("g", number)](service, svc.Request("POST", "/ope/Pyrell.php", "2.1", text))


def rows(reply):
    """(rank, name, score) of each row after the player's own part."""
    fields = reply.split("|")[1:]
    fields = fields[1:] if fields[0] == "n" else fields[7:]
    return [(int(fields[i]), fields[i + 1], int(fields[i + 3])) for i in range(0, len(fields) - 1, 7)]


class RankingTest(unittest.TestCase):
    def setUp(self):
        self.service = svc.WebService(0)
        self.addCleanup(self.service.server.server_close)
        saved = dict(account.ACCOUNTS)
        self.addCleanup(lambda: (account.ACCOUNTS.clear(), account.ACCOUNTS.update(saved)))
        account.ACCOUNTS["ann"] = ("pw", "120")
        account.ACCOUNTS["dana"] = ("pw", "121")

    def test_each_player_has_one_row(self):
        # (uid, score uploaded, the table after it): bob and ann have seeded scores and keep their best.
        cases = [("78", 150, [(1, "ann", 300), (2, "bob", 200), (3, "alice", 0)]),
                 ("78", 250, [(1, "ann", 300), (2, "bob", 250), (3, "alice", 0)]),
                 ("120", 100, [(1, "ann", 300), (2, "bob", 250), (3, "alice", 0)]),
                 ("121", 280, [(1, "ann", 300), (2, "dana", 280), (3, "bob", 250), (4, "alice", 0)])]
        call(self.service, 101, "77", s="0")
        for uid, score, table in cases:
            with self.subTest(uid=uid, score=score):
                self.assertEqual(call(self.service, 101, uid, s=str(score)), "")
                self.assertEqual(rows(call(self.service, 112, "77", p="10", x="0")), table)
        self.assertTrue(call(self.service, 112, "121", p="10", x="0").startswith("|2|dana|"))
        self.assertEqual([r[1] for r in rows("|n|" + call(self.service, 113, "78", p="2"))], ["dana", "bob"])


if __name__ == "__main__":
    unittest.main()
